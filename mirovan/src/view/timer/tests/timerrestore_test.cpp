// A saved timer is brought back only while the teacher has no timer open.
#include "ClassToolFixture.h"

#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"
#include "tests/LogCapture.h"

#include <QApplication>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace tooltest;

namespace {

// Checks TeacherTimerController::restore() against a timer state written as JSON text into the
// client context's runtime values under TeacherTimerDialog::stateKey(). Each test joins as a
// teacher, stores a state, calls restore() and then looks at the controller's dialog, the sent
// commands or the log. Timer dialogs still open as top-level widgets are deleted after each test,
// before the base fixture is torn down, so that none carries over into the next one.
class TimerRestoreTest : public ClassToolFixture
{
protected:
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TimerDialog *>(widget))
                delete widget;
        }
        ClassToolFixture::TearDown();
    }
};

} // namespace

TEST_F(TimerRestoreTest, ARunningOrPausedSavedTimerLeavesAnOpenTimerAloneAndSendsNothing)
{
    joinAs("teacher", "t1");
    const QString key = TeacherTimerDialog::stateKey();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int state : {1, 2}) {
        TeacherTimerController controller;
        TeacherTimerDialog *open = controller.open();
        ASSERT_NE(open, nullptr);
        const int index = open->index();
        // The stored index is the open one plus 7, so a restore that overwrote the open dialog
        // would show up as a changed index. The start lies 1000 ms back, well inside the 100
        // seconds.
        context()->setRuntimeValue(key, QStringLiteral("{\"index\":\"%1\",\"seconds\":100,\"starttime\":%2,\"state\":%3}")
                                            .arg(index + 7)
                                            .arg(now - 1000)
                                            .arg(state));
        // Drops whatever opening the timer has sent, so that the check below sees restore() alone.
        sent.clear();
        controller.restore();
        EXPECT_EQ(controller.dialog(), open) << state;
        EXPECT_EQ(open->index(), index) << state;
        EXPECT_TRUE(commands("timer").isEmpty()) << state;
    }
}

TEST_F(TimerRestoreTest, TheRestoreLogsWhatWasStoredAndSaysWhenNothingWas)
{
    joinAs("teacher", "t1");
    const QString key = TeacherTimerDialog::stateKey();
    context()->setRuntimeValue(key, QString());
    // Has to exist before restore() runs, or the lines it logs would be missed.
    LogCapture log;
    TeacherTimerController controller;
    controller.restore();
    EXPECT_TRUE(log.contains(QStringLiteral("TeacherClassBoard::restoreTimer: key = ") + key + ", value = "));
    EXPECT_TRUE(log.contains(QStringLiteral("TeacherClassBoard::restoreTimer: no timer data")));
    EXPECT_EQ(controller.dialog(), nullptr);
}

TEST_F(TimerRestoreTest, AResumedTimerLiesInTheBoardWhileAClickedOneLiesOnTheHost)
{
    joinAs("teacher", "t1");
    const QString key = TeacherTimerDialog::stateKey();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int state : {1, 2}) {
        QWidget board;
        QWidget host;
        auto *controller = new TeacherTimerController(&board);
        // Takes two widgets: the clicked dialog is expected under the first, the resumed one under
        // the second.
        controller->setHost(&host, &board);
        context()->setRuntimeValue(key, QStringLiteral("{\"index\":\"2\",\"seconds\":100,\"starttime\":%1,\"state\":%2}")
                                            .arg(now - 1000)
                                            .arg(state));
        controller->restore();
        ASSERT_NE(controller->dialog(), nullptr) << state;
        EXPECT_EQ(controller->dialog()->parentWidget(), &board) << state;

        auto *clicked = new TeacherTimerController(&board);
        clicked->setHost(&host, &board);
        ASSERT_NE(clicked->open(), nullptr) << state;
        EXPECT_EQ(clicked->dialog()->parentWidget(), &host) << state;
    }
}
