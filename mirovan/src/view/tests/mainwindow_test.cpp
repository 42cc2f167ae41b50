/*
 * These tests drive the client's main window from start-up through the join and the class to the
 * leave, and check its visible state, signals, log lines and report beacons. A test usually calls
 * startClient(), puts a class in place with enterClass(), joins with joinAndWait() and leaves by
 * emitting signal_leaveRoom on the NotificationCenter. The fixture's join object supplies the
 * business reply and records the requests, while answerer answers dialogs and collects their
 * texts. Window, context and centres are singletons, so a test that loops over cases ends each
 * pass with stopClient() and fresh(). Much of the work runs from the event loop and is awaited
 * with waitUntil.
 */
#include "MainWindowFixture.h"

#include "FakeLogind.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/AudioArrivedUsers.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "mirovan/ReportBeacons.h"
#include "plugins/GroupManager.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/classboard/ClassBoard.h"
#include "view/dialog/DialogEnterClassRoom.h"
#include "view/memberlist/StudentRankWebView.h"
#include "view/previewframe/VideoCanvas.h"
#include "win32/msg/Messages.h"
#include "win32/power/Power.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

using MainWindowTest = MainWindowFixture;

// The sizes and places a widget takes, in order.
class GeometryLog : public QObject
{
public:
    // The log is only a filter, not a child of the widget. Qt drops a filter object that has been
    // destroyed, so a log on the stack may end before the widget does.
    explicit GeometryLog(QWidget *widget) { widget->installEventFilter(this); }
    QList<QRect> geometries;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both events arrive after the widget has taken its new rectangle, so geometry() gives the
        // new values. A change of place and size together can therefore log the same rectangle
        // twice, which is why users look for a rectangle with contains() and do not count entries.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            geometries.append(static_cast<QWidget *>(watched)->geometry());
        // False passes the event on, so logging does not change how the widget behaves.
        return false;
    }
};

} // namespace

// The window as a widget.

TEST_F(MainWindowTest, IsTheSingleLmvWindowMadeHiddenByTheStartPage)
{
    startClient();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->objectName(), "LMVWindow");
    EXPECT_EQ(window()->windowTitle(), "LMVWindow");
    EXPECT_EQ(window()->minimumSize(), QSize(1080, 650));
    EXPECT_EQ(win32::findOwnWindow("LMVWindow", "LMVWindow"), win32::hwndOf(window()));
    EXPECT_EQ(window()->startPage(), page.data());
    // Start mode "isolated": the start page shows first.
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(page->isVisible());
    // The window does not outlive its start page: right after this delete the singleton pointer
    // must be null.
    delete page.data();
    EXPECT_EQ(MainWindow::instance(), nullptr);
}

TEST_F(MainWindowTest, FullScreenCoversTheWorkAreaAndNormalReturnsToTheStoredRectangle)
{
    startClient();
    window()->setupClassRoomPage();
    // The rectangle is set before going full screen because that is the one showNormal() has to
    // bring back.
    window()->setGeometry(100, 100, 1200, 700);
    window()->showFullScreen();
    EXPECT_TRUE(window()->isFullScreen());
    // The work area is the 1920 x 1080 screen without a strip 40 high: 1080 - 40 = 1040. The
    // full-screen window must stop there and not cover the whole screen.
    EXPECT_EQ(window()->size(), QSize(1920, 1040));
    EXPECT_EQ(window()->pos(), QPoint(0, 0));
    window()->showNormal();
    EXPECT_FALSE(window()->isFullScreen());
    EXPECT_EQ(window()->geometry(), QRect(100, 100, 1200, 700));
}

TEST_F(MainWindowTest, PagesSwitchOnlyToWhatExists)
{
    startClient();
    // The test begins with the start page shown and the window hidden, so a switch that is refused
    // can be told from one that took place.
    page->show();
    window()->hide();
    window()->switchPage(MainWindow::ClassRoom); // no classroom page yet
    EXPECT_FALSE(window()->isVisible());
    window()->setupClassRoomPage();
    window()->switchPage(MainWindow::ClassRoom);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(page->isVisible());
    window()->switchPage(MainWindow::StartPage);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(MainWindowTest, WithoutAStartPageSwitchingToItKeepsTheWindowShown)
{
    startClient();
    window()->setupClassRoomPage();
    window()->switchPage(MainWindow::ClassRoom);
    // This only detaches the start page from the window. The page object lives on, and it must
    // stay hidden when the switch is asked for below.
    window()->setSchedulePage(nullptr);
    window()->switchPage(MainWindow::StartPage);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(page->isVisible());
}

TEST_F(MainWindowTest, TheWindowStatesPlatformMaximisingIsUndoneOutsideFullScreenAndOtherStatesAreAnnounced)
{
    // Each row gives the window's mode, the state that the platform sets and whether
    // signal_windowStateChanged is expected. Only maximising a normal window is silent; the same
    // state in full screen is announced.
    const struct {
        bool fullScreen;
        Qt::WindowState state;
        bool announced;
    } cases[] = {
        {false, Qt::WindowMaximized, false},
        {true, Qt::WindowMaximized, true},
        {false, Qt::WindowMinimized, true},
    };
    // QSignalSpy can store the signal's argument only if its type is known to the meta-object
    // system. Without this, states[0][0] below could not be read.
    qRegisterMetaType<Qt::WindowStates>();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fullScreen ? "full screen, " : "normal, ") << int(c.state));
        startClient();
        window()->setupClassRoomPage();
        window()->setGeometry(100, 100, 1200, 700);
        // The normal cases also pass through full screen first, so that showNormal() has a stored
        // rectangle to return to and the window starts from a known geometry.
        window()->showFullScreen();
        if (!c.fullScreen)
            window()->showNormal(); // the stored rectangle: 100, 100, 1200 x 700
        const QRect before = window()->geometry();
        QSignalSpy states(window(), &MainWindow::signal_windowStateChanged);
        window()->setWindowState(c.state);
        EXPECT_EQ(states.count(), c.announced ? 1 : 0);
        if (c.announced)
            EXPECT_EQ(states[0][0].value<Qt::WindowStates>(), Qt::WindowStates(c.state));
        // setWindowState() has replaced Qt's own state flags by now, yet the full-screen case must
        // still report true. The window's full-screen mode is thus a state of its own and does not
        // follow Qt's flag.
        EXPECT_EQ(window()->isFullScreen(), c.fullScreen);
        // An undone maximising must leave no trace: after it the window has the rectangle it had
        // before, 1200 x 700 at 100, 100.
        if (!c.announced)
            EXPECT_EQ(window()->geometry(), before);
        stopClient();
        fresh();
    }
}

