#pragma once
// The service's compact times (YYYYMMDDhhmmss, wall clock of UTC+8) and their display form.
#include <cstdint>
#include <algorithm>
#include <ctime>
#include <string>

namespace corvina {

// Seconds since 1970 of a compact time: the year, then as far as the length reaches month,
// day, hour, minute and second; missing parts count as their lowest value. -1 for a text that
// does not start with four digits.
long long parseUtc8TimeText(const std::string &text, size_t length);
// The same wall-clock time `minutes` later, as 14 digits.
std::string formatCompactTime(const std::string &text, size_t length, std::uint16_t minutes);
// "YYYY-MM-DD hh:mm:ss".
std::string formatTimeText(const std::string &text, size_t length);

} // namespace corvina
