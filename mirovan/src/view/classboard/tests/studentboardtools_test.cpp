// The student's note board following the teacher's, and the student's tool views closing with
// the class's tool dialogs, and the timer's state asked for when the signalling comes back.
#include "StudentBoardFixture.h"

#include "TestSupport.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/UserManager.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "view/responder/StudentResponderController.h"
#include "view/responder/StudentResponderView.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using studentboardtest::StudentClassBoardTest;

TEST(StudentNoteBoard, TheDrawingAreaTakesTheTeachersAspect)
{
    const struct
    {
        int width, height, pw, ph;
        QSize fit;
    } cases[] = {
        // Narrower than the teacher's: the height follows the width.
        {400, 345, 800, 445, QSize(400, 245)},
        // Wider: the width follows the height.
        {400, 145, 800, 445, QSize(200, 145)},
        // The same aspect keeps both.
        {400, 245, 800, 445, QSize(400, 245)},
        // No drawing area below the header: nothing to fit.
        {400, 45, 800, 445, QSize(400, 45)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StudentClassBoard::noteBoardFit(c.width, c.height, c.pw, c.ph), c.fit) << c.width << "x" << c.height;
}

TEST_F(StudentClassBoardTest, TheNoteBoardIsLaidOutAgainOnlyForAnotherTeacherCanvas)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    const auto noteMode = [](int mode, int pcw, int pch) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"cmd", "syncNoteMode"},
                                                           {"mode", mode},
                                                           {"docID", "n1"},
                                                           {"pw", 800},
                                                           {"ph", 445},
                                                           {"pcw", pcw},
                                                           {"pch", pch}})
                                     .toJson(QJsonDocument::Compact));
    };
    b->onRecivedOnlineDocCmd(noteMode(2, 760, 1200), "1.0", "t1");
    ASSERT_NE(b->noteBoardPanel(), nullptr);
    EXPECT_EQ(b->noteCanvasSize(), QSize(760, 1200));
    EXPECT_FALSE(b->noteBoardPanel()->isHidden());
    // Only the canvas height differs: the layout stays.
    b->onRecivedOnlineDocCmd(noteMode(2, 760, 1500), "1.0", "t1");
    EXPECT_EQ(b->noteCanvasSize(), QSize(760, 1200));
    b->onRecivedOnlineDocCmd(noteMode(2, 900, 1500), "1.0", "t1");
    EXPECT_EQ(b->noteCanvasSize(), QSize(900, 1500));
    // Mode 1 shows the course alone.
    b->onRecivedOnlineDocCmd(noteMode(1, 900, 1500), "1.0", "t1");
    EXPECT_TRUE(b->noteBoardPanel()->isHidden());
    b->reset();
    EXPECT_EQ(b->noteCanvasSize(), QSize(0, 0));
}

TEST_F(StudentClassBoardTest, AnOpenNoteBoardClosesWhenTheTeacherJoinsButNotOnTheAnswerToOurJoin)
{
    const struct
    {
        const char *slot;
        const char *api;
        bool noteBoardStays;
    } cases[] = {
        {"userJoinedAck", "joinAck", true},
        {"userJoined", "join", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        joinClass(QStringLiteral("student"));
        StudentClassBoard *b = board();
        b->onRecivedOnlineDocCmd(QString::fromUtf8(QJsonDocument(QJsonObject{{"cmd", "syncNoteMode"},
                                                                             {"mode", 2},
                                                                             {"docID", "n1"},
                                                                             {"pw", 800},
                                                                             {"ph", 445},
                                                                             {"pcw", 760},
                                                                             {"pch", 1200}})
                                                       .toJson(QJsonDocument::Compact)),
                                 "1.0", "t1");
        ASSERT_NE(b->noteBoardPanel(), nullptr);
        ASSERT_TRUE(b->noteBoardPanel()->isVisible());
        memberSignal(c.slot, roleboardtest::memberMessage(c.api, "t1", "teacher"));
        EXPECT_EQ(b->teacherId(), "t1");
        EXPECT_EQ(b->noteBoardPanel()->isVisible(), c.noteBoardStays);
        stopClient();
        fresh();
    }
}

// A tool command from someone other than the teacher is dropped; the sender the server named
// stays on its own log line.
TEST_F(StudentClassBoardTest, AToolCommandOfAnotherSenderIsDroppedAndItsSenderLoggedOnOneLine)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    qortest::LogCapture log;
    b->onReceivedToolCommand("responder", R"({"cmd":"start","id":"7","timeout":10})", "1.0", "s9\nforged");
    EXPECT_EQ(b->responderController(), nullptr);
    const QStringList lines = log.messagesWith("StudentClassBoard::onReceivedToolCommand:");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith("sender=s9\\nforged")) << lines.first().toStdString();
    EXPECT_FALSE(qortest::hasControlCharacter(lines.first()));
}

