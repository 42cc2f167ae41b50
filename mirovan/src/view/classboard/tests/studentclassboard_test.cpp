// The student's and the assistant's boards inside a started client: the hands-up button and its
// countdown, the hand put down when the student leaves, the teacher's presence, the tool commands
// taken only from the teacher or an assistant, and the assistant's media-service request.
#include "StudentBoardFixture.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/recorderadapter/RecordAdapter.h"
#include "adapter/recorderadapter/RecordAdapterSignal.h"
#include "model/ClassEntry.h"
#include "model/SmallClassGroupManager.h"
#include "model/UserManager.h"
#include "tests/LogCapture.h"
#include "mirovan/ReportBeacons.h"
#include "report/ReportFunctions.h"
#include "model/UserState.h"
#include "view/classboard/AssistantClassBoard.h"
#include "view/classboard/StudentClassBoard.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/upplatformlistmanager/UpplatformListManager.h"
#include "adapter/qormediaadapter/live/KmPlayerAdapter.h"
#include "adapter/qormediaadapter/live/KmStreamContext.h"
#include "utils/uisettings/UISettings.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/SetupDlg.h"
#include "view/headview/DragBase.h"
#include "view/common/ShadowMask.h"
#include "view/replayer/Replayer.h"
#include "view/common/ToastTipManager.h"
#include "modules/randomrollcall/RandomRollCallImSession.h"
#include "view/randomrollcall/RandomRollCallView.h"
#include "view/webtools/ClassWebTools.h"
#include "modules/red_packet/RedPacketImSession.h"
#include "TestSupport.h"

#include <QLayout>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <climits>
#include <QPushButton>
#include <QUrlQuery>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mainwindowtest;
using namespace roleboardtest;

using studentboardtest::StudentClassBoardTest;

namespace {

// The teacher's stream message of a large class, as the board receives it.
QString teacherLargeClassStream(const char *api, const char *url)
{
    // The api and the address are the two things that vary, so a test adds, moves and removes the
    // teacher's stream with the same helper. streamUrl is the address the board later finds a
    // player entry by; teacherStreamUrl stays fixed and is what teacherStreamUrl() returns and
    // what a linked-up student plays instead.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"api", api},
                                                       {"roomId", "c1"},
                                                       {"actorId", "t1"},
                                                       {"actorName", "t1"},
                                                       {"actorType", "teacher"},
                                                       {"streamUrl", url},
                                                       {"streamType", 3},
                                                       {"playMode", 1},
                                                       {"teacherStreamUrl", "app1_c1_t1_1"},
                                                       {"streamService", "rtc"}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

// The board's teacherId() and the controller's isTeacherJoined() are two records of the same fact,
// set from the same member signals. The test reads both after each signal, so a change that
// updates one and forgets the other fails here.
TEST_F(StudentClassBoardTest, TheHandsUpButtonShowsWhileTheTeacherIsInTheRunningClass)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    // The button is made with the board, before a teacher comes, and afterwards changes only its
    // visibility; the pointer is therefore checked once and used freely below.
    ASSERT_NE(b->handsUpButton(), nullptr);
    EXPECT_EQ(b->handsUpButton()->objectName(), "HandsUpButton");
    EXPECT_FALSE(b->handsUpButton()->isVisible());
    ClassController *controller = context()->getClassController();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->isTeacherJoined());
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    EXPECT_EQ(b->teacherId(), "t1");
    EXPECT_TRUE(b->handsUpButton()->isVisible());
    EXPECT_TRUE(controller->isTeacherJoined());
    // The leave has to empty the teacher's id as well as hide the button: the next join is
    // compared with what the board holds, and the flag must be false again for the last check of
    // this test to mean something.
    memberSignal("userLeft", memberMessage("leave", "t1", "teacher"));
    EXPECT_TRUE(b->teacherId().isEmpty());
    EXPECT_FALSE(b->handsUpButton()->isVisible());
    EXPECT_FALSE(controller->isTeacherJoined());
    // The teacher answering the student's own join is in the room too.
    memberSignal("userJoinedAck", memberMessage("joinAck", "t1", "teacher"));
    // The flag was false after the leave above, so it can be true here only because the answer to
    // the student's own join set it.
    EXPECT_TRUE(controller->isTeacherJoined());
}

// A wrong resource path gives a null QPixmap and no error, so a button would simply be drawn
// without its picture. The paths must match the resource names letter for letter, the odd
// spellings included.
TEST_F(StudentClassBoardTest, TheStudentsButtonImagesLoad)
{
    for (const char *path : {":/icon/images/icon_handsup_normal.png", ":/icon/images/student_chat_btn_nomarl.png",
                             ":/icon/images/student_chat_btn_hover.png",
                             ":/icon/images/student_save_blackborad_btn_normal.png",
                             ":/icon/images/student_save_blackborad_btn_hover.png",
                             ":/icon/images/student_ranking_list_btn_normal.png",
                             ":/icon/images/student_ranking_list_btn_hover.png"})
        EXPECT_FALSE(QPixmap(QString::fromLatin1(path)).isNull()) << path;
    // The animation is checked for its presence alone; nothing here decodes it, so a damaged file
    // would still pass.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/gif/images/handsup_animation.pnga")));
}

TEST_F(StudentClassBoardTest, TheHandsUpButtonGoesAtClassEndEvenBeforeTheBoardsEntryIsUpdated)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    ASSERT_TRUE(b->handsUpButton()->isVisible());
    // The hand is raised first so that the tip is on screen too. classEnd() then has two widgets
    // to take away, and a tip that had not been shown would pass the last check by itself.
    b->handsUpBtnPress();
    EXPECT_TRUE(b->handsUpTip()->isVisible());
    // The ended class as the server names it; the board's own entry still reads "running".
    ClassEntry ended(QStringLiteral(R"({"id":"c1","status":3})"));
    // The status is also set by hand, so the entry reads as ended whatever the constructor takes
    // from the JSON.
    ended.setStatus(3);
    b->classEnd(&ended);
    EXPECT_FALSE(b->handsUpButton()->isVisible());
    EXPECT_FALSE(b->handsUpTip()->isVisible());
}

// The type in a join message is what the joiner says of himself. The board has to compare the id
// with the class's own teacher, t1, before it believes the type; s2 calls himself a teacher in a
// join, in a join answer and in a leave, and none of the three may change teacherId().
TEST_F(StudentClassBoardTest, AJoinerCallingHimselfTeacherIsNotTakenForTheClasssTeacher)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    // The join and the join answer arrive at different slots, so each needs the check of its own;
    // with one of them left out, the second expectation below would see the button appear.
    memberSignal("userJoined", memberMessage("join", "s2", "teacher"));
    memberSignal("userJoinedAck", memberMessage("joinAck", "s2", "teacher"));
    EXPECT_TRUE(b->teacherId().isEmpty());
    EXPECT_FALSE(b->handsUpButton()->isVisible());
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    EXPECT_EQ(b->teacherId(), "t1");
    // Nor does his leave send the teacher away.
    memberSignal("userLeft", memberMessage("leave", "s2", "teacher"));
    EXPECT_EQ(b->teacherId(), "t1");
}

TEST_F(StudentClassBoardTest, APressRaisesTheHandAndThreeTicksAfterTheReleaseLowerIt)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    b->handsUpBtnPress();
    EXPECT_TRUE(ownHandUp());
    EXPECT_TRUE(b->handsUpButton()->isPlaying());
    EXPECT_TRUE(b->handsUpTip()->isVisible());
    EXPECT_EQ(b->handsUpTip()->text(), "Hand up");
    // The release starts a count and does not lower the hand. The tip reads 3 at once, 2 after the
    // first tick, the hand is still up after the second, and the third lowers it. The ticks are
    // called directly, so the order of the steps does not hang on real seconds.
    b->handsUpBtnRelease();
    EXPECT_EQ(b->handsUpTip()->text(), "Hand up (3)");
    b->onHandsUpReleaseTimeout();
    EXPECT_EQ(b->handsUpTip()->text(), "Hand up (2)");
    b->onHandsUpReleaseTimeout();
    EXPECT_TRUE(ownHandUp());
    b->onHandsUpReleaseTimeout();
    EXPECT_FALSE(ownHandUp());
    EXPECT_FALSE(b->handsUpTip()->isVisible());
    EXPECT_FALSE(b->handsUpButton()->isPlaying());
    // 1 stands for a raised hand and 0 for a lowered one in what was sent. Exactly one of each
    // means the release and the first two ticks told the class nothing.
    EXPECT_EQ(sentHandStates(), (QList<int>{1, 0}));
}

TEST_F(StudentClassBoardTest, LeavingWithARaisedHandPutsItDown)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    b->handsUpBtnPress();
    ASSERT_TRUE(ownHandUp());
    // The button is still held here: no release and no tick follows, so exitClassRoom() itself has
    // to lower the hand and send the 0. Otherwise the others would go on seeing the hand of a
    // student who has gone.
    b->exitClassRoom(eLeaveFrom(0));
    EXPECT_FALSE(ownHandUp());
    EXPECT_EQ(sentHandStates(), (QList<int>{1, 0}));
}

TEST_F(StudentClassBoardTest, AResetWithARaisedHandPutsItDownAndDoesNotRaiseItAgain)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    b->handsUpBtnPress();
    // The reset comes in the middle of a press. Its last hand message must be 0; what is sent
    // before that is left open, so only the last entry is compared.
    b->reset();
    EXPECT_FALSE(ownHandUp());
    ASSERT_FALSE(sentHandStates().isEmpty());
    EXPECT_EQ(sentHandStates().last(), 0);
    // The handler is gone with the class; the next class's press and release work on a new one.
    EXPECT_EQ(b->handsUpHandler(), nullptr);
    // The handler is made on demand: reset() drops it, handsUpHandler() is null in between, and
    // the next press builds another. Code that uses the handler outside a press has to allow for
    // null.
    b->handsUpBtnPress();
    ASSERT_NE(b->handsUpHandler(), nullptr);
    EXPECT_TRUE(ownHandUp());
    b->handsUpBtnRelease();
    // The loop runs for the board's own constant instead of a written 3, so this test keeps
    // holding if the length of the count is changed.
    for (int tick = 0; tick < StudentClassBoard::kHandsUpReleaseTicks; ++tick)
        b->onHandsUpReleaseTimeout();
    EXPECT_FALSE(ownHandUp());
}

// A command passes through two stages here: the session reads the channel message and picks the
// tool by its api, then the board looks at the sender and emits signal_toolCommand only if it
// accepts him. The spy sits behind both stages.
TEST_F(StudentClassBoardTest, ToolCommandsComeOnlyFromTheTeacherOrAnAssistant)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    QSignalSpy taken(b, &StudentClassBoard::signal_toolCommand);
    DefaultImSession *session = DefaultImSession::instance();
    // The sender travels beside the message and not inside it, so the board judges by what the
    // channel reports and not by a name in the JSON. Invoking the signal by name emits it as an
    // arriving message would.
    const auto receive = [](const QString &message, const QString &sender) {
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    };
    const QString command = R"({"cmd":"start"})";
    for (const char *api : {"responder", "dice", "onlineRead"}) {
        SCOPED_TRACE(api);
        const QString message = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"api", api}, {"command", QJsonObject{{"cmd", "start"}}}, {"version", "1.0"}})
                .toJson(QJsonDocument::Compact));
        // The spy is emptied for each tool, so that the count of 1 after t1's message belongs to
        // this tool and not to the one before.
        taken.clear();
        // Another student, and a sender the server does not name, are ignored.
        receive(message, QStringLiteral("s2"));
        // An empty sender has to be refused like a wrong one. A plain comparison with the
        // teacher's id would let it through while no teacher is known, when that id is empty as
        // well.
        receive(message, QString());
        EXPECT_EQ(taken.count(), 0);
        receive(message, QStringLiteral("t1"));
        ASSERT_EQ(taken.count(), 1);
        EXPECT_EQ(taken.at(0).at(0).toString(), QLatin1String(api));
        // The two commands are compared as parsed objects, because the text has been through a
        // parser and a writer on its way and may differ in spacing or key order while meaning the
        // same.
        EXPECT_EQ(QJsonDocument::fromJson(taken.at(0).at(1).toString().toUtf8()).object(),
                  QJsonDocument::fromJson(command.toUtf8()).object());
    }
    // A red packet and an online test likewise.
    taken.clear();
    // These two commands are emitted at the session itself and skip the channel, so what is tested
    // here is the board's check of the sender and nothing before it.
    emit session->signal_onRecievedRedPacketCmd(command, "1.0", "s2");
    emit session->signal_onRecivedOnlineTestCmd(command, "1.0", "s2");
    EXPECT_EQ(taken.count(), 0);
    emit session->signal_onRecievedRedPacketCmd(command, "1.0", "t1");
    EXPECT_EQ(taken.count(), 1);
}

