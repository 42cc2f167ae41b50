// The page bridge base and the client page bridge against real pages: the error page and its
// buttons, the watchdog, the host failover, the page callback queue, the methods a page reaches,
// script results, the start page's login, join and lightweight class start and end, the update
// check and update information of both bridge generations, and how the page's texts reach the log.
#include "adapter/docadapter/WebPPTCacheManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/WebAdapter.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "tests/ContextFixture.h"
#include "tests/CopyRun.h"
#include "tests/LogCapture.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "win32/msg/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

using namespace browsertest;

namespace {

class WebAdapterTest : public WithPages<contexttest::ContextFixture, false>
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        context()->setConfigValue(QStringLiteral("webClientDomain"), QString::fromLatin1(testDomain()));
        UISettings *ui = UISettings::instance();
        ui->setLanguage(QStringLiteral("en"));
        ui->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
        window.resize(480, 320);
        view = new CefWebView(&window);
        view->resize(480, 320);
        window.show();
        adapter = new CefClientWebAdapter(view);
        view->setup(adapter);
        ASSERT_NE(view->browser(), nullptr);
    }

    void TearDown() override
    {
        webKitAdapter.reset();
        webKitView.reset();
        delete view;
        ContextFixture::TearDown();
    }

    // A bridge of each generation, for the page methods both share: this fixture's CEF bridge and
    // a QtWebKit one; run executes a script in the bridge's page.
    struct Generation
    {
        const char *name;
        QObject *bridge;
        std::function<void(const QString &script)> run;
    };

    // With loadPages, each bridge's view shows a page of the page server that sees the bridge.
    std::vector<Generation> bothGenerations(bool loadPages)
    {
        webKitView = std::make_unique<WebKitView>();
        webKitAdapter = std::make_unique<WebAdapter>(webKitView.get(), QStringLiteral("webAdapter"));
        if (loadPages) {
            EXPECT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
            QSignalSpy loaded(webKitAdapter.get(), &WebAdapter::signal_loadFinished);
            webKitAdapter->load(pages->url("/webkit/page.html"));
            EXPECT_TRUE(qortest::waitUntil([&] { return !loaded.isEmpty(); }, 20000));
        }
        return {{"CEF", adapter, [this](const QString &script) { view->executeJavaScript(script); }},
                {"QtWebKit", webKitAdapter.get(),
                 [this](const QString &script) { webKitView->page()->mainFrame()->evaluateJavaScript(script); }}};
    }

    bool waitForErrorPage(int timeoutMs = 15000)
    {
        return qortest::waitUntil([&] { return view->url().startsWith(QLatin1String("data:text/html;base64,")); },
                                  timeoutMs)
               && qortest::waitUntil([&] {
                      return view->eval(QStringLiteral("!!document.getElementById('retrybtn')")) == QVariant(true);
                  }, timeoutMs);
    }

    QString evalText(const QString &script) { return evalValue(view, script).toString(); }

    QWidget window;
    CefWebView *view = nullptr;
    CefClientWebAdapter *adapter = nullptr;
    std::unique_ptr<WebKitView> webKitView;
    std::unique_ptr<WebAdapter> webKitAdapter;
};

TEST_F(WebAdapterTest, AFailedLoadShowsTheErrorPageWhoseButtonsRetryAndClose)
{
    adapter->setShowRetryButton(true);
    QSignalSpy failed(adapter, &CefWebAdapter::signal_loadFailed);
    QSignalSpy retries(adapter, &CefWebAdapter::signal_retry);
    QSignalSpy closes(adapter, &CefWebAdapter::signal_closeWindow);
    adapter->load(pages->url("/status/502"));
    ASSERT_TRUE(waitForErrorPage());
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(evalText("document.getElementById('message').textContent"), "Oops! Page lost. Please click to retry.");
    EXPECT_EQ(evalText("document.getElementById('retrybtn').className"), "btn retry show");
    EXPECT_EQ(evalText("document.getElementById('closebtn').className"), "btn close show");
    EXPECT_EQ(evalText("document.getElementById('retrybtn').textContent"), "Retry");
    // On screen: a white page with the green-bordered white retry button where the page puts it.
    const QJsonObject box = QJsonDocument::fromJson(
        evalText("JSON.stringify(document.getElementById('retrybtn').getBoundingClientRect())").toUtf8()).object();
    // The button's left border, and inside the button left of its caption.
    const int middle = int(box["y"].toDouble() + box["height"].toDouble() / 2);
    const QPoint border(int(box["x"].toDouble()), middle);
    const QPoint inside(int(box["x"].toDouble()) + 8, middle);
    auto *surface = qobject_cast<QQuickWidget *>(view->browser()->GetHost()->GetWindowHandle()->focusProxy());
    ASSERT_NE(surface, nullptr);
    QImage picture;
    EXPECT_TRUE(qortest::waitUntil([&] {
        picture = surface->grabFramebuffer();
        return picture.pixelColor(border) == QColor(0x56, 0xc8, 0xb4) && picture.pixelColor(inside) == QColor(Qt::white)
               && picture.pixelColor(3, 3) == QColor(Qt::white);
    }, 10000));
    qortest::saveArtefact(picture, QStringLiteral("error-page"));
    view->executeJavaScript(QStringLiteral("document.getElementById('retrybtn').click();"));
    ASSERT_TRUE(retries.wait(10000));
    view->executeJavaScript(QStringLiteral("document.getElementById('closebtn').click();"));
    ASSERT_TRUE(closes.wait(10000));
    EXPECT_EQ(failed.size(), 1);
}

// A reload while the error page stands in for a failed page asks for that page again: once it
// answers, it replaces the error page.
TEST_F(WebAdapterTest, AReloadOnTheErrorPageLoadsTheFailedPageAgain)
{
    const QString path = QStringLiteral("/reload/after-failure");
    qortest::TestHttpServer::Response badGateway;
    badGateway.status = 502;
    pages->http().route(path, badGateway);
    const QString address = pages->url(path);
    adapter->load(address);
    ASSERT_TRUE(waitForErrorPage());
    pages->http().route(path, qortest::TestHttpServer::Response::ok("<html><body>back</body></html>", "text/html"));
    QSignalSpy finished(adapter, &CefWebAdapter::signal_loadFinished);
    adapter->reload();
    ASSERT_TRUE(qortest::waitUntil([&] { return view->url() == address && !finished.isEmpty(); }, 15000));
    EXPECT_EQ(evalText("document.body.textContent"), "back");
    EXPECT_EQ(pages->http().requestCount(path), 2);
}

TEST_F(WebAdapterTest, AHungPageGetsTheErrorPageWhenTheFixedTimeOutRunsOut)
{
    adapter->setShowCloseButton(false);
    adapter->setLoadTimeout(1);
    QSignalSpy failed(adapter, &CefWebAdapter::signal_loadFailed);
    adapter->load(pages->url("/hang"));
    ASSERT_TRUE(waitForErrorPage());
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(evalText("document.getElementById('retrybtn').className"), "btn retry hide");
    EXPECT_EQ(evalText("document.getElementById('closebtn').className"), "btn close hide");
    EXPECT_EQ(evalText("document.getElementById('message').textContent"), "Oops! Page lost. Please wait...");
}

