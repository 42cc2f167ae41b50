#pragma once
// The one printf formatter of the legacy programs, with the Windows rules: in a wide format "%s"
// and "%c" take wide text, "%S" and "%C" narrow (UTF-8) text, and the other way round in a narrow
// format; "h" makes text narrow and "l" or "w" wide whatever the format; "%I64d"/"%I64u"/"%llu"
// take 64 bits, "%I" and "%z" pointer width, "%ld"/"%lu"/"%lx" 32 bits (a Windows long);
// "%p" prints the pointer as 16 upper-case hex digits. A null text prints "(null)". "%n" is
// refused and prints nothing; an unknown or cut-off conversion is copied as it stands.
// CString::Format and every legacy logger use it.
#include <cstdarg>
#include <string>

namespace mfc {

std::wstring formatWindowsV(const wchar_t *format, va_list args);
std::string formatWindowsV(const char *format, va_list args);

std::wstring formatWindows(const wchar_t *format, ...);
std::string formatWindows(const char *format, ...);

// Conversions between wide text and the narrow text of the legacy programs (UTF-8; a narrow text
// that is no UTF-8 is read as Latin-1).
std::wstring widen(const char *text, int length = -1);
std::string narrow(const wchar_t *text, int length = -1);

} // namespace mfc
