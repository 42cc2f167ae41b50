#pragma once
// The user32 calls of the legacy programs with their Windows results (BOOL, LRESULT), in the
// global namespace, carried by the window-message layer: messages to any process's window, timers
// on the window's thread, rectangles and showing. The thread's message loop and WM_QUIT are in
// "win/MessageLoop.h".
#include "win/WinDef.h"
#include "win32/msg/Messages.h"
#include "win32/msg/Timers.h"
#include "win32/msg/WindowLong.h"
#include "win32/msg/WindowState.h"

using win32::TIMERPROC;

constexpr UINT SMTO_SENDWAIT_MS = 0x7FFFFFFF; // a plain SendMessage waits as long as the receiver takes

inline BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return win32::PostMessage(hwnd, msg, wParam, lParam) == ERROR_SUCCESS;
}
inline BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(hwnd, msg, wParam, lParam);
}
// The reply value; 0 when the window is gone.
inline LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    return win32::SendMessageTimeout(hwnd, msg, wParam, lParam, SMTO_NORMAL, SMTO_SENDWAIT_MS, &result) == ERROR_SUCCESS
               ? LRESULT(result)
               : 0;
}
inline LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(hwnd, msg, wParam, lParam);
}
inline BOOL IsWindow(HWND hwnd)
{
    return win32::IsWindow(hwnd);
}
inline UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    return win32::SetTimer(hwnd, id, elapseMs, proc);
}
inline BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    return win32::KillTimer(hwnd, id);
}
// The millisecond clock; tests move it with win32::ManualTickClock.
inline DWORD GetTickCount()
{
    return win32::GetTickCount();
}
inline BOOL GetWindowRect(HWND hwnd, RECT *rect)
{
    return win32::GetWindowRect(hwnd, rect);
}
inline BOOL GetClientRect(HWND hwnd, RECT *rect)
{
    return win32::GetClientRect(hwnd, rect);
}
inline BOOL ClientToScreen(HWND hwnd, POINT *point)
{
    return win32::ClientToScreen(hwnd, point);
}
inline BOOL ScreenToClient(HWND hwnd, POINT *point)
{
    return win32::ScreenToClient(hwnd, point);
}
inline BOOL IsWindowVisible(HWND hwnd)
{
    return win32::IsWindowVisible(hwnd);
}
inline BOOL IsZoomed(HWND hwnd)
{
    return win32::IsZoomed(hwnd);
}
inline BOOL IsIconic(HWND hwnd)
{
    return win32::IsIconic(hwnd);
}
inline BOOL SetForegroundWindow(HWND hwnd)
{
    return win32::SetForegroundWindow(hwnd);
}
inline HWND GetForegroundWindow()
{
    return win32::GetForegroundWindow();
}
inline DWORD GetWindowThreadProcessId(HWND hwnd, DWORD *processId)
{
    return win32::GetWindowThreadProcessId(hwnd, processId);
}

// Rectangles.
inline BOOL SetRect(RECT *r, int left, int top, int right, int bottom)
{
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
inline BOOL IsRectEmpty(const RECT *r)
{
    return !r || r->right <= r->left || r->bottom <= r->top;
}
inline BOOL PtInRect(const RECT *r, POINT p)
{
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
inline BOOL OffsetRect(RECT *r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
inline BOOL InflateRect(RECT *r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
// The common part; FALSE (and an empty rectangle) when there is none.
BOOL IntersectRect(RECT *out, const RECT *a, const RECT *b);
// The smallest rectangle holding both; an empty one counts as nothing.
BOOL UnionRect(RECT *out, const RECT *a, const RECT *b);
inline BOOL EqualRect(const RECT *a, const RECT *b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
