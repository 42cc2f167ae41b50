/*
 * Keeps courses and their class times as one flat sequence of rows, each class time placed under
 * its course and linked to it by pointers both ways. The overrides for adding and removing keep a
 * row's stored index equal to its position, which the rows need for painting. Records already
 * present are skipped when new ones come in. A click on a course without class times first lets
 * the main window supply them, then toggles the course and closes another one that was expanded.
 */
#include "CTQLiveClassListUI.h"

#include "WindowMessages.h"

#include "duilib/UIManager.h"
#include "win/WinUser.h"

#include <QString>

namespace corvina {

using namespace DuiLib;

namespace {

// One handle shared by the lists of the process; while it is null, clicks send no fetch.
HWND &mainWindow()
{
    static HWND window = 0;
    return window;
}

// Gives null for a null control or one of another kind. The cast relies on the row's GetInterface
// returning a CTQLiveClassItemUI pointer.
CTQLiveClassItemUI *asRow(CControlUI *control)
{
    return control ? static_cast<CTQLiveClassItemUI *>(control->GetInterface(L"TQLiveClassItem")) : nullptr;
}

} // namespace

void CTQLiveClassListUI::setMainWindow(HWND window)
{
    mainWindow() = window;
}

LPVOID CTQLiveClassListUI::GetInterface(LPCTSTR name)
{
    return QString::fromWCharArray(name) == QLatin1String("TQLiveClassList") ? this : CVerticalLayoutUI::GetInterface(name);
}

void CTQLiveClassListUI::SetEnabled(bool enabled)
{
    // An unchanged value stops here, so a repeated call leaves the enabled state of single rows
    // alone.
    if (enabled == IsEnabled())
        return;
    CVerticalLayoutUI::SetEnabled(enabled);
    for (CControlUI *item : m_items)
        item->SetEnabled(enabled);
}

CTQLiveClassItemUI *CTQLiveClassListUI::rowAt(int index) const
{
    return asRow(GetItemAt(index));
}

void CTQLiveClassListUI::renumberFrom(int index)
{
    for (int i = index < 0 ? 0 : index; i < GetCount(); ++i) {
        if (CTQLiveClassItemUI *row = rowAt(i))
            row->setRowIndex(i);
    }
}

bool CTQLiveClassListUI::Add(CControlUI *control)
{
    CTQLiveClassItemUI *row = asRow(control);
    if (!row)
        return false;
    row->setRowIndex(GetCount());
    return CVerticalLayoutUI::Add(control);
}

bool CTQLiveClassListUI::AddAt(CControlUI *control, int index)
{
    CTQLiveClassItemUI *row = asRow(control);
    if (!row || !CVerticalLayoutUI::AddAt(control, index))
        return false;
    // Numbered only after the insertion has succeeded; the rows behind it have moved down by one
    // and follow.
    row->setRowIndex(index);
    renumberFrom(index + 1);
    return true;
}

bool CTQLiveClassListUI::Remove(CControlUI *control, bool doNotDestroy)
{
    // Must be asked before the removal, since afterwards the control has no index.
    const int index = GetItemIndex(control);
    if (!CVerticalLayoutUI::Remove(control, doNotDestroy))
        return false;
    renumberFrom(index);
    return true;
}

bool CTQLiveClassListUI::RemoveAt(int index, bool doNotDestroy)
{
    if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy))
        return false;
    renumberFrom(index);
    return true;
}

// Course id and class time id together identify a record; the course itself has class time id 0.
int CTQLiveClassListUI::indexOfRecord(const LiveCourseRecord &record) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CTQLiveClassItemUI *row = rowAt(i);
        if (row && row->record() && row->record()->id == record.id && row->record()->classTimeId == record.classTimeId)
            return i;
    }
    return -1;
}

