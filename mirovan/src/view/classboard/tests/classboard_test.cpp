// The class board inside a started client (offscreen, the "rtc" media engine in this process):
// its join of the signalling and media rooms, the streams it is told about, the class status it
// joins with and its leave.
#include "view/tests/MainWindowFixture.h"

#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"
#include "media/engine/MediaEngine.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/classboard/ClassBoard.h"
#include "view/common/ToastTipManager.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

QString userShownIn(WId window)
{
    const mediaengine::PatternInfo info =
        mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(window));
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

QString addStream(const QString &actorId, const QString &actorType, int playMode, int streamType = 3,
                  const QString &actorName = QString(), const QString &service = QStringLiteral("rtc"))
{
    const QJsonObject message{{"api", "addStream"},
                              {"roomId", "c1"},
                              {"actorId", actorId},
                              {"actorName", actorName.isEmpty() ? actorId : actorName},
                              {"actorType", actorType},
                              {"streamUrl", QStringLiteral("app1_c1_%1_1").arg(actorId)},
                              {"streamType", streamType},
                              {"playMode", playMode},
                              {"streamService", service}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString streamUrlOf(const QString &actorId)
{
    return QStringLiteral("app1_c1_%1_1").arg(actorId);
}

class ClassBoardTest : public MainWindowFixture
{
protected:
    ClassBoard *board() const
    {
        return window() && window()->classRoomPage() ? window()->classRoomPage()->classBoard() : nullptr;
    }

    // A joined class of that kind and status for a user of that type.
    void joinClass(const QString &userType, const char *category = "1vsN", int status = 2)
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", userType);
        join->joinReply.status = status;
        join->joinReply.category = QString::fromLatin1(category);
        QJsonObject entry = classJson(QStringLiteral("c1"), status);
        entry.insert("category", category);
        enterClass(entry);
        ASSERT_TRUE(joinAndWait());
        ASSERT_NE(board(), nullptr);
    }

    void send(const char *slot, const QString &text)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), slot, Qt::DirectConnection, Q_ARG(QString, text)));
    }

    // Lets every timer of 1 ms that is already due run: the board posts its next join steps so.
    void afterPostedSteps()
    {
        bool done = false;
        QTimer::singleShot(5, [&] { done = true; });
        ASSERT_TRUE(qortest::waitUntil([&] { return done; }));
    }
};

} // namespace

TEST_F(ClassBoardTest, JoinedBoardEntersTheMediaRoomAndPublishesTheCameraIntoItsOwnSeat)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    EXPECT_TRUE(b->isReady());
    EXPECT_TRUE(StreamSession::instance()->isInStreamRoom());
    PreviewVideoHolder *own = b->selfPreviewHolder();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->sourceType(), VideoSourceLocalCamera);
    EXPECT_EQ(own->actorId(), "u1");
    EXPECT_EQ(own->videoSource(), b->cameraCapture());
    const QString streamId = context()->getClassController()->getCameraStreamId();
    EXPECT_TRUE(b->cameraCapture()->isPublishingStream(streamId)) << streamId.toStdString();
    // The seat shows the local camera's own picture.
    const WId seat = own->previewFrame()->renderWindow()->winId();
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seat) == "u1"; }, 10000));
    // The whole welcome mask is gone once the join went on.
    EXPECT_TRUE(b->maskTitle().isEmpty());
}

