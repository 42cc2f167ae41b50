// The student following the teacher: his media service, one player window of a kind, and the
// assistant asking the teacher's client for another service from his line menu.
#include "StudentBoardFixture.h"

#include "TestSupport.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "tests/LogCapture.h"
#include "view/classboard/AssistantClassBoard.h"

#include <gtest/gtest.h>

using studentboardtest::StudentClassBoardTest;
using studentboardtest::streamMessage;
using namespace roleboardtest;

TEST_F(StudentClassBoardTest, TheTeachersJoinOnAnotherMediaServiceMakesTheStudentRejoinOnIt)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    const QString current = context()->getStreamService();
    // The test needs a service other than the one in use; if the client already ran on zego, the
    // last join would have nothing to change.
    ASSERT_NE(current, "zego");
    qortest::LogCapture log;
    // Somebody calling himself the teacher does not move the class.
    join->infoReply.teacherId = QStringLiteral("t1");
    memberSignal("userJoined", memberMessage("join", "t2", "teacher", {{"streamService", "trtc"}}));
    // The teacher on the service in use changes nothing.
    User *teacher = nullptr;
    // deliverJoin hands back the user made by the join. On the same service the join completes:
    // there is a user, and t1 becomes the board's teacher.
    ASSERT_TRUE(deliverJoin(b, "userJoined", memberMessage("join", "t1", "teacher", {{"streamService", current}}),
                            &teacher));
    EXPECT_NE(teacher, nullptr);
    EXPECT_EQ(b->teacherId(), "t1");
    ASSERT_TRUE(deliverJoin(b, "userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "zego"}}),
                            &teacher));
    // A join that triggers the change yields no user, because the student leaves to rejoin instead
    // of taking the teacher into the present class.
    EXPECT_EQ(teacher, nullptr);
    // The leave with reason 9 follows later than the join call, so it is awaited. The log checks
    // after it then cover the whole sequence, including the two earlier joins that must not have
    // asked for a change.
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("ClassBoard::exitClassRoom: 9"); }, 20000));
    EXPECT_TRUE(log.contains("StudentClassBoard::userJoined: change stream service to:zego"));
    EXPECT_FALSE(log.contains("change stream service to:trtc"));
    EXPECT_FALSE(log.contains("change stream service to:" + current));
}

// The service a teacher's join names is received text: logged escaped on the whole way to the
// rejoin, so a line end in it forges no log line.
TEST_F(StudentClassBoardTest, TheTeachersMediaServiceCannotBreakTheRejoinLogLines)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    qortest::LogCapture log;
    User *teacher = nullptr;
    // The name holds a real line end here, while the expected log texts hold a backslash and an n.
    ASSERT_TRUE(deliverJoin(b, "userJoined",
                            memberMessage("join", "t1", "teacher", {{"streamService", "zego\nforged"}}), &teacher));
    EXPECT_EQ(teacher, nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("ClassBoard::exitClassRoom: 9"); }, 20000));
    EXPECT_TRUE(log.contains("StudentClassBoard::userJoined: change stream service to:zego\\nforged"));
    // The name is logged a second time further along the path, so escaping it in userJoined alone
    // would not be enough.
    EXPECT_TRUE(log.contains("ClassBoard::changeStreamSdk:zego\\nforged"));
    EXPECT_FALSE(log.contains("\nforged"));
}

// Kind 7 is opened with a video file and kind 8 with an audio file. A new player window hides the
// earlier one of its own kind and leaves the other kind showing.
TEST_F(StudentClassBoardTest, OnePlayerWindowOfAKindShowsAtATime)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_TRUE(b->onOpenDoc("v1", 7, "http://127.0.0.1:9/a.mp4"));
    ASSERT_TRUE(b->onOpenDoc("a1", 8, "http://127.0.0.1:9/a.mp3"));
    SlideAdapter *first = b->document("v1");
    SlideAdapter *song = b->document("a1");
    ASSERT_TRUE(first && first->widget() && song && song->widget());
    EXPECT_TRUE(first->widget()->isVisible());
    ASSERT_TRUE(b->onOpenDoc("v2", 7, "http://127.0.0.1:9/b.mp4"));
    SlideAdapter *second = b->document("v2");
    ASSERT_TRUE(second && second->widget());
    // The other video goes; the audio player and the new video stay, and none is the slide's.
    EXPECT_FALSE(first->widget()->isVisible());
    EXPECT_TRUE(second->widget()->isVisible());
    EXPECT_TRUE(song->widget()->isVisible());
    // Only player windows are open so far, and they never count as the current document, so there
    // is none yet.
    EXPECT_EQ(b->currentDocument(), nullptr);
    // A whiteboard page opened afterwards leaves the player windows alone.
    ASSERT_TRUE(b->onOpenDoc("w1", 4, "1.blank"));
    EXPECT_TRUE(second->widget()->isVisible());
    EXPECT_TRUE(song->widget()->isVisible());
    EXPECT_EQ(b->currentDocument(), b->document("w1"));
}

