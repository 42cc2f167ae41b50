// The pieces the role boards bring into a class: the seat board the seat containers ask, the web
// tools, the document manager, the whiteboard panel and tool bar, the screen share, the
// recording's refresh, the plug-in context's class events, the reward animations and the
// online test.
#include "ClassBoardFixture.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/qormediaadapter/live/KmPlayerAdapter.h"
#include "adapter/qormediaadapter/live/tests/LiveFixture.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "model/RunTimeState.h"
#include "model/SmallClassGroupManager.h"
#include "adapter/recorderadapter/RecordAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "record/QorDocRecorder.h"
#include "record/RecordManager.h"
#include "modules/note_board/StudentNoteBoardPanel.h"
#include "modules/note_board/TeacherNoteBoardPanel.h"
#include "modules/reward/ClassReward.h"
#include "view/sharescreenview/ScreenshareDialog.h"
#include "view/sharescreenview/ScreenshareManager.h"
#include "view/sharescreenview/ScreenshareTool.h"
#include "modules/screenshare/ScreenshareVirovovu.h"
#include "plugins/PluginContext.h"
#include "tests/FakeMediaPlayer.h"
#include "tests/LogCapture.h"
#include "view/classboard/StudentClassBoard.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/headview/ClassStatusFrame.h"
#include "view/headview/RyClassBoardHeaderBar.h"
#include "view/avplayer/AVPlayerBaseView.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/common/ToastTipManager.h"
#include "view/diceview/DiceDialogManager.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/previewcontainer/SeatBoard.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/StudentTimerController.h"
#include "view/timer/StudentTimerDialog.h"
#include "view/timer/TeacherTimerDialog.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "view/webtools/ClassWebTools.h"
#include "virovovu/VirovovuRoom.h"

#include <QDateTime>
#include <QDialog>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace classboardtest;
using namespace mainwindowtest;
using namespace roleboardtest;

namespace {

// Records the class events the board hands its plug-in context.
class RecordingPluginContext : public PluginContext
{
public:
    // Points at a list owned by whoever made the context, so that list must outlive it. The tests
    // pass the fixture's pluginEvents.
    QStringList *events;
    explicit RecordingPluginContext(QStringList *log)
        : events(log)
    {
    }
    // An event is written as a tag, a colon and a detail, so a test can look for one exact text:
    // joining class c1 gives "joined:c1". Without a class the detail is empty and the entry reads
    // "joined:".
    void onJoinClassRoom(ClassEntry *entry) override { *events << "joined:" + (entry ? entry->getClassUniqueId() : ""); }
    void onUserJoined(User *user) override { *events << "user:" + (user ? user->getId() : QString()); }
    void onClassStarted(ClassEntry *) override { *events << "started"; }
    void onClassEnd(ClassEntry *) override { *events << "ended"; }
    void onClassStatusUpdated(ClassEntry *entry) override { *events << "status:" + QString::number(entry->getStatus()); }
};

// Adds to the class board fixture the join the wiring tests share, typed access to the board that
// came up, and the lookups they poll. Its tests run whole classes, so a test that needs a second
// class calls stopClient() and fresh() before it joins again.
class BoardWiringTest : public ClassBoardFixture
{
protected:
    // Filled only after joinClass() was called with recordPlugin set; otherwise the recording
    // context isn't installed and the list stays empty.
    QStringList pluginEvents;

    // The cast yields null when the current board is of another class, so asserting on
    // board<StudentClassBoard>() also checks that the join produced the right role's board.
    template <class Board = ClassBoard>
    Board *board() const
    {
        return qobject_cast<Board *>(classBoard());
    }

    // Null in a student's class, and tests use the result unchecked, so call it only after joining
    // as a teacher.
    TeacherClassBoard *teacher() const { return board<TeacherClassBoard>(); }

    // Joins class "1vsN" in the given role and sets t1 as its teacher. The default status 2 stands
    // for a class already running; tests that need the time before class pass 1. A fatal failure
    // in here returns from this helper only, not from the calling test, which is why several tests
    // assert on the board again afterwards.
    void joinClass(const QString &userType, int status = 2, bool recordPlugin = false,
                   const std::function<void()> &beforeJoin = {})
    {
        answerLightWeightStarts();
        // The callback runs as part of the join, which lets a test change configuration, runtime
        // values or the join reply ahead of it. The plug-in context is swapped first, so
        // beforeJoin already works with the recording one.
        ASSERT_NO_FATAL_FAILURE(joinClassAs(userType, status, "1vsN", {{"teacherId", "t1"}}, [&] {
            if (recordPlugin)
                context()->replacePluginContext(std::make_unique<RecordingPluginContext>(&pluginEvents));
            if (beforeJoin)
                beforeJoin();
        }));
        // The class's teacher, as the join reply leaves him out.
        context()->getCurrentClass()->setTeacherId(QStringLiteral("t1"));
    }

    // Name of the document in front, or an empty string while there is no container or it has no
    // item yet. That makes it usable as a polling condition before the first document has opened.
    static QString frontDocument()
    {
        DocContainer *front = MutiDocManager::instance()->currentContainer();
        return front && front->item() ? front->item()->docName() : QString();
    }

    // The teacher's tool bar once his whiteboard room on the test server is entered.
    void enterTeachersWhiteboardRoom(qortest::WhiteboardServer &server, VirovovuFrame *&bar)
    {
        // The server has to be running before the client is pointed at it. The class is entered in
        // two steps here, startClassClient() and then enterAndJoin(), instead of through
        // joinClass(), because the server has to be set between them: the join is what leads the
        // board into its whiteboard room.
        ASSERT_TRUE(server.start());
        enableWhiteboard();
        startClassClient(QStringLiteral("teacher"));
        useWhiteboardServer(server);
        ASSERT_NO_FATAL_FAILURE(enterAndJoin(2));
        // Handed back through a reference parameter because the ASSERT macros return without a
        // value and so work only in a void function. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE, so a failed entry stops them before they use a null bar.
        bar = board()->virovovuToolBar();
        ASSERT_NE(bar, nullptr);
        // The room is entered asynchronously after the join has returned, so the entry is polled
        // for up to 20 seconds.
        ASSERT_TRUE(qortest::waitUntil([&] { return board()->virovovuRoom()->isEntered(); }, 20000));
    }
};

} // namespace

// SeatBoard::current() is process-wide, so the test follows it through a teacher's class, its end,
// and a student's class: set, null, and still null.
TEST_F(BoardWiringTest, OnlyTheTeacherBoardAnswersTheSeatContainersAndOnlyWhileItLives)
{
    joinClass(QStringLiteral("teacher"));
    SeatBoard *seats = SeatBoard::current();
    ASSERT_NE(seats, nullptr);
    EXPECT_EQ(seats, teacher()->seatBoard());
    // The limit tip is the teacher board's own, with the container's number in it.
    seats->showSeatLimitTip(6);
    // The answerer keeps the texts of the tips it met. Looking for the 6 passed in above proves
    // that the number reached the text, whatever the language around it.
    ASSERT_FALSE(answerer->texts.isEmpty());
    EXPECT_TRUE(answerer->texts.last().contains(QLatin1String("6"))) << answerer->texts.last().toStdString();
    // No student has joined this class, so s1 can't be on the stage.
    EXPECT_FALSE(seats->isUserOnStage(QStringLiteral("s1")));
    stopClient();
    // The pointer must be taken back with the board. If it stayed set, a seat container asking
    // later would call into a destroyed object.
    EXPECT_EQ(SeatBoard::current(), nullptr);

    // Starts the second half from a new state; the student's class must not inherit anything from
    // the teacher's.
    fresh();
    joinClass(QStringLiteral("student"));
    ASSERT_NE(board<StudentClassBoard>(), nullptr);
    EXPECT_EQ(SeatBoard::current(), nullptr);
}

// Runs the same update twice, with and without a teacher's board, and shows that the answer about
// the stage comes from the board and isn't a default of the group manager.
TEST_F(BoardWiringTest, TheSmallClassGroupsAskTheTeacherBoardWhoIsOnStageWhileItLives)
{
    joinClass(QStringLiteral("teacher"));
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    groups->addUser(QStringLiteral("g1"), QStringLiteral("Group"), QStringLiteral("0"), QStringLiteral("s1"));
    SmallClassGroup *group = groups->group(QStringLiteral("g1"));
    ASSERT_NE(group, nullptr);
    // Set by hand to the opposite of what the stage says, so that the update has something to
    // correct.
    group->seatUp = true;
    // Nobody is on the teacher's stage: the group comes down.
    groups->updateStudentSeatUp(QStringLiteral("s1"));
    EXPECT_FALSE(group->seatUp);
    stopClient();

    // Without the teacher's board there is no stage to follow.
    groups->addUser(QStringLiteral("g1"), QStringLiteral("Group"), QStringLiteral("0"), QStringLiteral("s1"));
    // Looked up again after the new addUser() call; the pointer from the first half isn't carried
    // across the end of the client.
    group = groups->group(QStringLiteral("g1"));
    ASSERT_NE(group, nullptr);
    group->seatUp = true;
    groups->updateStudentSeatUp(QStringLiteral("s1"));
    // With no board to ask, the flag keeps the value it was given. Treating a missing stage as an
    // empty one would bring the group down here.
    EXPECT_TRUE(group->seatUp);
    // The manager is a singleton, so a group left in it would still be there for the next test in
    // this process.
    groups->clear();
}

// Switches the note board on and off through the notification centre, the way the rest of the
// program does, and checks place, visibility and document on the way.
TEST_F(BoardWiringTest, TheTeachersNoteBoardSitsBesideTheCourseAreaOnTheBoardsRoom)
{
    joinClass(QStringLiteral("teacher"));
    // A precondition: the panel is looked for in a standard group class, and a failure here tells
    // a wrong class type from a missing panel.
    ASSERT_TRUE(TeacherClassBoard::isStandardGroupClass());
    auto *note = qobject_cast<TeacherNoteBoardPanel *>(teacher()->noteBoardPanel());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->parentWidget(), teacher());
    EXPECT_TRUE(note->isHidden());

    emit NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    // isVisibleTo() asks whether the panel would show if its parent did, so the check holds even
    // when the board itself isn't on screen.
    EXPECT_TRUE(note->isVisibleTo(teacher()));
    // The document id is derived from the class and the current user, which gives a teacher a note
    // document of his own in each class.
    const QString noteId = TeacherNoteBoardPanel::noteDocId(teacher()->currentClass()->getClassUniqueId(),
                                                            context()->getCurrentUser()->getId());
    // Loading may still be under way when the signal returns. The page counts as right whether it
    // is already current or still pending, so no wait is needed.
    EXPECT_TRUE(note->getCurrentDocId() == noteId || note->getPendingDocId() == noteId);
    emit NotificationCenter::instance()->signal_changeNoteBoardMode(false);
    EXPECT_TRUE(note->isHidden());
}

