// The rejoin script: a teacher who leaves a running small class and comes back, in the same
// process and after closing and starting his client again, is back on the page his student
// sees. The student's whiteboard keeps the strokes drawn before the teacher left and shows those
// drawn after his return, read by the red pixels of the student's display.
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

TEST_F(ClassScript, TheTeacherComesBackToThePageHisStudentSees)
{
    artefactPrefix = QStringLiteral("rejoin");
    const QString klass = "5002"; // the small class of the demo data
    if (!openClassWithStudent(klass))
        return;

    int blank[2] = {0, 0};
    if (!step("teacher-draws-left", [&]() -> QString {
            if (!studentPageHalf(-1).isValid())
                return "the student shows no whiteboard page";
            const QImage shot = student.screenshot();
            if (shot.isNull())
                return "no screenshot of the student's display";
            blank[0] = redPixels(shot, studentPageHalf(-1));
            blank[1] = redPixels(shot, studentPageHalf(1));
            if (const QString why = teacherDraws([](const QRect &board) { return zigzag(board, -1); }); !why.isEmpty())
                return why;
            return studentShowsStroke(-1, blank[0], "the first stroke");
        }))
        return;

    if (!step("teacher-leaves-and-comes-back", [&]() -> QString {
            if (const QString why = teacherLeaves(klass); !why.isEmpty())
                return why;
            return teacherEntersAgain(klass);
        }))
        return;

    if (!step("student-keeps-the-first-stroke", [&] { return studentShowsStroke(-1, blank[0], "the first stroke after the return"); }))
        return;

    if (!step("teacher-draws-right-student-sees-both", [&]() -> QString {
            if (const QString why = teacherDraws([](const QRect &board) { return zigzag(board, 1); }); !why.isEmpty())
                return why;
            if (const QString why = studentShowsStroke(1, blank[1], "the second stroke"); !why.isEmpty())
                return why;
            return studentShowsStroke(-1, blank[0], "the first stroke beside the second");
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
        if (const QString why = studentShowsStroke(-1, blank[0], "the first stroke after the restart"); !why.isEmpty())
            return why;
        return studentShowsStroke(1, blank[1], "the second stroke after the restart");
    });
}
