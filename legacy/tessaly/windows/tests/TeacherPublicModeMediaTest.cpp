// The teacher's publish window offscreen on its skin: microphone, speaker and volumes by the class
// state, the camera on the air and without a camera, camera and share taking turns in publish
// mode, the recorder library's camera preview, the own share with the compact strip (camera moved
// aside, preview held for a window), the covered share box, the sub-stream rule and the network
// warning.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"
#include "RecordWatch.h"
#include "VideoTestSupport.h"

#include "app/CGlobalContext.h"
#include "controls/CWinContainerUI.h"
#include "controls/CTabWnd.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "media/RecorderPreview.h"
#include "media/TRTCCloudCore.h"
#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"
#include "win32/msg/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tessaly;
using mainwndtest::logText;
using mainwndtest::shownText;

namespace {

// The recorder library's preview as the tests answer it.
struct FakePreview
{
    // The library is replaced by plain function pointers, which carry no object, so the fake keeps
    // its answers and what it saw in statics. They outlive a test, and each test has to set what
    // it depends on. A null handle makes create() fail.
    static inline void *handle = nullptr;
    // What start() returns: 1 is taken as success, and the test uses -3 for a failure.
    static inline int result = 1;
    // Starts at -1, which is no camera's index, so a start that never came cannot pass for camera
    // 0.
    static inline int cameraIndex = -1;
    static inline RECT rect{};
    static inline void *closed = nullptr;
    static void *create() { return handle; }
    // Keeps the camera index and the rectangle for the checks and leaves the handle and the parent
    // window aside.
    static int start(void *, int index, HWND, RECT r)
    {
        cameraIndex = index;
        rect = r;
        return result;
    }
    static void close(void *h) { closed = h; }
};

// Tests drive the window through its skin boxes and messages, then compare its state with the
// journal of media calls. The journal runs on until it is cleared, so a test that looks for a new
// call clears it first or compares counts.
class TeacherPublicModeMediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::useSkinsAndFreshMedia();
        ASSERT_TRUE(mainwndtest::answerWebLocally(web_));
        ASSERT_NO_FATAL_FAILURE(mainwndtest::openTeacherWindow(window_));
    }
    // The window is closed while the preview functions are still in place, so a preview left open
    // can be closed through them. The empty install then keeps the fake from reaching the next
    // test.
    void TearDown() override
    {
        mainwndtest::closeWindow(window_);
        RecorderPreview::install({});
    }
    DuiLib::COptionUI *check(const wchar_t *name)
    {
        return static_cast<DuiLib::COptionUI *>(window_->paintManager().FindControl(name));
    }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    // True when an entry since the last clear begins with the prefix. The list is held in a local
    // so that begin and end belong to the same one. A prefix may name arguments too, as in
    // "stopRemoteView 30".
    static bool called(const std::string &prefix)
    {
        const auto calls = TRTCTEST::journal();
        return std::any_of(calls.begin(), calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
    }
    // The camera's byte: 0x40 for on the air, the low bits for its place, 1 in the document area
    // and 2 beside it.
    std::uint8_t camera() const { return window_->liveState()[16]; }
    RECT rect() const
    {
        RECT r{};
        ::GetWindowRect(window_->GetHWND(), &r);
        return r;
    }
    // Ticks "ScreenShareCheck" and answers the picker with the first source `pick` takes, or closes it.
    void share(const std::function<bool(const QString &)> &pick)
    {
        // The answer is arranged before the tick, because ticking the box is what brings the
        // picker up. An empty function closes it without a choice.
        mainwndtest::answerSharePicker(pick);
        check(L"ScreenShareCheck")->SetEnabled(true);
        check(L"ScreenShareCheck")->Selected(true);
        duitest::settle();
    }
    // Displays are told by their name's prefix, and whatever lacks it counts as a window.
    static bool isWindow(const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); }
    // What the screen capture sends now, by the journal: the window it was last aimed at while
    // started, 0 when stopped.
    static std::intptr_t capturedWindow()
    {
        // Replays the journal with two values, since aiming and starting are separate calls.
        // Select A, start, select B still gives A; only another start gives B, and a stop gives 0.
        // Clearing the journal between these calls would lose the state.
        std::intptr_t target = 0, captured = 0;
        for (const std::string &c : TRTCTEST::journal()) {
            const QStringList fields = QString::fromStdString(c).split(' ');
            // The handle is the third field, so a shorter entry is passed over instead of read out
            // of range.
            if (fields.first() == "selectScreenCaptureTarget" && fields.size() > 2)
                target = fields[2].toLongLong();
            else if (fields.first() == "startScreenCapture")
                captured = target;
            else if (fields.first() == "stopScreenCapture")
                captured = 0;
        }
        return captured;
    }
    // Whether the camera's preview runs, by the journal.
    static bool previewing()
    {
        // The last start or stop decides, and a journal with neither means no preview.
        bool on = false;
        for (const std::string &c : TRTCTEST::journal()) {
            if (c.rfind("startLocalPreview", 0) == 0)
                on = true;
            else if (c.rfind("stopLocalPreview", 0) == 0)
                on = false;
        }
        return on;
    }

    qortest::LegacyWebServer web_;
    // Declared after the web server so that it is destroyed first.
    std::unique_ptr<CTeacherPublicModeMainWnd> window_;
};

} // namespace

