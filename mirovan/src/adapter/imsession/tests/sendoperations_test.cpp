// The classroom session's send operations: the message each builds, where it goes, and what
// its gate sends, queues or drops before the session and the class have started.
#include "adapter/imsession/DefaultImSession.h"

#include "model/SmallClassGroupManager.h"

#include "SessionFixture.h"
#include "tests/LogCapture.h"

#include <QJsonArray>
#include <algorithm>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// The subclass adds no members; it gives these tests a suite name of their own, while the session,
// the recorded messages and the join helpers come from the shared fixture.
class SendOperationsTest : public SessionFixture
{
};

// One row serves two tests: the in-class test reads api and target, the before-start test reads
// api and beforeStart. Both run the same send, so a new operation needs one row to be covered in
// both states.
struct SendCase
{
    const char *name;
    std::function<void(DefaultImSession *)> send;
    const char *api; // the message sent in class; empty: nothing
    const char *target;
    // Compared as text: a value other than "sent" or "queued" makes the test expect nothing at
    // once and nothing at class start.
    const char *beforeStart; // "sent", "queued" (goes at class start) or "dropped"
};

// The payload must be valid JSON, because the in-class test parses it again and compares it as a
// whole object with what arrived under "command" or "states".
const QString command = QStringLiteral(R"({"cmd":"x","n":1})");

// Row order matters: the queued rows, read from top to bottom, are the order expected when the
// queue empties at class start. A second queued slide row would replace the first instead of
// adding a message, and so break that expectation.
std::vector<SendCase> sendCases()
{
    // The two doc rows differ only in the last flag: false lets the command wait for the class,
    // true loses it. The sign-in and sign-out rows pass "t1" and still expect an empty target,
    // since that id belongs to the command. The last row's command lacks its closing brace, so
    // nothing may go out even in class.
    return {
        {"color", [](DefaultImSession *s) { s->sendVirovovuColor("s2", qRgba(255, 0, 0, 255)); }, "setVirovovuColor",
         "s2", "queued"},
        {"slide", [](DefaultImSession *s) { s->sendSlideVisible(true); }, "setSlideVisible", "", "queued"},
        {"doc", [](DefaultImSession *s) { s->sendOnlineDocCmd(command, "s2", false); }, "onlineDoc", "s2", "queued"},
        {"doc direct", [](DefaultImSession *s) { s->sendOnlineDocCmd(command, "s2", true); }, "onlineDoc", "s2",
         "dropped"},
        {"test", [](DefaultImSession *s) { s->sendOnlineTestCmd(command, ""); }, "onlineTest", "", "queued"},
        {"doc started", [](DefaultImSession *s) { s->sendOnlineDocCmdDirect(command, "s3"); }, "onlineDoc", "s3",
         "sent"},
        {"user state", [](DefaultImSession *s) { s->sendUserState("s1", command, "t1"); }, "userState", "t1",
         "dropped"},
        {"timer", [](DefaultImSession *s) { s->sendTimerCmd(command, ""); }, "timer", "", "dropped"},
        {"responder", [](DefaultImSession *s) { s->sendResponderCmd(command, "t1"); }, "responder", "t1", "dropped"},
        {"sync request", [](DefaultImSession *s) { s->sendSyncStateRequest(command, "t1"); }, "reqsyncstate", "t1",
         "dropped"},
        {"sign in", [](DefaultImSession *s) { s->sendLargeClassSignIn("t1", "g1", 30); }, "signIn", "", "sent"},
        {"sign out", [](DefaultImSession *s) { s->sendLargeClassSignOut("t1", "g1", 30); }, "signOut", "", "sent"},
        {"after join", [](DefaultImSession *s) { s->sendAfterJoin(R"({"api":"noteBoard"})", "s2"); }, "noteBoard", "s2",
         "dropped"},
        {"stream", [](DefaultImSession *s) { s->sendStreamMessage(R"({"api":"addStream"})", "", true); }, "addStream",
         "", "sent"},
        {"stream queued", [](DefaultImSession *s) { s->sendOrQueueStreamMessage(R"({"api":"addStream"})", "s2"); },
         "addStream", "s2", "sent"},
        {"class", [](DefaultImSession *s) { s->sendClassMessage(R"({"api":"gatherMode"})", ""); }, "gatherMode", "",
         "dropped"},
        {"class queued", [](DefaultImSession *s) { s->sendOrQueueClassMessage(R"({"api":"gatherMode"})", "s2"); },
         "gatherMode", "s2", "queued"},
        {"to user", [](DefaultImSession *s) { s->sendToUser(R"({"api":"x"})", "s2"); }, "x", "s2", "sent"},
        {"to nobody", [](DefaultImSession *s) { s->sendToUser(R"({"api":"x"})", ""); }, "", "", "dropped"},
        {"bad command", [](DefaultImSession *s) { s->sendTimerCmd(R"({"cmd":"x")", ""); }, "", "", "dropped"},
    };
}

