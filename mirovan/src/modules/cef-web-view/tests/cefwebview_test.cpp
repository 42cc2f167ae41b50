// Windowed and off-screen views with real pages from the page server: the bridge in both
// directions, the origin and token checks, loads, popups, closing, printing.
#include "BrowserFixture.h"
#include "TestAdapter.h"
#include "modules/cef-web-view/BrowserHandlerOsr.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "modules/cef-web-view/ClientSchemeHandler.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrlQuery>

#include <atomic>
#include <functional>

using namespace browsertest;

namespace {

class CefWebViewTest : public WithPages<::testing::Test, true>
{
protected:
    static void SetUpTestSuite()
    {
        WithPages::SetUpTestSuite();
        foreign = std::make_unique<qortest::PageServer>();
        ASSERT_TRUE(foreign->start());
    }
    static void TearDownTestSuite()
    {
        foreign.reset();
        WithPages::TearDownTestSuite();
    }

    void SetUp() override
    {
        ASSERT_TRUE(CefManager::instance()->isAvailable());
        window.resize(480, 320);
        view = new CefWebView(&window);
        view->resize(480, 320);
        window.show();
        adapter = new TestAdapter();
        view->setup(adapter);
        ASSERT_NE(view->browser(), nullptr);
    }

    void TearDown() override
    {
        delete view;
    }

    // Runs a page call and waits for the page to log its outcome.
    QJsonArray runAndLog(const QString &script, int entries)
    {
        view->executeJavaScript(script);
        EXPECT_TRUE(waitForLog(view, entries)) << script.toStdString();
        return pageLog(view);
    }

    // The title bars in the page now. Page scripts run in the order given, so a count taken by a
    // later script sees every injection before it; the round number tells that count from an
    // earlier one. -1: no count of this round came back.
    int titleBarsNow()
    {
        const QString tag = QStringLiteral("%1:").arg(++barRound);
        view->executeJavaScript(
            QStringLiteral("window.__bars = '%1' + document.querySelectorAll('#nimbara-title-bar').length;").arg(tag));
        QString count;
        qortest::waitUntil([&] {
            count = view->eval(QStringLiteral("window.__bars")).toString();
            return count.startsWith(tag);
        }, 10000);
        return count.startsWith(tag) ? count.mid(tag.size()).toInt() : -1;
    }

    static inline std::unique_ptr<qortest::PageServer> foreign;
    int barRound = 0;
    QWidget window;
    CefWebView *view = nullptr;
    TestAdapter *adapter = nullptr;
};

TEST_F(CefWebViewTest, AsyncPageCallsCarryEveryValueKindAndAnswerParsedJson)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    const QJsonArray log = runAndLog(QStringLiteral(
        "testAdapter.values(true, 7, 'q\"t', 2.5);"
        "testAdapter.echo('a\"b', function (r) { log(['echo', r.echo]); });"
        "testAdapter.nothing(function (r) { log(['nothing', JSON.stringify(r)]); });"
        "testAdapter.notJson(function (r) { log(['notJson']); });"
        "globalFunction({k: [1]}, function (r) { log(['global', r.global]); });"
        "testAdapter.echo(window, function (r) { log(['cyclic', r.echo]); });"
        "testAdapter.echo('last', function (r) { log(['echo', r.echo]); });"), 5);
    // Answers come in call order, and the not-JSON answer never reached its callback; an
    // argument JSON cannot write arrives as null.
    EXPECT_EQ(log, (QJsonArray {QJsonArray {"echo", "a\"b"}, QJsonArray {"nothing", "{}"},
                                QJsonArray {"global", true}, QJsonArray {"cyclic", ""}, QJsonArray {"echo", "last"}}));
    ASSERT_GE(adapter->calls.size(), 3);
    EXPECT_EQ(adapter->calls[0], (QVariantList {true, 7, QStringLiteral("q\"t"), 2.5f}));
    // An object argument travels as its JSON text.
    EXPECT_EQ(adapter->calls.last(), (QVariantList {QStringLiteral("globalFunction"), QStringLiteral("{\"k\":[1]}")}));
}

TEST_F(CefWebViewTest, PageFunctionsAreFoundByTheirReceiversObjectName)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    const QJsonArray log = runAndLog(QStringLiteral(
        "log([testAdapter.object_name, typeof testAdapter.untagged, typeof window.globalFunction]);"
        "var loose = testAdapter.echo; log(String(loose('x', function () { log('loose answered'); })));"
        "globalFunction('plain', function (r) { log(['plain', r.global]); });"
        "testAdapter.echo('after', function (r) { log(r.echo); });"), 4);
    EXPECT_EQ(log[0], (QJsonArray {"testAdapter", "undefined", "function"}));
    // A function taken out of its object is not found: undefined, and no answer.
    EXPECT_EQ(log[1], QJsonValue("undefined"));
    EXPECT_EQ(log[2], (QJsonArray {"plain", true}));
    EXPECT_EQ(log[3], QJsonValue("after"));
    EXPECT_EQ(log.size(), 4);
}