TEST_F(WebAdapterTest, ABadGatewayMovesThePageOnceToTheAlyLine)
{
    // The reply the owner's network manager would have seen for the page.
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(pages->url("/status/502"))));
    ASSERT_TRUE(qortest::waitUntil([&] { return reply->isFinished(); }));
    const QString first = pages->hostUrl(QStringLiteral("ak-nclient.localhost"), QStringLiteral("/status/502"));
    const QString moved = pages->hostUrl(QStringLiteral("aly-nclient.localhost"), QStringLiteral("/status/502"));
    QSignalSpy failed(adapter, &CefWebAdapter::signal_loadFailed);
    adapter->load(first);
    adapter->slotNetworkFinished(reply);
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->requestedUrl() == moved; }, 15000));
    // The "aly-" line does not move again: its failure shows the error page.
    adapter->slotNetworkFinished(reply);
    ASSERT_TRUE(waitForErrorPage());
    EXPECT_EQ(failed.size(), 1);
    QStringList hosts;
    for (const auto &request : pages->http().requests())
        if (request.path == "/status/502" && request.header("Host").contains("client"))
            hosts << QString::fromLatin1(request.header("Host")).section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(hosts, (QStringList {"ak-nclient.localhost", "aly-nclient.localhost"}));
    reply->deleteLater();
}

TEST_F(WebAdapterTest, FailoverRewritesTheLineByTheFirstMatchingRule)
{
    struct Case { const char *from; const char *to; };
    const Case cases[] = {
        {"http://ak-nclient.localhost/a", "http://aly-nclient.localhost/a"},
        {"http://nclient.localhost/a", "http://aly-nclient.localhost/a"},
        {"http://AK-Client.localhost/a", "http://aly-client.localhost/a"},
        {"http://xclient.localhost/a?u=xclient.localhost", "http://aly-xclient.localhost/a?u=aly-xclient.localhost"},
        {"http://aly-nclient.localhost/a", nullptr},
        {"http://other.localhost/a", nullptr},
    };
    for (const Case &c : cases) {
        adapter->load(QString::fromLatin1(c.from));
        const bool moved = adapter->handleBadGatewayError();
        EXPECT_EQ(moved, c.to != nullptr) << c.from;
        if (c.to)
            EXPECT_TRUE(qortest::waitUntil([&] { return adapter->requestedUrl() == QLatin1String(c.to); })) << c.from;
    }
}

TEST_F(WebAdapterTest, WatchdogIntervalsGrowWithTheLoadsAndStopAtFiftySeconds)
{
    QList<int> intervals;
    for (int i = 0; i < 6; ++i) {
        adapter->load(QStringLiteral("about:blank"));
        intervals << adapter->loadTimerInterval();
    }
    EXPECT_EQ(intervals, (QList<int> {30000, 35000, 40000, 45000, 50000, 50000}));
    adapter->reload();
    EXPECT_EQ(adapter->loadTimerInterval(), 30000);
    adapter->setLoadTimeout(60);
    adapter->load(QStringLiteral("about:blank"));
    EXPECT_EQ(adapter->loadTimerInterval(), 50000);
}

// Every fixed time-out gets a running watchdog within the cap; a negative one counts as none.
TEST_F(WebAdapterTest, AFixedTimeOutOfAnySizeRunsTheWatchdogWithinFiftySeconds)
{
    struct Case { int seconds; int interval; };
    const Case cases[] = {{10, 10000}, {50, 50000}, {3000000, 50000}, {std::numeric_limits<int>::max(), 50000},
                          {-5, 30000}};
    for (const Case &c : cases) {
        adapter->setLoadTimeout(c.seconds);
        adapter->reload();
        EXPECT_EQ(adapter->loadTimerInterval(), c.interval) << c.seconds;
        EXPECT_TRUE(adapter->isLoadTimerRunning()) << c.seconds;
    }
}

TEST_F(WebAdapterTest, RetryClicksWithinFiveSecondsCountOnceUnlessThePageProgressed)
{
    QSignalSpy retries(adapter, &CefWebAdapter::signal_retry);
    adapter->retry();
    adapter->retry();
    EXPECT_EQ(retries.size(), 1);
    adapter->slotLoadProgress(50);
    adapter->retry();
    EXPECT_EQ(retries.size(), 2);
}

TEST_F(WebAdapterTest, CachedNotificationsRunOnceWhenThePageNamesItsCallback)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("7"));
    enterClass({{"id", "77"}, {"title", "t"}, {"status", 1}, {"institutionId", 5}});
    context()->setDirectJoinFromWeb(true);
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_lightweight_startClassResponse);
    emit NotificationCenter::instance()->signal_startClassReq(context()->getCurrentClass());
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->cachedCommands().size() == 1; }));
    view->executeJavaScript(QStringLiteral("ready(); ready();"));
    ASSERT_TRUE(started.wait(10000));
    EXPECT_EQ(started.first(), (QVariantList {"77", true, ""}));
    EXPECT_EQ(context()->getCurrentClass()->getElapsedSeconds(), 60);
    // The end request is the later marker: the second ready() sent no second start.
    QSignalSpy ended(NotificationCenter::instance(), &NotificationCenter::sinnal_lightweight_endClassResponse);
    emit NotificationCenter::instance()->signal_endClassReq(context()->getCurrentClass());
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(ended.first(), (QVariantList {"77", true, ""}));
    const QJsonArray log = pageLog(view);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].toObject()["notify"], "startClass");
    // Ids go as JSON values: a canonical integer stays a number.
    EXPECT_EQ(log[0].toObject()["body"].toObject()["room_id"], 77);
    EXPECT_EQ(log[0].toObject()["body"].toObject()["institution_id"], 5);
    EXPECT_EQ(log[1].toObject()["notify"], "endClass");
}

TEST_F(WebAdapterTest, AClassRequestWhoseEntryIsGoneBeforeItRunsIsDropped)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("7"));
    enterClass({{"id", "77"}, {"title", "t"}, {"status", 2}});
    context()->setDirectJoinFromWeb(true);
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    // The class is left between the request and its turn: its entry is deleted.
    auto *left = new ClassEntry(QStringLiteral(R"({"id":"78","title":"t","status":2})"));
    emit NotificationCenter::instance()->signal_endClassReq(left);
    delete left;
    // A later request is the marker that the queue has run.
    emit NotificationCenter::instance()->signal_startClassReq(context()->getCurrentClass());
    ASSERT_TRUE(qortest::waitUntil([&] { return !adapter->cachedCommands().isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(adapter->cachedCommands().size(), 1);
    EXPECT_TRUE(adapter->cachedCommands().first().contains("startClass"));
}

TEST_F(WebAdapterTest, TheStartPageLogsInAndJoinsAClass)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    // Outside class mode 3 the id must be a canonical integer.
    view->executeJavaScript(QStringLiteral("login({id: '0123', type: 'teacher', name: 'T', token: 'tok'});"));
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->isLoginFailed(); }));
    EXPECT_EQ(context()->getCurrentUser(), nullptr);
    view->executeJavaScript(QStringLiteral("login({id: '123', type: 'teacher', name: 'T', token: 'tok'});"));
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->isLoggedIn(); }));
    ASSERT_NE(context()->getCurrentUser(), nullptr);
    EXPECT_EQ(context()->getCurrentUser()->getId(), "123");
    serializationCenter *store = serializationCenter::instance();
    const int recoverMode = store->recoverMode();
    // A mode left by an earlier class: a class entered from the page recovers no documents.
    store->setRecoverMode(1);
    QSignalSpy asked(adapter, &CefClientWebAdapter::signal_enterRoomAsked);
    QSignalSpy joined(adapter, &CefClientWebAdapter::signal_joinClassRoom);
    view->executeJavaScript(QStringLiteral("join({id: '88', title: 'Maths', status: 1, institutionId: 9});"
                                           "join({id: '89', title: 'again', status: 1});"));
    ASSERT_TRUE(joined.wait(10000));
    // Each request is told as asked for, whatever becomes of it; the second one's bridge call may
    // still be on its way.
    EXPECT_TRUE(qortest::waitUntil([&] { return asked.count() == 2; }));
    EXPECT_EQ(store->recoverMode(), 0);
    store->setRecoverMode(recoverMode);
    ASSERT_NE(context()->getCurrentClass(), nullptr);
    EXPECT_EQ(context()->getCurrentClass()->getId(), "88");
    EXPECT_EQ(context()->getAppId(), "9");
    EXPECT_TRUE(adapter->isInstitutionClass());
    EXPECT_EQ(adapter->classRoomCallback(), "onNotify");
    // The second join came while the first was under way and was dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(joined.size(), 1);
}

