// The recorder window's command protocol with a recording adapter that journals its calls: the
// host is a window of this process, commands go through the window-message layer.
#include "FakeAdapter.h"
#include "MainWindow.h"
#include "RecorderTestHost.h"
#include "TestSupport.h"
#include "Win32TestSupport.h"
#include "win32/msg/Messages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using recorder::MainWindow;

namespace {

using recordertest::HostWindow;

class RecorderWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        qputenv("QOR_RUNTIME_DIR", runtime.path().toUtf8());
        host = std::make_unique<HostWindow>(QStringLiteral("LMVWindow"));
        recorder::RecorderProgram program;
        program.windowName = QStringLiteral("ZegoRMainWindow");
        program.createAdapter = [this](QObject *parent) { return fake = new FakeAdapter(parent); };
        window = std::make_unique<MainWindow>(program, QStringLiteral("LMVWindow"), host->hwnd);
        closed = false;
        QObject::connect(window.get(), &MainWindow::signal_closed, [this] { closed = true; });
    }
    void TearDown() override { qunsetenv("QOR_RUNTIME_DIR"); }

    HWND recorderWindow() { return win32::hwndOf(window.get()); }

    void send(ULONG_PTR kind, const QByteArray &payload, HWND sender)
    {
        QByteArray bytes = payload + '\0';
        const COPYDATASTRUCT data{kind, DWORD(bytes.size()), bytes.data()};
        ASSERT_EQ(win32::SendMessageTimeout(recorderWindow(), WM_COPYDATA, WPARAM(sender), data, SMTO_NORMAL, 5000, nullptr),
                  ERROR_SUCCESS);
    }
    void start(ULONG_PTR kind, QJsonObject payload) { send(kind, QJsonDocument(payload).toJson(QJsonDocument::Compact), host->hwnd); }
    // Posts a command and waits until it was handled: posted messages arrive in order, and a
    // record type posted after it reaches the adapter.
    void post(UINT message, LPARAM lParam = 0)
    {
        ASSERT_EQ(win32::PostMessage(recorderWindow(), message, 0, lParam), ERROR_SUCCESS);
        const LPARAM mark = 9000 + ++marker;
        ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_SET_RECORD_TYPE, 0, mark), ERROR_SUCCESS);
        ASSERT_TRUE(qortest::waitUntil([&] { return fake->calls.contains(QStringLiteral("setRecordType %1").arg(mark)); }));
        fake->calls.removeAll(QStringLiteral("setRecordType %1").arg(mark));
    }
    // Waits for the events posted so far to reach the host, behind a marker of its own.
    void settleEvents()
    {
        const int before = host->events.size();
        emit fake->signal_captureError(999);
        ASSERT_TRUE(qortest::waitUntil([&] { return host->events.size() > before && host->events.last().second == 999; }));
        host->events.removeLast();
    }
    static QJsonObject payload(const QString &streamId = QStringLiteral("s1"))
    {
        return {{"streamId", streamId}, {"RecordWindowName", "LMVWindow"}, {"PublishURL", "rtmp://push.test/live"},
                {"VideoBitrate", 600}, {"FPS", 20}, {"BaseWidth", 1920}, {"BaseHeight", 1080}, {"Monitor", 0},
                {"RecordType", 0}};
    }
    QList<LPARAM> eventCodes() const
    {
        QList<LPARAM> codes;
        for (const auto &e : host->events)
            codes.append(e.second);
        return codes;
    }

    QTemporaryDir runtime;
    std::unique_ptr<HostWindow> host;
    std::unique_ptr<MainWindow> window;
    FakeAdapter *fake = nullptr;
    bool closed = false;
    LPARAM marker = 0;
};

} // namespace

