// The reward controller's checks, repeat guard, limit and award rewriting against a recording
// business service.
#include "tests/ContextFixture.h"

#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "modules/reward/ClassReward.h"
#include "utils/viewutility/WindowHost.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// One sendClassReward() call as the service received it, without the token.
struct RewardCall
{
    QString room;
    QList<QString> targets;
    int count;
    bool all;
};

// Records calls and never answers by itself; a test emits the service's signals when it wants an
// answer to arrive.
class RecordingService : public contexttest::ScriptedService
{
public:
    QList<RewardCall> rewards;
    QStringList countTargets;
    bool sendClassReward(const QString &roomId, const QString &, const QList<QString> &targetIds, int count,
                         bool rewardAll) override
    {
        rewards.append({roomId, targetIds, count, rewardAll});
        // ClassReward stops an empty list earlier, so a RewardNetError returned in these tests
        // comes from the checks of callBusiness().
        return !targetIds.isEmpty();
    }
    bool getClassReward(const QString &, const QString &, const QString &targetId) override
    {
        countTargets << targetId;
        return true;
    }
};

class ClassRewardTest : public contexttest::ContextFixture
{
protected:
    // Owned by the context once enter() has run; kept here to inspect the calls and to emit the
    // signals.
    RecordingService *business = nullptr;
    // In milliseconds; it moves only when a test adds to it, so the edge of the two seconds can be
    // hit exactly.
    qint64 clock = 100000;

    // Puts a signed-in teacher into a class with two known students and a connected room. The
    // controller is built last, since its constructor connects to the service it finds at that
    // moment.
    std::unique_ptr<ClassReward> enter(int mode, int status = 2)
    {
        start();
        auto recording = std::make_unique<RecordingService>();
        // Taken before the move below, which leaves the unique pointer empty.
        business = recording.get();
        // The fixture's settings are carried over, because the sign-in and the class entry run
        // after the swap.
        business->userConfig = service->userConfig;
        business->classConfig = service->classConfig;
        business->classRawReply = service->classRawReply;
        context()->replaceBusinessService(std::move(recording));
        signIn("teacher", "t1");
        // The category is the same for every mode under test: the controller goes by the mode it
        // is handed, not by the class entry.
        enterClass({{"id", "c7"}, {"category", "1vsN"}, {"status", status}});
        context()->getCurrentClass()->setStatus(status);
        for (const char *id : {"s1", "s2"}) {
            UserManager::instance()->addOrUpdateUser(id, id, "student", QString(), QString());
            // Without a user state rewardUser() would answer RewardUnknownUser.
            UserManager::instance()->getOrCreateUserState(id);
        }
        // Outside the room sendReward() would stop before any of the checks.
        context()->getRunTimeState()->setInRoom(true);
        auto reward = std::make_unique<ClassReward>(mode);
        reward->setClock([this] { return clock; });
        return reward;
    }
};

TEST_F(ClassRewardTest, ModesWithoutRewardsAndEmptyListsAreNotSupported)
{
    // 3 and 1000 are class modes without rewards, and 0 is none of the listed modes.
    for (int mode : {3, 1000, 0}) {
        auto reward = enter(mode);
        QSignalSpy failed(reward.get(), &ClassReward::onSendRewardFailed);
        EXPECT_EQ(reward->sendReward({"s1"}, 1, false), ClassReward::RewardNotSupported) << mode;
        EXPECT_EQ(failed.count(), 1);
        EXPECT_TRUE(business->rewards.isEmpty());
        fresh();
    }
    auto reward = enter(2);
    // Mode 2 has rewards, so here the code can only come from the empty list.
    EXPECT_EQ(reward->sendReward({}, 1, true), ClassReward::RewardNotSupported);
}

