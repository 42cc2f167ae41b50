/*
 * Formats printf-style text by the Windows rules, for wide and narrow formats alike, and converts
 * between UTF-8 and wide text. The public formatters copy the argument list and run formatImpl,
 * which parses each conversion into a Spec and takes its argument from the shared list. Numbers go
 * through formatNumber and the C library, while strings and characters are converted by textOf and
 * padded by appendPadded. Arguments are read strictly in format order, so a conversion that reads
 * the wrong type also upsets the ones after it.
 */
#include "mfc/WinFormat.h"

#include <QDebug>
#include <QString>
#include <QTextCodec>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace mfc {

namespace {

// Long32 covers "l" as well as "I32", because long has 32 bits on Windows. For text and characters
// the same values pick the kind instead: Short is narrow, Long32 and WideText are wide.
enum class Size { Default, Short, Char, Long32, Wide64, Pointer, LongDouble, WideText };

template <typename CharT>
struct Spec
{
    std::string flags;
    int width = -1; // -1: none
    int precision = -1;
    Size size = Size::Default;
    CharT conversion = 0;
};

template <typename CharT>
bool isDigit(CharT c)
{
    return c >= CharT('0') && c <= CharT('9');
}

template <typename CharT>
void append(std::basic_string<CharT> &out, const std::string &ascii)
{
    for (const char c : ascii)
        out.push_back(CharT(static_cast<unsigned char>(c)));
}

// Pads already converted text to the width.
template <typename CharT>
void appendPadded(std::basic_string<CharT> &out, const std::basic_string<CharT> &text, const Spec<CharT> &spec)
{
    // Width 5 with "abc" gives a pad of 2: spaces in front, zeros in front with the "0" flag, or
    // spaces behind with "-", which overrides "0".
    const int pad = spec.width > int(text.size()) ? spec.width - int(text.size()) : 0;
    const bool left = spec.flags.find('-') != std::string::npos;
    const CharT fill = (!left && spec.flags.find('0') != std::string::npos) ? CharT('0') : CharT(' ');
    if (!left)
        out.append(size_t(pad), fill);
    out += text;
    if (left)
        out.append(size_t(pad), CharT(' '));
}

// Numbers through the C library, with the length the Windows rules gave.
std::string formatNumber(const std::string &flags, int width, int precision, char conversion, Size size, va_list *ap)
{
    // Rebuilds a C library conversion from the parsed parts. A negative width or precision means
    // none and is left out, which also covers a negative precision given through "*".
    std::string spec = "%" + flags;
    if (width >= 0)
        spec += std::to_string(width);
    if (precision >= 0)
        spec += "." + std::to_string(precision);
    char buffer[64];
    // The C library's text of one value, whatever its length.
    auto printed = [](const std::string &f, auto value) {
        // The first call only measures, so a width or precision of thousands still fits. A length
        // of 0 is real: "%.0d" of 0 prints nothing. The extra byte is there for the terminator and
        // is cut off again.
        const int n = std::snprintf(nullptr, 0, f.c_str(), value);
        if (n <= 0)
            return std::string();
        std::string text(size_t(n) + 1, '\0');
        std::snprintf(&text[0], text.size(), f.c_str(), value);
        text.resize(size_t(n));
        return text;
    };
    const bool isSigned = conversion == 'd' || conversion == 'i';
    switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        // Each integer is first brought to long long and then printed with "ll", so the result
        // does not depend on how wide long is on the platform.
        spec += "ll";
        spec += conversion;
        long long value = 0;
        switch (size) {
        case Size::Wide64:
            value = va_arg(*ap, long long);
            break;
        case Size::Pointer:
            value = isSigned ? (long long)va_arg(*ap, std::intptr_t) : (long long)va_arg(*ap, std::uintptr_t);
            break;
        case Size::Short: {
            // A short arrives promoted to int and is cut back here: 70000 under "%hd" becomes
            // 70000 - 65536 = 4464.
            const int v = va_arg(*ap, int);
            value = isSigned ? (long long)(short)v : (long long)(unsigned short)v;
            break;
        }
        case Size::Char: {
            const int v = va_arg(*ap, int);
            value = isSigned ? (long long)(signed char)v : (long long)(unsigned char)v;
            break;
        }
        default: { // int and Windows long: 32 bits
            // Reading 32 bits and extending by the sign only for d and i keeps -1 under "%x" at
            // ffffffff; a sign-extended value would print sixteen digits.
            const unsigned int v = va_arg(*ap, unsigned int);
            value = isSigned ? (long long)(int)v : (long long)v;
            break;
        }
        }
        return printed(spec, value);
    }
    case 'p': {
        // Pointers print as 16 upper-case digits without "0x". The zero padding fills those digits
        // alone, so a larger width is made up with spaces here: width 20 adds 4.
        const std::uintptr_t v = va_arg(*ap, std::uintptr_t);
        std::snprintf(buffer, sizeof buffer, "%016llX", (unsigned long long)v);
        std::string text(buffer);
        if (width > int(text.size()))
            text.insert(flags.find('-') != std::string::npos ? text.size() : 0, size_t(width) - text.size(), ' ');
        return text;
    }
    default: { // e E f F g G a A
        if (size == Size::LongDouble) {
            spec += 'L';
            spec += conversion;
            return printed(spec, va_arg(*ap, long double));
        }
        spec += conversion;
        return printed(spec, va_arg(*ap, double));
    }
    }
}

