// The classic window's stage against the scripted classroom server: applications answered, the
// floor taken by the answer mode, a full stage, the camera check, a second sharer, and which sub
// streams may fill the share view. Role changes reach the window as the server relays them.
#include "MainWndTestSupport.h"

#include "controls/CTQMenuComboUI.h"
#include "controls/CTabWnd.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CVideoCoverWnd.h"
#include "media/TRTCCloudCore.h"
#include "media/engine/MediaEngine.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/WinImplBase.h"

#include <QRegularExpression>

#include <string>

using namespace tessaly;
using namespace mainwndtest;

namespace {

class CMainWndSpeakersTest : public CMainWndStageTest
{
protected:
    // Joins as the user with the role the server grants, in room state 2, with invented members.
    void join(std::uint32_t userId, int role, int members) { CMainWndStageTest::join(userId, role, 2, members); }
    // How the own user answers the floor: 0 ask, 1 sound, 2 video.
    void answerMode(int index)
    {
        LanguageFile language({{901, QStringLiteral("最多%d人")}});
        static_cast<CTQMenuComboUI *>(find<DuiLib::CControlUI>(L"AutoAnswerCombo"))->SelectItem(index, true);
        ASSERT_EQ(window_->speakMode(), index);
    }
    int memberRole(std::uint32_t userId) const
    {
        const UserInfo *u = window_->members().find(userId);
        return u ? u->role : -1;
    }
    std::vector<std::uint32_t> stage() const
    {
        std::vector<std::uint32_t> ids;
        for (const UserInfo &u : window_->speakers().list())
            ids.push_back(u.userId);
        return ids;
    }
    // Answer mode "ask": the chooser comes up and the student picks his screen; given role 133,
    // the share picker comes up and he shares a window (a screen would bring the drawing
    // program, which only the share test uses). asked_ and picked_ tell that each was answered;
    // they are members, as the answers run after this returns.
    void shareAWindowWhenAsked()
    {
        duitest::answerNextModal([this](DuiLib::CWindowWnd *box) {
            auto *chooser = dynamic_cast<DuiLib::WindowImplBase *>(box);
            ASSERT_NE(chooser, nullptr);
            mainwndtest::answerSharePicker(
                [this](const QString &name) { return picked_ = !name.startsWith(QStringLiteral("显示器-")); });
            asked_ = duitest::click(box->GetHWND(), chooser->paintManager(), QStringLiteral("ScreenShareBtn"));
        });
    }

    bool asked_ = false;
    bool picked_ = false;
};

} // namespace

