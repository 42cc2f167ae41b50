// The timer dialogs, the teacher's commands and saved state, and the student's reactions.
#include "ClassToolFixture.h"

#include "tests/LogCapture.h"
#include "adapter/imsession/DefaultTimerSession.h"
#include "model/ClassEntry.h"
#include "view/timer/StudentTimerController.h"
#include "view/timer/StudentTimerDialog.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"
#include "view/timer/TimerSpinBox.h"

#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tooltest;

namespace {

// Gives the command as the JSON text that processTimerCmd() takes.
QString body(const QJsonObject &command)
{
    return QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
}

// Runs the dialogs in the joined class of the fixture, either built directly by teacherDialog() or
// through a controller. Dialogs left open by a test are removed in TearDown().
class TimerTest : public ClassToolFixture
{
protected:
    QPointer<TeacherTimerDialog> teacherDialog()
    {
        // Without a parent it is a top-level widget, which is how TearDown() finds it again.
        auto *dialog = new TeacherTimerDialog;
        // Any positive number other than the default 0 would do; the tests look for this 4 in the
        // saved state and in the messages.
        dialog->setIndex(4);
        // Builds the digits, the buttons and the tick, so it has to precede any use of the dialog.
        dialog->initFrame();
        dialog->showFrame();
        return dialog;
    }
    void TearDown() override
    {
        // The list is a copy, so deleting while going through it does not disturb the loop. The
        // dialogs go before the base TearDown() closes the session that they send through.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TimerDialog *>(widget))
                delete widget;
        }
        ClassToolFixture::TearDown();
    }
};

TEST_F(TimerTest, SecondsAreClampedAndShownAsMinutesAndSeconds)
{
    joinAs("teacher", "t1");
    QPointer<TeacherTimerDialog> dialog = teacherDialog();
    EXPECT_EQ(dialog->shownText(), "05:00") << "opens at five minutes";
    // Covers both ends of the clamp. 754 gives four different digits, so two places swapped would
    // show, and the closing 0 proves that the digits really change back.
    const QPair<int, const char *> cases[] = {{-5, "00:00"}, {3600, "59:59"}, {10000, "59:59"}, {754, "12:34"}, {0, "00:00"}};
    for (const auto &c : cases) {
        dialog->showSeconds(c.first);
        EXPECT_EQ(dialog->shownText(), c.second) << c.first;
    }
    // Zero and negative indices are ignored, so the 4 from teacherDialog() must survive both
    // calls.
    dialog->setIndex(0);
    dialog->setIndex(-3);
    EXPECT_EQ(dialog->index(), 4);
}

TEST_F(TimerTest, DigitsWrapAroundTheirRange)
{
    joinAs("teacher", "t1");
    TimerSpinBox digit;
    digit.initUi();
    digit.setRange(0, 5);
    digit.setValue(5);
    digit.onUpButtonClicked(false);
    EXPECT_EQ(digit.value(), 0);
    digit.onDownButtonClicked(false);
    EXPECT_EQ(digit.value(), 5);
    // A valid digit, but above this box's maximum of 5: it is dropped, not clamped or wrapped.
    digit.setValue(7);
    EXPECT_EQ(digit.value(), 5) << "outside the range is ignored";
    // An upper end of two digits, a reversed pair and a negative lower end; after each the range
    // must still be 0 to 5.
    for (QPair<int, int> range : {qMakePair(3, 10), qMakePair(5, 2), qMakePair(-1, 4)}) {
        digit.setRange(range.first, range.second);
        EXPECT_EQ(digit.minimum(), 0);
        EXPECT_EQ(digit.maximum(), 5);
    }
}

TEST_F(TimerTest, StartingAtZeroChangesAndSendsNothing)
{
    joinAs("teacher", "t1");
    QPointer<TeacherTimerDialog> dialog = teacherDialog();
    dialog->showSeconds(0);
    // The click handler returns as soon as start() refuses, which is before both the message and
    // the sync timer; the checks below cover each of them.
    dialog->startButton()->click();
    EXPECT_EQ(dialog->state(), TimerDialog::Stopped);
    EXPECT_TRUE(commands("timer").isEmpty());
    EXPECT_FALSE(dialog->isSyncTimerRunning());
}

