// The recorder entry as a program: its command line, its start modes, one instance at a time,
// and a run commanded by a host window of this test.
#include "MainWindow.h"
#include "RecorderLog.h"
#include "RecorderTestHost.h"
#include "TestSupport.h"
#include "Win32TestSupport.h"
#include "utils/crypto/StringCipher.h"
#include "win32/msg/Messages.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class RecorderProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *d : {"tmp", "data"})
            QDir().mkpath(root.filePath(d));
        QFile::setPermissions(root.filePath("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("QOR_RUNTIME_DIR", recordertest::sharedRuntimeDir().toUtf8());
        host = std::make_unique<QWidget>();
        host->setWindowTitle("LMVWindow");
        hostHandle = win32::registerWindow(host.get(), "LMVWindow");
    }
    void TearDown() override
    {
        for (auto &p : programs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
        qunsetenv("QOR_RUNTIME_DIR");
    }

    QProcess *start(const QStringList &arguments, const QString &hang = QString())
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QOR_RUNTIME_DIR", recordertest::sharedRuntimeDir());
        env.insert("TMPDIR", root.filePath("tmp"));
        env.insert("QOR_RECORDER_PEER_JOURNAL", root.filePath("journal.txt"));
        if (!hang.isEmpty())
            env.insert("QOR_RECORDER_PEER_HANG", hang);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(qortest::binDir() + "/recorder_peer", arguments);
        EXPECT_TRUE(p->waitForStarted());
        programs.push_back(std::move(p));
        return programs.back().get();
    }
    QStringList standard(const QString &mode = "-lmv") const
    {
        return {mode, "-datapath", root.filePath("data"), "-hostName", "LMVWindow", "-hostHandle",
                QString::number(hostHandle), "-sdkAppId", "1234", "-signKey", "c2VjcmV0LXNpZ24ta2V5"};
    }
    QStringList journal() const
    {
        return QString::fromUtf8(qortest::readFile(root.filePath("journal.txt"))).split('\n', Qt::SkipEmptyParts);
    }
    // The text of the recorder's log files.
    QString logText() const { return recordertest::logText(root.filePath("data/zegoreclog"), "zegor_*.txt"); }
    HWND recorderWindow() const { return win32::FindWindow(QString(), "ZegoRMainWindow"); }
    // The recorder window of that process; 0 while it has none.
    static HWND recorderWindowOf(qint64 processId)
    {
        struct Search
        {
            qint64 processId;
            HWND found;
        } search{processId, 0};
        win32::EnumWindows(
            [](HWND hwnd, LPARAM lParam) {
                auto *s = reinterpret_cast<Search *>(lParam);
                DWORD owner = 0;
                win32::GetWindowThreadProcessId(hwnd, &owner);
                if (qint64(owner) == s->processId && win32::windowText(hwnd) == QLatin1String("ZegoRMainWindow"))
                    s->found = hwnd;
                return BOOL(!s->found);
            },
            LPARAM(&search));
        return search.found;
    }

    QTemporaryDir root;
    std::unique_ptr<QWidget> host;
    HWND hostHandle = 0;
    std::vector<std::unique_ptr<QProcess>> programs;
};

} // namespace

TEST_F(RecorderProgram, RefusedCommandLinesEndWithZeroAndTheirLogLine)
{
    struct Row
    {
        QStringList arguments;
        const char *logLine; // null: no log at all
    };
    const QString data = root.filePath("data");
    const Row rows[] = {
        {{}, nullptr},
        {{"-lmv", "-datapath", data, "-hostHandle", "5"}, "main:host name is empty"},
        {{"-lmv", "-datapath", data, "-hostName", "LMVWindow", "-hostHandle", "0"}, "main:host handle is null"},
        {{"-lmv", "-datapath", data, "-hostName", "LMVWindow", "-hostHandle", "abc"}, "main:host handle is null"},
        {{"-datapath", data, "-hostName", "LMVWindow", "-hostHandle", "5"}, "main:start mode invalid"},
    };
    for (const Row &row : rows) {
        QDir(root.filePath("data/zegoreclog")).removeRecursively();
        QProcess *p = start(row.arguments);
        ASSERT_TRUE(p->waitForFinished(20000));
        EXPECT_EQ(p->exitCode(), 0) << row.arguments.join(' ').toStdString();
        if (row.logLine)
            EXPECT_TRUE(logText().contains(row.logLine)) << row.logLine << ": " << logText().toStdString();
        else
            EXPECT_FALSE(QDir(root.filePath("data/zegoreclog")).exists());
    }
    // With an unknown mode the window was made and undone: the adapter came and went once.
    EXPECT_EQ(journal().filter(QRegExp("^initialize")).size(), 1);
    EXPECT_EQ(journal().filter("uninitialize").size(), 1);
}

