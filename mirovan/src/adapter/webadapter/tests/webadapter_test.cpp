// The QtWebKit page bridge base against real pages of the page server: the watchdog's intervals,
// the one line switch after a Bad Gateway, the failure page with its retry and close, the
// origin rule, queued scripts that wait for the page callback, the common page methods, and how
// the page's texts reach the log.
#include "adapter/AdapterHost.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/JSInjectObject.h"
#include "adapter/webadapter/MemberListWebAdapter.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "adapter/webadapter/WebAdapter.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "model/User.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"

#include "TestSupport.h"
#include "pages/PageServer.h"

#include <QNetworkProxy>
#include <QSignalSpy>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

using qortest::waitUntil;
using Response = qortest::TestHttpServer::Response;

const QString kDomain = QStringLiteral("example.test");

class WebKitBridgeTest : public contexttest::ContextFixture
{
protected:
    qortest::PageServer pages;
    std::unique_ptr<WebKitView> view;
    std::unique_ptr<WebAdapter> adapter;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        context()->setConfigValue(QStringLiteral("webClientDomain"), kDomain);
        UISettings::instance()->setLanguage(QStringLiteral("en"));
        UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
        // The line test page: a Bad Gateway on the "ak-" line, the page itself on the "aly-" line.
        pages.http().route(QStringLiteral("/line/page.html"), [](const qortest::TestHttpServer::Request &request) {
            if (request.header("Host").startsWith("ak-"))
                return Response{502, {}, QByteArray()};
            return Response::ok("<html><body>aly line</body></html>", "text/html");
        });
        ASSERT_TRUE(pages.start());
        view = std::make_unique<WebKitView>();
        view->resize(400, 300);
        adapter = std::make_unique<WebAdapter>(view.get(), QStringLiteral("webAdapter"));
    }
    void TearDown() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        adapter.reset();
        view.reset();
        ContextFixture::TearDown();
    }

    QVariant js(const QString &script) { return view->page()->mainFrame()->evaluateJavaScript(script); }

    // Loads a page and waits until the bridge reports it complete.
    void loadPage(const QString &url)
    {
        QSignalSpy finished(adapter.get(), &WebAdapter::signal_loadFinished);
        adapter->load(url);
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 20000)) << url.toStdString();
    }

    // Names resolved through the page server, as a proxy: every host reaches it.
    void proxyThroughPageServer()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), pages.port()));
    }

    QString lineUrl(const QString &host, const QString &path) const
    {
        return QStringLiteral("http://%1.%2%3").arg(host, kDomain, path);
    }
};

TEST_F(WebKitBridgeTest, AConstructionWithoutAViewIsRefused)
{
    try {
        WebAdapter refused(nullptr, QStringLiteral("webAdapter"));
        FAIL() << "constructed without a view";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "webView parameter can not be null");
    }
}

TEST_F(WebKitBridgeTest, TheWatchdogGrowsWithEachLoadUpToFiftySeconds)
{
    qortest::LogCapture log;
    adapter->load(QString());
    EXPECT_TRUE(log.contains(QStringLiteral("WebAdapter-load-url-is-invalid")));
    EXPECT_EQ(adapter->loadTimerInterval(), 0);

    const QString url = pages.url(QStringLiteral("/hang"));
    QList<int> intervals;
    for (int i = 0; i < 6; ++i) {
        adapter->load(url);
        intervals << adapter->loadTimerInterval();
    }
    EXPECT_EQ(intervals, (QList<int>{30000, 35000, 40000, 45000, 50000, 50000}));
    adapter->reload();
    EXPECT_EQ(adapter->loadTimerInterval(), 30000);

    // A configured time-out: the load that starts is always counted.
    adapter->setLoadTimeout(20);
    adapter->setUrl(QUrl(url));
    EXPECT_EQ(adapter->loadTimerInterval(), 20000);
    intervals.clear();
    for (int i = 0; i < 3; ++i) {
        adapter->load(url);
        intervals << adapter->loadTimerInterval();
    }
    EXPECT_EQ(intervals, (QList<int>{22000, 24000, 26000}));

    // A time-out too long for milliseconds in an int still runs the watchdog, at the cap.
    adapter->setLoadTimeout(INT_MAX);
    adapter->load(url);
    EXPECT_EQ(adapter->loadTimerInterval(), 50000);
}