TEST_F(TeacherPublicModeMediaTest, MicrophoneAndSpeakerFollowTheClassStateAndTheirVolumes)
{
    // Before the class begins the microphone stays closed though its box is ticked.
    CGlobalContext::instance()->setRoomState(1);
    // Unticked first so that the tick is a change whatever the box showed before; an option set to
    // the state it already has raises no event.
    check(L"MicCheck")->Selected(false);
    check(L"MicCheck")->Selected(true);
    EXPECT_FALSE(window_->micOpen());
    EXPECT_FALSE(called("startLocalAudio"));
    // State 2 is the teacher's running class, in which the same two clicks now open the
    // microphone.
    CGlobalContext::instance()->setRoomState(2);
    // 2044 carries a volume in lParam, for the microphone with wParam 2 and for the speaker with
    // wParam 1.
    send(2044, 2, 0);
    check(L"MicCheck")->Selected(false);
    check(L"MicCheck")->Selected(true);
    EXPECT_TRUE(window_->micOpen());
    EXPECT_TRUE(called("startLocalAudio"));
    // The 0 sent just above is replaced by 80, so an opened microphone is not left silent.
    EXPECT_EQ(window_->micVolume(), 80u) << "a volume of 0 is raised when the microphone opens";
    check(L"MicCheck")->Selected(false);
    EXPECT_FALSE(window_->micOpen());
    EXPECT_TRUE(called("stopLocalAudio"));

    // The speaker: off mutes the playout; on with a volume of 0 raises it to 80.
    TRTCCloudCore *core = TRTCCloudCore::instance();
    send(2044, 1, 0);
    check(L"SpeakerCheck")->Selected(false);
    EXPECT_EQ(core->speakerVolume(), 0u);
    // A speaker chosen in the settings while unticked stays silent.
    send(2032, 3, 0);
    EXPECT_EQ(core->speakerVolume(), 0u);
    check(L"SpeakerCheck")->Selected(true);
    EXPECT_EQ(window_->speakerVolume(), 80u);
    // The window's volume and the one set in the media core rise together here. Further down they
    // part, when 33 arrives outside the class.
    EXPECT_EQ(core->speakerVolume(), 80u);

    // 2044 outside a running class is kept, not set; 2045 switches the teacher bar's boxes.
    CGlobalContext::instance()->setRoomState(3);
    send(2044, 1, 33);
    EXPECT_EQ(window_->speakerVolume(), 33u);
    // The core still has the 80 from before, while the window remembers 33.
    EXPECT_EQ(core->speakerVolume(), 80u);
    // In 2045 wParam picks the box, 1 for the speaker and 2 for the microphone, and lParam is its
    // new tick.
    send(2045, 1, 0);
    EXPECT_FALSE(check(L"SpeakerCheck")->IsSelected());
    send(2045, 2, 1);
    EXPECT_TRUE(check(L"MicCheck")->IsSelected());
    // 7 stands for neither box. Nothing is compared afterwards; the window only has to get through
    // the message.
    send(2045, 7, 0);
}

// 2032: a microphone chosen in the settings is silent while the bar's "MicCheck" is unticked and
// takes the window's volume while ticked; each choice marks its device chosen.
TEST_F(TeacherPublicModeMediaTest, DevicesChosenInTheSettingsFollowTheFunctionBar)
{
    TRTCCloudCore *core = TRTCCloudCore::instance();
    // With a window volume of 0 the ticked and unticked cases would expect the same number and
    // prove nothing.
    ASSERT_NE(window_->micVolume(), 0u);
    // Unticked comes both before and after ticked, so the last case has to bring a volume that is
    // really set back to 0.
    const struct { bool ticked; std::uint32_t volume; } cases[] = {{false, 0}, {true, window_->micVolume()}, {false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ticked);
        // Set without the box's event, so the volume seen below comes from the device choice alone
        // and not from the box's own handler.
        check(L"MicCheck")->Selected(c.ticked, false);
        send(2032, 2, 0);
        EXPECT_EQ(core->micVolume(), c.volume);
    }
    // 0x0800 records the microphone choice made with wParam 2; the choice with wParam 1 is
    // recorded apart from it in 0x1000.
    EXPECT_TRUE(window_->flags() & 0x0800);
    send(2032, 1, 0);
    EXPECT_TRUE(window_->flags() & 0x1000);
}

