#include "UploaderLog.h"

#include "logtext/LoggedMessage.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QTextStream>

#include <sys/syscall.h>
#include <unistd.h>

namespace kestrun {

QString formatLogLine(const QString &level, const QString &text)
{
    // Much of what is logged comes from the client's socket: cut and escaped, one line a call;
    // the line end a text brings is the one the line gets anyway.
    int end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char('\n') || text.at(end - 1) == QLatin1Char('\r')))
        --end;
    const QString body = QStringLiteral("[%1][%2]%3")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                             .arg(qlonglong(::syscall(SYS_gettid)))
                             .arg(loggedMessage(text.left(end)));
    return QStringLiteral("[%1]%2").arg(level, body);
}

bool FileWriter::open(const QString &path)
{
    if (m_open)
        return true;
    m_file = std::make_shared<QFile>(path);
    // Appended, not emptied: two starts in one second share the log's name, and the second
    // would wipe the lines of the first, which may still be uploading.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    m_open = true;
    return true;
}

void FileWriter::write(const QString &line)
{
    if (!m_open || !m_file)
        return;
    QString text = line;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // A text-mode file on the system these logs come from: every line end is CR LF.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QTextStream stream(m_file.get());
    stream << text;
    stream.flush();
    m_file->flush();
}

void FileWriter::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_file->close();
    m_file.reset();
}

LogFileSink::~LogFileSink()
{
    close();
}

bool LogFileSink::open(const QString &path)
{
    m_enabled = true;
    if (m_open)
        return true;
    if (!m_writer)
        return false;
    m_open = m_writer->open(path);
    return m_open;
}

void LogFileSink::write(const QString &level, const QString &text)
{
    if (!m_enabled)
        return;
    QMutexLocker lock(&m_lock);
    if (m_open)
        m_writer->write(formatLogLine(level, text));
}

void LogFileSink::close()
{
    if (!m_enabled)
        return;
    QMutexLocker lock(&m_lock);
    if (m_open) {
        m_writer->close();
        m_writer.reset();
        m_open = false;
    }
}

UploaderLog &UploaderLog::instance()
{
    static UploaderLog log;
    return log;
}

bool UploaderLog::open(const QString &path)
{
    if (m_opened)
        return false;
    m_sink = std::make_unique<LogFileSink>();
    m_opened = true;
    return m_sink->open(path);
}

void UploaderLog::write(const QString &level, const QString &text)
{
    if (m_opened && m_sink)
        m_sink->write(level, text);
}

void UploaderLog::close()
{
    if (!m_opened)
        return;
    m_sink->close();
    m_sink.reset();
    m_opened = false;
}

} // namespace kestrun