TEST_F(CefWebViewTest, ObjectArgumentsAndAnswersGoThroughThePagesCurrentJson)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    // The page puts a JSON of its own in place that knows one value each way and leaves the
    // rest, the layer's own messages among them, to the original.
    const QJsonArray log = runAndLog(QStringLiteral(
        "var original = JSON;"
        "window.JSON = {"
        "  parse: function (t) {"
        "    return t === '{\"global\":true}' ? {global: 'page'} : original.parse.apply(original, arguments); },"
        "  stringify: function (v) {"
        "    return v && v.k === 1 ? 'page:k' : original.stringify.apply(original, arguments); }};"
        "globalFunction({k: 1}, function (r) { log(r.global); });"), 1);
    EXPECT_EQ(log, (QJsonArray {"page"}));
    ASSERT_FALSE(adapter->calls.isEmpty());
    EXPECT_EQ(adapter->calls.last(), (QVariantList {QStringLiteral("globalFunction"), QStringLiteral("page:k")}));
}

TEST_F(CefWebViewTest, AnObjectNameHeldByAPageFunctionKeepsTheFunction)
{
    delete view;
    view = new CefWebView(&window);
    view->resize(480, 320);
    view->show();
    adapter = new TestAdapter(QStringLiteral("alert"));
    view->setup(adapter);
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    // The function gets the methods but no object name, so they find no key.
    const QJsonArray log = runAndLog(QStringLiteral(
        "log([typeof window.alert, typeof alert.echo, typeof alert.object_name, String(alert.echo('x'))]);"), 1);
    EXPECT_EQ(log, (QJsonArray {QJsonArray {"function", "function", "undefined", "undefined"}}));
}

TEST_F(CefWebViewTest, SyncPageCallsReturnTheRawTextWhileThePageWaits)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    qortest::LogCapture served;
    const QJsonArray log = runAndLog(QStringLiteral(
        "log([testAdapter.syncText(), testAdapter.syncBool(), typeof testAdapter.syncBool(), testAdapter.syncVoid()]);"
        "log(testAdapter.slowSync());"
        "var big = testAdapter.bigSync(); log([big.length, big.slice(-3)]);"), 3);
    EXPECT_EQ(log[0], (QJsonArray {"plain \"text\"", "true", "string", ""}));
    // The slot ran past the 3 s the request waits: the page got the empty text.
    EXPECT_EQ(log[1], QJsonValue(""));
    EXPECT_EQ(adapter->slowRuns, 1);
    EXPECT_EQ(log[2], (QJsonArray {100003, "end"}));
    EXPECT_TRUE(served.contains("ClientSchemeHandler::ClientSchemeHandler::InvokeSync testAdapter.syncBool result: true"))
        << served.text().toStdString();
}

TEST_F(CefWebViewTest, NativeScriptsReturnTypedValues)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    struct Case { const char *script; QVariant expected; };
    const Case cases[] = {{"3", QVariant(3)}, {"3.5", QVariant(3.5)}, {"'x'", QVariant(QStringLiteral("x"))},
                          {"true", QVariant(true)}, {"({a: [1]})", QVariant(QStringLiteral("{\"a\":[1]}"))},
                          {"undefined", QVariant()}, {"throw new Error('x')", QVariant()}};
    for (const Case &c : cases) {
        const QString script = QString::fromLatin1(c.script);
        const QVariant value = c.expected.isValid() ? evalValue(view, script) : view->eval(script);
        EXPECT_EQ(value, c.expected) << c.script;
        EXPECT_EQ(value.type(), c.expected.type()) << c.script;
    }
    EXPECT_FALSE(view->eval(QString()).isValid());
    const unsigned id = view->evalAsync(QStringLiteral("6 * 7"));
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(qortest::waitUntil([&] { return !adapter->responses.isEmpty(); }));
    EXPECT_EQ(adapter->responses.first(), qMakePair(id, QVariant(42)));
    // Values without JSON text are still answered: a cycle as null, a function as empty text.
    const Case unwritable[] = {{"window", QVariant()}, {"(function () {})", QVariant(QString(""))}};
    for (const Case &c : unwritable) {
        adapter->responses.clear();
        const unsigned asked = view->evalAsync(QString::fromLatin1(c.script));
        ASSERT_TRUE(qortest::waitUntil([&] { return !adapter->responses.isEmpty(); })) << c.script;
        EXPECT_EQ(adapter->responses.first().first, asked) << c.script;
        EXPECT_EQ(adapter->responses.first().second, c.expected) << c.script;
        EXPECT_EQ(adapter->responses.first().second.type(), c.expected.type()) << c.script;
    }
}

