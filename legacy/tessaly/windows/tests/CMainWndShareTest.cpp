// The classic window's own screen share offscreen on its skin: the picker's choice, the compact
// strip at the screen's right edge and back, the drawing program ("ZuruZodi", the stub copied
// beside the test in a private program folder) started and ended only when this client started it; devices and volumes; and
// a screenshot of the window written and read back. Only one test uses the drawing program: its
// copies are found by name among all of this user's processes.
#include "MainWndTestSupport.h"
#include "ProgramFolder.h"

#include "media/TRTCCloudCore.h"
#include "media/engine/MediaEngine.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/WinImplBase.h"
#include "win32/msg/Messages.h"
#include "win32/msg/Timers.h"
#include "win32/msg/WindowState.h"
#include "win32/process/Process.h"

#include "LegacyRewardService.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>

#include <string>

using namespace tessaly;
using namespace mainwndtest;

namespace {

bool running(qint64 pid)
{
    return pid > 0 && win32::waitForProcess(pid, 0) == WAIT_TIMEOUT;
}

class CMainWndShareTest : public MainWndFixture
{
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        CGlobalContext *context = CGlobalContext::instance();
        context->userInfo().role = 3;
        context->userInfo().screenName = L"teacher";
        context->setRoomState(2);
        win32::MoveWindow(window_->GetHWND(), 100, 50, 1280, 720, TRUE);
        duitest::layout(*window_);
        window_->setScreenArea(RECT{0, 0, 1920, 1080});
    }
    // Ticks "ScreenShareCheck" and answers the picker with the first entry whose name matches, or
    // closes it.
    void share(const std::function<bool(const QString &)> &pick)
    {
        answerSharePicker(pick);
        check(L"ScreenShareCheck")->Selected(true);
    }
    DuiLib::COptionUI *check(const wchar_t *name) { return option(name); }
    void quietlyUntick(const wchar_t *name) { check(name)->Selected(false, false); }
    RECT rect() const
    {
        RECT r{};
        ::GetWindowRect(window_->GetHWND(), &r);
        return r;
    }
};

// The drawing program beside the test: the stub under its name, in a private program folder.
qortest::ProgramFolderContents drawingProgramFolder()
{
    return {{"ZuruZodi"}, {"Skin", "Language"}, {}};
}

} // namespace