TEST_F(MainWindowTest, ClosingOutsideAClassExitsAtOnceAndALeaveUnderWayIsNotAskedAbout)
{
    for (const bool inClass : {false, true}) {
        SCOPED_TRACE(inClass ? "leaving the class" : "outside a class");
        startClient();
        qortest::LogCapture log;
        QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
        if (inClass) {
            enterClass(classJson());
            ASSERT_TRUE(joinAndWait());
            // Without this state the close would ask for confirmation, as
            // ClosingInClassAsksAndLeavesWithEightOnlyAfterYes shows for a joined class.
            context()->setJoinState(3); // the board has started leaving
        }
        // Texts collected during start-up and join are dropped, so the check below speaks only of
        // the close.
        answerer->texts.clear();
        window()->close();
        EXPECT_TRUE(answerer->texts.isEmpty());
        // In a class the close goes through the leave request with LeaveFromExit. Outside one no
        // leave is requested and the window is already gone when close() returns, hence no waiting
        // here.
        EXPECT_EQ(leave.count(), inClass ? 1 : 0);
        if (inClass)
            EXPECT_EQ(leave[0][1].value<eLeaveFrom>(), LeaveFromExit);
        else
            EXPECT_EQ(MainWindow::instance(), nullptr);
        // Checked at once on purpose: outside a class the exit is part of close(), while in a
        // class it must not have happened yet, because the leave comes first.
        EXPECT_EQ(log.contains("MainWindow::exitApp"), !inClass);
        stopClient();
        fresh();
    }
}

TEST_F(MainWindowTest, ModalNotifiersFireOnceWhenTheDialogCloses)
{
    startClient();
    EXPECT_EQ(window()->modalDialogSignal(), nullptr);
    QDialog dialog;
    window()->setModalDialog(&dialog);
    // The caller owns each notifier and may delete it at any time, so the window must cope with
    // notifiers that vanish before the dialog closes.
    std::unique_ptr<ModalDialogSignal> first(window()->modalDialogSignal());
    std::unique_ptr<ModalDialogSignal> second(window()->modalDialogSignal());
    { // a notifier its caller dropped is skipped
        std::unique_ptr<ModalDialogSignal> dropped(window()->modalDialogSignal());
    }
    QSignalSpy firstSpy(first.get(), &ModalDialogSignal::signal_modalClosed);
    QSignalSpy secondSpy(second.get(), &ModalDialogSignal::signal_modalClosed);
    window()->setModalDialog(nullptr);
    // The repeated call finds no dialog to end. The counts of 1 below prove that a notifier does
    // not fire a second time.
    window()->setModalDialog(nullptr);
    EXPECT_EQ(firstSpy.count(), 1);
    EXPECT_EQ(secondSpy.count(), 1);
    EXPECT_TRUE(window()->hasNoModalDialog());
}

TEST_F(MainWindowTest, MainViewsAreReachableFromPageSetUpUntilTheLeaveRequest)
{
    startClient();
    MainViewsCenter *views = MainViewsCenter::instance();
    // Before the classroom page is set up the centre answers null for it, while the main window is
    // already reachable.
    EXPECT_EQ(views->classRoomPage(), nullptr);
    EXPECT_EQ(views->mainWindow(), window());
    enterClass(classJson());
    ASSERT_TRUE(joinAndWait());
    EXPECT_EQ(views->classRoomPage(), window()->classRoomPage());
    EXPECT_EQ(views->classBoard(), window()->classRoomPage()->classBoard());
    EXPECT_NE(views->headerBar(), nullptr);
    EXPECT_NE(views->previewContainer(), nullptr);
    // leave() is called directly and the views are checked without waiting: the board must be out
    // of reach as soon as the leave is requested, not only when the page is destroyed. The main
    // window stays reachable.
    window()->classRoomPage()->leave(context()->getCurrentClass(), LeaveFromRefresh);
    EXPECT_EQ(views->classBoard(), nullptr);
    EXPECT_EQ(views->mainWindow(), window());
}

