// The class board's answers to the teacher's mutes, class rewards and the snapshot request.
#include "view/tests/MainWindowFixture.h"

#include "mirovan/ReportBeacons.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/RunTimeState.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/classboard/ClassBoard.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/common/ToastTipManager.h"
#include "view/memberlist/StudentRankWebView.h"
#include "view/gather/GatherManager.h"
#include "view/snapshootview/TakeSnapshootView.h"
#include "view/snapshootview/SnappopupMenu.h"
#include "view/qrcodeupload/QRCodeDisplayDialog.h"
#include "view/webtools/ClassWebTools.h"
#include "view/ClassRoomPage.h"
#include "view/chatviews/ChatInputFrame.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/exploreframe/ImFrame.h"

#include <QPushButton>

#include <QJsonArray>
#include <QSignalSpy>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

// Joins a class through the main window and checks how the board answers events about people:
// mutes, rewards, snapshots, scans, hand-overs and gathering. Most tests get the board from
// joinedBoard, then emit a signal of the session or the notification centre, or call a controller,
// and look at toasts, logs, beacons or the board's tools. Many effects come after the emitting
// call has returned, so those tests wait for them. The toasts and the user states live in
// singletons shared by the whole process, so tests that loop clear the toasts or restart the
// client between rounds.
class PeopleTest : public MainWindowFixture
{
protected:
    // The status goes into both the join reply and the class entry so that the two agree; 2 is a
    // running class, 1 one that hasn't started. A failed join returns null, because a gtest ASSERT
    // can't be used in a function that returns a value, so callers must check the result first.
    ClassBoard *joinedBoard(const char *userType, int status = 2,
                            const QByteArray &appIni = R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})")
    {
        startClient(appIni, userType);
        join->joinReply.status = status;
        enterClass(classJson("c1", status));
        if (!joinAndWait())
            return nullptr;
        return window()->classRoomPage()->classBoard();
    }

    DeviceController *devices() const { return context()->getClassController()->getDeviceController(); }

    // Emits the session's signal directly, so no server is needed. The counts are each user's
    // total, while award is what this one reward adds.
    static void rewards(const QHash<QString, int> &counts, const QList<QString> &ids, int award, const QString &kind)
    {
        emit DefaultImSession::instance()->signal_classRewardCountChanged(counts, ids, award, kind);
    }
};

} // namespace

TEST_F(PeopleTest, AStudentIsToldWhoseCommandTurnedTheMicrophoneOffOrOn)
{
    ASSERT_NE(joinedBoard("student"), nullptr);
    // The toast follows whether the microphone is on now, which needs a chosen and enabled one.
    devices()->setCurrentMicrophoneId("mic1");
    devices()->enableMicrophone(true);
    struct Step {
        bool muted;
        bool forAll;
        const char *toast;
    } steps[] = {{true, false, "micclosebyteacher"},
                 {false, false, "micopenbyteacher"},
                 {true, true, "allusermicclose"},
                 {false, true, "allusermicopen"}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.toast);
        // Without this, a toast left from an earlier step could satisfy the check.
        ToastTipManager::instance()->clearTips();
        devices()->muteAudio(s.muted, "u1", true, s.forAll);
        EXPECT_TRUE(ToastTipManager::instance()->isToastShown(s.toast));
    }
}

TEST_F(PeopleTest, BeforeTheClassStartsAMuteShowsNothing)
{
    ASSERT_NE(joinedBoard("student", 1), nullptr);
    qortest::LogCapture log;
    devices()->muteAudio(true, "u1", true, false);
    // Proves that the mute reached the board; otherwise the missing toasts below would say
    // nothing.
    ASSERT_TRUE(log.contains("ClassBoard::onAudioMuted:"));
    for (const char *key : {"micclosebyteacher", "allusermicclose"})
        EXPECT_FALSE(ToastTipManager::instance()->isToastShown(key)) << key;
}

