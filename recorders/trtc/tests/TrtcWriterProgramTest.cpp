// trtcwriter as a child: commanded by a host window of this test, it pushes the screen through
// the relay under the client's stream name, posts failures as 1041 and ends on quit.
#include "MainWindow.h"
#include "MediaRelay.h"
#include "RecorderTestHost.h"

#include "TestSupport.h"
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

using recordertest::HostWindow;

// The picture the player of the stream last drew into its window; null before the first frame.
QImage played(mediaengine::WindowId window)
{
    return mediaengine::Engine::instance().renderedFrame(window);
}

// Two processes meet here. The child trtcwriter takes its commands through window messages, posts
// its events to the host window and pushes its picture to the relay; this process owns that window
// and the relay, and plays the picture back through its own media engine. SetUp must come before
// start(), since the relay's port and the window's handle are handed to the child when it is
// launched.
class TrtcWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *d : {"tmp", "data"})
            QDir().mkpath(root.filePath(d));
        QFile::setPermissions(root.filePath("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // This process and the child get the same directory; start() puts it into the child's
        // environment too.
        qputenv("QOR_RUNTIME_DIR", recordertest::sharedRuntimeDir().toUtf8());
        ASSERT_TRUE(relay.start());
        host = std::make_unique<HostWindow>();
    }
    void TearDown() override
    {
        // A test that failed before its quit() leaves the child running, so it is ended here while
        // its relay still exists.
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished();
        }
        for (auto &player : players)
            player->release();
        // The engine is shared by the process, but the relay lives for one test. Left connected,
        // the engine would make the next play() skip connectRelay() and miss the new relay's port.
        mediaengine::Engine::instance().disconnectRelay();
        mediaengine::Engine::instance().stopFor("test");
    }
    // extra replaces the default as a whole: start({}) launches the child without a user id.
    void start(const QStringList &extra = {"-userId", "rec-user"})
    {
        program = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QOR_RUNTIME_DIR", recordertest::sharedRuntimeDir());
        env.insert("TMPDIR", root.filePath("tmp"));
        env.insert("QOR_MEDIA_RELAY", QStringLiteral("127.0.0.1:%1").arg(relay.port()));
        program->setProcessEnvironment(env);
        // Standard error joins standard output, so the readAll() in a failing assertion shows
        // both.
        program->setProcessChannelMode(QProcess::MergedChannels);
        program->start(qortest::binDir() + "/trtcwriter",
                       QStringList{"-lmv", "-datapath", root.filePath("data"), "-hostName", "LMVWindow", "-hostHandle",
                                   QString::number(host->hwnd), "-sdkAppId", "1400", "-signKey", "user-sig",
                                   "-appId", "1252", "-bizId", "3891"}
                           + extra);
        ASSERT_TRUE(program->waitForStarted());
        // A started process can't take commands yet. Its window is the sign that it can, and each
        // later message is addressed to that window.
        ASSERT_TRUE(qortest::waitUntil([&] { return recorderWindow() != 0; }, 20000)) << program->readAll().constData();
    }
    // Folder and prefix are the ones the program sets in its main(), below the -datapath given at
    // the start.
    QString logText() const { return recordertest::logText(root.filePath("data/trtcreclog"), "trtcr_*.txt"); }
    // Asks the engine of this process, which learns of the child's streams through the relay, so
    // play() has to connect it first.
    bool published(const std::string &key) const
    {
        const auto streams = mediaengine::Engine::instance().publishedStreams();
        return std::find(streams.begin(), streams.end(), key) != streams.end();
    }
    // Looked up anew on each call by the name the program gives its window; 0 while there is none.
    HWND recorderWindow() const { return win32::FindWindow(QString(), "TrtcRMainWindow"); }
    void command(const QString &streamId, int recordType = 0, int baseWidth = 640)
    {
        commandRaw(QJsonDocument(QJsonObject{{"streamId", streamId}, {"RecordWindowName", "LMVWindow"},
                                             {"PublishURL", "rtmp://push.test/live"}, {"BaseWidth", baseWidth},
                                             {"BaseHeight", 480}, {"Monitor", 0}, {"RecordType", recordType}})
                       .toJson(QJsonDocument::Compact));
    }
    // By value, because a terminating zero is appended. It counts in the size sent: "not json"
    // goes out as 9 bytes. The buffer needs to last just as long as the call, which waits for the
    // recorder's answer.
    void commandRaw(QByteArray payload)
    {
        payload += '\0';
        const COPYDATASTRUCT data{recorder::RECORDER_CMD_START_SERVER_RECORD, DWORD(payload.size()), payload.data()};
        ASSERT_EQ(win32::SendMessageTimeout(recorderWindow(), WM_COPYDATA, WPARAM(host->hwnd), data, SMTO_NORMAL,
                                            10000, nullptr),
                  ERROR_SUCCESS);
    }
    // A player of the stream through the relay, drawing into the window.
    void play(const std::string &streamKey, mediaengine::WindowId window)
    {
        auto &engine = mediaengine::Engine::instance();
        ASSERT_TRUE(engine.startFor("test"));
        // A second play() in the same test reuses the connection of the first.
        if (!engine.isRelayConnected())
            ASSERT_TRUE(engine.connectRelay("127.0.0.1", relay.port()));
        auto player = engine.createPlayer();
        player->setRenderWindow(window);
        player->setStreamKey(streamKey);
        player->play();
        // Kept so that TearDown can release it before the engine is disconnected.
        players.push_back(player);
    }
    void quit()
    {
        // Posted and not sent: the call returns before the recorder has acted, and the wait below
        // covers its whole way out. Exit status and code then tell an orderly end from a crash.
        ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_QUIT, 0, 0), ERROR_SUCCESS);
        ASSERT_TRUE(program->waitForFinished(20000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
    }

    QTemporaryDir root;
    qortest::MediaRelay relay;
    std::unique_ptr<HostWindow> host;
    std::unique_ptr<QProcess> program;
    std::vector<std::shared_ptr<mediaengine::Player>> players;
};

} // namespace