TEST_F(CMainWndSpeakersTest, TeacherAnswersApplicationsAndAFullStageEndsItsOldestSpeaker)
{
    join(1001, 3, 6);
    // Without automatic allowing an application is a chat line.
    roleChange(Invented + 0, 130, Invented + 0);
    ASSERT_TRUE(waitFor([&] { return memberRole(Invented + 0) == 130; }));
    EXPECT_TRUE(newLog().contains(QStringLiteral("Infor : system line: 成员0"))) << newLog().toStdString();
    EXPECT_TRUE(sentRoles(Invented + 0).empty());

    // Another student cannot put one on the stage.
    roleChange(Invented + 0, 132, Invented + 1);
    ASSERT_TRUE(waitFor([&] { return newLog().contains("Warning : message 2093 from sender 900001 dropped"); }));
    EXPECT_EQ(memberRole(Invented + 0), 130);
    EXPECT_TRUE(window_->speakers().empty());

    find<DuiLib::CCheckBoxUI>(L"AutoAiiowSpeakCheck")->SetCheck(true);
    // Six students apply and speak with video; the floor is given at once, the stage keeps five.
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t id = Invented + i;
        roleChange(id, 130, id);
        ASSERT_TRUE(waitFor([&] { return memberRole(id) == 131; })) << "student " << i << " granted";
        roleChange(id, 132, id);
        ASSERT_TRUE(waitFor([&] { return memberRole(id) == 132; }));
    }
    EXPECT_EQ(sentRoles(Invented + 1), (std::vector<int>{131}));
    ASSERT_TRUE(waitFor([&] { return memberRole(Invented + 0) == 1; })) << "the oldest speaker sent back";
    EXPECT_EQ(sentRoles(Invented + 0), (std::vector<int>{131, 1}));
    EXPECT_EQ(stage(), (std::vector<std::uint32_t>{Invented + 1, Invented + 2, Invented + 3, Invented + 4, Invented + 5}));

    // The monitor shows one tile per speaker in stage order; the limit combo waits for an empty stage.
    ASSERT_NE(window_->studentMonitor(), nullptr);
    ASSERT_EQ(window_->studentMonitor()->tiles().size(), 5u);
    EXPECT_EQ(window_->studentMonitor()->tiles()[0].user.userId, Invented + 1);
    EXPECT_TRUE(window_->studentMonitor()->visible());
    EXPECT_FALSE(find<DuiLib::CControlUI>(L"MaxSpeakerNumCombo")->IsEnabled());

    // The floating window enlarges one speaker; hiding the monitor keeps his remote view.
    ::SendMessageW(window_->GetHWND(), 2065, 1, LPARAM(Invented + 2));
    ::SendMessageW(window_->GetHWND(), 2065, 1, LPARAM(Invented + 3));
    ::SendMessageW(window_->GetHWND(), 2066, 0, LPARAM(Invented + 2));
    EXPECT_EQ(window_->floatVideoUser(), Invented + 2);
    ::SendMessageW(window_->GetHWND(), 2066, 0, LPARAM(4242)); // not a speaker
    EXPECT_EQ(window_->floatVideoUser(), Invented + 2);
    const auto coverState = [this](int index) {
        CLiveAVWnd *tile = window_->studentMonitor()->window()->windowAt(index);
        CVideoCoverWnd *cover = tile ? tile->coverWnd() : nullptr;
        return cover ? int(cover->state()) : -1;
    };
    // The tile shows its video (cover state 0) while it plays.
    window_->studentMonitor()->window()->windowAt(2)->setCoverState(0);
    ASSERT_EQ(coverState(2), 0);
    window_->paintManager().SendNotify(find<DuiLib::CControlUI>(L"HideStudentMonitorBtn"), L"click");
    EXPECT_FALSE(window_->studentMonitor()->visible());
    EXPECT_TRUE(window_->studentMonitor()->tiles()[1].remoteView) << "the enlarged speaker keeps playing";
    EXPECT_FALSE(window_->studentMonitor()->tiles()[2].remoteView);
    // The stopped tile shows its idle cover (video closed) rather than the picture of a stopped video.
    ASSERT_TRUE(waitFor([&] { return coverState(2) == 16; }));

    // Ending every speech empties the stage, hides the monitor and frees the combo.
    for (std::uint32_t i = 1; i < 6; ++i)
        roleChange(Invented + i, 1, 1001);
    ASSERT_TRUE(waitFor([&] { return window_->speakers().empty(); }));
    EXPECT_EQ(window_->floatVideoUser(), 0u) << "the enlarged speaker left the stage";
    EXPECT_TRUE(window_->studentMonitor()->tiles().empty());
    EXPECT_TRUE(find<DuiLib::CControlUI>(L"MaxSpeakerNumCombo")->IsEnabled());
}

TEST_F(CMainWndSpeakersTest, AHostWhoOpensHisMicrophoneWithoutOneIsToldSo)
{
    join(1003, 129, 1);
    removeDevices(mediaengine::DeviceKind::Microphone, TRTCCloudCore::instance()->micDevices());
    int boxes = 0;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ++boxes;
        box->Close(IDOK);
    });
    auto *host = find<DuiLib::COptionUI>(L"HostSpeakCheck");
    ASSERT_NE(host, nullptr);
    host->Selected(true);
    ASSERT_TRUE(waitFor([&] { return boxes == 1; })) << "the notice's box";
    EXPECT_TRUE(newLog().contains("Infor : notice 17")) << newLog().toStdString();
    EXPECT_FALSE(window_->micOn());
}

