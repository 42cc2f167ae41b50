// A teacher's return to his running small class, on the demo's settings (the old whiteboard,
// "newVirovovu" "1"): entering again in the same process, and ending his client and starting it
// again after that. Each time every stroke drawn before is back on his own board and on his student's, on
// the same board (one document id over the whole class), and his header clock shows the class
// time his student's shows.
#include "ClassScriptFixture.h"

#include <QRegularExpression>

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

// The left or right half of a client's whiteboard page.
QRect pageHalf(Client &client, int side)
{
    const QRect page = client.rectOf("whiteBoardPanel");
    if (!page.isValid())
        return QRect();
    return side < 0 ? QRect(page.left(), page.top(), page.width() / 2, page.height())
                    : QRect(page.center().x(), page.top(), page.width() / 2, page.height());
}

// The document ids of the client's log lines with the marker ("...: docId=ID").
QSet<QString> docIdsAfter(Client &client, const QString &marker)
{
    QSet<QString> ids;
    const QRegularExpression pattern(QRegularExpression::escape(marker) + QStringLiteral("docId=([0-9a-zA-Z_]+)"));
    auto it = pattern.globalMatch(client.log());
    while (it.hasNext())
        ids.insert(it.next().captured(1));
    return ids;
}

// The seconds the client's header clock shows ("hh : mm : ss"), -1 when it shows none.
int clockSeconds(Client &client)
{
    const QStringList parts = textsOf(client, "clockLabel").split(QStringLiteral(" : "));
    if (parts.size() != 3)
        return -1;
    return parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + parts.at(2).toInt();
}

class TeacherReturnScript : public ClassScript
{
protected:
    const QString klass = "5002"; // the small class of the demo data

    // Red pixels of each half of both pages before any stroke: the baselines.
    int blank[2][2] = {{0, 0}, {0, 0}}; // [teacher, student][left, right]

    bool readBlankPages()
    {
        return step("pages-blank", [&]() -> QString {
            for (int who = 0; who < 2; ++who) {
                Client &client = who ? student : teacher;
                if (!pageHalf(client, -1).isValid())
                    return client.role() + " shows no whiteboard page";
                const QImage shot = client.screenshot();
                blank[who][0] = redPixels(shot, pageHalf(client, -1));
                blank[who][1] = redPixels(shot, pageHalf(client, 1));
            }
            return {};
        });
    }

    // Waits until the client's half of the page shows a stroke (more red than its baseline).
    QString showsStroke(Client &client, int side, const QString &what)
    {
        const int who = &client == &student ? 1 : 0;
        const int baseline = blank[who][side < 0 ? 0 : 1];
        int red = 0;
        if (!qortest::waitUntil([&] { return (red = redPixels(client.screenshot(), pageHalf(client, side))) > baseline + 100; }, kWait))
            return QStringLiteral("the %1's page does not show %2 (red pixels %3, blank %4)")
                .arg(client.role(), what)
                .arg(red)
                .arg(baseline);
        return {};
    }

    // Both boards show the strokes of those sides.
    QString bothShow(const QList<int> &sides, const QString &when)
    {
        for (Client *client : {&teacher, &student}) {
            for (int side : sides) {
                const QString what = QStringLiteral("the %1 stroke %2").arg(side < 0 ? "left" : "right", when);
                if (const QString why = showsStroke(*client, side, what); !why.isEmpty())
                    return why;
            }
        }
        return {};
    }

    QString draws(int side)
    {
        sinceDrawn_ = std::make_unique<Since>(teacher);
        return teacherDraws([side](const QRect &board) { return zigzag(board, side); });
    }
    // The teacher's log before his last stroke.
    std::unique_ptr<Since> sinceDrawn_;

    // One board the whole class: the teacher only ever showed one document id, and it is the
    // one his student was told of.
    QString oneBoard()
    {
        const QSet<QString> shown = docIdsAfter(teacher, "WhiteBoardPanel::setCurrentDoc: ");
        if (shown.size() != 1)
            return "the teacher's boards had " + QString::number(shown.size()) + " document ids: " +
                   QStringList(shown.values()).join(',');
        const QSet<QString> told = docIdsAfter(student, "WhiteBoardPanel::setCurrentDocOnRecvMsg: ");
        if (told != shown)
            return "the student was told of the boards " + QStringList(told.values()).join(',') +
                   ", the teacher shows " + *shown.begin();
        return {};
    }