// Goes through the notification signals, not the tools' own methods, so it covers the connection
// as well as the tools.
TEST_F(BoardWiringTest, TheBoardsCarryTheWebToolsAndTheTeachersDiceClickThrowsTheDice)
{
    joinClass(QStringLiteral("teacher"));
    ClassWebTools *tools = teacher()->webTools();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->parent(), teacher());
    setInRoom(true);
    emit NotificationCenter::instance()->signal_diceClicked();
    EXPECT_EQ(tools->diceManager(), nullptr); // the click is handled once its emitter returned
    ASSERT_TRUE(qortest::waitUntil([&] { return tools->diceManager() != nullptr; }, 20000));

    // The roll call is the tools' too: nobody to call in an empty class, which a tip says.
    bool tipShown = false;
    // The roll call opens its tip as a modal dialog and runs a nested event loop, so the emit
    // below doesn't return until the tip is closed. This timer is queued first and fires inside
    // that loop to close it; without it the test would hang there.
    QTimer::singleShot(0, [&] {
        if (QDialog *tip = window()->modalDialog()) {
            tipShown = true;
            tip->close();
        }
    });
    // Capture has to begin before the signal, because the tip is logged while the emit is still
    // running.
    LogCapture log;
    emit NotificationCenter::instance()->signal_randomRollCall();
    // Can be read right after the emit: the dialog was opened and closed within that call.
    EXPECT_TRUE(tipShown);
    EXPECT_TRUE(log.contains(QStringLiteral("popTipDialogWithKey randomRollCallwith0student")));
    // With nobody to call, the tip takes the place of the roll call view, which isn't made at all.
    EXPECT_EQ(tools->rollCallView(), nullptr);
    stopClient();

    fresh();
    joinClass(QStringLiteral("student"));
    ASSERT_NE(board<StudentClassBoard>(), nullptr);
    ASSERT_NE(board()->webTools(), nullptr);
    EXPECT_EQ(board()->webTools()->parent(), board());
}

// Follows the document manager, a singleton, from the page opened with the class through a second
// document to the end of the client.
TEST_F(BoardWiringTest, TheTeacherBoardOpensDocumentsThroughTheDocumentManagerUntilItGoes)
{
    joinClass(QStringLiteral("teacher"));
    MutiDocManager *manager = MutiDocManager::instance();
    ASSERT_EQ(teacher()->docManager(), manager);
    // Entering the class opens the default whiteboard page.
    ASSERT_TRUE(qortest::waitUntil([] { return frontDocument() == QLatin1String("0.blank"); }, 20000));

    // Sends the request a document list would send, through the notification centre. Opening is
    // asynchronous, so the front document is polled afterwards.
    emit NotificationCenter::instance()->signal_openOnlineDoc(QStringLiteral("5.blank"), QString(), {});
    ASSERT_TRUE(qortest::waitUntil([] { return frontDocument() == QLatin1String("5.blank"); }, 20000));
    // These are 0.blank and 5.blank: a new document comes to the front and the earlier one stays
    // open behind it.
    EXPECT_EQ(manager->docList().size(), 2);
    // The board's whiteboard panel shows the front document's page.
    auto *panel = qobject_cast<WhiteBoardPanel *>(teacher()->getWhiteBoardPanel());
    ASSERT_NE(panel, nullptr);
    const QString front = manager->currentContainer()->docId();
    // The panel may still be loading the page, so a pending id is accepted as well as a current
    // one.
    EXPECT_TRUE(panel->currentDocId() == front || panel->pendingDocId() == front);

    stopClient();
    // The manager outlives the board, so the board has to close its documents when it goes.
    // Otherwise their containers would remain in the manager for the next class.
    EXPECT_TRUE(manager->docList().isEmpty());
    EXPECT_EQ(manager->currentContainer(), nullptr);
}

// Three classes in a row cover a teacher without and with a whiteboard, and a student with one.
// The panel exists in each of them; the tool bar exists only where the whiteboard is enabled.
TEST_F(BoardWiringTest, EachRoleHasItsWhiteboardPanelAndTheToolBarFollowsTheBoardsRoom)
{
    // The body is skipped where this call returns true, so it has to stay the first statement,
    // ahead of anything that sets up a client.
    if (runInOwnProcess())
        return;
    struct Case
    {
        const char *userType;
        bool whiteboard;
        bool slavePanel;
    };
    for (const Case &c : {Case{"teacher", false, false}, Case{"teacher", true, false}, Case{"student", true, true}}) {
        SCOPED_TRACE(std::string(c.userType) + (c.whiteboard ? " with" : " without") + " whiteboard");
        // Has to come before joinClass(), since the board decides on its tool bar while the class
        // is entered.
        if (c.whiteboard)
            enableWhiteboard();
        joinClass(QString::fromLatin1(c.userType));
        ClassBoard *b = board();
        auto *panel = qobject_cast<WhiteBoardPanel *>(b->getWhiteBoardPanel());
        ASSERT_NE(panel, nullptr);
        // The slave panel is itself a WhiteBoardPanel, so the first cast succeeds for both roles
        // and only this second one tells them apart.
        EXPECT_EQ(qobject_cast<SlaveWhiteboardPanel *>(panel) != nullptr, c.slavePanel);
        EXPECT_EQ(panel->parentWidget(), b);
        VirovovuFrame *bar = b->virovovuToolBar();
        if (!c.whiteboard) {
            EXPECT_EQ(bar, nullptr);
            EXPECT_EQ(b->virovovuFrame(), nullptr);
        } else {
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(b->virovovuFrame(), bar);
            // Bar and room refer to each other, and both directions are checked: a link renewed on
            // one side alone would leave strokes or state going to the wrong room.
            EXPECT_EQ(bar->virovovuRoom(), b->virovovuRoom().data());
            EXPECT_EQ(b->virovovuRoom()->virovovuFrame(), bar);
            // A reset gives the board a new room; the bar works on that one.
            b->reset();
            // The room is asked for again here because reset() replaced it. A bar still holding
            // the earlier room would differ from the board's new one in this comparison.
            EXPECT_EQ(bar->virovovuRoom(), b->virovovuRoom().data());
            EXPECT_EQ(b->virovovuRoom()->virovovuFrame(), bar);
        }
        // Each round ends its client and starts afresh, so the next role doesn't meet the board or
        // the settings of this one.
        stopClient();
        fresh();
    }
}

namespace {

// Makes two protected methods of the board callable from a test. The using declarations publish
// the names, yet &GatherHooks::tempHideContentOnGatherOpen still has the type of a ClassBoard
// member pointer, so it can be applied to a plain ClassBoard. No object of this type is ever made.
struct GatherHooks : ClassBoard
{
    using ClassBoard::recoverDisplayContentOnGatherStop;
    using ClassBoard::tempHideContentOnGatherOpen;
};

// The same access trick for the two calls that switch the content between documents and video.
struct ContentFlips : ClassBoard
{
    using ClassBoard::flipContentToSlide;
    using ClassBoard::flipContentToVideo;
};

} // namespace

// Covers two things that act on the bar from outside: a move of the main window and the opening of
// the gather view.
TEST_F(BoardWiringTest, TheWhiteboardToolBarFollowsAMovedWindowAndFadesUnderTheGatherView)
{
    if (runInOwnProcess())
        return;
    enableWhiteboard();
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    VirovovuFrame *bar = b->virovovuToolBar();
    ASSERT_NE(bar, nullptr);
    bar->show();
    // Called by name through the meta-object, which reaches a slot whatever its access level and
    // returns false if the name no longer exists. Renaming the slot therefore fails here at run
    // time, not when compiling.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "resizeVirovovuFrame", Qt::DirectConnection));
    // The bar's position is compared in screen coordinates, so the board's origin is mapped to the
    // screen before the two are subtracted. The difference is what must survive the move.
    const QPoint offset = bar->pos() - b->mapToGlobal(QPoint(0, 0));
    const QPoint before = b->mapToGlobal(QPoint(0, 0));
    // The two distances differ, so a mix-up of x and y would show in the offset.
    window()->move(window()->pos() + QPoint(37, 23));
    // A window system may carry out a move later than the call. Going on only once the board's
    // origin has changed keeps the check below from passing on a window that hasn't moved yet.
    ASSERT_TRUE(qortest::waitUntil([&] { return b->mapToGlobal(QPoint(0, 0)) != before; }));
    // Sent by hand, so the bar's follow-up happens now, with the final position. If the origin
    // went from (100, 50) to (137, 73), the bar must have moved by the same (37, 23).
    emit window()->signal_windowMoved();
    EXPECT_EQ(bar->pos() - b->mapToGlobal(QPoint(0, 0)), offset);

    qortest::LogCapture log;
    (b->*(&GatherHooks::tempHideContentOnGatherOpen))();
    // Under the gather view the bar is made nearly transparent instead of being hidden, so the
    // test reads its opacity and not its visibility.
    EXPECT_LT(bar->windowOpacity(), 0.1);
    EXPECT_TRUE(log.contains("temphide:hide virovovu_frame_"));
    (b->*(&GatherHooks::recoverDisplayContentOnGatherStop))();
    // Compared exactly: recovery has to restore full opacity, not merely something above the
    // threshold used for hiding.
    EXPECT_EQ(bar->windowOpacity(), 1.0);
    EXPECT_TRUE(log.contains("temphide:recoverDisplay virovovu_frame_"));
}

// A tool bar section without the orientation or the side: the bar and the board both take the
// default, so the bar stands where its orientation puts it.
struct ToolBarProfileCase
{
    // JSON text written as it stands to profile.ini before the class is joined.
    const char *profile;
    // The orientation expected from the profile, from which the expected x position follows too.
    bool vertical;
};

// Joins the board fixture with the profile parameter, so one test body runs once for each profile
// listed below.
class ToolBarProfileTest : public BoardWiringTest, public ::testing::WithParamInterface<ToolBarProfileCase>
{
};

// Bar and board both read the orientation from the profile. If their defaults differed, a bar
// drawn upright would be placed as a horizontal one, so the test checks the bar's own answer and
// the place the board gave it.
TEST_P(ToolBarProfileTest, TheBoardPlacesTheBarByTheOrientationTheBarHas)
{
    if (runInOwnProcess())
        return;
    // Must precede joinClass(), which builds the bar from this profile.
    writeAppFile(QStringLiteral("profile.ini"), GetParam().profile);
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    VirovovuFrame *bar = b->virovovuToolBar();
    ASSERT_NE(bar, nullptr);
    bar->show();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "resizeVirovovuFrame", Qt::DirectConnection));
    EXPECT_EQ(bar->isVertical(), GetParam().vertical);
    const QPoint origin = b->mapToGlobal(QPoint(0, 0));
    // Vertical: at the left edge; horizontal on the default side: 80 px in from the right edge.
    EXPECT_EQ(bar->x(), GetParam().vertical ? origin.x() : origin.x() + b->width() - bar->width() - 80);
}

