// The OBS recorder adapter against the recorder peer playing "obs/lmvobs": data files, the
// configuration file announced by 1038, the stream-name start, its events, both watchdogs.
#include "RecorderFixture.h"

#include "adapter/recorderadapter/OBSRecordAdapter.h"
#include "utils/standardpath/StandardPath.h"

#include "win32/registry/Registry.h"

#include <functional>

using namespace recordertest;

namespace {

// Requests the test sends to the peer window through askPeer. Only kPeerPostEvent carries
// something in lParam, the event code the peer is to post back; the other two go with 0.
constexpr UINT kPeerPostEvent = 1090;
constexpr UINT kPeerPostMicError = 1091;
constexpr UINT kPeerPostPublished = 1092;

class ObsRecorder : public RecorderFixture
{
protected:
    // Must run before initialize, which needs the program in place. Each data file holds its own
    // relative name, so a copy found in the data folder can be matched to its source. An ASSERT
    // failing in here leaves only this helper, not the calling test.
    void installObs(bool withDataFiles = true)
    {
        installPeer(QStringLiteral("obs/lmvobs"));
        if (withDataFiles) {
            for (const char *file : {"global.ini", "profiles/Untitled.ini", "sceneCollection/scenes.xconfig"})
                ASSERT_TRUE(qortest::writeFile(appFile(QStringLiteral("obs/") + file), QByteArray("data of ") + file));
        }
    }
    // After a restart, pass the old handle as other; otherwise the wait could end at once on the
    // window still held from before.
    void waitRunning(OBSRecordAdapter &adapter, HWND other = 0)
    {
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter.recorderWindow() && adapter.recorderWindow() != other; }));
    }
    // The window is awaited before config, so that the 1038 announcement has a receiver.
    void startRecording(OBSRecordAdapter &adapter)
    {
        adapter.initialize();
        waitRunning(adapter);
        adapter.config(table());
        adapter.startRecord(QStringLiteral("s1"), true);
    }
    static QHash<QString, QString> table()
    {
        return {{"MicDevice", "mic1"},   {"PlaybackDevice", "spk1"}, {"BaseWidth", "1920"}, {"BaseHeight", "1080"},
                {"Downscale", "1.5"},    {"RecordFPS", "20"},        {"RecordVideoBitrate", "500"},
                {"CaptureRegion", "0"},  {"Monitor", "1"},           {"RecordServerUrls", "rtmp://a;rtmp://b"},
                {"RecordServerUrl", "rtmp://b"}};
    }
};

