/*
 * Tests a start page and the web windows it opens, judging results by widget state, signals and
 * captured log lines. A test starts a client from a JSON configuration, which leaves a page in the
 * fixture's page pointer, and then acts on it or deletes it and builds another under conditions
 * set beforehand. Loads are read back from the log through loadedAddresses, so a capture has to be
 * open before the load it should see. Tables whose rows need a new client end each round with
 * stopClient() and fresh(). The workbench, the device test manager and hasCustomScheme are state
 * outside the page, so tests close or reset them when done.
 */
#include "MainWindowFixture.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"
#include "model/RunTimeState.h"
#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/tests/LoadLog.h"
#include "view/devicetest/DeviceTestManager.h"
#include "view/devicetest/DeviceTestView.h"
#include "view/headview/DragEdgeBase.h"
#include "view/headview/DragHeaderBar.h"
#include "view/showcefview/KivraWorkbench.h"
#include "view/showcefview/ShowCefView.h"

#include "AppGlobals.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using browsertest::loadedAddresses;
using namespace mainwindowtest;

namespace {

using SchedulePageTest = MainWindowFixture;

// Builds the argument slot_showCefView takes: the request as JSON text, percent-encoded as a
// whole. The encoding leaves plain ASCII, so fromLatin1 loses nothing even when the address holds
// other characters.
QString encodedRequest(const QString &url, const QString &title)
{
    QJsonObject request{{"url", url}};
    // A null title leaves the key out of the request, whereas an empty but non-null one would
    // still be sent as an empty string.
    if (!title.isNull())
        request.insert("title", title);
    return QString::fromLatin1(QUrl::toPercentEncoding(contexttest::jsonText(request)));
}

} // namespace

// The items are joined with "?" or "&" depending on whether the address already has a query:
// "page" gives "page?token=...", while "page?from=pc" gives "page?from=pc&token=...". Without a
// mobile number the address stays bare, even though the row has a token. The uid is the one
// startClient signs in with, since no row sets it.
TEST_F(SchedulePageTest, StartAddressCarriesTheSignedInUserAsQueryItems)
{
    // The expected address doubles as the trace label, so a failing row names itself.
    struct Case {
        const char *startPage;
        const char *mobile;
        const char *token;
        QString expected;
    } cases[] = {
        {"http://start.test/page", "13812345678", "tok", "http://start.test/page?token=tok&uid=u1&mobile=13812345678"},
        {"http://start.test/page?from=pc", "13812345678", "tok",
         "http://start.test/page?from=pc&token=tok&uid=u1&mobile=13812345678"},
        {"http://start.test/page", "", "tok", "http://start.test/page"},
        // Appended at the end, into the fragment of a page that routes by it.
        {"http://start.test/#/home", "13812345678", "tok",
         "http://start.test/#/home?token=tok&uid=u1&mobile=13812345678"},
        // A value cannot add items of its own.
        {"http://start.test/page", "1", "a&uid=evil#x", "http://start.test/page?token=a%26uid%3Devil%23x&uid=u1&mobile=1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The start page is pasted into the JSON as raw text, so a row's address must not contain
        // a quote or a backslash.
        startClient(QByteArray(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","startPageUrl":")") +
                    c.startPage + "\"}");
        // The user's data changes after the page was built, and makeStartPageUrl still has to use
        // it: the address is put together on each call.
        context()->getCurrentUser()->setMobile(c.mobile);
        context()->getCurrentUser()->setToken(c.token);
        // Opened after the user is set up, so the checks below look only at what building the
        // address logs.
        qortest::LogCapture log;
        EXPECT_EQ(page->makeStartPageUrl(), c.expected);
        for (const QString &line : log.messages()) {
            // With an empty token the searched text would shrink to "token=", which a line with
            // the value blanked out also contains.
            if (QLatin1String(c.token).size() > 0)
                EXPECT_FALSE(line.contains(QStringLiteral("token=") + c.token)) << line.toStdString();
            // A short number would match by chance: "1" already occurs in "uid=u1". Only the
            // eleven-digit number is therefore looked for, and the rows with "1" and with no
            // number skip this check.
            if (QLatin1String(c.mobile).size() > 4)
                EXPECT_FALSE(line.contains(c.mobile)) << line.toStdString();
        }
        stopClient();
        fresh();
    }
}

// Rows with and without a bridge address share one start page, so the result shows which of the
// two was chosen. An empty bridge setting counts as none.
TEST_F(SchedulePageTest, WebStartModeUsesTheBridgePageWhenThereIsOne)
{
    for (const char *bridge : {"http://bridge.test/b", ""}) {
        SCOPED_TRACE(bridge);
        startClient(QByteArray(R"({"appId":"app1","streamService":"rtc","startMode":"web",)"
                               R"("startPageUrl":"http://start.test/p","bridgePageUrl":")") +
                    bridge + "\"}");
        // Without a mobile number no user items are appended, so the result can be compared with
        // the bare configured address.
        context()->getCurrentUser()->setMobile(QString());
        // The test looks at the first character: an empty string starts with its terminator and so
        // selects the start page.
        EXPECT_EQ(page->makeStartPageUrl(), QString::fromLatin1(*bridge ? bridge : "http://start.test/p"));
        stopClient();
        fresh();
    }
}

// The runtime value "backupstartpage" holds the line in use, "1" for the backup and "0" for the
// main one. Until the timetable is loaded, refreshPage flips it and loads the other address;
// afterwards it leaves the value alone.
TEST_F(SchedulePageTest, BackupLineAtStartAndRefreshBeforeTheTimetableFlipsTheLine)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated",)"
                R"("startPageUrl":"http://main.test/","startPageUrlbackup":"http://backup.test/"})");
    // Set before the new page is built, because the line has to be known when its browser makes
    // the first load. The page startClient made is thrown away for the same reason.
    context()->setRuntimeValue("backupstartpage", "1");
    delete page.data();
    qortest::LogCapture log;
    page = new SchedulePage;
    // The shown page's browser starts, and loads, after the page's first paint.
    ASSERT_TRUE(qortest::waitUntil([&] { return !loadedAddresses(log).isEmpty(); }, 5000));
    EXPECT_TRUE(loadedAddresses(log).first().startsWith("http://backup.test/"));

    // Flipping and loading happen within the call, so the value and the last logged address can be
    // read straight away.
    page->refreshPage(); // the timetable never came: back to the main line
    EXPECT_EQ(context()->getRuntimeValue("backupstartpage"), "0");
    EXPECT_TRUE(loadedAddresses(log).last().startsWith("http://main.test/"));
    page->refreshPage();
    EXPECT_EQ(context()->getRuntimeValue("backupstartpage"), "1");
    EXPECT_TRUE(loadedAddresses(log).last().startsWith("http://backup.test/"));

    // This mark alone changes what the next refreshPage does; the configuration and the line stay
    // as they were.
    context()->getRunTimeState()->setTimetableLoaded();
    log.clear();
    page->refreshPage(); // now a plain reload of the page as it is, on the same line
    EXPECT_EQ(context()->getRuntimeValue("backupstartpage"), "1");
    EXPECT_TRUE(log.contains("SchedulePage:refreshPage,reload:http://backup.test/")) << log.text().toStdString();
    // A plain reload is not logged as a loaded address, so the proof is the page's own reload line
    // together with an empty list here.
    EXPECT_TRUE(loadedAddresses(log).isEmpty()) << log.text().toStdString();
}

// The browser start must not hang on the paint event alone, or a window that is covered from the
// beginning would stay without its page.
TEST_F(SchedulePageTest, PageThatIsNeverPaintedStillStartsItsBrowserAndLoads)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","startPageUrl":"http://s.test/"})");
    delete page.data();
    // The window system never asks the page to paint (an obscured or minimised window).
    struct NoPaint : QObject
    {
        // Returning true stops the event before it reaches its target. Only paints aimed at a
        // SchedulePage are dropped; its child widgets and other windows go on painting.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            return event->type() == QEvent::Paint && qobject_cast<SchedulePage *>(watched);
        }
    } noPaint;
    // Installed on the application before the page exists, so that not even its very first paint
    // slips through.
    qApp->installEventFilter(&noPaint);
    qortest::LogCapture log;
    page = new SchedulePage;
    ASSERT_TRUE(page->isVisible());
    int ran = 0;
    // Queued before the event loop runs again, so the work is already waiting when the browser
    // starts without a paint.
    page->runAfterFirstPaint([&] { ++ran; });
    ASSERT_TRUE(qortest::waitUntil([&] { return !loadedAddresses(log).isEmpty(); }, 5000));
    qApp->removeEventFilter(&noPaint);
    EXPECT_TRUE(loadedAddresses(log).first().startsWith("http://s.test/"));
    EXPECT_FALSE(log.contains("SchedulePage::paintEvent: first paint"));
    // The work that waited for a paint does not wait for one that never comes.
    EXPECT_TRUE(qortest::waitUntil([&] { return ran == 1; }, 5000));
}