// The first profile has a tool bar section with buttons but no layout, so the default orientation,
// vertical, applies. The second names the horizontal layout but no side, so the default side
// applies.
INSTANTIATE_TEST_SUITE_P(
    SectionWithoutTheKey, ToolBarProfileTest,
    ::testing::Values(
        ToolBarProfileCase{
            R"({"default": {"control": {"virovovu": "enabled"}, "ui": {"virovovu": {"buttons": ["pen"]}}}})", true},
        ToolBarProfileCase{
            R"({"default": {"control": {"virovovu": "enabled"}, "ui": {"virovovu": {"layout": "horizontal"}}}})",
            false}));

// The class-end reminder exists only where the class's profile asks for it.
struct EndHintProfileCase
{
    // Put into the profile text as the value of the key with the same name. It also serves as the
    // test's name suffix.
    const char *endClassHint;
    bool reminds;
};

// Runs one body over the profile values listed below it.
class EndHintProfileTest : public BoardWiringTest, public ::testing::WithParamInterface<EndHintProfileCase>
{
};

// The board leaves the reminder out entirely when it isn't enabled, so a null pointer is the
// expected result for those values and not a failure.
TEST_P(EndHintProfileTest, TheBoardCountsDownToTheEndOnlyWhenTheProfileEnablesIt)
{
    if (runInOwnProcess())
        return;
    // The value replaces %1 in the JSON, for example "endClassHint": "disabled".
    writeAppFile(QStringLiteral("profile.ini"),
                 QStringLiteral(R"({"default": {"control": {"endClassHint": "%1"}}})").arg(GetParam().endClassHint).toUtf8());
    // Gives the class an end one hour ahead in the join reply. An end in the future is what lets
    // the reminder count down at all, so isCounting() below has a meaning.
    joinClass(QStringLiteral("student"), 2, false,
              [&] { join->joinReply.endTime = QDateTime::currentDateTime().addSecs(3600); });
    ClassBoard *b = board();
    // Drives the board's layout step directly instead of waiting for a real resize event.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "contentFrameResized", Qt::DirectConnection));
    ClassEndTips *tips = b->classEndTips();
    EXPECT_EQ(tips != nullptr, GetParam().reminds);
    if (tips)
        EXPECT_TRUE(tips->isCounting());
}

// The word "true" is in the list to show that only the exact value "enabled" switches the reminder
// on; other affirmative words count as off.
INSTANTIATE_TEST_SUITE_P(EndClassHint, EndHintProfileTest,
                         ::testing::Values(EndHintProfileCase{"enabled", true}, EndHintProfileCase{"disabled", false},
                                           EndHintProfileCase{"true", false}),
                         [](const ::testing::TestParamInfo<EndHintProfileCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in such a
                             // suffix and wants the suffixes distinct, so a new value must keep to
                             // that.
                             return std::string(info.param.endClassHint);
                         });

// An assistant does not enter the whiteboard room with the join but once the class runs; the
// join-state handler watches that entry as it watches the join's.
TEST_F(BoardWiringTest, AnAssistantsLaterWhiteboardEntryIsWatched)
{
    if (runInOwnProcess())
        return;
    // Declared before the client is started and kept for the whole test, since the client talks to
    // it during the join.
    qortest::WhiteboardServer server;
    ASSERT_TRUE(server.start());
    enableWhiteboard();
    startClassClient(QStringLiteral("assistant"));
    useWhiteboardServer(server);
    // Starts before the join so that nothing logged during it is missed.
    qortest::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(enterAndJoin(2, "1vsN", {{"teacherId", "t1"}}));
    // Shows that the whiteboard isn't part of this join. Without this check the log line below
    // could stem from the ordinary entry that other roles make.
    ASSERT_FALSE(context()->getClassController()->needJoinVirovovu());
    ASSERT_TRUE(classBoard()->virovovuRoom()->hasRoom());
    EXPECT_TRUE(log.contains("JoinStateHandler:virovovu join"));
}

// Follows the start of a teacher's whiteboard in stages: bar visible, page visible, tools enabled,
// then the pen chosen.
TEST_F(BoardWiringTest, TheTeachersToolBarShowsOnceHisWhiteboardRoomIsEntered)
{
    if (runInOwnProcess())
        return;
    qortest::WhiteboardServer server;
    VirovovuFrame *bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(enterTeachersWhiteboardRoom(server, bar));
    // Checked without a wait, because the helper returns only after the room was entered and the
    // bar has to be shown with that entry.
    EXPECT_TRUE(bar->isVisible());
    // The page shows with the room; once the documents are back the tools work, and the pen takes
    // the mouse onto the page.
    QWidget *page = board()->getWhiteBoardPanel();
    // Page and tools become ready at different times after the entry, so they are awaited
    // separately and a failure names the stage that didn't come.
    ASSERT_TRUE(qortest::waitUntil([&] { return page->isVisible(); }, 20000));
    ASSERT_TRUE(qortest::waitUntil([&] { return bar->isEnabled(); }, 20000));
    // Until a drawing tool is chosen the page lets mouse events through to the document beneath
    // it. With the pen this must end, or strokes would land on the document as clicks.
    EXPECT_TRUE(page->testAttribute(Qt::WA_TransparentForMouseEvents));
    bar->clickButtonByName(QStringLiteral("penButton"));
    EXPECT_FALSE(page->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The bar has to be visible before the switch to video, and that needs an entered room; otherwise
// a bar that had never been shown would pass the first check.
TEST_F(BoardWiringTest, TheTeachersToolBarLeavesWithTheDocumentsAndComesBackWithThem)
{
    if (runInOwnProcess())
        return;
    qortest::WhiteboardServer server;
    VirovovuFrame *bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(enterTeachersWhiteboardRoom(server, bar));
    ASSERT_TRUE(bar->isVisible());
    ClassBoard *b = board();
    (b->*(&ContentFlips::flipContentToVideo))();
    // Both switches take effect before the call returns, so no waiting is involved here or after
    // the switch back.
    EXPECT_FALSE(bar->isVisible());
    (b->*(&ContentFlips::flipContentToSlide))();
    EXPECT_TRUE(bar->isVisible());
}

// Forces a failed load by pointing the library folder at an empty directory, then looks for the
// notice under its key.
TEST_F(BoardWiringTest, AWhiteboardLibraryThatCannotLoadLeavesANoticeThatStays)
{
    if (runInOwnProcess())
        return;
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // A static setting for the whole process, which has to be made before the class is joined and
    // the library is loaded. It also explains why this test must not share a process with others.
    VirovovuRoom::setLibraryFolder(empty.path());
    enableWhiteboard();
    qortest::LogCapture log;
    joinClass(QStringLiteral("teacher"));
    ASSERT_TRUE(qortest::waitUntil(
        [] { return ToastTipManager::instance()->isToastShown(QStringLiteral("virovovuInitializeFailed")); }, 20000));
    // Made as a toast that stays, not one that closes by itself.
    EXPECT_FALSE(log.messagesWith(QStringLiteral(",1,virovovuInitializeFailed")).isEmpty());
}

// The document area is whichever of the slide frame and the core video frame is showing, and the
// panel has to cover exactly that one.
TEST_F(BoardWiringTest, TheWhiteboardPanelLiesOverTheDocumentArea)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    QWidget *panel = b->getWhiteBoardPanel();
    ASSERT_NE(panel, nullptr);
    b->resize(1280, 720);
    // Layout settles through the event loop, so the geometries are compared repeatedly. The area
    // is mapped into the board's coordinates because the panel is the board's child while the area
    // may be nested deeper. An empty area is refused, since it could match a panel that hasn't
    // been laid out either.
    ASSERT_TRUE(qortest::waitUntil([&] {
        const QWidget *area = b->sliderFrame()->isVisible() ? static_cast<QWidget *>(b->sliderFrame())
                                                            : static_cast<QWidget *>(b->coreVideoFrame());
        return !area->size().isEmpty() && panel->geometry() == QRect(area->mapTo(b, QPoint(0, 0)), area->size());
    }, 20000));
}

// Runs a cancelled share, a real one, a second press during it and the stop, and counts the
// board's two signals throughout. The counts build on each other, so a step can't be moved without
// adjusting those after it.
TEST_F(BoardWiringTest, AScreenShareRunsOneManagerAndTellsTheRecordingAndTheBar)
{
    joinClass(QStringLiteral("teacher"));
    TeacherClassBoard *b = teacher();
    setInRoom(true);
    ASSERT_NE(b->floatExploreFrame(), nullptr);
    // Both spies are attached before the first press, so the counts below cover the whole test.
    QSignalSpy recordType(b, &TeacherClassBoard::signal_updateRecordType);
    QSignalSpy unshared(b, &TeacherClassBoard::signal_unShareScreen);

    // The teacher closes the source dialog: nothing is shared and the bar hears so.
    answerer->custom = [](QWidget *dialog) {
        auto *source = qobject_cast<ScreenshareDialog *>(dialog);
        // Queued, so the click is delivered after this callback has returned and the dialog's own
        // event loop is running. The callback returns true only for the source dialog, which marks
        // that one as handled.
        if (source)
            QMetaObject::invokeMethod(source->closeButton(), "click", Qt::QueuedConnection);
        return source != nullptr;
    };
    emit b->floatExploreFrame()->signal_shareScreen();
    EXPECT_FALSE(b->isScreenSharing());
    // The signal comes although nothing was shared: the bar's button was pressed and needs to hear
    // that the attempt is over.
    EXPECT_EQ(unshared.count(), 1);
    // The recording isn't told about a cancelled attempt, since what it records hasn't changed.
    EXPECT_TRUE(recordType.isEmpty());

    answerer->custom = [](QWidget *dialog) {
        auto *source = qobject_cast<ScreenshareDialog *>(dialog);
        if (source)
            QMetaObject::invokeMethod(source->startButton(), "click", Qt::QueuedConnection);
        return source != nullptr;
    };
    emit b->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(b->isScreenSharing());
    // A guarded pointer, which turns null when the manager is destroyed; the last check of the
    // test relies on that.
    QPointer<ScreenshareManager> manager = b->screenshareManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->layer(), nullptr); // the share's layer over the screen
    EXPECT_EQ(recordType.count(), 1);
    // The signal carries 0 when a share begins and 1 when it ends.
    EXPECT_EQ(recordType.last().at(0).toInt(), 0);
    // A second press while sharing changes nothing.
    emit b->floatExploreFrame()->signal_shareScreen();
    // Still the same manager and no further signal: a press during a share must not open a second
    // one over it.
    EXPECT_EQ(b->screenshareManager(), manager.data());
    EXPECT_EQ(recordType.count(), 1);

    // The teacher ends the share from its tool bar.
    emit manager->signal_onStopScreenshare();
    EXPECT_FALSE(b->isScreenSharing());
    EXPECT_EQ(b->screenshareManager(), nullptr);
    ASSERT_EQ(recordType.count(), 2);
    EXPECT_EQ(recordType.last().at(0).toInt(), 1);
    // One from the cancelled attempt and one from this stop.
    EXPECT_EQ(unshared.count(), 2);
    // The manager of that share goes with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(manager.isNull());
}

