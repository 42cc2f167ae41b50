// The asynchronous operations against the loopback servers: each outcome is reported once, a
// failure for a transport error or a refusal, a success only for a success.
#include "BusinessFixture.h"

#include "utils/json/Json.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace businesstest;

namespace {

// Builds a scripted answer whose HTTP status is 200 unless told otherwise, so a case that only
// varies the JSON text is still a request that succeeded in transport. Refusals are expressed in
// the text, not in the HTTP status.
BusinessServer::Response body(const QByteArray &text, int status = 200)
{
    BusinessServer::Response response;
    response.status = status;
    response.body = text;
    return response;
}

// A reply given either as a body or as a fault.
struct Variant
{
    // Printed with each failed check, because the variants run in loops and the source position
    // alone would not tell which one failed.
    const char *name;
    Fault fault;
    // Served only when fault is Fault::None; for the other faults it stays empty and apply() does
    // not read it.
    QByteArray reply;
    // The outcome expected of the operation under test. The meaning is set by each test: the same
    // "status" text "ok" is a success for a reward and a refusal for a stream change.
    bool success;
};

// Until cleared: the network layer may send a request again after a reset.
void apply(BusinessServer &server, const QString &path, const Variant &variant)
{
    if (variant.fault == Fault::None)
        server.setReply(path, body(variant.reply));
    else
        server.setFault(path, variant.fault);
}

// Shared by the tests, which append all four to their own variants. The first two are replies that
// arrive complete but cannot be used, the last two are failures of the request itself. The
// courseware test relies on that difference, since its separate failure signal belongs to the last
// two.
const Variant kFailures[] = {
    {"non-JSON", Fault::NonJson, {}, false},
    {"empty", Fault::Empty, {}, false},
    {"HTTP 500", Fault::Error500, {}, false},
    {"reset", Fault::Reset, {}, false},
};

class AsyncApi : public BusinessFixture
{
};

// Checks the request of a stream change first, then how the reply is judged, and last what a
// refusal hands to its listener.
TEST_F(AsyncApi, StreamServiceChange)
{
    begin();
    // A spy records only what is emitted after its construction, so the spies are in place before
    // the first request goes out.
    QSignalSpy ok(business, &BusinessService::signal_changeStreamServiceSuccessed);
    QSignalSpy failed(business, &BusinessService::signal_changeStreamServiceFailed);
    business->changeStreamService("app1", "t1", "c1", "0", "zego", true, token());
    ASSERT_TRUE(waitFor(ok));
    EXPECT_EQ(ok.first().first().toString(), "zego");
    const BusinessServer::Request first = server.requests("/service/changeStreamService").first();
    EXPECT_TRUE(first.problems.isEmpty()) << first.problems.join(',').toStdString();
    EXPECT_EQ(first.field("force"), "1");
    business->changeStreamService("app1", "t1", "c1", "0", "zego", false, token());
    ASSERT_TRUE(waitFor(ok, 2));
    const BusinessServer::Request second = server.requests("/service/changeStreamService").last();
    EXPECT_EQ(second.field("force"), "0");
    // The two requests differ only in "force", and their signatures are equal: "force" is no input
    // of the signature, and neither is a value that changes from call to call.
    EXPECT_EQ(second.field("sign"), first.field("sign"));

    // Status 1 counts as success both as a number and as a text. The text "ok", which other
    // operations accept, is a refusal here.
    QList<Variant> variants = {{"number 1", Fault::None, R"({"status":1,"data":{"stream_name":"agora"}})", true},
                               {"text 1", Fault::None, R"({"status":"1","data":{"stream_name":"agora"}})", true},
                               {"refused", Fault::None, R"({"status":0,"msg":"busy"})", false},
                               {"text ok", Fault::None, R"({"status":"ok","msg":"ok?"})", false}};
    variants << kFailures[0] << kFailures[1] << kFailures[2] << kFailures[3];
    for (const Variant &variant : variants) {
        // The counts below are meant per variant, so what the previous round recorded has to go
        // first.
        ok.clear();
        failed.clear();
        apply(server, "/service/changeStreamService", variant);
        business->changeStreamService("app1", "t1", "c1", "0", "agora", false, token());
        // Either signal ends this wait. Waiting for the expected one alone would turn a wrong
        // outcome into a time-out and hide which signal came instead.
        ASSERT_TRUE(qortest::waitUntil([&] { return ok.count() + failed.count() > 0; })) << variant.name;
        // The first signal does not prove that it was the last. Once all replies are handled, a
        // second report of the same request would already be in the counts. The override is lifted
        // only afterwards, so that a resend after a reset meets the same fault.
        ASSERT_TRUE(repliesHandled()) << variant.name;
        server.clearOverrides();
        EXPECT_EQ(ok.count(), variant.success ? 1 : 0) << variant.name;
        EXPECT_EQ(failed.count(), variant.success ? 0 : 1) << variant.name;
    }
    ok.clear();
    failed.clear();
    // The trailing 1 limits the scripted answer to one request, so nothing has to be cleared
    // afterwards. The refusal then carries the reply's own status, 0, and its "msg", "busy", as
    // its two arguments.
    server.setReply("/service/changeStreamService", body(R"({"status":0,"msg":"busy"})"), 1);
    business->changeStreamService("app1", "t1", "c1", "0", "agora", false, token());
    ASSERT_TRUE(waitFor(failed));
    EXPECT_EQ(failed.first().at(0).toInt(), 0);
    EXPECT_EQ(failed.first().at(1).toString(), "busy");
}

// Whatever the server answers, each log line that carries its reply stays one line and the log
// grows by a bounded amount; the outcome is still reported.
TEST_F(AsyncApi, RepliesAreLoggedCutAndOnOneLine)
{
    // The doubled backslashes put JSON escapes into the reply, not raw characters: line feed,
    // carriage return, NUL and escape appear only once a reader decodes the string. The 200000
    // letters exceed the 65536 bound checked below, so a reply logged whole would fail the test.
    const QByteArray payload = "a\\nb\\rc\\u0000d\\u001be" + QByteArray(200000, 'x');
    begin();
    QSignalSpy changed(business, &BusinessService::signal_changeStreamServiceSuccessed);
    QSignalSpy notChanged(business, &BusinessService::signal_changeStreamServiceFailed);
    QSignalSpy courseware(business, &BusinessService::signal_getLessonCoursewareSuccess);
    const auto change = [this] { business->changeStreamService("app1", "t1", "c1", "0", "zego", false, token()); };
    const struct
    {
        const char *name;
        const char *path;
        QByteArray reply;
        // Stored as a callable because the cases start different operations; it runs only after
        // the case's reply is scripted and the log capture is open.
        std::function<void()> call;
        // The signal that ends the case. For the refused courseware it is the success signal,
        // since that request ends in an empty list when refused.
        QSignalSpy *outcome;
        // A piece of the log line that carries the reply. Finding it shows that the line was
        // written at all; without it the check of line lengths would also pass on an empty log.
        const char *label;
    } cases[] = {
        {"accepted change", "/service/changeStreamService",
         "{\"status\":1,\r\n\"data\":{\"stream_name\":\"zego\",\"v\":\"" + payload + "\"}}\n", change, &changed,
         "--data; 2 "},
        {"refused change", "/service/changeStreamService", "{\"status\":0,\n\"msg\":\"" + payload + "\"}\r\n", change,
         &notChanged, "--api changeStreamServiceFinished succeed:"},
        {"refused courseware", "/file/get/clilistlessondoc", "{\"status\":0,\n\"msg\":\"" + payload + "\"}",
         [this] { business->getLessonCourseware("c1", token()); }, &courseware, "getLessonCourseware-failed:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (QSignalSpy *spy : {&changed, &notChanged, &courseware})
            spy->clear();
        // Besides the escapes inside the payload, the replies have raw line breaks between their
        // members or at their end, so both the raw text and the decoded values are put to the
        // test.
        server.setReply(c.path, body(c.reply));
        // A new capture for each case, so the bound applies to the log of one reply and not to the
        // sum of all three.
        LogCapture log;
        c.call();
        ASSERT_TRUE(waitFor(*c.outcome));
        EXPECT_TRUE(log.contains(c.label));
        qortest::expectLinesWholeAndBounded(log, 64 * 1024);
        server.clearOverrides();
    }
}

// Writes and reads judge replies differently. A write reports success only for status 1 and stays
// silent otherwise; a read hands on whatever text arrived, even a refusal or nothing, and leaves
// the judgement to its listener.
TEST_F(AsyncApi, RemoteReadsPassOnWhatArrivedAndWritesReportOnlyStatusOne)
{
    begin();
    QSignalSpy setOk(business, &BusinessService::signal_setRemoteRawDataOK);
    QSignalSpy setFailed(business, &BusinessService::signal_setRemoteRawDataFailed);
    QSignalSpy getOk(business, &BusinessService::signal_getRemoteRawDataOK);
    QSignalSpy getFailed(business, &BusinessService::signal_getRemoteRawDataFailed);
    business->setRemoteRawData(3, 0, "c1", "u1", "v1");
    ASSERT_TRUE(waitFor(setOk));
    EXPECT_EQ(setOk.first().at(0).toInt(), 3);
    EXPECT_EQ(setOk.first().at(1).toString(), "u1");
    // The third argument is the whole reply text, so the listener can read further members from
    // it.
    EXPECT_EQ(Json(setOk.first().at(2).toString()).getInt("status"), 1);
    // Comparing the lists fixes the order of the form fields as well as their names.
    EXPECT_EQ(server.requests("/comment/put/value").first().fieldNames(),
              QStringList({"data_type", "institution_id", "lesson_id", "user_id", "value", "trace_id"}));
    EXPECT_EQ(server.requests("/comment/put/value").first().header("Authorization"), "Bearer " + token().toUtf8());
    business->getRemoteRawData(3, 0, "c1");
    ASSERT_TRUE(waitFor(getOk));
    // The read returns what the write above stored. "data" is taken out as text and parsed a
    // second time to reach its "value" member.
    EXPECT_EQ(Json(Json(getOk.first().first().toString()).getString("data")).getString("value"), "v1");

    // The success flag describes the write only. The read that follows in each round must report
    // its text for all of these variants.
    QList<Variant> variants = {{"number 1", Fault::None, R"({"status":1,"data":{"data_type":3,"user_id":"u1"}})", true},
                               {"text 1", Fault::None, R"({"status":"1","data":{"data_type":3,"user_id":"u1"}})", true},
                               {"text ok", Fault::None, R"({"status":"ok","data":{}})", false},
                               {"true", Fault::None, R"({"status":true,"data":{}})", false}};
    variants << kFailures[0] << kFailures[1] << kFailures[2] << kFailures[3];
    // The write's silence on failure leaves no service signal to wait for, so the test listens to
    // the network manager itself. It is looked up among the direct children, and the assertion
    // guards the spy against a null sender.
    auto *manager = business->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(manager, nullptr);
    QSignalSpy finished(manager, &QNetworkAccessManager::finished);
    for (const Variant &variant : variants) {
        // The manager's spy is cleared with the others; otherwise a request that finished in the
        // previous round would satisfy the wait for this round's write.
        for (QSignalSpy *spy : {&setOk, &setFailed, &getOk, &getFailed, &finished})
            spy->clear();
        apply(server, "/comment/put/value", variant);
        apply(server, "/comment/get/value", variant);
        // A failed write reports nothing: its reply's end is the event to wait for.
        business->setRemoteRawData(3, 0, "c1", "u1", "v2");
        ASSERT_TRUE(waitFor(finished)) << variant.name;
        business->getRemoteRawData(3, 0, "c1");
        ASSERT_TRUE(waitFor(getOk)) << variant.name;
        server.clearOverrides();
        EXPECT_EQ(setOk.count(), variant.success ? 1 : 0) << variant.name;
        // The failure signal stays silent even when the write is refused or lost, so a caller
        // cannot learn of a failed write from it.
        EXPECT_EQ(setFailed.count(), 0) << variant.name;
        EXPECT_EQ(getOk.count(), 1) << variant.name;
        EXPECT_EQ(getFailed.count(), 0) << variant.name;
        // The text is passed on verbatim, including replies whose status the write does not
        // accept, such as true.
        if (variant.fault == Fault::None)
            EXPECT_EQ(getOk.first().first().toString(), QString::fromUtf8(variant.reply)) << variant.name;
        // After a reset no text arrived, and the read still reports once, with an empty text.
        if (variant.fault == Fault::Reset)
            EXPECT_EQ(getOk.first().first().toString(), "") << variant.name;
    }
}

TEST_F(AsyncApi, RewardSendsReportTheirOwnResultsOnce)
{
    // The class has an institution, which changes the request: the room is named "c2_100", class
    // id and institution joined, and the form carries the lesson, user, token and institution as
    // well.
    begin(QStringLiteral("teacher"), QStringLiteral("t1"),
          {{"id", "c2"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 100}});
    QSignalSpy sent(business, &BusinessService::signal_sendClassRewardSuccessed);
    QSignalSpy failed(business, &BusinessService::signal_sendClassRewardFailed);
    // A reward for nobody is turned down by the return value, before a request is made; the
    // request count is checked at once for that reason.
    EXPECT_FALSE(business->sendClassReward("c2_100", token(), {}, 1, false));
    EXPECT_EQ(server.requests().size(), 0);

    // The first send waits while the second is answered: each keeps its own flag.
    server.setFault("/kelvo/lesson/c2_100/new/award", Fault::Delay, 1, 300);
    EXPECT_TRUE(business->sendClassReward("c2_100", token(), {"s1", "s2", "s3"}, 2, true));
    EXPECT_TRUE(business->sendClassReward("c2_100", token(), {"s1"}, 1, false));
    ASSERT_TRUE(waitFor(sent, 2));
    // The second send is answered first, because the first one's reply is held back. The signals
    // therefore come in the reverse order of the calls, and index 0 belongs to the send for s1
    // alone.
    EXPECT_EQ(sent.at(0).at(0).value<QList<QString>>(), QList<QString>({"s1"}));
    EXPECT_EQ(sent.at(0).at(1).toInt(), 3); // s1 after both sends
    EXPECT_FALSE(sent.at(0).at(2).toBool());
    EXPECT_EQ(sent.at(1).at(0).value<QList<QString>>(), QList<QString>({"s1", "s2", "s3"}));
    EXPECT_EQ(sent.at(1).at(1).toInt(), 2); // the last element's count
    EXPECT_TRUE(sent.at(1).at(2).toBool());
    // The fourth argument is the object inside the reply's "data", so its own "data" member is
    // directly the list of the three rewarded users.
    EXPECT_EQ(Json(sent.at(1).at(3).toString()).getArray("data").size(), 3);

    // Requests are kept in order of arrival, so the first is the send for three users although its
    // answer came last. The ids travel in one field, joined by commas.
    const BusinessServer::Request request = server.requests("/kelvo/lesson/c2_100/new/award").first();
    EXPECT_EQ(request.field("target_id"), "s1,s2,s3");
    EXPECT_EQ(request.fieldNames(), QStringList({"target_id", "award_num", "lesson_id", "user_id", "third_token",
                                                 "institution_id", "trace_id"}));
    EXPECT_EQ(request.field("institution_id"), "100");

    // A reward accepts the text "ok" as well as status 1, even with an empty list of users. The
    // boolean true is not taken for 1.
    QList<Variant> variants = {{"number 1", Fault::None, R"({"status":1,"data":{"data":[{"targetid":"s1","currentcnt":5}]}})", true},
                               {"text ok", Fault::None, R"({"status":"ok","data":{"data":[]}})", true},
                               {"refused", Fault::None, R"({"status":0,"msg":"no"})", false},
                               {"true", Fault::None, R"({"status":true,"data":{}})", false}};
    variants << kFailures[0] << kFailures[1] << kFailures[2] << kFailures[3];
    for (const Variant &variant : variants) {
        sent.clear();
        failed.clear();
        apply(server, "/kelvo/lesson/c2_100/new/award", variant);
        business->sendClassReward("c2_100", token(), {"s1"}, 1, false);
        ASSERT_TRUE(qortest::waitUntil([&] { return sent.count() + failed.count() > 0; })) << variant.name;
        // Waits past the first report, so that a duplicate or a contradicting second signal would
        // show in the counts below.
        ASSERT_TRUE(repliesHandled()) << variant.name;
        server.clearOverrides();
        EXPECT_EQ(sent.count(), variant.success ? 1 : 0) << variant.name;
        EXPECT_EQ(failed.count(), variant.success ? 0 : 1) << variant.name;
    }

    // The rewarded users stand in "data"."data": a "data" that is itself the list names nobody.
    sent.clear();
    server.setReply("/kelvo/lesson/c2_100/new/award",
                    body(R"({"status":1,"data":[{"targetid":"s1","currentcnt":5}]})"), 1);
    business->sendClassReward("c2_100", token(), {"s1"}, 1, true);
    ASSERT_TRUE(waitFor(sent));
    // The reply's status is still 1, so the send is reported as a success, but with no users and a
    // count of 0. The flag comes from the call and not from the reply, so it survives.
    EXPECT_TRUE(sent.first().at(0).value<QList<QString>>().isEmpty());
    EXPECT_EQ(sent.first().at(1).toInt(), 0);
    EXPECT_TRUE(sent.first().at(2).toBool());

    // A user id the server writes as a number is named by its decimal digits.
    sent.clear();
    server.setReply("/kelvo/lesson/c2_100/new/award",
                    body(R"({"status":1,"data":{"data":[{"targetid":1000000,"currentcnt":2},{"targetid":"s2","currentcnt":4}]}})"), 1);
    business->sendClassReward("c2_100", token(), {"1000000", "s2"}, 1, false);
    ASSERT_TRUE(waitFor(sent));
    // The value is chosen for its size: formatted as a floating-point number with the default six
    // digits, 1000000 would become "1e+06", which matches no user id.
    EXPECT_EQ(sent.first().at(0).value<QList<QString>>(), QList<QString>({"1000000", "s2"}));
    // The list holds the counts 2 and 4; the signal carries that of the last element.
    EXPECT_EQ(sent.first().at(1).toInt(), 4);
}

// The class entered by default has no institution, so the reward's form shrinks to target, number
// and trace id. The second half covers which replies to a count request lead to signals.
TEST_F(AsyncApi, RewardsWithoutInstitutionAndTheirCounts)
{
    begin();
    QSignalSpy sent(business, &BusinessService::signal_sendClassRewardSuccessed);
    QSignalSpy counts(business, &BusinessService::signal_classRewardCountChanged);
    business->sendClassReward("c1", token(), {"s1"}, 3, false);
    ASSERT_TRUE(waitFor(sent));
    EXPECT_EQ(server.requests("/kelvo/lesson/c1/new/award").first().fieldNames(),
              QStringList({"target_id", "award_num", "trace_id"}));

    EXPECT_TRUE(business->getClassReward("c1", token(), QString()));
    ASSERT_TRUE(waitFor(counts));
    EXPECT_EQ(counts.first().at(0).toString(), "s1");
    EXPECT_EQ(counts.first().at(1).toInt(), 3);
    EXPECT_EQ(counts.first().at(2).toInt(), 3);
    EXPECT_EQ(counts.first().at(3).toString(), "");
    // An empty target asks for the whole class and is sent as the word "all".
    EXPECT_EQ(server.requests("/kelvo/lesson/c1/award").first().queryValue("target_id"), "all");

    // Each reply is paired with the number of count signals it must cause. A single object in
    // "count" is read like a list of one, so the first gives 1; the second reports two of its four
    // entries. For this read the status has to be a text, "1" or "ok": the third reply has the
    // number 1 and gives 0. A "count" that is absent or a plain text also gives 0.
    const QPair<const char *, int> replies[] = {
        {R"({"status":"1","data":{"total":9,"count":{"id":42,"count":4}}})", 1},
        {R"({"status":"ok","data":{"count":[{"id":"a","count":1},{"count":2},7,{"id":"b"}]}})", 2},
        {R"({"status":1,"data":{"count":[{"id":"a","count":1}]}})", 0},
        {R"({"status":"1","data":{"total":1}})", 0},
        {R"({"status":"1","data":{"count":"x"}})", 0},
        {R"(<html>)", 0},
    };
    for (const auto &reply : replies) {
        counts.clear();
        server.setReply("/kelvo/lesson/c1/award", body(reply.first), 1);
        business->getClassReward("c1", token(), "s1");
        // Several replies cause no signal, so the test waits for the request to reach the server
        // and then for its reply to be handled. Only then does a count of 0 mean that nothing was
        // reported.
        ASSERT_TRUE(qortest::waitUntil([&] { return server.requests("/kelvo/lesson/c1/award").size() > 0; }));
        ASSERT_TRUE(repliesHandled()) << reply.first;
        EXPECT_EQ(counts.count(), reply.second) << reply.first;
        // Without this the next round's wait would be met at once by the request of this round.
        server.clearRequests();
    }
}

// With an institution the read names the lesson, the institution, the asked user (empty for the
// whole class) and the token, in that order, after the target and the trace id.
TEST_F(AsyncApi, RewardReadsOfAnInstitutionsClassNameItsLessonAndTheAskedUser)
{
    begin(QStringLiteral("teacher"), QStringLiteral("t1"),
          {{"id", "c2"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 100}});
    const struct
    {
        // The user handed to the call, and below it the "target_id" expected in the query. They
        // differ only for the empty user.
        const char *target;
        const char *targetItem;
    } cases[] = {{"", "all"}, {"s1", "s1"}};
    for (const auto &c : cases) {
        // Keeps first() below pointing at the request of this case.
        server.clearRequests();
        ASSERT_TRUE(business->getClassReward("c2_100", token(), c.target));
        ASSERT_TRUE(qortest::waitUntil([&] { return server.requests("/kelvo/lesson/c2_100/award").size() > 0; }));
        const BusinessServer::Request request = server.requests("/kelvo/lesson/c2_100/award").first();
        QStringList names;
        // This read sends its items in the address's query, so the names are gathered from the
        // query's pairs in the order they were sent.
        for (const auto &item : request.query)
            names << item.first;
        EXPECT_EQ(names, QStringList({"target_id", "trace_id", "lesson_id", "institution_id", "user_id", "third_token",
                                      "version"}))
            << c.target;
        EXPECT_EQ(request.queryValue("target_id"), c.targetItem);
        EXPECT_EQ(request.queryValue("lesson_id"), "c2_100");
        EXPECT_EQ(request.queryValue("institution_id"), "100");
        // Unlike "target_id", the user is not replaced by "all": for the whole class it stays
        // empty.
        EXPECT_EQ(request.queryValue("user_id"), c.target);
        EXPECT_EQ(request.queryValue("third_token"), token());
        // Only its presence is checked, so a new client version does not break the test.
        EXPECT_FALSE(request.queryValue("version").isEmpty());
    }
}

// A count that is no number counts as none; a reply that is JSON but no object lacks its status,
// and one that is no JSON is logged as such.
TEST_F(AsyncApi, RewardCountsAreReadAsNumbersOnly)
{
    begin();
    QSignalSpy counts(business, &BusinessService::signal_classRewardCountChanged);
    server.setReply("/kelvo/lesson/c1/award",
                    body(R"({"status":"1","data":{"total":9,"count":[{"id":"a","count":"7"},{"id":"b","count":4}]}})"), 1);
    business->getClassReward("c1", token(), "a");
    // Two signals are expected: the entry whose count is the text "7" is not skipped but reported
    // with 0, and the entry after it is read normally.
    ASSERT_TRUE(waitFor(counts, 2));
    EXPECT_EQ(counts.at(0).at(2).toInt(), 0) << "a count written as a text";
    EXPECT_EQ(counts.at(1).at(2).toInt(), 4);

    // Each reply is paired with the log text that names its rejection. "[1,2]" is valid JSON and
    // fails only at the missing status, while "<html>" fails already in parsing.
    const QPair<const char *, const char *> rejected[] = {
        {"[1,2]", "getClassRewardFinished return value:status or data is null"},
        {"<html>", "getClassRewardFinished return value:parse error:<html>"},
    };
    for (const auto &reply : rejected) {
        qortest::LogCapture log;
        server.setReply("/kelvo/lesson/c1/award", body(reply.first), 1);
        business->getClassReward("c1", token(), "a");
        // The rejection shows in the log and not in a count signal, so the log is what the test
        // waits for.
        EXPECT_TRUE(qortest::waitUntil([&] { return log.contains(reply.second); })) << reply.first;
    }
}

TEST_F(AsyncApi, TheClassTotalComesOnlyWithTheAnswerForAllUsers)
{
    begin();
    QSignalSpy totals(business, &BusinessService::signal_getClassReward);
    QSignalSpy counts(business, &BusinessService::signal_classRewardCountChanged);
    business->sendClassReward("c1", token(), {"s1", "s2"}, 2, true);
    ASSERT_TRUE(qortest::waitUntil([&] { return server.requests("/kelvo/lesson/c1/new/award").size() > 0; }));

    // The single user's answer is fully awaited before the whole class is asked for. Had it also
    // reported a total, two totals would have been recorded by the check below.
    business->getClassReward("c1", token(), "s1");
    ASSERT_TRUE(waitFor(counts));
    business->getClassReward("c1", token(), QString());
    ASSERT_TRUE(waitFor(totals));
    ASSERT_EQ(totals.count(), 1) << "a single user's answer carries no class total";
    // Two users with 2 rewards each make a class total of 4.
    EXPECT_EQ(totals.first().first().toInt(), 4);

    // An answer for all users that is refused for its "count" leaves the class total as it was.
    const QPair<const char *, const char *> refused[] = {
        {R"({"status":"1","data":{"total":1000}})", "getClassRewardFinished return value:count array is null"},
        {R"({"status":"1","data":{"total":1000,"count":"x"}})", "getClassRewardFinished return value:count param type error"},
    };
    for (const auto &reply : refused) {
        totals.clear();
        qortest::LogCapture log;
        server.setReply("/kelvo/lesson/c1/award", body(reply.first), 1);
        business->getClassReward("c1", token(), QString());
        // A refused answer sends no total, so its log line is the sign that it was handled. The
        // total of 1000 in both replies differs from the real one, 4, and would be plain to see if
        // it were passed on.
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(reply.second); })) << reply.first;
        EXPECT_EQ(totals.count(), 0) << reply.first;
    }
}