// Returns the first row with the id, whatever its kind, and so relies on a course standing above
// its class times.
CTQLiveClassItemUI *CTQLiveClassListUI::findCourseRow(std::uint32_t courseId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CTQLiveClassItemUI *row = rowAt(i);
        if (row && row->record() && row->record()->id == courseId)
            return row;
    }
    return nullptr;
}

// Courses are appended. A class time needs its course in the list or earlier in records, else it
// is skipped. False means that the list refused a row; those added before it stay.
bool CTQLiveClassListUI::addCourses(const LiveCourseList &records, const std::wstring *serverTime)
{
    for (const LiveCourseRecord &record : records) {
        if (record.id == 0)
            continue;
        if (record.classTimeId == 0) {
            if (indexOfRecord(record) >= 0)
                continue;
            auto *row = new CTQLiveClassItemUI(&record);
            if (!AddAt(row, GetCount())) {
                delete row;
                return false;
            }
            continue;
        }
        if (indexOfRecord(record) >= 0)
            continue;
        CTQLiveClassItemUI *course = nullptr;
        for (int i = 0; i < GetCount() && !course; ++i) {
            CTQLiveClassItemUI *row = rowAt(i);
            // A class time stands only under a course row, never under another class time.
            if (row && row->record() && row->record()->id == record.id && row->isCourseRow())
                course = row;
        }
        if (!course)
            continue;
        // Steps over the children that do not start later, so equal times keep their order of
        // arrival. With the course at 4, children at 202405061000 and 202405061400 and a new start
        // of 202405061200, at stops at 5: the row goes in at 6 and becomes children entry 1.
        // Comparing text works because the digits run from year down to minute.
        int at = GetItemIndex(course);
        for (size_t n = 0; n < course->children().size(); ++n) {
            const CTQLiveClassItemUI *next = rowAt(at + 1);
            if (next && next->record()
                && QString::fromStdWString(next->record()->startTime)
                           .compare(QString::fromStdWString(record.startTime), Qt::CaseInsensitive)
                       > 0)
                break;
            ++at;
        }
        auto *row = new CTQLiveClassItemUI(&record);
        row->SetVisible(course->isExpanded());
        row->setParentRow(course);
        if (!AddAt(row, at + 1)) {
            delete row;
            return false;
        }
        // Children are kept in list order (appending would not be, for a class time sorted in between),
        // and joined only once the row is in the list, so that a refused row leaves no pointer behind.
        auto &children = course->children();
        children.insert(children.begin() + (at - GetItemIndex(course)), row);
        // Comes after AddAt because a row gets its manager from the list, and without a manager
        // updateState arms no timers.
        if (serverTime)
            row->updateState(*serverTime);
    }
    return true;
}

bool CTQLiveClassListUI::addClassTimes(const LiveCourseList &records, CControlUI *courseRow)
{
    CTQLiveClassItemUI *course = asRow(courseRow);
    if (!course || GetItemIndex(course) < 0 || !course->record())
        return false;
    // The new rows stand right under the course row, in the order given.
    const int courseIndex = GetItemIndex(course);
    // Advances only for records that are taken, so skipped ones leave no gap: with the course at
    // 4, two new rows land at 5 and 6 and become children entries 0 and 1, ahead of older ones.
    int at = courseIndex;
    auto &children = course->children();
    for (const LiveCourseRecord &record : records) {
        if (indexOfRecord(record) >= 0 || record.classTimeId == 0 || record.id != course->record()->id)
            continue;
        auto *row = new CTQLiveClassItemUI(&record);
        row->SetVisible(course->isExpanded());
        row->setParentRow(course);
        if (!AddAt(row, ++at)) {
            delete row;
            return false;
        }
        // In list order and only once in the list, as addCourses keeps them.
        children.insert(children.begin() + (at - courseIndex - 1), row);
    }
    return true;
}

