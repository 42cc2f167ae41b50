// The run-time facts: classroom flags, entered classes, time in the classroom and the teacher's
// presence as a non-teacher client announces it.
#include "model/RunTimeState.h"

#include "adapter/imsession/NotificationCenter.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QSet>
#include <gtest/gtest.h>
#include <limits>

using namespace contexttest;

namespace {

// Counts the teacher-presence signals of the notification centre while it exists.
class TeacherSignals
{
public:
    TeacherSignals()
    {
        NotificationCenter *center = NotificationCenter::instance();
        m_connections = {
            QObject::connect(center, &NotificationCenter::signal_TeacherJoin, [this] { ++joins; }),
            QObject::connect(center, &NotificationCenter::signal_TeacherLeave, [this] { ++leaves; }),
            QObject::connect(center, &NotificationCenter::signal_TeacherOffLine, [this] { ++offlines; }),
        };
    }
    ~TeacherSignals()
    {
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }
    TeacherSignals(const TeacherSignals &) = delete;
    TeacherSignals &operator=(const TeacherSignals &) = delete;

    int joins = 0;
    int leaves = 0;
    int offlines = 0;

private:
    QList<QMetaObject::Connection> m_connections;
};

class RunTime : public ContextFixture
{
protected:
    RunTimeState state;
};

TEST_F(RunTime, StartsOutsideAnyClassroom)
{
    EXPECT_FALSE(state.isInRoom());
    EXPECT_FALSE(state.isTeacherOnline());
    EXPECT_FALSE(state.isTimetableLoaded());
    EXPECT_EQ(state.classUniqueId(), "");
    EXPECT_EQ(state.msecsSinceEnterClassRoom(), 0);
    EXPECT_EQ(state.enteredClassIdsText(), "undef");
    state.setInRoom(true);
    EXPECT_TRUE(state.isInRoom());
    state.setInRoom(false);
    EXPECT_FALSE(state.isInRoom());
}

TEST_F(RunTime, EnteredClassIdsAreKeptOnce)
{
    state.addEnteredClassId("c1_1");
    state.addEnteredClassId("c1_1");
    EXPECT_EQ(state.enteredClassIdsText(), "c1_1");
    state.addEnteredClassId("c2_2");
    const QStringList ids = state.enteredClassIdsText().split('_');
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{"c1", "1", "c2", "2"}));
    EXPECT_EQ(ids.size(), 4);
}

TEST_F(RunTime, TimeSinceEnteringTheClassroom)
{
    const QDateTime now = QDateTime::currentDateTime();
    state.setEnterClassRoomTime(now);
    EXPECT_GE(state.msecsSinceEnterClassRoom(), 0);
    EXPECT_LT(state.msecsSinceEnterClassRoom(), 60000);
    state.setEnterClassRoomTime(now.addMSecs(-700000));
    EXPECT_GT(state.msecsSinceEnterClassRoom(), 600000);
    // Beyond 32 bits the time stays the longest one, instead of wrapping to a short or negative one.
    state.setEnterClassRoomTime(now.addDays(-30));
    EXPECT_EQ(state.msecsSinceEnterClassRoom(), std::numeric_limits<qint32>::max());
}

TEST_F(RunTime, TimetableLoadedIsLogged)
{
    LogCapture log;
    state.setTimetableLoaded();
    EXPECT_TRUE(state.isTimetableLoaded());
    EXPECT_TRUE(log.contains("Timetable loaded"));
}

TEST_F(RunTime, StudentHearsTheTeacherComeAndGo)
{
    struct Case
    {
        const char *reason;
        int leaves;
        int offlines;
    };
    const Case cases[] = {{"logout", 1, 0}, {"offline", 0, 1}, {"", 0, 0}, {"kicked", 0, 0}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.reason);
        start();
        signIn(QStringLiteral("student"));
        RunTimeState *runTime = context()->getRunTimeState();
        TeacherSignals heard;
        context()->setTeacherOnlineState(true, QString());
        context()->setTeacherOnlineState(true, QString());
        EXPECT_EQ(heard.joins, 1);
        EXPECT_TRUE(context()->isTeacherOnline());
        runTime->setTeacherOnlineState(false, item.reason);
        EXPECT_EQ(heard.leaves, item.leaves);
        EXPECT_EQ(heard.offlines, item.offlines);
        EXPECT_FALSE(runTime->isTeacherOnline());
        // Already offline: nothing more to announce.
        runTime->setTeacherOnlineState(false, item.reason);
        EXPECT_EQ(heard.leaves + heard.offlines, item.leaves + item.offlines);
        fresh();
    }
}

TEST_F(RunTime, TeacherOrNobodySignedInKeepsTheFlagQuietly)
{
    for (const bool teacher : {true, false}) {
        SCOPED_TRACE(teacher ? "teacher" : "signed out");
        start();
        if (teacher)
            signIn(QStringLiteral("teacher"));
        TeacherSignals heard;
        context()->setTeacherOnlineState(true, QString());
        EXPECT_TRUE(context()->isTeacherOnline());
        context()->setTeacherOnlineState(false, QStringLiteral("logout"));
        EXPECT_FALSE(context()->isTeacherOnline());
        EXPECT_EQ(heard.joins + heard.leaves + heard.offlines, 0);
        fresh();
    }
}

} // namespace