TEST_F(ClassRewardTest, TheSameStudentTwiceWithinTwoSecondsIsTooFrequent)
{
    auto reward = enter(4);
    QSignalSpy failed(reward.get(), &ClassReward::onSendRewardFailed);
    EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardOk);
    clock += 1999;
    EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardTooFrequent);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().first().value<ClassReward::ClassRewardErrorCode>(), ClassReward::RewardTooFrequent);
    // 2000 ms after the first reward. The refused try at 1999 ms did not restart the interval, so
    // this one passes.
    clock += 1;
    EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardOk);
    // The refused try never reached the service.
    EXPECT_EQ(business->rewards.size(), 2);

    // Only the last single target is remembered; a reward-all forgets it.
    EXPECT_EQ(reward->rewardUser("s2", 1), ClassReward::RewardOk);
    // The clock stands still, yet s1 passes, because s2 has taken its place as the last target.
    EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardOk);
    EXPECT_EQ(reward->sendReward({"s1", "s2"}, 2, true), ClassReward::RewardOk);
    EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardOk);
    // The calls are s1, s1, s2, s1, all, s1, so the reward for all is at index 4.
    ASSERT_EQ(business->rewards.size(), 6);
    EXPECT_TRUE(business->rewards.at(4).all);
    EXPECT_EQ(business->rewards.at(4).room, context()->getCurrentClass()->getClassUniqueId());
}

TEST_F(ClassRewardTest, TheOneToOneLimitFollowsTheClassCount)
{
    auto reward = enter(1);
    QSignalSpy changed(reward.get(), &ClassReward::onRewardCountChanged);
    // Reaching 1000 closes mode 1 for rewards; the same value again must not emit a second change.
    emit business->signal_getClassReward(1000);
    emit business->signal_getClassReward(1000);
    EXPECT_EQ(changed.count(), 1) << "an unchanged count is not announced";
    EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardMaxReached);
    // The limit is checked against the latest count, so a lower one opens rewards again.
    emit business->signal_getClassReward(999);
    EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardOk);
    fresh();

    auto many = enter(2);
    // Five times the one-to-one limit, which mode 2 does not have.
    emit business->signal_getClassReward(5000);
    EXPECT_EQ(many->rewardUser("s1", 1), ClassReward::RewardOk);
}

TEST_F(ClassRewardTest, RefusalsBeforeAndAfterTheBusinessCall)
{
    auto reward = enter(2);
    QSignalSpy failed(reward.get(), &ClassReward::onSendRewardFailed);
    EXPECT_EQ(reward->rewardUser("nobody", 1), ClassReward::RewardUnknownUser);
    // The user is known, so a count of 0 gets as far as callBusiness() and is refused there,
    // before the service.
    EXPECT_EQ(reward->rewardUser("s1", 0), ClassReward::RewardNetError);
    EXPECT_TRUE(business->rewards.isEmpty());
    clock += 5000;
    emit business->signal_sendClassRewardFailed();
    // The count of 0 emitted the first failure and the service's signal the second; the unknown
    // user emitted none.
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(1).first().value<ClassReward::ClassRewardErrorCode>(), ClassReward::RewardNetError);

    // The disconnected tip is the modal tip of its key, not a toast.
    struct ToastHost : WindowHost
    {
        // Initialised before the constructor body installs this host, so it holds the earlier one,
        // which the destructor puts back.
        WindowHost *previous = &windowHost();
        int toasts = 0;
        ToastHost() { setWindowHost(this); }
        ~ToastHost() override { setWindowHost(previous); }
        int showToast(EToastTipType, const QString &, int) override { return ++toasts; }
    } host;
    qortest::LogCapture log;
    context()->getRunTimeState()->setInRoom(false);
    // Drops the two failures from above, so that the zero below speaks for the disconnected
    // refusal alone.
    failed.clear();
    EXPECT_EQ(reward->rewardUser("s2", 1), ClassReward::RewardChannelDisconnected);
    EXPECT_TRUE(log.contains("reward-but-channel-disconnect"));
    EXPECT_TRUE(log.contains("popTipDialogWithKey waitforreward"));
    EXPECT_EQ(host.toasts, 0);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(business->rewards.isEmpty());
}

// The repeat guard is armed before the business call, whatever that call gives.
TEST_F(ClassRewardTest, ARewardTheServiceRefusesStillArmsTheRepeatGuard)
{
    // Zero and a negative count are both refused by callBusiness(), after check() has noted target
    // and time.
    for (int count : {0, -2}) {
        SCOPED_TRACE(count);
        auto reward = enter(2);
        EXPECT_EQ(reward->rewardUser("s1", count), ClassReward::RewardNetError);
        EXPECT_TRUE(business->rewards.isEmpty());
        clock += 1999;
        // No award was recorded, but 1999 ms after the refused one the student still has to wait;
        // one millisecond later the reward passes.
        EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardTooFrequent);
        clock += 1;
        EXPECT_EQ(reward->rewardUser("s1", 1), ClassReward::RewardOk);
        fresh();
    }
}

