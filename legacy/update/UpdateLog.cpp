#include "UpdateLog.h"

#include "UpdateFolders.h"
#include "logtext/LoggedMessage.h"
#include "mfc/WinFormat.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdarg>
#include <ctime>
#include <sys/file.h>
#include <unistd.h>

namespace update {

namespace {

// Opened close-on-exec, so that the copy, the installer and the client do not inherit it, and
// held with an exclusive lock, as other openers are denied writing; null when either fails.
std::FILE *openLocked(const char *name)
{
    std::FILE *file = std::fopen(name, "ae");
    if (!file)
        return nullptr;
    int rc;
    do
        rc = ::flock(fileno(file), LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

} // namespace

UpdateLog &UpdateLog::instance()
{
    static UpdateLog log;
    return log;
}

QString UpdateLog::filePath()
{
    return logFolder() + QStringLiteral("Log/log.txt");
}

UpdateLog::UpdateLog()
{
    const QString path = filePath();
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return;
    const QByteArray name = QFile::encodeName(path);
    m_file = openLocked(name.constData());
    if (!m_file)
        return;
    std::fseek(m_file, 0, SEEK_END);
    if (std::ftell(m_file) >= kRotateBytes) {
        // Only looked at when opened: a log grows past the limit within a run.
        const QString backup = folder + QStringLiteral("/log_bak.txt");
        QFile::remove(backup);
        QFile::copy(path, backup);
        // Emptied in place rather than opened again, so the lock never lapses to another updater.
        if (::ftruncate(fileno(m_file), 0) != 0) {
            std::fclose(m_file);
            m_file = nullptr;
        }
    }
}

UpdateLog::~UpdateLog()
{
    close();
}

void UpdateLog::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void UpdateLog::logf(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = mfc::formatWindowsV(format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file)
        return;
    // "%m/%d %X" as the C locale writes it, whatever locale the program runs in.
    char prefix[32];
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(prefix, sizeof prefix, "%m/%d %H:%M:%S : ", &local);
    std::fseek(m_file, 0, SEEK_END);
    std::fputs(prefix, m_file);
    // Replies of the update service are logged too: cut and escaped, one line each.
    std::fputs(loggedMessage(QString::fromStdWString(text)).toUtf8().constData(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

} // namespace update
