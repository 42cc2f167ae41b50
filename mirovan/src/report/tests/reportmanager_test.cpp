// The report manager against the two report lines of the sink: URLs, drops, one retry, the line
// change and the failed list.
#include "adapter/business/HostUrlCenter.h"
#include "report/KeyEventMsg.h"
#include "report/reportmanager/ReportManager.h"

#include "TestSupport.h"
#include "report-sink/ReportSink.h"
#include "tests/ContextFixture.h"

#include <QNetworkConfigurationManager>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>

using qortest::Beacon;
using qortest::ReportSink;

namespace {

const QString kKey = QStringLiteral("reportServerUrl");
const char kExitChildVariable[] = "QOR_REPORT_EXIT_CHILD";

// Whether Qt's network layer is still there: its teardown at exit leaves no capabilities.
bool networkLayerUp()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QNetworkConfigurationManager().capabilities() != 0;
    QT_WARNING_POP
}

QtMessageHandler g_previousHandler = nullptr;

// Tells, when the report thread's stop is logged, whether the network layer was still up.
void reportStopProbe(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("ReportManager::uninit: report thread stopped"))) {
        std::printf("network at the report thread's stop: %s\n", networkLayerUp() ? "up" : "gone");
        std::fflush(stdout);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class EmptyQueryMsg : public ReportMsgBase
{
public:
    QString toQueryString() const override { return QString(); }
};

class ReportManagerTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        ASSERT_TRUE(sink.start());
        useBase(sink.lineUrl(0), sink.lineUrl(1));
    }
    void TearDown() override
    {
        // Leftovers of this test leave for the sink while it still listens.
        sink.setFault(0, ReportSink::Fault::None);
        sink.setFault(1, ReportSink::Fault::None);
        ReportManager::instance()->resendFailedMsg();
        ContextFixture::TearDown();
    }

    void useBase(const QString &main, const QString &backup)
    {
        context()->setConfigValue(kKey, main);
        context()->setConfigValue(kKey + "backup", backup);
        HostUrlCenter::instance()->changeLineManually(kKey, false);
        HostUrlCenter::instance()->getUrl(kKey); // refreshes the report thread's copy
    }

    // A beacon of this test, told apart by its user id.
    void send(const QString &tag, const QString &channel = QStringLiteral("critical.gif"), bool keep = true,
              const QString &phone = QString())
    {
        auto *msg = new KeyEventMsg();
        msg->setChannel(channel);
        msg->setUid(tag);
        msg->setUphone(phone);
        msg->setOpt(QStringLiteral("key_tip"));
        ReportManager::instance()->reportMessage(msg, keep);
    }
    QList<Beacon> arrived(const QString &tag) const
    {
        QList<Beacon> found;
        for (const Beacon &beacon : sink.beacons())
            if (beacon.value("uid") == tag)
                found << beacon;
        return found;
    }

    ReportSink sink;
};

} // namespace

TEST_F(ReportManagerTest, TheBaseGetsASlashAndAnEmptyBaseTheDefault)
{
    const struct
    {
        const char *main;
        const char *defaultBase;
        const char *expected;
    } cases[] = {{"http://r.example/base", "", "http://r.example/base/critical.gif?"},
                 {"http://r.example/base/", "", "http://r.example/base/critical.gif?"},
                 {"http://r.example/base\\", "", "http://r.example/base\\critical.gif?"},
                 {"", "http://d.example/", "http://d.example/critical.gif?"},
                 {"", "", "https://report.lumivo.example/critical.gif?"}};
    for (const auto &c : cases) {
        useBase(c.main, QString());
        context()->setConfigValue("defaultReportServerUrl", c.defaultBase);
        KeyEventMsg msg;
        msg.setChannel("critical.gif");
        QString url;
        ASSERT_TRUE(ReportManager::instance()->generateReqUrl(&msg, url)) << c.main;
        EXPECT_TRUE(url.startsWith(c.expected)) << url.toStdString();
    }
}

TEST_F(ReportManagerTest, EmptyChannelOrQueryIsDroppedWithItsLogLine)
{
    qortest::LogCapture log;
    QSignalSpy queued(ReportManager::instance(), &ReportManager::signal_ReportMessage);
    ReportManager::instance()->reportMessage(new KeyEventMsg(), true);
    EXPECT_TRUE(log.contains("ReportExcutor::generateReqUrl:channel is null"));
    auto *empty = new EmptyQueryMsg();
    empty->setChannel("critical.gif");
    ReportManager::instance()->reportMessage(empty, true);
    EXPECT_TRUE(log.contains("ReportExcutor::generateReqUrl:paras is null"));
    EXPECT_EQ(log.messages().filter("ReportManager::generateReqUrl failed").size(), 2);
    EXPECT_EQ(queued.count(), 0);
    ReportManager::instance()->reportMessage(nullptr, true); // nothing to do, no crash
}