// Room and user ids come from outside: a line break in one stays escaped within its log line.
TEST_F(AsyncApi, RewardLogLinesKeepTheirIdsOnOneLine)
{
    begin();
    QSignalSpy sent(business, &BusinessService::signal_sendClassRewardSuccessed);
    QSignalSpy counts(business, &BusinessService::signal_classRewardCountChanged);
    qortest::LogCapture log;
    // The ids hold real line feeds here, while the expected texts below hold a backslash and the
    // letter n in their place.
    business->sendClassReward("c\n1", token(), {"s1", "s\n2"}, 1, true);
    ASSERT_TRUE(waitFor(sent));
    business->getClassReward("c\n1", token(), "s\n2");
    ASSERT_TRUE(waitFor(counts));
    const struct
    {
        // Finds the message; the expected text is then compared with the whole of it, so an id
        // that is cut or left unescaped fails as well.
        const char *prefix;
        const char *expected;
    } lines[] = {
        {"DefaultBusinessService::sendClassReward:roomId:",
         "DefaultBusinessService::sendClassReward:roomId:c\\n1,target_useridList:(s1, s\\n2),rewardNumber:1,rewardAll:true"},
        {"DefaultBusinessService::getClassReward:roomId=", "DefaultBusinessService::getClassReward:roomId=c\\n1,target:s\\n2"},
    };
    for (const auto &line : lines) {
        const QStringList found = log.messagesWith(line.prefix);
        // Exactly one message may start this way. The check also keeps first() from being called
        // on an empty list.
        ASSERT_EQ(found.size(), 1) << line.prefix;
        EXPECT_EQ(found.first(), line.expected);
    }
}