TEST_F(CMainWndShareTest, AScreenShareMakesTheStripRunsTheDrawingProgramAndEndsOnlyItsOwnCopy)
{
    if (!qortest::runInProgramFolder(drawingProgramFolder()))
        return;
    // The stub idles as a drawing program does instead of recording its arguments.
    qunsetenv("QOR_TOVRIN_STUB_ARGS");
    const QString stub = QCoreApplication::applicationDirPath() + "/ZuruZodi";
    const RECT before = rect();

    share([](const QString &name) { return name.startsWith(QStringLiteral("显示器-")); });
    EXPECT_TRUE(check(L"ScreenShareCheck")->IsSelected());
    ASSERT_TRUE(window_->compactMode()) << logText().toStdString();
    const RECT strip = rect();
    EXPECT_EQ(strip.right - strip.left, 260);
    EXPECT_EQ(strip.bottom - strip.top, 720);
    EXPECT_EQ(strip.right, 1920);
    EXPECT_EQ(strip.top, 180);
    EXPECT_TRUE(window_->liveState()[0] & 0x04);
    EXPECT_TRUE(window_->shareViewText().toQString().startsWith(QStringLiteral("正在共享显示器-")));
    // The strip's restore button brings the frame back with "smallwindowbtn", which shrinks it again.
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"restorewindowbtn"), L"click");
    EXPECT_FALSE(window_->compactMode());
    EXPECT_EQ(rect().left, before.left);
    EXPECT_TRUE(window_->paintManager().FindControl(L"smallwindowbtn")->IsVisible());
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"smallwindowbtn"), L"click");
    EXPECT_TRUE(window_->compactMode());
    EXPECT_EQ(rect().right, 1920);
    // The monitor beside the strip makes it wide; hiding it narrows it again.
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"ShowStudentMonitorBtn"), L"click");
    EXPECT_EQ(rect().right - rect().left, 426);
    EXPECT_EQ(rect().right, 1920);
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"HideStudentMonitorBtn"), L"click");
    EXPECT_EQ(rect().right - rect().left, 260);
    const qint64 started = window_->drawingProgram().processId();
    EXPECT_TRUE(window_->drawingProgram().startedHere());
    EXPECT_TRUE(running(started));

    check(L"ScreenShareCheck")->Selected(false);
    EXPECT_FALSE(window_->compactMode());
    EXPECT_EQ(rect().left, before.left);
    EXPECT_EQ(rect().right - rect().left, before.right - before.left);
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_EQ(win32::waitForProcess(started, 5000), DWORD(WAIT_OBJECT_0)) << "the copy this client started ended";
    EXPECT_EQ(window_->drawingProgram().processId(), 0);

    // A copy started outside is used and left running.
    qint64 outside = 0;
    ASSERT_TRUE(win32::startDetached(stub, {}, {}, &outside));
    ASSERT_TRUE(running(outside));
    share([](const QString &name) { return name.startsWith(QStringLiteral("显示器-")); });
    EXPECT_EQ(window_->drawingProgram().processId(), outside);
    EXPECT_FALSE(window_->drawingProgram().startedHere());
    check(L"ScreenShareCheck")->Selected(false);
    EXPECT_TRUE(running(outside));
    EXPECT_EQ(win32::terminateProcess(outside, QStringLiteral("ZuruZodi")), DWORD(0));
    win32::waitForProcess(outside, 5000);

    // A window gets no drawing program over it, and still the narrow strip.
    QString chosen;
    share([&](const QString &name) {
        if (name.startsWith(QStringLiteral("显示器-")))
            return false;
        chosen = name;
        return true;
    });
    ASSERT_FALSE(chosen.isEmpty()) << "a window among the share sources";
    EXPECT_TRUE(window_->compactMode());
    EXPECT_EQ(rect().right - rect().left, 260);
    EXPECT_EQ(window_->drawingProgram().processId(), 0);
    EXPECT_TRUE(win32::findProcessesByName(QStringLiteral("ZuruZodi")).isEmpty());
    EXPECT_EQ(window_->shareViewText(), CString(QStringLiteral("正在共享") + chosen));
    check(L"ScreenShareCheck")->Selected(false);
}

