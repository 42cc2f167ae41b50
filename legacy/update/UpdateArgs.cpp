/*
 * Turns the program's argument list into one string and cuts that string at its semicolons into an
 * UpdateRequest. The result of argumentString is what parseUpdateArgs takes; neither reports an
 * error, so a short or empty string just leaves the remaining fields empty.
 */
#include "UpdateArgs.h"

#include <QString>

#include <cwctype>

namespace update {

namespace {

std::wstring trimmed(const std::wstring &text)
{
    size_t first = 0;
    while (first < text.size() && std::iswspace(wint_t(text[first])))
        ++first;
    size_t last = text.size();
    while (last > first && std::iswspace(wint_t(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

} // namespace

UpdateRequest parseUpdateArgs(const std::wstring &argumentString)
{
    std::wstring *fields[] = {nullptr, nullptr, nullptr, nullptr};
    UpdateRequest request;
    fields[0] = &request.url;
    fields[1] = &request.displayName;
    fields[2] = &request.clientPath;
    fields[3] = &request.clientArguments;
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The last field is not searched for a separator, so semicolons inside the client's
        // arguments survive: "u;t;c;a;b" gives "u", "t", "c" and "a;b".
        const size_t end = i < 3 ? argumentString.find(L';', start) : std::wstring::npos;
        *fields[i] = trimmed(argumentString.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return request;
}

std::wstring argumentString(const QStringList &arguments)
{
    // As wWinMain gets it: the blanks in front are skipped (the writers put one there).
    const std::wstring text = arguments.mid(1).join(QLatin1Char(' ')).toStdWString();
    const size_t first = text.find_first_not_of(L" \t");
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

} // namespace update
