// The configuration requests against the loopback servers: user and class parameters, large-class
// lines, token refresh, signalling address, update information, virtual devices, device data.
#include "BusinessFixture.h"

#include "utils/json/Json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace businesstest;

namespace {

// The reply variants of the plain convention and whether each is a success.
struct ReplyVariant
{
    const char *name;
    BusinessServer::Response response;
    bool success;
};

// Wraps a body as it stands: nothing here checks that it is JSON, so the variants below can also
// use it for an HTML page and an empty body.
BusinessServer::Response jsonBody(const QByteArray &body, int status = 200)
{
    BusinessServer::Response response;
    response.status = status;
    response.body = body;
    return response;
}

// The data text is pasted in unquoted, so it must itself be a valid JSON value. Only the number 1
// and the text "1" count as success. The HTTP 500 row carries a body that would pass on its own,
// which shows that the HTTP status is judged as well.
QList<ReplyVariant> plainVariants(const QByteArray &data)
{
    return {
        {"number 1", jsonBody("{\"status\":1,\"data\":" + data + "}"), true},
        {"text 1", jsonBody("{\"status\":\"1\",\"data\":" + data + "}"), true},
        {"text ok", jsonBody("{\"status\":\"ok\",\"data\":" + data + "}"), false},
        {"true", jsonBody("{\"status\":true,\"data\":" + data + "}"), false},
        {"non-JSON", jsonBody("<html>busy</html>"), false},
        {"empty", jsonBody(""), false},
        {"HTTP 500", jsonBody("{\"status\":1,\"data\":" + data + "}", 500), false},
    };
}

class Configuration : public BusinessFixture
{
protected:
    // Fixes everything but the token, so that two calls in a test differ in the login alone.
    QHash<QString, QString> userParams(const QString &token)
    {
        return business->getUserConfigParams("app1", "t1", "teacher", "en", token);
    }
};

TEST_F(Configuration, UserParametersRequestIsSignedAndOrdered)
{
    begin();
    const QHash<QString, QString> params = userParams(token());
    // The loopback server hands out its own addresses in the parameters, so this value also tells
    // which of the two servers answered.
    EXPECT_EQ(params.value("businessServerUrl"), server.url());
    EXPECT_EQ(params.value("reportServerUrl"), server.url("/report"));
    const BusinessServer::Request request = server.requests("/service/ini/user").first();
    EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();
    // The order is part of the check: sign comes after the fields it covers, and trace_id, which
    // is not in the signed text, follows it.
    EXPECT_EQ(request.fieldNames(),
              QStringList({"client_type", "app_id", "user_id", "user_type", "lang", "version", "sign", "trace_id"}));
    EXPECT_EQ(request.field("client_type"), "windows");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + token().toUtf8());

    // Without a token the header is still sent, as the bare word with its trailing blank. The
    // token refresh differs: it leaves the header out.
    userParams(QString());
    EXPECT_EQ(server.requests("/service/ini/user").last().header("Authorization"), "Bearer ");
}