// Closing the window takes his camera off the air, and tells the room, only while his class runs.
TEST_F(TeacherPublicModeMediaTest, ClosingTheWindowTakesTheCameraOffTheAirOnlyDuringHisClass)
{
    const struct { std::uint32_t state; std::uint8_t camera; bool stopped; } cases[] = {
        {3, 0x41, false}, // no class of his: the camera stays as it is
        {2, 0x01, true},  // his class: the preview stops and only the camera's position is left
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        CGlobalContext::instance()->roomInfo().publishMode = 1;
        // Both cases start from a running class, so the camera is on the air in the same way. The
        // state under test is set only afterwards, just before the close.
        CGlobalContext::instance()->setRoomState(2);
        check(L"VideoCheck")->Selected(true);
        duitest::settle();
        ASSERT_EQ(camera(), 0x41);
        CGlobalContext::instance()->setRoomState(c.state);
        // Counts the stops instead of asking whether there was one, since the journal is not
        // cleared here and earlier entries would answer for the close.
        const auto stops = [] {
            const auto calls = TRTCTEST::journal();
            return std::count_if(calls.begin(), calls.end(), [](const std::string &s) { return s.rfind("stopLocalPreview", 0) == 0; });
        };
        const auto before = stops();
        ::SendMessageW(window_->GetHWND(), WM_CLOSE, 0, 0);
        // WM_CLOSE leaves the window object in place, so its live state can still be read.
        EXPECT_EQ(camera(), c.camera);
        EXPECT_EQ(stops() > before, c.stopped);
        mainwndtest::closeWindow(window_);
        // Opens a window for the next pass, and after the last pass for TearDown, which closes one
        // again.
        ASSERT_NO_FATAL_FAILURE(mainwndtest::openTeacherWindow(window_));
    }
}

TEST_F(TeacherPublicModeMediaTest, TheCameraGoesOnTheAirInTheDocumentAreaAndWithoutACameraSaysWhy)
{
    // With publishMode 1 the camera takes the document area when it goes on the air.
    CGlobalContext::instance()->roomInfo().publishMode = 1;
    check(L"VideoCheck")->Selected(true);
    duitest::settle();
    EXPECT_TRUE(called("startLocalPreview"));
    EXPECT_EQ(camera(), 0x41) << "live in the document area";
    ASSERT_NE(window_->presenterWindow(), nullptr);
    const HWND live = window_->presenterWindow()->GetHWND();
    auto *area = static_cast<CWinContainerUI *>(window_->paintManager().FindControl(L"DocTabWndContainer")->GetInterface(L"WinContainer"));
    EXPECT_EQ(area->window(), live) << "the live video window holds the document area";
    // The journal entry names the view the preview was given, so this proves that the picture goes
    // into the large video window and not merely that a preview started.
    EXPECT_TRUE(called("startLocalPreview " +
                       std::to_string(std::uintptr_t(sdkView(window_->presenterWindow()->largeVideoWnd()->GetHWND())))));
    check(L"VideoCheck")->Selected(false);
    duitest::settle();
    EXPECT_TRUE(called("stopLocalPreview"));
    // Going off here both clears the live bit and changes the place, 0x41 to 0x02, so the document
    // area is free for the documents.
    EXPECT_EQ(camera(), 0x02) << "off the air, back beside the documents";
    ASSERT_NE(window_->tabWindow(), nullptr);
    EXPECT_EQ(area->window(), window_->tabWindow()->GetHWND()) << "the document area given back";
    EXPECT_FALSE(::IsWindowVisible(live));

    // No camera: the box goes back with its tooltip, notice 6, and nothing goes on the air.
    std::vector<std::pair<std::string, std::string>> removed;
    for (const MediaDeviceInfo &d : TRTCCloudCore::instance()->cameraDevices()) {
        // Id and name are copied before the device is removed, because both are needed to add it
        // back.
        removed.emplace_back(d.id.toQString().toStdString(), d.name.toQString().toStdString());
        mediaengine::Control::removeDevice(mediaengine::DeviceKind::Camera, removed.back().first);
    }
    const int start = logText().size();
    bool noticeShown = false;
    // Prepared before the tick, since the notice is modal and would otherwise wait for someone to
    // close it.
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        noticeShown = true;
        box->Close(IDOK);
    });
    check(L"VideoCheck")->Selected(true);
    send(2057, 0, 0);
    duitest::settle();
    EXPECT_TRUE(noticeShown) << "notice 6";
    // The cameras return before the checks, so a failed expectation cannot leave the engine
    // without them.
    for (const auto &[id, name] : removed)
        mediaengine::Control::addDevice(mediaengine::DeviceKind::Camera, id, name);
    EXPECT_FALSE(check(L"VideoCheck")->IsSelected());
    EXPECT_FALSE(check(L"VideoCheck")->GetToolTip().IsEmpty());
    EXPECT_EQ(camera(), 0x02);
    const QString log = logText().mid(start);
    // The log is cut at the mark taken before the tick, so the two failures counted are those of
    // the tick and the 2057 message together.
    EXPECT_EQ(log.count("Error : getCameraList failed "), 2) << log.toStdString();
}