TEST_F(ReportManagerTest, ABeaconReachesTheMainLineStampedWithIdAndTime)
{
    send("plain");
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return !arrived("plain").isEmpty(); }));
    const Beacon beacon = arrived("plain").first();
    EXPECT_EQ(beacon.line, 0);
    EXPECT_EQ(beacon.channel, "critical.gif");
    EXPECT_EQ(beacon.value("opt"), "key_tip");
    EXPECT_FALSE(beacon.value("id").isEmpty());
    EXPECT_TRUE(QDateTime::fromString(beacon.value("time"), "yyyy-MM-dd hh:mm:ss:zzz").isValid())
        << beacon.value("time").toStdString();
}

// A secret is masked where the beacon names it and inside an address it carries encoded.
TEST(ReportManagerMask, SecretsAreMaskedPlainAndInsideEncodedAddresses)
{
    struct Case
    {
        const char *url;
        const char *masked;
    };
    const Case cases[] = {
        {"http://r/c.gif?uphone=138&a=1&token=t1#f", "http://r/c.gif?uphone=***&a=1&token=***#f"},
        {"http://r/c.gif?docurl=https%3A%2F%2Fh%2Fp%3Ftoken%3Dsecret%26b%3D2&c=3",
         "http://r/c.gif?docurl=https%3A%2F%2Fh%2Fp%3Ftoken%3D***%26b%3D2&c=3"},
        {"http://r/c.gif?docurl=https%3a%2f%2fh%2fp%3fa%3d1%26uemail%3dme%2540x&c=3",
         "http://r/c.gif?docurl=https%3a%2f%2fh%2fp%3fa%3d1%26uemail%3d***&c=3"},
        {"http://r/c.gif?mytoken=keep&docurl=x%3Fmytoken%3Dkeep", "http://r/c.gif?mytoken=keep&docurl=x%3Fmytoken%3Dkeep"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportManager::maskedUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.masked)) << c.url;
}

TEST_F(ReportManagerTest, LongUrlsAreDroppedAndSettledWithoutRetryAndPhonesAreMaskedInTheLog)
{
    qortest::LogCapture log;
    const QString base = HostUrlCenter::instance()->getUrl(kKey);
    // Queued by the manager (under 20000) but refused by the sender (2000 or more).
    send("long", "critical.gif", true, QString(2100, '1'));
    // Over 20000: dropped by the manager.
    send("longer", "critical.gif", true, QString(20000, '2'));
    EXPECT_TRUE(log.contains("ReportManager::reportMessage:" + base));
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("ReportExcutor:url length exceed:"); }));
    EXPECT_FALSE(log.text().contains(QString(50, '1')));
    EXPECT_FALSE(log.text().contains(QString(50, '2')));
    EXPECT_TRUE(log.contains("uphone=***"));
    // Nothing was kept: a flush and a later beacon bring only the later one.
    ReportManager::instance()->resendFailedMsg();
    send("after");
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return !arrived("after").isEmpty(); }));
    EXPECT_TRUE(arrived("long").isEmpty());
    EXPECT_TRUE(arrived("longer").isEmpty());
    EXPECT_FALSE(log.contains("ReportManager:report failed"));
}

TEST_F(ReportManagerTest, ASecondFailureSwitchesTheLineAndTheFailedListFollowsIt)
{
    const ReportSink::Fault faults[] = {ReportSink::Fault::ServerError, ReportSink::Fault::Reset};
    int round = 0;
    for (const ReportSink::Fault fault : faults) {
        SCOPED_TRACE(int(fault));
        const QString tag = QStringLiteral("fail%1").arg(round++);
        useBase(sink.lineUrl(0), sink.lineUrl(1));
        sink.setFault(0, fault);
        qortest::LogCapture log;
        send(tag);
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("reportServerUrl-ChangeLine:"); }, 10000));
        // The first failure was retried at once under the same id, then the line changed.
        const QList<Beacon> tries = arrived(tag);
        ASSERT_EQ(tries.size(), 2);
        EXPECT_EQ(tries.at(0).line, 0);
        EXPECT_EQ(tries.at(1).line, 0);
        EXPECT_EQ(tries.at(0).value("id"), tries.at(1).value("id"));
        EXPECT_TRUE(HostUrlCenter::instance()->isUsingBackup(kKey));
        EXPECT_TRUE(log.contains("reportServerUrl-ChangeLine:" + sink.lineUrl(0) + " to " + sink.lineUrl(1)));

        // A beacon made now carries the new base; the kept one leaves with the flush, on the new line.
        send(tag + "-later");
        ASSERT_TRUE(sink.waitFor([&](const QList<Beacon> &) { return !arrived(tag + "-later").isEmpty(); }));
        EXPECT_EQ(arrived(tag + "-later").first().line, 1);
        ReportManager::instance()->resendFailedMsg();
        ASSERT_TRUE(sink.waitFor([&](const QList<Beacon> &) { return arrived(tag).size() == 3; }));
        EXPECT_EQ(arrived(tag).last().line, 1);
        sink.setFault(0, ReportSink::Fault::None);
    }
}