TEST_F(TimerTest, TheTeachersStepsGoToTheClassAndTheStateIsKept)
{
    joinAs("teacher", "t1");
    QPointer<TeacherTimerDialog> dialog = teacherDialog();
    const QString key = TeacherTimerDialog::stateKey();
    // The 7 and the t1 are the institution and the teacher that joinAs() sets up; the class id is
    // read from the context.
    EXPECT_EQ(key, "timer_" + context()->getCurrentClass()->getClassUniqueId() + "_7_t1");

    dialog->showSeconds(90);
    dialog->startButton()->click();
    EXPECT_EQ(dialog->state(), TimerDialog::Running);
    EXPECT_TRUE(dialog->startButton()->isHidden());
    EXPECT_FALSE(dialog->pauseButton()->isHidden());
    EXPECT_FALSE(dialog->digit(0)->arrowsVisible());
    // Read straight after the click, before a tick can pass, so the full 90 seconds are still
    // there.
    QJsonObject saved = QJsonDocument::fromJson(context()->getRuntimeValue(key).toUtf8()).object();
    // The index is saved as a string, while seconds and state are numbers.
    EXPECT_EQ(saved.value("index").toString(), "4");
    EXPECT_EQ(saved.value("seconds").toInt(), 90);
    EXPECT_EQ(saved.value("state").toInt(), 1);
    // Checks the raw text because a parsed object no longer shows the order of the fields.
    EXPECT_TRUE(context()->getRuntimeValue(key).startsWith("{\"index\":\"4\",\"seconds\":90,\"starttime\":"));

    dialog->pauseButton()->click();
    EXPECT_EQ(dialog->state(), TimerDialog::Paused);
    EXPECT_EQ(dialog->pauseButton()->text(), "Continue");
    // The same button again: its caption now says Continue, so this click resumes.
    dialog->pauseButton()->click();
    EXPECT_EQ(dialog->state(), TimerDialog::Running);
    dialog->resetButton()->click();
    EXPECT_EQ(dialog->shownText(), "05:00");
    // Nothing is left to restore after a reset, since reset() passes through the stop() that
    // clears the entry.
    EXPECT_TRUE(context()->getRuntimeValue(key).isEmpty());
    EXPECT_FALSE(dialog->startButton()->isHidden());

    const QList<QJsonObject> sentCommands = commands("timer");
    QStringList cmds;
    // The cause is added to the name so that a reset can be told from a plain close; commands
    // without one keep the bare name.
    for (const QJsonObject &c : sentCommands)
        cmds << c.value("cmd").toString() + (c.contains("cause") ? "/" + c.value("cause").toString() : "");
    // A reset has no command of its own on the wire: it is a close with a cause.
    EXPECT_EQ(cmds, QStringList({"start", "pause", "continue", "close/reset"}));
    EXPECT_EQ(sentCommands.first().value("seconds").toInt(), 90);
    EXPECT_EQ(sentCommands.first().value("index").toString(), "4");
    // keys() comes back sorted, so this pins the exact set of fields; a field added to the start
    // command has to be added here.
    EXPECT_EQ(sentCommands.first().keys(), QStringList({"cmd", "index", "roomid", "seconds", "userid"}));
}

