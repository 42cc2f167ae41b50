#pragma once
// The updater's command line: one argument string " url;title;client path;client arguments",
// the fourth field being all the text after the third ";".
#include <QStringList>

#include <string>

namespace update {

struct UpdateRequest
{
    std::wstring url;
    std::wstring displayName;
    std::wstring clientPath;
    std::wstring clientArguments; // the client's own command line, without its program name
};

// The four fields, each trimmed; missing ones are empty.
UpdateRequest parseUpdateArgs(const std::wstring &argumentString);

// The argument string a program received: its first argument, later ones joined by blanks, with
// the blanks in front skipped.
std::wstring argumentString(const QStringList &arguments);

} // namespace update
