// The student's large-class control frame as a see-through window over the video, the
// teacher's page commands applied to the student's page, the shown screen share cleared when
// the teacher comes or goes, and the raised hand announced again after a reconnect.
#include "LargeClassControlFrameFixture.h"

#include "TestSupport.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/speakingtimehandler/HandsUpHandler.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/courswarejspenetrate/CourswareJsPenetrateImSession.h"
#include "tests/LogCapture.h"
#include "view/MainWindow.h"
#include "view/common/FrameBase.h"

#include <gtest/gtest.h>

using studentboardtest::LargeClassControlFrameTest;
using studentboardtest::StudentClassBoardTest;
using namespace roleboardtest;

TEST_F(LargeClassControlFrameTest, TheLargeClassControlFrameIsASeeThroughWindowOverTheVideoThatFollowsTheBoard)
{
    StudentClassBoard *b = board();
    EXPECT_TRUE(frame->isWindow());
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(frame->windowType(), Qt::Tool);
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TranslucentBackground));
    // Kept above the classroom window: its transient parent is the board's window.
    EXPECT_EQ(frame->parentWidget(), b);
    const auto placedOverVideo = [&] {
        return frame->isVisible() && frame->geometry() == QRect(core->mapToGlobal(QPoint(0, 0)), core->size());
    };
    ASSERT_TRUE(qortest::waitUntil(placedOverVideo, 20000));
    // The explore column and the teacher's name stay inside it.
    if (b->exploreFrame())
        EXPECT_EQ(b->exploreFrame()->window(), frame);
    ASSERT_NE(b->teacherNameLabel(), nullptr);
    EXPECT_EQ(b->teacherNameLabel()->window(), frame);
    // The main window moves: the frame goes with the video.
    MainWindow *main = MainWindow::instance();
    ASSERT_NE(main, nullptr);
    const QPoint before = frame->pos();
    main->move(main->pos() + QPoint(37, 23));
    ASSERT_TRUE(QMetaObject::invokeMethod(main, "signal_windowMoved", Qt::DirectConnection));
    ASSERT_TRUE(qortest::waitUntil(placedOverVideo, 20000));
    EXPECT_NE(frame->pos(), before);
    // The board hidden (another page of the client), the frame, a window of its own, hides too.
    b->hide();
    EXPECT_FALSE(frame->isVisible());
    b->show();
    EXPECT_TRUE(qortest::waitUntil(placedOverVideo, 20000));
}

TEST_F(StudentClassBoardTest, TheTeachersPageCommandIsAppliedToTheStudentsPageNotSentBack)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_TRUE(b->onOpenDoc("h1", 5, "http://127.0.0.1:9/page.html"));
    ASSERT_NE(b->document("h1"), nullptr);
    CourswareJsPenetrateImSession *session = b->jsPenetrateSession();
    ASSERT_NE(session, nullptr);
    qortest::LogCapture log;
    emit session->signal_getjspenetratecmd(QStringLiteral("h1"), 3, 1, QStringLiteral("{\"turn\":2}"));
    EXPECT_TRUE(log.contains("WhiteBoardPanel::showPage [h1,3]"));
    EXPECT_FALSE(log.contains("syncJsStatus"));
    EXPECT_EQ(b->lastDocPage(), 3);
    EXPECT_EQ(b->lastDocStep(), 1);
    // The received texts cannot break the log line in two.
    emit session->signal_getjspenetratecmd(QStringLiteral("h1\nforged"), 3, 1, QStringLiteral("{}\nforged"));
    EXPECT_TRUE(log.contains("slot_receivejspenetratecmd:h1\\nforged,3,1,{}\\nforged"));
}