TEST_F(StudentClassBoardTest, AnAssistantHasNoHandsUpButtonAndAsksTheTeacherForAnotherService)
{
    joinClass(QStringLiteral("assistant"));
    auto *b = board<AssistantClassBoard>();
    ASSERT_NE(b, nullptr);
    // The assistant's board is a student's board without this button, so code shared by the two
    // must accept a null handsUpButton().
    EXPECT_EQ(b->handsUpButton(), nullptr);
    // Without the teacher nothing is asked.
    b->requestChangeStreamSdk("zego");
    // An empty requestedStreamService() means that nothing is pending. A refused request must
    // leave it empty: with a service stored there, the next request for the same one would be
    // taken for a repeat and not sent.
    EXPECT_TRUE(b->requestedStreamService().isEmpty());
    // A teacher whose client announced no service cannot be asked either.
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    b->requestChangeStreamSdk("zego");
    EXPECT_TRUE(b->requestedStreamService().isEmpty());
    // The same teacher joins once more, this time with a service in his message. That field is the
    // one difference from the join above, so it is what turns the refusal into a request.
    memberSignal("userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}}));
    b->requestChangeStreamSdk("zego");
    EXPECT_EQ(b->requestedStreamService(), "zego");
    // The requests are counted among all messages sent so far, without clearing the list, so the
    // second count of 1 proves that the repeated call added nothing.
    const auto serviceRequests = [&] {
        int count = 0;
        for (const auto &message : sent)
            count += QJsonDocument::fromJson(message.first.toUtf8()).object().value("api").toString() ==
                     QLatin1String("notifyChangeStreamService");
        return count;
    };
    EXPECT_EQ(serviceRequests(), 1);
    // While it is pending the same request is not sent again.
    b->requestChangeStreamSdk("zego");
    EXPECT_EQ(serviceRequests(), 1);
    // Only the teacher's acknowledgement of the pending service is shown.
    ToastTipManager *toasts = ToastTipManager::instance();
    // Toasts raised by the refused requests above are removed first, so that what is found below
    // comes from the acknowledgements.
    toasts->clearTips();
    StreamSession *session = StreamSession::instance();
    ASSERT_NE(session, nullptr);
    // The service and the sender must both fit. The first acknowledgement comes from the teacher
    // but names agora while zego is pending; the second names zego but comes from s2. Each fails
    // one half of the check.
    emit session->signal_notifyChangeStreamServiceAck("agora", "t1");
    emit session->signal_notifyChangeStreamServiceAck("zego", "s2");
    EXPECT_FALSE(toasts->isToastShown("teacherIsChangingStreamService"));
    emit session->signal_notifyChangeStreamServiceAck("zego", "t1");
    EXPECT_TRUE(toasts->isToastShown("teacherIsChangingStreamService"));
    // The teacher leaving ends the pending request.
    memberSignal("userLeft", memberMessage("leave", "t1", "teacher"));
    // If the request outlived the teacher, it would block the same request to him after his
    // return, since a pending service is not asked for twice.
    EXPECT_TRUE(b->requestedStreamService().isEmpty());
}

// Anybody may call himself a teacher in his join: only the class's teacher ends the assistant's
// pending request or tells which service his client runs.
TEST_F(StudentClassBoardTest, AnAssistantsRequestIgnoresAJoinerCallingHimselfTheTeacher)
{
    joinClass(QStringLiteral("assistant"));
    auto *b = board<AssistantClassBoard>();
    ASSERT_NE(b, nullptr);
    memberSignal("userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}}));
    b->requestChangeStreamSdk("agora");
    ASSERT_EQ(b->requestedStreamService(), "agora");
    // t9 arrives by both routes and his message carries no service. Were he taken for the teacher,
    // the pending agora would end and the service known of t1's client would be lost; both are
    // checked, the second by the request after the loop.
    for (const char *slot : {"userJoined", "userJoinedAck"}) {
        SCOPED_TRACE(slot);
        memberSignal(slot, memberMessage(QByteArray(slot) == "userJoined" ? "join" : "joinAck", "t9", "teacher"));
        EXPECT_EQ(b->teacherId(), "t1");
        EXPECT_EQ(b->requestedStreamService(), "agora");
    }
    // The teacher's client still announced its service: another request goes out.
    sent.clear();
    // The service differs from the pending agora, so the request is not held back as a repeat. It
    // can go out only if the board still knows the service that t1's client announced.
    b->requestChangeStreamSdk("trtc");
    EXPECT_EQ(b->requestedStreamService(), "trtc");
    EXPECT_FALSE(sent.isEmpty());
}

// The teacher is asked only while his record is in the member table: the table goes with the
// signalling session, the teacher's id may stay behind.
TEST_F(StudentClassBoardTest, AnAssistantDoesNotAskATeacherMissingFromTheMembers)
{
    joinClass(QStringLiteral("assistant"));
    auto *b = board<AssistantClassBoard>();
    ASSERT_NE(b, nullptr);
    memberSignal("userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}}));
    ASSERT_EQ(b->teacherId(), "t1");
    // This takes t1 out of the member table while the board keeps his id, which is the state that
    // has to be told apart from a teacher who is really there. teacherId() alone is therefore not
    // enough to decide whether to ask.
    UserManager::instance()->clearExceptCurrentUser();
    sent.clear();
    ToastTipManager::instance()->clearTips();
    b->requestChangeStreamSdk("km");
    EXPECT_TRUE(b->requestedStreamService().isEmpty());
    EXPECT_TRUE(sent.isEmpty());
    // The refusal is shown with a toast, so the assistant learns why nothing happens although the
    // board still has a teacher's id.
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("cannotChangeStreamSdkBeforeTeacherJoin"));
}

// The teacher's media service is known however the assistant learnt of him: from his join, from
// the answer to the assistant's own join, or from a join that came before his reconnection.
TEST_F(StudentClassBoardTest, AnAssistantAsksATeacherWhoseClientAnnouncedItsService)
{
    // Each case is a list of signals played in order. In the last one the second join says it is a
    // rejoin and carries no service: the rtc announced by the first join has to survive it, or the
    // request would be refused.
    const struct {
        const char *name;
        std::vector<std::pair<const char *, QString>> joins;
        const char *service;
    } cases[] = {
        {"join", {{"userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}})}}, "zego"},
        {"join answer",
         {{"userJoinedAck", memberMessage("joinAck", "t1", "teacher", {{"streamService", "rtc"}})}},
         "agora"},
        {"rejoin",
         {{"userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}})},
          {"userJoined", memberMessage("join", "t1", "teacher", {{"for", "rejoin"}})}},
         "trtc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        joinClass(QStringLiteral("assistant"));
        auto *b = board<AssistantClassBoard>();
        ASSERT_NE(b, nullptr);
        // Whatever an earlier case left: the teacher is away.
        memberSignal("userLeft", memberMessage("leave", "t1", "teacher"));
        for (const auto &join : c.joins)
            memberSignal(join.first, join.second);
        sent.clear();
        ToastTipManager::instance()->clearTips();
        b->requestChangeStreamSdk(c.service);
        // The requests are counted by the service they name, so one for another service would not
        // make up for a missing one. The toast checked after it is the refusal for a teacher whose
        // client announced nothing.
        int requests = 0;
        for (const auto &message : sent)
            requests += QJsonDocument::fromJson(message.first.toUtf8()).object().value("serviceName").toString() ==
                        QLatin1String(c.service);
        EXPECT_EQ(requests, 1);
        EXPECT_FALSE(ToastTipManager::instance()->isToastShown("teacherClientCannotSupportChangeStreamSdkByAssistant"));
    }
}

// waitStreamTalkPrompt() runs the prompt modally and returns when it is over, so the answer has to
// be arranged before the call. The three blocks get the three outcomes: agreed, refused by hand
// and run out. The last two differ in the reason that is logged.
TEST_F(StudentClassBoardTest, TheInvitationPromptTellsTheTeacherWhyItWasRefused)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    {
        answerer->confirm = true;
        EXPECT_EQ(b->waitStreamTalkPrompt(), StudentClassBoard::PromptAgreed);
    }
    {
        LogCapture log;
        answerer->confirm = false;
        EXPECT_EQ(b->waitStreamTalkPrompt(), StudentClassBoard::PromptRefused);
        EXPECT_TRUE(log.contains("--reason: manual"));
    }
    {
        // Left unanswered, the prompt counts down and closes itself.
        LogCapture log;
        // The setting is kept as text and read when the prompt opens, so it must be set before the
        // wait starts. Two seconds keep the run short and still show a count.
        context()->setConfigValue(QStringLiteral("lianMaiPromptTime"), QStringLiteral("2"));
        QStringList cancelTexts;
        // The custom hook decides who answers a dialog: false leaves it to the ordinary answer,
        // true means that the hook has dealt with it. Here it returns true without pressing
        // anything, so the prompt stays open until its time is up.
        answerer->custom = [&](QWidget *dialog) {
            if (dialog != b->streamTalkPrompt())
                return false;
            const auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
            // The text is stored only when it differs from the last one, since the hook may look
            // at the same prompt more than once between two ticks.
            if (cancel && (cancelTexts.isEmpty() || cancelTexts.last() != cancel->text()))
                cancelTexts << cancel->text();
            return true;
        };
        EXPECT_EQ(b->waitStreamTalkPrompt(), StudentClassBoard::PromptTimedOut);
        EXPECT_TRUE(log.contains("--reason: timeout"));
        EXPECT_EQ(b->streamTalkPrompt(), nullptr);
        ASSERT_FALSE(cancelTexts.isEmpty());
        // The first text seen already holds the full two seconds, so the count is written on the
        // button when the prompt opens and not at its first tick.
        EXPECT_EQ(cancelTexts.first(), "Reject(2s)");
        // The hook refers to cancelTexts, which ends with this block; it must be taken away before
        // that, or the next dialog would reach a variable that is gone.
        answerer->custom = nullptr;
    }
}

// A withdrawn invitation gives the caller the same result as a refusal. What sets it apart is the
// missing reason in the log, so the teacher is not told of a refusal the student did not make.
TEST_F(StudentClassBoardTest, AWithdrawnInvitationClosesThePromptWithoutARefusal)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    LogCapture log;
    answerer->custom = [&](QWidget *dialog) {
        if (dialog != b->streamTalkPrompt())
            return false;
        // The teacher takes the invitation back while the student is asked, as the large-class
        // authorisation of type 0 does.
        QTimer::singleShot(0, b, [b] {
            // The mark is set before the close, because the close ends the wait and the code
            // behind it must already find the prompt cancelled. In the other order it could read
            // as the student's own refusal.
            b->streamTalkPrompt()->setProperty("cancelled", true);
            b->closeStreamTalkPrompt();
        });
        return true;
    };
    // The call comes back only after the timer above has fired inside the prompt's own event loop;
    // nothing else in this test would end it before the count runs out.
    const int result = b->waitStreamTalkPrompt();
    EXPECT_EQ(result, StudentClassBoard::PromptRefused);
    EXPECT_FALSE(log.contains("--reason:"));
    answerer->custom = nullptr;
}

TEST_F(StudentClassBoardTest, TheTeachersTalkSwitchIsKeptAndAnnouncedOncePerMessage)
{
    // The assistant's board follows the switch as the student's does.
    for (const char *role : {"student", "assistant"}) {
        SCOPED_TRACE(role);
        joinClass(QString::fromLatin1(role), 2, "largeClass");
        StreamSession *session = StreamSession::instance();
        ASSERT_NE(session, nullptr);
        ClassController *controller = context()->getClassController();
        // The spy is made after the join, so signals sent while the class was being entered are
        // not in the count.
        QSignalSpy announced(NotificationCenter::instance(), &NotificationCenter::signal_enableStreamTalk);
        int messages = 0;
        // The second true changes nothing in the controller and must be announced all the same:
        // the signal follows each message and not each change. After the three messages the count
        // is 3, with false as the last value.
        for (const bool enabled : {true, true, false}) {
            SCOPED_TRACE(enabled);
            emit session->signal_enableTalk(enabled);
            ++messages;
            EXPECT_EQ(controller->isStreamTalkEnabled(), enabled);
            ASSERT_EQ(announced.count(), messages);
            EXPECT_EQ(announced.last().at(0).toBool(), enabled);
        }
        // Each role gets a client of its own. The session, the controller and the spy are
        // therefore fetched inside the loop, as those of the first round do not serve the second.
        stopClient();
        fresh();
    }
}

TEST_F(StudentClassBoardTest, TheInvitationLastsTheSetSecondsOnlyWhenTheyAreAboveZero)
{
    joinClass(QStringLiteral("student"));
    const struct
    {
        // 1 is the smallest value taken as it stands. Zero, a negative number and a word that is
        // no number all fall back to 10, so a faulty setting cannot give a prompt that closes at
        // once or has no end.
        const char *setting;
        int seconds;
    } cases[] = {{"25", 25}, {"1", 1}, {"0", 10}, {"-3", 10}, {"ten", 10}, {"", 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        context()->setConfigValue(QStringLiteral("lianMaiPromptTime"), QString::fromLatin1(c.setting));
        EXPECT_EQ(StudentClassBoard::streamTalkPromptSeconds(), c.seconds);
    }
}

// This is a plain TEST without the fixture, so no client is running. The function is static and
// has to cope with a missing context, giving the same 10 as a setting that cannot be used.
TEST(StudentStreamTalkPrompt, SecondsComeFromTheSettingWhenAboveZero)
{
    // Without a client context the setting is absent.
    EXPECT_EQ(StudentClassBoard::streamTalkPromptSeconds(), 10);
}

TEST_F(StudentClassBoardTest, APartialSmallClassAuthorisationOpensTheMicrophone)
{
    // The class is entered step by step here because the start configuration must name the partial
    // mode, which joinClass() is not given. The client has to run before the class reply is set,
    // and the reply before the join.
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","smallClassMode":"partial"})",
                QStringLiteral("student"));
    enterClassWithReply(2, "smallClass");
    ASSERT_TRUE(joinAndWait());
    StudentClassBoard *b = board();
    ASSERT_NE(b, nullptr);
    // The mode is looked at again after the join and put back if it has changed, since the
    // authorisation below depends on it at that moment.
    if (context()->getConfigValue(QStringLiteral("smallClassMode")) != QLatin1String("partial"))
        context()->setConfigValue(QStringLiteral("smallClassMode"), QStringLiteral("partial"));
    DeviceController *devices = context()->getClassController()->getDeviceController();
    // The spy is set up after the join and before the authorisations, so it holds what they cause:
    // on for the audio, then off when the permission is taken back.
    QSignalSpy microphone(devices, &DeviceController::signal_microphoneEnabled);
    // Another student's authorisation is not ours.
    b->userAuthorizedStream(QStringLiteral("s2"), StreamTypeAudio, false);
    EXPECT_EQ(b->authorizedStreamType(), StreamTypeNone);
    b->userAuthorizedStream(QStringLiteral("u1"), StreamTypeAudio, false);
    EXPECT_EQ(b->authorizedStreamType(), StreamTypeAudio);
    b->userAuthorizedStream(QStringLiteral("u1"), StreamTypeNone, false);
    EXPECT_EQ(b->authorizedStreamType(), StreamTypeNone);
    // Calling last() on an empty spy is not allowed, so a missing signal is turned into an empty
    // list, which the assertion below reports as an ordinary failure.
    const QList<QVariant> last = microphone.isEmpty() ? QList<QVariant>() : microphone.last();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_FALSE(last.at(0).toBool());
    // The first authorisation switched it on (unless it was on already).
    if (microphone.count() == 2)
        EXPECT_TRUE(microphone.first().at(0).toBool());
}

TEST_F(StudentClassBoardTest, TheOnStageListReadsTheBoardsRemoteStreams)
{
    joinClass(QStringLiteral("student"), 2, "smallClass");
    StudentClassBoard *b = board();
    ASSERT_NE(b->upplatformListManager(), nullptr);
    // The address is built from the id, for example app1_c1_s2_1 for s2, so the add and the remove
    // message for one student name the same stream without repeating it by hand.
    const auto stream = [](const char *api, const char *id) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"api", api},
                                                           {"roomId", "c1"},
                                                           {"actorId", id},
                                                           {"actorName", id},
                                                           {"actorType", "student"},
                                                           {"streamUrl", QStringLiteral("app1_c1_%1_1").arg(id)},
                                                           {"streamType", 3},
                                                           {"playMode", 2},
                                                           {"streamService", "rtc"}})
                                     .toJson(QJsonDocument::Compact));
    };
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                          Q_ARG(QString, stream("addStream", "s2"))));
    // The list is asserted to hold one entry before first() is read, and the user before his id:
    // each step protects the next from a missing object.
    ASSERT_EQ(b->streamHolders().size(), 1);
    EXPECT_EQ(b->streamHolders().first().streamUrl, "app1_c1_s2_1");
    ASSERT_NE(b->streamHolders().first().user, nullptr);
    EXPECT_EQ(b->streamHolders().first().user->getId(), "s2");
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamRemoved", Qt::DirectConnection,
                                          Q_ARG(QString, stream("removeStream", "s2"))));
    EXPECT_TRUE(b->streamHolders().isEmpty());
}

