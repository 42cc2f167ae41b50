// The classic window's video windows: the presenter's video beside the documents or in the main
// area as the camera record and the video window's buttons place it, the presenter's camera and a
// shared screen played into their windows (read back from the pictures the engine drew there),
// the student monitor's tiles and the floating window.
#include "MainWndTestSupport.h"
#include "VideoTestSupport.h"

#include "controls/CTabWnd.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "media/TRTCCloudCore.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace tessaly;
using namespace mainwndtest;
using videotest::shownIn;

namespace {

constexpr std::uint32_t Teacher = 20;

UserInfo member(std::uint32_t id, int role)
{
    UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    u.screenName = QStringLiteral("S%1").arg(id).toStdWString().c_str();
    u.userName = u.screenName;
    return u;
}

class CMainWndVideoWindowsTest : public MainWndFixture
{
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        TRTCTEST::reset();
        TRTCTEST::clearJournal();
    }
    void TearDown() override
    {
        publishers_.reset();
        if (trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud())
            cloud->exitRoom();
        MainWndFixture::TearDown();
    }
    CWinContainerUI *container(const wchar_t *name)
    {
        DuiLib::CControlUI *c = control(name);
        return c ? static_cast<CWinContainerUI *>(c->GetInterface(L"WinContainer")) : nullptr;
    }
    HWND presenter() { return window_->presenterWindow() ? window_->presenterWindow()->GetHWND() : HWND(0); }
    HWND presenterTarget() { return window_->presenterWindow()->largeVideoWnd()->GetHWND(); }
    static std::string view(HWND window) { return videotest::viewText(window); }
    bool called(const std::string &call)
    {
        const std::vector<std::string> calls = TRTCTEST::journal();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    std::uint8_t cameraByte() const { return window_->liveState()[16]; }
    void liveCamera(std::uint8_t byte)
    {
        send(WM_USER_LIVE_CAMERA, 0, LPARAM(new LiveCameraRecord{std::uint16_t(1 | byte << 8)}));
        duitest::layout(*window_);
    }
    void enterMediaRoom() { ASSERT_TRUE(videotest::enterRoom("1001")); }
    void publish(std::uint32_t userId, bool sub) { publishers_->publish(userId, sub); }
    // A teacher in class with member 30 publishing his camera, whom the server puts on stage with
    // video: the stage and the monitor take him.
    void speakerOnStage()
    {
        join(3, 2);
        send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{member(30, 131)}));
        enterMediaRoom();
        publish(30, false);
        auto *record = new RoleChangeRecord();
        const std::uint32_t room = CGlobalContext::instance()->roomId();
        std::memcpy(record->roomBlock.data(), &room, sizeof room);
        record->user = member(30, 132);
        send(WM_USER_ROLE_CHANGED, 0, LPARAM(record));
        duitest::layout(*window_);
        ASSERT_TRUE(waitFor([&] {
            return window_->studentMonitor() && window_->studentMonitor()->tiles().size() == 1u;
        }));
    }

    std::unique_ptr<videotest::Publishers> publishers_ = std::make_unique<videotest::Publishers>();
};

} // namespace

