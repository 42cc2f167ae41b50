// The small-class grouping: its order and decoration, the three sources that replace it, the
// flags kept current between them, and the "group" message in and out of the classroom session.
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/tests/SessionFixture.h"
#include "model/ModelHost.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "tests/LogCapture.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace sessiontest;

namespace {

// The group manager is one shared object for all tests, so it is emptied before and after each
// one; otherwise groups would carry over from test to test.
class SmallClassGroupTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        groups()->clear();
    }
    void TearDown() override
    {
        // A test's stage query captures a local set by reference, and that set is already gone
        // here. The query is therefore taken away before anything else touches the groups.
        groups()->setStageQuery(nullptr, {});
        groups()->clear();
        SessionFixture::TearDown();
    }
    static SmallClassGroupManager *groups() { return SmallClassGroupManager::instance(); }

    // Makes the user known and sets his online state. Both matter: the "group" message skips users
    // who are not known, and offline members do not count for the stage or microphone flags.
    static void member(const QString &id, bool online = true)
    {
        UserManager::instance()->addOrUpdateUser(id, id, QStringLiteral("student"), QString(), QString());
        UserManager::instance()->getOrCreateUserState(id)->setOnline(online);
    }
    void receive(const QString &message, const QString &sender)
    {
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    }
    // A page list with one member a group, the group ids as given.
    static QString pageList(const QStringList &ids)
    {
        // The id "9" gives a group "G9" with the single member "u9". Ids and totals are text here,
        // while the "group" message carries them as numbers.
        QJsonArray list;
        for (const QString &id : ids)
            list.append(QJsonObject{{"group_id", id}, {"group_name", "G" + id}, {"total_num", "1"},
                                    {"group_users", QJsonArray{QJsonObject{{"user_id", "u" + id}}}}});
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"groups", list}}).toJson());
    }
};

TEST_F(SmallClassGroupTest, GroupsFollowTheIdTextAndAreDecoratedByPosition)
{
    QSignalSpy updated(groups(), &SmallClassGroupManager::signal_updateGroup);
    groups()->parseGroupList(pageList({"9", "2", "10", "3", "4"}));
    // Ids are compared as text, so "10" comes before "2". Icon and colour go by the place in this
    // order and not by the id: "10" is first and gets icon 1, "9" is fifth and gets icon 5 but no
    // colour, as there are four.
    EXPECT_EQ(groups()->groupIds(), (QStringList{"10", "2", "3", "4", "9"}));
    EXPECT_EQ(groups()->group("10")->icon, "icon_ry_group_icon1");
    EXPECT_EQ(groups()->group("10")->color, "#FF847A");
    EXPECT_EQ(groups()->group("2")->color, "#FFDB76");
    EXPECT_EQ(groups()->group("3")->color, "#6DC7FF");
    EXPECT_EQ(groups()->group("4")->color, "#74DACF");
    EXPECT_EQ(groups()->group("9")->icon, "icon_ry_group_icon5");
    EXPECT_EQ(groups()->group("9")->color, QString());
    // A page member needs no known user.
    EXPECT_EQ(groups()->groupOfUser("u9"), groups()->group("9"));
    EXPECT_GE(updated.count(), 1);
    EXPECT_EQ(groups()->group(QString()), nullptr);
}

TEST_F(SmallClassGroupTest, TheGroupMessageSkipsUnknownUsersAndAnEmptyListChangesNothing)
{
    member("s1");
    QSignalSpy toast(groups(), &SmallClassGroupManager::signal_showGroupToast);
    // 9999 is not a known user and is left out, while s1 stays. The numeric group id 1 becomes the
    // text "1", and the name of the group is passed on to the user.
    groups()->parseGroupMessage(
        R"({"api":"group","first":"true","version":"1.0","data":[{"group_id":1,"group_name":"A","group_users":[9999,"s1"],"total_num":5}]})");
    ASSERT_TRUE(groups()->hasGroups());
    EXPECT_EQ(groups()->group("1")->members, QStringList{"s1"});
    EXPECT_EQ(groups()->group("1")->totalNum, 5);
    EXPECT_EQ(UserManager::instance()->getUserById("s1")->getGroupName(), "A");
    EXPECT_EQ(toast.count(), 1);
    // Each text goes through both parsers. None holds a usable group, so the grouping already
    // there must survive and no further toast may appear.
    for (const char *text : {R"({"api":"group","first":"true","data":[]})", R"({"api":"group"})", "[1,2]", "not json",
                             R"({"data":"text"})"}) {
        SCOPED_TRACE(text);
        groups()->parseGroupMessage(QString::fromUtf8(text));
        groups()->parseGroupList(QString::fromUtf8(text));
        EXPECT_EQ(groups()->groupIds(), QStringList{"1"});
    }
    EXPECT_EQ(toast.count(), 1);
    // "first" other than the text "true" brings no toast.
    groups()->parseGroupMessage(R"({"first":true,"data":[{"group_id":2,"group_users":["s1"]}]})");
    // A list with content replaces the whole grouping and is not merged into it: group "1" is
    // gone.
    EXPECT_EQ(groups()->groupIds(), QStringList{"2"});
    EXPECT_EQ(toast.count(), 1);
}