TEST_F(RecorderWindow, ServerRecordConfiguresTheCaptureThenPublishesOnce)
{
    EXPECT_EQ(window->windowTitle(), "ZegoRMainWindow");
    EXPECT_EQ(win32::FindWindow(QString(), "ZegoRMainWindow"), recorderWindow());
    EXPECT_EQ(fake->calls, QStringList({"initialize"}));
    fake->calls.clear();
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    EXPECT_EQ(fake->calls, QStringList({"stopCloudRecord", QStringLiteral("setHostHandle %1").arg(host->hwnd),
                                        "setScreenId 0", "setEncodedSize 1280 720 1280 720",
                                        "setEncodedParameters 600000 20", "setRecordType 0",
                                        "startCloudRecord rtmp://push.test/live/s1 s1"}));
    // The same command again repeats the running record: nothing happens.
    fake->calls.clear();
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(", ").toStdString();
    // Another stream: the running record stops and the new one starts.
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload("s2"));
    EXPECT_EQ(fake->callsOf("stopCloudRecord").size(), 1);
    EXPECT_EQ(fake->callsOf("startCloudRecord"), QStringList({"startCloudRecord rtmp://push.test/live/s2 s2"}));
    settleEvents();
    EXPECT_TRUE(host->events.isEmpty());
}

TEST_F(RecorderWindow, PlainStartStopsThePushAndStartsNone)
{
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    fake->calls.clear();
    start(recorder::RECORDER_CMD_START_RECORD, payload());
    EXPECT_EQ(fake->callsOf("stopCloudRecord").size(), 1);
    EXPECT_EQ(fake->callsOf("setEncodedSize").size(), 1);
    EXPECT_TRUE(fake->callsOf("startCloudRecord").isEmpty());
    // Recording stays set: the same plain start again does nothing more.
    fake->calls.clear();
    start(recorder::RECORDER_CMD_START_RECORD, payload());
    EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(", ").toStdString();
}

TEST_F(RecorderWindow, BitrateRateAndSizeAreClampedAndRounded)
{
    struct Row
    {
        QJsonValue bitrate;
        QJsonValue fps;
        const char *parameters;
    };
    const Row rows[] = {
        {20, 60, "setEncodedParameters 40000 30"},
        {5000, 1, "setEncodedParameters 2000000 5"},
        {QJsonValue(), QJsonValue(), "setEncodedParameters 480000 15"},
        {"700", 24.6, "setEncodedParameters 700000 25"},
        {3e9, 1e10, "setEncodedParameters 2000000 30"},
        {1e30, 1e300, "setEncodedParameters 2000000 30"},
        {-1e30, -1e300, "setEncodedParameters 40000 5"},
    };
    int n = 0;
    for (const Row &row : rows) {
        QJsonObject p = payload(QStringLiteral("c%1").arg(++n));
        p.remove("VideoBitrate");
        p.remove("FPS");
        if (!row.bitrate.isNull())
            p.insert("VideoBitrate", row.bitrate);
        if (!row.fps.isNull())
            p.insert("FPS", row.fps);
        fake->calls.clear();
        start(recorder::RECORDER_CMD_START_RECORD, p);
        EXPECT_EQ(fake->callsOf("setEncodedParameters"), QStringList({row.parameters})) << row.parameters;
    }
    struct Size
    {
        int w, h, ew, eh;
    };
    for (const Size &z : {Size{1920, 1080, 1280, 720}, Size{1366, 768, 1280, 720}, Size{1024, 768, 1024, 768},
                          Size{1000, 750, 992, 736}, Size{1, 1, 0, 0}})
        EXPECT_EQ(MainWindow::encodedSize(z.w, z.h), QSize(z.ew, z.eh)) << z.w << "x" << z.h;
}