// Reaches the board's protected re-entry as the role boards' own code does.
struct ReenteringStudentBoard : StudentClassBoard
{
    using StudentClassBoard::enterFeatureSessions;
    using StudentClassBoard::preExitReset;
};

// The test goes from not listening to listening once. After stop() a departure leaves s2 on the
// stage; after two entries one departure takes him off. A second connection would not show in
// isUpPlatform(), as removing him twice ends the same, so the log lines are counted.
TEST_F(StudentClassBoardTest, EnteringTheFeatureSessionsAgainHasTheOnStageListHearDeparturesOnce)
{
    joinClass(QStringLiteral("student"), 2, "smallClass");
    StudentClassBoard *b = board();
    UpplatformListManager *stage = b->upplatformListManager();
    ASSERT_NE(DefaultImSession::instance(), nullptr);
    const QString left = QStringLiteral(R"({"actorId":"s2","actorType":"student"})");
    // The stage is stopped first, so the departure that follows must pass unnoticed. That shows
    // the later removal comes from entering the sessions and not from a connection left over from
    // the join.
    stage->stop();
    stage->changUpPlatform(QStringLiteral("s2"), true);
    emit DefaultImSession::instance()->signal_userLeft(left);
    EXPECT_TRUE(stage->isUpPlatform(QStringLiteral("s2")));

    // The using-declarations in ReenteringStudentBoard make the protected name reachable, but the
    // member pointer still belongs to the class that declares the function. It can therefore be
    // called on this board as it is, without a cast.
    LogCapture log;
    (b->*(&ReenteringStudentBoard::enterFeatureSessions))();
    (b->*(&ReenteringStudentBoard::enterFeatureSessions))();
    emit DefaultImSession::instance()->signal_userLeft(left);
    EXPECT_FALSE(stage->isUpPlatform(QStringLiteral("s2")));
    EXPECT_EQ(log.messagesWith(QStringLiteral("UpplatformListManager::student left,remove user:s2")).size(), 1);
}

// While the feature sessions are left, the red packet's api has no taker and the session reports
// it as unknown. That report is what shows that the leave worked; after the entry the same message
// must reach the tool and not be reported again.
TEST_F(StudentClassBoardTest, RedPacketCommandsReachTheToolsAgainOnceTheFeatureSessionsAreEnteredAfterALeave)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_NE(b->webTools(), nullptr);
    RedPacketImSession *redPacket = b->webTools()->redPacketSession();
    QSignalSpy stops(redPacket, &RedPacketImSession::signal_redPacketStop);
    // The signal is spied on at the session that receives the messages, not at the red packet's
    // own, because an unclaimed command gets no further than there.
    QSignalSpy unknown(DefaultImSession::instance(), &ImSession::signal_onRecievedUnKnownCmd);
    const QString message = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"api", "redEnvelope"}, {"command", QJsonObject{{"cmd", "stop"}, {"args", QJsonObject{}}}}})
            .toJson(QJsonDocument::Compact));
    const auto receive = [&] {
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg", Q_ARG(QString, message),
                                  Q_ARG(QString, QStringLiteral("t1")));
    };

    (b->*(&ReenteringStudentBoard::preExitReset))();
    receive();
    ASSERT_EQ(unknown.count(), 1);
    EXPECT_EQ(unknown.first().first().toString(), "redEnvelope");

    (b->*(&ReenteringStudentBoard::enterFeatureSessions))();
    receive();
    // QSignalSpy::wait() is satisfied by a signal that comes after it has started. The stop
    // therefore has to be delivered from the event loop; if it were emitted inside receive(), this
    // wait would run out although the signal had come.
    ASSERT_TRUE(stops.wait(5000));
    // The count is still the 1 of the first message, so a command that finds its tool is not
    // reported as unknown besides.
    EXPECT_EQ(unknown.count(), 1);
}

TEST_F(StudentClassBoardTest, TheTeacherLeavingTheRunningClassMasksItAndLowersTheHandAndHisReturnUnmasksIt)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    EXPECT_EQ(b->currentMaskKey(), "onGoing_teacherJoined");
    EXPECT_TRUE(b->maskTitle().isEmpty());
    // The hand is up when the teacher goes, and neither a release nor a tick follows. The leave
    // has to lower it, hide the button and change the mask in one go, and send a single 0.
    b->handsUpBtnPress();
    ASSERT_TRUE(ownHandUp());
    memberSignal("userLeft", memberMessage("leave", "t1", "teacher"));
    EXPECT_EQ(b->currentMaskKey(), "teacherOutofClassRoom");
    // The title is compared with the text from the settings and not with a written sentence, so a
    // change of wording or language does not break the test.
    EXPECT_EQ(b->maskTitle(), UISettings::instance()->getString("teacherOutofClassRoom"));
    EXPECT_FALSE(ownHandUp());
    EXPECT_FALSE(b->handsUpButton()->isVisible());
    EXPECT_EQ(sentHandStates(), (QList<int>{1, 0}));
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    EXPECT_EQ(b->currentMaskKey(), "onGoing_teacherJoined");
    EXPECT_TRUE(b->maskTitle().isEmpty());
    EXPECT_TRUE(b->handsUpButton()->isVisible());
}

TEST_F(StudentClassBoardTest, TheUnreadCountShowsUpToNinetyNineAndAPlus)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_NE(b->chatButton(), nullptr);
    ASSERT_NE(b->unreadLabel(), nullptr);
    EXPECT_EQ(b->chatButton()->objectName(), "studentChatButton");
    // 99 is the last number shown as it is and 100 the first shortened to 99+. A negative count is
    // treated like zero: the text is cleared and the label hidden.
    struct Case {
        int count;
        const char *text;
        bool shown;
    } cases[] = {{0, "", false}, {1, "1", true}, {99, "99", true}, {100, "99+", true}, {-5, "", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        b->slot_unreadMsgChanged(c.count);
        EXPECT_EQ(b->unreadLabel()->text(), QLatin1String(c.text));
        // isHidden() asks for the label's own state. isVisible() would also be false when some
        // widget above it is not on screen, which says nothing about the count.
        EXPECT_EQ(!b->unreadLabel()->isHidden(), c.shown);
    }
}

TEST_F(StudentClassBoardTest, ThePressOfTheSaveBlackboardButtonIsReportedOnce)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    // The collector is set up before the press, so that the click's report cannot go by unseen.
    ReportBeacons beacons;
    b->slot_studentSaveBlackboardBtnPressed();
    // Reports go out in order: once a later one is seen, every click report of the press is in.
    reportUserOpt(QStringLiteral("common"), QStringLiteral("0"), QStringLiteral("save_press_marker"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("subopt", "save_press_marker").isEmpty(); }));
    const QList<qortest::Beacon> clicks = beacons.with("subopt", "Save_single_board");
    // Waiting for the click itself would stop at the first report and miss a second one. With the
    // marker already in, the size is final and 1 really means once.
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first().value("code"), "81");
    EXPECT_EQ(clicks.first().value("module"), "common");
}

TEST(StudentFloatingSeats, TheTeachersSeatIsScaledToTheReferenceAndAZeroReferenceIsRefused)
{
    const QSize slider(800, 600);
    // Position and width are scaled by local size over reference size: x is 100 * 800 / 1000 = 80,
    // y is 50 * 600 / 500 = 60, the width is 200 * 800 / 1000 = 160. The height is not sent but
    // follows from the width, 160 * 3 / 4 = 120, or with the last argument set 160 * 9 / 16 = 90.
    EXPECT_EQ(StudentClassBoard::floatSeatRect(slider, 1000, 500, 100, 50, 200, false), QRect(80, 60, 160, 120));
    EXPECT_EQ(StudentClassBoard::floatSeatRect(slider, 1000, 500, 100, 50, 200, true), QRect(80, 60, 160, 90));
    // The reference sizes are divisors and come from another client. Zero or less in either
    // direction gives a null rectangle, which the caller can tell from a real seat.
    EXPECT_TRUE(StudentClassBoard::floatSeatRect(slider, 0, 500, 100, 50, 200, false).isNull());
    EXPECT_TRUE(StudentClassBoard::floatSeatRect(slider, 1000, -1, 100, 50, 200, false).isNull());
    // A peer's large numbers: the product of local size and value exceeds an int.
    EXPECT_EQ(StudentClassBoard::floatSeatRect(slider, 1000000, 1000000, 1000000000, 1000000000, 4000000, false),
              QRect(800000, 600000, 3200, 2400));
    // With a reference of 1 the width would be 800 times INT_MAX. The result is held at INT_MAX
    // instead of wrapping round to a small or negative number, so the wider arithmetic has to be
    // limited before it goes back into an int.
    EXPECT_EQ(StudentClassBoard::floatSeatRect(slider, 1, 1, 0, 0, INT_MAX, false).width(), INT_MAX);
}

TEST_F(StudentClassBoardTest, AFloatingSeatCommandWithoutAReferenceSizeIsLoggedAndIgnored)
{
    joinClass(QStringLiteral("student"));
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    // Only the reference width varies. With 1000 the command can be used, with 0 it cannot, so the
    // warning in the log can be put down to that one field.
    const auto command = [](int cw) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"cmd", "floatPreviewGeometryChanged"},
                                                           {"actor", "s2"},
                                                           {"st", 3},
                                                           {"cw", cw},
                                                           {"ch", 500},
                                                           {"x", 10},
                                                           {"y", 10},
                                                           {"w", 100}})
                                     .toJson(QJsonDocument::Compact));
    };
    LogCapture log;
    emit DefaultImSession::instance()->signal_onRecivedOnlineDocCmd(command(1000), "1.0", "t1");
    // The usable command is sent first to show that the warning is not written for every command;
    // without this the last check would prove little.
    EXPECT_FALSE(log.contains("unusable reference size"));
    emit DefaultImSession::instance()->signal_onRecivedOnlineDocCmd(command(0), "1.0", "t1");
    // 0x500 is the width and the height, 0 by 500, and not a hexadecimal number.
    EXPECT_TRUE(log.contains("unusable reference size 0x500"));
}

// The status is followed through its whole course: 2 after drawing is granted, 3 after the
// document is, 1 when drawing is withdrawn, and 0 once the courseware permission goes as well.
// Each step must leave alone what it does not name, so withdrawing the drawing does not fall
// straight to 0.
TEST_F(StudentClassBoardTest, WhiteboardPermissionsChangeOnlyWhatTheyChange)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    {
        LogCapture log;
        b->setVirovovuStatus(StudentClassBoard::DrawGranted);
        EXPECT_EQ(b->virovovuStatus(), 2);
        EXPECT_FALSE(log.contains("virovovustatus no change"));
        // The same value again must be recognised and dropped; the log line is the sign of it,
        // since the status itself reads 2 in both cases.
        b->setVirovovuStatus(StudentClassBoard::DrawGranted);
        EXPECT_TRUE(log.contains("virovovustatus no change"));
    }
    b->setVirovovuStatus(StudentClassBoard::DocGranted);
    EXPECT_EQ(b->virovovuStatus(), 3);
    b->setVirovovuStatus(StudentClassBoard::DrawWithdrawn);
    EXPECT_EQ(b->virovovuStatus(), 1);
    // Another student's courseware permission is not ours.
    b->slot_authorizedCourswareChanged(QStringLiteral("s2"), false);
    EXPECT_EQ(b->virovovuStatus(), 1);
    b->slot_authorizedCourswareChanged(QStringLiteral("u1"), false);
    EXPECT_EQ(b->virovovuStatus(), 0);
    // The permission is kept twice, in the board's status and in the user's state. Other code
    // decides by the user's state whether page commands go out, so both have to change together.
    EXPECT_FALSE(UserManager::instance()->getCurrentUserState()->isCoursewareAuthorized());
}

