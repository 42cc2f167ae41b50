// The class record: parsing of the class JSON, status numbering, class type and mode, the unique
// class id, and the start and end actions on their experience, light-weight and business paths.
#include "model/ClassEntry.h"

#include "adapter/business/BusinessService.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "mirovan/ReportBeacons.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"
#include "view/chatviews/ChatWebView.h"

#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace contexttest;

namespace {

// A text that does not match this pattern parses to an invalid QDateTime, which the helpers below
// rely on for results that carry no time.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Goes through JSON text because the constructor parses text. A value therefore keeps its JSON
// type, number, string or boolean, on the way into the parser.
ClassEntry entryOf(const QJsonObject &object)
{
    return ClassEntry(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// The server counts from 0 and the client from 1, so a normal class gets the server number plus
// one. A light-weight class or an experience lesson already carries client numbers and keeps them.
TEST(ClassEntry, StatusIsServerNumberedUnlessLightWeightOrExperience)
{
    struct Case
    {
        const char *name;
        QJsonObject object;
        int status;
    };
    // Server numbers 0 to 3 become 1 to 4, and a number outside that range (7, -1) becomes 0.
    // Status 1 thus reads as 2 for a normal class but stays 1 once institutionId is 5. The text
    // "2" counts like the number 2.
    const Case cases[] = {
        {"server numbering", {{"id", "c"}, {"status", 1}}, 2},
        {"server 0 is not started", {{"id", "c"}, {"status", 0}}, 1},
        {"server 2 is ended", {{"id", "c"}, {"status", 2}}, 3},
        {"server 3 is the fourth state", {{"id", "c"}, {"status", 3}}, 4},
        {"unknown server state", {{"id", "c"}, {"status", 7}}, 0},
        {"negative server state", {{"id", "c"}, {"status", -1}}, 0},
        {"status as text", {{"id", "c"}, {"status", "2"}}, 3},
        {"light-weight class", {{"id", "c"}, {"status", 1}, {"institutionId", 5}}, 1},
        {"experience lesson", {{"id", "c"}, {"status", 2}, {"lessonType", "2"}}, 2},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const ClassEntry entry = entryOf(item.object);
        EXPECT_EQ(entry.getStatus(), item.status);
        // Both values agree here because no signed-in student is involved; a student's experience
        // lesson is the case below where they part.
        EXPECT_EQ(entry.getInitialStatus(), item.status);
        // Only 1 (waiting) and 2 (running) count as not ended. The unknown state 0 and the fourth
        // state 4 fall on the other side together with 3.
        EXPECT_EQ(entry.isNotEnded(), item.status == 1 || item.status == 2);
    }
}

// Type and mode are derived separately from the same text, so each row states both.
TEST(ClassEntry, TypeAndModeFromTheCategory)
{
    struct Case
    {
        QJsonObject object;
        const char *category;
        int type;
        int mode;
    };
    // A known name gives its number, and text that reads as a number of 0 or more gives that
    // number: "+5" is 5 and "-0" is 0. Anything else, such as "-1" or "chess", falls back to 3. An
    // empty or absent category takes the scenario instead. "SMALLCLASS" is the one row where the
    // two differ: the type misses the name and falls back to 3, while the mode still finds 7.
    const Case cases[] = {
        {{{"category", "1vs1"}}, "1vs1", 0, 0},
        {{{"category", "1vsN"}}, "1vsN", 3, 3},
        {{{"category", "largeClass"}}, "largeClass", 1, 1},
        {{{"category", "interactiveLargeClass"}}, "interactiveLargeClass", 5, 5},
        {{{"category", "QMT"}}, "QMT", 1000, 1000},
        {{{"category", "largeGroupClass"}}, "largeGroupClass", 9, 9},
        {{{"category", "9"}}, "9", 9, 9},
        {{{"category", ""}, {"scenario", "smallClass"}}, "smallClass", 7, 7},
        {{{"scenario", "1vsN"}}, "1vsN", 3, 3},
        {{{"category", "SMALLCLASS"}}, "SMALLCLASS", 3, 7},
        {{{"category", "qmt"}}, "qmt", 3, 3},
        {{{"category", "12"}}, "12", 12, 12},
        {{{"category", "0"}}, "0", 0, 0},
        {{{"category", "-1"}}, "-1", 3, 3},
        {{{"category", "+5"}}, "+5", 5, 5},
        {{{"category", "-0"}}, "-0", 0, 0},
        {{{"category", "chess"}}, "chess", 3, 3},
        {{}, "", 3, 3},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.category);
        const ClassEntry entry = entryOf(item.object);
        // The category text is kept as given, even where its type fell back to 3; with an empty
        // category the getter returns the scenario.
        EXPECT_EQ(entry.getCategory(), item.category);
        EXPECT_EQ(entry.getClassType(), item.type);
        EXPECT_EQ(entry.getClassMode(), item.mode);
    }
}

// The suffix keeps equal class ids of different institutions apart, so it appears only for a class
// that counts as light-weight.
TEST(ClassEntry, UniqueIdJoinsTheInstitutionOfALightWeightClass)
{
    EXPECT_EQ(entryOf({{"id", "c9"}}).getClassUniqueId(), "c9");
    // An institution of 0 means none, so no "_0" is added.
    EXPECT_EQ(entryOf({{"id", "c9"}, {"institutionId", 0}}).getClassUniqueId(), "c9");
    EXPECT_EQ(entryOf({{"id", "c9"}, {"institutionId", 12}}).getClassUniqueId(), "c9_12");
    // The class id is text: a percent sign and digits in it stay as they are.
    EXPECT_EQ(entryOf({{"id", "c%2F9"}, {"institutionId", 12}}).getClassUniqueId(), "c%2F9_12");
    // The lesson type outweighs the institution: with lessonType 2 the class is an experience
    // lesson, and its id stays bare although institutionId is 12.
    EXPECT_EQ(entryOf({{"id", "c9"}, {"institutionId", 12}, {"lessonType", 2}}).getClassUniqueId(), "c9");
}

// The record mixes JSON types on purpose: institutionId and record_mode come as text, section as a
// number, is_speedClass as the text "true" and needLianMai as 1. Each getter must still give its
// own type.
TEST(ClassEntry, FieldsAndValidity)
{
    const ClassEntry entry = entryOf({{"id", "c1"},
                                      {"roomid", "r1"},
                                      {"type", "live"},
                                      {"title", "Algebra"},
                                      {"teacherId", "t2"},
                                      {"teacher_name", "Ms T"},
                                      {"command", "go"},
                                      {"institutionId", "7"},
                                      {"section", 3},
                                      {"startTime", "2024-03-05 09:05:00"},
                                      {"endTime", "2024-03-05 10:30:00"},
                                      {"lesson_slide_url", "http://slides/1"},
                                      {"lessonType", 4},
                                      {"is_speedClass", "true"},
                                      {"needLianMai", 1},
                                      {"record_mode", "3"}});
    EXPECT_TRUE(entry.isValid());
    EXPECT_EQ(entry.getRoomId(), "r1");
    EXPECT_EQ(entry.getType(), "live");
    EXPECT_EQ(entry.getTitle(), "Algebra");
    EXPECT_EQ(entry.getTeacherId(), "t2");
    EXPECT_EQ(entry.getTeacherName(), "Ms T");
    EXPECT_EQ(entry.command(), "go");
    EXPECT_EQ(entry.getInstitutionId(), 7);
    EXPECT_TRUE(entry.hasInstitution());
    EXPECT_EQ(entry.section(), 3);
    EXPECT_EQ(entry.startTime(), QDateTime::fromString("2024-03-05 09:05:00", kTimeFormat));
    // The display form drops leading zeros from month and day but keeps them in the times, and
    // names the date once: 2024-03-05 09:05 to 10:30 becomes "2024.3.5 09:05-10:30".
    EXPECT_EQ(entry.getDisplayTime(), "2024.3.5 09:05-10:30");
    EXPECT_EQ(entry.getLessonSlideUrl(), "http://slides/1");
    // lessonType 4 marks a command lesson and 2 an experience lesson, so one record cannot be
    // both.
    EXPECT_TRUE(entry.isCommandLesson());
    EXPECT_FALSE(entry.isExperienceLesson());
    EXPECT_TRUE(entry.isSpeedClass());
    EXPECT_TRUE(entry.needLianMai());
    EXPECT_EQ(entry.getRecordMode(), 3);
    EXPECT_FALSE(entry.isSameCityClass());
    // No server time has been given to this record, so nothing has elapsed yet.
    EXPECT_EQ(entry.getElapsedSeconds(), 0);

    // Text that is not JSON must leave an invalid record behind, not stop the caller.
    EXPECT_FALSE(ClassEntry("not json").isValid());
    // When both spellings of the teacher id are present, teacher_id wins over teacherId.
    EXPECT_EQ(entryOf({{"teacher_id", "t1"}, {"teacherId", "t2"}}).getTeacherId(), "t1");
    // A needLianMai of 2 does not count as true, unlike the 1 in the record above.
    EXPECT_FALSE(entryOf({{"is_speedClass", true}, {"needLianMai", 2}}).needLianMai());
}

// The record has no institutionId, so these keys are read whether or not the class counts as
// light-weight.
TEST(ClassEntry, LightWeightKeysGiveActualTimesStudentsAndBackupUrls)
{
    const ClassEntry entry = entryOf({{"id", "c1"},
                                      {"actulstartTime", "2024-03-05 09:06:00"},
                                      {"actualStartTime", "2024-03-05 09:00:00"},
                                      {"actualEndTime", "2024-03-05 10:31:00"},
                                      {"students", QJsonArray{QJsonObject{{"id", "s1"}, {"name", "A"}},
                                                              QJsonObject{{"id", "s2"}, {"name", "B"}}}},
                                      {"lesson_slide_backup_url", QJsonArray{"http://b1", "http://b2"}}});
    // Both spellings of the start key are present with different times. The value of
    // actulstartTime, 09:06, must win over the 09:00 of actualStartTime.
    EXPECT_EQ(entry.getActualStartTime(), QDateTime::fromString("2024-03-05 09:06:00", kTimeFormat));
    EXPECT_EQ(entry.getActualEndTime(), QDateTime::fromString("2024-03-05 10:31:00", kTimeFormat));
    EXPECT_EQ(entry.getBackupSlideUrls(), QStringList({"http://b1", "http://b2"}));
    // Parsing the record has a side effect: its students go into the shared UserManager, not only
    // into the entry.
    EXPECT_EQ(UserManager::instance()->getStudentIds(), QStringList({"s1", "s2"}));
    // UserManager is shared by the whole process, so the list is emptied again or the next test
    // would start with s1 and s2.
    UserManager::instance()->setStudents({}, 0);
}

// The second argument is the server's present time. Its distance from the local clock is taken off
// the given time, so the result can be compared with local time.
TEST(ClassEntry, LocalTimesFollowTheServerClock)
{
    ClassEntry entry = entryOf({{"id", "c1"}});
    const QDateTime start = QDateTime::fromString("2024-03-05 09:00:00", kTimeFormat);
    // The server runs 90 s ahead of this machine: its times come 90 s earlier here.
    entry.setLocalStartTime(start, QDateTime::currentDateTime().addSecs(90));
    // The local clock is read once here and once more inside the call, so the shift may be off by
    // a second. secsTo is negative because the local time lies before start.
    EXPECT_NEAR(start.secsTo(entry.getLocalStartTime()), -90, 1);
    // The opposite sign: a server 60 s behind this machine moves the time 60 s later.
    entry.setLocalEndTime(start, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_NEAR(start.secsTo(entry.getLocalEndTime()), 60, 1);
    // Without a server time there is no shift, and the time is stored unchanged.
    entry.setLocalEndTime(start);
    EXPECT_EQ(entry.getLocalEndTime(), start);
}

TEST(ClassEntry, ServerTimeGivesElapsedSecondsOnlyForARunningLightWeightClass)
{
    // A light-weight class keeps its status as given, so 2 already means running here. The elapsed
    // time is counted from actualStartTime: 09:02:05 less 09:00:00 is 125 s.
    ClassEntry lightWeight = entryOf({{"id", "c1"}, {"institutionId", 3}, {"status", 2},
                                      {"actualStartTime", "2024-03-05 09:00:00"}});
    lightWeight.setServerTime("2024-03-05 09:02:05");
    EXPECT_EQ(lightWeight.getElapsedSeconds(), 125);
    // A time that cannot be parsed leaves the last elapsed value in place instead of resetting it.
    lightWeight.setServerTime("garbage");
    EXPECT_EQ(lightWeight.getElapsedSeconds(), 125);

    // Server status 1 becomes 2, so this class is running as well. The missing institution is then
    // the only reason why its elapsed time stays 0.
    ClassEntry normal = entryOf({{"id", "c1"}, {"status", 1}, {"actualStartTime", "2024-03-05 09:00:00"}});
    ASSERT_EQ(normal.getStatus(), 2);
    normal.setServerTime("2024-03-05 09:02:05");
    EXPECT_EQ(normal.getElapsedSeconds(), 0);
}

// ---- Class actions ----

struct ActionCall
{
    QString appId, userId, roomId, token;
    // Stays -1 for an end call, which has no record mode, so it cannot be mistaken for a mode that
    // was sent.
    int recordMode = -1;
};

// Answers start and end with scripted results and records how it was called.
class ClassActionService : public ScriptedService
{
public:
    // Both answers start as callable defaults, since calling an empty std::function throws. A test
    // replaces the one it needs before it starts or ends a class.
    std::function<ClassActionResult()> startAnswer = [] { return ClassActionResult{}; };
    std::function<ClassActionResult()> endAnswer = [] { return ClassActionResult{}; };
    QList<ActionCall> startCalls;
    QList<ActionCall> endCalls;

    ClassActionResult startClass(const QString &appId, const QString &userId, const QString &roomId, int recordMode,
                                 const QString &token) override
    {
        // The order follows the fields of ActionCall, which puts the token before the record mode,
        // the reverse of this method's parameters. The call is recorded before the answer runs,
        // because an answer may itself change the current class.
        startCalls.append({appId, userId, roomId, token, recordMode});
        return startAnswer();
    }
    ClassActionResult endClass(const QString &appId, const QString &userId, const QString &roomId,
                               const QString &token) override
    {
        endCalls.append({appId, userId, roomId, token, -1});
        return endAnswer();
    }
};

// The class signals of NotificationCenter and the reports, as they were emitted.
class ClassSignals
{
public:
    // The lambdas capture this and have no receiver object, so Qt does not drop them when the spy
    // goes away. The object must stay at one address, and its destructor must cut the connections.
    ClassSignals()
    {
        NotificationCenter *center = NotificationCenter::instance();
        m_connections << QObject::connect(center, &NotificationCenter::signal_classStarted,
                                          [this](const ClassEntry *e) { started.append(e); })
                      << QObject::connect(center, &NotificationCenter::signal_classEnd,
                                          [this](const ClassEntry *e) { ended.append(e); })
                      << QObject::connect(center, &NotificationCenter::signal_startClassFailed,
                                          [this](const ClassEntry *, QString m) { startFailed.append(m); })
                      << QObject::connect(center, &NotificationCenter::signal_endClassFailed,
                                          [this](const ClassEntry *, QString m) { endFailed.append(m); })
                      << QObject::connect(center, &NotificationCenter::signal_classStatusUpdated,
                                          [this](const ClassEntry *) { ++statusUpdates; })
                      << QObject::connect(center, &NotificationCenter::signal_startClassReq,
                                          [this](const ClassEntry *) { ++startRequests; })
                      << QObject::connect(center, &NotificationCenter::signal_endClassReq,
                                          [this](const ClassEntry *) { ++endRequests; })
                      << QObject::connect(ReportManager::instance(), &ReportManager::signal_ReportMessage,
                                          [this](const QString &mUrl) { reports.append(beaconFields(mUrl)); });
    }
    ~ClassSignals()
    {
        // Without this, a later signal would write into a destroyed spy, since the notification
        // center and the report manager outlive it. Disconnecting a connection whose sender is
        // already gone does no harm.
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }
    // The exception signal comes from the entry itself and not from the center, so every new entry
    // has to be hooked up separately.
    void watch(ClassEntry *entry)
    {
        m_connections << QObject::connect(entry, &ClassEntry::signal_classActionException,
                                          [this](QString m) { exceptions.append(m); });
    }
    // True as soon as one recorded report holds the pair. Two checks in a row may therefore be met
    // by two different reports.
    bool reported(const QString &key, const QVariant &value) const
    {
        for (const QVariantMap &fields : reports) {
            if (fields.value(key) == value)
                return true;
        }
        return false;
    }

    // The entries are kept as bare pointers for counting and for comparing with a live entry. One
    // may belong to a class that has since been replaced, so do not read through them.
    QList<const ClassEntry *> started, ended;
    QStringList startFailed, endFailed, exceptions;
    int statusUpdates = 0, startRequests = 0, endRequests = 0;
    QList<QVariantMap> reports;

private:
    QList<QMetaObject::Connection> m_connections;
};

// A test calls begin() first, then enter() for the class it works on, and scripts the answers
// before it calls start or end. A test that needs no signed-in user calls the fixture's own
// start() instead and has no spy.
class ClassEntryActions : public ContextFixture
{
protected:
    ClassActionService *actions = nullptr; // owned by the context
    std::unique_ptr<ClassSignals> spy;

    // Swaps the fixture's service for one with scripted class actions. The order matters: the
    // context must exist before its service can be replaced, and the sign-in runs with the new
    // service in place.
    void begin(const QString &role = QStringLiteral("teacher"), const QByteArray &appIni = R"({"appId":"app1"})")
    {
        ClientContext *c = start(appIni);
        auto scripted = std::make_unique<ClassActionService>();
        // The scripted user and class settings are carried over, so the new service answers those
        // requests as the fixture's own one would.
        scripted->userConfig = service->userConfig;
        scripted->classConfig = service->classConfig;
        // Taken before the move, which leaves the unique_ptr empty. The context owns the object
        // from then on.
        actions = scripted.get();
        // The fixture's pointer names the service that is about to be replaced, so it is cleared
        // to keep a test from scripting the wrong one.
        service = nullptr;
        c->replaceBusinessService(std::move(scripted));
        signIn(role, QStringLiteral("u1"), QStringLiteral("tok1"));
        // Created last, so that signals and reports from the setup and the sign-in do not show up
        // in the lists.
        spy = std::make_unique<ClassSignals>();
    }
    // Makes the class current and returns the context's record of it, or null when there is none.
    // The exception signal is hooked up only after that, so exceptions raised while entering are
    // not recorded.
    ClassEntry *enter(const QJsonObject &object)
    {
        enterClass(object);
        ClassEntry *entry = context()->getCurrentClass();
        if (entry)
            spy->watch(entry);
        return entry;
    }
    void TearDown() override
    {
        // The spy goes first, while the context it listens to still stands. Left to the member's
        // destructor, it would be released only after the base teardown.
        spy.reset();
        ContextFixture::TearDown();
    }
};

// Builds an answer of the service: code 1 is success, 2 a refusal, 3 a network error and 4 no
// reply. A classStatus of 0 means the answer names no class state, and an empty time gives an
// invalid QDateTime.
ClassActionResult answer(int code, int classStatus = 0, const QString &message = QString(),
                         const QString &time = QString())
{
    ClassActionResult result;
    result.code = code;
    result.message = message;
    result.time = QDateTime::fromString(time, kTimeFormat);
    result.status = classStatus;
    return result;
}

// start returns 0 when the class runs, 2 when it is refused for a future date and 1 for any other
// failure.
TEST_F(ClassEntryActions, StartByTheBusinessResult)
{
    struct Case
    {
        const char *name;
        ClassActionResult result;
        int returned;
        int status;
        int startedSignals;
        QStringList exceptions;
        const char *reportedReason;
    };
    // A refusal that says the class is in state 2 counts as a start, signal included. The
    // future-date message must match exactly: one added "!" turns the result from 2 into 1. A
    // refusal may also move the class into another state, such as 4. The out-of-range code 9
    // carries state 2, yet that state is not taken over.
    const Case cases[] = {
        {"success", answer(1, 0, {}, "2024-03-05 09:01:00"), 0, 2, 1, {}, nullptr},
        {"refused, the class already runs", answer(2, 2, "already"), 0, 2, 1, {}, nullptr},
        {"refused for a future date", answer(2, 1, "lesson date > today"), 2, 1, 0, {}, nullptr},
        {"refused, other message", answer(2, 1, "lesson date > today!"), 1, 1, 0, {}, nullptr},
        {"refused into the fourth state", answer(2, 4, "odd"), 1, 4, 0, {}, nullptr},
        // Without a class status in the refusal the class stays startable.
        {"refused without a class status", answer(2, 0, "no"), 1, 1, 0, {}, nullptr},
        {"network error", answer(3, 0, "net down"), 1, 1, 0, {"net down"}, "neterr"},
        {"no reply", answer(4), 1, 1, 0, {"timeout"}, "timeout"},
        // An undefined result is no start.
        {"undefined result", answer(0), 1, 1, 0, {}, nullptr},
        {"out-of-range result", answer(9, 2), 1, 1, 0, {}, nullptr},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Each row gets a new context, because the status and the recorded signals of the row
        // before would distort the counts.
        fresh();
        begin();
        ClassEntry *entry = enter({{"id", "c1"}, {"status", 0}});
        ASSERT_EQ(entry->getStatus(), 1);
        actions->startAnswer = [&] { return item.result; };
        int err = -1;
        EXPECT_EQ(entry->start(err), item.returned);
        // err receives the raw code of the service, whatever start makes of it, so 9 is passed on
        // as 9.
        EXPECT_EQ(err, item.result.code);
        EXPECT_EQ(entry->getStatus(), item.status);
        EXPECT_EQ(spy->started.size(), item.startedSignals);
        EXPECT_EQ(spy->exceptions, item.exceptions);
        // The attempt is reported in every row, successful or not; a network error or a missing
        // reply adds a report with its reason.
        EXPECT_TRUE(spy->reported("message", "startclass"));
        if (item.reportedReason)
            EXPECT_TRUE(spy->reported("message", item.reportedReason));
        // Only a success sets the actual start time from the answer, so the refused rows are not
        // checked for one.
        if (item.result.code == 1)
            EXPECT_EQ(entry->getActualStartTime(), item.result.time);
    }
}

TEST_F(ClassEntryActions, StartSendsTheRecordModeOfTheControllerAndTheUniqueId)
{
    // The class JSON has no record_mode. The 1 expected below comes from enableClientRecord in the
    // configuration.
    begin(QStringLiteral("teacher"), R"({"appId":"app1","enableClientRecord":"true"})");
    ClassEntry *entry = enter({{"id", "c1"}, {"status", 0}});
    actions->startAnswer = [] { return answer(1); };
    int err = 0;
    entry->start(err);
    ASSERT_EQ(actions->startCalls.size(), 1);
    const ActionCall &call = actions->startCalls.first();
    EXPECT_EQ(call.appId, "app1");
    EXPECT_EQ(call.userId, "u1");
    // The room is the unique class id. This class has no institution, so that is the plain "c1".
    EXPECT_EQ(call.roomId, "c1");
    EXPECT_EQ(call.recordMode, 1);
    EXPECT_EQ(call.token, "tok1");
}

TEST_F(ClassEntryActions, ARefusalWithoutClassStatusLeavesTheClassStartable)
{
    begin();
    ClassEntry *entry = enter({{"id", "c1"}, {"status", 0}});
    // A class status of 0 in the refusal must not be stored. It would replace state 1, and the
    // second start would be turned away before it reached the server.
    actions->startAnswer = [] { return answer(2, 0, "busy"); };
    int err = 0;
    EXPECT_EQ(entry->start(err), 1);
    actions->startAnswer = [] { return answer(1); };
    EXPECT_EQ(entry->start(err), 0);
    EXPECT_EQ(actions->startCalls.size(), 2);
    EXPECT_EQ(entry->getStatus(), 2);
}

// start needs state 1 and end needs state 2. In any other state they fail on the spot and leave
// only a report.
TEST_F(ClassEntryActions, WrongStateOrNoUserDoesNotCallTheServer)
{
    begin();
    ClassEntry *running = enter({{"id", "c1"}, {"status", 1}});
    int err = -1;
    EXPECT_EQ(running->start(err), 1);
    EXPECT_TRUE(spy->reported("code", "2"));
    EXPECT_TRUE(spy->reported("message", "start class but class state is wrong"));

    ClassEntry *waiting = enter({{"id", "c2"}, {"status", 0}});
    EXPECT_FALSE(waiting->end(err));
    EXPECT_TRUE(spy->reported("code", "3"));
    EXPECT_TRUE(spy->reported("message", "end class but state is wrong"));
    // err still has its first value after both calls: it is written only when the server was
    // asked.
    EXPECT_EQ(err, -1);
    EXPECT_TRUE(actions->startCalls.isEmpty());
    EXPECT_TRUE(actions->endCalls.isEmpty());
}

// The fixture's plain start() signs nobody in. The two records are in the right state for their
// action, 1 for start and 2 for end, so only the missing user can stop them.
TEST_F(ClassEntryActions, WithoutCurrentUserStartAndEndFail)
{
    start();
    ClassEntry waiting(jsonText({{"id", "c1"}, {"status", 0}}));
    ClassEntry running(jsonText({{"id", "c1"}, {"status", 1}}));
    int err = -1;
    qortest::LogCapture log;
    EXPECT_EQ(waiting.start(err), 1);
    EXPECT_FALSE(running.end(err));
    EXPECT_TRUE(log.contains("start class: user is null"));
    EXPECT_TRUE(log.contains("end class: user is null"));
    EXPECT_EQ(err, -1);
}

// end returns a plain yes or no, and its refusals follow the same idea as those of start: if the
// answer says the class is already in state 3, the goal is reached and the end counts as done.
TEST_F(ClassEntryActions, EndByTheBusinessResult)
{
    struct Case
    {
        const char *name;
        ClassActionResult result;
        bool returned;
        int status;
        QStringList exceptions;
    };
    const Case cases[] = {
        {"success", answer(1, 0, {}, "2024-03-05 10:30:00"), true, 3, {}},
        {"refused, the class has ended", answer(2, 3, "ended"), true, 3, {}},
        {"refused, still running", answer(2, 2, "no"), false, 2, {}},
        {"refused without a class status", answer(2, 0, "no"), false, 2, {}},
        {"network error", answer(3, 0, "net down"), false, 2, {"net down"}},
        {"no reply", answer(4), false, 2, {"timeout"}},
        {"undefined result", answer(0), false, 2, {}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        fresh();
        begin();
        ClassEntry *entry = enter({{"id", "c1"}, {"status", 1}});
        ASSERT_EQ(entry->getStatus(), 2);
        actions->endAnswer = [&] { return item.result; };
        int err = -1;
        EXPECT_EQ(entry->end(err), item.returned);
        EXPECT_EQ(err, item.result.code);
        EXPECT_EQ(entry->getStatus(), item.status);
        // The end signal goes with the return value, so a refusal with state 3 emits it too, and a
        // failed end never does.
        EXPECT_EQ(spy->ended.size(), item.returned ? 1 : 0);
        EXPECT_EQ(spy->exceptions, item.exceptions);
        if (item.result.code == 1) {
            EXPECT_EQ(entry->getActualEndTime(), item.result.time);
            // A success replaces the planned end time as well as the actual one, so both getters
            // give the time of the answer.
            EXPECT_EQ(entry->getEndTime(), item.result.time);
        }
    }
}

// The class text and the server's answers come from outside: each is logged on one bounded line.
TEST_F(ClassEntryActions, OutsideTextsStayOnOneBoundedLogLine)
{
    // Far longer than a log line may become, so an unshortened text is noticed; the line break in
    // the next text shows whether control characters are removed.
    const QString padding(20000, QLatin1Char('p'));
    const QString broken = QStringLiteral("first\nsecond ") + padding;
    int err = -1;
    const auto startWith = [&](const ClassActionResult &result) {
        ClassEntry *entry = enter({{"id", "c1"}, {"status", 0}});
        // The result is copied into the lambda, because the service keeps the lambda after this
        // helper returns, when the temporary passed in is gone.
        actions->startAnswer = [result] { return result; };
        entry->start(err);
    };
    const auto endWith = [&](const ClassActionResult &result) {
        ClassEntry *entry = enter({{"id", "c1"}, {"status", 1}});
        actions->endAnswer = [result] { return result; };
        entry->end(err);
    };
    struct Case
    {
        const char *label;
        std::function<void()> act;
    };
    // Each row names the start of the log line it expects and the action that causes it. The first
    // row passes indented JSON straight to the context, so the class text itself contains line
    // breaks. endClass appears twice because a refusal and a network error both carry outside
    // text.
    const Case cases[] = {
        {"ClassEntry::ClassEntry:",
         [&] {
             context()->setCurrentClass(QString::fromUtf8(
                 QJsonDocument(QJsonObject{{"id", "c1"}, {"note", padding}}).toJson(QJsonDocument::Indented)));
         }},
        {"ClassEntry::dealLiteWeight:backup url:",
         [&] { enter({{"id", "c1"}, {"lesson_slide_backup_url", QJsonArray{broken}}}); }},
        {"API:startClass:", [&] { startWith(answer(2, 1, broken)); }},
        {"API:endClass:", [&] { endWith(answer(2, 2, broken)); }},
        {"API:endClass:", [&] { endWith(answer(3, 0, broken)); }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.label);
        fresh();
        begin();
        // Capturing starts after the setup, so only lines caused by the action are counted.
        qortest::LogCapture log;
        item.act();
        const QStringList lines = log.messagesWith(QString::fromLatin1(item.label));
        // Asserted, not expected, because the checks below read the first line and need it to
        // exist.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_LT(lines.first().size(), padding.size());
        // Everything below 0x20 is a control character, so this covers tabs and carriage returns
        // as well as line breaks.
        EXPECT_FALSE(std::any_of(lines.first().begin(), lines.first().end(),
                                 [](QChar ch) { return ch.unicode() < 0x20; }));
    }
}

// Waiting for the server processes events, so the current class can change before the answer is
// handled. The action must notice this, report failure and leave the new class alone, even though
// the answer was a success.
TEST_F(ClassEntryActions, ANestedClassChangeDuringTheWaitDoesNotTouchTheOldRecord)
{
    begin();
    ClassEntry *entry = enter({{"id", "c1"}, {"status", 0}});
    actions->startAnswer = [this] {
        // Processing events while waiting, the client moved to another class.
        context()->setCurrentClass(jsonText({{"id", "c2"}, {"status", 0}}));
        return answer(1);
    };
    int err = 0;
    EXPECT_EQ(entry->start(err), 1);
    // From here on only the current class is examined. The earlier pointer belongs to the record
    // that was replaced during the wait and is not used again.
    ClassEntry *next = context()->getCurrentClass();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getId(), "c2");
    // The success meant for c1 must not start c2, which still waits in state 1.
    EXPECT_EQ(next->getStatus(), 1);
    EXPECT_TRUE(spy->started.isEmpty());

    // end accepts only a running class, so c2 is put into state 2 by hand to reach the same
    // situation on that path.
    next->setStatus(2);
    actions->endAnswer = [this] {
        context()->setCurrentClass(jsonText({{"id", "c3"}, {"status", 1}}));
        return answer(1);
    };
    EXPECT_FALSE(next->end(err));
    EXPECT_EQ(context()->getCurrentClass()->getId(), "c3");
    EXPECT_TRUE(spy->ended.isEmpty());
}

// An experience lesson never asks the server. Start and end change the state at once, emit the
// usual signals and take their times locally.
TEST_F(ClassEntryActions, ExperienceLessonStartsAndEndsLocally)
{
    UISettings *ui = UISettings::instance();
    ui->setLanguage("en");
    // The expected title is put together from these strings, so they have to be loaded before the
    // class is entered.
    ui->loadStrings(":/json/scripts/string-en.json", "en");
    begin(QStringLiteral("teacher"));
    // The first id that is not "0" becomes the lesson's institution, so 42 is expected and 43 is
    // ignored. The list must be in place before the class is entered, because the lookup happens
    // then.
    actions->innerInstIds = QStringList{"0", "42", "43"};
    // A student left from before, to show that entering an experience lesson empties the list.
    UserManager::instance()->setStudents({QVariantMap{{"id", "s1"}}}, 0);
    ChatWebView chat;
    // A page that records what the client asks of the chat display.
    chat.setHtml("<script>var calls=[];var CHATDIS={initDisplay:function(){calls.push('init');},"
                 "disClassStatusHint:function(k,t){calls.push(k+':'+t);}};</script>");
    context()->setChatWebView(&chat);

    ClassEntry *entry = enter({{"id", "x1"}, {"status", 1}, {"lessonType", 2}, {"category", "1vs1"}});
    EXPECT_EQ(context()->getConfigValue("innerInstId"), "42");
    EXPECT_TRUE(UserManager::instance()->getStudentIds().isEmpty());
    EXPECT_EQ(entry->getTitle(), ui->getString("ExperienceClassroom") + ui->getString("colon") +
                                     ui->getString("classType_1vs1"));
    // A teacher's experience lesson keeps the status as given.
    EXPECT_EQ(entry->getStatus(), 1);

    int err = -1;
    EXPECT_EQ(entry->start(err), 0);
    EXPECT_EQ(entry->getStatus(), 2);
    EXPECT_EQ(spy->started, QList<const ClassEntry *>{entry});
    EXPECT_TRUE(entry->end(err));
    EXPECT_EQ(entry->getStatus(), 3);
    EXPECT_EQ(entry->getEndTime(), entry->getActualEndTime());
    EXPECT_EQ(spy->ended, QList<const ClassEntry *>{entry});
    // Neither action went to the server, so err keeps its first value.
    EXPECT_EQ(err, -1);
    EXPECT_TRUE(actions->startCalls.isEmpty());
    EXPECT_TRUE(actions->endCalls.isEmpty());
    // The page is asked to initialise its display once and then gets the end hint. The hint
    // carries the end time in milliseconds, made of whole seconds: second 1700000000 would arrive
    // as "end:1700000000000".
    EXPECT_EQ(chat.page()->mainFrame()->evaluateJavaScript("calls.join(',')").toString(),
              "init,end:" + QString::number(entry->getEndTime().toSecsSinceEpoch()) + "000");
    // The web view is a local object, so the context must let go of it before it is destroyed at
    // the end of the test.
    context()->setChatWebView(nullptr);
}

TEST_F(ClassEntryActions, AnExperienceLessonWithoutInstitutionIdsStoresZero)
{
    // No ids at all, only "0" and only empty texts all mean that there is no institution, and each
    // is stored as "0".
    const QList<QStringList> answers = {{}, {"0", "0"}, {""}, {"", "0"}};
    for (const QStringList &ids : answers) {
        SCOPED_TRACE(ids.join(QLatin1Char(',')).toStdString());
        fresh();
        begin();
        // What an earlier lesson left must not stay as this lesson's institution.
        context()->setConfigValue("innerInstId", "42");
        actions->innerInstIds = ids;
        // Constructing the record is enough to store the institution; the class does not have to
        // be entered.
        const ClassEntry entry(jsonText({{"id", "x1"}, {"status", 1}, {"lessonType", 2}}));
        EXPECT_EQ(context()->getConfigValue("innerInstId"), "0");
    }
}

// For a student the lesson begins as waiting whatever the record says: a given 3 becomes 1. The
// initial status still keeps the 3.
TEST_F(ClassEntryActions, AStudentsExperienceLessonIsWaiting)
{
    begin(QStringLiteral("student"));
    ClassEntry *entry = enter({{"id", "x1"}, {"status", 3}, {"lessonType", 2}});
    EXPECT_EQ(entry->getStatus(), 1);
    EXPECT_EQ(entry->getInitialStatus(), 3);
}

// For a light-weight class start and end only send a request and return success for having sent
// it. The state changes when the page answers through the notification center.
TEST_F(ClassEntryActions, LightWeightStartWaitsForOneAnswerOfThePage)
{
    begin();
    ClassEntry *entry = enter({{"id", "c1"}, {"institutionId", 5}, {"status", 1}});
    NotificationCenter *center = NotificationCenter::instance();
    int err = -1;
    // Asked twice before any answer: still one answer is handled once.
    EXPECT_EQ(entry->start(err), 0);
    EXPECT_EQ(entry->start(err), 0);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(spy->startRequests, 2);
    EXPECT_TRUE(actions->startCalls.isEmpty());

    // Answers are matched by class id, so one for another class is ignored.
    emit center->signal_lightweight_startClassResponse("other", true, QString());
    EXPECT_EQ(entry->getStatus(), 1);
    // A refusal passes on its message but does not end the waiting: the success that follows is
    // accepted without a new request.
    emit center->signal_lightweight_startClassResponse("c1", false, "page says no");
    EXPECT_EQ(spy->startFailed, QStringList{"page says no"});
    emit center->signal_lightweight_startClassResponse("c1", true, QString());
    EXPECT_EQ(entry->getStatus(), 2);
    EXPECT_EQ(spy->started.size(), 1);
    // A late answer after the start changes nothing.
    emit center->signal_lightweight_startClassResponse("c1", true, QString());
    emit center->signal_lightweight_startClassResponse("c1", false, "late");
    EXPECT_EQ(spy->started.size(), 1);
    EXPECT_EQ(spy->startFailed.size(), 1);

    // Both calls return true because a request went out, while the class is still running. The
    // refusal below leaves it that way.
    EXPECT_TRUE(entry->end(err));
    EXPECT_TRUE(entry->end(err));
    EXPECT_EQ(spy->endRequests, 2);
    emit center->sinnal_lightweight_endClassResponse("c1", false, "not yet");
    EXPECT_EQ(spy->endFailed, QStringList{"not yet"});
    emit center->sinnal_lightweight_endClassResponse("c1", true, QString());
    // The second success finds the class already ended, so the signal count stays at 1.
    emit center->sinnal_lightweight_endClassResponse("c1", true, QString());
    EXPECT_EQ(entry->getStatus(), 3);
    EXPECT_EQ(spy->ended.size(), 1);
    EXPECT_TRUE(actions->endCalls.isEmpty());
}

// The first parameter fills code, the outcome of the request, and classStatus fills status, the
// state of the class. The default app and room are those of the class the tests enter; other
// values make a result that belongs elsewhere.
ClassStatusResult statusResult(int status, const QString &action, int classStatus,
                               const QString &appId = QStringLiteral("app1"), const QString &roomId = QStringLiteral("c1"))
{
    ClassStatusResult result;
    result.code = status;
    result.action = action;
    result.status = classStatus;
    result.appId = appId;
    result.roomId = roomId;
    result.message = QStringLiteral("msg");
    return result;
}

TEST_F(ClassEntryActions, AsynchronousActionResults)
{
    begin();
    ClassEntry *entry = enter({{"id", "c1"}, {"status", 0}});
    BusinessService *business = context()->getBusinessService();

    // Results are broadcast, so the entry must compare both the app and the room. Each of these
    // two differs in just one of them and has to be ignored.
    emit business->signal_startClassResult(statusResult(1, "start", 2, "other-app"));
    emit business->signal_startClassResult(statusResult(1, "start", 2, "app1", "c2"));
    EXPECT_EQ(entry->getStatus(), 1);
    EXPECT_TRUE(spy->started.isEmpty());

    // An error raises the exception signal with the service's message and leaves the state alone.
    emit business->signal_startClassResult(statusResult(3, "start", 0));
    EXPECT_EQ(spy->exceptions, QStringList{"msg"});
    EXPECT_EQ(entry->getStatus(), 1);

    emit business->signal_startClassResult(statusResult(1, "start", 2));
    EXPECT_EQ(entry->getStatus(), 2);
    EXPECT_EQ(spy->started.size(), 1);

    // A refusal with class state 3 counts as a finished end here too, just as in the direct call.
    emit business->signal_endClassResult(statusResult(2, "end", 3));
    EXPECT_EQ(entry->getStatus(), 3);
    EXPECT_EQ(spy->ended.size(), 1);
}

TEST_F(ClassEntryActions, StatusResultsRefreshStatusElapsedTimeAndEnd)
{
    begin();
    ClassEntry *entry = enter({{"id", "c1"}, {"status", 1}});
    BusinessService *business = context()->getBusinessService();

    // The result carries its own start and present time: 09:10 less 09:00 gives 600 s. This path
    // fills the elapsed time for a normal class too, which setServerTime does not.
    ClassStatusResult running = statusResult(1, QString(), 2);
    running.actualStartTime = QDateTime::fromString("2024-03-05 09:00:00", kTimeFormat);
    running.time = QDateTime::fromString("2024-03-05 09:10:00", kTimeFormat);
    emit business->signal_classStatusResult(running);
    EXPECT_EQ(entry->getElapsedSeconds(), 600);
    // The class was already in state 2, so a result that repeats it announces no status change.
    EXPECT_EQ(spy->statusUpdates, 0);

    // Copied from the running result, so only the state and the end time differ. The change from 2
    // to 3 is announced exactly once.
    ClassStatusResult ended = running;
    ended.status = 3;
    ended.endTime = QDateTime::fromString("2024-03-05 09:45:00", kTimeFormat);
    emit business->signal_classStatusResult(ended);
    EXPECT_EQ(entry->getStatus(), 3);
    EXPECT_EQ(entry->getEndTime(), ended.endTime);
    EXPECT_EQ(spy->statusUpdates, 1);

    emit business->signal_classStatusResult(statusResult(3, QString(), 0));
    EXPECT_EQ(spy->exceptions, QStringList{"msg"});
    // State 1 for another room must not bring the ended class back to waiting.
    emit business->signal_classStatusResult(statusResult(1, QString(), 1, "app1", "elsewhere"));
    EXPECT_EQ(entry->getStatus(), 3);
}

TEST_F(ClassEntryActions, SetCategoryMovesTheClassMode)
{
    begin();
    ClassEntry *entry = enter({{"id", "c1"}, {"category", "1vs1"}});
    // The context numbers its modes differently from the entry: 1vs1 is 1 here but 0 in the entry,
    // and largeClass is 3 here but 1 there. Do not compare the two directly.
    EXPECT_EQ(context()->getClassMode(), 1);
    // Changing the category of the current class moves the context's mode at once, without
    // entering the class again.
    entry->setCategory("largeClass");
    EXPECT_EQ(entry->getCategory(), "largeClass");
    EXPECT_EQ(context()->getClassMode(), 3);
}

} // namespace
