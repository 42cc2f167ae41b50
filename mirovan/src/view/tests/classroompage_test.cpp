/*
 * Drives the classroom page through set-up, board readiness, display modes and leaving, and checks
 * the frames, signals and user state that result. A test starts a client in some role, enters a
 * class built from classJson() with fields overridden, and then has the window build the page;
 * role, category and mode must be in place by then because they decide which classes are created.
 * Page slots that the tests trigger themselves are invoked by name with a direct connection, so
 * their effects can be checked on the next line. Tests that loop over cases finish each pass with
 * stopClient() and fresh(), so that one case does not carry its client into the next.
 */
#include "MainWindowFixture.h"

#include "adapter/channelmanager/ChannelConfig.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/UserManager.h"
#include "view/chatviews/ChatWebView.h"
#include "view/classboard/ClassBoard.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/previewcontainer/ActorsSmallClassPreviewFrameStudentFlexible.h"
#include "view/previewcontainer/SeatInfo.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

using ClassRoomPageTest = MainWindowFixture;

// Reads the name from the meta-object, so the result is the runtime class rather than the declared
// pointer type: an ExploreFrame pointer to a StudentLargeClassExploreFrame gives the latter name.
// Null becomes "none", which lets the tables state an absent frame as an ordinary expected value.
QString classOf(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("none");
}

} // namespace

// Role, category, small-class mode and the same-city flag together select four classes. A student
// and an assistant in a large class, for example, share the seats class but get different boards
// and explore columns.
TEST_F(ClassRoomPageTest, SetUpBuildsBoardFramesAndSeatsByRoleAndMode)
{
    struct Case {
        const char *user;
        const char *category;
        const char *smallClassMode; // the setting; "largeGroupClass" makes the large group class
        bool sameCity;
        // Expected runtime class names as classOf() returns them; "none" in explore means that the
        // page has no explore column.
        const char *board, *explore, *floatFrame, *seats;
        // True in exactly the rows whose explore is "none": without a column to show the seats,
        // the board has to place them in its own row.
        bool boardPlacesSeats;
    } cases[] = {
        {"teacher", "1vs1", "", false, "TeacherClassBoard", "ExploreFrame", "FloatExploreFrame",
         "Actors1vs1PreviewFrame", false},
        {"student", "largeClass", "", false, "StudentClassBoard", "StudentLargeClassExploreFrame", "FloatExploreFrame",
         "ActorsLargeClassPreviewFrame", false},
        {"assistant", "largeClass", "", false, "AssistantClassBoard", "LargeClassExploreFrame", "FloatExploreFrame",
         "ActorsLargeClassPreviewFrame", false},
        {"student", "QMT", "", false, "StudentClassBoard", "QMTExploreFrame", "FloatExploreFrame",
         "ActorsQMTPreviewFrame", false},
        {"teacher", "1vsN", "", false, "TeacherClassBoard", "none", "SmallClassDockExploreFrame",
         "Actors1vsNPreviewFrame", true},
        {"student", "smallClass", "", false, "StudentClassBoard", "none", "SmallClassDockExploreFrame",
         "ActorsSmallClassPreviewFrameStudentFlexible", true},
        {"assistant", "smallClass", "super", false, "AssistantClassBoard", "none", "SmallClassDockExploreFrame",
         "ActorsSmallClassMultiPagePreviewFrame", true},
        {"teacher", "smallClass", "", false, "TeacherClassBoard", "none", "SmallClassDockExploreFrame",
         "ActorsSmall32ClassPreviewFrameFlexible", true},
        {"teacher", "largeGroupClass", "largeGroupClass", true, "SameCityClassTeacherBoard", "none",
         "LargeGroupClassTeacherFloatExploreFrame", "LargeGroupClassTeacherPreviewFrame", true},
        {"student", "largeGroupClass", "largeGroupClass", false, "LargeGroupClassStudentClassBoard", "none",
         "LargeGroupClassStudentFloatExploreFrame", "LargeGroupClassStudentPreviewFrame", true},
        {"assistant", "largeGroupClass", "largeGroupClass", false, "AssistantClassBoard", "none",
         "LargeGroupClassStudentFloatExploreFrame", "LargeGroupClassStudentPreviewFrame", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " " << c.category << " " << c.smallClassMode);
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", c.user);
        // Set before the class is entered and written in every pass, including the empty string,
        // so a mode from an earlier row cannot linger.
        context()->setConfigValue("smallClassMode", c.smallClassMode);
        QJsonObject entry = classJson();
        entry.insert("category", c.category);
        enterClass(entry);
        if (QLatin1String(c.smallClassMode) == QLatin1String("largeGroupClass"))
            context()->updateSmallClassMode();
        // The flag lives on the current class object, so it can be set only after entering, yet it
        // must precede set-up: the teacher's large group row expects SameCityClassTeacherBoard
        // because of it.
        context()->getCurrentClass()->setSameCityClass(c.sameCity);
        window()->setupClassRoomPage();
        ClassRoomPage *classPage = window()->classRoomPage();
        // An ASSERT ends the whole test, so the remaining rows are not run after a failure here;
        // the EXPECT checks below let the loop go on.
        ASSERT_NE(classPage, nullptr);
        EXPECT_EQ(classOf(classPage->classBoard()), c.board);
        EXPECT_EQ(classOf(classPage->exploreFrame()), c.explore);
        EXPECT_EQ(classOf(classPage->floatExploreFrame()), c.floatFrame);
        EXPECT_EQ(classOf(classPage->actorsPreviewFrame()), c.seats);
        EXPECT_EQ(classPage->actorsPreviewFrame()->objectName(), "actorsPreviewFrame");
        ClassBoard *board = classPage->classBoard();
        // Page and board must hold the same seats object, not two of the same class.
        EXPECT_EQ(board->actorsPreviewFrame(), classPage->actorsPreviewFrame());
        // The board lays the seats out itself, or the explore column shows them.
        const bool inBoardRow = board->findChild<QHBoxLayout *>("mActorsPreviewFrameLayout") != nullptr;
        EXPECT_EQ(inBoardRow, c.boardPlacesSeats);
        if (classPage->exploreFrame())
            EXPECT_EQ(classPage->exploreFrame()->parentWidget(), board->contentWidget());
        // Both frames are children of the board's content widget, not of the page, so they share
        // that widget's lifetime under Qt's parent ownership.
        EXPECT_EQ(classPage->floatExploreFrame()->parentWidget(), board->contentWidget());
        EXPECT_FALSE(classPage->isEnabled()); // until the board is ready
        stopClient();
        fresh();
    }
}