    // The teacher's header clock shows the class time: what his student's shows, within the
    // seconds the two readings lie apart.
    QString clocksAgree()
    {
        int teacherClock = -1;
        int studentClock = -1;
        if (!qortest::waitUntil([&] {
                teacherClock = clockSeconds(teacher);
                studentClock = clockSeconds(student);
                return teacherClock > 0 && studentClock > 0 && qAbs(teacherClock - studentClock) <= 3;
            }, 10000))
            return QStringLiteral("the teacher's clock shows %1 s, the student's %2 s").arg(teacherClock).arg(studentClock);
        return {};
    }

    QString returnsInTheSameProcess()
    {
        if (const QString why = teacherLeaves(klass); !why.isEmpty())
            return why;
        return teacherEntersAgain(klass);
    }

    QString returnsAfterARestart()
    {
        if (const QString why = teacherLeaves(klass); !why.isEmpty())
            return why;
        teacher.stop();
        if (const QString why = restart(teacher, klass); !why.isEmpty())
            return why;
        return teacherEntersAgain(klass);
    }

    // His client ends while he is in the class (it tells nobody), starts again and enters: once
    // his board has saved the page with what he drew last, as it does a few seconds after.
    QString returnsAfterAnEndInClass()
    {
        if (!sinceDrawn_ || !sinceDrawn_->waitLogged("TeacherClassBoard::autosaveWhiteboard: ") ||
            !sinceDrawn_->waitLogged("serializationCenter: whiteboard page stored"))
            return "the teacher's board did not save the page he drew on";
        teacher.stop();
        if (const QString why = restart(teacher, klass); !why.isEmpty())
            return why;
        return teacherEntersAgain(klass);
    }

    // The class with a stroke on the left; the teacher comes back (`back`), finds it and draws
    // on the right; he comes back again (`again`) and finds both. Each return: one board, the
    // clock.
    void run(const std::function<QString()> &back, const std::function<QString()> &again)
    {
        if (!openClassWithStudent(klass) || !readBlankPages())
            return;
        if (!step("teacher-draws-left", [&]() -> QString {
                if (const QString why = draws(-1); !why.isEmpty())
                    return why;
                return bothShow({-1}, "before he leaves");
            }))
            return;
        if (!step("teacher-comes-back", back) ||
            !step("both-boards-keep-the-left-stroke", [&] { return bothShow({-1}, "after his return"); }) ||
            !step("one-board-after-the-return", [&] { return oneBoard(); }) ||
            !step("clock-after-the-return", [&] { return clocksAgree(); }))
            return;
        if (!step("teacher-draws-right", [&]() -> QString {
                if (const QString why = draws(1); !why.isEmpty())
                    return why;
                return bothShow({-1, 1}, "after the right one");
            }))
            return;
        if (!step("teacher-comes-back-again", again) ||
            !step("both-boards-keep-both-strokes", [&] { return bothShow({-1, 1}, "after his second return"); }) ||
            !step("one-board-after-the-second-return", [&] { return oneBoard(); }))
            return;
        step("clock-after-the-second-return", [&] { return clocksAgree(); });
    }
};

} // namespace

TEST_F(TeacherReturnScript, EnteringAgainInTheSameProcessKeepsEveryStrokeOnOneBoard)
{
    artefactPrefix = QStringLiteral("teacher-return-same-process");
    run([this] { return returnsInTheSameProcess(); }, [this] { return returnsInTheSameProcess(); });
}

// As a teacher meets it: he enters again in the same process, draws, and then ends his client and
// starts it again.
TEST_F(TeacherReturnScript, ARestartedClientKeepsEveryStrokeOnOneBoard)
{
    artefactPrefix = QStringLiteral("teacher-return-restart");
    run([this] { return returnsInTheSameProcess(); }, [this] { return returnsAfterARestart(); });
}

// His client ends in the class, without leaving it, and starts again; twice.
TEST_F(TeacherReturnScript, AClientEndedInTheClassKeepsEveryStrokeOnOneBoard)
{
    artefactPrefix = QStringLiteral("teacher-return-ended-in-class");
    run([this] { return returnsAfterAnEndInClass(); }, [this] { return returnsAfterAnEndInClass(); });
}
