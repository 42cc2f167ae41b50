// The client's adapters drive the real recorders on the loopback media relay: found by their
// window, configured and started with the class's stream name; the pushed stream shows what they
// record, the record type switches between the client window and the screen, and a stop with
// quit ends them.
#include "RecorderFixture.h"

#include "MediaRelay.h"
#include "StreamWatch.h"
#include "adapter/recorderadapter/TrtcRecordAdapter.h"
#include "adapter/recorderadapter/ZegoRecordAdapter.h"

#include "media/engine/MediaEngine.h"

namespace {

using namespace recordertest;

class RecorderRun : public RecorderFixture
{
protected:
    qortest::MediaRelay relay;

    void SetUp() override
    {
        RecorderFixture::SetUp();
        ASSERT_TRUE(relay.start());
        qputenv("QOR_MEDIA_RELAY", QStringLiteral("127.0.0.1:%1").arg(relay.port()).toUtf8());
        ASSERT_TRUE(mediaengine::Engine::instance().start());
        ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));
        for (const char *program : {"zegowriter", "trtcwriter"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_TEST_BIN_DIR) + "/" + program, appFile(program)));
        setting("zegorecordappid", "1234");
        setting("zegorecordsignkey", QString::fromLatin1(QByteArray(32, '\x5a').toBase64()));
        const char *trtc[][2] = {{"trtcSdkAppId", "1400"}, {"trtcUserSig", "user-sig"}, {"trtcUserId", "rec-user"},
                                 {"trtcAppId", "1252"}, {"trtcBizId", "3891"}};
        for (const auto &pair : trtc)
            setting(pair[0], QString::fromLatin1(pair[1]));
        host->show();
    }
    static QString firstId(mediaengine::DeviceKind kind)
    {
        const auto devices = mediaengine::Engine::instance().devices(kind);
        return devices.empty() ? QString() : QString::fromStdString(devices.front().id);
    }
    // Starts the recorder and the stream "s7" of the client window.
    void record(RecorderWindowAdapter &adapter)
    {
        adapter.initialize();
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter.isRecorderRunning(); }, 20000));
        adapter.config({{"BaseX", "0"}, {"BaseY", "0"}, {"BaseWidth", "640"}, {"BaseHeight", "480"},
                        {"Monitor", "0"}, {"RecordType", "1"}, {"RecordServerUrl", "rtmp://push.test/live"},
                        {"MicDevice", firstId(mediaengine::DeviceKind::Microphone)},
                        {"PlaybackDevice", firstId(mediaengine::DeviceKind::Speaker)}});
        adapter.startRecord(QStringLiteral("s7"), true);
        EXPECT_EQ(started, 1);
    }
    void quit(RecorderWindowAdapter &adapter)
    {
        DWORD pid = 0;
        win32::GetWindowThreadProcessId(adapter.recorderWindow(), &pid);
        adapter.stopRecord(true);
        EXPECT_TRUE(qortest::waitUntil([&] { return !isRunning(pid); }, 20000)) << "1037 and 1040 end the recorder";
        EXPECT_TRUE(exceptions.isEmpty()) << exceptions.value(0).code << " " << exceptions.value(0).text.toStdString();
    }
    void TearDown() override
    {
        mediaengine::Engine::instance().disconnectRelay();
        qunsetenv("QOR_MEDIA_RELAY");
        RecorderFixture::TearDown();
    }
};

TEST_F(RecorderRun, ZegoPushesTheClientWindowThenTheScreenUnderTheClassStream)
{
    zegorecordertest::StreamWatch watch("s7");
    ZegoRecordAdapter adapter;
    record(adapter);
    const std::string window = "window-" + std::to_string(host->hwnd);
    EXPECT_TRUE(qortest::waitUntil([&] { return watch.shown() == window; }, 20000)) << watch.shown();
    adapter.setRecordType(0);
    EXPECT_TRUE(qortest::waitUntil([&] { return watch.shown() == "s7_zego_record_userId"; }, 20000)) << watch.shown();
    quit(adapter);
}

TEST_F(RecorderRun, TrtcPushesTheClientWindowThenTheScreenUnderTheClassStream)
{
    zegorecordertest::StreamWatch watch("s7");
    TrtcRecordAdapter adapter;
    record(adapter);
    const std::string window = "window-" + std::to_string(host->hwnd);
    EXPECT_TRUE(qortest::waitUntil([&] { return watch.shown() == window; }, 20000)) << watch.shown();
    adapter.setRecordType(0);
    EXPECT_TRUE(qortest::waitUntil([&] { return watch.shown() == "rec-user"; }, 20000)) << watch.shown();
    quit(adapter);
}

} // namespace
