#pragma once
// Where a window is and how it shows: rectangles in screen coordinates, client coordinates,
// showing, hiding, minimising and maximising, and the foreground window. Each call reaches a
// window of this process or another (another thread's or process's window answers on its own
// thread, within two seconds); FALSE or an empty result when the handle names no window or the
// window did not answer. Windows without a widget (message windows) have no rectangle and never
// show.
#include "win32/Win32Types.h"

namespace win32 {

// The window's frame in screen coordinates (a child's widget rectangle mapped to the screen).
BOOL GetWindowRect(HWND hwnd, RECT *rect);
// (0, 0, width, height).
BOOL GetClientRect(HWND hwnd, RECT *rect);
BOOL ClientToScreen(HWND hwnd, POINT *point);
BOOL ScreenToClient(HWND hwnd, POINT *point);
// Moves and sizes the window (a top-level window's frame position, a child's in its parent).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint = TRUE);

// SW_HIDE, SW_SHOW..., SW_MINIMIZE, SW_MAXIMIZE, SW_RESTORE. Returns whether the window was
// visible before.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsIconic(HWND hwnd);

// Raises and activates a top-level window, also one of another process.
BOOL SetForegroundWindow(HWND hwnd);
// The window that was activated last among the user's windows (0 when it is gone).
HWND GetForegroundWindow();

} // namespace win32