// The join.

TEST_F(MainWindowTest, BusinessJoinBuildsThePageJoinsTheRoomAndGetsReady)
{
    startClient();
    // The reply is filled in before the join starts. Its room r9 and teacher t7 must be found in
    // the current class entry afterwards, which shows that the reply is carried over into the
    // entry.
    join->joinReply.id = "c1";
    join->joinReply.roomId = "r9";
    join->joinReply.category = "7";
    join->joinReply.warnLogCount = "99";
    join->joinReply.status = 2;
    join->joinReply.teacherId = "t7";
    enterClass(classJson());
    DefaultImSession *session = DefaultImSession::instance();
    // The spy must exist before the join runs, since signal_joined is emitted while joinAndWait()
    // is still waiting.
    QSignalSpy joined(session, &ImSession::signal_joined);
    qortest::LogCapture log;
    ASSERT_TRUE(joinAndWait());
    ASSERT_EQ(join->joins.size(), 1);
    EXPECT_EQ(join->joins[0].appId, "app1");
    EXPECT_EQ(join->joins[0].userId, "u1");
    EXPECT_EQ(join->joins[0].classEntryId, "c1");
    ClassEntry *entry = context()->getCurrentClass();
    EXPECT_EQ(entry->getRoomId(), "r9");
    EXPECT_EQ(entry->getCategory(), "9");
    EXPECT_EQ(entry->getTeacherId(), "t7");
    // State 2 stands for a completed join. The other tests see 3 while leaving and 0 with no
    // class.
    EXPECT_EQ(context()->getJoinState(), 2);
    ASSERT_EQ(joined.count(), 1);
    EXPECT_EQ(joined[0][0].toString(), entry->getClassUniqueId());
    EXPECT_TRUE(window()->isInClassRoom());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isFullScreen());
    EXPECT_EQ(context()->getConfigValue("imserverUrl"), "http://127.0.0.1:1/im/");
    EXPECT_TRUE(log.contains("MainWindow::onClassRoomReady"));
    // The class's reward total is asked for once the join is accepted; the seats ask for their
    // users' counts as they show, at their own time.
    QList<QStringList> totals;
    // A request holds the class id and then a user id. An empty second item marks the request for
    // the whole class, so the seats' own requests are left out. The comparison below also fails if
    // the total is asked for twice.
    for (const QStringList &request : join->rewardRequests) {
        if (request.value(1).isEmpty())
            totals.append(request);
    }
    EXPECT_EQ(totals, (QList<QStringList>{{entry->getClassUniqueId(), QString()}}));
}

