// The engine's log: every line goes to standard output. Levels 0 and 1 and progress lines show
// only when the log level is not 0; level 2 and above always.
#pragma once

#include <string>

namespace voxgrade {

enum LogLevel { Repair = 0, Warning = 1, Serious = 2, Horrible = 3 };

extern int logLevel;

// "VAZI: <level>  <text>"; false for an empty or missing text.
bool logMessage(const char *text, int level);
inline bool logMessage(const std::string &text, int level) { return logMessage(text.c_str(), level); }

// "VAZI: <text>" when verbose.
void logProgress(const std::string &text);

// Parts joined by one blank each.
template <typename... Rest>
std::string joinBlank(const std::string &first, const Rest &...rest)
{
    std::string out = first;
    ((out += ' ', out += rest), ...);
    return out;
}

std::string numberText(long long value);
std::string decimalText(double value);

} // namespace voxgrade
