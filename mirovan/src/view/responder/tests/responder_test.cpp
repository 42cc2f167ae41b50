// The responder: the teacher's question, the first answer that counts, the time-out, and the
// student's overlay and answer; forged commands and answers change nothing.
#include "view/timer/tests/ClassToolFixture.h"

#include "view/responder/ResponderController.h"
#include "view/responder/ResponderView.h"
#include "view/responder/StudentResponderController.h"
#include "view/responder/StudentResponderView.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace tooltest;

namespace {

// Builds a student's answer as it arrives over the wire, with the id as a string. The default name
// differs from the one in the member list, so a test can tell which of the two the teacher's side
// used.
QString answer(int id, const QString &userId, const QString &name = QStringLiteral("Claimed Name"))
{
    return QStringLiteral(R"({"cmd":"answer","id":"%1","userid":"%2","username":"%3","roomid":"r"})")
        .arg(id)
        .arg(userId, name);
}

// Adds to the class tool fixture a clean-up of closed overlays and a short view of the responder
// commands sent so far.
class ResponderTest : public ClassToolFixture
{
protected:
    void TearDown() override
    {
        // Closed overlays are only scheduled for deletion, and a test body need not return to an
        // event loop. Running the pending deletions here destroys them before the base fixture
        // takes its own state down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClassToolFixture::TearDown();
    }
    // Lists just the "cmd" values in sending order, so a test can check the whole sequence and
    // notice an extra command as well as a missing one.
    QStringList cmds() const
    {
        QStringList list;
        for (const QJsonObject &command : commands("responder"))
            list << command.value("cmd").toString();
        return list;
    }
};

// Follows one question on the teacher's side from the button click to the close command, with two
// students answering one after the other.
TEST_F(ResponderTest, OfTwoAnswersTheFirstWinsAndOneResultGoesOut)
{
    joinAs("teacher", "t1");
    ResponderController controller;
    controller.init();
    ResponderView *view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), "Responder");
    EXPECT_EQ(view->hint(), "Students need to answer in 10 seconds.");
    view->optionButton()->click();
    EXPECT_EQ(view->state(), ResponderView::Responser_Process);
    qortest::LogCapture log;
    // Calls the click handler again while the question is running: it only logs, and the command
    // list checked next still holds a single "start".
    view->slot_onClickOptBtn(false);
    EXPECT_TRUE(log.contains("ResponderView::slot_onClickOptBtn:already in process"));
    ASSERT_EQ(cmds(), QStringList({"start"}));
    const QJsonObject start = commands("responder").first();
    EXPECT_EQ(start.value("timeout").toInt(), 15);
    // The id is read from the sent command and not assumed, because the answers below must carry
    // the same one.
    const int id = start.value("id").toString().toInt();
    EXPECT_EQ(id, controller.questionId());

    // Both answers are valid by themselves; only their order decides, so s1 wins and s2 must not
    // cause a second "result".
    controller.processMessage(answer(id, "s1"), "s1");
    controller.processMessage(answer(id, "s2"), "s2");
    {
        // Once won, an answer to another question is still logged as one with a wrong id.
        qortest::LogCapture wrongId;
        controller.processMessage(answer(id + 1, "s2"), "s2");
        EXPECT_TRUE(wrongId.contains("ResponderController::processMessage:id is not right,current id is: " +
                                     QString::number(id)));
    }
    ASSERT_EQ(cmds(), QStringList({"start", "result"}));
    const QJsonObject result = commands("responder").last();
    EXPECT_EQ(result.value("winuserid").toString(), "s1");
    EXPECT_EQ(result.value("winusername").toString(), "Sam Student") << "the member list's name, not the claimed one";
    EXPECT_EQ(view->state(), ResponderView::Idle);
    EXPECT_EQ(view->hint(), "Sam Student answered successfully");
    EXPECT_EQ(view->optionButton()->text(), "Start New");
    EXPECT_FALSE(view->optionButton()->isHidden());

    // Closing tells the students as well and sets the question id back to 0, the value that means
    // no question is running.
    controller.close();
    EXPECT_EQ(cmds().last(), "close");
    EXPECT_EQ(controller.questionId(), 0);
}

