// The online test between a teacher and students in one process: the current user switches
// between the roles, the session's send observer collects what each sends, and received
// commands enter through the session with the sender the server names.
#include "adapter/webonlinetest/WebOnlineTest.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "tests/ContextFixture.h"

#include "TestHttpServer.h"
#include "report-sink/ReportSink.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using qortest::waitUntil;

// Unreadable text gives an empty object instead of an error, so a comparison with the expected
// object fails cleanly. Comparing parsed objects also makes key order and spacing irrelevant.
QJsonObject object(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// One outgoing message as the session's observer saw it, already parsed. The target is the
// receiving member's id, and is empty for a message to the whole class.
struct Sent
{
    QJsonObject message;
    QString target;
};

// Stands in for the business service and keeps what the two overridden calls were given; every
// other call stays with ScriptedService.
class RecordingService : public contexttest::ScriptedService
{
public:
    // Runs in step with questionTokens: both grow in getQuestionResult, so the same index in each
    // list belongs to the same call.
    QList<QMap<QString, QString>> questionResults;
    QStringList questionTokens;
    struct Reward
    {
        QString room, token;
        QList<QString> targets;
        int count;
    };
    QList<Reward> rewards;

    void getQuestionResult(const QString &token, const QMap<QString, QString> &items) override
    {
        questionTokens << token;
        questionResults << items;
    }
    // Returns true so that the caller sees a granted reward. The last flag is left unnamed and is
    // not recorded, so no test can check it.
    bool sendClassReward(const QString &roomId, const QString &token, const QList<QString> &targetIds, int count,
                         bool) override
    {
        rewards.append({roomId, token, targetIds, count});
        return true;
    }
};

// One WebOnlineTest object plays both the teacher and the student. Its running test and callbacks
// survive a change of role, so a test that switches back must call reset() or expect the earlier
// state to still count.
class WebOnlineTestTest : public contexttest::ContextFixture
{
protected:
    // Filled by the send observer from SetUp. Tests clear it just before an action, so that its
    // size counts the messages of that action alone.
    QList<Sent> sent;
    // Not owned: SetUp moves the service into the context, and this pointer is valid only while
    // the context keeps it.
    RecordingService *recording = nullptr;
    std::unique_ptr<WebOnlineTest> test;
    DefaultImSession *session = nullptr;

    void SetUp() override
    {
        // Comes first because everything below relies on the base fixture's context() and on its
        // scripted service.
        ContextFixture::SetUp();
        start();
        auto service = std::make_unique<RecordingService>();
        // The address must be taken before the move below, which leaves the local pointer null.
        recording = service.get();
        // The local variable hides the fixture's member of the same name, hence this->service. The
        // scripted replies are copied before the replacement, so sign-in and class entry find the
        // same answers in the new service.
        recording->userConfig = this->service->userConfig;
        recording->classConfig = this->service->classConfig;
        recording->classRawReply = this->service->classRawReply;
        context()->replaceBusinessService(std::move(service));
        // The address the teacher's start command is expected to carry as "url" and the student's
        // page is expected to open.
        context()->setConfigValue(QStringLiteral("onlinetestAnswerUrl"), QStringLiteral("https://quiz.example.test/answer"));
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"), QStringLiteral("teacher-token"));
        enterClass(classJson());
        DefaultImSession::createInstance();
        session = DefaultImSession::instance();
        session->open(QString());
        // The session stays joined as t1 for the whole test, even after as() has changed the
        // current user. Red packet commands need this join, since they are dropped without it.
        session->join(QStringLiteral("t1"), QStringLiteral("T"), QStringLiteral("teacher"), QStringLiteral("app1"),
                      QStringLiteral("room1"));
        session->startSession();
        session->classStarted(true);
        // Set only after the join and the class start, so anything sent during setup stays out of
        // the list. The lambda captures this fixture, which is why TearDown has to remove it.
        session->setSendObserver([this](const QString &m, const QString &t) { sent.append({object(m), t}); });
        test = std::make_unique<WebOnlineTest>();
        test->connectSession(session);
    }
    void TearDown() override
    {
        // The order matters: the test object goes while the session it is connected to is still
        // open, then the observer is emptied so the session keeps no pointer to a finished
        // fixture, and the base fixture goes last.
        test.reset();
        session->setSendObserver({});
        session->classStarted(false);
        session->close();
        ContextFixture::TearDown();
    }

    // Another user of the same class on this client: the current user record changes role.
    void as(const QString &type, const QString &id, bool sameCity = false)
    {
        // Edits the signed-in record in place, without a new sign-in or join. The same-city flag
        // is written on each call, so leaving it out sets it back to false.
        User *user = context()->getCurrentUser();
        user->setId(id);
        user->setType(type);
        user->setName(QStringLiteral("Name ") + id);
        // The token follows the role: "student" becomes "student-token" and "teacher" becomes
        // "teacher-token", the latter equal to the one given at sign-in. This lets a test tell
        // whose token a call used.
        user->setToken(type + QStringLiteral("-token"));
        context()->getCurrentClass()->setSameCityClass(sameCity);
    }
    static QJsonObject classJson()
    {
        // Later expectations derive from these values: id c1 and institution 7 make the "c1_7"
        // seen as answer cid and reward room, and teacher_id t1 is the sender whose commands a
        // student obeys.
        return {{"id", "c1"}, {"institutionId", 7}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"type", "3"}};
    }

    // A message as the server hands it over, with the sender it names.
    void receive(const QString &api, const QJsonObject &command, const QString &sender)
    {
        const QString message = compact({{"api", api}, {"command", command}, {"version", "1.0"}});
        // The slot is called by name and directly, so it has run before this returns and tests can
        // check signals at once. A wrong name or argument type fails the assertion, but that
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(QMetaObject::invokeMethod(session, "onMessageReceived", Qt::DirectConnection,
                                              Q_ARG(QString, message), Q_ARG(QString, sender)));
    }
    // Replays what was sent as received from the given sender, then forgets it.
    void deliverSent(const QString &sender)
    {
        // Copied and cleared before the replay because handling a message may send another one,
        // which would change the list during the loop. Afterwards the list holds only what the
        // replay caused.
        const QList<Sent> out = sent;
        sent.clear();
        for (const Sent &s : out)
            receive(s.message.value("api").toString(), s.message.value("command").toObject(), sender);
    }
    // With nothing sent this gives an empty object, so the comparison fails instead of the access
    // crashing.
    QJsonObject lastCommand() const { return sent.isEmpty() ? QJsonObject() : sent.last().message.value("command").toObject(); }
};