TEST_F(CMainWndSpeakersTest, StudentTakesTheFloorByHisAnswerModeAndWithoutCameraGivesItBack)
{
    join(1002, 1, 1);
    answerMode(2); // video
    // The microphone box is ticked already and no microphone is there: notice 17.
    auto *bar = find<DuiLib::CControlUI>(L"LecstudentFunctionBar");
    static_cast<DuiLib::COptionUI *>(window_->paintManager().FindSubControlByName(bar, L"MicCheck"))->Selected(true, false);
    removeDevices(mediaengine::DeviceKind::Microphone, TRTCCloudCore::instance()->micDevices());
    int boxes = 0;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ++boxes;
        box->Close(IDOK);
    });
    roleChange(1002, 131, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 132; })) << newLog().toStdString();
    ASSERT_TRUE(waitFor([&] { return boxes == 1; })) << "the notice's box";
    EXPECT_EQ(sentRoles(1002), (std::vector<int>{132}));
    EXPECT_TRUE(find<DuiLib::COptionUI>(L"ApplySpeakCheck")->IsSelected());
    EXPECT_EQ(stage(), (std::vector<std::uint32_t>{1002}));
    EXPECT_TRUE(newLog().contains("Infor : notice 17"));

    // Video to sound only and back keep his place on the stage.
    roleChange(1002, 2, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 2; }));
    EXPECT_EQ(window_->speakers().find(1002)->role, 2);

    // The teacher ends the speech: off the stage, the box unticked.
    roleChange(1002, 1, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 1; }));
    EXPECT_FALSE(window_->compactMode()) << "his own share ended";
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_TRUE(window_->speakers().empty());
    EXPECT_FALSE(find<DuiLib::COptionUI>(L"ApplySpeakCheck")->IsSelected());

    // Choosing video without a camera sends role 1 and notice 19.
    removeDevices(mediaengine::DeviceKind::Camera, TRTCCloudCore::instance()->cameraDevices());
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ++boxes;
        box->Close(IDOK);
    });
    ::SendMessageW(window_->GetHWND(), 2029, 4, LPARAM(1002));
    ASSERT_TRUE(waitFor([&] { return sentRoles(1002).size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return boxes == 2; })) << "the notice's box";
    EXPECT_EQ(sentRoles(1002).back(), 1);
    EXPECT_TRUE(newLog().contains("Infor : notice 19"));
    // A choice for somebody who is no member is dropped.
    ::SendMessageW(window_->GetHWND(), 2029, 7, LPARAM(4242));
    EXPECT_TRUE(sentRoles(4242).empty());
}

TEST_F(CMainWndSpeakersTest, AVideoChoiceWithoutCameraIsDeclinedAndFreesTheApplyBoxUnlessSpeakingIsOff)
{
    join(1002, 1, 1);
    removeDevices(mediaengine::DeviceKind::Camera, TRTCCloudCore::instance()->cameraDevices());
    auto *apply = find<DuiLib::COptionUI>(L"ApplySpeakCheck");
    ASSERT_NE(apply, nullptr);
    // The class runs in room state 2 throughout; only the activity flags differ.
    const struct { std::uint32_t flags; bool freed; } cases[] = {{0xFFF7, true}, {0x0003, true}, {0x0002, false}};
    int boxes = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        CGlobalContext::instance()->setActFlags(c.flags);
        apply->SetEnabled(false);
        apply->Selected(true, false);
        const std::size_t before = sentRoles(1002).size();
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            ++boxes;
            box->Close(IDOK);
        });
        ::SendMessageW(window_->GetHWND(), 2029, 4, LPARAM(1002));
        ASSERT_TRUE(waitFor([&] { return sentRoles(1002).size() == before + 1; }));
        EXPECT_EQ(sentRoles(1002).back(), 1);
        EXPECT_EQ(apply->IsEnabled(), c.freed);
        EXPECT_EQ(apply->IsSelected(), !c.freed);
        const int expected = int(&c - cases) + 1;
        ASSERT_TRUE(waitFor([&] { return boxes == expected; })) << "notice 19's box";
    }
}

TEST_F(CMainWndSpeakersTest, ASpeakerWhoClosesTheSharePickerGivesTheFloorBackOnce)
{
    join(1003, 1, 1);
    auto *apply = find<DuiLib::COptionUI>(L"ApplySpeakCheck");
    ASSERT_NE(apply, nullptr);
    apply->SetEnabled(false);
    bool chose = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        auto *chooser = dynamic_cast<DuiLib::WindowImplBase *>(box);
        ASSERT_NE(chooser, nullptr);
        answerSharePicker(nullptr);
        chose = duitest::click(box->GetHWND(), chooser->paintManager(), QStringLiteral("ScreenShareBtn"));
    });
    roleChange(1003, 131, 0);
    ASSERT_TRUE(waitFor([&] { return chose; })) << "the speak chooser";
    ASSERT_TRUE(waitFor([&] { return sentRoles(1003) == (std::vector<int>{133, 1}); })) << newLog().toStdString();
    EXPECT_FALSE(apply->IsSelected());
    EXPECT_TRUE(apply->IsEnabled());
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_FALSE(window_->compactMode());
    duitest::settle();
    EXPECT_EQ(sentRoles(1003), (std::vector<int>{133, 1}));
}