TEST_F(WebAdapterTest, ALaterLoginAfterAnInstitutionClassUpdatesOrReplacesTheUser)
{
    const QString teacher = QStringLiteral("{\"id\":\"5\",\"type\":\"teacher\",\"name\":\"Old\",\"token\":\"t\"}");
    adapter->loginResponse(teacher);
    ASSERT_TRUE(adapter->isLoggedIn());
    // Logged in and no institution class joined yet: a further answer is ignored.
    adapter->loginResponse(QStringLiteral("{\"id\":\"6\",\"type\":\"teacher\",\"name\":\"Other\"}"));
    EXPECT_EQ(context()->getCurrentUser()->getId(), "5");
    QSignalSpy joined(adapter, &CefClientWebAdapter::signal_joinClassRoom);
    adapter->joinClassRoomWithCallback(QStringLiteral("{\"id\":\"9\",\"title\":\"t\",\"institutionId\":4}"),
                                       QStringLiteral("cb"));
    ASSERT_TRUE(joined.wait(5000));
    ASSERT_TRUE(adapter->isInstitutionClass());
    // While the class is open the new user is refused by the class.
    QSignalSpy logouts(adapter, &CefClientWebAdapter::signal_logout);
    adapter->loginResponse(QStringLiteral("{\"id\":\"6\",\"type\":\"teacher\",\"name\":\"Other\"}"));
    EXPECT_EQ(context()->getCurrentUser()->getId(), "5");
    EXPECT_TRUE(logouts.isEmpty());
    context()->clearCurentClass();
    context()->setJoining(false);
    adapter->loginResponse(QStringLiteral("{\"id\":\"5\",\"name\":\"Renamed\"}"));
    EXPECT_EQ(context()->getCurrentUser()->getName(), "Renamed");
    adapter->loginResponse(QStringLiteral("{\"id\":\"6\",\"type\":\"teacher\",\"name\":\"Other\"}"));
    EXPECT_EQ(logouts.size(), 1);
    ASSERT_NE(context()->getCurrentUser(), nullptr);
    EXPECT_EQ(context()->getCurrentUser()->getId(), "6");
    EXPECT_TRUE(context()->getAppId().isEmpty());
}

// A logout while a class is open changes nothing; outside a class it clears the application id,
// the user and the stored signature, and tells the main window before the rest of the client.
TEST_F(WebAdapterTest, ALogoutClearsTheUserAndItsSignatureOnlyOutsideAClass)
{
    adapter->loginResponse(contexttest::userJson(QStringLiteral("5"), QStringLiteral("teacher")));
    ASSERT_TRUE(adapter->isLoggedIn());
    context()->setUsign(QStringLiteral("sig"), true);
    enterClass({{"id", "40"}, {"title", "t"}, {"status", 1}, {"institutionId", 3}});
    context()->setAppId(QStringLiteral("3"));
    QStringList order;
    QObject::connect(adapter, &CefClientWebAdapter::signal_logout, adapter, [&] { order << "bridge"; });
    QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_userLogOut, adapter,
                     [&] { order << "client"; });

    LogCapture log;
    adapter->logOutResponse();
    EXPECT_TRUE(log.contains(QStringLiteral("current classroom not exit,just ignore")));
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(adapter->isLoggedIn());
    ASSERT_NE(context()->getCurrentUser(), nullptr);
    EXPECT_EQ(context()->getAppId(), "3");
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("usign")), "sig");

    context()->clearCurentClass();
    adapter->logOutResponse();
    EXPECT_EQ(order, (QStringList {"bridge", "client"}));
    EXPECT_FALSE(adapter->isLoggedIn());
    EXPECT_EQ(context()->getCurrentUser(), nullptr);
    EXPECT_TRUE(context()->getAppId().isEmpty());
    EXPECT_TRUE(context()->getUsign().isEmpty());
    EXPECT_TRUE(context()->getRuntimeValue(QStringLiteral("usign")).isEmpty());
}

