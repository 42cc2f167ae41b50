// The request frame: trace ids, signatures, request headers, blocking waits and their time-outs,
// the manager replacement, the generic GET, the server time and the test start mode.
#include "BusinessFixture.h"

#include "adapter/business/AsyncNetworkCallback.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "utils/utility/Utility.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace businesstest;

namespace {

// The slot is named through SLOT() and found by its text at run time, so the class needs Q_OBJECT
// and the moc file included at the end of this source.
class CountReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QPair<int, qint64>> results;

public slots:
    void onCount(std::shared_ptr<RoomMemberCountResult> result, qint64 tag)
    {
        // Packs two numbers into one: code 1 with a count of 23 gives 1023, and dividing by 1000
        // gives the code back as long as the count stays below 1000. A null result is recorded as
        // -1 instead of being read.
        results.append({result ? result->code * 1000 + result->count : -1, tag});
    }
};

class RequestFrame : public BusinessFixture
{
};

TEST_F(RequestFrame, TraceIdsAreVersionAndSixteenFreshDigits)
{
    begin();
    // The version is escaped because its dots would otherwise match any character. The anchors
    // make sure that nothing follows the sixteen digits.
    const QRegularExpression shape(QStringLiteral("^win_%1_\\d{16}$").arg(QRegularExpression::escape(ClientContext::getClientVersion())));
    QSet<QString> seen;
    LogCapture log;
    for (int i = 0; i < 20; ++i) {
        const QString id = business->generateTraceId();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // Asks for more than 15 different ids among 20, which an id that is constant or changes with
    // the second would miss by far.
    EXPECT_GT(seen.size(), 15);
    EXPECT_TRUE(log.contains("API call: trace_id:win_"));
}

// The reward animation seeds the C library's generator with the current second before its draw,
// and the class-mode services are made beside the client's own, mostly in the same second: the
// trace ids must still differ.
TEST_F(RequestFrame, TraceIdsStayFreshWhenTheGeneratorCouldBeSeededAgain)
{
    begin();
    // The same seed makes rand() repeat its sequence, so an id drawn from it alone would come out
    // twice.
    std::srand(7);
    const QString first = business->generateTraceId();
    std::srand(7);
    EXPECT_NE(business->generateTraceId(), first) << first.toStdString();

    // Made directly after each other, most likely within one second: services that seeded
    // themselves with that second would give equal first ids.
    DefaultBusinessService one;
    DefaultBusinessService another;
    const QString ofOne = one.generateTraceId();
    EXPECT_NE(another.generateTraceId(), ofOne) << ofOne.toStdString();
}

// The signature rule written out independently of the client: the MD5 hex of (the MD5 hex of the
// UTF-8 query text, then the secret), the query text holding the values as they are.
QString ruleSign(const QString &rawQuery, const QString &secret)
{
    // The secret is appended to the hex text of the first hash, 32 lower-case characters, not to
    // its 16 raw bytes.
    const QByteArray inner = QCryptographicHash::hash(rawQuery.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(QCryptographicHash::hash(inner + secret.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Values that percent-encoding would change, and some that it would not.
const struct
{
    const char *name;
    // Held as UTF-8 and converted with fromUtf8 in the tests. "u%207" has to arrive with its
    // percent sign: one decoding too many would make it "u 7".
    const char *value;
} kRawValues[] = {
    {"plain", "u7"},       {"blank", "u 7"},     {"plus", "u+7"},       {"ampersand", "u&7"},
    {"equals", "u=7"},     {"percent", "u%207"}, {"latin", "Zoë"},      {"chinese", "课堂"},
    {"all of them", "u 7+&=%é课"},
};

TEST_F(RequestFrame, SignatureUsesTheSecretOfTheEnvironment)
{
    begin();
    // The items are given in the wrong order on purpose: the text is sorted by name, and the
    // blank, ampersand and equals sign in the value stay as they are.
    const QString query = DefaultBusinessService::signedQueryText({{"version", "2"}, {"app_id", "a b&c=d"}});
    EXPECT_EQ(query, "app_id=a b&c=d&version=2");
    EXPECT_EQ(business->makeSign(query), ruleSign(query, server.signSecret()));

    // The secret is looked up at each signature, so a changed setting counts at once, without a
    // new service.
    context()->setConfigValue("businessSignSecretTest", "another-secret");
    EXPECT_EQ(business->makeSign(query), ruleSign(query, "another-secret"));
}

TEST_F(RequestFrame, AFormRequestIsSignedOverTheRawValuesAndTheServerAcceptsIt)
{
    begin();
    const QString version = ClientContext::getClientVersion();
    for (const auto &c : kRawValues) {
        SCOPED_TRACE(c.name);
        const QString userId = QString::fromUtf8(c.value);
        // Cleared in each round, so that the count of one and the first request below belong to
        // the current value.
        server.clearRequests();
        EXPECT_FALSE(business->getUserConfigParams("app1", userId, "teacher", "en", token()).isEmpty());
        ASSERT_EQ(server.requests("/service/ini/user").size(), 1);
        const BusinessServer::Request request = server.requests("/service/ini/user").first();
        EXPECT_EQ(request.field("user_id"), userId);
        // Written out in alphabetical order, which differs from the order in which the form
        // carries the fields; sign and trace_id are not part of it.
        EXPECT_EQ(request.field("sign"),
                  ruleSign("app_id=app1&client_type=windows&lang=en&user_id=" + userId + "&user_type=teacher&version=" +
                               version,
                           server.signSecret()));
        EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();
    }
}

// A signed request whose items travel in the query: encoded for the transport, signed as they are.
TEST_F(RequestFrame, AQueryRequestIsSignedOverTheRawValuesAndTheServerAcceptsIt)
{
    begin();
    for (const auto &c : kRawValues) {
        SCOPED_TRACE(c.name);
        const QString value = QString::fromUtf8(c.value);
        server.clearRequests();
        // The signature is made here from the raw values. The encoding for the transport comes
        // only with queryText, and the trace id is added after both, outside the signed text.
        const DefaultBusinessService::QueryItems items =
            business->withSign({{"client_type", "windows"}, {"name_version", value}, {"version", "9"}});
        const QString path = "/service/ini/virtualDeviceNames?" + DefaultBusinessService::queryText(items) +
                             "&trace_id=" + business->generateTraceId();
        const auto reply = DefaultBusinessService::takeReply(business->getSync(business->createRequest(path, token()), 5));
        ASSERT_TRUE(reply.arrived);
        ASSERT_EQ(server.requests("/service/ini/virtualDeviceNames").size(), 1);
        const BusinessServer::Request request = server.requests("/service/ini/virtualDeviceNames").first();
        // The server sees the original value after decoding, so encoding it changed nothing for
        // the receiver, and the sign over the raw value fits what it received.
        EXPECT_EQ(request.queryValue("name_version"), value);
        EXPECT_EQ(request.queryValue("sign"),
                  ruleSign("client_type=windows&name_version=" + value + "&version=9", server.signSecret()));
        EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();
        EXPECT_FALSE(reply.text.contains("sign error")) << reply.text.toStdString();
    }
}

TEST_F(RequestFrame, TheServerRefusesASignThatIsNotOverTheValuesItReceived)
{
    begin();
    const QString version = ClientContext::getClientVersion();
    // Holds a blank, reserved characters and letters outside ASCII, so its raw and its encoded
    // form differ and lead to different signatures.
    const QString userId = QStringLiteral("u 7+&=é课");
    const DefaultBusinessService::QueryItems fields = {{"client_type", "windows"}, {"app_id", "app1"},
                                                       {"user_id", userId},        {"user_type", "teacher"},
                                                       {"lang", "en"},             {"version", version}};
    // Both texts are sorted by hand and differ only in the encoding, so the second case fails for
    // that reason alone.
    const QString rawText =
        "app_id=app1&client_type=windows&lang=en&user_id=" + userId + "&user_type=teacher&version=" + version;
    const QString encodedText = "app_id=app1&client_type=windows&lang=en&user_id=" + percentEncodeText(userId) +
                                "&user_type=teacher&version=" + percentEncodeText(version);
    const struct
    {
        const char *name;
        QString sign;
        bool accepted;
    } cases[] = {
        {"over the raw values", ruleSign(rawText, server.signSecret()), true},
        {"over the encoded values", ruleSign(encodedText, server.signSecret()), false},
        {"with another secret", ruleSign(rawText, "another-secret"), false},
        {"empty", QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a copy of the unsigned fields; otherwise the sign of one case
        // would stay in the form of the next.
        DefaultBusinessService::QueryItems items = fields;
        items.append({"sign", c.sign});
        items.append({"trace_id", business->generateTraceId()});
        QNetworkRequest request = business->createRequest("/service/ini/user", token());
        const auto reply = DefaultBusinessService::takeReply(
            business->postForm(request, DefaultBusinessService::createFormBody(items), 5));
        // A refused signature is still an answered request: the reply arrives, and the refusal
        // stands in its text.
        ASSERT_TRUE(reply.arrived);
        // The requests of the earlier cases are still recorded, so the current one is the last.
        EXPECT_EQ(server.requests("/service/ini/user").last().problems.contains("sign"), !c.accepted);
        EXPECT_EQ(reply.text.contains("sign error"), !c.accepted) << reply.text.toStdString();
    }
}

TEST_F(RequestFrame, WithoutAKnownEnvironmentTheSignUsesTheEmptySecret)
{
    begin();
    // The loopback server has to check with the empty secret too, or it would refuse the signature
    // that this test expects.
    server.setSignSecret(QString());
    const QString version = ClientContext::getClientVersion();
    // "Test" belongs to the unknown ones: the name of the environment is compared with its case.
    for (const char *environment : {"", "production", "Test"}) {
        SCOPED_TRACE(environment);
        context()->setConfigValue("evniornment", environment);
        server.clearRequests();
        LogCapture log;
        EXPECT_FALSE(business->getUserConfigParams("app1", "t1", "teacher", "en", token()).isEmpty());
        const BusinessServer::Request request = server.requests("/service/ini/user").first();
        EXPECT_EQ(request.field("sign"),
                  ruleSign("app_id=app1&client_type=windows&lang=en&user_id=t1&user_type=teacher&version=" + version,
                           QString()));
        EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();
        // The request goes out all the same, so this log line, which names the environment in
        // quotes, is the visible trace of the lacking secret.
        EXPECT_TRUE(log.contains(QStringLiteral("DefaultBusinessService::makeSign: no signing secret for the environment \"") +
                                 environment + "\""));
    }
}

TEST_F(RequestFrame, RequestsCarryTheBearerOnlyWithAToken)
{
    begin();
    const QNetworkRequest anonymous = business->createRequest("/p?x=1", QString());
    EXPECT_EQ(anonymous.url().toString(), server.url("/p?x=1"));
    EXPECT_FALSE(anonymous.hasRawHeader("Authorization"));
    EXPECT_EQ(business->createRequest("/p", "tok").rawHeader("Authorization"), "Bearer tok");

    LogCapture log;
    // The request is built but not sent, as its address is logged on creation. The values of token
    // and third_token are blanked while their names and the harmless a=1 remain.
    business->createRequest("/user/iniinfo?token=tok-secret&third_token=tp-secret&a=1", QString());
    EXPECT_TRUE(log.contains("DefaultBusinessService::createRequest:" + server.url("/user/iniinfo?token=&third_token=&a=1")));
    EXPECT_FALSE(log.contains("-secret"));
}

// The base address is a setting the business server may send: it is logged on one line.
TEST_F(RequestFrame, TheAddressLogStaysOnOneLine)
{
    begin();
    // The line break is put into the setting itself, so it reaches the log through the base
    // address and not through the path.
    context()->setConfigValue("businessServerUrl", server.url("/\nforged line"));
    LogCapture log;
    business->createRequest("/p", QString());
    EXPECT_TRUE(log.contains("DefaultBusinessService::createRequest:"));
    for (const QString &line : log.messages())
        EXPECT_FALSE(line.contains('\n')) << line.toStdString();
}

TEST_F(RequestFrame, TimedOutWaitGivesNoReplyAndANewManager)
{
    begin();
    server.setFault("/slow", Fault::Hang);
    QNetworkAccessManager *before = business->networkManager();
    // No answer will come, so the wait runs out after two time units. The result is null and there
    // is no reply for the caller to delete.
    QNetworkReply *reply = business->getSync(business->createRequest("/slow", QString()), 2);
    EXPECT_EQ(reply, nullptr);
    EXPECT_NE(business->networkManager(), before);

    // The next request goes through the new manager and is answered.
    QNetworkReply *next = business->getSync(business->createRequest("/question/result", token()), 20);
    ASSERT_NE(next, nullptr);
    // Shows that the replacement is really used: the reply belongs to the manager that the service
    // now holds.
    EXPECT_EQ(next->manager(), business->networkManager());
    // A reply that did arrive belongs to the caller of getSync, who has to release it.
    next->deleteLater();
}

TEST_F(RequestFrame, TimeOutOfZeroOrLessMeansAThousandSeconds)
{
    begin();
    // Shortens the time unit to one millisecond, so that the thousand seconds pass in one real
    // second.
    business->setTimeoutUnitMs(1);
    server.setFault("/slow", Fault::Hang);
    for (int seconds : {0, -5}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(business->getSync(business->createRequest("/slow", QString()), seconds), nullptr);
        // Only the lower bound is checked, as a slow machine may take longer. A zero taken
        // literally would return at once and fail here.
        EXPECT_GE(clock.elapsed(), 1000) << seconds;
    }
}

// Once the main event loop has returned, a blocking wait gives up at once and keeps the manager
// (a time-out would replace it).
TEST_F(RequestFrame, AWaitAfterTheMainLoopEndedGivesNoReplyAndKeepsTheManager)
{
    begin();
    server.setFault("/slow", Fault::Hang);
    // One request is answered normally first, so the manager compared below is one that is in
    // working use.
    QNetworkReply *answered = business->getSync(business->createRequest("/question/result", token()), 20);
    ASSERT_NE(answered, nullptr);
    answered->deleteLater();
    QNetworkAccessManager *before = business->networkManager();

    // The flag is global and would make later waits give up as well, so it is raised for this one
    // call and lowered before the results are looked at.
    isApplicationQuitting = true;
    QNetworkReply *reply = business->getSync(business->createRequest("/slow", QString()), 20);
    isApplicationQuitting = false;
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(business->networkManager(), before);
}

TEST_F(RequestFrame, ReplacingTheManagerFailsTheRequestsStillRunning)
{
    begin();
    server.setFault("/comment/get/value", Fault::Hang);
    server.setFault("/slow", Fault::Hang);
    // Both signals are watched, because the point is which of them an aborted request ends with.
    QSignalSpy ok(business, &BusinessService::signal_getRemoteRawDataOK);
    QSignalSpy failed(business, &BusinessService::signal_getRemoteRawDataFailed);
    business->getRemoteRawData(1, 0, "c1");
    // Waits until the server has the request, so that it is certainly running when the time-out
    // below replaces the manager.
    ASSERT_TRUE(qortest::waitUntil([&] { return server.requestCount("/comment/get/value") == 1; }));

    // The time-out of this second request is what replaces the manager, and with the old manager
    // the unrelated read is aborted.
    EXPECT_EQ(business->getSync(business->createRequest("/slow", QString()), 2), nullptr);
    // The aborted read still ends: its receiver gets the empty text it can judge.
    ASSERT_TRUE(waitFor(ok));
    // Lets the remaining replies be handled before counting, so that a second or a late failure
    // signal would be noticed.
    ASSERT_TRUE(repliesHandled());
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(ok.first().first().toString(), "");
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(RequestFrame, ReplyReadingCodes)
{
    begin();
    QString text = "kept";
    // No reply at all has a code of its own, 99, and the text of the caller is left alone, as it
    // is after an HTTP error.
    EXPECT_EQ(DefaultBusinessService::readReply(nullptr, text), 99);
    server.setFault("/broken", Fault::Error500);
    QNetworkReply *failed = business->getSync(business->createRequest("/broken", QString()), 20);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(DefaultBusinessService::readReply(failed, text), int(QNetworkReply::InternalServerError));
    EXPECT_EQ(text, "kept");
    ResultStatus record;
    // Two results at once: the return value is Qt's network error, while the record gets 3 for a
    // reply with an error. Without a reply both are 4.
    EXPECT_EQ(business->parseResponse(failed, record), int(QNetworkReply::InternalServerError));
    EXPECT_EQ(record.code, 3);
    ResultStatus none;
    EXPECT_EQ(business->parseResponse(nullptr, none), 4);
    EXPECT_EQ(none.code, 4);
    // Neither of the two reading calls may delete the reply, as it is read twice; releasing it is
    // left to the test.
    failed->deleteLater();
}

TEST_F(RequestFrame, CheckReplyDropsBlanksAndLineFeeds)
{
    begin();
    // The blank inside the value "a b" is there to show that blanks go everywhere, not only
    // between the fields, and the carriage return that line feeds go but it stays.
    server.setReply("/cdn", QByteArray("{\"url\": \"a b\",\n \"x\": 1}\r\n"));
    QString body, error;
    business->checkReply(QNetworkRequest(QUrl(server.url("/cdn"))), body, error);
    EXPECT_EQ(body, "{\"url\":\"ab\",\"x\":1}\r");
    EXPECT_EQ(error, "");
    // Nothing is added to the request passed in, so an address outside the business server gets no
    // login.
    EXPECT_FALSE(server.requests("/cdn").first().hasHeader("Authorization"));

    // A port nobody listens on: the connection is refused.
    business->checkReply(QNetworkRequest(QUrl("http://127.0.0.1:1/x")), body, error);
    // The body of the earlier success is emptied, so a failure cannot be read with old content.
    EXPECT_EQ(body, "");
    EXPECT_EQ(error, QStringLiteral("net error,code=%1").arg(int(QNetworkReply::ConnectionRefusedError)));

    server.setFault("/hang", Fault::Hang);
    // A wait that runs out leaves no reply, which gives its own text instead of a network error
    // code.
    business->checkReply(QNetworkRequest(QUrl(server.url("/hang"))), body, error);
    EXPECT_EQ(error, "reply is null");
}

TEST_F(RequestFrame, ServerTimeComesFromTheDateHeaderWithOneFallback)
{
    begin();
    context()->setConfigValue("serverTimeUrl", server.url("/time/primary"));
    context()->setConfigValue("serverTimeBackupUrl", server.url("/time/backup"));
    QSignalSpy time(NotificationCenter::instance(), &NotificationCenter::signal_fetchservertime_success);
    business->fetchServerTime();
    ASSERT_TRUE(waitFor(time));
    // Compared with the local clock, since the server runs on the same machine. Two minutes leave
    // ample room for the header's whole seconds and a slow run.
    EXPECT_LT(qAbs(time.first().first().toDateTime().secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(server.requestCount("/time/backup"), 0);

    time.clear();
    // The primary fails from here on, so the next two calls each go on to the backup.
    server.setFault("/time/primary", Fault::Error500);
    business->fetchServerTime();
    ASSERT_TRUE(waitFor(time));
    EXPECT_EQ(server.requestCount("/time/backup"), 1);

    time.clear();
    server.setFault("/time/backup", Fault::Error500);
    business->fetchServerTime();
    // The second request to the backup marks the end of the chain. Only after its reply has been
    // handled does the lack of a signal mean anything.
    ASSERT_TRUE(qortest::waitUntil([&] { return server.requestCount("/time/backup") == 2; }));
    ASSERT_TRUE(repliesHandled());
    EXPECT_EQ(time.count(), 0);
    EXPECT_EQ(server.requestCount("/time/backup"), 2);
    // Three calls make three requests to the primary and two to the backup: each address is asked
    // once per call and neither is tried again.
    EXPECT_EQ(server.requestCount("/time/primary"), 3);
}

TEST_F(RequestFrame, ClassInfoReachesTheDescribedSlotOnce)
{
    begin();
    CountReceiver receiver;
    business->getClassInfo("app1", "c1", token(),
                           {&receiver, SLOT(onCount(std::shared_ptr<RoomMemberCountResult>, qint64)), 77});
    ASSERT_TRUE(qortest::waitUntil([&] { return !receiver.results.isEmpty(); }));
    // Undoes the packing of the receiver: whatever the member count is below 1000, the division
    // leaves the code.
    EXPECT_EQ(receiver.results.first().first / 1000, 1);
    // The tag given with the slot comes back unchanged, so a receiver can tell which request a
    // result belongs to.
    EXPECT_EQ(receiver.results.first().second, 77);
    const BusinessServer::Request request = server.requests("/brisova/class/info").first();
    // This request carries no sign, and the server notes no problem with that.
    EXPECT_EQ(request.fieldNames(), QStringList({"app_id", "room_id", "version", "trace_id"}));
    EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();

    // A callback of kind 0 emits nothing but still goes away with its manager.
    auto *manager = new QNetworkAccessManager();
    // QPointer turns null when its object is deleted, so the test can watch both objects without
    // owning them.
    QPointer<QNetworkAccessManager> managerAlive(manager);
    auto *callback = new AsyncNetworkCallback(manager, nullptr);
    QPointer<AsyncNetworkCallback> callbackAlive(callback);
    callback->bind(AsyncNetworkCallback::None, {&receiver, SLOT(onCount(std::shared_ptr<RoomMemberCountResult>, qint64)), 1});
    manager->get(QNetworkRequest(QUrl(server.url("/time"))));
    // The test deletes neither of them: once the reply has been handled, the manager and the
    // callback have to be gone by themselves.
    ASSERT_TRUE(qortest::waitUntil([&] { return !managerAlive && !callbackAlive; }));
    // Still the one result of the first request, so the second callback did not call the slot.
    EXPECT_EQ(receiver.results.size(), 1);
}

// Whatever the business server answers, each log line that carries its reply stays one line
// and the log grows by a bounded amount.
TEST_F(RequestFrame, ReplyTextsAreLoggedCutAndOnOneLine)
{
    // The doubled backslashes leave JSON escapes in the body. Parsing turns them into a line feed,
    // a carriage return, a null and an escape character, which would be invalid JSON if sent raw.
    // The long tail tests the cut.
    const QByteArray payload = "a\\nb\\rc\\u0000d\\u001be" + QByteArray(200000, 'x');
    const QByteArray accepted = "{\"status\":1,\"data\":{\"v\":\"" + payload + "\"}}";
    // Some requests take the number 1 as success and others the text "ok". Each path gets both
    // forms and the refusal, so its success and its failure messages are both covered.
    const QByteArray acceptedRecord = "{\"status\":\"ok\",\"data\":{\"v\":\"" + payload + "\"}}";
    const QByteArray refused = "{\"status\":0,\"message\":\"" + payload + "\"}";
    using Call = std::function<void(DefaultBusinessService *, const QString &token)>;
    const struct
    {
        const char *name;
        const char *path;
        // Hides the different arguments of the requests behind one shape; the results are ignored,
        // as this test looks at the log alone.
        Call call;
    } cases[] = {
        {"user parameters", "/service/ini/user",
         [](DefaultBusinessService *b, const QString &t) { b->getUserConfigParams("app1", "t1", "teacher", "en", t); }},
        {"class parameters", "/service/ini/class",
         [](DefaultBusinessService *b, const QString &t) {
             QString raw;
             b->getClassConfigParams("app1", "c1", "t1", "teacher", "en", t, "3", "t1", raw);
         }},
        {"signalling address", "/service/chat",
         [](DefaultBusinessService *b, const QString &) {
             QString address, time;
             b->getImServerAddr(100, 3, "c1", address, time);
         }},
        {"inner institution ids", "/user/iniinfo",
         [](DefaultBusinessService *b, const QString &t) { b->requestInnerInstId(t, 10); }},
        {"virtual devices", "/service/ini/virtualDeviceNames",
         [](DefaultBusinessService *b, const QString &t) {
             int version = 0;
             b->getVirtualDeviceNames(version, t);
         }},
        {"device test data", "/service/check/equipment",
         [](DefaultBusinessService *b, const QString &t) { b->getDeviceTestData("app1", "t1", "teacher", "en", t, "0"); }},
        {"update information", "/tool/version/check_institution",
         [](DefaultBusinessService *b, const QString &) { b->getUpdateInfo("123"); }},
        {"roll call key", "/roll/setkey",
         [](DefaultBusinessService *b, const QString &t) { b->largeClassGetSignInKey("t1", "c1", "0", t); }},
        {"light-weight join", "/institution/get/sdk",
         [](DefaultBusinessService *b, const QString &) {
             JoinRoomInfo info;
             info.appId = "100";
             b->joinLightWeightClassRoom(info, 10);
         }},
        {"institution model", "/institution/get/model",
         [](DefaultBusinessService *b, const QString &) { b->getInstitutionInfo({100, "t1", 7, 2, "third"}, 10); }},
    };
    begin();
    for (const auto &c : cases) {
        for (const QByteArray &reply : {accepted, acceptedRecord, refused}) {
            SCOPED_TRACE(std::string(c.name) + (reply == refused ? " refused" : " accepted"));
            for (BusinessServer *s : {&server, &backup})
                s->setReply(c.path, reply);
            // Created after the replies are set and dropped at the end of the round, so each bound
            // applies to one call with its retries.
            LogCapture log;
            c.call(business, token());
            // An unsent request would leave a short log and pass the check below. Both servers are
            // counted, as a failure may have moved the line.
            ASSERT_GT(server.requestCount(c.path) + backup.requestCount(c.path), 0);
            // The limit of 65536 is well below the 200000 characters of the payload, so a single
            // reply logged in full exceeds it.
            qortest::expectLinesWholeAndBounded(log, 64 * 1024);
            for (BusinessServer *s : {&server, &backup}) {
                s->clearOverrides();
                s->clearRequests();
            }
            // Refused replies can leave a key on its backup line, so the lines are put back and
            // each round starts on the main server.
            resetLines();
        }
    }
}

TEST_F(RequestFrame, TestStartModeAnswersLocally)
{
    // The class is begun as "1vs1" while the scenario says "smallClass"; the answer to joining
    // further down shows the latter.
    begin(QStringLiteral("teacher"), QStringLiteral("t1"), {{"id", "c1"}, {"category", "1vs1"}, {"teacher_id", "100"}},
          R"("startMode":"testisolated","scenario":"smallClass")");
    const ResultStatus login = business->login({"app1", "t1", "T", "teacher", token(), ""}, 10);
    EXPECT_EQ(login.code, 1);
    EXPECT_TRUE(login.time.isValid());

    context()->setClassMode("smallClass");
    const ClassStatusResult join =
        business->joinClassRoom({"app1", "c1", "r1", "n", "", "t1", "teacher", "", "", token()}, 10);
    EXPECT_EQ(join.code, 1);
    EXPECT_EQ(join.action, "");
    // Room and teacher are not made up: the room id comes from the join request and the teacher id
    // from the class given to begin.
    EXPECT_EQ(join.roomId, "r1");
    EXPECT_EQ(join.teacherId, "100");
    EXPECT_EQ(join.category, "smallClass");
    ASSERT_EQ(join.students.size(), 16);
    // The sixteen students are numbered from 101, so the last one is 101 + 15 = 116, and the
    // number appears in the name as well.
    EXPECT_EQ(join.students.first().value("id").toString(), "101");
    EXPECT_EQ(join.students.last().value("name").toString(), "116");

    const ClassActionResult started = business->startClass("app1", "t1", "c1", 0, token());
    EXPECT_EQ(started.code, 1);
    EXPECT_EQ(started.action, "start");
    // Starting answers with status 2 and ending with 3, without any server deciding on it.
    EXPECT_EQ(started.status, 2);
    const ClassActionResult ended = business->endClass("app1", "t1", "c1", token());
    EXPECT_EQ(ended.status, 3);
    const ClassStatusResult status = business->getClassStatus("app1", "c1", token());
    EXPECT_EQ(status.code, 1);
    // The start and the end above were only answered: the class itself did not change, so its
    // status still reads 1 and there is no end time.
    EXPECT_EQ(status.status, 1);
    EXPECT_FALSE(status.endTime.isValid());
    // An ended class answers with its own status and the end time.
    context()->getCurrentClass()->setStatus(3);
    const ClassStatusResult over = business->getClassStatus("app1", "c1", token());
    EXPECT_EQ(over.status, 3);
    EXPECT_TRUE(over.endTime.isValid());
    // An ended class fills the end time and leaves the other time invalid, so a caller has to
    // check which one is set.
    EXPECT_FALSE(over.time.isValid());
    const InstitutionInfoResult institution = business->getInstitutionInfo({42, "t1", 1, 0, ""}, 10);
    // The id of the request is echoed. In the light-weight join below it comes from the appId
    // text, "55", turned into a number.
    EXPECT_EQ(institution.institutionId, 42);
    EXPECT_EQ(institution.joinMode, 1);
    EXPECT_EQ(institution.code, 3);
    JoinRoomInfo lightWeight;
    lightWeight.appId = "55";
    lightWeight.classEntryId = "c1";
    const LightWeightClassStatusResult light = business->joinLightWeightClassRoom(lightWeight, 10);
    EXPECT_EQ(light.institutionId, 55);
    int version = 3;
    EXPECT_TRUE(business->getVirtualDeviceNames(version, token()).isEmpty());
    EXPECT_EQ(version, 3);
    EXPECT_TRUE(business->leaveClassRoom("app1", "t1", "c1"));
    // Counts over the whole test: not one of the calls above, from the login to leaving the class,
    // reached the server.
    EXPECT_EQ(server.requests().size(), 0);
}

} // namespace

#include "requestframe_test.moc"
