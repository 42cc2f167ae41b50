// The online member communicator: member ranges delivered whole and after the slot returns,
// requests held while logged out and asked again after a login, state changes by role, mute
// relays and their reports.
#include "view/chatviews/tests/ChatTestSupport.h"

#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "model/UserManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>

namespace {

using qortest::waitUntil;

QString memberText(const QString &uid, const QJsonValue &device = 0, const QJsonValue &canTalk = 0)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"uid", uid},
                                                       {"username", "N" + uid},
                                                       {"avatar", "http://a/x.png"},
                                                       {"device", device},
                                                       {"talkNum", "3"},
                                                       {"canTalk", canTalk},
                                                       {"handup", 1}})
                                 .toJson(QJsonDocument::Compact));
}

QString reply(int from, int to, const QStringList &members, const QString &unspeak = QStringLiteral("[]"))
{
    QJsonArray data;
    for (const QString &m : members)
        data.append(m);
    data.append(QStringLiteral("not json"));
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"onlinestudents", "7"},
                                                       {"from", from},
                                                       {"to", to},
                                                       {"data", data},
                                                       {"unspeakList", unspeak}})
                                 .toJson(QJsonDocument::Compact));
}

class CommunicatorTest : public chattest::ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        join(QStringLiteral("teacher"), QStringLiteral("t1"));
    }
    OnlineListCommunicator list;
};

TEST_F(CommunicatorTest, RangesAreDeliveredWholeAfterTheSlotReturns)
{
    list.setLoginState(true);
    QSignalSpy lists(&list, &OnlineListCommunicator::signal_recvOnlineMembersList);
    list.slot_onRecvOnlineMemberData(reply(0, 3, {memberText("a", "2", true), memberText("b", 2, 1)}));
    // A delivery would be queued before this tick, which is queued after the slot returned.
    bool ticked = false;
    QTimer::singleShot(0, &list, [&] { ticked = true; });
    ASSERT_TRUE(waitUntil([&] { return ticked; }));
    EXPECT_EQ(lists.count(), 0); // two of three: held
    list.slot_onRecvOnlineMemberData(reply(2, 3, {memberText("c")}, QStringLiteral("[\"b\"]")));
    EXPECT_EQ(lists.count(), 0); // not inside the slot
    ASSERT_TRUE(waitUntil([&] { return lists.count() == 1; }));
    const auto members = lists.at(0).at(0).value<QVector<OnlineMemberItem>>();
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members.at(0).userId, QStringLiteral("a"));
    EXPECT_EQ(members.at(0).device, 2);
    EXPECT_FALSE(members.at(0).canTalk); // a JSON true is not 1
    EXPECT_EQ(members.at(1).device, 2);
    EXPECT_TRUE(members.at(1).canTalk);
    EXPECT_EQ(members.at(2).talkNum, 3);
    EXPECT_TRUE(members.at(2).handup);
    EXPECT_EQ(lists.at(0).at(1).toString(), QStringLiteral("[\"b\"]"));
    EXPECT_TRUE(UserManager::instance()->getOnlineMemberData().contains(QStringLiteral("\"from\":2")));

    // An empty range delivers what is pending, here nothing.
    list.slot_onRecvOnlineMemberData(reply(5, 5, {}));
    ASSERT_TRUE(waitUntil([&] { return lists.count() == 2; }));
    EXPECT_TRUE(lists.at(1).at(0).value<QVector<OnlineMemberItem>>().isEmpty());

    // Logged out: kept by the user manager, not delivered.
    list.setLoginState(false);
    list.slot_onRecvOnlineMemberData(reply(0, 1, {memberText("z")}));
    EXPECT_TRUE(UserManager::instance()->getOnlineMemberData().contains(QStringLiteral("\\\"uid\\\":\\\"z\\\"")));
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"logout\",\"role\":\"student\",\"userid\":\"m\"}"));
    QSignalSpy marker(&list, &OnlineListCommunicator::signal_StudentOffline);
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"offline\",\"role\":\"student\",\"userid\":\"m\"}"));
    ASSERT_EQ(marker.count(), 1);
    EXPECT_EQ(lists.count(), 2);
}

