// The main windows' members: the member list reply, presence, the tab count and the search.
#include "MainWndBase.h"
#include "SignUpList.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"

#include <algorithm>
#include <list>

namespace tessaly {

void MainWndBase::onMemberList(WPARAM wParam, LPARAM lParam)
{
    // Posted before the client stopped at the class end: the emptied list stays empty.
    if (m_flags & ClassOverFlag) {
        CLogger::instance().logf(L"Infor : member list after the class is over, ignored");
        return;
    }
    if (wParam != 1) {
        CLogger::instance().logf(L"Error : Query Room Users Failed, Code = %d", int(lParam));
        return;
    }
    const auto *users = reinterpret_cast<const std::vector<UserInfo> *>(lParam);
    if (!users || !control(L"RoomList"))
        return;
    m_flags |= MembersAnswered;
    // Users who left while the window was offline sent no 806 it heard: the room's list after a
    // reconnection is whole, so whoever it lacks has gone.
    if (m_membersAfterRejoin) {
        m_membersAfterRejoin = false;
        const std::uint32_t self = CGlobalContext::instance()->userId();
        std::vector<UserInfo> gone;
        for (const UserInfo &user : m_members.present())
            if (user.userId != self
                && std::none_of(users->begin(), users->end(), [&](const UserInfo &u) { return u.userId == user.userId; }))
                gone.push_back(user);
        for (const UserInfo &user : gone)
            memberLeft(user);
    }
    m_members.addPresent(*users, CGlobalContext::instance()->userInfo());
    rebuildMemberList();
    onMembersChanged(nullptr, nullptr, users);
}

void MainWndBase::onPresence(WPARAM wParam, LPARAM lParam)
{
    if (m_flags & ClassOverFlag) {
        CLogger::instance().logf(L"Infor : presence after the class is over, ignored");
        return;
    }
    const auto *record = reinterpret_cast<const PresenceRecord *>(lParam);
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (!record || !list)
        return;
    if (wParam == 805) {
        UserInfo listed;
        if (!m_members.userCame(record->user, &listed))
            onListedUserCame(*record, listed);
        rebuildMemberList();
        onMembersChanged(&record->user, nullptr, nullptr);
        return;
    }
    if (wParam != 806) {
        CLogger::instance().logf(L"Error : WM_USER_PRESENCE, get wrong wparam(%d)", int(wParam));
        return;
    }
    // Whoever the member list shows leaves, listed among the present or the absent.
    UserInfo left;
    if (!list->findUser(record->user.userId, &left))
        return;
    memberLeft(left);
}

void MainWndBase::memberLeft(UserInfo left)
{
    if (m_members.userLeft(left.userId, &left))
        rebuildMemberList();
    // The search list and the absent stamp before the window's own handling (sharer, stage, teacher):
    // those read neither.
    if (auto *search = dynamic_cast<CTQRoomListUI *>(control(L"SearchList")))
        search->removeUser(left);
    m_leftUsers.touch(left.userId);
    onMembersChanged(nullptr, &left, nullptr);
    CLogger::instance().logf(L"offline : UserId(%d), Role(%lu),Name(%s)", int(left.userId), unsigned(left.role),
                             left.screenName.GetString());
}

void MainWndBase::onListedUserCame(const PresenceRecord &record, const UserInfo &)
{
    // A window without a stage only lists him as he is now.
    m_members.changeRole(record.user);
    CLogger::instance().logf(L"Infor : %s lists %u with role %d from his presence", windowName(), record.user.userId,
                             int(record.user.role));
}

std::uint32_t MainWndBase::listedSharer(const std::vector<UserInfo> &reply, int &mode) const
{
    std::uint32_t sharer = 0;
    for (const UserInfo &user : reply)
        if (user.role == 133) {
            sharer = user.userId;
            mode = 2;
        }
    if (m_liveState[0] & 0x04)
        mode = 1;
    return sharer;
}

int MainWndBase::absentTeacherText(const UserInfo *arrived, const UserInfo *left) const
{
    if (arrived)
        return isTeacherRole(arrived->role) ? 0 : -1;
    if (left)
        return isTeacherRole(left->role) ? 406 : -1;
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    UserInfo teacher;
    if ((list && list->findTeacher(teacher)) || isTeacherRole(CGlobalContext::instance()->userRole()))
        return -1;
    return 406;
}

void MainWndBase::rebuildMemberList()
{
    // The class end emptied the list for good; a chat sender or role change still queued then
    // must not bring the members back.
    if (m_flags & ClassOverFlag)
        return;
    const std::vector<UserInfo> shown = m_members.shownList();
    // The list control tells its row count back ("listcountchanged"); without it the tab is set here.
    if (auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"))) {
        list->replaceUsers(std::list<UserInfo>(shown.begin(), shown.end()));
        // The list tells the rows only; those who speak or ask to are told after them.
        m_PaintManager.SendNotify(list, L"listcountchanged", 1, LPARAM(list->speakerCount()), true);
    } else
        showMemberCount(L"AttendanceOp", int(shown.size()));
    CGlobalContext *context = CGlobalContext::instance();
    const int present = int(m_members.present().size());
    // In every window, the assistant's too: a quiz he starts expects the others online. The own
    // user is not counted.
    context->setPollCount(std::uint32_t(present > 0 ? present - 1 : 0));
}

void MainWndBase::signUpTick()
{
    if (m_members.signUpLoaded())
        return;
    CGlobalContext *context = CGlobalContext::instance();
    std::vector<UserInfo> signedUp;
    // A failed request leaves every list as it was: refilling the quiz and sign-in members each
    // tick would forget who has answered already.
    if (!fetchSignUpList(context->roomInfo().classId, signedUp))
        return;
    stopTimer(SignUpTimer);
    m_members.setSignUpList(signedUp);
    rebuildMemberList();
    if (!fillsPollMembersFromSignUps())
        return;
    context->clearPollMembers();
    context->clearSigninMembers();
    for (const UserInfo &user : m_members.shownList()) {
        const PollMember entry{user.userId, 0, user.userName, user.screenName};
        context->addPollMember(entry);
        context->addSigninMember(entry);
    }
}

void MainWndBase::showMemberCount(const wchar_t *tabName, int rows)
{
    DuiLib::CControlUI *tab = control(tabName);
    if (!tab)
        return;
    bool counted = false;
    const CString text = m_members.countCaption(CString(tab->GetText()), rows, &counted);
    // A caption with no place for the count keeps its text and the skin's tooltip.
    if (!counted)
        return;
    tab->SetToolTip(text);
    tab->SetText(text);
}

void MainWndBase::onListCountChanged(DuiLib::TNotifyUI &msg)
{
    if (!msg.pSender || msg.wParam != 0)
        return;
    const CString sender = msg.pSender->GetName();
    if (sender == L"RoomList") {
        showMemberCount(L"AttendanceOp", int(msg.lParam));
        storeSigninCounts(int(msg.lParam));
    } else if (sender == L"SearchList")
        showMemberCount(L"SearchOp", int(msg.lParam));
}

void MainWndBase::storeSigninCounts(int rows)
{
    // The running sign-in shows the others online and the listed members; the own user is counted
    // by neither.
    CGlobalContext *context = CGlobalContext::instance();
    context->setSigninCount(std::uint32_t(std::max(int(m_members.present().size()) - 1, 0)));
    context->setSigninCount2(std::uint32_t(std::max(rows - 1, 0)));
}

void MainWndBase::startSearch(bool fromButton)
{
    DuiLib::CControlUI *edit = control(L"SearchEdit");
    if (!edit)
        return;
    CString text = edit->GetText();
    text.Trim();
    if (text.IsEmpty())
        return;
    m_searchResults = m_members.search(text);
    if (auto *list = dynamic_cast<CTQRoomListUI *>(control(L"SearchList"))) {
        std::vector<UserInfo *> rows;
        for (UserInfo &user : m_searchResults)
            rows.push_back(&user);
        list->RemoveAll();
        if (!rows.empty())
            list->setUsers(rows);
    }
    if (DuiLib::CControlUI *button = control(L"SearchBtn"))
        button->SetVisible(false);
    if (DuiLib::CControlUI *button = control(L"QuitSearchBtn"))
        button->SetVisible(true);
    // Also for no match: an emptied list tells no count, and the tab would keep the last one.
    showMemberCount(L"SearchOp", int(m_searchResults.size()));
    if (fromButton) {
        showMemberPage(2);
        return;
    }
    showControl(L"RoomList", false);
    showControl(L"AttendanceOp", false);
    showControl(L"SearchList", true);
    showControl(L"SearchOp", true);
}

void MainWndBase::endSearch()
{
    m_searchResults.clear();
    if (auto *list = dynamic_cast<CTQRoomListUI *>(control(L"SearchList"))) {
        list->RemoveAll();
        list->SetVisible(false);
    }
    if (DuiLib::CControlUI *list = control(L"RoomList"))
        list->SetVisible(true);
    if (DuiLib::CControlUI *button = control(L"QuitSearchBtn"))
        button->SetVisible(false);
    if (DuiLib::CControlUI *button = control(L"SearchBtn"))
        button->SetVisible(true);
    showMemberPage(0);
}

void MainWndBase::changePresenter(std::unique_ptr<UserInfo> member)
{
    if (!member)
        return;
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (list)
        list->clearSelection();
    UserInfo teacher;
    if (isTeacherRole(member->role) && list && list->findTeacher(teacher)) {
        // The teacher in the chair hands it over: a pinned one stays pinned, the others sit with the class.
        teacher.role = isPinnedRole(teacher.role) ? 129 : 1;
        m_protocol->changeRole(&teacher);
    }
    CLogger::instance().logf(L"Infor : presenter change, UserID(%u),Role(%d)", member->userId, int(member->role));
    m_protocol->changeRole(member.get());
}

} // namespace tessaly
