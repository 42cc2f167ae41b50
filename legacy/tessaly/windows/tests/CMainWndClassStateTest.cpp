// The classic window's class boxes against the scripted classroom server: the teacher's and the
// assistant's class begin and end, the request for the floor (also in the teacher's window), and
// the request for more time.
#include "MainWndTestSupport.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "controls/CTQDocTabUI.h"
#include "controls/CTabWnd.h"

#include "media/TRTCCloudCore.h"
#include "media/engine/MediaEngine.h"

#include "duilib/UICommonControls.h"

#include <algorithm>
#include <string>

using namespace tessaly;
using namespace mainwndtest;

namespace {

class CMainWndClassStateTest : public CMainWndStageTest
{
protected:
    DuiLib::COptionUI *box(const wchar_t *name) { return find<DuiLib::COptionUI>(name); }
    // Begins the class with the box as `role`, puts a member on the stage and ends it again: the
    // room record goes with each, the live state with the begin, the speaker back to role 1.
    void beginAndEnd(int role, const wchar_t *name, std::uint32_t running, const char *beginLine)
    {
        join(1001, role, 4, 1);
        const int rooms = sent(811).size();
        box(name)->SetVisible(true);
        box(name)->Selected(true);
        EXPECT_EQ(CGlobalContext::instance()->roomState(), running);
        ASSERT_TRUE(waitFor([&] { return sent(811).size() == rooms + 1 && sent(828).size() >= 1; }))
            << "the room record, then the live state";
        EXPECT_TRUE(newLog().contains(beginLine)) << newLog().toStdString();
        EXPECT_TRUE(newLog().contains("Info : mute local video state = 0"));

        roleChange(Invented, 2);
        ASSERT_TRUE(waitFor([&] {
            const UserInfo *u = window_->members().find(Invented);
            return u && u->role == 2;
        }));
        box(name)->Selected(false);
        EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
        ASSERT_TRUE(waitFor([&] { return sent(811).size() == rooms + 2; }));
        ASSERT_TRUE(waitFor([&] { return sentRoles(Invented) == std::vector<int>{1}; }));
        EXPECT_TRUE(newLog().contains("info : class over"));
    }

