#pragma once
// The service's compact times (YYYYMMDDhhmmss, wall clock of UTC+8) and their display form.
#include <cstdint>
#include <algorithm>
#include <ctime>
#include <limits>
#include <string>

namespace corvina {

// parseUtc8TimeText's answer for a text without a time: not -1, which is 1970-01-01 07:59:59 of
// UTC+8.
constexpr long long kNoTime = std::numeric_limits<long long>::min();

// Seconds since 1970 of a compact time: the year, then as far as the length reaches month,
// day, hour, minute and second; missing parts count as their lowest value. kNoTime for a text
// that does not start with four digits.
long long parseUtc8TimeText(const std::string &text, size_t length);
// The same wall-clock time `minutes` later, as 14 digits; empty for a text without a time.
std::string formatCompactTime(const std::string &text, size_t length, std::uint16_t minutes);
// "YYYY-MM-DD hh:mm:ss"; empty for a text without a time.
std::string formatTimeText(const std::string &text, size_t length);

} // namespace corvina