// Two beacons fail together on the main line: the first to give up changes the line, the other
// was built on the old line and is kept rewritten to the new one, with no second change.
TEST_F(ReportManagerTest, ABeaconBuiltOnTheOldLineIsKeptOnTheNewOne)
{
    sink.setFault(0, ReportSink::Fault::ServerError);
    qortest::LogCapture log;
    send("first");
    send("second");
    // Each failure's line change (or its refusal) is logged after its "report failed", on the
    // report thread: both are waited for.
    ASSERT_TRUE(qortest::waitUntil(
        [&] {
            return log.messages().filter("ReportManager:report failed").size() == 2
                   && log.messagesWith("reportServerUrl-Change").size() == 2;
        },
        10000));
    EXPECT_EQ(log.messagesWith("reportServerUrl-ChangeLine:").size(), 1);
    EXPECT_EQ(log.messagesWith("reportServerUrl-Change failed url:" + sink.lineUrl(0)).size(), 1);
    EXPECT_TRUE(HostUrlCenter::instance()->isUsingBackup(kKey));

    // The main line still fails: both kept beacons must leave on the backup line.
    ReportManager::instance()->resendFailedMsg();
    ASSERT_TRUE(sink.waitFor(
        [this](const QList<Beacon> &) { return arrived("first").size() == 3 && arrived("second").size() == 3; }));
    EXPECT_EQ(arrived("first").last().line, 1);
    EXPECT_EQ(arrived("second").last().line, 1);
    sink.setFault(0, ReportSink::Fault::None);
}

TEST_F(ReportManagerTest, ABeaconNotKeptIsForgottenAfterItsTwoTries)
{
    sink.setFault(0, ReportSink::Fault::ServerError);
    qortest::LogCapture log;
    send("unkept", "common.gif", false);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("ReportManager:report failed"); }, 10000));
    sink.setFault(0, ReportSink::Fault::None);
    ReportManager::instance()->resendFailedMsg();
    send("marker");
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return !arrived("marker").isEmpty(); }));
    EXPECT_EQ(arrived("unkept").size(), 2);
}

TEST_F(ReportManagerTest, AFailedReplyLogsItsErrorCodeRightAfterTheText)
{
    sink.setFault(0, ReportSink::Fault::ServerError);
    qortest::LogCapture log;
    send("errorcode", "common.gif", false);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("ReportManager:report failed"); }, 10000));
    // The queued error of each try is logged before its result reaches the manager.
    const QStringList lines = log.messagesWith("ReportExcutor:onReportError reply Failed:");
    ASSERT_GE(lines.size(), 2);
    const QRegularExpression form(QStringLiteral("^ReportExcutor:onReportError reply Failed:\\d+$"));
    for (const QString &line : lines)
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    sink.setFault(0, ReportSink::Fault::None);
}

TEST_F(ReportManagerTest, AFlushSendsAtMostAHundredAndDropsTheRest)
{
    sink.setFault(0, ReportSink::Fault::ServerError);
    sink.setFault(1, ReportSink::Fault::ServerError);
    qortest::LogCapture log;
    for (int i = 0; i < 150; ++i)
        send(QStringLiteral("bulk"));
    ASSERT_TRUE(qortest::waitUntil([&] { return log.messages().filter("ReportManager:report failed").size() == 150; },
                                   30000));
    sink.setFault(0, ReportSink::Fault::None);
    sink.setFault(1, ReportSink::Fault::None);
    sink.clear();
    ReportManager::instance()->resendFailedMsg();
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return arrived("bulk").size() == 100; }, 20000));
    EXPECT_EQ(log.messages().filter("ReportManager:resentFailedMsg drop exception").size(), 1);
    // The rest was dropped: a second flush sends nothing of them.
    ReportManager::instance()->resendFailedMsg();
    send("marker3");
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return !arrived("marker3").isEmpty(); }));
    EXPECT_EQ(arrived("bulk").size(), 100);
}

// The report thread stops at exit before Qt's network layer goes: a send still under way on that
// thread while the layer was torn down crashed the program now and then. The order is seen in a
// child that sent from its report thread and then leaves.
TEST_F(ReportManagerTest, AtExitTheReportThreadStopsBeforeQtsNetworkLayerGoes)
{
    if (qEnvironmentVariableIsSet(kExitChildVariable)) {
        // The first use of the manager and of the network layer: the beacon's send makes both.
        send("at-exit");
        ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return !arrived("at-exit").isEmpty(); }));
        ASSERT_TRUE(networkLayerUp()) << "no network layer to watch";
        g_previousHandler = qInstallMessageHandler(reportStopProbe);
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kExitChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.right(3000).toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.right(3000).toStdString();
    EXPECT_TRUE(output.contains("network at the report thread's stop: up")) << output.right(3000).toStdString();
}
