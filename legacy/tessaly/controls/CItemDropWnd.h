#pragma once
// The drop-down window the client's combos and pickers open: a pop-up tool window with a drop
// shadow whose vertical layout shows the owner's own items, drawn with the owner's fonts and
// images, while it is open (they stay the owner's items and go back to it on close). The owner's
// top-level window keeps its active caption. A button-up on a control other than a scroll bar
// closes it, as does losing the focus. It deletes itself when its window is gone.
#include "duilib/UIContainer.h"
#include "duilib/WinImplBase.h"

#include <functional>
#include <string>

namespace tessaly {

class CItemDropWnd : public DuiLib::CWindowWnd
{
public:
    struct Look
    {
        RECT inset{1, 1, 1, 1};
        DWORD bkColor = 0xFFFFFFFF;
        DWORD borderColor = 0xFF666666;
        int borderSize = 1;
        // The document tab's list: Escape closes it, other keys go to the owner as key-down
        // events, and a button-up on any control (a scroll bar too) closes it.
        bool tabKeys = false;
    };

    // The owner is borrowed; `closed` runs once the window is gone (the owner forgets it there).
    CItemDropWnd(const wchar_t *className, DuiLib::CContainerUI *owner, Look look, std::function<void()> closed);
    // Creates and shows the window at a rectangle of the owner window's client area, placed above
    // `above` instead when its bottom would leave the work area (when `flip`). False when it was
    // not made: the object is deleted then.
    bool open(RECT rc, bool flip, const RECT &above);
    // The owner goes first: the items are handed back now and the window closes.
    void ownerGone();
    DuiLib::CPaintManagerUI &paintManager() { return m_pm; }

    // The rectangle rc in screen coordinates of the owner's window, or `above` (height kept) when
    // flipping and rc leaves the work area.
    static RECT screenPlacement(HWND ownerWindow, RECT rc, bool flip, const RECT &above);

protected:
    // A window made before it knows its owner takes the owner before it opens.
    void setOwner(DuiLib::CContainerUI *owner) { m_pOwner = owner; }
    // So does a window whose colours are its owner's.
    void setLook(const Look &look) { m_look = look; }
    LPCTSTR GetWindowClassName() const override { return m_className.c_str(); }
    UINT GetClassStyle() const override { return CS_DROPSHADOW; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void giveBack(bool focusOwner = true);

    std::wstring m_className;
    DuiLib::CContainerUI *m_pOwner;
    Look m_look;
    std::function<void()> m_closed;
    DuiLib::CPaintManagerUI m_pm;
    DuiLib::CVerticalLayoutUI *m_pLayout = nullptr;
};

} // namespace tessaly