TEST_F(CefWebViewTest, NativeScriptsAreNotHandedToAnEvalThePagePutInPlace)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    // The page's eval answers one script itself and passes on the rest, the log reads among them.
    runAndLog(QStringLiteral("var original = window.eval;"
                             "window.eval = function (s) { return s === '6 * 7' ? 'page' : original(s); };"
                             "log('replaced');"), 1);
    EXPECT_EQ(evalValue(view, QStringLiteral("6 * 7")), QVariant(42));
}

TEST_F(CefWebViewTest, ForeignOriginFindsNoBridgeAndTheSchemeRefusesItsRequests)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    // The page navigates itself to an origin the client never loaded.
    view->executeJavaScript(QStringLiteral("location.href = '%1';").arg(foreign->url("/bridge/foreign.html")));
    ASSERT_TRUE(qortest::waitUntil([&] { return !foreign->queries("/report").isEmpty(); }, 15000));
    const QUrlQuery report(foreign->queries("/report").first());
    EXPECT_EQ(report.queryItemValue("adapter"), "undefined");
    EXPECT_EQ(report.queryItemValue("sync"), "error");
    EXPECT_EQ(report.queryItemValue("bridged"), "none");
    // Scripts from the client find no page to answer: the bridge does not serve it.
    EXPECT_FALSE(view->eval(QStringLiteral("1")).isValid());
    EXPECT_TRUE(adapter->calls.isEmpty());
}

TEST_F(CefWebViewTest, AnOriginTheSettingAllowsIsServedAfterANavigation)
{
    qortest::PageServer allowed;
    ASSERT_TRUE(allowed.start());
    ClientContext::instance()->setConfigValue(QStringLiteral("cefBridgeOrigins"), allowed.url(QString()));
    CefWebView other(&window);
    other.resize(480, 320);
    other.setup(new TestAdapter());
    ClientContext::instance()->setConfigValue(QStringLiteral("cefBridgeOrigins"), QString());
    ASSERT_TRUE(loadAndWait(&other, pages->url("/bridge/index.html")));
    other.executeJavaScript(QStringLiteral("location.href = '%1';").arg(allowed.url("/bridge/foreign.html")));
    ASSERT_TRUE(qortest::waitUntil([&] { return !allowed.queries("/report").isEmpty(); }, 15000));
    const QUrlQuery report(allowed.queries("/report").first());
    EXPECT_EQ(report.queryItemValue("adapter"), "object");
    EXPECT_EQ(report.queryItemValue("bridged", QUrl::FullyDecoded), "plain \"text\"");
    // A request of the page's own, without the browser's token, is still refused.
    EXPECT_EQ(report.queryItemValue("sync"), "error");
}

TEST_F(CefWebViewTest, ALocalPageIsServedInsideTheFolderTheClientLoadedItFromOnly)
{
    // Each page puts what it found of the bridge into its title.
    const QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>-</title></head><body><script>"
                            "document.title = (typeof window.testAdapter) + ':'"
                            " + (window.testAdapter ? window.testAdapter.syncText() : 'none');"
                            "</script></body></html>";
    QTemporaryDir root;
    for (const char *path : {"package/index.html", "package/pages/two.html", "other/index.html"}) {
        const QString file = root.filePath(QString::fromLatin1(path));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(page);
    }
    QSignalSpy titles(view, &CefWebView::titleChanged);
    const auto titleAfter = [&](const QString &url, bool navigateFromPage) {
        titles.clear();
        if (navigateFromPage)
            view->executeJavaScript(QStringLiteral("location.href = '%1';").arg(url));
        else
            view->load(url);
        const bool reported = qortest::waitUntil([&] {
            return !titles.isEmpty() && titles.last().at(0).toString() != QLatin1String("-")
                   && titles.last().at(0).toString().contains(QLatin1Char(':'));
        }, 15000);
        return reported ? titles.last().at(0).toString() : QStringLiteral("no report");
    };
    const QString served = QStringLiteral("object:plain \"text\"");
    const QString package = QUrl::fromLocalFile(root.filePath("package/index.html")).toString();
    EXPECT_EQ(titleAfter(package + QStringLiteral("?role=student"), false), served);
    EXPECT_EQ(titleAfter(QUrl::fromLocalFile(root.filePath("package/pages/two.html")).toString(), true), served);
    // The page leaves the folder, also by "..": another folder's file finds no bridge.
    EXPECT_EQ(titleAfter(QUrl::fromLocalFile(root.filePath("package/pages/../../other/index.html")).toString(), true),
              QStringLiteral("undefined:none"));
    EXPECT_FALSE(view->eval(QStringLiteral("1")).isValid());
}

