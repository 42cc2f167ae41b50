#pragma once
// The updater's small window class: one top-level frameless widget per object, registered as a
// window (so messages reach it by handle) and driven through handleMessage as a window procedure
// would be. The widget forwards paints, mouse moves, left releases and presses (asked as
// WM_NCHITTEST; HTCAPTION moves the window) and the messages sent or posted to its handle.
// Destroying the window ends in onFinalMessage, which deletes the object; the object's
// destruction ends the program's message loop.
#include "win32/Win32Types.h"

#include <QPointer>

class QPainter;
class QWidget;

namespace update {

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;

class CWindowWnd
{
public:
    CWindowWnd();
    // Ends the message loop with exit code 0 (PostQuitMessage).
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd &) = delete;
    CWindowWnd &operator=(const CWindowWnd &) = delete;

    virtual const wchar_t *className() const = 0;
    virtual const wchar_t *superClassName() const { return nullptr; }
    virtual UINT classStyle() const { return 0; }
    virtual void onCreated() {}
    virtual LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void onFinalMessage() { delete this; }

    // Makes the window (WM_CREATE is handled before this returns); 0 when it cannot.
    HWND create(DWORD exStyle, const wchar_t *caption, DWORD style, int x, int y, int cx, int cy);
    // Centres the window on the work area of the screen nearest to it, kept inside it.
    void centerWindow();
    void showWindow(int command);
    HWND hwnd() const { return m_hwnd; }
    QWidget *widget() const;

    // The window procedure's entry: messages to the object, WM_NCDESTROY's clean-up.
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    LRESULT defWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    void setIcons();
    // The whole window for a null rectangle.
    void invalidateRect(const RECT *rect, bool erase);
    void postMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // The painter of the WM_PAINT being handled, else null.
    QPainter *paintPainter() const { return m_painter; }
    RECT clientRect() const;

private:
    friend class WindowSurface;
    void destroyWindow();
    void releaseWidget();

    HWND m_hwnd = 0;
    QPointer<QWidget> m_widget;
    QPainter *m_painter = nullptr;
};

} // namespace update
