// The rejoin script: a teacher who leaves a running small class and comes back, in the same
// process and after closing and starting his client again, is back on the page his student sees. The student's
// whiteboard keeps the strokes drawn before the teacher left and shows those drawn after his
// return, read by the red pixels of the student's display.
#include "ClassScriptFixture.h"

namespace {

using namespace classscript;

// A zigzag across a third of the teacher's page, left or right of its centre.
QList<QPoint> zigzag(const QRect &page, int side)
{
    const QPoint from = page.center() + QPoint(side * page.width() / 4 - 150, 0);
    QList<QPoint> stroke;
    for (int i = 0; i <= 6; ++i)
        stroke.append(from + QPoint(50 * i, (i % 2) ? 50 : -50));
    return stroke;
}

} // namespace

class RejoinScript : public ClassScript
{
protected:
    // The left or the right half of the student's page.
    QRect half(int side)
    {
        const QRect page = student.rectOf("whiteBoardPanel");
        if (!page.isValid())
            return QRect();
        return side < 0 ? QRect(page.left(), page.top(), page.width() / 2, page.height())
                        : QRect(page.center().x(), page.top(), page.width() / 2, page.height());
    }

    // Waits until the student's half of the page shows a stroke (more red than the baseline).
    QString studentShows(int side, int baseline, const QString &what)
    {
        int red = 0;
        if (!qortest::waitUntil([&] { return (red = redPixels(student.screenshot(), half(side))) > baseline + 100; }, kWait))
            return QStringLiteral("the student's page does not show %1 (red pixels %2, blank %3)").arg(what).arg(red).arg(baseline);
        return {};
    }

    // The teacher leaves the running class by the header's exit button, back to his start page.
    QString teacherLeaves(const QString &klass)
    {
        bool left = false;
        for (int attempt = 0; attempt < 3 && !left; ++attempt) {
            if (!teacher.click("exitClassRoomButton"))
                return "no exit button";
            if (qortest::waitUntil([&] { return teacher.centreOf("ConfirmDialog").x() >= 0 || teacher.logged("MainWindow::leaveClassRoom"); }, kWait) &&
                teacher.centreOf("ConfirmDialog").x() >= 0)
                teacher.click("okButton");
            left = teacher.waitLogged("MainWindow::leaveClassRoom", 20000);
        }
        if (!left)
            return "the teacher did not leave";
        if (!qortest::waitUntil([&] { return joinButton(teacher, klass).x() >= 0; }, kWait))
            return "the teacher is not back on the start page";
        return {};
    }

    // A new client process of the same user, on the same folders, back on the start page.
    QString restart(Client &client, const QString &klass)
    {
        Since since(client);
        client.start(launchUrls.value(client.role()), env.value("QOR_MEDIA_RELAY"));
        if (!since.waitLogged("--userName="))
            return client.role() + " not signed in after the restart";
        if (!qortest::waitUntil([&] { return joinButton(client, klass).x() >= 0; }, kWait))
            return client.role() + "'s start page lists no class " + klass + " after the restart";
        return {};
    }

    QString teacherEntersAgain(const QString &klass)
    {
        Since since(teacher);
        // The start page may still lay itself out: the button is read until it is there, and a
        // click that did not enter is made again, as a person would.
        for (int attempt = 0; attempt < 3 && !since.logged("MainWindow::onClassRoomReady"); ++attempt) {
            QPoint button;
            if (!qortest::waitUntil([&] { return (button = joinButton(teacher, klass)).x() >= 0; }, kWait))
                return "the teacher's start page lists no class " + klass;
            if (!teacher.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
                return "no click";
            qortest::waitUntil([&] { return since.logged("MainWindow::onClassRoomReady") || joinButton(teacher, klass).x() < 0; }, kWait);
        }
        for (const QString &marker : {QStringLiteral("MainWindow::onClassRoomReady"), QStringLiteral("VirovovuRoom::onEnterSuccess"),
                                      QStringLiteral("JoinStateHandler::recoverDocFinished: true")}) {
            if (!since.waitLogged(marker))
                return "the teacher did not log " + marker + " on his return";
        }
        return {};
    }
};

TEST_F(RejoinScript, TheTeacherComesBackToThePageHisStudentSees)
{
    artefactPrefix = QStringLiteral("rejoin");
    const QString klass = "5002"; // the small class of the demo data
    if (!openClassWithStudent(klass))
        return;

    int blank[2] = {0, 0};
    if (!step("teacher-draws-left", [&]() -> QString {
            if (!half(-1).isValid())
                return "the student shows no whiteboard page";
            blank[0] = redPixels(student.screenshot(), half(-1));
            blank[1] = redPixels(student.screenshot(), half(1));
            if (const QString why = teacherDraws([](const QRect &board) { return zigzag(board, -1); }); !why.isEmpty())
                return why;
            return studentShows(-1, blank[0], "the first stroke");
        }))
        return;

    if (!step("teacher-leaves-and-comes-back", [&]() -> QString {
            if (const QString why = teacherLeaves(klass); !why.isEmpty())
                return why;
            return teacherEntersAgain(klass);
        }))
        return;

    if (!step("student-keeps-the-first-stroke", [&] { return studentShows(-1, blank[0], "the first stroke after the return"); }))
        return;

    if (!step("teacher-draws-right-student-sees-both", [&]() -> QString {
            if (const QString why = teacherDraws([](const QRect &board) { return zigzag(board, 1); }); !why.isEmpty())
                return why;
            if (const QString why = studentShows(1, blank[1], "the second stroke"); !why.isEmpty())
                return why;
            return studentShows(-1, blank[0], "the first stroke beside the second");
        }))
        return;

    // A restart: the teacher leaves, closes his client, starts it again and enters.
    step("teacher-restarts-and-comes-back", [&]() -> QString {
        if (const QString why = teacherLeaves(klass); !why.isEmpty())
            return why;
        teacher.stop();
        if (const QString why = restart(teacher, klass); !why.isEmpty())
            return why;
        if (const QString why = teacherEntersAgain(klass); !why.isEmpty())
            return why;
        if (const QString why = studentShows(-1, blank[0], "the first stroke after the restart"); !why.isEmpty())
            return why;
        return studentShows(1, blank[1], "the second stroke after the restart");
    });
}
