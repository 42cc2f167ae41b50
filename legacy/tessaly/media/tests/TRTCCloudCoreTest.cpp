// The engine wrapper over the SDK facade: events posted to each registered window with its own
// copy of a text, devices chosen by name, and the preview's camera stored back.
#include "media/TRTCCloudCore.h"

#include "app/CGlobalContext.h"
#include "../../http/tests/ProgramLog.h"

#include "MediaPeerProcess.h"
#include "MediaRelay.h"

#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "win32/msg/MessageWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace tessaly;

namespace {

// Keeps a copy of each message its window receives. A text parameter is kept as a bare pointer, so
// the test that reads it has to delete the string.
struct Recorder
{
    std::vector<MSG> messages;
    win32::MessageWindow window{"TestRecorder", "", [this](MSG *msg, LRESULT *) {
                                    messages.push_back(*msg);
                                    return true;
                                }};
    // Gives the messages of one id in the order they arrived.
    std::vector<MSG> of(UINT id) const
    {
        std::vector<MSG> out;
        for (const MSG &m : messages)
            if (m.message == id)
                out.push_back(m);
        return out;
    }
};

// Processes events between polls, because the core posts its events and they reach a Recorder only
// through the event loop.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Compares whole entries, arguments included: "stopRemoteView" alone does not match
// "stopRemoteView 7".
bool journalHas(const std::string &call)
{
    const auto calls = TRTCTEST::journal();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Gives an empty string while the window has no frame or the frame carries no valid pattern, so it
// can be polled from the moment a view is started.
QString userShownIn(WId window)
{
    const QImage image = mediaengine::Engine::instance().renderedFrame(window);
    const mediaengine::PatternInfo info = image.isNull() ? mediaengine::PatternInfo() : mediaengine::decodePattern(image);
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

class TRTCCloudCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        httptest::useProgramDataFolder();
        core_ = TRTCCloudCore::instance();
        // Comes before init(), so the journal covers what the core does from its initialisation
        // on.
        TRTCTEST::reset();
        core_->init();
    }
    void TearDown() override
    {
        // One test has already called uninit() itself, so a second call must do no harm. It has to
        // come before destroyInstance(), which ends the object core_ points to.
        core_->uninit();
        TRTCCloudCore::destroyInstance();
        // The tests write a user id, options and a camera name into the context; destroying it
        // keeps them from reaching the next test.
        CGlobalContext::destroyInstance();
        mediaengine::Control::reset();
    }
    TRTCCloudCore *core_ = nullptr;
};

} // namespace