// A reload asked for before there is a browser must neither get lost nor cause a second load next
// to the normal start.
TEST_F(SchedulePageTest, ReloadBeforeTheBrowserStartsStillLoadsTheStartAddress)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","startPageUrl":"http://s.test/"})");
    delete page.data();
    qortest::LogCapture log;
    page = new SchedulePage;
    ASSERT_TRUE(page->isVisible());
    ASSERT_TRUE(loadedAddresses(log).isEmpty()); // the browser waits for the first paint
    page->reload();
    ASSERT_TRUE(qortest::waitUntil([&] { return !loadedAddresses(log).isEmpty(); }, 5000)) << log.text().toStdString();
    // The exact list shows a single load. Logged addresses leave out the query, so the user's
    // items on the start address do not disturb the comparison.
    EXPECT_EQ(loadedAddresses(log), QStringList{"http://s.test/"});
}

// The order is proved by a snapshot: the queued work copies the log at the moment it runs, and the
// paint line and the browser's setup line must already be in that copy.
TEST_F(SchedulePageTest, WorkAfterTheFirstPaintRunsOnceAfterThePaintAndTheBrowserStart)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","startPageUrl":"http://s.test/"})");
    delete page.data();
    qortest::LogCapture log;
    page = new SchedulePage;
    ASSERT_TRUE(page->isVisible());
    QString seenWhenRun;
    page->runAfterFirstPaint([&] { seenWhenRun = log.text(); });
    // Still empty right after queueing, so the work was put off and not run inside the call.
    EXPECT_TRUE(seenWhenRun.isEmpty());
    ASSERT_TRUE(qortest::waitUntil([&] { return !seenWhenRun.isEmpty(); }, 5000));
    EXPECT_TRUE(seenWhenRun.contains("SchedulePage::paintEvent: first paint"));
    EXPECT_TRUE(seenWhenRun.contains("CefWebView::setup"));
    // Once the page has painted, work runs at once.
    int ran = 0;
    // Checked with no event loop turn in between: the call itself must have run the work.
    page->runAfterFirstPaint([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

// Two things hang on the start page being loaded and not merely painted: the view of the script
// channel and the work given to runAfterStartPage. Work given to runAfterFirstPaint, by contrast,
// does not wait for the load to finish.
TEST_F(SchedulePageTest, ControlPageViewAndLaterStartWorkWaitForTheStartPage)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","startPageUrl":"http://s.test/"})");
    delete page.data();
    MsgChannelByJs *channel = MsgChannelManager::instance()->getJsChannel();
    // The channel belongs to a shared manager and can outlast a page, so this makes sure no
    // earlier view is left to satisfy the checks below.
    ASSERT_FALSE(channel->hasView());
    qortest::LogCapture log;
    page = new SchedulePage;
    ASSERT_TRUE(page->isVisible());
    int ran = 0;
    page->runAfterStartPage([&] { ++ran; });
    // Painted, its browser started and loading: QtWebKit and the queued work still wait.
    ASSERT_TRUE(qortest::waitUntil([&] { return !loadedAddresses(log).isEmpty(); }, 5000));
    EXPECT_TRUE(log.contains("SchedulePage::paintEvent: first paint"));
    EXPECT_FALSE(channel->hasView());
    EXPECT_EQ(ran, 0);

    emit page->webAdapter()->signal_loadFinished();
    // The test raises the adapter's signal itself and looks at the effects at once, so the cover,
    // the view and the queued work must be handled directly in response to it.
    EXPECT_TRUE(page->cover()->isHidden());
    EXPECT_TRUE(channel->hasView());
    EXPECT_EQ(ran, 1);
    // Once the start page is there, work runs at once, and only once.
    page->runAfterStartPage([&] { ++ran; });
    emit page->webAdapter()->signal_loadFinished();
    EXPECT_EQ(ran, 2);
}

// Goes through the three ways a load can end, each followed by a new reload that has to bring the
// cover back.
TEST_F(SchedulePageTest, CoverHidesWhenThePageFinishesFailsOrAfterTenSeconds)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","startPageUrl":"http://s.test/"})");
    ASSERT_TRUE(page->isLoading());
    // isHidden looks at the cover's own flag, so the answer does not depend on whether the page
    // around it is on screen.
    EXPECT_FALSE(page->cover()->isHidden());
    emit page->webAdapter()->signal_loadFinished();
    EXPECT_FALSE(page->isLoading());
    EXPECT_TRUE(page->cover()->isHidden());
    // Later loads show the animation over the page, not the start background.
    EXPECT_EQ(page->cover()->styleSheet(), "background-color:transparent;");

    page->reload();
    ASSERT_TRUE(page->isLoading());
    emit page->webAdapter()->signal_loadFailed();
    EXPECT_TRUE(page->cover()->isHidden());

    page->reload(); // neither finished nor failed: the cover goes after ten seconds
    ASSERT_FALSE(page->cover()->isHidden());
    // The limit of fifteen seconds leaves five seconds of slack beyond the ten the cover is meant
    // to stay.
    EXPECT_TRUE(qortest::waitUntil([&] { return page->cover()->isHidden(); }, 15000));
    EXPECT_FALSE(page->isLoading());
}