// Every request ends in one list, empty on any failure; a transport failure is also named first.
TEST_F(AsyncApi, LessonCoursewareAlwaysEndsInAList)
{
    begin();
    QSignalSpy ok(business, &BusinessService::signal_getLessonCoursewareSuccess);
    QSignalSpy failed(business, &BusinessService::signal_getLessonCoursewareFailed);
    qortest::LogCapture log;
    const QByteArray refused = R"({"status":0,"msg":"no"})";
    // Scripted for one request only: the second call below gets the server's usual answer and with
    // it the two addresses of the lesson's files.
    server.setReply("/file/get/clilistlessondoc", body(refused), 1);
    business->getLessonCourseware("c1", token());
    ASSERT_TRUE(waitFor(ok));
    qortest::expectOneLineEach(log, {"-- result"}, QString::fromUtf8(refused));
    ok.clear();
    business->getLessonCourseware("c1", token());
    ASSERT_TRUE(waitFor(ok));
    EXPECT_EQ(ok.first().first().toStringList(),
              QStringList({server.url("/files/lesson-c1-1.pdf"), server.url("/files/lesson-c1-2.pdf")}));

    // An entry without "attach_convert_url" keeps its place as an empty text, so the first reply
    // gives the two entries "u" and "".
    QList<Variant> variants = {{"text 1", Fault::None, R"({"status":"1","data":[{"attach_convert_url":"u"},{}]})", true},
                               {"text ok", Fault::None, R"({"status":"ok","data":[]})", false},
                               {"true", Fault::None, R"({"status":true,"data":[]})", false}};
    variants << kFailures[0] << kFailures[1] << kFailures[2] << kFailures[3];
    for (const Variant &variant : variants) {
        ok.clear();
        failed.clear();
        apply(server, "/file/get/clilistlessondoc", variant);
        business->getLessonCourseware("c1", token());
        ASSERT_TRUE(waitFor(ok)) << variant.name;
        ASSERT_TRUE(repliesHandled()) << variant.name;
        server.clearOverrides();
        // Only these two faults count as transport failures. A non-JSON or empty reply did arrive,
        // so it gives the empty list without the failure signal.
        const bool transport = variant.fault == Fault::Error500 || variant.fault == Fault::Reset;
        // The success signal comes in every variant, failed ones included, so a listener has to
        // look at the list and not at the signal's name.
        EXPECT_EQ(ok.count(), 1) << variant.name;
        EXPECT_EQ(failed.count(), transport ? 1 : 0) << variant.name;
        EXPECT_EQ(ok.first().first().toStringList(), variant.success ? QStringList({"u", ""}) : QStringList())
            << variant.name;
    }
    failed.clear();
    ok.clear();
    server.setFault("/file/get/clilistlessondoc", Fault::Error500, 1);
    business->getLessonCourseware("c1", token());
    ASSERT_TRUE(waitFor(ok));
    ASSERT_EQ(failed.count(), 1);
    // The number is Qt's own error code, not the HTTP status: an HTTP 500 is InternalServerError,
    // which has the value 401, so the text reads "net-error-401".
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("net-error-%1").arg(int(QNetworkReply::InternalServerError)));
}