// The values are followed through the tests: tid q7 returns as the report's "qid", interactionId 3
// goes into the report and the interaction record, and "single" is the type given to the business
// service.
const QString kTest = QStringLiteral(R"({"tid":"q7","type":"single","interactionId":3})");

TEST_F(WebOnlineTestTest, ATestRunsFromTheTeachersStartToTheStudentsCloseAndRewardsTheRightAnswer)
{
    QSignalSpy callbacks(test.get(), &WebOnlineTest::onSignal_Callback);
    // Ids count up across the whole process, so the tests compare against the returned value and
    // never expect a fixed number here.
    const int id = test->startOnlineTest(kTest, QStringLiteral("teacherCb"));
    ASSERT_GT(id, 0);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).target, QString());
    EXPECT_EQ(sent.at(0).message.value("api").toString(), QStringLiteral("onlineTest"));
    // The id travels as text, while the page's arguments travel as a nested object and not as a
    // quoted string.
    EXPECT_EQ(lastCommand(), (QJsonObject{{"cmd", "start"},
                                          {"id", QString::number(id)},
                                          {"args", object(kTest)},
                                          {"url", "https://quiz.example.test/answer"}}));
    ASSERT_EQ(callbacks.count(), 1);
    // Compared as raw text, so the space after the colon counts here, unlike in the comparisons of
    // parsed objects.
    EXPECT_EQ(callbacks.at(0).at(2).toString(), QStringLiteral("{\"notify\": \"started\"}"));

    // The student's client opens the answer page.
    as(QStringLiteral("student"), QStringLiteral("s1"));
    QSignalSpy started(test.get(), &WebOnlineTest::signal_startTest);
    deliverSent(QStringLiteral("t1"));
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toInt(), id);
    EXPECT_EQ(started.at(0).at(1).toString(), QStringLiteral("https://quiz.example.test/answer"));

    // Its answer goes to the class teacher and to the business service.
    const QString answer = QStringLiteral("{'result':true,'userid':'s1','score':'5'}");
    // The answer uses single quotes and is therefore not valid JSON. It has to travel as one plain
    // string in "qoption", unchanged both to the teacher and to the business service.
    test->reportOnlineTest(answer);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).target, QStringLiteral("t1"));
    EXPECT_EQ(lastCommand(), (QJsonObject{{"cmd", "report"},
                                          {"id", QString::number(id)},
                                          {"args", QJsonObject{{"qid", "q7"}, {"qoption", answer}}},
                                          {"interactionId", 3}}));
    ASSERT_EQ(recording->questionResults.size(), 1);
    EXPECT_EQ(recording->questionTokens.value(0), QStringLiteral("student-token"));
    EXPECT_EQ(recording->questionResults.at(0),
              (QMap<QString, QString>{{"cid", "c1_7"}, {"ctype", "3"}, {"uid", "s1"}, {"uname", "Name s1"},
                                      {"tid", "q7"}, {"option", answer}, {"type", "single"}}));

    // The teacher's page learns the answer; the named student gets its score as a reward.
    as(QStringLiteral("teacher"), QStringLiteral("t1"));
    // The object still holds the test it joined as a student; reset() drops it, so that the start
    // below is a fresh one with its own id.
    test->reset();
    test->startOnlineTest(kTest, QStringLiteral("teacherCb")); // the running test on the teacher's side
    const int teacherId = test->currentTestId();
    // Removes the start message and the page's start notice, so the counts below cover only the
    // received report.
    sent.clear();
    callbacks.clear();
    QJsonObject report{{"cmd", "report"},
                       {"id", QString::number(teacherId)},
                       {"args", QJsonObject{{"qid", "q7"}, {"qoption", answer}}},
                       {"interactionId", 3}};
    // The report satisfies each condition for a reward: its id and qid q7 match the running test,
    // sender s1 equals the userid in the answer, the result is true and the score '5' is a whole
    // number. The reward count is then 5.
    receive(QStringLiteral("onlineTest"), report, QStringLiteral("s1"));
    ASSERT_EQ(callbacks.count(), 1);
    EXPECT_EQ(callbacks.at(0).at(1).toString(), QStringLiteral("teacherCb"));
    EXPECT_EQ(object(callbacks.at(0).at(2).toString()), (QJsonObject{{"qid", "q7"}, {"qoption", answer}}));
    ASSERT_EQ(recording->rewards.size(), 1);
    EXPECT_EQ(recording->rewards.at(0).room, QStringLiteral("c1_7"));
    EXPECT_EQ(recording->rewards.at(0).token, QStringLiteral("teacher-token"));
    EXPECT_EQ(recording->rewards.at(0).targets, QList<QString>{QStringLiteral("s1")});
    EXPECT_EQ(recording->rewards.at(0).count, 5);

    // Stop, then close: every student page shows its results, then closes.
    test->stopOnlineTest(teacherId, QStringLiteral(R"({"summary":1})"));
    EXPECT_EQ(lastCommand().value("args").toObject(),
              (QJsonObject{{"reason", "stop_by_teacher"}, {"qoption", QJsonObject{{"summary", 1}}}}));
    // The id −1 names no particular test. Further down, a student running test 5 closes on this
    // same command.
    test->closeDialog(-1);
    EXPECT_EQ(lastCommand(), (QJsonObject{{"cmd", "closedialog"}, {"id", "-1"}}));
    as(QStringLiteral("student"), QStringLiteral("s1"));
    QSignalSpy stopped(test.get(), &WebOnlineTest::signal_stopTest);
    QSignalSpy closing(test.get(), &WebOnlineTest::signal_delayCloseDialog);
    test->reset();
    receive(QStringLiteral("onlineTest"), QJsonObject{{"cmd", "start"}, {"id", "4"}, {"args", object(kTest)}, {"url", "https://quiz.example.test/answer"}},
            QStringLiteral("t1"));
    // Replays the stop and the closedialog still waiting in the list. The stop arrives first and
    // ends test 4, so the close finds no test to act on.
    deliverSent(QStringLiteral("t1"));
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(closing.count(), 0); // the stop already ended the test
    receive(QStringLiteral("onlineTest"), QJsonObject{{"cmd", "start"}, {"id", "5"}, {"args", object(kTest)}, {"url", "https://quiz.example.test/answer"}},
            QStringLiteral("t1"));
    receive(QStringLiteral("onlineTest"), QJsonObject{{"cmd", "closedialog"}, {"id", "-1"}}, QStringLiteral("t1"));
    ASSERT_EQ(closing.count(), 1);
    // The command said −1 but the signal carries 5, the id of the test that was running, so the
    // page is told which dialog to close.
    EXPECT_EQ(closing.at(0).at(0).toInt(), 5);
    EXPECT_EQ(test->currentTestId(), -1);
}

