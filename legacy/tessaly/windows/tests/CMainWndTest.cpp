// The classic window offscreen on its skin: every record posted per id is freed whether the
// window handles it or not, forged senders change nothing, and class time and the member tab
// follow their messages.
#include "MainWndTestSupport.h"

#include "windows/CMainWnd.h"

#include "controls/CTQRoomListUI.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"
#include "win32/msg/Timers.h"

#include "LegacyWebServer.h"
#include "RecordWatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace tessaly;
using recordwatch::Posted;

using mainwndtest::member;

namespace {

// The tests send messages straight to the window and read back its state, its controls and the
// log. The base class supplies the window, the log helpers and the web server stub; this class
// settles who is sitting at the window.
class CMainWndTest : public mainwndtest::ClassicWindowTest
{
protected:
    // The own user is 1001, a teacher of role 3. He counts as a member in the tests below, so a
    // list of three others makes four present. Room state and act flags start at 0, so a later
    // non-zero value can be traced to a message the test sent.
    void prepare(CGlobalContext &context) override
    {
        context.userInfo() = member(1001, 3, L"teacher");
        context.setRoomState(0);
        context.setActFlags(0);
    }
};

} // namespace

TEST_F(CMainWndTest, EveryPostedRecordIsFreedHandledOrNot)
{
    for (const auto *cases : {&recordwatch::postedRecordCases(), &recordwatch::engineTextCases()}) {
        for (const auto &c : *cases) {
            SCOPED_TRACE(c.id);
            const Posted posted = c.make();
            // The watch has to be set before the send, because the objects may be gone once the
            // message is handled. Each case has at least one object; where there is no second one,
            // nullptr takes its place.
            recordwatch::watch(posted.objects[0], posted.objects.size() > 1 ? posted.objects[1] : nullptr);
            send(c.id, posted.wParam, posted.lParam);
            // The count has to match exactly: a lower one means a record leaked. An id the window
            // does not handle must reach the same count as one it does.
            EXPECT_EQ(recordwatch::freed(), int(posted.objects.size()));
            // The next case is compared with its own number of objects, so nothing watched or
            // counted here may carry over.
            recordwatch::clear();
        }
    }
}

TEST_F(CMainWndTest, UnknownPrivateIdsAreLeftToTheKitAndPlainNumbersPass)
{
    // Not handled: no crash, nothing freed that was not allocated (2103 and 2110 carry numbers).
    for (UINT id : {2025u, 2071u, 2092u, 2095u, 2100u, 2103u, 2110u})
        send(id, 0, 12345);
    EXPECT_FALSE(window_->flags() & CMainWnd::ClassOverFlag);
}

TEST_F(CMainWndTest, ForgedSendersChangeNeitherRoomNorUsers)
{
    // The senders differ by role: 5 is an assistant and 77 a student. 9999 is not listed at all,
    // which tests a sender the window cannot look up.
    listMembers({member(3, 3, L"t"), member(5, 5, L"aide"), member(77, 1, L"student")});
    CGlobalContext *context = CGlobalContext::instance();
    context->userInfo().userId = 1001;
    // Bit 0x80, the mark a chat ban leaves, starts clear, so the later checks show whether a ban
    // got through.
    context->setUserFlags(0x01);

    auto roomState = [&](std::uint32_t sender) {
        // The record is allocated anew for each send because the window takes it over and frees
        // it, even when it drops the message. The test must not touch it after the send.
        auto *r = new RoomStateRecord();
        r->roomState = 2;
        r->actFlags = 0x4;
        r->sender = sender;
        send(WM_USER_ROOM_STATE, 0, LPARAM(r));
    };
    auto chatBan = [&](std::uint32_t sender) {
        auto *r = new MemberRightRecord();
        r->userId = 1001;
        // 0x7FFF is the value that bans: once a permitted sender delivers it, the own user's flags
        // carry 0x80.
        r->value = 0x7FFF;
        r->sender = sender;
        send(WM_USER_MEMBER_RIGHT, 0, LPARAM(r));
    };
    roomState(77);
    roomState(9999);
    chatBan(77);
    // All three forged records have been sent by now, and the values are still the ones set before
    // them.
    EXPECT_EQ(context->roomState(), 0u);
    EXPECT_EQ(context->actFlags(), 0u);
    EXPECT_FALSE(context->userFlags() & 0x80);
    const QString log = newLog();
    EXPECT_TRUE(log.contains("Warning : message 2094 from sender 77 dropped"));
    EXPECT_TRUE(log.contains("Warning : message 2094 from sender 9999 dropped"));
    EXPECT_TRUE(log.contains("Warning : message 2096 from sender 77 dropped"));

    // A chat ban the server could not be told of (no link here) marks no row.
    send(2061, 1, 77);
    UserInfo row;
    ASSERT_TRUE(static_cast<CTQRoomListUI *>(control(L"RoomList"))->findUser(77, &row));
    EXPECT_FALSE(row.flags & 0x80);

    // The same record that was dropped from 77 now takes effect, so it was the sender that decided
    // and not the contents.
    roomState(5);
    EXPECT_EQ(context->roomState(), 2u) << "the assistant may";
    // Sender 0 stands for the server. It passes although no member has that id.
    chatBan(0);
    EXPECT_TRUE(context->userFlags() & 0x80) << "the server may";
}