// Grows the board to cause a new layout and waits for the recording's update in the log, as the
// update follows the layout through the event loop.
TEST_F(BoardWiringTest, TheTeacherBoardRefreshesTheRecordingWhenItsContentIsLaidOutAgain)
{
    joinClass(QStringLiteral("teacher"));
    LogCapture log;
    board()->resize(board()->width() + 40, board()->height() + 20);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("RecordManager::updateRecord")); }, 20000));
}

// Takes a document recording from its configuration to its end: the address, the recorded widget,
// the header's mark, the picture that arrives, an error tip and the stop.
TEST_F(BoardWiringTest, ADocumentRecordedClassPushesTheDocumentAreaUntilTheClassEnds)
{
    joinClass(QStringLiteral("teacher"), 2, false, [&] {
        // These values have to be in place before the join, which is when the recording is set up
        // from them.
        context()->setConfigValue("enableServerRecord", "true");
        context()->setConfigValue("recordMode", "document");
        context()->setConfigValue("recordServerUrls", "rtmp://record.test/live;rtmp://other.test/live");
        // The address a recorder last reported, not a configured one, is where the push goes on.
        context()->setConfigValue("recordServerUrl", "rtmp://record.test/live");
        context()->setRuntimeValue(QStringLiteral("recordServerUrl"), QStringLiteral("rtmp://other.test/live"));
    });
    // If the configuration led to another mode, the later checks would fail for reasons hard to
    // read, so the mode is settled first.
    ASSERT_EQ(context()->getClassController()->getRecordMode(), ServerDocumentRecord);
    ASSERT_TRUE(RecordManager::instance()->isInitialized());
    EXPECT_EQ(RecordAdapter::current(), nullptr) << "no recorder program is chosen for a document recording";
    ClassEntry *entry = context()->getCurrentClass();
    emit NotificationCenter::instance()->signal_classStarted(entry);
    emit NotificationCenter::instance()->signal_classStatusUpdated(entry); // a second start changes nothing
    ASSERT_TRUE(DocRecorder::isRecording());
    // The cast is unchecked and rests on the assertions above: the mode is the document recording
    // and a recorder is running.
    auto *recorder = static_cast<QorDocRecorder *>(DocRecorder::instance());
    // The push address is the server, a slash and the stream name. The runtime value names
    // other.test, the configured recordServerUrl names record.test, and the runtime value has to
    // win.
    EXPECT_EQ(recorder->pushUrl(), "rtmp://other.test/live/" + context()->getClassController()->makeStreamName());
    // Which widget is recorded depends on what the class shows, so the expected one is worked out
    // here by the same choice between slide and video.
    QWidget *area = teacher()->sliderFrame()->isVisible() ? static_cast<QWidget *>(teacher()->sliderFrame())
                                                          : teacher()->coreVideoFrame();
    EXPECT_EQ(recorder->recordTarget(), area);
    // The teacher's header shows the recording once the stream is pushed.
    auto *header = qobject_cast<RyClassBoardHeaderBar *>(teacher()->headerBar());
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return header->statusFrame()->isRecordingShown(); }, 15000));

    // What the pushed stream plays is the document area.
    QFrame seat;
    // A plain frame on screen takes the played picture, so its colour can be read back.
    seat.resize(320, 240);
    seat.show();
    // Declared after the frame it plays into, so it is destroyed first and can't draw into a frame
    // that is gone.
    KmPlayerAdapter player(nullptr, 0);
    player.setStream(recorder->pushUrl(), 1);
    player.setVideoFrame(&seat);
    player.play();
    const QImage shown = area->grab().toImage();
    // The mask drops the alpha byte, so 0xFF336699 becomes 0x336699 and only the colour is
    // compared.
    const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu;
    // Compared as near and not as equal, because encoding and decoding a video shifts colours a
    // little. The wait allows for the time the stream needs to start.
    EXPECT_TRUE(qortest::waitUntil([&] { return livetest::near(livetest::centreColour(seat), middle); }, 15000))
        << std::hex << livetest::centreColour(seat) << " for " << middle;
    player.stop();

    // A failure of the document recorder reaches the teacher as its tip.
    emit recorder->signal_recordError(2, QString());
    EXPECT_NE(ToastTipManager::instance()->findToast(QStringLiteral("km_failedToOpenMicrophoneOrSpeaker")), nullptr);

    // The class end has to stop the recorder and clear the header's mark in the same call, so both
    // are checked without waiting.
    emit NotificationCenter::instance()->signal_classEnd(entry);
    EXPECT_FALSE(DocRecorder::isRecording());
    EXPECT_FALSE(header->statusFrame()->isRecordingShown());
}

// The adapters report through one shared signal object. Emitting on it stands in for a recorder
// program, so none has to run for this test.
TEST_F(BoardWiringTest, TheTeacherBoardHearsTheRecorderProgramsThroughTheirRelay)
{
    joinClass(QStringLiteral("teacher"));
    auto *header = qobject_cast<RyClassBoardHeaderBar *>(teacher()->headerBar());
    ASSERT_NE(header, nullptr);
    RecordAdapterSignal *relay = RecordAdapter::signalObject();
    emit relay->signal_recordStarted(ServerObsRecord);
    EXPECT_TRUE(header->statusFrame()->isRecordingShown());
    emit relay->signal_recordSeverChanged(QStringLiteral("rtmp://other.test/live"));
    // The address is kept as a runtime value, the same one from which a later push takes its
    // server.
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("recordServerUrl")), QStringLiteral("rtmp://other.test/live"));
    // Every push server failed: the teacher's tip, after the adapter's own operation has returned.
    emit relay->signal_recordException(4, QStringLiteral("rtmp"));
    // Just after the emit the tip must not exist yet. It is put off to the event loop, so the
    // adapter can finish the operation that raised the signal before the teacher's board reacts.
    EXPECT_EQ(ToastTipManager::instance()->findToast(QStringLiteral("obs_failedToConnectRTMPServer")), nullptr);
    EXPECT_TRUE(qortest::waitUntil(
        [] { return ToastTipManager::instance()->findToast(QStringLiteral("obs_failedToConnectRTMPServer")); }));
    emit relay->signal_recordStopped(ServerObsRecord);
    EXPECT_FALSE(header->statusFrame()->isRecordingShown());
}

// Joins with status 1, before the class starts, so that the start itself can be observed as an
// event of its own.
TEST_F(BoardWiringTest, ThePluginContextHearsTheTeacherBoardsClassEvents)
{
    joinClass(QStringLiteral("teacher"), 1, true);
    EXPECT_TRUE(pluginEvents.contains(QStringLiteral("joined:c1"))) << pluginEvents.join(',').toStdString();
    EXPECT_TRUE(pluginEvents.contains(QStringLiteral("status:1"))) << pluginEvents.join(',').toStdString();
    // Delivers the member message as the room would; the recorded "user:s1" proves that the user
    // object handed on was the one who joined.
    ASSERT_TRUE(deliverJoin(teacher(), "userJoined", memberMessage("join", QStringLiteral("s1"), QStringLiteral("student"))));
    EXPECT_TRUE(pluginEvents.contains(QStringLiteral("user:s1"))) << pluginEvents.join(',').toStdString();
    setInRoom(true);
    teacher()->startClass();
    // Starting is asynchronous, unlike the join events above, so this one is polled.
    ASSERT_TRUE(qortest::waitUntil([&] { return pluginEvents.contains(QStringLiteral("started")); }, 20000))
        << pluginEvents.join(',').toStdString();
}

// Checks isMade() on both sides of the first reward: the players are made on demand, and a class
// without rewards doesn't pay for them.
TEST_F(BoardWiringTest, TheClassRewardPlaysOnTheTeacherBoard)
{
    joinClass(QStringLiteral("teacher"));
    ClassRewardPlayers *players = board()->rewardPlayers();
    ASSERT_NE(players, nullptr);
    EXPECT_FALSE(players->isMade());
    ClassReward *reward = context()->getClassReward();
    ASSERT_NE(reward, nullptr);
    emit reward->onRewardFired({QStringLiteral("s1")}, 1, QStringLiteral("1"));
    EXPECT_TRUE(players->isMade());
}

// Only the sender differs between the two start commands, apart from the ids that tell them apart.
TEST_F(BoardWiringTest, TheStudentsOnlineTestStartsOnlyOnTheTeachersCommand)
{
    joinClass(QStringLiteral("student"));
    // Both users are made known first. Otherwise the command from s2 could be dropped for coming
    // from a stranger, which would prove nothing about his role.
    ASSERT_TRUE(deliverJoin(board(), "userJoined", memberMessage("join", QStringLiteral("t1"), QStringLiteral("teacher"))));
    ASSERT_TRUE(deliverJoin(board(), "userJoined", memberMessage("join", QStringLiteral("s2"), QStringLiteral("student"))));
    WebOnlineTest *test = board()->webOnlineTest();
    ASSERT_NE(test, nullptr);
    QSignalSpy started(test, &WebOnlineTest::signal_startTest);
    const auto command = [](int id) {
        return QStringLiteral(R"({"cmd":"start","id":%1,"url":"https://quiz.example/q","args":{"tid":"7"}})").arg(id);
    };
    DefaultImSession *session = DefaultImSession::instance();
    emit session->signal_onRecivedOnlineTestCmd(command(4), QStringLiteral("1.0"), QStringLiteral("s2"));
    emit session->signal_onRecivedOnlineTestCmd(command(5), QStringLiteral("1.0"), QStringLiteral("t1"));
    // Two commands were sent and one start came out; its id, 5, shows that it was the teacher's.
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().at(0).toInt(), 5);
}