TEST_F(CMainWndShareTest, AMaximisedWindowIsRestoredForTheStripAndComesBackRestored)
{
    const RECT normal = rect();
    ::SendMessageW(window_->GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    duitest::settle();
    ASSERT_TRUE(::IsZoomed(window_->GetHWND()));
    DuiLib::CControlUI *maxBtn = window_->paintManager().FindControl(L"maxbtn");
    DuiLib::CControlUI *restoreBtn = window_->paintManager().FindControl(L"restorebtn");
    ASSERT_TRUE(maxBtn && restoreBtn);
    ASSERT_TRUE(restoreBtn->IsVisible());
    // A window source: screens bring the drawing program, which one test alone uses.
    share([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    ASSERT_TRUE(window_->compactMode());
    EXPECT_FALSE(::IsZoomed(window_->GetHWND()));
    EXPECT_EQ(rect().right - rect().left, 260);
    check(L"ScreenShareCheck")->Selected(false);
    EXPECT_FALSE(window_->compactMode());
    EXPECT_FALSE(::IsZoomed(window_->GetHWND()));
    EXPECT_EQ(rect().left, normal.left);
    EXPECT_EQ(rect().top, normal.top);
    EXPECT_EQ(rect().right - rect().left, normal.right - normal.left);
    // The frame's size buttons say restored as well.
    EXPECT_TRUE(maxBtn->IsVisible());
    EXPECT_FALSE(restoreBtn->IsVisible());
}

// A strip the user dragged away stays there when the monitor is hidden again; only a change of
// its width puts it back at the screen's edge.
TEST_F(CMainWndShareTest, ADraggedStripStaysWhereItIsUntilItsWidthChanges)
{
    // A window source: screens bring the drawing program, which one test alone uses.
    share([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    ASSERT_TRUE(window_->compactMode());
    win32::MoveWindow(window_->GetHWND(), 300, 200, 260, 720, TRUE);
    duitest::settle();
    ASSERT_EQ(rect().left, 300);
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"HideStudentMonitorBtn"), L"click");
    EXPECT_EQ(rect().left, 300);
    EXPECT_EQ(rect().top, 200);
    EXPECT_EQ(rect().right - rect().left, 260);
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"ShowStudentMonitorBtn"), L"click");
    EXPECT_EQ(rect().right - rect().left, 426);
    EXPECT_EQ(rect().right, 1920);
    check(L"ScreenShareCheck")->Selected(false);
    EXPECT_FALSE(window_->compactMode());
}

TEST_F(CMainWndShareTest, TheGiftWindowComesBackWhenTheShareEnds)
{
    // A gift window opens only over a catalogue.
    qortest::LegacyRewardService service(web_);
    service.setGifts({{1, "鲜花", 1, "rose.png"}});
    CSqliteMgr::instance()->open(1001);
    check(L"GiftCheck")->Selected(true);
    duitest::settle();
    const HWND gift = mainwndtest::childWindowTitled(window_->GetHWND(), QStringLiteral("GiftWnd"));
    ASSERT_TRUE(gift);
    win32::ShowWindow(gift, SW_HIDE);
    share([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    ASSERT_TRUE(window_->compactMode());
    EXPECT_FALSE(::IsWindowVisible(gift));
    check(L"ScreenShareCheck")->Selected(false);
    EXPECT_FALSE(window_->compactMode());
    EXPECT_TRUE(::IsWindowVisible(gift));
}

TEST_F(CMainWndShareTest, ACoveredShareShowsItsBox)
{
    // A window source: screens bring the drawing program, which one test alone uses.
    share([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    ASSERT_TRUE(window_->compactMode());
    QString caption;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        caption = QStringLiteral("shown");
        box->Close(IDOK);
    });
    const int start = logText().size();
    ::SendMessageW(window_->GetHWND(), 1094, 0, 0);
    EXPECT_EQ(caption, QStringLiteral("shown"));
    EXPECT_TRUE(logText().mid(start).contains(QStringLiteral("Infor : message box 警告: 屏幕分享的窗口被遮挡或者关掉了")));
    check(L"ScreenShareCheck")->Selected(false);
    EXPECT_FALSE(window_->compactMode());
}

TEST_F(CMainWndShareTest, TheCameraWithoutACameraUnticksItsBoxWithTheTooltipAndNotice6)
{
    std::vector<std::pair<std::string, std::string>> removed;
    for (const MediaDeviceInfo &d : TRTCCloudCore::instance()->cameraDevices()) {
        removed.emplace_back(d.id.toQString().toStdString(), d.name.toQString().toStdString());
        mediaengine::Control::removeDevice(mediaengine::DeviceKind::Camera, removed.back().first);
    }
    const int start = logText().size();
    check(L"VideoCheck")->Selected(true);
    for (const auto &[id, name] : removed)
        mediaengine::Control::addDevice(mediaengine::DeviceKind::Camera, id, name);
    EXPECT_FALSE(check(L"VideoCheck")->IsSelected());
    EXPECT_FALSE(check(L"VideoCheck")->GetToolTip().IsEmpty());
    EXPECT_TRUE(logText().mid(start).contains("Infor : notice 6"));
}

TEST_F(CMainWndShareTest, InPublishModeTheCameraAndTheShareExcludeEachOther)
{
    CGlobalContext::instance()->roomInfo().publishMode = 1;
    check(L"VideoCheck")->Selected(true);
    ASSERT_TRUE(check(L"VideoCheck")->IsSelected());
    // The camera is on the air once its posted live state is stored.
    duitest::settle();
    ASSERT_GE(window_->liveState()[16], 0x40);
    share([](const QString &name) { return name.startsWith(QStringLiteral("显示器-")); });
    EXPECT_TRUE(window_->compactMode());
    EXPECT_FALSE(check(L"VideoCheck")->IsSelected()) << "the camera went off for the share";

    check(L"VideoCheck")->Selected(true);
    EXPECT_TRUE(check(L"VideoCheck")->IsSelected());
    EXPECT_FALSE(check(L"ScreenShareCheck")->IsSelected()) << "the share went off for the camera";
    EXPECT_FALSE(window_->compactMode());
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
}

TEST_F(CMainWndShareTest, InPublishModeACameraOnTheAirGoesOffForTheShareWhateverItsBox)
{
    CGlobalContext::instance()->roomInfo().publishMode = 1;
    // The room's live state has the camera on the air beside the documents; its box is unticked.
    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x42}));
    ASSERT_FALSE(check(L"VideoCheck")->IsSelected());
    TRTCTEST::clearJournal();
    share([](const QString &name) { return name.startsWith(QStringLiteral("显示器-")); });
    EXPECT_TRUE(journalHas("stopLocalPreview")) << "the camera went off for the share";
    duitest::settle();
    EXPECT_LT(window_->liveState()[16], 0x40);

    // And the other way: a share on the air goes off for the camera whatever its box says.
    quietlyUntick(L"ScreenShareCheck");
    ASSERT_TRUE(window_->liveState()[0] & 0x04);
    check(L"VideoCheck")->Selected(true);
    EXPECT_FALSE(window_->liveState()[0] & 0x04) << "the share went off for the camera";
    EXPECT_FALSE(window_->compactMode());
}