TEST_F(CMainWndTest, TheMemberListReplyNamesTheSharerByItsOwnRecords)
{
    listMembers({member(20, 1, L"bob")});
    // Present with role 133 from his presence, but no record of the next reply says so.
    auto *came = new PresenceRecord();
    // Carol enters through a presence message, so her role 133 is known to the window before the
    // next list reply arrives without her.
    came->user = member(30, 133, L"carol");
    send(WM_USER_PRESENCE, 805, LPARAM(came));
    listMembers({member(20, 1, L"bob")});
    EXPECT_EQ(window_->screenSharerId(), 0u) << "a present member's older record names nobody";
    EXPECT_EQ(window_->screenShareMode(), 0);
    // Already present with role 1: the reply's record of role 133 makes him the sharer.
    listMembers({member(20, 133, L"bob")});
    EXPECT_EQ(window_->screenSharerId(), 20u);
    EXPECT_EQ(window_->screenShareMode(), 2);
}

TEST_F(CMainWndTest, MembersAreListedInMemberOrderAndTheTabCountsThem)
{
    DuiLib::CControlUI *tab = control(L"AttendanceOp");
    ASSERT_NE(tab, nullptr);
    listMembers({member(20, 1, L"bob"), member(21, 1, L"Alice"), member(4, 4, L"head")});
    std::vector<std::uint32_t> order;
    for (const UserInfo &u : window_->members().present())
        order.push_back(u.userId);
    // Higher roles come first here: 4, then the own role 3, then the two of role 1. Those two go
    // by name, Alice before bob; by id, 20 would have come before 21.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{4, 1001, 21, 20})) << "the own user is listed too";
    // The member data is checked right after the message, but the caption is read only after
    // settle, here and after the departure below.
    duitest::settle();
    EXPECT_EQ(tab->GetText(), DuiLib::CDuiString(L"成员(4)"));
    auto *list = static_cast<CTQRoomListUI *>(control(L"RoomList"));
    ASSERT_EQ(list->GetCount(), 4);
    UserInfo row;
    EXPECT_TRUE(list->findUser(21, &row));
    EXPECT_TRUE(window_->flags() & CMainWnd::MembersAnswered);

    auto presence = [&](WPARAM kind, const UserInfo &u) {
        auto *r = new PresenceRecord();
        r->user = u;
        send(WM_USER_PRESENCE, kind, LPARAM(r));
    };
    // Kind 806 reports a departure and 805 an arrival. Four present less bob leaves three, while
    // his row stays in the list control.
    presence(806, member(20, 1, L"bob"));
    EXPECT_EQ(window_->members().present().size(), 3u);
    duitest::settle();
    EXPECT_EQ(tab->GetText(), DuiLib::CDuiString(L"成员(3)"));
    EXPECT_EQ(list->GetCount(), 4) << "bob stays listed among the absent users";
    EXPECT_TRUE(newLog().contains("offline : UserId(20), Role(1),Name(bob)"));
    EXPECT_TRUE(window_->leftUsers().contains(20));
    // The timer message is sent by hand right after bob left, so this tick finds an entry far
    // younger than a minute and has to keep it.
    send(WM_TIMER, CMainWnd::LeftUsersTimer, 0);
    EXPECT_TRUE(window_->leftUsers().contains(20)) << "kept for a minute";
    presence(805, member(22, 2, L"speaker"));
    // The order is now 4 (role 4), 1001 (role 3), 22 (role 2), 21 (role 1), which puts the
    // newcomer at index 2.
    EXPECT_EQ(window_->members().present()[2].userId, 22u) << "role 2 ranks after the teacher role 3";

    // Blanks around the text and its case must not matter: "  AL " has to find Alice and nobody
    // else.
    control(L"SearchEdit")->SetText(L"  AL ");
    duitest::click(window_->GetHWND(), window_->paintManager(), "SearchBtn");
    ASSERT_EQ(window_->searchResults().size(), 1u);
    EXPECT_EQ(window_->searchResults()[0].userId, 21u);
    EXPECT_TRUE(control(L"SearchList")->IsVisible());
    EXPECT_FALSE(list->IsVisible());
    EXPECT_FALSE(control(L"SearchBtn")->IsVisible());
    EXPECT_TRUE(control(L"QuitSearchBtn")->IsVisible());
    // The quit button has only just become visible, so the window is laid out again before the
    // click on it.
    duitest::layout(*window_);
    duitest::click(window_->GetHWND(), window_->paintManager(), "QuitSearchBtn");
    EXPECT_TRUE(window_->searchResults().empty());
    EXPECT_TRUE(control(L"SearchBtn")->IsVisible());
}