// Follows the quiz window through start, a stop that is ignored, the teacher's stop, a replacement
// and the close. The test id and the window are separate pieces of state and end at different
// moments.
TEST_F(BoardWiringTest, TheStudentsQuizWindowOpensOnTheTeachersStartAndClosesOnHisClose)
{
    joinClass(QStringLiteral("student"));
    ASSERT_TRUE(deliverJoin(board(), "userJoined", memberMessage("join", QStringLiteral("t1"), QStringLiteral("teacher"))));
    auto *student = board<StudentClassBoard>();
    ASSERT_NE(student, nullptr);
    DefaultImSession *session = DefaultImSession::instance();
    // Sends as t1, whom the join above made known as the teacher.
    const auto send = [session](const QString &command) {
        emit session->signal_onRecivedOnlineTestCmd(command, QStringLiteral("1.0"), QStringLiteral("t1"));
    };
    // The type holds an ampersand on purpose, to see that it is encoded in the window's address.
    const auto start = [](int id) {
        return QStringLiteral(R"({"cmd":"start","id":%1,"url":"https://quiz.example/q","args":{"tid":"7","type":"a&b"}})")
            .arg(id);
    };
    // Two starts before the window opens: only the newer one gets a window.
    send(start(4));
    send(start(5));
    // The window opens later than the command. By then id 5 has replaced id 4, so waiting for 5
    // also shows that the first start opened nothing that lasted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return student->currentTestId() == 5; }, 20000));
    QPointer<WebOnlineTestDialog> first = student->onlineTestDialog();
    ASSERT_FALSE(first.isNull());
    // The ampersand in "a&b" has to arrive as %26. Left as it was, it would end the question type
    // after the "a" and begin a new query item.
    EXPECT_TRUE(first->url().startsWith(QStringLiteral("https://quiz.example/q?questiontype=a%26b&deviceName=pc")));
    EXPECT_TRUE(first->url().contains(QStringLiteral("&userRole=student&language=")));
    EXPECT_TRUE(first->testAttribute(Qt::WA_TranslucentBackground));

    // A stop for another reason leaves the window; the teacher's stop ends the test in it.
    emit board()->webOnlineTest()->signal_stopTest(5, QStringLiteral(R"({"reason":"timeout"})"));
    EXPECT_EQ(student->currentTestId(), 5);
    send(QStringLiteral(R"({"cmd":"stop","id":5,"args":{"reason":"stop_by_teacher"}})"));
    // -1 means that no test is running. The window stays open after the stop, as the next check
    // shows.
    EXPECT_EQ(student->currentTestId(), -1);
    EXPECT_EQ(student->onlineTestDialog(), first.data());

    // The next start replaces the window; the teacher's close hides it, then closes it.
    send(start(6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return student->currentTestId() == 6; }, 20000));
    QPointer<WebOnlineTestDialog> second = student->onlineTestDialog();
    ASSERT_FALSE(second.isNull());
    // A new window and not the old one loaded again, so nothing of the finished test can carry
    // over.
    EXPECT_NE(second.data(), first.data());
    send(QStringLiteral(R"({"cmd":"closedialog","id":6,"args":{}})"));
    // Hiding happens within the command, while the window itself goes later. The student no longer
    // sees it even though the dialog pointer still has to be awaited below.
    EXPECT_FALSE(second->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return student->onlineTestDialog() == nullptr; }, 20000));
    EXPECT_EQ(student->currentTestId(), -1);
}

// The type "1&clienttype=x" would bring a clienttype of its own ahead of the one the client adds.
TEST(StudentQuizStrip, TheQuestionTypeCannotAddQueryItems)
{
    // The ampersand becomes %26 and the equals sign %3D, so the whole text remains one value and
    // the single real clienttype is the last item.
    EXPECT_EQ(StudentClassBoard::largeClassTestUrl(QStringLiteral("https://q.example/s"), QStringLiteral("1&clienttype=x")),
              QStringLiteral("https://q.example/s?questiontype=1%26clienttype%3Dx&clienttype=client"));
}

// A command with 90 seconds goes in and the dialog has to be there, visible and running, when the
// emit returns.
TEST_F(BoardWiringTest, TheTeachersTimerStartShowsTheStudentsCountdown)
{
    joinClass(QStringLiteral("student"));
    auto *student = board<StudentClassBoard>();
    ASSERT_NE(student, nullptr);
    ASSERT_NE(student->timerController(), nullptr);
    emit DefaultImSession::instance()->signal_onRecievedTimerCmd(
        QStringLiteral(R"({"cmd":"start","index":"2","seconds":90})"), QStringLiteral("1.0"));
    StudentTimerDialog *dialog = student->timerController()->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->state(), TimerDialog::Running);
}

namespace {

// A student in a started class whose session sends, with the teacher t1 and a student s2 known.
class StudentDocumentsTest : public BoardWiringTest
{
protected:
    // Non-null in the test bodies, because SetUp() asserts it and GoogleTest skips the body after
    // a fatal failure there.
    StudentClassBoard *student() const { return board<StudentClassBoard>(); }

    // The order matters: the board has to exist before the session is started for it, and the two
    // members join last, so that t1 is known as a teacher and s2 as a student when the first
    // command arrives.
    void SetUp() override
    {
        BoardWiringTest::SetUp();
        joinClass(QStringLiteral("student"));
        ASSERT_NE(student(), nullptr);
        ASSERT_NO_FATAL_FAILURE(startSession("student"));
        ASSERT_NO_FATAL_FAILURE(deliverJoins({QStringLiteral("t1")}, "teacher"));
        ASSERT_NO_FATAL_FAILURE(deliverJoins({QStringLiteral("s2")}));
    }

    // Sends a document command as the session would deliver it. The defaults, t1 and version
    // "1.0", are the combination the student obeys; a test overrides one of them to see the
    // command refused.
    static void receive(const QJsonObject &command, const QString &sender = QStringLiteral("t1"),
                        const QString &version = QStringLiteral("1.0"))
    {
        const QString text = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
        emit DefaultImSession::instance()->signal_onRecivedOnlineDocCmd(text, version, sender);
    }

    // Builds a complete open command, which tests then alter in a single field, so that a refusal
    // can be traced to that field.
    static QJsonObject openDoc(const QString &id, int type, const QString &url)
    {
        return {{"cmd", "openDoc"}, {"docID", id}, {"docType", type}, {"docUrl", url}, {"docName", "Page"}};
    }

    // Counts by text and not by parsing: it looks for "cmd":"name" without a space after the
    // colon, which holds as long as the commands are sent as compact JSON.
    int sentCommands(const QString &cmd) const
    {
        int count = 0;
        for (const auto &message : sent)
            count += message.first.contains(QStringLiteral("\"cmd\":\"%1\"").arg(cmd)) ? 1 : 0;
        return count;
    }
};

} // namespace

// Begins with three commands that are valid but for one thing, then follows one document through
// opening, reopening, a page turn and removal.
TEST_F(StudentDocumentsTest, TheStudentFollowsOnlyTheTeachersDocumentCommands)
{
    // Commands of another student, for another student, or of another version change nothing.
    receive(openDoc("d0", 4, "0.blank"), QStringLiteral("s2"));
    QJsonObject forOther = openDoc("d0", 4, "0.blank");
    forOther.insert("targetUser", "s2");
    receive(forOther);
    receive(openDoc("d0", 4, "0.blank"), QStringLiteral("t1"), QStringLiteral("2.0"));
    // Checked after all three refusals. Each would have opened d0, so a single one getting through
    // shows here.
    EXPECT_TRUE(student()->openDocumentIds().isEmpty());

    receive(openDoc("d1", 4, "1.blank"));
    ASSERT_EQ(student()->openDocumentIds(), QStringList{"d1"});
    SlideAdapter *first = student()->currentDocument();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->docId(), "d1");
    ASSERT_NE(first->widget(), nullptr);
    EXPECT_EQ(first->widget()->parentWidget(), student()->sliderFrame());
    // Opening a document also asks for its present state, because the teacher may have turned
    // pages before the student had it.
    EXPECT_EQ(sentCommands("requestDocSync"), 1);
    auto *panel = qobject_cast<SlaveWhiteboardPanel *>(student()->getWhiteBoardPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->currentDocId() == "d1" || panel->pendingDocId() == "d1");

    // Opened again: the same page, asked for once more.
    receive(openDoc("d1", 4, "1.blank"));
    // The same adapter object as before: reopening must not build the page a second time, yet it
    // does ask for the state again, which brings the count to 2.
    EXPECT_EQ(student()->currentDocument(), first);
    EXPECT_EQ(sentCommands("requestDocSync"), 2);

    // Decks and pictures reach students as page commands only.
    receive(openDoc("d3", 3, "a.png"));
    // A document of type 3 isn't opened on the student's side and doesn't displace the page he
    // sees.
    EXPECT_EQ(student()->openDocumentIds(), QStringList{"d1"});
    EXPECT_EQ(student()->currentDocument(), first);

    receive({{"cmd", "gotoDocPage"}, {"docID", "d1"}, {"pageIndex", 2}, {"stepIndex", 1}});
    // Board and panel are both checked, since the drawing has to turn with the page; strokes would
    // otherwise be shown on the wrong one.
    EXPECT_EQ(student()->lastDocPage(), 2);
    EXPECT_EQ(student()->lastDocStep(), 1);
    EXPECT_EQ(panel->lastShownDoc(), "d1");
    EXPECT_EQ(panel->lastShownPage(), 2);
    receive({{"cmd", "gotoDocPage"}, {"docID", "unknown"}, {"pageIndex", 5}, {"stepIndex", 0}});
    // A page turn for a document that isn't open changes neither the remembered page nor the
    // panel.
    EXPECT_EQ(student()->lastDocPage(), 2);
    EXPECT_EQ(panel->lastShownPage(), 2);

    receive({{"cmd", "removeDoc"}, {"docID", "d1"}});
    EXPECT_TRUE(student()->openDocumentIds().isEmpty());
    EXPECT_EQ(student()->currentDocument(), nullptr);
    // Removal also resets the remembered page to -1, so the next document doesn't start from page
    // 2 of this one.
    EXPECT_EQ(student()->lastDocPage(), -1);
}

// A JSON number isn't a JSON string, and reading it as one gives an empty text. These commands
// show where that would matter: the target, and the id used to open, turn and remove.
TEST_F(StudentDocumentsTest, NumericIdsInADocumentCommandReadAsTheirText)
{
    // A numeric target naming somebody else keeps the command from this student.
    QJsonObject forOther = openDoc("d0", 4, "0.blank");
    // If 42 were read as an empty target, the command would look like one meant for everybody and
    // d0 would open.
    forOther.insert("targetUser", 42);
    receive(forOther);
    EXPECT_TRUE(student()->openDocumentIds().isEmpty());

    QJsonObject numeric = openDoc(QString(), 4, "77.blank");
    numeric.insert("docID", 77);
    receive(numeric);
    ASSERT_EQ(student()->openDocumentIds(), QStringList{"77"});
    // The number has to lead to the same key, "77", under which the document was opened; the
    // removal below depends on it as well.
    receive({{"cmd", "gotoDocPage"}, {"docID", 77}, {"pageIndex", 3}, {"stepIndex", 0}});
    EXPECT_EQ(student()->lastDocPage(), 3);
    receive({{"cmd", "removeDoc"}, {"docID", 77}});
    EXPECT_TRUE(student()->openDocumentIds().isEmpty());
}

