#pragma once
// A course list: course rows, and under an expanded course its class-time rows, one course
// expanded at a time. The list owns every row.
#include "CTQLiveClassItemUI.h"

#include "duilib/UIContainer.h"

namespace corvina {

class CTQLiveClassListUI : public DuiLib::CVerticalLayoutUI
{
public:
    LPCTSTR GetClass() const override { return L"TQLiveClassListUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetEnabled(bool enabled = true) override;
    bool Add(DuiLib::CControlUI *control) override;
    bool AddAt(DuiLib::CControlUI *control, int index) override;
    bool Remove(DuiLib::CControlUI *control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;

    virtual bool expandCourse(std::uint32_t courseId, bool expand);
    // "itemclick" of a row: fetches a course's class times (message 3032) and toggles it.
    virtual bool onItemNotify(DuiLib::TNotifyUI *msg);

    bool addCourses(const LiveCourseList &records, const std::wstring *serverTime);
    bool addClassTimes(const LiveCourseList &records, DuiLib::CControlUI *courseRow);
    bool removeCourse(std::uint32_t courseId, LiveCourseRecord *removed = nullptr);
    bool removeRows(const std::vector<CTQLiveClassItemUI *> &rows);
    void refreshStates(const std::wstring &serverTime);
    CTQLiveClassItemUI *findCourseRow(std::uint32_t courseId) const;
    int indexOfRecord(const LiveCourseRecord &record) const;
    bool setClassTimeDuration(std::uint32_t courseId, std::uint32_t classTimeId, std::uint16_t duration,
                              LiveCourseRecord *found = nullptr);
    CTQLiveClassItemUI *rowAt(int index) const;
    std::uint32_t expandedCourseId() const { return m_expandedCourseId; }

    // Where "itemclick" sends message 3032 (the application's main window).
    static void setMainWindow(HWND window);

private:
    void renumberFrom(int index);

    std::uint32_t m_expandedCourseId = 0;
};

} // namespace corvina
