// The gateway proxy against the gateway peer: lazy start with its command line, configuration
// to a running gateway, the bounded retry, replies as signals, and the exit command.
#include "kmrecordserver/VantorProxy.h"
#include "model/ClassEntry.h"
#include "report/ReportFunctions.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"
#include "tests/NativeHostWindow.h"

#include "win32/process/Process.h"

#include "mirovan/ReportBeacons.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

namespace {

class VantorProxyTest : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<NativeHostWindow> host;

    void SetUp() override
    {
        contexttest::ContextFixture::SetUp();
        // The window messages keep the runtime folder they first used: one for the process.
        static QTemporaryDir runtime;
        qputenv("QOR_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("QOR_VANTORPEER_JOURNAL", journalPath().toUtf8());
        qunsetenv("QOR_VANTORPEER_EXIT");
        qputenv("QOR_VANTORPEER_DELAY_MS", "200");
        VantorProxy::timings().retryMs = 100;
        VantorProxy::timings().sendTimeoutMs = 10000;
        ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_TEST_BIN_DIR) + "/vantor-peer", appFile("vantor")));
        start();
        context()->setConfigValue("businessServerUrl", "http://business/");
        host = std::make_unique<NativeHostWindow>();
    }
    void TearDown() override
    {
        // Only the gateways of this test's application folder.
        for (qint64 pid : win32::findProcessesByName(QStringLiteral("vantor"))) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == appFile("vantor"))
                win32::terminateProcess(pid, QStringLiteral("vantor"));
        }
        host.reset();
        contexttest::ContextFixture::TearDown();
    }
    QString journalPath() const { return temp->filePath(QStringLiteral("journal.txt")); }
    QStringList journal() const
    {
        return QString::fromUtf8(qortest::readFile(journalPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : journal())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    bool waitFor(const QString &prefix, int n = 1, int timeoutMs = 10000) const
    {
        return qortest::waitUntil([&] { return count(prefix) >= n; }, timeoutMs);
    }
    static VantorProxy *proxy() { return VantorProxy::instance(); }
};

TEST_F(VantorProxyTest, ACommandStartsTheGatewayLazilyAndItsReplyBecomesASignal)
{
    // Several retries pass while the gateway runs without its window: it is started once.
    qputenv("QOR_VANTORPEER_DELAY_MS", "700");
    proxy()->sendCommand(VantorProxy::kExitCommand, QByteArray("wfea"));
    QSignalSpy done(proxy(), &VantorProxy::signal_commandDone);
    proxy()->asyncSendCommand(5, "class-21");
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.at(0).at(0).toInt(), 5);
    EXPECT_EQ(done.at(0).at(1).toByteArray(), QByteArray("done:class-21"));
    EXPECT_EQ(count("start "), 1);
    EXPECT_EQ(count("command 2000"), 0) << "the exit command without a gateway started nothing";
    EXPECT_EQ(count("command 5 nul class-21"), 1);
    const QString line = journal().first();
    ASSERT_TRUE(line.startsWith("start lmv|--config={'serverUrl': 'http://business/', 'appKey': '', 'appId': '2002', "
                                "'srcWnd': 'LMVWindow', 'AppName': '"))
        << line.toStdString();
    EXPECT_FALSE(line.contains('"'));
}

TEST_F(VantorProxyTest, ARunningGatewayGetsTheConfigurationAsCommandThree)
{
    qunsetenv("QOR_VANTORPEER_DELAY_MS");
    ASSERT_TRUE(win32::startDetached(appFile("vantor"), {"lmv"}));
    ASSERT_TRUE(waitFor("window"));
    proxy()->startVantor();
    ASSERT_TRUE(waitFor("command 3 nul {\"serverUrl\": \"http://business/\""));
    EXPECT_EQ(count("start "), 1);
    proxy()->sendCommand(VantorProxy::kExitCommand, QByteArray("wfea"));
    EXPECT_EQ(count("command 2000 nul wfea"), 1) << "the exit command is sent synchronously";
    EXPECT_TRUE(waitFor("exit"));
}

