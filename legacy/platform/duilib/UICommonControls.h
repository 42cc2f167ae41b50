#pragma once
// The standard controls: label (plain or marked-up text), text (with links), button (state
// images, "click"), option (groups, "selectchanged"), check box and progress bar.
#include "duilib/UIControl.h"

#include <QList>
#include <QPair>
#include <QRect>

namespace DuiLib {

class CLabelUI : public CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"LabelUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintText(HDC hDC) override;

    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT style) { m_uTextStyle = style; Invalidate(); }
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color) { m_dwTextColor = color; Invalidate(); }
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD color) { m_dwDisabledTextColor = color; Invalidate(); }
    int GetFont() const { return m_iFont; }
    void SetFont(int index) { m_iFont = index; Invalidate(); }
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc) { m_rcTextPadding = rc; Invalidate(); }
    bool IsShowHtml() const { return m_bShowHtml; }
    void SetShowHtml(bool value) { m_bShowHtml = value; Invalidate(); }

protected:
    RECT textRect() const;
    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT m_rcTextPadding;
    bool m_bShowHtml = false;
};

// Marked-up text whose links send "link" (lParam: the index of the link) when clicked.
class CTextUI : public CLabelUI
{
public:
    CTextUI();
    LPCTSTR GetClass() const override { return L"TextUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;
    void DoEvent(TEventUI &event) override;
    void PaintText(HDC hDC) override;
    // The target of link `index`, empty when none.
    CDuiString GetLinkContent(int index) const;
    int GetLinkCount() const { return m_links.size(); }

protected:
    QList<QPair<QRect, QString>> m_links;
    int m_hoverLink = -1; // the link under the mouse, drawn in the hover link colour
};

class CButtonUI : public CLabelUI
{
public:
    CButtonUI();
    LPCTSTR GetClass() const override { return L"ButtonUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI &event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintText(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

    UINT GetButtonState() const { return m_uButtonState; }
    void SetNormalImage(LPCTSTR image) { m_sNormalImage = image; Invalidate(); }
    void SetHotImage(LPCTSTR image) { m_sHotImage = image; Invalidate(); }
    void SetPushedImage(LPCTSTR image) { m_sPushedImage = image; Invalidate(); }
    void SetDisabledImage(LPCTSTR image) { m_sDisabledImage = image; Invalidate(); }
    void SetHotTextColor(DWORD color) { m_dwHotTextColor = color; }

protected:
    UINT m_uButtonState = 0;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwHotBkColor = 0;
    CDuiString m_sNormalImage;
    CDuiString m_sHotImage;
    CDuiString m_sPushedImage;
    CDuiString m_sFocusedImage;
    CDuiString m_sDisabledImage;
};

class COptionUI : public CButtonUI
{
public:
    ~COptionUI() override;
    LPCTSTR GetClass() const override { return L"OptionUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init = true) override;
    bool Activate() override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    LPCTSTR GetGroup() const { return m_sGroupName; }
    void SetGroup(LPCTSTR group);
    bool IsSelected() const { return m_bSelected; }
    // Selects (unselecting the others of its group); "selectchanged" goes to the notifiers unless
    // triggerEvent is false.
    virtual void Selected(bool selected, bool triggerEvent = true);
    // The selected flag and state bit alone: no group, no notification (for the callers' own
    // selection rules).
    void SetSelectedFlag(bool selected)
    {
        m_bSelected = selected;
        m_uButtonState = selected ? (m_uButtonState | UISTATE_SELECTED) : (m_uButtonState & ~UISTATE_SELECTED);
    }
    void SetSelectedImage(LPCTSTR image) { m_sSelectedImage = image; Invalidate(); }

protected:
    bool m_bSelected = false;
    CDuiString m_sGroupName;
    CDuiString m_sSelectedImage;
    CDuiString m_sSelectedHotImage;
    DWORD m_dwSelectedTextColor = 0;
    DWORD m_dwSelectedBkColor = 0;
};

class CCheckBoxUI : public COptionUI
{
public:
    LPCTSTR GetClass() const override { return L"CheckBoxUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    // The pointer entering or leaving an enabled box is told to the window ("mouseenter",
    // "mouseleave"), so that a box can open a pop-up of its own while hovered.
    void DoEvent(TEventUI &event) override;
    void SetCheck(bool check, bool triggerEvent = true) { Selected(check, triggerEvent); }
    bool GetCheck() const { return IsSelected(); }
};

class CProgressUI : public CLabelUI
{
public:
    LPCTSTR GetClass() const override { return L"ProgressUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintStatusImage(HDC hDC) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool value) { m_bHorizontal = value; Invalidate(); }
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int value);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int value);
    int GetValue() const { return m_nValue; }
    void SetValue(int value);
    void SetForeImage(LPCTSTR image) { m_sForeImage = image; Invalidate(); }
    // The filled part of the bar.
    RECT GetForeRect() const;

protected:
    bool m_bHorizontal = true;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    DWORD m_dwForeColor = 0;
    CDuiString m_sForeImage;
};

} // namespace DuiLib