TEST_F(WebOnlineTestTest, ASecondStartStopsTheRunningTestFirst)
{
    const int first = test->startOnlineTest(kTest, QStringLiteral("cb"));
    sent.clear();
    const int second = test->startOnlineTest(kTest, QStringLiteral("cb"));
    EXPECT_EQ(second, first + 1);
    // The old test's stop has to leave before the new start, or students would receive a start
    // while the first test is still open. A stop caused this way has an empty "qoption", as no
    // page supplied a summary.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).message.value("command").toObject(),
              (QJsonObject{{"cmd", "stop"},
                           {"id", QString::number(first)},
                           {"args", QJsonObject{{"reason", "stop_by_teacher"}, {"qoption", QJsonObject()}}}}));
    EXPECT_EQ(sent.at(1).message.value("command").toObject().value("id").toString(), QString::number(second));
    // A student may not start a test; its client answers nothing but -1.
    as(QStringLiteral("student"), QStringLiteral("s1"));
    EXPECT_EQ(test->startOnlineTest(kTest, QStringLiteral("cb")), -1);
}

TEST_F(WebOnlineTestTest, ThePagesStopArgumentsTravelAsOneJsonValue)
{
    const int id = test->startOnlineTest(kTest, QStringLiteral("cb"));
    // QJsonValue lets one table hold objects, arrays, text, numbers and booleans. "1, 2" and
    // "1],[2" are the telling rows: placed between array brackets they would read as several
    // values, or break the message, so they count as unreadable and become an empty object, while
    // "[1,2]" is one value and is kept.
    const struct {
        QString args;
        QJsonValue qoption;
    } cases[] = {
        {QString(), QJsonObject()},
        {QStringLiteral("not json"), QJsonObject()},
        {QStringLiteral("1, 2"), QJsonObject()},
        {QStringLiteral("1],[2"), QJsonObject()},
        {QStringLiteral(R"({"summary":1})"), QJsonObject{{"summary", 1}}},
        {QStringLiteral("[1,2]"), QJsonArray{1, 2}},
        {QStringLiteral(R"( "done" )"), QStringLiteral("done")},
        {QStringLiteral("7"), 7},
        {QStringLiteral("false"), false},
    };
    for (const auto &c : cases) {
        sent.clear();
        // The same id is stopped in each pass and one message is still expected each time, so
        // sending a stop does not depend on the test still running.
        test->stopOnlineTest(id, c.args);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(lastCommand().value("args").toObject().value("qoption"), c.qoption) << c.args.toStdString();
    }
}