TEST_F(ClassBoardTest, StreamMessagesMakeSeatsCoreVideoOrSoundOnlyPlayers)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    ActorsPreviewFrame *seats = b->actorsPreviewFrame();
    const int ownSeats = seats->previewCount();

    // The own stream and a stream of another media service make nothing.
    send("streamAdded", addStream("u1", "teacher", 2));
    send("streamAdded", addStream("s9", "student", 2, 3, QString(), QStringLiteral("zego")));
    EXPECT_TRUE(b->players().isEmpty());

    // A seat stream, announced twice, is one player in one seat.
    send("streamAdded", addStream("s1", "student", 2));
    send("streamAdded", addStream("s1", "student", 2));
    ASSERT_EQ(b->players().size(), 1);
    PreviewVideoHolder *seat = seats->getActorPreviewByType("s1", StreamTypeVideoAudio);
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->videoSource(), b->players().first()->player.data());
    EXPECT_EQ(seats->previewCount(), ownSeats + 1);

    // A core-video stream goes into the core video, a sound-only stream nowhere.
    send("streamAdded", addStream("s2", "student", 1));
    EXPECT_EQ(b->coreVideoHolder()->actorId(), "s2");
    EXPECT_TRUE(b->coreVideoHasSource());
    send("streamAdded", addStream("s3", "student", 3));
    EXPECT_EQ(seats->getActorPreviewById("s3"), nullptr);
    EXPECT_EQ(b->players().size(), 3);
    EXPECT_TRUE(qortest::waitUntil([&] { return b->findPlayerEntry(streamUrlOf("s3"))->player->isPlaying(); }));

    // A test copy gets a second player of the same stream.
    send("streamAdded", addStream("s1", "student", 3, 3, QStringLiteral("s1_test")));
    EXPECT_EQ(b->players().size(), 4);

    // Removing the core-video stream empties the core video; removing a seat stream frees its seat.
    send("streamRemoved", QStringLiteral(R"({"api":"removeStream","streamUrl":"%1"})").arg(streamUrlOf("s2")));
    EXPECT_FALSE(b->coreVideoHasSource());
    send("streamRemoved", QStringLiteral(R"({"api":"removeStream","streamUrl":"%1"})").arg(streamUrlOf("s1")));
    EXPECT_EQ(seats->getActorPreviewByType("s1", StreamTypeVideoAudio), nullptr);
    EXPECT_EQ(b->findPlayerEntry(streamUrlOf("s1")), b->players().last()); // the copy stays
    // An unknown stream and a message without one change nothing.
    const int left = b->players().size();
    send("streamRemoved", QStringLiteral(R"({"api":"removeStream","streamUrl":"nobody_1"})"));
    send("streamAdded", QStringLiteral("not json"));
    EXPECT_EQ(b->players().size(), left);
}

TEST_F(ClassBoardTest, AKnownUsersRoleAndNameComeFromTheUserListNotFromTheMessage)
{
    joinClass(QStringLiteral("teacher"));
    UserManager::instance()->addOrUpdateUser("s1", "Student One", "student", QString(), QString());
    send("streamAdded", addStream("s1", "teacher", 2, 3, QStringLiteral("Mallory")));
    ASSERT_EQ(board()->players().size(), 1);
    const User *user = board()->players().first()->user;
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getType(), "student");
    EXPECT_EQ(user->getName(), "Student One");
    // A user seen for the first time is named as the message says.
    send("streamAdded", addStream("s2", "student", 2, 3, QStringLiteral("Student Two")));
    EXPECT_EQ(board()->findPlayerEntry(streamUrlOf("s2"))->user->getName(), "Student Two");
}

TEST_F(ClassBoardTest, LargeClassStudentStreamReplacesTheFirstStudentsPlayerOnly)
{
    joinClass(QStringLiteral("teacher"), "largeClass");
    send("streamAdded", addStream("s1", "student", 2));
    send("streamAdded", addStream("t2", "teacher", 3));
    send("streamAdded", addStream("s2", "student", 2));
    QStringList urls;
    for (const PlayerEntry *entry : board()->players())
        urls << entry->streamUrl;
    EXPECT_EQ(urls, QStringList({streamUrlOf("t2"), streamUrlOf("s2")}));
}

