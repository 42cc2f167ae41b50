// The live player over the SDK facade: the presenter's relayed stream plays and its begin event
// reaches only the windows registered for it; volume and speaker choice as the SDK is given them.
#include "media/TRTCLivePlayer.h"

#include "app/CGlobalContext.h"
#include "../../http/tests/ProgramLog.h"

#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "win/WinUser.h"
#include "win32/msg/MessageWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessaly;

namespace {

// The window's handler holds a pointer to this object, so a Recorder must stay where it was made
// and not be copied or moved. The list is declared before the window: it exists before a first
// message can arrive and is destroyed after the window.
struct Recorder
{
    std::vector<UINT> messages;
    win32::MessageWindow window{"TestRecorder", "", [this](MSG *msg, LRESULT *) {
                                    messages.push_back(msg->message);
                                    return true;
                                }};
};

// Pumps the event loop until the condition holds or the time is up. The condition is asked once
// more at the end, so one that comes true during the last round of events still counts.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The journal is taken into one local list first, because begin() and end() must belong to the
// same container.
bool playerJournalHas(const std::string &entry)
{
    const auto calls = TRTCTEST::playerJournal();
    return std::find(calls.begin(), calls.end(), entry) != calls.end();
}

class TRTCLivePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override { httptest::useProgramDataFolder(); }
    void TearDown() override
    {
        // The player, the context and the engine are process-wide, so what one test registers,
        // stores or adds would otherwise reach the next one.
        TRTCLivePlayer::destroyInstance();
        CGlobalContext::destroyInstance();
        mediaengine::Control::reset();
    }
};

} // namespace

TEST_F(TRTCLivePlayerTest, VolumeAndSpeakerChoiceReachThePlayer)
{
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    player->init();
    // The percentage is scaled to 0..65535 and the fraction is cut, not rounded: 1 gives 655.35
    // and so 655, 50 gives 32767.5 and so 32767, and 99 gives 64879.65 and so 64879.
    for (const auto &c : {std::make_pair(1u, 655), std::make_pair(99u, 64879), std::make_pair(50u, 32767),
                          std::make_pair(100u, 65535), std::make_pair(0u, 0)}) {
        player->setVolume(c.first);
        EXPECT_TRUE(playerJournalHas("setVolume " + std::to_string(c.second))) << c.first;
    }
    const std::vector<MediaDeviceInfo> speakers = player->speakerDevices();
    ASSERT_GE(speakers.size(), 1u);
    EXPECT_TRUE(std::none_of(speakers.begin(), speakers.end(), [](const MediaDeviceInfo &d) { return d.selected; }));
    player->selectSpeaker(speakers.back().name);
    EXPECT_TRUE(playerJournalHas("setSpeakerDevice " + std::to_string(speakers.back().index)));
    EXPECT_TRUE(player->speakerDevices().back().selected == false); // the stored choice is the windows'
    // The machine may have a single speaker with index 0, whose entry from the choice above would
    // satisfy the last check by itself.
    TRTCTEST::reset();
    player->selectSpeaker(L"No such speaker");
    EXPECT_TRUE(playerJournalHas("setSpeakerDevice 0"));
}

TEST_F(TRTCLivePlayerTest, SpeakerChoiceMovesTheFlagOnlyForANameOtherThanTheStoredOne)
{
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Speaker, "spk-desk", "Desk speaker");
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Speaker, "spk-head", "Headset");
    OptionInfo options = CGlobalContext::instance()->options();
    options.speaker_id = L"Headset";
    CGlobalContext::instance()->setOptions(options);
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    player->init();
    // Bound as a reference, because the two lambdas look at the list again after each choice and
    // must see the flags move.
    const std::vector<MediaDeviceInfo> &list = player->speakerDevices();
    auto indexOf = [&](const wchar_t *name) {
        for (const MediaDeviceInfo &d : list)
            if (d.name == CString(name))
                return d.index;
        return -1;
    };
    auto selected = [&] {
        std::vector<std::wstring> names;
        for (const MediaDeviceInfo &d : list)
            if (d.selected)
                names.push_back(d.name.str());
        return names;
    };
    // A missing device gives -1, which would go into the table below as an expected index.
    ASSERT_GE(indexOf(L"Desk speaker"), 0);
    ASSERT_GE(indexOf(L"Headset"), 0);
    EXPECT_EQ(selected(), std::vector<std::wstring>{L"Headset"});
    // The rows run in order and build on each other: the flag starts on Headset, moves to the desk
    // speaker, stays there for the stored name, and is gone after the unknown name, which applies
    // index 0.
    const struct { const wchar_t *name; int index; std::vector<std::wstring> selected; } cases[] = {
        {L"Desk speaker", indexOf(L"Desk speaker"), {L"Desk speaker"}},
        // The stored name: the flags stay as they are, the speaker is still applied.
        {L"Headset", indexOf(L"Headset"), {L"Desk speaker"}},
        {L"No such speaker", 0, {}},
    };
    for (const auto &c : cases) {
        TRTCTEST::reset();
        player->selectSpeaker(CString(c.name));
        EXPECT_TRUE(playerJournalHas("setSpeakerDevice " + std::to_string(c.index))) << c.index;
        EXPECT_EQ(selected(), c.selected) << c.index;
    }
}