TEST_F(CMainWndSpeakersTest, TheSpeakChooserFollowsASharesStartAndEndAndDeclinesWhenTheCameraTakesTheMainArea)
{
    join(1002, 1, 1);
    bool ran = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        auto *chooser = dynamic_cast<DuiLib::WindowImplBase *>(box);
        ASSERT_NE(chooser, nullptr);
        DuiLib::CControlUI *screen = chooser->paintManager().FindControl(L"ScreenShareBtn");
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->IsEnabled());
        ::SendMessageW(window_->GetHWND(), WM_USER_SCREEN_SHARE, 1001, 1);
        EXPECT_FALSE(screen->IsEnabled()) << "no screen to offer while one is shared";
        ::SendMessageW(window_->GetHWND(), WM_USER_SCREEN_SHARE, 1001, 0);
        EXPECT_TRUE(screen->IsEnabled());
        // The teacher's camera into the main area: the chooser answers as by its close button.
        ::SendMessageW(window_->GetHWND(), WM_USER_LIVE_CAMERA, 0, LPARAM(new LiveCameraRecord{std::uint16_t(1 | 0x41 << 8)}));
        ran = true;
    });
    roleChange(1002, 131, 0);
    ASSERT_TRUE(waitFor([&] { return ran; })) << "the speak chooser";
    ASSERT_TRUE(waitFor([&] { return !sentRoles(1002).empty(); })) << newLog().toStdString();
    EXPECT_EQ(sentRoles(1002), (std::vector<int>{1})) << "declined: back to a plain student";
}

TEST_F(CMainWndSpeakersTest, TheTeachersOwnShareMakesHimTheSharerAndAStudentsShareAfterItKeepsHisRole)
{
    join(1001, 3, 2);
    const HWND hwnd = window_->GetHWND();
    ::SendMessageW(hwnd, 2030, 4, 1);
    EXPECT_EQ(window_->screenSharerId(), 1001u);
    EXPECT_EQ(window_->screenShareMode(), 1);
    ::SendMessageW(hwnd, 2030, 4, 0);
    EXPECT_EQ(window_->screenSharerId(), 0u);
    EXPECT_EQ(window_->screenShareMode(), 0);

    // A student shares after the teacher's own share: that share ends, and it was no floor to give back.
    ::SendMessageW(hwnd, 2030, 4, 1);
    roleChange(Invented + 0, 131, 0);
    roleChange(Invented + 0, 133, 0);
    ASSERT_TRUE(waitFor([&] { return window_->screenSharerId() == Invented + 0; })) << newLog().toStdString();
    EXPECT_EQ(window_->screenShareMode(), 2);
    // The media-file state goes after anything the share's end sent.
    ::SendMessageW(hwnd, 2030, 5, 0);
    ASSERT_TRUE(waitFor([&] { return !sent(839).isEmpty(); }));
    EXPECT_TRUE(sentRoles(1001).empty());
    EXPECT_EQ(CGlobalContext::instance()->userRole(), 3);
}

TEST_F(CMainWndSpeakersTest, AShareEndedByTheOwnDemotionLeavesNoSharerAndAStudentsShareAfterItSendsNoRole)
{
    join(1001, 3, 2);
    ::SendMessageW(window_->GetHWND(), 2030, 4, 1);
    ASSERT_EQ(window_->screenSharerId(), 1001u);

    roleChange(1001, 1, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 1; })) << newLog().toStdString();
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_EQ(window_->screenSharerId(), 0u) << "his share ended with his class run";
    EXPECT_EQ(window_->screenShareMode(), 0);

    roleChange(Invented + 0, 131, 0);
    roleChange(Invented + 0, 133, 0);
    ASSERT_TRUE(waitFor([&] { return window_->screenSharerId() == Invented + 0; })) << newLog().toStdString();
    // A role sent after it arrives after anything the share's start sent.
    ::SendMessageW(window_->GetHWND(), 2029, 3, LPARAM(Invented + 1));
    ASSERT_TRUE(waitFor([&] { return !sentRoles(Invented + 1).empty(); }));
    EXPECT_TRUE(sentRoles(1001).empty()) << "no floor of his to give back";
}