TEST_F(TimerTest, TheEndTurnsRedLeavesOnlyRestartAndPlaysTheSound)
{
    joinAs("teacher", "t1");
    QPointer<TeacherTimerDialog> dialog = teacherDialog();
    // The shortest time that can start, so a single real tick reaches the end.
    dialog->showSeconds(1);
    dialog->startButton()->click();
    // The end is handled in one slot call, so once the state reads Stopped the colour, the buttons
    // and the player are in place as well.
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog->state() == TimerDialog::Stopped; }));
    EXPECT_EQ(dialog->shownText(), "00:00");
    EXPECT_TRUE(dialog->digit(3)->digitStyle().contains("rgba(247,74,74,255)"));
    EXPECT_FALSE(dialog->restartButton()->isHidden());
    EXPECT_TRUE(dialog->startButton()->isHidden());
    EXPECT_TRUE(dialog->resetButton()->isHidden());
    // The base class ends the count, yet the teacher's saved entry is gone because it calls the
    // overridden stop().
    EXPECT_TRUE(context()->getRuntimeValue(TeacherTimerDialog::stateKey()).isEmpty());
    ASSERT_NE(dialog->endSoundPlayer(), nullptr);
    // Checks which file was handed to the player, as playing itself waits for the file to load.
    EXPECT_TRUE(dialog->endSoundPlayer()->media().request().url().toLocalFile().endsWith("/timer_end.mp3"));
    dialog->restartButton()->click();
    // Restart also travels as a close, told apart by its cause.
    EXPECT_EQ(commands("timer").last().value("cause").toString(), "restart");
}

TEST_F(TimerTest, LateJoinersAndRequestersGetTheTimerTheyMissed)
{
    joinAs("teacher", "t1");
    TeacherTimerController controller;
    // No dialog has been opened yet, but the newcomer still gets an answer, so that a timer left
    // on that side can be closed.
    controller.onUserJoined("s1");
    ASSERT_EQ(commands("timer").size(), 1);
    EXPECT_EQ(commands("timer").first().value("index").toString(), "0") << "no timer: close with index 0";
    EXPECT_EQ(targets("timer").first(), "s1");

    TeacherTimerDialog *dialog = controller.open();
    dialog->showSeconds(30);
    dialog->startButton()->click();
    // Drops the messages of opening and starting, so the positions checked below begin with the
    // reply to s2.
    sent.clear();
    controller.onSyncStateRequest("s2");
    dialog->pauseButton()->click();
    controller.syncToAll();
    // The reply to s2, the pause command from the click and the sync to all, in that order; hence
    // the positions 0 and 2 below.
    ASSERT_EQ(commands("timer").size(), 3);
    EXPECT_EQ(commands("timer").at(0).value("state").toString(), "start");
    EXPECT_EQ(targets("timer").at(0), "s2");
    EXPECT_EQ(commands("timer").at(2).value("state").toString(), "pause");
    // An empty target addresses the whole class.
    EXPECT_EQ(targets("timer").at(2), "");
}

TEST_F(TimerTest, ASecondOpenLeavesTheOpenTimerAsItIs)
{
    joinAs("teacher", "t1");
    TeacherTimerController controller;
    TeacherTimerDialog *dialog = controller.open();
    ASSERT_NE(dialog, nullptr);
    const int index = dialog->index();
    // Hidden on purpose: if the second open() showed the dialog again, the check below would
    // notice.
    dialog->hide();
    sent.clear();
    EXPECT_EQ(controller.open(), dialog);
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_EQ(dialog->index(), index);
    EXPECT_TRUE(commands("timer").isEmpty());
}