// Outside the large class a login's id must read back as the same 32-bit integer; in the large
// class any id but an empty one is taken. A refused id leaves no user and tells the user so.
TEST_F(WebAdapterTest, ALoginIdMustBeACanonicalIntegerOutsideTheLargeClass)
{
    struct Case
    {
        const char *name;
        const char *category;
        const char *id;
        bool accepted;
    };
    const Case cases[] = {
        {"a canonical id", "1vs1", "123", true},
        {"a negative id", "1vs1", "-7", true},
        {"a leading zero", "1vs1", "0123", false},
        {"a sign", "1vs1", "+123", false},
        {"blanks around it", "1vs1", " 123", false},
        {"beyond 32 bits", "1vs1", "2147483648", false},
        {"not a number", "smallClass", "abc", false},
        {"a leading zero in a large class", "largeClass", "0123", true},
        {"not a number in a large class", "largeClass", "abc", true},
        {"empty in a large class", "largeClass", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        adapter->logOutResponse();
        ASSERT_EQ(context()->getCurrentUser(), nullptr);
        context()->setClassMode(QString::fromLatin1(c.category));
        LogCapture log;
        adapter->loginResponse(contexttest::jsonText({{"id", c.id}, {"type", "student"}, {"name", "S"}, {"token", "t"}}));
        EXPECT_EQ(adapter->isLoggedIn(), c.accepted);
        EXPECT_EQ(adapter->isLoginFailed(), !c.accepted);
        EXPECT_EQ(log.contains(QStringLiteral("loginedUserIdIsInvalid")), !c.accepted);
        if (c.accepted) {
            ASSERT_NE(context()->getCurrentUser(), nullptr);
            EXPECT_EQ(context()->getCurrentUser()->getId().toStdString(), c.id);
        } else {
            EXPECT_EQ(context()->getCurrentUser(), nullptr);
        }
    }
}

// Every join request names the class-room callback, also one dropped because a join is under way
// or a class is open; only a request refused for a failed login leaves the callback as it was.
TEST_F(WebAdapterTest, AJoinRequestNamesTheCallbackUnlessTheLoginFailedEvenWhenItIsDropped)
{
    adapter->loginResponse(QStringLiteral(R"({"id":"","type":"teacher"})"));
    ASSERT_TRUE(adapter->isLoginFailed());
    QSignalSpy joined(adapter, &CefClientWebAdapter::signal_joinClassRoom);
    adapter->joinClassRoomWithCallback(QStringLiteral(R"({"id":"1","title":"t"})"), QStringLiteral("refused"));
    EXPECT_EQ(adapter->classRoomCallback(), QString());
    EXPECT_FALSE(context()->isJoining());

    adapter->loginResponse(contexttest::userJson(QStringLiteral("5"), QStringLiteral("teacher")));
    ASSERT_TRUE(adapter->isLoggedIn());
    adapter->joinClassRoomWithCallback(QStringLiteral(R"({"id":"2","title":"t"})"), QStringLiteral("first"));
    adapter->joinClassRoomWithCallback(QStringLiteral(R"({"id":"3","title":"t"})"), QStringLiteral("second"));
    EXPECT_EQ(adapter->classRoomCallback(), "second");
    ASSERT_TRUE(joined.wait(5000));
    ASSERT_NE(context()->getCurrentClass(), nullptr);
    EXPECT_EQ(context()->getCurrentClass()->getId(), "2");
    context()->setJoining(false);
    adapter->joinClassRoomWithCallback(QStringLiteral(R"({"id":"4","title":"t"})"), QStringLiteral("third"));
    EXPECT_EQ(adapter->classRoomCallback(), "third");
    EXPECT_FALSE(context()->isJoining());
    QCoreApplication::processEvents();
    EXPECT_EQ(joined.size(), 1);
    EXPECT_EQ(context()->getCurrentClass()->getId(), "2");
}

// The end of an experience lesson takes the page's callback as a fifth argument and runs it in the
// page; a page that passes four gets nothing run.
TEST_F(WebAdapterTest, AnExperienceLessonsEndRunsThePagesCallbackWhenItGivesOne)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    LogCapture log;
    view->executeJavaScript(QStringLiteral("webAdapter.endExperienceLesson('c1', 'u1', '7', 'scene', \"log('first')\");"
                                           "webAdapter.endExperienceLesson('c2', 'u2', '7', 'scene');"
                                           "webAdapter.endExperienceLesson('c3', 'u3', '7', 'scene', \"log('third')\");"));
    ASSERT_TRUE(waitForLog(view, 2));
    EXPECT_EQ(pageLog(view), (QJsonArray {"first", "third"}));
    const QStringList lines = log.messagesWith(QStringLiteral("endExperienceLesson cls_id:"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("cls_id: c2"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("callBack: "))) << lines.at(1).toStdString();
}

// Which join requests go on: without a user only a command entry (not a teacher, category 1, a
// command), which the class context then refuses for want of a user; a supervision reason of 99
// makes a class same-city only while it has not ended.
TEST_F(WebAdapterTest, JoinRequestsGoOnAsCommandEntriesOrSameCityClassesOnlyAsTheyQualify)
{
    struct Case
    {
        const char *name;
        bool signedIn;
        QJsonObject request;
        bool scheduled;
        bool sameCity;
    };
    const Case cases[] = {
        {"command entry without a user", false,
         {{"role", "student"}, {"category", 1}, {"command", "open"}}, true, false},
        {"command entry, category as text", false,
         {{"role", "assistant"}, {"category", "1"}, {"command", "open"}}, true, false},
        {"teacher's command without a user", false,
         {{"role", "teacher"}, {"category", 1}, {"command", "open"}}, false, false},
        {"other category without a user", false,
         {{"role", "student"}, {"category", 2}, {"command", "open"}}, false, false},
        {"no command without a user", false, {{"role", "student"}, {"category", 1}, {"command", ""}}, false, false},
        {"same city, not started", true, {{"supervisor_reason", 99}, {"status", 1}}, true, true},
        {"same city, in class, reason as text", true, {{"supervisor_reason", "99"}, {"status", 2}}, true, true},
        {"same city, ended", true, {{"supervisor_reason", 99}, {"status", 3}}, true, false},
        {"other supervision reason", true, {{"supervisor_reason", 98}, {"status", 1}}, true, false},
    };
    QSignalSpy joined(adapter, &CefClientWebAdapter::signal_joinClassRoom);
    int next = 0;
    for (const Case &c : cases) {
        context()->clearCurentClass();
        context()->setJoining(false);
        context()->setCurrentUser(QString());
        if (c.signedIn)
            signIn(QStringLiteral("student"), QStringLiteral("7"));
        // An institution keeps the status in the client's own numbering.
        QJsonObject request = c.request;
        request.insert("id", QString::number(++next));
        request.insert("title", "t");
        request.insert("institutionId", 3);
        if (!request.contains("status"))
            request.insert("status", 1);
        joined.clear();
        adapter->joinClassRoomWithCallback(contexttest::jsonText(request), QStringLiteral("cb"));
        // A request that goes on keeps the join under way until its body has run.
        EXPECT_EQ(context()->isJoining(), c.scheduled) << c.name;
        if (!c.signedIn) {
            ASSERT_TRUE(qortest::waitUntil([&] { return !context()->isJoining(); })) << c.name;
            EXPECT_EQ(context()->getCurrentClass(), nullptr) << c.name;
            continue;
        }
        ASSERT_TRUE(joined.wait(5000)) << c.name;
        ClassEntry *entry = context()->getCurrentClass();
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->getId(), QString::number(next)) << c.name;
        EXPECT_EQ(entry->isSameCityClass(), c.sameCity) << c.name;
    }
}

// The workbench, device test and exit calls of the start page reach its owner as signals: closing
// the workbench is showing it with an empty address, and the exit code goes no further.
TEST_F(WebAdapterTest, WorkbenchDeviceTestAndExitCallsReachTheOwner)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    QSignalSpy workbench(adapter, &CefClientWebAdapter::signal_showKivraWorkbench);
    QSignalSpy deviceTest(adapter, &CefClientWebAdapter::signal_showDeviceTestView);
    QSignalSpy openAsked(adapter, &CefClientWebAdapter::signal_getKivraWorkbenchIsOpen);
    QSignalSpy exits(adapter, &CefClientWebAdapter::signal_exitApp);
    view->executeJavaScript(QStringLiteral("webAdapter.showKivraWorkbench('http://w/a'); webAdapter.closeKivraWorkbench();"
                                           "webAdapter.showDeviceTestView('http://d/t'); webAdapter.getKivraWorkbenchIsOpen();"
                                           "webAdapter.exitApp(5); webAdapter.exitApp(0);"));
    ASSERT_TRUE(qortest::waitUntil([&] { return exits.size() == 2; }));
    ASSERT_EQ(workbench.size(), 2);
    EXPECT_EQ(workbench[0][0].toString(), "http://w/a");
    EXPECT_EQ(workbench[1][0].toString(), "");
    ASSERT_EQ(deviceTest.size(), 1);
    EXPECT_EQ(deviceTest[0][0].toString(), "http://d/t");
    EXPECT_EQ(openAsked.size(), 1);

    // The panel's state goes back to the page as a boolean.
    view->executeJavaScript(QStringLiteral("window.notifyKivraWorkbenchIsOpen = function (open) { log(open); };"));
    adapter->setKivraWorkbenchIsOpen(true);
    adapter->setKivraWorkbenchIsOpen(false);
    ASSERT_TRUE(waitForLog(view, 2));
    EXPECT_EQ(pageLog(view), (QJsonArray {true, false}));
}