// The mode and the presence of a class decide together: "isolated" shows the page without a class
// but goes straight to the classroom with one. The log line tells apart the two routes that both
// end in the main window.
TEST_F(SchedulePageTest, StartModeDecidesWhetherThePageOrTheMainWindowShowsFirst)
{
    struct Case {
        const char *mode; // nullptr: no setting
        bool withClass;
        bool pageShown;
        const char *line;
    } cases[] = {
        {nullptr, false, false, "init:direct start native classroom"},
        {"testisolated", true, false, "init:direct start native classroom"},
        {"isolated", false, true, "init:start SchedulePage by click"},
        {"web", false, true, "init:start SchedulePage by click"},
        {"isolated", true, false, "init:direct start from web and join classroom"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode ? c.mode : "(none)") << " class " << c.withClass);
        QJsonObject settings{{"appId", "app1"}, {"streamService", "rtc"}};
        // A null mode leaves the key out altogether, so the row tests a missing setting and not an
        // empty one.
        if (c.mode)
            settings.insert("startMode", c.mode);
        startClient(contexttest::jsonText(settings).toUtf8());
        // The class must be entered before the decision below, since it is one of the things that
        // decide.
        if (c.withClass)
            enterClass(classJson());
        qortest::LogCapture log;
        page->judgeIsDirectStartFromWeb();
        EXPECT_TRUE(log.contains(c.line)) << log.text().toStdString();
        EXPECT_EQ(page->isVisible(), c.pageShown);
        // Exactly one of the two windows may show, so the main window's expectation is the page's
        // turned round.
        EXPECT_EQ(window()->isVisible(), !c.pageShown);
        stopClient();
        fresh();
    }
}

// The page is built again after the class is entered, so that it finds both the user and the class
// when it starts and never shows itself.
TEST_F(SchedulePageTest, WebStartWithUserAndClassJoinsDirectlyOnce)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"web"})");
    enterClass(classJson());
    delete page.data();
    page = new SchedulePage;
    // The spy can only be attached once the page is built, so the one signal it counts must come
    // later, from the event loop and not from the constructor.
    QSignalSpy direct(page.data(), &SchedulePage::signal_directCallFromWeb);
    EXPECT_FALSE(page->isVisible());
    // The classroom page does not exist at first, so each poll checks the pointer before asking
    // whether it is ready.
    ASSERT_TRUE(qortest::waitUntil([&] { return window()->classRoomPage() && window()->classRoomPage()->isReady(); },
                                   10000));
    EXPECT_EQ(direct.count(), 1);
    EXPECT_TRUE(context()->isDirectJoinFromWeb());
}