TEST_F(ClassBoardTest, StatusAtTheJoinDecidesMaskAndMediaRoom)
{
    struct Case {
        int status;
        const char *mask; // visible mask key, or null when the mask is gone
        bool mediaRoom;
    } cases[] = {{1, nullptr, true}, {2, nullptr, true}, {3, "classOver", false}, {4, "classexpirehint", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        joinClass(QStringLiteral("student"), "1vsN", c.status);
        ClassBoard *b = board();
        EXPECT_TRUE(b->isReady());
        afterPostedSteps();
        if (c.mediaRoom) {
            EXPECT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
        } else {
            EXPECT_FALSE(StreamSession::instance()->isInStreamRoom());
            EXPECT_FALSE(b->isCaptureStarted());
        }
        EXPECT_EQ(b->maskTitle(), c.mask ? UISettings::instance()->getString(c.mask) : QString());
        stopClient();
        fresh();
    }
}

TEST_F(ClassBoardTest, ASignallingRoomOfAnotherClassLeavesTheBoardUnjoined)
{
    startClient();
    QJsonObject entry = classJson();
    entry.insert("category", "1vsN");
    enterClass(entry);
    window()->setupClassRoomPage();
    ClassBoard *b = board();
    QSignalSpy ready(b, &ClassBoard::signal_ready);
    b->joinClassRoom(QStringLiteral("another"));
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(b->currentClass(), nullptr);
    b->joinClassRoom(context()->getCurrentClass()->getClassUniqueId());
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(b->currentClass(), context()->getCurrentClass());
}

TEST_F(ClassBoardTest, ReadyWithoutAClassStaysUnready)
{
    startClient();
    QJsonObject entry = classJson();
    entry.insert("category", "1vsN");
    enterClass(entry);
    window()->setupClassRoomPage();
    context()->clearCurentClass();
    board()->ready();
    EXPECT_FALSE(board()->isReady());
}

TEST_F(ClassBoardTest, LeaveWithoutTheMediaRoomIsAtOnceAndASecondLeaveOnlyAnnouncesItself)
{
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
    QSignalSpy left(b, &ClassBoard::signal_leave);
    QSignalSpy about(NotificationCenter::instance(), &NotificationCenter::signal_aboutToleaveRoom);
    b->exitClassRoom(eLeaveFrom(3));
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0][1].value<eLeaveFrom>(), eLeaveFrom(3));
    EXPECT_EQ(b->leaveReason(), 3);
    EXPECT_EQ(context()->getJoinState(), 0);
    b->exitClassRoom(eLeaveFrom(0));
    EXPECT_EQ(about.count(), 2);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(ClassBoardTest, LeaveOfARunningClassWaitsUntilTheMediaRoomIsLeft)
{
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
    QSignalSpy left(b, &ClassBoard::signal_leave);
    b->exitClassRoom(LeaveFromNormal);
    EXPECT_FALSE(b->isEnabled());
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }, 10000));
    EXPECT_EQ(b->leaveReason(), 0);
    EXPECT_FALSE(StreamSession::instance()->isInStreamRoom());
}

TEST_F(ClassBoardTest, ASecondStreamContextReleasesTheRunningPublishersFirst)
{
    joinClass(QStringLiteral("teacher"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->cameraCapture() && !b->cameraCapture()->isStopped(); }, 10000));
    QPointer<CaptureAdapter> first = b->cameraCapture();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamContextInitialized", Qt::DirectConnection));
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isStopped());
    EXPECT_NE(b->cameraCapture(), nullptr);
}

TEST_F(ClassBoardTest, ClassEndLeavesTheMediaRoomRemovesEveryPlayerAndMasksTheContent)
{
    joinClass(QStringLiteral("student"));
    ClassBoard *b = board();
    ASSERT_TRUE(qortest::waitUntil([&] { return b->isCaptureStarted(); }, 10000));
    send("streamAdded", addStream("t1", "teacher", 2));
    send("streamAdded", addStream("s2", "student", 1));
    ASSERT_EQ(b->players().size(), 2);
    emit NotificationCenter::instance()->signal_classEnd(context()->getCurrentClass());
    EXPECT_TRUE(b->players().isEmpty());
    EXPECT_FALSE(b->coreVideoHasSource());
    EXPECT_EQ(b->actorsPreviewFrame()->previewCount(), 0);
    EXPECT_FALSE(b->isCaptureStarted());
    EXPECT_EQ(b->maskTitle(), "Class Over");
    EXPECT_TRUE(qortest::waitUntil([] { return !StreamSession::instance()->isInStreamRoom(); }));
}

TEST_F(ClassBoardTest, NetworkLossShowsOneOfflineTipUntilTheNetworkIsBack)
{
    joinClass(QStringLiteral("student"));
    ToastTipManager *toasts = ToastTipManager::instance();
    emit NotificationCenter::instance()->signal_networkStateChanged(false);
    emit NotificationCenter::instance()->signal_networkStateChanged(false);
    EXPECT_TRUE(toasts->isToastShown("networkOffline"));
    EXPECT_FALSE(context()->getRuntimeValue("networkOfflineTime").isEmpty());
    emit NotificationCenter::instance()->signal_networkStateChanged(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toasts->isToastShown("networkOffline"));
    EXPECT_TRUE(context()->getRuntimeValue("networkOfflineTime").isEmpty());
}

