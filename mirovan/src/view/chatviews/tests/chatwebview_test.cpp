// The chat page view against the test chat page and the chat server: login, the watchdog's
// reloads and https fall-back, the host switch on "Bad Gateway", the https login retry, pages
// of unknown certificates, and which pages see the native objects.
#include "ChatTestSupport.h"

#include "model/ClassEntry.h"
#include "model/User.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"

#include "ChatPageServer.h"
#include "SignallingServer.h"
#include "TestCertificate.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using qortest::waitUntil;

// The two servers are members and the view is a local of each test body, so the view goes away
// first and doesn't outlive what it talks to. Tests judge the view by what it leaves behind: lines
// in the log, the calls the page recorded, the events the chat server kept, and the page server's
// request count for a host name.
class ChatWebViewTest : public chattest::ChatFixture
{
protected:
    // The order matters: the base fixture comes first because context() and join() are used below,
    // and both servers must run before their addresses are read. GTEST_SKIP leaves SetUp at once
    // and the test body is then not run, so a machine that can't run the chat server reports a
    // skip and not a failure.
    void SetUp() override
    {
        ChatFixture::SetUp();
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        ASSERT_TRUE(pages.start());
        // Read after start() and set ahead of join().
        imServer = server.address();
        join(QStringLiteral("teacher"), QStringLiteral("t1"));
        // Both names reach the same page server on this machine, yet they differ as hosts and as
        // origins. One server can therefore play the main host and the alternative one, fail for
        // one name alone, and count requests by name.
        context()->setConfigValue(QStringLiteral("chatPageHost"), QStringLiteral("127.0.0.1"));
        context()->setConfigValue(QStringLiteral("chatPageAltHost"), QStringLiteral("localhost"));
        // The default for these tests; the test of the page that hangs sets its own value before
        // it starts a load.
        context()->setConfigValue(QStringLiteral("chatPageLoadBudget"), QStringLiteral("1"));
    }

    // What the page was asked, by function name, in order.
    QStringList calledFunctions(ChatWebView &view)
    {
        // The page keeps its calls in an array named calls. The names come over as one
        // comma-separated string, and skipping empty parts makes a page without calls give an
        // empty list instead of a list holding one empty name.
        QStringList out;
        const QVariant calls = view.page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("calls.map(function(c){return c.fn;}).join(',')"));
        return calls.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    // Results are compared as text, so scripts passed here end in something that reads well as a
    // string, such as typeof or a join.
    QString js(ChatWebView &view, const QString &script)
    {
        return view.page()->mainFrame()->evaluateJavaScript(script).toString();
    }
    // Asks the server for its state afresh on each call, so it can be polled inside waitUntil.
    // Both the namespace and the event name must match, and the server's order is kept, so at(0)
    // is the earliest match.
    QJsonArray chatEvents(const QString &event)
    {
        QJsonArray out;
        for (const QJsonValue &e : server.state().value(QStringLiteral("events")).toArray()) {
            if (e.toObject().value(QStringLiteral("nsp")).toString() == QLatin1String("/chat") &&
                e.toObject().value(QStringLiteral("event")).toString() == event)
                out.append(e);
        }
        return out;
    }

    qortest::SignallingServer server;
    qortest::ChatPageServer pages;
};

