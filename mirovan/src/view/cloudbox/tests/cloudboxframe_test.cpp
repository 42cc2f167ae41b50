/*
 * Tests the cloud-disk frame without needing a page to load: the tests emit the signals of the
 * bridge and the view themselves and read the results from the captured log, the frame's address
 * and the state of HostUrlCenter. The fixture sets a main and a backup line for "cloudboxUrl" and
 * puts the line in a known state before each test. The last test covers the rounded mask and needs
 * no fixture.
 */
#include "view/cloudbox/RyCloudBoxFrame.h"

#include "tests/ContextFixture.h"
#include "adapter/business/HostUrlCenter.h"
#include "modules/cef-web-adapter/CefCloudboxWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/tests/LoadLog.h"
#include "mirovan/ReportBeacons.h"

#include <QBitmap>
#include <QSignalSpy>

namespace {

const char kMain[] = "http://box.main.test/pan";
const char kBackup[] = "http://box.backup.test/pan";

class CloudBoxFrameTest : public contexttest::ContextFixture
{
protected:
    // Built before SetUp runs, which works because the frame makes no browser view until openUrl.
    CloudBoxFrame frame;
    qortest::LogCapture log;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        context()->setConfigValue("cloudboxUrl", kMain);
        context()->setConfigValue("cloudboxUrlbackup", kBackup);
        // The retry tests move the line in the shared HostUrlCenter, so it is set back here;
        // otherwise the order of the tests could decide which line comes first.
        HostUrlCenter::instance()->changeLineManually("cloudboxUrl", false);
        HostUrlCenter::instance()->setLineIndex("cloudboxUrl", false);
    }
    QString page(const char *line) const { return QString(line) + "/index.html?lesson=c1_5&token=SECRET&userid=u1"; }
    // The page's address without its query: the view logs what it loads that way.
    static QString address(const QString &url) { return url.section('?', 0, 0); }
    QStringList loads() const { return browsertest::loadedAddresses(log); }
    // Call only after openUrl: before it webView() is null and this would dereference it.
    CefCloudboxWebAdapter *bridge() const
    {
        return dynamic_cast<CefCloudboxWebAdapter *>(frame.webView()->apiAdapter());
    }
    // Sender and frame share a thread, so the connection is direct and reload has finished when
    // this returns.
    void retry() { emit bridge()->signal_retry(); }
};

TEST_F(CloudBoxFrameTest, ReloadBeforeAnyPageChangesNoLine)
{
    // reload is a protected slot, so the test calls it by name through the meta-object.
    QMetaObject::invokeMethod(&frame, "reload");
    EXPECT_TRUE(log.contains("CloudBoxFrame::reload-pageurl-is-empty"));
    // The early return for an empty address comes before changeLine, so the line has not moved.
    EXPECT_FALSE(HostUrlCenter::instance()->isUsingBackup("cloudboxUrl"));
    // Neither call may build the view; both must simply return while there is none.
    frame.loadBlank();
    frame.expandCloudbox(true);
    EXPECT_EQ(frame.webView(), nullptr);
}

TEST_F(CloudBoxFrameTest, OpenLoadsThePageAndLogsItWithoutTheToken)
{
    frame.openUrl(page(kMain));
    ASSERT_NE(frame.webView(), nullptr);
    EXPECT_EQ(loads(), QStringList({address(page(kMain))}));
    EXPECT_TRUE(log.contains(QString("CloudBoxFrame::load cloudboxUrl:%1/index.html").arg(kMain)));
    EXPECT_FALSE(log.contains("SECRET"));
    frame.expandCloudbox(true);
    EXPECT_TRUE(bridge()->cloudboxExpanded());
    frame.loadBlank();
    EXPECT_EQ(loads().last(), "about:blank");
}

TEST_F(CloudBoxFrameTest, RetriesAlternateBetweenTheLines)
{
    frame.openUrl(page(kMain));
    retry();
    EXPECT_EQ(frame.pageUrl(), page(kBackup));
    retry();
    EXPECT_EQ(frame.pageUrl(), page(kMain));
    // One open and two retries make three loads. The second retry finds the backup line in the
    // address and swaps it back to the main one.
    EXPECT_EQ(loads(), QStringList({address(page(kMain)), address(page(kBackup)), address(page(kMain))}));
    EXPECT_TRUE(log.contains(QString("CloudBoxFrame::reload:%1/index.html").arg(kBackup)));
    EXPECT_FALSE(log.contains("SECRET"));
}

