#pragma once
// The base of every control: name, text, position, visibility, state, colours, images, attributes,
// events and painting. A control belongs to its parent container (which deletes it) and, once the
// tree is attached, to the paint manager of its window.
#include "duilib/UIBase.h"

#include <QString>

class QPainter;

namespace DuiLib {

class CControlUI
{
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI &) = delete;
    CControlUI &operator=(const CControlUI &) = delete;

    virtual CDuiString GetName() const { return m_sName; }
    virtual void SetName(LPCTSTR name);
    virtual LPCTSTR GetClass() const { return L"ControlUI"; }
    virtual LPVOID GetInterface(LPCTSTR name);
    virtual UINT GetControlFlags() const { return 0; }

    virtual CPaintManagerUI *GetManager() const { return m_pManager; }
    // With init, a control that has a parent is initialised (Init) once the two are set.
    virtual void SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init = true);
    virtual CControlUI *GetParent() const { return m_pParent; }

    virtual CDuiString GetText() const { return m_sText; }
    virtual void SetText(LPCTSTR text);
    virtual CDuiString GetToolTip() const { return m_sToolTip; }
    void SetToolTip(LPCTSTR text) { m_sToolTip = text; }
    CDuiString GetUserData() const { return m_sUserData; }
    void SetUserData(LPCTSTR text) { m_sUserData = text; }
    UINT_PTR GetTag() const { return m_pTag; }
    void SetTag(UINT_PTR tag) { m_pTag = tag; }

    DWORD GetBkColor() const { return m_dwBackColor; }
    // The colour as this control shows it: with "colorhsl" true, turned by the manager's HSL.
    DWORD GetAdjustColor(DWORD color) const;
    bool IsColorHSL() const { return m_bColorHSL; }
    void SetColorHSL(bool colorHSL) { m_bColorHSL = colorHSL; }
    void SetBkColor(DWORD color);
    LPCTSTR GetBkImage() const { return m_sBkImage; }
    void SetBkImage(LPCTSTR image);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD color);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int size);

    virtual const RECT &GetPos() const { return m_rcItem; }
    // Moves the control; the manager repaints (and queues "poschanged" when it moved).
    virtual void SetPos(RECT rc, bool needInvalidate = true);
    int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
    int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
    RECT GetPadding() const { return m_rcPadding; }
    void SetPadding(RECT rc);
    int GetFixedWidth() const { return m_cxyFixed.cx; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cxyFixed.cy; }
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return m_cxyMin.cx; }
    void SetMinWidth(int cx);
    int GetMaxWidth() const { return m_cxyMax.cx; }
    void SetMaxWidth(int cx);
    int GetMinHeight() const { return m_cxyMin.cy; }
    void SetMinHeight(int cy);
    int GetMaxHeight() const { return m_cxyMax.cy; }
    void SetMaxHeight(int cy);
    bool IsFloat() const { return m_bFloat; }
    // A floating control's "pos", relative to its parent's top left.
    RECT GetFloatPos() const { return m_rcFloatPos; }
    void SetFloat(bool value);
    // The size a layout gives the control when it is not fixed: the fixed size (0 stretches).
    virtual SIZE EstimateSize(SIZE available);

    virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
    virtual void SetVisible(bool visible = true);
    virtual void SetInternVisible(bool visible = true);
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enabled = true);
    virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
    virtual void SetMouseEnabled(bool enabled = true) { m_bMouseEnabled = enabled; }
    // Keyboard input ("keyboard", on by default) and the context menu ("menu", off by default).
    bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
    void SetKeyboardEnabled(bool enabled = true) { m_bKeyboardEnabled = enabled; }
    bool IsContextMenuUsed() const { return m_bMenuUsed; }
    void SetContextMenuUsed(bool used = true) { m_bMenuUsed = used; }
    virtual bool IsFocused() const { return m_bFocused; }
    virtual void SetFocus();
    virtual bool Activate();

    virtual void SetAttribute(LPCTSTR name, LPCTSTR value);
    // "name=\"value\" name2=\"value2\"" (double or single quotes).
    void ApplyAttributeList(LPCTSTR list);

    virtual CControlUI *FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags);

    void Invalidate();
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    void NeedUpdate();
    void NeedParentUpdate();

    virtual void Event(TEventUI &event);
    virtual void DoEvent(TEventUI &event);
    // The init step of a control joining a managed tree (CPaintManagerUI::InitControls): a
    // skin's controls when it is attached, a control added under a manager; runs DoInit.
    virtual void Init();
    virtual void DoInit() {}

    // Paints the control into the device context, clipped to rcPaint.
    virtual void DoPaint(HDC hDC, const RECT &rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);

    // Draws an image description ("file='a.png' source='…'" or "a.png"); false when it cannot.
    bool DrawImage(HDC hDC, LPCTSTR image, LPCTSTR modify = nullptr);

protected:
    CPaintManagerUI *m_pManager = nullptr;
    CControlUI *m_pParent = nullptr;
    CDuiString m_sName;
    CDuiString m_sText;
    CDuiString m_sToolTip;
    CDuiString m_sUserData;
    CDuiString m_sBkImage;
    UINT_PTR m_pTag = 0;
    RECT m_rcItem;
    RECT m_rcPadding;
    RECT m_rcPaint{0, 0, 0, 0}; // the part of m_rcItem being painted
    SIZE m_cxyFixed{0, 0};
    SIZE m_cxyMin{0, 0};
    SIZE m_cxyMax{9999, 9999};
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bMenuUsed = false;
    bool m_bFocused = false;
    bool m_bColorHSL = false;
    bool m_bFloat = false;
    bool m_bUpdateNeeded = true;
    bool m_bSetPos = false;
    DWORD m_dwBackColor = 0;
    DWORD m_dwBorderColor = 0;
    int m_nBorderSize = 0;
    RECT m_rcFloatPos; // for a floating control: its position in the parent
};

} // namespace DuiLib
