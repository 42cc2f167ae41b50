// Login, the class life cycle and the large-class sign-in against the loopback servers.
#include "BusinessFixture.h"

#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace businesstest;

namespace {

BusinessServer::Response body(const QByteArray &text, int status = 200)
{
    BusinessServer::Response response;
    response.status = status;
    response.body = text;
    return response;
}

// The reply variants of the result-record convention: the record code each gives and whether
// the business line moves on for the operations that switch it.
struct RecordVariant
{
    const char *name;
    bool fault;
    Fault kind;
    BusinessServer::Response response;
    int code;
    bool switches;
};

QList<RecordVariant> recordVariants(const QByteArray &data)
{
    return {
        {"ok", false, Fault::None, body("{\"status\":\"ok\",\"time\":\"2026-01-05 09:00:00\",\"data\":" + data + "}"), 1, false},
        {"refused", false, Fault::None, body(R"({"status":"error","message":"no"})"), 2, false},
        {"number 1", false, Fault::None, body("{\"status\":1,\"data\":" + data + "}"), 2, false},
        {"text 1", false, Fault::None, body("{\"status\":\"1\",\"data\":" + data + "}"), 2, false},
        {"true", false, Fault::None, body("{\"status\":true,\"data\":" + data + "}"), 2, false},
        {"non-JSON", true, Fault::NonJson, {}, 2, false},
        {"empty", true, Fault::Empty, {}, 2, false},
        {"HTTP 500", true, Fault::Error500, {}, 3, true},
        {"no reply", true, Fault::Hang, {}, 4, true},
    };
}

class ClassLife : public BusinessFixture
{
protected:
    void apply(const QString &path, const RecordVariant &variant)
    {
        if (variant.fault)
            server.setFault(path, variant.kind, 1);
        else
            server.setReply(path, variant.response, 1);
    }
    JoinRoomInfo joinInfo() const
    {
        return {"app1", "c1", "c1", "Demo", "", "t1", "teacher", "2026-01-05 09:00:00", "2026-01-05 10:00:00", token()};
    }
};

TEST_F(ClassLife, LoginSendsTheTokenAsAFormItemOnly)
{
    begin();
    const ResultStatus result = business->login({"app1", "t1", "T", "teacher", token(), "3600"}, 10);
    EXPECT_EQ(result.code, 1);
    const BusinessServer::Request request = server.requests("/brisova/user/login").first();
    EXPECT_EQ(request.fieldNames(), QStringList({"access_token", "user_id", "expires_in", "app_id", "version", "trace_id"}));
    EXPECT_EQ(request.field("expires_in"), "3600");
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_EQ(business->login({"app1", "t1", "T", "teacher", "wrong", ""}, 10).code, 2);

    for (const RecordVariant &variant : recordVariants("{}")) {
        apply("/brisova/user/login", variant);
        // The base record leaves an empty text unparsed: it keeps its initial code.
        const int expected = QByteArray(variant.name) == "empty" ? 3 : variant.code;
        EXPECT_EQ(business->login({"app1", "t1", "T", "teacher", token(), ""}, 10).code, expected) << variant.name;
        EXPECT_FALSE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl")) << variant.name;
    }
}

TEST_F(ClassLife, JoinReadsTheClassAndSwitchesLinesOnlyOnTransportFailures)
{
    begin();
    const ClassStatusResult joined = business->joinClassRoom(joinInfo(), 10);
    EXPECT_EQ(joined.code, 1);
    EXPECT_EQ(joined.action, "join");
    EXPECT_EQ(joined.id, "c1");
    EXPECT_EQ(joined.teacherName, "Teacher One");
    EXPECT_EQ(joined.status, 1);
    EXPECT_EQ(joined.students.size(), 1);
    const BusinessServer::Request request = server.requests("/brisova/class/join").first();
    EXPECT_EQ(request.field("type"), "1");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + token().toUtf8());
    EXPECT_EQ(request.fieldNames(), QStringList({"app_id", "id", "room_id", "type", "room_name", "user_type", "user_id",
                                                 "start_time", "end_time", "version", "trace_id"}));

