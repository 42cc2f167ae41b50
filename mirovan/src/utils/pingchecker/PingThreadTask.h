#pragma once
// Runs one ping command at a time on the ping checker's worker thread and passes on its raw
// standard output.
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

class PingThreadTask : public QObject
{
    Q_OBJECT
public:
    PingThreadTask();
    ~PingThreadTask() override;

signals:
    void signal_pingResult(const QString &result);
    void signal_stop();

public slots:
    // Stops a ping still running, then starts the program with the argument list.
    void slot_onExcutePing(const QString &program, const QStringList &arguments);
    // Ends the running ping; its output is dropped.
    void slot_stop();
    void slot_finished();

private:
    QProcess *process = nullptr; // owned; kept after it ended until the next ping or stop
};
