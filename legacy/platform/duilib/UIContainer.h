#pragma once
// Containers and layouts: a container owns its items (deleting them unless told not to) and
// places them inside its inset; the vertical and horizontal layouts stack them (fixed sizes first,
// the rest shared), the tab layout shows one at a time. A floating item keeps its "pos" in the
// container. Scroll bars draw as images on the container's edge.
#include "duilib/UIControl.h"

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

protected:
    // Places floating items; the others are the derived layout's.
    void setFloatPos(CControlUI *control);
    RECT innerRect() const;

    std::vector<CControlUI *> m_items;
    RECT m_rcInset;
    int m_iChildPadding = 0;
    bool m_bAutoDestroy = true;
    bool m_bDelayedDestroy = true;
    CDuiString m_sVScrollImage; // drawn on the right edge when the items overflow
};

class CVerticalLayoutUI : public CContainerUI
{
public:
    LPCTSTR GetClass() const override { return L"VerticalLayoutUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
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
