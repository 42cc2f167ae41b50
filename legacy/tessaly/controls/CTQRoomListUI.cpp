/*
 * Keeps a vertical list of member rows and, in step with it, the rows per user id, the speaking
 * rows, the hidden rows and the selected index. addUser works out a place from the role, while
 * replaceUsers appends in the order given; both go through Add or AddAt, where countIn records the
 * row, and RemoveAt takes that back with countOut. Members' data lives in the rows' records, which
 * searches read and updates overwrite in place. Microphone requests leave the row alone: a copied
 * record with the wanted role goes out as a notification, and the row keeps its role until
 * updateUser or a rebuild brings a new one.
 */
#include "controls/CTQRoomListUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

bool isPlainStudentRole(int role)
{
    return role == 1 || role == 129 || role == 250;
}

bool isPinnedRole(int role)
{
    return role == 4 || role == 128 || role == 129;
}

bool isLinkedRole(int role)
{
    return role == 2 || role == 132 || role == 133;
}

// Wider than having the floor: 130 is included and so enters m_nSpeakers, but speakerIndex passes
// over it.
bool isSpeakingRole(int role)
{
    return role == 2 || (role >= 130 && role <= 133);
}

namespace {

// A control that does not answer to this interface name gives null, which is how Add and AddAt
// refuse anything but member rows.
CTQRoomListElementUI *asRow(CControlUI *control)
{
    return control ? static_cast<CTQRoomListElementUI *>(control->GetInterface(L"TQRoomListElement")) : nullptr;
}

// -1 stands for no row or a row without a record. It belongs to none of the role groups above, so
// such rows are never counted as speakers.
int roleOf(const CTQRoomListElementUI *row)
{
    return row && row->user() ? row->user()->role : -1;
}

} // namespace

LPVOID CTQRoomListUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQRoomList") == 0)
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

// Colour names resolve to the member they set, so one branch parses and repaints for them. Names
// not known here go to the base with the original pointers.
void CTQRoomListUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    const QString value = QString::fromWCharArray(pValue ? pValue : L"");
    DWORD *color = name == QLatin1String("itemtextcolor")           ? &m_dwItemTextColor
                   : name == QLatin1String("itembkcolor")           ? &m_dwItemBkColor
                   : name == QLatin1String("itemselectedtextcolor") ? &m_dwSelectedTextColor
                   : name == QLatin1String("itemselectedbkcolor")   ? &m_dwSelectedBkColor
                   : name == QLatin1String("itemhottextcolor")      ? &m_dwHotTextColor
                   : name == QLatin1String("itemhotbkcolor")        ? &m_dwHotBkColor
                   : name == QLatin1String("itemdisabledtextcolor") ? &m_dwDisabledTextColor
                   : name == QLatin1String("itemdisabledbkcolor")   ? &m_dwDisabledBkColor
                   : name == QLatin1String("itemlinecolor")         ? &m_dwLineColor
                                                                    : nullptr;
    if (color) {
        *color = parseHexColor(value);
        Invalidate();
    } else if (name == QLatin1String("itemaltbk")) {
        m_bItemAltBk = value == QLatin1String("true");
        Invalidate();
    } else if (name == QLatin1String("itemfont")) {
        m_iItemFont = value.toInt();
    } else {
        CVerticalLayoutUI::SetAttribute(pName, pValue);
    }
}

CTQRoomListElementUI *CTQRoomListUI::rowAt(int index) const
{
    return asRow(GetItemAt(index));
}

// Runs once per row, after the container has accepted it. What is added here must be matched by
// countOut, so a new counter needs a line in both.
void CTQRoomListUI::countIn(CTQRoomListElementUI *row)
{
    if (row->user())
        ++m_idRows[row->user()->userId];
    if (isSpeakingRole(roleOf(row)))
        ++m_nSpeakers;
    // A member whose state2 is 0 gets a disabled row, which findSelectable, selectItem and
    // requestMicChange then pass over.
    if (row->user() && row->user()->state2 == 0)
        row->SetEnabled(false);
    // The row's own flag: a row added while the list's page is hidden still counts as listed.
    row->setCountedHidden(row->isHidden());
    if (row->countedHidden())
        ++m_nHidden;
}