TEST_F(WebKitBridgeTest, ABadGatewayMovesThePageOnceToTheAlyLine)
{
    proxyThroughPageServer();
    QSignalSpy failed(adapter.get(), &WebAdapter::signal_loadFailed);
    loadPage(lineUrl(QStringLiteral("ak-nclient"), QStringLiteral("/line/page.html")));
    EXPECT_EQ(adapter->currentUrl(), lineUrl(QStringLiteral("aly-nclient"), QStringLiteral("/line/page.html")));
    EXPECT_TRUE(js(QStringLiteral("document.body.textContent")).toString().contains(QStringLiteral("aly line")));
    EXPECT_EQ(failed.count(), 0);

    // A Bad Gateway on both lines: one switch, then the failure page, reported once.
    qortest::LogCapture log;
    adapter->load(lineUrl(QStringLiteral("nclient"), QStringLiteral("/status/502")));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, 20000));
    EXPECT_TRUE(adapter->showsFailurePage());
    EXPECT_EQ(adapter->currentUrl(), lineUrl(QStringLiteral("aly-nclient"), QStringLiteral("/status/502")));
    EXPECT_EQ(log.messages().filter(QStringLiteral("WebAdapter::handleBadGatewayError: Bad Gateway Error")).size(), 1);
    EXPECT_EQ(failed.count(), 1);
}

// A page the bridge stops itself (for a new address, a plain load, a reload or its own end) did
// not fail: after a Bad Gateway seen on the shared network it is not moved to another line, which
// would replace the page just asked for.
TEST_F(WebKitBridgeTest, APageTheBridgeStopsItselfIsNotMovedToAnotherLine)
{
    proxyThroughPageServer();
    const QString hanging = lineUrl(QStringLiteral("nclient"), QStringLiteral("/hang"));
    const QString next = lineUrl(QStringLiteral("xclient"), QStringLiteral("/webkit/page.html"));
    const QString plain = pages.url(QStringLiteral("/webkit/page.html"));
    const struct
    {
        const char *name;
        std::function<void()> stop;
        QString shown; // the page that must then finish; empty: none
    } cases[] = {
        {"a new address", [&] { adapter->load(next); }, next},
        {"a plain load", [&] { adapter->setUrl(QUrl(plain)); }, plain},
        {"a reload", [&] { adapter->reload(); }, QString()},
        {"the bridge's end", [&] { adapter.reset(); }, QString()},
    };
    WebKitView otherView;
    WebAdapter other(&otherView, QStringLiteral("webAdapter"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        adapter.reset();
        adapter = std::make_unique<WebAdapter>(view.get(), QStringLiteral("webAdapter"));
        QSignalSpy started(view.get(), &WebKitView::loadStarted);
        adapter->load(hanging);
        ASSERT_TRUE(waitUntil([&] { return started.count() > 0; }, 20000));
        // Another bridge's page answers Bad Gateway while this one still loads.
        QSignalSpy otherFailed(&other, &WebAdapter::signal_loadFailed);
        other.load(pages.url(QStringLiteral("/status/502")));
        ASSERT_TRUE(waitUntil([&] { return otherFailed.count() > 0; }, 20000));

        qortest::LogCapture log;
        std::unique_ptr<QSignalSpy> finished;
        if (adapter)
            finished = std::make_unique<QSignalSpy>(adapter.get(), &WebAdapter::signal_loadFinished);
        c.stop();
        EXPECT_FALSE(log.contains(QStringLiteral("Bad Gateway Error")));
        if (!c.shown.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return finished->count() > 0; }, 20000));
            EXPECT_EQ(view->url().toString(), c.shown);
            EXPECT_FALSE(adapter->showsFailurePage());
        }
    }
}

