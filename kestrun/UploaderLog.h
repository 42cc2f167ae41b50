#pragma once
// The uploader's own log file: one process-wide writer behind the Qt message handler, lines
// "[LEVEL][date-time][thread]text", each flushed when written.
#include <QFile>
#include <QMutex>
#include <QString>
#include <memory>

namespace kestrun {

class FileWriter
{
public:
    // Opens for append: a second uploader started in the same second keeps the first one's
    // lines. A missing folder is not created.
    bool open(const QString &path);
    void write(const QString &line);
    void close();

private:
    bool m_open = false;
    std::shared_ptr<QFile> m_file;
};

class LogFileSink
{
public:
    ~LogFileSink();
    bool open(const QString &path);
    void write(const QString &level, const QString &text);
    void close();

private:
    bool m_enabled = true;
    bool m_open = false;
    QMutex m_lock;
    std::shared_ptr<FileWriter> m_writer = std::make_shared<FileWriter>();
};

class UploaderLog
{
public:
    static UploaderLog &instance();
    // The first call opens; later calls do nothing. The result is whether the file opened.
    bool open(const QString &path);
    void write(const QString &level, const QString &text);
    void close();

private:
    std::unique_ptr<LogFileSink> m_sink;
    bool m_opened = false;
};

// "[%1][%2][%3]%4" with the level, the local date-time (ISO 8601), the thread id and the text.
QString formatLogLine(const QString &level, const QString &text);

} // namespace kestrun
