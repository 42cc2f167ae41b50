#pragma once
// Containers and layouts: a container owns its items (deleting them unless told not to) and
// places them inside its inset; the vertical and horizontal layouts stack them (fixed sizes first,
// the rest shared), the tab layout shows one at a time. A floating item keeps its "pos" in the
// container. Without a scroll bar a "vscrollbarimage" draws on the container's edge when the items
// overflow; a vertical layout given a scroll bar ("vscrollbar", EnableScrollBar) scrolls its items.
#include "duilib/UIControl.h"
#include "duilib/UIScrollBar.h"

#include <vector>

namespace DuiLib {

class CContainerUI : public CControlUI
{
public:
    CContainerUI() = default;
    ~CContainerUI() override;

    LPCTSTR GetClass() const override { return L"ContainerUI"; }
    LPVOID GetInterface(LPCTSTR name) override;

    CControlUI *GetItemAt(int index) const;
    int GetItemIndex(CControlUI *control) const;
    bool SetItemIndex(CControlUI *control, int index);
    int GetCount() const { return int(m_items.size()); }
    virtual bool Add(CControlUI *control);
    virtual bool AddAt(CControlUI *control, int index);
    // Removes (and, unless doNotDestroy or auto-destroy is off, frees) the item. Inside a message
    // the item is freed after it; the manager forgets it at once.
    virtual bool Remove(CControlUI *control, bool doNotDestroy = false);
    virtual bool RemoveAt(int index, bool doNotDestroy = false);
    virtual void RemoveAll();

    RECT GetInset() const { return m_rcInset; }
    void SetInset(RECT rc);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int padding);
    bool IsAutoDestroy() const { return m_bAutoDestroy; }
    void SetAutoDestroy(bool value) { m_bAutoDestroy = value; }
    bool IsDelayedDestroy() const { return m_bDelayedDestroy; }
    void SetDelayedDestroy(bool value) { m_bDelayedDestroy = value; }

    void SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    CControlUI *FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;
    void DoPaint(HDC hDC, const RECT &rcPaint) override;
    // The wheel scrolls by a line when the vertical bar is shown; the rest as CControlUI.
    void DoEvent(TEventUI &event) override;

    // Scrolling. Only the vertical bar is built; the horizontal one is always absent.
    virtual void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
    virtual CScrollBarUI *GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
    virtual CScrollBarUI *GetHorizontalScrollBar() const { return nullptr; }
    virtual SIZE GetScrollPos() const;
    virtual SIZE GetScrollRange() const;
    // Clamps to the range and moves every visible, non-floating item by the change.
    virtual void SetScrollPos(SIZE szPos);
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();

protected:
    // Places floating items; the others are the derived layout's.
    void setFloatPos(CControlUI *control);
    RECT innerRect() const;
    // The inner rectangle less the shown vertical bar: where the items are seen.
    RECT scrollViewRect() const;
    // Fits the bar to contentHeight (the items' extent at scroll 0); true when that changed whether
    // the bar shows or where the items must sit, so the layout must run again.
    bool processScrollBar(int contentHeight);

    std::vector<CControlUI *> m_items;
    RECT m_rcInset;
    int m_iChildPadding = 0;
    bool m_bAutoDestroy = true;
    bool m_bDelayedDestroy = true;
    CDuiString m_sVScrollImage; // drawn on the right edge when the items overflow
    CScrollBarUI *m_pVerticalScrollBar = nullptr; // owned
};

class CVerticalLayoutUI : public CContainerUI
{
public:
    LPCTSTR GetClass() const override { return L"VerticalLayoutUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;

private:
    // Places the items in the rectangle, shifted up by the scroll position; the content height.
    int layoutItems(const RECT &inner, int scrollY);
};

class CHorizontalLayoutUI : public CContainerUI
{
public:
    LPCTSTR GetClass() const override { return L"HorizontalLayoutUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CTabLayoutUI : public CContainerUI
{
public:
    LPCTSTR GetClass() const override { return L"TabLayoutUI"; }
    LPVOID GetInterface(LPCTSTR name) override;

    bool Add(CControlUI *control) override;
    bool AddAt(CControlUI *control, int index) override;
    bool Remove(CControlUI *control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_iCurSel; }
    // Shows the item; "tabselect" goes to the notifiers (wParam the new, lParam the old index).
    virtual bool SelectItem(int index);
    bool SelectItem(CControlUI *control) { return SelectItem(GetItemIndex(control)); }
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

protected:
    int m_iCurSel = -1;
};

} // namespace DuiLib