// Covers both directions of the playback commands: control, which is taken from the teacher alone,
// and progress, which goes back to the one who asked.
TEST_F(StudentDocumentsTest, AStudentsVideoFollowsOnlyTheTeachersPlaybackAndAnswersProgressToTheAsker)
{
    // Puts test engines in place of the real players. It has to exist before the document is
    // opened, because that is when the player picks its engine, and it stays until the end of the
    // test.
    playertest::ScopedEngines engines({"VLC", "Qt"});
    receive(openDoc("v1", 7, "http://127.0.0.1:9/lesson.mp4"));
    ASSERT_TRUE(student()->openDocumentIds().contains("v1"));
    EXPECT_EQ(student()->currentDocument(), nullptr) << "a player floats: nothing comes into the slide";
    AVPlayerBaseView *view = nullptr;
    // The player floats outside the board, so it is searched for among the application's widgets.
    // A student's player is the one that can't be controlled by hand.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *candidate = qobject_cast<AVPlayerBaseView *>(widget); candidate && !candidate->isControllable())
            view = candidate;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(engines.current(), nullptr);
    // The engine reports a length and then that it has loaded, as a real one would for an opened
    // file; the control commands come after that.
    engines.current()->reportDuration(300000);
    emit engines.current()->signal_loaded();

    receive({{"cmd", "updateAVDocControl"}, {"docID", "v1"}, {"playState", 1}, {"position", 30}, {"playbackRate", 1.5}},
            QStringLiteral("s2"));
    // The same command is sent twice with different senders, so the changed rate after the second
    // one proves that only the sender made the difference.
    EXPECT_EQ(view->playbackRate(), 1.0f) << "another student's control changes nothing";
    receive({{"cmd", "updateAVDocControl"}, {"docID", "v1"}, {"playState", 1}, {"position", 30}, {"playbackRate", 1.5}});
    EXPECT_EQ(view->playbackRate(), 1.5f);

    sent.clear();
    receive({{"cmd", "requestAVDocProgress"}, {"docID", "v1"}, {"from", "t1"}});
    ASSERT_EQ(sentCommands("feedbackAVDocProgress"), 1);
    // The second half of a recorded message is its receiver: the answer goes to the asker alone.
    EXPECT_EQ(sent.last().second, QStringLiteral("t1"));
    receive({{"cmd", "requestAVDocProgress"}, {"docID", "v1"}, {"from", 9001}});
    ASSERT_EQ(sentCommands("feedbackAVDocProgress"), 2);
    // An asker given as a number is answered under its text, 9001, and not left out or replaced by
    // an empty receiver.
    EXPECT_EQ(sent.last().second, QStringLiteral("9001"));
}

// Sends a place, then full screen with a changed width, then the first place again, to show which
// fields count in which state.
TEST_F(StudentDocumentsTest, AStudentsVideoWindowFollowsTheTeachersFullScreenAndOnlyThenHisPlace)
{
    playertest::ScopedEngines engines({"VLC", "Qt"});
    receive(openDoc("v1", 7, "http://127.0.0.1:9/lesson.mp4"));
    AVPlayerBaseView *view = nullptr;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *candidate = qobject_cast<AVPlayerBaseView *>(widget); candidate && !candidate->isControllable())
            view = candidate;
    ASSERT_NE(view, nullptr);
    // cw is the width of the teacher's document area. Taking the student's own width makes the
    // scale 1, so the 640 by 360 sent is the size expected.
    const int cw = student()->sliderFrame()->width();
    ASSERT_GT(cw, 0);
    const QJsonObject place{{"cmd", "updateDocGeometry"}, {"docID", "v1"}, {"fullScreen", 0}, {"x", 10},
                            {"y", 20},                    {"w", 640},     {"h", 360},         {"cw", cw}};
    receive(place);
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_EQ(view->size(), QSize(640, 360));
    QJsonObject full = place;
    full.insert("fullScreen", 1);
    // A width that would be noticed: if the window took the place as well as the full screen, it
    // would be 100 wide.
    full.insert("w", 100);
    receive(full);
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_NE(view->width(), 100) << "a full-screen window keeps no teacher place";
    // The window must leave full screen again by an ordinary place command; there is no separate
    // one for it.
    receive(place);
    EXPECT_FALSE(view->isFullScreen());
}

// Positions are sent relative to the teacher's document area and have to be scaled to the
// student's and moved to where his area lies on the screen.
TEST_F(StudentDocumentsTest, AStudentsVideoWindowStandsWhereTheTeachersDoesInHisOwnDocumentArea)
{
    playertest::ScopedEngines engines({"VLC", "Qt"});
    receive(openDoc("v1", 7, "http://127.0.0.1:9/lesson.mp4"));
    AVPlayerBaseView *view = nullptr;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *candidate = qobject_cast<AVPlayerBaseView *>(widget); candidate && !candidate->isControllable())
            view = candidate;
    ASSERT_NE(view, nullptr);
    // The expected rectangles are in screen coordinates, which geometry() gives only for a
    // top-level window.
    ASSERT_TRUE(view->isWindow());
    // Moves the window away from the corner. With the area at (0, 0), a forgotten offset would go
    // unnoticed; the assertion below makes sure of it.
    student()->window()->move(130, 70);
    QWidget *area = student()->sliderFrame();
    const QPoint areaOrigin = area->mapToGlobal(QPoint(0, 0));
    ASSERT_NE(areaOrigin, QPoint(0, 0));
    // The teacher's area is twice as wide as the student's, so the scale is one half.
    const int cw = area->width() * 2;
    ASSERT_GT(cw, 0);
    // The player keeps a minimum size and stays inside the document area: both places fit.
    struct Case {
        const char *name;
        int fixed;
        QSize teachers;
        // With a scale of one half, the place (40, 20) becomes (20, 10) from the area's origin and
        // 800 by 450 becomes 400 by 225. With a fixed size the place is still halved, but 400 by
        // 240 stays as it was sent.
        QRect expected;
    } cases[] = {
        {"scaled", 0, QSize(800, 450), QRect(areaOrigin + QPoint(20, 10), QSize(400, 225))},
        {"fixed size", 1, QSize(400, 240), QRect(areaOrigin + QPoint(20, 10), QSize(400, 240))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        receive({{"cmd", "updateDocGeometry"}, {"docID", "v1"}, {"fullScreen", 0}, {"x", 40}, {"y", 20},
                 {"w", c.teachers.width()}, {"h", c.teachers.height()}, {"cw", cw}, {"fixed", c.fixed}});
        EXPECT_EQ(view->geometry(), c.expected);
    }
}

// The page reports two clicks, one before and one after the right is given. They differ in
// position, so the one sent can be recognised.
TEST_F(StudentDocumentsTest, OnlyACoursewareAuthorisedStudentsOwnClickGoesToTheClass)
{
    receive(openDoc("d1", 4, "1.blank"));
    SlideAdapter *page = student()->currentDocument();
    ASSERT_NE(page, nullptr);
    UserState *own = UserManager::instance()->getCurrentUserState();
    ASSERT_NE(own, nullptr);
    own->setCoursewareAuthorized(false);
    emit page->signal_mouseClickedEvent(1, QPoint(3, 4), QSize(100, 50));
    own->setCoursewareAuthorized(true);
    emit page->signal_mouseClickedEvent(1, QPoint(7, 8), QSize(100, 50));
    // Of the two clicks one was sent; the coordinates checked below show that it was the second.
    ASSERT_EQ(sentCommands("mouseEvent"), 1);
    QString click;
    for (const auto &message : sent) {
        if (message.first.contains(QLatin1String("mouseEvent")))
            click = message.first;
    }
    // Besides the point, the size of the page it was made on is sent, since a receiver with a page
    // of another size needs both to find the same spot.
    EXPECT_TRUE(click.contains(QLatin1String("\"x\":7,\"y\":8,\"w\":100,\"h\":50"))) << click.toStdString();
}

