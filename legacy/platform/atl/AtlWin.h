#pragma once
// ATL's window classes for the hidden windows of the legacy libraries: a CWindowImpl is a message
// window (no widget, never shown) with a handle, a class name ("ATL:" and a number unless
// DECLARE_WND_CLASS names one), a message map, timers and posted messages on its thread. A
// private message (WM_USER and up) reaches the map only from this process: another process's is
// refused, since such messages carry pointers. DestroyWindow sends WM_DESTROY and WM_NCDESTROY,
// takes the handle away and then calls OnFinalMessage, which may delete the object.
#include "win/Window.h"

#include <memory>

namespace win32 {
class MessageWindow;
}

// Handlers: LRESULT OnX(UINT message, WPARAM wParam, LPARAM lParam, BOOL &handled).
#define BEGIN_MSG_MAP(theClass)                                                                                   \
public:                                                                                                          \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult,              \
                              DWORD dwMsgMapID = 0)                                                              \
    {                                                                                                            \
        BOOL bHandled = TRUE;                                                                                    \
        (void)hWnd;                                                                                              \
        (void)bHandled;                                                                                          \
        switch (dwMsgMapID) {                                                                                    \
        case 0:
#define MESSAGE_HANDLER(msg, func)                                                                               \
    if (uMsg == (msg)) {                                                                                         \
        bHandled = TRUE;                                                                                         \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                          \
        if (bHandled)                                                                                            \
            return TRUE;                                                                                         \
    }
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                                           \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {                                                               \
        bHandled = TRUE;                                                                                         \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                          \
        if (bHandled)                                                                                            \
            return TRUE;                                                                                         \
    }
#define CHAIN_MSG_MAP(theChainClass)                                                                             \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))                                \
        return TRUE;
#define END_MSG_MAP()                                                                                            \
    break;                                                                                                       \
    default:                                                                                                     \
        break;                                                                                                   \
        }                                                                                                        \
        return FALSE;                                                                                            \
    }

// Names the window class of a CWindowImpl.
#define DECLARE_WND_CLASS(name)                                                                                  \
public:                                                                                                          \
    static LPCWSTR GetWndClassName() { return name; }

// A handle with the calls made on it.
class CWindow
{
public:
    explicit CWindow(HWND hwnd = 0) : m_hWnd(hwnd) {}
    operator HWND() const { return m_hWnd; }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, msg, wParam, lParam);
    }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr) const
    {
        return ::SetTimer(m_hWnd, id, elapseMs, proc);
    }
    BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }

    HWND m_hWnd = 0;
};

class CMessageMap
{
public:
    virtual ~CMessageMap() = default;
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult,
                                      DWORD dwMsgMapID = 0) = 0;
};

// What every CWindowImpl shares; the message map is the derived class's.
class CWindowImplRoot : public CWindow, public CMessageMap
{
public:
    CWindowImplRoot();
    ~CWindowImplRoot() override;

    // Creates the hidden window; sends WM_CREATE, and a handler result of -1 destroys it again.
    // Returns the handle, 0 on failure.
    HWND Create(HWND parent, const RECT &rect = RECT{}, LPCWSTR windowName = nullptr, DWORD style = 0,
                DWORD exStyle = 0, UINT id = 0, LPVOID createParam = nullptr);
    BOOL DestroyWindow();
    // After WM_NCDESTROY, with the handle already gone; may delete this.
    virtual void OnFinalMessage(HWND hwnd);
    // Messages the map did not handle: 0.
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc();

    // The window procedure of this object (the map, then DefWindowProc).
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    virtual LPCWSTR windowClassName() const = 0;

private:
    bool dispatch(MSG *msg, LRESULT *result);

    std::unique_ptr<win32::MessageWindow> m_window;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    const MSG *m_current = nullptr;
    int m_depth = 0;
    bool m_destroying = false;
};

// The default class name for T: "ATL:" and a number, one per class.
LPCWSTR atlDefaultClassName(const void *classKey);

template <class T, class TBase = CWindow>
class CWindowImpl : public CWindowImplRoot
{
public:
    static LPCWSTR GetWndClassName() { return nullptr; }

protected:
    LPCWSTR windowClassName() const override
    {
        static int key;
        LPCWSTR name = T::GetWndClassName();
        return name ? name : atlDefaultClassName(&key);
    }
};
