#pragma once
// One line of the media adapters' log (the log4z kit) per ZEGO call or callback, formatted
// printf-style into the kit's record buffer and cut there; nothing while the kit is off.
#include <kits/log4z/Log4z.h>

#include <cstdio>

// error: at the kit's error level (lines a vendor's adapter logs as errors).
template <typename... Args>
void mediaLogLine(bool error, const char *format, Args... args)
{
    log4z::Log4zManager *log = log4z::Log4zManager::instance();
    if (!log->isInfoEnabled())
        return;
    char line[log4z::Log4zManager::kRecordBufferSize];
    if constexpr (sizeof...(Args) == 0)
        std::snprintf(line, sizeof line, "%s", format);
    else
        std::snprintf(line, sizeof line, format, args...);
    if (error)
        log->error(line);
    else
        log->info(line);
}

template <typename... Args>
void zegoMediaLog(const char *format, Args... args)
{
    mediaLogLine(false, format, args...);
}

template <typename... Args>
void mediaLogError(const char *format, Args... args)
{
    mediaLogLine(true, format, args...);
}