TEST_F(CMainWndTest, OnlyATabCaptionWithAPlaceForTheCountTakesItAsTextAndTooltip)
{
    DuiLib::CControlUI *tab = control(L"AttendanceOp");
    ASSERT_NE(tab, nullptr);
    // The count goes between an opening and a later closing bracket. The other captions lack both,
    // lack the opening one, or have them in the wrong order, and must stay as they are. The count
    // 2 is bob plus the own user.
    const struct { const wchar_t *caption; const wchar_t *text; const wchar_t *tooltip; } cases[] = {
        {L"成员(0)", L"成员(2)", L"成员(2)"},
        {L"成员", L"成员", L"skin tip"},
        {L"成员 0)", L"成员 0)", L"skin tip"},
        {L")成员(", L")成员(", L"skin tip"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.caption).toStdString());
        // Caption and tooltip are set again for each case, since the one before may have rewritten
        // them. The fixed tip shows whether the window left the tooltip alone.
        tab->SetText(c.caption);
        tab->SetToolTip(L"skin tip");
        listMembers({member(20, 1, L"bob")});
        duitest::settle();
        EXPECT_EQ(tab->GetText(), DuiLib::CDuiString(c.text));
        EXPECT_EQ(tab->GetToolTip(), DuiLib::CDuiString(c.tooltip));
    }
}

