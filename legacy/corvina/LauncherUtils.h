#pragma once
// Small helpers every part of the launcher shares: its folders, its version, the password digest,
// the preparation of web replies and the name of a dump file.
#include <ctime>
#include <string>

namespace corvina {

// The running program's folder, ending in "/".
std::wstring moduleFolder();
// The launcher's writable data folder ("Mirovan/Corvina/" under the user's data location), made
// on first use. Per user, so that logs, dumps and the store never sit in a folder others share.
std::wstring dataFolder();
// "major.minor.build.revision" of the running program; empty when it has none.
std::wstring fileVersionText();
// 32 upper-case hex digits of the MD5 of the bytes; empty for no bytes.
std::string md5HexUpper(const std::string &bytes);
// The text from the first "{" to the last "}", empty without such a pair. Escapes are left for
// the JSON reader: decoding "\uXXXX" here would turn \u0022 into a bare quote and split
// surrogate pairs.
std::string extractJsonText(const std::string &text);
// The local time as "%m-%d %H-%M-%S.dmp".
std::wstring dumpFileName(std::time_t time);

// Whether a UI text used as a printf format has only conversions among `allowed` (e.g. "d",
// "f") and at most `maxConversions` of them, so that a language file can never make a format
// read a text pointer or write through "%n".
bool formatTakesOnly(const std::wstring &format, const std::wstring &allowed, int maxConversions);

} // namespace corvina