// Reads the row's record, so it has to run before the container's Remove can destroy the row. The
// role is the present one, not the one at adding; updateUser keeps m_nSpeakers matched to it.
void CTQRoomListUI::countOut(CTQRoomListElementUI *row)
{
    if (row->user()) {
        const auto it = m_idRows.find(row->user()->userId);
        // A count rather than a flag, because Add does not check for duplicates: with two rows of
        // one id, the first removal leaves 1 and findUser still finds the other.
        if (it != m_idRows.end() && --it.value() <= 0)
            m_idRows.erase(it);
    }
    if (isSpeakingRole(roleOf(row)) && m_nSpeakers > 0)
        --m_nSpeakers;
    if (row->countedHidden() && m_nHidden > 0)
        --m_nHidden;
}

void CTQRoomListUI::renumberFrom(int index)
{
    for (int i = index; i < GetCount(); ++i) {
        if (CTQRoomListElementUI *row = rowAt(i))
            row->setIndex(i);
    }
}

// wParam tells the two numbers apart: 0 carries the listed rows without the hidden ones, 1 the
// speakers. With 10 rows, 2 of them hidden, the first message carries 8. Add, AddAt and RemoveAt
// do not call this, so whoever uses them directly sends the counts afterwards.
void CTQRoomListUI::sendCounts(bool withSpeakers)
{
    if (!m_pManager)
        return;
    m_pManager->SendNotify(this, L"listcountchanged", 0, LPARAM(GetCount() - m_nHidden), true);
    if (withSpeakers)
        m_pManager->SendNotify(this, L"listcountchanged", 1, LPARAM(m_nSpeakers), true);
}

bool CTQRoomListUI::Add(CControlUI *control)
{
    CTQRoomListElementUI *row = asRow(control);
    const int index = GetCount();
    // The kit's own Add and Remove call the virtual AddAt and Remove: the base steps are named
    // directly so that a row is counted once. Counted only once appended, so that a row the
    // container refuses (one already listed) leaves the counts and its index as they were.
    if (!row || !CContainerUI::AddAt(control, index))
        return false;
    row->setOwner(this);
    row->setIndex(index);
    countIn(row);
    return true;
}

bool CTQRoomListUI::AddAt(CControlUI *control, int index)
{
    CTQRoomListElementUI *row = asRow(control);
    if (!row || !CContainerUI::AddAt(control, index))
        return false;
    row->setOwner(this);
    row->setIndex(index);
    countIn(row);
    // The rows behind the new one moved down by one. The selection moves with its row: with row 3
    // selected, an insertion at 1 or at 3 makes it 4, one at 4 leaves it. No selection (-1) is
    // below any valid index and stays.
    renumberFrom(index + 1);
    if (m_iCurSel >= index)
        ++m_iCurSel;
    return true;
}