TEST_F(CommunicatorTest, EachDeliveryTakesAllThatIsPendingWhenItRuns)
{
    list.setLoginState(true);
    QSignalSpy lists(&list, &OnlineListCommunicator::signal_recvOnlineMembersList);
    // Two complete ranges in one pass: the first delivery carries both, the second nothing.
    list.slot_onRecvOnlineMemberData(reply(0, 1, {memberText("a")}, QStringLiteral("[\"a\"]")));
    list.slot_onRecvOnlineMemberData(reply(1, 2, {memberText("b")}, QStringLiteral("[\"b\"]")));
    ASSERT_TRUE(waitUntil([&] { return lists.count() == 2; }));
    const auto first = lists.at(0).at(0).value<QVector<OnlineMemberItem>>();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.at(0).userId, QStringLiteral("a"));
    EXPECT_EQ(first.at(1).userId, QStringLiteral("b"));
    EXPECT_EQ(lists.at(0).at(1).toString(), QStringLiteral("[\"a\"]"));
    EXPECT_TRUE(lists.at(1).at(0).value<QVector<OnlineMemberItem>>().isEmpty());
    EXPECT_EQ(lists.at(1).at(1).toString(), QStringLiteral("[\"b\"]"));
}

TEST_F(CommunicatorTest, AReplyWithoutItsRangeExpectsAWholePage)
{
    list.setLoginState(true);
    QSignalSpy lists(&list, &OnlineListCommunicator::signal_recvOnlineMembersList);
    auto unranged = [](int first, int count) {
        QJsonArray data;
        for (int i = first; i < first + count; ++i)
            data.append(memberText(QString::number(i)));
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact));
    };
    const auto passed = [&] {
        bool ticked = false;
        QTimer::singleShot(0, &list, [&] { ticked = true; });
        return waitUntil([&] { return ticked; });
    };
    list.slot_onRecvOnlineMemberData(unranged(0, 49));
    list.slot_onRecvOnlineMemberData(QStringLiteral("not json"));
    ASSERT_TRUE(passed());
    EXPECT_EQ(lists.count(), 0); // 49 of the default 50, and a reply that reads as empty
    list.slot_onRecvOnlineMemberData(unranged(49, 1));
    ASSERT_TRUE(waitUntil([&] { return lists.count() == 1; }));
    const auto members = lists.at(0).at(0).value<QVector<OnlineMemberItem>>();
    ASSERT_EQ(members.size(), 50);
    for (int i = 0; i < members.size(); ++i)
        EXPECT_EQ(members.at(i).userId, QString::number(i));
    EXPECT_TRUE(lists.at(0).at(1).toString().isEmpty());
}

TEST_F(CommunicatorTest, StateChangesFollowTheRole)
{
    QSignalSpy entered(&list, &OnlineListCommunicator::signal_StudentEnterRoom);
    QSignalSpy left(&list, &OnlineListCommunicator::signal_StudentOffline);
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"login\",\"role\":\"assistant\",\"userid\":\"a1\"}"));
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"logout\",\"role\":\"teacher\",\"userid\":\"t1\"}"));
    EXPECT_FALSE(context()->isTeacherOnline());
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"login\",\"role\":\"teacher\",\"userid\":\"t1\"}"));
    EXPECT_TRUE(context()->isTeacherOnline());
    list.slot_onRecvMemberStateChange(
        QStringLiteral("{\"online\":\"login\",\"role\":\"student\",\"userid\":\"s1\",\"username\":\"Ann\",\"device\":\"4\"}"));
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"logout\",\"role\":\"student\",\"userid\":\"s1\"}"));
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"offline\",\"role\":\"student\",\"userid\":\"s2\"}"));
    list.slot_onRecvMemberStateChange(QStringLiteral("not json"));
    ASSERT_EQ(entered.count(), 1);
    const OnlineMemberItem item = entered.at(0).at(0).value<OnlineMemberItem>();
    EXPECT_EQ(item.userId, QStringLiteral("s1"));
    EXPECT_EQ(item.userName, QStringLiteral("Ann"));
    EXPECT_EQ(item.device, 4);
    ASSERT_EQ(left.count(), 2);
    EXPECT_EQ(left.at(0), (QList<QVariant>{"s1", true}));
    EXPECT_EQ(left.at(1), (QList<QVariant>{"s2", false}));
}

