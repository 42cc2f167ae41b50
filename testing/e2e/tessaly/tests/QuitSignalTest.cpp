// The legacy client in a class ends on SIGTERM (a desktop's log-out) as its close box ends it: it
// leaves the room, so the other member sees him gone, and it ends, nothing of its runtime folder
// left running.
#include "TessalyRoom.h"

#include "TestSupport.h"

#include <csignal>

using namespace tessalytest;

TEST_F(TessalyRoomTest, TerminationLeavesTheClassAsTheCloseBoxDoes)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    ASSERT_GT(teacher.pid(), 0);
    ASSERT_EQ(::kill(pid_t(teacher.pid()), SIGTERM), 0);
    // The student's class state line names the teacher absent.
    const auto stateLine = [&] {
        return student.text(QStringLiteral("LecstudentFunctionBar/ClassStateLb")).value("text").toString();
    };
    ASSERT_FALSE(languageText(406).isEmpty());
    EXPECT_TRUE(student.waitFor([&] { return stateLine() == languageText(406); })) << stateLine().toStdString();
    ASSERT_TRUE(qortest::waitUntil([&] { return !teacher.running(); }, 10000)) << "still running 10 s after SIGTERM";
    EXPECT_TRUE(teacher.logged(QStringLiteral("quit classroom (1)")));
    EXPECT_TRUE(qortest::waitUntil([&] { return teacher.processesOfRuntimeFolder().isEmpty(); }, 10000));
}