    // Ticked, the box asks for the floor (130) and unticked gives it back (1); without a
    // microphone it says so (text 115), goes back and sends nothing.
    void askForTheFloor(DuiLib::COptionUI *apply)
    {
        ASSERT_NE(apply, nullptr);
        apply->Selected(true);
        ASSERT_TRUE(waitFor([&] { return sentRoles(self_) == std::vector<int>{130}; }));
        apply->Selected(false);
        ASSERT_TRUE(waitFor([&] { return sentRoles(self_) == (std::vector<int>{130, 1}); }));

        LanguageFile language({{110, QStringLiteral("提示")}, {115, QStringLiteral("没有麦克风")}});
        removeDevices(mediaengine::DeviceKind::Microphone, TRTCCloudCore::instance()->micDevices());
        int boxes = 0;
        duitest::answerNextModal([&](DuiLib::CWindowWnd *w) {
            ++boxes;
            w->Close(IDOK);
        });
        apply->Selected(true);
        ASSERT_TRUE(waitFor([&] { return boxes == 1; })) << "the message box";
        EXPECT_FALSE(apply->IsSelected());
        EXPECT_EQ(sentRoles(self_).size(), 2u);
    }
};

TEST_F(CMainWndClassStateTest, TeacherBeginsAndEndsTheClass)
{
    beginAndEnd(3, L"ClassStateCheck", 2, "Infor : class begin---wb(live--");
}

TEST_F(CMainWndClassStateTest, AssistantBeginsAndEndsHisClass)
{
    beginAndEnd(5, L"AssistantStateCheck", 5, "Infor : assistant class begin---wb(live--");
}

TEST_F(CMainWndClassStateTest, StudentAsksForTheFloorOnlyWithHisDevices)
{
    join(1002, 1, 2, 1);
    askForTheFloor(box(L"ApplySpeakCheck"));
}

// The classic student's box is offered while a class runs: hidden before it, shown when the
// teacher's class begins (and to one entering a running class), hidden again at its end.
TEST_F(CMainWndClassStateTest, TheClassicStudentIsOfferedTheFloorWhileTheClassRuns)
{
    const auto roomState = [&](int state) {
        auto *r = new RoomStateRecord();
        r->roomState = std::uint8_t(state);
        r->actFlags = std::uint16_t(CGlobalContext::instance()->actFlags());
        ::SendMessageW(window_->GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
    };
    join(1002, 1, 1, 1);
    ASSERT_TRUE(waitFor([&] { return window_->flags() & MainWndBase::MediaResultSeen; }));
    auto *apply = box(L"ApplySpeakCheck");
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->IsVisible()) << "no class runs yet";
    roomState(2);
    EXPECT_TRUE(apply->IsVisible()) << "the teacher's class began";
    askForTheFloor(apply);
    roomState(4);
    EXPECT_FALSE(apply->IsVisible()) << "the class is over";
}

TEST_F(CMainWndClassStateTest, AStudentEnteringARunningClassIsOfferedTheFloor)
{
    join(1002, 1, 2, 1);
    ASSERT_TRUE(waitFor([&] { return window_->flags() & MainWndBase::MediaResultSeen; }));
    ASSERT_NE(box(L"ApplySpeakCheck"), nullptr);
    EXPECT_TRUE(box(L"ApplySpeakCheck")->IsVisible());
}

TEST_F(CMainWndClassStateTest, ExtendTimeBoxOpensTheRequestAboveItAndAGrantClosesIt)
{
    join(1001, 128, 2, 1);
    auto *extend = box(L"ExtendTimeCheck");
    ASSERT_NE(extend, nullptr);
    extend->Selected(true);
    const HWND request = window_->extendTimeWindow();
    ASSERT_TRUE(request);
    RECT r{};
    ::GetWindowRect(request, &r);
    POINT top{extend->GetPos().left, extend->GetPos().top};
    ::ClientToScreen(window_->GetHWND(), &top);
    EXPECT_EQ(r.left, top.x);
    EXPECT_EQ(r.bottom, top.y - 1);
    extend->Selected(false);
    EXPECT_FALSE(window_->extendTimeWindow());

    // Granted more time: the request closes and the box is held.
    extend->Selected(true);
    ASSERT_TRUE(window_->extendTimeWindow());
    ::SendMessageW(window_->GetHWND(), WM_USER_EXTEND_TIME, 0, 3600);
    EXPECT_FALSE(window_->extendTimeWindow());
    EXPECT_FALSE(extend->IsEnabled());
}

} // namespace

// The teacher's publish window for a user whose own role is no longer a teacher's.
TEST_F(CMainWndClassStateTest, TheTeachersWindowOffersTheFloorWithTheRoomState)
{
    script({{"action", "join"}, {"role", 1}, {"roomState", 2}});
    CTeacherPublicModeMainWnd teacher;
    ASSERT_TRUE(startAs(teacher, 1002, 2, QStringLiteral("&publishMode=1")));
    self_ = 1002;
    ASSERT_TRUE(waitFor([&] { return teacher.flags() & MainWndBase::MediaResultSeen; }));
    auto *apply = dynamic_cast<DuiLib::COptionUI *>(teacher.paintManager().FindControl(L"ApplySpeakCheck"));
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->IsVisible()) << "a student of a publish-mode class enters without it";
    const auto roomState = [&](int state) {
        auto *r = new RoomStateRecord();
        r->roomState = std::uint8_t(state);
        r->actFlags = std::uint16_t(CGlobalContext::instance()->actFlags());
        ::SendMessageW(teacher.GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
    };
    roomState(5);
    EXPECT_TRUE(apply->IsVisible()) << "the assistant's class offers the floor";
    askForTheFloor(apply);
    roomState(4);
    EXPECT_FALSE(apply->IsVisible()) << "the class is over";
    teacher.Close();
    duitest::settle();
}

