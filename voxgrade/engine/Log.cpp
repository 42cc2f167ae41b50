#include "Log.h"

#include <cstdarg>
#include <cstdio>

namespace voxgrade {

int logLevel = 0;

namespace {
const char *levelName(int level)
{
    switch (level) {
    case Repair: return "REPAIR";
    case Warning: return "WARNING";
    case Serious: return "SERIOUS";
    case Horrible: return "HORRIBLE";
    default: return "OK";
    }
}
} // namespace

bool logMessage(const char *text, int level)
{
    if (!text || !*text)
        return false;
    if (level >= Serious || logLevel != 0) {
        std::printf("VAZI: %s  %s\n", levelName(level), text);
        std::fflush(stdout);
    }
    return true;
}

void logProgress(const std::string &text)
{
    if (logLevel == 0)
        return;
    std::printf("%s: %s\n", "VAZI", text.c_str());
    std::fflush(stdout);
}

void trace(const char *fmt, ...)
{
    if (logLevel == 0)
        return;
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(&text[0], text.size() + 1, fmt, again);
    va_end(again);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty())
        logProgress(text);
}

std::string numberText(long long value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    return buffer;
}

std::string decimalText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

} // namespace voxgrade