TEST_F(RecorderWindow, AFailedSetupPosts105AndStillStartsTheCloudRecordWithWhatItStored)
{
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload("good"));
    // Each row its own stream, so none repeats the running record; the rows that carry an
    // address carry another one, which their setup stores before it fails.
    const auto without = [](const char *streamId, const char *key) {
        QJsonObject p = payload(streamId);
        p.insert("PublishURL", "rtmp://push.test/other");
        p.remove(QLatin1String(key));
        return QJsonDocument(p).toJson(QJsonDocument::Compact);
    };
    const auto with = [](const char *streamId, const char *key, const QJsonValue &value) {
        QJsonObject p = payload(streamId);
        p.insert("PublishURL", "rtmp://push.test/other");
        p.insert(QLatin1String(key), value);
        return QJsonDocument(p).toJson(QJsonDocument::Compact);
    };
    // A failed setup of a plain start (1036) starts nothing.
    fake->calls.clear();
    QJsonObject plain = payload("b9");
    plain.insert("BaseWidth", 0);
    start(recorder::RECORDER_CMD_START_RECORD, plain);
    settleEvents();
    EXPECT_TRUE(fake->callsOf("startCloudRecord").isEmpty());
    struct Row
    {
        QByteArray payload;
        QString started; // the startCloudRecord call
        int errors;      // events 105
    };
    const QList<Row> rows = {
        {without("b1", "PublishURL"), "startCloudRecord rtmp://push.test/live/b1 b1", 1},
        {with("b2", "PublishURL", ""), "startCloudRecord rtmp://push.test/live/b2 b2", 1},
        {with("b3", "BaseWidth", 0), "startCloudRecord rtmp://push.test/other/b3 b3", 1},
        {without("b4", "BaseHeight"), "startCloudRecord rtmp://push.test/other/b4 b4", 1},
        {without("b5", "Monitor"), "startCloudRecord rtmp://push.test/other/b5 b5", 1},
        {with("b6", "Monitor", -1), "startCloudRecord rtmp://push.test/other/b6 b6", 1},
        {with("b7", "RecordType", ""), "startCloudRecord rtmp://push.test/other/b7 b7", 1},
        {with("b8", "RecordType", -2), "startCloudRecord rtmp://push.test/other/b8 b8", 1},
        // No JSON: the setup fails for want of an address, and the empty stream id is refused.
        {"not json", "startCloudRecord rtmp://push.test/other/ ", 2},
    };
    for (const Row &row : rows) {
        fake->calls.clear();
        host->events.clear();
        send(recorder::RECORDER_CMD_START_SERVER_RECORD, row.payload, host->hwnd);
        settleEvents();
        EXPECT_EQ(eventCodes(), QVector<LPARAM>(row.errors, recorder::RECORDER_EVT_PARAM_ERROR).toList()) << row.payload.constData();
        for (const auto &e : host->events)
            EXPECT_EQ(e.first, WPARAM(recorderWindow()));
        EXPECT_EQ(fake->callsOf("stopCloudRecord").size(), 1) << row.payload.constData();
        EXPECT_EQ(fake->callsOf("startCloudRecord"), QStringList({row.started})) << row.payload.constData();
        EXPECT_TRUE(fake->callsOf("setHostHandle").isEmpty()) << row.payload.constData();
    }
}

// What the host sends reaches the log escaped, each text on one line, and a long one cut.
TEST_F(RecorderWindow, TheHostsTextsReachTheLogEscapedOnOneLine)
{
    qortest::LogCapture log;
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload(QStringLiteral("s\n\x1b[2J")));
    qortest::expectOneLineEach(log, {"MainWindow::processRecordMessage: publish="}, QStringLiteral("s\\n\\u001b[2J"));
    qortest::expectOneLineEach(log, {"--recordAndPublish:"}, QStringLiteral("rtmp://push.test/live/s\\n\\u001b[2J"));

    log.clear();
    send(recorder::RECORDER_CMD_START_RECORD, "not json\r\n\x01", host->hwnd);
    qortest::expectOneLineEach(log, {"parse json erro:", "MainWindow::setupCaptureFromMessage:"},
                               QStringLiteral("not json\\r\\n\\u0001"));

    log.clear();
    QJsonObject big = payload(QStringLiteral("s3"));
    big.insert("padding", QString(20000, QLatin1Char('z')));
    const QByteArray bytes = QJsonDocument(big).toJson(QJsonDocument::Compact);
    send(recorder::RECORDER_CMD_START_RECORD, bytes, host->hwnd);
    EXPECT_EQ(log.messagesWith(QStringLiteral("MainWindow::setupCaptureFromMessage:")),
              QStringList(QStringLiteral("MainWindow::setupCaptureFromMessage: %1... [cut: %2 characters]")
                              .arg(QString::fromLatin1(bytes.left(1024)))
                              .arg(bytes.size())));
}