// Sends five bad answers to an open question and then a good one, which proves that none of the
// bad ones ended it.
TEST_F(ResponderTest, AnAnswerCountsOnlyFromTheStudentItNames)
{
    joinAs("teacher", "t1");
    ResponderController controller;
    controller.init();
    controller.view()->optionButton()->click();
    const int id = controller.questionId();
    // In turn: s2 answering in the name of s1, the teacher answering, an empty sender, a body that
    // is not JSON, and the id of another question.
    controller.processMessage(answer(id, "s1"), "s2");
    controller.processMessage(answer(id, "t1"), "t1");
    controller.processMessage(answer(id, "s1"), "");
    controller.processMessage("not json", "s1");
    controller.processMessage(answer(id + 7, "s1"), "s1");
    EXPECT_EQ(cmds(), QStringList({"start"}));
    // The sender and the named user now agree and the id is right, so this one wins.
    controller.processMessage(answer(id, "s2"), "s2");
    EXPECT_EQ(commands("responder").last().value("winuserid").toString(), "s2");
}

// Checks both halves of a time-out: the result sent without a winner, and the refusal of an answer
// that comes after it.
TEST_F(ResponderTest, AQuestionWithoutAnswerEndsWithNobodyAndLateAnswersAreIgnored)
{
    joinAs("teacher", "t1");
    ResponderController controller;
    controller.init();
    controller.view()->optionButton()->click();
    const int id = controller.questionId();
    // The time-out handler is called directly, which spares the test the real waiting time.
    controller.view()->dealResponderTimeOut();
    ASSERT_EQ(cmds(), QStringList({"start", "result"}));
    const QJsonObject result = commands("responder").last();
    EXPECT_EQ(result.value("winuserid").toString(), "");
    EXPECT_EQ(result.value("usetime").toString(), "0");
    EXPECT_EQ(controller.view()->hint(), "Nobody answers.");
    qortest::LogCapture log;
    // The answer carries the id that was valid a moment ago, but the time-out has reset the
    // current id to 0, as the log line shows.
    controller.processMessage(answer(id, "s1"), "s1");
    EXPECT_TRUE(log.contains("ResponderController::processMessage:id is not right,current id is: 0"));
    EXPECT_EQ(cmds().size(), 2);
}

// Shortening the name is a matter of the teacher's hint only; the command sent to the class must
// keep the full name.
TEST_F(ResponderTest, ALongWinnerNameIsElided)
{
    joinAs("teacher", "t1");
    UserManager::instance()->addOrUpdateUser("s3", "Maximiliana Bartholomew-Fitzgeraldine Longname", "student",
                                             QString(), QString());
    ResponderController controller;
    controller.init();
    controller.view()->optionButton()->click();
    controller.processMessage(answer(controller.questionId(), "s3"), "s3");
    const QString hint = controller.view()->hint();
    // 0x2026 is the single ellipsis character that marks the cut, not three dots.
    EXPECT_TRUE(hint.contains(QChar(0x2026))) << hint.toStdString();
    EXPECT_EQ(commands("responder").last().value("winusername").toString(),
              "Maximiliana Bartholomew-Fitzgeraldine Longname");
}

// Runs the student's side through a whole question in real time, trying a classmate's command
// before both the genuine start and the genuine result.
TEST_F(ResponderTest, TheStudentCountsDownAnswersTheTeacherAndSeesTheResult)
{
    joinAs("student", "s1");
    StudentResponderController controller;
    const QString start = R"({"cmd":"start","id":"4","timeout":15,"userid":"t1","roomid":"r"})";
    controller.processResponderCmd(start, "s2");
    EXPECT_EQ(controller.questionId(), 0) << "a student's forged start changes nothing";
    EXPECT_EQ(controller.view(), nullptr);

    controller.processResponderCmd(start, "t1");
    ASSERT_NE(controller.view(), nullptr);
    StudentResponderView *view = controller.view();
    EXPECT_EQ(view->viewState(), 0);
    EXPECT_FALSE(view->answerButton()->isEnabled());
    // The wait covers the three one-second ticks that lead from state 0 to state 3.
    ASSERT_TRUE(qortest::waitUntil([&] { return view->viewState() == 3; }));
    EXPECT_TRUE(view->answerButton()->isEnabled());
    view->answerButton()->click();
    EXPECT_EQ(view->viewState(), 4);
    // The overlay's signal reaches the controller through a queued connection, so the answer is
    // not sent yet when click() returns.
    ASSERT_TRUE(qortest::waitUntil([&] { return !commands("responder").isEmpty(); }));
    EXPECT_EQ(commands("responder").first().value("cmd").toString(), "answer");
    EXPECT_EQ(commands("responder").first().value("id").toString(), "4");
    // The answer is addressed to the class teacher alone.
    EXPECT_EQ(targets("responder").first(), "t1");

    controller.processResponderCmd(R"({"cmd":"result","id":"4","winuserid":"s1","winusername":"x"})", "s2");
    EXPECT_NE(controller.view(), nullptr) << "a forged result leaves the overlay";
    qortest::LogCapture log;
    controller.processResponderCmd(R"({"cmd":"result","id":"4","winuserid":"s1","winusername":"x"})", "t1");
    // Closing has only scheduled the overlay's deletion; running it now is what turns the
    // controller's pointer to null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller.view(), nullptr);
    // The controller logs the toast's text before showing it, so the log stands in for the toast
    // here.
    EXPECT_TRUE(log.contains("Congratulations on your success"));
}