// Both sides of the link are cleared, the group's member list and the user's own group id, but the
// group itself stays.
TEST_F(SmallClassGroupTest, RemovingAUserKeepsTheEmptyGroup)
{
    member("s1");
    groups()->parseGroupMessage(R"({"data":[{"group_id":1,"group_name":"A","group_users":["s1"]}]})");
    groups()->removeUser("s1");
    EXPECT_TRUE(groups()->group("1")->members.isEmpty());
    EXPECT_EQ(UserManager::instance()->getUserById("s1")->getGroupId(), QString());
    EXPECT_EQ(groups()->groupOfUser("s1"), nullptr);
}

TEST_F(SmallClassGroupTest, TheGroupIsOnStageWithOneMemberUpAndDownOnlyWithAllDown)
{
    member("s1");
    member("s2");
    member("s3", false);
    QSet<QString> up;
    QObject board;
    groups()->parseGroupMessage(R"({"data":[{"group_id":1,"group_users":["s1","s2","s3"]}]})");
    QSignalSpy changed(groups(), &SmallClassGroupManager::signal_studentSeatUpStatusChanged);
    // Without a teacher's board there is no stage to follow.
    groups()->updateStudentSeatUp("s1");
    EXPECT_EQ(changed.count(), 0);
    // The query reads `up` by reference, so the changes to the set below count at the next update
    // without setting it again.
    groups()->setStageQuery(&board, [&up](const QString &id) { return up.contains(id); });
    up << "s1" << "s2";
    groups()->updateStudentSeatUp("s1");
    EXPECT_TRUE(groups()->group("1")->seatUp);
    up.remove("s1");
    groups()->updateStudentSeatUp("s1");
    EXPECT_TRUE(groups()->group("1")->seatUp); // s2 is still up
    up.remove("s2");
    groups()->updateStudentSeatUp("s2");
    EXPECT_FALSE(groups()->group("1")->seatUp); // s3 is offline and does not count
    // Three updates with a stage give three signals, including the one that left the flag as it
    // was. An id without a group signals too, which makes the fourth.
    EXPECT_EQ(changed.count(), 3);
    groups()->updateStudentSeatUp("nobody");
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(SmallClassGroupTest, RewardsRaiseTheGroupTotalAndEveryCallSignals)
{
    member("s1");
    groups()->parseGroupMessage(R"({"data":[{"group_id":1,"group_users":["s1"],"total_num":2}]})");
    QSignalSpy reward(groups(), &SmallClassGroupManager::signal_studentRewardChanged);
    // Only the first number is added to the group: 2 + 3 = 5, and the 40 leaves the total alone.
    // An unknown user changes no total but still raises the signal, hence two in all.
    groups()->addStudentReward("s1", 3, 40);
    EXPECT_EQ(groups()->group("1")->totalNum, 5);
    groups()->addStudentReward("nobody", 3, 40);
    EXPECT_EQ(groups()->group("1")->totalNum, 5);
    EXPECT_EQ(reward.count(), 2);
    QSignalSpy device(groups(), &SmallClassGroupManager::signal_studentDeviceStatusChanged);
    const bool closed = groups()->group("1")->micClosed;
    groups()->updateStudentDevice("s1", 1, 0); // video
    EXPECT_EQ(groups()->group("1")->micClosed, closed);
    EXPECT_EQ(device.count(), 1);
}

// A class control whose muted microphones the test sets.
class MutedMicrophones : public ModelHost
{
public:
    bool hasDeviceControl() const override { return true; }
    // Looks into `muted` at the moment of the call, so a test changes the devices by assigning a
    // new set.
    bool isAudioMuted(const QString &userId) const override { return muted.contains(userId); }
    QSet<QString> muted;
};

TEST_F(SmallClassGroupTest, TheMicrophonesCountAsClosedOnlyWhenEveryOnlineMemberAgrees)
{
    member("s1");
    member("s2");
    member("s3", false);
    MutedMicrophones devices;
    ModelHost *client = &modelHost();
    setModelHost(&devices);
    // Puts the former host back on every way out, a failed assertion included. It is declared
    // after `devices`, so it runs before that object is destroyed and the global host never points
    // to a dead one.
    struct Restore
    {
        ModelHost *host;
        ~Restore() { setModelHost(host); }
    } restore{client};

    // Filling takes the state of the member added last.
    devices.muted = {"s1"};
    // s1 comes last and is muted, so the group counts as closed although s2 is open. In the next
    // message s3 comes last but is offline, so the open s2 decides.
    groups()->parseGroupMessage(R"({"data":[{"group_id":1,"group_users":["s2","s1"]}]})");
    EXPECT_TRUE(groups()->group("1")->micClosed);
    devices.muted = {"s1", "s3"};
    groups()->parseGroupMessage(R"({"data":[{"group_id":1,"group_users":["s1","s2","s3"]}]})");
    EXPECT_FALSE(groups()->group("1")->micClosed) << "s3 is offline";

    struct Step
    {
        QSet<QString> muted;
        const char *user;
        bool closed;
    };
    // The rows build on each other: the flag changes only when all online members agree and
    // otherwise keeps its value. Row 1 is mixed and stays false, row 2 has both muted and turns
    // true, row 3 is mixed and stays true, row 4 has both open and turns false.
    const Step steps[] = {
        {{"s1", "s3"}, "s1", false}, // s2 still talks
        {{"s1", "s2"}, "s2", true},  // every online member muted; offline s3 does not count
        {{"s2"}, "s1", true},        // one member unmuting does not open the group
        {{}, "s2", false},           // every online member open again
    };
    QSignalSpy device(groups(), &SmallClassGroupManager::signal_studentDeviceStatusChanged);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.user);
        devices.muted = step.muted;
        groups()->updateStudentDevice(step.user, 2, 0);
        EXPECT_EQ(groups()->group("1")->micClosed, step.closed);
    }
    // One signal for each call, also for the rows where the flag did not change.
    EXPECT_EQ(device.count(), int(std::size(steps)));
}

