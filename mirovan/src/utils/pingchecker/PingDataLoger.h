#pragma once
// Keeps a ping checker running and appends a digest of every result to a plain text file in the
// client's "/logs/" folder. Three threads take part: the owner's, the checker's worker and this
// logger's worker, which alone writes the file.
#include <QObject>
#include <QPointer>
#include <QString>

class PingChecker;
class PingLogerThreadTask;
class QThread;

class PingDataLoger : public QObject
{
    Q_OBJECT
public:
    explicit PingDataLoger(QObject *parent = nullptr);
    ~PingDataLoger() override;

    // The record file when none is given: the setting "pingRecordFile", else one named after
    // the default ping host.
    static QString defaultRecordFileName();

    void init(const QString &fileName, const QString &hostName);
    bool isInited() const { return inited; }

private:
    QPointer<QThread> workingThread; // deletes itself when it has ended
    QPointer<PingLogerThreadTask> task; // lives on workingThread, deleted when it ends
    QPointer<PingChecker> checker; // owned
    bool inited = false;
};

// Starts the ping record with the default target and file; it runs until the process ends.
// Nothing in the client calls it: the diagnostic stays idle unless it is wired in.
void startPingRecord();