TEST_F(CMainWndVideoWindowsTest, TheTeachersCameraGoesBesideTheDocumentsIntoTheMainAreaAndOffTheAir)
{
    join(3, 2);
    ASSERT_NE(presenter(), HWND(0));
    EXPECT_EQ(container(L"PresenterVideoWndContainer")->window(), presenter());
    EXPECT_FALSE(::IsWindowVisible(presenter())) << "hidden until the camera goes on the air";

    option(L"VideoCheck")->Selected(true);
    EXPECT_TRUE(called("startLocalPreview " + view(presenterTarget()))) << "the preview plays in the presenter window";
    ASSERT_TRUE(waitFor([&] { return cameraByte() == 0x42; })) << "live beside the documents";
    duitest::layout(*window_);
    EXPECT_TRUE(control(L"PresenterVideoWndContainer")->IsVisible());
    EXPECT_TRUE(::IsWindowVisible(presenter()));
    EXPECT_TRUE(window_->presenterWindow()->isVideoAreaShown());
    const auto item = [&](const wchar_t *name) {
        return window_->presenterWindow()->paintManager().FindControl(name)->IsVisible();
    };
    EXPECT_TRUE(item(L"EmbedVideoWnd")) << "its menu offers the main area";
    EXPECT_FALSE(item(L"DockVideoWnd"));

    // The video window's embed and dock buttons.
    send(2028, 0, 4);
    ASSERT_TRUE(waitFor([&] { return cameraByte() == 0x41; }));
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), presenter());
    EXPECT_EQ(container(L"PresenterVideoWndContainer")->window(), HWND(0));
    EXPECT_FALSE(control(L"PresenterVideoWndContainer")->IsVisible());
    send(2028, 0, 3);
    ASSERT_TRUE(waitFor([&] { return cameraByte() == 0x42; }));
    EXPECT_EQ(container(L"PresenterVideoWndContainer")->window(), presenter());
    ASSERT_NE(window_->tabWindow(), nullptr);
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), window_->tabWindow()->GetHWND()) << "the documents back";

    // Its close button unticks the camera, whose handler ends the preview and closes the video.
    send(2028, 0, 1);
    EXPECT_FALSE(option(L"VideoCheck")->IsSelected());
    EXPECT_TRUE(called("stopLocalPreview"));
    ASSERT_TRUE(waitFor([&] { return cameraByte() == 0x02; })) << "off the air, its place kept";
    EXPECT_FALSE(::IsWindowVisible(presenter()));
    EXPECT_FALSE(control(L"PresenterVideoWndContainer")->IsVisible());
    // Back on the air, the main area is offered again.
    option(L"VideoCheck")->Selected(true);
    ASSERT_TRUE(waitFor([&] { return cameraByte() == 0x42; }));
    EXPECT_TRUE(item(L"EmbedVideoWnd"));
    EXPECT_FALSE(item(L"DockVideoWnd"));
}

TEST_F(CMainWndVideoWindowsTest, WithoutACameraNothingGoesOnTheAir)
{
    join(3, 2);
    std::vector<MediaDeviceInfo> cameras = TRTCCloudCore::instance()->cameraDevices();
    for (const MediaDeviceInfo &c : cameras)
        mediaengine::Control::removeDevice(mediaengine::DeviceKind::Camera, c.id.toQString().toStdString());
    duitest::answerNextModal([](DuiLib::CWindowWnd *w) { w->Close(); });
    option(L"VideoCheck")->Selected(true);
    // A camera put on the air posts its record to the window: a countdown posted after it is
    // handled after it.
    ::PostMessageW(window_->GetHWND(), WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(4321)));
    EXPECT_TRUE(waitFor([&] { return window_->classTime() == 4321u; }));
    for (const MediaDeviceInfo &c : cameras)
        mediaengine::Control::addDevice(mediaengine::DeviceKind::Camera, c.id.toQString().toStdString(),
                                        c.name.toQString().toStdString());
    EXPECT_EQ(cameraByte(), 0) << "no camera record";
    EXPECT_FALSE(::IsWindowVisible(presenter()));
}

TEST_F(CMainWndVideoWindowsTest, AStudentsPresenterWindowFollowsTheLiveCameraAndPlaysThePresentersCamera)
{
    join(1, 2);
    send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{member(Teacher, 3), member(30, 1)}));
    enterMediaRoom();
    publish(Teacher, false);
    publish(30, false);

    liveCamera(0x42);
    EXPECT_EQ(container(L"PresenterVideoWndContainer")->window(), presenter());
    EXPECT_TRUE(control(L"PresenterVideoWndContainer")->IsVisible());
    EXPECT_TRUE(window_->presenterWindow()->isVideoAreaShown());

    // Only the one running the class fills the presenter window; bad and other ids are dropped.
    send(WM_USER_TRTC_USER_VIDEO, WPARAM(new std::string("x20")), 1);
    send(WM_USER_TRTC_USER_VIDEO, WPARAM(new std::string("30")), 1);
    EXPECT_FALSE(called("startRemoteView 30 " + view(presenterTarget())));
    EXPECT_TRUE(newLog().contains("Warning : video of user \"x20\" dropped"));
    send(WM_USER_TRTC_USER_VIDEO, WPARAM(new std::string("20")), 1);
    EXPECT_TRUE(waitFor([&] { return shownIn(presenterTarget()) == "20"; })) << "the teacher's camera plays there";

    liveCamera(0x41);
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), presenter()) << "moved into the main area";
    EXPECT_FALSE(control(L"PresenterVideoWndContainer")->IsVisible());
    liveCamera(0x01);
    EXPECT_FALSE(::IsWindowVisible(presenter())) << "off the air and no speaker shown";
    EXPECT_FALSE(control(L"PresenterVideoWndContainer")->IsVisible());
}

