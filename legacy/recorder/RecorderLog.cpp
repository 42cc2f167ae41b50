#include "RecorderLog.h"

#include "mfc/WinFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace recorder {

namespace {

std::mutex g_mutex;
FILE *g_file = nullptr;

void writeLine(const std::string &prefix, const char *format, va_list args)
{
    std::string text = mfc::formatWindowsV(format, args);
    // The writers' fixed 1024-byte buffer, cut where a character begins: half of a UTF-8
    // character would leave the line no text.
    if (text.size() > 1023) {
        size_t end = 1023;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_file)
        return;
    std::fwrite(prefix.data(), 1, prefix.size(), g_file);
    std::fwrite(text.data(), 1, text.size(), g_file);
    std::fflush(g_file);
}

QString logPath()
{
    return logFolder() + QStringLiteral("/ZAZorivuz.log");
}

// Runs the library's start-up when it is loaded and its shutdown when it is unloaded.
struct CZAZorivuzApp
{
    CZAZorivuzApp() { openLog(); }
    ~CZAZorivuzApp() { closeLog(); }
} theApp;

} // namespace

QString logFolder()
{
    // The per-user data folder: a folder shared by all users is not writable to a user here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Mirovan/Tessaly/log");
}

void logPlain(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine({}, format, args);
    va_end(args);
}

void logPlain2(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine({}, format, args);
    va_end(args);
}

void logTime(const char *format, ...)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    va_list args;
    va_start(args, format);
    writeLine(stamp, format, args);
    va_end(args);
}

void openLog()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_file) {
            const QString folder = logFolder();
            QDir().mkpath(folder);
            const QByteArray path = QFile::encodeName(logPath());
            // A log above 2048 bytes is begun anew.
            if (FILE *f = std::fopen(path.constData(), "ab")) {
                std::fseek(f, 0, SEEK_END);
                const long size = std::ftell(f);
                std::fclose(f);
                if (size > 2048)
                    std::remove(path.constData());
            }
            g_file = std::fopen(path.constData(), "ab");
        }
    }
    logPlain("--ZAZorivuz buildtime = %s: %s\r\n", __TIME__, __DATE__);
}

void closeLog()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_file) {
        std::fclose(g_file);
        g_file = nullptr;
    }
}

} // namespace recorder