TEST_F(PeopleTest, AStudentPlaysTheAnimationOfTheRewardsKindAndEmptyOrNegativeRewardsAreIgnored)
{
    ClassBoard *board = joinedBoard("student");
    ASSERT_NE(board, nullptr);
    // The first call has no counts and the second a negative award; neither may get as far as
    // making the players.
    rewards({}, {"u1"}, 2, "2");
    rewards({{"u1", 3}}, {"u1"}, -1, "2");
    ASSERT_NE(board->rewardPlayers(), nullptr);
    // The holder exists from the start, but its players are made with the first valid reward.
    EXPECT_FALSE(board->rewardPlayers()->isMade());
    rewards({{"u1", 3}}, {"u1"}, 2, "2");
    ASSERT_TRUE(board->rewardPlayers()->isMade());
    EXPECT_TRUE(board->rewardPlayers()->playerFor("2")->isPlayEnabled());
    EXPECT_FALSE(board->rewardPlayers()->playerFor("7")->isPlayEnabled());
    // The reward goes to u2 and the local student is u1, yet the animation still plays: it isn't
    // tied to one's own reward.
    rewards({{"u2", 1}}, {"u2"}, 1, "7");
    EXPECT_TRUE(board->rewardPlayers()->playerFor("7")->isPlayEnabled());
}

// Only a student among the rewarded users reports the reward he received.
TEST_F(PeopleTest, ARewardedStudentReportsTheRewardHeReceived)
{
    struct Case
    {
        const char *userType;
        QList<QString> rewarded;
        bool reported;
    };
    // In the first case the counts name only s2, so the report must come from finding u1 in the
    // list of rewarded ids.
    const Case cases[] = {
        {"student", {"s2", "u1"}, true},
        {"student", {"s2"}, false},
        {"assistant", {"u1"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.userType << " " << c.rewarded.join(QLatin1Char(',')).toStdString());
        ASSERT_NE(joinedBoard(c.userType), nullptr);
        ReportBeacons beacons;
        rewards({{c.rewarded.first(), 1}}, c.rewarded, 3, "2");
        const QList<qortest::Beacon> reports = beacons.with(QStringLiteral("subopt"), QStringLiteral("reward_receive"));
        ASSERT_EQ(reports.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(reports.first().value("code"), "49");
            EXPECT_EQ(reports.first().value("student_id"), "u1");
            // This is the award of 3, not the total of 1 from the counts.
            EXPECT_EQ(reports.first().value("diamonds_num"), "3");
        }
        stopClient();
        fresh();
    }
}

TEST_F(PeopleTest, ATeacherSyncsTheStarCountsOfOthersExceptInLargeClasses)
{
    ASSERT_NE(joinedBoard("teacher"), nullptr);
    // Both counts arrive in one signal: s1 takes his 5, but the teacher's own 9 must not be
    // stored.
    rewards({{"s1", 5}, {"u1", 9}}, {"s1"}, 1, "0");
    ASSERT_NE(UserManager::instance()->findUserState("s1"), nullptr);
    EXPECT_EQ(UserManager::instance()->findUserState("s1")->getStarCount(), 5);
    const UserState *own = UserManager::instance()->findUserState("u1");
    // The teacher may have no state at all, which is as good as one that didn't take the 9.
    EXPECT_TRUE(!own || own->getStarCount() != 9);

    context()->setClassMode("largeClass");
    rewards({{"s1", 8}}, {"s1"}, 1, "0");
    // The count stays at 5 from the first reward instead of going to 8.
    EXPECT_EQ(UserManager::instance()->findUserState("s1")->getStarCount(), 5);
}

TEST_F(PeopleTest, ASnapshotRequestMakesOneToolAndHandsItTheProvider)
{
    ClassBoard *board = joinedBoard("student");
    ASSERT_NE(board, nullptr);
    emit NotificationCenter::instance()->signal_takeSnapshot("im");
    ASSERT_TRUE(qortest::waitUntil([&] { return board->snapshotTool() != nullptr; }));
    TakeSnapshootView *tool = board->snapshotTool();
    EXPECT_EQ(tool->provider(), "im");
    emit NotificationCenter::instance()->signal_takeSnapshot("dablo");
    ASSERT_TRUE(qortest::waitUntil([&] { return tool->provider() == "dablo"; }));
    // The second request changed the provider on the existing tool, so the pointer is still the
    // same.
    EXPECT_EQ(board->snapshotTool(), tool);
}

TEST_F(PeopleTest, AScanRequestReachesTheBoardAndItsDialogLeavesTheHostWhileARemoteShareIsShown)
{
    ClassBoard *board = joinedBoard("student");
    ASSERT_NE(board, nullptr);
    context()->getRunTimeState()->setInRoom(true);
    qortest::LogCapture log;
    emit NotificationCenter::instance()->signal_scanuploadshot("im");
    ASSERT_TRUE(qortest::waitUntil([&] { return board->webTools()->qrCodeDialog() != nullptr; }));
    EXPECT_TRUE(log.contains("ClassBoard::slot_scanUpload:"));
    EXPECT_EQ(board->webTools()->qrCodeDialog()->parentWidget(), window()->hostWidget());

    // A QPointer turns null if the first dialog is deleted, so a new dialog can't be taken for the
    // old one even at the same address.
    QPointer<QRCodeDisplayDialog> first = board->webTools()->qrCodeDialog();
    board->setRemoteScreenShareShown(true);
    emit NotificationCenter::instance()->signal_scanuploadshot("dablo");
    ASSERT_TRUE(qortest::waitUntil([&] {
        QRCodeDisplayDialog *dialog = board->webTools()->qrCodeDialog();
        return dialog && dialog != first;
    }));
    // While the share is shown the dialog is a window of its own, without a parent.
    EXPECT_EQ(board->webTools()->qrCodeDialog()->parentWidget(), nullptr);
    // With no parent to delete it, the dialog has to be deleted here.
    delete board->webTools()->qrCodeDialog();
    board->setRemoteScreenShareShown(false);
}

TEST_F(PeopleTest, TheBoardsCoursewareSessionHearsTheTeachersHandOver)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "student");
    enterClass(classJson("c1", 2));
    ASSERT_TRUE(joinAndWait());
    ClassBoard *board = window()->classRoomPage()->classBoard();
    ASSERT_NE(board->authorizeSession(), nullptr);
    ASSERT_NE(board->jsPenetrateSession(), nullptr);
    // No signalling server here: the session takes the messages as if it had joined.
    DefaultImSession::instance()->startSession();
    // The context hands out a const entry. The teacher id must match the actorId and the sender in
    // the message below, so that the hand-over comes from the class's teacher.
    const_cast<ClassEntry *>(context()->getCurrentClass())->setTeacherId("t1");
    const auto handOver = [](const char *student) {
        const QJsonObject message {{"api", "authorizeCoursware"}, {"actorId", "t1"}, {"version", "1.0"},
                                   {"command", QJsonObject {{"cmd", "change"}, {"studentidlist", QJsonArray {student}}}}};
        // Calling the slot by name lets the test reach it through the meta-object, and the direct
        // connection runs it before invokeMethod returns.
        QMetaObject::invokeMethod(DefaultImSession::instance(), "onMessageReceived", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromUtf8(QJsonDocument(message).toJson())),
                                  Q_ARG(QString, QStringLiteral("t1")));
    };
    handOver("u1");
    UserState *own = UserManager::instance()->getCurrentUserState();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return own->isCoursewareAuthorized(); }));
}