// The limits are inclusive and both have to hold: 1080 by 640 passes, while 1079 by 900 fails on
// width alone and 1920 by 639 on height alone.
TEST_F(SchedulePageTest, ShownOnAScreenBelow1080By640ThePageTellsAndEndsTheClient)
{
    struct Case {
        QSize screen;
        bool exits;
    } cases[] = {
        {{1080, 640}, false},
        {{1079, 900}, true},
        {{1920, 639}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        startClient();
        ASSERT_TRUE(page->isVisible());
        // The client starts on the normal screen and only then gets the small one, so the hide and
        // show below are what bring about the size check being tested.
        ScreenLayout::setOverride(ScreenLayout{{QRect(QPoint(0, 0), c.screen)}, 0});
        // Emptied so that the exact comparison further down sees only the tip shown in this round.
        answerer->texts.clear();
        qortest::LogCapture log;
        page->hide();
        page->show();
        EXPECT_EQ(log.contains("MainWindow::displayResolutionNotMatch:exitApp"), c.exits);
        if (c.exits) {
            expectExitAfterTheScreenTip(log);
            EXPECT_EQ(answerer->texts, QStringList{UISettings::instance()->getString("displayResolutionNotMatch")});
        }
        stopClient();
        fresh();
    }
}

// With the scheme the two buttons are not created at all, so callers must expect null from their
// accessors and not a hidden button.
TEST_F(SchedulePageTest, HeaderBarOffersMaximiseOnlyWithoutTheCustomScheme)
{
    for (const bool scheme : {false, true}) {
        SCOPED_TRACE(scheme);
        // Set before the client starts, because the bar gets its buttons when the page is built.
        hasCustomScheme = scheme;
        startClient();
        DragHeaderBar *bar = page->headerBar();
        EXPECT_EQ(bar->maximizeButton() != nullptr, !scheme);
        EXPECT_EQ(bar->restoreButton() != nullptr, !scheme);
        EXPECT_EQ(bar->height(), 28);
        EXPECT_EQ(bar->closeButton()->toolTip(), "Close");
        stopClient();
        fresh();
    }
    hasCustomScheme = false;
}

namespace {

// A mouse event of that type on the bar at a global point; a move carries the held left button.
void barMouse(QWidget *bar, QEvent::Type type, const QPoint &global)
{
    // Qt separates the button that caused an event from the buttons held while it happens. A move
    // is caused by none, and at a release the button is no longer held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The local position is worked out anew for each event, so it stays right when an earlier move
    // has already shifted the bar under the pointer.
    QMouseEvent event(type, bar->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    // sendEvent delivers at once and does not take the event over, so it may live on the stack and
    // callers can read the result as soon as this returns.
    QCoreApplication::sendEvent(bar, &event);
}

// A press on the bar, a move by the offset and the release; where the page went.
QPoint dragBar(QWidget *bar, QWidget *page, const QPoint &offset, QEvent::Type press = QEvent::MouseButtonPress)
{
    // Taken once, in global coordinates: the move and the release are measured from the same point
    // even though the bar travels with the page.
    const QPoint grab = bar->mapToGlobal(QPoint(40, 10));
    // The type of the first event can be chosen, so a double click can be followed by the very
    // same move and release as a press.
    barMouse(bar, press, grab);
    barMouse(bar, QEvent::MouseMove, grab + offset);
    barMouse(bar, QEvent::MouseButtonRelease, grab + offset);
    return page->pos();
}

} // namespace

// Covers the conditions a drag depends on: an ordinary press moves the page, a double click does
// not, and neither does a press while the bar is maximised. Restoring has to make dragging work
// again.
TEST_F(SchedulePageTest, HeaderBarDragsThePageOnlyFromAPressAndNotWhileMaximised)
{
    startClient();
    DragHeaderBar *bar = page->headerBar();
    ASSERT_NE(bar->maximizeButton(), nullptr);
    page->showNormal();
    page->move(100, 100);
    // Read back rather than assumed, so the first check holds wherever the window really ended up.
    const QPoint start = page->pos();
    EXPECT_EQ(dragBar(bar, page, {30, 20}), start + QPoint(30, 20));

    // A held double click is no press: the page stays where it is.
    const QPoint before = page->pos();
    // Qt reports a double click as press, release, double click, release. This first pair
    // completes the sequence, and its release must also leave no drag behind.
    barMouse(bar, QEvent::MouseButtonPress, bar->mapToGlobal(QPoint(40, 10)));
    barMouse(bar, QEvent::MouseButtonRelease, bar->mapToGlobal(QPoint(40, 10)));
    EXPECT_EQ(dragBar(bar, page, {50, 40}, QEvent::MouseButtonDblClick), before);

    // Maximised by its button: the restore button replaces it and the bar does not drag.
    bar->maximizeButton()->click();
    ASSERT_TRUE(bar->isMaximized());
    EXPECT_TRUE(bar->maximizeButton()->isHidden());
    EXPECT_FALSE(bar->restoreButton()->isHidden());
    // The reference is taken after maximising, since that may itself have moved the page.
    const QPoint maximised = page->pos();
    EXPECT_EQ(dragBar(bar, page, {30, 20}), maximised);

    bar->restoreButton()->click();
    ASSERT_FALSE(bar->isMaximized());
    EXPECT_FALSE(bar->maximizeButton()->isHidden());
    EXPECT_TRUE(bar->restoreButton()->isHidden());
    // Placed afresh so the result is a fixed point: 100 - 20 = 80 and 100 + 10 = 110. The negative
    // offset also covers dragging to the left.
    page->move(100, 100);
    EXPECT_EQ(dragBar(bar, page, {-20, 10}), QPoint(80, 110));
}

TEST_F(SchedulePageTest, HeaderBarWithTheCustomSchemeKeepsMinimiseAndCloseInItsRow)
{
    hasCustomScheme = true;
    startClient();
    DragHeaderBar *bar = page->headerBar();
    // The page is built by now and the bar keeps the buttons it was given, so the flag can already
    // be put back for whatever runs next.
    hasCustomScheme = false;
    ASSERT_EQ(bar->maximizeButton(), nullptr);
    // The row, left to right: refresh, minimise and close only.
    QList<QToolButton *> row = bar->findChildren<QToolButton *>();
    // findChildren returns the buttons in the order of the object tree, which need not be their
    // order on screen, so they are sorted by position.
    std::sort(row.begin(), row.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    QStringList names;
    for (QToolButton *button : row)
        names.append(button->objectName());
    EXPECT_EQ(names, QStringList({"refreshButton-black", "minimizeButton-black", "closeButton-black"}));
    // NoFocus keeps a click or the Tab key from moving the keyboard focus onto the bar's buttons.
    for (QToolButton *button : row)
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    // With no maximise the bar never counts as maximised and always drags.
    page->showNormal();
    page->move(100, 100);
    EXPECT_EQ(dragBar(bar, page, {30, 20}), QPoint(130, 120));
    bar->minimizeButton()->click();
    EXPECT_TRUE(page->isMinimized());
}

// Only http and https addresses with a host are loaded. For the exact language "en", "lang=en&" is
// added: directly after a closing "?" or "&", otherwise after an added "&" if there is a query, or
// an added "?" if there is none. So "a?x=1" becomes "a?x=1&lang=en&" and "a" becomes "a?lang=en&".
// "EN" and "ch" leave the address as it is.
TEST_F(SchedulePageTest, GenericWebWindowsOpenWebAddressesAndAreForgottenWhenClosed)
{
    startClient();
    struct Case {
        QString url;
        const char *language;
        QString loaded; // empty: nothing loaded
    } cases[] = {
        {"https://web.test/a?x=1", "ch", "https://web.test/a?x=1"},
        {"https://web.test/a?x=1", "EN", "https://web.test/a?x=1"},
        {"https://web.test/a?x=1&", "en", "https://web.test/a?x=1&lang=en&"},
        {"https://web.test/a?", "en", "https://web.test/a?lang=en&"},
        {"https://web.test/a?x=1", "en", "https://web.test/a?x=1&lang=en&"},
        {"http://web.test/a", "en", "http://web.test/a?lang=en&"},
        {"file:///etc/passwd", "ch", ""},
        {"javascript:alert(1)", "ch", ""},
        {"http:///nohost", "ch", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString() + " " + c.language);
        // Set before the window is asked for, as the address is completed while it is being
        // opened.
        context()->setLanguage(c.language);
        qortest::LogCapture log;
        // A window is opened even when its address is refused. The windows stay open from row to
        // row, so the newest is the last in the list.
        page->slot_showCefView(encodedRequest(c.url, "Title"));
        ASSERT_FALSE(page->cefViews().isEmpty());
        auto *view = qobject_cast<ShowCefView *>(page->cefViews().last());
        ASSERT_NE(view, nullptr);
        // The window's own line names the address in full; the view's, without the query.
        const QStringList loads = loadedAddresses(log);
        if (c.loaded.isEmpty()) {
            EXPECT_TRUE(log.contains("ShowCefView::openUrl: not a web address, not loaded:"));
            EXPECT_TRUE(loads.isEmpty()) << loads.join(' ').toStdString();
        } else {
            EXPECT_TRUE(log.contains("ShowCefView::openUrl " + c.loaded)) << log.text().toStdString();
            EXPECT_EQ(loads, QStringList{c.loaded.section('?', 0, 0)});
        }
    }
    // The guarded pointer turns null when the window is destroyed, which may happen only some time
    // after CloseWindow returns.
    QPointer<QWidget> first = page->cefViews().first();
    const int open = page->cefViews().size();
    qobject_cast<ShowCefView *>(first.data())->CloseWindow();
    ASSERT_TRUE(qortest::waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(page->cefViews().size(), open - 1);
    // Collected before the page goes, because its list cannot be asked afterwards.
    QList<QPointer<QWidget>> rest;
    for (QWidget *w : page->cefViews())
        rest.append(w);
    delete page.data(); // takes the remaining windows along
    EXPECT_TRUE(qortest::waitUntil([&] {
        return std::all_of(rest.begin(), rest.end(), [](const QPointer<QWidget> &w) { return w.isNull(); });
    }));
}

// The client's name is the last resort, used when neither the request nor a page supplies a title.
TEST_F(SchedulePageTest, WebWindowWithoutTitleOrPageShowsTheClientsName)
{
    startClient();
    // A file address is not loaded, so no page can put a title of its own in the bar.
    page->slot_showCefView(encodedRequest("file:///nothing", QString()));
    auto *view = qobject_cast<ShowCefView *>(page->cefViews().last());
    EXPECT_EQ(view->titleBar()->titleLabel()->text(), "Kivra");
}

// QJsonValue::toString gives an empty string for a number, so a title such as 2024 would vanish if
// the request were read that way.
TEST_F(SchedulePageTest, WebWindowReadsTheRequestsTitleAsTextWhateverItsJsonType)
{
    startClient();
    const struct {
        QJsonValue title;
        QString shown;
    } cases[] = {
        {QStringLiteral("Homework"), "Homework"},
        {2024, "2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Built by hand because encodedRequest takes the title as a QString and could not send a
        // number.
        const QJsonObject request{{"url", "file:///nothing"}, {"title", c.title}};
        page->slot_showCefView(QString::fromLatin1(QUrl::toPercentEncoding(contexttest::jsonText(request))));
        auto *view = qobject_cast<ShowCefView *>(page->cefViews().last());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->title(), c.shown);
        EXPECT_EQ(view->titleBar()->titleLabel()->text(), c.shown);
    }
}

// Follows one workbench through its life: a second request raises or restores it but keeps its
// address, an empty address closes it, and the next request starts anew.
TEST_F(SchedulePageTest, WorkbenchRaisesRestoresKeepsItsAddressAndOpensAnewAfterClose)
{
    startClient();
    qortest::LogCapture log;
    page->slot_showKivraWorkbench("https://bench.test/1");
    // existing() only looks and gives null when no workbench is open, so it shows whether the slot
    // really created one.
    KivraWorkbench *bench = KivraWorkbench::existing();
    ASSERT_NE(bench, nullptr);
    EXPECT_TRUE(bench->isVisible());
    EXPECT_EQ(loadedAddresses(log), QStringList{"https://bench.test/1"});

    page->slot_showKivraWorkbench("https://bench.test/2"); // visible: raised, address kept
    EXPECT_EQ(bench->address(), "https://bench.test/1");
    // The count is still 1, so the second address was not loaded on top of the first.
    EXPECT_EQ(loadedAddresses(log).size(), 1);

    bench->showMinimized();
    ASSERT_TRUE(qortest::waitUntil([&] { return bench->isMinimized(); }));
    page->slot_showKivraWorkbench("https://bench.test/2"); // minimised: restored, not reloaded
    EXPECT_FALSE(bench->isMinimized());
    EXPECT_EQ(loadedAddresses(log).size(), 1);

    page->slot_getKivraWorkbenchIsOpen();
    // Gives queued work a chance to run before the log is searched for the script call that
    // carries the answer to the page.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.contains("CefClientWebAdapter::setKivraWorkbenchIsOpen window.notifyKivraWorkbenchIsOpen(true);"));
    // Cleared so that the exact list at the end holds only what the new window loads.
    log.clear();

    // From here on the plain pointer must not be used, as closing destroys the window; the guarded
    // one tells when that has happened.
    QPointer<KivraWorkbench> closed = bench;
    page->slot_showKivraWorkbench(QString()); // empty: close
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.isNull(); }));
    EXPECT_EQ(KivraWorkbench::existing(), nullptr);
    page->slot_showKivraWorkbench("https://bench.test/1"); // the same address opens in a new window
    ASSERT_NE(KivraWorkbench::existing(), nullptr);
    EXPECT_EQ(loadedAddresses(log), QStringList{"https://bench.test/1"});
    KivraWorkbench::existing()->close();
}

// Only the token's value is removed: the log keeps "token=&from=pc", so a reader can still see
// that a token was sent and which other items came along.
TEST_F(SchedulePageTest, WorkbenchRequestIsLoggedWithoutTheTokenItsAddressCarries)
{
    startClient();
    qortest::LogCapture log;
    page->slot_showKivraWorkbench("https://bench.test/1?token=s3cret&from=pc");
    const QStringList lines = log.messages().filter("SchedulePage::slot_showKivraWorkbench");
    // Exactly one line, so checking the first one below covers the whole of what the slot logs.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines.first().contains("s3cret")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains("https://bench.test/1?token=&from=pc")) << lines.first().toStdString();
    // Nor do the workbench's own lines.
    const QStringList bench = log.messages().filter("KivraWorkbench::");
    // Makes sure there are lines to look at, as the loop below would pass on an empty list.
    ASSERT_GE(bench.size(), 2);
    for (const QString &line : bench)
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
    ASSERT_NE(KivraWorkbench::existing(), nullptr);
    KivraWorkbench::existing()->close();
}

// The address carries a line break. In the log it must appear as a backslash and an "n", so that
// one request stays one entry and its tail cannot look like another.
TEST_F(SchedulePageTest, AddressesThePageAsksForAreLoggedWithoutTheirTokenOnOneLine)
{
    startClient();
    const QString address = "https://web.test/a?token=s3cret&x=1\nforged line";
    // Holding each request as a function lets both ways of asking go through the same checks,
    // although they take the address in different forms.
    struct Case {
        const char *line;
        std::function<void()> ask;
    } cases[] = {
        {"SchedulePage::slot_showKivraWorkbench", [&] { page->slot_showKivraWorkbench(address); }},
        // The generic window's request comes percent-encoded, its address inside.
        {"SchedulePage::slot_showCefView", [&] { page->slot_showCefView(encodedRequest(address, "Title")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        qortest::LogCapture log;
        c.ask();
        const QStringList lines = log.messages().filter(c.line);
        ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
        EXPECT_FALSE(lines.first().contains("s3cret")) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains("https://web.test/a?token=&x=1\\nforged line")) << lines.first().toStdString();
        // Nor does any window the request opens log it.
        for (const QString &line : log.messages())
            EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
    }
    // Closed if still open, so that the next test starts without a workbench.
    if (KivraWorkbench::existing())
        KivraWorkbench::existing()->close();
}

// The bar's mark, its maximise button and the window's edge resizer have to change together in
// both directions; if one lagged behind, a maximised window could still be resized by its edges or
// a restored one could not.
TEST_F(SchedulePageTest, WorkbenchTitleBarMaximiseStopsEdgeResizingAndRestoreBringsItBack)
{
    startClient();
    KivraWorkbench *bench = KivraWorkbench::instance();
    bench->showView("https://bench.test/");
    WebWindowDragBar *bar = bench->titleBar();
    bar->maximizeButton()->click();
    EXPECT_TRUE(bar->maximizeButton()->isHidden());
    EXPECT_FALSE(bar->resetButton()->isHidden());
    EXPECT_FALSE(bench->edgeResizer()->isResizeEnabled());
    EXPECT_TRUE(bar->isMaximizedMark());
    bar->resetButton()->click();
    EXPECT_FALSE(bar->maximizeButton()->isHidden());
    EXPECT_TRUE(bench->edgeResizer()->isResizeEnabled());
    EXPECT_FALSE(bar->isMaximizedMark());
    bench->close();
}

// The page's size becomes both minimum and maximum, so the window is fixed at it. The minimum has
// to come down as well, since these windows start with 1080 by 650 and would otherwise not shrink
// to 400 by 300.
TEST_F(SchedulePageTest, WebWindowsTakeThePagesSizeBelowTheirMinimumAndCentreOnAParent)
{
    startClient();
    QWidget owner;
    owner.setGeometry(0, 0, 800, 600);
    owner.show();
    auto *alone = new ShowCefView(nullptr);
    auto *owned = new ShowCefView(&owner);
    KivraWorkbench *bench = KivraWorkbench::instance();
    struct Case {
        CefWebWindow *window;
        bool centred;
    } cases[] = {{alone, false}, {owned, true}, {bench, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window->metaObject()->className() + std::string(c.centred ? " with a parent" : ""));
        c.window->show();
        // The page's request comes queued from its bridge.
        emit c.window->webAdapter()->signal_resizeWindow(400, 300);
        // Waits because the request is handled in the event loop and not inside the signal.
        ASSERT_TRUE(qortest::waitUntil([&] { return c.window->size() == QSize(400, 300); }));
        EXPECT_EQ(c.window->minimumSize(), QSize(400, 300));
        EXPECT_EQ(c.window->maximumSize(), QSize(400, 300));
        // Centring leaves half the difference on each side: (800 - 400) / 2 = 200 and (600 - 300)
        // / 2 = 150. The window's position is in screen coordinates, so the point is mapped from
        // the owner.
        if (c.centred)
            EXPECT_EQ(c.window->pos(), owner.mapToGlobal(QPoint(200, 150)));
    }
    // One window has no parent to destroy it. The other is deleted before its owner goes out of
    // scope, which takes it off the owner's list of children, so it is not destroyed twice.
    delete alone;
    delete owned;
    bench->close();
}

// One side of zero or less is enough for a refusal, and a refused request must change neither the
// size nor the minimum.
TEST_F(SchedulePageTest, WebWindowsRefuseAPageRequestForAnEmptySize)
{
    startClient();
    auto *window = new ShowCefView(nullptr);
    KivraWorkbench *bench = KivraWorkbench::instance();
    const QSize requests[] = {{0, 600}, {800, 0}, {-5, 400}, {0, 0}};
    // Both windows are driven through their common base class, so the same rule is checked for
    // each of them.
    for (CefWebWindow *w : {static_cast<CefWebWindow *>(window), static_cast<CefWebWindow *>(bench)}) {
        w->show();
        const QSize before = w->size();
        for (const QSize &request : requests) {
            SCOPED_TRACE(w->metaObject()->className() + std::string(" ") + std::to_string(request.width()) + "x"
                         + std::to_string(request.height()));
            qortest::LogCapture log;
            w->resizeWindow(request.width(), request.height());
            // className() gives the real class of the object, so the line must name the derived
            // window and not the shared base.
            EXPECT_TRUE(log.contains(w->metaObject()->className() + QStringLiteral("::resizeWindow: refused")));
            EXPECT_EQ(w->size(), before);
            EXPECT_EQ(w->minimumSize(), QSize(1080, 650));
        }
        // A size after the refused ones is still taken.
        w->resizeWindow(800, 600);
        // 800 by 600 lies below the untouched minimum of 1080 by 650, so taking it shows that
        // refusals do not block later requests.
        EXPECT_EQ(w->size(), QSize(800, 600));
    }
    delete window;
    bench->close();
}

// The two windows have the same kind of title bar pointer but differ in logging, so the table says
// for each whether a press leaves a line.
TEST_F(SchedulePageTest, WebWindowTitleBarPressKeepsTheCursorAndOnlyTheGenericBarLogsIt)
{
    startClient();
    page->slot_showCefView(encodedRequest("https://web.test/", "Title"));
    auto *view = qobject_cast<ShowCefView *>(page->cefViews().last());
    KivraWorkbench *bench = KivraWorkbench::instance();
    bench->showView("https://bench.test/");
    struct Case {
        QWidget *window;
        WebWindowDragBar *bar;
        bool logs;
    } cases[] = {{view, view->titleBar(), true}, {bench, bench->titleBar(), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window->metaObject()->className());
        qortest::LogCapture log;
        const QPoint grab = c.bar->mapToGlobal(QPoint(40, 10));
        barMouse(c.bar, QEvent::MouseButtonPress, grab);
        EXPECT_NE(c.bar->cursor().shape(), Qt::DragMoveCursor);
        EXPECT_EQ(log.contains("ShowCefViewDragBar::mousePressEvent"), c.logs);
        // Ends the press, so the bar is not left believing that the button is still held.
        barMouse(c.bar, QEvent::MouseButtonRelease, grab);
    }
    bench->close();
}

// Compares pictures: a second button that draws nothing but the pressed image has to look exactly
// like the close button while it is held down.
TEST_F(SchedulePageTest, WebWindowTitleBarButtonShowsItsPressedImageWhilePressedUnderThePointer)
{
    startClient();
    page->slot_showCefView(encodedRequest("https://web.test/", "Title"));
    WebWindowDragBar *bar = qobject_cast<ShowCefView *>(page->cefViews().last())->titleBar();
    QToolButton *close = bar->closeButton();
    // The same button face drawn from the pressed image alone.
    QToolButton pressedFace(bar);
    // The grabbed images can only be equal if both buttons have the same size.
    pressedFace.setFixedSize(close->size());
    pressedFace.setStyleSheet("QToolButton{border-image:url(:/icon/images/kivraWorkbench/icon_close_press.png);"
                              "background:transparent;border:none;}");
    // Qt reads the hover state from this attribute when drawing, so the button is hovered and
    // pressed at once, as under a real pointer. The pressed look must win over the hover look.
    close->setAttribute(Qt::WA_UnderMouse);
    // setDown changes only the look and emits no click, so the window stays open.
    close->setDown(true);
    EXPECT_EQ(close->grab().toImage(), pressedFace.grab().toImage());
    close->setDown(false);
    // The counter-check: once released the button must look different, which shows that the
    // comparison can tell the two faces apart.
    EXPECT_NE(close->grab().toImage(), pressedFace.grab().toImage());
}

// The signal sets a flag in the shared manager, and slot_showDeviceTestViewLogin turns the test
// away while that flag is set. It is cleared before and after, because the manager outlives this
// test.
TEST_F(SchedulePageTest, AClassAskedForOnThePageKeepsThePagesOwnDeviceTestAway)
{
    startClient();
    DeviceTestManager *tests = DeviceTestManager::instance();
    tests->setEnterRoomClicked(false);
    emit page->webAdapter()->signal_enterRoomAsked();
    EXPECT_TRUE(tests->isEnterRoomClicked());
    tests->setEnterRoomClicked(false);
}

TEST_F(SchedulePageTest, DeviceTestRequestsNeedASignedInUser)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})");
    context()->setConfigValue("streamService", "trtc");
    StreamContextManager::instance()->setEngineInitializer("trtc", &RtcStreamContext::initialize);
    // The test runs modal: it is closed from inside once it shows with its page.
    QString shownPage;
    // The slot does not return until the view is closed. The timer keeps firing in the event loop
    // the modal view runs, which is what ends the call.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        DeviceTestView *view = DeviceTestView::existing();
        // The view may not exist yet, or exist without showing, when the timer fires; such a tick
        // does nothing and the next one tries again.
        if (view && view->isVisible()) {
            // Read before closing, since the view may no longer be there afterwards.
            shownPage = view->pageAddress();
            view->CloseWindow();
        }
    });
    closer.start(5);
    page->slot_showDeviceTestView("http://device.test/");
    EXPECT_TRUE(shownPage.startsWith("http://device.test/")) << shownPage.toStdString();
    // An empty user stands for nobody being signed in, and the same request is then turned down
    // with a log line.
    context()->setCurrentUser(QString());
    qortest::LogCapture log;
    // Cleared so that the address from the first request cannot pass for a view shown by the
    // second.
    shownPage.clear();
    page->slot_showDeviceTestView("http://device.test/");
    EXPECT_TRUE(shownPage.isEmpty());
    EXPECT_TRUE(log.contains("user unlogin"));
}

