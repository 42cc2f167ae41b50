// The legacy client in a class ends on SIGTERM (a desktop's log-out) as its close box ends it: it
// leaves the room, so the other member's list loses it, and it ends with code 0, nothing of its
// runtime folder left running.
#include "TessalyRoom.h"

#include "TestSupport.h"

#include <QJsonDocument>

#include <csignal>

using namespace tessalytest;

TEST_F(TessalyRoomTest, TerminationLeavesTheClassAsTheCloseBoxDoes)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    ASSERT_GT(teacher.pid(), 0);
    ASSERT_EQ(::kill(pid_t(teacher.pid()), SIGTERM), 0);
    EXPECT_TRUE(student.waitFor([&] { return student.members() == QList<std::uint32_t>{2002}; }))
        << QJsonDocument(student.command(QStringLiteral("members"))).toJson().toStdString();
    ASSERT_TRUE(qortest::waitUntil([&] { return !teacher.running(); }, 10000)) << "still running 10 s after SIGTERM";
    EXPECT_TRUE(teacher.logged(QStringLiteral("quit classroom (1)")));
    EXPECT_TRUE(qortest::waitUntil([&] { return teacher.processesOfRuntimeFolder().isEmpty(); }, 10000));
}