TEST_F(WebOnlineTestTest, StudentsObeyOnlyTheTeachersCommandsAndOpenOnlyWebAddresses)
{
    as(QStringLiteral("student"), QStringLiteral("s1"));
    QSignalSpy started(test.get(), &WebOnlineTest::signal_startTest);
    qortest::LogCapture log;
    const QJsonObject start{{"cmd", "start"}, {"id", "9"}, {"args", object(kTest)}, {"url", "https://quiz.example.test/a"}};
    // A fellow student and an unnamed sender are both refused, although the command itself is well
    // formed; the same command from t1 is accepted below.
    receive(QStringLiteral("onlineTest"), start, QStringLiteral("s2"));
    receive(QStringLiteral("onlineTest"), start, QString());
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("test command not from the teacher, dropped: sender=s2")));
    QJsonObject local = start;
    local["url"] = QStringLiteral("file:///etc/passwd");
    // The sender is right this time, so only the address can be the reason for the refusal. The
    // refused start must also leave no trace: the next one reuses id 9 and opens normally.
    receive(QStringLiteral("onlineTest"), local, QStringLiteral("t1"));
    EXPECT_EQ(started.count(), 0);
    receive(QStringLiteral("onlineTest"), start, QStringLiteral("t1"));
    EXPECT_EQ(started.count(), 1);
    // Stop and close from a student are ignored too.
    QSignalSpy stopped(test.get(), &WebOnlineTest::signal_stopTest);
    receive(QStringLiteral("onlineTest"), QJsonObject{{"cmd", "stop"}, {"id", "9"}}, QStringLiteral("s2"));
    receive(QStringLiteral("onlineTest"), QJsonObject{{"cmd", "closedialog"}, {"id", "-1"}}, QStringLiteral("s2"));
    EXPECT_EQ(stopped.count(), 0);
    EXPECT_EQ(test->currentTestId(), 9);
    // A newer start from the teacher stops the old test before it starts.
    QJsonObject newer = start;
    newer["id"] = QStringLiteral("10");
    receive(QStringLiteral("onlineTest"), newer, QStringLiteral("t1"));
    // The stop signal carries the old id 9 and the start signal the new id 10, so the pages of the
    // two tests cannot be confused.
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toInt(), 9);
    EXPECT_EQ(started.last().at(0).toInt(), 10);
}