TEST_F(CefWebViewTest, ASchemeRequestWithAWrongTokenGetsNoAnswer)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    const QJsonArray log = runAndLog(QStringLiteral(
        "var x = new XMLHttpRequest(); x.open('GET', 'client://call-cpp-request-sync', false);"
        "x.setRequestHeader('object_name', 'testAdapter'); x.setRequestHeader('method_name', 'syncVoid');"
        "x.setRequestHeader('cef_token', 'not-the-token');"
        "try { x.send(); log('status ' + x.status); } catch (e) { log('error'); }"
        "log(testAdapter.syncText());"), 2);
    EXPECT_EQ(log, (QJsonArray {"error", "plain \"text\""}));
    EXPECT_TRUE(adapter->calls.isEmpty());
}

// Runs work on a browser thread, the UI thread staying free meanwhile (the handler's call waits
// for a task of its own there).
bool runOnBrowserThread(cef_thread_id_t thread, std::function<void()> work)
{
    struct Task : CefTask
    {
        std::function<void()> work;
        std::atomic<bool> done {false};
        void Execute() override
        {
            work();
            done = true;
        }
        IMPLEMENT_REFCOUNTING(Task);
    };
    CefRefPtr<Task> task = new Task();
    task->work = std::move(work);
    return CefPostTask(thread, task.get()) && qortest::waitUntil([&] { return task->done.load(); }, 10000);
}

TEST_F(CefWebViewTest, TheSyncSchemeAnswersEveryHeaderCombinationWithStatus200)
{
    struct Case
    {
        const char *name;
        std::string url;
        CefRequest::HeaderMap headers;
        bool withBrowser;
        bool opened;
        std::string body;
    };
    const std::string sync = "client://call-cpp-request-sync";
    const Case cases[] = {
        {"both names", sync, {{"object_name", "testAdapter"}, {"method_name", "syncText"}}, true, true, "plain \"text\""},
        {"first header wins", sync,
         {{"object_name", "testAdapter"}, {"object_name", "other"}, {"method_name", "syncText"}}, true, true,
         "plain \"text\""},
        {"no headers", sync, {}, true, true, "null"},
        {"object only", sync, {{"object_name", "testAdapter"}}, true, true, ""},
        {"names compared exactly", sync, {{"Object_Name", "testAdapter"}, {"method_name", "syncText"}}, true, true, ""},
        {"no browser", sync, {{"object_name", "testAdapter"}, {"method_name", "syncText"}}, false, true, "null"},
        {"other host", "client://other", {{"object_name", "testAdapter"}, {"method_name", "syncText"}}, true, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CefRefPtr<ClientSchemeHandler> handler = new ClientSchemeHandler(c.withBrowser ? view->browser() : nullptr);
        CefRefPtr<CefRequest> request = new CefRequest(c.url, "GET", c.headers);
        bool handle = false;
        bool opened = false;
        ASSERT_TRUE(runOnBrowserThread(TID_FILE_BACKGROUND, [&] {
            opened = handler->Open(request, handle, new CefCallback());
        }));
        EXPECT_TRUE(handle);
        EXPECT_EQ(opened, c.opened);
        if (!opened)
            continue;
        CefRefPtr<CefResponse> response = new CefResponse();
        int64_t length = -1;
        CefString redirect;
        ASSERT_TRUE(runOnBrowserThread(TID_IO, [&] { handler->GetResponseHeaders(response, length, redirect); }));
        EXPECT_EQ(response->GetStatus(), 200);
        EXPECT_EQ(response->GetMimeType(), "text/plain");
        EXPECT_EQ(length, static_cast<int64_t>(c.body.size()));
        EXPECT_TRUE(redirect.empty());
        CefResponse::HeaderMap headers;
        response->GetHeaderMap(headers);
        EXPECT_EQ(headers, (CefResponse::HeaderMap {{"Access-Control-Allow-Origin", "*"},
                                                    {"Access-Control-Allow-Credentials", "true"},
                                                    {"Access-Control-Allow-Headers", "*"},
                                                    {"Access-Control-Expose-Headers", "*"}}));
        // A small buffer takes the body in several reads; the end reads nothing.
        std::string body;
        ASSERT_TRUE(runOnBrowserThread(TID_FILE_BACKGROUND, [&] {
            char buffer[4];
            int read = -1;
            while (handler->Read(buffer, sizeof buffer, read, nullptr))
                body.append(buffer, static_cast<size_t>(read));
            EXPECT_EQ(read, 0);
        }));
        EXPECT_EQ(body, c.body);
    }
}

TEST_F(CefWebViewTest, LoadsReportSuccessFailureAndAddress)
{
    QSignalSpy urls(view, &CefWebView::urlChanged);
    QSignalSpy titles(view, &CefWebView::titleChanged);
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    EXPECT_TRUE(titles.contains(QVariantList {QStringLiteral("bridge")}));
    EXPECT_EQ(view->url(), pages->url("/bridge/index.html"));
    EXPECT_TRUE(urls.contains(QVariantList {pages->url("/bridge/index.html")}));
    EXPECT_TRUE(loadAndWait(view, pages->url("/status/502"), false));
}

// The browser's renderer processes: QtWebEngine's helpers of type "renderer" this process started.
int rendererProcesses()
{
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toLongLong() == QCoreApplication::applicationPid() &&
            cmdline.readAll().contains("--type=renderer"))
            ++count;
    }
    return count;
}

