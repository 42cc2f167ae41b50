// The start page and its web windows on the real browser: the two-phase close, clicks of the
// header strip reaching the page, scripts the page is sent, and titles the pages give.
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "view/common/RasterFirstWindows.h"
#include "view/showcefview/KivraWorkbench.h"
#include "view/showcefview/ShowCefView.h"
#include "view/tests/MainWindowFixture.h"

#include "cef/CefApp.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QUrl>

using namespace browsertest;
using namespace mainwindowtest;

namespace {

// As the client starts: the browser's shared GL context is set before the application object
// exists (this runs before the test program's main), so that the application object does not
// start GL itself, and is made when the browser starts.
QOpenGLContext *const g_setBeforeTheApplication = (CefPrepareApplication(), QOpenGLContext::globalShareContext());

class SchedulePageBrowserTest : public WithPages<MainWindowFixture, false>
{
protected:
    // The client with the test server's start page, loaded and answering scripts. The bridge
    // answers as soon as the page's document is made, before its HTML has arrived: a press then
    // finds no element to go to, and the page's own script has not run yet.
    bool startOnThePage()
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","startPageUrl":")"
                    + pages->url("/start/index.html").toUtf8() + "\"}");
        page->show();
        return qortest::waitUntil([&] { return page->webView()->url().contains("/start/index.html"); }, 15000)
               && qortest::waitUntil([&] {
                      return page->webView()->eval(QStringLiteral("document.readyState")) == QVariant("complete");
                  }, 15000);
    }

    static QString request(const QString &url, const QString &title)
    {
        QJsonObject request{{"url", url}};
        if (!title.isNull())
            request.insert("title", title);
        return QString::fromLatin1(QUrl::toPercentEncoding(contexttest::jsonText(request)));
    }
};

TEST_F(SchedulePageBrowserTest, BrowserStartsAfterTheFirstPaintAndTheControlPageAfterTheStartPage)
{
    ASSERT_TRUE(g_setBeforeTheApplication);
    EXPECT_EQ(QOpenGLContext::globalShareContext(), g_setBeforeTheApplication);
    qortest::LogCapture log;
    ASSERT_TRUE(startOnThePage());
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("SchedulePage::webViewLoadFinished"); }, 15000));
    EXPECT_TRUE(g_setBeforeTheApplication->isValid()) << "made when the browser started";
    const QStringList lines = log.messages();
    const auto first = [&](const char *text) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(QLatin1String(text)))
                return i;
        }
        return -1;
    };
    const int painted = first("SchedulePage::paintEvent: first paint");
    const int started = first("CefWebView::setup");
    const int loading = first("CefWebView::load");
    ASSERT_GE(painted, 0);
    EXPECT_GT(started, painted);
    // The address asked for while the browser was not there is the first it loads.
    EXPECT_GT(loading, started);
    EXPECT_TRUE(lines[loading].contains("/start/index.html")) << lines[loading].toStdString();
    EXPECT_EQ(first("loadUrl failed"), -1);
    const int control = first("channellog:control load local page");
    if (control >= 0)
        EXPECT_GT(control, first("SchedulePage::webViewLoadFinished"));
}

TEST_F(SchedulePageBrowserTest, APageMadeBeforeGlMayStartShowsItsWebContent)
{
    // As the client starts: the windows before the first paint are made before GL may start,
    // and a native child leaves its siblings alone. Both end on every way out, so that a failed
    // start leaves the later tests' windows as they were.
    struct StartUp
    {
        StartUp()
        {
            QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
            RasterFirstWindows::begin(nullptr);
        }
        ~StartUp()
        {
            RasterFirstWindows::end();
            QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, false);
        }
    } startUp;
    ASSERT_TRUE(startOnThePage());
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));
    EXPECT_EQ(page->windowHandle()->surfaceType(), QSurface::RasterSurface);
    // The main window the page made holds the class's web views: its window is made after.
    ASSERT_TRUE(window());
    window()->winId();
    EXPECT_NE(window()->windowHandle()->surfaceType(), QSurface::RasterSurface);

    ASSERT_EQ(evalValue(page->webView(), QStringLiteral("document.body.style.background = 'rgb(0, 255, 0)'; 1")),
              QVariant(1));
    const QPoint centre = page->mapToGlobal(page->rect().center());
    QColor seen;
    EXPECT_TRUE(qortest::waitUntil([&] {
        seen = page->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
        return seen == QColor(0, 255, 0);
    }, 15000)) << seen.name().toStdString();
}