// The reason picks the request and the institution id decides whether there is one at all. With
// institution 5, reasons 9, 10 and 16 ask for a refresh while 0 and 12 ask to leave; with
// institution 0, reason 10 asks for neither. A null class also suppresses both, even with an
// institution set.
TEST_F(ClassRoomPageTest, LeaveAsksForRefreshOrLeaveOnlyForAnInstitutionsClass)
{
    struct Case {
        int institution;
        int reason;
        int refreshes, leaves;
        bool withEntry = true; // false: the board leaves without a class
    } cases[] = {{0, 10, 0, 0}, {5, 10, 1, 0}, {5, 9, 1, 0},      {5, 16, 1, 0},
                 {5, 0, 0, 1},  {5, 12, 0, 1}, {5, 10, 0, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "institution " << c.institution << " reason " << c.reason
                                        << (c.withEntry ? "" : " without a class"));
        startClient();
        QJsonObject entry = classJson();
        entry.insert("institutionId", c.institution);
        enterClass(entry);
        window()->setupClassRoomPage();
        ClassRoomPage *classPage = window()->classRoomPage();
        // The spies have to exist before leave() is called, since a QSignalSpy records only what
        // is emitted after its construction. The two requests are counted straight after the call,
        // so they must be emitted synchronously, unlike signal_leaveClassRoom.
        QSignalSpy refresh(NotificationCenter::instance(), &NotificationCenter::signal_refreshClassRoomReq);
        QSignalSpy leaveReq(NotificationCenter::instance(), &NotificationCenter::signal_leaveClassRoomReq);
        QSignalSpy left(classPage, &ClassRoomPage::signal_leaveClassRoom);
        classPage->leave(c.withEntry ? context()->getCurrentClass() : nullptr, eLeaveFrom(c.reason));
        EXPECT_EQ(refresh.count(), c.refreshes);
        EXPECT_EQ(leaveReq.count(), c.leaves);
        // The signalling room is left in every case, a millisecond later.
        EXPECT_EQ(left.count(), 0);
        ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }));
        // The first argument of the first emission must be the reason given to leave(), unchanged
        // by the delay.
        EXPECT_EQ(left[0][0].value<eLeaveFrom>(), eLeaveFrom(c.reason));
        EXPECT_FALSE(classPage->isReady());
        stopClient();
        fresh();
    }
}