// There is one specialisation for each pairing of source and result width. The precision limits
// the source units before conversion, so "%.3s" of "abcdef" converts only "abc".
template <typename CharT>
std::basic_string<CharT> textOf(const char *narrowText, int precision);
template <>
std::wstring textOf<wchar_t>(const char *narrowText, int precision)
{
    int n = int(std::strlen(narrowText));
    if (precision >= 0 && precision < n)
        n = precision;
    return widen(narrowText, n);
}
template <>
std::string textOf<char>(const char *narrowText, int precision)
{
    size_t n = std::strlen(narrowText);
    if (precision >= 0 && size_t(precision) < n)
        n = size_t(precision);
    return std::string(narrowText, n);
}
template <typename CharT>
std::basic_string<CharT> textOf(const wchar_t *wideText, int precision);
template <>
std::wstring textOf<wchar_t>(const wchar_t *wideText, int precision)
{
    size_t n = std::wcslen(wideText);
    if (precision >= 0 && size_t(precision) < n)
        n = size_t(precision);
    return std::wstring(wideText, n);
}
template <>
std::string textOf<char>(const wchar_t *wideText, int precision)
{
    int n = int(std::wcslen(wideText));
    if (precision >= 0 && precision < n)
        n = precision;
    return narrow(wideText, n);
}

