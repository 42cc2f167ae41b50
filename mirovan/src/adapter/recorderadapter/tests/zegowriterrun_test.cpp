// The client's ZEGO adapter drives the real zegowriter: found by its window, configured and
// started with the class's stream name, its pushed stream shows the client window it records.
#include "RecorderFixture.h"

#include "MediaRelay.h"
#include "StreamWatch.h"
#include "adapter/recorderadapter/ZegoRecordAdapter.h"

#include "media/engine/MediaEngine.h"

namespace {

using namespace recordertest;

class ZegoWriterRun : public RecorderFixture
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
        ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_TEST_BIN_DIR) + "/zegowriter", appFile("zegowriter")));
        setting("zegorecordappid", "1234");
        setting("zegorecordsignkey", QString::fromLatin1(QByteArray(32, '\x5a').toBase64()));
    }
    void TearDown() override
    {
        mediaengine::Engine::instance().disconnectRelay();
        qunsetenv("QOR_MEDIA_RELAY");
        RecorderFixture::TearDown();
    }
};

TEST_F(ZegoWriterRun, TheRecorderPushesTheClientWindowUnderTheClassStreamAndQuits)
{
    host->show();
    ZegoRecordAdapter adapter;
    adapter.initialize();
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter.isRecorderRunning(); }, 20000));
    const auto firstId = [](mediaengine::DeviceKind kind) {
        const auto devices = mediaengine::Engine::instance().devices(kind);
        return devices.empty() ? QString() : QString::fromStdString(devices.front().id);
    };
    adapter.config({{"BaseX", "0"}, {"BaseY", "0"}, {"BaseWidth", "640"}, {"BaseHeight", "480"},
                    {"Monitor", "0"}, {"RecordType", "1"}, {"RecordServerUrl", "rtmp://push.test/live"},
                    {"MicDevice", firstId(mediaengine::DeviceKind::Microphone)},
                    {"PlaybackDevice", firstId(mediaengine::DeviceKind::Speaker)}});
    zegorecordertest::StreamWatch watch("s7");
    adapter.startRecord(QStringLiteral("s7"), true);
    EXPECT_EQ(started, 1);
    const std::string shown = "window-" + std::to_string(host->hwnd);
    EXPECT_TRUE(qortest::waitUntil([&] { return watch.shown() == shown; }, 20000)) << watch.shown();
    DWORD pid = 0;
    win32::GetWindowThreadProcessId(adapter.recorderWindow(), &pid);
    adapter.stopRecord(true);
    EXPECT_TRUE(qortest::waitUntil([&] { return !isRunning(pid); }, 20000)) << "1037 and 1040 end the recorder";
    EXPECT_TRUE(exceptions.isEmpty()) << exceptions.value(0).code << " " << exceptions.value(0).text.toStdString();
}

} // namespace