TEST_F(RecorderProgram, AHiddenRecorderIsCommandedAndQuits)
{
    QProcess *p = start(standard());
    HWND window = 0;
    ASSERT_TRUE(qortest::waitUntil([&] { return (window = recorderWindow()) != 0; }, 20000)) << p->readAll().constData();
    QByteArray payload = QJsonDocument(QJsonObject{{"streamId", "s7"}, {"RecordWindowName", "LMVWindow"},
                                                   {"PublishURL", "rtmp://push.test/live"}, {"BaseWidth", 1280},
                                                   {"BaseHeight", 720}, {"Monitor", 0}, {"RecordType", 1}})
                             .toJson(QJsonDocument::Compact) +
                         '\0';
    const COPYDATASTRUCT data{recorder::RECORDER_CMD_START_SERVER_RECORD, DWORD(payload.size()), payload.data()};
    ASSERT_EQ(win32::SendMessageTimeout(window, WM_COPYDATA, WPARAM(hostHandle), data, SMTO_NORMAL, 10000, nullptr),
              ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return journal().contains("startCloudRecord rtmp://push.test/live/s7 s7"); }, 10000))
        << journal().join('\n').toStdString();
    ASSERT_EQ(win32::PostMessage(window, recorder::RECORDER_CMD_QUIT, 0, 0), ERROR_SUCCESS);
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(journal().first(), "initialize sdkAppId=1234 signKey=given rate=48000 type=2");
    EXPECT_TRUE(journal().contains("uninitialize"));
    const QString log = logText();
    EXPECT_TRUE(log.contains("--recordAndPublish: rtmp://push.test/live/s7")) << log.toStdString();
    EXPECT_TRUE(log.contains("dump path")) << log.toStdString();
    EXPECT_TRUE(log.contains("Qor_dmp/")) << "the dump folder ends in a separator";
    // The sign key is a secret: it reaches no log.
    EXPECT_FALSE(log.contains("c2VjcmV0LXNpZ24ta2V5"));
}

TEST_F(RecorderProgram, ASecondInstanceLeavesTheFirstAndAHungTwinIsEnded)
{
    QProcess *first = start(standard());
    ASSERT_TRUE(qortest::waitUntil([&] { return recorderWindow() != 0; }, 20000));
    QProcess *second = start(standard());
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    // Refused before any log is set up, it says why on its standard output.
    EXPECT_TRUE(second->readAll().contains("main:only run one recorder app instance."));
    EXPECT_EQ(first->state(), QProcess::Running);
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_QUIT, 0, 0), ERROR_SUCCESS);
    ASSERT_TRUE(first->waitForFinished(20000));

    // A twin holding the guard without a window is taken for hung and ended; the new one runs.
    QProcess *hung = start({}, root.filePath("hung-ready"));
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(root.filePath("hung-ready")); }, 20000));
    QProcess *third = start(standard());
    ASSERT_TRUE(hung->waitForFinished(20000));
    EXPECT_EQ(hung->exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(qortest::waitUntil([&] { return recorderWindow() != 0; }, 20000));
    EXPECT_EQ(third->state(), QProcess::Running);
    ASSERT_EQ(win32::PostMessage(recorderWindow(), recorder::RECORDER_CMD_QUIT, 0, 0), ERROR_SUCCESS);
    EXPECT_TRUE(third->waitForFinished(20000));
}

TEST_F(RecorderProgram, AWindowOfTheRecordersTitleInAnotherProcessNeitherHidesARunningRecorderNorStandsForAHungOne)
{
    // Another program's window under the recorder's title.
    QByteArray ready;
    const std::unique_ptr<QProcess> other = win32test::startPeer(qortest::binDir() + QStringLiteral("/win32peer"),
                                                                 {"window", "OtherClass", "ZegoRMainWindow"}, &ready);
    ASSERT_TRUE(ready.startsWith("ready ")) << ready.constData();
    const HWND otherWindow = HWND(ready.mid(6).toUInt());

    // A running recorder is its guard holder's window: a second start beside it ends.
    QProcess *first = start(standard());
    HWND window = 0;
    ASSERT_TRUE(qortest::waitUntil([&] { return (window = recorderWindowOf(first->processId())) != 0; }, 20000))
        << first->readAll().constData();
    EXPECT_NE(window, otherWindow);
    QProcess *second = start(standard());
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    ASSERT_EQ(win32::PostMessage(window, recorder::RECORDER_CMD_QUIT, 0, 0), ERROR_SUCCESS);
    ASSERT_TRUE(first->waitForFinished(20000));

    // A twin holding the guard without a window of its own is ended as hung, the other window
    // there or not; the new one runs.
    QProcess *hung = start({}, root.filePath("hung-ready"));
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(root.filePath("hung-ready")); }, 20000));
    QProcess *next = start(standard());
    ASSERT_TRUE(hung->waitForFinished(20000)) << next->readAll().constData();
    EXPECT_EQ(hung->exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(qortest::waitUntil([&] { return (window = recorderWindowOf(next->processId())) != 0; }, 20000))
        << next->readAll().constData();
    ASSERT_EQ(win32::PostMessage(window, recorder::RECORDER_CMD_QUIT, 0, 0), ERROR_SUCCESS);
    EXPECT_TRUE(next->waitForFinished(20000));
    other->kill();
    other->waitForFinished();
}
