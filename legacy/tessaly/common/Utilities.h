#pragma once
// Folders, the program version, fonts, screen capture, the picture cookie and the clean-up of
// web API reply bodies, shared by the client and the launcher.
#include "win32/Win32Types.h"

#include <QPixmap>

#include <string>
#include <vector>

namespace tessaly {

// The running program's folder, ending in "/".
std::wstring getModuleDir();
// The product word of the data folder ("Tessaly" unless the program sets its own before the
// folder is first used).
void setAppDataProduct(const std::wstring &product);
// The user's data location followed by "Mirovan/", the product word and "/"; made on first use.
// Per user: logs, dumps and downloads never go to a folder other users share.
std::wstring getAppDataDir();
// "major.minor.build.revision" of the running program; empty without a version (tried again on
// the next call).
std::wstring getAppVersion();

// Appends the screen's font families of a Windows character set (-1: the twenty sets in the
// system's order), each face once, compared without regard to case.
void enumFontFamilies(int charSet, std::vector<std::wstring> &faces);

// The area of the virtual screen, clamped to it; a null picture for an empty rectangle.
QPixmap captureScreenBitmap(const RECT &rect);

// The BKDR hash (h * 131 + c, 32 bits) of the user id in decimal followed by the MD5 text.
std::uint32_t makeImageCookie(std::int32_t userId, const std::string &md5);

// The text from the first "{" to the last "}", with every "\uXXXX" turned into UTF-8; empty
// when there is no such pair.
std::string unescapeJsonReply(const std::string &body);

// The first `count` UTF-16 units of the text (none for a count below 1), one fewer where the
// cut would split a character made of two.
QString leftWholeCharacters(const QString &text, int count);

} // namespace tessaly