TEST_F(ClassBoardTest, WhiteboardDisconnectTipStaysUntilTheReconnect)
{
    joinClass(QStringLiteral("student"));
    ToastTipManager *toasts = ToastTipManager::instance();
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onVirovovuDisconnect", Qt::DirectConnection));
    EXPECT_TRUE(toasts->isToastShown("virovovuDisconnect"));
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "onVirovovuReconnect", Qt::DirectConnection));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toasts->isToastShown("virovovuDisconnect"));
    EXPECT_TRUE(toasts->isToastShown("virovovuReconnect"));
}

TEST_F(ClassBoardTest, RefreshLeavesWithTenAndAResumeRefreshes)
{
    joinClass(QStringLiteral("student"));
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
    QSignalSpy left(board(), &ClassBoard::signal_leave);
    emit NotificationCenter::instance()->signal_systemResumed();
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }, 10000));
    EXPECT_EQ(left[0][1].value<eLeaveFrom>(), LeaveFromRefresh);
}

TEST_F(ClassBoardTest, DisplayChangesLeaveByTheirSize)
{
    struct Case {
        int width, height;
        eLeaveFrom reason;
    } cases[] = {{1279, 1080, LeaveFromDisplayTooSmall}, {1920, 639, LeaveFromDisplayTooSmall},
                 {1920, 1080, LeaveFromDisplayChanged}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        joinClass(QStringLiteral("student"));
        QSignalSpy left(board(), &ClassBoard::signal_leave);
        emit NotificationCenter::instance()->signal_displayChanged(c.width, c.height);
        ASSERT_TRUE(qortest::waitUntil([&] { return left.count() >= 1; }, 10000));
        EXPECT_EQ(left[0][1].value<eLeaveFrom>(), c.reason);
        stopClient();
        fresh();
    }
}

TEST_F(ClassBoardTest, AStreamFatalErrorShowsItsTipOncePerClass)
{
    joinClass(QStringLiteral("teacher"));
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isInStreamRoom(); }, 10000));
    emit StreamSession::instance()->signal_streamFatalError();
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("streamFatalError"));
    ToastTipManager::instance()->clearTips();
    emit StreamSession::instance()->signal_streamFatalError();
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown("streamFatalError"));
}

TEST_F(ClassBoardTest, RevokingCoursewareAuthorisationTakesItFromTheOneWhoHasIt)
{
    joinClass(QStringLiteral("teacher"));
    UserManager *users = UserManager::instance();
    users->addOrUpdateUser("s1", "One", "student", QString(), QString());
    users->addOrUpdateUser("s2", "Two", "student", QString(), QString());
    EXPECT_FALSE(board()->revokeCoursewareAuthorization());
    users->getOrCreateUserState("s2")->setCoursewareAuthorized(true);
    EXPECT_TRUE(board()->revokeCoursewareAuthorization());
    EXPECT_FALSE(users->getOrCreateUserState("s2")->isCoursewareAuthorized());
    EXPECT_FALSE(board()->revokeCoursewareAuthorization());
}

TEST_F(ClassBoardTest, AJoinBeforeTheMediaContextWaitsForItOnceHoweverOftenItIsAsked)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "student");
    QJsonObject entry = classJson();
    entry.insert("category", "1vsN");
    enterClass(entry);
    window()->setupClassRoomPage();
    StreamContextManager::instance()->uninitializeStreamContext();
    ASSERT_FALSE(StreamContext::isInitialized());
    ClassBoard *b = board();
    b->joinClassRoom(context()->getCurrentClass()->getClassUniqueId());
    afterPostedSteps();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "joinStreamRoom", Qt::DirectConnection));
    qortest::LogCapture log;
    StreamContextManager::instance()->initializeStreamContext(QStringLiteral("rtc"));
    ASSERT_TRUE(qortest::waitUntil([] { return StreamContext::isInitialized(); }, 10000));
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance() && StreamSession::instance()->isInStreamRoom(); },
                                   10000));
    EXPECT_EQ(log.messages().filter(QRegularExpression("^ClassBoard::joinStreamRoom$")).size(), 1) << log.text().toStdString();
}