TEST_F(ChatWebViewTest, LoadsLogsInAndCarriesTheUsersText)
{
    // Set before the page starts, since the login takes the token from the current user. The value
    // is unusual enough to be searched for in the log at the end.
    context()->getCurrentUser()->setToken(QStringLiteral("secret-token-4711"));
    qortest::LogCapture log;
    ChatWebView view;
    // Connected before initPage, so that the login signal can't come before anyone listens.
    QSignalSpy loggedIn(view.channel().data(), &ChatwebChannel::chatLogInSuccess);
    view.initPage(pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("index.html?pcnewarch=1")));
    ASSERT_TRUE(waitUntil([&] { return loggedIn.count() == 1; }, 30000)) << log.text().toStdString();
    EXPECT_TRUE(view.loginStarted());
    EXPECT_FALSE(view.watchdogRunning());
    EXPECT_TRUE(view.channel()->loginState());

    // Without the C++ escapes the argument reads it\'s 5%1 \"fine\", which is text already escaped
    // for a script string. The server must get it's 5%1 "fine": the backslashes are used up on the
    // way, and %1 must not be taken for a QString::arg placeholder.
    view.channel()->onSendMessage(QStringLiteral("it\\'s 5%1 \\\"fine\\\""), true);
    ASSERT_TRUE(waitUntil([&] { return chatEvents(QStringLiteral("chat")).size() == 1; }, 10000));
    const QJsonObject sent = chatEvents(QStringLiteral("chat")).at(0).toObject().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(sent.value(QStringLiteral("text")).toString(), QStringLiteral("it's 5%1 \"fine\""));
    const QJsonObject login = chatEvents(QStringLiteral("login")).at(0).toObject().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(login.value(QStringLiteral("token")).toString(), QStringLiteral("secret-token-4711"));
    EXPECT_EQ(login.value(QStringLiteral("userid")).toString(), QStringLiteral("t1"));
    // The first calls: the unread count and picture display after the load, then the login.
    const QStringList calls = calledFunctions(view);
    // Four names are compared, in order. Later calls, such as the one for the text sent above, may
    // follow without breaking this.
    EXPECT_EQ(calls.mid(0, 4), (QStringList{"CHAT.sendChatView", "CHAT.isDisplayImage", "ENTRY.setConfigInfo",
                                            "ENTRY.enterRoom"}));
    // The capture was opened before the view was made, so it covers the page load and the login
    // that carried the token.
    EXPECT_FALSE(log.text().contains(QStringLiteral("secret-token-4711")));

    // A second start while the page runs its chat logs in again without reloading.
    const int loads = pages.pageRequests(QStringLiteral("127.0.0.1"));
    view.initPage(pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("index.html?pcnewarch=1")));
    // Checked straight after initPage, with no wait: the choice of a direct login is made within
    // the call.
    EXPECT_TRUE(log.contains(QStringLiteral("chat:chat init direct login")));
    view.reset();
    EXPECT_FALSE(view.channel()->loginState());
    // The page stays in place after a reset, so its recorded calls can still be read and show the
    // logout.
    EXPECT_TRUE(calledFunctions(view).contains(QStringLiteral("ENTRY.leaveRoom")));
    EXPECT_EQ(pages.pageRequests(QStringLiteral("127.0.0.1")), loads);
}

TEST_F(ChatWebViewTest, AResetCountsOnceAndTheLoadResultAfterItIsIgnored)
{
    qortest::LogCapture log;
    ChatWebView view;
    // Listens to the frame and not to the view, because the frame still reports the end of the
    // load when the view no longer cares about it.
    QSignalSpy loaded(view.page()->mainFrame(), &WebKitFrame::loadFinished);
    view.initPage(pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("index.html")));
    EXPECT_TRUE(view.watchdogRunning());
    view.reset();
    // With nothing left to log out of, the second reset must not log again; hence the count of 1
    // below.
    view.reset();
    EXPECT_EQ(log.text().count(QStringLiteral("chat:reset logout")), 1);
    EXPECT_FALSE(view.watchdogRunning());
    EXPECT_TRUE(view.pageUrl().isEmpty());
    // The page loaded before the reset finishes after it: no login follows.
    ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 1; }, 30000));
    EXPECT_FALSE(log.contains(QStringLiteral("chat:pageLoadFinished ok")));
    EXPECT_FALSE(view.loginStarted());
}

TEST_F(ChatWebViewTest, InAnExperienceLessonAnEmptyAddressIsLoadedWithoutAWatchdog)
{
    // The lesson type 2 makes this an experience lesson; it must be set before initPage, which
    // decides there whether an empty address is acceptable.
    enterClass({{"id", "c1"}, {"institutionId", 7}, {"status", 2}, {"lessonType", 2}, {"category", "largeClass"},
                {"teacher_id", "t1"}, {"title", "Maths"}});
    qortest::LogCapture log;
    ChatWebView view;
    view.initPage(QString());
    EXPECT_FALSE(log.contains(QStringLiteral("url is invalid.")));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:chat load page:")));
    EXPECT_FALSE(view.watchdogRunning());
}