// A large class records in mode 4 whichever way it was joined.
TEST_F(MainWindowTest, JoinSetsTheRecordModeByClassKind)
{
    // The institution id picks the route: 0 goes through the business join and 5 is a light-weight
    // class that sends no join request. The large class must end in mode 4 on both routes, started
    // or not, and the group class must keep mode 1.
    struct Case {
        const char *name;
        int institution; // 0: through the business join
        const char *category;
        int status;
        int expectedRecordMode; // the reply's, or the launch's for a light-weight class, is 1
    };
    const Case cases[] = {
        {"business large class in progress", 0, "largeClass", 2, 4},
        {"business large class not started", 0, "largeClass", 1, 4},
        {"business group class", 0, "1vsN", 2, 1},
        {"light-weight large class", 5, "largeClass", 2, 4},
        {"light-weight group class", 5, "1vsN", 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startClient();
        // Category, status and record mode are put both in the reply and in the entry's JSON.
        // Whichever source a route reads, it starts from 1, so an expected 4 can only have been
        // set by the join itself.
        join->joinReply.category = QString::fromLatin1(c.category);
        join->joinReply.status = c.status;
        join->joinReply.recordMode = 1;
        QJsonObject entryJson = classJson(QStringLiteral("c1"), c.status);
        entryJson.insert("category", c.category);
        entryJson.insert("institutionId", c.institution);
        entryJson.insert("record_mode", 1);
        enterClass(entryJson);
        // The record mode is settled before the page is set up.
        window()->setLocalDataTimeoutMs(100);
        window()->joinClassRoom(context()->getCurrentClass(), false);
        // It is enough that the page exists; the test does not wait for it to become ready.
        ASSERT_TRUE(qortest::waitUntil([&] { return window()->classRoomPage() != nullptr; }, 10000));
        const ClassEntry *entry = context()->getCurrentClass();
        ASSERT_NE(entry, nullptr);
        // Confirms that the case took the intended route: one business request for institution 0,
        // none for 5.
        EXPECT_EQ(join->joins.size(), c.institution == 0 ? 1 : 0);
        EXPECT_EQ(entry->getRecordMode(), c.expectedRecordMode);
        stopClient();
        fresh();
    }
}

// The small class's group list is asked for with the join already over: a start page's or a later
// launch's join that comes during that wait is not turned away.
TEST_F(MainWindowTest, JoinIsOverBeforeASmallClassAsksForItsGroups)
{
    startClient();
    QTcpServer groups;
    ASSERT_TRUE(groups.listen(QHostAddress::LocalHost, 0));
    // Port 0 let the system pick a free port, so the real number is read back from the server and
    // set as the business server's address.
    context()->setConfigValue("businessServerUrl", QStringLiteral("http://127.0.0.1:%1").arg(groups.serverPort()));
    bool asked = false;
    // Starts as true so that the test fails if the handler never records a value.
    bool joiningWhileAsked = true;
    QObject::connect(&groups, &QTcpServer::newConnection, [&] {
        asked = true;
        // The flag is read at the moment the client connects. Read after the wait, it would not
        // show whether the join was still marked as under way when the groups were asked for.
        joiningWhileAsked = context()->isJoining();
        // No answer: the request fails and the wait ends.
        while (QTcpSocket *socket = groups.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    join->joinReply.category = "smallClass";
    enterClass(classJson());
    context()->setJoining(true); // the start page's join of this class
    ASSERT_TRUE(joinAndWait());
    ASSERT_TRUE(qortest::waitUntil([&] { return asked; }, 10000));
    EXPECT_FALSE(joiningWhileAsked);
}

// The start page takes a join only without a current class and a join on its way.
TEST_F(MainWindowTest, JoinStoppedByATooSmallDisplayLeavesTheStartPageFreeToJoinAgain)
{
    startClient();
    // The width is one short of the limit: 1279 stops the join, while
    // JoinFailuresStopWithTheirTipAndReport lets a width of 1280 pass.
    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1279, 1080)}, 0});
    enterClass(classJson());
    context()->setJoining(true); // the start page's join of this class
    answerer->texts.clear();
    window()->setLocalDataTimeoutMs(100);
    window()->joinClassRoom(context()->getCurrentClass(), false);
    // The tip marks the end of the stopped join. By then the current class, the joining flag and
    // the join state must all be reset, since a leftover in the first two would block the start
    // page's next join.
    ASSERT_TRUE(qortest::waitUntil([&] { return !answerer->texts.isEmpty(); }, 10000));
    EXPECT_TRUE(answerer->texts.first().startsWith("The current display resolution is not enough."));
    EXPECT_EQ(context()->getCurrentClass(), nullptr);
    EXPECT_FALSE(context()->isJoining());
    EXPECT_EQ(context()->getJoinState(), 0);
    EXPECT_EQ(window()->classRoomPage(), nullptr);
}

TEST_F(MainWindowTest, LocalDataNotReadInTimeIsReportedAndTheJoinGoesOn)
{
    startClient();
    enterClass(classJson());
    // Without a local store nothing answers the read: only the time-out continues.
    SafeSingletonEx<StateLocalSaver>::destroyInstance();
    ReportBeacons beacons;
    ASSERT_TRUE(joinAndWait());
    EXPECT_TRUE(qortest::waitUntil([&] {
        // The beacon's text is percent-encoded, so it is decoded before the comparison. Other
        // error beacons may be present, so all of them are searched.
        for (const qortest::Beacon &beacon : beacons.with("itype", "error"))
            if (QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()) == "load-ClassLocalData-TimeOut")
                return true;
        return false;
    }));
}

TEST_F(MainWindowTest, ASecondJoinWhileTheLocalDataLoadsIsIgnored)
{
    startClient();
    enterClass(classJson());
    qortest::LogCapture log;
    window()->setLocalDataTimeoutMs(100); // nothing answers the local data read here
    // The two calls follow each other directly, so the second comes while the first still waits
    // for the local data. It must be dropped with a log line, and only one business request may
    // follow.
    window()->joinClassRoom(context()->getCurrentClass(), false);
    window()->joinClassRoom(context()->getCurrentClass(), false);
    EXPECT_TRUE(log.contains("initClassSaveData:joinClassRoom:is inprocess,just ignore"));
    ASSERT_TRUE(qortest::waitUntil([&] { return window()->classRoomPage() && window()->classRoomPage()->isReady(); }));
    EXPECT_EQ(join->joins.size(), 1);
}

