// The sessions that build tool commands for the classroom session: online documents with the
// floating seat commands, the responder, the timer, and the random split of a total.
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/DefaultResponderSession.h"
#include "adapter/imsession/DefaultTimerSession.h"
#include "adapter/imsession/OnlineDocMessage.h"
#include "adapter/imsession/SplitRandomParts.h"

#include "SessionFixture.h"

#include <QJsonArray>
#include <ctime>
#include <gtest/gtest.h>
#include <numeric>

using namespace sessiontest;

namespace {

// Adds the document session and two helpers to the shared fixture. The tests call the tool
// sessions and then read the messages that the classroom session passed on, so they check both
// layers together.
class ToolSessionsTest : public SessionFixture
{
protected:
    DefaultOnlineDocSession *docs = nullptr; // exists once the context has started

    void SetUp() override
    {
        // The base has to run first, because the document session does not exist before the
        // context has started.
        SessionFixture::SetUp();
        docs = DefaultOnlineDocSession::instance();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use docs
        // without a check of their own.
        ASSERT_NE(docs, nullptr);
    }

    // The "command" objects of the sent messages of one api.
    QList<QJsonObject> commands(const QString &api) const
    {
        // Keeps the sending order. A matching message without a command still adds an empty
        // object, so the list is as long as the number of messages of that api.
        QList<QJsonObject> list;
        for (const Sent &item : sent) {
            const QJsonObject message = object(item.message);
            if (message.value("api").toString() == api)
                list << message.value("command").toObject();
        }
        return list;
    }