// Attachment follows the document in front: opening w2 attaches it and detaches w1, so the two are
// not attached together.
TEST_F(StudentClassBoardTest, TheDocumentInFrontIsAttachedAndTheOneItReplacesDetached)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_TRUE(b->onOpenDoc("w1", 4, "1.blank"));
    SlideAdapter *first = b->document("w1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isAttached());
    ASSERT_TRUE(b->onOpenDoc("w2", 4, "2.blank"));
    SlideAdapter *second = b->document("w2");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isAttached());
    EXPECT_FALSE(first->isAttached());
    // A player window floats apart and is never attached.
    ASSERT_TRUE(b->onOpenDoc("v1", 7, "http://127.0.0.1:9/a.mp4"));
    EXPECT_FALSE(b->document("v1")->isAttached());
    // Opening the player must not detach the page either, since that page is still the one in
    // front.
    EXPECT_TRUE(second->isAttached());
}

TEST_F(StudentClassBoardTest, TheAssistantsLineMenuAsksTheTeachersClientForTheService)
{
    joinClass(QStringLiteral("assistant"));
    auto *b = board<AssistantClassBoard>();
    ASSERT_NE(b, nullptr);
    // The request is addressed to the teacher, so t1 has to be in the class before the menu is
    // used.
    memberSignal("userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}}));
    // Messages sent during the joins are dropped, so the loop below sees only what the menu choice
    // caused.
    sent.clear();
    emit NotificationCenter::instance()->signal_changeStreamService(context()->getStreamService(), "zego");
    EXPECT_EQ(b->requestedStreamService(), "zego");
    bool asked = false;
    for (const auto &message : sent) {
        const QJsonObject object = QJsonDocument::fromJson(message.first.toUtf8()).object();
        // Each entry pairs the message text with its receiver. Both the api name and the receiver
        // t1 must match, so the same request sent to somebody else would not count.
        if (object.value("api").toString() == "notifyChangeStreamService" && message.second == "t1")
            asked = object.value("serviceName").toString() == "zego";
    }
    EXPECT_TRUE(asked);
    // The assistant's own service does not change by it.
    EXPECT_EQ(b->leaveReason(), ClassBoard::kNoLeave);
}

TEST_F(StudentClassBoardTest, TheAssistantsPrimaryViewGoingToSoundOnlyShowsTheWelcome)
{
    joinClass(QStringLiteral("assistant"));
    auto *b = board<AssistantClassBoard>();
    ASSERT_NE(b, nullptr);
    // The member joins before his stream is added, so the stream belongs to somebody the board
    // already knows.
    memberSignal("userJoined", memberMessage("join", "s2", "student"));
    // The slot is called by name through Qt's meta-object system. invokeMethod returns false if no
    // slot of that name and signature exists, so a renamed slot fails here and not in a later
    // check.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                          Q_ARG(QString, streamMessage("addStream", "s2", "student", 1))));
    ASSERT_TRUE(b->coreVideoShowsUser("s2"));
    // The mask is looked up anew at each call, so one created later is found too. isHidden() tells
    // whether the mask itself was hidden, even if a parent is not on screen, which isVisible()
    // would not.
    const auto masked = [b] {
        const QFrame *mask = b->findChild<QFrame *>(QStringLiteral("classRoomMaskFrame"));
        return mask && !mask->isHidden();
    };
    ASSERT_FALSE(masked());
    // The same stream goes from value 1 to 3. The user stays in the class, but the primary view
    // loses its source, and that brings the mask back.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamChanged", Qt::DirectConnection,
                                          Q_ARG(QString, streamMessage("changeStream", "s2", "student", 3))));
    EXPECT_FALSE(b->coreVideoHasSource());
    EXPECT_TRUE(masked());
    EXPECT_EQ(b->currentMaskKey(), "welcomeToClassRoom");
}

