#pragma once
// The extended window style of a registered widget (GWL_EXSTYLE). WS_EX_TRANSPARENT makes the
// window transparent to mouse input (Qt::WindowTransparentForInput): clicks fall through to the
// windows below. On a top-level window WS_EX_TOPMOST keeps it above others
// (Qt::WindowStaysOnTopHint) and WS_EX_TOOLWINDOW makes it a tool window (Qt::Tool, no task-bar
// entry). WS_EX_LAYERED is kept for the window layer, which paints such windows translucent.
// Other style bits are kept and read back unchanged. Call on the widget's thread.
#include "win32/Win32Types.h"

namespace win32 {

using LONG = std::int32_t;

constexpr int GWL_EXSTYLE = -20;
constexpr LONG WS_EX_TOPMOST = 0x00000008;
constexpr LONG WS_EX_TRANSPARENT = 0x00000020;
constexpr LONG WS_EX_TOOLWINDOW = 0x00000080;
constexpr LONG WS_EX_WINDOWEDGE = 0x00000100;
constexpr LONG WS_EX_APPWINDOW = 0x00040000;
constexpr LONG WS_EX_LAYERED = 0x00080000;
constexpr LONG WS_EX_NOACTIVATE = 0x08000000;

// The style, 0 for a handle that is no window of this process or another index.
LONG GetWindowLongW(HWND hwnd, int index);
// Sets the style and returns the one before; 0 (nothing set) for a handle that is no window of
// this process or another index.
LONG SetWindowLongW(HWND hwnd, int index, LONG value);

} // namespace win32