TEST_F(TRTCCloudCoreTest, EventsReachEveryRegisteredWindowOnceWithTheirOwnTexts)
{
    const httptest::LogTail log;
    Recorder first, second;
    core_->registerMessage(WM_USER_TRTC_ERROR, first.window.hwnd());
    // The same window under the same id a second time must not bring it a second copy.
    core_->registerMessage(WM_USER_TRTC_ERROR, first.window.hwnd());
    core_->registerMessage(WM_USER_TRTC_ERROR, second.window.hwnd());
    core_->registerMessage(WM_USER_TRTC_NETWORK_QUALITY, first.window.hwnd());
    TRTCTEST::raiseError(-1308, "camera gone");
    ASSERT_TRUE(waitFor([&] { return first.of(WM_USER_TRTC_ERROR).size() == 1 && second.of(WM_USER_TRTC_ERROR).size() == 1; }));
    // The receiver owns the posted text. Each window got its own string, so both can be deleted;
    // one shared string would be freed twice here.
    std::unique_ptr<std::string> a(reinterpret_cast<std::string *>(first.of(WM_USER_TRTC_ERROR)[0].lParam));
    std::unique_ptr<std::string> b(reinterpret_cast<std::string *>(second.of(WM_USER_TRTC_ERROR)[0].lParam));
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(*a, "camera gone");
    EXPECT_EQ(*b, "camera gone");
    // The code went through the unsigned wParam and is turned back into an int to recover its
    // sign.
    EXPECT_EQ(int(first.of(WM_USER_TRTC_ERROR)[0].wParam), -1308);
    EXPECT_TRUE(log.text().contains("| Error 锛歰nError errorCode[-1308], errorInfo[camera gone]\n"));

    // The local user's entry has no id, so the core fills in the one from the context, which is 0
    // here because no user was set. Unlike the error, this event has its text in wParam and the
    // number in lParam.
    core_->onNetworkQuality(TRTCQualityInfo{nullptr, 2}, nullptr, 0);
    ASSERT_TRUE(waitFor([&] { return first.of(WM_USER_TRTC_NETWORK_QUALITY).size() == 1; }));
    std::unique_ptr<std::string> own(reinterpret_cast<std::string *>(first.of(WM_USER_TRTC_NETWORK_QUALITY)[0].wParam));
    EXPECT_EQ(*own, "0");
    EXPECT_EQ(first.of(WM_USER_TRTC_NETWORK_QUALITY)[0].lParam, 2);

    core_->unregisterWindow(first.window.hwnd());
    TRTCTEST::raiseError(-1, "again");
    ASSERT_TRUE(waitFor([&] { return second.of(WM_USER_TRTC_ERROR).size() == 2; }));
    // Only the second window's new text is deleted here; its first one already belongs to b.
    delete reinterpret_cast<std::string *>(second.of(WM_USER_TRTC_ERROR)[1].lParam);
    // Still one message at the end, which covers both the doubled registration and the removal of
    // the window.
    EXPECT_EQ(first.of(WM_USER_TRTC_ERROR).size(), 1u);
}