TEST_F(ObsRecorder, DataFilesConfigurationFileStartMessageAndPublish)
{
    installObs();
    OBSRecordAdapter adapter;
    startRecording(adapter);
    const QString data = StandardPath::getDataSubPath(QStringLiteral("OBS"));
    // Section 2 onwards drops the first two words of the journal line and keeps the rest whole, so
    // a data path containing spaces still compares correctly.
    EXPECT_EQ(waitLine(QStringLiteral("start ")).section(QLatin1Char(' '), 2), "-lmv|-datapath|" + data);
    EXPECT_EQ(qortest::readFile(data + "/sceneCollection/scenes.xconfig"), QByteArray("data of sceneCollection/scenes.xconfig"));
    EXPECT_EQ(qortest::readFile(data + "/profiles/Untitled.ini"), QByteArray("data of profiles/Untitled.ini"));
    // The expected text holds a literal backslash and n, because the journal keeps one entry per
    // line. RecordFPS, RecordVideoBitrate and RecordServerUrl appear in the file as FPS,
    // VideoBitrate and PublishURL.
    EXPECT_EQ(waitLine(QStringLiteral("post 1038 ini")),
              "post 1038 ini \\n\\n[Dynamic]\\nPlaybackDevice=spk1\\nMicDevice=mic1\\nBaseWidth=1920\\nBaseHeight=1080"
              "\\nDownscale=1.5\\nVideoBitrate=500\\nFPS=20\\nCaptureRegion=0\\nMonitor=1\\nPublishURL=rtmp://b\\n");
    EXPECT_FALSE(waitLine(QStringLiteral("copydata 1042 3 nul s1")).isEmpty());
    QString layer;
    QString name = getApplicationDirPath() + "\\OBS\\LMVOBS.exe";
    // The registry value is named by the program path with backslashes throughout, so the folder's
    // forward slashes are converted before the lookup.
    name.replace('/', '\\');
    EXPECT_TRUE(win32::RegQueryValue(
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers", name, layer));
    EXPECT_EQ(layer, QStringLiteral("WIN7RTM"));
    // Sending the start message does not count as started; that is announced only once the peer
    // reports publishing.
    EXPECT_EQ(started, 0);
    askPeer(adapter.recorderWindow(), kPeerPostPublished);
    ASSERT_TRUE(qortest::waitUntil([&] { return started == 1; }));
    // The publish watchdog is gone: no exception 7 follows while the checks go on past its delay.
    EXPECT_FALSE(waitLine(QStringLiteral("copydata 1042"), journalCount("copydata 1042") + 7).isEmpty());
    EXPECT_TRUE(exceptions.isEmpty());
}

TEST_F(ObsRecorder, WithoutDataFilesTheProgramRunsPortable)
{
    installObs(false);
    OBSRecordAdapter adapter;
    startRecording(adapter);
    EXPECT_EQ(waitLine(QStringLiteral("start ")).section(QLatin1Char(' '), 2), QStringLiteral("-lmv|-portable"));
    EXPECT_FALSE(adapter.usesDataPath());
    EXPECT_FALSE(waitLine(QStringLiteral("post 1038 ini \\n\\n[Dynamic]")).isEmpty()) << "read from the program folder";
}

TEST_F(ObsRecorder, ConfigurationFileDefaultsAndRefusedLineBreaks)
{
    // A lone BaseWidth of 800 comes out as the default pair 1080 by 650, and a lone CaptureRegionX
    // of 5 as 32 and 32. A value with a line break is emptied rather than cut, so the microphone
    // name cannot add a second FPS line. The region coordinates appear here because CaptureRegion
    // is 1; with 0, as in the first test, they are left out.
    const QByteArray text = OBSRecordAdapter::dynamicIniText(
        {{"BaseWidth", "800"}, {"CaptureRegion", "1"}, {"CaptureRegionX", "5"}, {"MicDevice", "a\r\nFPS=1"}});
    EXPECT_EQ(text, QByteArray("\r\n\r\n[Dynamic]\r\nPlaybackDevice=Default\r\nMicDevice=\r\nBaseWidth=1080\r\n"
                               "BaseHeight=650\r\nDownscale=1.0\r\nVideoBitrate=400\r\nFPS=15\r\nCaptureRegion=1\r\n"
                               "Monitor=0\r\nCaptureRegionX=32\r\nCaptureRegionY=32\r\nPublishURL=\r\n"));
}

TEST_F(ObsRecorder, EventsOnlyFromTheRecorderAndTheServerRing)
{
    installObs();
    setInRoom(true);
    OBSRecordAdapter adapter;
    startRecording(adapter);
    const HWND peer = adapter.recorderWindow();
    // This names the peer's window but is posted by the test's own process. Had it been accepted,
    // 1011 would have raised exception 1 first, yet the first exception below is 2, from 1003.
    win32::PostMessage(host->hwnd, 1041, WPARAM(peer), 1011);
    // Each event 7 announces a stop, and the third one also moves to the next server.
    for (int i = 0; i < 3; ++i)
        askPeer(peer, kPeerPostEvent, 7);
    ASSERT_TRUE(qortest::waitUntil([&] { return servers.size() == 1; }));
    EXPECT_EQ(servers.first(), QStringLiteral("rtmp://a")) << "the ring starts again at the first";
    EXPECT_EQ(stopped, 3);
    EXPECT_TRUE(waitLine(QStringLiteral("post 1038 ini"), 2).contains("PublishURL=rtmp://a"));
    for (int code : {1003, 1011, 55})
        askPeer(peer, kPeerPostEvent, code);
    ASSERT_TRUE(waitException(3));
    EXPECT_EQ(exceptions.at(0).code, 2);
    EXPECT_EQ(exceptions.at(1).code, 1);
    EXPECT_EQ(exceptions.at(2).code, 10);
}

TEST_F(ObsRecorder, AServerListOfSeparatorsOnlyKeepsTheCurrentServer)
{
    installObs();
    setInRoom(true);
    OBSRecordAdapter adapter;
    adapter.initialize();
    waitRunning(adapter);
    QHash<QString, QString> settings = table();
    settings.insert(QStringLiteral("RecordServerUrls"), QStringLiteral(";;"));
    adapter.config(settings);
    adapter.startRecord(QStringLiteral("s1"), true);
    for (int i = 0; i < 3; ++i)
        askPeer(adapter.recorderWindow(), kPeerPostEvent, 7);
    // The second 1038 follows the third failure, so once it is journalled the stop and server
    // counts can be read without another wait.
    EXPECT_TRUE(waitLine(QStringLiteral("post 1038 ini"), 2).contains("PublishURL=rtmp://b"));
    EXPECT_EQ(stopped, 3);
    EXPECT_TRUE(servers.isEmpty());
    EXPECT_FALSE(waitLine(QStringLiteral("copydata 1042 3 nul s1"), journalCount("copydata 1042") + 1).isEmpty())
        << "the start message goes again to the same server";
    EXPECT_TRUE(exceptions.isEmpty());
}

TEST_F(ObsRecorder, TwoMicrophoneRestartsThenExceptionFive)
{
    installObs();
    OBSRecordAdapter adapter;
    startRecording(adapter);
    for (int restart = 1; restart <= 2; ++restart) {
        const HWND before = adapter.recorderWindow();
        askPeer(before, kPeerPostMicError);
        // The first launch already wrote one start line, so restart 1 expects two lines and
        // restart 2 expects three.
        EXPECT_FALSE(waitLine(QStringLiteral("start "), restart + 1).isEmpty());
        waitRunning(adapter, before);
    }
    // The third microphone error finds both restarts used up and raises the exception instead.
    askPeer(adapter.recorderWindow(), kPeerPostMicError);
    ASSERT_TRUE(waitException());
    EXPECT_EQ(exceptions.first().code, 5);
    EXPECT_EQ(exceptions.first().text, QStringLiteral("restartObsForMicError"));
}

TEST_F(ObsRecorder, NoPublishRaisesSevenAndNoProgramRaisesSix)
{
    installObs();
    OBSRecordAdapter adapter;
    startRecording(adapter);
    // The peer shows its window but is never asked to report publishing, so the publish watchdog
    // fires.
    ASSERT_TRUE(waitException());
    EXPECT_EQ(exceptions.first().code, 7);
    EXPECT_EQ(exceptions.first().text, QStringLiteral("recorder not working"));

    adapter.stopRecord(true);
    // The old program must be gone first, or its window could still be found and exception 6 would
    // not come.
    EXPECT_FALSE(waitLine(QStringLiteral("exit ")).isEmpty());
    ASSERT_TRUE(QFile::remove(appFile(QStringLiteral("obs/lmvobs"))));
    adapter.startRecord(QStringLiteral("s2"), false);
    ASSERT_TRUE(waitException(2));
    EXPECT_EQ(exceptions.at(1).code, 6);
    EXPECT_EQ(exceptions.at(1).text, QStringLiteral("recorder not initialized"));
}

TEST_F(ObsRecorder, AnUnwritableConfigurationFileRaisesEight)
{
    installObs();
    OBSRecordAdapter adapter;
    // startRecording is not used here, since its config call would write the file and announce a
    // 1038 before the path is blocked.
    adapter.initialize();
    waitRunning(adapter);
    const QString path = adapter.dataPath() + "/dynamic.ini";
    struct Row
    {
        const char *name;
        std::function<bool()> block, unblock;
    };
    // Opening /dev/full succeeds and writing to it fails, so the second row passes only if the
    // outcome of the write is checked as well as the opening. Each unblock clears the path for the
    // next row.
    const Row rows[] = {
        {"a folder in its place: it cannot be opened", [&] { return QDir().mkpath(path); },
         [&] { return QDir().rmdir(path); }},
        {"a full disk: it opens and loses what is written", [&] { return QFile::link("/dev/full", path); },
         [&] { return QFile::remove(path); }},
    };
    int resized = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        exceptions.clear();
        ASSERT_TRUE(row.block());
        adapter.config(table());
        // No wait is needed: config raises the exception before it returns.
        ASSERT_EQ(exceptions.size(), 1);
        EXPECT_EQ(exceptions.first().code, 8);
        EXPECT_EQ(exceptions.first().text, QStringLiteral("config-obs-failed"));
        // Posts arrive in order: a 1038 would be journalled before this resize.
        adapter.targetWindowResized();
        EXPECT_FALSE(waitLine(QStringLiteral("post 1035"), ++resized).isEmpty());
        EXPECT_EQ(journalCount(QStringLiteral("post 1038")), 0) << "a file not written is not announced";
        ASSERT_TRUE(row.unblock());
    }
}

TEST_F(ObsRecorder, ARecordingEndedWhileTheProgramRestartsForItsMicrophoneStartsNoProgram)
{
    installObs();
    // Only the test runs the wait for the old program, and no check restarts one meanwhile.
    recorderTimings().checkMs = recorderTimings().closeWaitMs = 10 * 60 * 1000;
    OBSRecordAdapter adapter;
    startRecording(adapter);
    askPeer(adapter.recorderWindow(), kPeerPostMicError);
    ASSERT_FALSE(waitLine(QStringLiteral("exit ")).isEmpty());
    // The old process has to be gone before the slot is called, so that the call reaches the point
    // where a restart would follow.
    ASSERT_TRUE(qortest::waitUntil([&] { return ownPeers(QStringLiteral("lmvobs")).isEmpty(); }));
    adapter.stopRecord(true);
    adapter.uninitialize();
    // The slot is invoked by name, so renaming it fails this assertion at run time, not at compile
    // time. The direct connection runs it within the call, and the next line can look for a new
    // process at once.
    ASSERT_TRUE(QMetaObject::invokeMethod(&adapter, "waitObsClosedToRestart", Qt::DirectConnection));
    EXPECT_TRUE(ownPeers(QStringLiteral("lmvobs")).isEmpty()) << "a program started after the recording ended";
}

} // namespace
