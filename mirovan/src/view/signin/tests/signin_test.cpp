// The sign-in window with its test page under both bridges: the page gets the roll-call
// parameters, a start and a finish go to the class, no key sends nothing, and the window
// follows the page's sizes and stays inside its anchor.
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "view/signin/SignInView.h"
#include "view/signin/SignInWebAdapter.h"
#include "view/webtools/tests/ToolPageFixture.h"

#include <QSignalSpy>

using namespace browsertest;
using tooltest::gone;

namespace {

// Stands in for the business service: it answers each key request with the preset key, counts the
// requests and keeps the institution id it was given.
class KeyService : public contexttest::ScriptedService
{
public:
    QString key;
    int requests = 0;
    QString institution;
    QString largeClassGetSignInKey(const QString &, const QString &, const QString &institutionId,
                                   const QString &) override
    {
        ++requests;
        institution = institutionId;
        return key;
    }
};

class SignInTest : public tooltest::ToolPageTest
{
protected:
    void SetUp() override
    {
        ToolPageTest::SetUp();
        auto keys = std::make_unique<KeyService>();
        // The replies already scripted on the fixture's service are copied over, so the
        // replacement answers the configuration and class requests in the same way.
        keys->userConfig = service->userConfig;
        keys->classConfig = service->classConfig;
        keys->classRawReply = service->classRawReply;
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        keyService = keys.get();
        context()->replaceBusinessService(std::move(keys));
        joinClass("teacher", "t1");
        context()->setConfigValue("largeClassSignIn", pages->url("/tools/signin.html"));
        anchor = std::make_unique<QWidget>();
        // The anchor's right edge is at 1100 and its bottom at 800; the position checks below
        // count from these.
        anchor->setGeometry(100, 100, 1000, 700);
        anchor->show();
    }
    void TearDown() override
    {
        // Deleting through the QPointer does nothing when the page has already closed the window,
        // since the pointer is null by then.
        delete view.data();
        anchor.reset();
        ToolPageTest::TearDown();
    }

    void open()
    {
        view = new SignInView(nullptr);
        view->init(394, 269);
        view->setAnchorWidget(anchor.get());
        view->openUrl(view->pageUrl("en"));
        view->show();
    }