TEST_F(CMainWndTest, TheSearchButtonShowsTheSearchPageAndTheSearchsEndTheMemberPage)
{
    listMembers({member(20, 1, L"bob"), member(21, 1, L"Alice")});
    duitest::layout(*window_);
    auto shown = [&](const wchar_t *name) { return control(name)->IsVisible(); };
    auto chosen = [&](const wchar_t *name) { return static_cast<DuiLib::COptionUI *>(control(name))->IsSelected(); };
    // Brings the tabs to a known start. The other tab is selected first so that selecting the
    // member tab is a real change: an option that is already selected ignores a second
    // Selected(true), and the page would not switch.
    auto memberPage = [&] {
        static_cast<DuiLib::COptionUI *>(control(L"DisucssOp"))->Selected(true);
        static_cast<DuiLib::COptionUI *>(control(L"AttendanceOp"))->Selected(true);
        duitest::layout(*window_);
        ASSERT_TRUE(shown(L"AttendancePage") && !shown(L"DisucssPage"));
    };
    DuiLib::CControlUI *edit = control(L"SearchEdit");

    // The button shows the search page: its tab in place of the member tab.
    memberPage();
    edit->SetText(L"al");
    ASSERT_TRUE(duitest::click(window_->GetHWND(), window_->paintManager(), "SearchBtn"));
    ASSERT_EQ(window_->searchResults().size(), 1u);
    EXPECT_TRUE(shown(L"SearchOp") && chosen(L"SearchOp"));
    EXPECT_FALSE(shown(L"AttendanceOp"));
    EXPECT_TRUE(shown(L"SearchList") && !shown(L"RoomList"));
    // Its end shows the member page.
    duitest::layout(*window_);
    ASSERT_TRUE(duitest::click(window_->GetHWND(), window_->paintManager(), "QuitSearchBtn"));
    EXPECT_TRUE(shown(L"AttendanceOp") && chosen(L"AttendanceOp"));
    EXPECT_FALSE(shown(L"SearchOp"));
    EXPECT_TRUE(shown(L"RoomList") && !shown(L"SearchList"));

    // The return key swaps the lists and the tabs.
    memberPage();
    edit->SetText(L"al");
    // The last argument asks for a synchronous notification, so the handler has run by the time
    // the results are checked.
    window_->paintManager().SendNotify(edit, L"return", 0, 0, false);
    ASSERT_EQ(window_->searchResults().size(), 1u);
    EXPECT_TRUE(shown(L"SearchList") && shown(L"SearchOp"));
    EXPECT_FALSE(shown(L"RoomList") || shown(L"AttendanceOp"));
    // Emptying the box shows the member page.
    edit->SetText(L"");
    // An emptied box ends the search just as the quit button does: results gone, member tab
    // selected, member list back.
    window_->paintManager().SendNotify(edit, L"textchanged", 0, 0, false);
    EXPECT_TRUE(window_->searchResults().empty());
    EXPECT_TRUE(shown(L"AttendanceOp") && chosen(L"AttendanceOp"));
    EXPECT_FALSE(shown(L"SearchOp"));
    EXPECT_TRUE(shown(L"RoomList"));
}

TEST_F(CMainWndTest, OnlyABareLabelInTheCaptionDragsTheFrame)
{
    const HWND hwnd = window_->GetHWND();
    // Takes the middle of the control. Its position is in client coordinates, while WM_NCHITTEST
    // carries screen coordinates, hence the conversion.
    auto hit = [&](const wchar_t *name) {
        const RECT r = control(name)->GetPos();
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(hwnd, &p);
        return send(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    };
    EXPECT_EQ(hit(L"ClassNameLabel"), HTCAPTION);
    EXPECT_EQ(hit(L"TimeCountLabel"), HTCAPTION);
    // The button and the combo lie in the caption too, but must get the mouse themselves;
    // HTCAPTION here would turn a click on them into dragging the window.
    EXPECT_EQ(hit(L"minbtn"), HTCLIENT);
    EXPECT_EQ(hit(L"OptionCombo"), HTCLIENT);
    EXPECT_EQ(hit(L"RoomList"), HTCLIENT) << "below the caption";
}

TEST_F(CMainWndTest, TheSizeBoxResizesFromItsEdgesInward)
{
    const HWND hwnd = window_->GetHWND();
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const RECT box = window_->paintManager().GetSizeBox();
    // The right and bottom bands are one pixel narrower than the box says, so a value of 1 would
    // leave them empty and the cases below could not hold.
    ASSERT_GT(box.right, 1);
    ASSERT_GT(box.bottom, 1);
    auto hit = [&](int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(hwnd, &p);
        return send(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    };
    const int right = client.right, bottom = client.bottom, midY = bottom / 2;
    // The left and top bands take the box's width; the right and bottom ones start past it.
    const struct { int x, y; LRESULT hit; } cases[] = {
        {int(box.left) - 1, midY, HTLEFT},           {int(box.left), midY, HTCLIENT},
        {right - int(box.right), midY, HTCLIENT},    {right - int(box.right) + 1, midY, HTRIGHT},
        {200, bottom - int(box.bottom), HTCLIENT},   {200, bottom - int(box.bottom) + 1, HTBOTTOM},
        {200, int(box.top) - 1, HTTOP},              {0, 0, HTTOPLEFT},
        {right - 1, 0, HTTOPRIGHT},                  {0, bottom - 1, HTBOTTOMLEFT},
        {right - 1, bottom - 1, HTBOTTOMRIGHT},      {right - int(box.right), bottom - 1, HTBOTTOM},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hit(c.x, c.y), c.hit) << c.x << "," << c.y;

    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(::IsZoomed(hwnd));
    ::GetClientRect(hwnd, &client);
    // This point gave HTLEFT before maximising, when the window still had its borders.
    EXPECT_EQ(hit(0, client.bottom / 2), HTCLIENT) << "a maximised window has no borders";
}

TEST_F(CMainWndTest, ExtensionsOutsideTheRuleChangeNothing)
{
    // The countdown travels as a heap number that the window frees, while an extension carries the
    // new time directly in lParam and the sender in wParam.
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(300)));
    ASSERT_EQ(window_->classTime(), 300u);
    // Refused in turn: zero, one second more than a day, the time already set, and a shorter time.
    // An extension has to be longer than what is left.
    for (LPARAM t : {LPARAM(0), LPARAM(86401), LPARAM(300), LPARAM(200)})
        send(WM_USER_EXTEND_TIME, 0, t);
    EXPECT_EQ(window_->classTime(), 300u);
    // Only the server, a teacher or an assistant changes the class time.
    send(WM_USER_EXTEND_TIME, 7777, 400);
    EXPECT_EQ(window_->classTime(), 300u);
    EXPECT_TRUE(newLog().contains(QStringLiteral("from sender 7777 dropped")));
    // The log gives the added time in minutes, rounded up: 330 - 300 = 30 seconds counts as 1, 60
    // seconds as 1, and 61 seconds as 2.
    const struct { std::uint32_t to; const char *minutes; } cases[] = {{330, "1"}, {360, "1"}, {361, "2"}};
    for (const auto &c : cases) {
        // Back to 300 for each case, because the extension before it changed the time and both the
        // log line and the rounding start from the old value.
        send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(300)));
        send(WM_USER_EXTEND_TIME, 0, LPARAM(c.to));
        EXPECT_EQ(window_->classTime(), c.to);
        EXPECT_TRUE(newLog().contains(QStringLiteral("old left time =300 sec, addtime = %1 mins").arg(c.minutes)));
    }
}