// A replay request ends in exactly one of three signals: an address to play, an expired recording,
// or a failure whose text names the step that turned it down.
TEST_F(AsyncApi, ReplayStatus)
{
    begin();
    QSignalSpy ok(business, &BusinessService::signal_getServerReplayVideoStatusSuccess);
    QSignalSpy failed(business, &BusinessService::signal_getServerReplayVideoStatusFailed);
    QSignalSpy expired(business, &BusinessService::signal_replayVideoExpired);
    business->getServerReplayVideoStatus("c1", token());
    ASSERT_TRUE(waitFor(ok));
    EXPECT_EQ(ok.first().at(0).toString(), "c1");
    EXPECT_EQ(ok.first().at(1).toString(), server.url("/files/replay-c1.m3u8"));
    business->getServerReplayVideoStatusForUser("100", "t1", "c1", token());
    ASSERT_TRUE(waitFor(ok, 2));
    // Both calls use the same path, so the last request is the one made for a given user. It also
    // names the institution and the user.
    const BusinessServer::Request request = server.requests("/stream/info").last();
    EXPECT_EQ(request.fieldNames(), QStringList({"institution_id", "user_id", "lesson_id", "lesson_type", "third_token",
                                                 "version", "trace_id"}));
    EXPECT_EQ(request.field("lesson_type"), "0");

    struct ReplayCase
    {
        const char *reply;
        Fault fault;
        // How often the success and the expiry signal must come.
        int ok, expired;
        // The exact text of the failure signal; an empty one means that no failure may be
        // reported.
        const char *failure;
    };
    // The checks run in order. The reply's status must be 1, as number or text, else its value is
    // quoted, which is empty for a non-JSON reply. Then "can_replay" 0 means expired. Last come
    // the recording's own "status" and address: state 2 fails, and so does state 1 with the
    // address "p", which lacks the ".m3u8" of the accepted case. Both quote the state, so the last
    // failure reads "record-state-wrong:1".
    const ReplayCase cases[] = {
        {R"({"status":1,"data":{"can_replay":1,"status":"1","lesson_id":9,"play_url":"p.m3u8"}})", Fault::None, 1, 0, ""},
        {R"({"status":true,"data":{}})", Fault::None, 0, 0, "api-status-wrong:true"},
        {R"({"status":"1","data":{"can_replay":0}})", Fault::None, 0, 1, ""},
        {R"({"status":"1","data":{"can_replay":"1","status":2,"play_url":"p.m3u8"}})", Fault::None, 0, 0, "record-state-wrong:2"},
        {R"({"status":"1","data":{"can_replay":"1","status":1,"play_url":"p"}})", Fault::None, 0, 0, "record-state-wrong:1"},
        {"", Fault::NonJson, 0, 0, "api-status-wrong:"},
        {"", Fault::Error500, 0, 0, "net-error-401"},
    };
    for (const ReplayCase &c : cases) {
        for (QSignalSpy *spy : {&ok, &failed, &expired})
            spy->clear();
        if (c.fault == Fault::None)
            server.setReply("/stream/info", body(c.reply), 1);
        else
            server.setFault("/stream/info", c.fault, 1);
        business->getServerReplayVideoStatus("c1", token());
        ASSERT_TRUE(qortest::waitUntil([&] { return ok.count() + failed.count() + expired.count() > 0; })) << c.reply;
        // Lets any further signal of the same request arrive, so the three counts together prove a
        // single outcome.
        ASSERT_TRUE(repliesHandled()) << c.reply;
        EXPECT_EQ(ok.count(), c.ok) << c.reply;
        EXPECT_EQ(expired.count(), c.expired) << c.reply;
        EXPECT_EQ(failed.count(), QByteArray(c.failure).isEmpty() ? 0 : 1) << c.reply;
        if (!failed.isEmpty()) {
            EXPECT_EQ(failed.first().first().toString(), QString::fromLatin1(c.failure)) << c.reply;
        }
    }
}