TEST_F(WebOnlineTestTest, TheTeacherTakesOnlyReportsFromTheStudentTheyName)
{
    const int id = test->startOnlineTest(kTest, QStringLiteral("cb"));
    QSignalSpy callbacks(test.get(), &WebOnlineTest::onSignal_Callback);
    // Builds a report for the running test in which only the question id and the answer text vary,
    // so each case below differs from an acceptable report in a single point.
    auto report = [&](const QString &qid, const QString &option) {
        return QJsonObject{{"cmd", "report"},
                           {"id", QString::number(id)},
                           {"args", QJsonObject{{"qid", qid}, {"qoption", option}}},
                           {"interactionId", 0}};
    };
    // Another student's name, another test's question, a wrong answer, a score that is no whole number.
    receive(QStringLiteral("onlineTest"), report("q7", "{'result':true,'userid':'s1','score':'5'}"), QStringLiteral("s2"));
    EXPECT_EQ(callbacks.count(), 0);
    receive(QStringLiteral("onlineTest"), report("q8", "{'result':true,'userid':'s1','score':'5'}"), QStringLiteral("s1"));
    EXPECT_EQ(callbacks.count(), 0);
    // These three come from the right student for the right question, so the page is told of each,
    // giving three callbacks. They earn nothing because of a false result, the fraction 2.5 and
    // the negative −3: telling the page and rewarding are decided separately.
    receive(QStringLiteral("onlineTest"), report("q7", "{'result':false,'userid':'s1','score':'5'}"), QStringLiteral("s1"));
    receive(QStringLiteral("onlineTest"), report("q7", "{'result':true,'userid':'s1','score':'2.5'}"), QStringLiteral("s1"));
    receive(QStringLiteral("onlineTest"), report("q7", "{'result':true,'userid':'s1','score':'-3'}"), QStringLiteral("s1"));
    EXPECT_EQ(callbacks.count(), 3);
    EXPECT_TRUE(recording->rewards.isEmpty());
    // An answer this client cannot read still reaches the page, and earns nothing.
    {
        // The capture lives in its own block, so the parse message can only come from this one
        // report.
        qortest::LogCapture log;
        receive(QStringLiteral("onlineTest"), report("q7", "{result:true"), QStringLiteral("s1"));
        EXPECT_EQ(callbacks.count(), 4);
        EXPECT_TRUE(log.contains(QStringLiteral("parse json erro:")));
        EXPECT_TRUE(recording->rewards.isEmpty());
    }
    // A command without "cmd" reaches the page unchanged.
    receive(QStringLiteral("onlineTest"), QJsonObject{{"note", "x"}}, QStringLiteral("t1"));
    ASSERT_EQ(callbacks.count(), 5);
    EXPECT_EQ(object(callbacks.last().at(2).toString()), (QJsonObject{{"note", "x"}}));
}