    KeyService *keyService = nullptr;
    std::unique_ptr<QWidget> anchor;
    QPointer<SignInView> view;
};

TEST_F(SignInTest, ASignInStartedAndFinishedOnThePageGoesToTheClass)
{
    // The quote in the key shows whether it is escaped on its way into the page and back out in
    // the commands.
    keyService->key = "k\"1";
    open();
    EXPECT_TRUE(view->url().endsWith("/tools/signin.html?lang=en&duration=10&from=new"));
    const QJsonObject params = pageJson(view->webView(), "window.params");
    EXPECT_EQ(params.value("key"), "k\"1");
    EXPECT_EQ(params.value("token"), "tok");
    EXPECT_EQ(params.value("duration"), "10");
    // QJsonObject sorts its keys, so this checks which parameters are present and not the order
    // they were written in.
    EXPECT_EQ(params.keys(), (QStringList {"duration", "institution_id", "key", "lesson_id", "token"}));

    view->webView()->executeJavaScript("start(30)");
    ASSERT_TRUE(waitForSent("signIn", 1));
    EXPECT_EQ(sentOf("signIn").first().value("command").toObject(),
              (QJsonObject {{"cmd", "start"}, {"id", "k\"1"}, {"teacherId", "t1"}, {"duration", 30}}));
    EXPECT_EQ(view->size(), QSize(714, 514));
    view->webView()->executeJavaScript("finish()");
    ASSERT_TRUE(waitForSent("signOut", 1));
    // The finish carries the configured duration of 10, not the 30 that the start was given.
    EXPECT_EQ(sentOf("signOut").first().value("command").toObject(),
              (QJsonObject {{"cmd", "finish"}, {"id", "k\"1"}, {"teacherId", "t1"}, {"duration", 10}}));

    // The spy has to exist before the page closes, or the signal would be missed.
    QSignalSpy visible(NotificationCenter::instance(), &NotificationCenter::signal_LargeClassSignInViewVisible);
    view->webView()->executeJavaScript("closeTool()");
    ASSERT_TRUE(gone(view));
    EXPECT_EQ(visible.first(), QVariantList {false});
}

TEST_F(SignInTest, WithoutAKeyThePageGetsNothingAndAStartSendsNothing)
{
    // The capture starts before the window opens, because the page asks for its parameters while
    // it loads.
    qortest::LogCapture log;
    open();
    EXPECT_EQ(evalValue(view->webView(), "window.params", 20000).toString(), QString());
    EXPECT_TRUE(log.contains("SignInWebAdapter::getRollcallParams m_key is empty"));
    // The close comes last, so waiting for the window to go gives the start and the finish time to
    // show up in the sent lists if they were sent at all.
    view->webView()->executeJavaScript("start(5); finish(); closeTool();");
    ASSERT_TRUE(gone(view));
    EXPECT_TRUE(sentOf("signIn").isEmpty());
    EXPECT_TRUE(sentOf("signOut").isEmpty());
}

TEST_F(SignInTest, TheAddressNamesLanguageAndDurationAndTheWindowKeepsInsideItsAnchor)
{
    open();
    struct Case { const char *language; const char *lang; };
    // The match is exact and case-sensitive: "EN" falls to "zh" like any other language in this
    // list.
    for (const Case &c : {Case {"en", "en"}, Case {"ch", "zh"}, Case {"EN", "zh"}})
        EXPECT_TRUE(view->pageUrl(c.language).contains(QStringLiteral("?lang=%1&").arg(c.lang))) << c.language;
    // The view is already open here, so pageUrl must read the duration anew on each call.
    context()->setConfigValue("signinDuration", "30");
    EXPECT_TRUE(view->pageUrl("en").contains("&duration=30&"));

    view->geometryChangeRequested(QSize(300, 200));
    // The window is 14 pixels larger than the page in both directions, and centred: 100 + 686 / 2
    // = 443 across and 100 + 486 / 2 = 343 down.
    EXPECT_EQ(view->size(), QSize(314, 214));
    EXPECT_EQ(view->pos(), QPoint(100 + (1000 - 314) / 2, 100 + (700 - 214) / 2));
    view->slot_onMove(QPoint(-50, -50));
    // Across, the window stops at the anchor's left edge; down, it may go 7 pixels above the top,
    // so 100 becomes 93.
    EXPECT_EQ(view->pos(), QPoint(100, 93));
    view->slot_onMove(QPoint(5000, 5000));
    // The lower limit is shifted by the same 7 pixels: x stops at 786, flush with the right edge,
    // and y at 579.
    EXPECT_EQ(view->pos(), QPoint(1100 - 314, 800 - 214 - 7));

    // A window larger than its anchor by an odd count: the half difference is rounded down.
    view->geometryChangeRequested(QSize(1001, 701));
    // The window is 1015 by 715, so both differences are -15. Plain integer division would give
    // -7; rounding down gives -8 and the position (92, 92).
    EXPECT_EQ(view->pos(), QPoint(100 - 8, 100 - 8));
}

// The page gets the parameters as one object in their order, a space after each comma and colon;
// the institution is the class's (7), not the application id, for the key and for the page.
TEST_F(SignInTest, TheParametersAreWrittenInTheirOrderWithSpaces)
{
    keyService->key = "k\"2";
    context()->setAppId("app9");
    WebKitView webView;
    SignInWebAdapter bridge(&webView, "webAdapter");
    const QString lesson = context()->getCurrentClass()->getClassUniqueId();
    // The raw text is compared, because parsing it into an object would lose the order and the
    // spaces.
    EXPECT_EQ(bridge.getRollcallParams(),
              QStringLiteral("{\"institution_id\": \"7\", \"lesson_id\": \"%1\", \"key\": \"k\\\"2\", "
                             "\"token\": \"tok\", \"duration\": \"10\"}")
                  .arg(lesson));
    EXPECT_EQ(keyService->institution, "7");
}

TEST_F(SignInTest, TheQtWebKitBridgeServesTheSamePageButNoForeignOne)
{
    keyService->key = "k2";
    WebKitView webView;
    SignInWebAdapter bridge(&webView, "webAdapter");
    QSignalSpy loaded(&webView, &WebKitView::loadFinished);
    bridge.load(pages->url("/tools/signin.html"));
    ASSERT_TRUE(loaded.wait(10000));
    const QJsonObject params = QJsonDocument::fromJson(bridge.evaluateJavaScript("window.params").toString().toUtf8()).object();
    EXPECT_EQ(params.value("key"), "k2");
    EXPECT_EQ(params.value("token"), "tok");
    QSignalSpy started(&bridge, &SignInWebAdapter::signal_startSignIn);
    bridge.evaluateJavaScript("start(12)");
    // The signal must not fire inside the script call; it arrives once the event loop runs, which
    // the wait below does.
    EXPECT_TRUE(started.isEmpty());
    ASSERT_TRUE(started.wait(5000));
    EXPECT_EQ(started.first(), QVariantList {12});
    // The page's close returns to the page before the window hears of it.
    QSignalSpy closes(&bridge, &SignInWebAdapter::signal_closeSignIn);
    EXPECT_EQ(bridge.evaluateJavaScript("closeTool()").toString(), "returned");
    EXPECT_TRUE(closes.isEmpty());
    ASSERT_TRUE(closes.wait(5000));

    // A page of another origin reached from the tool page sees no bridge and no token.
    qortest::PageServer foreign;
    ASSERT_TRUE(foreign.start());
    bridge.evaluateJavaScript(QStringLiteral("location.href = '%1';").arg(foreign.url("/tools/foreign.html")));
    // The foreign page reports what it found to its own server, so the result does not depend on
    // the bridge under test.
    ASSERT_TRUE(qortest::waitUntil([&] { return !foreign.queries("/report").isEmpty(); }, 15000));
    EXPECT_EQ(foreign.queries("/report").first(), "info=none");
}

TEST_F(SignInTest, NoKeyIsAskedForWithoutAClass)
{
    // A key is ready, so the empty result below comes from the missing class and not from a
    // missing key.
    keyService->key = "k3";
    WebKitView webView;
    SignInWebAdapter bridge(&webView, "webAdapter");
    context()->clearCurentClass();
    ASSERT_EQ(context()->getCurrentClass(), nullptr);
    EXPECT_EQ(bridge.getRollcallParams(), QString());
    // The bridge was built while the class was still there, so a count of zero also shows that
    // building it asks for no key.
    EXPECT_EQ(keyService->requests, 0);
}

} // namespace