TEST_F(CMainWndVideoWindowsTest, AViewerSeesTheSharedScreenInTheDocumentArea)
{
    join(1, 2);
    send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{member(Teacher, 3)}));
    enterMediaRoom();
    publish(Teacher, true);

    send(WM_USER_SCREEN_SHARE, Teacher, 1);
    duitest::layout(*window_);
    CVideoStreamWnd *share = window_->shareVideoWindow();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->loadingText(), QStringLiteral("最大化窗口刷新视频"));
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), share->GetHWND());
    EXPECT_TRUE(::IsWindowVisible(share->GetHWND()));
    EXPECT_TRUE(waitFor([&] { return shownIn(share->GetHWND()) == "20"; })) << "the teacher's screen plays there";

    // After a maximise the share plays again in the same view.
    TRTCTEST::clearJournal();
    ::SendMessageW(window_->GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(waitFor([&] { return called("startRemoteSubStreamView 20 " + view(share->GetHWND())); }));

    send(WM_USER_SCREEN_SHARE, Teacher, 0);
    EXPECT_FALSE(::IsWindowVisible(share->GetHWND()));
    EXPECT_TRUE(called("stopRemoteSubStreamView 20"));
}

TEST_F(CMainWndVideoWindowsTest, ASpeakersVideoPlaysInHisTileAndTheFloatingWindow)
{
    ASSERT_NO_FATAL_FAILURE(speakerOnStage());
    const SpeakerMonitor *monitor = window_->studentMonitor();
    ASSERT_NE(monitor->window(), nullptr);
    EXPECT_EQ(container(L"MonitorWndContainer")->window(), monitor->window()->GetHWND());
    ASSERT_EQ(monitor->window()->count(), 1);
    const HWND tile = monitor->videoTarget(0);
    ASSERT_NE(tile, HWND(0));
    EXPECT_EQ(monitor->window()->windowAt(0)->speaker().userId, 30u);

    send(2065, 1, 30);
    EXPECT_TRUE(waitFor([&] { return shownIn(tile) == "30"; })) << "the speaker's video in his tile";
    EXPECT_TRUE(monitor->tiles()[0].remoteView);

    send(2066, 0, 30);
    ASSERT_NE(window_->floatVideoWindow(), nullptr);
    const HWND floating = window_->floatVideoWindow()->GetHWND();
    EXPECT_TRUE(::IsWindowVisible(floating));
    RECT rc{};
    ::GetWindowRect(floating, &rc);
    EXPECT_EQ(rc.right - rc.left, 500);
    EXPECT_EQ(rc.bottom - rc.top, 373);
    const HWND enlarged = window_->floatVideoWindow()->largeVideoWnd()->GetHWND();
    EXPECT_TRUE(waitFor([&] { return shownIn(enlarged) == "30"; })) << "enlarged in the floating window";

    // Its close button: the view ends and the window hides.
    send(2067, 0, 30);
    EXPECT_FALSE(::IsWindowVisible(floating));
    EXPECT_EQ(window_->floatVideoUser(), 0u);
    EXPECT_TRUE(called("stopRemoteView 30"));
    EXPECT_FALSE(monitor->tiles()[0].remoteView) << "his view stopped, his tile is idle";
}