TEST_F(VantorProxyTest, AGatewayThatNeverComesUpIsStartedFiveTimesThenTheCommandIsDropped)
{
    qputenv("QOR_VANTORPEER_EXIT", "1");
    LogCapture log;
    proxy()->asyncSendCommand(6, "streams");
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("command dropped: 6"); }, 20000));
    EXPECT_EQ(count("start "), VantorProxy::kMaxStarts);
}

TEST_F(VantorProxyTest, AGatewayGoneBetweenLookupAndSendIsStartedAgainForTheCommand)
{
    qunsetenv("QOR_VANTORPEER_DELAY_MS");
    ASSERT_TRUE(win32::startDetached(appFile("vantor"), {"lmv"}));
    ASSERT_TRUE(waitFor("window"));
    const HWND gone = win32::FindWindow(QString(), "VTMainWindow");
    for (qint64 pid : win32::findProcessesByName(QStringLiteral("vantor"))) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == appFile("vantor"))
            win32::terminateProcess(pid, QStringLiteral("vantor"));
    }
    ASSERT_TRUE(qortest::waitUntil([] { return !win32::FindWindow(QString(), "VTMainWindow"); }));
    QSignalSpy done(proxy(), &VantorProxy::signal_commandDone);
    LogCapture log;
    EXPECT_FALSE(proxy()->sendCommand(gone, 5, "again"));
    // The failed send is logged as an error like any other, besides starting the gateway again.
    EXPECT_TRUE(log.contains("VantorProxy::sendCommand:SendMessageTimeout-error: 1400"));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.at(0).at(1).toByteArray(), QByteArray("done:again"));
    EXPECT_EQ(count("start "), 2);
}

TEST_F(VantorProxyTest, TheStartResultIsReportedOnceAndAgainWhenItChanges)
{
    VantorProxy::shutdown(); // a proxy that has reported nothing yet
    ReportBeacons beacons;
    ASSERT_TRUE(QFile::remove(appFile("vantor")));
    for (int start = 0; start < 2; ++start) {
        FrequencyFilter::instance()->clear(); // only the proxy may hold back the second report
        proxy()->startVantor();
    }
    ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_TEST_BIN_DIR) + "/vantor-peer", appFile("vantor")));
    FrequencyFilter::instance()->clear();
    proxy()->startVantor();
    ASSERT_TRUE(waitFor("start "));
    // Beacons keep their order: a report of the calls above comes before this one.
    reportKeyTip(QStringLiteral("replay"), QStringLiteral("9999"), QStringLiteral("marker"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with(QStringLiteral("code"), QStringLiteral("9999")).isEmpty(); }));
    QStringList results;
    for (const qortest::Beacon &b : beacons.with(QStringLiteral("code"), QStringLiteral("2009")))
        results << b.value("subopt") + ":" + b.value("status");
    EXPECT_EQ(results.join(' ').toStdString(), "start_record_proxy_result:1 start_record_proxy_result:0");
}

TEST_F(VantorProxyTest, RepliesOfTheGatewayOnlyWithData)
{
    QSignalSpy done(proxy(), &VantorProxy::signal_commandDone);
    QSignalSpy note(proxy(), &VantorProxy::signal_note_commandDone);
    QSignalSpy board(proxy(), &VantorProxy::signal_BlackboardwritingCommandDone);
    proxy()->asyncSendCommand(11, "n");
    ASSERT_TRUE(note.wait(10000));
    EXPECT_EQ(note.at(0).at(0).toByteArray(), QByteArray("note"));
    EXPECT_TRUE(note.at(0).at(1).toBool());
    // Not the gateway: a reply from this process, and one without data.
    QByteArray text("forged");
    COPYDATASTRUCT forged{5, DWORD(text.size()), text.data()};
    win32::SendMessageTimeout(host->hwnd, WM_COPYDATA, 2001, forged, SMTO_NORMAL, 1000, nullptr);
    COPYDATASTRUCT empty{5, 0, nullptr};
    win32::SendMessageTimeout(host->hwnd, WM_COPYDATA, 2001, empty, SMTO_NORMAL, 1000, nullptr);
    proxy()->asyncSendCommand(14, "b");
    ASSERT_TRUE(board.wait(10000));
    EXPECT_EQ(board.at(0).at(0).toByteArray(), QByteArray("board"));
    EXPECT_FALSE(board.at(0).at(1).toBool());
    EXPECT_EQ(done.count(), 0);
}