TEST_F(TimerTest, ARestartedTeacherResumesWithTheTimeLeftOrClosesAnExpiredTimer)
{
    joinAs("teacher", "t1");
    const QString key = TeacherTimerDialog::stateKey();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Of 100 seconds 40 whole ones have gone, which leaves 60. The extra half second keeps the
    // result steady while the test takes a moment to run.
    context()->setRuntimeValue(key, QStringLiteral("{\"index\":\"3\",\"seconds\":100,\"starttime\":%1,\"state\":1}")
                                        .arg(now - 40500));
    TeacherTimerController controller;
    // Uses up one index itself, so the restored dialog is expected to get the one after it.
    const int taken = DefaultTimerSession::instance()->nextTimerIndex();
    controller.restore();
    ASSERT_NE(controller.dialog(), nullptr);
    EXPECT_EQ(controller.dialog()->state(), TimerDialog::Running);
    EXPECT_EQ(controller.dialog()->totalSeconds(), 60);
    // The restored dialog is a new run of this process; the sync names the saved one.
    EXPECT_EQ(controller.dialog()->index(), taken + 1);
    ASSERT_EQ(commands("timer").size(), 1);
    EXPECT_EQ(commands("timer").first().value("state").toString(), "start");
    EXPECT_EQ(commands("timer").first().value("seconds").toInt(), 60);
    // The saved index, not the dialog's own, so that the class can match the sync to the timer it
    // already shows.
    EXPECT_EQ(commands("timer").first().value("index").toString(), "3");
    controller.closeTimer();
    // Deferred deletions wait for the event loop, which does not run here, so they are carried out
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller.dialog(), nullptr) << "closed and deleted";

    sent.clear();
    // Ten seconds that began twenty seconds ago: the time ran out while the client was gone.
    context()->setRuntimeValue(key, QStringLiteral("{\"index\":\"5\",\"seconds\":10,\"starttime\":%1,\"state\":1}")
                                        .arg(now - 20000));
    TeacherTimerController expired;
    expired.restore();
    EXPECT_EQ(expired.dialog(), nullptr);
    ASSERT_EQ(commands("timer").size(), 1);
    // No dialog appears, but the class is still told to close its timer.
    EXPECT_EQ(commands("timer").first().value("state").toString(), "close");
}

TEST_F(TimerTest, TheStudentFollowsTheTeachersCommands)
{
    joinAs("student", "s1");
    StudentTimerController controller;
    // Adds the name and a constant index 2 to the fields given, so each call below spells out only
    // what matters to it.
    auto command = [](const QString &cmd, QJsonObject extra = {}) {
        extra.insert("cmd", cmd);
        extra.insert("index", "2");
        return body(extra);
    };
    // Neither command may open a dialog: there is nothing to pause, and a sync that says close has
    // nothing to show.
    controller.processTimerCmd(command("pause"), "1.0");
    controller.processTimerCmd(command("sync", {{"state", "close"}, {"seconds", 3}}), "1.0");
    EXPECT_EQ(controller.dialog(), nullptr) << "only start and a live sync open a dialog";

    // The same start is accepted further down with version 1.0, so only the version can be the
    // reason here.
    controller.processTimerCmd(command("start", {{"seconds", 120}}), "2.0");
    EXPECT_EQ(controller.dialog(), nullptr) << "another protocol version";
    controller.processTimerCmd(command("start", {{"seconds", 120}, {"targetUser", "s2"}}), "1.0");
    EXPECT_EQ(controller.dialog(), nullptr) << "a command for another student";
    // Text that does not parse has to be passed over without harm to the commands that follow.
    controller.processTimerCmd("not json", "1.0");

    controller.processTimerCmd(command("start", {{"seconds", 120}}), "1.0");
    ASSERT_NE(controller.dialog(), nullptr);
    StudentTimerDialog *dialog = controller.dialog();
    EXPECT_EQ(dialog->state(), TimerDialog::Running);
    EXPECT_EQ(dialog->shownText(), "02:00");
    EXPECT_FALSE(dialog->digit(1)->arrowsVisible());
    controller.processTimerCmd(command("continue"), "1.0");
    EXPECT_EQ(dialog->state(), TimerDialog::Running) << "continue only resumes a paused timer";
    controller.processTimerCmd(command("pause"), "1.0");
    EXPECT_EQ(dialog->state(), TimerDialog::Paused);
    controller.processTimerCmd(command("continue"), "1.0");
    EXPECT_EQ(dialog->state(), TimerDialog::Running);
    // A sync sets the time and the state together: the running timer becomes paused at 45 seconds,
    // whatever it showed before.
    controller.processTimerCmd(command("sync", {{"state", "pause"}, {"seconds", 45}}), "1.0");
    EXPECT_EQ(dialog->state(), TimerDialog::Paused);
    EXPECT_EQ(dialog->shownText(), "00:45");
    // joinAs() empties the list at its end, so this covers all the commands applied above.
    EXPECT_TRUE(sent.isEmpty()) << "the student's timer sends nothing";
    controller.processTimerCmd(command("close", {{"cause", "close"}}), "1.0");
    // Destroys the dialog, so the plain pointer above must not be used from here on;
    // controller.dialog() is asked instead.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller.dialog(), nullptr) << "closed and deleted";
}