TEST_F(ChatWebViewTest, APageThatNeverLoadsIsReloadedThenTriedOverHttpsThenGivenUp)
{
    // Set before the first load, so that no request gets through to a normal answer.
    pages.setHang(true);
    // Each load is given up after a second, looked at every 100 ms.
    context()->setConfigValue(QStringLiteral("chatPageLoadBudget"), QStringLiteral("0"));
    qortest::LogCapture log;
    ChatWebView view;
    // Shortens the test, and has to come before initPage, which starts the watchdog.
    view.setWatchdogIntervalMs(100);
    // The query holds "http" on purpose, to catch a change of scheme that replaces more than the
    // start of the address.
    const QString address = pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("index.html?from=http-docs"));
    view.initPage(address);
    // Waits for the last message of the whole sequence, so that the counts below are final and a
    // third reload would have shown by now.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("chat-page-load-failed-final:")); }, 60000));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:reload chat page,time:1")));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:reload chat page,time:2")));
    EXPECT_FALSE(log.contains(QStringLiteral("chat:reload chat page,time:3")));
    EXPECT_EQ(pages.pageRequests(QStringLiteral("127.0.0.1")), 3); // the first load and two reloads over http
    // Only the scheme changed: "http" in the query stays.
    QString secure = address;
    secure.replace(0, 4, QStringLiteral("https"));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:chat load page:") + secure)) << log.text().toStdString();
    EXPECT_TRUE(keyTipTexts().contains(QStringLiteral("chat use https page")));
    EXPECT_FALSE(view.watchdogRunning());
    EXPECT_FALSE(view.loginStarted());
}

// A failing main host leads to one move to the alternative host. A failing alternative host has
// nowhere to go, so its page is taken as loaded, error text and all.
TEST_F(ChatWebViewTest, BadGatewaySwitchesToTheAlternativeHostOnce)
{
    struct Case
    {
        QString failingHost;
        QString startHost;
        QString finalHost;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", "localhost"},
        {"localhost", "localhost", "localhost"}, // already the alternative host: no switch
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.startHost.toStdString());
        pages.setBadGatewayHost(c.failingHost);
        // The reports belong to the fixture and outlive a row. Left in place, the first row's
        // switch report would make the second row's check for no "to_url" fail.
        reports.clear();
        qortest::LogCapture log;
        ChatWebView view;
        view.initPage(pages.url(c.startHost, QStringLiteral("index.html?pcnewarch=1")));
        // Logged for both rows: after the switch in the first, and directly for the error page in
        // the second. It marks the point where the view has settled on a host.
        ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("chat:pageLoadFinished ok")); }, 30000));
        if (c.finalHost != c.startHost) {
            EXPECT_TRUE(log.contains(QStringLiteral("ChatWebView::pageLoadFinished: Bad Gateway Error")));
            // Searches the whole list, since other reports may stand before or after the one for
            // the switch.
            EXPECT_TRUE(std::any_of(reports.cbegin(), reports.cend(), [&](const QVariantMap &fields) {
                return fields.value(QStringLiteral("from_url")) == c.startHost &&
                       fields.value(QStringLiteral("to_url")) == c.finalHost;
            }));
            EXPECT_EQ(QUrl(view.pageUrl()).host(), c.finalHost);
            // The switch replaces the host alone. A lost port would miss the test server, and a
            // lost query would change what the page is asked to do.
            EXPECT_EQ(QUrl(view.pageUrl()).port(), pages.port());
            EXPECT_EQ(QUrl(view.pageUrl()).query(), QStringLiteral("pcnewarch=1"));
        } else {
            EXPECT_FALSE(log.contains(QStringLiteral("Bad Gateway Error")));
            EXPECT_FALSE(std::any_of(reports.cbegin(), reports.cend(), [](const QVariantMap &fields) {
                return fields.contains(QStringLiteral("to_url"));
            }));
            EXPECT_EQ(QUrl(view.pageUrl()).host(), c.startHost);
        }
        view.reset();
    }
}