// The courseware right lets a fellow student's clicks through and nothing more: the same
// authorised sender is refused when he removes a document.
TEST_F(StudentDocumentsTest, TheCoursewareAuthorisedStudentsClicksReachTheOtherStudentsAndNothingElseOfHis)
{
    receive(openDoc("d1", 4, "1.blank"));
    ASSERT_NE(student()->currentDocument(), nullptr);
    UserState *other = UserManager::instance()->getOrCreateUserState(QStringLiteral("s2"));
    ASSERT_NE(other, nullptr);
    const QJsonObject click{{"cmd", "mouseEvent"}, {"type", 1}, {"x", 5}, {"y", 6}, {"w", 10}, {"h", 10},
                            {"uid", "s2"},        {"name", "S2"}};
    struct Case {
        const char *name;
        bool authorised;
        QJsonObject command;
        bool dropped;
    } cases[] = {
        {"a click of an unauthorised student", false, click, true},
        {"a click of the authorised student", true, click, false},
        {"a removal by the authorised student", true, {{"cmd", "removeDoc"}, {"docID", "d1"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each round, as the state of s2 carries over from the round before.
        other->setCoursewareAuthorized(c.authorised);
        qortest::LogCapture log;
        receive(c.command, QStringLiteral("s2"));
        // The refusal is read from the log, because a dropped click leaves no trace in the
        // student's own state.
        EXPECT_EQ(log.contains(QStringLiteral("not from the teacher, dropped: sender=s2")), c.dropped);
    }
    // The removal was the last command sent, so d1 being open still shows that it had no effect
    // beyond the log line.
    EXPECT_EQ(student()->openDocumentIds(), QStringList{"d1"});
}

// A plain function test: no client or class is needed, as the address is built from the arguments
// alone.
TEST(StudentWatermark, TheMarkIsAppendedEncodedAndTheAddressKeptAsGiven)
{
    struct Case
    {
        const char *address;
        const char *watermark;
        int number;
        const char *expected;
    };
    // The mark follows a question mark when the address has no query and an ampersand when it has
    // one. Only the watermark is encoded, so the space in "a b" is left alone while the one in the
    // mark becomes %20. An empty watermark leaves the address untouched, without even the number.
    const Case cases[] = {
        {"https://h.example/p?a=1", "wm", 7, "https://h.example/p?a=1&watermark=wm&randomTime=7"},
        {"https://h.example/p", "wm", 7, "https://h.example/p?watermark=wm&randomTime=7"},
        {"https://h.example/p", "a&b=c#x", 1, "https://h.example/p?watermark=a%26b%3Dc%23x&randomTime=1"},
        {"https://h.example/p", "", 7, "https://h.example/p"},
        // The rest of the address stays as given: a page routed in its fragment finds the mark
        // after its own query there.
        {"https://h.example/p#/lesson?page=2", "wm", 7, "https://h.example/p#/lesson?page=2&watermark=wm&randomTime=7"},
        {"https://h.example/a b/p", "wm", 3, "https://h.example/a b/p?watermark=wm&randomTime=3"},
        {"https://h.example/p", "\xE7\x8E\x8B 1", 2, "https://h.example/p?watermark=%E7%8E%8B%201&randomTime=2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address + std::string(" ") + c.watermark);
        // Read as UTF-8 because one mark is given as raw bytes: E7 8E 8B is a single character and
        // has to come out as %E7%8E%8B.
        EXPECT_EQ(StudentClassBoard::watermarkedAddress(QString::fromUtf8(c.address), QString::fromUtf8(c.watermark),
                                                        c.number),
                  QString::fromUtf8(c.expected));
    }
}

namespace {

// A teacher in a running class with the front whiteboard page, the courseware authorised to s1
// and not to s2, and a session that sends.
class TeacherDocumentCommandsTest : public BoardWiringTest
{
protected:
    // Id of the whiteboard page in front, read in SetUp() once that page has opened. Commands have
    // to name it to be followed.
    QString front;

    // The session starts before the students join, and s1 gets his right only after his join has
    // made a state for him, since the lookup is used without a null check.
    void SetUp() override
    {
        BoardWiringTest::SetUp();
        joinClass(QStringLiteral("teacher"));
        ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
        ASSERT_NO_FATAL_FAILURE(deliverJoins({QStringLiteral("s1"), QStringLiteral("s2")}));
        UserManager::instance()->findUserState(QStringLiteral("s1"))->setCoursewareAuthorized(true);
        ASSERT_TRUE(qortest::waitUntil([] { return frontDocument() == QLatin1String("0.blank"); }, 20000));
        front = MutiDocManager::instance()->currentContainer()->docId();
        // Joining already caused messages. Dropping them lets a test compare the list of sent
        // commands exactly.
        sent.clear();
    }

    // Has no default sender, unlike the student's counterpart: what the teacher does with a
    // command depends on who sent it.
    static void receive(const QJsonObject &command, const QString &sender)
    {
        const QString text = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
        emit DefaultImSession::instance()->signal_onRecivedOnlineDocCmd(text, QStringLiteral("1.0"), sender);
    }

    // Receivers of the messages with this command, in the order sent, one entry for each message.
    // An empty entry stands for a message to everybody, so the list gives both the number of
    // messages and their addressees.
    QStringList sentTo(const QString &cmd) const
    {
        QStringList receivers;
        for (const auto &message : sent) {
            if (message.first.contains(QStringLiteral("\"cmd\":\"%1\"").arg(cmd)))
                receivers << message.second;
        }
        return receivers;
    }
};

} // namespace

// Two conditions, the sender's right and the document in front, are broken one at a time before a
// turn that meets both.
TEST_F(TeacherDocumentCommandsTest, PageTurnsComeOnlyFromTheAuthorisedStudentAndOnlyForTheFrontDocument)
{
    struct Case
    {
        const char *sender;
        bool frontDocument;
        const char *logLine;
    };
    const Case cases[] = {
        {"s2", true, "page turn of an unauthorised sender dropped: s2"},
        {"s1", false, "not the front document, dropped: other"},
        {"s1", true, "TeacherClassBoard::onGotoDocPage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logLine);
        LogCapture log;
        receive({{"cmd", "gotoDocPage"}, {"docID", c.frontDocument ? front : QStringLiteral("other")}, {"pageIndex", 1},
                 {"stepIndex", 0}},
                QString::fromLatin1(c.sender));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logLine)));
        // Looks for the panel showing page 1 of the front document. This is checked beside the
        // reason in the log, so that a turn that was reported as dropped but still carried out
        // would fail.
        const bool turned = log.contains(QStringLiteral("WhiteBoardPanel::showPage [%1,1]").arg(front));
        EXPECT_EQ(turned, c.frontDocument && QByteArray(c.sender) == "s1");
    }
}

TEST_F(TeacherDocumentCommandsTest, ADocumentsStateGoesOnlyToThePresentStudentWhoAsked)
{
    // A request naming another student as the asker is not answered.
    receive({{"cmd", "requestDocSync"}, {"docID", front}, {"aspects", "control"}, {"from", "s1"}}, QStringLiteral("s2"));
    receive({{"cmd", "requestDocSync"}, {"docID", front}, {"aspects", "control"}, {"from", "s2"}}, QStringLiteral("s2"));
    // One answer, to s2. The first request asked in the name of s1 and got none; an answer to it
    // would appear here as a second entry.
    EXPECT_EQ(sentTo(QStringLiteral("gotoDocPage")), QStringList{"s2"});
}

// Compares two lists built independently: what was announced to s3 and what the manager holds
// open.
TEST_F(TeacherDocumentCommandsTest, AJoiningStudentIsSentTheOpenDocuments)
{
    ASSERT_TRUE(deliverJoin(teacher(), "userJoined", memberMessage("join", QStringLiteral("s3"), "student")));
    // Each open document once, to him alone: the front one, and any other a test before this
    // one left open in the same process.
    QStringList announced;
    for (const auto &message : sent) {
        // Cuts the id out of the message text: the part after "docID":" up to the next quotation
        // mark. A message with the id d1 sent to s3 gives "d1->s3".
        if (message.first.contains(QLatin1String("\"cmd\":\"openDoc\"")))
            announced << message.first.section(QLatin1String("\"docID\":\""), 1).section(QLatin1Char('"'), 0, 0) + "->"
                             + message.second;
    }
    QStringList expected;
    for (DocContainer *doc : MutiDocManager::instance()->docList())
        expected << doc->docId() + "->s3";
    // Both lists are sorted because the order of the announcements isn't what is being checked.
    announced.sort();
    expected.sort();
    EXPECT_EQ(announced, expected);
    // Two empty lists would be equal as well, so the front document is required by name.
    EXPECT_TRUE(expected.contains(front + "->s3"));
}

TEST_F(TeacherDocumentCommandsTest, TheTeachersOwnTurnsAndClicksGoToEverybody)
{
    teacher()->slidePageFlipped(front, 2, 0);
    teacher()->onSlideMouseMove(1, QPoint(5, 6), QSize(640, 480));
    // A single message with an empty receiver, which addresses the whole class; one message for
    // each student would make the list longer.
    EXPECT_EQ(sentTo(QStringLiteral("gotoDocPage")), QStringList{QString()});
    ASSERT_EQ(sentTo(QStringLiteral("mouseEvent")), QStringList{QString()});
}

// Takes the note board from not existing, over a refused size, to shown and hidden again. Each
// step depends on the state the one before it left.
TEST_F(StudentDocumentsTest, TheStudentsNoteBoardFollowsTheTeachersModeAndRefusesAnUnusableSize)
{
    {
        LogCapture log;
        receive({{"cmd", "syncNotePos"}, {"scroll_x_offset", 0}, {"scroll_y_offset", 30}});
        EXPECT_TRUE(log.contains(QStringLiteral("no note board panel")));
        // A scroll position that arrives before the first mode command has no panel to act on, and
        // must not create one.
        EXPECT_EQ(student()->noteBoardPanel(), nullptr);
    }
    // Only the mode and the height ph vary. Mode 2 shows the board when the size is usable, mode 1
    // hides it.
    const auto noteMode = [](int mode, int ph) {
        return QJsonObject{{"cmd", "syncNoteMode"}, {"mode", mode}, {"docID", "note1"}, {"pw", 400},
                           {"ph", ph},            {"pcw", 394},  {"pch", 6000}};
    };
    {
        LogCapture log;
        receive(noteMode(2, 45));
        EXPECT_TRUE(log.contains(QStringLiteral("unusable note size 400x45, ignored")));
    }
    // The refused command has nevertheless made the panel, so the test checks next that it is
    // hidden and holds no document.
    auto *note = qobject_cast<StudentNoteBoardPanel *>(student()->noteBoardPanel());
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isHidden());
    EXPECT_TRUE(note->getCurrentDocId().isEmpty() && note->getPendingDocId().isEmpty());

    receive(noteMode(2, 545));
    EXPECT_TRUE(note->isVisibleTo(student()));
    EXPECT_TRUE(note->getCurrentDocId() == "note1" || note->getPendingDocId() == "note1");
    receive(noteMode(1, 545));
    EXPECT_TRUE(note->isHidden());
}

// A teacher's timer is saved as a runtime value with its start time. On joining again the board
// has to work out whether it is still running.
TEST_F(BoardWiringTest, ARunningTimerComesBackAndARunOutOneIsClosed)
{
    struct Case
    {
        // The saved timer lasts 300 seconds. Started 10 seconds ago it has 290 left and comes
        // back; started 400 seconds ago it ran out 100 seconds before the join and is closed.
        qint64 secondsAgo;
        bool restored;
    };
    for (const Case &c : {Case{10, true}, Case{400, false}}) {
        SCOPED_TRACE(c.secondsAgo);
        // Messages from the first round would otherwise satisfy the wait in the second.
        sent.clear();
        joinClass(QStringLiteral("teacher"), 2, false, [&] {
            recordSent();
            // The start time is saved in milliseconds since the epoch, hence the factor of 1000.
            const qint64 start = QDateTime::currentMSecsSinceEpoch() - c.secondsAgo * 1000;
            context()->setRuntimeValue(TeacherTimerDialog::stateKey(),
                                       QStringLiteral("{\"index\":\"7\",\"seconds\":300,\"starttime\":%1,\"state\":1}")
                                           .arg(start));
        });
        ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
        const QString state = c.restored ? QStringLiteral("start") : QStringLiteral("close");
        // Counts the sync messages that name the saved timer, 7, and carry the state this round
        // expects.
        const auto syncs = [this, &state] {
            int count = 0;
            for (const auto &message : sent)
                count += message.first.contains(QLatin1String("\"sync\"")) && message.first.contains(QLatin1String("\"7\"")) &&
                                 message.first.contains(state)
                             ? 1
                             : 0;
            return count;
        };
        ASSERT_TRUE(qortest::waitUntil([&] { return syncs() >= 1; }, 20000));
        if (c.restored) {
            TeacherTimerDialog *timer = teacher()->timerController()->dialog();
            ASSERT_NE(timer, nullptr);
            EXPECT_EQ(timer->state(), 1);
            EXPECT_GT(timer->totalSeconds(), 0);
            // An upper bound and not an exact value, as time passes between saving the state and
            // reading the dialog.
            EXPECT_LE(timer->totalSeconds(), 290);
            // The restore's sync named the saved timer; the restored dialog runs under an index of
            // its own, which its periodic sync names.
            teacher()->timerController()->syncToAll();
            ASSERT_FALSE(sent.isEmpty());
            EXPECT_TRUE(sent.last().first.contains(QLatin1String("\"sync\"")));
            EXPECT_TRUE(sent.last().first.contains(QStringLiteral("\"index\":\"%1\"").arg(timer->index())));
        } else {
            EXPECT_EQ(teacher()->timerController()->dialog(), nullptr);
        }
        // The session is a process-wide singleton that outlives the client, so the observer has to
        // be taken off by hand, and before the client is stopped.
        DefaultImSession::instance()->setSendObserver({});
        stopClient();
        fresh();
    }
}

// A lock has two parts, the bar's enabled state and the panel's drawing right, and both are
// followed through each loss and return.
TEST_F(BoardWiringTest, ALostWhiteboardLocksTheToolBarAndTheDrawingRightUntilItIsBack)
{
    if (runInOwnProcess())
        return;
    enableWhiteboard();
    joinClass(QStringLiteral("student"));
    ToastTipManager *toasts = ToastTipManager::instance();
    QWidget *bar = board()->virovovuFrame();
    auto *panel = qobject_cast<WhiteBoardPanel *>(board()->getWhiteBoardPanel());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(panel, nullptr);
    UserState *own = UserManager::instance()->getCurrentUserState();
    ASSERT_NE(own, nullptr);
    // The student really holds the drawing right here. The return has to consult this state, as
    // the last part of the test shows by taking it away.
    own->setAuthorized(true, false, false);
    panel->setDrawAuthorized(true);

    // A disconnect and a stroke pull each lock; the room's return gives back what the student holds.
    struct Case {
        // The slots that lock and unlock, by name, and the key of the notice shown meanwhile; null
        // where no notice is expected.
        const char *lose, *back, *tip;
    } cases[] = {{"onVirovovuDisconnect", "onVirovovuReconnect", "virovovuDisconnect"},
                 {"onPullStaticStrokesBegin", "onPullStaticStrokesEnd", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lose);
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), c.lose, Qt::DirectConnection));
        EXPECT_FALSE(bar->isEnabled());
        EXPECT_FALSE(panel->isDrawAuthorized());
        if (c.tip)
            EXPECT_TRUE(toasts->isToastShown(c.tip));
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), c.back, Qt::DirectConnection));
        // Closing a toast may leave its deletion pending, so the deferred deletions are carried
        // out before the notice is looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(bar->isEnabled());
        EXPECT_TRUE(panel->isDrawAuthorized());
        if (c.tip)
            EXPECT_FALSE(toasts->isToastShown(c.tip));
    }
    // The notice of the loss is gone, while that of the return is still up.
    EXPECT_TRUE(toasts->isToastShown("virovovuReconnect"));

    // A student without the right gets none back.
    own->setAuthorized(false, false, false);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onVirovovuDisconnect", Qt::DirectConnection));
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onVirovovuReconnect", Qt::DirectConnection));
    EXPECT_TRUE(bar->isEnabled());
    // The bar is unlocked for this student too, but drawing stays off: the unlock restores what he
    // holds now, not what the panel allowed before.
    EXPECT_FALSE(panel->isDrawAuthorized());
}