TEST_F(WebAdapterTest, NotificationsCarryIdsAsJsonValues)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("u\"1"));
    enterClass({{"id", "0042"}, {"title", "t"}, {"status", 1}});
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    view->executeJavaScript(QStringLiteral("ready();"));
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->pageCallback() == QLatin1String("onNotify"); }));
    emit NotificationCenter::instance()->signal_CallHelpReq(3, QStringLiteral("it's \"broken\""));
    emit NotificationCenter::instance()->signal_CallHelpReq(4, QStringLiteral("{\"k\":[1,2]}"));
    emit NotificationCenter::instance()->signal_enterClassRoomReq(QStringLiteral("12"), QStringLiteral("x'y"));
    // Typed text that looks like place markers is text, not where the page function goes.
    emit NotificationCenter::instance()->signal_CallHelpReq(5, QStringLiteral("50%0 and %1 done"));
    ASSERT_TRUE(waitForLog(view, 4));
    const QJsonArray log = pageLog(view);
    EXPECT_EQ(log[0].toObject()["body"].toObject()["room_id"], "0042");
    EXPECT_EQ(log[0].toObject()["body"].toObject()["userid"], "u\"1");
    EXPECT_EQ(log[0].toObject()["body"].toObject()["reasontext"], "it's \"broken\"");
    EXPECT_EQ(log[1].toObject()["body"].toObject()["reasontext"], (QJsonObject {{"k", QJsonArray {1, 2}}}));
    EXPECT_EQ(log[2].toObject()["body"].toObject()["room_id"], 12);
    EXPECT_EQ(log[2].toObject()["body"].toObject()["userid"], "x'y");
    EXPECT_EQ(log[3].toObject()["body"].toObject()["reasontext"], "50%0 and %1 done");
}

// The page's answers to start and end requests, read by their status and by data given as an
// object, as JSON text or as anything else. Each answer is followed by an end answer for the
// lesson "marker", which tells that the answer before it has been handled.
TEST_F(WebAdapterTest, StartAndEndAnswersAreReadByTheirStatusAndData)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("7"));
    const QDateTime localStart = QDateTime::fromString(QStringLiteral("2027-01-03 10:00:00"),
                                                       QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString ninetyLater = QString::number(localStart.addSecs(90).toSecsSinceEpoch());
    struct Case
    {
        const char *name;
        int classStatus;
        QString params;
        QVariantList start; // empty: no start response
        QVariantList end;   // empty: no end response
        bool statusUpdated;
        const char *warning;
        int elapsed;
    };
    const Case cases[] = {
        {"numeric status and whole seconds", 1,
         R"({"notify":"startClass","body":{"status":1,"data":{"lesson":"L1","actual_time":"1700000000","server_time":"1700000060"}}})",
         {"L1", true, ""}, {}, false, nullptr, 60},
        {"local start time in JSON text data, class already running", 2,
         QStringLiteral(R"({"notify":"startClass","body":{"status":"1","data":"{\"lesson\":\"L2\",\"actual_time\":\"2027-01-03 10:00:00\",\"server_time\":\"%1\"}"}})")
             .arg(ninetyLater),
         {}, {}, true, nullptr, 90},
        {"refused start", 1, R"({"notify":"startClass","body":{"status":"0","data":{"lesson":"L3","msg":"busy"}}})",
         {"L3", false, "busy"}, {}, false, nullptr, 0},
        {"start data of another kind", 1, R"({"notify":"startClass","body":{"status":"2","data":5}})",
         {"", false, ""}, {}, false, "commonNotifyCallback-startClass-error data format", 0},
        {"end in JSON text data", 2, R"({"notify":"endClass","body":{"status":"1","data":"{\"lesson\":\"L5\"}"}})",
         {}, {"L5", true, ""}, false, nullptr, 0},
        {"refused end", 2, R"({"notify":"endClass","body":{"status":0,"data":{"lesson":"L6","msg":"no"}}})",
         {}, {"L6", false, "no"}, false, nullptr, 0},
        {"end data of another kind", 2, R"({"notify":"endClass","body":{"status":"1","data":5}})",
         {}, {}, false, "end _class - unrecongnized format: ", 0},
        {"another notification", 2, R"({"notify":"pause","body":{"status":"1","data":{"lesson":"L8"}}})",
         {}, {}, false, nullptr, 0},
    };
    const QString marker = QStringLiteral(R"({"notify":"endClass","body":{"status":"1","data":{"lesson":"marker"}}})");
    NotificationCenter *center = NotificationCenter::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        enterClass({{"id", "77"}, {"title", "t"}, {"status", c.classStatus}, {"institutionId", 5}});
        QSignalSpy started(center, &NotificationCenter::signal_lightweight_startClassResponse);
        QSignalSpy ended(center, &NotificationCenter::sinnal_lightweight_endClassResponse);
        QSignalSpy updated(center, &NotificationCenter::signal_classStatusUpdated);
        LogCapture log;
        adapter->commonNotifyCallback(QStringLiteral("a"), c.params);
        adapter->commonNotifyCallback(QStringLiteral("m"), marker);
        ASSERT_TRUE(qortest::waitUntil([&] { return !ended.isEmpty() && ended.last().first() == "marker"; }));
        ended.removeLast();
        EXPECT_EQ(started.isEmpty() ? QVariantList() : started.first(), c.start);
        EXPECT_EQ(started.size(), c.start.isEmpty() ? 0 : 1);
        EXPECT_EQ(ended.isEmpty() ? QVariantList() : ended.first(), c.end);
        EXPECT_EQ(ended.size(), c.end.isEmpty() ? 0 : 1);
        EXPECT_EQ(updated.size(), c.statusUpdated ? 1 : 0);
        if (c.warning)
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.warning)));
        EXPECT_EQ(context()->getCurrentClass()->getElapsedSeconds(), c.elapsed);
    }

    // An answer after the class was left is dropped.
    context()->clearCurentClass();
    LogCapture log;
    QSignalSpy started(center, &NotificationCenter::signal_lightweight_startClassResponse);
    adapter->commonNotifyCallback(QStringLiteral("a"), QString::fromLatin1(R"({"notify":"startClass","body":{"status":"0","data":{"lesson":"L"}}})"));
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("got a js requst after leaving room.")); }));
    EXPECT_TRUE(started.isEmpty());
}

// A start answer that carries no times still answers the class but leaves its clock alone: the
// end time is not moved by the decades to 1970.
TEST_F(WebAdapterTest, AStartAnswerWithoutItsTimesLeavesTheClassClockAsItIs)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("7"));
    enterClass({{"id", "77"}, {"title", "t"}, {"status", 1}, {"institutionId", 5},
                {"endTime", "2027-01-03 11:00:00"}});
    context()->getCurrentClass()->setElapsedSeconds(30);
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_lightweight_startClassResponse);
    LogCapture log;
    adapter->commonNotifyCallback(QStringLiteral("a"),
                                  QStringLiteral(R"({"notify":"startClass","body":{"status":"1","data":{"lesson":"L9"}}})"));
    ASSERT_TRUE(started.wait(10000));
    EXPECT_EQ(started.first(), (QVariantList {"L9", true, ""}));
    EXPECT_FALSE(context()->getCurrentClass()->getLocalEndTime().isValid());
    EXPECT_EQ(context()->getCurrentClass()->getElapsedSeconds(), 30);
    EXPECT_TRUE(log.contains(QStringLiteral("commonNotifyCallback-startClass-error time format")));
}

