#pragma once
// The log's dispatcher on the log thread: hands each line to the file sink and, when switched
// on, to the debugger output. One static object, alive from before main to the process's end.
#include <QRecursiveMutex>
#include <QString>
#include <QVector>
#include <memory>

class DebugViewLogger;
class FileLogRecorder;

class LogRecorder
{
public:
    static void start(const QString &fileName);
    static void write(const QString &level, const QString &msg, const QString &context);
    struct Line
    {
        QString level;
        QString msg;
        QString context;
    };
    // The lines in order, the file's share with one write.
    static void write(const QVector<Line> &lines);
    static void flush();
    static void stop();

    ~LogRecorder();

private:
    LogRecorder() = default;
    void writeDebugView(const QString &level, const QString &msg, const QString &context);
    static LogRecorder s_recorder;

    // Guards the sinks' life: lines may come from the log thread while the main thread stops
    // the recorder; recursive, since a sink's own Qt warning comes back on the same thread.
    QRecursiveMutex m_mutex;
    std::unique_ptr<FileLogRecorder> m_fileRecorder;
    std::unique_ptr<DebugViewLogger> m_debugView;
    bool m_started = false;
    QString m_fileName;
};