TEST(StudentLargeClassLayout, TheAreaIsTheLargestSixteenByNineWithAHeightOfNines)
{
    struct Case {
        // The side that runs out first decides. For 1000 x 600, sixteen goes 62 times into 1000,
        // giving 992 x 558, centred at (4, 21). For 1200 x 500, nine goes 55 times into 500,
        // giving 880 x 495 with y rounded down from 2.5 to 2. For 320 x 600 it is 20 times
        // sixteen, so 320 x 180 at y 210. Whole steps keep the ratio exact.
        QSize board;
        QRect area;
    } cases[] = {{{1000, 600}, {4, 21, 992, 558}}, {{1200, 500}, {160, 2, 880, 495}}, {{320, 600}, {0, 210, 320, 180}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.board.width());
        EXPECT_EQ(StudentClassBoard::largeClassArea(c.board), c.area);
    }
}

// The stream record goes through its life here: made by the first message, moved by the second,
// kept when another address is removed and ended by the removal of the address it has then. The
// players are counted to show that the move does not add one.
TEST_F(StudentClassBoardTest, TheLargeClassKeepsTheTeachersFirstStreamAndForgetsItWhenItGoes)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                          Q_ARG(QString, teacherLargeClassStream("addStream", "http://cdn.example/live/t1"))));
    EXPECT_FALSE(b->largeClassStreamRecord().isEmpty());
    EXPECT_EQ(b->teacherStreamUrl(), "app1_c1_t1_1");
    EXPECT_EQ(b->currentMaskKey(), "largeClassStreamAdded");
    // The number is taken after the first stream, whatever it is; the second message must leave it
    // as it was.
    const int players = b->players().size();
    // A later message of the teacher while watching only moves the main stream.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                          Q_ARG(QString, teacherLargeClassStream("addStream", "http://cdn.example/live/t1b"))));
    EXPECT_EQ(b->players().size(), players);
    EXPECT_EQ(context()->getClassController()->getMainStreamName(), "http://cdn.example/live/t1b");
    // Another stream's removal keeps the record; the recorded one's ends it.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamRemoved", Qt::DirectConnection,
                                          Q_ARG(QString, teacherLargeClassStream("removeStream", "http://cdn.example/live/other"))));
    EXPECT_FALSE(b->largeClassStreamRecord().isEmpty());
    // The removal names t1b, the address the second message moved the stream to. A record that had
    // stayed at t1 would not match and would outlive its stream.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamRemoved", Qt::DirectConnection,
                                          Q_ARG(QString, teacherLargeClassStream("removeStream", "http://cdn.example/live/t1b"))));
    EXPECT_TRUE(b->largeClassStreamRecord().isEmpty());
    EXPECT_TRUE(b->teacherStreamUrl().isEmpty());
}

// A stream the server pushed again plays again, its address named in any case; another address
// touches no player.
TEST_F(StudentClassBoardTest, ARepushedStreamRestartsItsPlayerWhateverTheCaseOfItsAddress)
{
    // This player does nothing but write down stop and play, in their order. It says that it is
    // not playing, and a stop is expected all the same: the restart does not ask for the state
    // first.
    struct CountingPlayer : PlayerAdapter {
        QStringList calls;
        void setStream(const QString &, int) override {}
        void setVideoFrame(QFrame *) override {}
        void play() override { calls << "play"; }
        void stop() override { calls << "stop"; }
        void pause(bool) override {}
        bool isPlaying() override { return false; }
        bool isPaused() override { return false; }
        int getExtraStatus() override { return 0; }
        void updateRenderWindow() override {}
    };
    joinClass(QStringLiteral("student"), 2, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                          Q_ARG(QString, teacherLargeClassStream("addStream", "http://cdn.example/live/t1"))));
    // The board must have made a real player entry first, as the test borrows it. The address is
    // copied from the entry, so the cases compare with what is really being played.
    ASSERT_FALSE(b->players().isEmpty());
    PlayerEntry *entry = b->players().first();
    const QString url = entry->streamUrl;
    ASSERT_FALSE(url.isEmpty());
    const struct {
        // The third address is the right one with a letter added. It must match no entry, so a
        // comparison that looks at the beginning of an address is not enough, while upper and
        // lower case make no difference.
        const char *name;
        QString address;
        QStringList calls;
    } cases[] = {
        {"as played", url, {"stop", "play"}},
        {"other case", url.toUpper(), {"stop", "play"}},
        {"unknown", url + "x", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CountingPlayer player;
        // The real player is remembered and put back right after the call. The counting one lives
        // on the stack and is gone at the end of the round, and the board must not be left with an
        // entry that points to it.
        const QPointer<PlayerAdapter> played = entry->player;
        entry->player = &player;
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "onLargeClassStreamRepushed", Qt::DirectConnection,
                                              Q_ARG(QString, c.address)));
        entry->player = played;
        EXPECT_EQ(player.calls, c.calls);
    }
}

// The line manager's states come and go as toasts: a repeated state leaves one toast, which its
// ending state closes.
TEST_F(StudentClassBoardTest, TheLinesStatesShowAndCloseTheirToasts)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    const struct {
        const char *key;
        std::vector<int> states;
        // Each key has one state that opens its toast and one that closes it: 5 and 6, 1 and 8, 3
        // and 7. With 5, 5, 6 the second 5 must not put up another toast, as the single 6 could
        // then leave one standing.
        bool shown;
    } cases[] = {
        {"changTtips", {5}, true},
        {"changTtips", {5, 5, 6}, false},
        {"autoChangeLineStart", {1}, true},
        {"autoChangeLineStart", {1, 1, 8}, false},
        {"changeLineOverTimes", {3}, true},
        {"changeLineOverTimes", {3, 7}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 after %2 states").arg(c.key).arg(c.states.size()).toStdString());
        // All the cases run on the same client, so the toasts of the case before are cleared; the
        // ones that end with a toast shown would otherwise be seen by the next.
        ToastTipManager::instance()->clearTips();
        for (int state : c.states)
            ASSERT_TRUE(QMetaObject::invokeMethod(b, "onLargeClassPlayStatus", Qt::DirectConnection, Q_ARG(int, state),
                                                  Q_ARG(int, 0)));
        EXPECT_EQ(ToastTipManager::instance()->isToastShown(QLatin1String(c.key)), c.shown);
    }
}

TEST_F(StudentClassBoardTest, ARollCallTakenBackWhileTheStudentIsAskedEndsWithoutAnAnswer)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    answerer->custom = [b](QWidget *dialog) {
        if (dialog != b->signInDialog())
            return false;
        // The teacher's stop is put in the queue and runs in the prompt's own event loop, so it
        // arrives while the student is still being asked, as it would in class.
        QTimer::singleShot(0, b, [b] { b->onLargeClassSignOut(R"({"cmd":"stop"})", "1.0"); });
        return true;
    };
    LogCapture log;
    b->onLargeClassSignIn(R"({"cmd":"start","duration":30,"id":"k1"})", "1.0");
    // The prompt is opened without being waited for here, so the end is read from the log: this
    // line is written once the board finds that its dialog has gone.
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("m_largeclassSignInDlg null"); }, 20000));
    EXPECT_EQ(b->signInDialog(), nullptr);
    // The text is also part of "not clicked button", so this one check rules out both an answer
    // and a time-out being recorded for a roll call that was taken back.
    EXPECT_FALSE(log.contains("clicked button"));
    answerer->custom = nullptr;
}

TEST_F(StudentClassBoardTest, TheRollCallPromptShowsTheSecondsLeftFromItsFirstTickAndReportsATimeOut)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    QString shown;
    answerer->custom = [b, &shown](QWidget *dialog) {
        if (dialog != b->signInDialog())
            return false;
        // The text is read as soon as the prompt is up. The command gave 30 seconds and the text
        // already shows 29, because the first tick is taken at the opening.
        if (const QLabel *label = dialog->findChild<QLabel *>(QStringLiteral("text")))
            shown = label->text();
        // The cancel is queued, so the prompt is fully open when it is pressed. It makes the board
        // log that the button was not clicked, which saves waiting for the whole count.
        QMetaObject::invokeMethod(dialog, "clickCancel", Qt::QueuedConnection);
        return true;
    };
    LogCapture log;
    b->onLargeClassSignIn(R"({"cmd":"start","duration":30,"id":"k1"})", "1.0");
    const bool reported = qortest::waitUntil([&] { return log.contains("not clicked button"); }, 20000);
    // The hook refers to the local text and has to go before the assertion, which would leave the
    // function at once. That is why the result of the wait is kept in a variable first.
    answerer->custom = nullptr;
    ASSERT_TRUE(reported);
    // The count ticks once as the prompt opens, so it closes when the teacher's count runs out.
    EXPECT_EQ(shown, UISettings::instance()->getString(QStringLiteral("largeclassStudentSignInDlg")).arg(29));
    EXPECT_EQ(b->signInDialog(), nullptr);
}

TEST_F(StudentClassBoardTest, AGroupChangeShowsTheOwnGroupAndLeavesTheLeaderboardToTheClass)
{
    joinClass(QStringLiteral("student"), 2, "smallClass");
    ASSERT_EQ(context()->getClassMode(), 4);
    StudentClassBoard *b = board();
    ASSERT_NE(b->rankButton(), nullptr);
    ASSERT_NE(b->groupWidget(), nullptr);
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    // The group manager is a singleton and may hold the groups of an earlier test. It is emptied
    // here and again at the end, so that neither side sees the other's grouping.
    groups->clear();
    // There is one group with one member, and only the member changes. Whether the student is in a
    // group then depends on nothing but the id put in here.
    const auto grouping = [](const QString &member) {
        return QStringLiteral(R"({"groups":[{"group_id":"g1","group_name":"Blue","total_num":"0",)"
                              R"("group_users":[{"user_id":"%1"}]}]})")
            .arg(member);
    };
    groups->parseGroupList(grouping(QStringLiteral("s9")));
    // The leaderboard button is decided when the class status is updated, not when the list is
    // parsed, so the update is called by hand. It appears although the student is in no group:
    // groups being on in the class is enough.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "classStatusUpdated", Qt::DirectConnection,
                                          Q_ARG(const ClassEntry *, b->currentClass())));
    EXPECT_FALSE(b->rankButton()->isHidden()) << "groups are on in the running class";
    // A new grouping that leaves the student out again: no badge, the leaderboard stays.
    groups->parseGroupList(grouping(QStringLiteral("s8")));
    EXPECT_TRUE(b->groupWidget()->isHidden());
    EXPECT_FALSE(b->rankButton()->isHidden());
    // With the student's own id in the group the badge appears from the new list alone, without
    // another status update.
    groups->parseGroupList(grouping(context()->getCurrentUser()->getId()));
    EXPECT_FALSE(b->groupWidget()->isHidden());
    groups->clear();
}

// The ranking page runs modally over a window brought back to full screen, with a close button;
// closing it ends the click.
TEST_F(StudentClassBoardTest, TheLeaderboardPageOpensOverTheFullScreenWindowAndClosesCleanly)
{
    joinClass(QStringLiteral("student"), 2, "smallClass");
    StudentClassBoard *b = board();
    ASSERT_NE(b, nullptr);
    bool closable = false;
    bool fullScreen = false;
    answerer->custom = [&](QWidget *dialog) {
        // Other dialogs are left to the ordinary answer. The page is known by its object name
        // because the class behind it is of no interest here.
        if (dialog->objectName() != QLatin1String("studentRankDialog"))
            return false;
        closable = dialog->findChild<QWidget *>(QStringLiteral("closeWebUIButton")) != nullptr;
        // The window's state is read while the page is open. After the slot has returned it would
        // be too late to say what the page was opened over.
        fullScreen = window()->isFullScreen() && !window()->isMinimized();
        QMetaObject::invokeMethod(dialog, "close", Qt::QueuedConnection);
        return true;
    };
    // The window is minimised on purpose, and checked to be so, as the click has to bring it back;
    // starting from full screen would show nothing.
    window()->showMinimized();
    ASSERT_TRUE(window()->isMinimized());
    b->slot_studentRankButtonClicked();
    answerer->custom = nullptr;
    EXPECT_TRUE(closable);
    EXPECT_TRUE(fullScreen);
    // findChild() finds hidden widgets too, so null means that the page was deleted and not just
    // put out of sight. Otherwise each click would leave one more behind.
    EXPECT_EQ(b->findChild<QWidget *>(QStringLiteral("studentRankDialog")), nullptr);
}

TEST_F(StudentClassBoardTest, TheAssistantTestsTheStudentsDevicesOnceHeAcceptsTheCheck)
{
    AssistantClassBoard *b = joinAsAssistantBesideStudent();
    ASSERT_NE(b, nullptr);
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    bool asked = false;
    answerer->custom = [&](QWidget *dialog) {
        // The hook acts on the waiting dialog alone and lets the device test that opens later fall
        // through to the ordinary answer, which notes it in answerer->texts and closes it.
        if (dialog != b->remoteCheckDialog())
            return false;
        asked = true;
        // The student accepts while the assistant waits.
        QMetaObject::invokeMethod(checks, "onDeviceCheckCommand", Qt::QueuedConnection,
                                  Q_ARG(QString, R"({"cmd":"checkDevicesAck","result":1,"devices":[]})"),
                                  Q_ARG(QString, "s2"), Q_ARG(QString, "student"));
        return true;
    };
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteCheckDevices", Qt::DirectConnection, Q_ARG(QString, "s2")));
    EXPECT_TRUE(asked);
    // The test dialog opens from the event loop after the acceptance, so its name is waited for.
    // Then its pointer must go back to null, which shows that the board has let go of it.
    EXPECT_TRUE(qortest::waitUntil([&] { return answerer->texts.contains("StepDeviceTestDialog"); }, 20000));
    EXPECT_TRUE(qortest::waitUntil([&] { return b->deviceSettingsDialog() == nullptr; }, 20000));
    answerer->custom = nullptr;
    // The check session is a singleton and would still hold its check with s2 when the next test
    // begins.
    checks->stop();
}