TEST_F(WebOnlineTestTest, WithNoTestRunningTheTeacherTakesNoReport)
{
    QSignalSpy callbacks(test.get(), &WebOnlineTest::onSignal_Callback);
    // The id −1 is also what the object holds when no test is running, so comparing ids alone
    // would accept this report. The score of 100 would then show up as a reward.
    const QJsonObject report{{"cmd", "report"},
                             {"id", "-1"},
                             {"args", QJsonObject{{"qid", ""}, {"qoption", "{'result':true,'userid':'s1','score':'100'}"}}},
                             {"interactionId", 0}};
    receive(QStringLiteral("onlineTest"), report, QStringLiteral("s1"));
    // Also once the teacher's own test has been stopped.
    test->stopOnlineTest(test->startOnlineTest(kTest, QStringLiteral("cb")), QString());
    const int afterStop = callbacks.count();
    receive(QStringLiteral("onlineTest"), report, QStringLiteral("s1"));
    EXPECT_EQ(callbacks.count(), afterStop);
    // The single callback also shows that the report received before the start had not reached the
    // page.
    EXPECT_EQ(afterStop, 1); // only the teacher's own start notice
    EXPECT_TRUE(recording->rewards.isEmpty());
}

TEST_F(WebOnlineTestTest, TheTeachersPageGetsNoUnnamedNoticeFromStudentsNorUnreadableCommands)
{
    // Started before the spy exists, so the page's own start notice is not counted.
    test->startOnlineTest(kTest, QStringLiteral("cb"));
    QSignalSpy callbacks(test.get(), &WebOnlineTest::onSignal_Callback);
    struct Case
    {
        const char *command;
        const char *sender;
        bool reachesPage;
    };
    const Case cases[] = {
        {R"({"note":"x"})", "s1", false},
        {R"({"note":"x"})", "", false},
        {"not json", "t1", false},
        {R"("a text")", "t1", false},
        {R"({"note":"x"})", "t1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + c.sender);
        qortest::LogCapture log;
        const int before = callbacks.count();
        // Calls the slot directly because receive() can only wrap a JSON object, and two of the
        // cases are a broken text and a bare JSON string.
        test->onRecivedOnlineTestCmd(QString::fromUtf8(c.command), QStringLiteral("1.0"), QString::fromUtf8(c.sender));
        EXPECT_EQ(callbacks.count() - before, c.reachesPage ? 1 : 0);
        // A refusal must leave a log entry and an accepted command must not, so the log is checked
        // in both directions.
        EXPECT_EQ(log.contains(QStringLiteral("dropped")), !c.reachesPage);
    }
}

TEST_F(WebOnlineTestTest, ATestStartedOnTheTeachersOtherClientCannotBeStoppedHere)
{
    // The notice goes out through the process-wide NotificationCenter and not through the test
    // object, so the spy is placed there.
    QSignalSpy fromApp(NotificationCenter::instance(), &NotificationCenter::signal_startTestFromApp);
    QJsonObject args = object(kTest);
    args["rightAnswer"] = QJsonArray{"A", "C"};
    const QJsonObject start{{"cmd", "start"}, {"id", "3"}, {"args", args}, {"url", "https://quiz.example.test/a"}};
    receive(QStringLiteral("onlineTest"), start, QStringLiteral("s1")); // not this teacher
    EXPECT_EQ(fromApp.count(), 0);
    // The sender is the teacher's own id, which is how a start made on another client of the same
    // teacher looks here. The answer array A, C is passed on joined as "A_C".
    receive(QStringLiteral("onlineTest"), start, QStringLiteral("t1"));
    ASSERT_EQ(fromApp.count(), 1);
    EXPECT_EQ(fromApp.at(0).at(0).toString(), QStringLiteral("single"));
    EXPECT_EQ(fromApp.at(0).at(1).toString(), QStringLiteral("A_C"));
    EXPECT_TRUE(test->startedFromApp());
    sent.clear();
    test->stopOnlineTest(3, QString());
    // The test belongs to the other client, so stopping it here must send nothing to the class.
    EXPECT_TRUE(sent.isEmpty());
    // The other client's close calls the stop callback and lifts the mark.
    test->RegisterStopTestCallback(QStringLiteral("stopCb"));
    QSignalSpy stopCallback(test.get(), &WebOnlineTest::onSignal_StopTestCallback);
    receive(QStringLiteral("onlineTest"), QJsonObject{{"cmd", "closedialog"}, {"id", "3"}}, QStringLiteral("t1"));
    ASSERT_EQ(stopCallback.count(), 1);
    EXPECT_EQ(stopCallback.at(0).at(0).toString(), QStringLiteral("stopCb"));
    EXPECT_FALSE(test->startedFromApp());
}

TEST_F(WebOnlineTestTest, RegisteringTheCallbackBeforeAnyTestTellsThePageMinusOne)
{
    QSignalSpy callbacks(test.get(), &WebOnlineTest::onSignal_Callback);
    // The start notice is emitted within the call itself, so the spy has to exist before it. With
    // no test begun, the id is −1.
    test->RegisterTestCallback(QStringLiteral("cb"));
    ASSERT_EQ(callbacks.count(), 1);
    EXPECT_EQ(callbacks.at(0).at(0).toInt(), -1);
    EXPECT_EQ(callbacks.at(0).at(2).toString(), QStringLiteral("{\"notify\": \"started\"}"));
}

TEST_F(WebOnlineTestTest, RedPacketsComeFromTheTeacherAndReportsFromTheirStudent)
{
    QSignalSpy relayed(test.get(), &WebOnlineTest::signal_onRecievedRedPacketCmdPro);
    const QJsonObject startRP{{"cmd", "startRP"}, {"args", QJsonObject{{"mode", 2}, {"type", "avg"}}}};
    receive(QStringLiteral("redPacket"), startRP, QStringLiteral("s2"));
    receive(QStringLiteral("redPacket"), QJsonObject{{"cmd", "closeRP"}}, QString());
    EXPECT_EQ(relayed.count(), 0);
    receive(QStringLiteral("redPacket"), startRP, QStringLiteral("t1"));
    EXPECT_EQ(relayed.count(), 1);
    const QJsonObject reportRP{{"cmd", "reportRP"}, {"args", QJsonObject{{"studentId", "s1"}, {"score", 3}}}};
    // A report counts only when its sender equals the "studentId" inside it: s2 reporting for s1
    // is ignored and the count stays 1, then s1's own report raises it to 2.
    receive(QStringLiteral("redPacket"), reportRP, QStringLiteral("s2"));
    EXPECT_EQ(relayed.count(), 1);
    receive(QStringLiteral("redPacket"), reportRP, QStringLiteral("s1"));
    EXPECT_EQ(relayed.count(), 2);

    // Sent only after the join, wrapped as a "redPacket" message.
    test->sendRedPacketCmd(QStringLiteral(R"({"cmd":"closeRP"})"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).message, (QJsonObject{{"api", "redPacket"}, {"command", QJsonObject{{"cmd", "closeRP"}}}, {"version", "1.0"}}));
}

TEST_F(WebOnlineTestTest, ARedPacketCommandGoesOutOnlyAsOneWholeObject)
{
    // The first two begin with a complete object but go on with further keys. Pasted into the
    // message text they would add fields beside "command", so the whole text must parse as a
    // single object or nothing is sent.
    const char *bad[] = {
        R"({"cmd":"closeRP"}, "api":"streamctrl")",
        R"({"cmd":"closeRP"} , "extra": 1)",
        "not json",
        R"(["closeRP"])",
        "",
    };
    for (const char *command : bad) {
        SCOPED_TRACE(command);
        qortest::LogCapture log;
        sent.clear();
        test->sendRedPacketCmd(QString::fromUtf8(command));
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("unreadable red packet command")));
    }
}