// The two categories cover both positions: 1vsN has no explore column, largeClass has one. With a
// content width of 1000, a bar of 200 and a column of 300, the bar belongs at x = 800 without the
// column and at 1000 - 200 - 301 = 499 with it, leaving one pixel between them.
TEST_F(ClassRoomPageTest, FloatBarDocksAgainstTheRightEdgeOrLeftOfTheExploreColumn)
{
    for (const char *category : {"1vsN", "largeClass"}) {
        SCOPED_TRACE(category);
        startClient();
        QJsonObject entry = classJson();
        entry.insert("category", category);
        enterClass(entry);
        window()->setupClassRoomPage();
        // Done before docking because the bar's position and height both derive from the size of
        // the content widget.
        window()->showFullScreen();
        ClassRoomPage *classPage = window()->classRoomPage();
        QWidget *content = classPage->classBoard()->contentWidget();
        classPage->dockFloatExploreFrame();
        FloatExploreFrame *floatFrame = classPage->floatExploreFrame();
        int x = content->width() - floatFrame->width();
        if (classPage->exploreFrame())
            x -= classPage->exploreFrame()->width() + 1;
        // The bar's position is compared with a global point although its parent is the content
        // widget. That holds for a widget that is a window of its own, whose pos() Qt gives in
        // screen coordinates.
        EXPECT_EQ(floatFrame->pos(), content->mapToGlobal(QPoint(x, 0)));
        EXPECT_EQ(floatFrame->height(), content->height());
        stopClient();
        fresh();
    }
}

// Connections are probed by trying to remove them, as Qt offers no public query for a particular
// connection from outside the sender. A relay must exist where the role is teacher and the board
// has the slot; a teacher board lacking the slot must produce a log line instead, and other roles
// must produce neither.
TEST_F(ClassRoomPageTest, TeachersToolRequestsOnTheHubAreRelayedToTheTeacherBoardOnly)
{
    // Each hub signal with the board slot it reaches when the board has one.
    const struct {
        // Signatures are in Qt's normalized form, without spaces or parameter names, because
        // indexOfSlot() matches them literally.
        const char *signal;
        const char *slot;
    } relays[] = {
        {"signal_addWhiteBoard()", "newWhiteBoard()"},
        {"signal_onlineTest()", "openOnlineTest()"},
        {"signal_startTestFromApp(QString,QString)", "onOnlineTestStartFromApp(QString,QString)"},
        {"signal_OpenNormalRedPacket(int)", "OpenNormalRedPacket(int)"},
    };
    for (const char *role : {"teacher", "student", "assistant"}) {
        SCOPED_TRACE(role);
        const bool teacher = QLatin1String(role) == QLatin1String("teacher");
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", role);
        enterClass(classJson());
        // Capture starts before set-up, since that is when the page tries the connections and
        // reports a missing slot. It is local to the pass, so lines from one role are not counted
        // for the next.
        qortest::LogCapture log;
        window()->setupClassRoomPage();
        ClassBoard *board = window()->classRoomPage()->classBoard();
        EXPECT_EQ(board->metaObject()->indexOfSlot("newWhiteBoard()") >= 0, teacher);
        for (const auto &relay : relays) {
            SCOPED_TRACE(relay.slot);
            const bool boardHasSlot = board->metaObject()->indexOfSlot(relay.slot) >= 0;
            // A disconnect succeeds only where the page made the connection.
            const QByteArray signal = QByteArray("2") + relay.signal;
            // The leading "2" and "1" are the codes that Qt's SIGNAL() and SLOT() macros put
            // before a signature; the string form of disconnect() needs them, while indexOfSlot()
            // takes the bare signature.
            const QByteArray slot = QByteArray("1") + relay.slot;
            // The slot check comes first so that disconnect() is not called for a slot the board
            // lacks. A successful probe also removes the relay, so the page cannot be used to test
            // relaying afterwards.
            EXPECT_EQ(boardHasSlot && QObject::disconnect(NotificationCenter::instance(), signal.constData(), board,
                                                          slot.constData()),
                      teacher && boardHasSlot);
            EXPECT_EQ(log.contains(QStringLiteral("the board has no slot %1").arg(relay.slot)), teacher && !boardHasSlot);
        }
        stopClient();
        fresh();
    }
}

