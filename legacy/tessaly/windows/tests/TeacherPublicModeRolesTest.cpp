// The teacher's publish window against the scripted classroom server, as its own user's role
// changes: a speaker's own screen share from the floor to its end, a member's share shown at the
// class end, the assistant's live document at the teacher's class begin, the own user made the
// teacher and handing the role over, and a member made presenter from the member menu.
#include "MainWndTestSupport.h"
#include "windows/CTeacherPublicModeMainWnd.h"
#include "windows/LiveState.h"

#include "controls/CTQDocTabUI.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CTabWnd.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "duilib/WinImplBase.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace tessaly;
using namespace mainwndtest;

namespace {

class TeacherPublicModeRolesTest : public CMainWndStageTest
{
protected:
    void TearDown() override
    {
        if (teacher_.GetHWND())
            teacher_.Close();
        duitest::settle();
        CMainWndStageTest::TearDown();
    }
    // The window of user 1003 whom the server grants `role` in `roomState`, with `members` others;
    // the members list him with the role of his command line's `roleType` (1 teacher, 4 student).
    void enter(int role, int roomState, int members = 0, int roleType = 1)
    {
        script({{"action", "join"}, {"role", role}, {"roomState", roomState}});
        script({{"action", "members"}, {"extra", members}});
        ASSERT_TRUE(startAs(teacher_, 1003, roleType, QStringLiteral("&publishMode=1")));
        self_ = 1003;
        ASSERT_TRUE(waitFor([&] {
            return (teacher_.flags() & MainWndBase::MediaResultSeen)
                   && teacher_.members().present().size() == size_t(members + 1);
        }));
        CTabWnd *tabs = teacher_.tabWindow();
        ASSERT_NE(tabs, nullptr);
        if (tabs->tabCount() == 0)
            tabs->addWhiteboardTab(1, true);
    }
    // The member's role as the server relays it, once the window lists it.
    void relayRole(std::uint32_t user, int role)
    {
        roleChange(user, role);
        ASSERT_TRUE(waitFor([&] {
            const UserInfo *u = teacher_.members().find(user);
            return u && u->role == role;
        })) << user << " as " << role;
    }
    // Granted the floor, he answers the speak chooser with its share button; the server relays his
    // new role 133 back, and the share picker that brings up is answered by `pick`.
    void chooseToShare(std::function<bool(const QString &)> pick)
    {
        bool chose = false;
        duitest::answerNextModal([&, pick](DuiLib::CWindowWnd *w) {
            auto *chooser = dynamic_cast<DuiLib::WindowImplBase *>(w);
            ASSERT_NE(chooser, nullptr);
            duitest::layout(*w);
            answerSharePicker(pick);
            chose = duitest::click(w->GetHWND(), chooser->paintManager(), QStringLiteral("ScreenShareBtn"));
        });
        roleChange(self_, 131);
        ASSERT_TRUE(waitFor([&] { return chose; })) << "the speak chooser";
        ASSERT_TRUE(waitFor([&] {
            const UserInfo *u = teacher_.members().find(self_);
            return u && u->role != 131;
        })) << "his choice relayed";
    }
    DuiLib::CControlUI *own(const wchar_t *name) { return teacher_.paintManager().FindControl(name); }
    DuiLib::COptionUI *option(const wchar_t *name) { return dynamic_cast<DuiLib::COptionUI *>(own(name)); }
    QString lastSent(int type)
    {
        const QJsonArray all = sent(type);
        return all.isEmpty() ? QString() : all.last().toObject().value("payload").toString();
    }
    void beginsAndSpeaks(const wchar_t *box)
    {
        ASSERT_TRUE(teacher_.flags() & MainWndBase::InMediaRoom);
        ASSERT_FALSE(teacher_.micOpen());
        TRTCTEST::clearJournal();
        option(box)->Selected(true);
        EXPECT_TRUE(teacher_.micOpen());
        EXPECT_TRUE(option(L"MicCheck")->IsSelected());
        const auto calls = TRTCTEST::journal();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string &c) { return c.rfind("startLocalAudio", 0) == 0; }),
                  1);
    }
    bool sharing() const { return teacher_.liveState()[livestate::Flags] & livestate::ShareLive; }
    int ownRole() const { return CGlobalContext::instance()->userRole(); }

    CTeacherPublicModeMainWnd teacher_;
};