    // Joins, starts the class and then forgets the traffic this caused, so that index 0 in a test
    // is its own first send.
    void inClass(const QString &type = QStringLiteral("teacher"), const QString &id = QStringLiteral("t1"))
    {
        joinClass(type, id);
        session->classStarted(true);
        sent.clear();
    }
};

struct DocCase
{
    const char *name;
    std::function<void(DefaultOnlineDocSession *)> send;
    // Compared as a whole object, so a missing member, an extra one or a number sent as text fails
    // the row.
    QJsonObject members; // after "requestID", "needAck" and "cmd"
    // Left empty where the order is not checked; the geometry row and the first note pos row fill
    // it in.
    QStringList order; // the keys in the order written
};

TEST_F(ToolSessionsTest, EveryDocumentCommandCarriesItsMembersInOrder)
{
    inClass();
    // The rows run in one session and share its request numbers, so each must send exactly one
    // command. Booleans are expected as numbers: in the geometry row fullScreen true becomes 1 and
    // fixed false becomes 0.
    const DocCase cases[] = {
        {"geometry",
         [](DefaultOnlineDocSession *d) {
             // The four values in braces become x, y, w and h, and 800 becomes cw. The order is
             // checked because the object comparison ignores it.
             d->updateDocGeometry("d1", true, false, {1, 2, 3, 4}, 800, "");
         },
         {{"cmd", "updateDocGeometry"},
          {"docID", "d1"},
          {"fullScreen", 1},
          {"x", 1},
          {"y", 2},
          {"w", 3},
          {"h", 4},
          {"cw", 800},
          {"fixed", 0}},
         {"requestID", "needAck", "cmd", "docID", "fullScreen", "x", "y", "w", "h", "cw", "fixed"}},
        {"av control",
         [](DefaultOnlineDocSession *d) { d->updateAVDocControl("d1", 1, 30, "", 1.25f); },
         {{"cmd", "updateAVDocControl"}, {"docID", "d1"}, {"playState", 1}, {"position", 30}, {"playbackRate", 1.25}},
         {}},
        {"progress",
         [](DefaultOnlineDocSession *d) { d->requestAVDocProgress("d1", "s1", "t1"); },
         {{"cmd", "requestAVDocProgress"}, {"docID", "d1"}, {"from", "s1"}},
         {}},
        {"feedback",
         [](DefaultOnlineDocSession *d) { d->feedbackAVDocProgress("d1", 12, "s1", "s1"); },
         {{"cmd", "feedbackAVDocProgress"}, {"docID", "d1"}, {"from", "s1"}, {"position", 12}},
         {}},
        {"open",
         [](DefaultOnlineDocSession *d) { d->openDoc("d1", 1, "http://x", "A \"quoted\" \\ name", {}, ""); },
         {{"cmd", "openDoc"},
          {"docID", "d1"},
          {"docType", 1},
          {"docUrl", "http://x"},
          {"docName", "A \"quoted\" \\ name"},
          {"backupUrls", QJsonArray()}},
         {}},
        {"remove",
         [](DefaultOnlineDocSession *d) { d->removeDoc("d1", ""); },
         {{"cmd", "removeDoc"}, {"docID", "d1"}},
         {}},
        {"page",
         [](DefaultOnlineDocSession *d) { d->gotoDocPage("d1", 3, 1, ""); },
         {{"cmd", "gotoDocPage"},
          {"docID", "d1"},
          {"pageIndex", 3},
          {"stepIndex", 1},
          {"actorId", "t1"},
          {"roles", "teacher"}},
         {}},
        {"scroll",
         [](DefaultOnlineDocSession *d) { d->scrollPage("d1", 2, 0.5, ""); },
         {{"cmd", "scrollPage"}, {"docID", "d1"}, {"pageIndex", 2}, {"rate", 0.5}},
         {}},
        {"activate",
         [](DefaultOnlineDocSession *d) { d->activateDoc("d1", ""); },
         {{"cmd", "activateDoc"}, {"docID", "d1"}},
         {}},
        {"sync",
         [](DefaultOnlineDocSession *d) { d->requestDocSync("d1", "", "s1", "t1"); },
         {{"cmd", "requestDocSync"}, {"docID", "d1"}, {"aspects", ""}, {"from", "s1"}},
         {}},
        {"note mode",
         [](DefaultOnlineDocSession *d) {
             // An actor id that is not a number stays text, here with a quote that needs escaping.
             // The values 1 to 11 fill mode, pw, ph and so on up to sdh, and unlike those of
             // syncNotePos they travel as texts. The closing "s1" appears in no member.
             d->syncNoteMode("", "1\"2", "teacher", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "s1");
         },
         {{"cmd", "syncNoteMode"},
          {"docID", ""},
          {"actorId", "1\"2"},
          {"actorType", "teacher"},
          {"mode", "1"},
          {"pw", "2"},
          {"ph", "3"},
          {"pcw", "4"},
          {"pch", "5"},
          {"cw", "6"},
          {"ch", "7"},
          {"p_w", "8"},
          {"p_h", "9"},
          {"sdw", "10"},
          {"sdh", "11"},
          {"version", 1.0}},
         {}},
        {"note pos",
         [](DefaultOnlineDocSession *d) {
             // The distinct values 1 to 14 reveal a swapped argument. The order written is not the
             // order of the arguments: cw and ch, the last two numbers with 13 and 14, are written
             // straight after h, and the scroll offsets 5 and 6 come near the end.
             d->syncNotePos("", "t1", "teacher", {1, 2, 3, 4}, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, "s1");
         },
         {{"cmd", "syncNotePos"},
          {"docID", ""},
          {"actorId", "t1"},
          {"actorType", "teacher"},
          {"x", 1},
          {"y", 2},
          {"w", 3},
          {"h", 4},
          {"scroll_x_offset", 5},
          {"scroll_y_offset", 6},
          {"p_x", 7},
          {"p_y", 8},
          {"p_w", 9},
          {"p_h", 10},
          {"contentw", 11},
          {"contenth", 12},
          {"cw", 13},
          {"ch", 14},
          {"version", 1.0}},
         {"requestID",
          "needAck",
          "cmd",
          "docID",
          "actorId",
          "actorType",
          "x",
          "y",
          "w",
          "h",
          "cw",
          "ch",
          "p_x",
          "p_y",
          "p_w",
          "p_h",
          "contentw",
          "contenth",
          "scroll_x_offset",
          "scroll_y_offset",
          "version"}},
        {"note mode, numeric actor",
         [](DefaultOnlineDocSession *d) {
             // An actor id that reads as a whole number is sent as one, 1024 without quotes, while
             // mode and the sizes remain texts. Zero sizes are still written as "0" rather than
             // left out.
             d->syncNoteMode("d1", "1024", "teacher", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
         },
         {{"cmd", "syncNoteMode"},
          {"docID", "d1"},
          {"actorId", 1024},
          {"actorType", "teacher"},
          {"mode", "1"},
          {"pw", "0"},
          {"ph", "0"},
          {"pcw", "0"},
          {"pch", "0"},
          {"cw", "0"},
          {"ch", "0"},
          {"p_w", "0"},
          {"p_h", "0"},
          {"sdw", "0"},
          {"sdh", "0"},
          {"version", 1.0}},
         {}},
        {"note pos, numeric actor",
         [](DefaultOnlineDocSession *d) {
             // The sign belongs to the number, so "-7" arrives as -7. Zeros are written here too,
             // so the receiver finds the same set of members as in the row with real values.
             d->syncNotePos("d1", "-7", "teacher", {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
         },
         {{"cmd", "syncNotePos"},
          {"docID", "d1"},
          {"actorId", -7},
          {"actorType", "teacher"},
          {"x", 0},
          {"y", 0},
          {"w", 0},
          {"h", 0},
          {"scroll_x_offset", 0},
          {"scroll_y_offset", 0},
          {"p_x", 0},
          {"p_y", 0},
          {"p_w", 0},
          {"p_h", 0},
          {"contentw", 0},
          {"contenth", 0},
          {"cw", 0},
          {"ch", 0},
          {"version", 1.0}},
         {}},
        {"note state",
         [](DefaultOnlineDocSession *d) { d->syncNoteState("", "", "", 1, true, "s1"); },
         {{"cmd", "syncNoteState"},
          {"docID", ""},
          {"actorId", ""},
          {"actorType", ""},
          {"page", 1},
          {"notestate", 1},
          {"version", 1.0}},
         {}},
    };
    // Document commands are numbered from 1 and go up by one with each command, so the expected
    // number follows the position of the row.
    int requestId = 0;
    for (const DocCase &c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        c.send(docs);
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject message = object(sent.at(0).message);
        ASSERT_FALSE(message.isEmpty()) << sent.at(0).message.toStdString();
        EXPECT_EQ(message.value("version").toString(), "1.0");
        // Works on a copy, because the number and the needAck of 0 are the same kind of addition
        // for each row and would only clutter the table.
        QJsonObject expected = c.members;
        expected.insert("requestID", ++requestId);
        expected.insert("needAck", 0);
        EXPECT_EQ(message.value("command").toObject(), expected) << sent.at(0).message.toStdString();
        QString at = sent.at(0).message;
        for (const QString &key : c.order) {
            // The quotes and the colon belong to the search, so that looking for "w" does not stop
            // at "p_w" or "cw".
            const int position = at.indexOf('"' + key + "\":");
            ASSERT_GE(position, 0) << key.toStdString();
            // Goes on behind the key just found, so each later key must stand further right. For
            // "cmd" at position 0 the rest begins at index 3, with the d and the closing quote;
            // the opening quote is gone and the same key cannot match twice.
            at = at.mid(position + key.size());
        }
    }
}

TEST_F(ToolSessionsTest, OpenedDocumentsWaitForTheClassAndGoMediaLast)
{
    joinClass("teacher", "t1", "1vsN", false);
    // Starts from an empty store of waiting documents, so that only those opened below can go out
    // at the start.
    docs->clearPendingDocCmds();
    sent.clear();
    docs->openDoc("p1", 1, "u1", "first", {}, "");
    docs->openDoc("p2", 1, "u2", "second", {}, ""); // replaces the first
    // Opened before the audio "a3" but sent after it: the media are not sent in the order in which
    // they were opened.
    docs->openDoc("v9", 7, "u3", "video", {"b"}, "");
    // Does not replace the video, and opening "a5" of the same type does not replace this one,
    // unlike the two documents of type 1 above.
    docs->openDoc("a3", 8, "u4", "audio", {}, "");
    docs->openDoc("a5", 8, "u5", "gone", {}, "");
    docs->removeDoc("a5", ""); // never sent, nor its removal
    docs->openDoc("x", 1, "u6", "for one", {}, "s1"); // dropped
    docs->gotoDocPage("p2", 1, 0, ""); // lost
    docs->requestDocSync("p2", "", "t1", ""); // queued by the session
    // Checked before the start, so it covers the command for one user as well: having a target
    // does not let an open through early.
    EXPECT_TRUE(sent.isEmpty());
    session->classStarted(true);
    QStringList order;
    for (const QJsonObject &command : commands("onlineDoc"))
        order << command.value("cmd").toString() + ":" + command.value("docID").toString();
    // Three groups in a fixed order: the surviving document, then the media, then the command that
    // waited in the session's own queue. The documents must be out before the sync request that
    // refers to p2.
    EXPECT_EQ(order, (QStringList {"openDoc:p2", "openDoc:a3", "openDoc:v9", "requestDocSync:p2"}));
}

TEST_F(ToolSessionsTest, TheLargeClassSendsOnlyTheNoteCommands)
{
    joinClass("teacher", "t1", "largeClass");
    session->classStarted(true);
    sent.clear();
    docs->openDoc("p1", 1, "u", "n", {}, "");
    docs->gotoDocPage("p1", 1, 0, "");
    docs->syncNoteState("", "", "", 1, false, "s1");
    // A single entry shows that the open and the page change sent nothing, although the class has
    // started.
    EXPECT_EQ(sentApis(), QStringList {"onlineDoc"});
    // QList::value gives an empty object for a missing index, so an empty list fails the
    // comparison instead of stopping the run.
    EXPECT_EQ(commands("onlineDoc").value(0).value("cmd").toString(), "syncNoteState");
}

TEST_F(ToolSessionsTest, FloatingSeatCommandsTravelStampedWithNumbersAndTexts)
{
    inClass();
    docs->sendFloatPreviewLayoutMode(0, QString(), QString());
    // The seats go as one text separated by semicolons, and the last argument is the receiver.
    docs->sendFloatPreviewLayoutMode(1, "s1;s2;s3", "s2");
    docs->sendChangePreviewToFloat("s1", 3, "false", QString());
    docs->sendChangeFloatToPreview("s1", 3, QString(), QString());
    docs->sendFloatPreviewGeometryChanged("s1", 1, 10, 20, 160, 120, 800, 600, 2, QString());
    ASSERT_EQ(sent.size(), 5);
    // The first msg_index must be 0 and the first requestID at least 1, which these two starting
    // values express.
    int lastIndex = -1, lastRequest = 0;
    for (const Sent &item : sent) {
        const QJsonObject message = object(item.message);
        EXPECT_EQ(message.value("api").toString(), "onlineDoc");
        EXPECT_EQ(message.value("msg_group_key").toString(), "onlineDoc");
        // The index must rise by exactly one, so a gap fails, while requestID below only has to
        // grow.
        EXPECT_EQ(message.value("msg_index").toInt(), lastIndex + 1);
        lastIndex = message.value("msg_index").toInt();
        const QJsonObject command = message.value("command").toObject();
        // Floating seat commands ask for an acknowledgement, unlike the document commands, whose
        // needAck is 0.
        EXPECT_EQ(command.value("needAck"), QJsonValue(1));
        EXPECT_GT(command.value("requestID").toInt(), lastRequest);
        lastRequest = command.value("requestID").toInt();
    }
    EXPECT_EQ(object(sent.at(0).message).value("command").toObject().value("seats").toString(), "");
    // The receiver is named in the message and is also its target. An empty target is written as
    // "all" in the message, as the first command shows.
    EXPECT_EQ(object(sent.at(1).message).value("msg_receiver").toString(), "s2");
    EXPECT_EQ(sent.at(1).target, "s2");
    EXPECT_EQ(object(sent.at(0).message).value("msg_receiver").toString(), "all");
    const QJsonObject toFloat = object(sent.at(2).message).value("command").toObject();
    // The mute state is passed and sent as text, so it must be "false" in quotes and not a JSON
    // boolean.
    EXPECT_EQ(toFloat.value("muteAudio"), QJsonValue("false"));
    EXPECT_EQ(toFloat.value("st"), QJsonValue(3));
    EXPECT_EQ(object(sent.at(3).message).value("command").toObject().value("cmd").toString(), "changeFloatToPreview");
    const QJsonObject geometry = object(sent.at(4).message).value("command").toObject();
    EXPECT_EQ(geometry.value("floatPreviewSize"), QJsonValue(2));
    EXPECT_EQ(geometry.value("cw"), QJsonValue(800));
}

TEST_F(ToolSessionsTest, ResponderCommandsAndTheirNumbering)
{
    inClass("student", "s1");
    DefaultResponderSession *responder = DefaultResponderSession::instance();
    // Only differences from this number are tested, since the counter outlives a class and earlier
    // tests may have moved it.
    const int first = responder->nextResponderId();
    EXPECT_EQ(responder->nextResponderId(), first + 1);
    // The 10 passed here is expected as a timeout of 15 in the command, five more than the caller
    // asked for.
    responder->startResponder(first, 10, "");
    responder->answerResponder(first, "t1");
    // With an empty winner id the member is still sent, as an empty text. The quotes in the name
    // must survive the JSON.
    responder->sendResponderResult(first, "", "A \"B\"", "0", "");
    responder->closeResponder(first, "");
    const QList<QJsonObject> sentCommands = commands("responder");
    ASSERT_EQ(sentCommands.size(), 4);
    // The id is an int in the calls but a text in each responder command.
    const QString id = QString::number(first);
    const QString room = QStringLiteral("c1_7");
    EXPECT_EQ(sentCommands.at(0),
              (QJsonObject {{"cmd", "start"}, {"id", id}, {"timeout", 15}, {"userid", "s1"}, {"roomid", room}}));
    EXPECT_EQ(
        sentCommands.at(1),
        (QJsonObject {{"cmd", "answer"}, {"id", id}, {"userid", "s1"}, {"username", "Name s1"}, {"roomid", room}}));
    EXPECT_EQ(sentCommands.at(2), (QJsonObject {{"cmd", "result"},
                                                {"id", id},
                                                {"winuserid", ""},
                                                {"winusername", "A \"B\""},
                                                {"roomid", room},
                                                {"usetime", "0"}}));
    EXPECT_EQ(sentCommands.at(3), (QJsonObject {{"cmd", "close"}, {"id", id}, {"roomid", room}}));
    EXPECT_EQ(sent.at(1).target, "t1");

    // The next class of the same run goes on counting.
    session->classStarted(false);
    session->close();
    inClass("teacher", "t1");
    // Two numbers were drawn above, first and first + 1. Sending commands uses up none, and
    // neither does leaving the class and joining again.
    EXPECT_EQ(responder->nextResponderId(), first + 2);
}

TEST_F(ToolSessionsTest, TimerCommandsDifferOnlyInTheirCause)
{
    inClass();
    DefaultTimerSession *timer = DefaultTimerSession::instance();
    const int index = timer->nextTimerIndex();
    EXPECT_GE(index, 1);
    timer->sendTimerStart(index, 90, "");
    timer->sendTimerPause(index, "");
    timer->sendTimerContinue(index, "");
    timer->sendTimerReset(index, "");
    // Index 0 is not refused but travels as "0", and the command goes out in its turn like the
    // others.
    timer->sendTimerClose(0, "s1");
    timer->sendTimerRestart(index, "");
    timer->sendTimerSync(index, 42, "pause", "s1");
    // Goes out under the api reqsyncstate, so eight calls leave seven timer commands in the list
    // compared below.
    timer->requestTimerSync("t1");
    // The index travels as text, while seconds stays a number in the same command.
    const QString i = QString::number(index);
    const QString room = QStringLiteral("c1_7");
    // Reset, close and restart share the command "close" and are told apart by their cause alone.
    // Pause and continue have commands of their own and carry no cause.
    const QList<QJsonObject> expected = {
        {{"cmd", "start"}, {"index", i}, {"seconds", 90}, {"userid", "t1"}, {"roomid", room}},
        {{"cmd", "pause"}, {"index", i}, {"userid", "t1"}, {"roomid", room}},
        {{"cmd", "continue"}, {"index", i}, {"userid", "t1"}, {"roomid", room}},
        {{"cmd", "close"}, {"index", i}, {"cause", "reset"}, {"userid", "t1"}, {"roomid", room}},
        {{"cmd", "close"}, {"index", "0"}, {"cause", "close"}, {"userid", "t1"}, {"roomid", room}},
        {{"cmd", "close"}, {"index", i}, {"cause", "restart"}, {"userid", "t1"}, {"roomid", room}},
        {{"cmd", "sync"}, {"index", i}, {"seconds", 42}, {"state", "pause"}, {"userid", "t1"}, {"roomid", room}},
    };
    EXPECT_EQ(commands("timer"), expected);
    EXPECT_EQ(commands("reqsyncstate"),
              (QList<QJsonObject> {
                  {{"cmd", "sync"}, {"userid", "t1"}, {"userrole", "teacher"}, {"roomid", room}, {"from", "t1"}}}));
    EXPECT_EQ(sent.last().target, "t1");
}

TEST(SplitRandomParts, PartsArePositiveAndAddUpToTheTotal)
{
    struct Case
    {
        // The code is the expected return value: 0 for a split, a negative number for the reason
        // it was refused.
        int total, parts, code;
    };
    // A total below 1 gives -1, no parts -2, more parts than the total -3, and more than
    // kMaxRandomParts -5. The row 0/0 breaks two rules and expects -1, so the total is judged
    // before the parts.
    const Case cases[] = {{10, 3, 0},
                          {5, 5, 0},
                          {1, 1, 0},
                          {7, 1, 0},
                          {5, 6, -3},
                          {0, 0, -1},
                          {-1, 3, -1},
                          {3, 0, -2},
                          {200000, 199999, 0}, // cuts nearly all the places: no endless redraws
                          {2000000000, 3, 0},
                          {2000000000, kMaxRandomParts + 1, -5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.parts));
        // The 99 is a marker: a refused call must leave it alone, and a successful one must
        // replace it rather than append to it.
        std::vector<int> result = {99};
        ASSERT_EQ(splitRandomParts(c.total, c.parts, &result), c.code);
        if (c.code != 0) {
            EXPECT_EQ(result, std::vector<int> {99});
            continue;
        }
        ASSERT_EQ(int(result.size()), c.parts);
        // The sum is taken as int; the largest total, 2000000000, still fits below the limit of
        // 2147483647.
        EXPECT_EQ(std::accumulate(result.begin(), result.end(), 0), c.total);
        // No part may be 0, which is why a total of 5 can be split into 5 parts but not into 6.
        for (int part : result)
            EXPECT_GE(part, 1);
    }
    std::vector<int> ones;
    splitRandomParts(4, 4, &ones);
    // With as many parts as the total there is only one possible split, so the random result can
    // be compared exactly.
    EXPECT_EQ(ones, (std::vector<int> {1, 1, 1, 1}));
    // The total and the parts are valid here, so -4 can only stand for the missing output vector.
    EXPECT_EQ(splitRandomParts(3, 1, nullptr), -4);
}

// The generator is seeded with the second at every call: a teacher's repeated start within one
// second deals the same packets.
TEST(SplitRandomParts, CallsWithinOneSecondAgree)
{
    std::vector<int> first, second;
    // Read before the first call and again after the second: if both readings agree, both calls
    // fell into the same second.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(splitRandomParts(1000, 20, &first), 0);
    ASSERT_EQ(splitRandomParts(1000, 20, &second), 0);
    // Checked before the comparison, because two different seeds may give different parts without
    // anything being wrong.
    if (std::time(nullptr) != before)
        GTEST_SKIP() << "the calls straddled a second";
    EXPECT_EQ(first, second);
}

} // namespace
