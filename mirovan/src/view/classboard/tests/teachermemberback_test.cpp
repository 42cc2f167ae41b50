// A student back online in the member channel gets the authorisation the teacher last gave him,
// also when his state was reset since; a display change leaves the teacher's class as any board's.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherMemberBackTest : public TeacherBoardFixture
{
protected:
    // The "result" of each "authorize" state command sent to the user, in order.
    QList<int> authorizeResultsTo(const QString &userId) const
    {
        QList<int> results;
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            const QJsonObject states = json.value("states").toObject();
            if (json.value("api").toString() == QLatin1String("userState") && message.second == userId &&
                states.value("cmd").toString() == QLatin1String("authorize"))
                results.append(states.value("result").toInt(-1));
        }
        return results;
    }

    void comeBackOnline(const QString &userId)
    {
        board()->slotMemberOffline(userId, false);
        OnlineMemberItem member;
        member.userId = userId;
        board()->slotMemberEnterRoom(member);
    }
};

} // namespace

TEST(UserStateLastAuthorized, EverySetAuthorizedWritesItAndAResetKeepsIt)
{
    UserState state(QStringLiteral("x"), 0);
    EXPECT_FALSE(state.lastAuthorized());
    state.setAuthorized(true, true, true);
    EXPECT_TRUE(state.lastAuthorized());
    EXPECT_FALSE(state.isAuthorized());
    state.reset();
    EXPECT_FALSE(state.isRequestedAuthorized());
    EXPECT_TRUE(state.lastAuthorized());
    state.setAuthorized(false, true, false);
    EXPECT_FALSE(state.lastAuthorized());
}

TEST_F(TeacherMemberBackTest, AStudentBackOnlineGetsTheLastAuthorisationAgain)
{
    joinRunningClass({"s1"});
    UserState *state = UserManager::instance()->findUserState("s1");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->isJoined());

    // Asked and not yet acknowledged: the offer is made again, asking for the acknowledgement.
    state->setAuthorized(true, true, true);
    sent.clear();
    comeBackOnline("s1");
    EXPECT_TRUE(state->isOnline());
    EXPECT_EQ(authorizeResultsTo("s1"), QList<int>{1});

    // A reset of his state keeps what the teacher last gave him.
    UserManager::instance()->resetUserState("s1");
    state->setJoined(true);
    sent.clear();
    comeBackOnline("s1");
    EXPECT_EQ(authorizeResultsTo("s1"), QList<int>{1});

    // Withdrawn: he hears it withdrawn again.
    state->setAuthorized(false, true, true);
    sent.clear();
    comeBackOnline("s1");
    EXPECT_EQ(authorizeResultsTo("s1"), QList<int>{0});
}

TEST_F(TeacherMemberBackTest, ADisplayTooSmallLeavesTheTeachersClass)
{
    joinRunningClass({});
    QSignalSpy left(board(), &ClassBoard::signal_leave);
    emit NotificationCenter::instance()->signal_displayChanged(1000, 700);
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() >= 1; }, 20000));
    EXPECT_EQ(left[0][1].value<eLeaveFrom>(), LeaveFromDisplayTooSmall);
}