TEST_F(SchedulePageBrowserTest, CloseAsksTheBrowserFirstAndClosesOnItsConsent)
{
    ASSERT_TRUE(startOnThePage());
    QSignalSpy gone(page.data(), &QObject::destroyed);
    page->close();
    EXPECT_TRUE(page->webView()->isClosing());
    EXPECT_EQ(gone.count(), 0);
    // The browser agrees from the event loop; the page closes and is deleted.
    EXPECT_TRUE(qortest::waitUntil([&] { return page.isNull(); }, 15000));
}

TEST_F(SchedulePageBrowserTest, LoadedStartPageGetsTheUsersQueryButTheLogNeverShowsIt)
{
    qortest::LogCapture log;
    ASSERT_TRUE(startOnThePage());
    const User *user = context()->getCurrentUser();
    ASSERT_FALSE(pages->queries("/start/index.html").isEmpty());
    EXPECT_TRUE(pages->queries("/start/index.html").last().contains("mobile=13812345678"));
    // The page has reported its title, while loading its address.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("BrowserHandler::OnTitleChange"); }, 15000));
    for (const QString &line : log.messages()) {
        EXPECT_FALSE(line.contains("token=" + user->getToken())) << line.toStdString();
        EXPECT_FALSE(line.contains("13812345678")) << line.toStdString();
    }
}

TEST_F(SchedulePageBrowserTest, LoopbackPagesJoinEntersTheClassAndTheUsersExitReturnsToThePage)
{
    ASSERT_TRUE(startOnThePage());
    // The page joins as its bridge lets it: the class as JSON, with the page's callback.
    const QString script = QStringLiteral("join(%1); 1").arg(contexttest::jsonText(classJson()));
    ASSERT_EQ(evalValue(page->webView(), script), QVariant(1));
    ASSERT_TRUE(qortest::waitUntil([&] {
        return window() && window()->classRoomPage() && window()->classRoomPage()->isReady();
    }, 20000));
    ASSERT_EQ(join->joins.size(), 1);
    EXPECT_EQ(join->joins[0].classEntryId, "c1");
    EXPECT_EQ(join->joins[0].roomName, "Lesson");
    EXPECT_TRUE(window()->isInClassRoom());
    EXPECT_FALSE(page->isVisible());

    // The user's exit of a class the page joined goes back to the page, not out of the program.
    emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromNormal);
    ASSERT_TRUE(qortest::waitUntil([&] { return page->isVisible() && !window()->classRoomPage(); }, 20000));
    EXPECT_EQ(context()->getCurrentClass(), nullptr);
    EXPECT_FALSE(window()->isInClassRoom());
    EXPECT_NE(MainWindow::instance(), nullptr);
}

TEST_F(SchedulePageBrowserTest, PageIsToldWhenAnInstitutionsClassItJoinedIsLeft)
{
    ASSERT_TRUE(startOnThePage());
    QJsonObject entry = classJson();
    entry.insert("institutionId", 7);
    ASSERT_EQ(evalValue(page->webView(), QStringLiteral("join(%1); 1").arg(contexttest::jsonText(entry))), QVariant(1));
    ASSERT_TRUE(qortest::waitUntil([&] {
        return window() && window()->classRoomPage() && window()->classRoomPage()->isReady();
    }, 20000));
    // The institution's class goes the light way: no business join.
    EXPECT_TRUE(join->joins.isEmpty());
    emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromNormal);
    ASSERT_TRUE(qortest::waitUntil([&] { return page->isVisible() && !window()->classRoomPage(); }, 20000));
    // The page's callback hears of the leave with the class and the user.
    ASSERT_TRUE(qortest::waitUntil([&] {
        for (const QJsonValue &notice : pageLog(page->webView()))
            if (notice.toObject().value("notify") == "leaveClassRoom")
                return true;
        return false;
    }, 20000)) << QJsonDocument(pageLog(page->webView())).toJson().toStdString();
    for (const QJsonValue &notice : pageLog(page->webView())) {
        if (notice.toObject().value("notify") != "leaveClassRoom")
            continue;
        const QJsonObject body = notice.toObject().value("body").toObject();
        EXPECT_EQ(body.value("room_id").toVariant().toString(), "c1");
        EXPECT_EQ(body.value("userid").toVariant().toString(), "u1");
    }
}

TEST_F(SchedulePageBrowserTest, HeaderStripClicksThePageWhereItIsPressed)
{
    ASSERT_TRUE(startOnThePage());
    CefWebView *view = page->webView();
    // Installed by a waiting evaluation: the listener is in place before the press, and once
    // only though a busy machine's evaluation may be asked again.
    ASSERT_EQ(evalValue(view, QStringLiteral("if (!window.__listening) { window.__listening = true;"
                                             " document.addEventListener('mousedown', function (e) {"
                                             " log(['down', e.clientX, e.clientY]); }); } 1")),
              QVariant(1));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 12), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page->headerContainer(), &press);
    ASSERT_TRUE(waitForLog(view, 1));
    EXPECT_EQ(pageLog(view), (QJsonArray{QJsonArray{"down", 40, 12}}));
}