// The teacher in class: every operation sends its message to its target.
TEST_F(SendOperationsTest, InClassEachOperationSendsItsMessage)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    for (const SendCase &c : sendCases()) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so that the count of one below refers to this send and not to join
        // traffic or an earlier row.
        sent.clear();
        c.send(session);
        // The first character is the terminator only for an empty api, which marks the rows that
        // must stay silent in class.
        if (!*c.api) {
            EXPECT_TRUE(sent.isEmpty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject message = object(sent.at(0).message);
        ASSERT_FALSE(message.isEmpty()) << sent.at(0).message.toStdString();
        EXPECT_EQ(message.value("api").toString(), c.api);
        EXPECT_EQ(sent.at(0).target, c.target);
        // Sign-in and sign-out build their own command from the ids and the duration, so the
        // shared payload never appears in them. The other checks depend on the member being there,
        // because a row such as noteBoard is given no payload.
        if (message.contains("command") && QLatin1String(c.api) != QLatin1String("signIn") &&
            QLatin1String(c.api) != QLatin1String("signOut"))
            EXPECT_EQ(message.value("command").toObject(), object(command));
        if (message.contains("states"))
            EXPECT_EQ(message.value("states").toObject(), object(command));
    }
}

// Joined and started but the class not yet going (sending not enabled): some go now, some
// wait for the class start, the rest are lost.
TEST_F(SendOperationsTest, BeforeTheClassStartsSendsAreSentQueuedOrDropped)
{
    joinClass("teacher", "t1", "1vsN", false);
    QStringList expectedNow, expectedLater;
    for (const SendCase &c : sendCases()) {
        SCOPED_TRACE(c.name);
        sent.clear();
        c.send(session);
        const QString fate = QString::fromLatin1(c.beforeStart);
        // A queued row counts as zero here just like a dropped one; the two are told apart only
        // after the class start.
        EXPECT_EQ(sent.size(), fate == "sent" ? 1 : 0);
        if (fate == "queued")
            expectedLater << c.api;
    }
    // Forgets what the "sent" rows produced, so that the list read below holds only what the class
    // start releases.
    sent.clear();
    session->classStarted(true);
    QStringList later = sentApis();
    // The start may send a join message of its own, which is no part of the queue.
    later.removeAll("join");
    // With the present table this is setVirovovuColor, setSlideVisible, onlineDoc, onlineTest,
    // gatherMode. A row marked as dropped that turned up late would fail here as well.
    EXPECT_EQ(later, expectedLater);
}

