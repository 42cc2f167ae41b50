// The teacher's class-wide actions: mute all, authorise all, reward all.
#include "controller/classroomexecutivecenter/ClassRoomExecutiveCenter.h"

#include "controller/classcontroller/TeacherClassController.h"
#include "view/classreward/RewardPopViewRight.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The center is a process-wide singleton, so the same object serves each test here, while the
// class context is built anew. The teacher pointer stays null until teach() has run;
// OnlyATeacherActs never fills it.
class ClassWide : public contexttest::ContextFixture
{
protected:
    ClassRoomExecutiveCenter *center = ClassRoomExecutiveCenter::instance();
    TeacherClassController *teacher = nullptr;
    QWidget toastAnchor;

    void SetUp() override
    {
        ContextFixture::SetUp();
        ToastTipManager::instance()->attach(&toastAnchor, 0, 0);
        ToastTipManager::instance()->setReady();
    }

    // The toast manager lets go of toastAnchor before the context goes; the anchor is a member and
    // dies only after TearDown().
    void TearDown() override
    {
        ToastTipManager::instance()->reset();
        ContextFixture::TearDown();
    }

    // A toast of kind 0 (closing by itself) with the key was made.
    static bool toastMade(const LogCapture &log, const QString &key)
    {
        // Two separate searches: the first proves that a toast was made, the second looks for kind
        // and key together, for example ",0,RewardsNotSupportedBeforeClass".
        return log.contains(QStringLiteral("ToastTipManager::makeToast,index:")) &&
               log.contains(QStringLiteral(",0,") + key);
    }

    // A teacher's client in a class whose server status is given (1: in class).
    void teach(int serverStatus = 1, const QByteArray &appIni = R"({"appId":"app1"})")
    {
        start(appIni);
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        // The class names t1 as its teacher, the same id as the user signed in above;
        // OnlyATeacherActs enters the same class as s1.
        enterClass({{"id", "c1"}, {"category", "smallClass"}, {"teacher_id", "t1"}, {"status", serverStatus}});
        teacher = qobject_cast<TeacherClassController *>(context()->getClassController());
        // ASSERT macros need a function returning void, so the controller is handed out through
        // the member.
        ASSERT_NE(teacher, nullptr);
    }

    // Ids start at s0 on each call, so joinStudents(5) after joinStudents(3) names s0 to s2 again
    // and adds s3 and s4.
    void joinStudents(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("s%1").arg(i);
            UserManager::instance()->addOrUpdateUser(id, id, "student", "", "");
            UserManager::instance()->getOrCreateUserState(id)->setJoined(true);
        }
    }
};

