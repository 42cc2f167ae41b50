// The cloud-disk frame on the real browser: its page loads from the loopback page server with
// the query it was given, the log never shows that query, and the page's document choice reaches
// the frame and the hub through the bridge.
#include "adapter/imsession/NotificationCenter.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "tests/ContextFixture.h"
#include "view/cloudbox/CloudBoxFrame.h"

#include <QSignalSpy>

using namespace browsertest;

namespace {

class CloudBoxFrameBrowserTest : public WithPages<contexttest::ContextFixture, false>
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    }
};

TEST_F(CloudBoxFrameBrowserTest, PageLoadsWithItsQueryLoggedWithoutItAndCallsTheFrame)
{
    qortest::LogCapture log;
    CloudBoxFrame frame;
    frame.resize(400, 300);
    frame.show();
    frame.openUrl(pages->url("/bridge/index.html?lesson=c1_5&token=SECRET"));
    CefWebView *view = frame.webView();
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view, &CefWebView::loadFinished);
    ASSERT_TRUE(qortest::waitUntil([&] { return !loaded.isEmpty(); }, 20000));
    EXPECT_TRUE(loaded.first().first().toBool());
    ASSERT_EQ(evalValue(view, QStringLiteral("1")), QVariant(1));
    EXPECT_EQ(pages->queries("/bridge/index.html"), QStringList{"lesson=c1_5&token=SECRET"});
    EXPECT_TRUE(log.contains(QStringLiteral("CloudBoxFrame::load cloudboxUrl:") + pages->url("/bridge/index.html")));

    // The page's document choice hides the panel and goes to the hub.
    QSignalSpy hide(&frame, &CloudBoxFrame::signal_cloudboxShouldHide);
    QSignalSpy opened(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
    ASSERT_EQ(evalValue(view, QStringLiteral("webAdapter.openOnlineDocument('http://files.test/a.pdf', 'a.pdf'); 1")),
              QVariant(1));
    ASSERT_TRUE(qortest::waitUntil([&] { return !opened.isEmpty(); }, 20000));
    EXPECT_EQ(hide.count(), 1);
    EXPECT_EQ(opened.first().at(0).toString(), "http://files.test/a.pdf");
    EXPECT_EQ(opened.first().at(1).toString(), "a.pdf");
    // Nothing the client logged carries the page's token.
    EXPECT_FALSE(log.contains("SECRET")) << log.text().toStdString();
}

} // namespace
