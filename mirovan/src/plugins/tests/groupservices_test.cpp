// The two group requests of the class kinds against the loopback business server: the large
// group join and the small-class group list, with their failure variants.
#include "adapter/business/tests/BusinessFixture.h"

#include "logtext/LoggedMessage.h"
#include "model/SmallClassGroupManager.h"
#include "model/UserManager.h"
#include "modules/large_group_class/LargeGroupClassService.h"
#include "plugins/SmallClassGroupService.h"

#include <algorithm>

namespace {

using namespace businesstest;

// Scripts the server's answer for a path, calls the service and compares the returned code and
// fields with the requests the server recorded and the lines that were logged. The join returns
// its group in the result alone, while the list request also fills the SmallClassGroupManager
// singleton, which the fixture therefore clears around each test. begin() sets up the signed-in
// role, and for the list also the class, and has to come before the call. The services return
// their result directly, so a reply or fault must be in place beforehand.
BusinessServer::Response json(const QByteArray &text)
{
    BusinessServer::Response response;
    response.body = text;
    return response;
}

class GroupServicesTest : public BusinessFixture
{
protected:
    // The services are singletons, so the timeout unit is set on both for each test, after the
    // base fixture is up. It governs how long the no-reply variants have to wait.
    void SetUp() override
    {
        BusinessFixture::SetUp();
        LargeGroupClassService::instance()->setTimeoutUnitMs(kTimeoutUnitMs);
        SmallClassGroupService::instance()->setTimeoutUnitMs(kTimeoutUnitMs);
        SmallClassGroupManager::instance()->clear();
    }
    // Undone in the reverse order: the groups go before the base fixture is taken down.
    void TearDown() override
    {
        SmallClassGroupManager::instance()->clear();
        BusinessFixture::TearDown();
    }

    // One row of a failure table. The body is used only when fault is None, the name labels a
    // failed check, and code is the expected result.
    struct Variant
    {
        const char *name;
        Fault fault;
        QByteArray body;
        int code;
    };
};

TEST_F(GroupServicesTest, TheGroupJoinPostsToTheLessonsPathAndKeepsTheTokenOutOfTheLog)
{
    begin(QStringLiteral("student"), QStringLiteral("s1"));
    // The scripted path stops before the lesson id, yet it answers the request for c1_5, so
    // replies are matched by the start of the path.
    server.setReply("/lesson/group/join/",
                    json(R"({"status":"ok","message":"ok","data":{"group":{"group_id":"g7","group_name":"Team7","flag":"0"}}})"));
    LogCapture log;
    const GroupInfoResult result = LargeGroupClassService::instance()->getGroupInfo("c1_5", token("s1"));
    EXPECT_EQ(result.code, ResultAccepted);
    EXPECT_EQ(result.group_id, "g7");
    EXPECT_EQ(result.group_name, "Team7");
    EXPECT_EQ(result.flag, "0");
    const QList<BusinessServer::Request> requests = server.requests("/lesson/group/join/");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).method, "POST");
    EXPECT_EQ(requests.at(0).path, "/lesson/group/join/c1_5");
    EXPECT_EQ(requests.at(0).header("Authorization"), "Bearer " + token("s1").toUtf8());
    EXPECT_TRUE(requests.at(0).problems.isEmpty()) << requests.at(0).problems.join(',').toStdString();
    // The token must travel in the header and still not be logged. The check after this one shows
    // that the capture did hold lines of this request, so the absence is not that of an empty log.
    EXPECT_FALSE(log.contains(token("s1")));
    EXPECT_TRUE(log.contains("--network reply code:"));
}

TEST_F(GroupServicesTest, ALessonIdIsOnePathSegment)
{
    begin(QStringLiteral("student"), QStringLiteral("s1"));
    // Unescaped, this id would climb out of the join path with its dots, open a query at the
    // question mark and cut off the rest at the hash. The result is not looked at; only the
    // address that reached the server counts.
    LargeGroupClassService::instance()->getGroupInfo("../x?y#z", token("s1"));
    const QList<BusinessServer::Request> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    const QByteArray target = requests.last().path.toUtf8();
    EXPECT_TRUE(target.startsWith("/lesson/group/join/")) << target.constData();
    EXPECT_TRUE(requests.last().query.isEmpty());
}