TEST_F(CMainWndSpeakersTest, TheCameraTakingTheMainAreaEndsAStudentsShareAndGivesHimRoleOne)
{
    join(1001, 3, 2);
    roleChange(Invented + 0, 131, 0);
    roleChange(Invented + 0, 133, 0);
    ASSERT_TRUE(waitFor([&] { return window_->screenShareMode() == 2 && window_->shareViewUser() == Invented + 0; }))
        << newLog().toStdString();
    std::vector<int> roles = sentRoles(Invented + 0);

    // Beside the documents the camera leaves the share where it is.
    ::SendMessageW(window_->GetHWND(), WM_USER_LIVE_CAMERA, 0, LPARAM(new LiveCameraRecord{std::uint16_t(1 | 0x42 << 8)}));
    EXPECT_EQ(window_->shareViewUser(), Invented + 0);
    duitest::settle();
    EXPECT_EQ(sentRoles(Invented + 0), roles);

    ::SendMessageW(window_->GetHWND(), WM_USER_LIVE_CAMERA, 0, LPARAM(new LiveCameraRecord{std::uint16_t(1 | 0x41 << 8)}));
    EXPECT_EQ(window_->shareViewUser(), 0u) << "the camera holds the main area";
    roles.push_back(1);
    ASSERT_TRUE(waitFor([&] { return sentRoles(Invented + 0) == roles; })) << newLog().toStdString();
}

TEST_F(CMainWndSpeakersTest, TheRoomEndingTheOwnSharedSpeechEndsTheShareAndSendsNoRoleBack)
{
    join(1003, 1, 2);
    shareAWindowWhenAsked();
    roleChange(1003, 131, 0);
    ASSERT_TRUE(waitFor([&] { return window_->screenSharerId() == 1003 && window_->compactMode(); }))
        << newLog().toStdString();
    ASSERT_TRUE(asked_ && picked_);
    ASSERT_EQ(sentRoles(1003), (std::vector<int>{133}));

    roleChange(1003, 1, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 1; }));
    EXPECT_EQ(window_->screenSharerId(), 0u);
    EXPECT_FALSE(window_->compactMode()) << "his share ended with his speech";
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    // A role sent after the end arrives after anything the end sent.
    ::SendMessageW(window_->GetHWND(), 2029, 5, LPARAM(Invented + 0));
    ASSERT_TRUE(waitFor([&] { return sentRoles(Invented + 0) == std::vector<int>{2}; }));
    EXPECT_EQ(sentRoles(1003), (std::vector<int>{133})) << "the room took his floor already";
}