// The chat view belongs to the explore column when there is one and to the floating bar otherwise.
// 1vs1 takes the first path, smallClass the second, and both must end on the same chat page
// address.
TEST_F(ClassRoomPageTest, ReadyBoardLoadsTheChatPageIntoTheExploreColumnOrTheFloatingBar)
{
    for (const char *category : {"1vs1", "smallClass"}) {
        SCOPED_TRACE(category);
        startClient();
        QJsonObject entry = classJson();
        entry.insert("category", category);
        enterClass(entry);
        join->joinReply.category = category; // the business join's answer sets the class mode
        // Goes through the join instead of calling setupClassRoomPage() directly, because the chat
        // page is expected only once the board has become ready.
        ASSERT_TRUE(joinAndWait());
        ClassRoomPage *classPage = window()->classRoomPage();
        ChatWebView *chat = classPage->exploreFrame() ? classPage->exploreFrame()->imController()
                                                      : classPage->floatExploreFrame()->imController();
        EXPECT_EQ(classPage->exploreFrame() != nullptr, QLatin1String(category) == QLatin1String("1vs1"));
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->pageUrl(), getImPageUrl());
        stopClient();
        fresh();
    }
}

// Moving a classmate's preview into a floating frame must make the row recompute its seats. The
// test spoils a flag that the layout maintains and expects it to be put right by attachPreview()
// alone.
TEST_F(ClassRoomPageTest, AStudentsFloatingSeatHasTheSmallClassRowLaidOutAgain)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "student");
    QJsonObject entry = classJson();
    entry.insert("category", "smallClass");
    enterClass(entry);
    window()->setupClassRoomPage();
    // The cast gives null for any other seats class, so the assertion below also confirms that a
    // student in a small class got the flexible row.
    auto *row = qobject_cast<ActorsSmallClassPreviewFrameStudentFlexible *>(window()->classRoomPage()->actorsPreviewFrame());
    ASSERT_NE(row, nullptr);
    User *classmate = UserManager::instance()->addOrUpdateUser(QStringLiteral("s2"), QStringLiteral("Sue"),
                                                               QStringLiteral("student"), QString(), QString());
    row->setStudents({context()->getCurrentUser(), classmate});
    SeatInfo *own = nullptr;
    // Finds the record by actor id rather than by position. The pointer is read again after the
    // new layout, so the row has to keep this record and update it in place.
    for (SeatInfo *record : row->studentSeats())
        if (record->actorId == context()->getCurrentUser()->getId())
            own = record;
    ASSERT_NE(own, nullptr);
    own->shown = false; // stale until the row is laid out again
    // The floating preview is the classmate's, whereas the flag checked is on the current user's
    // seat: the whole row must be laid out again, not just the seat that floats.
    PreviewVideoHolder source(classmate, VideoSourceType(0), nullptr, nullptr, StreamTypeNone, true);
    FloatPreviewFrame floating(nullptr, {});
    floating.setGeometry(10, 10, 240, 180);
    floating.attachPreview(&source);
    // The own seat is always on the row's page.
    EXPECT_TRUE(own->shown);
    // Holder and frame are both locals, so the holder is taken out of the frame before either is
    // destroyed.
    floating.detachPreview();
}