TEST_F(Configuration, UserParametersAcceptOnlyAStatusOfOne)
{
    // The data mixes a number, an object, an array and a boolean to show how each of them ends up
    // in a hash that holds only text.
    for (const ReplyVariant &variant : plainVariants(R"({"businessServerUrl":"http://x/","n":5,"o":{"k":1},"a":[1],"t":true})")) {
        fresh();
        begin();
        // Both servers need the reply: a failed attempt moves to the other line, where the
        // backup's usual answer would turn the failure into a success.
        server.setReply("/service/ini/user", variant.response);
        backup.setReply("/service/ini/user", variant.response);
        const QHash<QString, QString> params = userParams(token());
        EXPECT_EQ(!params.isEmpty(), variant.success) << variant.name;
        if (variant.success) {
            // A number and a boolean become their text, an object stays JSON text that can be
            // parsed again, and an array reads as empty, just as a missing key would.
            EXPECT_EQ(params.value("n"), "5");
            EXPECT_EQ(params.value("t"), "true");
            EXPECT_EQ(params.value("a"), "");
            EXPECT_EQ(Json(params.value("o")).getInt("k"), 1);
            EXPECT_EQ(server.requestCount("/service/ini/user"), 1) << variant.name;
        } else {
            // Three attempts, each failure moving to the other line.
            EXPECT_EQ(server.requestCount("/service/ini/user") + backup.requestCount("/service/ini/user"), 3)
                << variant.name;
            // From the main line, three switches lead to the backup, the main and the backup
            // again, so an odd number of failures ends on the backup.
            EXPECT_TRUE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl")) << variant.name;
        }
    }
}

TEST_F(Configuration, AFailedLineMovesTheNextAttemptToTheBackupServer)
{
    begin();
    // Only the main server breaks the connection. The backup keeps its usual answer, so the
    // attempt after the switch succeeds.
    server.setFault("/service/ini/user", Fault::Reset);
    const QHash<QString, QString> params = userParams(token());
    EXPECT_EQ(params.value("businessServerUrl"), backup.url());
    EXPECT_GE(server.requestCount("/service/ini/user"), 1); // the network layer may resend once
    EXPECT_EQ(backup.requestCount("/service/ini/user"), 1);
    // The switch outlasts the call: the next request starts on the line that answered, not on the
    // main one.
    EXPECT_EQ(HostUrlCenter::instance()->getUrl("businessServerUrl"), backup.url());
}

TEST_F(Configuration, IsolatedModeReadsTheLocalFiles)
{
    // No parameter file has been written at this point, so the first read below finds nothing,
    // while the class parameters further down find theirs.
    begin(QStringLiteral("teacher"), QStringLiteral("t1"), {{"id", "c1"}, {"category", "1vs1"}},
          R"("startMode":"testisolated")");
    EXPECT_TRUE(userParams(token()).isEmpty());
    // The missing file reads three times, switching the line each time: back on the backup.
    EXPECT_TRUE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"));

    writeAppFile("class_config.ini", R"({"a":1})");
    // A marker text: the local path does not write the raw output, whereas a failed fetch from the
    // server empties it.
    QString raw = "unchanged";
    const QHash<QString, QString> params =
        business->getClassConfigParams("app1", "c1", "t1", "teacher", "en", token(), "", "t1", raw);
    EXPECT_EQ(params, (QHash<QString, QString>{{"a", "1"}}));
    EXPECT_EQ(raw, "unchanged");
    // Nor are the virtual device names asked for: none come and the caller's version stays.
    int version = 3;
    EXPECT_TRUE(business->getVirtualDeviceNames(version, token()).isEmpty());
    EXPECT_EQ(version, 3);
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(backup.requestCount("/service/ini/virtualDeviceNames"), 0);

    // The large-class lines are always fetched from the server.
    EXPECT_FALSE(business->getLargeClassLines("app1", "c1", "t1", "teacher", "en", token(), "1", "t1").isEmpty());
    // The failed reads above left the line on the backup, so the count is summed over both
    // servers; what matters is that exactly one request went out.
    EXPECT_EQ(server.requestCount("/service/large/lines") + backup.requestCount("/service/large/lines"), 1);
}

TEST_F(Configuration, ClassParametersRetryOnOneLineAndSwitchOnce)
{
    begin();
    QString raw;
    const QHash<QString, QString> params =
        business->getClassConfigParams("app1", "c1", "t1", "teacher", "en", token(), "3", "t1", raw);
    EXPECT_EQ(params.value("imserverUrl"), server.url("/im/"));
    // The raw output carries the same parameters as JSON text, so both forms must agree on the
    // address.
    EXPECT_EQ(Json(raw).getString("imserverUrl"), server.url("/im/"));
    const BusinessServer::Request request = server.requests("/service/ini/class").first();
    EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();
    EXPECT_EQ(request.fieldNames(),
              QStringList({"client_type", "app_id", "room_id", "user_id", "user_type", "lang", "room_type", "teacher_id",
                           "version", "supportStreamServices", "main", "sign", "agora_upgrade", "trace_id"}));
    EXPECT_EQ(request.field("supportStreamServices"), context()->getSupportedStreamServices());

    server.setFault("/service/ini/class", Fault::Error500);
    // The old text must not survive a failed fetch, or the caller could take the parameters of an
    // earlier call for the current ones.
    raw = "stale";
    EXPECT_TRUE(business->getClassConfigParams("app1", "c1", "t1", "teacher", "en", token(), "3", "t1", raw).isEmpty());
    EXPECT_EQ(raw, "");
    // One request of the successful call above and three attempts of this one make four, all on
    // the main server. User parameters switch after each failure; here the line changes only when
    // the attempts are used up, so the backup has seen nothing yet.
    EXPECT_EQ(server.requestCount("/service/ini/class"), 4);
    EXPECT_EQ(backup.requestCount("/service/ini/class"), 0);
    EXPECT_TRUE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"));
}

TEST_F(Configuration, ClassParametersAndLinesSendTheBearerHeaderEvenWithoutAToken)
{
    begin();
    QString raw;
    business->getClassConfigParams("app1", "c1", "t1", "teacher", "en", QString(), "3", "t1", raw);
    business->getLargeClassLines("app1", "c1", "t1", "teacher", "en", QString(), "3", "t1");
    // Refused for want of a login, the class parameters switch the line: the lines ask the backup.
    for (const char *path : {"/service/ini/class", "/service/large/lines"}) {
        const QList<BusinessServer::Request> requests = server.requests(path) + backup.requests(path);
        // Stops the test before first() is called on an empty list, which Qt does not allow.
        ASSERT_FALSE(requests.isEmpty()) << path;
        EXPECT_EQ(requests.first().header("Authorization"), "Bearer ") << path;
    }
}

TEST_F(Configuration, TheTokenIsNotLogged)
{
    begin();
    LogCapture log;
    QString raw;
    business->getClassConfigParams("app1", "c1", "t1", "teacher", "en", token(), "3", "t1", raw);
    business->getLargeClassLines("app1", "c1", "t1", "teacher", "en", token(), "3", "t1");
    userParams(token());
    // The call replaces this text with the new token, so the checks below look for the old token
    // and the new one separately.
    QString refreshed = token();
    ASSERT_TRUE(business->updateToken(refreshed));
    business->requestInnerInstId(refreshed, 10);
    // A log that captured nothing would pass the three absence checks that follow, so one expected
    // line is required first.
    EXPECT_TRUE(log.contains("DefaultBusinessService::getClassConfigParamsInner: app_id=app1"));
    EXPECT_FALSE(log.contains(token("t1")));
    EXPECT_FALSE(log.contains(refreshed));
    EXPECT_FALSE(log.contains("tok-t1"));
}

TEST_F(Configuration, TheSigningKeysOfTheParametersAreNotLogged)
{
    // Accepted and refused replies are logged by different messages, so each request is tried with
    // both and the masking has to hold on either way out.
    struct Case
    {
        const char *path;
        QByteArray body;
        bool accepted;
        const char *line; // a log line that is still written, with the value masked
    };
    // Two values that must stay out of the log stand beside a plain address that must stay in it,
    // so dropping the whole reply from the log would not pass either.
    const QByteArray data = R"({"streamSdkSignKey":"sk-secret","trtcUserSig":"us-secret","imPageUrl":"http://page/"})";
    const Case cases[] = {
        {"/service/ini/user", R"({"status":1,"data":)" + data + "}", true, "--data; 5 "},
        {"/service/ini/user", R"({"status":0,"data":)" + data + "}", false, "-- result:"},
        {"/service/ini/class", R"({"status":1,"data":)" + data + "}", true, "--data; 6 "},
        {"/service/ini/class", R"({"status":0,"data":)" + data + "}", false, "Failed to fetch current class configparams-"},
    };
    for (const Case &c : cases) {
        fresh();
        begin();
        // A refusal makes the user parameters switch lines, so the backup has to give the same
        // refusal.
        server.setReply(c.path, c.body);
        backup.setReply(c.path, c.body);
        LogCapture log;
        QHash<QString, QString> params;
        if (QString::fromLatin1(c.path).endsWith("user")) {
            params = userParams(token());
        } else {
            QString raw;
            params = business->getClassConfigParams("app1", "c1", "t1", "teacher", "en", token(), "3", "t1", raw);
        }
        // Masking concerns the log alone: the caller of an accepted request still receives the
        // real key, and a refused one yields no parameters at all.
        EXPECT_EQ(params.value("streamSdkSignKey"), c.accepted ? "sk-secret" : "") << c.body.constData();
        EXPECT_TRUE(log.contains(c.line)) << c.body.constData();
        // The address may be logged plain or percent-encoded; one of the two is enough to show
        // that the rest of the reply is still readable.
        EXPECT_TRUE(log.contains("http://page/") || log.contains("http%3A%2F%2Fpage%2F")) << c.body.constData();
        EXPECT_FALSE(log.contains("sk-secret")) << c.body.constData();
        EXPECT_FALSE(log.contains("us-secret")) << c.body.constData();
    }
}

TEST_F(Configuration, UpdateTokenStoresOnlyATokenItGot)
{
    begin();
    // The token goes in and out through the same variable: it authorises the request and is
    // overwritten only on success.
    QString current = token();
    ASSERT_TRUE(business->updateToken(current));
    EXPECT_EQ(current, server.tokenOf("t1"));
    EXPECT_TRUE(current.startsWith("fresh-"));
    const BusinessServer::Request request = server.requests("/user/refreshtoken").first();
    // The refresh has no sign field; besides the bearer header it sends just these two fields.
    EXPECT_EQ(request.fieldNames(), QStringList({"version", "trace_id"}));

    // The first two rows hold a token but a status that is not 1, the next two have the right
    // status but no usable token. Both conditions are therefore needed before the caller's token
    // is replaced.
    const QPair<const char *, BusinessServer::Response> failures[] = {
        {"status true", jsonBody(R"({"status":true,"data":{"token":"x"}})")},
        {"status ok", jsonBody(R"({"status":"ok","data":{"token":"x"}})")},
        {"no data", jsonBody(R"({"status":1})")},
        {"empty token", jsonBody(R"({"status":1,"data":{"token":""}})")},
        {"non-JSON", jsonBody("<html>")},
        {"HTTP 500", jsonBody("{}", 500)},
    };
    for (const auto &failure : failures) {
        server.setReply("/user/refreshtoken", failure.second, 1);
        // Set anew in each round, so that an overwrite in one round cannot show up as a failure of
        // the next.
        QString kept = "tok-old";
        EXPECT_FALSE(business->updateToken(kept)) << failure.first;
        EXPECT_EQ(kept, "tok-old") << failure.first;
    }
    // The text "1" is accepted like the number 1, as with the parameter requests.
    server.setReply("/user/refreshtoken", jsonBody(R"({"status":"1","data":{"token":"tok-new"}})"), 1);
    QString text = "tok-old";
    EXPECT_TRUE(business->updateToken(text));
    EXPECT_EQ(text, "tok-new");

    QString empty;
    business->updateToken(empty);
    EXPECT_FALSE(server.requests("/user/refreshtoken").last().hasHeader("Authorization"));
}

TEST_F(Configuration, ARefusedTokenRefreshLogsItsReplyWithTheTokenMasked)
{
    begin();
    // The refusal carries a token as well. The reply is logged because its message helps to find
    // the cause, so the token inside it has to be masked first.
    server.setReply("/user/refreshtoken",
                    jsonBody(R"({"status":0,"message":"token expired","data":{"token":"tok-leak"}})"), 1);
    LogCapture log;
    QString kept = "tok-old";
    EXPECT_FALSE(business->updateToken(kept));
    EXPECT_EQ(kept, "tok-old");
    EXPECT_EQ(log.messagesWith("-- ret failed:").size(), 1);
    EXPECT_TRUE(log.contains("token expired"));
    EXPECT_FALSE(log.contains("tok-leak"));
    EXPECT_FALSE(log.contains("tok-old"));
}

TEST_F(Configuration, SignallingAddress)
{
    begin();
    QString address = "a", time = "t";
    // With 0 and an empty room id the call is refused before anything is sent, as the request
    // count shows.
    EXPECT_FALSE(business->getImServerAddr(0, 3, "", address, time));
    EXPECT_EQ(server.requests().size(), 0);

    // Here data is the address itself as a text, not an object with fields.
    server.setReply("/service/chat", QByteArray(R"({"status":1,"data":"http://im/"})"), 1);
    EXPECT_TRUE(business->getImServerAddr(100, 3, "c1 &x=1", address, time));
    EXPECT_EQ(address, "http://im/");
    // The reply brought no time, and the "t" from before the call is gone: a success resets this
    // output instead of leaving the old value.
    EXPECT_EQ(time, "");
    const BusinessServer::Request request = server.requests("/service/chat").first();
    EXPECT_EQ(request.queryValue("i"), "100");
    EXPECT_EQ(request.queryValue("t"), "3");
    // Unencoded, the ampersand would end the value at "c1 " and turn x=1 into an item of its own.
    EXPECT_EQ(request.queryValue("l"), "c1 &x=1"); // the room id travels as one value
    EXPECT_EQ(request.queryValue("sign"), "0");
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();

    address = "kept";
    server.setReply("/service/chat", QByteArray(R"({"status":0,"data":"http://other/"})"), 1);
    EXPECT_FALSE(business->getImServerAddr(100, 3, "c1", address, time));
    EXPECT_EQ(address, "kept");
    // A refusal leaves the line alone because the server did answer; the time-out and the HTTP 500
    // below are what switch it.
    EXPECT_FALSE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"));

    server.setFault("/service/chat", Fault::Hang, 1);
    EXPECT_FALSE(business->getImServerAddr(100, 3, "c1", address, time));
    EXPECT_TRUE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"));
    // The line now points at the backup, so its failure switches back to the main server: two
    // failed calls end where they began.
    backup.setFault("/service/chat", Fault::Error500, 1);
    EXPECT_FALSE(business->getImServerAddr(100, 3, "c1", address, time));
    EXPECT_FALSE(HostUrlCenter::instance()->isUsingBackup("businessServerUrl"));
}

TEST_F(Configuration, UpdateInformationNamesThePlatformOfTheUser)
{
    // The role is compared with its case: "teacher" gives 1 and "student" gives 2, while "Teacher"
    // and "STUDENT" fall to 3 like every other role tried here.
    const QPair<const char *, const char *> roles[] = {
        {"student", "2"}, {"teacher", "1"}, {"assistant", "3"}, {"Teacher", "3"}, {"STUDENT", "3"}};
    for (const auto &role : roles) {
        fresh();
        begin(role.first, role.first == QLatin1String("teacher") ? "t1" : (role.first == QLatin1String("student") ? "s1" : "a1"));
        EXPECT_FALSE(business->getUpdateInfo("123").isEmpty());
        const BusinessServer::Request request = server.requests("/tool/version/check_institution").first();
        EXPECT_EQ(request.field("platform"), role.second) << role.first;
        EXPECT_EQ(request.field("inner_institution_id"), "123");
        EXPECT_EQ(request.fieldNames(), QStringList({"inner_institution_id", "client_type", "architecture",
                                                     "version_name", "platform", "trace_id"}));
        EXPECT_FALSE(request.hasHeader("Authorization"));
    }
    for (const ReplyVariant &variant : plainVariants(R"({"version":"9"})")) {
        // The session of the last role is still running, so only the reply changes from round to
        // round.
        server.setReply("/tool/version/check_institution", variant.response, 1);
        EXPECT_EQ(!business->getUpdateInfo("123").isEmpty(), variant.success) << variant.name;
    }
}

TEST_F(Configuration, VirtualDeviceNamesRaiseTheVersion)
{
    begin();
    // The version is input and output: 3 goes out as name_version, and the version in the reply,
    // 5, comes back in the same variable.
    int version = 3;
    EXPECT_EQ(business->getVirtualDeviceNames(version, token()), QStringList({"Virtual Camera", "OBS Virtual Camera"}));
    EXPECT_EQ(version, 5);
    const BusinessServer::Request request = server.requests("/service/ini/virtualDeviceNames").first();
    EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();
    EXPECT_EQ(request.field("name_version"), "3");

    // The bearer header goes with the request even when the token is empty.
    int anonymousVersion = 3;
    business->getVirtualDeviceNames(anonymousVersion, QString());
    EXPECT_EQ(server.requests("/service/ini/virtualDeviceNames").last().header("Authorization"), "Bearer ");

    server.setReply("/service/ini/virtualDeviceNames", QByteArray(R"({"status":1,"data":{"names":"a;b;;c;"}})"), 1);
    // The names are split at the semicolons and empty parts are dropped: "a;b;;c;" has five parts,
    // of which three remain.
    EXPECT_EQ(business->getVirtualDeviceNames(version, token()), QStringList({"a", "b", "c"}));
    // An accepted reply without a version sets 0, while a failed request further down leaves the
    // caller's number as it was.
    EXPECT_EQ(version, 0);

    for (const ReplyVariant &variant : plainVariants(R"({"version":9,"names":"x;"})")) {
        server.setReply("/service/ini/virtualDeviceNames", variant.response, 1);
        // Reset in each round, so that a 9 taken from an accepted reply cannot be mistaken for the
        // result of a later one.
        version = 4;
        const QStringList names = business->getVirtualDeviceNames(version, token());
        EXPECT_EQ(!names.isEmpty(), variant.success) << variant.name;
        EXPECT_EQ(version, variant.success ? 9 : 4) << variant.name;
    }
}

TEST_F(Configuration, DeviceTestDataOrADiagnosticThatIsNoJson)
{
    begin();
    const QString data = business->getDeviceTestData("app1", "t1", "teacher", "en", token(), "0");
    EXPECT_EQ(Json(data).getString("video"), server.url("/files/device-test.mp4"));
    business->getDeviceTestData("app1", "t1", "teacher", "en", QString(), "0");
    EXPECT_EQ(server.requests("/service/check/equipment").last().header("Authorization"), "Bearer ");

    // The 401 is Qt's error code for an internal server error, not an HTTP status: the HTTP 500
    // served here is reported by its QNetworkReply value. A reply that arrives but cannot be used
    // gives "failed".
    const QPair<Fault, const char *> failures[] = {{Fault::Hang, "timeout"}, {Fault::Error500, "neterror:401"},
                                                   {Fault::NonJson, "failed"}, {Fault::Empty, "failed"}};
    for (const auto &failure : failures) {
        server.setFault("/service/check/equipment", failure.first, 1);
        const QString text = business->getDeviceTestData("app1", "t1", "teacher", "en", token(), "0");
        EXPECT_TRUE(text.contains(failure.second)) << text.toStdString();
        // Data and diagnostics share one return value, so a diagnostic must not parse as a JSON
        // object, or a caller could not tell the two apart.
        EXPECT_FALSE(QJsonDocument::fromJson(text.toUtf8()).isObject());
    }
}

} // namespace