    for (const RecordVariant &variant : recordVariants(R"({"id":"c1","status":1})")) {
        resetLines();
        apply("/brisova/class/join", variant);
        const ClassStatusResult result = business->joinClassRoom(joinInfo(), 10);
        EXPECT_EQ(result.code, variant.code) << variant.name;
        EXPECT_EQ(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"), variant.switches) << variant.name;
    }
}

TEST_F(ClassLife, StartAndEndChangeTheClassOnTheServer)
{
    begin();
    const ClassActionResult started = business->startClass("app1", "t1", "c1", 1, token());
    EXPECT_EQ(started.code, 1);
    EXPECT_EQ(started.action, "start");
    EXPECT_EQ(started.status, 2);
    EXPECT_TRUE(started.time.isValid());
    const BusinessServer::Request start = server.requests("/brisova/class/start").first();
    EXPECT_EQ(start.fieldNames(), QStringList({"app_id", "room_id", "user_id", "record_mode", "version", "trace_id"}));
    EXPECT_EQ(start.field("record_mode"), "1");

    const ClassStatusResult running = business->getClassStatus("app1", "c1", token());
    EXPECT_EQ(running.action, "status");
    EXPECT_EQ(running.status, 2);
    EXPECT_EQ(server.requests("/brisova/class/info").first().fieldNames(),
              QStringList({"app_id", "room_id", "version", "trace_id"}));

    const ClassActionResult ended = business->endClass("app1", "t1", "c1", token());
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.action, "end");
    EXPECT_EQ(ended.status, 3);
    EXPECT_EQ(business->getClassStatus("app1", "c1", token()).status, 3);