TEST_F(WebOnlineTestTest, InteractionRecordsCarryTheBodyAndTheTokenButNeverLogIt)
{
    qortest::TestHttpServer records;
    records.route(QStringLiteral("/api/interaction/record"), qortest::TestHttpServer::Response::ok("{\"status\":1}", "application/json"));
    ASSERT_TRUE(records.start());
    context()->setConfigValue(QStringLiteral("interactionServerUrl"), records.url(QString()));
    // The id is numeric on purpose: the red packet record sends it as the number 42, while the
    // answer record sends the text "42".
    as(QStringLiteral("student"), QStringLiteral("42"), true);
    // A running test has to exist first, since the record takes its interaction_id 3 from the
    // arguments of this start.
    receive(QStringLiteral("onlineTest"),
            QJsonObject{{"cmd", "start"}, {"id", "2"}, {"args", object(kTest)}, {"url", "https://quiz.example.test/a"}},
            QStringLiteral("t1"));
    QSignalSpy recorded(test.get(), &WebOnlineTest::signal_interactionRecorded);
    qortest::LogCapture log;
    test->reportOnlineTest(QStringLiteral("{'result':true}"));
    // The signal comes only with the server's reply, so the event loop must run until then.
    // Waiting here also makes the answer's record the first request.
    ASSERT_TRUE(waitUntil([&] { return recorded.count() == 1; }));
    EXPECT_EQ(recorded.at(0).at(1).toString(), QStringLiteral("{\"status\":1}"));
    // The red packets' record: "avg" is type 5, "random" 4, any other type sends nothing.
    const char *types[] = {"other", "avg", "random"};
    for (const char *type : types)
        test->http_report_redpacket_result(compact({{"cmd", "reportRP"}, {"args", QJsonObject{{"type", type}, {"interactionId", 8}}}}));
    ASSERT_TRUE(waitUntil([&] { return recorded.count() == 3; }));

    const QList<qortest::TestHttpServer::Request> requests = records.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.at(0).header("Authorization"), QByteArray("student-token"));
    EXPECT_EQ(requests.at(0).header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(QJsonDocument::fromJson(requests.at(0).body).object(),
              (QJsonObject{{"course_type", 1}, {"type", 3}, {"interaction_id", 3}, {"student_id", "42"},
                           {"student_name", "Name 42"}, {"answer", "{'result':true}"}}));
    const QJsonObject avg = QJsonDocument::fromJson(requests.at(1).body).object();
    EXPECT_EQ(avg.value("type").toInt(), 5);
    EXPECT_EQ(avg.value("student_id").toInt(), 42);
    EXPECT_EQ(avg.value("interaction_id").toInt(), 8);
    EXPECT_EQ(QJsonDocument::fromJson(requests.at(2).body).object().value("type").toInt(), 4);
    // Shows that the capture did see the record being logged; without this, the missing token
    // below could simply mean an empty log.
    EXPECT_TRUE(log.contains(QStringLiteral("WebOnlineTest::http_report_answer_result data:")));
    EXPECT_FALSE(log.contains(QStringLiteral("student-token")));
}

