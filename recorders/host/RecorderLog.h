#pragma once
// The recorder programs' log: every Qt message becomes one line, encrypted as the client's log
// lines are (a 4-byte big-endian length, then AES-128 of the zero-padded UTF-8 line), written
// and flushed at once into one file per run. tools/logdecode reads the files.
#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <memory>

class StringEncryptor;

namespace recorder {

// Encrypts and writes lines to one file.
class FileWriter
{
public:
    explicit FileWriter(const QByteArray &key);
    ~FileWriter();
    bool open(const QString &path, bool encrypt);
    // Appends "\n" when the line lacks it.
    void write(QString line);
    void close();

private:
    bool m_opened = false;
    bool m_encrypt = true;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<StringEncryptor> m_encryptor;
};

// Formats and serialises the lines of any thread.
class FileLogRecorder
{
public:
    explicit FileLogRecorder(const QByteArray &key);
    ~FileLogRecorder();
    bool open(const QString &path);
    void writeLine(const QString &level, const QString &message);
    void close();

private:
    bool m_opened = false;
    QMutex m_mutex;
    std::shared_ptr<FileWriter> m_writer;
};

// The process's log: nothing is kept before start().
class LogRecorder
{
public:
    static void start(const QString &path, const QByteArray &key);
    static void write(const QString &level, const QString &message);
    static void stop();
};

// The level name of a Qt message type; empty for types that are not written.
QString levelName(QtMsgType type);
// For qInstallMessageHandler.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
// The key setting "stringCipherKey" of the JSON settings file beside the program, else the
// built-in key.
QByteArray logKey(const QString &settingsPath);
// Makes the log folder and starts the log "<folder><prefix>yyyy_MM_dd_hh_mm_ss.txt".
void initLog(const QString &folder, const QString &prefix, const QByteArray &key);

} // namespace recorder