TEST_F(CMainWndSpeakersTest, ASecondSharerEndsTheFirstAndOnlyTheShownSharerFillsTheShareView)
{
    LanguageFile language({{404, QStringLiteral("屏幕共享中")}});
    join(1003, 1, 2);
    auto statusLabel = [&] {
        DuiLib::CControlUI *bar = find<DuiLib::CControlUI>(L"LecstudentFunctionBar");
        DuiLib::CControlUI *label = bar ? window_->paintManager().FindSubControlByName(bar, L"ClassStateLb") : nullptr;
        return label ? label->GetText().toQString() : QStringLiteral("<none>");
    };
    auto documentsShown = [&] { return window_->tabWindow() && ::IsWindowVisible(window_->tabWindow()->GetHWND()); };
    shareAWindowWhenAsked();
    roleChange(1003, 131, 0);
    ASSERT_TRUE(waitFor([&] { return window_->screenSharerId() == 1003; })) << newLog().toStdString();
    EXPECT_TRUE(asked_);
    EXPECT_EQ(sentRoles(1003), (std::vector<int>{133}));
    EXPECT_EQ(CGlobalContext::instance()->userRole(), 133);
    ASSERT_TRUE(waitFor([&] { return window_->compactMode(); })) << "his own share runs";
    EXPECT_TRUE(picked_);
    EXPECT_TRUE(window_->liveState()[0] & 0x04);
    EXPECT_EQ(window_->drawingProgram().processId(), 0);

    // His role 133 once more (a room that tells him twice): no second picker, the share goes on
    // as it is.
    bool pickedAgain = false;
    closeNextModal(pickedAgain);
    TRTCTEST::clearJournal();
    roleChange(1003, 133, 0);
    ASSERT_TRUE(waitFor([&] { return newLog().contains("impossible- role = 133, old role = 133"); }));
    duitest::settle();
    EXPECT_FALSE(pickedAgain);
    DuiLib::CWindowWnd::SetModalHook(nullptr);
    EXPECT_FALSE(journalHas("ScreenCapture")) << "the capture is neither stopped nor started again";
    EXPECT_TRUE(window_->compactMode());
    EXPECT_TRUE(window_->liveState()[0] & 0x04);
    EXPECT_EQ(sentRoles(1003), (std::vector<int>{133}));

    // Another student is given the floor and shares: the own client gives its floor back.
    roleChange(Invented + 0, 131, 0);
    roleChange(Invented + 0, 133, 0);
    ASSERT_TRUE(waitFor([&] { return window_->screenSharerId() == Invented + 0; }));
    ASSERT_TRUE(waitFor([&] { return sentRoles(1003) == (std::vector<int>{133, 1}); })) << newLog().toStdString();
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 1; }));
    EXPECT_FALSE(window_->compactMode()) << "his own share ended";
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_EQ(statusLabel(), QStringLiteral("屏幕共享中")) << "a member's share is on";

    // 1074: a member who is neither the sharer nor running the class cannot take the share view.
    ::SendMessageW(window_->GetHWND(), WM_USER_TRTC_USER_SUBSTREAM, WPARAM(new std::string("900001")), 1);
    EXPECT_EQ(window_->shareViewUser(), Invented + 0);
    EXPECT_TRUE(newLog().contains("Warning : sub stream of user 900001 is not the shown share, dropped"));
    ::SendMessageW(window_->GetHWND(), WM_USER_TRTC_USER_SUBSTREAM, WPARAM(new std::string("x1")), 1);
    EXPECT_TRUE(newLog().contains("Warning : sub stream of user \"x1\" dropped"));
    ::SendMessageW(window_->GetHWND(), WM_USER_TRTC_USER_SUBSTREAM, WPARAM(new std::string("900000")), 0);
    EXPECT_EQ(window_->shareViewUser(), 0u);
    ::SendMessageW(window_->GetHWND(), WM_USER_TRTC_USER_SUBSTREAM, WPARAM(new std::string("900000")), 1);
    EXPECT_EQ(window_->shareViewUser(), Invented + 0);

    // The whiteboard goes on the air behind the share.
    ::SendMessageW(window_->GetHWND(), WM_USER_LIVE_WB, 0, LPARAM(new LiveWbRecord{1, 0x41}));
    EXPECT_FALSE(documentsShown()) << "the share holds the area";

    // The sharer's speech ends: his view and the sharer go, the whiteboard takes the area back.
    roleChange(Invented + 0, 1, 0);
    ASSERT_TRUE(waitFor([&] { return window_->screenSharerId() == 0; }));
    EXPECT_EQ(window_->shareViewUser(), 0u);
    EXPECT_TRUE(statusLabel().isEmpty());
    EXPECT_TRUE(documentsShown());
}

// A floor taken without being given is logged with the device he joined from (the first state
// byte), not with his online byte; he still goes on stage.
TEST_F(CMainWndSpeakersTest, AnUngrantedSpeechIsLoggedWithTheMembersDevice)
{
    join(1001, 3, 1);
    roleChange(Invented, 132, Invented, 5);
    ASSERT_TRUE(waitFor([&] { return newLog().contains("impossible- role = 132"); })) << newLog().toStdString();
    EXPECT_TRUE(newLog().contains("Error :  impossible- role = 132, old role = 1, devtype = 5"))
        << newLog().toStdString();
    EXPECT_EQ(stage(), (std::vector<std::uint32_t>{Invented}));
}