TEST_F(RecorderWindow, StartBeforeTheSdkIsReadyIsRefusedWithInitError)
{
    fake->initialized = false;
    fake->calls.clear();
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    settleEvents();
    EXPECT_EQ(eventCodes(), QList<LPARAM>({recorder::RECORDER_EVT_INIT_SDK_FAILED}));
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(RecorderWindow, PostedAndDeviceCommandsReachTheAdapter)
{
    fake->calls.clear();
    post(recorder::RECORDER_CMD_ENABLE_MIC, 1);
    post(recorder::RECORDER_CMD_ENABLE_MIC, 2);
    post(recorder::RECORDER_CMD_SET_RECORD_TYPE, 1);
    post(recorder::RECORDER_CMD_TARGET_RESIZED, 0);
    send(recorder::RECORDER_CMD_SET_MIC_DEVICE, "", host->hwnd);
    send(recorder::RECORDER_CMD_SET_MIC_DEVICE, "mic-2", host->hwnd);
    send(recorder::RECORDER_CMD_SET_SPEAKER_DEVICE, "", host->hwnd);
    // The text ends at its first NUL.
    send(recorder::RECORDER_CMD_SET_SPEAKER_DEVICE, QByteArray("spk-1\0spk-other", 15), host->hwnd);
    EXPECT_EQ(fake->calls, QStringList({"enableMic 1", "enableMic 0", "setRecordType 1", "setMicDevice mic-2",
                                        "setSpeakerDevice ", "setSpeakerDevice spk-1"}));
}

TEST_F(RecorderWindow, AdapterFailuresGoToTheHostAsEvents)
{
    emit fake->signal_deviceError(2, "failed to open microphone");
    emit fake->signal_deviceError(7, "no such device kind");
    emit fake->signal_captureError(113);
    emit fake->signal_networkError();
    settleEvents();
    EXPECT_EQ(eventCodes(), QList<LPARAM>({2, 113}));
    for (const auto &e : host->events)
        EXPECT_EQ(e.first, WPARAM(recorderWindow()));
}

TEST_F(RecorderWindow, QuitWaitsForTheRoomToBeLeft)
{
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    ASSERT_TRUE(fake->isInRoom());
    post(recorder::RECORDER_CMD_QUIT);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(window->hostCheckRunning());
    // A second quit during the wait changes nothing.
    post(recorder::RECORDER_CMD_QUIT);
    EXPECT_FALSE(closed);
    fake->leave();
    EXPECT_TRUE(closed);
}

TEST_F(RecorderWindow, AQuitWhoseRoomIsNeverLeftClosesAfterTheWait)
{
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    ASSERT_TRUE(fake->isInRoom());
    post(recorder::RECORDER_CMD_QUIT);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(qortest::waitUntil([&] { return closed; }, 2 * MainWindow::kExitRoomWaitMs));
    EXPECT_TRUE(fake->isInRoom());
}

TEST_F(RecorderWindow, QuitOutsideTheRoomClosesAtOnce)
{
    post(recorder::RECORDER_CMD_QUIT);
    EXPECT_TRUE(closed);
}

TEST_F(RecorderWindow, AGoneHostEndsAWatchedRecorder)
{
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    fake->inRoom = false; // an SDK whose stop leaves the room at once
    host.reset();
    EXPECT_TRUE(qortest::waitUntil([&] { return closed; }, 3 * MainWindow::kHostCheckIntervalMs));
}

TEST_F(RecorderWindow, AnotherProcesssWindowOfTheHostsTitleNeitherEndsNorKeepsTheRecorder)
{
    // A second client's window of the host's title, in a process of its own and newer than the
    // host's: a lookup by title finds it first.
    QByteArray ready;
    const std::unique_ptr<QProcess> twin =
        win32test::startPeer(qortest::binDir() + QStringLiteral("/win32peer"), {"window", "LMVWindow", "LMVWindow"}, &ready);
    ASSERT_TRUE(ready.startsWith("ready ")) << ready.constData();
    const HWND twinWindow = HWND(ready.mid(6).toUInt());
    ASSERT_EQ(win32::FindWindow(QString(), QStringLiteral("LMVWindow")), twinWindow);
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    fake->inRoom = false; // an SDK whose stop leaves the room at once

    // While the host is there the checks keep the recorder.
    const int checks = window->hostChecks();
    ASSERT_TRUE(qortest::waitUntil([&] { return window->hostChecks() >= checks + 2; }, 4 * MainWindow::kHostCheckIntervalMs));
    EXPECT_FALSE(closed);

    // The host goes and the twin stays: the next check ends the recorder.
    host.reset();
    EXPECT_TRUE(qortest::waitUntil([&] { return closed; }, 3 * MainWindow::kHostCheckIntervalMs));
    EXPECT_TRUE(win32::IsWindow(twinWindow));
    twin->kill();
    twin->waitForFinished();
}

TEST_F(RecorderWindow, AStopEndsTheWatchForGoodAndOnlyAQuitEndsTheRecorderOfAGoneHost)
{
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload());
    post(recorder::RECORDER_CMD_STOP_RECORD);
    EXPECT_FALSE(window->hostCheckRunning());
    // Later starts, one of them with no JSON and so no window title, leave the watch off.
    start(recorder::RECORDER_CMD_START_SERVER_RECORD, payload("s9"));
    send(recorder::RECORDER_CMD_START_SERVER_RECORD, "not json", host->hwnd);
    EXPECT_FALSE(window->hostCheckRunning());
    EXPECT_TRUE(window->hostWindowTitle().isEmpty());
    fake->inRoom = false;
    // The host's process no longer owns the host window: what would change the recording is
    // dropped, the quit is taken.
    host.reset();
    fake->calls.clear();
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_ENABLE_MIC, 0, 1), ERROR_SUCCESS);
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_STOP_RECORD, 0, 0), ERROR_SUCCESS);
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_SET_RECORD_TYPE, 0, 1), ERROR_SUCCESS);
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_QUIT, 0, 0), ERROR_SUCCESS);
    ASSERT_TRUE(qortest::waitUntil([&] { return closed; }));
    EXPECT_EQ(fake->calls, QStringList({"stopCloudRecord"})) << fake->calls.join(", ").toStdString();
}

TEST_F(RecorderWindow, AStartWithoutAWindowNameFailsTheNextCheck)
{
    QJsonObject p = payload();
    p.remove("RecordWindowName");
    start(recorder::RECORDER_CMD_START_RECORD, p);
    EXPECT_TRUE(qortest::waitUntil([&] { return closed; }, 3 * MainWindow::kHostCheckIntervalMs));
}

TEST_F(RecorderWindow, AStartNamingAnotherProgramsWindowIsDropped)
{
    // Window 0 from the host closes the recorder; a handle that names no window is dropped.
    fake->calls.clear();
    send(recorder::RECORDER_CMD_START_SERVER_RECORD, QJsonDocument(payload()).toJson(), HWND(0x7ffffff0));
    post(recorder::RECORDER_CMD_TARGET_RESIZED);
    EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(", ").toStdString();
    EXPECT_FALSE(closed);
    send(recorder::RECORDER_CMD_START_SERVER_RECORD, QJsonDocument(payload()).toJson(), HWND(0));
    EXPECT_TRUE(closed);
}