TEST_F(TrtcWriter, AServerRecordIsPlayedUnderTheStreamNameAndEndsOnQuit)
{
    start();
    // The player may come before its stream: it draws nothing until the recorder pushes under that
    // key, so the first frame proves the whole path.
    play("s7", 0x7107);
    command("s7");
    ASSERT_TRUE(qortest::waitUntil([&] { return !played(0x7107).isNull(); }, 20000)) << program->readAll().constData();
    EXPECT_TRUE(published("s7"));
    const QImage frame = played(0x7107);
    // The test picture names its source: the user id for the screen, "window-" and the handle for
    // a window. This is how the checks below tell which one is captured.
    EXPECT_EQ(mediaengine::decodePattern(frame).userId, "rec-user");
    EXPECT_EQ(frame.size(), QSize(640, 480));
    // 1052 switches to the host window and back to its screen, as the pushed picture shows.
    const std::string hostShown = "window-" + std::to_string(host->hwnd);
    // Reads the latest frame on each call, since frames of the old source may still arrive after
    // the switch.
    const auto shown = [] { return mediaengine::decodePattern(played(0x7107)).userId; };
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_SET_RECORD_TYPE, 0, 1), ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return shown() == hostShown; }, 20000)) << shown();
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_SET_RECORD_TYPE, 0, 0), ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return shown() == "rec-user"; }, 20000)) << shown();

    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_STOP_RECORD, 0, 0), ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return !published("s7"); }, 20000));
    quit();
    // The host is told of failures, so a record without one leaves the list empty.
    EXPECT_TRUE(host->events.isEmpty());
    // Read after the child has ended, when its last lines, the exit report among them, have been
    // written.
    const QString log = logText();
    EXPECT_TRUE(log.contains("TRTC callback onEnterRoom")) << log.toStdString();
    EXPECT_TRUE(log.contains("TRTC callback onExitRoom 0")) << log.toStdString();
    // The user signature is a secret: it reaches no log.
    EXPECT_FALSE(log.contains("user-sig"));
}