// A refusal needs three things together: the old screen share, sharing in progress and the
// computer sound mixed in. The first row has them all, and each of the other rows changes exactly
// one.
TEST_F(ClassWide, MuteAllIsRefusedWhileTheOldScreenShareSharesTheComputerSound)
{
    teach();
    struct Case
    {
        bool newScreenShare, sharing, mixSpeaker;
        bool refused;
    };
    const Case cases[] = {
        {false, true, true, true},
        {true, true, true, false},
        {false, false, true, false},
        {false, true, false, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(testing::Message() << item.newScreenShare << item.sharing << item.mixSpeaker);
        // Each case starts muted, so that the toggle asks for unmuting, the direction that can be
        // refused.
        teacher->setMuteAllAudio(true);
        context()->setNewScreenShare(item.newScreenShare);
        teacher->setScreenSharing(item.sharing);
        teacher->setMixSpeaker(item.mixSpeaker);
        QSignalSpy ended(center, &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd);
        LogCapture log;
        center->toggleMuteAll();
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(log.contains("ShareScreenCannotMuteTipsText"), item.refused);
        // The refused flag doubles as the expected mute state: a refusal leaves everybody muted
        // (true), an accepted toggle unmutes (false).
        EXPECT_EQ(teacher->isMuteAll(), item.refused);
    }
    // Muting is never refused.
    teacher->setMuteAllAudio(false);
    // These are the settings of the refused row again, now starting from the unmuted state.
    context()->setNewScreenShare(false);
    teacher->setScreenSharing(true);
    teacher->setMixSpeaker(true);
    center->toggleMuteAll();
    EXPECT_TRUE(teacher->isMuteAll());
}

// A student's calls do nothing, yet both end signals must arrive, since a button waiting for them
// would otherwise hang.
TEST_F(ClassWide, OnlyATeacherActs)
{
    start();
    signIn(QStringLiteral("student"), QStringLiteral("s1"));
    enterClass({{"id", "c1"}, {"category", "smallClass"}, {"teacher_id", "t1"}, {"status", 1}});
    QSignalSpy muteEnded(center, &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd);
    QSignalSpy authorizeEnded(center, &ClassRoomExecutiveCenter::signal_toggleAuthorizeAllEnd);
    LogCapture log;
    center->toggleMuteAll();
    center->toggleAuthorizeAll(true);
    EXPECT_EQ(muteEnded.count(), 1);
    EXPECT_EQ(authorizeEnded.count(), 1);
    EXPECT_FALSE(log.contains("TeacherClassController::"));
}

TEST_F(ClassWide, AuthorizeAllBeforeTheClassIsRefusedWithAToast)
{
    teach(0);
    QSignalSpy ended(center, &ClassRoomExecutiveCenter::signal_toggleAuthorizeAllEnd);
    LogCapture log;
    center->toggleAuthorizeAll(true);
    EXPECT_TRUE(toastMade(log, "AuthorizedNotSupportedBeforeClass"));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(teacher->isAllAuthorized());
}

// Nine students exceed the limit of 8 that holds when the configuration has no maxAuthNumber.
TEST_F(ClassWide, AuthorizingAllIsLimitedToTheMaximum)
{
    teach();
    joinStudents(9);
    QSignalSpy ended(center, &ClassRoomExecutiveCenter::signal_toggleAuthorizeAllEnd);
    {
        LogCapture log;
        center->toggleAuthorizeAll(true);
        // No text is loaded for the key yet, so the dialog shows "error:" followed by the maximum.
        EXPECT_TRUE(log.contains("popTipDialog:error:8"));
    }
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(teacher->isAllAuthorized());
    // The refusal comes before any request is made: s0, the first student, is still untouched.
    EXPECT_FALSE(UserManager::instance()->getOrCreateUserState("s0")->isRequestedAuthorized());

    // The UI text names the maximum when the table has it.
    QTemporaryDir strings;
    ASSERT_TRUE(qortest::writeFile(strings.filePath("en.json"), R"({"authMaxNumberTip":"At most %1 students"})"));
    UISettings::instance()->loadStrings(strings.filePath("en.json"), "en");
    UISettings::instance()->setLanguage("en");
    {
        LogCapture log;
        // The same refusal again, now with %1 in the loaded text replaced by 8.
        center->toggleAuthorizeAll(true);
        EXPECT_TRUE(log.contains("popTipDialog:At most 8 students"));
    }
    // The spy lives across both calls, hence two.
    EXPECT_EQ(ended.count(), 2);
}

TEST_F(ClassWide, AuthorizeAllWithinTheMaximumAndRevokeAlways)
{
    // Three students with a maximum of 3 show that the limit itself is still allowed.
    teach(1, R"({"appId":"app1","maxAuthNumber":"3"})");
    joinStudents(3);
    center->toggleAuthorizeAll(true);
    EXPECT_TRUE(teacher->isAllAuthorized());
    EXPECT_TRUE(UserManager::instance()->getOrCreateUserState("s2")->isRequestedAuthorized());

    // Five students are now over the maximum of 3, which must not stop the teacher from revoking.
    joinStudents(5);
    LogCapture log;
    center->toggleAuthorizeAll(false);
    EXPECT_FALSE(log.contains("popTipDialog:"));
    EXPECT_FALSE(teacher->isAllAuthorized());
}

TEST_F(ClassWide, RewardAllBeforeTheClassIsRefusedWithAToast)
{
    teach(0);
    MainWindow window;
    QToolButton button(&window);
    LogCapture log;
    center->showRewardAll(&button, 4);
    EXPECT_TRUE(toastMade(log, "RewardsNotSupportedBeforeClass"));
    // No pop-up exists after a refusal, so the class state is checked before one is created.
    EXPECT_EQ(window.findChild<RewardPopViewRight *>(), nullptr);
}

TEST_F(ClassWide, RewardAllOpensOnePopupNextToTheButton)
{
    teach();
    MainWindow window;
    window.setGeometry(100, 100, 800, 600);
    QToolButton button(&window);
    button.setGeometry(40, 30, 31, 21);
    window.show();

    // Position 9 lies outside 0 to 7 and so means centred below: the left edge moves by half the
    // difference in width, the top by the button's height of 21.
    center->showRewardAll(&button, 9);
    auto *popup = window.findChild<RewardPopViewRight *>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    const QPoint anchor = button.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup->pos(), QPoint(anchor.x() + (31 - popup->width()) / 2, anchor.y() + 21));

    center->showRewardAll(&button, 4);
    // The second call moves the existing pop-up to the right of the button, vertically centred,
    // instead of creating another.
    EXPECT_EQ(window.findChildren<RewardPopViewRight *>().size(), 1);
    EXPECT_EQ(popup->pos(), QPoint(anchor.x() + 31, anchor.y() + (21 - popup->height()) / 2));
}

// Pure geometry, so it needs no fixture. Position 0 gives x = 100 - 100 = 0 and y = 200 - 14 =
// 186; position 3 gives x = 100 + 31 = 131 and y = 200 + 21 = 221. The values -1, 8 and 9 fall
// back to the place of position 2.
TEST(RewardPopupPlacement, RoundTheAnchor)
{
    const QPoint p(100, 200);
    const QSize a(31, 21);
    const QSize popup(100, 50);
    struct Case
    {
        int position;
        QPoint expected;
    };
    // Halves round toward zero: (21 - 50) / 2 is -14 and (31 - 100) / 2 is -34.
    const Case cases[] = {
        {0, {0, 186}},  {1, {0, 221}},    {2, {66, 221}},  {3, {131, 221}}, {4, {131, 186}},
        {5, {131, 150}}, {6, {66, 150}}, {7, {0, 150}},    {8, {66, 221}},  {-1, {66, 221}},
        {9, {66, 221}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.position);
        EXPECT_EQ(ClassRoomExecutiveCenter::rewardPopupPosition(p, a, popup, item.position), item.expected);
    }
}

} // namespace