TEST_F(CMainWndSpeakersTest, AnEnlargedSpeakerWhoTurnsToSoundOnlyLeavesTheFloatingWindowWithATip)
{
    join(1001, 3, 2);
    roleChange(Invented + 0, 131, 0);
    roleChange(Invented + 0, 132, Invented + 0);
    ASSERT_TRUE(waitFor([&] { return window_->speakers().contains(Invented + 0); }));
    ::SendMessageW(window_->GetHWND(), 2066, 0, LPARAM(Invented + 0));
    ASSERT_EQ(window_->floatVideoUser(), Invented + 0);
    ASSERT_NE(window_->floatVideoWindow(), nullptr);
    const HWND floating = window_->floatVideoWindow()->GetHWND();
    ASSERT_TRUE(::IsWindowVisible(floating));

    // Another speaker turning to sound only leaves the enlarged one alone.
    roleChange(Invented + 1, 131, 0);
    roleChange(Invented + 1, 132, Invented + 1);
    roleChange(Invented + 1, 2, Invented + 1);
    ASSERT_TRUE(waitFor([&] { return memberRole(Invented + 1) == 2; }));
    EXPECT_EQ(window_->floatVideoUser(), Invented + 0);
    EXPECT_TRUE(::IsWindowVisible(floating));

    roleChange(Invented + 0, 2, Invented + 0);
    ASSERT_TRUE(waitFor([&] { return memberRole(Invented + 0) == 2; }));
    EXPECT_EQ(window_->floatVideoUser(), 0u);
    EXPECT_FALSE(::IsWindowVisible(floating));
    EXPECT_EQ(window_->speakers().find(Invented + 0)->role, 2) << "still on stage, with sound only";
    EXPECT_TRUE(newLog().contains(QStringLiteral("Infor : capture tip: ") + shownText(364, "student changed to audio")))
        << newLog().toStdString();
}

TEST_F(CMainWndSpeakersTest, AnApplicationFromSomebodyNotYetListedListsHimAndIsAnswered)
{
    join(1001, 3, 1);
    find<DuiLib::CCheckBoxUI>(L"AutoAiiowSpeakCheck")->SetCheck(true);
    const std::uint32_t stranger = 777001;
    ASSERT_EQ(memberRole(stranger), -1);
    roleChange(stranger, 130, stranger);
    ASSERT_TRUE(waitFor([&] { return !sentRoles(stranger).empty(); })) << newLog().toStdString();
    EXPECT_EQ(sentRoles(stranger), (std::vector<int>{131}));
    // The room hands the answer back to this client too; it lands on the one listed record.
    ASSERT_TRUE(waitFor([&] { return memberRole(stranger) == 131; })) << newLog().toStdString();
    EXPECT_EQ(window_->members().present().size(), 3u);
}

TEST_F(CMainWndSpeakersTest, TheOwnUserMadeTeacherIsAnnouncedAndMadeStudentAgainHandsTheClassRunBack)
{
    LanguageFile language({{44, QStringLiteral("现在的老师是")}});
    CMainWndStageTest::join(1004, 1, 2, 1, 4);
    int boxes = 0;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ++boxes;
        box->Close(IDOK);
    });
    ASSERT_EQ(memberRole(1004), 1);
    roleChange(1004, 3, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 3; })) << newLog().toStdString();
    ASSERT_TRUE(waitFor([&] { return boxes == 1; })) << "notice 1's box";
    EXPECT_TRUE(newLog().contains(QRegularExpression(QStringLiteral("Infor : notice 1$"),
                                                     QRegularExpression::MultilineOption)));
    const QString name = window_->members().find(1004)->screenName.toQString();
    EXPECT_TRUE(newLog().contains(QStringLiteral("Infor : system line: ") + shownText(44, "") + name))
        << newLog().toStdString();

    // Back to a student: the class he ran is handed back to the room as state 4.
    const int rooms = sent(811).size();
    roleChange(1004, 1, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 1; }));
    ASSERT_TRUE(waitFor([&] { return sent(811).size() == rooms + 1; }));
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
    EXPECT_EQ(CGlobalContext::instance()->actFlags() & 0x3, 0x3u);

    // Already handed back: a second demotion sends no room state again.
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ++boxes;
        box->Close(IDOK);
    });
    roleChange(1004, 3, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 3; }));
    ASSERT_TRUE(waitFor([&] { return boxes == 2; }));
    roleChange(1004, 1, 0);
    ASSERT_TRUE(waitFor([&] { return CGlobalContext::instance()->userRole() == 1; }));
    // A message sent after it on the same connection: once the room has it, any 811 is there too.
    ::SendMessageW(window_->GetHWND(), 2029, 3, LPARAM(Invented + 0));
    ASSERT_TRUE(waitFor([&] { return !sentRoles(Invented + 0).empty(); }));
    EXPECT_EQ(sent(811).size(), rooms + 1);
}