TEST_F(MainWindowTest, JoinFailuresStopWithTheirTipAndReport)
{
    struct Case {
        const char *name;
        bool withClass;
        bool withUser;
        QSize screen;
        bool mediaFails;
        int joinCode;
        QString tip;     // English text of the tip, empty for none
        QString report;  // status and text of the join-result report, empty for none
        bool exits;
    };
    // The rows cover each way the join can stop. Two rows have neither tip nor report: 1280 x 640,
    // which goes through to a ready page, and the media context, which stops with only a log line.
    // Of all the rows only the business error makes the client exit.
    const Case cases[] = {
        {"no class", false, true, {1920, 1080}, false, 1, "Audio-visual initialization failed, please reenter!",
         "2,classempty", false},
        {"no user", true, false, {1920, 1080}, false, 1, "sorry,enter classroom failed,you can try again",
         "3,userempty", false},
        {"display 1279 wide", true, true, {1279, 1080}, false, 1, "The current display resolution is not enough.", "",
         false},
        {"display 640 high passes the height", true, true, {1280, 640}, false, 1, "", "", false},
        {"media context", true, true, {1920, 1080}, true, 1, "", "", false},
        {"business time-out", true, true, {1920, 1080}, false, ResultNoReply,
         "network connection is timeout, please check your network", "1,APItimeout", false},
        {"business error", true, true, {1920, 1080}, false, ResultRefused,
         "sorry,enter classroom failed,you can restart the client and try enter again",
         "1,APIerror", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startClient();
        ScreenLayout::setOverride(ScreenLayout{{QRect(QPoint(0, 0), c.screen)}, 0});
        // Code 1 is an accepted join, as the 1280 x 640 row shows by reaching a ready page.
        join->joinReply.code = c.joinCode;
        // The replacement initializer does nothing, so the engine is never set up and the join
        // stops at the media step.
        if (c.mediaFails)
            StreamContextManager::instance()->setEngineInitializer("rtc", [](const QString &) {});
        enterClass(classJson());
        const ClassEntry *entry = context()->getCurrentClass();
        if (!c.withClass)
            context()->clearCurentClass();
        if (!c.withUser) {
            UserManager::instance()->clear();
            // The user is released by deferred deletion. Handling those events now makes sure that
            // no current user is left before the join starts; otherwise the case would test an
            // ordinary join.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(context()->getCurrentUser(), nullptr);
        }
        answerer->texts.clear();
        qortest::LogCapture log;
        ReportBeacons beacons;
        window()->setLocalDataTimeoutMs(100); // nothing answers the local data read here
        window()->joinClassRoom(entry, false);
        // The join runs from the event loop; its last step logs or the page comes up.
        const bool settled = qortest::waitUntil([&] {
            // Each row ends in its own way, so any of these counts as settled: the exit, the media
            // failure's log line, a ready page or an expected tip. window() is tested first
            // because it is null once the client has exited.
            return log.contains("MainWindow::exitApp") || log.contains("-- streamcontext initialize failed") ||
                   (window() && window()->classRoomPage() && window()->classRoomPage()->isReady()) ||
                   (!c.tip.isEmpty() && !answerer->texts.isEmpty());
        }, 10000);
        EXPECT_TRUE(settled);
        if (c.tip.isEmpty()) {
            EXPECT_TRUE(answerer->texts.isEmpty()) << answerer->texts.join('|').toStdString();
        } else {
            ASSERT_FALSE(answerer->texts.isEmpty()) << log.messages().join('\n').toStdString();
            EXPECT_TRUE(answerer->texts.first().startsWith(c.tip)) << answerer->texts.first().toStdString();
        }
        // Status and text of a beacon are joined with a comma to match the table: status 2 with
        // extra classempty gives "2,classempty".
        if (!c.report.isEmpty()) {
            EXPECT_TRUE(qortest::waitUntil([&] {
                for (const qortest::Beacon &beacon : beacons.with("opt", "join_ret"))
                    if (beacon.value("status") + ',' + beacon.value("extra") == c.report)
                        return true;
                return false;
            })) << c.report.toStdString();
        }
        if (c.exits)
            EXPECT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }));
        stopClient();
        fresh();
    }
}

// The media layer's failure shows its tip, leaves the class as a failed join and is reported; a
// window deleted while the tip is open is not touched after the tip.
TEST_F(MainWindowTest, MediaFailureTipLeavesAsAFailedJoinAndIsReported)
{
    for (const bool windowGoes : {false, true}) {
        SCOPED_TRACE(windowGoes ? "window deleted during the tip" : "tip answered");
        startClient();
        enterClass(classJson());
        ASSERT_TRUE(joinAndWait());
        // The expected text comes from the same settings, so the match does not depend on the
        // language in use.
        const QString tip = UISettings::instance()->getString(QStringLiteral("streamInitFailed"));
        bool tipShown = false;
        // Returning false leaves the dialog to the answerer's usual reply, and true means that it
        // has been dealt with here. Only a ConfirmDialog with exactly this tip is caught; other
        // dialogs pass through.
        answerer->custom = [&](QWidget *dialog) {
            const QLabel *label = dialog->findChild<QLabel *>(QStringLiteral("text"));
            if (!qobject_cast<ConfirmDialog *>(dialog) || !label || label->text() != tip)
                return false;
            tipShown = true;
            if (!windowGoes)
                return false; // answered with OK as every other tip
            // Deletes the window while its own tip is still open. The code after the tip must
            // notice this, which is checked by the callback's log line being absent.
            delete MainWindow::instance();
            return true;
        };
        qortest::LogCapture log;
        ReportBeacons beacons;
        // The tip opens and closes inside this emit, so tipShown can be checked directly after it.
        emit StreamContextSignal::instance()->signal_initializeFailed();
        EXPECT_TRUE(tipShown);
        if (windowGoes) {
            EXPECT_EQ(MainWindow::instance(), nullptr);
            EXPECT_FALSE(log.contains("MainWindow::streamContextFailedDialgCallback"));
        } else {
            EXPECT_TRUE(log.contains("MainWindow::streamContextFailedDialgCallback"));
            EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("MainWindow::leaveClassRoom: 2"); }, 10000));
        }
        // The report is due in both cases, even when the window is gone.
        EXPECT_TRUE(qortest::waitUntil([&] {
            for (const qortest::Beacon &beacon : beacons.with("opt", "av_init_ret"))
                if (beacon.value("code") == "1000" && beacon.value("extra") == "StreamContextInitialFailed")
                    return true;
            return false;
        }));
        // The handler refers to variables of this pass, so it has to be removed before they go out
        // of scope.
        answerer->custom = nullptr;
        stopClient();
        fresh();
    }
}