TEST_F(CefWebViewTest, AViewStartsARendererOnlyWithItsFirstLoad)
{
    // The fixture's view is shown and set up but has loaded nothing; renderers of closed views
    // from earlier tests may still be ending.
    CefWebViewOsr offscreen;
    offscreen.resize(200, 100);
    offscreen.setup(nullptr);
    EXPECT_TRUE(qortest::waitUntil([] { return rendererProcesses() == 0; }, 15000)) << rendererProcesses();
    EXPECT_EQ(view->url(), QString());
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    EXPECT_EQ(rendererProcesses(), 1);
}

TEST_F(CefWebViewTest, PagesOfOtherSitesShareOneRenderer)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    CefWebView other(&window);
    other.setup(new TestAdapter());
    ASSERT_TRUE(loadAndWait(&other, foreign->hostUrl(QString::fromLatin1(testDomain()), "/bridge/index.html")));
    EXPECT_TRUE(qortest::waitUntil([] { return rendererProcesses() == 1; }, 15000)) << rendererProcesses();
}

// In the one renderer, a page made just as another browser's page ended can take the ended
// frame's place: it must start with its own browser's script and token only, or its calls are
// refused. Rounds, as each one gives the renderer another chance at the same place.
TEST_F(CefWebViewTest, APageOpenedAsAnotherBrowserEndsCallsWithItsOwnToken)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        auto *next = new CefWebView(&window);
        next->resize(480, 320);
        next->show();
        auto *nextAdapter = new TestAdapter();
        next->setup(nextAdapter);
        QSignalSpy finished(next, &CefWebView::loadFinished);
        next->load(pages->url("/bridge/index.html"));
        delete view;
        view = next;
        adapter = nextAdapter;
        ASSERT_TRUE(finished.wait(15000));
        ASSERT_EQ(evalValue(view, QStringLiteral("1")), QVariant(1));
        const QJsonArray log = runAndLog(
            QStringLiteral("log(testAdapter.syncText()); testAdapter.echo('r', function (r) { log(r.echo); });"), 2);
        EXPECT_EQ(log, (QJsonArray {"plain \"text\"", "r"}));
    }
}

TEST_F(CefWebViewTest, AnInvalidCertificateFailsTheLoad)
{
    qortest::PageServer secure;
    ASSERT_TRUE(secure.startTls());
    EXPECT_TRUE(loadAndWait(view, secure.url("/bridge/index.html"), false));
    EXPECT_EQ(secure.http().requestCount("/bridge/index.html"), 0);
}

TEST_F(CefWebViewTest, TheBrowserFollowsTheViewsSizeAndLeavesContentSizeToTheBrowser)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    view->resize(300, 150);
    QWidget *browserWindow = view->browser()->GetHost()->GetWindowHandle();
    ASSERT_NE(browserWindow, nullptr);
    EXPECT_EQ(browserWindow->geometry(), QRect(0, 0, 300, 150));
    // The handler keeps the browser's own auto-resize: the view announces no content size.
    CefRefPtr<CefClient> client = view->browser()->GetHost()->GetClient();
    ASSERT_NE(client.get(), nullptr);
    QSignalSpy sizes(view, &CefWebView::sizeChanged);
    EXPECT_FALSE(client->GetDisplayHandler()->OnAutoResize(view->browser(), CefRect {0, 0, 300, 900}));
    EXPECT_TRUE(sizes.isEmpty());
}