// The checked member's id, as the signalling named the sender of the acceptance, reaches the log
// escaped when the test of his devices opens: a line end in it starts no forged line.
TEST_F(StudentClassBoardTest, TheCheckedMembersIdCannotBreakTheDeviceTestsLogLine)
{
    AssistantClassBoard *b = joinAsAssistantBesideStudent();
    ASSERT_NE(b, nullptr);
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    const QString id = QStringLiteral("s2\nforged");
    // The check is started for the very id that answers, line end included. An acceptance from an
    // id that was not asked has no check to belong to, and then no test would open and no line be
    // logged.
    ASSERT_TRUE(checks->checkDevices(id));
    LogCapture log;
    ASSERT_TRUE(QMetaObject::invokeMethod(checks, "onDeviceCheckCommand", Qt::DirectConnection,
                                          Q_ARG(QString, R"({"cmd":"checkDevicesAck","result":1,"devices":[]})"),
                                          Q_ARG(QString, id), Q_ARG(QString, "student")));
    EXPECT_TRUE(qortest::waitUntil([&] { return answerer->texts.contains("StepDeviceTestDialog"); }, 20000));
    EXPECT_TRUE(qortest::waitUntil([&] { return b->deviceSettingsDialog() == nullptr; }, 20000));
    EXPECT_TRUE(log.contains(QStringLiteral("AssistantClassBoard::showRemoteDeviceTest:s2\\nforged")))
        << log.text().toStdString();
    // Both forms are looked for: the escaped one must be there and the raw one must not. The first
    // check alone would still pass if the id were logged a second time as it came.
    EXPECT_FALSE(log.contains(QStringLiteral("showRemoteDeviceTest:s2\nforged")));
    checks->stop();
}

TEST_F(StudentClassBoardTest, AnAssistantsCheckRequestCalledOffTellsTheStudentButARefusalDoesNot)
{
    AssistantClassBoard *b = joinAsAssistantBesideStudent();
    ASSERT_NE(b, nullptr);
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    ToastTipManager *toasts = ToastTipManager::instance();
    // The button that calls the request off carries the seconds left, starting at 20. The expected
    // text is put together from the translated word, so it holds in any language.
    const QString firstText = UISettings::instance()->getString(QStringLiteral("cancel")) + "(20s)";
    // The message has to be of the right kind and go to s2, so a close sent to somebody else does
    // not count.
    const auto closesSentToS2 = [&] {
        int count = 0;
        for (const auto &message : sent)
            count += message.second == QLatin1String("s2") && message.first.contains("closeCheckDevices");
        return count;
    };
    const struct
    {
        const char *what;
        bool studentRefuses;
        // When the assistant gives up, the student still has the question open and needs one
        // message to close it. When he refuses himself he has already answered, so nothing is sent
        // and the assistant gets a toast instead.
        int closes;
    } cases[] = {{"the assistant calls it off", false, 1}, {"the student refuses", true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        toasts->clearTips();
        QString shownText;
        answerer->custom = [&](QWidget *dialog) {
            if (dialog != b->remoteCheckDialog())
                return false;
            if (const auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton")))
                shownText = ok->text();
            // Both ends are queued and run while the dialog is open: the refusal comes through the
            // signalling, the other way is a press on the dialog's own button.
            if (c.studentRefuses)
                QMetaObject::invokeMethod(checks, "onDeviceCheckCommand", Qt::QueuedConnection,
                                          Q_ARG(QString, R"({"cmd":"checkDevicesAck","result":0})"),
                                          Q_ARG(QString, "s2"), Q_ARG(QString, "student"));
            else
                QMetaObject::invokeMethod(dialog, "clickOk", Qt::QueuedConnection);
            return true;
        };
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteCheckDevices", Qt::DirectConnection, Q_ARG(QString, "s2")));
        answerer->custom = nullptr;
        EXPECT_EQ(shownText, firstText);
        EXPECT_EQ(b->remoteCheckDialog(), nullptr);
        // The countdown must be back at 0 after either end. A count that went on would run out for
        // a dialog that no longer exists, or start the next request with fewer seconds.
        EXPECT_EQ(b->remoteCheckCountdown(), 0);
        EXPECT_EQ(closesSentToS2(), c.closes);
        EXPECT_EQ(toasts->isToastShown("remoteUserRejectDeviceCheck"), c.studentRefuses);
    }
    checks->stop();
}

TEST_F(StudentClassBoardTest, AnAssistantLogsTheIdsAndServicesItIsSentOnOneLineEach)
{
    AssistantClassBoard *b = joinAsAssistantBesideStudent();
    ASSERT_NE(b, nullptr);
    LogCapture log;
    // The text after the line end looks like the beginning of a log line of this class. Printed as
    // it came, it could not be told from a real one.
    const QString forged = QStringLiteral("s9\nAssistantClassBoard::forged");
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onNotifyChangeStreamServiceAck", Qt::DirectConnection,
                                          Q_ARG(QString, forged), Q_ARG(QString, forged)));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteDeviceCheckRejected", Qt::DirectConnection, Q_ARG(QString, forged)));
    for (const char *label : {"onNotifyChangeStreamServiceAck:", "onRemoteDeviceCheckRejected:"}) {
        SCOPED_TRACE(label);
        const QStringList lines = log.messagesWith(QLatin1String(label));
        // One message for each label means that the text was neither split nor logged twice; the
        // next check then makes sure that the message itself is a single line.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(lines.first().contains(QLatin1Char('\n')));
    }
    RemoteDeviceCheckSession::instance()->stop();
}

TEST_F(StudentClassBoardTest, TheRankingPageCarriesTheTokenAsOneQueryItem)
{
    joinClass(QStringLiteral("student"), 2, "smallClass");
    StudentClassBoard *b = board();
    if (context()->getClassMode() == 4)
        EXPECT_NE(b->rankButton(), nullptr);
    // The token contains the characters that have a meaning in an address. Unescaped, the & would
    // add a second lessonId and the # would cut off the rest, so the number of items and the
    // decoded token both have to come out right.
    context()->getCurrentUser()->setToken(QStringLiteral("a&lessonId=x#y"));
    const QUrlQuery query(b->rankPageAddress());
    EXPECT_EQ(query.queryItems().size(), 3);
    EXPECT_EQ(query.queryItemValue("token", QUrl::FullyDecoded), "a&lessonId=x#y");
    // The value is compared with the class's own id, so a lessonId slipped in through the token
    // would be noticed here as well as in the count of items.
    EXPECT_EQ(query.queryItemValue("lessonId"), context()->getCurrentClass()->getClassUniqueId());
    EXPECT_TRUE(b->rankPageAddress().path().endsWith("embedded/grouprank"));
}

// The page and its items follow the configured base as they are written: a base that routes
// behind a "#" gets them there, where its page reads them.
TEST_F(StudentClassBoardTest, TheRankingPageFollowsABaseThatRoutesBehindAHash)
{
    joinClass(QStringLiteral("student"), 2, "smallClass");
    // For a URL everything behind the # is the fragment. Setting the page's path and query through
    // the URL's own parts would put them in front of it, where a page that routes by its fragment
    // does not look.
    context()->setConfigValue(QStringLiteral("startPageUrl"), QStringLiteral("http://127.0.0.1:1/app/#/"));
    context()->getCurrentUser()->setToken(QStringLiteral("a&b"));
    // The id is escaped here in the same way as the address should do it, and the token a&b
    // becomes a%26b. The texts are compared whole, so the order of the three items counts as well.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(context()->getCurrentClass()->getClassUniqueId()));
    EXPECT_EQ(board()->rankPageAddress().toString(QUrl::FullyEncoded).toStdString(),
              ("http://127.0.0.1:1/app/#/embedded/grouprank?deviceName=pc&lessonId=" + id + "&token=a%26b").toStdString());
}

TEST_F(StudentClassBoardTest, ANewTeacherCountsOnceTheClassInformationNamesHim)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    // The class information still names t1: the joiner is not the teacher.
    join->infoReply.teacherId = QStringLiteral("t1");
    // The joiner's id differs from the class's teacher, so the board asks the service once. The
    // answer still names t1, and neither the board nor the class entry may change.
    memberSignal("userJoined", memberMessage("join", "t2", "teacher"));
    EXPECT_TRUE(b->teacherId().isEmpty());
    EXPECT_EQ(join->infoRequests.size(), 1);
    EXPECT_EQ(context()->getCurrentClass()->getTeacherId(), "t1");
    // Once it names him, he is.
    join->infoReply.teacherId = QStringLiteral("t2");
    // The same joiner comes again and is asked about again: an earlier no is not remembered, so a
    // teacher who was replaced a moment later is still recognised.
    memberSignal("userJoined", memberMessage("join", "t2", "teacher"));
    EXPECT_EQ(b->teacherId(), "t2");
    // The class entry takes the new id too. It is what later joins are compared with, and it is
    // why the answer to our join below needs no request.
    EXPECT_EQ(context()->getCurrentClass()->getTeacherId(), "t2");
    // The class's own teacher needs no question.
    const int asked = join->infoRequests.size();
    memberSignal("userJoinedAck", memberMessage("joinAck", "t2", "teacher"));
    EXPECT_EQ(join->infoRequests.size(), asked);
}

TEST_F(StudentClassBoardTest, AClassWithoutATeacherTakesTheJoiningTeachersId)
{
    for (const char *slot : {"userJoined", "userJoinedAck"}) {
        SCOPED_TRACE(slot);
        joinClass(QStringLiteral("student"));
        StudentClassBoard *b = board();
        // The class is made to have no teacher after the join, so there is no id a joiner could
        // differ from. His id then goes into the class entry as well as the board.
        context()->getCurrentClass()->setTeacherId(QString());
        qortest::LogCapture log;
        memberSignal(slot, memberMessage(slot == QLatin1String("userJoined") ? "join" : "joinAck", "t1", "teacher"));
        EXPECT_EQ(b->teacherId(), "t1");
        EXPECT_EQ(context()->getCurrentClass()->getTeacherId(), "t1");
        // The log line names the slot it came from, so each of the two routes has to write its
        // own; a shared text would not tell which of them changed the teacher.
        EXPECT_TRUE(log.contains(QStringLiteral("StudentClassBoard::%1: teacherId changed, new-teacherId=t1, old-teacherId=")
                                     .arg(QLatin1String(slot))));
        stopClient();
        fresh();
    }
}

