#include "Log.h"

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