TEST_F(StudentClassBoardTest, TheAssistantsLargeClassLineMenuChangesTheLineOnly)
{
    joinClass(QStringLiteral("assistant"), 2, "largeClass");
    // The mode is checked first because in an ordinary class the same signal would ask the teacher
    // for another service, and the checks below would fail for a misleading reason.
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    auto *b = board<AssistantClassBoard>();
    ASSERT_NE(b, nullptr);
    memberSignal("userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}}));
    qortest::LogCapture log;
    // In a large class the signal carries two stream addresses instead of service names. The board
    // has to take the second as a new line for itself and ask nobody.
    emit NotificationCenter::instance()->signal_changeStreamService("http://127.0.0.1:9/live/a.flv",
                                                                    "http://127.0.0.1:9/live/b.flv");
    EXPECT_TRUE(log.contains("StudentClassBoard::onChangeStreamCDN:http://127.0.0.1:9/live/b.flv"));
    EXPECT_TRUE(b->requestedStreamService().isEmpty());
    // The change must not reach the service path at all; an address taken for a service name would
    // show up in this log line.
    EXPECT_FALSE(log.contains("ClassBoard::onChangeStreamSdk"));
}

TEST_F(StudentClassBoardTest, TheLargeClassHeaderShowsTheStreamButtonsOnlyWhileTheTeacherIsIn)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    QWidget *header = b->headerBar();
    ASSERT_NE(header, nullptr);
    QWidget *network = header->findChild<QWidget *>(QStringLiteral("networkStatusButton"));
    ASSERT_NE(network, nullptr);
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    // The button depends on the teacher being known, so this is made certain before its state is
    // judged.
    ASSERT_EQ(b->teacherId(), "t1");
    EXPECT_FALSE(network->isHidden());
    // The leave clears the teacher id and hides the button in the same step, with no wait between.
    memberSignal("userLeft", memberMessage("leave", "t1", "teacher"));
    EXPECT_TRUE(b->teacherId().isEmpty());
    EXPECT_TRUE(network->isHidden());
    // userJoinedAck is a second way for the teacher to become known. It must bring the button back
    // just as userJoined does.
    memberSignal("userJoinedAck", memberMessage("joinAck", "t1", "teacher"));
    EXPECT_FALSE(network->isHidden());
}

TEST_F(StudentClassBoardTest, TheLargeClassNamesItsTeacherUnderHisSeatOnceEntered)
{
    // The name comes from the teacher_name field of the class entry. No teacher joins in this
    // test, so the label must be filled on entering the class.
    joinClass(QStringLiteral("student"), 2, "largeClass", {{"teacher_name", "Ms Tan"}});
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    ASSERT_NE(b->teacherNameLabel(), nullptr);
    EXPECT_EQ(b->teacherNameLabel()->text(), "Ms Tan");
}

TEST_F(StudentClassBoardTest, APlayerWindowPlaceWithoutAReferenceWidthIsLoggedAndIgnored)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_TRUE(b->onOpenDoc("v1", 7, "http://127.0.0.1:9/a.mp4"));
    QWidget *view = b->document("v1") ? b->document("v1")->widget() : nullptr;
    ASSERT_NE(view, nullptr);
    const QRect before = view->geometry();
    // Only cw varies; position and size are plausible in each command. An unchanged window is
    // therefore due to the reference width and not to the other values.
    const auto place = [](int cw) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"cmd", "updateDocGeometry"}, {"docID", "v1"},
                                                           {"fullScreen", 0},           {"x", 10},
                                                           {"y", 20},                   {"w", 64},
                                                           {"h", 36},                   {"cw", cw}})
                                     .toJson(QJsonDocument::Compact));
    };
    qortest::LogCapture log;
    // Zero and a negative width are both tried, so a check against zero alone would not pass.
    for (int cw : {0, -5})
        b->onRecivedOnlineDocCmd(place(cw), "1.0", "t1");
    EXPECT_TRUE(log.contains("unusable reference width 0 of updateDocGeometry, ignored"));
    EXPECT_TRUE(log.contains("unusable reference width -5 of updateDocGeometry, ignored"));
    EXPECT_EQ(view->geometry(), before);
}

TEST_F(StudentClassBoardTest, RestoringTheWindowBringsThePlayerWindowsBack)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_TRUE(b->onOpenDoc("v1", 7, "http://127.0.0.1:9/a.mp4"));
    ASSERT_TRUE(b->onOpenDoc("w1", 4, "1.blank"));
    QWidget *view = b->document("v1") ? b->document("v1")->widget() : nullptr;
    ASSERT_NE(view, nullptr);
    // A player the teacher opens while the window is minimised waits for the restore.
    window()->showMinimized();
    // Some platforms do not honour showMinimized(). The audio part is then skipped and the rest of
    // the test still runs.
    if (window()->isMinimized()) {
        ASSERT_TRUE(b->onOpenDoc("a1", 8, "http://127.0.0.1:9/a.mp3"));
        QWidget *song = b->document("a1") ? b->document("a1")->widget() : nullptr;
        ASSERT_NE(song, nullptr);
        // The document and its window exist already, but the window stays hidden while the main
        // window is minimised.
        EXPECT_TRUE(song->isHidden());
        // Only the minimised flag is cleared, so any other state of the window, such as maximised,
        // is kept.
        window()->setWindowState(window()->windowState() & ~Qt::WindowMinimized);
        ASSERT_FALSE(window()->isMinimized());
    }
    // Hiding the video by hand gives the restore something to bring back even where the window
    // could not be minimised.
    view->hide();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "restoreChildWindow", Qt::DirectConnection));
    EXPECT_FALSE(view->isHidden());
    // The audio document exists only if the minimised branch ran, so it is looked up again and
    // checked only when present.
    if (QWidget *song = b->document("a1") ? b->document("a1")->widget() : nullptr)
        EXPECT_FALSE(song->isHidden());
}
