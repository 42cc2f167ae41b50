#pragma once
// One row of a course list: a course, or one class time under its course. The row paints its
// icon, texts and action button itself, follows the pointer over the button and the title, and
// moves a class time from later to soon to enterable by its own timers.
#include "LiveCourseRecord.h"

#include "duilib/UIControl.h"

#include <memory>
#include <vector>

namespace corvina {

class CTQLiveClassItemUI : public DuiLib::CControlUI
{
public:
    explicit CTQLiveClassItemUI(const LiveCourseRecord *record);
    ~CTQLiveClassItemUI() override;

    LPCTSTR GetClass() const override { return L"TQLiveClassItemUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 2 : 0; }
    bool Activate() override;
    // The title, only while the screen cursor is over the title.
    DuiLib::CDuiString GetToolTip() const override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintText(HDC hDC) override;
    virtual bool setExpanded(bool expanded);

    // Recomputes a class time's state from the server time (YYYYMMDDhhmmss) and arms timers 2/3.
    void updateState(const std::wstring &serverTime);

    // The row's own copy of its record (its tag); null for a row made without one.
    LiveCourseRecord *record() const { return m_record.get(); }
    bool isCourseRow() const { return m_record && m_record->classTimeId == 0; }
    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int index);
    bool isExpanded() const { return m_expanded; }
    std::vector<CTQLiveClassItemUI *> &children() { return m_children; }
    CTQLiveClassItemUI *parentRow() const { return m_parentRow; }
    void setParentRow(CTQLiveClassItemUI *row) { m_parentRow = row; }
    UINT buttonState() const { return m_buttonState; }
    UINT titleState() const { return m_titleState; }
    const RECT &buttonRect() const { return m_buttonRect; }
    const RECT &titleRect() const { return m_titleRect; }

private:
    void paintCourse(HDC hDC);
    void paintClassTime(HDC hDC);
    // The button's picture, colour and label after the row's enabled and pointer states.
    void finishButton(HDC hDC, const RECT &rc, QString image, DWORD color, const std::wstring &label);
    void sendItemClick();
    bool usable() const { return IsEnabled() && m_record; }
    bool offersButton() const;

    std::unique_ptr<LiveCourseRecord> m_record;
    UINT m_buttonState = 0;
    UINT m_titleState = 0;
    RECT m_buttonRect{0, 0, 0, 0};
    RECT m_titleRect{0, 0, 0, 0};
    int m_rowIndex = -1;
    bool m_expanded = false;
    std::vector<CTQLiveClassItemUI *> m_children; // owned by the list
    CTQLiveClassItemUI *m_parentRow = nullptr;
};

} // namespace corvina