namespace {

// The teacher's window run by the user the server grants `role`, in `roomState`, and the room
// state changes the server reports to it.
class TeacherWindowRoomStateTest : public CMainWndClassStateTest
{
protected:
    void TearDown() override
    {
        if (teacher_.GetHWND())
            teacher_.Close();
        duitest::settle();
        CMainWndClassStateTest::TearDown();
    }
    void enter(int role, int roomState, const QString &more = QString(), int members = 0)
    {
        script({{"action", "join"}, {"role", role}, {"roomState", roomState}});
        script({{"action", "members"}, {"extra", members}});
        ASSERT_TRUE(startAs(teacher_, 1003, 1, more));
        self_ = 1003;
        ASSERT_TRUE(waitFor([&] { return teacher_.flags() & MainWndBase::MediaResultSeen; }));
        CTabWnd *tabs = teacher_.tabWindow();
        ASSERT_NE(tabs, nullptr);
        if (tabs->tabCount() == 0)
            tabs->addWhiteboardTab(1, true);
        ASSERT_GT(tabs->tabCount(), 0);
    }
    void roomState(int state, int flags = -1)
    {
        auto *r = new RoomStateRecord();
        r->roomState = std::uint8_t(state);
        r->actFlags = std::uint16_t(flags < 0 ? int(CGlobalContext::instance()->actFlags()) : flags);
        ::SendMessageW(teacher_.GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
    }
    DuiLib::CControlUI *own(const wchar_t *name) { return teacher_.paintManager().FindControl(name); }
    bool tabsEnabled() { return teacher_.tabWindow()->tabAt(0)->IsEnabled(); }
    bool optionComboShown()
    {
        CLiveAVWnd *live = teacher_.presenterWindow();
        DuiLib::CControlUI *combo = live ? live->paintManager().FindControl(L"VideoOptionCombo") : nullptr;
        return combo && combo->IsVisible();
    }
    // Helping in the other's class: documents, but neither camera nor share, no tabs and no video
    // options. After it (`restored`): camera, tabs and video options back, the share until a class runs.
    void expectControls(bool restored)
    {
        EXPECT_TRUE(own(L"UploadFileBtn")->IsEnabled());
        EXPECT_EQ(own(L"VideoCheck")->IsEnabled(), restored);
        EXPECT_FALSE(own(L"ScreenShareCheck")->IsEnabled());
        EXPECT_EQ(tabsEnabled(), restored);
        EXPECT_EQ(optionComboShown(), restored);
    }

    CTeacherPublicModeMainWnd teacher_;
};

TEST_F(TeacherWindowRoomStateTest, TheAssistantHelpsInTheTeachersClassAndGetsHisControlsBackAtItsEnd)
{
    enter(5, 4);
    EXPECT_TRUE(own(L"AssistantStateCheck")->IsVisible());
    EXPECT_TRUE(tabsEnabled());

    roomState(2);
    EXPECT_FALSE(own(L"AssistantStateCheck")->IsVisible());
    EXPECT_TRUE(own(L"AssistantSpeakCheck")->IsVisible());
    expectControls(false);

    roomState(4);
    EXPECT_TRUE(own(L"AssistantStateCheck")->IsVisible());
    EXPECT_FALSE(own(L"AssistantSpeakCheck")->IsVisible());
    EXPECT_FALSE(dynamic_cast<DuiLib::COptionUI *>(own(L"AssistantStateCheck"))->IsSelected());
    expectControls(true);
}

TEST_F(TeacherWindowRoomStateTest, TheTeacherHelpsInTheAssistantsClassAndGetsHisControlsBackAtItsEnd)
{
    LanguageFile language({{409, QStringLiteral("助教上课中")}});
    enter(3, 4);
    roomState(5);
    expectControls(false);
    EXPECT_EQ(QString::fromWCharArray(own(L"ClassStateLb")->GetText().GetData()), QStringLiteral("助教上课中"));

    roomState(4);
    expectControls(true);
    EXPECT_TRUE(own(L"ClassStateLb")->GetText().IsEmpty());
}

TEST_F(TeacherWindowRoomStateTest, TheTeacherBeginningHisClassAfterTheAssistantsHasTheTabsAndVideoOptions)
{
    enter(3, 4);
    roomState(5);
    expectControls(false);
    auto *begin = dynamic_cast<DuiLib::COptionUI *>(own(L"ClassStateCheck"));
    ASSERT_NE(begin, nullptr);
    begin->Selected(true);
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 2u);
    EXPECT_TRUE(own(L"VideoCheck")->IsEnabled());
    EXPECT_TRUE(own(L"ScreenShareCheck")->IsEnabled());
    EXPECT_TRUE(tabsEnabled());
    EXPECT_TRUE(optionComboShown());
}

TEST_F(TeacherWindowRoomStateTest, ASpeakersShareTakesTheDocumentAreaUntilHisSpeechEnds)
{
    enter(3, 2, QString(), 2);
    ASSERT_TRUE(waitFor([&] { return teacher_.members().present().size() == 3; }));
    const HWND tabs = teacher_.tabWindow()->GetHWND();
    ASSERT_TRUE(win32::IsWindowVisible(tabs));
    const auto roleOf = [&](std::uint32_t user) {
        const UserInfo *u = teacher_.members().find(user);
        return u ? int(u->role) : -1;
    };
    for (const int role : {131, 133}) {
        roleChange(Invented, role);
        ASSERT_TRUE(waitFor([&] { return roleOf(Invented) == role; }));
    }
    EXPECT_EQ(teacher_.shareViewUser(), Invented);
    EXPECT_FALSE(win32::IsWindowVisible(tabs));

    // Another speaker's share replaces it.
    for (const int role : {131, 133}) {
        roleChange(Invented + 1, role);
        ASSERT_TRUE(waitFor([&] { return roleOf(Invented + 1) == role; }));
    }
    EXPECT_EQ(teacher_.shareViewUser(), Invented + 1);

    roleChange(Invented + 1, 1);
    ASSERT_TRUE(waitFor([&] { return roleOf(Invented + 1) == 1; }));
    EXPECT_EQ(teacher_.shareViewUser(), 0u);
    EXPECT_TRUE(win32::IsWindowVisible(tabs)) << "the documents are back";
}

TEST_F(TeacherWindowRoomStateTest, TheMarqueeFollowsTheRoomsBitWithOrWithoutANewState)
{
    enter(3, 4);
    auto *marquee = dynamic_cast<DuiLib::COptionUI *>(own(L"MarqueeCheck"));
    ASSERT_NE(marquee, nullptr);
    EXPECT_FALSE(marquee->IsSelected()) << "the room entered without the bit";
    roomState(4, 0xFFFF);
    EXPECT_TRUE(marquee->IsSelected());
    roomState(5, 0xFFF7);
    EXPECT_FALSE(marquee->IsSelected());
    EXPECT_EQ(CGlobalContext::instance()->actFlags(), 0xFFF7u);
}

// The marquee box's own handler sends the room record back while the new state is applied: the
// record must carry that state, or the room would fall back to the one it left.
TEST_F(TeacherWindowRoomStateTest, TheRoomRecordSentWhileANewStateIsAppliedCarriesThatState)
{
    enter(3, 4);
    const int before = sent(811).size();
    roomState(5, 0xFFFF);
    ASSERT_TRUE(waitFor([&] { return sent(811).size() > before; }));
    const QByteArray room = QByteArray::fromHex(sent(811).last().toObject().value("payload").toString().toLatin1());
    ASSERT_GE(room.size(), 35);
    EXPECT_EQ(std::uint8_t(room[22]), 5);
    EXPECT_EQ(std::uint8_t(room[33]) & 0x08, 0x08);
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 5u);
    EXPECT_EQ(CGlobalContext::instance()->actFlags(), 0xFFFFu);
}