TEST_F(VantorProxyTest, ConfigurationValuesInTheTemplatesOrder)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("t7"));
    enterClass({{"id", "c9"}, {"category", "1vsN"}});
    context()->setConfigValue("evniornment", "preonline");
    context()->setConfigValue("recordscriptuplodurl", "");
    context()->setConfigValue("vantorAppKey", "K3y\"with");
    LogCapture log;
    QJsonObject config = QJsonDocument::fromJson(proxy()->getVantorConfig().toUtf8()).object();
    EXPECT_EQ(config.value("appId"), "2003");
    EXPECT_EQ(config.value("httpupload"), "0");
    EXPECT_EQ(config.value("httpBucket"), "1");
    EXPECT_EQ(config.value("uid"), "t7");
    EXPECT_EQ(config.value("lid"), context()->getCurrentClass()->getClassUniqueId());
    EXPECT_EQ(config.value("appKey"), "K3y\"with") << "escaped by the writer";
    EXPECT_FALSE(log.contains("K3y")) << "the application key is never logged";

    context()->setConfigValue("vantorAppId", "77");
    context()->setConfigValue("recordscriptuplodurl", "http://up/it's");
    const QString text = proxy()->getVantorConfig();
    config = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(config.value("appId"), "77");
    EXPECT_EQ(config.value("httpUploadUrl"), "") << "an apostrophe would break the command line";
    EXPECT_EQ(config.value("httpupload"), "1");
    EXPECT_TRUE(log.contains("apostrophe"));
    const QStringList order{"serverUrl", "appKey", "appId", "srcWnd", "AppName", "httpUploadUrl", "httpBucket", "uid",
                            "lid", "httpupload"};
    int at = -1;
    for (const QString &key : order) {
        const int next = text.indexOf('"' + key + '"');
        EXPECT_GT(next, at) << key.toStdString();
        at = next;
    }
}

// Last in this file: the blocked case leaves its proxy behind until its send has returned.
TEST_F(VantorProxyTest, AtExitTheWorkerThreadIsEndedOrLeftToFinishItsSend)
{
    VantorProxy::timings().exitWaitMs = 300;
    struct Case
    {
        const char *blockMs; // the gateway's time in each command; empty: no command in progress
        bool leftRunning;
    };
    for (const Case &c : {Case {"", false}, Case {"8000", true}}) {
        SCOPED_TRACE(c.blockMs);
        qunsetenv("QOR_VANTORPEER_DELAY_MS");
        qputenv("QOR_VANTORPEER_BLOCK_MS", c.blockMs);
        QPointer<VantorProxy> old = proxy();
        QThread *worker = old->thread();
        ASSERT_NE(worker, QThread::currentThread());
        if (c.leftRunning) {
            ASSERT_TRUE(win32::startDetached(appFile("vantor"), {"lmv"}));
            ASSERT_TRUE(waitFor("window"));
            old->asyncSendCommand(5, "slow");
            // The gateway journals the command before it sleeps: the worker is in the send.
            ASSERT_TRUE(waitFor("command 5 nul slow"));
        }
        LogCapture log;
        VantorProxy::shutdown();
        if (!c.leftRunning) {
            EXPECT_TRUE(old.isNull()) << "an idle worker ends and the proxy goes";
            EXPECT_FALSE(log.contains("left to finish"));
            continue;
        }
        ASSERT_TRUE(log.contains("left to finish"));
        ASSERT_FALSE(old.isNull());
        EXPECT_TRUE(worker->isRunning());
        EXPECT_NE(proxy(), old.data()) << "a later instance is a new proxy";
        // Once the send has returned the worker's loop, already told to quit, ends.
        ASSERT_TRUE(qortest::waitUntil([&] { return worker->isFinished(); }, 30000));
        EXPECT_EQ(count("command 5 nul slow"), 1);
        delete old.data();
        delete worker;
    }
    qunsetenv("QOR_VANTORPEER_BLOCK_MS");
    VantorProxy::timings().exitWaitMs = 2000;
}

} // namespace
