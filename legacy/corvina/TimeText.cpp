/*
 * Reads compact wall-clock texts into UTC seconds and prints them in two layouts. Both formatters
 * go through parseUtc8TimeText, which takes eight hours off, and add them again before formatUtc,
 * so the host's time zone never matters. A text without a year comes out empty.
 */
#include "TimeText.h"

namespace corvina {

namespace {

constexpr long long kUtc8 = 8 * 3600;

std::string formatUtc(long long seconds, const char *format)
{
    // The eight hours are already added here, so wall-clock times before 1970-01-01 00:00 give an
    // empty text.
    if (seconds < 0)
        return std::string();
    const std::time_t t = std::time_t(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[32] = {};
    std::strftime(buffer, sizeof buffer, format, &utc);
    return buffer;
}

} // namespace

long long parseUtc8TimeText(const std::string &text, size_t length)
{
    length = std::min(length, text.size());
    auto part = [&](size_t at, int fallback) {
        // A missing or non-digit pair takes its own fallback; later pairs are still read.
        if (at + 2 > length)
            return fallback;
        const char a = text[at], b = text[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return fallback;
        return (a - '0') * 10 + (b - '0');
    };
    if (length < 4)
        return kNoTime;
    int year = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return kNoTime;
        year = year * 10 + (text[i] - '0');
    }
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = part(4, 1) - 1;
    t.tm_mday = part(6, 1);
    t.tm_hour = part(8, 0);
    t.tm_min = part(10, 0);
    t.tm_sec = part(12, 0);
    // timegm carries parts that are out of range: month 13 becomes January of the next year.
    return (long long)timegm(&t) - kUtc8;
}

std::string formatCompactTime(const std::string &text, size_t length, std::uint16_t minutes)
{
    const long long t = parseUtc8TimeText(text, length);
    // "202401312330" with 45 minutes gives "20240201001500".
    return t == kNoTime ? std::string() : formatUtc(t + minutes * 60LL + kUtc8, "%Y%m%d%H%M%S");
}

std::string formatTimeText(const std::string &text, size_t length)
{
    const long long t = parseUtc8TimeText(text, length);
    return t == kNoTime ? std::string() : formatUtc(t + kUtc8, "%Y-%m-%d %H:%M:%S");
}

} // namespace corvina