TEST_F(WebKitBridgeTest, TheLineSwitchTableRewritesTheFirstLabelThatApplies)
{
    const struct
    {
        QString from, to;
    } cases[] = {
        {"http://ak-nclient.example.test/a", "http://aly-nclient.example.test/a"},
        {"http://AK-XCLIENT.example.test/a", "http://aly-xclient.example.test/a"},
        {"http://ak-client.example.test/a?x=ak-client.example.test", "http://aly-client.example.test/a?x=aly-client.example.test"},
        {"http://nclient.example.test/a", "http://aly-nclient.example.test/a"},
        {"http://xclient.example.test/a", "http://aly-xclient.example.test/a"},
        {"https://client.example.test/a", "https://aly-client.example.test/a"},
        {"http://aly-client.example.test/a", ""},
        {"http://aly-nclient.example.test/a", ""},
        {"http://client.other.test/a", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pagebridge::lineSwitchAddress(c.from), c.to) << c.from.toStdString();
    // An address that does not qualify is not switched and nothing is loaded.
    adapter->load(contexttest::refusedUrl() + "a");
    EXPECT_FALSE(adapter->handleBadGatewayError());
}

TEST_F(WebKitBridgeTest, TheFailurePageOffersRetryAndCloseAsConfigured)
{
    adapter->setDisplayRetryButton(true);
    QSignalSpy failed(adapter.get(), &WebAdapter::signal_loadFailed);
    QSignalSpy retried(adapter.get(), &WebAdapter::signal_retry);
    QSignalSpy closeRequested(view->page(), &WebKitPage::windowCloseRequested);
    adapter->load(pages.url(QStringLiteral("/status/404")));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return js(QStringLiteral("typeof window.webAdapter")).toString() == "object"; }));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('message').textContent")).toString(),
              QStringLiteral("Oops! Page lost. Please click to retry."));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('retrybtn').className")).toString(), QStringLiteral("btn retry show"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('closebtn').className")).toString(), QStringLiteral("btn close show"));
    // Its look: 80 x 32 buttons in their colours, 12 px text, retry 10 px left of close, the message
    // 30 px under them, nothing selectable.
    const struct
    {
        const char *id;
        const char *property;
        const char *value;
    } looks[] = {
        {"retrybtn", "width", "80px"},
        {"retrybtn", "height", "32px"},
        {"retrybtn", "font-size", "12px"},
        {"retrybtn", "border-top-left-radius", "2px"},
        {"retrybtn", "border-top-color", "rgb(86, 200, 180)"},
        {"closebtn", "width", "80px"},
        {"closebtn", "border-top-color", "rgb(150, 160, 171)"},
        {"message", "font-size", "14px"},
        {"message", "color", "rgb(58, 69, 81)"},
        {"message", "-webkit-user-select", "none"},
    };
    for (const auto &look : looks)
        EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.getElementById('%1')).getPropertyValue('%2')")
                         .arg(QLatin1String(look.id), QLatin1String(look.property)))
                      .toString(),
                  QLatin1String(look.value))
            << look.id << " " << look.property;
    const auto rect = [this](const char *id, const char *side) {
        return js(QStringLiteral("document.getElementById('%1').getBoundingClientRect().%2").arg(QLatin1String(id), QLatin1String(side)))
            .toInt();
    };
    EXPECT_EQ(rect("closebtn", "left") - rect("retrybtn", "right"), 10);
    EXPECT_EQ(rect("message", "top") - rect("retrybtn", "bottom"), 30);

    // Retry: a second press within five seconds is ignored.
    js(QStringLiteral("document.getElementById('retrybtn').click()"));
    js(QStringLiteral("document.getElementById('retrybtn').click()"));
    EXPECT_EQ(retried.count(), 1);
    // Load progress of the view opens the guard again.
    emit view->loadProgress(50);
    js(QStringLiteral("document.getElementById('retrybtn').click()"));
    EXPECT_EQ(retried.count(), 2);
    js(QStringLiteral("document.getElementById('closebtn').click()"));
    EXPECT_EQ(closeRequested.count(), 1);

    // The retry loads the page again: the failure page comes back, reported once for that load.
    adapter->reload();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 2; }, 20000));

    // No button: the waiting text.
    adapter->setDisplayCloseButton(false);
    adapter->setDisplayRetryButton(false);
    adapter->displayLoadFailedAndRetry();
    ASSERT_TRUE(waitUntil([&] {
        return js(QStringLiteral("document.getElementById('message') && document.getElementById('message').textContent"))
                   .toString() == QStringLiteral("Oops! Page lost. Please wait...");
    }));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('retrybtn').className")).toString(), QStringLiteral("btn retry hide"));
}

TEST_F(WebKitBridgeTest, AConfiguredTimeoutShowsTheFailurePageWithoutALineSwitch)
{
    adapter->setLoadTimeout(1);
    QSignalSpy timeout(adapter.get(), &WebAdapter::signal_page_loadtimeout);
    QSignalSpy failed(adapter.get(), &WebAdapter::signal_loadFailed);
    adapter->load(pages.url(QStringLiteral("/hang")));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, 20000));
    EXPECT_EQ(timeout.count(), 0);
    EXPECT_TRUE(adapter->showsFailurePage());
}

