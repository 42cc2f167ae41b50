/*
 * Formats a message by Windows rules and passes it, behind a local date and time, to the callback;
 * without one nothing is formatted.
 */
#include "CxLogBase.h"

#include "mfc/WinFormat.h"

#include <cstdarg>
#include <ctime>

namespace tessaly {

void CxLogBase::setLog(FileTransLog callback, void *user)
{
    m_logCallback = callback;
    m_logUser = user;
}

void CxLogBase::log(const wchar_t *format, ...)
{
    if (!m_logCallback || !format)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::wstring line = mfc::formatWindows(L"%d/%02d/%02d %02d:%02d:%02d ", t.tm_year + 1900, t.tm_mon + 1,
                                           t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    va_list args;
    va_start(args, format);
    std::wstring message = mfc::formatWindowsV(format, args);
    va_end(args);
    // The limit covers the message alone; the stamp's 20 characters bring the longest line to
    // 4096.
    if (message.size() > 4076)
        message.resize(4076);
    line += message;
    m_logCallback(m_logUser, line.c_str());
}

} // namespace tessaly