bool CTQRoomListUI::Remove(CControlUI *control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CTQRoomListUI::RemoveAt(int index, bool doNotDestroy)
{
    CTQRoomListElementUI *row = rowAt(index);
    if (row)
        countOut(row);
    CControlUI *item = GetItemAt(index);
    if (!item || !CContainerUI::Remove(item, doNotDestroy))
        return false;
    // From index itself, since the next row has moved into the gap.
    renumberFrom(index);
    if (index == m_iCurSel) {
        // Cleared first, because selectItem returns at once when asked for the current index, and
        // the row now at this index is a different one. The replacement is the nearest selectable
        // row at or above the gap, else the first below. If there is none, findSelectable gives -1
        // and the selection stays empty.
        m_iCurSel = -1;
        selectItem(findSelectable(index, false), false);
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTQRoomListUI::RemoveAll()
{
    if (GetCount() == 0)
        return;
    removeAllRows();
    sendCounts(false);
}

// Empties the list without a notification, so that replaceUsers can refill it and report once. The
// base Remove is named directly, which skips countOut and the choice of a new selection for each
// row; the counters are therefore reset together at the end.
void CTQRoomListUI::removeAllRows()
{
    m_iCurSel = -1;
    while (GetCount() > 0)
        CContainerUI::Remove(GetItemAt(GetCount() - 1));
    m_nSpeakers = 0;
    m_nHidden = 0;
    m_idRows.clear();
}

int CTQRoomListUI::findSelectable(int index, bool forward) const
{
    const int count = GetCount();
    if (count == 0)
        return -1;
    // Out of range indexes are clamped, so callers may pass current - 1 or current + 1 unchecked:
    // with 5 rows, -2 becomes 0 and 5 becomes 4.
    index = qBound(0, index, count - 1);
    for (int i = index; forward ? i < count : i >= 0; forward ? ++i : --i) {
        CControlUI *c = GetItemAt(i);
        if (asRow(c) && c->IsVisible() && c->IsEnabled())
            return i;
    }
    // Nothing selectable at or above the index: the first one below it, as the kit's own search does.
    return forward ? -1 : findSelectable(0, true);
}

// Refuses a user id already listed. The row belongs to this method until a container call accepts
// it, and is deleted here if no branch places it.
bool CTQRoomListUI::addUser(const UserInfo &user)
{
    if (findUser(user.userId))
        return false;
    auto *row = new CTQRoomListElementUI(&user);
    const int role = user.role;
    bool placed = false;
    if (isPinnedRole(role))
        placed = AddAt(row, 0);
    if (!placed) {
        // Goes directly below a pinned first row, otherwise on top: with role 4 in row 0, a role 3
        // member gets row 1. If the first row has no record, nothing is placed and the add fails.
        if (role == 3 || role == 128) {
            if (GetCount() == 0) {
                placed = AddAt(row, 0);
            } else if (CTQRoomListElementUI *first = rowAt(0); first && first->user()) {
                placed = AddAt(row, isPinnedRole(first->user()->role) ? 1 : 0);
            }
        } else if (role == 5) {
            // Passes the rows that stand above assistants, including those without a record. With
            // roles 4, 3, 5, 1 the loop stops at row 2, so a new assistant comes before the
            // earlier ones.
            int i = 0;
            for (; i < GetCount(); ++i) {
                const int r = roleOf(rowAt(i));
                if (!(r == -1 || r == 3 || r == 4 || r == 128 || r == 129))
                    break;
            }
            placed = AddAt(row, i);
        } else if (!isStudentRole(role)) {
            placed = false;
        } else if (role == 130 || role == 131 || isLinkedRole(role)) {
            // Goes in front of the first row of role 1 or 250, and for roles other than 130 also
            // in front of the first 130, which keeps raised hands below the speakers. With roles
            // 3, 131, 130, 1, a new 132 gets row 2 and a new 130 gets row 3.
            int i = 0;
            for (; i < GetCount(); ++i) {
                const int r = roleOf(rowAt(i));
                if (r == 1 || r == 250 || (role != 130 && r == 130))
                    break;
            }
            placed = AddAt(row, i);
        } else if (role == 250) {
            // Hidden before Add, because countIn takes the hidden state at that moment and
            // m_nHidden would otherwise miss the row.
            row->SetVisible(false);
            placed = Add(row);
        } else {
            placed = Add(row);
        }
    }
    if (!placed) {
        delete row;
        return false;
    }
    sendCounts(true);
    return true;
}

// Null entries are skipped. The first member addUser refuses, for instance a repeated id, ends the
// filling and leaves the rows placed so far.
bool CTQRoomListUI::setUsers(const std::vector<UserInfo *> &users)
{
    RemoveAll();
    for (const UserInfo *u : users) {
        if (u && !addUser(*u))
            return false;
    }
    return true;
}

// Rebuilds the list in the caller's order, without addUser's placement or its duplicate check. The
// selection is remembered by user id, since indexes mean nothing after the rebuild, and 0 serves
// as no selection. A selected row without a record makes it return false before anything is
// removed.
bool CTQRoomListUI::replaceUsers(std::list<UserInfo> users)
{
    std::uint32_t selectedUser = 0;
    if (m_iCurSel >= 0) {
        CTQRoomListElementUI *row = rowAt(m_iCurSel);
        if (!row || !row->user())
            return false;
        selectedUser = row->user()->userId;
    }
    removeAllRows();
    bool ok = true;
    for (const UserInfo &u : users) {
        auto *row = new CTQRoomListElementUI(&u);
        // An administrator's row is hidden however the list is filled (the main windows rebuild
        // it this way on every change).
        if (u.role == 250)
            row->SetVisible(false);
        if (!Add(row)) {
            delete row;
            ok = false;
            break;
        }
    }
    if (selectedUser) {
        for (int i = 0; i < GetCount(); ++i) {
            CTQRoomListElementUI *row = rowAt(i);
            if (row && row->user() && row->user()->userId == selectedUser && row->IsEnabled()) {
                selectItem(i, false);
                break;
            }
        }
    }
    sendCounts(false);
    return ok;
}

// Both the user id and the server id must match here, unlike in the other lookups. An empty list
// counts as success, a member not found in a filled one does not.
bool CTQRoomListUI::removeUser(const UserInfo &user)
{
    if (GetCount() == 0)
        return true;
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && row->user()->userId == user.userId && row->user()->serverId == user.serverId) {
            if (!RemoveAt(i))
                return false;
            sendCounts(true);
            return true;
        }
    }
    return false;
}

bool CTQRoomListUI::updateUser(const UserInfo &user)
{
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && row->user()->userId == user.userId) {
            // The old role has to be taken out of the count before the record is overwritten. From
            // 131 to 1 the count drops by one, from 131 to 2 it ends unchanged. m_idRows needs no
            // change, because the id is the one matched.
            if (isSpeakingRole(row->user()->role) && m_nSpeakers > 0)
                --m_nSpeakers;
            *row->user() = user;
            if (isSpeakingRole(user.role))
                ++m_nSpeakers;
            row->Invalidate();
            sendCounts(true);
            return true;
        }
    }
    return false;
}

