// The screens script: what a person reads on the way through a small class, checked by the pixels
// of both displays. The teacher's "Start class" pill shows its whole text; the teacher's pen name
// label at the student reads as blue text on a light bubble; on "Class Over" the title reads white
// on the dark class background in both windows, and the teacher's whiteboard tools are gone with
// the whiteboard page.
#include "ClassScriptFixture.h"

namespace {

using namespace classscript;

// The start pill's white text (#fffefe) against its blue face.
bool pillText(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

// The rightmost column of the area holding a pixel that passes the test, or -1.
template <class Test>
int rightmostColumn(const QImage &shot, const QRect &area, Test test)
{
    const QRect inside = area.intersected(shot.rect());
    for (int x = inside.right(); x >= inside.left(); --x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (test(shot.pixel(x, y)))
                return x;
        }
    }
    return -1;
}

} // namespace

TEST_F(ClassScript, TheScreensOfASmallClassRead)
{
    artefactPrefix = QStringLiteral("screens");
    const QString klass = "5002"; // the small class of the demo data

    if (!step("sign-in", [&] { return signIn(klass); }))
        return;

    if (!step("start-pill-shows-its-text", [&]() -> QString {
            if (const QString why = enterAsTeacher(klass); !why.isEmpty())
                return why;
            QRect pill;
            QRect text;
            if (!qortest::waitUntil([&] {
                    pill = teacher.rectOf("StartClassCenterViewBtn");
                    text = teacher.rectOf("startClassText");
                    return pill.isValid() && text.isValid();
                }, kWait))
                return "no start pill";
            // A cut text runs into the pill's right end; a whole one ends clear of its rounding.
            // Only the pill's middle rows are read: its rounded corners show the page behind.
            const QRect middle(text.left(), pill.center().y() - 4, pill.right() - 2 - text.left(), 9);
            int last = -1;
            if (!qortest::waitUntil([&] {
                    last = rightmostColumn(teacher.screenshot(), middle, pillText);
                    return last >= 0 && last <= pill.right() - pill.height() / 4;
                }, kWait))
                return QStringLiteral("the pill's text reaches column %1 of a pill ending at %2").arg(last).arg(pill.right());
            if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
                return why;
            if (!teacher.waitLogged("TeacherClassBoard::toggleClassResult: 1"))
                return "the class did not start";
            return {};
        }))
        return;

    if (!step("student-joins", [&] { return enter(student, klass); }))
        return;

    if (!step("pen-label-reads", [&]() -> QString {
            if (!qortest::waitUntil([&] { return teacher.result("find penButton").toArray().first().toObject().value("enabled").toBool(); }, kWait) ||
                !teacher.click("penButton"))
                return "no pen button";
            const QRect board = teacher.rectOf("whiteBoardPanel");
            if (!board.isValid())
                return "the teacher shows no whiteboard page";
            QList<QPoint> stroke;
            for (int i = 0; i <= 8; ++i)
                stroke.append(board.center() + QPoint(-200 + 50 * i, (i % 2) ? 40 : -40));
            if (!teacher.drag(stroke))
                return "no stroke";
            // The label's text (#5fa2ee) on its bubble: light around blue letters.
            int blue = 0;
            int light = 0;
            QRect label;
            if (!qortest::waitUntil([&] {
                    label = student.rectOf("UserCursor");
                    if (!label.isValid())
                        return false;
                    label.setLeft(label.left() + 28);
                    label.setHeight(24);
                    const QImage shot = student.screenshot();
                    blue = pixelsWhere(shot, label, [](QRgb c) {
                        return qBlue(c) > 180 && qRed(c) < 170 && qBlue(c) - qRed(c) > 60;
                    });
                    light = brightPixels(shot, label);
                    return blue >= 15 && light >= 3 * blue;
                }, kWait))
                return QStringLiteral("the student's pen label does not read: %1 blue and %2 light pixels at %3,%4")
                    .arg(blue)
                    .arg(light)
                    .arg(label.x())
                    .arg(label.y());
            return {};
        }))
        return;

    step("class-over-reads", [&]() -> QString {
        if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
            return why;
        if (!teacher.waitLogged("TeacherClassBoard::toggleClassResult: 2"))
            return "the class did not end";
        for (Client *client : {&teacher, &student}) {
            QRect title;
            int bright = 0;
            if (!qortest::waitUntil([&] {
                    title = client->rectOf("classRoomMaskTitleLabel");
                    return title.isValid() && (bright = brightPixels(client->screenshot(), title)) >= 30;
                }, kWait))
                return QStringLiteral("%1's \"%2\" does not read: %3 bright pixels")
                    .arg(client->role(), textsOf(*client, "classRoomMaskTitleLabel"))
                    .arg(bright);
        }
        if (!qortest::waitUntil([&] { return !teacher.rectOf("VirovovuFrame").isValid(); }, kWait))
            return "the teacher's whiteboard tools stay on the \"Class Over\" screen";
        return {};
    });
}