// The bridge is loaded once for the launch and does not become the page's start address, so a
// later return to the start page is unaffected. Without a bridge nothing is loaded, but the signal
// goes out all the same.
TEST_F(SchedulePageTest, LaunchWithAClassLoadsTheBridgeWithTheUserButKeepsTheStartAddress)
{
    for (const char *bridge : {"http://bridge.test/b", ""}) {
        SCOPED_TRACE(bridge);
        // Opened before the client starts, because the start page's own load is waited for below
        // and could otherwise be missed.
        qortest::LogCapture log;
        startClient(QByteArray(R"({"appId":"app1","streamService":"rtc","startMode":"isolated",)"
                               R"("startPageUrl":"http://start.test/p","bridgePageUrl":")") +
                    bridge + "\"}");
        const QString startAddress = page->currentStartUrl();
        ASSERT_TRUE(startAddress.startsWith("http://start.test/p?token="));
        // The start page's own load first, so that what follows is the launch's.
        ASSERT_TRUE(qortest::waitUntil([&] { return !loadedAddresses(log).isEmpty(); }, 5000));
        log.clear();
        QSignalSpy direct(page.data(), &SchedulePage::signal_directCallFromWeb);
        page->macDirectCallFromWeb();
        EXPECT_EQ(direct.count(), 1);
        EXPECT_EQ(page->currentStartUrl(), startAddress);
        if (*bridge) {
            EXPECT_EQ(loadedAddresses(log), QStringList{bridge});
            // This line shows the address with its query, unlike the list of loads, but the mobile
            // number keeps only its first three and last four digits.
            EXPECT_TRUE(log.contains("SchedulePage:macDirectCallFromWeb:start with user login,url:"
                                     "http://bridge.test/b?token=&uid=u1&mobile=138****5678"))
                << log.text().toStdString();
        } else {
            EXPECT_TRUE(loadedAddresses(log).isEmpty()) << log.text().toStdString();
        }
        stopClient();
        fresh();
    }
}

// The order of the checks matters. The scheme refuses silently before anything else, then comes an
// entered class, then a class asked for, then the first-show setting. The second row meets both
// class conditions and expects only the line for the entered one.
TEST_F(SchedulePageTest, DeviceTestAfterLoginOnlyWhenDueAndNoClassWasAskedForOrEntered)
{
    struct Case {
        bool scheme;
        bool entered;
        bool clicked;
        bool firstShow;
        bool asks;
        const char *line; // nullptr: none of the refusals
    } cases[] = {
        {true, false, false, true, false, nullptr},
        {false, true, true, true, false, " has be entered class, drop showDeviceTestView"},
        {false, false, true, true, false, " has clickenterroom, drop showDeviceTestView"},
        {false, false, false, true, true, nullptr},
        {false, false, false, false, false, "not showDeviceTestView"},
    };
    startClient();
    // Only the request is looked at here: the view itself would run modal.
    QObject::disconnect(page.data(), &SchedulePage::signal_showDeviceTestView, page.data(),
                        &SchedulePage::slot_showDeviceTestView);
    DeviceTestManager *tests = DeviceTestManager::instance();
    const QStringList refusals = {" has be entered class, drop showDeviceTestView",
                                  " has clickenterroom, drop showDeviceTestView", "not showDeviceTestView"};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.scheme << c.entered << c.clicked << c.firstShow);
        // The first-show setting comes from a file, so each row writes its own and has the manager
        // read it again through initData.
        ASSERT_TRUE(qortest::writeFile(DeviceTestManager::settingsPath(),
                                       c.firstShow ? "[config]\nfirstshow=true\n" : "[config]\nfirstshow=false\n"));
        tests->initData();
        // Changed while the client is running: the slot looks at the flag when it is called, so no
        // new client is needed for each row.
        hasCustomScheme = c.scheme;
        context()->setEnteredClassRoom(c.entered);
        tests->setEnterRoomClicked(c.clicked);
        QSignalSpy asked(page.data(), &SchedulePage::signal_showDeviceTestView);
        qortest::LogCapture log;
        page->slot_showDeviceTestViewLogin();
        EXPECT_EQ(asked.count(), c.asks ? 1 : 0);
        if (c.asks)
            EXPECT_EQ(asked.first().first().toString(), QString());
        // Checks each refusal both ways, so a row fails on a missing line and on a wrong extra
        // one. A null line means that none may appear, and testing it first keeps it from being
        // compared as text.
        for (const QString &refusal : refusals)
            EXPECT_EQ(log.contains(refusal), c.line && refusal == QLatin1String(c.line)) << refusal.toStdString();
    }
    // Puts back the flags the last row or an earlier one may have left set, since they are shared
    // beyond this page.
    hasCustomScheme = false;
    context()->setEnteredClassRoom(false);
    tests->setEnterRoomClicked(false);
}