TEST_F(SchedulePageBrowserTest, PageIsToldWhetherTheWorkbenchIsOpen)
{
    ASSERT_TRUE(startOnThePage());
    CefWebView *view = page->webView();
    ASSERT_EQ(evalValue(view, QStringLiteral("window.notifyKivraWorkbenchIsOpen = function (open) {"
                                             " log(['workbench', open]); }; 1")),
              QVariant(1));
    page->slot_getKivraWorkbenchIsOpen();
    ASSERT_TRUE(waitForLog(view, 1));
    page->slot_showKivraWorkbench(pages->url("/bridge/index.html"));
    page->slot_getKivraWorkbenchIsOpen();
    ASSERT_TRUE(waitForLog(view, 2));
    EXPECT_EQ(pageLog(view), (QJsonArray{QJsonArray{"workbench", false}, QJsonArray{"workbench", true}}));
    KivraWorkbench::instance()->close();
}

TEST_F(SchedulePageBrowserTest, WebWindowLoadsTheAddressWithItsQuery)
{
    startClient();
    context()->setLanguage("en");
    // The page server is the suite's: earlier tests' requests of the page are there too.
    const int before = pages->queries("/bridge/index.html").size();
    page->slot_showCefView(request(pages->url("/bridge/index.html?x=1"), "Title"));
    auto *window = qobject_cast<ShowCefView *>(page->cefViews().last());
    ASSERT_NE(window, nullptr);
    // In English the suffix "lang=en&" is appended as it stands, after the "&" the query lacked.
    EXPECT_TRUE(qortest::waitUntil(
        [&] { return pages->queries("/bridge/index.html").mid(before).contains("x=1&lang=en&"); }, 15000))
        << pages->queries("/bridge/index.html").mid(before).join(' ').toStdString();
    EXPECT_TRUE(qortest::waitUntil([&] { return window->webView()->url().endsWith("?x=1&lang=en&"); }, 15000));
}

TEST_F(SchedulePageBrowserTest, WebWindowClosedByItsPageIsForgottenByTheStartPage)
{
    startClient();
    page->slot_showCefView(request(pages->url("/bridge/index.html"), "Title"));
    QPointer<ShowCefView> window = qobject_cast<ShowCefView *>(page->cefViews().last());
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(evalValue(window->webView(), QStringLiteral("1")), QVariant(1));
    // The page asks the browser to close its window; the window closes without waiting.
    window->webView()->executeJavaScript(QStringLiteral("window.close();"));
    ASSERT_TRUE(qortest::waitUntil([&] { return window.isNull(); }, 20000));
    EXPECT_TRUE(page->cefViews().isEmpty());
}

TEST_F(SchedulePageBrowserTest, WebWindowTitleIsSetOnce)
{
    startClient();
    // The request's title, or else the first the browser reports (while loading, that may be
    // the address); later titles do not replace it.
    for (const QString &requestTitle : {QStringLiteral("Request"), QString()}) {
        SCOPED_TRACE(requestTitle.toStdString());
        page->slot_showCefView(request(pages->url("/bridge/index.html"), requestTitle));
        auto *window = qobject_cast<ShowCefView *>(page->cefViews().last());
        ASSERT_NE(window, nullptr);
        CefWebView *view = window->webView();
        QSignalSpy titles(view, &CefWebView::titleChanged);
        const auto seen = [&titles](const QString &title) {
            return std::any_of(titles.begin(), titles.end(),
                               [&title](const QList<QVariant> &args) { return args.first().toString() == title; });
        };
        ASSERT_TRUE(qortest::waitUntil([&] { return seen("bridge"); }, 15000));
        ASSERT_EQ(evalValue(view, QStringLiteral("document.title = 'Second'; 1")), QVariant(1));
        ASSERT_TRUE(qortest::waitUntil([&] { return seen("Second"); }, 15000));
        QString first;
        for (const QList<QVariant> &args : titles) {
            if (first.isEmpty())
                first = args.first().toString();
        }
        EXPECT_EQ(window->titleBar()->titleLabel()->text(), requestTitle.isNull() ? first : requestTitle);
        EXPECT_NE(window->titleBar()->titleLabel()->text(), "Second");
        window->CloseWindow();
    }
}

} // namespace