// Start and end requests are logged with their class even when no one is signed in, and then
// nothing is sent, cached or reported as lost.
TEST_F(WebAdapterTest, ClassRequestsWithoutAUserAreLoggedAndNotSent)
{
    // No class is current without a user; the request's own entry is all it has.
    const ClassEntry entry(QStringLiteral(R"({"id":"77","title":"t","status":1,"institutionId":5})"));
    context()->setDirectJoinFromWeb(true);
    LogCapture log;
    emit NotificationCenter::instance()->signal_startClassReq(&entry);
    emit NotificationCenter::instance()->signal_endClassReq(&entry);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("ClientWebAdapter::requestEndClass:")); }));
    EXPECT_TRUE(log.contains(QStringLiteral("ClientWebAdapter::requestStartClass:")));
    EXPECT_TRUE(adapter->cachedCommands().isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("callback is null")));
}

// Requests that reach no page: a start request while the page has named no function and the
// client was not opened from the web is lost; an end request of a student and the entry into an
// experience lesson send nothing; an empty help reason goes as the text "none".
TEST_F(WebAdapterTest, RequestsThatFindNoReceiverOrDoNotApplyAreNotSent)
{
    signIn(QStringLiteral("student"), QStringLiteral("8"));
    enterClass({{"id", "77"}, {"title", "t"}, {"status", 1}, {"institutionId", 5}});
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    LogCapture log;
    emit NotificationCenter::instance()->signal_startClassReq(context()->getCurrentClass());
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("ClientWebAdapter::requestStartClass:callback is null")); }));
    EXPECT_TRUE(adapter->cachedCommands().isEmpty());

    view->executeJavaScript(QStringLiteral("ready();"));
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->pageCallback() == QLatin1String("onNotify"); }));
    emit NotificationCenter::instance()->signal_endClassReq(context()->getCurrentClass());
    // A help request queued behind the end request is the marker that the end request has run.
    QMetaObject::invokeMethod(adapter, [] { emit NotificationCenter::instance()->signal_CallHelpReq(2, QString()); },
                              Qt::QueuedConnection);
    ASSERT_TRUE(waitForLog(view, 1));
    enterClass({{"id", "78"}, {"title", "t"}, {"status", 1}, {"lessonType", 2}});
    emit NotificationCenter::instance()->signal_enterClassRoomReq(QStringLiteral("78"), QStringLiteral("8"));
    emit NotificationCenter::instance()->signal_CallHelpReq(3, QStringLiteral("x"));
    ASSERT_TRUE(waitForLog(view, 2));
    const QJsonArray sent = pageLog(view);
    ASSERT_EQ(sent.size(), 2) << QJsonDocument(sent).toJson().toStdString();
    EXPECT_EQ(sent[1].toObject()["notify"], "callhelp");
    EXPECT_EQ(sent[0].toObject()["notify"], "callhelp");
    EXPECT_EQ(sent[0].toObject()["body"].toObject()["reasontext"], "none");
    EXPECT_EQ(sent[0].toObject()["body"].toObject()["reasoncode"], 2);
}

TEST_F(WebAdapterTest, OpenUrlByExternalTakesOnlyWebAddresses)
{
    // Refused schemes never reach the desktop; web addresses are handed on.
    for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "mailto:a@b"})
        EXPECT_FALSE(adapter->openUrlByExternal(QString::fromLatin1(url))) << url;
}

TEST_F(WebAdapterTest, ClassroomInfoIsWrittenByTheJsonWriter)
{
    EXPECT_EQ(adapter->getClassroomInfo(), QString());
    signIn(QStringLiteral("student"), QStringLiteral("5"));
    enterClass({{"id", "c\"1"}, {"title", "t"}});
    const QJsonObject info = QJsonDocument::fromJson(adapter->getClassroomInfo().toUtf8()).object();
    EXPECT_EQ(info["classRoomId"], "c\"1");
    EXPECT_EQ(info["userInfo"].toObject()["id"], "5");
    EXPECT_EQ(info["userInfo"].toObject()["userName"], "Name 5");
}

TEST_F(WebAdapterTest, CacheStatusReachesThePageAsAnEscapedLiteral)
{
    // The second address's package lies unpacked in the cache.
    QTemporaryDir cache;
    WebPPTCacheManager *packages = WebPPTCacheManager::instance();
    const QString previousRoot = packages->rootPath();
    const QString package = cache.filePath(WebPPTCacheManager::cacheKey(QStringLiteral("http://h/c/2.html")));
    ASSERT_TRUE(QDir().mkpath(package));
    QFile doc(package + QStringLiteral("/doc.html"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    packages->setRootPath(cache.path());
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    adapter->getPPTCacheStatus(QStringLiteral("[\"http://h/a'b\\\"c\", \"http://h/c/2.html\"]"),
                               QStringLiteral("function (text) { log(JSON.parse(text)); }"));
    adapter->getPPTCacheStatus(QStringLiteral("not json"), QStringLiteral("function (text) { log(text); }"));
    adapter->getPPTCacheStatus(QStringLiteral("[]"), QString());
    ASSERT_TRUE(waitForLog(view, 2));
    const QJsonArray log = pageLog(view);
    EXPECT_EQ(log[0], (QJsonArray {QJsonObject {{"url", "http://h/a'b\"c"}, {"offline", false}},
                                   QJsonObject {{"url", "http://h/c/2.html"}, {"offline", true}}}));
    EXPECT_EQ(log[1], QJsonValue("[]"));
    packages->setRootPath(previousRoot);
}

// A page's update check starts the updater beside the client by its absolute path, for a manual
// check in the client's language ("ch" in any case goes as "cn") with the main window's handle;
// both generations alike.
TEST_F(WebAdapterTest, ThePagesUpdateCheckStartsTheUpdaterBesideTheClient)
{
    if (!runningInCopy()) {
        runCurrentTestBeside({{"tovrin", qortest::binDir() + "/companion_peer"}});
        return;
    }
    MainWindow mainWindow;
    const HWND hwnd = win32::hwndOf(&mainWindow);
    ASSERT_NE(hwnd, 0u);
    QTemporaryDir records;
    struct Case { const char *language; const char *sent; };
    const Case cases[] = {{"CH", "cn"}, {"en", "en"}};
    int n = 0;
    for (const Generation &generation : bothGenerations(true)) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(generation.name) + " " + c.language);
            const QString record = records.filePath(QStringLiteral("record%1.txt").arg(++n));
            qputenv("QOR_COMPANION_RECORD", QFile::encodeName(record));
            context()->setRuntimeValue(QStringLiteral("language"), QString::fromLatin1(c.language));
            generation.run(QStringLiteral("webAdapter.checkClientUpdate()"));
            ASSERT_TRUE(qortest::waitUntil([&] { return QFileInfo::exists(record); }, 10000));
            QStringList args = recordedCommandLine(record);
            ASSERT_EQ(args.size(), 7) << args.join(' ').toStdString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^--guid=[0-9a-f]{32}$")).match(args.at(3)).hasMatch())
                << args.at(3).toStdString();
            args.removeAt(3);
            const QStringList expected = {QCoreApplication::applicationDirPath() + QStringLiteral("/tovrin"),
                                          "--mode=manual", "--action=checkupdate",
                                          QStringLiteral("--masterpid=%1").arg(QCoreApplication::applicationPid()),
                                          QStringLiteral("--lang=") + c.sent,
                                          QStringLiteral("--masterhwnd=%1").arg(hwnd)};
            EXPECT_EQ(args.join(' ').toStdString(), expected.join(' ').toStdString());
        }
    }
}