// Only the latest state of a kind waits for the start; other queued messages keep their order
// and a full queue drops with a log line.
TEST_F(SendOperationsTest, QueuedStatesAreReplacedAndTheQueueIsBounded)
{
    joinClass("teacher", "t1", "1vsN", false);
    // Widths 100 to 399 make 300 calls, of which a single message with width 399 may remain.
    for (int width = 100; width < 400; ++width)
        session->sendWorkingspace(width, 50);
    session->sendSlideVisible(true);
    // Colours for two targets do not replace each other: s2 and s3 both get theirs at the start.
    session->sendVirovovuColor("s2", qRgb(1, 2, 3));
    session->sendVirovovuColor("s3", qRgb(1, 2, 3));
    // Replaces the earlier "true" but keeps its place in the queue, which is why setSlideVisible
    // is expected before the two colours.
    session->sendSlideVisible(false);
    // Same api and same target, yet both stay: messages given as ready JSON are queued one by one
    // and not treated as states.
    session->sendOrQueueClassMessage(R"({"api":"gatherMode","n":1})", "s2");
    session->sendOrQueueClassMessage(R"({"api":"gatherMode","n":2})", "s2");
    sent.clear();
    session->classStarted(true);
    QStringList later = sentApis();
    later.removeAll("join");
    EXPECT_EQ(later, QStringList({"workingspace", "setSlideVisible", "setVirovovuColor", "setVirovovuColor",
                                  "gatherMode", "gatherMode"}));
    const auto workingspace = std::find_if(sent.cbegin(), sent.cend(), [](const Sent &m) {
        return object(m.message).value("api") == QJsonValue("workingspace");
    });
    ASSERT_NE(workingspace, sent.cend());
    EXPECT_EQ(object(workingspace->message).value("width"), QJsonValue(399));

    fresh();
    joinClass("teacher", "t1", "1vsN", false);
    LogCapture log;
    // 1500 messages overfill a queue that holds 1000.
    for (int i = 0; i < 1500; ++i)
        session->sendOrQueueClassMessage(QString(R"({"api":"gatherMode","n":%1})").arg(i), "s2");
    EXPECT_TRUE(log.contains("the queue of unsent messages is full, dropped:"));
    sent.clear();
    session->classStarted(true);
    QStringList kept = sentApis();
    kept.removeAll("join");
    EXPECT_EQ(kept.size(), 1000);
    // The first 1000 messages, n from 0 to 999, survive and the later 500 are refused, so a full
    // queue turns away new messages rather than pushing out old ones.
    EXPECT_EQ(object(sent.last().message).value("n"), QJsonValue(999));
}