TEST_F(CommunicatorTest, AssistantsAreWhomTheServerNamesSoInItsPushesAndMemberList)
{
    UserManager *users = UserManager::instance();
    // A join message calling its sender an assistant grants nothing.
    users->addOrUpdateUser(QStringLiteral("x1"), QStringLiteral("X"), QStringLiteral("assistant"), QString(), QString());
    EXPECT_FALSE(users->isTeacherOrAssistant(QStringLiteral("x1")));

    // The server's member push, by role name (native carrier) or code (page carrier).
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"login\",\"role\":\"assistant\",\"userid\":\"a1\"}"));
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"login\",\"role\":\"3\",\"userid\":\"a2\"}"));
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"login\",\"role\":\"2\",\"userid\":\"s1\"}"));
    EXPECT_TRUE(users->isTeacherOrAssistant(QStringLiteral("a1")));
    EXPECT_TRUE(users->isTeacherOrAssistant(QStringLiteral("a2")));
    EXPECT_FALSE(users->isTeacherOrAssistant(QStringLiteral("s1")));
    // A leave message of anybody's keeps him; the server's logout ends it.
    users->removeUser(QStringLiteral("a1"));
    EXPECT_TRUE(users->isTeacherOrAssistant(QStringLiteral("a1")));
    list.slot_onRecvMemberStateChange(QStringLiteral("{\"online\":\"logout\",\"role\":\"3\",\"userid\":\"a2\"}"));
    EXPECT_FALSE(users->isTeacherOrAssistant(QStringLiteral("a2")));

    // The member list names the members who were there before us.
    list.setLoginState(true);
    QJsonObject listed = QJsonDocument::fromJson(reply(0, 0, {}).toUtf8()).object();
    listed.insert(QStringLiteral("list"), QJsonArray{QJsonObject{{"userid", "a3"}, {"role", "3"}},
                                                     QJsonObject{{"userid", "s3"}, {"role", "2"}}});
    list.slot_onRecvOnlineMemberData(QString::fromUtf8(QJsonDocument(listed).toJson(QJsonDocument::Compact)));
    EXPECT_TRUE(users->isTeacherOrAssistant(QStringLiteral("a3")));
    EXPECT_FALSE(users->isTeacherOrAssistant(QStringLiteral("s3")));
    users->clearExceptCurrentUser();
    EXPECT_FALSE(users->isTeacherOrAssistant(QStringLiteral("a1")));
}

TEST_F(CommunicatorTest, RequestsWhileLoggedOutAreAskedAgainAfterTheLogin)
{
    // The manager's carrier is not in a room: a sent request shows as its log line.
    qortest::LogCapture log;
    list.sendOnlineMemberListReq(100, 150);
    EXPECT_FALSE(log.contains(QStringLiteral("sendOnlineMembeListReq")));
    list.setLoginState(true);
    EXPECT_TRUE(log.contains(QStringLiteral("sendOnlineMembeListReq:start:0,end:50")));
    log.clear();
    // After a first request every reconnect asks again.
    list.setLoginState(false);
    list.setLoginState(true);
    EXPECT_TRUE(log.contains(QStringLiteral("sendOnlineMembeListReq:start:0,end:50")));
    log.clear();
    list.reset();
    list.setLoginState(true);
    EXPECT_FALSE(log.contains(QStringLiteral("sendOnlineMembeListReq")));
    list.setLoginState(false);
    list.sendSearchMembersReq(QStringLiteral("x"));
    EXPECT_TRUE(log.contains(QStringLiteral("OnlineListCommunicator::sendSearchMembersReq:not login yet")));
}

TEST_F(CommunicatorTest, MuteRelaysAndTheirReports)
{
    QSignalSpy results(&list, &OnlineListCommunicator::sigUnspeakOpResult);
    QSignalSpy self(&list, &OnlineListCommunicator::sigSelfUnspeakStateNotify);
    list.onUnspeakResult(QStringLiteral("0"), QStringLiteral("enable"), 0);
    list.onUnspeakResult(QStringLiteral("s1"), QStringLiteral("disable"), 1);
    list.onUnspeakResult(QStringLiteral("0"), QStringLiteral("enable"), 1);
    ASSERT_EQ(results.count(), 3);
    ASSERT_TRUE(waitUntil([&] { return reports.size() >= 2; }));
    QStringList codes;
    for (const QVariantMap &r : reports)
        codes << r.value("code").toString() + ":" + r.value("message").toString();
    EXPECT_EQ(codes, (QStringList{"19:mute_single", "20:mute_all"}));
    list.onSelfUnspeakNotify(QStringLiteral("ENABLE"));
    list.onSelfUnspeakNotify(QStringLiteral("enable"));
    list.onSelfUnspeakNotify(QStringLiteral("disable"));
    ASSERT_EQ(self.count(), 2);
    EXPECT_TRUE(self.at(0).at(0).toBool());
    EXPECT_FALSE(self.at(1).at(0).toBool());
}

} // namespace