TEST_F(TrtcWriter, ASecondRecordRightAfterAStopIsPushedAndAQuitEndsIt)
{
    start();
    play("s7", 0x7107);
    play("s9", 0x7109);
    command("s7");
    ASSERT_TRUE(qortest::waitUntil([&] { return published("s7"); }, 20000)) << program->readAll().constData();
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_STOP_RECORD, 0, 0), ERROR_SUCCESS);
    // Sent at once: the first record's exit may still be out. This one records the host window.
    command("s9", 1);
    ASSERT_TRUE(qortest::waitUntil([&] { return !played(0x7109).isNull(); }, 20000)) << program->readAll().constData();
    const std::string hostShown = "window-" + std::to_string(host->hwnd);
    // Waits for the host window's picture instead of judging the first frame that arrived.
    EXPECT_TRUE(qortest::waitUntil([&] { return mediaengine::decodePattern(played(0x7109)).userId == hostShown; },
                                   20000))
        << mediaengine::decodePattern(played(0x7109)).userId;
    EXPECT_FALSE(published("s7"));
    // Quit while recording: the program leaves the room before it ends.
    quit();
    // The child has ended, but this engine hears of the lost stream through the relay a little
    // later.
    EXPECT_TRUE(qortest::waitUntil([&] { return !published("s9"); }, 20000));
    EXPECT_TRUE(host->events.isEmpty());
    EXPECT_TRUE(logText().contains("TRTC callback onExitRoom 0"));
}

TEST_F(TrtcWriter, WithoutAUserIdTheStartUpPosts105AndAStart100)
{
    start({});
    // This first event comes from the start-up alone; no command has been sent yet.
    ASSERT_TRUE(qortest::waitUntil([&] { return !host->events.isEmpty(); }, 20000)) << program->readAll().constData();
    command("s8");
    // The adapter itself just logs a start when it is not initialised, so the second event is
    // raised by the program around it.
    ASSERT_TRUE(qortest::waitUntil([&] { return host->events.size() == 2; }, 20000)) << program->readAll().constData();
    // Built while the child runs, because recorderWindow() finds no window after the quit. Each
    // event carries the sender's window first and the code second.
    const QList<QPair<WPARAM, LPARAM>> expected = {
        {WPARAM(recorderWindow()), LPARAM(recorder::RECORDER_EVT_PARAM_ERROR)},
        {WPARAM(recorderWindow()), LPARAM(recorder::RECORDER_EVT_INIT_SDK_FAILED)}};
    EXPECT_EQ(host->events, expected);
    quit();
    EXPECT_EQ(host->events.size(), 2);
}

// A start whose setup fails still pushes; after a stop the recorder outlives its host until a
// quit, which any process may send.
TEST_F(TrtcWriter, AFailedSetupStillPushesAndAfterAStopOnlyAQuitEndsIt)
{
    start();
    play("s3", 0x7103);
    // The width of 0 spoils the setup, which is reported as 105, and yet the stream has to appear.
    command("s3", 0, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return !played(0x7103).isNull(); }, 20000)) << program->readAll().constData();
    ASSERT_TRUE(qortest::waitUntil([&] { return host->events.size() == 1; }, 10000));
    EXPECT_EQ(host->events.first().second, LPARAM(recorder::RECORDER_EVT_PARAM_ERROR));
    // No JSON: the failed setup's 105, then the adapter's for the empty stream id.
    commandRaw("not json");
    ASSERT_TRUE(qortest::waitUntil([&] { return host->events.size() == 3; }, 10000)) << host->events.size();
    for (const auto &e : host->events)
        EXPECT_EQ(e, qMakePair(WPARAM(recorderWindow()), LPARAM(recorder::RECORDER_EVT_PARAM_ERROR)));
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_STOP_RECORD, 0, 0), ERROR_SUCCESS);
    // Sent after the stop, so that a start with a failed setup and nothing to push is the last
    // thing before the host goes away.
    commandRaw("not json");
    // The client is gone: this process no longer owns the host window, and its quit is taken.
    host.reset();
    quit();
    const QString log = logText();
    EXPECT_TRUE(log.contains("--recordAndPublish: rtmp://push.test/live/s3")) << log.toStdString();
    EXPECT_TRUE(log.contains("stopCheckHostWindow"));
    // The host window vanished while the recorder was running. With the check still active that
    // would have been logged and could have ended the program before the quit.
    EXPECT_FALSE(log.contains("Host window does not exits")) << log.toStdString();
    // Three start commands were sent, yet the timer was started once.
    EXPECT_EQ(log.count("start host check timer"), 1);
}