TEST_F(ChatWebViewTest, ARefusedLoginIsTriedOnceMoreOverHttps)
{
    // The refusal must be in place before the view starts, or the first login would succeed.
    server.control({{"action", "chatRefuseLogin"}});
    ChatWebView view;
    view.initPage(pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("index.html")));
    // The tip for the final failure comes after both tries, so the list of configurations read
    // next is complete.
    ASSERT_TRUE(waitUntil([&] { return keyTipTexts().contains(QStringLiteral("chat join failed")); }, 30000));
    const QString configs = js(view, QStringLiteral("calls.filter(function(c){return c.fn=='ENTRY.setConfigInfo';})"
                                                   ".map(function(c){return JSON.parse(c.args[0]).address;}).join(',')"));
    QString secure = server.address() + QLatin1Char('/');
    secure.replace(0, 4, QStringLiteral("https"));
    EXPECT_EQ(configs, server.address() + QStringLiteral("/,") + secure);
    EXPECT_TRUE(keyTipTexts().contains(QStringLiteral("chat connect https address")));
    EXPECT_FALSE(view.channel()->loginState());
}

TEST_F(ChatWebViewTest, APageOfAnUnknownCertificateDoesNotLoad)
{
    qortest::TestHttpServer secure;
    // Made for this test, so the view has no reason to know it.
    const qortest::TestCertificate certificate = qortest::TestCertificate::create();
    // The page does exist on the server, so a failed load comes from the certificate and not from
    // a missing route.
    secure.route(QStringLiteral("/index.html"), qortest::TestHttpServer::Response::ok("<html>chat</html>", "text/html"));
    ASSERT_TRUE(secure.start(certificate.certificate, certificate.key));
    qortest::LogCapture log;
    ChatWebView view;
    view.initPage(secure.url(QStringLiteral("/index.html")));
    ASSERT_TRUE(waitUntil([&] { return keyTipTexts().contains(QStringLiteral("chat-page-load-failed,webview ret not ok")); },
                          30000));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:handleSslErrors:")));
    // The connection ends while the certificate is being checked, before the request is sent. A
    // count of 1 would mean that the view had gone on despite the error.
    EXPECT_EQ(secure.requestCount(QStringLiteral("/index.html")), 0);
    view.reset();
}

TEST_F(ChatWebViewTest, OnlyPagesOfTheLoadedOriginSeeTheNativeObjects)
{
    ChatWebView view;
    QSignalSpy loaded(view.page()->mainFrame(), &WebKitFrame::loadFinished);
    view.initPage(pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("index.html")));
    ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 1; }, 30000));
    // Reads "object" when the native object has been put into the page and "undefined" when it
    // hasn't, without raising a script error in the second case.
    EXPECT_EQ(js(view, QStringLiteral("typeof window.chatobj")), QStringLiteral("object"));
    EXPECT_EQ(js(view, QStringLiteral("typeof window.onlinemeber")), QStringLiteral("object"));
    // The member list's own housekeeping is not the page's to call.
    EXPECT_EQ(js(view, QStringLiteral("typeof window.onlinemeber.slot_onRecvOnlineMemberData")), QStringLiteral("function"));
    EXPECT_EQ(js(view, QStringLiteral("typeof window.onlinemeber.reset")), QStringLiteral("undefined"));
    EXPECT_EQ(js(view, QStringLiteral("typeof window.onlinemeber.onLoginStateChanged")), QStringLiteral("undefined"));
    // The page goes on to another origin by itself.
    js(view, QStringLiteral("location.href='%1'").arg(pages.url(QStringLiteral("localhost"), QStringLiteral("userlist.html"))));
    // Both conditions are needed: the address can change before the new page has finished, and the
    // first load already counts as one. Checking earlier could still see the objects of the old
    // page.
    ASSERT_TRUE(waitUntil([&] { return view.page()->mainFrame()->url().host() == QLatin1String("localhost") &&
                                       loaded.count() >= 2; }, 30000));
    EXPECT_EQ(js(view, QStringLiteral("typeof window.chatobj")), QStringLiteral("undefined"));
    EXPECT_EQ(js(view, QStringLiteral("typeof window.onlinemeber")), QStringLiteral("undefined"));
    // Unless the allow-list names it.
    context()->setConfigValue(QStringLiteral("webBridgeOrigins"), pages.url(QStringLiteral("localhost"), QString()));
    view.load(pages.url(QStringLiteral("localhost"), QStringLiteral("userlist.html")));
    ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 3; }, 30000));
    EXPECT_EQ(js(view, QStringLiteral("typeof window.chatobj")), QStringLiteral("object"));
    view.reset();
}

