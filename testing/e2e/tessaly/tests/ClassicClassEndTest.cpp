// What a person sees in a classic class of the legacy client when the teacher's class time ends,
// when the teacher gives the floor from the member menu and the speaker leaves, what the sign-in
// counts, and the teacher's sound after his link came back. Each client is a process on a display
// of its own.
#include "TessalyRoom.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tessalytest;

namespace {

class ClassicClassEndTest : public TessalyRoomTest
{
protected:
    static QString calls(TessalyClient &client)
    {
        QStringList list;
        for (const QJsonValue &call : client.command(QStringLiteral("media")).value("result").toArray())
            list.append(call.toString());
        return list.join(QLatin1Char('\n'));
    }
    static QString stateLine(TessalyClient &client)
    {
        return client.text(QStringLiteral("LecstudentFunctionBar/ClassStateLb")).value("text").toString();
    }
    QList<std::uint32_t> stage(TessalyClient &client)
    {
        QList<std::uint32_t> ids;
        for (const QJsonValue &row : client.command(QStringLiteral("speakers")).value("result").toObject().value("speakers").toArray())
            ids.append(std::uint32_t(row.toObject().value("user").toDouble()));
        return ids;
    }
};

} // namespace

TEST_F(ClassicClassEndTest, WhenTheTeachersTimeEndsTheStudentSeesHisShareAndCameraGoOff)
{
    startRelay();
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    // The drawing program over a shared screen: the stand-in idles until it is ended.
    teacher.addCompanion(QStringLiteral("tovrin_stub"), QStringLiteral("ZuruZodi"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The teacher's camera and his screen are on the air; the student plays both.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select VideoCheck 1")));
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("startRemoteView 2001")); }))
        << calls(student).toStdString();
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ScreenShareCheck 1")));
    ASSERT_TRUE(teacher.waitFor([&] { return teacher.popupShown(QStringLiteral("UiShareSelect")); })) << teacher.log().toStdString();
    ASSERT_TRUE(teacher.ok(QStringLiteral("popup UiShareSelect btnConfirm")));
    EXPECT_TRUE(student.waitLogged(QStringLiteral("Infor : On Live Screen Share, live=1"), kWait)) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("startRemoteSubStreamView 2001")); }))
        << calls(student).toStdString();
    ASSERT_FALSE(languageText(404).isEmpty());
    EXPECT_TRUE(student.waitFor([&] { return stateLine(student) == languageText(404); })) << stateLine(student).toStdString();

    // The server's count-down (816) gives the teacher no time left; the student's class goes on.
    const QString ended = QStringLiteral("Infor : On Live Screen Share, live=0");
    const int endedBefore = student.log().count(ended);
    ASSERT_TRUE(serverDoes({{"action", "send"}, {"user", 2001}, {"type", 816}, {"payload", "00000000"}}));
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("Infor : count end!"), kWait)) << teacher.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] {
        return teacher.command(QStringLiteral("find CoverClassEnd")).value("result").toObject().value("shown").toBool();
    }));
    EXPECT_TRUE(teacher.waitFor([&] { return calls(teacher).contains(QStringLiteral("exitRoom")); })) << calls(teacher).toStdString();

    // The student's screen gives the share up and his presenter window the camera.
    EXPECT_TRUE(student.waitFor([&] { return student.log().count(ended) > endedBefore; })) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("stopRemoteSubStreamView 2001")); }))
        << calls(student).toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("camera").toInt() < 0x40; }))
        << student.state().value("camera").toInt();
    // The teacher's client left the class with his time: the state line names him absent.
    ASSERT_FALSE(languageText(406).isEmpty());
    EXPECT_TRUE(student.waitFor([&] { return stateLine(student) == languageText(406); })) << stateLine(student).toStdString();
    EXPECT_GT(student.state().value("classTime").toInt(), 0);
    EXPECT_TRUE(student.running());
    keep(student, QStringLiteral("tessaly-classic-student-after-teachers-end"));
}