// The first row must be the course, and its index is read before the loop because its removal may
// destroy it. After a refusal the rows removed so far stay removed.
bool CTQLiveClassListUI::removeRows(const std::vector<CTQLiveClassItemUI *> &rows)
{
    if (rows.empty())
        return false;
    CTQLiveClassItemUI *course = rows.front();
    const int index = course ? GetItemIndex(course) : -1;
    if (index < 0 || !course->record() || course->record()->id == 0 || course->record()->classTimeId != 0)
        return false;
    // A course that is gone is expanded no more; a re-added one starts collapsed.
    if (course->record()->id == m_expandedCourseId)
        m_expandedCourseId = 0;
    // Each removal renumbers the rows after it, so a refused row leaves the rest numbered as they stand.
    for (CTQLiveClassItemUI *row : rows) {
        if (!row || !Remove(row))
            return false;
    }
    renumberFrom(index);
    return true;
}

bool CTQLiveClassListUI::removeCourse(std::uint32_t courseId, LiveCourseRecord *removed)
{
    CTQLiveClassItemUI *course = findCourseRow(courseId);
    if (!course)
        return false;
    if (removed && course->record())
        *removed = *course->record();
    // Removing the course row may destroy its children vector, so the pointers are copied out
    // first.
    std::vector<CTQLiveClassItemUI *> rows{course};
    rows.insert(rows.end(), course->children().begin(), course->children().end());
    return removeRows(rows); // a refused removal is reported, not passed off as done
}

void CTQLiveClassListUI::refreshStates(const std::wstring &serverTime)
{
    for (int i = 0; i < GetCount(); ++i) {
        if (CTQLiveClassItemUI *row = rowAt(i))
            row->updateState(serverTime);
    }
}

bool CTQLiveClassListUI::setClassTimeDuration(std::uint32_t courseId, std::uint32_t classTimeId, std::uint16_t duration,
                                              LiveCourseRecord *found)
{
    for (int i = 0; i < GetCount(); ++i) {
        CTQLiveClassItemUI *row = rowAt(i);
        if (row && row->record() && row->record()->id == courseId && row->record()->classTimeId == classTimeId) {
            row->record()->dur = duration;
            // Copied after the change, so the caller receives the new duration.
            if (found)
                *found = *row->record();
            Invalidate();
            return true;
        }
    }
    return false;
}

// The course expanded before is closed first, so that m_expandedCourseId alone can tell which one
// is open. If its row is gone, the id is just cleared. A missing or hidden course is refused
// before anything changes.
bool CTQLiveClassListUI::expandCourse(std::uint32_t courseId, bool expand)
{
    CTQLiveClassItemUI *course = findCourseRow(courseId);
    if (!course || !course->IsVisible())
        return false;
    if (m_expandedCourseId != 0 && m_expandedCourseId != courseId) {
        if (CTQLiveClassItemUI *other = findCourseRow(m_expandedCourseId))
            other->setExpanded(false);
        m_expandedCourseId = 0;
    }
    if (!course->setExpanded(expand)) {
        m_expandedCourseId = 0;
        return false;
    }
    m_expandedCourseId = expand ? courseId : 0;
    NeedUpdate();
    return true;
}

bool CTQLiveClassListUI::onItemNotify(TNotifyUI *msg)
{
    if (!msg)
        return false;
    if (msg->sType != L"itemclick")
        return true;
    CTQLiveClassItemUI *row = asRow(msg->pSender);
    if (!row || !row->record())
        return true;
    // SendMessageW returns only after the main window has handled the message, so class times
    // added there are already children when the course is toggled. They come in hidden under a
    // collapsed course, and setExpanded then shows them. A course still without children asks
    // again at the next click.
    if (row->children().empty() && mainWindow())
        ::SendMessageW(mainWindow(), UM_FETCH_CLASS_TIMES, WPARAM(row), 0);
    // The fetch may have added rows; the row itself stays.
    expandCourse(row->record()->id, !row->isExpanded());
    return true;
}

} // namespace corvina
