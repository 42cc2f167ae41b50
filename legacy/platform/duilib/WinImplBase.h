#pragma once
// The kit's windows. A CWindowWnd is no widget: it owns the host window of its handle and may
// delete itself in OnFinalMessage, after which the host never touches it. Close(n) posts WM_CLOSE
// with n; ShowModal runs a nested loop with the owner disabled and returns that n. A private
// message (WM_USER and up) reaches HandleMessage only from this process, unless the message is
// allowed for other processes. WindowImplBase loads its skin in WM_CREATE, lets the caption and
// size box of the skin move and size the window, and handles the default buttons "closebtn",
// "minbtn", "maxbtn" and "restorebtn".
#include "duilib/UIDlgBuilder.h"
#include "duilib/UIManager.h"

#include <functional>
#include <memory>

namespace DuiLib {

constexpr int CW_USEDEFAULT = int(0x80000000);
constexpr DWORD UI_WNDSTYLE_FRAME = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
constexpr DWORD UI_WNDSTYLE_CHILD = WS_VISIBLE | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD UI_WNDSTYLE_DIALOG = WS_VISIBLE | WS_POPUPWINDOW | WS_CAPTION;
constexpr DWORD UI_CLASSSTYLE_DIALOG = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;

class CWindowWnd
{
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd &) = delete;
    CWindowWnd &operator=(const CWindowWnd &) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    bool RegisterWindowClass();
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc, HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle = 0, DWORD dwExStyle = 0);
    // Create for a window made with new: when it fails, the object is deleted, unless its destroyed
    // window already took it with it (a window deleting itself in OnFinalMessage); it is gone either way.
    static HWND CreateOrDelete(CWindowWnd *window, HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
                               int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
                               int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    UINT ShowModal();
    void Close(UINT nRet = IDOK);
    void CenterWindow();
    void SetIcon(UINT nRes);
    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    void ResizeClient(int cx = -1, int cy = -1);

    // A private message another process may send to the kit's windows (by number).
    static void AllowMessageFromOtherProcesses(UINT uMsg);
    // For tests: called with each modal window once its loop runs.
    static void SetModalHook(std::function<void(CWindowWnd *)> hook);

protected:
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual LPCTSTR GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);

    static LRESULT __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // false once the object went

private:
    struct ModalState;
    std::shared_ptr<ModalState> m_modal;
};

class WindowImplBase : public CWindowWnd, public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback
{
public:
    WindowImplBase() = default;
    ~WindowImplBase() override = default;

    virtual void InitWindow() {}
    void OnFinalMessage(HWND hWnd) override;
    void Notify(TNotifyUI &msg) override;
    CPaintManagerUI &paintManager() { return m_PaintManager; }

protected:
    virtual CDuiString GetSkinFolder() { return CDuiString(L""); }
    virtual CDuiString GetSkinFile() = 0;
    LPCTSTR GetWindowClassName() const override = 0;
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    virtual void OnClick(TNotifyUI &msg);
    virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);
    CControlUI *CreateControl(LPCTSTR pstrClass) override { (void)pstrClass; return nullptr; }
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);

    CPaintManagerUI m_PaintManager;
};

} // namespace DuiLib