TEST_F(WebKitBridgeTest, APageTheHostLoadsAfterTheFailurePageIsWatchedAgain)
{
    QSignalSpy failed(adapter.get(), &WebAdapter::signal_loadFailed);
    QSignalSpy finished(adapter.get(), &WebAdapter::signal_loadFinished);
    adapter->load(pages.url(QStringLiteral("/status/404")));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, 20000));
    ASSERT_TRUE(adapter->showsFailurePage());

    // The host loads its view itself: the page's end is reported again ...
    const QUrl good(pages.url(QStringLiteral("/webkit/page.html")));
    adapter->setHostLoadedUrl(good);
    view->load(good);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 20000));
    EXPECT_FALSE(adapter->showsFailurePage());

    // ... and so is its next failure, with the failure page.
    const QUrl bad(pages.url(QStringLiteral("/status/404")));
    adapter->setHostLoadedUrl(bad);
    view->load(bad);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 2; }, 20000));
    EXPECT_TRUE(adapter->showsFailurePage());
}

TEST_F(WebKitBridgeTest, OnlyPagesOfTheLoadedOriginSeeTheBridge)
{
    loadPage(pages.url(QStringLiteral("/webkit/page.html")));
    EXPECT_EQ(js(QStringLiteral("seen")).toString(), QStringLiteral("object"));

    // The page goes by itself to another origin: that page gets no bridge.
    const QString foreign = pages.hostUrl(QStringLiteral("localhost"), QStringLiteral("/webkit/page.html"));
    qortest::LogCapture log;
    adapter->load(pages.url(QStringLiteral("/webkit/go.html?to=")) + QString::fromUtf8(QUrl::toPercentEncoding(foreign)));
    ASSERT_TRUE(waitUntil([&] { return view->url().host() == QLatin1String("localhost") && js("seen").isValid(); }, 20000));
    EXPECT_EQ(js(QStringLiteral("seen")).toString(), QStringLiteral("undefined"));
    EXPECT_TRUE(log.contains(QStringLiteral("native objects kept from a page of another origin")));
}

class NamedObject : public JSInjectObject
{
public:
    explicit NamedObject(const QString &name) : m_name(name) {}
    QString jsObjectName() const override { return m_name; }

private:
    QString m_name;
};

TEST_F(WebKitBridgeTest, InjectedObjectsEnterTheNextPagesOfTheirView)
{
    loadPage(pages.url(QStringLiteral("/webkit/page.html")));
    NamedObject first(QStringLiteral("firstObject"));
    auto second = std::make_unique<NamedObject>(QStringLiteral("secondObject"));
    first.setWebView(view.get());
    second->setWebView(view.get());
    // The page already shown does not see them.
    EXPECT_EQ(js(QStringLiteral("typeof window.firstObject")).toString(), QStringLiteral("undefined"));
    loadPage(pages.url(QStringLiteral("/webkit/page.html")));
    EXPECT_EQ(js(QStringLiteral("typeof window.firstObject + typeof window.secondObject + typeof window.webAdapter")).toString(),
              QStringLiteral("objectobjectobject"));

    // Rebound to another view, and one destroyed: neither enters the next page.
    WebKitView other;
    first.setWebView(&other);
    second.reset();
    loadPage(pages.url(QStringLiteral("/webkit/page.html")));
    EXPECT_EQ(js(QStringLiteral("typeof window.firstObject + typeof window.secondObject")).toString(),
              QStringLiteral("undefinedundefined"));

    // A view destroyed before its object leaves the object unbound.
    auto gone = std::make_unique<WebKitView>();
    NamedObject orphan(QStringLiteral("orphan"));
    orphan.setWebView(gone.get());
    gone.reset();
    EXPECT_EQ(orphan.webView(), nullptr);
}

// A bridge that notifies its page's callback, as derived bridges do.
class NotifyingAdapter : public WebAdapter
{
public:
    using WebAdapter::WebAdapter;
    void notify(const QString &value)
    {
        runWithPageCallback([value](const QString &callback) { return callback + QStringLiteral("('") + value + QStringLiteral("')"); });
    }
};