TEST_F(WebOnlineTestTest, EachSentAndReceivedCommandReachesTheReportServerAsAnInteractionKey)
{
    qortest::ReportSink sink;
    ASSERT_TRUE(sink.start());
    context()->setConfigValue("reportServerUrl", sink.lineUrl(0));
    context()->setConfigValue("reportServerUrlbackup", sink.lineUrl(1));
    HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
    const int id = test->startOnlineTest(kTest, QStringLiteral("teacherCb"));
    // Kept now because deliverSent() empties the list before the beacon is compared.
    const QString command = compact(lastCommand());
    as(QStringLiteral("student"), QStringLiteral("s1"));
    deliverSent(QStringLiteral("t1"));
    // Finds the first beacon of the interaction module with the given key. When there is none it
    // returns an empty one, whose empty rawQuery is what the wait below tests for.
    const auto interaction = [&](const char *subopt) {
        for (const qortest::Beacon &beacon : sink.beacons())
            if (beacon.value("module") == "interaction" && beacon.value("subopt") == subopt)
                return beacon;
        return qortest::Beacon();
    };
    // Beacons arrive over the network on their own time, so both are awaited together before
    // either is examined.
    ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) {
        return !interaction("send_start").rawQuery.isEmpty() && !interaction("recv_start").rawQuery.isEmpty();
    }, 20000));
    const qortest::Beacon sentBeacon = interaction("send_start");
    EXPECT_EQ(sentBeacon.value("opt"), "xz_interaction");
    EXPECT_EQ(sentBeacon.value("opt_mode"), "2");
    EXPECT_EQ(sentBeacon.value("subopt_id"), "0");
    EXPECT_EQ(sentBeacon.value("subopt_error"), "success");
    // Both sides are parsed before comparing, so the beacon must carry the whole command but may
    // order or space it differently.
    EXPECT_EQ(QJsonDocument::fromJson(sentBeacon.value("subopt_data").toUtf8()).object(), object(command));
    const qortest::Beacon received = interaction("recv_start");
    EXPECT_EQ(received.value("opt"), "xz_interaction");
    EXPECT_EQ(received.value("subopt_id"), "3");
    EXPECT_GT(id, 0);
}

} // namespace