TEST_F(GroupServicesTest, TheLoggedLessonIdStaysOnItsLine)
{
    begin(QStringLiteral("student"), QStringLiteral("s1"));
    const QString lessonId = QStringLiteral("c1\nforged: line");
    LogCapture log;
    LargeGroupClassService::instance()->getGroupInfo(lessonId, token("s1"));
    qortest::expectOneLineEach(log, {QStringLiteral("LargeGroupClassService::getGroupInfo")},
                               QStringLiteral("lessonId=") + loggedMessage(lessonId));
}

TEST_F(GroupServicesTest, GroupJoinVariants)
{
    begin(QStringLiteral("student"), QStringLiteral("s1"));
    // Where the line runs between the codes: an ok status without a group is accepted with empty
    // fields, an answer that arrives but is refused or cannot be used is Refused, an HTTP error is
    // a transport error, and silence is NoReply.
    const Variant variants[] = {
        {"no group object", Fault::None, R"({"status":"ok","data":{}})", ResultAccepted},
        {"refused", Fault::None, R"({"status":"error","message":"no"})", ResultRefused},
        {"array", Fault::None, R"([1,2])", ResultRefused},
        {"non-JSON", Fault::NonJson, {}, ResultRefused},
        {"HTTP 500", Fault::Error500, {}, ResultTransportError},
        {"no reply", Fault::Hang, {}, ResultNoReply},
    };
    for (const Variant &variant : variants) {
        SCOPED_TRACE(variant.name);
        if (variant.fault == Fault::None)
            server.setReply("/lesson/group/join/", json(variant.body), 1);
        else
            server.setFault("/lesson/group/join/", variant.fault, 1);
        const GroupInfoResult result = LargeGroupClassService::instance()->getGroupInfo("c1", token("s1"));
        EXPECT_EQ(result.code, variant.code);
        // No variant may leave part of a group behind, not even the accepted one, so callers can
        // go by the empty group_id.
        EXPECT_TRUE(result.group_id.isEmpty() && result.group_name.isEmpty() && result.flag.isEmpty());
        // Of the rows above, this picks out the non-JSON one. The array row is refused as well,
        // but its message is not checked.
        if (variant.code == ResultRefused && variant.fault != Fault::None)
            EXPECT_EQ(result.message, "parse error");
    }
}

// The record reads its part of a reply map wherever the map reader is called from, as the
// other business records do; numbers in the group read as their text.
TEST(GroupInfoResultTest, TheMapReaderTakesTheGroupOfTheData)
{
    GroupInfoResult result;
    // The call goes through the base type, so the fields are filled only if parseMap is dispatched
    // to the group record's own reader.
    ResultStatus &record = result;
    // The number 0 must read as the text "0"; taking it for a missing value would leave flag
    // empty.
    record.parseMap({{"group", QVariantMap{{"group_id", 7}, {"group_name", "Team7"}, {"flag", 0}}}});
    EXPECT_EQ(result.group_id, "7");
    EXPECT_EQ(result.group_name, "Team7");
    EXPECT_EQ(result.flag, "0");
}