// A target can be an id a received message named: a forged line end stays inside its send's log line.
TEST_F(SendOperationsTest, ATargetIdIsLoggedEscapedOnTheSendsOwnLine)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    // This literal holds a real line break, whereas the raw literal in the check below holds a
    // backslash followed by the letter n, the escaped form the log must show.
    const QString target = QStringLiteral("s2\nforged: line");
    LogCapture log;
    session->sendOnlineDocCmd(command, target, false);
    session->sendOnlineTestCmd(command, target);
    session->sendOnlineDocCmdDirect(command, target);
    session->sendTimerCmd(command, target);
    session->sendResponderCmd(command, target);
    session->sendSyncStateRequest(command, target);
    session->rejoin(target);
    const struct
    {
        const char *label;
        // The document label expects two lines because sendOnlineDocCmd and sendOnlineDocCmdDirect
        // log under the same text.
        int lines;
    } cases[] = {{"send online document command", 2}, {"send online test command", 1}, {"sendTimerCmd", 1},
                 {"sendResponderCmd", 1}, {"sendSyncStateRequest", 1}, {"DefaultImSession::rejoin:", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QStringList lines = log.messagesWith(c.label);
        ASSERT_EQ(lines.size(), c.lines);
        for (const QString &line : lines) {
            // The target has to be the last thing on the line, so text logged after it would fail
            // this check.
            EXPECT_TRUE(line.endsWith(QStringLiteral(R"(s2\nforged: line)"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
        }
    }
}

TEST_F(SendOperationsTest, MessagesCarryTheirValuesAsTheReceiversReadThem)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    sent.clear();
    session->sendVirovovuColor("s2", qRgba(255, 0, 0, 255));
    session->sendSlideVisible(false);
    session->sendLargeClassSignIn("t\"1", "g1", 30);
    session->sendWorkingspace(1280, 720);
    ASSERT_EQ(sent.size(), 4);
    // qRgba(255, 0, 0, 255) is 0xFFFF0000, which is 4294901760 unsigned and would be -65536 as a
    // signed int. The raw text is searched, so the space after the colon counts too.
    EXPECT_TRUE(sent.at(0).message.contains("\"color\": 4294901760"));
    // The flag travels as the number 0, not as a JSON false.
    EXPECT_EQ(object(sent.at(1).message).value("visible"), QJsonValue(0));
    const QJsonObject signIn = object(sent.at(2).message).value("command").toObject();
    // The first argument becomes teacherId and the second id. The quote inside the teacher's id
    // must be escaped in the message for it to come back unchanged.
    EXPECT_EQ(signIn, (QJsonObject {{"cmd", "start"}, {"id", "g1"}, {"teacherId", "t\"1"}, {"duration", 30}}));
    EXPECT_EQ(object(sent.at(3).message),
              (QJsonObject {{"api", "workingspace"}, {"width", 1280}, {"height", 720}, {"version", "1.0"}}));
}

// Ids and members travel as numbers, the first-time flag as a text, the members in the
// alphabetical order of the JSON writer; nothing goes before the session has started.
TEST_F(SendOperationsTest, TheGroupListGoesOutAsCompactJsonOnceTheSessionHasStarted)
{
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    // The manager is a shared instance, so groups added elsewhere would otherwise appear in the
    // exact text compared below.
    groups->clear();
    // Both rows for group 10 end up in one entry with the users 101 and 102. Its total_num of 3 is
    // the third argument, not the number of users added.
    groups->addUser("10", "A \"one\"", "3", "101");
    groups->addUser("10", "A \"one\"", "3", "102");
    groups->addUser("9", "B", "0", "103");
    joinClass("teacher", "t1", "1vsN", true, false);
    sent.clear();
    session->sendSmallClassGroupInfo(true);
    EXPECT_TRUE(sent.isEmpty());
    session->startSession();
    sent.clear();
    session->sendSmallClassGroupInfo(false);
    // Done before the assertions, because a failing ASSERT leaves the test at once and would leave
    // the groups behind for later tests.
    groups->clear();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).message.toStdString(),
              R"({"api":"group","data":[{"group_id":10,"group_name":"A \"one\"","group_users":[101,102],"total_num":3},)"
              R"({"group_id":9,"group_name":"B","group_users":[103],"total_num":0}],"first":"false","version":"1.0"})");
    EXPECT_EQ(sent.at(0).target, "");
}

TEST_F(SendOperationsTest, ALargeClassStudentsStatesGoToTheTeacher)
{
    const QPair<const char *, const char *> cases[] = {{"student", "t1"}, {"teacher", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        fresh();
        joinClass(c.first, c.first == QLatin1String("teacher") ? "t1" : "s1", "largeClass");
        sent.clear();
        // The empty target leaves the choice to the session: a student's state goes to t1, a
        // teacher's keeps the empty target.
        session->sendUserState("s1", R"({"cmd":"handup"})", QString());
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.at(0).target, c.second);
    }
}

TEST_F(SendOperationsTest, AnExperienceLessonSendsAndQueuesNothing)
{
    signIn("student", "s1");
    // The join is spelt out step by step here because the class data has to carry lessonType.
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"lessonType", 2}});
    context()->setConfigValue("streamSessionEnabledAfterJoinClass", "true");
    session->open(QString());
    // Must succeed, since silence after a failed join would prove nothing about the lesson.
    ASSERT_TRUE(session->join("s1", "S", "student", "app1", "room1"));
    session->startSession();
    // Session and class are both started, so the silence below cannot come from a gate that is
    // still closed.
    session->classStarted(true);
    for (const SendCase &c : sendCases())
        c.send(session);
    session->sendWorkingspace(1, 2);
    // Nothing was cleared since the test began, so this also covers the join and both starts.
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