TEST_F(WebKitBridgeTest, QueuedScriptsRunAtEachRegistrationOfThePageCallback)
{
    adapter.reset();
    auto notifying = std::make_unique<NotifyingAdapter>(view.get(), QStringLiteral("webAdapter"));
    QSignalSpy finished(notifying.get(), &WebAdapter::signal_loadFinished);
    notifying->load(pages.url(QStringLiteral("/webkit/page.html")));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 20000));
    notifying->notify(QStringLiteral("a"));
    notifying->notify(QStringLiteral("b"));
    EXPECT_EQ(notifying->cachedCommands().value(0),
              WebAdapter::callbackPlaceholder() + QStringLiteral("('a')"));
    EXPECT_EQ(js(QStringLiteral("got.join(',')")).toString(), QString());
    js(QStringLiteral("window.webAdapter.setPageGlobalCallback('pageCb')"));
    EXPECT_EQ(js(QStringLiteral("got.join(',')")).toString(), QStringLiteral("a,b"));
    // A second registration, under another name, runs them again with the first name; later
    // notifications go straight to the page under the new one.
    js(QStringLiteral("window.otherCb = function (value) { got.push('other:' + value); }"));
    js(QStringLiteral("window.webAdapter.setPageGlobalCallback('otherCb')"));
    EXPECT_EQ(js(QStringLiteral("got.join(',')")).toString(), QStringLiteral("a,b,a,b"));
    EXPECT_EQ(notifying->cachedCommands(), QStringList({QStringLiteral("pageCb('a')"), QStringLiteral("pageCb('b')")}));
    notifying->notify(QStringLiteral("c"));
    EXPECT_EQ(js(QStringLiteral("got.join(',')")).toString(), QStringLiteral("a,b,a,b,other:c"));
    // A new load forgets the callback.
    notifying->load(pages.url(QStringLiteral("/webkit/page.html")));
    EXPECT_TRUE(notifying->pageCallback().isEmpty());
    EXPECT_TRUE(notifying->cachedCommands().isEmpty());
}