TEST_F(CMainWndTest, TheCountDownBlinksInTheLastTenMinutesAndEndsTheClassAtZero)
{
    DuiLib::CControlUI *label = control(L"TimeCountLabel");
    ASSERT_NE(label, nullptr);
    // One tick takes 601 to 600, shown as 00:10:00, the first value that blinks. The next tick
    // gives 599 and the other background colour.
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(601)));
    send(WM_TIMER, CMainWnd::CountdownTimer, 0);
    EXPECT_EQ(label->GetText(), DuiLib::CDuiString(L"剩余时间 00:10:00"));
    EXPECT_EQ(label->GetBkColor(), 0xFFE55858u);
    send(WM_TIMER, CMainWnd::CountdownTimer, 0);
    EXPECT_EQ(label->GetText(), DuiLib::CDuiString(L"剩余时间 00:09:59"));
    EXPECT_EQ(label->GetBkColor(), 0xFF3B4652u);

    // A tick at zero must not count below it: the unsigned time would wrap to a huge value. It
    // ends the class instead and shows the cover.
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
    send(WM_TIMER, CMainWnd::CountdownTimer, 0);
    EXPECT_EQ(label->GetText(), DuiLib::CDuiString(L"剩余时间 00:00:00"));
    EXPECT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    EXPECT_TRUE(window_->leaving());
    EXPECT_TRUE(control(L"CoverClassEnd")->IsVisible());
    EXPECT_TRUE(control(L"classoverTip")->IsVisible());
    // Offline after the class is over: ignored.
    send(WM_USER_DISCONNECTED, 0, 0);
    EXPECT_FALSE(window_->flags() & CMainWnd::OfflineFlag);
}

TEST_F(CMainWndTest, ALinkLostAgainWhileOfflineKeepsTheRejoinGoingWithoutASecondOfflineLine)
{
    // The window's timers fire only when the test moves this clock.
    win32::ManualTickClock clock;
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 2, 0, 1800));
    ASSERT_TRUE(window_->flags() & CMainWnd::JoinedFlag);

    send(WM_USER_DISCONNECTED, 0, 0);
    ASSERT_TRUE(window_->flags() & CMainWnd::OfflineFlag);
    // As after a rejoin that linked: no retry is pending while its join is on the way.
    ASSERT_TRUE(::KillTimer(window_->GetHWND(), CMainWnd::RejoinTimer));
    // That link is lost before the answer.
    send(WM_USER_DISCONNECTED, 0, 0);
    // KillTimer succeeds only for a timer that exists. As the timer was removed above, success
    // here proves that the second loss set it again.
    EXPECT_TRUE(::KillTimer(window_->GetHWND(), CMainWnd::RejoinTimer)) << "the rejoin tries again";
    EXPECT_EQ(newLog().count("Error : offline from regserver. Reconnecting..."), 1) << "once while offline";
}

