#pragma once
// The document tab strip: a tab per open document or whiteboard with a flag icon, its name, a
// close button and, while selected, a drop-down button that opens its operation entries.
#include "duilib/UIContainer.h"

namespace tessaly {

class CTQComboWnd;
class CTQDocTabUI;
class CTQEditWnd;

// One operation of a tab's drop-down.
class CTQTabOpItemUI : public DuiLib::CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"TQTabOpItemUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintBkColor(HDC hDC) override;
    void PaintText(HDC hDC) override;

    int index() const { return m_iIndex; }
    void setIndex(int index) { m_iIndex = index; }
    void setOwner(CTQDocTabUI *owner) { m_pOwner = owner; }

private:
    int m_iIndex = -1;
    UINT m_uState = 0;
    CTQDocTabUI *m_pOwner = nullptr;
    DWORD m_dwHotBkColor = 0;
};

class CTQDocTabUI : public DuiLib::CContainerUI
{
public:
    // State bits beyond the kit's.
    static constexpr UINT kCloseHot = 0x80;
    static constexpr UINT kClosePushed = 0x100;
    static constexpr UINT kCloseCaptured = 0x200;
    static constexpr UINT kDropHot = 0x400;
    static constexpr UINT kDropPushed = 0x800;
    static constexpr UINT kDropCaptured = 0x1000;

    ~CTQDocTabUI() override;
    LPCTSTR GetClass() const override { return L"TQDocTabUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 3 : 0; }
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void SetManager(DuiLib::CPaintManagerUI *manager, DuiLib::CControlUI *parent, bool init = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void DoPaint(HDC hDC, const RECT &rcPaint) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    bool Add(DuiLib::CControlUI *control) override;
    bool AddAt(DuiLib::CControlUI *control, int index) override;

    void Select(bool selected);
    bool IsSelected() const { return m_bSelected; }
    void SetShowClose(bool show);
    void SetGroup(LPCTSTR group);
    bool SelectItem(int index);
    void OpenDropDown();
    // Gives the tab the focus and opens the rename editor over the name when none is open.
    void BeginEdit();
    CTQEditWnd *editor() const { return m_pEditor; }
    // The editor's window is gone: "textchanged" when it was this tab's.
    void editorClosed(CTQEditWnd *editor);
    RECT textPadding() const { return m_rcTextPadding; }
    int font() const { return m_iFont; }
    CTQComboWnd *dropDown() const { return m_pDropDown; }
    UINT state() const { return m_uState; }
    RECT closeRect() const { return m_rcClose; }
    RECT dropRect() const { return m_rcDrop; }
    // The drop-down's width (0: from the tab's left edge) and greatest height ("dropboxsize").
    SIZE dropBoxSize() const { return m_szDropBox; }
    RECT nameRect() const { return m_rcName; }

private:
    void NotifyClose();
    // The editor over the name, its text selected and the system focus in it.
    void openEditor();
    void applySelectMinWidth();
    void setFixedWidthAndRelayout(int width);

    int m_iFont = -1;
    RECT m_rcTextPadding{0, 0, 0, 0};
    DuiLib::CDuiString m_sFlagImage;
    DuiLib::CDuiString m_sHotFlagImage;
    bool m_bSelected = false;
    DuiLib::CDuiString m_sGroupName;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwSelectedBkColor = 0;
    SIZE m_szDropBox{0, 0};
    std::uint16_t m_nSelectMinWidth = 0;
    std::uint16_t m_nHotMinWidth = 0;
    bool m_bShowClose = true;
    UINT m_uState = 0;
    RECT m_rcClose{0, 0, 0, 0};
    RECT m_rcDrop{0, 0, 0, 0};
    RECT m_rcName{0, 0, 0, 0};
    CTQComboWnd *m_pDropDown = nullptr;
    CTQEditWnd *m_pEditor = nullptr;
};

// The strip the tabs lie in, left to right; items that do not fit are squeezed or overflow (it
// has no scroll bars), and the last item of open width takes what the others leave.
class CTQDocTabHorLayoutUI : public DuiLib::CContainerUI
{
public:
    LPCTSTR GetClass() const override { return L"TQDocTabHorLayoutUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

} // namespace tessaly