// The hash answers for absent ids without a walk; the rows are searched only to copy the record
// out.
bool CTQRoomListUI::findUser(std::uint32_t userId, UserInfo *out) const
{
    if (!m_idRows.contains(userId))
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && row->user()->userId == userId) {
            if (out)
                *out = *row->user();
            return true;
        }
    }
    return false;
}

// Examines rows 0 and 1 only; out is written only on success.
bool CTQRoomListUI::findTeacher(UserInfo &out) const
{
    for (int i = 0; i < GetCount() && i < 2; ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && isTeacherRole(row->user()->role)) {
            out = *row->user();
            return true;
        }
    }
    return false;
}

bool CTQRoomListUI::findAssistant(UserInfo &out) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && row->user()->role == 5) {
            out = *row->user();
            return true;
        }
    }
    return false;
}

// Changes just the bits in mask: flags 0x05 with mask 0x04 cleared become 0x01. A zero mask
// succeeds without looking for the user.
bool CTQRoomListUI::setUserFlags(std::uint32_t userId, std::uint8_t mask, bool set)
{
    if (mask == 0)
        return true;
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && row->user()->userId == userId) {
            if (set)
                row->user()->flags |= mask;
            else
                row->user()->flags &= std::uint8_t(~mask);
            row->Invalidate();
            return true;
        }
    }
    return false;
}

// Sends one request per speaking row, raised hands included, each with its own heap copy that is
// not deleted here. The rows' own roles are not changed by this loop.
void CTQRoomListUI::revokeAllSpeakers()
{
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && isSpeakingRole(row->user()->role) && m_pManager) {
            auto *record = new UserInfo(*row->user());
            record->role = 1;
            m_pManager->SendNotify(this, L"micstatechanged", 0, reinterpret_cast<LPARAM>(record), false);
        }
    }
}

int CTQRoomListUI::collectLinkedUsers(std::list<UserInfo> &out) const
{
    out.clear();
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && isLinkedRole(row->user()->role))
            out.push_back(*row->user());
    }
    return int(out.size());
}

bool CTQRoomListUI::collectActiveUsers(std::vector<UserInfo> &out) const
{
    out.clear();
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (row && row->user() && isSpeakingRole(row->user()->role))
            out.push_back(*row->user());
    }
    return !out.empty();
}

// Matches the trimmed text anywhere in either name, ignoring case; hidden rows are searched too.
// The results point into the rows' records, so they must not be used after those rows are removed.
// With an empty list or blank text, out keeps its old content.
bool CTQRoomListUI::filterUsers(const wchar_t *text, std::vector<UserInfo *> &out) const
{
    if (GetCount() == 0 || !text)
        return false;
    const QString needle = QString::fromWCharArray(text).trimmed().toLower();
    if (needle.isEmpty())
        return false;
    out.clear();
    for (int i = 0; i < GetCount(); ++i) {
        CTQRoomListElementUI *row = rowAt(i);
        if (!row || !row->user())
            continue;
        if (row->user()->userName.toQString().toLower().contains(needle) ||
            row->user()->screenName.toQString().toLower().contains(needle))
            out.push_back(row->user());
    }
    return !out.empty();
}