// A sync rebuilds the teacher's timer for every state but "close"; each command the student
// applies leaves a line naming the handler and carrying the command.
TEST_F(TimerTest, AnySyncButCloseOpensTheStudentsTimerAndEachCommandIsLogged)
{
    joinAs("student", "s1");
    StudentTimerController controller;
    LogCapture log;
    // Kept as literal text because the log line must carry the command exactly as it was received.
    const QString sync = R"({"cmd":"sync","index":"3","seconds":75,"state":"stopped"})";
    controller.processTimerCmd(sync, "1.0");
    ASSERT_NE(controller.dialog(), nullptr);
    // 75 seconds are 1 * 60 + 15.
    EXPECT_EQ(controller.dialog()->shownText(), "01:15");
    EXPECT_EQ(controller.dialog()->state(), TimerDialog::Stopped);
    EXPECT_TRUE(log.contains("StudentClassBoard::handleTimerSyncCommand: " + sync));

    // The order matters: continue only resumes a paused timer, so pause has to come before it, and
    // close comes last because it ends the dialog.
    const QPair<const char *, const char *> handlers[] = {{"start", "StudentClassBoard::handleTimerStartCommand: "},
                                                          {"pause", "StudentClassBoard::handleTimerPauseCommand: "},
                                                          {"continue", "StudentClassBoard::handleTimerContinueCommand: "},
                                                          {"close", "StudentClassBoard::handleTimerCloseCommand: "}};
    for (const auto &handler : handlers) {
        const QString command = body({{"cmd", handler.first}, {"index", "3"}, {"seconds", 30}});
        controller.processTimerCmd(command, "1.0");
        EXPECT_TRUE(log.contains(QLatin1String(handler.second) + command)) << handler.first;
    }
}

// The student's dialog is a window of its own inside the board's corner: a child widget would lie
// under the native whiteboard and seat windows, unseen on a real display.
TEST_F(TimerTest, TheStudentsTimerIsAWindowInsideTheBoard)
{
    joinAs("student", "s1");
    // The board lies at an offset inside the classroom, so a position taken in the wrong
    // coordinates would not pass unnoticed.
    QWidget classroom;
    classroom.setGeometry(100, 60, 1200, 700);
    auto *board = new QWidget(&classroom);
    board->setGeometry(40, 50, 1000, 600);
    // Only the classroom is shown by the test; the board appears with it as its child.
    classroom.show();
    StudentTimerController controller;
    controller.setHost(&classroom, board);
    controller.processTimerCmd(body({{"cmd", "start"}, {"index", "3"}, {"seconds", 60}}), "1.0");
    StudentTimerDialog *dialog = controller.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_TRUE(dialog->isVisible());
    // The dialog is a separate window, so both rectangles are turned into screen coordinates
    // before they are compared.
    const QRect onScreen(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    EXPECT_TRUE(QRect(board->mapToGlobal(QPoint(0, 0)), board->size()).contains(onScreen))
        << onScreen.x() << "," << onScreen.y();
}

TEST_F(TimerTest, AStudentAsksThePresentTeacherForTheTimer)
{
    joinAs("student", "s1");
    StudentTimerController controller;
    // Works with no dialog open, which is the case of a student who has just arrived.
    controller.requestSync();
    // The request goes to t1 alone, the teacher that joinAs() put in the class, and not to the
    // other student.
    ASSERT_EQ(targets("reqsyncstate"), QStringList({"t1"}));
    EXPECT_EQ(commands("reqsyncstate").first().value("from").toString(), "s1");
}

} // namespace