// The browser's window goes with the closed browser; the view, still shown by an owner that only
// hides it later, is moved and resized without reaching it.
TEST_F(CefWebViewTest, AViewOutlivesItsClosedBrowsersWindow)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    QPointer<QWidget> browserWindow = view->browser()->GetHost()->GetWindowHandle();
    ASSERT_TRUE(browserWindow);
    QSignalSpy closes(view, &CefWebView::closeWindow);
    QCloseEvent first;
    QCoreApplication::sendEvent(view, &first);
    ASSERT_TRUE(closes.wait(10000));
    QCloseEvent second;
    QCoreApplication::sendEvent(view, &second);
    // The browser leaves its window to the event loop's deferred deletes, which tests run by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(browserWindow.isNull());
    qortest::LogCapture log;
    view->move(10, 20);
    view->resize(300, 150);
    EXPECT_EQ(view->size(), QSize(300, 150));
    EXPECT_FALSE(log.contains(QStringLiteral("resize-hint:"))) << log.text().toStdString();
}

TEST_F(CefWebViewTest, WindowOpenLoadsIntoTheSameView)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    QSignalSpy finished(view, &CefWebView::loadFinished);
    view->executeJavaScript(QStringLiteral("window.open('%1');").arg(pages->url("/bridge/transparent.html")));
    ASSERT_TRUE(qortest::waitUntil([&] { return view->url() == pages->url("/bridge/transparent.html"); }, 15000));
}

TEST_F(CefWebViewTest, ThePagesCloseEndsInOneCloseWindowAndRefusesLaterMessages)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    QSignalSpy closes(view, &CefWebView::closeWindow);
    view->executeJavaScript(QStringLiteral("window.close(); window.close();"));
    ASSERT_TRUE(closes.wait(10000));
    EXPECT_TRUE(view->isClosing());
    // The owner closes: the browser goes now; nothing reaches the adapter any more.
    QCloseEvent event;
    QCoreApplication::sendEvent(view, &event);
    EXPECT_TRUE(event.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(closes.size(), 1);
}

TEST_F(CefWebViewTest, CloseEventAsksTheBrowserFirstAndAcceptsTheSecondTime)
{
    // A view that never loaded has no page to ask, and closes the same way.
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        CefWebView closing(&window);
        closing.setup(new TestAdapter());
        if (loaded)
            ASSERT_TRUE(loadAndWait(&closing, pages->url("/bridge/index.html")));
        QSignalSpy closes(&closing, &CefWebView::closeWindow);
        QCloseEvent first;
        QCoreApplication::sendEvent(&closing, &first);
        EXPECT_FALSE(first.isAccepted());
        ASSERT_TRUE(closes.wait(10000));
        QCloseEvent second;
        QCoreApplication::sendEvent(&closing, &second);
        EXPECT_TRUE(second.isAccepted());
    }
}

// The bar goes in once per document however often a load asks for it, and only when switched on.
TEST_F(CefWebViewTest, TheTitleBarIsAddedOncePerDocumentAndOnlyWhenAsked)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    view->injectTitleBar();
    EXPECT_EQ(titleBarsNow(), 0);
    view->setShowTitleBar(true);
    view->injectTitleBar();
    view->injectTitleBar();
    EXPECT_EQ(titleBarsNow(), 1);
}

// A dialog whose page failed still needs its close button: the error's body gets the bar too.
TEST_F(CefWebViewTest, AFailedLoadStillGetsTheTitleBar)
{
    view->setShowTitleBar(true);
    ASSERT_TRUE(loadAndWait(view, pages->url("/status/404"), false));
    EXPECT_EQ(titleBarsNow(), 1);
}

TEST_F(CefWebViewTest, PrintToPdfAsksForTheExactPageSizeAndRendersPageOne)
{
    ASSERT_TRUE(loadAndWait(view, pages->url("/bridge/index.html")));
    QSignalSpy printed(view, &CefWebView::pdfPrintFinished);
    const QString path = dataDir().filePath("page_1.pdf");
    QImage image;
    bool done = false, ok = false;
    QObject context;
    view->printToPDF(path, 960, 540, [&](const QImage &picture, bool result, QPointer<QObject>) {
        image = picture;
        ok = result;
        done = true;
    }, &context);
    ASSERT_TRUE(qortest::waitUntil([&] { return done; }, 20000));
    EXPECT_TRUE(ok);
    EXPECT_EQ(printed.size(), 1);
    // 254 x 142.875 mm rendered at 1.335 x 72 dpi.
    EXPECT_NEAR(image.width(), 961, 1);
    EXPECT_NEAR(image.height(), 541, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(dataDir().filePath("pdf.png")));
}