TEST_F(ClassRewardTest, TheAwardCarriesOneAnimationIdInEveryElement)
{
    auto reward = enter(2);
    QString data = R"({"data":[{"targetid":"s1"},{"targetid":"s2"},{"targetid":"s3"}],"total":4})";
    QString animation;
    ASSERT_TRUE(reward->getAnimation(animation, data));
    // The pick is random, so any of the three ids is accepted here and the loop below checks that
    // all elements share it.
    EXPECT_TRUE(animation == "0" || animation == "1" || animation == "2") << animation.toStdString();
    const QJsonArray elements = QJsonDocument::fromJson(data.toUtf8()).object().value("data").toArray();
    ASSERT_EQ(elements.size(), 3);
    for (const QJsonValue &element : elements)
        EXPECT_EQ(element.toObject().value("animation_id").toString(), animation);

    // One text is not JSON, the other is an object without "data"; both must return before id or
    // text is touched.
    for (QString bad : {QString("not json"), QString(R"({"total":1})")}) {
        QString id = "x";
        const QString before = bad;
        EXPECT_FALSE(reward->getAnimation(id, bad));
        EXPECT_EQ(bad, before);
    }

    QSignalSpy fired(reward.get(), &ClassReward::onRewardFired);
    // The count of 3 is handed on as the signal gave it, though data holds a single element.
    emit business->signal_sendClassRewardSuccessed({"s1"}, 3, false, R"({"data":[{"targetid":"s1"}]})");
    emit business->signal_sendClassRewardSuccessed({"s2"}, 1, false, "garbage");
    ASSERT_EQ(fired.count(), 2);
    EXPECT_EQ(fired.at(0).at(1).toInt(), 3);
    EXPECT_FALSE(fired.at(0).at(2).toString().isEmpty());
    EXPECT_TRUE(fired.at(1).at(2).toString().isEmpty()) << "an unusable award fires with no animation";
}

// The award push names no sender: the teacher's client knows its own awards by the counts it gave,
// each taken once.
TEST_F(ClassRewardTest, OnlyTheCountsOfItsOwnAwardsAreTakenAsGiven)
{
    auto reward = enter(2);
    // The pairs come from data, not from the signal's count of 1: s1 with 4, and 2002 with 2.
    emit business->signal_sendClassRewardSuccessed(
        {"s1", "s2"}, 1, true, R"({"data":[{"targetid":"s1","rcnt":4},{"targetid":2002,"rcnt":"2"}]})");
    emit business->signal_sendClassRewardSuccessed({"s3"}, 1, false, "garbage");
    EXPECT_FALSE(reward->takeGiven("s1", 77)) << "a count it did not give";
    // The unusable award left no pair behind, not even one with a count of 0.
    EXPECT_FALSE(reward->takeGiven("s3", 0));
    EXPECT_TRUE(reward->takeGiven("s1", 4));
    EXPECT_FALSE(reward->takeGiven("s1", 4)) << "each given count is taken once";
    // The numeric id and the text count were stored in one form, as the string "2002" and the
    // number 2.
    EXPECT_TRUE(reward->takeGiven("2002", 2));
}

TEST_F(ClassRewardTest, CountsAreAskedOnlyInAStartedClass)
{
    // Status 1 is one below the status from which counts are asked.
    auto before = enter(2, 1);
    EXPECT_FALSE(before->getRewardFromServer());
    before->requestUserReward("s1");
    EXPECT_TRUE(business->countTargets.isEmpty());
    context()->getCurrentClass()->setStatus(2);
    EXPECT_TRUE(before->getRewardFromServer());
    before->requestUserReward("s1");
    // Only the two calls made at status 2 are recorded: the empty id for the whole class, then the
    // single student.
    EXPECT_EQ(business->countTargets, QStringList({"", "s1"}));
}

} // namespace