TEST_F(WebKitBridgeTest, ACoursewarePageWithAnInternalVersionReportsItsOwnCompletion)
{
    QSignalSpy finished(adapter.get(), &WebAdapter::signal_loadFinished);
    QSignalSpy viewDone(view.get(), &WebKitView::loadFinished);
    adapter->load(pages.url(QStringLiteral("/webkit/courseware.html")));
    ASSERT_TRUE(waitUntil([&] { return viewDone.count() == 1; }, 20000));
    EXPECT_EQ(finished.count(), 0);
    js(QStringLiteral("window.webAdapter.notifyCoursewareLoadCompleted()"));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(WebKitBridgeTest, CommonPageMethodsAnswerAsTheContractSays)
{
    loadPage(pages.url(QStringLiteral("/webkit/page.html")));
    EXPECT_EQ(js(QStringLiteral("window.webAdapter.getOsType()")).toString(), QStringLiteral("windows"));
    EXPECT_EQ(js(QStringLiteral("window.webAdapter.getClassroomInfo()")).toString(), QString());
    EXPECT_TRUE(js(QStringLiteral("window.webAdapter.setCurrentLanguage('EN')")).toBool());
    EXPECT_FALSE(js(QStringLiteral("window.webAdapter.setCurrentLanguage('fr')")).toBool());
    EXPECT_EQ(context()->getCurrentLanguage(), QStringLiteral("en"));
    // No dialog for an unknown type; the page learns "not confirmed".
    js(QStringLiteral("window.webAdapter.webConfirmDlg('hint', 3, 7)"));
    EXPECT_EQ(js(QStringLiteral("window.stuList.confirms.join(';')")).toString(), QStringLiteral("3,7,0"));
    // Only web addresses leave the client.
    EXPECT_FALSE(js(QStringLiteral("window.webAdapter.openUrlByExternal('file:///etc/passwd')")).toBool());

    signIn(QStringLiteral("student"), QStringLiteral("u1"), QStringLiteral("secret-token"));
    enterClass({{"id", "c9"}, {"institutionId", 3}});
    EXPECT_EQ(js(QStringLiteral("window.webAdapter.getToken()")).toString(), QStringLiteral("secret-token"));
    EXPECT_EQ(js(QStringLiteral("window.webAdapter.getClassroomInfo()")).toString(),
              QStringLiteral("{\"classRoomId\":\"c9\",\"userInfo\":{\"id\":\"u1\",\"userName\":\"Name u1\"}}"));

    // A user record for another user changes nothing; the own one updates, the token never logged.
    qortest::LogCapture log;
    js(QStringLiteral("window.webAdapter.updateuserinfo('{\"id\":\"u2\",\"name\":\"Other\"}')"));
    EXPECT_EQ(context()->getCurrentUser()->getName(), QStringLiteral("Name u1"));
    EXPECT_TRUE(log.contains(QStringLiteral("WebAdapter::updateuserinfo:userid changed,can not update info")));
    js(QStringLiteral("window.webAdapter.updateuserinfo('{\"id\":\"u1\",\"name\":\"Renamed\",\"token\":\"new-token\"}')"));
    EXPECT_EQ(context()->getCurrentUser()->getName(), QStringLiteral("Renamed"));
    EXPECT_EQ(context()->getCurrentUser()->getToken(), QStringLiteral("new-token"));
    EXPECT_FALSE(log.contains(QStringLiteral("new-token")));

    QSignalSpy closed(adapter.get(), &WebAdapter::signal_closeWindow);
    js(QStringLiteral("window.webAdapter.closeWindow()"));
    EXPECT_EQ(closed.count(), 0); // never inside the page's own call
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
}

// A text the page hands a bridge method is logged on one line with its control characters
// escaped, and a long one is cut.
TEST_F(WebKitBridgeTest, PageTextsReachTheLogEscapedOnOneLine)
{
    loadPage(pages.url(QStringLiteral("/webkit/page.html")));
    // As a script literal it is the page's text; as it stands it is what the log must show.
    const QString text = QStringLiteral(R"(one\ntwo\r\u0001\u001b[0m\u007f)");
    struct Case { const char *call; const char *logged; };
    const Case cases[] = {
        {"window.webAdapter.web_log(%1)", "WebAdapter::web_log:"},
        {"window.webAdapter.setCurrentLanguage(%1)", "WebAdapter::setCurrentLanguage:"},
        {"window.webAdapter.setPageGlobalCallback(%1)", "WebAdapter::setPageGlobalCallback:"},
        {"window.webAdapter.setUpdateInfo(%1)", "WebAdapter::setUpdateInfo info"},
        {"window.webAdapter.passHelpContent(%1)", "WebAdapter::passHelpContent helpJson:"},
    };
    qortest::LogCapture log;
    for (const Case &c : cases)
        js(QString::fromLatin1(c.call).arg(QLatin1Char('\'') + text + QLatin1Char('\'')));
    js(QStringLiteral("window.webAdapter.setUpdateInfoForMac('z'.repeat(20000))"));
    QStringList labels;
    for (const Case &c : cases)
        labels << QString::fromLatin1(c.logged);
    qortest::expectOneLineEach(log, labels, text);
    EXPECT_EQ(log.messagesWith(QStringLiteral("WebAdapter::setUpdateInfoForMac")),
              QStringList(QStringLiteral("WebAdapter::setUpdateInfoForMac info: ") + QString(1024, QLatin1Char('z')) +
                          QStringLiteral("... [cut: 20000 characters]")));
}

} // namespace

