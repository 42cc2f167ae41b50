#include "LauncherUtils.h"

#include "common/MD5.h"
#include "common/Utilities.h"

#include <QDir>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace corvina {

std::wstring moduleFolder()
{
    return tessaly::getModuleDir();
}

std::wstring dataFolder()
{
    static std::once_flag once;
    std::call_once(once, [] { tessaly::setAppDataProduct(L"Corvina"); });
    return tessaly::getAppDataDir();
}

std::wstring fileVersionText()
{
    return tessaly::getAppVersion();
}

std::string md5HexUpper(const std::string &bytes)
{
    if (bytes.empty())
        return std::string();
    tessaly::MD5 md5(bytes);
    std::string hex = md5.hexDigest();
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return hex.size() == 32 ? hex : std::string();
}

std::string extractJsonText(const std::string &text)
{
    const size_t first = text.find('{');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.rfind('}');
    if (last == std::string::npos || last < first)
        return std::string();
    // "\uXXXX" escapes stay for the JSON reader, which decodes them: turned into bytes here, an
    // escaped quote or backslash would end its string early and a surrogate pair would become two
    // invalid UTF-8 sequences.
    return text.substr(first, last - first + 1);
}

std::wstring dumpFileName(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    wchar_t buffer[64] = {};
    std::wcsftime(buffer, 64, L"%m-%d %H-%M-%S.dmp", &local);
    return buffer;
}

bool formatTakesOnly(const std::wstring &format, const std::wstring &allowed, int maxConversions)
{
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        if (++i >= format.size())
            return false;
        if (format[i] == L'%')
            continue;
        // Flags, width and precision; no "*", which would read an argument of its own.
        while (i < format.size() && std::wcschr(L"-+ #0123456789.", format[i]) && format[i] != 0)
            ++i;
        if (i >= format.size() || allowed.find(format[i]) == std::wstring::npos)
            return false;
        if (++conversions > maxConversions)
            return false;
    }
    return true;
}

} // namespace corvina