TEST_F(StudentClassBoardTest, ALargeClassLinkUpPublishesTheOwnStreamAndItsEndGoesBackToTheLine)
{
    // The extra field makes this a large class in which students may be linked up. Both properties
    // are checked next, and the test is skipped when the client does not take them on.
    joinClass(QStringLiteral("student"), 2, "largeClass", {{"needLianMai", 1}});
    if (context()->getClassMode() != 3 || !context()->getCurrentClass()->needLianMai())
        GTEST_SKIP() << "not a link-up large class here";
    StudentClassBoard *b = board();
    ASSERT_NE(b->cameraCapture(), nullptr);
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    const QString teacherStream = teacherLargeClassStream("addStream", "http://cdn.example/live/t1");
    {
        // Without a second context there is no player of the class's mixed stream.
        LogCapture log;
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection, Q_ARG(QString, teacherStream)));
        EXPECT_TRUE(log.contains("error:ClassBoard::doAddStream:exceed player count"));
        // The message has been dealt with, yet no entry may be left behind for a player that could
        // not be made. A half-made entry would be found later, when the line is to be played
        // again.
        EXPECT_EQ(b->findPlayerEntry("http://cdn.example/live/t1"), nullptr);
    }
    // The live-mode context that a link-up class's audience pulls the class stream with.
    ASSERT_TRUE(KmStreamContext::initializeAsRtmpContext());
    ClassController *controller = context()->getClassController();
    const QString own = controller->getCameraStreamId();
    // Only messages about the student's own stream are counted. The address is compared as well as
    // the api, because the teacher's stream uses the same kinds of message.
    const auto sentStreamApis = [&](const char *api) {
        int count = 0;
        for (const auto &message : sent) {
            const QJsonObject object = QJsonDocument::fromJson(message.first.toUtf8()).object();
            count += object.value("api").toString() == QLatin1String(api) &&
                     object.value("streamUrl").toString() == own;
        }
        return count;
    };
    // Only a board in the media room, its capture set up, can take the link-up.
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }));
    // Another student's authorisation is not ours.
    b->userAuthorizedStream(QStringLiteral("s2"), StreamTypeVideoAudio, false);
    EXPECT_FALSE(b->isLinkedUp());
    DeviceController *devices = controller->getDeviceController();
    devices->refreshDevices();
    // The link-up reports the state of the microphone, so a working one is chosen first; on a
    // machine without any the test stops here with a clear cause.
    ASSERT_FALSE(devices->microphoneIds().isEmpty());
    devices->setCurrentMicrophone(devices->microphoneIds().first());
    ASSERT_EQ(devices->microphoneStatus(), StreamDeviceStatusNormal);
    // With false as the last argument the student is linked up at once. With true he is asked
    // first, which is covered by the test of his answer.
    b->userAuthorizedStream(QStringLiteral("u1"), StreamTypeVideoAudio, false);
    EXPECT_TRUE(b->isLinkedUp());
    EXPECT_NE(b->streamTalkerPingAcker(), nullptr);
    EXPECT_EQ(b->currentMaskKey(), "waitingForLianMai");
    EXPECT_EQ(sentStreamApis("addStream"), 1);
    // While linked up the teacher's own stream plays at once on the real-time engine.
    const PlayerEntry *talk = b->findPlayerEntry("app1_c1_t1_1");
    // The entry for the class's mixed stream is replaced by one for the teacher's own stream, and
    // its player is of another kind. Keeping both would play the teacher twice, once with the
    // delay of the line.
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(qobject_cast<KmPlayerAdapter *>(talk->player.data()), nullptr);
    EXPECT_EQ(talk->player->stream(), "app1_c1_t1_1");
    EXPECT_EQ(b->findPlayerEntry("http://cdn.example/live/t1"), nullptr);
    // The same authorisation again changes nothing.
    b->userAuthorizedStream(QStringLiteral("u1"), StreamTypeVideoAudio, false);
    // A repeated authorisation must send neither a new stream nor a change. The counts go on
    // through the whole test, so the next link-up is expected to make it 2.
    EXPECT_EQ(sentStreamApis("addStream"), 1);
    EXPECT_EQ(sentStreamApis("changeStream"), 0);
    // The teacher stays silent: the link ends and the line plays again.
    b->onStreamTalkerPingTimeout(QStringLiteral("u1"));
    // The time-out is called directly, but the link is taken down in the event loop, so its end is
    // waited for. Then everything the link-up had set is gone: the permission, the ping answerer,
    // the published stream and the teacher's direct player.
    EXPECT_TRUE(qortest::waitUntil([&] { return !b->isLinkedUp(); }, 20000));
    EXPECT_EQ(b->authorizedStreamType(), StreamTypeNone);
    EXPECT_EQ(b->streamTalkerPingAcker(), nullptr);
    EXPECT_EQ(sentStreamApis("removeStream"), 1);
    EXPECT_EQ(b->findPlayerEntry("app1_c1_t1_1"), nullptr);
    const PlayerEntry *watched = b->findPlayerEntry("http://cdn.example/live/t1");
    ASSERT_NE(watched, nullptr);
    EXPECT_NE(qobject_cast<KmPlayerAdapter *>(watched->player.data()), nullptr);
    // The line is taken up again at the address that the stream message gave before the link-up,
    // so the board has to keep that address while it plays something else.
    EXPECT_EQ(controller->getMainStreamName(), "http://cdn.example/live/t1");
    // The last matching message is returned, since a later link-up sends the same kinds again. An
    // empty object means that none was sent, and its fields then fail the comparison.
    const auto lastOwn = [&](const char *api) {
        QJsonObject last;
        for (const auto &message : sent) {
            const QJsonObject object = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (object.value("api").toString() == QLatin1String(api) && object.value("streamUrl").toString() == own)
                last = object;
        }
        return last;
    };
    {
        // A link-up for sound only is published as sound, reports only the microphone and shows no
        // own seat; video added later changes the stream without announcing it again.
        const int statuses = sentStreamApis("updateStreamDeviceStatus");
        b->userAuthorizedStream(QStringLiteral("u1"), StreamTypeAudio, false);
        EXPECT_TRUE(b->isLinkedUp());
        EXPECT_EQ(sentStreamApis("addStream"), 2);
        EXPECT_EQ(lastOwn("addStream").value("playMode").toString(), "3");
        EXPECT_EQ(sentStreamApis("updateStreamDeviceStatus"), statuses + 1);
        EXPECT_EQ(lastOwn("updateStreamDeviceStatus").value("streamType").toString(), "2");
        EXPECT_EQ(b->linkUpSeat(), nullptr);
        // The student is linked up already, so adding video must not announce the stream a second
        // time: addStream stays at 2 and one changeStream tells the others the new mode. The seat
        // appears now because there is a picture to show.
        b->userAuthorizedStream(QStringLiteral("u1"), StreamTypeVideoAudio, false);
        EXPECT_EQ(sentStreamApis("addStream"), 2);
        EXPECT_EQ(sentStreamApis("changeStream"), 1);
        EXPECT_EQ(lastOwn("changeStream").value("playMode").toString(), "2");
        EXPECT_NE(b->linkUpSeat(), nullptr);
    }
    // Once the class is over the capture no longer runs: a late authorisation publishes nothing.
    b->classEnd(context()->getCurrentClass());
    EXPECT_FALSE(b->isLinkedUp());
    ASSERT_FALSE(b->isCaptureStarted());
    // The capture object still exists although it no longer runs. The board therefore has to ask
    // whether the capture is running; a check for null would let the late authorisation through.
    ASSERT_NE(b->cameraCapture(), nullptr);
    LogCapture log;
    b->userAuthorizedStream(QStringLiteral("u1"), StreamTypeVideoAudio, false);
    EXPECT_TRUE(log.contains("-- no capturer or cannot capture"));
    EXPECT_FALSE(b->isLinkedUp());
    // The number is still that of the two link-ups made while the class was running.
    EXPECT_EQ(sentStreamApis("addStream"), 2);
}

TEST_F(StudentClassBoardTest, TheStudentsAnswerToTheInvitationIsReportedAndOnlyAnAgreementLinksUp)
{
    joinClass(QStringLiteral("student"), 2, "largeClass", {{"needLianMai", 1}});
    if (context()->getClassMode() != 3 || !context()->getCurrentClass()->needLianMai())
        GTEST_SKIP() << "not a link-up large class here";
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    ASSERT_TRUE(KmStreamContext::initializeAsRtmpContext());
    const QString teacherStream = teacherLargeClassStream("addStream", "http://cdn.example/live/t1");
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection, Q_ARG(QString, teacherStream)));
    // The capture starts after the join has returned. An authorisation that came earlier would be
    // turned away for want of a capture, and the agreement would seem to have failed.
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }));
    DeviceController *devices = context()->getClassController()->getDeviceController();
    devices->refreshDevices();
    ASSERT_FALSE(devices->microphoneIds().isEmpty());
    devices->setCurrentMicrophone(devices->microphoneIds().first());
    // One refusal only: the report filter drops a second one sent soon after.
    ReportBeacons beacons;
    const struct
    {
        // seconds is how long the prompt stays, answers tells whether somebody presses a button,
        // and agrees which one. The first case leaves one second to run out; the second is
        // answered well within its ten.
        const char *what;
        const char *seconds;
        bool answers;
        bool agrees;
        const char *button;
    } cases[] = {{"left to run out", "1", false, false, "auto_refuse"}, {"agreed", "10", true, true, "agree"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        beacons.clear();
        context()->setConfigValue(QStringLiteral("lianMaiPromptTime"), QString::fromLatin1(c.seconds));
        answerer->confirm = c.agrees;
        // For the case without an answer the hook claims the prompt and does nothing to it, so its
        // count runs out. In the other case the ordinary answer follows the confirm value set
        // above.
        if (!c.answers)
            answerer->custom = [&](QWidget *dialog) { return dialog == b->streamTalkPrompt(); };
        b->userAuthorizedStream(QStringLiteral("u1"), StreamTypeVideoAudio, true);
        answerer->custom = nullptr;
        EXPECT_EQ(b->isLinkedUp(), c.agrees);
        // The report goes out on its own and arrives later, so it is waited for. The list was
        // cleared at the start of the round, and one entry means that this answer was reported
        // once.
        EXPECT_TRUE(qortest::waitUntil([&] { return !beacons.with("subopt", "stu_answer").isEmpty(); }));
        const QList<qortest::Beacon> answers = beacons.with("subopt", "stu_answer");
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.first().value("btn_name"), c.button);
    }
    // The value is set back because the fixture's answerer goes on answering dialogs while the
    // client is shut down.
    answerer->confirm = true;
}

// The audience tests its camera in the settings dialog, which ends the capture again; a linked-up
// student keeps publishing it.
TEST_F(StudentClassBoardTest, TheLargeClassAudienceRunsTheCameraOnlyWhileTheSettingsDialogIsOpen)
{
    joinClass(QStringLiteral("student"), 2, "largeClass", {{"needLianMai", 1}});
    if (context()->getClassMode() != 3 || !context()->getCurrentClass()->needLianMai())
        GTEST_SKIP() << "not a link-up large class here";
    StudentClassBoard *b = board();
    ASSERT_NE(b->cameraCapture(), nullptr);
    ClassController *controller = context()->getClassController();
    struct Case
    {
        const char *name;
        bool linkedUp;
        bool runningAfter;
    };
    for (const Case &c : {Case{"audience", false, false}, Case{"linked up", true, true}}) {
        SCOPED_TRACE(c.name);
        // The flag is set at the controller without a real link-up, as the dialog's handling of
        // the capture is all that is tested. The capture is brought by hand into the state that
        // goes with it: running when linked up, stopped for the audience.
        controller->setStreamTalking(c.linkedUp);
        if (c.linkedUp)
            b->cameraCapture()->start();
        else
            b->cameraCapture()->stop();
        bool opened = false;
        bool runningDuring = false;
        answerer->custom = [&](QWidget *dialog) {
            auto *settings = qobject_cast<SetupDlg *>(dialog);
            if (!settings)
                return false;
            opened = true;
            // The capture is looked at from inside the dialog, as it is the time in between that
            // counts. For the audience the run is stopped, running, stopped; for a linked-up
            // student it is running throughout.
            runningDuring = b->cameraCapture() && !b->cameraCapture()->isStopped();
            QMetaObject::invokeMethod(settings, "slot_close", Qt::QueuedConnection);
            return true;
        };
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "checkDevices", Qt::DirectConnection));
        answerer->custom = nullptr;
        EXPECT_TRUE(opened);
        EXPECT_TRUE(runningDuring);
        // The pointer is fetched again after the dialog and checked before use, since the one from
        // before may not be the one the board holds now.
        ASSERT_NE(b->cameraCapture(), nullptr);
        EXPECT_EQ(!b->cameraCapture()->isStopped(), c.runningAfter);
    }
    controller->setStreamTalking(false);
}

TEST_F(StudentClassBoardTest, TheLargeClassAudiencePlaysTheClassStreamOnTheLineOfTheLineManager)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    // The server's address is set before the stream is added, because the line manager builds the
    // line from it: the server, a slash and the stream id.
    context()->setConfigValue(QStringLiteral("streamServerUrl"), QStringLiteral("rtmp://127.0.0.1/live"));
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    const QString stream = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"api", "addStream"}, {"roomId", "c1"},         {"actorId", "t1"},
                                  {"actorName", "t1"},  {"actorType", "teacher"}, {"streamUrl", "app1_c1_t1_live"},
                                  {"streamType", 3},    {"playMode", 1},          {"streamService", "rtc"}})
            .toJson(QJsonDocument::Compact));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection, Q_ARG(QString, stream)));
    const PlayerEntry *entry = b->findPlayerEntry("app1_c1_t1_live");
    ASSERT_NE(entry, nullptr);
    // The player is held through a QPointer because events run during the wait. If the board
    // replaced it meanwhile, the pointer would become null and the assertion below would say so.
    QPointer<PlayerAdapter> player = entry->player;
    // Not the stream id itself: the line manager's line of it, once the board's turn is over.
    EXPECT_TRUE(qortest::waitUntil([&] { return player && !player->stream().isEmpty(); }));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->stream(), "rtmp://127.0.0.1/live/app1_c1_t1_live");
}

TEST_F(StudentClassBoardTest, TheLinesStatesAndErrorsShowTheirToastsUntilTheyAreOver)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    StudentClassBoard *b = board();
    ToastTipManager *toasts = ToastTipManager::instance();
    b->onLargeClassPlayStatus(1, 0);
    // Changing the line is a state of the board as well as a toast. State 1 begins it and state 8
    // ends it, and the two have to go together, or the board would believe in a change that is
    // long over.
    EXPECT_TRUE(b->isChangingLine());
    EXPECT_TRUE(toasts->isToastShown("autoChangeLineStart"));
    b->onLargeClassPlayStatus(8, 0);
    EXPECT_FALSE(b->isChangingLine());
    EXPECT_FALSE(toasts->isToastShown("autoChangeLineStart"));
    b->onLargeClassPlayStatus(3, 0);
    EXPECT_TRUE(toasts->isToastShown("changeLineOverTimes"));
    b->onLargeClassPlayStatus(7, 0);
    EXPECT_FALSE(toasts->isToastShown("changeLineOverTimes"));
    // The two errors have a toast each and can stand side by side. The 0 that reports the end does
    // not say which of them is over, so it has to close both.
    b->onLargeClassPlayError(1);
    b->onLargeClassPlayError(2);
    EXPECT_TRUE(toasts->isToastShown("largeClassPlayError_Network"));
    EXPECT_TRUE(toasts->isToastShown("largeClassPlayError_NoStream"));
    b->onLargeClassPlayError(0);
    EXPECT_FALSE(toasts->isToastShown("largeClassPlayError_Network"));
    EXPECT_FALSE(toasts->isToastShown("largeClassPlayError_NoStream"));
}

// The controller is made when the first accepted command comes, so a null pointer shows that a
// command was dropped. The sender is wrong in the first and the version in the second; the third
// has both right.
TEST_F(StudentClassBoardTest, TheResponderRunsOnlyOnTheTeachersCommand)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    DefaultImSession *session = DefaultImSession::instance();
    const QString command = R"({"cmd":"start","id":"r1"})";
    emit session->signal_onRecievedResponderCmd(command, "1.0", "s2");
    EXPECT_EQ(b->responderController(), nullptr);
    emit session->signal_onRecievedResponderCmd(command, "2.0", "t1");
    EXPECT_EQ(b->responderController(), nullptr);
    emit session->signal_onRecievedResponderCmd(command, "1.0", "t1");
    EXPECT_NE(b->responderController(), nullptr);
}