TEST_F(TeacherPublicModeRolesTest, ASpeakersOwnShareStartsWithHisRoleAndEndsWithHisSpeech)
{
    LanguageFile language({{110, QStringLiteral("提示")}});
    enter(1, 2);
    // Made a sharing speaker, he picks a window; it goes out on his stream, not as the room's share.
    TRTCTEST::clearJournal();
    chooseToShare([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    ASSERT_TRUE(waitFor([&] { return sharing(); })) << newLog().toStdString();
    EXPECT_TRUE(journalHas("startScreenCapture 0 2")) << "on his sub stream, where the others look for it";
    EXPECT_TRUE(teacher_.compactMode());
    EXPECT_EQ(teacher_.sharedSpeakerId(), self_);
    EXPECT_EQ(ownRole(), 133);
    EXPECT_TRUE(sent(823).isEmpty()) << "a speaker's share is no room share";
    EXPECT_TRUE(sent(822).isEmpty()) << "nor does it move the room's camera";

    // His role 133 once more (a room that tells him twice): no second picker, the share goes on.
    bool pickedAgain = false;
    closeNextModal(pickedAgain);
    TRTCTEST::clearJournal();
    roleChange(self_, 133);
    ASSERT_TRUE(waitFor([&] { return newLog().contains("impossible- role = 133, old role = 133"); }));
    duitest::settle();
    EXPECT_FALSE(pickedAgain);
    DuiLib::CWindowWnd::SetModalHook(nullptr);
    EXPECT_FALSE(journalHas("ScreenCapture")) << "the capture is neither stopped nor started again";
    EXPECT_TRUE(sharing());
    EXPECT_TRUE(teacher_.compactMode());
    EXPECT_EQ(ownRole(), 133);
    EXPECT_EQ(sentRoles(self_), std::vector<int>{133});

    // The teacher ends his speech: the capture stops and the floor is not given back twice.
    TRTCTEST::clearJournal();
    relayRole(self_, 1);
    EXPECT_FALSE(sharing());
    EXPECT_TRUE(journalHas("stopScreenCapture"));
    EXPECT_FALSE(teacher_.compactMode());
    EXPECT_EQ(teacher_.sharedSpeakerId(), 0u);
    EXPECT_EQ(ownRole(), 1);
    duitest::settle();
    EXPECT_EQ(sentRoles(self_), std::vector<int>{133});
}

TEST_F(TeacherPublicModeRolesTest, ASpeakerWhoCancelsThePickerGivesTheFloorBackOnce)
{
    LanguageFile language({{110, QStringLiteral("提示")}});
    enter(1, 2);
    auto *apply = option(L"ApplySpeakCheck");
    ASSERT_NE(apply, nullptr);
    apply->SetEnabled(false);

    chooseToShare(nullptr);
    ASSERT_TRUE(waitFor([&] { return sentRoles(self_) == (std::vector<int>{133, 1}); })) << newLog().toStdString();
    EXPECT_FALSE(apply->IsSelected());
    EXPECT_TRUE(apply->IsEnabled());
    EXPECT_FALSE(sharing());
    duitest::settle();
    EXPECT_EQ(sentRoles(self_), (std::vector<int>{133, 1}));
}

TEST_F(TeacherPublicModeRolesTest, TheClassEndGivesTheDocumentAreaBackFromAMembersShare)
{
    enter(3, 2, 1);
    ASSERT_TRUE(option(L"ClassStateCheck")->IsSelected()) << "entered into his running class";
    const HWND tabs = teacher_.tabWindow()->GetHWND();
    relayRole(Invented, 131);
    relayRole(Invented, 133);
    ASSERT_EQ(teacher_.shareViewUser(), Invented);
    ASSERT_FALSE(win32::IsWindowVisible(tabs));

    option(L"ClassStateCheck")->Selected(false);
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
    EXPECT_EQ(teacher_.shareViewUser(), 0u);
    EXPECT_TRUE(win32::IsWindowVisible(tabs)) << "the documents are back before his speech is ended";
    EXPECT_TRUE(teacher_.tabWindow()->tabAt(0)->IsEnabled());
}

TEST_F(TeacherPublicModeRolesTest, TheTeachersClassAfterTheAssistantsShowsTheLiveDocumentsTools)
{
    enter(3, 4);
    auto *state = new RoomStateRecord();
    state->roomState = 5;
    state->actFlags = std::uint16_t(CGlobalContext::instance()->actFlags());
    ::SendMessageW(teacher_.GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(state));
    // The assistant's class shows a document.
    auto *live = new LivingStateRecord();
    live->bytes[livestate::Document] = 1;
    live->bytes[livestate::DocumentByte] = 0x41;
    ::SendMessageW(teacher_.GetHWND(), WM_USER_LIVING_STATE, 0, LPARAM(live));
    DuiLib::CControlUI *bar = teacher_.tabWindow()->paintManager().FindControl(L"PptToolBar");
    ASSERT_NE(bar, nullptr);
    teacher_.tabWindow()->setPptToolBarVisible(false);

    option(L"ClassStateCheck")->Selected(true);
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 2u);
    EXPECT_TRUE(bar->IsVisible());
}

TEST_F(TeacherPublicModeRolesTest, MadeTheTeacherHeGetsTheClassControlsAndTheReminderToBegin)
{
    LanguageFile language({{44, QStringLiteral("你已成为主讲人:")}});
    enter(1, 4, 0, 4);
    own(L"ClassStateCheck")->SetVisible(false);
    own(L"HorLayoutRecord")->SetVisible(false);
    own(L"ApplySpeakCheck")->SetVisible(true);
    // His promotion's notice (1) shows its box, also from a language file that does not word it.
    bool noticed = false;
    closeNextModal(noticed);

    relayRole(self_, 3);
    EXPECT_EQ(ownRole(), 3);
    EXPECT_TRUE(own(L"ClassStateCheck")->IsVisible());
    EXPECT_TRUE(own(L"HorLayoutRecord")->IsVisible());
    EXPECT_FALSE(own(L"ApplySpeakCheck")->IsVisible());
    auto *output = dynamic_cast<DuiLib::CRichEditUI *>(own(L"OutputEdit"));
    ASSERT_TRUE(output && output->editor());
    EXPECT_TRUE(output->editor()->toPlainText().contains(QStringLiteral("你已成为主讲人:")));
    EXPECT_TRUE(waitFor([&] { return teacher_.startClassTip() != 0; })) << "reminded to begin the class";
    EXPECT_TRUE(noticed) << "the promotion's notice";
    DuiLib::CWindowWnd::SetModalHook(nullptr);
}

TEST_F(TeacherPublicModeRolesTest, HandingTheTeacherRoleOverTakesHisCameraOffAndEndsTheClassForHim)
{
    enter(3, 2);
    option(L"VideoCheck")->Selected(true);
    ASSERT_TRUE(waitFor([&] { return livestate::isLive(teacher_.liveState()[livestate::CameraByte]); }));
    const int rooms = sent(811).size();

    relayRole(self_, 1);
    EXPECT_EQ(ownRole(), 1);
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
    EXPECT_FALSE(livestate::isLive(teacher_.liveState()[livestate::CameraByte]));
    EXPECT_FALSE(option(L"VideoCheck")->IsSelected());
    EXPECT_TRUE(newLog().contains("Info : mute local video state = 1")) << "his media off the air";
    // The class hears his camera off and the room state he left it in.
    ASSERT_TRUE(waitFor([&] { return sent(811).size() == rooms + 1 && !lastSent(822).isEmpty(); }));
    const QByteArray camera = QByteArray::fromHex(lastSent(822).toLatin1());
    ASSERT_EQ(camera.size(), 2);
    EXPECT_LT(std::uint8_t(camera[1]), 0x40);
    const QByteArray room = QByteArray::fromHex(lastSent(811).toLatin1());
    ASSERT_GE(room.size(), 35);
    EXPECT_EQ((std::uint8_t(room[33]) & 0x3), 0x3) << "speech and chat allowed again";
    EXPECT_FALSE(own(L"ClassStateCheck")->IsVisible());
    EXPECT_FALSE(own(L"HorLayoutRecord")->IsVisible());
    EXPECT_FALSE(own(L"ApplySpeakCheck")->IsVisible());
}

// The member menu's "make presenter" in the teacher's window: the member becomes the teacher and
// the one in the chair, the own user, sits with the class again.
TEST_F(TeacherPublicModeRolesTest, TheMemberMenuMakesAMemberThePresenter)
{
    enter(3, 2, 1);
    auto *list = dynamic_cast<CTQRoomListUI *>(own(L"RoomList"));
    ASSERT_NE(list, nullptr);
    auto *presenter = new UserInfo(*teacher_.members().find(Invented));
    presenter->role = 3;
    teacher_.paintManager().SendNotify(list, L"changepresenter", 0, LPARAM(presenter), false);
    ASSERT_TRUE(waitFor([&] { return sentRoles(Invented) == std::vector<int>{3}; }));
    UserInfo chair;
    ASSERT_TRUE(list->findTeacher(chair));
    EXPECT_EQ(chair.userId, self_);
    EXPECT_EQ(sentRoles(self_), std::vector<int>{isPinnedRole(chair.role) ? 129 : 1});
}

// A plain role for the own user while his request for the floor is still open (the box ticked):
// the box is unticked and the request given back with role 1, once.
TEST_F(TeacherPublicModeRolesTest, APlainRoleForHimWithdrawsHisOpenRequestForTheFloor)
{
    enter(1, 2);
    auto *apply = option(L"ApplySpeakCheck");
    ASSERT_NE(apply, nullptr);
    apply->Selected(true, false);

    relayRole(self_, 129);
    ASSERT_TRUE(waitFor([&] { return !sentRoles(self_).empty(); })) << newLog().toStdString();
    EXPECT_FALSE(apply->IsSelected());
    duitest::settle();
    EXPECT_EQ(sentRoles(self_), std::vector<int>{1});
}

// An assistant in the teacher's class speaks through "AssistantSpeakCheck": ticked, his
// microphone opens; unticked, it closes.
TEST_F(TeacherPublicModeRolesTest, TheAssistantSpeaksInTheTeachersClassThroughHisSpeakBox)
{
    enter(5, 2, 0, 8);
    auto *speak = option(L"AssistantSpeakCheck");
    ASSERT_NE(speak, nullptr);
    ASSERT_TRUE(speak->IsVisible());
    ASSERT_FALSE(teacher_.micOpen());
    speak->Selected(true);
    EXPECT_TRUE(teacher_.micOpen());
    speak->Selected(false);
    EXPECT_FALSE(teacher_.micOpen());
}

// Speakers who leave the class: the last one takes the student monitor with him, and a sharer
// his share off the document area.
TEST_F(TeacherPublicModeRolesTest, SpeakersWhoLeaveTakeTheMonitorAndTheirShareWithThem)
{
    enter(3, 2, 2);
    const HWND tabs = teacher_.tabWindow()->GetHWND();
    DuiLib::CControlUI *monitor = own(L"MonitorWndContainer");
    ASSERT_NE(monitor, nullptr);
    relayRole(Invented, 131);
    relayRole(Invented, 2);
    relayRole(Invented + 1, 131);
    relayRole(Invented + 1, 133);
    ASSERT_EQ(teacher_.shareViewUser(), Invented + 1);
    teacher_.paintManager().SendNotify(own(L"ShowStudentMonitorBtn"), L"click");
    ASSERT_TRUE(monitor->IsVisible());
    const auto leaves = [&](std::uint32_t user) {
        auto *record = new PresenceRecord();
        record->user = *teacher_.members().find(user);
        const std::uint32_t room = CGlobalContext::instance()->roomId();
        std::memcpy(record->roomBlock.data(), &room, sizeof room);
        ::SendMessageW(teacher_.GetHWND(), WM_USER_PRESENCE, 806, LPARAM(record));
    };

    leaves(Invented + 1);
    EXPECT_EQ(teacher_.shareViewUser(), 0u);
    EXPECT_EQ(teacher_.sharedSpeakerId(), 0u);
    EXPECT_TRUE(win32::IsWindowVisible(tabs)) << "the documents are back";
    EXPECT_TRUE(monitor->IsVisible()) << "one speaker is still on stage";
    leaves(Invented);
    EXPECT_TRUE(teacher_.speakers().empty());
    EXPECT_FALSE(monitor->IsVisible());
}

// Speeches that end by a plain role: the monitor stays while a speaker is on stage and goes with
// the last one; the maximum speaker combo is held as long as anyone speaks.
TEST_F(TeacherPublicModeRolesTest, TheMonitorAndTheSpeakerComboFollowTheSpeechesThatEnd)
{
    enter(3, 2, 2);
    DuiLib::CControlUI *monitor = own(L"MonitorWndContainer");
    DuiLib::CControlUI *combo = own(L"MaxSpeakerNumCombo");
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(combo, nullptr);
    relayRole(Invented, 131);
    relayRole(Invented, 2);
    relayRole(Invented + 1, 131);
    relayRole(Invented + 1, 132);
    teacher_.paintManager().SendNotify(own(L"ShowStudentMonitorBtn"), L"click");
    ASSERT_TRUE(monitor->IsVisible());
    EXPECT_FALSE(combo->IsEnabled());

    relayRole(Invented + 1, 1);
    EXPECT_TRUE(monitor->IsVisible()) << "one speaker is still on stage";
    EXPECT_FALSE(combo->IsEnabled());
    relayRole(Invented, 1);
    EXPECT_TRUE(teacher_.speakers().empty());
    EXPECT_FALSE(monitor->IsVisible());
    EXPECT_TRUE(combo->IsEnabled());
}

// A floor taken without being given is logged with the device he joined from (the first state
// byte), not with his online byte; he still goes on stage.
TEST_F(TeacherPublicModeRolesTest, AnUngrantedSpeechIsLoggedWithTheMembersDevice)
{
    enter(3, 2, 1);
    roleChange(Invented, 2, Invented, 5);
    ASSERT_TRUE(waitFor([&] { return teacher_.speakers().contains(Invented); })) << newLog().toStdString();
    EXPECT_TRUE(newLog().contains("Error :  impossible- role = 2, old role = 1, devtype = 5"))
        << newLog().toStdString();
}

// Given the floor from his member row, a member is on the stage and the monitor is shown at once,
// before the server relays his role; his new role goes to the server.
// Role changes come without names: the request line, the search row and the stage name the
// member as listed.
TEST_F(TeacherPublicModeRolesTest, ANamelessRoleChangeKeepsTheListedNameInTheChatTheRowsAndOnStage)
{
    LanguageFile language({{358, QStringLiteral("XXX asks to speak")}});
    enter(3, 2, 1);
    const UserInfo member = *teacher_.members().find(Invented);
    const CString name = member.screenName.IsEmpty() ? member.userName : member.screenName;
    ASSERT_FALSE(name.IsEmpty());
    auto *search = dynamic_cast<CTQRoomListUI *>(own(L"SearchList"));
    ASSERT_NE(search, nullptr);
    search->addUser(member);

    relayRole(Invented, 130);
    auto *output = dynamic_cast<DuiLib::CRichEditUI *>(own(L"OutputEdit"));
    ASSERT_TRUE(output && output->editor());
    EXPECT_TRUE(output->editor()->toPlainText().contains(name.toQString() + QStringLiteral(" asks to speak")));
    UserInfo row;
    ASSERT_TRUE(search->findUser(Invented, &row));
    EXPECT_EQ(row.role, 130);
    EXPECT_EQ(row.userName.toQString(), member.userName.toQString());

    relayRole(Invented, 131);
    relayRole(Invented, 132);
    const std::optional<UserInfo> speaker = teacher_.speakers().find(Invented);
    ASSERT_TRUE(speaker.has_value());
    EXPECT_EQ(speaker->userName.toQString(), member.userName.toQString());
    EXPECT_EQ(speaker->screenName.toQString(), member.screenName.toQString());
}

TEST_F(TeacherPublicModeRolesTest, GivingTheFloorShowsTheMonitorAndSendsTheRole)
{
    enter(3, 2, 1);
    DuiLib::CControlUI *monitor = own(L"MonitorWndContainer");
    ASSERT_NE(monitor, nullptr);
    ASSERT_FALSE(monitor->IsVisible());
    const int before = sent(810).size();
    UserInfo member = *teacher_.members().find(Invented);
    member.role = 131;
    teacher_.paintManager().SendNotify(own(L"RoomList"), L"micstatechanged", 0, LPARAM(new UserInfo(member)));
    EXPECT_TRUE(teacher_.speakers().contains(Invented));
    EXPECT_TRUE(monitor->IsVisible());
    EXPECT_TRUE(waitFor([&] { return sent(810).size() == before + 1; }));
}

// A member list that names a speaker puts him on the stage with the student monitor.
TEST_F(TeacherPublicModeRolesTest, AMemberListWithASpeakerShowsHimOnTheMonitor)
{
    enter(3, 2);
    DuiLib::CControlUI *monitor = own(L"MonitorWndContainer");
    ASSERT_NE(monitor, nullptr);
    ASSERT_FALSE(monitor->IsVisible());
    ::SendMessageW(teacher_.GetHWND(), WM_USER_MEMBER_LIST, 1,
                   LPARAM(new std::vector<UserInfo>{*teacher_.members().find(self_), person(Invented + 7, 2, L"speaker")}));
    EXPECT_TRUE(teacher_.speakers().contains(Invented + 7));
    EXPECT_TRUE(monitor->IsVisible());
}

// A granted extension leaves the teacher's open request showing that it was granted.
TEST_F(TeacherPublicModeRolesTest, AGrantedExtensionIsShownOnTheOpenRequest)
{
    enter(128, 2);
    auto *extend = option(L"ExtendTimeCheck");
    ASSERT_NE(extend, nullptr);
    extend->Selected(true);
    const HWND request = teacher_.extendTimeWindow();
    ASSERT_TRUE(request);
    ::SendMessageW(teacher_.GetHWND(), WM_USER_EXTEND_TIME, 0, 86400);
    EXPECT_EQ(teacher_.extendTimeWindow(), request) << "still open, on its granted page";
    EXPECT_FALSE(extend->IsEnabled());
}

// Whoever begins his class in the media room speaks from its start: the box ticked, the
// microphone opened once.
TEST_F(TeacherPublicModeRolesTest, BeginningHisClassOpensTheTeachersMicrophone)
{
    enter(3, 4);
    beginsAndSpeaks(L"ClassStateCheck");
}

TEST_F(TeacherPublicModeRolesTest, BeginningHisClassOpensTheAssistantsMicrophoneAndEndingItClosesIt)
{
    enter(5, 4, 0, 8);
    beginsAndSpeaks(L"AssistantStateCheck");
    TRTCTEST::clearJournal();
    option(L"AssistantStateCheck")->Selected(false);
    EXPECT_FALSE(teacher_.micOpen());
    EXPECT_TRUE(journalHas("stopLocalAudio"));
}

// Entering the media room while his own class runs begins it again, as the teacher's entry does.
TEST_F(TeacherPublicModeRolesTest, TheAssistantEnteringHisRunningClassBeginsItAgain)
{
    enter(5, 5, 0, 8);
    ASSERT_TRUE(waitFor([&] { return option(L"AssistantStateCheck")->IsSelected(); }));
    EXPECT_TRUE(waitFor([&] { return !sent(811).isEmpty(); })) << "the room record re-sent";
    EXPECT_TRUE(teacher_.micOpen());
    EXPECT_EQ(int(CGlobalContext::instance()->roomState()), 5);
}

} // namespace
