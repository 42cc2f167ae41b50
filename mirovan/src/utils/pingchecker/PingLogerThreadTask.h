#pragma once
// Writes a short digest of each ping result as one line of a plain text file in the client's
// "/logs/" folder; lives on the ping logger's worker thread.
#include <QObject>
#include <QString>
#include <memory>

class FileWriter;

class PingLogerThreadTask : public QObject
{
    Q_OBJECT
public:
    PingLogerThreadTask();
    ~PingLogerThreadTask() override;

    // Opens "/logs/" + fileName under the data location, replacing a former file of that name; a
    // name with a folder part is refused.
    void initFile(const QString &fileName);
    void close();
    bool isInited() const { return inited; }

    // The digest of a later result: its last four non-empty lines, last line first, joined
    // without separator.
    static QString digest(const QString &pingData);

public slots:
    void slot_onRecordPingData(const QString &pingData);

private:
    std::unique_ptr<FileWriter> writer;
    bool inited = false;
    bool firstRecord = true;
};
