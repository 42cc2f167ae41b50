#pragma once
// The log's file sink: opens the run's log file under "/logs/" of the data location, plain or
// encrypted as "app.ini" decides, and writes each line as "[LEVEL][time]context message".
#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>
#include <QVector>
#include <memory>

class FileWriter;

class FileLogRecorder
{
public:
    FileLogRecorder();
    ~FileLogRecorder();

    bool openLogFile(const QString &fileName);
    // Lines already formatted by logFileLine, written with one file write: a batch rather than a
    // line, since the log thread drains its queue a batch at a time (LogBridge.h).
    void writeLines(const QVector<QString> &lines);
    void flush();
    void close();

    // Plain only when "app.ini" is a JSON object with "evniornment" "test" and "filelevel" "1",
    // or cannot be read as one.
    static bool isEncryptionOn();
    // The key of the encrypted log: "stringCipherKey" of "app.ini" when it is a valid key, else
    // the built-in one.
    static QByteArray cipherKey();

private:
    bool m_opened = false;
    std::shared_ptr<QRecursiveMutex> m_lock;
    std::shared_ptr<FileWriter> m_writer;
};

// "[time]context message" with the local time of now, as the sinks write it.
QString logLineBody(const QString &msg, const QString &context);
// "[LEVEL]" and logLineBody: a line of the log file, built at once.
QString logFileLine(const QString &level, const QString &msg, const QString &context);