namespace {

// The member list's stream-talk invitations: what each page call asks of the class boards and
// which key tip it reports.
TEST_F(WebKitBridgeTest, StreamTalkInvitationsEndWithTheirResultOrTheNextCommand)
{
    adapter.reset();
    MemberListWebAdapter members(view.get(), QStringLiteral("webAdapter"));
    qRegisterMetaType<QMap<QString, QString>>();
    QSignalSpy control(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream);
    QSignalSpy tips(&members, &MemberListWebAdapter::signal_talkReported);
    auto codes = [&tips] {
        QStringList list;
        for (const QList<QVariant> &tip : tips)
            list << tip.at(0).toString() + ":" + tip.at(2).value<QMap<QString, QString>>().value("failed");
        return list;
    };

    members.setAudioAndVideoAuth(QStringLiteral(R"({"uid":"s1","type":5})"));
    EXPECT_EQ(control.count(), 0); // after the page's call
    ASSERT_TRUE(waitUntil([&] { return control.count() == 1; }));
    EXPECT_EQ(control.at(0).at(0).toString(), QStringLiteral("s1"));
    EXPECT_EQ(control.at(0).at(1).value<StreamType>(), StreamTypeVideoAudio);
    // A second command for the same student ends the invitation, whatever its type.
    members.setAudioAndVideoAuth(QStringLiteral(R"({"uid":"s1","type":3})"));
    // A stop for a student never invited: only the end.
    members.setAudioAndVideoAuth(QStringLiteral(R"({"uid":"s2","type":0})"));
    EXPECT_EQ(codes(), (QStringList{"1010:0", "1012:0", "1012:0"}));

    // The result of an invitation: reported once, as failed when the stream stays off.
    tips.clear();
    members.setAudioAndVideoAuth(QStringLiteral(R"({"uid":"s3","type":1})"));
    members.updateUserStreamAuthorization(QStringLiteral("s3"), StreamTypeNone);
    members.updateUserStreamAuthorization(QStringLiteral("s3"), StreamTypeNone);
    members.updateUserStreamAuthorization(QStringLiteral("s9"), StreamTypeVideoAudio);
    EXPECT_EQ(codes(), (QStringList{"1010:0", "1011:1"}));
    EXPECT_EQ(tips.at(1).at(3).toString(), QStringLiteral("lianmaiStu_ret:s3,type:0"));

    tips.clear();
    QSignalSpy talk(NotificationCenter::instance(), &NotificationCenter::signal_enableStreamTalk);
    members.enableStreamTalk(true);
    ASSERT_EQ(talk.count(), 1);
    EXPECT_EQ(tips.at(0).at(3).toString(), QStringLiteral("lianmai_switch:on"));
    ASSERT_TRUE(waitUntil([&] { return control.count() == 4; }));
}

// The page writes ids and types as texts or as JSON numbers: both name the same student and stream.
TEST_F(WebKitBridgeTest, AStreamTalkCommandReadsIdsAndTypesWrittenEitherWay)
{
    adapter.reset();
    MemberListWebAdapter members(view.get(), QStringLiteral("webAdapter"));
    QSignalSpy control(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream);
    const struct
    {
        const char *command;
        const char *uid;
        StreamType type;
    } cases[] = {{R"({"uid":"s1","type":5})", "s1", StreamTypeVideoAudio},
                 {R"({"uid":12345678,"type":1})", "12345678", StreamTypeVideoAudio},
                 {R"({"uid":"s2","type":"2"})", "s2", StreamTypeVideoAudio},
                 {R"({"uid":"s3","type":10000000})", "s3", StreamTypeVideoAudio},
                 {R"({"uid":"s4"})", "s4", StreamTypeNone},
                 {"not a command", "", StreamTypeNone}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        control.clear();
        members.setAudioAndVideoAuth(QString::fromUtf8(c.command));
        ASSERT_TRUE(control.wait(5000));
        EXPECT_EQ(control.at(0).at(0).toString(), QString::fromUtf8(c.uid));
        EXPECT_EQ(control.at(0).at(1).value<StreamType>(), c.type);
    }
}

// The chat page's mute requests as the member list page asks for them: one user or all, muted
// or not; a command that is no JSON object still asks, for the empty user.
TEST_F(WebKitBridgeTest, ChatMuteCommandsReachTheChatAsTargetAndOperation)
{
    struct ChatHost : AdapterHost
    {
        QStringList asked;
        void chatUnspeakOperate(const QString &targetId, const QString &unspeak) override
        {
            asked << targetId + QLatin1Char('/') + unspeak;
        }
    } chat;
    AdapterHost *previous = &adapterHost();
    setAdapterHost(&chat);
    adapter.reset();
    MemberListWebAdapter members(view.get(), QStringLiteral("webAdapter"));
    const struct
    {
        const char *command;
        const char *asked;
    } cases[] = {{R"({"toAll":"true","mute":"false"})", "0/disable"},
                 {R"({"toAll":"false","uid":"s1","mute":"true"})", "s1/enable"},
                 {R"({"uid":"s2"})", "s2/enable"},
                 {R"({"toAll":true,"mute":false})", "0/disable"},
                 {R"({"uid":12345678,"mute":true})", "12345678/enable"},
                 {"not a command", "/enable"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        chat.asked.clear();
        qortest::LogCapture log;
        members.setMsgAuth(QString::fromUtf8(c.command));
        EXPECT_EQ(chat.asked, QStringList(QString::fromUtf8(c.asked)));
        EXPECT_TRUE(log.contains(QStringLiteral("MemberListWebAdapter::setMsgAuth cmd - ") + QString::fromUtf8(c.command)));
        EXPECT_TRUE(log.contains(QStringLiteral("-- unspeak opt ")));
    }
    setAdapterHost(previous);
}

} // namespace
