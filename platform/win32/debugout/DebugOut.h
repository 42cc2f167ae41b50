#pragma once
// The debugger output: on this system the text goes to standard error.
namespace win32 {

// Writes the NUL-terminated UTF-16 text to standard error as UTF-8, in one write.
void OutputDebugStringW(const char16_t *text);

} // namespace win32