TEST_F(StudentClassBoardTest, TheStudentsResponderClosesWithTheClasssToolDialogs)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    b->onReceivedToolCommand("responder", R"({"cmd":"start","id":"7","timeout":10})", "1.0", "t1");
    StudentResponderController *responder = b->responderController();
    ASSERT_NE(responder, nullptr);
    if (!responder->view())
        GTEST_SKIP() << "the responder shows no view for this command here";
    ASSERT_FALSE(responder->view()->isHidden());
    b->closeClassToolDialogs();
    EXPECT_TRUE(!responder->view() || responder->view()->isHidden());
}

TEST_F(StudentClassBoardTest, MaximisingTheWindowShowsTheLargeClassQuizStripAgain)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    auto *popup = new WebOnlineTestPopup(b->webOnlineTest(), b);
    b->setOnlineTestPopup(popup);
    popup->hide();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "windowStateChanged", Qt::DirectConnection,
                                          Q_ARG(Qt::WindowStates, Qt::WindowNoState)));
    EXPECT_TRUE(popup->isHidden());
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "windowStateChanged", Qt::DirectConnection,
                                          Q_ARG(Qt::WindowStates, Qt::WindowMaximized)));
    EXPECT_FALSE(popup->isHidden());
    b->closeOnlineTestPopup();
}

// A student whose signalling comes back asks the teacher for the timer's state before the member
// list has named the teacher again; in the large class the teacher's own broadcast brings it, and
// an ended class has no timer to ask for.
TEST_F(StudentClassBoardTest, AStudentBackOnlineAsksTheTeacherForTheTimerOutsideTheLargeClass)
{
    const struct
    {
        const char *category;
        int statusWhenBack;
        QStringList requests;
    } cases[] = {
        {"1vsN", 2, {"t1"}},
        {"largeClass", 2, {}},
        {"1vsN", 3, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " status " + std::to_string(c.statusWhenBack));
        joinClass(QStringLiteral("student"), 2, c.category);
        ASSERT_EQ(UserManager::instance()->getUserById(QStringLiteral("t1")), nullptr);
        context()->getCurrentClass()->setStatus(c.statusWhenBack);
        sent.clear();
        emit NotificationCenter::instance()->signal_networkReconnected();
        QStringList requests;
        for (const auto &message : sent) {
            if (QJsonDocument::fromJson(message.first.toUtf8()).object().value("api").toString() == "reqsyncstate")
                requests.append(message.second);
        }
        EXPECT_EQ(requests, c.requests);
        stopClient();
        fresh();
    }
}

// A large class that waited when the network came back asks the service for its status, and
// announces the start itself only while the class still waits when the answer comes.
TEST_F(StudentClassBoardTest, ALargeClassBackOnlineAnnouncesTheStartTheServiceReportsOnce)
{
    const struct
    {
        const char *name;
        int answered;          // the status the service reports
        bool startedMeanwhile; // the classroom announces the start while the question is out
        int expectedStarts;
    } cases[] = {
        {"reported ongoing", 2, false, 1},
        {"still waiting", 1, false, 0},
        {"started meanwhile", 2, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        joinClass(QStringLiteral("student"), 1, "largeClass");
        ClassEntry *entry = context()->getCurrentClass();
        NotificationCenter *hub = NotificationCenter::instance();
        join->infoReply.status = c.answered;
        join->infoRequests.clear();
        join->whileInfoAsked = [&c, entry, hub] {
            if (!c.startedMeanwhile)
                return;
            entry->setStatus(2);
            emit hub->signal_classStarted(entry);
        };
        QSignalSpy starts(hub, &NotificationCenter::signal_classStarted);
        emit hub->signal_networkReconnected();
        EXPECT_EQ(join->infoRequests, QStringList{"c1"});
        EXPECT_EQ(starts.count(), c.expectedStarts);
        EXPECT_EQ(entry->getStatus(), c.answered);
        join->whileInfoAsked = nullptr;
        stopClient();
        fresh();
    }
}
