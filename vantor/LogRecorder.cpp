#include "LogRecorder.h"

#include "logtext/LoggedMessage.h"
#include "win32/debugout/DebugOut.h"
#include "win32/registry/Registry.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <sys/syscall.h>
#include <unistd.h>

namespace vantor {

FileWriter::FileWriter(std::unique_ptr<QFile> file)
    : m_file(std::move(file))
{
}

void FileWriter::write(const QString &line)
{
    QTextStream stream(m_file.get());
    // CR LF written out: text mode adds no CR on this platform.
    stream << line << QLatin1String("\r\n");
    stream.flush();
    m_file->flush();
}

bool FileLogRecorder::open(const QString &fileName)
{
    QMutexLocker lock(&m_mutex);
    if (m_opened)
        return true;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty() || !QDir().mkpath(base + QStringLiteral("/logs")))
        return false;
    auto file = std::make_unique<QFile>(base + QStringLiteral("/logs/") + fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_path = file->fileName();
    m_writer = std::make_shared<FileWriter>(std::move(file));
    m_opened = true;
    return true;
}

void FileLogRecorder::writeLine(const QString &level, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    if (!m_opened)
        return;
    const QString line = QStringLiteral("[%1][%2]%3")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                             .arg(qlonglong(::syscall(SYS_gettid)))
                             .arg(message);
    m_writer->write(level + QStringLiteral(" : ") + line);
}

QString FileLogRecorder::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void DebugViewLogger::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QString value;
    if (win32::RegQueryValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\nimbara\\dlog"), QStringLiteral("debugview"), value))
        m_enabled = value.trimmed().toInt() == 1;
}

void DebugViewLogger::write(const QString &text)
{
    if (m_enabled)
        win32::OutputDebugStringW(reinterpret_cast<const char16_t *>(text.utf16()));
}

FileLogRecorder &LogRecorder::file()
{
    static FileLogRecorder recorder;
    return recorder;
}

DebugViewLogger &LogRecorder::debugView()
{
    static DebugViewLogger logger;
    return logger;
}

void LogRecorder::start(const QString &fileName)
{
    file().open(fileName);
    debugView().load();
}

void LogRecorder::write(const QString &level, const QString &message)
{
    // The gateway logs what the client and the services send it: cut and escaped, one line each.
    const QString logged = loggedMessage(message);
    file().writeLine(level, logged);
    debugView().write(QStringLiteral("KVAPP:") + logged);
}

QString LogRecorder::path()
{
    return file().path();
}

void LogRecorder::messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        write(QStringLiteral("dbg"), message);
    else if (type == QtInfoMsg)
        write(QStringLiteral("inf"), message);
}

} // namespace vantor