TEST_F(TRTCLivePlayerTest, ThePresentersRelayedStreamPlaysAndBeginsOnlyForItsWindows)
{
    // The file name without ".flv" is the stream id published below; that match is what lets the
    // player find the presenter's stream.
    EXPECT_EQ(TRTCLivePlayer::flvUrl(L"live.example", 1400732961u, 22, 3001),
              "http://live.example/live/1400732961_22_3001_main.flv");
    // The presenter publishes his stream under its stream id.
    trtc::ITRTCCloud *cloud = getTRTCShareInstance();
    ASSERT_NE(cloud, nullptr);
    TRTCParams params;
    params.sdkAppId = 1400732961u;
    params.userId = "3001";
    params.userSig = "sig";
    params.roomId = 22;
    params.role = 20;
    cloud->enterRoom(params, 1);
    cloud->startLocalPreview(nullptr);
    cloud->startLocalAudio();
    cloud->startPublishing("1400732961_22_3001_main", TRTCVideoStreamTypeBig);

    Recorder begin, end;
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    player->init();
    player->registerMessage(WM_USER_LIVE_PLAY_BEGIN, begin.window.hwnd());
    // Registered twice on purpose: the count of exactly one begin message below shows that a
    // repeated registration does not deliver twice.
    player->registerMessage(WM_USER_LIVE_PLAY_BEGIN, begin.window.hwnd());
    player->registerMessage(WM_USER_LIVE_PLAY_END, end.window.hwnd());
    player->startPlay(TRTCLivePlayer::flvUrl(L"live.example", 1400732961u, 22, 3001).c_str(), PLAY_TYPE_LIVE_FLV);
    EXPECT_TRUE(waitFor([&] { return !begin.messages.empty(); }));
    EXPECT_TRUE(player->isPlaying());
    // One more round of events, so that a second begin message still in the queue would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(begin.messages.begin(), begin.messages.end(), WM_USER_LIVE_PLAY_BEGIN), 1);
    EXPECT_TRUE(end.messages.empty());
    // The recorders are destroyed when this body ends, while the player lives until TearDown(), so
    // it is stopped and its registrations are dropped here.
    player->stopPlay();
    player->clearMessages();
    cloud->stopPublishing();
    cloud->exitRoom();
    destroyTRTCShareInstance();
}

TEST_F(TRTCLivePlayerTest, PlayerEventsReachTheWindowsOfTheirMessagesOnly)
{
    Recorder windows[3];
    const UINT registered[3] = {WM_USER_LIVE_PLAY_BEGIN, WM_USER_LIVE_PLAY_END, WM_USER_LIVE_PLAY_DISCONNECT};
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    for (int w = 0; w < 3; ++w)
        player->registerMessage(registered[w], windows[w].window.hwnd());
    // A window's messages arrive in the order they were posted: once a marker posted after the
    // event is in, every message the event posted to that window is in too.
    constexpr UINT kMarker = WM_USER + 999;
    // The second number is an index into windows and registered; -1 stands for an event that must
    // reach none of the three windows.
    const struct { int event; int window; } cases[] = {
        {2004, 0}, {2006, 1}, {-2301, 2}, {2003, -1}, {2005, -1}, {2007, -1}, {-2302, -1}, {0, -1}, {1095, -1},
    };
    for (const auto &c : cases) {
        for (Recorder &r : windows)
            r.messages.clear();
        player->onEventCallback(c.event, 0, nullptr, nullptr, nullptr);
        // The windows expected to stay silent get the marker too, so silence is shown by its
        // arrival and not by waiting for a time-out.
        for (Recorder &r : windows)
            ASSERT_TRUE(PostMessage(r.window.hwnd(), kMarker, 0, 0));
        for (int w = 0; w < 3; ++w) {
            std::vector<UINT> &got = windows[w].messages;
            EXPECT_TRUE(waitFor([&] { return !got.empty() && got.back() == kMarker; })) << c.event;
            got.pop_back();
            EXPECT_EQ(got, w == c.window ? std::vector<UINT>{registered[w]} : std::vector<UINT>{})
                << "event " << c.event << ", window " << w;
        }
    }
}
