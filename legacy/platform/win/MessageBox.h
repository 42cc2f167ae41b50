#pragma once
// MessageBoxW: a modal message box with the caption, text, buttons and icon of its type. Tests
// replace what shows it (offscreen nobody would answer) and receive what would be shown.
#include "win/WinDef.h"

#include <QString>

#include <functional>

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The button pressed (IDOK, IDCANCEL, IDYES, IDNO).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace legacy {
using MessageBoxHandler = std::function<int(HWND owner, const QString &text, const QString &caption, UINT type)>;
// An empty handler restores the real box.
void setMessageBoxHandlerForTesting(MessageBoxHandler handler);
} // namespace legacy
