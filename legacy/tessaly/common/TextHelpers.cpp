#include "TextHelpers.h"

#include "Base64.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <limits>
#include <vector>

namespace tessaly {

std::string wideToUtf8(const std::wstring &text)
{
    return text.empty() ? std::string() : QString::fromStdWString(text).toStdString();
}

std::string toUtf8String(const wchar_t *text)
{
    return text ? wideToUtf8(std::wstring(text)) : std::string();
}

std::wstring utf8ToWide(const char *text)
{
    return text && *text ? QString::fromUtf8(text).toStdWString() : std::wstring();
}

wchar_t *utf8ToWideBuffer(const std::string &text)
{
    const std::wstring wide = utf8ToWide(text.c_str());
    auto *buffer = new wchar_t[wide.size() + 1];
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    return buffer;
}

std::wstring ansiToWide(const char *text)
{
    return utf8ToWide(text);
}

std::string wideToAnsi(const std::wstring &text)
{
    return wideToUtf8(text);
}

std::string cutAtCharacter(const std::string &utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.substr(0, end);
}

std::string protoStringBytes(const std::wstring &text)
{
    return cutAtCharacter(wideToUtf8(text), 0xFFFF);
}

int protoStringSize(const std::wstring &text)
{
    return int(protoStringBytes(text).size()) + 2;
}

std::wstring decodeBase64Utf8(const std::wstring &base64)
{
    std::string text = wideToUtf8(base64);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const int length = removeChar(buffer.data(), '\n');
    std::vector<unsigned char> bytes(size_t(base64DecodedSize(length) + 16));
    const int count = base64Decode(buffer.data(), length, bytes.data());
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes.data()), count).toStdWString();
}

std::wstring encodeBase64Utf8(const std::wstring &text)
{
    const std::string bytes = wideToUtf8(text);
    std::string out;
    base64Encode(reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()), out);
    return std::wstring(out.begin(), out.end());
}

std::string urlEncode(const std::string &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int decimalInt(const std::wstring &text)
{
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace tessaly