// The list comes by pointer, so that what formatNumber takes from it is also gone for the next
// conversion here. Passed by value, its state after the call could not be relied on.
template <typename CharT>
std::basic_string<CharT> formatImpl(const CharT *format, va_list *ap)
{
    std::basic_string<CharT> out;
    if (!format)
        return out;
    constexpr bool wideFormat = sizeof(CharT) == sizeof(wchar_t);
    const CharT *p = format;
    while (*p) {
        if (*p != CharT('%')) {
            out.push_back(*p++);
            continue;
        }
        const CharT *start = p++;
        if (*p == CharT('%')) {
            out.push_back(CharT('%'));
            ++p;
            continue;
        }
        Spec<CharT> spec;
        while (*p == CharT('-') || *p == CharT('+') || *p == CharT(' ') || *p == CharT('#') || *p == CharT('0'))
            spec.flags.push_back(char(*p++));
        if (*p == CharT('*')) {
            spec.width = va_arg(*ap, int);
            // A negative "*" width means left-aligned: -8 becomes the "-" flag and width 8.
            if (spec.width < 0) {
                spec.flags.push_back('-');
                spec.width = -spec.width;
            }
            ++p;
        } else if (isDigit(*p)) {
            spec.width = 0;
            // The limit is applied at each digit, so the product stays far inside int however many
            // digits follow.
            for (; isDigit(*p); ++p)
                spec.width = std::min(spec.width * 10 + int(*p - CharT('0')), 100000);
        }
        if (*p == CharT('.')) {
            ++p;
            spec.precision = 0;
            if (*p == CharT('*')) {
                spec.precision = va_arg(*ap, int);
                ++p;
            } else {
                for (; isDigit(*p); ++p)
                    spec.precision = std::min(spec.precision * 10 + int(*p - CharT('0')), 100000);
            }
        }
        // Widths past what any line needs are cut: a format from outside cannot ask for megabytes.
        if (spec.width > 4096)
            spec.width = 4096;
        if (spec.precision > 4096)
            spec.precision = 4096;
        // Longer prefixes are tested before their own beginnings: with a bare "I" first, "%I64d"
        // would leave "64d" behind, and "6" would be taken as the conversion.
        if (p[0] == CharT('I') && p[1] == CharT('6') && p[2] == CharT('4')) {
            spec.size = Size::Wide64;
            p += 3;
        } else if (p[0] == CharT('I') && p[1] == CharT('3') && p[2] == CharT('2')) {
            spec.size = Size::Long32;
            p += 3;
        } else if (p[0] == CharT('I')) {
            spec.size = Size::Pointer;
            ++p;
        } else if (p[0] == CharT('l') && p[1] == CharT('l')) {
            spec.size = Size::Wide64;
            p += 2;
        } else if (p[0] == CharT('h') && p[1] == CharT('h')) {
            spec.size = Size::Char;
            p += 2;
        } else if (p[0] == CharT('h')) {
            spec.size = Size::Short;
            ++p;
        } else if (p[0] == CharT('l')) {
            spec.size = Size::Long32;
            ++p;
        } else if (p[0] == CharT('w')) {
            spec.size = Size::WideText;
            ++p;
        } else if (p[0] == CharT('z') || p[0] == CharT('t') || p[0] == CharT('j')) {
            spec.size = p[0] == CharT('j') ? Size::Wide64 : Size::Pointer;
            ++p;
        } else if (p[0] == CharT('L')) {
            spec.size = Size::LongDouble;
            ++p;
        }
        spec.conversion = *p;
        if (spec.conversion == 0) { // cut off: copied as it stands
            out.append(start, p);
            break;
        }
        ++p;
        switch (char(spec.conversion)) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'p':
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            append(out, formatNumber(spec.flags, spec.width, spec.precision, char(spec.conversion), spec.size, ap));
            break;
        case 's':
        case 'S': {
            // Which kind of text: "h" narrow, "l"/"w" wide, else the format's own kind for "s"
            // and the other kind for "S".
            bool wide = (spec.conversion == CharT('s')) == wideFormat;
            // The default compares two flags: in a wide format "s" gives true == true, so wide,
            // and "S" gives false == true, so narrow; in a narrow format both turn round. A size
            // prefix then overrides that.
            if (spec.size == Size::Short)
                wide = false;
            else if (spec.size == Size::Long32 || spec.size == Size::WideText)
                wide = true;
            std::basic_string<CharT> text;
            if (wide) {
                // The kind decides the pointer type read, so it has to match what the caller
                // passed. Null prints as "(null)", which the precision can shorten as well.
                const wchar_t *w = va_arg(*ap, const wchar_t *);
                text = textOf<CharT>(w ? w : L"(null)", spec.precision);
            } else {
                const char *n = va_arg(*ap, const char *);
                text = textOf<CharT>(n ? n : "(null)", spec.precision);
            }
            appendPadded(out, text, spec);
            break;
        }
        case 'c':
        case 'C': {
            bool wide = (spec.conversion == CharT('c')) == wideFormat;
            if (spec.size == Size::Short)
                wide = false;
            else if (spec.size == Size::Long32 || spec.size == Size::WideText)
                wide = true;
            const int v = va_arg(*ap, int);
            std::basic_string<CharT> text;
            if (wide) {
                const wchar_t w[2] = {wchar_t(v), 0};
                text = textOf<CharT>(w, -1);
            } else {
                const char n[2] = {char(v), 0};
                text = textOf<CharT>(n, -1);
            }
            appendPadded(out, text, spec);
            break;
        }
        // The argument is still taken off the list, so later conversions keep meeting their own;
        // nothing is written and no text is added.
        case 'n':
            // Writing through an argument is what a format from outside must never do.
            (void)va_arg(*ap, void *);
            qWarning() << "formatWindows: %n refused";
            break;
        default:
            out.append(start, p);
            break;
        }
    }
    return out;
}

} // namespace

std::wstring formatWindowsV(const wchar_t *format, va_list args)
{
    // va_list may be an array type, in which case the parameter is only a pointer and its address
    // has the wrong type for formatImpl. The local copy avoids that and leaves the caller's list
    // unread.
    va_list copy;
    va_copy(copy, args);
    std::wstring out = formatImpl<wchar_t>(format, &copy);
    va_end(copy);
    return out;
}

std::string formatWindowsV(const char *format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    std::string out = formatImpl<char>(format, &copy);
    va_end(copy);
    return out;
}

std::wstring formatWindows(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring out = formatWindowsV(format, args);
    va_end(args);
    return out;
}

std::string formatWindows(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = formatWindowsV(format, args);
    va_end(args);
    return out;
}

std::wstring widen(const char *text, int length)
{
    if (!text)
        return std::wstring();
    const int n = length < 0 ? int(std::strlen(text)) : length;
    // Collects the number of invalid characters. If there are any, the whole text is read again as
    // Latin-1, where each byte is a character, so the substitutes chosen here never show.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QString s = QTextCodec::codecForName("UTF-8")->toUnicode(text, n, &state);
    if (state.invalidChars > 0)
        s = QString::fromLatin1(text, n);
    return s.toStdWString();
}

std::string narrow(const wchar_t *text, int length)
{
    if (!text)
        return std::string();
    const int n = length < 0 ? int(std::wcslen(text)) : length;
    return QString::fromWCharArray(text, n).toStdString();
}

} // namespace mfc
