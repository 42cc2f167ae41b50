/*
 * Writes Qt's messages as encrypted, length-prefixed records to one file for the whole process. A
 * message passes from messageHandler through LogRecorder, which guards the shared sink, to
 * FileLogRecorder, which adds level, time and thread id, and on to FileWriter, which encrypts and
 * flushes it. initLog must run before anything is kept, and stop ends the keeping. Locks are taken
 * in one order, the process lock first and then the recorder's own.
 */
#include "RecorderLog.h"

#include "utils/crypto/StringCipher.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <unistd.h>
#include <sys/syscall.h>

namespace recorder {

namespace {

struct ProcessLog
{
    QMutex mutex;
    std::unique_ptr<FileLogRecorder> sink;
    bool opened = false;
    // The static's end at process exit closes the file.
    ~ProcessLog() { sink.reset(); }
};

// A function static is built on first use and its construction is thread-safe, so a message may
// arrive from any thread before start().
ProcessLog &processLog()
{
    static ProcessLog log;
    return log;
}

} // namespace

FileWriter::FileWriter(const QByteArray &key) : m_encryptor(std::make_unique<StringEncryptor>(key)) {}

FileWriter::~FileWriter()
{
    close();
}

bool FileWriter::open(const QString &path, bool encrypt)
{
    // A second open while one is open reports success but keeps the first path and encryption
    // choice.
    if (m_opened)
        return true;
    m_encrypt = encrypt;
    m_file = std::make_unique<QFile>(path);
    m_opened = m_file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!m_opened)
        m_file.reset();
    return m_opened;
}

void FileWriter::write(QString line)
{
    if (!m_opened)
        return;
    if (!line.endsWith(QLatin1Char('\n')))
        line.append(QLatin1Char('\n'));
    const QByteArray body = m_encrypt ? m_encryptor->encrypt(line) : line.toUtf8();
    uchar length[4];
    // The prefix counts the bytes of the body as written, after encryption, so a reader can step
    // from record to record without decrypting. An encrypted body may be longer than its text.
    qToBigEndian<qint32>(qint32(body.size()), length);
    m_file->write(reinterpret_cast<const char *>(length), 4);
    m_file->write(body);
    // Flushed for each line, so that lines already written aren't left in QFile's buffer if the
    // program dies.
    m_file->flush();
}

void FileWriter::close()
{
    if (!m_file)
        return;
    m_file->flush();
    m_file->close();
    m_file.reset();
    m_opened = false;
}

FileLogRecorder::FileLogRecorder(const QByteArray &key) : m_writer(std::make_shared<FileWriter>(key)) {}

FileLogRecorder::~FileLogRecorder()
{
    close();
}

bool FileLogRecorder::open(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    if (m_opened)
        return true;
    m_opened = m_writer && m_writer->open(path, true);
    return m_opened;
}

void FileLogRecorder::writeLine(const QString &level, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    if (!m_opened)
        return;
    // Gives "[DEBUG][time][thread id]text" once the level is added. The message is filled in last,
    // and the level and inner text in a single pass, so a "%1" in a message stays as it is.
    const QString inner = QStringLiteral("[%1][%2]%3")
                              .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                              .arg(long(::syscall(SYS_gettid)))
                              .arg(message);
    m_writer->write(QStringLiteral("[%1]%2").arg(level, inner));
}

void FileLogRecorder::close()
{
    QMutexLocker lock(&m_mutex);
    if (!m_opened)
        return;
    m_writer->close();
    // Dropping the writer makes close final: a later open on this object returns false.
    m_writer.reset();
    m_opened = false;
}

void LogRecorder::start(const QString &path, const QByteArray &key)
{
    ProcessLog &log = processLog();
    QMutexLocker lock(&log.mutex);
    // The first start wins until stop(); later paths and keys are ignored.
    if (log.opened)
        return;
    log.sink = std::make_unique<FileLogRecorder>(key);
    log.sink->open(path);
    // Set whether or not the file opened. If it didn't, the sink drops each line itself.
    log.opened = true;
}

void LogRecorder::write(const QString &level, const QString &message)
{
    ProcessLog &log = processLog();
    QMutexLocker lock(&log.mutex);
    if (log.opened && log.sink)
        log.sink->writeLine(level, message);
}

void LogRecorder::stop()
{
    ProcessLog &log = processLog();
    QMutexLocker lock(&log.mutex);
    if (!log.opened)
        return;
    log.sink.reset();
    log.opened = false;
}

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("DEBUG");
    case QtWarningMsg:
        return QStringLiteral("WARNING");
    case QtCriticalMsg:
        return QStringLiteral("CRITICAL");
    case QtFatalMsg:
        return QStringLiteral("FATAL");
    case QtInfoMsg:
        return QStringLiteral("INFO");
    }
    return QString();
}

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QString level = levelName(type);
    if (!level.isEmpty())
        LogRecorder::write(level, message);
}

QByteArray logKey(const QString &settingsPath)
{
    QFile file(settingsPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
        // A missing file, text that isn't a JSON object and an absent setting all end at the
        // built-in key.
        const QByteArray key = stringCipherKeyFromText(settings.value(QStringLiteral("stringCipherKey")).toString());
        if (!key.isEmpty())
            return key;
    }
    return defaultStringCipherKey();
}

void initLog(const QString &folder, const QString &prefix, const QByteArray &key)
{
    if (!QDir().mkpath(folder))
        qWarning() << "initLog: failed to create log path " << folder;
    // The parts are joined without a separator, so the folder must end in "/" for the file to land
    // inside it.
    const QString name =
        folder + prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QStringLiteral(".txt");
    LogRecorder::start(name, key);
}

} // namespace recorder