TEST_F(AsyncApi, QuestionResultSendsItsItemsInKeyOrder)
{
    begin();
    business->getQuestionResult(token(), {{"uid", "s1"}, {"cid", "c1"}});
    ASSERT_TRUE(qortest::waitUntil([&] { return server.requestCount("/question/result") == 1; }));
    // The items are handed over as "uid" then "cid" and arrive sorted by key. The client's own
    // "version" and "trace_id" follow after them and are not sorted in.
    EXPECT_EQ(server.requests("/question/result").first().fieldNames(), QStringList({"cid", "uid", "version", "trace_id"}));
}

// Results of settings written at the same time must not be mixed up, so each signal names the key
// and value of its own request. The rest covers how replies to writes and reads are judged.
TEST_F(AsyncApi, TeacherSettingsNameTheirOwnSetting)
{
    begin(QStringLiteral("teacher"), QStringLiteral("t1"),
          {{"id", "c2"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 100}});
    QSignalSpy stored(business, &BusinessService::signal_sendTeacherSetting);
    QSignalSpy read(business, &BusinessService::signal_getTeacherSetting);
    // Holds back the first write's answer so that the second overtakes it. A service that
    // remembered only the latest key would then report the wrong setting.
    server.setFault("/client/set/teacher/config", Fault::Delay, 1, 300);
    {
        qortest::LogCapture log;
        EXPECT_TRUE(business->sendTeacherSetting("mirror", "true"));
        qortest::expectOneLineEach(log, {"sendTeacherSetting id"}, "t1");
    }
    EXPECT_TRUE(business->sendTeacherSetting("autoreward", "false"));
    ASSERT_TRUE(waitFor(stored, 2));
    // The later write is reported first, and each report has its own key and value.
    EXPECT_EQ(stored.at(0), QList<QVariant>({true, "autoreward", "false"}));
    EXPECT_EQ(stored.at(1), QList<QVariant>({true, "mirror", "true"}));
    const BusinessServer::Request request = server.requests("/client/set/teacher/config").first();
    EXPECT_EQ(request.fieldNames(), QStringList({"config_key", "config_value", "teacher_id", "institution_id", "trace_id"}));
    EXPECT_EQ(request.field("institution_id"), "100");
    // These requests carry no Authorization header, unlike the writes of remote values, which send
    // the user's token in one.
    EXPECT_FALSE(request.hasHeader("Authorization"));

    // Here the member is "code", and only the number 1 is a success; the text "1" is not. Every
    // reply leads to the same signal, with the result as its first argument, so the loop can wait
    // for it in each case.
    const QPair<const char *, bool> replies[] = {{R"({"code":1})", true}, {R"({"code":"1"})", false},
                                                 {R"({"code":0})", false}, {"<html>", false}};
    for (const auto &reply : replies) {
        stored.clear();
        server.setReply("/client/set/teacher/config", body(reply.first), 1);
        business->sendTeacherSetting("studentmirror", "true");
        ASSERT_TRUE(waitFor(stored));
        EXPECT_EQ(stored.first().at(0).toBool(), reply.second) << reply.first;
    }

    business->getTeacherSetting(QString());
    ASSERT_TRUE(waitFor(read));
    // The answer holds the value stored by the first write of this test. Its "data" is again
    // parsed as a text of its own.
    EXPECT_EQ(Json(Json(read.first().first().toString()).getString("data")).getString("mirror"), "true");
    EXPECT_FALSE(server.requests("/client/get/teacher/config").first().hasHeader("Authorization"));
    read.clear();
    server.setReply("/client/get/teacher/config", body(R"({"code":0,"msg":"refused"})"), 1);
    business->getTeacherSetting(QString());
    ASSERT_TRUE(waitFor(read));
    // A refused read is passed on as it came; the listener has to check "code" itself.
    EXPECT_EQ(read.first().first().toString(), R"({"code":0,"msg":"refused"})");
    read.clear();
    server.setFault("/client/get/teacher/config", Fault::Error500, 1);
    business->getTeacherSetting(QString());
    ASSERT_TRUE(waitFor(read));
    ASSERT_TRUE(repliesHandled());
    EXPECT_EQ(read.count(), 1);
    // After an HTTP 500 the read still reports, once, with an empty text.
    EXPECT_EQ(read.first().first().toString(), "");
}

} // namespace