// The window is the teacher's, the role the room's: a student here can neither begin the class
// nor record it.
TEST_F(TeacherWindowRoomStateTest, AStudentEnteringTheTeachersWindowGetsNoClassControls)
{
    enter(1, 4);
    EXPECT_FALSE(own(L"ClassStateCheck")->IsVisible());
    EXPECT_FALSE(own(L"HorLayoutRecord")->IsVisible());
}

TEST_F(TeacherWindowRoomStateTest, TheClassOverTakesThePublishedDocumentsOffTheCdn)
{
    enter(3, 2, QStringLiteral("&publishMode=1"));
    ASSERT_TRUE(waitFor([] { return journalHas("startPublishing"); })) << "the running class goes on the CDN";
    TRTCTEST::clearJournal();
    roomState(4);
    EXPECT_TRUE(journalHas("stopScreenCapture"));
    EXPECT_TRUE(journalHas("stopPublishing"));
}

TEST_F(TeacherWindowRoomStateTest, AStudentSeesTheDocumentsWhileAClassRuns)
{
    enter(1, 4);
    const HWND tabs = teacher_.tabWindow()->GetHWND();
    for (const int state : {2, 4, 5, 4}) {
        SCOPED_TRACE(state);
        roomState(state);
        EXPECT_EQ(win32::IsWindowVisible(tabs) != 0, state != 4);
        EXPECT_EQ(own(L"ApplySpeakCheck")->IsVisible(), state != 4);
    }
}

} // namespace
