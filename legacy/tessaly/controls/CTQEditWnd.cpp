#include "controls/CTQEditWnd.h"

#include "controls/CTQDocTabUI.h"

#include "duilib/UIManager.h"
#include "win/WinUser.h"
#include "win/Window.h"

#include <QFontMetrics>

#include <cstring>
#include <vector>

namespace tessaly {

using namespace DuiLib;

LRESULT CTQEditWnd::callEdit(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!m_editProc) {
        // The system edit's procedure does the editing; this window only watches its end.
        WNDCLASSEXW edit;
        if (!GetClassInfoExW(nullptr, GetSuperClassName(), &edit))
            return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
        m_editProc = edit.lpfnWndProc;
    }
    return CallWindowProcW(m_editProc, m_hWnd, uMsg, wParam, lParam);
}

RECT CTQEditWnd::CalPos() const
{
    RECT rc = m_pTab->nameRect();
    const RECT pad = m_pTab->textPadding();
    rc.left += pad.left;
    rc.top += pad.top;
    rc.right -= pad.right;
    rc.bottom -= pad.bottom;
    CPaintManagerUI *pm = m_pTab->GetManager();
    const int fontHeight = QFontMetrics(pm ? pm->GetFont(m_pTab->font()) : QFont()).height();
    if (fontHeight < rc.bottom - rc.top) {
        rc.top += (rc.bottom - rc.top - fontHeight) / 2;
        rc.bottom = rc.top + fontHeight;
    }
    return rc;
}

bool CTQEditWnd::Init(CTQDocTabUI *tab)
{
    m_pTab = tab;
    CPaintManagerUI *pm = m_pTab->GetManager();
    if (!pm) {
        delete this; // the tab drops its pointer on false, as after a failed creation
        return false;
    }
    const RECT rc = CalPos();
    m_initial = m_pTab->GetText().toQString();
    // The window layer's edit is a single line that always scrolls sideways: no ES_AUTOHSCROLL.
    if (!CreateOrDelete(this, pm->GetPaintWindow(), nullptr, WS_CHILD, 0, rc.left, rc.top, rc.right - rc.left,
                        rc.bottom - rc.top))
        return false;
    ::SendMessageW(m_hWnd, WM_SETFONT, WPARAM(pm->GetFontHandle(m_pTab->font())), TRUE);
    ::SendMessageW(m_hWnd, EM_LIMITTEXT, kMaxLength, 0);
    const std::wstring initial = m_initial.toStdWString();
    ::SendMessageW(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(initial.c_str()));
    // No modified flag to clear: the window layer's edit keeps none, and the end of the edit
    // compares the text with the initial one instead.
    ::SendMessageW(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    EnableWindow(m_hWnd, m_pTab->IsEnabled());
    ShowWindow(true, false);
    ::SetFocus(m_hWnd);
    return true;
}

QString CTQEditWnd::text() const
{
    const int length = int(::SendMessageW(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
    std::vector<wchar_t> buffer(std::size_t(length) + 1, 0);
    ::SendMessageW(m_hWnd, WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(buffer.data()));
    return QString::fromWCharArray(buffer.data());
}

void CTQEditWnd::endEdit()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    const QString now = text();
    if (m_pTab && now != m_initial && m_pTab->GetManager()) {
        // The receiver owns the copy and frees it as an array.
        const std::wstring w = now.toStdWString();
        auto *copy = new wchar_t[w.size() + 1];
        std::memcpy(copy, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
        m_pTab->GetManager()->SendNotify(m_pTab, L"return", WPARAM(w.size() + 1), reinterpret_cast<LPARAM>(copy));
    }
}

void CTQEditWnd::tabGone()
{
    m_pTab = nullptr;
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

LRESULT CTQEditWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_KILLFOCUS: {
        // The focus moving to the editing field inside this window is no end of the edit (the
        // window layer reports that as a focus loss without a new window).
        if (HWND(wParam) == m_hWnd)
            return 0;
        if (!wParam && legacy::focusWithin(m_hWnd))
            return 0;
        endEdit();
        PostMessage(WM_CLOSE);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            // The window layer tells a window it destroys of no focus loss, so Enter ends the edit
            // itself, as the loss of the focus would when the window goes.
            endEdit();
            PostMessage(WM_CLOSE);
            return 0;
        }
        break;
    case WM_CLOSE:
        ::DestroyWindow(m_hWnd);
        return 0;
    case OCM_COMMAND:
        // The typed text repaints the whole field at once, over what it showed (no erase).
        if (HIWORD(wParam) == EN_UPDATE)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    default:
        break;
    }
    return callEdit(uMsg, wParam, lParam);
}

void CTQEditWnd::OnFinalMessage(HWND hWnd)
{
    CWindowWnd::OnFinalMessage(hWnd);
    if (m_pTab)
        m_pTab->editorClosed(this);
    delete this;
}

} // namespace tessaly