// A failed award is reported once, also to a listener that waits in an event loop of its own (the
// teacher's modal tip), and the reply goes only once that listener is done.
TEST_F(AsyncApi, AFailedRewardIsReportedOnceToAListenerThatWaitsInItsOwnLoop)
{
    begin();
    QSignalSpy failed(business, &BusinessService::signal_sendClassRewardFailed);
    bool waited = false;
    // Counts replies destroyed while the listener was still waiting. It is not reset between the
    // variants, so it has to stay 0 over the whole test.
    int goneWhileWaiting = 0;
    // Sender and receiver live in the same thread, so the listener runs inside the emission: until
    // it returns, the service's own handler has not finished either.
    QObject::connect(business, &BusinessService::signal_sendClassRewardFailed, business, [&] {
        // A QPointer turns null when its object is destroyed, so the test can ask about the
        // replies later without touching a deleted one.
        QList<QPointer<QNetworkReply>> replies;
        for (QNetworkReply *reply : business->findChildren<QNetworkReply *>())
            replies.append(reply);
        // The nested loop goes on delivering events for half a second. This gives a second report
        // of the same failure, or an early deletion of the reply, the time to happen.
        QEventLoop modal;
        QTimer::singleShot(500, &modal, &QEventLoop::quit);
        modal.exec();
        for (const QPointer<QNetworkReply> &reply : qAsConst(replies))
            goneWhileWaiting += reply.isNull() ? 1 : 0;
        // Set last, so the wait in the test body ends only after the nested loop has finished and
        // the replies have been counted.
        waited = true;
    });
    for (const Variant &variant : kFailures) {
        failed.clear();
        waited = false;
        apply(server, "/kelvo/lesson/c1/new/award", variant);
        ASSERT_TRUE(business->sendClassReward("c1", token(), {"s1"}, 1, false)) << variant.name;
        ASSERT_TRUE(qortest::waitUntil([&] { return waited; })) << variant.name;
        ASSERT_TRUE(repliesHandled()) << variant.name;
        server.clearOverrides();
        // The count is read after the listener has returned and the replies are gone, so it
        // includes a report sent during the nested loop.
        EXPECT_EQ(failed.count(), 1) << variant.name;
        EXPECT_EQ(goneWhileWaiting, 0) << variant.name;
    }
}

// Ids handed in from outside are logged escaped: a line break in one cannot forge a log line.
TEST_F(AsyncApi, OutsideIdsStayOnTheirLogLine)
{
    // The id contains both a line feed and a carriage return, as either can break a line in a log
    // viewer. It is handed to every id parameter of the two calls.
    begin();
    const QString forged = QStringLiteral("c1\nFORGED line\r");
    const struct {
        const char *label;
        std::function<void()> call;
    } cases[] = {
        {"DefaultBusinessService::getLessonCourseware: lessonId=",
         [&] { business->getLessonCourseware(forged, token()); }},
        {"DefaultBusinessService::changeStreamService: appId=",
         [&] { business->changeStreamService(forged, forged, forged, forged, forged, true, token()); }},
    };
    for (const auto &c : cases) {
        qortest::LogCapture log;
        c.call();
        // The line is read straight after the call, without waiting for an answer, since it is
        // written when the operation starts.
        const QStringList lines = log.messagesWith(QString::fromLatin1(c.label));
        ASSERT_EQ(lines.size(), 1) << c.label;
        // One message could still hold a raw line break within it, so the text itself is searched
        // for control characters too.
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first()))
            << lines.first().toStdString();
    }
}