TEST_F(TeacherPublicModeMediaTest, ASkinWithoutTheDocumentAreaStillPutsThePublishedCameraOnTheAir)
{
    CGlobalContext::instance()->roomInfo().publishMode = 1;
    DuiLib::CControlUI *area = window_->paintManager().FindControl(L"DocTabWndContainer");
    ASSERT_NE(area, nullptr);
    auto *parent = dynamic_cast<DuiLib::CContainerUI *>(area->GetParent());
    ASSERT_NE(parent, nullptr);
    // The second argument keeps the control alive after it leaves the tree; it is put back at the
    // end and must not be destroyed here.
    ASSERT_TRUE(parent->Remove(area, true));
    // Makes sure the lookup by name misses too, which is the condition the rest depends on.
    ASSERT_EQ(window_->paintManager().FindControl(L"DocTabWndContainer"), nullptr);
    check(L"VideoCheck")->Selected(true);
    duitest::settle();
    EXPECT_TRUE(called("startLocalPreview"));
    // The byte records place 1 even though no such area exists in the skin now.
    EXPECT_EQ(camera(), 0x41) << "live in the document area";
    ASSERT_NE(window_->presenterWindow(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(window_->presenterWindow()->GetHWND()));
    // Gives the area back to its parent, so that it is owned by the tree again when the window
    // closes.
    parent->Add(area);
}

TEST_F(TeacherPublicModeMediaTest, InPublishModeCameraAndShareTakeTurnsAndTheDocumentsComeBackWhenBothAreOff)
{
    CGlobalContext::instance()->roomInfo().publishMode = 1;
    ASSERT_NE(window_->tabWindow(), nullptr);
    // Kept as a number because capturedWindow() returns the handle the journal recorded as one.
    const auto documents = std::intptr_t(window_->tabWindow()->GetHWND());
    auto cameraOn = [&] {
        check(L"VideoCheck")->Selected(true);
        duitest::settle();
    };
    auto tipShown = [] {
        const HWND tip = win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd"));
        return tip && ::IsWindowVisible(tip);
    };

    // The camera alone: it holds the stream, the documents are not captured.
    cameraOn();
    ASSERT_EQ(camera(), 0x41);
    EXPECT_TRUE(previewing());
    EXPECT_EQ(capturedWindow(), 0);

    // The share takes the camera off, and says so.
    share(isWindow);
    ASSERT_TRUE(check(L"ScreenShareCheck")->IsSelected());
    EXPECT_FALSE(check(L"VideoCheck")->IsSelected());
    // Below 0x40 the live bit is clear, whatever place the low bits hold.
    EXPECT_LT(camera(), 0x40);
    EXPECT_FALSE(previewing());
    EXPECT_NE(capturedWindow(), 0);
    EXPECT_NE(capturedWindow(), documents) << "the shared window, not the documents";
    EXPECT_FALSE(tipShown()) << "its tip goes with the compact strip";

    // The camera takes the share off, and says so.
    if (const HWND shown = win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd")))
        win32::ShowWindow(shown, SW_HIDE);
    {
        // A language file without the tip's text: the tip has no words of its own.
        mainwndtest::LanguageFile without363({{30, QStringLiteral("System")}});
        const int logFrom = logText().size();
        cameraOn();
        EXPECT_TRUE(logText().mid(logFrom).contains(QStringLiteral("Infor : capture tip:  \n")))
            << logText().mid(logFrom).toStdString();
    }
    EXPECT_FALSE(check(L"ScreenShareCheck")->IsSelected());
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_EQ(camera(), 0x41);
    EXPECT_TRUE(previewing());
    EXPECT_EQ(capturedWindow(), 0) << "only the camera on the stream";
    EXPECT_TRUE(tipShown());

    // Both off, by either box: the documents are published again.
    check(L"VideoCheck")->Selected(false);
    duitest::settle();
    EXPECT_FALSE(previewing());
    EXPECT_EQ(capturedWindow(), documents) << "the camera went off";
    share(isWindow);
    ASSERT_TRUE(check(L"ScreenShareCheck")->IsSelected());
    check(L"ScreenShareCheck")->Selected(false);
    duitest::settle();
    EXPECT_EQ(capturedWindow(), documents) << "the share went off";

    // Outside the teacher's own class the documents are not published.
    cameraOn();
    // Changed while the camera is still on, so only the switching off happens outside the class.
    // capturedWindow() then has to stay at 0 instead of going to the documents.
    CGlobalContext::instance()->setRoomState(5);
    check(L"VideoCheck")->Selected(false);
    duitest::settle();
    EXPECT_EQ(capturedWindow(), 0);
}

TEST_F(TeacherPublicModeMediaTest, ThePreviewGoesThroughTheRecorderLibraryOnTheChosenCamera)
{
    RecorderPreview::install({&FakePreview::create, &FakePreview::start, &FakePreview::close});
    // Only its address matters: it is a handle that is not null and that close() can be recognised
    // by.
    static int token = 0;
    // No preview handle: logged and the box goes back.
    FakePreview::handle = nullptr;
    int start = logText().size();
    check(L"PublicModeVideoCheck")->Selected(true);
    EXPECT_FALSE(check(L"PublicModeVideoCheck")->IsSelected());
    EXPECT_TRUE(logText().mid(start).contains("Error : create camera preview failed"));

    const auto &cameras = TRTCCloudCore::instance()->cameraDevices();
    ASSERT_GE(cameras.size(), 1u);
    struct Case
    {
        CString chosen;
        // The last camera's name must give the last index, for example 2 of three cameras. A name
        // that no camera has falls back to index 0.
        int index;
    } cases[] = {{cameras.back().name, int(cameras.size()) - 1}, {CString(L"no such camera"), 0}};
    FakePreview::handle = &token;
    for (const Case &c : cases) {
        OptionInfo options = CGlobalContext::instance()->options();
        options.camera_id = c.chosen;
        CGlobalContext::instance()->setOptions(options);
        // Cleared in each pass, so the token found after the untick comes from this pass's close.
        FakePreview::closed = nullptr;
        check(L"PublicModeVideoCheck")->Selected(true);
        EXPECT_EQ(FakePreview::cameraIndex, c.index);
        EXPECT_EQ(FakePreview::rect.left, 1);
        EXPECT_EQ(FakePreview::rect.bottom, 181);
        ASSERT_TRUE(::IsWindow(window_->previewWindow()));
        EXPECT_TRUE(::IsWindowVisible(window_->previewWindow()));
        RECT r{};
        ::GetWindowRect(window_->previewWindow(), &r);
        // Measured on the outer window, which is larger than the picture: the rectangle given to
        // the library starts at 1 and ends at 181 inside a window 192 high.
        EXPECT_EQ(r.right - r.left, 252);
        EXPECT_EQ(r.bottom - r.top, 192);
        check(L"PublicModeVideoCheck")->Selected(false);
        EXPECT_EQ(FakePreview::closed, &token);
        // The handle goes back to null after closing, so nobody can take the old window for a
        // running preview.
        EXPECT_EQ(window_->previewWindow(), HWND(0));
    }

    // A failed start is logged and the box goes back.
    FakePreview::result = -3;
    start = logText().size();
    check(L"PublicModeVideoCheck")->Selected(true);
    // Restored right after the tick, since the value is static and would make later previews fail
    // as well.
    FakePreview::result = 1;
    EXPECT_FALSE(check(L"PublicModeVideoCheck")->IsSelected());
    EXPECT_TRUE(logText().mid(start).contains("Error : start camera preview failed, ret=-3"));
}

// The camera preview reports a resize with a record of its own making, which the window frees.
TEST_F(TeacherPublicModeMediaTest, ThePreviewsSizingRecordIsFreed)
{
    auto *record = new VideoSizingRecord{window_->GetHWND(), 1, 2, 253, 194};
    // The watch has to be set before the record is sent. SendMessageW returns after the window has
    // handled it, so the count can be read straight away.
    recordwatch::watch(record);
    send(2042, 7, LPARAM(record));
    EXPECT_EQ(recordwatch::freed(), 1);
    recordwatch::clear();
}

TEST_F(TeacherPublicModeMediaTest, TheShareMovesTheCameraAsideMakesTheStripAndHoldsThePreviewForAWindow)
{
    // The camera fills the document area (position 1) when the share starts.
    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x41}));
    ASSERT_EQ(camera(), 0x41);
    share(isWindow);
    ASSERT_TRUE(window_->compactMode()) << logText().toStdString();
    // Still on the air: 0x40 stays and only the place changes from 1 to 2.
    EXPECT_EQ(camera(), 0x42) << "moved aside";
    auto *beside =
        static_cast<CWinContainerUI *>(window_->paintManager().FindControl(L"PresenterVideoWndContainer")->GetInterface(L"WinContainer"));
    EXPECT_EQ(beside->window(), window_->presenterWindow()->GetHWND()) << "the live video window went aside with it";
    DuiLib::CControlUI *options = window_->presenterWindow()->paintManager().FindControl(L"VideoOptionCombo");
    EXPECT_FALSE(options->IsVisible()) << "the camera's options wait for the normal layout";
    EXPECT_TRUE(window_->liveState()[0] & 0x04);
    const auto calls = TRTCTEST::journal();
    // Searched from the end, because earlier captures may stand in the journal and the newest
    // start is the one the share made.
    const auto started =
        std::find_if(calls.rbegin(), calls.rend(), [](const std::string &c) { return c.rfind("startScreenCapture", 0) == 0; });
    ASSERT_NE(started, calls.rend());
    // The entry's last character tells the encoder parameters apart, and 1 is the share's set.
    EXPECT_EQ(started->back(), '1') << "started with the share's encoder parameters: " << *started;
    EXPECT_TRUE(window_->shareViewText().toQString().startsWith(QStringLiteral("正在共享")));
    EXPECT_FALSE(check(L"PublicModeVideoCheck")->IsEnabled()) << "no preview while a window is shared";
    EXPECT_EQ(window_->drawingProgram().processId(), 0) << "a window gets no drawing program";
    // The strip is 260 wide and ends at x = 1920, so its left edge lies at 1660.
    EXPECT_EQ(rect().right - rect().left, 260);
    EXPECT_EQ(rect().right, 1920);
    // The strip's buttons; each takes the student monitor away first.
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"restorewindowbtn"), L"click");
    EXPECT_FALSE(window_->compactMode());
    EXPECT_TRUE(options->IsVisible());
    EXPECT_TRUE(window_->presenterWindow()->paintManager().FindControl(L"EmbedVideoWnd")->IsVisible());
    DuiLib::CControlUI *monitor = window_->paintManager().FindControl(L"MonitorWndContainer");
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"ShowStudentMonitorBtn"), L"click");
    // The monitor has to be really up before the strip is made, or finding it hidden afterwards
    // would say nothing.
    ASSERT_TRUE(monitor->IsVisible());
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"smallwindowbtn"), L"click");
    EXPECT_TRUE(window_->compactMode());
    EXPECT_FALSE(monitor->IsVisible());
    EXPECT_EQ(rect().right - rect().left, 260) << "no room kept for the monitor";
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"restorewindowbtn"), L"click");
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"ShowStudentMonitorBtn"), L"click");
    // The restore button is clicked while the window already has its normal layout, which shows
    // that it hides the monitor by itself and not only through a change of layout.
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"restorewindowbtn"), L"click");
    EXPECT_FALSE(monitor->IsVisible());
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"smallwindowbtn"), L"click");
    EXPECT_TRUE(window_->compactMode());

    // A covered target shows its box.
    bool boxShown = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        boxShown = true;
        box->Close(IDOK);
    });
    // Cleared so that the start found below can only be the one that follows the covered notice.
    TRTCTEST::clearJournal();
    send(WM_USER_TRTC_SCREEN_COVERED, 0, 0);
    EXPECT_TRUE(boxShown);
    // Then the capture starts again into the share view, with the share's encoder parameters.
    const auto refreshed = TRTCTEST::journal();
    const auto again =
        std::find_if(refreshed.begin(), refreshed.end(), [](const std::string &c) { return c.rfind("startScreenCapture", 0) == 0; });
    ASSERT_NE(again, refreshed.end());
    EXPECT_EQ(again->back(), '1') << *again;

    // 2031: the share ended elsewhere; unticking the box ends the own share.
    TRTCTEST::clearJournal();
    // The message only unticks the box. The capture, the strip, the share bit and the held preview
    // must then all be undone as they are for an untick by hand.
    send(2031, 1, 0);
    EXPECT_FALSE(check(L"ScreenShareCheck")->IsSelected());
    EXPECT_TRUE(called("stopScreenCapture"));
    EXPECT_FALSE(window_->compactMode());
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_TRUE(check(L"PublicModeVideoCheck")->IsEnabled());
    EXPECT_TRUE(window_->shareViewText().IsEmpty());

    // The class ends while sharing: the strip, the capture and what the share held end with it.
    share(isWindow);
    ASSERT_TRUE(window_->compactMode());
    ASSERT_FALSE(check(L"PublicModeVideoCheck")->IsEnabled());
    // Taken while the share runs, to compare with the tooltip after the class has ended.
    const DuiLib::CDuiString shareCheckTip = check(L"ScreenShareCheck")->GetToolTip();
    TRTCTEST::clearJournal();
    // Ticked without its event so that the untick in the next step counts as a change and ends the
    // class.
    check(L"ClassStateCheck")->Selected(true, false);
    check(L"ClassStateCheck")->Selected(false);
    EXPECT_FALSE(check(L"ScreenShareCheck")->IsSelected());
    EXPECT_FALSE(window_->compactMode());
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_TRUE(called("stopScreenCapture"));
    EXPECT_TRUE(check(L"PublicModeVideoCheck")->IsEnabled()) << "the share's end gives the preview back";
    EXPECT_NE(check(L"ScreenShareCheck")->GetToolTip(), shareCheckTip) << "no longer the tooltip of a share that runs";
    EXPECT_TRUE(win32::IsWindowVisible(window_->tabWindow()->GetHWND())) << "the documents are back";

    // A cancelled picker leaves the box unticked.
    share({});
    EXPECT_FALSE(check(L"ScreenShareCheck")->IsSelected());
    EXPECT_FALSE(window_->compactMode());
}