// The page's update information is kept as the run-time value "update_info", whatever the text,
// and announced once the call has returned: the CEF bridge also takes the inner
// institution id (0 for a text that has none) and opens the login's device test; the QtWebKit
// bridge only announces the text.
TEST_F(WebAdapterTest, UpdateInformationIsKeptAndAnnouncedOnceTheCallHasReturned)
{
    struct Case { const char *name; const char *info; int institution; };
    const Case cases[] = {
        {"an id as text", R"({"inner_institution_id":"42","update":"1"})", 42},
        {"an id as number", R"({"inner_institution_id":17})", 17},
        {"no JSON", "not json {", 0},
    };
    const int earlierInstitution = 99;
    NotificationCenter *hub = NotificationCenter::instance();
    for (const Generation &generation : bothGenerations(false)) {
        const bool cefContract = generation.bridge == adapter;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(generation.name) + ", " + c.name);
            context()->setInnerInstitutionId(earlierInstitution);
            context()->setRuntimeValue(QStringLiteral("update_info"), QString());
            QSignalSpy announced(hub, &NotificationCenter::signal_setUpdateInfo);
            QSignalSpy deviceTest(hub, &NotificationCenter::signal_showDeviceTestViewLogin);
            const QString info = QString::fromUtf8(c.info);
            ASSERT_TRUE(QMetaObject::invokeMethod(generation.bridge, "setUpdateInfo", Qt::DirectConnection,
                                                  Q_ARG(QString, info)));
            EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("update_info")).toStdString(), c.info);
            EXPECT_TRUE(announced.isEmpty());
            ASSERT_TRUE(announced.wait(5000));
            ASSERT_EQ(announced.size(), 1);
            EXPECT_EQ(announced.first().value(0).toString().toStdString(), c.info);
            // Both are emitted in one turn: the device test's signal, if any, has come too.
            EXPECT_EQ(deviceTest.size(), cefContract ? 1 : 0);
            EXPECT_EQ(context()->getInnerInstitutionId(), cefContract ? c.institution : earlierInstitution);
        }
    }
}

// The other system's update information takes effect during the call: the inner institution id
// is taken and the text announced at once, but it is not kept and opens no device test.
TEST_F(WebAdapterTest, TheOtherSystemsUpdateInformationIsAnnouncedAtOnceAndNotKept)
{
    NotificationCenter *hub = NotificationCenter::instance();
    context()->setInnerInstitutionId(99);
    context()->setRuntimeValue(QStringLiteral("update_info"), QStringLiteral("earlier"));
    QSignalSpy announcedForMac(hub, &NotificationCenter::signal_setUpdateInfoForMac);
    QSignalSpy deviceTest(hub, &NotificationCenter::signal_showDeviceTestViewLogin);
    const QString info = QStringLiteral(R"({"inner_institution_id":"8"})");
    adapter->setUpdateInfoForMac(info);
    EXPECT_EQ(announcedForMac, (QList<QVariantList> {{info}}));
    EXPECT_EQ(context()->getInnerInstitutionId(), 8);
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("update_info")), QStringLiteral("earlier"));
    // Deferred work runs in order: once a later update has been announced, anything the first
    // call left for later has run too.
    QSignalSpy announced(hub, &NotificationCenter::signal_setUpdateInfo);
    adapter->setUpdateInfo(QStringLiteral("{}"));
    ASSERT_TRUE(announced.wait(5000));
    EXPECT_EQ(deviceTest.size(), 1);
    EXPECT_EQ(announcedForMac.size(), 1);
}

// A text the page hands a bridge method, or one the client reads out of it, is logged on one line
// with its control characters escaped, and a long one is cut.
TEST_F(WebAdapterTest, PageTextsReachTheLogEscapedOnOneLine)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    // As a script literal it is the page's text; as it stands it is what the log must show.
    const QString text = QStringLiteral(R"(one\ntwo\r\u0001\u001b[0m\u007f)");
    struct Case { const char *call; const char *logged; };
    const Case cases[] = {
        {"webAdapter.web_log(%1)", "CefWebAdapter::web_log:"},
        {"webAdapter.setCurrentLanguage(%1)", "CefWebAdapter::setCurrentLanguage:"},
        {"webAdapter.commonNotifyCallback('id', %1)", "ClientWebAdapter::commonNotifyCallback"},
        {"login({id: '123', type: 'teacher', name: %1, token: 'tok'})", "--userName="},
        {"webAdapter.setPageGlobalCallback(%1)", "CefWebAdapter::setPageGlobalCallback:"},
    };
    LogCapture log;
    for (const Case &c : cases)
        view->executeJavaScript(QString::fromLatin1(c.call).arg(QLatin1Char('\'') + text + QLatin1Char('\'')));
    // The calls arrive in order: the last one logged, all are.
    view->executeJavaScript(QStringLiteral("webAdapter.setUpdateInfoForMac('z'.repeat(20000))"));
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("CefWebAdapter::setUpdateInfoForMac")); }));
    QStringList labels;
    for (const Case &c : cases)
        labels << QString::fromLatin1(c.logged);
    qortest::expectOneLineEach(log, labels, text);
    EXPECT_EQ(log.messagesWith(QStringLiteral("CefWebAdapter::setUpdateInfoForMac")),
              QStringList(QStringLiteral("CefWebAdapter::setUpdateInfoForMac info: ") + QString(1024, QLatin1Char('z')) +
                          QStringLiteral("... [cut: 20000 characters]")));
}

// The page's user record: before a login it only marks the timetable as loaded; a record of
// another user changes nothing and tells the user the login has expired; a record without an id
// updates the current user's non-empty fields and stores the user.
TEST_F(WebAdapterTest, APagesUserRecordUpdatesOnlyTheCurrentUser)
{
    RunTimeState *state = context()->getRunTimeState();
    ASSERT_NE(state, nullptr);
    ASSERT_FALSE(state->isTimetableLoaded());
    adapter->updateuserinfo(QStringLiteral(R"({"id":"u1","name":"Early"})"));
    EXPECT_TRUE(state->isTimetableLoaded());
    EXPECT_EQ(context()->getCurrentUser(), nullptr);

    signIn(QStringLiteral("student"), QStringLiteral("u1"), QStringLiteral("tok"));
    User *user = context()->getCurrentUser();
    const QString name = user->getName();
    LogCapture log;
    adapter->updateuserinfo(QStringLiteral(R"({"id":"u2","name":"Other","token":"t2"})"));
    EXPECT_EQ(user->getName(), name);
    EXPECT_EQ(user->getToken(), QStringLiteral("tok"));
    EXPECT_TRUE(log.contains(QStringLiteral("updateuserinfo-userid-changed-can-not-update-info")));
    EXPECT_TRUE(log.contains(QStringLiteral("popTipDialogWithKey updateuserinfowrong")));

    adapter->updateuserinfo(QStringLiteral(R"({"name":"Renamed","type":"","token":"t3"})"));
    EXPECT_EQ(user->getName(), QStringLiteral("Renamed"));
    EXPECT_EQ(user->getType(), QStringLiteral("student"));
    EXPECT_EQ(user->getToken(), QStringLiteral("t3"));
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("user")), user->toJson());
    EXPECT_FALSE(log.contains(QStringLiteral("t3")));
}