// The leave.

TEST_F(MainWindowTest, LeaveReasonsExitRejoinOrReturnToTheStartPage)
{
    enum Outcome { StartPageBack, Rejoined, Exited };
    // Each row names the leave reason, whether it is an experience class, and where the client
    // must end up. For rejoins pageDestroyed is false, which means that the old page's fate is not
    // checked, not that the page must survive.
    struct Case {
        int reason;
        bool experience;
        Outcome outcome;
        bool pageDestroyed;
        QSize fixedSize; // empty: not fixed by the leave
    };
    const Case cases[] = {
        {0, false, StartPageBack, true, {}},   {2, false, StartPageBack, true, {}},
        {3, false, StartPageBack, true, {}},   {6, false, StartPageBack, true, {}},
        {11, false, StartPageBack, true, {}},  {13, false, StartPageBack, true, {}},
        {8, false, Exited, true, {}},          {9, false, Rejoined, false, {}},
        {10, false, Rejoined, false, {}},      {16, false, Rejoined, false, {}},
        {12, false, Rejoined, false, {1080, 650}}, {0, true, StartPageBack, true, {}},
        {8, true, Exited, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "reason " << c.reason << (c.experience ? " experience" : ""));
        startClient();
        QJsonObject entryJson = classJson();
        if (c.experience)
            entryJson.insert("lessonType", 2);
        enterClass(entryJson);
        ASSERT_TRUE(joinAndWait());
        // The guarded pointer serves twice: it tells the rejoined page from the old one, and it
        // turns null when the old page is destroyed.
        QPointer<ClassRoomPage> first = window()->classRoomPage();
        const int joinsBefore = join->joins.size();
        qortest::LogCapture log;
        // Installed before the leave, because the small centred window of reason 12 exists only
        // between two pages and can't be seen in the final geometry.
        GeometryLog geometry(window());
        emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), eLeaveFrom(c.reason));
        switch (c.outcome) {
        case Exited:
            EXPECT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }, 10000));
            break;
        case Rejoined:
            ASSERT_TRUE(qortest::waitUntil([&] {
                return window()->classRoomPage() && window()->classRoomPage() != first &&
                       window()->classRoomPage()->isReady();
            }, 10000));
            EXPECT_NE(context()->getCurrentClass(), nullptr);
            EXPECT_EQ(join->joins.size(), joinsBefore + (c.experience ? 0 : 1));
            // A default QSize is -1 x -1 and so not valid, which skips this block for rows without
            // a size.
            if (c.fixedSize.isValid()) {
                EXPECT_TRUE(log.contains("MainWindow::leaveClassRoom: 12"));
                // Between the pages the window is 1080 x 650, centred on its 1920 x 1080 screen.
                const QRect centred(QPoint((1920 - 1080) / 2, (1080 - 650) / 2), c.fixedSize);
                EXPECT_TRUE(geometry.geometries.contains(centred)) << [&] {
                    QString text;
                    QDebug(&text) << geometry.geometries;
                    return text.toStdString();
                }();
            }
            break;
        case StartPageBack:
            ASSERT_TRUE(qortest::waitUntil([&] { return page->isVisible() && !window()->classRoomPage(); }, 10000));
            EXPECT_EQ(context()->getCurrentClass(), nullptr);
            EXPECT_FALSE(window()->isVisible());
            EXPECT_FALSE(window()->isInClassRoom());
            EXPECT_EQ(context()->getJoinState(), 0);
            break;
        }
        // Checked apart from the outcome, as the old page may be destroyed a little later than the
        // start page appears.
        if (c.pageDestroyed)
            EXPECT_TRUE(qortest::waitUntil([&] { return first.isNull(); }));
        stopClient();
        fresh();
    }
}

// Started by a launcher rather than on its own or from the web: after the leave the window stays
// as it is, the launcher decides what comes next.
TEST_F(MainWindowTest, LeavingInAnotherStartModeKeepsTheWindowAndItsPage)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"launcher"})");
    enterClass(classJson());
    ASSERT_TRUE(joinAndWait());
    QPointer<ClassRoomPage> classPage = window()->classRoomPage();
    qortest::LogCapture log;
    emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromNormal);
    // The leave itself changes nothing visible in this mode, so its log line is what shows that it
    // has run. The negative checks below would mean nothing before that.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("MainWindow::leaveClassRoom: 0"); }, 10000));
    EXPECT_EQ(context()->getCurrentClass(), nullptr);
    EXPECT_FALSE(window()->isInClassRoom());
    EXPECT_FALSE(log.contains("--leaveClassRoom:isolated or web mode"));
    EXPECT_FALSE(log.contains("MainWindow::exitApp"));
    EXPECT_EQ(window()->classRoomPage(), classPage.data());
    EXPECT_FALSE(classPage.isNull());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(page->isVisible());
}