// Sends the room's result to the board twice while the bar is locked. Any unlocking by the first
// result would be wrong.
TEST_F(BoardWiringTest, AStudentsLockedToolBarComesBackOnlyWithASuccessfulRoomEntry)
{
    if (runInOwnProcess())
        return;
    enableWhiteboard();
    joinClass(QStringLiteral("student"));
    QWidget *bar = board()->virovovuFrame();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onVirovovuDisconnect", Qt::DirectConnection));
    ASSERT_FALSE(bar->isEnabled());
    // A result other than 0 means that the room wasn't entered, so the lock has to stay; the 0
    // below releases it.
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "slot_onVirovovuEnterRoom", Qt::DirectConnection, Q_ARG(int, 3)));
    EXPECT_FALSE(bar->isEnabled());
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "slot_onVirovovuEnterRoom", Qt::DirectConnection, Q_ARG(int, 0)));
    EXPECT_TRUE(bar->isEnabled());
}

// The drawing right and the courseware right share one tool bar, so news about the one could
// wrongly take the bar away from the other.
TEST_F(BoardWiringTest, AStudentsUnchangedDrawingRightLeavesTheCoursewareToolBarAlone)
{
    if (runInOwnProcess())
        return;
    enableWhiteboard();
    joinClass(QStringLiteral("student"));
    auto *student = board<StudentClassBoard>();
    ASSERT_NE(student, nullptr);
    QWidget *bar = student->virovovuFrame();
    ASSERT_NE(bar, nullptr);
    student->onSetSlideVisible(true);
    ASSERT_EQ(student->contentMode(), 2);
    UserState *own = UserManager::instance()->getCurrentUserState();
    ASSERT_NE(own, nullptr);
    // A precondition: the student starts without the drawing right, so the message sent later
    // repeats what is already so.
    ASSERT_FALSE(own->isAuthorized());
    student->slot_authorizedCourswareChanged(own->getId(), true);
    // The courseware right alone gives status 1 and shows the bar, which is the state that must
    // survive.
    ASSERT_EQ(student->virovovuStatus(), 1);
    ASSERT_FALSE(bar->isHidden());
    // The teacher's state message repeats the withheld drawing right: nothing changes.
    emit UserManager::instance()->signal_userStateUpdated(own);
    // Had the repeated message been handled as a withdrawal, the status would have changed and the
    // bar been hidden, though the courseware right is still held.
    EXPECT_EQ(student->virovovuStatus(), 1);
    EXPECT_FALSE(bar->isHidden());
}

// Sets the combined status directly and looks at which of the two modes is in effect at the end.
TEST_F(BoardWiringTest, AStudentGrantedBothRightsAtOnceEndsOnTheCourseware)
{
    if (runInOwnProcess())
        return;
    enableWhiteboard();
    joinClass(QStringLiteral("student"));
    auto *student = board<StudentClassBoard>();
    ASSERT_NE(student, nullptr);
    auto *panel = qobject_cast<WhiteBoardPanel *>(student->getWhiteBoardPanel());
    ASSERT_NE(panel, nullptr);
    LogCapture log;
    student->setVirovovuStatus(StudentClassBoard::BothGranted);
    EXPECT_EQ(student->virovovuStatus(), 3);
    // Drawing is set up first and the courseware last, so the mouse reaches the courseware.
    EXPECT_FALSE(panel->isVirovovuModeOn());
    // The board reports the combination in the log, because two modes that both want the mouse
    // can't be in effect together.
    EXPECT_TRUE(log.contains("DrawAndDoc error"));
}

// Before the class starts a student may have a whiteboard to himself. It opens the lesson's slide
// if the lesson names one, and default.blank otherwise.
TEST_F(BoardWiringTest, AStudentJoiningBeforeClassWritesOnTheLessonsWhiteboardOrABlankOne)
{
    if (runInOwnProcess())
        return;
    struct Case
    {
        const char *lessonSlide;
        const char *opened;
    };
    for (const Case &c : {Case{"", "default.blank"}, Case{"lesson7.blank", "lesson7.blank"}}) {
        SCOPED_TRACE(c.opened);
        // A profile with a control section reads a key it leaves out as empty: the offer is switched on.
        writeAppFile(QStringLiteral("profile.ini"),
                     R"({"default": {"control": {"virovovu": "enabled", "studentVirovovuBeforeClass": "enabled"}}})");
        answerLightWeightStarts();
        // Calls joinClassAs() directly, as joinClass() has no parameter for the lesson's slide.
        // Status 1 puts the join before the start of the class.
        ASSERT_NO_FATAL_FAILURE(
            joinClassAs(QStringLiteral("student"), 1, "1vsN", {{"teacherId", "t1"}, {"lesson_slide_url", c.lessonSlide}}));
        auto *student = board<StudentClassBoard>();
        ASSERT_NE(student, nullptr);
        const SlideAdapter *doc = student->currentDocument();
        ASSERT_NE(doc, nullptr);
        // The page is the student's own: the lesson's key followed by his id.
        EXPECT_EQ(doc->docId(), MutiDocManager::makeDocKey(DocType::Whiteboard, QString::fromLatin1(c.opened)) +
                                    context()->getCurrentUser()->getId());
        EXPECT_EQ(student->contentMode(), 2);
        QWidget *bar = student->virovovuFrame();
        ASSERT_NE(bar, nullptr);
        // Visible and enabled are both needed: the student is to write at once, without a grant
        // from a teacher who may not be there yet.
        EXPECT_FALSE(bar->isHidden());
        EXPECT_TRUE(bar->isEnabled());
        stopClient();
        fresh();
    }
}

// A quiz depends on the teacher who started it. Both ways of losing him, a join that replaces his
// earlier one and a leave, have to end it.
TEST_F(BoardWiringTest, TheTeachersNewJoinOrLeaveEndsTheStudentsOpenQuiz)
{
    joinClass(QStringLiteral("student"));
    // Used twice: first to bring him in, later as a second join while he is still listed, which is
    // what a teacher who reconnects looks like.
    const QString teacher = memberMessage("join", QStringLiteral("t1"), QStringLiteral("teacher"));
    ASSERT_TRUE(deliverJoin(board(), "userJoined", teacher));
    auto *student = board<StudentClassBoard>();
    ASSERT_NE(student, nullptr);
    // Returns true once the quiz with this id is running and its window exists, and false after 20
    // seconds without it. Callers pass a new id each time, so a quiz left from before can't
    // satisfy the wait.
    const auto openQuiz = [&](int id) {
        emit DefaultImSession::instance()->signal_onRecivedOnlineTestCmd(
            QStringLiteral(R"({"cmd":"start","id":%1,"url":"https://quiz.example/q","args":{"tid":"7"}})").arg(id),
            QStringLiteral("1.0"), QStringLiteral("t1"));
        return QTest::qWaitFor([&] { return student->currentTestId() == id && student->onlineTestDialog(); }, 20000);
    };

    ASSERT_TRUE(openQuiz(5));
    ASSERT_TRUE(deliverJoin(board(), "userJoined", teacher));
    // Id and window are both gone when the join has been delivered; unlike the teacher's close
    // command, this needs no wait.
    EXPECT_EQ(student->currentTestId(), -1);
    EXPECT_EQ(student->onlineTestDialog(), nullptr);

    ASSERT_TRUE(openQuiz(6));
    ASSERT_TRUE(deliverLeave(board(), memberMessage("leave", QStringLiteral("t1"), "teacher")));
    EXPECT_EQ(student->currentTestId(), -1);
    EXPECT_EQ(student->onlineTestDialog(), nullptr);
}

// The teacher's side of the lock: a result of 0 has to unlock his bar just as it does the
// student's.
TEST_F(BoardWiringTest, TheTeachersLockedToolBarComesBackWithASuccessfulRoomEntry)
{
    if (runInOwnProcess())
        return;
    enableWhiteboard();
    joinClass(QStringLiteral("teacher"));
    QWidget *bar = board()->virovovuFrame();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onVirovovuDisconnect", Qt::DirectConnection));
    ASSERT_FALSE(bar->isEnabled());
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "slot_onVirovovuEnterRoom", Qt::DirectConnection, Q_ARG(int, 0)));
    EXPECT_TRUE(bar->isEnabled());
}
