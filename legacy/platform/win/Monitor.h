#pragma once
// Work areas, monitors and cursors. The work area is the primary screen's available geometry
// unless a test sets one; cursors map to Qt's shapes on the window under the mouse.
#include "win/WinDef.h"

#include <cstdint>

class QRect;

using HMONITOR = void *;

constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

struct MONITORINFO
{
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO *info);
int GetSystemMetrics(int index);
BOOL GetCursorPos(POINT *point);

// Standard cursors (IDC_*): LoadCursorW(nullptr, IDC_HAND).
extern const LPCWSTR IDC_ARROW;
extern const LPCWSTR IDC_HAND;
extern const LPCWSTR IDC_IBEAM;
extern const LPCWSTR IDC_SIZEWE;
extern const LPCWSTR IDC_SIZENS;
extern const LPCWSTR IDC_SIZENWSE;
extern const LPCWSTR IDC_SIZENESW;
extern const LPCWSTR IDC_SIZEALL;
extern const LPCWSTR IDC_WAIT;
extern const LPCWSTR IDC_NO;
// A standard cursor by its IDC_* name, or (any other number, MAKEINTRESOURCEW) the program's own
// cursor resource: the picture ":/cursors/<number>.png" in the program's Qt resources, its hot
// spot the "HotSpot" text ("x,y") of that picture (0,0 without one). Null when there is none.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
inline LPCWSTR MAKEINTRESOURCEW(WORD id)
{
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id));
}
// Shows the cursor over the window under the mouse (the capture's or the focus window's here);
// the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

namespace legacy {
// For tests: the work area and screen every call reports (an empty rectangle restores the
// screen's own), and where the mouse is.
void setWorkAreaForTesting(const QRect &workArea, const QRect &screen);
void setCursorPosForTesting(POINT point);
} // namespace legacy