TEST_F(StudentClassBoardTest, ARunningClassWithoutItsTeacherSaysSoAfterTenSeconds)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    EXPECT_EQ(b->currentMaskKey(), "welcomeToClassRoom");
    // Its ten seconds shortened: the wait started by the join starts over.
    b->setTeacherAbsentMaskMs(300);
    // The wait allows far more than the shortened 300 ms, so a slow machine does not fail the
    // test. The mask must change from the welcome by itself, without any signal about the teacher.
    EXPECT_TRUE(qortest::waitUntil([b] { return b->currentMaskKey() == QLatin1String("teacherOutofClassRoom"); }, 20000));
    EXPECT_EQ(b->maskTitle(), UISettings::instance()->getString("teacherOutofClassRoom"));
}

namespace {
// The courseware's refresh shade on the main window, shown by the board; null when it does not show.
ShadowMask *shownRefreshShade(QWidget *window, StudentClassBoard *board)
{
    // The shade is looked for before it is shown, which works because findChild() also returns
    // hidden children. Null is returned both when there is no shade and when it stays hidden, so
    // callers need one check.
    auto *shade = window->findChild<ShadowMask *>();
    if (!shade)
        return nullptr;
    board->showShadowMask(true);
    return shade->isHidden() ? nullptr : shade;
}
} // namespace

// The courseware's refresh shade lies on the main window: a mask over the content takes it away.
TEST_F(StudentClassBoardTest, MaskingTheContentHidesTheRefreshShade)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ShadowMask *shade = shownRefreshShade(window(), b);
    ASSERT_NE(shade, nullptr) << "the refresh shade is shown";
    // The mask is put on directly instead of through a teacher's leave, so that hiding the shade
    // is tied to the masking itself and holds for every way that leads here.
    b->showTeacherOutofClassRoomMask();
    ASSERT_EQ(b->currentMaskKey(), "teacherOutofClassRoom");
    EXPECT_TRUE(shade->isHidden());
}

// A reload's end, reached by name, takes the refresh shade away before its time-out.
TEST_F(StudentClassBoardTest, TheEndOfAReloadHidesTheRefreshShade)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ShadowMask *shade = shownRefreshShade(window(), b);
    ASSERT_NE(shade, nullptr) << "the refresh shade is shown";
    // The slot is called by its name, as the page does it. The name is not checked when the code
    // is built, so renaming the slot shows up here, where invokeMethod() returns false.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "load_loadend", Qt::DirectConnection));
    EXPECT_TRUE(shade->isHidden());
}

// The reload shade is fitted when shown; a later re-layout of the content moves it along.
TEST_F(StudentClassBoardTest, TheRefreshShadeFollowsTheContentWhenItIsLaidOutAgain)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ShadowMask *shade = shownRefreshShade(window(), b);
    ASSERT_NE(shade, nullptr) << "the refresh shade is shown";
    // The content is the courseware area when that is visible and the core video otherwise; the
    // shade has to lie over the one in use.
    QWidget *content = b->sliderFrame()->isVisible() ? static_cast<QWidget *>(b->sliderFrame()) : b->coreVideoFrame();
    ASSERT_NE(content, nullptr);
    const QRect covered(content->mapToGlobal(QPoint()), content->size());
    // The shade is moved and made ten smaller in both directions, so the new layout has to put
    // right its position as well as its size. The next line makes sure that it really is out of
    // place.
    shade->setGeometry(covered.translated(37, 23).adjusted(0, 0, -10, -10));
    ASSERT_NE(shade->geometry(), covered);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "resizeWhiteboard", Qt::DirectConnection));
    EXPECT_EQ(shade->geometry(), covered);
}

// The save button of the explore column asks the class by a notification; the student's board saves.
TEST_F(StudentClassBoardTest, TheSaveBoardNotificationReachesTheStudentsBoard)
{
    joinClass(QStringLiteral("student"));
    // The toast must not be there beforehand, or its appearance would not prove that the
    // notification reached the board.
    ASSERT_FALSE(ToastTipManager::instance()->isToastShown("coursewareNotVisible"));
    emit NotificationCenter::instance()->signal_saveBlackBoard();
    // No courseware is open, so the board says there is nothing to save.
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("coursewareNotVisible"));
}

TEST_F(StudentClassBoardTest, LosingTheNetworkWithdrawsTheCoursewarePermissionOnce)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    b->slot_authorizedCourswareChanged(QStringLiteral("u1"), true);
    // With the courseware granted and no drawing the status reads 1. The loss of the network takes
    // it to 0 and clears the user's own flag as well.
    ASSERT_EQ(b->virovovuStatus(), 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, false)));
    EXPECT_EQ(b->virovovuStatus(), 0);
    EXPECT_FALSE(UserManager::instance()->getCurrentUserState()->isCoursewareAuthorized());
}

// A raised hand is announced again once the signalling session is back, not a second time when
// the network monitor reports the network up.
TEST_F(StudentClassBoardTest, ANetworkOutageAnnouncesTheRaisedHandAgainOnce)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    b->handsUpBtnPress();
    // The press has been announced once. The network then goes down and comes up without a
    // message, and the signalling's return adds the second 1; a third would mean that both events
    // announce the hand.
    ASSERT_EQ(sentHandStates(), (QList<int>{1}));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, false)));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, true)));
    emit NotificationCenter::instance()->signal_networkReconnected();
    EXPECT_EQ(sentHandStates(), (QList<int>{1, 1}));
    EXPECT_TRUE(ownHandUp());
}

TEST(StudentRedPacket, OnlyTheEntriesNamingTheStudentOpenThePage)
{
    // The kind and the list of students decide whether the page opens. The title holds a quotation
    // mark, which would end its string early if the command were put together as plain text.
    const auto startCommand = [](int interactionId, const char *type, const QJsonArray &list) {
        return QJsonObject{{"cmd", "startRP"},
                           {"args", QJsonObject{{"interactionId", interactionId},
                                                {"type", type},
                                                {"toast", "bg\"1"},
                                                {"studentDiamondList", list}}}};
    };
    const QJsonObject own{{"studentId", "u1"}, {"diamond", 3}};
    const QJsonObject other{{"studentId", "s2"}, {"diamond", 5}};
    struct Case {
        const char *name;
        QJsonObject command;
        int starts;
        int mode;
        // avg becomes mode 1 and random mode 2, and any other kind opens nothing. An entry without
        // a count is worth 1. A student named twice gets two starts, so the list is gone through
        // to its end and not left at the first match.
        int diamonds;
    } cases[] = {
        {"another student", startCommand(5, "avg", {other}), 0, 0, 0},
        {"an unknown kind", startCommand(5, "gift", {own}), 0, 0, 0},
        {"named once, with an id", startCommand(5, "avg", {other, own}), 1, 1, 3},
        {"named twice, without an id", startCommand(0, "random", {own, own}), 2, 2, 3},
        {"named without a count", startCommand(5, "avg", {QJsonObject{{"studentId", "u1"}}}), 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList commands = StudentClassBoard::redPacketStartCommands(c.command, "u1", "Ann \"A\"", "http://a/x.png");
        // Each start is preceded by a stop that ends whatever the page is still showing, so the
        // list holds two commands for each entry that names the student: none, two or four in
        // these cases.
        ASSERT_EQ(commands.size(), 2 * c.starts);
        for (int i = 0; i < commands.size(); i += 2) {
            EXPECT_EQ(QJsonDocument::fromJson(commands.at(i).toUtf8()).object().value("cmd").toString(), "stopInteraction");
            // The start is parsed again before its fields are read. A quotation mark that was not
            // escaped would make the text unreadable, and every field below would come out empty.
            const QJsonObject start = QJsonDocument::fromJson(commands.at(i + 1).toUtf8()).object();
            ASSERT_EQ(start.value("cmd").toString(), "startInteraction");
            const QJsonObject data = start.value("data").toObject();
            EXPECT_EQ(data.value("mode").toInt(), c.mode);
            EXPECT_EQ(data.value("diamondNum").toInt(), c.diamonds);
            // Quotes in the texts stay inside their strings.
            EXPECT_EQ(data.value("studentName").toString(), "Ann \"A\"");
            EXPECT_EQ(data.value("specialTitle").toString(), "bg\"1");
        }
    }
}

// Reaches the board's protected set-up of the red-packet page, as a same-city class's set-up does.
struct InteractionStudentBoard : StudentClassBoard
{
    using StudentClassBoard::redPacketDialogSetup;
};

// The teacher's tool texts and the page address reach the log cut and escaped: a line end in
// them cannot start a forged line.
TEST_F(StudentClassBoardTest, TheTeachersToolTextsCannotBreakTheStudentsLogLines)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    // The address is set before the page is set up, as that is when it is read and logged.
    context()->setConfigValue(QStringLiteral("interactionHtmlUrl"), QStringLiteral("page\nforged"));
    LogCapture log;
    (b->*(&InteractionStudentBoard::redPacketDialogSetup))();
    ASSERT_NE(b->interactionDialog(), nullptr);
    // Each call brings in one text with a line end: the red packet's command and version, the
    // test's arguments when it opens and when it stops, and a sender who is not the teacher. The
    // list below holds the line that each must leave.
    b->onReceivedRedPacketCmd(QStringLiteral("{\"cmd\":\"none\"}\nforged"), QStringLiteral("1\nforged"));
    b->openOnlineTestFor1vN(7, QString(), QStringLiteral("{}\nforged"));
    b->onOnlineTestStoped(7, QStringLiteral("{}\nforged"));
    emit DefaultImSession::instance()->signal_onRecievedRedPacketCmd(QStringLiteral("{}"), QStringLiteral("1.0"),
                                                                     QStringLiteral("s9\nforged"));
    const char *const lines[] = {
        "\"redPacket\" not from the teacher, dropped: sender=s9\\nforged",
        "interaction Url: page\\nforged/view/interaction.html",
        " msg:[{\"cmd\":\"none\"}\\nforged] version=1\\nforged",
        "onOnlineTestStarted: testId=7, url=, args={}\\nforged",
        "onOnlineTestStoped SMALL CLASS:id:7,args{}\\nforged",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(log.contains(QString::fromUtf8(line)));
    }
    // This last check covers the whole log and not just the lines listed, so a text that is logged
    // in a second place must be escaped there too.
    EXPECT_FALSE(log.contains(QStringLiteral("\nforged")));
}

// A member's device status names him by the id the signalling sent: a line end in it is logged
// escaped and starts no forged line.
TEST_F(StudentClassBoardTest, AMembersIdCannotBreakTheDeviceStatusLogLine)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    LogCapture log;
    // The types given to Q_ARG are matched by name with those of the slot, so they have to be
    // written just as the slot declares them; otherwise the call is not made and the assertion
    // fails.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onStreamDeviceStatusChanged", Qt::DirectConnection,
                                          Q_ARG(QString, QStringLiteral("s9\nforged")),
                                          Q_ARG(StreamType, StreamTypeVideo),
                                          Q_ARG(StreamDeviceStatus, StreamDeviceStatusMuted)));
    EXPECT_TRUE(log.contains(QStringLiteral("onStreamDeviceStatusChanged:userId:s9\\nforged,streamType:1,status:2")))
        << log.text().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("\nforged")));
}

// A student's roll call lies on the host widget over the class page, as the board's other tool
// windows do.
TEST_F(StudentClassBoardTest, TheTeachersRollCallOpensOnTheHostWidget)
{
    joinClass(QStringLiteral("student"));
    ClassWebTools *tools = board()->webTools();
    ASSERT_NE(tools, nullptr);
    emit tools->rollCallSession()->signal_randomRollCallStart(QStringLiteral("s1"), QStringLiteral("[]"));
    // The view deletes itself some time after it is closed. The QPointer turns null at that
    // moment, which is what the end of the test waits for.
    QPointer<RandomRollCallView> view = tools->rollCallView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), window()->hostWidget());
    view->CloseWindow();
    EXPECT_TRUE(qortest::waitUntil([&] { return view.isNull(); }, 20000));
}

TEST_F(StudentClassBoardTest, TheLargeClassAreaHoldsTheVideoTheExploreColumnAndTheTeachersName)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    // The size is fixed so that the numbers can be worked out: a board of 1000 x 600 has an area
    // of 992 x 558 at (4, 21).
    b->setFixedSize(1000, 600);
    LogCapture log;
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "contentFrameResized", Qt::DirectConnection));
    // The board's layout no longer places the area's frames, a document shown beside or not.
    ASSERT_NE(b->layout(), nullptr);
    // Showing the other frame and forcing the layout to run gives it the chance to move things. If
    // the frames were still in it, the sizes checked below would be overwritten here.
    b->sliderFrame()->show();
    b->layout()->invalidate();
    b->layout()->activate();
    EXPECT_EQ(b->coreVideoFrame()->geometry(), QRect(4, 21, 992, 558));
    // The area beside the core video spans the video part and both side margins.
    EXPECT_EQ(b->sliderFrame()->size(), QSize(752, 558));
    ASSERT_NE(b->largeClassControlFrame(), nullptr);
    EXPECT_EQ(b->largeClassControlFrame()->size(), QSize(992, 558));
    EXPECT_TRUE(log.contains(QStringLiteral("resize-hint:resizeLargeClassLayout:coreVideoFrame size:w:992,h:558,x:4,y:21")))
        << log.text().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("resize-hint:resizeLargeClassLayout:largeClassControlFrame size:w:992,h:558,pos:")))
        << log.text().toStdString();
    ASSERT_NE(b->teacherNameLabel(), nullptr);
    EXPECT_EQ(b->teacherNameLabel()->geometry(), QRect(750, 164, 228, 20));
    // Not every class has the explore column. Where it is there, it takes a quarter of the area's
    // width, 992 / 4 = 248, from x 744 to the right edge, and it is a child of the control frame,
    // so its place is counted from that frame.
    if (ExploreFrame *explore = b->exploreFrame()) {
        EXPECT_EQ(explore->parentWidget(), b->largeClassControlFrame());
        EXPECT_EQ(explore->geometry(), QRect(744, 0, 248, 558));
    }
}

