// zegowriter as the client starts it: a child with its own runtime folder and media relay,
// commanded by a test "LMVWindow" that journals each event the recorder posts.
#include "MainWindow.h"
#include "MediaRelay.h"
#include "RecorderTestHost.h"
#include "StreamWatch.h"
#include "TestSupport.h"

#include "media/engine/MediaEngine.h"
#include "win32/msg/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>


namespace {

// The host's window: journals every event's code (lParam) and sender window (wParam).
class LmvWindow : public QWidget
{
public:
    LmvWindow()
    {
        setWindowTitle("LMVWindow");
        hwnd = win32::registerWindow(this, "LMVWindow");
    }
    QList<LPARAM> events;
    QList<WPARAM> senders;
    HWND hwnd = 0;

protected:
    bool nativeEvent(const QByteArray &type, void *message, long *result) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (type == "windows_generic_MSG" && msg->message == recorder::RECORDER_MSG_EVENT)
        {
            events.append(msg->lParam);
            senders.append(msg->wParam);
        }
        return QWidget::nativeEvent(type, message, result);
    }
};

const QString kKey = QString::fromLatin1(QByteArray(32, '\x5a').toBase64());

class ZegoWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *d : {"tmp", "data"})
            QDir().mkpath(root.filePath(d));
        QFile::setPermissions(root.filePath("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("QOR_RUNTIME_DIR", recordertest::sharedRuntimeDir().toUtf8());
        ASSERT_TRUE(relay.start());
        host = std::make_unique<LmvWindow>();
    }
    void TearDown() override
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished();
        }
        mediaengine::Engine::instance().disconnectRelay();
        qunsetenv("QOR_RUNTIME_DIR");
    }
    void start(const QString &key = kKey)
    {
        program = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QOR_RUNTIME_DIR", recordertest::sharedRuntimeDir());
        env.insert("TMPDIR", root.filePath("tmp"));
        env.insert("QOR_MEDIA_RELAY", QStringLiteral("127.0.0.1:%1").arg(relay.port()));
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::MergedChannels);
        program->start(qortest::binDir() + "/zegowriter",
                       {"-lmv", "-datapath", root.filePath("data"), "-hostName", "LMVWindow", "-hostHandle",
                        QString::number(host->hwnd), "-sdkAppId", "1234", "-signKey", key});
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(qortest::waitUntil([&] { return (window = win32::FindWindow(QString(), "ZegoRMainWindow")) != 0; },
                                       20000))
            << program->readAll().constData();
    }
    void sendStart(const QString &streamId, int recordType, int baseWidth = 640)
    {
        sendRaw(QJsonDocument(QJsonObject{{"streamId", streamId},
                                          {"RecordWindowName", "LMVWindow"},
                                          {"PublishURL", "rtmp://push.test/live"},
                                          {"BaseWidth", baseWidth},
                                          {"BaseHeight", 480},
                                          {"Monitor", 0},
                                          {"RecordType", recordType}})
                    .toJson(QJsonDocument::Compact));
    }
    void sendRaw(QByteArray payload)
    {
        payload += '\0';
        const COPYDATASTRUCT data{recorder::RECORDER_CMD_START_SERVER_RECORD, DWORD(payload.size()), payload.data()};
        ASSERT_EQ(win32::SendMessageTimeout(window, WM_COPYDATA, WPARAM(host->hwnd), data, SMTO_NORMAL, 10000, nullptr),
                  ERROR_SUCCESS);
    }
    void quit()
    {
        ASSERT_EQ(win32::PostMessage(window, recorder::RECORDER_CMD_QUIT, 0, 0), ERROR_SUCCESS);
        ASSERT_TRUE(program->waitForFinished(20000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
    }
    QString logText() const
    {
        return recordertest::logText(root.filePath("data/zegoreclog"), "zegor_*.txt");
    }

    QTemporaryDir root;
    qortest::MediaRelay relay;
    std::unique_ptr<LmvWindow> host;
    std::unique_ptr<QProcess> program;
    HWND window = 0;
};

} // namespace

