#pragma once
// Conversions between the client's wide text and 8-bit text (UTF-8, or the system code page,
// which is UTF-8 on this system), URL encoding and the Base64 wrappers of the command line. An
// empty input gives an empty output.
#include <string>

namespace tessaly {

std::string wideToUtf8(const std::wstring &text);
std::string toUtf8String(const wchar_t *text);
std::wstring utf8ToWide(const char *text);
// A new zero-terminated buffer; the caller frees it with delete[].
wchar_t *utf8ToWideBuffer(const std::string &text);
std::wstring ansiToWide(const char *text);
std::string wideToAnsi(const std::wstring &text);
// At most maxBytes of UTF-8 text, cut before a character that would not fit whole.
std::string cutAtCharacter(const std::string &utf8, std::size_t maxBytes);
// The UTF-8 bytes a protocol string keeps of the text: its 16-bit count holds at most 65,535,
// cut at a whole character.
std::string protoStringBytes(const std::wstring &text);
// Those bytes plus the 2 of the count: what a protocol string takes.
int protoStringSize(const std::wstring &text);
// Base64 of the text's UTF-8 bytes, and back (line feeds in the Base64 text are dropped first).
std::wstring decodeBase64Utf8(const std::wstring &base64);
std::wstring encodeBase64Utf8(const std::wstring &text);
// The decimal value of a text as `atoi` reads it: leading blanks and a sign, digits up to the first
// other character, 0 for none, and a number beyond an int held at the int's end (a 64-bit `long`
// would carry it on, and a later cut to 16 bits would wrap it round to another value).
int decimalInt(const std::wstring &text);
// ASCII letters and digits kept, a blank as "+", every other byte as "%XX" (upper-case hex).
std::string urlEncode(const std::string &text);

} // namespace tessaly