TEST(CefWebViewOsr, KeepsTheTransparencyOfThePage)
{
    startBrowser();
    qortest::PageServer pages;
    ASSERT_TRUE(pages.start());
    auto *view = new CefWebViewOsr();
    view->resize(300, 200);
    view->setup(nullptr);
    ASSERT_TRUE(loadAndWait(view, pages.url("/bridge/transparent.html")));
    ASSERT_TRUE(qortest::waitUntil([&] {
        const QImage frame = view->frame().toImage();
        return !frame.isNull() && frame.pixelColor(50, 50) == QColor(255, 0, 0);
    }, 15000));
    const QImage frame = view->frame().toImage();
    qortest::saveArtefact(frame, QStringLiteral("osr-transparent"));
    EXPECT_EQ(frame.pixelColor(200, 150).alpha(), 0);
    // Half covered: the colour survives the browser's frame and the view's pixmap, whichever of
    // them keeps alpha premultiplied.
    const QColor half = frame.pixelColor(200, 50);
    EXPECT_NEAR(half.alpha(), 128, 2);
    EXPECT_NEAR(half.blue(), 255, 3);
    EXPECT_EQ(half.red(), 0);
    EXPECT_EQ(half.green(), 0);
    QCloseEvent first;
    QCoreApplication::sendEvent(view, &first);
    EXPECT_FALSE(first.isAccepted());
    QCloseEvent second;
    QCoreApplication::sendEvent(view, &second);
    EXPECT_TRUE(second.isAccepted());
    delete view;
}

TEST(CefWebViewOsr, MouseInputReachesThePageAndKeysDoNot)
{
    startBrowser();
    qortest::PageServer pages;
    ASSERT_TRUE(pages.start());
    auto *view = new CefWebViewOsr();
    view->resize(300, 200);
    view->setup(new TestAdapter());
    ASSERT_TRUE(loadAndWait(view, pages.url("/bridge/index.html")));
    // Installed by a waiting evaluation: the listeners are in place before any input is sent.
    ASSERT_EQ(evalValue(view, QStringLiteral(
                  "if (!window.__listening) { window.__listening = true;"
                  "document.addEventListener('mousedown', function (e) { log(['down', e.clientX, e.clientY, e.button]); });"
                  "document.addEventListener('keydown', function (e) { log(['key', e.key]); }); } 1")),
              QVariant(1));
    ASSERT_TRUE(qortest::waitUntil([&] { return !view->frame().isNull(); }, 15000));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(view, &key);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 40), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 40), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    ASSERT_TRUE(waitForLog(view, 1));
    // The click is the later marker: the key before it never reached the page.
    EXPECT_EQ(pageLog(view), (QJsonArray {QJsonArray {"down", 30, 40, 2}}));
    delete view;
}

// The browser never gets an empty view rectangle; a closing or vanished view leaves it alone.
TEST(CefWebViewOsr, TheViewRectIsTheViewsSizeOfAtLeastOnePixel)
{
    auto *view = new CefWebViewOsr();
    CefRefPtr<BrowserHandlerOsr> handler = new BrowserHandlerOsr(view);
    struct Case { QSize size; int width; int height; };
    const Case cases[] = {{{0, 0}, 1, 1}, {{300, 0}, 300, 1}, {{640, 480}, 640, 480}};
    for (const Case &c : cases) {
        view->resize(c.size);
        CefRect rect {5, 5, 7, 7};
        handler->GetViewRect(nullptr, rect);
        EXPECT_EQ(rect.x, 0);
        EXPECT_EQ(rect.y, 0);
        EXPECT_EQ(rect.width, c.width) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(rect.height, c.height) << c.size.width() << "x" << c.size.height();
    }
    delete view;
    CefRect rect {5, 5, 7, 7};
    handler->GetViewRect(nullptr, rect);
    EXPECT_EQ(rect.width, 7);
    EXPECT_EQ(rect.height, 7);
}