TEST_F(ZegoWriter, PushesTheScreenUnderTheClientsStreamNameUntilStopped)
{
    ASSERT_TRUE(mediaengine::Engine::instance().start());
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));
    start();
    zegorecordertest::StreamWatch watch("s7");
    sendStart("s7", 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return watch.shown() == "s7_zego_record_userId"; }, 20000))
        << logText().toStdString();
    // 1052 switches to the host window and back to its screen, as the pushed picture shows.
    const std::string hostShown = "window-" + std::to_string(host->hwnd);
    ASSERT_EQ(win32::PostMessage(window, recorder::RECORDER_CMD_SET_RECORD_TYPE, 0, 1), ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return watch.shown() == hostShown; }, 20000)) << watch.shown();
    ASSERT_EQ(win32::PostMessage(window, recorder::RECORDER_CMD_SET_RECORD_TYPE, 0, 0), ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return watch.shown() == "s7_zego_record_userId"; }, 20000)) << watch.shown();
    ASSERT_EQ(win32::PostMessage(window, recorder::RECORDER_CMD_STOP_RECORD, 0, 0), ERROR_SUCCESS);
    quit();
    const QString log = logText();
    EXPECT_TRUE(log.contains("sdk zego_screencapture_set_target_window,ret= 1")) << log.toStdString();
    EXPECT_TRUE(log.contains("stopCloudRecord"));
    EXPECT_TRUE(log.contains("uninitialize"));
    EXPECT_FALSE(log.contains(kKey));
    // The program's exit is the marker: no event was posted on the way.
    QCoreApplication::processEvents();
    EXPECT_TRUE(host->events.isEmpty()) << host->events.size();
}

TEST_F(ZegoWriter, AKeyOfThirtyOneBytesGives105AndEveryStartThen100)
{
    const QString shortKey = QString::fromLatin1(QByteArray(31, '\x5a').toBase64());
    start(shortKey);
    ASSERT_TRUE(qortest::waitUntil([&] { return host->events.contains(105); }, 10000));
    sendStart("s7", 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return host->events.contains(100); }, 10000));
    EXPECT_EQ(host->events, (QList<LPARAM>{105, 100}));
    EXPECT_EQ(host->senders, (QList<WPARAM>{WPARAM(window), WPARAM(window)}));
    quit();
    const QString log = logText();
    EXPECT_TRUE(log.contains("initialize fail,signKey does not decode to 32 bytes"));
    EXPECT_FALSE(log.contains(shortKey));
}

// A start whose setup fails still pushes; after a stop the recorder outlives its host until a
// quit, which any process may send.
TEST_F(ZegoWriter, AFailedSetupStillPushesAndAfterAStopOnlyAQuitEndsIt)
{
    ASSERT_TRUE(mediaengine::Engine::instance().start());
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));
    start();
    zegorecordertest::StreamWatch first("s2");
    sendStart("s2", 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return !first.shown().empty(); }, 20000)) << logText().toStdString();
    // The next record's setup fails: it is pushed under its own key with what was set before.
    zegorecordertest::StreamWatch watch("s3");
    sendStart("s3", 0, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return watch.shown() == "s3_zego_record_userId"; }, 20000))
        << logText().toStdString();
    ASSERT_TRUE(qortest::waitUntil([&] { return host->events.size() == 1; }, 10000));
    EXPECT_EQ(host->events, QList<LPARAM>{recorder::RECORDER_EVT_PARAM_ERROR});
    // No JSON: the failed setup's 105, then the adapter's for the empty stream id.
    sendRaw("not json");
    ASSERT_TRUE(qortest::waitUntil([&] { return host->events.size() == 3; }, 10000)) << host->events.size();
    EXPECT_EQ(host->events, QVector<LPARAM>(3, recorder::RECORDER_EVT_PARAM_ERROR).toList());
    ASSERT_EQ(win32::PostMessage(window, recorder::RECORDER_CMD_STOP_RECORD, 0, 0), ERROR_SUCCESS);
    sendRaw("not json");
    // The client is gone: this process no longer owns the host window, and its quit is taken.
    host.reset();
    quit();
    const QString log = logText();
    EXPECT_TRUE(log.contains("--recordAndPublish: rtmp://push.test/live/s3")) << log.toStdString();
    EXPECT_TRUE(log.contains("stopCheckHostWindow"));
    EXPECT_FALSE(log.contains("Host window does not exits")) << log.toStdString();
    EXPECT_EQ(log.count("start host check timer"), 1);
}