TEST_F(ChatWebViewTest, AppendTextShowsAnyTextAsItIs)
{
    ChatWebView view;
    // The recording page comes from a string and needs no server. WebKit takes the HTML in at
    // once, which is why no wait follows.
    view.setHtml(chattest::recordingPage(), QUrl(QStringLiteral("http://127.0.0.1/")));
    // One sample of what could end or alter a script string: both quotes, a backslash, a line
    // feed, a closing script tag and an argument placeholder. All must come out unchanged.
    const QString text = QStringLiteral("a'b\"c\\d\ne</script>%1");
    view.appendText(text);
    // The filter drops other recorded calls, so that the size counts display calls alone.
    const QStringList calls = chattest::pageCalls(view).filter(QStringLiteral("CHATDIS."));
    ASSERT_EQ(calls.size(), 1) << calls.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(calls.at(0), QStringLiteral("CHATDIS.addSendMsgDisplayItemWhenSend(") + text + QLatin1Char(')'));
    EXPECT_EQ(view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("CHAT.username")).toString(),
              context()->getCurrentUser()->getName());
}

TEST_F(ChatWebViewTest, ExperienceLessonStatusShowsTheStartAndTheServerTimeAtTheEnd)
{
    ClassEntry entry(QStringLiteral(R"({"id":"x1","lessonType":2,"startTime":"2024-03-05 09:00:00",)"
                                    R"("endTime":"2024-03-05 10:00:00"})"));
    // The server runs a day ahead, so its time cannot be taken for the planned end.
    context()->updateServerTime(QDateTime::currentDateTime().addDays(1));
    // The page gets milliseconds, built below by putting "000" after the seconds: 1700000000
    // becomes 1700000000000.
    const qint64 start = entry.startTime().toSecsSinceEpoch();
    const struct
    {
        int status;
        QString hint; // "start", "end" or none
    } cases[] = {{1, {}}, {2, "start"}, {3, "end"}, {4, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // A new view and page for each status, so that calls recorded for one row can't be counted
        // in the next.
        ChatWebView view;
        view.setHtml(chattest::recordingPage());
        entry.setStatus(c.status);
        // The second may change during the call, so the time is read on both sides of it and each
        // value between is accepted. With 100 before and 101 after, both end|100000 and end|101000
        // pass.
        const qint64 before = context()->getServerTime().toSecsSinceEpoch();
        view.experienceLessonStatusChanged(&entry);
        const qint64 after = context()->getServerTime().toSecsSinceEpoch();
        // A null entry must be ignored. It is sent before the calls are read, so an extra call
        // from it would break the empty check or the size of 2.
        view.experienceLessonStatusChanged(nullptr);
        const QStringList calls = chattest::pageCalls(view).filter(QStringLiteral("CHATDIS."));
        if (c.hint.isEmpty()) {
            EXPECT_TRUE(calls.isEmpty()) << calls.join(';').toStdString();
            continue;
        }
        ASSERT_EQ(calls.size(), 2) << calls.join(';').toStdString();
        // The display is set up first, and the hint is then put into it.
        EXPECT_EQ(calls.at(0), "CHATDIS.initDisplay()");
        QStringList wanted;
        if (c.hint == "start")
            wanted << "CHATDIS.disClassStatusHint(start|" + QString::number(start) + "000)";
        else
            for (qint64 t = before; t <= after; ++t)
                wanted << "CHATDIS.disClassStatusHint(end|" + QString::number(t) + "000)";
        EXPECT_TRUE(wanted.contains(calls.at(1))) << calls.at(1).toStdString();
    }
    // Takes back the day added above, so that the context doesn't keep the shifted clock after the
    // loop.
    context()->updateServerTime(QDateTime::currentDateTime());
}

} // namespace