TEST_F(MainWindowTest, LeavingStopsTheRankingAndForgetsTheClassesArrivedAudioAndGroups)
{
    startClient();
    enterClass(classJson());
    ASSERT_TRUE(joinAndWait());
    // Ranking, arrived audio and groups are all kept in process-wide objects. Deleting the
    // classroom page would not empty them, so the leave has to do it.
    StudentRankDatas::instance()->start();
    markUserAudioArrived(audioArrivedUsers(), "s7");
    GroupManager::instance()->addUser(QStringLiteral("g1"), QStringLiteral("Group one"), context()->getCurrentUser());
    ASSERT_EQ(GroupManager::instance()->groupCount(), 1);
    emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromNormal);
    ASSERT_TRUE(qortest::waitUntil([&] { return page->isVisible() && !window()->classRoomPage(); }, 10000));
    EXPECT_FALSE(StudentRankDatas::instance()->isStarted());
    EXPECT_TRUE(audioArrivedUsers().isEmpty());
    // Back on the start page the next class starts without the groups of this one.
    EXPECT_EQ(GroupManager::instance()->groupCount(), 0);
}

// After each class the test dialog asks for the next one: what it is given is joined, and closed
// without OK (the app id and user of the last entry still set, but no class) the client exits
// rather than stay on the page of the class it left.
TEST_F(MainWindowTest, TestModeAsksForTheNextClassJoinsWhatItGivesAndExitsWithoutOne)
{
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "closed");
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"testisolated"})");
        enterClass(classJson());
        ASSERT_TRUE(joinAndWait());
        int asked = 0;
        answerer->custom = [&](QWidget *dialog) {
            // The answerer sees each dialog, so others are passed on and only the class dialog is
            // counted and filled in.
            if (!qobject_cast<DialogEnterClassRoom *>(dialog))
                return false;
            ++asked;
            if (!confirm)
                return false; // closed as every other dialog: rejected
            dialog->findChild<QLineEdit *>(QStringLiteral("sessionIdEdit"))->setText(QStringLiteral("c9"));
            auto *role = dialog->findChild<QComboBox *>(QStringLiteral("actorTypeComboBox"));
            role->setCurrentIndex(role->findData(QStringLiteral("student")));
            // The click is queued so that it is handled only after this handler has returned. A
            // direct click would close the dialog while the answerer is still working on it.
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                      Qt::QueuedConnection);
            return true;
        };
        qortest::LogCapture log;
        emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromNormal);
        if (confirm) {
            // The class id is compared as well, since being in a classroom alone could still be
            // true of the class being left.
            ASSERT_TRUE(qortest::waitUntil([&] {
                const ClassEntry *entry = context()->getCurrentClass();
                return window()->isInClassRoom() && entry && entry->getClassUniqueId() == QLatin1String("c9");
            }, 10000));
            ASSERT_FALSE(join->joins.isEmpty());
            EXPECT_EQ(join->joins.last().classEntryId, QStringLiteral("c9"));
            EXPECT_FALSE(log.contains("MainWindow::exitApp"));
        } else {
            EXPECT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }, 10000));
            EXPECT_TRUE(answerer->texts.contains(QStringLiteral("DialogEnterClassRoom")));
            EXPECT_TRUE(log.contains("MainWindow::exitApp"));
            // This line would show that a join was tried without a class. Closing the dialog must
            // lead to the exit and not into the join.
            EXPECT_FALSE(log.contains("initClassSaveData:slot_loadClassLocalDataFinished:current_classEntry_ is null"));
        }
        EXPECT_EQ(asked, 1);
        answerer->custom = nullptr;
        // The dialog remembers its entries beyond one client, so c9 would otherwise show up in the
        // next pass or in a later test.
        DialogEnterClassRoom::resetRememberedValues();
        stopClient();
        fresh();
    }
}

TEST_F(MainWindowTest, ForcedLogoutShowsItsTipAndLeavesAsTheUsersExit)
{
    startClient();
    enterClass(classJson());
    ASSERT_TRUE(joinAndWait());
    // The spy sits on the page and not on the NotificationCenter, because the forced reason goes
    // in there and the page passes on another: LeaveFromForceExit becomes LeaveFromNormal once the
    // tip is answered.
    QSignalSpy left(window()->classRoomPage(), &ClassRoomPage::signal_leaveClassRoom);
    emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromForceExit);
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }, 10000));
    EXPECT_EQ(left[0][0].value<eLeaveFrom>(), LeaveFromNormal);
    ASSERT_FALSE(answerer->texts.isEmpty());
    EXPECT_EQ(answerer->texts.first(),
              "Sorry, your account login in at other devices, Here will automatically exit the classroom");
}