TEST_F(TRTCCloudCoreTest, EachEventPostsItsMessageWithItsValuesToTheWindowsOfItsId)
{
    struct Case
    {
        const char *name;
        // The id whose windows should get the event. It differs from the message id only for the
        // covered share, which goes to the windows registered for user video.
        UINT registeredId;
        std::function<void(TRTCCloudCore *)> raise;
        UINT message;
        const char *text; // carried in wParam; null: none
        WPARAM wParam;
        LPARAM lParam;
    };
    // The first frame packs its size and stream into lParam: width from bit 20, height in the 16
    // bits from bit 4, stream type in the low 4 bits. For 640 by 360 on stream 2 that is 671088640
    // + 5760 + 2 = 671094402.
    const Case cases[] = {
        {"enter room failed", WM_USER_TRTC_ENTER_ROOM, [](TRTCCloudCore *c) { c->onEnterRoom(-3); },
         WM_USER_TRTC_ENTER_ROOM, nullptr, 0, -3},
        {"exit room", WM_USER_TRTC_EXIT_ROOM, [](TRTCCloudCore *c) { c->onExitRoom(2); }, WM_USER_TRTC_EXIT_ROOM,
         nullptr, 0, 2},
        {"video available", WM_USER_TRTC_USER_VIDEO, [](TRTCCloudCore *c) { c->onUserVideoAvailable("8", true); },
         WM_USER_TRTC_USER_VIDEO, "8", 0, 1},
        {"sub stream gone", WM_USER_TRTC_USER_SUBSTREAM,
         [](TRTCCloudCore *c) { c->onUserSubStreamAvailable("9", false); }, WM_USER_TRTC_USER_SUBSTREAM, "9", 0, 0},
        {"audio available", WM_USER_TRTC_USER_AUDIO, [](TRTCCloudCore *c) { c->onUserAudioAvailable("10", true); },
         WM_USER_TRTC_USER_AUDIO, "10", 0, 1},
        {"first frame packs width, height and stream", WM_USER_TRTC_FIRST_VIDEO_FRAME,
         [](TRTCCloudCore *c) { c->onFirstVideoFrame("7", TRTCVideoStreamTypeSub, 640, 360); },
         WM_USER_TRTC_FIRST_VIDEO_FRAME, "7", 0, (640 << 20) + (360 << 4) + 2},
        {"first local video", WM_USER_TRTC_FIRST_LOCAL_VIDEO,
         [](TRTCCloudCore *c) { c->onSendFirstLocalVideoFrame(TRTCVideoStreamTypeSub); },
         WM_USER_TRTC_FIRST_LOCAL_VIDEO, nullptr, 2, 0},
        {"first local audio", WM_USER_TRTC_FIRST_LOCAL_AUDIO, [](TRTCCloudCore *c) { c->onSendFirstLocalAudioFrame(); },
         WM_USER_TRTC_FIRST_LOCAL_AUDIO, nullptr, 0, 0},
        {"try to reconnect", WM_USER_TRTC_TRY_RECONNECT, [](TRTCCloudCore *c) { c->onTryToReconnect(); },
         WM_USER_TRTC_TRY_RECONNECT, nullptr, 0, 0},
        {"recovered", WM_USER_TRTC_CONNECTION_RECOVERY, [](TRTCCloudCore *c) { c->onConnectionRecovery(); },
         WM_USER_TRTC_CONNECTION_RECOVERY, nullptr, 0, 0},
        {"device change", WM_USER_TRTC_DEVICE_CHANGE,
         [](TRTCCloudCore *c) { c->onDeviceChange("cam-2", TRTCDeviceTypeCamera, TRTCDeviceStateRemove); },
         WM_USER_TRTC_DEVICE_CHANGE, nullptr, 2, 1},
        // The covered share reaches the windows that follow remote video.
        {"share covered", WM_USER_TRTC_USER_VIDEO, [](TRTCCloudCore *c) { c->onScreenCaptureCovered(); },
         WM_USER_TRTC_SCREEN_COVERED, nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        Recorder registered, other;
        core_->registerMessage(c.registeredId, registered.window.hwnd());
        // This window registers under the message's own id. For the covered share that must bring
        // it nothing, since delivery goes by the user video id.
        core_->registerMessage(c.message, other.window.hwnd());
        core_->registerMessage(WM_USER_TRTC_CONNECTION_LOST, other.window.hwnd());
        c.raise(core_);
        // Posted after the event, so once it is in, anything the event posted to `other` is too.
        core_->onConnectionLost();
        ASSERT_TRUE(waitFor([&] { return !registered.of(c.message).empty() && !other.of(WM_USER_TRTC_CONNECTION_LOST).empty(); }))
            << c.name;
        const std::vector<MSG> got = registered.of(c.message);
        ASSERT_EQ(got.size(), 1u) << c.name;
        if (c.text) {
            // Takes over the registered window's copy of the text; the other window's copy is
            // deleted separately below.
            std::unique_ptr<std::string> text(reinterpret_cast<std::string *>(got[0].wParam));
            EXPECT_EQ(*text, c.text) << c.name;
        } else {
            EXPECT_EQ(got[0].wParam, c.wParam) << c.name;
        }
        EXPECT_EQ(got[0].lParam, c.lParam) << c.name;
        EXPECT_EQ(other.of(c.message).size(), c.registeredId == c.message ? 1u : 0u) << c.name;
        if (c.text && c.registeredId == c.message && !other.of(c.message).empty())
            delete reinterpret_cast<std::string *>(other.of(c.message)[0].wParam);
        // Both windows are destroyed at the end of this pass, so they leave the registry first;
        // otherwise the next event would be posted to handles that no longer exist.
        core_->unregisterWindow(registered.window.hwnd());
        core_->unregisterWindow(other.window.hwnd());
    }
}

TEST_F(TRTCCloudCoreTest, NetworkQualityPostsTheOwnUserThenEveryRemoteOneInTheSdksOrder)
{
    // Above 2147483647, the largest signed 32-bit value: formatted as signed, the id would read
    // -294967296.
    CGlobalContext::instance()->userInfo().userId = 4000000000u;
    Recorder window;
    core_->registerMessage(WM_USER_TRTC_NETWORK_QUALITY, window.window.hwnd());
    TRTCQualityInfo remotes[] = {{"9", 3}, {"", 4}, {"12", 5}};
    core_->onNetworkQuality(TRTCQualityInfo{nullptr, 1}, remotes, 3);
    ASSERT_TRUE(waitFor([&] { return window.of(WM_USER_TRTC_NETWORK_QUALITY).size() == 4; }));
    // The own user comes first, then the three remotes in array order. The remote with quality 4
    // is expected under the own user's id.
    const std::pair<std::string, LPARAM> expected[] = {{"4000000000", 1}, {"9", 3}, {"4000000000", 4}, {"12", 5}};
    const std::vector<MSG> got = window.of(WM_USER_TRTC_NETWORK_QUALITY);
    for (size_t i = 0; i < got.size(); ++i) {
        std::unique_ptr<std::string> user(reinterpret_cast<std::string *>(got[i].wParam));
        EXPECT_EQ(*user, expected[i].first) << i;
        EXPECT_EQ(got[i].lParam, expected[i].second) << i;
    }
}

TEST_F(TRTCCloudCoreTest, DevicesAreChosenByNameAndTheSdksCurrentOneFillsAMissingChoice)
{
    const std::vector<MediaDeviceInfo> mics = core_->micDevices();
    ASSERT_FALSE(mics.empty());
    // No microphone has been chosen yet, but one entry is still marked, the SDK's current one.
    EXPECT_EQ(std::count_if(mics.begin(), mics.end(), [](const MediaDeviceInfo &d) { return d.selected; }), 1);
    EXPECT_EQ(mics[0].kind, CString(L"mic"));
    // A known name passes its id; an unknown one passes itself.
    core_->selectMic(mics.back().name);
    // The caller passes a display name, and the core looks up the device id the SDK wants.
    EXPECT_TRUE(journalHas("setCurrentMicDevice " + mics.back().id.toQString().toStdString()));
    core_->selectMic(L"Gone microphone");
    EXPECT_TRUE(journalHas("setCurrentMicDevice Gone microphone"));

    CGlobalContext *context = CGlobalContext::instance();
    // Works on a copy of the options, so the new choice takes effect only with setOptions(). The
    // choice is stored by name, not by device id.
    OptionInfo options = context->options();
    options.mic_id = mics.back().name;
    context->setOptions(options);
    // The mark is set while the list is built, so the list is fetched again to see the new choice.
    const std::vector<MediaDeviceInfo> again = core_->micDevices();
    EXPECT_TRUE(again.back().selected);

    context->setCameraId(L"an old camera");
    // Unlike listing the cameras, starting the preview replaces a stored name that matches no
    // device with the camera actually used.
    core_->startLocalPreview(nullptr);
    EXPECT_NE(context->cameraId(), CString(L"an old camera"));
    EXPECT_EQ(context->cameraId(), core_->cameraDevices().front().name);

    core_->setMicVolume(35);
    EXPECT_EQ(core_->micVolume(), 35u);
    core_->stopMedia();
    EXPECT_TRUE(journalHas("stopAllRemoteView"));
}

TEST_F(TRTCCloudCoreTest, AnUnpluggedCameraChoiceShowsTheSdksCameraAndStaysStored)
{
    CGlobalContext *context = CGlobalContext::instance();
    context->setCameraId(L"a camera unplugged since");
    trtc::ITRTCDeviceInfo *current = core_->cloud()->getDeviceManager()->getCurrentDevice(TRTCDeviceTypeCamera);
    ASSERT_NE(current, nullptr);
    // The name is copied out before release(), because the pointer from getDeviceName() must not
    // be used once the device object is gone.
    const CString currentName(QString::fromUtf8(current->getDeviceName()));
    current->release();
    const std::vector<MediaDeviceInfo> cameras = core_->cameraDevices();
    ASSERT_FALSE(cameras.empty());
    for (const MediaDeviceInfo &camera : cameras) {
        EXPECT_EQ(camera.kind, CString(L"camera"));
        // Checked for each camera, so this also proves that no other entry is marked.
        EXPECT_EQ(camera.selected, camera.name == currentName) << camera.name.toQString().toStdString();
    }
    // Listing only shows the SDK's camera; the windows decide whether to store it.
    EXPECT_EQ(context->cameraId(), CString(L"a camera unplugged since"));
}

TEST_F(TRTCCloudCoreTest, StoppingTheMediaStopsViewsPreviewAndMicrophoneAndUninitForgetsTheWindows)
{
    // Drops the calls made by init(), so the stops found below come from stopMedia() alone.
    TRTCTEST::reset();
    core_->stopMedia();
    const std::vector<std::string> calls = TRTCTEST::journal();
    std::vector<std::string> stops;
    // Other calls may appear between the stops; the filtered list still keeps their order, which
    // the comparison checks.
    for (const std::string &call : calls)
        if (call == "stopAllRemoteView" || call == "stopLocalPreview" || call == "stopLocalAudio")
            stops.push_back(call);
    EXPECT_EQ(stops, (std::vector<std::string>{"stopAllRemoteView", "stopLocalPreview", "stopLocalAudio"}));

    Recorder window;
    core_->registerMessage(WM_USER_TRTC_CONNECTION_RECOVERY, window.window.hwnd());
    core_->uninit();
    // Called on the core directly, as uninit() has already taken it off the SDK's callbacks.
    core_->onConnectionRecovery();
    // Registered after the recovery was raised, so once it is in, a posted recovery would be too.
    core_->registerMessage(WM_USER_TRTC_CONNECTION_LOST, window.window.hwnd());
    core_->onConnectionLost();
    ASSERT_TRUE(waitFor([&] { return !window.of(WM_USER_TRTC_CONNECTION_LOST).empty(); }));
    EXPECT_TRUE(window.of(WM_USER_TRTC_CONNECTION_RECOVERY).empty());
    EXPECT_TRUE(journalHas("removeCallback"));
}

TEST_F(TRTCCloudCoreTest, ScreenSourcesAreTheScreenAndTheSessionsWindowsWithSmallPictures)
{
    // Guarantees one shareable window, so the list has at least two entries: the screen and this
    // one.
    win32::MessageWindow shared("SharedDocument", "Lesson slides", [](MSG *, LRESULT *) { return false; });
    trtc::ITRTCScreenCaptureSourceList *sources = core_->screenCaptureSources();
    ASSERT_NE(sources, nullptr);
    ASSERT_GE(sources->getCount(), 2u);
    const TRTCScreenCaptureSourceEntry screen = sources->getSourceInfo(0);
    EXPECT_EQ(screen.info.type, TRTCScreenCaptureSourceTypeScreen);
    EXPECT_STREQ(screen.info.sourceName, "Screen1");
    EXPECT_EQ(screen.thumbBGRA.width, 120u);
    EXPECT_EQ(screen.thumbBGRA.height, 70u);
    // Four bytes to a pixel: 120 * 70 * 4 = 33600.
    EXPECT_EQ(screen.thumbBGRA.length, 120u * 70u * 4u);
    EXPECT_EQ(screen.iconBGRA.width, 20u);
    bool found = false;
    // Entry 0 is the screen, so the windows start at 1. Their order is not assumed: the shared
    // window is found by its handle, which the source id carries.
    for (std::uint32_t i = 1; i < sources->getCount(); ++i) {
        const TRTCScreenCaptureSourceEntry entry = sources->getSourceInfo(i);
        if (entry.info.sourceId == std::intptr_t(shared.hwnd())) {
            found = true;
            EXPECT_EQ(entry.info.type, TRTCScreenCaptureSourceTypeWindow);
            EXPECT_STREQ(entry.info.sourceName, "Lesson slides");
        }
    }
    EXPECT_TRUE(found);
    // The list is released by its user, and only after the entries and their names have been read.
    sources->release();
}

TEST_F(TRTCCloudCoreTest, ARemoteViewShowsAUserWhoseIdIsAboveTheSignedRange)
{
    // Every client enters the room under its id's unsigned decimal text.
    const std::uint32_t speaker = 4000000000u;
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));
    qortest::MediaPeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("presenter-peer"),
                           {QString::number(relay.port()), "23", QString::number(speaker), "unused_stream"}));
    // The peer has to be ready before this process enters room 23.
    ASSERT_TRUE(peer.waitForOutput("READY\n"));

    Recorder window;
    core_->registerMessage(WM_USER_TRTC_ENTER_ROOM, window.window.hwnd());
    core_->registerMessage(WM_USER_TRTC_USER_VIDEO, window.window.hwnd());
    TRTCParams params;
    params.sdkAppId = CGlobalContext::instance()->trtcAppId();
    params.userId = "5";
    params.userSig = "sig";
    params.roomId = 23;
    params.role = 21;
    core_->cloud()->enterRoom(params, 1);
    ASSERT_TRUE(waitFor([&] { return !window.of(WM_USER_TRTC_ENTER_ROOM).empty(); }));
    // A positive value means the room was entered; a failure comes as a negative code, such as the
    // -3 in the event table.
    ASSERT_GT(window.of(WM_USER_TRTC_ENTER_ROOM)[0].lParam, 0);
    std::string announced;
    // Copies the text and leaves the original alone, because this condition runs many times over
    // the same messages. The strings are deleted once, after the wait.
    ASSERT_TRUE(waitFor([&] {
        for (const MSG &m : window.of(WM_USER_TRTC_USER_VIDEO))
            if (m.lParam == 1 && announced.empty())
                announced = *reinterpret_cast<std::string *>(m.wParam);
        return !announced.empty();
    }, 20000));
    for (const MSG &m : window.of(WM_USER_TRTC_USER_VIDEO))
        delete reinterpret_cast<std::string *>(m.wParam);
    EXPECT_EQ(announced, std::to_string(speaker));

    struct Case
    {
        const char *name;
        TRTCVideoStreamType type;
        const char *startCall;
        const char *stopCall;
    };
    // The camera and the screen share have separate start and stop calls in the SDK but one update
    // call, where only the stream type tells them apart.
    const Case cases[] = {
        {"camera", TRTCVideoStreamTypeBig, "startRemoteView", "stopRemoteView"},
        {"screen", TRTCVideoStreamTypeSub, "startRemoteSubStreamView", "stopRemoteSubStreamView"},
    };
    QWidget seat;
    seat.resize(320, 180);
    const TXView view = reinterpret_cast<TXView>(seat.winId());
    for (const Case &c : cases) {
        // Emptied for each case, so an entry left by the camera cannot satisfy the check for the
        // screen.
        TRTCTEST::clearJournal();
        core_->startRemoteView(speaker, c.type, view);
        core_->updateRemoteView(speaker, c.type, view);
        core_->stopRemoteView(speaker, c.type);
        const std::string user = std::to_string(speaker);
        // The journal writes the view as a decimal number, so the handle is converted the same
        // way; the user has to appear as 4000000000, not as a negative number.
        EXPECT_TRUE(journalHas(std::string(c.startCall) + " " + user + " " + std::to_string(std::uintptr_t(view))))
            << c.name;
        EXPECT_TRUE(journalHas("updateRemoteView " + user + " " + std::to_string(int(c.type)) + " "
                               + std::to_string(std::uintptr_t(view))))
            << c.name;
        EXPECT_TRUE(journalHas(std::string(c.stopCall) + " " + user)) << c.name;
    }
    // The camera view plays the speaker's published picture.
    core_->startRemoteView(speaker, TRTCVideoStreamTypeBig, view);
    EXPECT_TRUE(waitFor([&] { return userShownIn(seat.winId()) == QString::number(speaker); }, 20000));
    core_->stopRemoteView(speaker, TRTCVideoStreamTypeBig);
    // Leaves the room while the relay is still connected, then closes the connection, which
    // belongs to the process-wide engine and would otherwise last beyond this test.
    core_->cloud()->exitRoom();
    mediaengine::Engine::instance().disconnectRelay();
}