TEST_F(SmallClassGroupTest, TheGroupMessageIsTakenOnlyFromTheTeacherOrAnAssistant)
{
    joinClass("student", "s1");
    member("s1");
    const QString message =
        QStringLiteral(R"({"api":"group","first":"false","version":"1.0","data":[{"group_id":1,"group_users":["s1"]}]})");
    LogCapture log;
    // The same text is sent twice and only the sender differs, so the sender alone decides whether
    // the grouping is taken.
    receive(message, "s2");
    EXPECT_TRUE(log.contains("not from the teacher, dropped: sender=s2, api=group"));
    EXPECT_FALSE(groups()->hasGroups());
    receive(message, "t1");
    EXPECT_EQ(groups()->groupIds(), QStringList{"1"});
}

TEST_F(SmallClassGroupTest, TheSavedGroupingGoesOutAsTheGroupMessage)
{
    joinClass("teacher", "t1");
    sent.clear();
    groups()->sendGroupInfo(true);
    EXPECT_TRUE(sent.isEmpty()) << "no grouping, nothing sent";
    // The page's text values go out as numbers: "12" becomes 12, "3" becomes 3 and the user "101"
    // becomes 101. The flag `first` goes the other way and is sent as the text "true", which is
    // what parseGroupMessage() looks for.
    groups()->parseGroupList(
        R"({"groups":[{"group_id":"12","group_name":"A","total_num":"3","group_users":[{"user_id":"101"},{"user_id":"102"}]}]})");
    groups()->sendGroupInfo(true);
    ASSERT_EQ(sentApis(), QStringList{"group"});
    const QJsonObject out = object(sent.at(0).message);
    EXPECT_EQ(out.value("first").toString(), "true");
    EXPECT_EQ(out.value("version").toString(), "1.0");
    const QJsonObject group = out.value("data").toArray().at(0).toObject();
    EXPECT_EQ(group.value("group_id").toInt(), 12);
    EXPECT_EQ(group.value("group_name").toString(), "A");
    EXPECT_EQ(group.value("total_num").toInt(), 3);
    EXPECT_EQ(group.value("group_users").toArray(), (QJsonArray{101, 102}));
}

TEST_F(SmallClassGroupTest, AnAwardPushCreditsTheGroupWithItsCurrentCount)
{
    joinClass("teacher", "t1");
    member("s1");
    groups()->parseGroupMessage(R"({"data":[{"group_id":1,"group_users":["s1"],"total_num":2}]})");
    // The three counts differ so that the sum shows which one is used: 2 + 4 gives 6, while "rcnt"
    // would give 11 and "allrcnt" 22.
    QMetaObject::invokeMethod(session, "onControlMessageReceived", Q_ARG(int, 2),
                              Q_ARG(QString, R"({"type":2,"data":[{"targetid":"s1","currentcnt":4,"rcnt":9,"allrcnt":20}]})"));
    EXPECT_EQ(groups()->group("1")->totalNum, 6);
}

} // namespace