TEST_F(MainWindowTest, ClosingInClassAsksAndLeavesWithEightOnlyAfterYes)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "refused");
        startClient();
        enterClass(classJson());
        ASSERT_TRUE(joinAndWait());
        answerer->confirm = confirm;
        answerer->texts.clear();
        QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
        window()->close();
        // Exactly one question is expected. The assertion also protects first() from an empty
        // list.
        ASSERT_EQ(answerer->texts.size(), 1);
        EXPECT_EQ(answerer->texts.first(), "Still in the classroom, are you sure to close the client now?");
        if (confirm) {
            ASSERT_EQ(leave.count(), 1);
            EXPECT_EQ(leave[0][1].value<eLeaveFrom>(), LeaveFromExit);
            EXPECT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }, 10000));
        } else {
            // After a refusal there must be no leave request at all, and the class goes on as
            // before.
            EXPECT_EQ(leave.count(), 0);
            EXPECT_TRUE(window()->isInClassRoom());
        }
        stopClient();
        fresh();
    }
}

TEST_F(MainWindowTest, PowerHoldIsReleasedWhenTheJoinStopsAndWhenTheClassIsLeft)
{
    qortest::FakeLogind logind;
    ASSERT_TRUE(logind.isReady());
    startClient();
    // A stop after the hold was taken: the display is too small.
    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1024, 768)}, 0});
    enterClass(classJson());
    // joinClassRoom() is called directly because this join stops at the display check and no ready
    // page would ever come.
    window()->joinClassRoom(context()->getCurrentClass(), false);
    // The hold is taken before the display is checked, so even this early stop must give it back.
    // Otherwise the computer could not sleep while on the start page.
    ASSERT_TRUE(logind.waitForLine("inhibit sleep:idle"));
    ASSERT_TRUE(logind.waitForLine("released sleep:idle"));

    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080)}, 0});
    enterClass(classJson()); // the stopped join let its class go
    ASSERT_TRUE(joinAndWait());
    ASSERT_TRUE(logind.waitForLine("inhibit sleep:idle"));
    emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromNormal);
    ASSERT_TRUE(logind.waitForLine("released sleep:idle"));
}

TEST_F(MainWindowTest, TheLidsNoticesDuringAClassAreLoggedAndLeaveItRunning)
{
    qortest::FakeLogind logind;
    ASSERT_TRUE(logind.isReady());
    startClient();
    qortest::LogCapture log;
    QSignalSpy suspend(NotificationCenter::instance(), &NotificationCenter::signal_systemSuspend);
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
    enterClass(classJson());
    ASSERT_TRUE(joinAndWait());
    const QString lidLine = QStringLiteral("event=power_broadcast, wparam= %1").arg(win32::PBT_POWERSETTINGCHANGE);
    // The lid's state as the class begins, then its closing.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(lidLine); }, 10000));
    // Without clearing, the wait below would be met by the line already logged at the start of the
    // class, and the closing of the lid would go untested.
    log.clear();
    logind.command("lid 1");
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(lidLine); }, 10000));
    EXPECT_EQ(suspend.count(), 0);
    EXPECT_EQ(leave.count(), 0);
    EXPECT_TRUE(window()->isInClassRoom());
}

TEST_F(MainWindowTest, TheSessionsLockIsAnnouncedAndItsUnlockLeavesTheRunningClass)
{
    // The session is looked up once for the process: its lookup is seen only by the first client.
    if (runInOwnProcess())
        return;
    qortest::FakeLogind logind;
    ASSERT_TRUE(logind.isReady());
    startClient();
    // Waiting for the session lookup makes sure that the client is connected before the lock is
    // sent.
    ASSERT_TRUE(logind.waitForLine("session "));
    QSignalSpy locked(NotificationCenter::instance(), &NotificationCenter::signal_lockDesktop);
    QSignalSpy unlocked(NotificationCenter::instance(), &NotificationCenter::signal_unlockDesktop);
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
    enterClass(classJson());
    logind.command("lock");
    ASSERT_TRUE(qortest::waitUntil([&] { return locked.count() == 1; }, 10000));
    // The lock alone is only announced; the class is left when the session comes back.
    EXPECT_EQ(leave.count(), 0);
    logind.command("unlock");
    ASSERT_TRUE(qortest::waitUntil([&] { return unlocked.count() == 1; }, 10000));
    // There is no further wait: by the time the unlock is seen, the leave must have been requested
    // too, with LeaveFromSessionResume as its reason.
    ASSERT_EQ(leave.count(), 1);
    EXPECT_EQ(leave[0][1].value<eLeaveFrom>(), LeaveFromSessionResume);
}

TEST_F(MainWindowTest, SeatFrameRendersIntoItselfOrIntoItsCanvas)
{
    startClient();
    // The two frames are built with opposite flags. This one draws into itself, while the seat
    // below gets a canvas of its own.
    MainWindowPreviewFrame self(nullptr, true, false);
    EXPECT_EQ(self.renderWindow(), &self);
    auto seat = std::make_unique<MainWindowPreviewFrame>(nullptr, false, true);
    QFrame *canvas = seat->renderWindow();
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(canvas, seat.get());
    EXPECT_EQ(canvas, seat->canvas());
    // A second call must return the same canvas, because a new one for each call would leave a
    // renderer drawing into the old one.
    EXPECT_EQ(seat->renderWindow(), canvas);
    EXPECT_EQ(seat->canvas()->ownerFrame(), seat.get());
    EXPECT_TRUE(seat->flag());
}