// A plain page bridge whose watchdog a test runs out at once and whose queue it fills.
class AdapterProbe : public CefWebAdapter
{
public:
    explicit AdapterProbe(CefWebView *view) : CefWebAdapter(view, QStringLiteral("webAdapter")) {}
    void expire()
    {
        QTimerEvent event(m_loadTimer);
        timerEvent(&event);
    }
    // A script with "%1" where the page callback goes.
    void cache(const QString &script) { m_cachedCommands << script.arg(m_callbackReplacer); }
};

// The watchdog runs out while a reload of a shown page is under way: with a fixed time-out the
// error page comes at once, whatever the page; without one a blank page is left alone and any
// other page is reported as timed out before its error page.
TEST_F(WebAdapterTest, AWatchdogExpiryDuringAReloadFollowsTheTimeOutKindAndThePage)
{
    struct Case { const char *name; bool blank; int fixedTimeout; bool timeoutReported; };
    const Case cases[] = {
        {"blank page, growing interval", true, 0, false},
        {"blank page, fixed time-out", true, 5, false},
        {"real page, growing interval", false, 0, true},
        {"real page, fixed time-out", false, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CefWebView probeView(&window);
        auto *probe = new AdapterProbe(&probeView);
        probeView.setup(probe);
        QSignalSpy finished(probe, &CefWebAdapter::signal_loadFinished);
        probe->load(c.blank ? QStringLiteral("about:blank") : pages->url("/start/index.html"));
        ASSERT_TRUE(finished.wait(15000));
        QSignalSpy timedOut(probe, &CefWebAdapter::signal_page_loadtimeout);
        QSignalSpy failed(probe, &CefWebAdapter::signal_loadFailed);
        probe->setLoadTimeout(c.fixedTimeout);
        // The reload's own finish needs the event loop: the expiry comes first.
        probe->reload();
        ASSERT_TRUE(probe->isLoadTimerRunning());
        probe->expire();
        EXPECT_FALSE(probe->isLoadTimerRunning());
        EXPECT_EQ(timedOut.size(), c.timeoutReported ? 1 : 0);
        EXPECT_EQ(failed.size(), c.blank && c.fixedTimeout == 0 ? 0 : 1);
    }
}

TEST_F(WebAdapterTest, AFailedLoadOfTheBlankPageShowsNoErrorPage)
{
    CefWebView probeView(&window);
    auto *probe = new AdapterProbe(&probeView);
    probeView.setup(probe);
    QSignalSpy finished(probe, &CefWebAdapter::signal_loadFinished);
    probe->load(QStringLiteral("about:blank"));
    ASSERT_TRUE(finished.wait(15000));
    QSignalSpy failed(probe, &CefWebAdapter::signal_loadFailed);
    probe->slotLoadFinished(false);
    EXPECT_TRUE(failed.isEmpty());
}

// Every placeholder of every queued script names the page's callback, and the scripts run in
// the order they were queued.
TEST_F(WebAdapterTest, QueuedScriptsRunInOrderWithTheCallbackInEveryPlace)
{
    CefWebView probeView(&window);
    auto *probe = new AdapterProbe(&probeView);
    probeView.setup(probe);
    QSignalSpy finished(probe, &CefWebAdapter::signal_loadFinished);
    probe->load(pages->url("/start/index.html"));
    ASSERT_TRUE(finished.wait(15000));
    probe->cache(QStringLiteral("%1(1); %1(2);"));
    probe->cache(QStringLiteral("%1(3);"));
    probeView.executeJavaScript(QStringLiteral("window.note = function (n) { log(n); };"));
    probe->setPageGlobalCallback(QStringLiteral("note"));
    ASSERT_TRUE(waitForLog(&probeView, 3));
    EXPECT_EQ(pageLog(&probeView), (QJsonArray {1, 2, 3}));
}

// The page sees the tagged methods only: the user's token, the class and the native dialogs stay
// out of its reach. A move request leaves the window where it is; a resize goes to the owner.
TEST_F(WebAdapterTest, ThePageReachesTheTaggedMethodsOnly)
{
    signIn(QStringLiteral("student"), QStringLiteral("u1"), QStringLiteral("secret-token"));
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    const QString hidden = evalText(QStringLiteral(
        "['getToken', 'getClassroomInfo', 'webConfirmDlg', 'reload', 'passHelpContent', 'enablePageModal',"
        " 'pageAvailable', 'loadedPage', 'showWindow'].filter(function (m) { return m in webAdapter; }).join()"));
    EXPECT_EQ(hidden.toStdString(), "");
    const QString answers = evalText(QStringLiteral(
        "JSON.stringify([webAdapter.getOsType(), webAdapter.getClientVersion(), webAdapter.getCurrentLanguage()])"));
    EXPECT_EQ(QJsonDocument::fromJson(answers.toUtf8()).array(),
              (QJsonArray {"windows", getClientVersion(), context()->getCurrentLanguage()}));
    const QPoint place = window.pos();
    QSignalSpy resized(adapter, &CefWebAdapter::signal_resizeWindow);
    // The calls arrive in order: once the resize is asked for, the move has been handled.
    view->executeJavaScript(QStringLiteral("webAdapter.moveWindow(300, 200); webAdapter.resizeWindow(200, 100);"));
    ASSERT_TRUE(resized.wait(10000));
    EXPECT_EQ(resized.first(), (QVariantList {200, 100}));
    EXPECT_EQ(window.pos(), place);
}

// A confirmation of an unknown kind shows no dialog, and the page learns "not confirmed".
TEST_F(WebAdapterTest, AConfirmationOfAnUnknownKindTellsThePageNotConfirmed)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    view->executeJavaScript(QStringLiteral(
        "window.stuList = { setWebConfirm: function (type, index, outcome) { log([type, index, outcome]); } };"));
    adapter->webConfirmDlg(QStringLiteral("hint"), 3, 7);
    ASSERT_TRUE(waitForLog(view, 1));
    EXPECT_EQ(pageLog(view), (QJsonArray {QJsonArray {3, 7, 0}}));
}

// Each evaluation's result reaches its own callback, a null value as an invalid one; an
// evaluation the view does not send (an empty script) never calls back.
TEST_F(WebAdapterTest, AsyncEvaluationsAnswerTheirOwnCallback)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/start/index.html")));
    QVariantList unsent, nulls, numbers;
    adapter->evalJavaScriptAsync(QString(), [&](const QVariant &value) { unsent << value; });
    adapter->evalJavaScriptAsync(QStringLiteral("null"), [&](const QVariant &value) { nulls << value; });
    adapter->evalJavaScriptAsync(QStringLiteral("6 * 7"), [&](const QVariant &value) { numbers << value; });
    ASSERT_TRUE(qortest::waitUntil([&] { return !nulls.isEmpty() && !numbers.isEmpty(); }, 10000));
    EXPECT_TRUE(unsent.isEmpty());
    ASSERT_EQ(nulls.size(), 1);
    EXPECT_FALSE(nulls.first().isValid());
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers.first().toInt(), 42);
}

TEST(CefWebAdapter, ANullViewIsRefused)
{
    EXPECT_THROW(CefWebAdapter(nullptr, QStringLiteral("webAdapter")), std::invalid_argument);
}

} // namespace
