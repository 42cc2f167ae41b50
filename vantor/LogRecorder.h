#pragma once
// The gateway's log: one plain-text file per run under the program's data folder ("logs/"),
// fed by a Qt message handler from both of its threads, and the debugger output when the
// "debugview" switch of the registry key "HKEY_LOCAL_MACHINE\SOFTWARE\nimbara\dlog" is 1.
#include <QFile>
#include <QMutex>
#include <QString>

#include <memory>

namespace vantor {

class FileWriter
{
public:
    explicit FileWriter(std::unique_ptr<QFile> file);
    void write(const QString &line);

private:
    std::unique_ptr<QFile> m_file;
};

class FileLogRecorder
{
public:
    bool open(const QString &fileName);
    void writeLine(const QString &level, const QString &message);
    QString path() const;

private:
    mutable QMutex m_mutex;
    bool m_opened = false;
    std::shared_ptr<FileWriter> m_writer;
    QString m_path;
};

class DebugViewLogger
{
public:
    void load();
    void write(const QString &text);

private:
    bool m_loaded = false;
    bool m_enabled = false;
};

class LogRecorder
{
public:
    static void start(const QString &fileName);
    static void write(const QString &level, const QString &message);
    // The open log file, empty before start or when it could not be opened.
    static QString path();
    // Debug messages as "dbg", info as "inf"; warnings and worse are dropped.
    static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

private:
    static FileLogRecorder &file();
    static DebugViewLogger &debugView();
};

} // namespace vantor
