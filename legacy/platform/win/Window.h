#pragma once
// User32 windows over QWidget: window classes, CreateWindowEx, window procedures and
// DefWindowProc. Each window is a host widget with a handle of the window-message layer; Qt's
// input, paint, size and focus events reach the procedure as the Windows messages, and so do
// messages sent or posted to the handle. WS_CHILD (without WS_POPUP) makes a child widget; any
// other window is a frameless top-level widget, owned (kept above and closed with its owner) when
// it has a parent.
// A left press on a top-level window asks WM_NCHITTEST: HTCAPTION and the edges move and size
// the window by the window system. After WM_NCDESTROY the host never calls the procedure again.
#include "win/WinUser.h"

class QPainter;
class QPaintDevice;
class QFont;
class QWidget;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXW
{
    UINT cbSize = sizeof(WNDCLASSEXW);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    void *hbrBackground = nullptr;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

#ifndef QOR_CREATESTRUCTW_DEFINED
#define QOR_CREATESTRUCTW_DEFINED
struct CREATESTRUCTW
{
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = 0;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCWSTR lpszName = nullptr;
    LPCWSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
#endif

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_POPUPWINDOW = 0x80880000;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_DROPSHADOW = 0x00020000;

constexpr int GWL_STYLE = -16;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_EXSTYLE_INDEX = -20;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
const HWND HWND_TOP = 0;
const HWND HWND_BOTTOM = HWND(1);
const HWND HWND_TOPMOST = HWND(-1);
const HWND HWND_NOTOPMOST = HWND(-2);

// WM_SIZING's wParam and SC_SIZE's low bits: the edge being dragged.
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;
constexpr UINT WM_SIZING = 0x0214;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// TrackMouseEvent.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT
{
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = 0;
    DWORD dwHoverTime = 0;
};

// Virtual keys.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F4 = 0x73;

// A device context: the painter a window paints with inside WM_PAINT (see BeginPaint).
struct QorDeviceContext;
using HDC = QorDeviceContext *;
struct PAINTSTRUCT
{
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
// The painter of a device context (null for none).
QPainter *painterOfDC(HDC dc);
// A device context over a painter the caller keeps for as long as the context is used.
HDC createPainterDC(QPainter *painter);
void deletePainterDC(HDC dc);

ATOM RegisterClassExW(const WNDCLASSEXW *windowClass);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW *windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Returns 0 for an unknown class or when WM_NCCREATE or WM_CREATE refused.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY (children first), then WM_NCDESTROY, and takes the handle away at once; the
// host widget goes after the current message.
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);

// WM_WINDOWPOSCHANGING's record: the procedure may change it before it is applied.
struct WINDOWPOS
{
    HWND hwnd = 0;
    HWND hwndInsertAfter = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};
// Sends WM_WINDOWPOSCHANGING (lParam the WINDOWPOS) first unless SWP_NOSENDCHANGING; moves the
// window system makes itself (a user's drag) send none.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
HWND GetParent(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); // returns whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
// Sends WM_KILLFOCUS (wParam the new window) to the old window and WM_SETFOCUS to the new at once.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT *track);
BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
// Asks the window manager to draw attention to the window (its urgency hint); false for no window.
BOOL FlashWindow(HWND hwnd, BOOL invert);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT *paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *paint);

// The system's "Edit" class (a QLineEdit filling the window): GetClassInfoExW(nullptr, L"Edit")
// gives its procedure for superclassing. Typing reaches the procedure as WM_KEYDOWN and WM_CHAR
// (the edit procedure inserts the character), so a superclass can filter keys; text changes go
// to the parent as WM_COMMAND with EN_UPDATE (before the new text shows) and then EN_CHANGE.
// WM_SETFONT takes a GDI font handle (lParam TRUE repaints); WM_GETFONT gives it back.
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
// wParam EC_LEFTMARGIN and/or EC_RIGHTMARGIN, lParam MAKELONG(left, right) in pixels.
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
// Commands reflected to the child control that sent them (OCM__BASE + WM_COMMAND).
constexpr UINT OCM__BASE = WM_USER + 0x1c00;
constexpr UINT OCM_COMMAND = OCM__BASE + WM_COMMAND;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_READONLY = 0x0800;

// Layered windows (WS_EX_LAYERED): a colour key (its pixels turn transparent) and a constant
// alpha, or a whole picture with per-pixel alpha from UpdateLayeredWindow.
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;
struct BLENDFUNCTION
{
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = AC_SRC_ALPHA;
};
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags);
// The source is a device context over a painter on a QImage (premultiplied or not); pptSrc picks
// the top left inside it, psize the window's new size, pptDst its new position.
BOOL UpdateLayeredWindow(HWND hwnd, HDC hdcDst, const POINT *pptDst, const SIZE *psize, HDC hdcSrc, const POINT *pptSrc,
                         COLORREF colorKey, const BLENDFUNCTION *blend, DWORD flags);

// Run-time lookup of the layering calls, as programs do on "User32.dll".
using FARPROC = void (*)();
HMODULE GetModuleHandleW(LPCWSTR moduleName);
HMODULE LoadLibraryW(LPCWSTR moduleName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

namespace legacy {
// The host widget of a window of this thread (null for none).
QWidget *hostWidget(HWND hwnd);
// Whether the focus is on the window's widget or on one inside it, such as an edit's field: this
// layer reports a move to such a field as a focus loss without a new window.
bool focusWithin(HWND hwnd);
// How WM_SETFONT's handle becomes a font: the GDI layer, which owns font handles, sets it when it
// makes its first font (false: not a font handle).
using FontResolver = bool (*)(WPARAM handle, QFont *font);
void setFontResolver(FontResolver resolver);
// For tests: whether GetProcAddress finds the named call of "User32.dll" (as on a system without it).
void setUser32ProcAvailable(const char *procName, bool available);
} // namespace legacy
