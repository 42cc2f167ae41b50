// The live player over the SDK facade: the presenter's relayed stream plays and its begin event
// reaches only the windows registered for it; volume and speaker choice as the SDK is given them.
#include "media/TRTCLivePlayer.h"

#include "app/CGlobalContext.h"
#include "../../http/tests/ProgramLog.h"

#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "win32/msg/MessageWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessaly;

namespace {

struct Recorder
{
    std::vector<UINT> messages;
    win32::MessageWindow window{"TestRecorder", "", [this](MSG *msg, LRESULT *) {
                                    messages.push_back(msg->message);
                                    return true;
                                }};
};

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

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
    TRTCTEST::reset();
    player->selectSpeaker(L"No such speaker");
    EXPECT_TRUE(playerJournalHas("setSpeakerDevice 0"));
}

TEST_F(TRTCLivePlayerTest, ThePresentersRelayedStreamPlaysAndBeginsOnlyForItsWindows)
{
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
    player->registerMessage(WM_USER_LIVE_PLAY_BEGIN, begin.window.hwnd());
    player->registerMessage(WM_USER_LIVE_PLAY_END, end.window.hwnd());
    player->startPlay(TRTCLivePlayer::flvUrl(L"live.example", 1400732961u, 22, 3001).c_str(), PLAY_TYPE_LIVE_FLV);
    EXPECT_TRUE(waitFor([&] { return !begin.messages.empty(); }));
    EXPECT_TRUE(player->isPlaying());
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(begin.messages.begin(), begin.messages.end(), WM_USER_LIVE_PLAY_BEGIN), 1);
    EXPECT_TRUE(end.messages.empty());
    player->stopPlay();
    player->clearMessages();
    cloud->stopPublishing();
    cloud->exitRoom();
    destroyTRTCShareInstance();
}