TEST_F(CMainWndTest, TheClassEndOutrunsATipStillDueAndAJoinResultOnItsWay)
{
    win32::ManualTickClock clock;
    const HWND hwnd = window_->GetHWND();
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 1, 0, 1800));
    ASSERT_TRUE(window_->flags() & CMainWnd::JoinedFlag);
    // The start-class tip of a teacher who came before the class, not yet due.
    ::SetTimer(hwnd, CMainWnd::FollowUpTimer, 100, nullptr);
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
    send(WM_TIMER, CMainWnd::CountdownTimer, 0);
    ASSERT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    // A failing KillTimer means that the timer is already gone, so the end of the class must have
    // stopped it.
    EXPECT_FALSE(::KillTimer(hwnd, CMainWnd::FollowUpTimer)) << "the tip would open over the class-end cover";

    // A reconnection's join reply posted before the client stopped, then a refusal.
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 2, 0, 1800));
    // A join reply normally starts work that these timers drive. After the end of the class, none
    // of them may be running.
    for (UINT_PTR id : {CMainWnd::CountdownTimer, CMainWnd::KeepAliveTimer, CMainWnd::MemberQueryTimer,
                        CMainWnd::NotationQueryTimer, CMainWnd::FileQueryTimer})
        EXPECT_FALSE(::KillTimer(hwnd, id)) << id;
    // The late reply was built with 1800, yet the time has to stay at zero.
    EXPECT_EQ(window_->classTime(), 0u);
    EXPECT_FALSE(newLog().contains(QStringLiteral("Reconnection reg_server successfully!")));
    bool boxShown = false;
    // Should a box open after all, it is noted and closed at once, so that the test fails on the
    // flag and does not hang in a modal loop.
    duitest::answerNextModal([&](DuiLib::CWindowWnd *w) {
        boxShown = true;
        if (auto *box = dynamic_cast<DuiLib::WindowImplBase *>(w))
            duitest::click(w->GetHWND(), box->paintManager(), QStringLiteral("closebtn"));
    });
    send(WM_USER_JOINROOM_RESULT, 0, LPARAM(-5));
    // No box is expected, so the hook would still be waiting here. It refers to the local boxShown
    // and must be gone before this test returns.
    DuiLib::CWindowWnd::SetModalHook(nullptr);
    EXPECT_FALSE(boxShown) << "a refusal after the end would close the program over the cover";
}

TEST_F(CMainWndTest, TheMemberListAfterAReconnectionDropsWhoLeftWhileTheWindowWasAway)
{
    win32::ManualTickClock clock;
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 2, 0, 1800));
    listMembers({member(2001, 1, L"ann"), member(2002, 1, L"bob")});
    ASSERT_TRUE(window_->members().find(2001));

    send(WM_USER_DISCONNECTED, 0, 0);
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 2, 0, 1800));
    // Within one connection a reply that leaves out a member does not remove him, as the chat ban
    // test below relies on. The first reply after a reconnection does: 2001 is missing from it and
    // goes, while 1001 is missing too and stays.
    listMembers({member(2002, 1, L"bob")});
    EXPECT_FALSE(window_->members().find(2001)) << "ann left while the window was offline";
    EXPECT_TRUE(window_->members().find(2002));
    EXPECT_TRUE(window_->members().find(1001)) << "the own user stays";
    EXPECT_TRUE(newLog().contains(QStringLiteral("offline : UserId(2001)")));
}