TEST_F(ClassicClassEndTest, AFloorGivenFromTheMemberMenuPutsTheStudentOnTheStageUntilHeLeaves)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    // The member page in view; the student's menu: forbid text, kick out, give the floor.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select AttendanceOp 1")));
    ASSERT_TRUE(teacher.waitFor([&] { return teacher.ok(QStringLiteral("menu 2002 speak")); })) << teacher.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return rolesSent(2001, 2002) == QList<int>{131}; })) << teacher.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return stage(teacher) == QList<std::uint32_t>{2002}; }));

    // The room tells both; the student speaks with his sound.
    for (int to : {2002, 2001})
        ASSERT_TRUE(serverDoes(roleChange(to, 2002, 131, 2001)));
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 131; })) << student.log().toStdString();
    for (int to : {2002, 2001})
        ASSERT_TRUE(serverDoes(roleChange(to, 2002, 2, 2002)));
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 2; })) << student.log().toStdString();
    keep(teacher, QStringLiteral("tessaly-classic-teacher-floor-from-menu"));

    // His link goes: the teacher's stage is empty again.
    ASSERT_TRUE(serverDoes({{"action", "drop"}, {"user", 2002}}));
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("Infor : speaker 2002 left the class and the stage"), kWait))
        << teacher.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return stage(teacher).isEmpty(); }));
}

TEST_F(ClassicClassEndTest, TheSignInCountsTheOthersAndTheTeachersSoundComesBackWithHisLink)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    // One other member for the quiz and the sign-in.
    EXPECT_TRUE(teacher.waitFor([&] {
        const QJsonObject s = teacher.state();
        return s.value("pollCount").toInt() == 1 && s.value("signinCount").toInt() == 1 && s.value("signinCount2").toInt() == 1;
    })) << QJsonDocument(teacher.state()).toJson().toStdString();

    // His microphone is open when his link drops; after the rejoin it is opened again.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select LecTeacherFunctionBar/MicCheck 1")));
    EXPECT_TRUE(teacher.waitFor([&] { return calls(teacher).contains(QStringLiteral("startLocalAudio")); }))
        << calls(teacher).toStdString();
    const int opened = calls(teacher).count(QStringLiteral("startLocalAudio"));
    ASSERT_TRUE(serverDoes({{"action", "drop"}, {"user", 2001}}));
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("Infor : Reconnection reg_server successfully!"), kWait))
        << teacher.log().toStdString();
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("CMainWnd opens the microphone again"), kWait)) << teacher.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return calls(teacher).count(QStringLiteral("startLocalAudio")) > opened; }))
        << calls(teacher).toStdString();
    EXPECT_TRUE(teacher.running());
}

TEST_F(ClassicClassEndTest, AStudentMadePresenterGetsTheTeachersControlsAndLosesThemAgain)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    const auto shown = [&](const QString &name) {
        return student.command(QStringLiteral("find ") + name).value("result").toObject().value("shown").toBool();
    };
    ASSERT_TRUE(shown(QStringLiteral("LecstudentFunctionBar")));

    // The teacher makes him presenter: his window takes the teacher's controls and says so.
    ASSERT_TRUE(serverDoes(roleChange(2002, 2002, 3, 2001)));
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 3; })) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return shown(QStringLiteral("LecTeacherFunctionBar")); }));
    ASSERT_FALSE(languageText(44).isEmpty());
    EXPECT_TRUE(student.waitFor([&] {
        return student.text(QStringLiteral("OutputEdit")).value("text").toString().contains(languageText(44) + QStringLiteral("S2002"));
    })) << student.text(QStringLiteral("OutputEdit")).value("text").toString().toStdString();
    keep(student, QStringLiteral("tessaly-classic-student-made-presenter"));

    // Back among the class: the student's controls again.
    ASSERT_TRUE(serverDoes(roleChange(2002, 2002, 1, 2001)));
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 1; })) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return shown(QStringLiteral("LecstudentFunctionBar")); }));
}