// Follows the column through start, end, restart, status 4 and reset. In 1vs1 and QMT it appears
// with status 2 and goes with the end of class, but they differ before the start: 1vs1 begins
// hidden and QMT shown. In a large class it stays shown throughout. The value after reset equals
// the one at set-up in each row.
TEST_F(ClassRoomPageTest, TheExploreColumnFollowsTheClassStateInOneToOneAndInteractiveLessonsOnly)
{
    // Whether the column is shown after each step.
    struct Case {
        const char *category;
        bool atSetUp, running, afterEnd, restarted, endedStatus, afterReset;
    } cases[] = {
        {"1vs1", false, true, false, true, false, false},
        {"QMT", true, true, false, true, false, true},
        {"largeClass", true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        startClient();
        QJsonObject entry = classJson();
        entry.insert("category", c.category);
        enterClass(entry);
        window()->setupClassRoomPage();
        ClassRoomPage *classPage = window()->classRoomPage();
        ExploreFrame *column = classPage->exploreFrame();
        ASSERT_NE(column, nullptr);
        // isVisibleTo() tells whether the column would be visible if the page were, so the answer
        // does not depend on the window being on screen.
        const auto shown = [&] { return column->isVisibleTo(classPage); };
        // Writes the status to the shared class entry first and then notifies the page, so the
        // entry and the argument agree. The type in Q_ARG must match the slot's parameter, const
        // included, or the call by name is not made.
        const auto statusUpdated = [&](int status) {
            ClassEntry *current = context()->getCurrentClass();
            current->setStatus(status);
            QMetaObject::invokeMethod(classPage, "onClassStatusUpdated", Qt::DirectConnection,
                                      Q_ARG(const ClassEntry *, current));
        };
        EXPECT_EQ(shown(), c.atSetUp);
        statusUpdated(2);
        EXPECT_EQ(shown(), c.running);
        classPage->classEnd(context()->getCurrentClass());
        EXPECT_EQ(shown(), c.afterEnd);
        statusUpdated(2);
        EXPECT_EQ(shown(), c.restarted);
        statusUpdated(4);
        EXPECT_EQ(shown(), c.endedStatus);
        // Brings the column back before the reset. In 1vs1 it was hidden by status 4, and without
        // this step the hidden state expected after reset() would prove nothing.
        statusUpdated(2);
        classPage->reset();
        EXPECT_EQ(shown(), c.afterReset);
        stopClient();
        fresh();
    }
}

// Status 2 is the counterpart to status 3: the same student and the same steps lead to a seat and
// a visible bar in one pass and to neither in the other. The page becomes ready and enabled in
// both.
TEST_F(ClassRoomPageTest, AClassAlreadyEndedWhenTheBoardIsReadyGetsNoSeatsAndNoFloatingBar)
{
    for (const int status : {2, 3}) {
        SCOPED_TRACE(status);
        startClient();
        QJsonObject entry = classJson();
        entry.insert("category", "smallClass");
        enterClass(entry);
        context()->getCurrentClass()->setStatus(status);
        // The student is registered before the board is ready, so an empty seat in the status 3
        // pass comes from the class status and not from a missing user.
        UserManager::instance()->addStudent(QStringLiteral("s2"), QStringLiteral("Sue"), QString(), QString());
        window()->setupClassRoomPage();
        ClassRoomPage *classPage = window()->classRoomPage();
        auto *row = qobject_cast<ActorsSmallClassPreviewFrameStudentFlexible *>(classPage->actorsPreviewFrame());
        ASSERT_NE(row, nullptr);
        QSignalSpy ready(classPage, &ClassRoomPage::signal_classRoomReady);
        // Stands in for the board's own report of readiness; the direct connection lets the signal
        // count be checked at once.
        QMetaObject::invokeMethod(classPage, "classBoardReady", Qt::DirectConnection);
        EXPECT_EQ(ready.count(), 1);
        EXPECT_TRUE(classPage->isReady());
        EXPECT_TRUE(classPage->isEnabled());
        bool seated = false;
        for (const SeatInfo *record : row->studentSeats())
            seated = seated || record->actorId == QLatin1String("s2");
        EXPECT_EQ(seated, status != 3);
        EXPECT_EQ(classPage->floatExploreFrame()->isHidden(), status == 3);
        stopClient();
        fresh();
    }
}

// The hub announces deletions of users in general, so the page has to compare the id with its own
// user. The exit is observed through the board's log line.
TEST_F(ClassRoomPageTest, OnlyTheDeletionOfTheCurrentUserTakesHimOutOfTheClass)
{
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "own id" : "another id");
        startClient();
        enterClass(classJson());
        window()->setupClassRoomPage();
        // Starts after set-up, so that the line looked for can come only from the deletion.
        qortest::LogCapture log;
        emit NotificationCenter::instance()->signal_userDeleted(own ? context()->getCurrentUser()->getId()
                                                                    : QStringLiteral("u2"));
        EXPECT_EQ(log.contains(QStringLiteral("ClassBoard::exitClassRoom: 6")), own);
        stopClient();
        fresh();
    }
}