TEST_F(CMainWndTest, ASpeakerWhoLeavesFreesTheSpeakerLimitForTheStageManagersOnly)
{
    DuiLib::CControlUI *combo = control(L"MaxSpeakerNumCombo");
    ASSERT_NE(combo, nullptr);
    // Roles 3, 128 and 5 get the combo back when the speaker leaves. Role 4 does not, although it
    // is listed above the teacher, so rank alone does not decide.
    const struct { int role; bool enabled; } cases[] = {{3, true}, {128, true}, {5, true}, {1, false}, {4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        CGlobalContext::instance()->setUserRole(c.role);
        listMembers({member(30, 2, L"speaker")});
        ASSERT_EQ(window_->speakers().count(), 1u);
        // Disabled by hand first, so that an enabled combo afterwards can only come from the
        // speaker's departure.
        combo->SetEnabled(false);
        auto *left = new PresenceRecord();
        left->user = member(30, 2, L"speaker");
        send(WM_USER_PRESENCE, 806, LPARAM(left));
        EXPECT_TRUE(window_->speakers().empty());
        EXPECT_EQ(combo->IsEnabled(), c.enabled);
    }
}

TEST_F(CMainWndTest, TheSignUpListAddsTheAbsentUsersOnceAndFillsThePollMembers)
{
    int asked = 0;
    // The reply mixes a user who is already present, two absent ones in reverse order, and an
    // entry whose accountId is not a number. That entry has index 2 counted from zero, the number
    // the log line names, and must not stop the entry after it from being read.
    web_.route("/ajax/live/studentList", [&](const qortest::TestHttpServer::Request &) {
        ++asked;
        return qortest::LegacyWebServer::json(
            R"({"success":true,"result":{"list":[{"accountId":20,"username":"u20","screenName":"present"},)"
            R"({"accountId":31,"username":"u31","screenName":"zoe"},{"accountId":"x"},)"
            R"({"accountId":30,"username":"u30","screenName":"amy"}]}})");
    });
    CGlobalContext::instance()->roomInfo().classId = 6001;
    listMembers({member(20, 1, L"present")});
    send(WM_TIMER, CMainWnd::SignUpTimer, 0);

    ASSERT_TRUE(window_->members().signUpLoaded());
    std::vector<std::uint32_t> absent;
    for (const UserInfo &u : window_->members().absent())
        absent.push_back(u.userId);
    EXPECT_EQ(absent, (std::vector<std::uint32_t>{30, 31})) << "the present user is not absent too";
    duitest::settle();
    // Two present, the own user and 20, out of four in all once the absent 30 and 31 are added.
    // The poll members are the same four.
    EXPECT_EQ(control(L"AttendanceOp")->GetText(), DuiLib::CDuiString(L"成员(2/4)"));
    EXPECT_EQ(CGlobalContext::instance()->pollMembers().size(), 4u);
    EXPECT_TRUE(newLog().contains("Error : Request for  SignUp users, Get Json list item(2) failed"));
    // The list is already loaded, so this tick must not send another request.
    send(WM_TIMER, CMainWnd::SignUpTimer, 0);
    EXPECT_EQ(asked, 1) << "loaded once";
}

TEST_F(CMainWndTest, AnUnreadableSignUpReplyIsLoggedAndAskedAgainOnTheNextTick)
{
    struct Case {
        const char *body;
        const char *logged;
    };
    const Case cases[] = {
        {"<html>busy</html>", "Error : Request for sign up numbers, but the http body is not JSON."},
        {R"({"success":false})", "Error : Request for  sign up numbers, return false jason value"},
        {R"({"success":true})", "Error : Request for SignUp users, parse Json item 'result' failed"},
        {R"({"success":true,"result":{}})", "Error : Request for SignUp users, parse Json item 'list' failed"},
    };
    // The route reads this variable by reference, so each case changes what the server answers
    // without a new route.
    QByteArray body;
    int asked = 0;
    web_.route("/ajax/live/studentList", [&](const qortest::TestHttpServer::Request &) {
        ++asked;
        return qortest::LegacyWebServer::json(body);
    });
    listMembers({member(20, 1, L"present")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        body = c.body;
        const int before = asked;
        // Marks where the log ends now, so that the message is looked for only in what this case
        // adds.
        const int logFrom = newLog().size();
        send(WM_TIMER, CMainWnd::SignUpTimer, 0);
        EXPECT_EQ(asked, before + 1);
        // The list must stay marked as not loaded; this is what lets the tick of the next case ask
        // again.
        EXPECT_FALSE(window_->members().signUpLoaded());
        EXPECT_TRUE(window_->members().absent().empty());
        EXPECT_TRUE(newLog().mid(logFrom).contains(c.logged)) << newLog().mid(logFrom).toStdString();
    }
}

TEST_F(CMainWndTest, AMembersChatBanMarkOutlivesTheRebuildsOfTheMemberList)
{
    auto *list = static_cast<CTQRoomListUI *>(control(L"RoomList"));
    ASSERT_NE(list, nullptr);
    auto chatBan = [&](std::uint32_t userId, bool ban) {
        auto *r = new MemberRightRecord();
        r->userId = userId;
        r->value = ban ? 0x7FFF : 0;
        send(WM_USER_MEMBER_RIGHT, 0, LPARAM(r));
    };
    // True needs both a row in the list control and the flag on that row, so it checks what the
    // list shows and not the window's own member data.
    auto banned = [&](std::uint32_t userId) {
        UserInfo row;
        return list->findUser(userId, &row) && (row.flags & 0x80);
    };
    auto came = [&](const UserInfo &user) {
        auto *record = new PresenceRecord();
        record->user = user;
        send(WM_USER_PRESENCE, 805, LPARAM(record));
    };
    listMembers({member(20, 1, L"bob"), member(21, 1, L"carol")});
    chatBan(20, true);
    ASSERT_TRUE(banned(20));
    came(member(22, 1, L"dave"));
    EXPECT_TRUE(banned(20)) << "a newcomer's rebuild";
    // The reply names erin alone. Bob's row has to survive it with the mark, which the reply does
    // not carry.
    listMembers({member(23, 1, L"erin")});
    EXPECT_TRUE(banned(20)) << "a member list reply's rebuild";
    EXPECT_FALSE(banned(21));
    chatBan(20, false);
    came(member(24, 1, L"fay"));
    EXPECT_FALSE(banned(20)) << "an allowed member stays allowed";
    // The server's own record of a member who comes back is taken as it stands.
    auto *left = new PresenceRecord();
    left->user = member(21, 1, L"carol");
    send(WM_USER_PRESENCE, 806, LPARAM(left));
    UserInfo back = member(21, 1, L"carol");
    // Carol was never banned in this test, so the mark found afterwards can only come from this
    // record.
    back.flags = 0x80;
    came(back);
    EXPECT_TRUE(banned(21));
}

TEST_F(CMainWndTest, AReconnectionSendsTheMediaRoomFlagAgainOnlyForAManagerWhoseFlagTheServerLost)
{
    win32::ManualTickClock clock;
    // The first join happens here, so every join reply in the loop is handled as a reconnection.
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(1, 1, 0, 1800));
    ASSERT_TRUE(window_->flags() & CMainWnd::JoinedFlag);
    CGlobalContext *context = CGlobalContext::instance();
    const struct
    {
        int role;
        std::uint16_t before, reply;
        bool sent;
    } cases[] = {
        {3, 0x0005, 0x0001, true},
        {128, 0x0004, 0x0000, true},
        {5, 0x0004, 0x0000, true},
        {1, 0x0004, 0x0000, false},
        {3, 0x0000, 0x0000, false},
        {3, 0x0004, 0x0004, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        SCOPED_TRACE(c.before);
        context->setActFlags(c.before);
        // Moves the start of newLog() forward, so that the checks for present and absent lines see
        // this case alone.
        logStart_ = mainwndtest::logText().size();
        ::SetTimer(window_->GetHWND(), CMainWnd::RelinkTimer, 5000, nullptr);
        send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(c.role, 1, c.reply, 1800));
        // The flag is back in the context even though the send fails here; without a resend the
        // reply's flags are taken as they are.
        EXPECT_EQ(context->actFlags(), c.sent ? std::uint32_t(c.reply | 0x0004) : std::uint32_t(c.reply));
        // No link is up here, so the send fails and says so with the room and the user.
        EXPECT_EQ(newLog().contains(QString::asprintf("Error : Send create av room state failed when re-login, rid=%u, uid=%u",
                                                      context->roomInfo().roomId, context->userId())),
                  c.sent)
            << newLog().toStdString();
        EXPECT_TRUE(newLog().contains("Infor : Reconnection reg_server successfully!"));
        EXPECT_FALSE(newLog().contains("Infor : JoinRoomResult, roomstate")) << "no first join again";
        EXPECT_FALSE(::KillTimer(window_->GetHWND(), CMainWnd::RelinkTimer)) << "the reconnection ends the relink";
    }
}