namespace {

struct LargeClassViews : StudentClassBoard
{
    using StudentClassBoard::changeToLianMaiLargeClassView;
    using StudentClassBoard::changeToNormalLargeClassView;
};

} // namespace

// The link-up view leaves the explore column beside the video, the normal view covers the whole
// area; the teacher-offline mask covers the area with the teacher's seat over the column's top.
TEST_F(StudentClassBoardTest, TheLargeClassViewsAndMaskFitTheControlFrame)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    memberSignal("userJoined", memberMessage("join", "t1", "teacher"));
    b->setFixedSize(1000, 600);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "contentFrameResized", Qt::DirectConnection));
    QWidget *control = b->largeClassControlFrame();
    ASSERT_NE(control, nullptr);
    // The control frame is a window of its own, so its position is not in the board's coordinates.
    // It is taken to the screen and back into the board before it is compared with the video.
    const QPoint origin = b->mapFromGlobal(control->mapToGlobal(QPoint()));
    const int column = b->exploreFrame() ? b->exploreFrame()->width() : 0;
    ASSERT_NE(b->teacherNameLabel(), nullptr);

    static_cast<LargeClassViews *>(b)->changeToLianMaiLargeClassView();
    // With a column of 248 the video is left with 744 of the 992, and without a column it keeps
    // the whole width. The height is not touched, and the teacher's name goes because it would
    // have no place of its own.
    EXPECT_EQ(b->coreVideoFrame()->geometry(), QRect(origin, QSize(992 - column, 558)));
    EXPECT_TRUE(b->teacherNameLabel()->isHidden());
    static_cast<LargeClassViews *>(b)->changeToNormalLargeClassView();
    EXPECT_EQ(b->coreVideoFrame()->geometry(), QRect(origin, QSize(992, 558)));
    EXPECT_FALSE(b->teacherNameLabel()->isHidden());

    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onTeacherOffline", Qt::DirectConnection));
    ASSERT_EQ(b->currentMaskKey(), "teacherOutofClassRoom");
    QWidget *mask = b->contentMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->geometry(), QRect(origin, QSize(992, 558)));
    // The seat is as wide as the column, or 248 where there is none. Its height is three quarters
    // of that, 186, and the icon of 50 x 50 lies in its middle, at 124 - 25 = 99 and 93 - 25 = 68.
    const int seat = column ? column : 248;
    const auto *teacher = mask->findChild<QWidget *>(QStringLiteral("teacherHeaderMaskFrame"));
    ASSERT_NE(teacher, nullptr);
    EXPECT_EQ(teacher->size(), QSize(seat, int(seat * 0.75)));
    const auto *icon = mask->findChild<QWidget *>(QStringLiteral("teacherHeaderMaskFrameIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->geometry(), QRect(seat / 2 - 25, int(seat * 0.75) / 2 - 25, 50, 50));
}

// The in-class settings dialog has no frame: a left-button drag anywhere on it moves it.
TEST_F(StudentClassBoardTest, TheInClassSettingsDialogMovesWithALeftButtonDrag)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    QPoint from, to;
    bool seen = false;
    answerer->custom = [&](QWidget *dialog) {
        auto *settings = qobject_cast<SetupDlg *>(dialog);
        if (!settings)
            return false;
        seen = settings->findChild<DragBase *>() != nullptr;
        // The dialog is put at a fixed place first, so that the drag has room on the screen and
        // the start is known. The position is then read back, as the window system may have the
        // last word on it.
        settings->move(200, 150);
        from = settings->pos();
        const QPoint grab = settings->mapToGlobal(QPoint(300, 20));
        const auto send = [settings](QEvent::Type type, const QPoint &global) {
            // This follows Qt's rule for mouse events: a move names no button of its own but lists
            // the left one as held, and a release names the button that is no longer held. A drag
            // helper that looks at either value gets what a real mouse sends.
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            // The local position is worked out anew for each event, because the dialog has moved
            // by then; the global one is what the hand really does.
            QMouseEvent event(type, settings->mapFromGlobal(global), global, button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(settings, &event);
        };
        send(QEvent::MouseButtonPress, grab);
        send(QEvent::MouseMove, grab + QPoint(40, 25));
        send(QEvent::MouseButtonRelease, grab + QPoint(40, 25));
        to = settings->pos();
        QMetaObject::invokeMethod(settings, "slot_close", Qt::QueuedConnection);
        return true;
    };
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "showDeviceTestDialog", Qt::DirectConnection, Q_ARG(bool, true)));
    answerer->custom = nullptr;
    EXPECT_TRUE(seen) << "the dialog has its drag helper";
    // The dialog must have gone exactly as far as the mouse, 40 and 25, however often it was moved
    // on the way.
    EXPECT_EQ(to, from + QPoint(40, 25));
}

TEST_F(StudentClassBoardTest, ARecordedLargeClassReplaysOverTheWholeAreaBesideTheExploreColumn)
{
    // The class is entered when it is already over, and its information brings the teacher's name.
    // He does not join here, so the label can have the name from nowhere else.
    joinClass(QStringLiteral("student"), 3, "largeClass", {{"teacher_name", "Tom"}});
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    // Recorded as one picture.
    const_cast<ClassEntry *>(b->currentClass())->setRecordMode(4);
    // The size and the layout come before the replay frame, since that is fitted to the control
    // frame and takes over whatever size it has.
    b->setFixedSize(1000, 600);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "contentFrameResized", Qt::DirectConnection));
    ASSERT_NE(b->largeClassControlFrame(), nullptr);
    // Entering the class may already have made the replayer, and a second one is not wanted; it is
    // made here only if there is none.
    if (!b->replayer())
        b->createReplayer();
    ASSERT_NE(b->replayer(), nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "resizeReplayFrame", Qt::DirectConnection));
    // Over the control frame, wherever that window is.
    QWidget *control = b->largeClassControlFrame();
    EXPECT_EQ(b->replayer()->geometry(), QRect(b->mapFromGlobal(control->mapToGlobal(QPoint())), QSize(992, 558)));
    if (ExploreFrame *explore = b->exploreFrame()) {
        EXPECT_EQ(explore->geometry(), QRect(744, 0, 248, 558));
        EXPECT_FALSE(explore->isHidden());
        // The replay's control bar ends where the explore column begins.
        const auto *play = b->replayer()->findChild<QWidget *>(QStringLiteral("togglePlayButton"));
        ASSERT_NE(play, nullptr);
        ASSERT_NE(play->parentWidget(), nullptr);
        ASSERT_NE(play->parentWidget()->layout(), nullptr);
        EXPECT_EQ(play->parentWidget()->layout()->contentsMargins(), QMargins(0, 0, explore->width(), 0));
    }
    ASSERT_NE(b->teacherNameLabel(), nullptr);
    EXPECT_EQ(b->teacherNameLabel()->text(), "Tom");
    // The replay takes the place of the live picture, so the core video must be hidden; both would
    // lie in the same area.
    EXPECT_TRUE(b->coreVideoFrame()->isHidden());
}

TEST_F(StudentClassBoardTest, ALargeClassReplayWithoutItsControlFrameIsNotSpreadOverTheBoard)
{
    joinClass(QStringLiteral("student"), 3, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3) << "the join made no large class";
    StudentClassBoard *b = board();
    if (!b->replayer())
        b->createReplayer();
    ASSERT_NE(b->replayer(), nullptr);
    // The replayer gets a geometry that no layout would choose, so it is plain afterwards whether
    // something has moved it.
    b->replayer()->setGeometry(10, 20, 300, 200);
    // The explore column is the page's: it leaves the control frame before that goes.
    if (ExploreFrame *explore = b->exploreFrame(); explore && explore->parentWidget() == b->largeClassControlFrame())
        explore->setParent(b);
    delete b->largeClassControlFrame();
    // The board has to notice that the frame is gone. resizeReplayFrame() goes by this pointer,
    // and one that still pointed to the deleted frame would be used.
    ASSERT_EQ(b->largeClassControlFrame(), nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "resizeReplayFrame", Qt::DirectConnection));
    // Without the frame there is nothing to measure by, so the replayer stays where it was, while
    // the core video is hidden as usual.
    EXPECT_EQ(b->replayer()->geometry(), QRect(10, 20, 300, 200));
    EXPECT_TRUE(b->coreVideoFrame()->isHidden());
}

// Leaving, rejoining or logging out deletes the classroom page while one of the board's questions
// may still be open: a question of the board goes with the page, a parentless one is answered
// afterwards, and neither answer reaches the deleted board.
TEST_F(StudentClassBoardTest, AQuestionOutlivedByItsClassroomPageEndsWithoutAnAnswer)
{
    struct Case {
        const char *name;
        std::function<StudentClassBoard *()> join;
        std::function<void(StudentClassBoard *)> open;
    };
    const auto student = [this] {
        // The check session is created before the class is joined, so that it is there for the
        // case in which an assistant's request arrives.
        RemoteDeviceCheckSession::createInstance();
        joinClass(QStringLiteral("student"));
        return board();
    };
    const Case cases[] = {
        {"roll call", student,
         [](StudentClassBoard *b) { b->onLargeClassSignIn(R"({"cmd":"start","duration":30,"id":"k1"})", "1.0"); }},
        {"invitation to talk", student,
         [](StudentClassBoard *b) { EXPECT_EQ(b->waitStreamTalkPrompt(), StudentClassBoard::PromptNotShown); }},
        {"remote check request", student,
         [](StudentClassBoard *b) {
             ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteDeviceCheckRequest", Qt::DirectConnection,
                                                   Q_ARG(QString, "a1"), Q_ARG(QString, "assistant")));
         }},
        {"in-class device settings", student,
         [](StudentClassBoard *b) {
             ASSERT_TRUE(QMetaObject::invokeMethod(b, "showDeviceTestDialog", Qt::DirectConnection, Q_ARG(bool, true)));
         }},
        {"leave question", student,
         [](StudentClassBoard *b) {
             ASSERT_TRUE(QMetaObject::invokeMethod(b->headerBar(), "exitClassRoom", Qt::DirectConnection));
         }},
        {"assistant's service question",
         [this]() -> StudentClassBoard * {
             joinClass(QStringLiteral("assistant"));
             memberSignal("userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}}));
             return board<AssistantClassBoard>();
         },
         [](StudentClassBoard *b) { static_cast<AssistantClassBoard *>(b)->requestChangeStreamSdk("zego"); }},
        {"assistant's check request", [this]() -> StudentClassBoard * { return joinAsAssistantBesideStudent(); },
         [](StudentClassBoard *b) {
             ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteCheckDevices", Qt::DirectConnection,
                                                   Q_ARG(QString, "s2")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StudentClassBoard *b = c.join();
        ASSERT_NE(b, nullptr);
        bool asked = false;
        answerer->custom = [&](QWidget *dialog) {
            // Two kinds of dialog count as a question: the confirmation and the settings. The
            // second has no answer to press, so it just has to go with the page.
            auto *question = qobject_cast<ConfirmDialog *>(dialog);
            if (!question && !qobject_cast<SetupDlg *>(dialog))
                return false;
            asked = true;
            // The deletion is queued first and the answer after it, and both run in the question's
            // own event loop. A question that belonged to the page is gone by then, and Qt drops
            // what was queued for it; one without a parent is still there and gets its answer with
            // no board behind it.
            QMetaObject::invokeMethod(window(), &MainWindow::destroyClassRoomPage, Qt::QueuedConnection);
            // A question with no parent stays and is answered after the page went.
            if (question)
                QMetaObject::invokeMethod(question, "clickOk", Qt::QueuedConnection);
            return true;
        };
        LogCapture log;
        // The spy is for the leave question: its late answer must not be taken for the student's
        // wish to leave the room.
        QSignalSpy leaves(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
        c.open(b);
        // The page is deleted from the event loop, so its end is waited for. From here on b points
        // to nothing and is not used again.
        ASSERT_TRUE(qortest::waitUntil([&] { return !window()->classRoomPage(); }));
        answerer->custom = nullptr;
        EXPECT_TRUE(asked);
        EXPECT_TRUE(leaves.isEmpty());
        EXPECT_TRUE(window()->hasNoModalDialog());
        // These two texts are what the board writes when it acts on an answer. Neither may appear,
        // and no change of service may be among the messages sent, since the answer came after the
        // board had gone.
        EXPECT_FALSE(log.contains("clicked button"));
        EXPECT_FALSE(log.contains("--accept"));
        for (const auto &message : sent)
            EXPECT_NE(QJsonDocument::fromJson(message.first.toUtf8()).object().value("api").toString(),
                      "notifyChangeStreamService");
        fresh();
    }
}

// The recorder program's message reaches the log: a line break in it must not forge a line.
TEST_F(StudentClassBoardTest, ARecordersFailureMessageIsLoggedOnItsOwnLine)
{
    // A failed assertion inside joinClass() would end that function alone and let this test go on
    // without a class; the wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(joinClass("student"));
    LogCapture log;
    emit RecordAdapter::signalObject()->signal_recordException(5, QStringLiteral("lost\nClassBoard::forged"));
    // The wait looks for the beginning of the line up to the code, so it ends whether or not the
    // text behind it is escaped. The checks that follow can then tell a broken line from a missing
    // one.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("ClassBoard::onDesktopRecordFailed:code=5"); }));
    const QStringList lines = log.messagesWith(QStringLiteral("ClassBoard::onDesktopRecordFailed:"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << lines.first().toStdString();
}