TEST_F(CMainWndShareTest, InPublishModeAShareEndedWhileHiddenSendsTheDocumentsAgainOnceShown)
{
    CGlobalContext::instance()->roomInfo().publishMode = 1;
    share([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    ASSERT_TRUE(window_->liveState()[0] & 0x04);
    win32::ShowWindow(window_->GetHWND(), SW_HIDE);
    TRTCTEST::clearJournal();
    check(L"ScreenShareCheck")->Selected(false);
    EXPECT_TRUE(::IsWindowVisible(window_->GetHWND()));
    EXPECT_TRUE(journalHas("startScreenCapture 0 0 1")) << "the documents are the main stream again";
}

TEST_F(CMainWndShareTest, VolumesAndSettingsReachTheEngineAndFollowTheFunctionBar)
{
    TRTCCloudCore *core = TRTCCloudCore::instance();
    auto *bar = window_->paintManager().FindControl(L"LecTeacherFunctionBar");
    auto *mic = static_cast<DuiLib::COptionUI *>(window_->paintManager().FindSubControlByName(bar, L"MicCheck"));
    auto *speaker = static_cast<DuiLib::COptionUI *>(window_->paintManager().FindSubControlByName(bar, L"SpeakerCheck"));
    // 2044: stored, and set in the engine while the class runs (room state 2).
    ::SendMessageW(window_->GetHWND(), 2044, 2, 64);
    ::SendMessageW(window_->GetHWND(), 2044, 1, 70);
    EXPECT_EQ(window_->micVolume(), 64u);
    EXPECT_EQ(window_->speakerVolume(), 70u);
    EXPECT_EQ(core->micVolume(), 64u);
    EXPECT_EQ(core->speakerVolume(), 70u);
    CGlobalContext::instance()->setRoomState(4);
    ::SendMessageW(window_->GetHWND(), 2044, 2, 30);
    EXPECT_EQ(window_->micVolume(), 30u);
    EXPECT_EQ(core->micVolume(), 64u) << "not set outside a running class";

    // 2045 ticks the own role's boxes.
    ::SendMessageW(window_->GetHWND(), 2045, 1, 1);
    EXPECT_TRUE(speaker->IsSelected());
    ::SendMessageW(window_->GetHWND(), 2045, 1, 0);
    EXPECT_FALSE(speaker->IsSelected());

    // 2032: the stored devices chosen; the volume follows the box (0 while unticked).
    const std::vector<MediaDeviceInfo> mics = core->micDevices();
    ASSERT_FALSE(mics.empty());
    OptionInfo options = CGlobalContext::instance()->options();
    options.mic_id = mics.back().name;
    CGlobalContext::instance()->setOptions(options);
    mic->Selected(false, false);
    ::SendMessageW(window_->GetHWND(), 2032, 2, 0);
    EXPECT_EQ(core->micVolume(), 0u);
    EXPECT_TRUE(window_->flags() & 0x0800);
    bool chosen = false;
    for (const MediaDeviceInfo &d : core->micDevices())
        chosen = chosen || (d.selected && d.name == mics.back().name);
    EXPECT_TRUE(chosen);
    mic->Selected(true, false);
    ::SendMessageW(window_->GetHWND(), 2032, 2, 0);
    EXPECT_EQ(core->micVolume(), 30u);
    ::SendMessageW(window_->GetHWND(), 2032, 5, 7);
    EXPECT_EQ(CGlobalContext::instance()->options().skin_smooth, 7);
    ::SendMessageW(window_->GetHWND(), 2032, 6, 0x105);
    EXPECT_EQ(CGlobalContext::instance()->options().skin_white, 5) << "the byte a restart reads back";
    EXPECT_EQ(CGlobalContext::instance()->options().skin_smooth, 7);
}

TEST_F(CMainWndShareTest, TheVolumeSwitchAndTheSpeakerChoiceUseTheStudentBarForEveryRoleButTheManagers)
{
    struct Case
    {
        int role;
        const wchar_t *bar;
        const wchar_t *otherBar;
    };
    const Case cases[] = {
        {4, L"LecstudentFunctionBar", L"LecTeacherFunctionBar"},
        {1, L"LecstudentFunctionBar", L"LecTeacherFunctionBar"},
        {5, L"LecTeacherFunctionBar", L"LecstudentFunctionBar"},
    };
    DuiLib::CPaintManagerUI &manager = window_->paintManager();
    auto box = [&](const wchar_t *bar, const wchar_t *name) {
        return static_cast<DuiLib::COptionUI *>(manager.FindSubControlByName(manager.FindControl(bar), name));
    };
    TRTCCloudCore *core = TRTCCloudCore::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        CGlobalContext::instance()->userInfo().role = c.role;
        for (const wchar_t *bar : {L"LecstudentFunctionBar", L"LecTeacherFunctionBar"})
            for (const wchar_t *name : {L"SpeakerCheck", L"MicCheck"})
                box(bar, name)->Selected(false, false);
        ::SendMessageW(window_->GetHWND(), 2045, 1, 1);
        ::SendMessageW(window_->GetHWND(), 2045, 2, 1);
        EXPECT_TRUE(box(c.bar, L"SpeakerCheck")->IsSelected());
        EXPECT_TRUE(box(c.bar, L"MicCheck")->IsSelected());
        // (An opened microphone ticks every "MicCheck"; the speaker box is the bar's alone.)
        EXPECT_FALSE(box(c.otherBar, L"SpeakerCheck")->IsSelected());
        // The stored speaker is applied with the volume while the own bar's box is ticked, 0 while not.
        ::SendMessageW(window_->GetHWND(), 2032, 3, 0);
        EXPECT_EQ(core->speakerVolume(), window_->speakerVolume());
        box(c.bar, L"SpeakerCheck")->Selected(false, false);
        ::SendMessageW(window_->GetHWND(), 2032, 3, 0);
        EXPECT_EQ(core->speakerVolume(), 0u);
    }
}

TEST_F(CMainWndShareTest, ABadNetworkIsReportedForTheOwnUserAtMostOnceAMinute)
{
    const int start = logText().size();
    const QString warning = shownText(953, "Net quality is so bad");
    auto quality = [&](const char *user, int value) {
        ::SendMessageW(window_->GetHWND(), 1084, WPARAM(new std::string(user)), value);
    };
    quality("1001", 4);  // not bad enough
    quality("2002", 6);  // somebody else
    quality("10x1", 6);  // no user id
    EXPECT_EQ(logText().mid(start).count(warning), 0);
    quality("1001", 5);
    quality("1001", 6);
    EXPECT_EQ(logText().mid(start).count(warning), 1);
    EXPECT_TRUE(logText().mid(start).contains("| " + warning + "\n")) << "the warning is the whole line";
}

TEST_F(CMainWndShareTest, TheBadNetworkTipWaitsAMinuteFromTickZeroAndFromTheLastTip)
{
    win32::ManualTickClock clock(30000);
    const int start = logText().size();
    const QString warning = shownText(953, "Net quality is so bad");
    const struct
    {
        DWORD at;
        int shown;
    } reports[] = {{30000, 0}, {59999, 0}, {60000, 1}, {119999, 1}, {120000, 2}};
    for (const auto &r : reports) {
        clock.advance(r.at - clock.now());
        ::SendMessageW(window_->GetHWND(), 1084, WPARAM(new std::string("1001")), 6);
        EXPECT_EQ(logText().mid(start).count(warning), r.shown) << "at tick " << r.at;
    }
}

TEST_F(CMainWndShareTest, ACancelledPickerAnnouncesTheShareEndedAndUnticksTheBox)
{
    const int start = logText().size();
    share({});
    EXPECT_FALSE(check(L"ScreenShareCheck")->IsSelected());
    EXPECT_FALSE(window_->compactMode());
    const QString log = logText().mid(start);
    const int on = log.indexOf("Infor : InformLiveChanged(4, 1)");
    EXPECT_GE(on, 0);
    EXPECT_GT(log.indexOf("Infor : InformLiveChanged(4, 0)"), on);
}

TEST_F(CMainWndShareTest, AScreenshotOfTheWindowIsWrittenToTheCaptureFolderAndReadsBack)
{
    QTemporaryDir dir;
    OptionInfo options = CGlobalContext::instance()->options();
    options.capturepath = CString(dir.path() + "/shots");
    CGlobalContext::instance()->setOptions(options);
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"CaptureBtn"), L"click");
    const QString path = window_->lastScreenshot();
    ASSERT_FALSE(path.isEmpty()) << "the offscreen screen grabs the window";
    EXPECT_TRUE(path.startsWith(dir.path() + "/shots/"));
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QRegularExpression("^\\d{14}\\.bmp$")));
    QImage back(path, "BMP");
    ASSERT_FALSE(back.isNull());
    // The window's rectangle, clipped to the screen.
    const RECT r = rect();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect expected = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).intersected(screen);
    EXPECT_EQ(back.size(), expected.size()) << screen.width() << "x" << screen.height();
    // The capture tip shows the folder as its link.
    const HWND tip = win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QString());
    ASSERT_NE(tip, HWND(0));
    EXPECT_TRUE(::IsWindowVisible(tip));
    EXPECT_TRUE(logText().contains(QStringLiteral("Infor : capture tip: 截图已保存到 ") + dir.path() + "/shots/"));
}