// The page's cursor shows over the view; a type with no Qt counterpart falls back to the arrow,
// and a vanished view is left alone.
TEST(CefWebViewOsr, ThePagesCursorTypesBecomeQtCursors)
{
    auto *view = new CefWebViewOsr();
    CefRefPtr<BrowserHandlerOsr> handler = new BrowserHandlerOsr(view);
    struct Case { cef_cursor_type_t type; Qt::CursorShape shape; };
    const Case cases[] = {{CT_CROSS, Qt::CrossCursor},       {CT_HAND, Qt::PointingHandCursor},
                          {CT_IBEAM, Qt::IBeamCursor},       {CT_WAIT, Qt::WaitCursor},
                          {CT_HELP, Qt::WhatsThisCursor},    {CT_NOTALLOWED, Qt::ForbiddenCursor},
                          {CT_POINTER, Qt::ArrowCursor}};
    for (const Case &c : cases) {
        view->setCursor(Qt::BlankCursor);
        handler->OnCursorChange(nullptr, c.type);
        EXPECT_EQ(view->cursor().shape(), c.shape) << c.type;
    }
    delete view;
    handler->OnCursorChange(nullptr, CT_HAND);
}

// The off-screen handler lets the browser end by itself once the page closes, so the view's
// owner has nothing left to ask; the closing view then accepts its close without asking again.
TEST(CefWebViewOsr, APageThatClosesEndsItsBrowserWithoutAnotherRequest)
{
    startBrowser();
    qortest::PageServer pages;
    ASSERT_TRUE(pages.start());
    auto *view = new CefWebViewOsr();
    view->resize(300, 200);
    view->setup(new TestAdapter());
    ASSERT_TRUE(loadAndWait(view, pages.url("/bridge/index.html")));
    qortest::LogCapture log;
    QSignalSpy closes(view, &CefWebView::closeWindow);
    view->executeJavaScript(QStringLiteral("window.close();"));
    ASSERT_TRUE(closes.wait(10000));
    EXPECT_TRUE(view->isClosing());
    EXPECT_TRUE(log.contains(QStringLiteral("BrowserHandler::OnBeforeClose"))) << log.text().toStdString();
    QCloseEvent event;
    QCoreApplication::sendEvent(view, &event);
    EXPECT_TRUE(event.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(closes.size(), 1);
    delete view;
}

TEST(CefWebViewOsr, MoveAndWheelModifiersFollowTheButtonsHeld)
{
    struct Case { Qt::MouseButtons buttons; uint32_t move; uint32_t wheel; };
    const Case cases[] = {{Qt::LeftButton, 16, 0}, {Qt::RightButton, 64, 64}, {Qt::MiddleButton, 32, 32},
                          {Qt::LeftButton | Qt::RightButton, 0, 0}, {Qt::NoButton, 0, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(CefWebViewOsr::moveModifiers(c.buttons, false), c.move);
        EXPECT_EQ(CefWebViewOsr::moveModifiers(c.buttons, true), c.wheel);
    }
}

TEST(CefWebViewNoBrowser, CallsBeforeSetupDoNothing)
{
    CefWebView view;
    EXPECT_EQ(view.evalAsync(QStringLiteral("1")), 0u);
    EXPECT_FALSE(view.eval(QStringLiteral("1")).isValid());
    EXPECT_TRUE(view.url().isEmpty());
    view.load(QStringLiteral("http://127.0.0.1:9/"));
    QCloseEvent event;
    QCoreApplication::sendEvent(&view, &event);
    EXPECT_TRUE(event.isAccepted());
}

TEST(CefWebViewNoBrowser, LoadProgressIsTheFractionInWholePercentTruncated)
{
    CefWebView view;
    CefRefPtr<BrowserHandler> handler = new BrowserHandler(&view);
    QSignalSpy progress(&view, &CefWebView::loadProgress);
    const struct {
        double fraction;
        int percent;
    } cases[] = {{0.0, 0}, {0.29, 29}, {0.57, 57}, {0.58, 58}, {0.999, 99}, {1.0, 100}};
    for (const auto &c : cases) {
        handler->OnLoadingProgressChange(nullptr, c.fraction);
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.takeLast().at(0).toInt(), c.percent) << c.fraction;
    }
}

// A print waited on by a save must end: a view without a browser answers it as failed.
TEST(CefWebViewNoBrowser, APrintBeforeSetupAnswersAsFailed)
{
    CefWebView view;
    QObject context;
    int answers = 0;
    bool ok = true;
    view.printToPDF(QStringLiteral("page_1.pdf"), 960, 540, [&](const QImage &picture, bool result, QPointer<QObject>) {
        ++answers;
        ok = result;
        EXPECT_TRUE(picture.isNull());
    }, &context);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(ok);
}

} // namespace