TEST_F(TeacherPublicModeMediaTest, OnlyTheSharerFillsTheShareViewAndABadNetworkIsToldOnceAMinute)
{
    const int start = logText().size();
    // The user id travels as a heap string in wParam, and lParam 1 says the stream is there.
    // Nobody shares at this point, so user 4242 must not get the view.
    send(WM_USER_TRTC_USER_SUBSTREAM, WPARAM(new std::string("4242")), 1);
    EXPECT_EQ(window_->shareViewUser(), 0u);
    EXPECT_TRUE(logText().mid(start).contains("Warning : sub stream of user 4242 is not the shown share, dropped"));
    // An id that is not a number must leave the view empty as well.
    send(WM_USER_TRTC_USER_SUBSTREAM, WPARAM(new std::string("x")), 1);
    EXPECT_EQ(window_->shareViewUser(), 0u);

    const QString warning = shownText(953, "Net quality is so bad");
    auto quality = [&](const char *user, int value) {
        send(WM_USER_TRTC_NETWORK_QUALITY, WPARAM(new std::string(user)), value);
    };
    // 1001 is the teacher. His 4 is not yet bad enough, and the 6 belongs to somebody else, so
    // neither brings the warning.
    quality("1001", 4);
    quality("2002", 6);
    EXPECT_EQ(logText().mid(start).count(warning), 0);
    // 5 brings the warning. The 6 right after it falls within the same minute and stays silent, so
    // the count is 1 and not 2.
    quality("1001", 5);
    quality("1001", 6);
    EXPECT_EQ(logText().mid(start).count(warning), 1);
}