void CTQRoomListUI::clearSelection()
{
    if (CTQRoomListElementUI *old = rowAt(m_iCurSel); old && old->isSelected())
        old->select(false);
    m_iCurSel = -1;
}

// An index that is not a visible, enabled row is refused and the old selection stays. Selecting
// the current row again succeeds without scrolling or taking focus.
bool CTQRoomListUI::selectItem(int index, bool takeFocus)
{
    if (index == m_iCurSel)
        return true;
    CTQRoomListElementUI *row = rowAt(index);
    if (!row || !row->IsVisible() || !row->IsEnabled())
        return false;
    if (CTQRoomListElementUI *old = rowAt(m_iCurSel); old && old->IsEnabled() && old->isSelected())
        old->select(false);
    m_iCurSel = index;
    if (!row->select(true)) {
        // The old row has been deselected by now, so a refusal here leaves no selection.
        m_iCurSel = -1;
        return false;
    }
    // Into view: by the row's top when it is above the view, by its bottom when below. The kit's
    // containers have no horizontal scroll bar, so none takes height off the view.
    RECT view = GetPos();
    view.left += m_rcInset.left;
    view.top += m_rcInset.top;
    view.right -= m_rcInset.right;
    view.bottom -= m_rcInset.bottom;
    const RECT at = row->GetPos();
    if (at.top < view.top || at.bottom >= view.bottom) {
        // The distance the row sticks out is added to the scroll position. In a view from 100 to
        // 400, a row at 410 to 440 gives 40 and a row starting at 70 gives -30.
        const int dy = at.top < view.top ? at.top - view.top : at.bottom - view.bottom;
        SIZE pos = GetScrollPos();
        pos.cy += dy;
        SetScrollPos(pos);
    }
    if (takeFocus)
        row->SetFocus();
    return true;
}

int CTQRoomListUI::speakerIndex() const
{
    for (int i = 0; i < GetCount(); ++i) {
        const int r = roleOf(rowAt(i));
        // Speakers are placed above these roles, so the search can end here. Role 129 does not end
        // it, because addUser pins such a row on top, above any speaker.
        if (r == 1 || r == 250)
            return -1;
        if (r == 2 || (r >= 131 && r <= 133))
            return i;
    }
    return -1;
}

void CTQRoomListUI::requestMicChange(int index, bool grant)
{
    CTQRoomListElementUI *row = rowAt(index);
    if (!row || !row->user() || !row->IsVisible() || !row->IsEnabled())
        return;
    // The row that already has the floor needs no second grant.
    if (grant && index == speakerIndex())
        return;
    if (!m_pManager)
        return;
    // The request carries a copy, so the row keeps its role for now. The copy travels as the
    // LPARAM and is not deleted here.
    auto *record = new UserInfo(*row->user());
    record->role = grant ? 131 : 1;
    m_pManager->SendNotify(this, L"micstatechanged", 0, reinterpret_cast<LPARAM>(record), true);
}

void CTQRoomListUI::DoEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (mouse && !IsMouseEnabled()) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CVerticalLayoutUI::DoEvent(event);
        return;
    }
    if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = event.Type == UIEVENT_SETFOCUS;
        return;
    }
    if (event.Type == UIEVENT_KEYDOWN) {
        switch (event.chKey) {
        case VK_RETURN:
            if (CTQRoomListElementUI *row = rowAt(m_iCurSel))
                row->Activate();
            return;
        case 0x21: // VK_PRIOR
            PageUp();
            return;
        case 0x22: // VK_NEXT
            PageDown();
            return;
        // Although it searches backward, this finds the first selectable row: only row 0 is tried
        // before the search turns forward from the top.
        case 0x24: // VK_HOME
            selectItem(findSelectable(0, false), true);
            return;
        case 0x23: // VK_END
            selectItem(findSelectable(GetCount() - 1, false), true);
            return;
        // At the first row the index is clamped back to 0, so the selection stays. With nothing
        // selected, Down starts at row 0.
        case VK_UP:
            selectItem(findSelectable(m_iCurSel - 1, false), true);
            return;
        case VK_DOWN:
            selectItem(findSelectable(m_iCurSel + 1, true), true);
            return;
        default:
            break;
        }
    }
    CVerticalLayoutUI::DoEvent(event);
}

} // namespace tessaly