TEST_F(CMainWndVideoWindowsTest, AShareMovesTheCameraOutOfTheMainAreaAndTheShareViewNamesTheSource)
{
    join(3, 2);
    option(L"VideoCheck")->Selected(true);
    send(2028, 0, 4);
    ASSERT_TRUE(waitFor([&] { return cameraByte() == 0x41; }));
    answerSharePicker([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    option(L"ScreenShareCheck")->Selected(true);
    duitest::settle();
    ASSERT_TRUE(window_->liveState()[0] & 0x04) << "sharing";
    EXPECT_EQ(cameraByte(), 0x42) << "the camera went beside the share";
    EXPECT_EQ(container(L"PresenterVideoWndContainer")->window(), presenter());
    EXPECT_TRUE(window_->presenterWindow()->paintManager().FindControl(L"EmbedVideoWnd")->IsVisible());
    CVideoStreamWnd *share = window_->shareVideoWindow();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), share->GetHWND()) << "the share view holds the main area";
    EXPECT_TRUE(share->shareText().startsWith(QStringLiteral("正在共享")));

    option(L"ScreenShareCheck")->Selected(false);
    duitest::settle();
    EXPECT_FALSE(::IsWindowVisible(share->GetHWND()));
    EXPECT_TRUE(share->shareText().isEmpty());
}

TEST_F(CMainWndVideoWindowsTest, AStudentGetsNoVideoMenuOnThePresenterWindow)
{
    std::array<std::uint8_t, 17> live{};
    live[15] = 1;
    live[16] = 0x42;
    join(1, 2, 0xFFF7, live);
    ASSERT_NE(window_->presenterWindow(), nullptr);
    EXPECT_FALSE(window_->presenterWindow()->paintManager().FindControl(L"VideoOptionCombo")->IsVisible());
}

TEST_F(CMainWndVideoWindowsTest, TheClassEndClosesTheShareViewAndHidesThePresenter)
{
    join(1, 2);
    send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{member(Teacher, 3), member(30, 131)}));
    auto *record = new RoleChangeRecord();
    const std::uint32_t room = CGlobalContext::instance()->roomId();
    std::memcpy(record->roomBlock.data(), &room, sizeof room);
    record->user = member(30, 2);
    send(WM_USER_ROLE_CHANGED, 0, LPARAM(record));
    ASSERT_TRUE(window_->studentMonitor() && window_->studentMonitor()->tiles().size() == 1u);
    liveCamera(0x42);
    send(WM_USER_SCREEN_SHARE, Teacher, 1);
    ASSERT_NE(window_->shareVideoWindow(), nullptr);
    const HWND share = window_->shareVideoWindow()->GetHWND();
    ASSERT_TRUE(::IsWindowVisible(presenter()));

    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
    ASSERT_TRUE(waitFor([&] { return (window_->flags() & CMainWnd::ClassOverFlag) != 0; }, 5000));
    EXPECT_EQ(window_->shareVideoWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(share));
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), HWND(0));
    EXPECT_FALSE(::IsWindowVisible(presenter()));
    EXPECT_EQ(container(L"PresenterVideoWndContainer")->window(), HWND(0));
    EXPECT_TRUE(window_->speakers().empty()) << "the stage emptied";
    EXPECT_TRUE(window_->studentMonitor()->tiles().empty());
    EXPECT_EQ(window_->studentMonitor()->window()->count(), 0);
    EXPECT_FALSE(control(L"MonitorWndContainer")->IsVisible());
}

TEST_F(CMainWndVideoWindowsTest, TheSpeakersTileKeepsItsNameWhenTheWindowMovesWhileTheMonitorShows)
{
    win32::MoveWindow(window_->GetHWND(), 100, 50, 1280, 720, TRUE);
    win32::ShowWindow(window_->GetHWND(), SW_SHOW);
    ASSERT_NO_FATAL_FAILURE(speakerOnStage());
    const SpeakerMonitor *monitor = window_->studentMonitor();
    ASSERT_TRUE(monitor->visible() && monitor->window());
    duitest::settle();
    expectTileNamesFollowMoves(window_->GetHWND(), *monitor->window());
}