// A capture folder stored with its separator at the end gets no second one in the tip's link.
TEST_F(CMainWndShareTest, TheScreenshotTipLinksTheFolderWithOneSeparator)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/shots";
    for (const QString &stored : {folder, folder + "/"}) {
        SCOPED_TRACE(stored.toStdString());
        OptionInfo options = CGlobalContext::instance()->options();
        options.capturepath = CString(stored);
        CGlobalContext::instance()->setOptions(options);
        const int start = logText().size();
        window_->paintManager().SendNotify(window_->paintManager().FindControl(L"CaptureBtn"), L"click");
        ASSERT_FALSE(window_->lastScreenshot().isEmpty());
        EXPECT_TRUE(logText().mid(start).contains(QStringLiteral("Infor : capture tip: 截图已保存到 ") + folder + "/\n"))
            << logText().mid(start).toStdString();
    }
}

TEST_F(CMainWndShareTest, LeavingTheClassroomEndsTheDrawingProgramAndClosesTheShareView)
{
    if (!qortest::runInProgramFolder(drawingProgramFolder()))
        return;
    qunsetenv("QOR_TOVRIN_STUB_ARGS");
    share([](const QString &name) { return name.startsWith(QStringLiteral("显示器-")); });
    ASSERT_TRUE(check(L"ScreenShareCheck")->IsSelected()) << logText().toStdString();
    const qint64 started = window_->drawingProgram().processId();
    ASSERT_TRUE(running(started));
    ASSERT_NE(window_->shareVideoWindow(), nullptr);

    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"closebtn"), L"click");
    EXPECT_EQ(window_->shareVideoWindow(), nullptr);
    EXPECT_EQ(win32::waitForProcess(started, 5000), DWORD(WAIT_OBJECT_0)) << "the copy this client started ended";
    EXPECT_EQ(window_->drawingProgram().processId(), 0);
}
