// The one-to-many class script: the teacher starts the demo's one-to-many class (category
// "1vsN"), the student joins and raises his hand, and the teacher drags his seat from the seat
// row onto the course by real pointer input. Each client then reads the other's id in its seats,
// the floating seat included. Every step waits for markers and keeps both displays as
// screenshots ("onetomany-NN-step-role.png").
#include "ClassScriptFixture.h"

namespace {

using classscript::brightPixels;
using classscript::ClassScript;
using classscript::Client;
using classscript::kWait;
using classscript::showsUser;

const QString kClass = QStringLiteral("5005"); // the one-to-many class of the demo data
const QString kStudentId = QStringLiteral("2001");
const QString kTeacherId = QStringLiteral("1001");

class OneToManyScript : public ClassScript
{
protected:
    OneToManyScript() { artefactPrefix = QStringLiteral("onetomany"); }

    // Whether the client holds the one-to-many class in class, by its control channel.
    static bool inClass(Client &client)
    {
        const QJsonObject status = client.result("status").toObject();
        return status.value("class").toString() == kClass && status.value("status").toInt() == 2;
    }
    // Whether the client shows the one-to-many seat row itself (the small-class rows derive from
    // it but are other classes).
    static bool showsOneToManyRow(Client &client)
    {
        for (const QJsonValue &row : client.result("find Actors1vsNPreviewFrame").toArray()) {
            if (row.toObject().value("class").toString() == QLatin1String("Actors1vsNPreviewFrame"))
                return true;
        }
        return false;
    }
};

TEST_F(OneToManyScript, StudentRaisesHandAndTeacherDragsHimOnStage)
{
    if (!step("sign-in", [&] { return signIn(kClass); }))
        return;
    if (!step("teacher-enters-and-starts", [&]() -> QString {
            if (const QString why = enterAndStart(kClass); !why.isEmpty())
                return why;
            if (!qortest::waitUntil([&] { return inClass(teacher); }, kWait))
                return "the teacher does not hold the class as started";
            return {};
        }))
        return;
    // The teacher's dock on the right shows its buttons' icons: light pixels in the icon place of
    // each (the icon sits 10 pixels into the button, 24 pixels square).
    if (!step("teacher-dock-shows-icons", [&]() -> QString {
            for (const QString &name : {QStringLiteral("cloudboxButton"), QStringLiteral("noteBoardButton"),
                                        QStringLiteral("shareScreenButton"), QStringLiteral("saveblackboard")}) {
                QRect icon;
                int light = 0;
                if (!qortest::waitUntil([&] {
                        const QRect button = teacher.rectOf(name);
                        if (!button.isValid())
                            return false;
                        icon = QRect(button.x() + 10, button.center().y() - 12, 24, 24);
                        light = brightPixels(teacher.screenshot(), icon);
                        return light > 20;
                    }, kWait))
                    return QStringLiteral("the dock's %1 shows no icon (%2 light pixels at %3,%4)")
                        .arg(name).arg(light).arg(icon.x()).arg(icon.y());
            }
            return {};
        }))
        return;
    if (!step("student-joins", [&]() -> QString {
            if (const QString why = enter(student, kClass); !why.isEmpty())
                return why;
            if (!qortest::waitUntil([&] { return inClass(student); }, kWait))
                return "the student does not hold the class as started";
            return {};
        }))
        return;

    if (!step("seats-show-each-other", [&]() -> QString {
            for (Client *client : {&teacher, &student}) {
                if (!qortest::waitUntil([&] { return showsOneToManyRow(*client); }, kWait))
                    return client->role() + " shows no one-to-many seat row";
            }
            if (!qortest::waitUntil([&] { return showsUser(teacher.seats(), kStudentId, "actorsPreviewFrame"); }, kWait))
                return "the teacher's seat row does not show the student";
            if (!qortest::waitUntil([&] { return showsUser(student.seats(), kTeacherId, "actorsPreviewFrame"); }, kWait))
                return "the student's seat row does not show the teacher";
            return {};
        }))
        return;

    if (!step("student-raises-hand", [&] { return raiseHand(); }))
        return;

    bool retried = false;
    if (!step("teacher-drags-seat-to-stage", [&] { return dragSeatToStage(kStudentId, &retried); }))
        return;

    step("each-reads-the-other", [&]() -> QString {
        const QString again = retried ? QStringLiteral(" (after one retried drag)") : QString();
        // The teacher reads the student in the floating seat over the course.
        if (!qortest::waitUntil([&] { return showsUser(teacher.seats(), kStudentId, "FloatWindowPreviewFrame"); }, kWait))
            return "the teacher's floating seat does not show the student" + again;
        // The student's client mirrors the floating seat, his own camera, and still shows the
        // teacher in the seat row.
        if (!qortest::waitUntil([&] { return showsUser(student.seats(), kStudentId, "FloatWindowPreviewFrame"); }, kWait))
            return "the student's floating seat does not show him" + again;
        if (!qortest::waitUntil([&] { return showsUser(student.seats(), kTeacherId, "actorsPreviewFrame"); }, kWait))
            return "the student's seat row no longer shows the teacher" + again;
        // The teacher's own seat still shows him.
        if (!qortest::waitUntil([&] { return showsUser(teacher.seats(), kTeacherId); }, kWait))
            return "the teacher's seats no longer show him" + again;
        return {};
    });
}

} // namespace