TEST_F(GroupServicesTest, TheGroupListRequestStartsFromNoGroups)
{
    begin(QStringLiteral("teacher"), QStringLiteral("t1"), {{"id", "c2"}, {"category", "1vsN"}, {"institutionId", 100}});
    // Registered before the request because the list keeps only users that UserManager knows: s1
    // and s2 are filed, 1001 is dropped.
    for (const char *id : {"s1", "s2"})
        UserManager::instance()->addOrUpdateUser(id, id, "student", QString(), QString());
    // The ids come once as a number and once as text, and both must end up as text. The total of
    // group 4 is not a number and reads as 0.
    server.setReply("/lesson/smallgroup/list/",
                    json(R"({"status":"ok","data":[{"group_id":3,"group_name":"A","total_num":4,"group_users":[1001,"s1"]},)"
                         R"({"group_id":"4","group_name":"B","total_num":"x","group_users":["s2"]}]})"),
                    1);
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    const SmallGroupClassInfoResult ok = SmallClassGroupService::instance()->getGroupInfo();
    EXPECT_EQ(ok.code, ResultAccepted);
    const QList<BusinessServer::Request> requests = server.requests("/lesson/smallgroup/list/");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).method, "GET");
    EXPECT_EQ(requests.at(0).path, "/lesson/smallgroup/list/c2_100");
    EXPECT_EQ(groups->groupIds(), (QStringList{"3", "4"}));
    EXPECT_EQ(groups->group("3")->members, QStringList{"s1"}); // 1001 is no member of the class
    EXPECT_EQ(groups->group("3")->totalNum, 4);
    EXPECT_EQ(groups->group("4")->totalNum, 0);

    // The first row carries a complete group under a refused status, and its s1 must not be filed.
    // The empty list is a success that leaves no groups.
    const Variant failures[] = {
        {"not ok", Fault::None, R"({"status":"error","data":[{"group_id":9,"group_users":["s1"]}]})", ResultRefused},
        {"empty list", Fault::None, R"({"status":"ok","data":[]})", ResultAccepted},
        {"non-JSON", Fault::NonJson, {}, ResultRefused},
        {"HTTP 500", Fault::Error500, {}, ResultTransportError},
        {"no reply", Fault::Hang, {}, ResultNoReply},
    };
    for (const Variant &variant : failures) {
        SCOPED_TRACE(variant.name);
        // A group is put back before each request; otherwise the registry would still be empty
        // from the previous round and the last check would prove nothing.
        groups->addUser("3", "A", "4", "s1");
        if (variant.fault == Fault::None)
            server.setReply("/lesson/smallgroup/list/", json(variant.body), 1);
        else
            server.setFault("/lesson/smallgroup/list/", variant.fault, 1);
        EXPECT_EQ(SmallClassGroupService::instance()->getGroupInfo().code, variant.code);
        // The earlier grouping went before the request, whatever its answer.
        EXPECT_FALSE(groups->hasGroups());
    }
}

// The reply and the group names come from the server: each goes to the log on one line, its
// line breaks written escaped, whether between the reply's tokens or inside a name.
TEST_F(GroupServicesTest, TheGroupListReplyAndItsNamesAreLoggedOnOneLine)
{
    begin(QStringLiteral("teacher"), QStringLiteral("t1"), {{"id", "c2"}});
    UserManager::instance()->addOrUpdateUser("s1", "s1", "student", QString(), QString());
    // The two literals differ on purpose. In the first, an ordinary one, the line break is a real
    // character between two JSON tokens. In the second, a raw one, backslash and n stay two
    // characters, which the JSON parser turns into a line break inside the name.
    server.setReply("/lesson/smallgroup/list/",
                    json("{\"status\":\"ok\",\n"
                         R"("data":[{"group_id":3,"group_name":"A\nforged line","group_users":["s1"]}]})"),
                    1);
    LogCapture log;
    SmallClassGroupService::instance()->getGroupInfo();
    const SmallClassGroup *group = SmallClassGroupManager::instance()->group("3");
    ASSERT_NE(group, nullptr);
    // The stored name keeps its real line break; escaping is for the log alone.
    EXPECT_EQ(group->groupName, "A\nforged line");
    // Checked first because the loop below would pass without a single matching line.
    EXPECT_FALSE(log.messagesWith("forged line").isEmpty());
    for (const QString &line : log.messagesWith("forged line")) {
        EXPECT_TRUE(line.contains("A\\nforged line")) << line.toStdString();
        // Everything below 0x20 is a control character, so carriage returns and tabs are ruled out
        // along with line feeds.
        EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x20; }))
            << line.toStdString();
    }
    const QStringList reply = log.messagesWith("get json str ");
    ASSERT_EQ(reply.size(), 1);
    EXPECT_TRUE(reply.first().contains("\"ok\",\\n\"data\"")) << reply.first().toStdString();
    // The group has one member, hence one addUser line; a name broken in two must not add another.
    EXPECT_EQ(log.messagesWith("SmallClassGroupManager::addUser").size(), 1);
}

} // namespace