TEST_F(StudentClassBoardTest, TheStudentsOwnPageCommandGoesOutOnlyWhileHeHoldsTheCourseware)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    const auto relayed = [this] {
        int count = 0;
        for (const auto &message : sent)
            count += QJsonDocument::fromJson(message.first.toUtf8()).object().value("api") == "jspenetrate";
        return count;
    };
    qortest::LogCapture log;
    // The page's texts are logged before the decision, and cannot break the line in two.
    b->slot_jspenetratecmd(QStringLiteral("h1\nforged"), 2, 1, QStringLiteral("{}\nforged"), QString());
    EXPECT_TRUE(log.contains("StudentClassBoard::slot_jspenetratecmd:h1\\nforged,2,1,{}\\nforged,"));
    EXPECT_EQ(relayed(), 0);

    UserState *state = UserManager::instance()->getCurrentUserState();
    ASSERT_NE(state, nullptr);
    state->setCoursewareAuthorized(true);
    b->slot_jspenetratecmd(QStringLiteral("h1"), 2, 1, QStringLiteral("{}"), QString());
    EXPECT_EQ(relayed(), 1);
    state->setCoursewareAuthorized(false);
    b->slot_jspenetratecmd(QStringLiteral("h1"), 2, 1, QStringLiteral("{}"), QString());
    EXPECT_EQ(relayed(), 1);
}

TEST_F(StudentClassBoardTest, TheTeacherComingOrGoingClearsTheShownScreenShare)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    b->setRemoteScreenShareShown(true);
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    ASSERT_EQ(b->teacherId(), "t1");
    EXPECT_FALSE(b->isRemoteScreenShareShown());
    b->setRemoteScreenShareShown(true);
    memberSignal("userLeft", memberMessage("leave", "t1", "teacher"));
    ASSERT_TRUE(b->teacherId().isEmpty());
    EXPECT_FALSE(b->isRemoteScreenShareShown());
}

TEST_F(StudentClassBoardTest, AReconnectAnnouncesTheHandAgainOnlyWhileTheStudentHoldsItUp)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    b->handsUpBtnPress();
    ASSERT_TRUE(b->handsUpHandler()->isRaised());
    emit NotificationCenter::instance()->signal_networkReconnected();
    EXPECT_EQ(sentHandStates(), (QList<int>{1, 1}));
    // The teacher put the hand down: the handler still holds the press, the class no longer
    // sees the hand, and a reconnect does not raise it again.
    UserManager::instance()->getCurrentUserState()->setHandUp(false);
    sent.clear();
    emit NotificationCenter::instance()->signal_networkReconnected();
    b->handsUpBtnRelease();
    for (int tick = 0; tick < StudentClassBoard::kHandsUpReleaseTicks; ++tick)
        b->onHandsUpReleaseTimeout();
    EXPECT_FALSE(sentHandStates().contains(1));
}

// A line's or stream's address and a joining member's id come from outside: each stays on its
// own log line.
TEST_F(StudentClassBoardTest, TheLinesAndTheJoiningTeachersTextsStayOnTheirOwnLogLines)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    const QString forged = QStringLiteral("x\nforged");
    qortest::LogCapture log;
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onChangeStreamCDN", Qt::DirectConnection, Q_ARG(QString, forged),
                                          Q_ARG(QString, forged)));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onFirstVideoFrameDecoded", Qt::DirectConnection, Q_ARG(QString, forged)));
    ASSERT_TRUE(
        QMetaObject::invokeMethod(b, "onLargeClassStreamRepushed", Qt::DirectConnection, Q_ARG(QString, forged)));
    // Somebody else calling himself the teacher, whom the class information does not name.
    memberSignal("userJoined", memberMessage("join", "t2\nforged", "teacher"));
    EXPECT_EQ(b->teacherId(), QString());
    for (const char *label : {"StudentClassBoard::onChangeStreamCDN:", "StudentClassBoard::onFirstVideoFrameDecoded:",
                              "StudentClassBoard::onLargeClassStreamRepushed:", "t2\\nforged is not the class's teacher"}) {
        SCOPED_TRACE(label);
        const QStringList lines = log.messagesWith(QString::fromUtf8(label));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << lines.first().toStdString();
    }
}