TEST_F(PeopleTest, JoiningARunningClassFillsTheRankingWithEveryKnownUser)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "student");
    enterClass(classJson("c1", 2));
    // This user is known from the join reply alone, so it must be filled in before joining.
    join->joinReply.students = {QVariantMap {{"id", "s7"}, {"name", "Seven"}}};
    // The spy has to exist before the join, or signals sent during it would be missed.
    QSignalSpy ranks(NotificationCenter::instance(), &NotificationCenter::signal_studentRankUpdatedUser);
    ASSERT_TRUE(joinAndWait());
    ASSERT_TRUE(qortest::waitUntil([&] { return !ranks.isEmpty(); }, 20000));
    // A user can be signalled more than once; insert replaces the entry, so the last signal
    // counts.
    QMap<QString, QVariantList> byUser;
    for (const QList<QVariant> &rank : ranks)
        byUser.insert(rank.at(0).toString(), rank);
    ASSERT_TRUE(byUser.contains("s7"));
    EXPECT_EQ(byUser["s7"].at(2).toString(), "Seven");
    EXPECT_TRUE(StudentRankDatas::instance()->isStarted());
}

TEST_F(PeopleTest, EveryBoardHasAGatherManagerThatOnlyTeachersAndStudentsStart)
{
    for (const char *type : {"teacher", "student", "assistant"}) {
        SCOPED_TRACE(type);
        ClassBoard *board = joinedBoard(type);
        ASSERT_NE(board, nullptr);
        ASSERT_NE(board->gatherManager(), nullptr);
        // The assistant's board has a manager too, but one that was never initialised.
        EXPECT_EQ(board->gatherManager()->isInitialised(), QLatin1String(type) != QLatin1String("assistant"));
        // The QPointer turns null when stopClient takes the board, and its manager, down.
        QPointer<GatherManager> manager = board->gatherManager();
        stopClient();
        EXPECT_TRUE(manager.isNull()) << "the manager goes with its board";
        fresh();
    }
}