    for (const RecordVariant &variant : recordVariants(R"({"status":1})")) {
        resetLines();
        apply("/brisova/class/start", variant);
        apply("/brisova/class/end", variant);
        EXPECT_EQ(business->startClass("app1", "t1", "c1", 0, token()).code, variant.code) << variant.name;
        EXPECT_EQ(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"), variant.switches) << variant.name;
        resetLines();
        EXPECT_EQ(business->endClass("app1", "t1", "c1", token()).code, variant.code) << variant.name;
        EXPECT_EQ(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"), variant.switches) << variant.name;
        resetLines();
        apply("/brisova/class/info", variant);
        EXPECT_EQ(business->getClassStatus("app1", "c1", token()).code, variant.code) << variant.name;
        EXPECT_FALSE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl")) << variant.name;
    }
}

TEST_F(ClassLife, AFailedStartLeavesTheRetryOnTheBackupServer)
{
    begin();
    server.setFault("/brisova/class/start", Fault::Hang);
    EXPECT_EQ(business->startClass("app1", "t1", "c1", 0, token()).code, 4);
    const ClassActionResult retried = business->startClass("app1", "t1", "c1", 0, token());
    EXPECT_EQ(retried.code, 1);
    EXPECT_EQ(backup.requestCount("/brisova/class/start"), 1);
}

TEST_F(ClassLife, LightWeightJoinAndInstitutionModel)
{
    begin();
    JoinRoomInfo light;
    light.appId = "100";
    light.classEntryId = "7";
    light.roomType = "2";
    light.userId = "t1";
    light.token = "third";
    const LightWeightClassStatusResult joined = business->joinLightWeightClassRoom(light, 10);
    EXPECT_EQ(joined.code, 1);
    EXPECT_EQ(joined.institutionId, 100);
    EXPECT_EQ(joined.lessonType, 2);
    EXPECT_EQ(joined.sdkType, "zego");
    const BusinessServer::Request request = server.requests("/institution/get/sdk").first();
    EXPECT_EQ(request.fieldNames(),
              QStringList({"institution_id", "user_id", "lesson_id", "lesson_type", "third_token", "trace_id"}));
    EXPECT_FALSE(request.hasHeader("Authorization"));

    const InstitutionInfoResult model = business->getInstitutionInfo({100, "t1", 7, 2, "third"}, 10);
    EXPECT_EQ(model.code, 1);
    EXPECT_EQ(model.joinMode, 1);
    EXPECT_EQ(server.requests("/institution/get/model").first().field("lesson_id"), "7");

    server.setFault("/institution/get/sdk", Fault::Hang, 1);
    EXPECT_EQ(business->joinLightWeightClassRoom(light, 10).code, 4);
    server.setFault("/institution/get/model", Fault::Error500, 1);
    EXPECT_EQ(business->getInstitutionInfo({100, "t1", 7, 2, "third"}, 10).code, 3);
    server.setFault("/institution/get/model", Fault::NonJson, 1);
    const InstitutionInfoResult unreadable = business->getInstitutionInfo({100, "t1", 7, 2, "third"}, 10);
    EXPECT_EQ(unreadable.code, 2);
    EXPECT_EQ(unreadable.message, "parse error");
}

TEST_F(ClassLife, InnerInstitutionIds)
{
    begin();
    EXPECT_EQ(business->requestInnerInstId(token(), 10), QStringList({"0", "123"}));
    const BusinessServer::Request request = server.requests("/user/iniinfo").first();
    EXPECT_EQ(request.queryValue("token"), token());
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();
    server.setFault("/user/iniinfo", Fault::Hang, 1);
    EXPECT_TRUE(business->requestInnerInstId(token(), 10).isEmpty());
    server.setReply("/user/iniinfo", QByteArray(R"({"status":"1","data":{"institution":[0,"7"]}})"), 1);
    EXPECT_EQ(business->requestInnerInstId(token(), 10), QStringList({"0", "7"}));
}

// Each life-cycle request logs what it is about and its outcome, never the user's token, and
// carries the token as bearer only where the server takes it from there.
TEST_F(ClassLife, RequestsLogTheirOutcomeWithoutTheTokenAndCarryItAsBearerWhereDue)
{
    begin();
    using Call = std::function<void(DefaultBusinessService *, const JoinRoomInfo &, const QString &token)>;
    const struct
    {
        const char *path;
        Call call;
        QStringList logged;
        bool bearer;
    } cases[] = {
        {"/brisova/user/login",
         [](DefaultBusinessService *b, const JoinRoomInfo &, const QString &t) {
             b->login({"app1", "t1", "T", "teacher", t, "3600"}, 10);
         },
         {"--network reply code: 0"}, false},
        {"/brisova/class/join",
         [](DefaultBusinessService *b, const JoinRoomInfo &j, const QString &) { b->joinClassRoom(j, 10); },
         {"DefaultBusinessService::joinClassRoom:appId=app1,classentryId=c1,roomid=c1,roomName=Demo,roomType=,userId=t1,"
          "userType=teacher,startTime=2026-01-05 09:00:00,endTime=2026-01-05 10:00:00",
          "--joinClassRoom:network reply code: 0"},
         true},
        {"/brisova/class/start",
         [](DefaultBusinessService *b, const JoinRoomInfo &, const QString &t) { b->startClass("app1", "t1", "c1", 1, t); },
         {"DefaultBusinessService::startClass:appId=app1,userId=t1,roomId=c1", "--startClass:network reply code: 0"}, true},
        {"/brisova/class/end",
         [](DefaultBusinessService *b, const JoinRoomInfo &, const QString &t) { b->endClass("app1", "t1", "c1", t); },
         {"DefaultBusinessService::endClass:appId=app1,userId=t1,roomId=c1", "--endClass:network reply code: 0"}, true},
        {"/brisova/class/info",
         [](DefaultBusinessService *b, const JoinRoomInfo &, const QString &t) { b->getClassStatus("app1", "c1", t); },
         {"DefaultBusinessService::getClassStatus:,appId=app1,roomId=c1", "-- network reply code: 0"}, true},
        {"/institution/get/sdk",
         [](DefaultBusinessService *b, const JoinRoomInfo &, const QString &t) {
             JoinRoomInfo light;
             light.appId = "100";
             light.classEntryId = "7";
             light.roomType = "2";
             light.userId = "t1";
             light.token = t;
             b->joinLightWeightClassRoom(light, 10);
         },
         {"DefaultBusinessService::joinLightWeightClassRoom", "-- ret:"}, false},
        {"/institution/get/model",
         [](DefaultBusinessService *b, const JoinRoomInfo &, const QString &t) {
             b->getInstitutionInfo({100, "t1", 7, 2, t}, 10);
         },
         {"DefaultBusinessService::getInstitutionInfo: userIdt1, lessonId=7, lessonType=2", "-- ret:"}, false},
        {"/user/iniinfo",
         [](DefaultBusinessService *b, const JoinRoomInfo &, const QString &t) { b->requestInnerInstId(t, 10); },
         {"DefaultBusinessService::requestInnerInstId:", "--data: 4 ", "-- ret:"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        server.clearRequests();
        LogCapture log;
        c.call(business, joinInfo(), token());
        for (const QString &line : c.logged)
            EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.text().toStdString();
        EXPECT_FALSE(log.contains(token())) << log.text().toStdString();
        const QList<BusinessServer::Request> requests = server.requests(c.path);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().hasHeader("Authorization"), c.bearer);
        if (c.bearer)
            EXPECT_EQ(requests.first().header("Authorization"), "Bearer " + token().toUtf8());
    }
}

// What a request logs of its arguments comes from the class list and the start page: a control
// character there must not break the log line in two.
TEST_F(ClassLife, RequestLogsKeepOutsideTextsOnOneLine)
{
    begin();
    const QString odd = QStringLiteral("x\nforged line\x1b");
    using Call = std::function<void(DefaultBusinessService *, const QString &token)>;
    const struct
    {
        const char *prefix;
        Call call;
    } cases[] = {
        {"DefaultBusinessService::joinClassRoom:",
         [&](DefaultBusinessService *b, const QString &t) {
             b->joinClassRoom({odd, odd, odd, odd, odd, odd, odd, odd, odd, t}, 10);
         }},
        {"DefaultBusinessService::startClass:",
         [&](DefaultBusinessService *b, const QString &t) { b->startClass(odd, odd, odd, 0, t); }},
        {"DefaultBusinessService::endClass:",
         [&](DefaultBusinessService *b, const QString &t) { b->endClass(odd, odd, odd, t); }},
        {"DefaultBusinessService::getClassStatus:",
         [&](DefaultBusinessService *b, const QString &t) { b->getClassStatus(odd, odd, t); }},
        {"DefaultBusinessService::getInstitutionInfo:",
         [&](DefaultBusinessService *b, const QString &t) { b->getInstitutionInfo({100, odd, 7, 2, t}, 10); }},
        {"DefaultBusinessService::largeClassUserSignIn:",
         [&](DefaultBusinessService *b, const QString &t) { b->largeClassUserSignIn(odd, odd, odd, odd, odd, t); }},
        {"DefaultBusinessService::largeClassUserRegist:",
         [&](DefaultBusinessService *b, const QString &t) { b->largeClassUserRegist(odd, odd, odd, odd, t); }},
        {"DefaultBusinessService::largeClassGetSignInKey:",
         [&](DefaultBusinessService *b, const QString &t) { b->largeClassGetSignInKey(odd, odd, odd, t); }},
        {"DefaultBusinessService::updateBlackboardSavingUrl:",
         [&](DefaultBusinessService *b, const QString &t) { b->updateBlackboardSavingUrl(odd, odd, odd, odd, odd, t); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefix);
        LogCapture log;
        c.call(business, token());
        EXPECT_TRUE(log.contains(c.prefix)) << log.text().toStdString();
        for (const QString &line : log.messages())
            EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x20; }))
                << line.toStdString();
        resetLines();
    }
}

class SignIn : public BusinessFixture
{
};

TEST_F(SignIn, FormsCarryTheirItemsAndTheBearerEvenWhenEmpty)
{
    begin();
    EXPECT_TRUE(business->largeClassUserSignIn("s1", "t1", "c1", "0", "KEY", token()));
    EXPECT_EQ(server.requests("/roll/stusign").first().fieldNames(),
              QStringList({"user_id", "teacher_id", "lesson_id", "institution_id", "key", "third_token", "trace_id"}));
    EXPECT_TRUE(business->largeClassUserSignInTimeout("s1", "t1", "c1", "0", "KEY", token()));
    EXPECT_EQ(server.requests("/roll/stusignoff").first().field("key"), "KEY");
    business->largeClassUserRegist("s1", "Sam", "c1", "0", token());
    EXPECT_EQ(server.requests("/roll/addstudent").first().fieldNames(),
              QStringList({"user_id", "user_name", "lesson_id", "institution_id", "third_token", "trace_id"}));
    EXPECT_EQ(business->largeClassGetSignInKey("t1", "c1", "0", token()), "KEY-c1");
    const BusinessServer::Request key = server.requests("/roll/setkey").first();
    EXPECT_EQ(key.fieldNames(), QStringList({"teacher_id", "lesson_id", "third_token", "user_id", "institution_id", "trace_id"}));
    EXPECT_EQ(key.field("user_id"), "t1");
    business->updateBlackboardSavingUrl("t1", "c1", "0", "http://pic", "p.png", token());
    EXPECT_EQ(server.requests("/wb/addSnapshot").first().fieldNames(),
              QStringList({"teacher_id", "lesson_id", "wb_url", "name", "institution_id", "third_token", "user_id", "trace_id"}));

    EXPECT_FALSE(business->largeClassUserSignIn("s1", "t1", "c1", "0", "KEY", QString()));
    const BusinessServer::Request anonymous = server.requests("/roll/stusign").last();
    EXPECT_EQ(anonymous.header("Authorization"), "Bearer ");
    EXPECT_EQ(anonymous.field("third_token"), "");
    EXPECT_TRUE(anonymous.fieldNames().contains("third_token"));
}

TEST_F(SignIn, OnlyStatusOneSucceeds)
{
    begin();
    const QPair<const char *, bool> statuses[] = {{"1", true}, {"\"1\"", true}, {"\"ok\"", false}, {"true", false},
                                                  {"0", false}};
    for (const auto &status : statuses) {
        server.setReply("/roll/stusign", "{\"status\":" + QByteArray(status.first) + ",\"data\":{}}", 1);
        EXPECT_EQ(business->largeClassUserSignIn("s1", "t1", "c1", "0", "KEY", token()), status.second) << status.first;
    }
    server.setReply("/roll/setkey", QByteArray(R"({"status":1,"data":"abc"})"), 1);
    EXPECT_EQ(business->largeClassGetSignInKey("t1", "c1", "0", token()), "abc");
    server.setReply("/roll/setkey", QByteArray(R"({"status":1,"data":{"k":"v"}})"), 1);
    EXPECT_EQ(Json(business->largeClassGetSignInKey("t1", "c1", "0", token())).getString("k"), "v");

    const QByteArray refused = R"({"status":0,"msg":"no key"})";
    server.setReply("/roll/setkey", refused, 1);
    LogCapture log;
    EXPECT_EQ(business->largeClassGetSignInKey("t1", "c1", "0", token()), "");
    EXPECT_TRUE(log.contains("largeClassGetSignInKey-failed:" + percentEncodeText(QString::fromUtf8(refused))));

    server.setFault("/roll/stusign", Fault::Hang, 1);
    EXPECT_FALSE(business->largeClassUserSignIn("s1", "t1", "c1", "0", "KEY", token()));
    EXPECT_TRUE(log.contains("largeClassUserSignIn-timeout"));
    server.setFault("/wb/addSnapshot", Fault::Error500, 1);
    business->updateBlackboardSavingUrl("t1", "c1", "0", "http://pic", "p.png", token());
    EXPECT_TRUE(log.contains("updateBlackboardSavingUrlKey-neterror:401"));
    EXPECT_FALSE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"));
}

} // namespace