// The strip is placed in screen coordinates, so it does not move with the page by itself: moving,
// resizing, hiding and showing the page each have to be passed on to it.
TEST_F(SchedulePageTest, HeaderStripFollowsThePageAndAPressOnItsBarBothDragsAndClicksThePage)
{
    startClient();
    QWidget *strip = page->headerContainer();
    page->showNormal();
    page->move(100, 100);
    page->resize(1200, 700);
    EXPECT_TRUE(strip->isVisible());
    // The strip starts at the page's top left corner, takes its full width of 1200 and is 28 high.
    EXPECT_EQ(strip->geometry(), QRect(page->mapToGlobal(QPoint(0, 0)), QSize(1200, 28)));
    EXPECT_EQ(page->headerBar()->width(), 1200);

    page->hide();
    EXPECT_FALSE(strip->isVisible());
    page->show();
    EXPECT_TRUE(strip->isVisible());

    qortest::LogCapture log;
    const QPoint start = page->pos();
    EXPECT_EQ(dragBar(page->headerBar(), page, {30, 20}), start + QPoint(30, 20));
    // The press point within the bar, 40 and 10, is handed on as a click position. It fits the
    // page too, because the strip lies exactly on the page's origin.
    EXPECT_TRUE(log.contains("SchedulePage::setClickPos 40 10")) << log.text().toStdString();
    // After the drag the strip must again sit on the page's corner, which by then has moved by 30
    // and 20.
    EXPECT_EQ(strip->pos(), page->mapToGlobal(QPoint(0, 0)));
}