TEST_F(PeopleTest, TheTeachersGatherButtonOpensGatherModeOnlyInTheRoom)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "teacher");
    // The reply and the class entry must name the same category, as with the status in
    // joinedBoard.
    join->joinReply.category = QStringLiteral("1vsN");
    QJsonObject entry = classJson("c1", 2);
    entry.insert("category", "1vsN");
    enterClass(entry);
    ASSERT_TRUE(joinAndWait());
    ClassBoard *board = window()->classRoomPage()->classBoard();
    ASSERT_NE(board->gatherManager(), nullptr);
    // Out of the room, the click ends in a toast and gather mode stays closed; the same click
    // after setInRoom(true) opens it.
    context()->getRunTimeState()->setInRoom(false);
    emit NotificationCenter::instance()->signal_massClicked();
    ASSERT_TRUE(qortest::waitUntil([] { return ToastTipManager::instance()->isToastShown("netdisconnectcannotgather"); }));
    EXPECT_FALSE(board->gatherManager()->isOpen());
    context()->getRunTimeState()->setInRoom(true);
    emit NotificationCenter::instance()->signal_massClicked();
    EXPECT_TRUE(qortest::waitUntil([&] { return board->gatherManager()->isOpen(); }, 20000));
}

// A closed popup deletes itself later, from the event loop's deferred deletions.
bool deleted(const QPointer<SnappopupMenu> &menu)
{
    // Qt holds deferred deletions back until control returns to the event loop that they belong
    // to, which a test's waiting may never do. Sending them explicitly, with a null receiver for
    // all objects, lets the pointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return menu.isNull();
}

TEST_F(PeopleTest, TheOneToOneChatsSnapshotMenuOpensClosesAndHandsTheSnapshotToTheBoard)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "student");
    QJsonObject json = classJson("c1", 2);
    json.insert("category", "1vs1");
    enterClass(json);
    context()->setClassMode(QStringLiteral("1vs1"));
    ASSERT_EQ(context()->getClassMode(), 1);
    ASSERT_TRUE(joinAndWait());
    ClassRoomPage *page = window()->classRoomPage();
    ASSERT_NE(page->exploreFrame(), nullptr);
    ChatInputFrame *input = page->exploreFrame()->imFrame()->inputFrame();
    ASSERT_NE(input, nullptr);
    // The frame must be shown for the button to have a real place on screen, from which the menu's
    // place is worked out.
    page->exploreFrame()->show();
    auto *button = input->findChild<QPushButton *>(QStringLiteral("snapShotButton"));
    ASSERT_NE(button, nullptr);

    button->click();
    QPointer<SnappopupMenu> menu = input->snapPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->parentWidget(), window());
    // For a button whose top is at screen row 600, a height of 84 puts the menu on rows 511 to
    // 594. QRect's bottom is the last row inside, hence the one added below.
    EXPECT_EQ(menu->size(), QSize(138, 84));
    // Above the button, 5 pixels higher.
    EXPECT_EQ(menu->geometry().bottom() + 1, button->mapToGlobal(QPoint(0, 0)).y() - 5);
    button->click(); // a second click closes it
    EXPECT_FALSE(menu->isVisible());
    // The menu is hidden at once but deleted later. Waiting for that makes sure that the next
    // click starts without the old menu.
    ASSERT_TRUE(qortest::waitUntil([&] { return deleted(menu); }));

    button->click();
    menu = input->snapPopupMenu();
    ASSERT_NE(menu, nullptr);
    auto *normal = menu->findChild<QPushButton *>(QStringLiteral("normalSnapButton"));
    ASSERT_NE(normal, nullptr);
    // Choosing an entry does two things: it sends the board a snapshot request with the provider
    // im, and it closes the menu, which is then deleted like before.
    normal->click();
    ClassBoard *board = page->classBoard();
    ASSERT_TRUE(qortest::waitUntil([&] { return board->snapshotTool() != nullptr; }));
    EXPECT_EQ(board->snapshotTool()->provider(), "im");
    ASSERT_TRUE(qortest::waitUntil([&] { return deleted(menu); }));
}