TEST_F(TeacherPublicModeMediaTest, TheCameraAndTheSpeakersVideosPlayInTheirWindows)
{
    ASSERT_TRUE(videotest::enterRoom("1001"));
    videotest::Publishers publishers;
    publishers.publish(30, false);
    CGlobalContext *context = CGlobalContext::instance();
    const std::uint32_t room = context->roomId();
    // Sends a role change whose first four block bytes hold the current room's id. The record is
    // made on the heap and handed over with the message.
    auto roleChange = [&](std::uint32_t user, int role) {
        auto *r = new RoleChangeRecord();
        std::memcpy(r->roomBlock.data(), &room, sizeof room);
        r->user.userId = user;
        r->user.role = std::uint8_t(role);
        r->user.screenName = L"s30";
        send(WM_USER_ROLE_CHANGED, 0, LPARAM(r));
    };
    // Two role changes for the same member, 131 and then 132, must leave one tile and not two.
    roleChange(30, 131);
    roleChange(30, 132);
    const SpeakerMonitor *monitor = window_->studentMonitor();
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(monitor->tiles().size(), 1u) << "the speaker has his tile";
    ASSERT_NE(monitor->window(), nullptr);
    EXPECT_EQ(monitor->window()->windowAt(0)->speaker().userId, 30u);

    // 2065 from his tile: his video there; an open for someone off the stage does nothing.
    const HWND tile = monitor->videoTarget(0);
    send(2065, 1, 30);
    // Video reaches its window some time after the call, so this waits for the picture instead of
    // looking once.
    EXPECT_TRUE(mainwndtest::waitFor([&] { return videotest::shownIn(tile) == "30"; }));
    EXPECT_TRUE(monitor->tiles()[0].remoteView) << "the tile's record says his video plays there";
    TRTCTEST::clearJournal();
    // 31 has no tile, and the journal was cleared just before, so any start for him would show.
    send(2065, 1, 31);
    EXPECT_FALSE(called("startRemoteView 31"));
    // Enlarged from the tile: the floating window takes his video; its close hides it again.
    send(2066, 0, 30);
    ASSERT_NE(window_->floatVideoWindow(), nullptr);
    const HWND floating = window_->floatVideoWindow()->GetHWND();
    EXPECT_TRUE(::IsWindowVisible(floating));
    const HWND enlarged = window_->floatVideoWindow()->largeVideoWnd()->GetHWND();
    EXPECT_TRUE(mainwndtest::waitFor([&] { return videotest::shownIn(enlarged) == "30"; }));
    // Closing the enlarged view has several parts that must agree: the remote view stops, the
    // window hides, it forgets its user, and the tile no longer claims to play his video.
    send(2067, 0, 30);
    EXPECT_TRUE(called("stopRemoteView 30"));
    EXPECT_FALSE(::IsWindowVisible(floating));
    EXPECT_EQ(window_->floatVideoUser(), 0u);
    EXPECT_EQ(window_->floatVideoWindow()->speaker().userId, 0u) << "the hidden window holds nobody";
    EXPECT_FALSE(monitor->tiles()[0].remoteView) << "his view stopped, his tile is idle";

    // The teacher's own camera in the live video window beside the documents.
    check(L"VideoCheck")->Selected(true);
    ASSERT_NE(window_->presenterWindow(), nullptr);
    const HWND own = window_->presenterWindow()->largeVideoWnd()->GetHWND();
    EXPECT_TRUE(mainwndtest::waitFor([&] { return videotest::shownIn(own) == "1001"; })) << "the preview plays there";
    EXPECT_TRUE(::IsWindowVisible(window_->presenterWindow()->GetHWND()));
    check(L"VideoCheck")->Selected(false);
    // The cloud is reached through a shared instance, so the room is left here and not carried
    // into the next test.
    TRTCCloudCore::instance()->cloud()->exitRoom();
}

