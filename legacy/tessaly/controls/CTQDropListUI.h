#pragma once
// A control whose items are entries shown only in a drop-down window it opens (CItemDropWnd): each
// entry knows its list and its index there, and the list keeps the index of its current entry.
// The menu combo and the shape picker are such lists; what they draw and how they select differs.
#include "controls/CItemDropWnd.h"

#include "duilib/UIContainer.h"

namespace tessaly {

class CTQDropListUI;

class CTQDropEntryUI : public DuiLib::CControlUI
{
public:
    void SetEnabled(bool enabled = true) override;

    int index() const { return m_iIndex; }
    void setIndex(int index) { m_iIndex = index; }
    CTQDropListUI *list() const { return m_pList; }
    void setList(CTQDropListUI *list) { m_pList = list; }

protected:
    // What the entry does not handle itself goes to its list, as the drop-down's items are the list's.
    void passOn(DuiLib::TEventUI &event);

    UINT m_uState = 0;

private:
    int m_iIndex = -1;
    CTQDropListUI *m_pList = nullptr;
};

class CTQDropListUI : public DuiLib::CContainerUI
{
public:
    ~CTQDropListUI() override;
    UINT GetControlFlags() const override { return IsEnabled() ? 2 : 0; }
    void SetEnabled(bool enabled = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoPaint(HDC hDC, const RECT &rcPaint) override;

    bool Add(DuiLib::CControlUI *control) override;
    bool AddAt(DuiLib::CControlUI *control, int index) override;
    bool Remove(DuiLib::CControlUI *control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    int GetCurSel() const { return m_iCurSel; }
    CItemDropWnd *dropDown() const { return m_pWindow; }
    UINT state() const { return m_uState; }
    // The drop-down's width (0: the list's) and greatest height ("dropboxsize").
    SIZE dropBoxSize() const { return m_szDropBox; }
    // The visible entries' height in a drop-down of the given size.
    int entriesHeight(SIZE available) const;

protected:
    // The entry a control is, or null when it is none of this list's kind.
    virtual CTQDropEntryUI *asEntry(DuiLib::CControlUI *control) const = 0;
    // The current entry was removed: select another, at most `index`.
    virtual void reselect(int index) = 0;

    int findSelectable(int index, bool forward) const;
    // The events a list handles alike: focus, pressing (opens the drop-down), hover, the cursor.
    // False for the others, which the caller handles.
    bool handleCommonEvent(DuiLib::TEventUI &event);
    // What the open drop-down runs once it is gone: the list forgets it and shows as not pressed.
    void dropDownClosed();
    // Closes the open drop-down now, so that no entry is freed while it shows it.
    void closeDropDown();

    int m_iCurSel = -1;
    UINT m_uState = 0;
    CItemDropWnd *m_pWindow = nullptr;
    SIZE m_szDropBox{0, 150};
};

} // namespace tessaly