// Both display calls must store the mode as the text "true" or "false" and pass it on to the
// window, but the floating bar may move in full screen only.
TEST_F(ClassRoomPageTest, TheDisplayModeIsRememberedForTheNextClassAndOnlyFullScreenDocksTheFloatingBar)
{
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "normal");
        startClient();
        QJsonObject entry = classJson();
        entry.insert("category", "largeClass");
        enterClass(entry);
        window()->setupClassRoomPage();
        ClassRoomPage *classPage = window()->classRoomPage();
        FloatExploreFrame *floatFrame = classPage->floatExploreFrame();
        // An arbitrary marker position: any docking replaces it, so still being at (3, 4) means
        // that the bar was not docked. The exact docked position is covered by the docking test.
        const QPoint away(3, 4);
        floatFrame->move(away);
        if (fullScreen)
            classPage->showFullScreen();
        else
            classPage->showNormal();
        EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("classRoomFullScreen")),
                  fullScreen ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(window()->isFullScreen(), fullScreen);
        EXPECT_EQ(floatFrame->pos() == away, !fullScreen);
        stopClient();
        fresh();
    }
}

// Builds up the state that leaving has to undo: a second user, a teacher marked online, a ready
// page and a visible floating bar.
TEST_F(ClassRoomPageTest, LeavingKeepsOnlyTheCurrentUserAndResetsThePage)
{
    startClient();
    QJsonObject entry = classJson();
    entry.insert("category", "smallClass");
    enterClass(entry);
    // A running class is needed for the bar to be shown once the board is ready; with status 3 it
    // would be hidden from the start.
    context()->getCurrentClass()->setStatus(2);
    window()->setupClassRoomPage();
    ClassRoomPage *classPage = window()->classRoomPage();
    UserManager *users = UserManager::instance();
    users->addOrUpdateUser(QStringLiteral("u2"), QStringLiteral("Sue"), QStringLiteral("student"), QString(), QString());
    context()->setTeacherOnlineState(true, QString());
    QMetaObject::invokeMethod(classPage, "classBoardReady", Qt::DirectConnection);
    // These two assertions make the final checks meaningful, since a page that was never ready, or
    // a bar never shown, would pass them without any reset.
    ASSERT_TRUE(classPage->isReady());
    ASSERT_FALSE(classPage->floatExploreFrame()->isHidden());
    QSignalSpy left(classPage, &ClassRoomPage::signal_leaveClassRoom);
    classPage->leave(context()->getCurrentClass(), LeaveFromNormal);
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }));
    // Comparing the whole list checks both that the other user is gone and that the current one
    // remains.
    EXPECT_EQ(users->getUserIds(), QStringList{context()->getCurrentUser()->getId()});
    EXPECT_FALSE(context()->isTeacherOnline());
    EXPECT_TRUE(classPage->floatExploreFrame()->isHidden());
    EXPECT_FALSE(classPage->isReady());
}