TEST_F(CloudBoxFrameTest, PageOfAnotherAddressKeepsItsTextButTheLineStillMoves)
{
    const QString other = "http://elsewhere.test/pan?token=SECRET";
    frame.openUrl(other);
    // The address does not contain kMain, so reload skips the replacement, but by then it has
    // already called changeLine.
    retry();
    EXPECT_EQ(frame.pageUrl(), other);
    EXPECT_TRUE(HostUrlCenter::instance()->isUsingBackup("cloudboxUrl"));
    EXPECT_EQ(loads(), QStringList({address(other), address(other)}));
}

TEST_F(CloudBoxFrameTest, BridgeSignalsAndLoadResults)
{
    frame.openUrl(page(kMain));
    QSignalSpy hide(&frame, &CloudBoxFrame::signal_cloudboxShouldHide);
    QSignalSpy upload(&frame, &CloudBoxFrame::signal_beforeUploadFileSelecting);
    emit bridge()->signal_cloudboxShouldHide();
    emit bridge()->signal_beforeUploadFileSelecting();
    EXPECT_EQ(hide.count(), 1);
    EXPECT_EQ(upload.count(), 1);

    QStringList tips;
    QObject receiver;
    QObject::connect(ReportManager::instance(), &ReportManager::signal_ReportMessage, &receiver,
                     [&tips](const QString &messageUrl) {
                         const QVariantMap fields = beaconFields(messageUrl);
                         // Other reports can pass through the same signal, so only the "info"
                         // entries of "common.gif" are collected.
                         if (fields.value("channel") == "common.gif" && fields.value("itype") == "info")
                             tips << fields.value("extra").toString();
                     },
                     Qt::DirectConnection);
    // The result is emitted by hand: false must reach the log and leave tips empty, true must
    // produce the report.
    emit frame.webView()->loadFinished(false);
    EXPECT_TRUE(log.contains(QString("CloudBoxFrame::yunpan-load-failed:%1/index.html").arg(kMain)));
    EXPECT_TRUE(tips.isEmpty());
    emit frame.webView()->loadFinished(true);
    // Waits because the report may arrive after the emit has returned.
    ASSERT_TRUE(qortest::waitUntil([&tips] { return !tips.isEmpty(); }));
    EXPECT_TRUE(tips.first().contains("yunpan-load-success"));
}

// The address comes from the service's line and the class: a line break or a long text in it
// must not split or swell the frame's log lines.
TEST_F(CloudBoxFrameTest, OutsideTextInTheAddressKeepsEachLogLineWhole)
{
    // One address carries all three dangers: a line break that could split a log entry, 20000
    // characters that could swell it, and a token in the query. It starts with kMain, so the retry
    // still finds the line to replace.
    const QString forged = QString(kMain) + "/\nFAKE critical line/" + QString(20000, 'x') + "?token=SECRET";
    frame.openUrl(forged);
    retry();
    emit frame.webView()->loadFinished(false);
    for (const char *label : {"CloudBoxFrame::load cloudboxUrl:", "CloudBoxFrame::reload:",
                              "CloudBoxFrame::yunpan-load-failed:"}) {
        const QStringList lines = log.messagesWith(label);
        // One open, one retry and one failed load, so each label must appear in exactly one
        // message.
        ASSERT_EQ(lines.size(), 1) << label;
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << label;
        EXPECT_LT(lines.first().size(), 2000) << label;
    }
    EXPECT_FALSE(log.contains("SECRET"));
}

TEST(RyCloudBoxFrame, CornersAreMaskedRound)
{
    RyCloudBoxFrame frame;
    frame.resize(200, 100);
    // Rendering into a pixmap runs paintEvent, which sets the mask, without showing the window.
    frame.grab();
    const QRegion mask = frame.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    // On a 200 by 100 frame the last pixel is (199, 99).
    EXPECT_FALSE(mask.contains(QPoint(199, 99)));
    EXPECT_TRUE(mask.contains(QPoint(100, 50)));
    // With a radius of 4 the top row becomes visible at about x = 4; accepting 4 or 5 leaves room
    // for how the curve is rasterised.
    EXPECT_TRUE(mask.contains(QPoint(4, 0)) || mask.contains(QPoint(5, 0)));
}

} // namespace