// Each row is one result sent after a start with id 4: nobody won, the student won, a classmate
// won, and a result for another question.
TEST_F(ResponderTest, AResultTellsTheStudentWhoWonAndClosesTheOverlay)
{
    joinAs("student", "s1");
    const struct
    {
        const char *id;
        const char *winnerId;
        const char *winnerName;
        const char *toast; // null: no toast at all
    } cases[] = {
        {"4", "", "", "Nobody answers."},
        {"4", "s1", "Me", "Congratulations on your success"},
        {"4", "s2", "Bob", "Bob answered successfully!"},
        {"5", "s2", "Bob", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.winnerId);
        // A new controller for each row keeps the question id and overlay of one case out of the
        // next.
        StudentResponderController controller;
        controller.processResponderCmd(R"({"cmd":"start","id":"4","timeout":15,"userid":"t1","roomid":"r"})", "t1");
        ASSERT_NE(controller.view(), nullptr);
        // Capturing begins after the start command, so only what the result logs is searched.
        qortest::LogCapture log;
        controller.processResponderCmd(QStringLiteral(R"({"cmd":"result","id":"%1","winuserid":"%2","winusername":"%3"})")
                                           .arg(c.id, c.winnerId, c.winnerName),
                                       "t1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(controller.view(), nullptr) << "every result closes the overlay";
        if (c.toast) {
            EXPECT_TRUE(log.contains(c.toast));
        } else {
            // The last text leaves out the name, so it would catch a classmate's success whatever
            // name was filled in.
            for (const char *text : {"Nobody answers.", "Congratulations on your success", "answered successfully"})
                EXPECT_FALSE(log.contains(text)) << text;
        }
    }
}

// The overlay is a window of its own lying over the classroom window (native whiteboard and seat
// windows would cover a child widget).
TEST_F(ResponderTest, TheStudentsOverlayIsAWindowOverTheClassroomWindow)
{
    // The position is away from the screen's origin on purpose of the check: an overlay left at
    // (0, 0) would fail the geometry comparison below.
    QWidget classroom;
    classroom.setGeometry(120, 80, 800, 500);
    classroom.show();
    // The classroom widget is the parent and deletes the overlay when it goes out of scope.
    auto *view = new StudentResponderView(&classroom);
    view->initUi();
    view->startCountdown();
    EXPECT_TRUE(view->isWindow());
    EXPECT_EQ(view->parentWidget(), &classroom) << "it stays above its classroom window and closes with it";
    // The size comes from initUi and the position from startCountdown, so this one comparison
    // covers both.
    EXPECT_EQ(view->geometry(), QRect(classroom.mapToGlobal(QPoint(0, 0)), QSize(800, 500)));
}

TEST_F(ResponderTest, AnAssistantIgnoresResponderCommands)
{
    joinAs("assistant", "a1");
    StudentResponderController controller;
    // The sender is the teacher, so the command is refused because of the local user's role and
    // not because of who sent it.
    controller.processResponderCmd(R"({"cmd":"start","id":"4","timeout":15})", "t1");
    EXPECT_EQ(controller.view(), nullptr);
    EXPECT_EQ(controller.questionId(), 0);
}

} // namespace