TEST_F(TeacherPublicModeMediaTest, TheSpeakersTileKeepsItsNameWhenTheWindowMovesWhileTheMonitorShows)
{
    ASSERT_TRUE(videotest::enterRoom("1001"));
    videotest::Publishers publishers;
    publishers.publish(30, false);
    const std::uint32_t room = CGlobalContext::instance()->roomId();
    // The same two steps that give member 30 his tile in the test above.
    for (const int role : {131, 132}) {
        auto *r = new RoleChangeRecord();
        std::memcpy(r->roomBlock.data(), &room, sizeof room);
        r->user.userId = 30;
        r->user.role = std::uint8_t(role);
        r->user.screenName = L"s30";
        send(WM_USER_ROLE_CHANGED, 0, LPARAM(r));
    }
    const SpeakerMonitor *monitor = window_->studentMonitor();
    // Both are checked in one ASSERT because the helper below is given the monitor's window by
    // reference.
    ASSERT_TRUE(monitor && monitor->window());
    ASSERT_EQ(monitor->tiles().size(), 1u);
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"ShowStudentMonitorBtn"), L"click");
    // The monitor is laid out and pending messages are handled before the window is moved, so the
    // names are compared from a settled position.
    duitest::layout(*window_);
    duitest::settle();
    ASSERT_TRUE(monitor->visible());
    EXPECT_TRUE(window_->paintManager().FindControl(L"HideStudentMonitorBtn")->IsVisible());
    mainwndtest::expectTileNamesFollowMoves(window_->GetHWND(), *monitor->window());

    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"HideStudentMonitorBtn"), L"click");
    // Hidden again before the room is left, which also shows that the moves did not break the hide
    // button.
    EXPECT_FALSE(monitor->visible());
    TRTCCloudCore::instance()->cloud()->exitRoom();
}
