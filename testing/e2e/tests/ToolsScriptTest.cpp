// The classroom tools in processes: a teacher and two students of the test build on the local
// stack. The teacher works his tools through his own windows (real clicks); the students'
// clients are read through the control channel (timer dialogs, widgets, seat pictures) and
// their logs. The second student comes late to gather mode and stands in for a forger.
#include "MediaServer.h"
#include "ClassScriptFixture.h"

#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {

using namespace classscript;

const QString kClass = QStringLiteral("5002"); // the small class of the demo data
const QString kTeacherId = QStringLiteral("1001");
const QString kStudentId = QStringLiteral("2001");
const QString kSecondId = QStringLiteral("2002");

class ToolsScript : public ClassScript
{
protected:
    void SetUp() override
    {
        ClassScript::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        artefactPrefix = QStringLiteral("tools");
        launchUrls.insert("forger", QStringLiteral("nbcr://mirovan/?app=demo&user={\"id\":\"2002\",\"mobile\":\"13800002002\","
                                                   "\"name\":\"Demo%20Student%20Two\",\"token\":\"demo-student-two-token\","
                                                   "\"type\":\"student\"}"));
    }

    // The timer dialog of that class on the client: {"visible","text","state"}; empty when none.
    static QJsonObject timerOf(Client &client, const QString &className)
    {
        for (const QJsonValue &row : client.result("timers").toArray()) {
            if (row.toObject().value("class").toString() == className)
                return row.toObject();
        }
        return {};
    }
    // A shown timer dialog in that state (0 set, 1 running, 2 paused), or a hidden one.
    static std::function<bool(const QJsonObject &)> shownIn(int state)
    {
        return [state](const QJsonObject &timer) {
            return timer.value("visible").toBool() && timer.value("state").toInt() == state;
        };
    }
    static bool hidden(const QJsonObject &timer) { return !timer.value("visible").toBool(); }
    // Waits for the client's timer dialog of that class to satisfy `done`; a failure names the
    // dialog's last state.
    static QString waitTimer(Client &client, const QString &className,
                             const std::function<bool(const QJsonObject &)> &done, const QString &failure)
    {
        return waitForState([&] { return timerOf(client, className); }, done, failure);
    }

    // The visible widgets of that name, left to right (top to bottom where they share a column).
    static QList<QRect> placesOf(Client &client, const QString &name)
    {
        QList<QRect> places;
        for (const QJsonValue &v : client.result("find " + name).toArray()) {
            const QJsonObject r = v.toObject();
            places.append(QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt()));
        }
        std::sort(places.begin(), places.end(), [](const QRect &a, const QRect &b) {
            return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
        });
        return places;
    }
    static bool clickAt(Client &client, const QPoint &at)
    {
        return client.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // A button of the teacher's dock: the dock slides open under the pointer and takes clicks
    // only when open, as a person sees it.
    QString clickDock(const QString &button)
    {
        const QPoint bar = teacher.centreOf("controlBar");
        if (bar.x() < 0)
            return "no dock";
        if (!teacher.xdotool({"mousemove", QString::number(bar.x()), QString::number(bar.y())}))
            return "no pointer move";
        QRect last;
        if (!qortest::waitUntil([&] {
                // Settled: the same place a while apart (the slide takes a few frames).
                QThread::msleep(150);
                const QJsonArray rows = teacher.result("find " + button).toArray();
                const QJsonObject r = rows.first().toObject();
                const QRect place(r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt());
                const bool settled = !rows.isEmpty() && r.value("enabled").toBool() && place == last;
                last = place;
                return settled;
            }, kWait))
            return "the dock's " + button + " is not open";
        return clickAt(teacher, last.center()) ? QString() : "no click";
    }

    static bool clickSlowly(Client &client, const QString &name)
    {
        const QPoint at = client.centreOf(name);
        return at.x() >= 0 &&
               client.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "1", "click", "1"});
    }

    // The teacher's tool case, then one of its tools.
    QString openTool(const QString &tool)
    {
        if (const QString why = clickDock("toolcase"); !why.isEmpty())
            return why;
        if (!teacher.click(tool))
            return "the tool case shows no " + tool;
        return {};
    }
};

} // namespace

// The teacher's timer on the student: start, pause, continue, reset, a short run to its end,
// restart and a new start; the student's dialog follows each.
// Gather mode with music: the student's seats move into the gather view, the music follows the
// teacher (loaded paused, play, pause, another song), a late joiner gets "start" and the song,
// closing gives the student's camera back its parameters. A forged gather "start" and responder
// "result" from the second student change nothing on the first; malformed tool bodies from the
// teacher are logged and dropped. Of two responder answers the first wins. The note board the
// teacher opens opens on both students.
TEST_F(ToolsScript, TimerGatherAndResponderReachTheStudents)
{
    clients.append(&forger);
    // The gather songs: an mp3 of the test's media server, twice under two names.
    QTemporaryDir media;
    mediatest::MediaServer server;
    const QByteArray tone = mediatest::makeToneClip(media.path(), 20);
    ASSERT_FALSE(tone.isEmpty()) << "no ffmpeg for the gather songs";
    server.addClip("/first.mp3", tone, "audio/mpeg");
    server.addClip("/second.mp3", tone, "audio/mpeg");
    ASSERT_TRUE(server.start());
    const QString firstSong = server.url("/first.mp3");
    const QString secondSong = server.url("/second.mp3");
    const QJsonObject cloud{{"gatherMusicList", QJsonArray{QJsonObject{{"name", "first"}, {"url", firstSong}},
                                                           QJsonObject{{"name", "second"}, {"url", secondSong}}}}};
    settingsFor.insert("teacher", QJsonObject{{"gatherEnable", "1"}});
    // The class settings reply stands in the tester's local class settings, read after it.
    ASSERT_TRUE(qortest::writeFile(
        teacher.appDir() + "/class_config.ini",
        QJsonDocument(QJsonObject{{"origiCloudParamStr", QString::fromUtf8(QJsonDocument(cloud).toJson(QJsonDocument::Compact))}})
            .toJson()));

    if (!openClassWithStudent(kClass))
        return;

    if (!step("timer-starts-on-student", [&]() -> QString {
            if (const QString why = openTool("timerCaption"); !why.isEmpty())
                return why;
            if (const QString why = waitTimer(teacher, "TeacherTimerDialog", shownIn(0), "the teacher's timer did not open");
                !why.isEmpty())
                return why;
            if (!teacher.click("timerStartButton"))
                return "no timer start button";
            if (!teacher.waitLogged("DefaultImSession::sendTimerCmd: cmd={\"cmd\":\"start\""))
                return "the teacher sent no timer start";
            if (const QString why = waitTimer(student, "StudentTimerDialog", shownIn(1), "the student shows no running timer");
                !why.isEmpty())
                return why;
            const QJsonObject timer = timerOf(student, "StudentTimerDialog");
            const QString shown = timer.value("text").toString();
            if (!shown.startsWith("04:") && shown != "05:00")
                return "the student's timer shows " + shown;
            // Seen on the display, not only shown: its white face lies above the classroom.
            const QRect face(timer.value("x").toInt(), timer.value("y").toInt(), timer.value("w").toInt(), timer.value("h").toInt());
            int bright = 0;
            if (!qortest::waitUntil([&] { return (bright = brightPixels(student.screenshot(), face)) > face.width() * face.height() / 3; }, kWait))
                return QStringLiteral("the student's timer is not seen (%1 bright pixels of %2)").arg(bright).arg(face.width() * face.height());
            return {};
        }))
        return;

    if (!step("timer-pause-and-continue", [&]() -> QString {
            if (!teacher.click("timerPauseButton"))
                return "no pause button";
            if (const QString why = waitTimer(student, "StudentTimerDialog", shownIn(2), "the student's timer did not pause");
                !why.isEmpty())
                return why;
            if (!teacher.click("timerPauseButton"))
                return "no continue button";
            if (const QString why = waitTimer(student, "StudentTimerDialog", shownIn(1), "the student's timer did not go on");
                !why.isEmpty())
                return why;
            return {};
        }))
        return;

    if (!step("timer-reset-closes-student", [&]() -> QString {
            if (!teacher.click("timerResetButton"))
                return "no reset button";
            if (const QString why = waitTimer(student, "StudentTimerDialog", hidden, "the student's timer stays");
                !why.isEmpty())
                return why;
            return {};
        }))
        return;

    if (!step("timer-runs-out-and-restarts", [&]() -> QString {
            // 05:00 down to 00:03 with the digits' arrows: the second digit down five times, the
            // last up three times.
            if (!qortest::waitUntil([&] { return placesOf(teacher, "timerDown").size() == 4; }, kWait))
                return "the teacher's timer shows no arrows";
            for (int i = 0; i < 5; ++i) {
                if (!clickAt(teacher, placesOf(teacher, "timerDown").value(1).center()))
                    return "no click on an arrow";
            }
            for (int i = 0; i < 3; ++i) {
                if (!clickAt(teacher, placesOf(teacher, "timerUp").value(3).center()))
                    return "no click on an arrow";
            }
            if (const QString why = waitTimer(
                    teacher, "TeacherTimerDialog", [](const QJsonObject &timer) { return timer.value("text") == "00:03"; },
                    "the teacher's timer was not set");
                !why.isEmpty())
                return why;
            if (!teacher.click("timerStartButton"))
                return "no timer start button";
            if (const QString why = waitTimer(
                    student, "StudentTimerDialog",
                    [](const QJsonObject &timer) { return shownIn(0)(timer) && timer.value("text") == "00:00"; },
                    "the student's timer did not run out");
                !why.isEmpty())
                return why;
            if (!teacher.click("timerRestartButton"))
                return "the teacher's timer shows no restart button";
            if (!teacher.waitLogged("\"cause\":\"restart\""))
                return "the teacher sent no restart";
            if (const QString why = waitTimer(student, "StudentTimerDialog", hidden, "the student's timer stays after the restart");
                !why.isEmpty())
                return why;
            if (!teacher.click("timerStartButton"))
                return "no timer start button after the restart";
            if (const QString why = waitTimer(student, "StudentTimerDialog", shownIn(1), "the student shows no timer after the restart");
                !why.isEmpty())
                return why;
            return {};
        }))
        return;

    if (!step("gather-opens-on-student", [&]() -> QString {
            if (const QString why = openTool("massButton"); !why.isEmpty())
                return why;
            if (!teacher.waitLogged("Gather::slot_gatherOpen"))
                return "the teacher's gather mode did not open";
            if (!student.waitLogged("Gather::slot_gatherOpen"))
                return "the student's gather mode did not open";
            if (!qortest::waitUntil([&] { return student.centreOf("gatherFrame").x() >= 0; }, kWait))
                return "the student shows no gather view";
            // The seats float over the gather view's places: the teacher's on top, his own first
            // in the grid, each showing its picture (the dark view turns bright there).
            for (const QString &placed : {QStringLiteral("gatherPreviews::push_back:") + kTeacherId,
                                          QStringLiteral("gatherPreviews::push_back:") + kStudentId,
                                          QStringLiteral("Gather::GatherView::buddy rect pos:"),
                                          QStringLiteral("Gather::assignStudentPos:row: 0 ,cloum: 0 ,my self")}) {
                if (!student.waitLogged(placed))
                    return "the student's gather view did not place: " + placed;
            }
            // The places the gather view gave the seats, in its own coordinates.
            const QPoint view = student.rectOf("gatherFrame").topLeft();
            const auto placeOf = [&](const QString &whose) {
                const QRegularExpressionMatch m = QRegularExpression(
                    "buddy rect pos: QRect\\((\\d+),(\\d+) (\\d+)x(\\d+)\\)\\s*," + QRegularExpression::escape(whose)).match(student.log());
                return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt())
                    .translated(view);
            };
            const QList<QPair<QString, QRect>> places{{"the teacher's place", placeOf("teacher")},
                                                      {"his own place", placeOf("student: \"Demo Student One\"")}};
            for (const auto &[what, area] : places) {
                int bright = 0;
                if (!qortest::waitUntil([&] { return (bright = brightPixels(student.screenshot(), area)) > 1500; }, kWait))
                    return QStringLiteral("%1 shows no seat picture on the student (%2 bright pixels)").arg(what).arg(bright);
            }
            if (!student.waitLogged("Gather::adjust my capture param"))
                return "the student's camera did not take the gather parameters";
            return {};
        }))
        return;

    if (!step("gather-music-follows-teacher", [&]() -> QString {
            if (!student.waitLogged("Gather::GatherMusicPlayer::slot_recvOpenMp3:" + firstSong + ",isPause: 1"))
                return "the student did not load the first song paused";
            if (!teacher.click("playpausebtn"))
                return "no play button";
            if (!student.waitLogged("Gather::GatherMusicPlayer::slot_recvPauseMp3: false"))
                return "the student's music did not play";
            // A person's second click: a while after the first (within the double-click time the
            // window system would make it a double click).
            if (!clickSlowly(teacher, "playpausebtn"))
                return "no pause button";
            if (!student.waitLogged("Gather::GatherMusicPlayer::slot_recvPauseMp3: true"))
                return "the student's music did not pause";
            if (!teacher.click("mTopPlaySongBtn"))
                return "no song list button";
            if (!qortest::waitUntil([&] { return placesOf(teacher, "pSongName").size() >= 2; }, kWait))
                return "the song list shows no two songs";
            QList<QRect> songs = placesOf(teacher, "pSongName");
            std::sort(songs.begin(), songs.end(), [](const QRect &a, const QRect &b) { return a.y() < b.y(); });
            if (!clickAt(teacher, songs.at(1).center()))
                return "no click on the second song";
            if (!student.waitLogged("Gather::GatherMusicPlayer::slot_recvOpenMp3:" + secondSong))
                return "the student did not change the song";
            return {};
        }))
        return;

    if (!step("late-joiner-gathers", [&]() -> QString {
            if (const QString why = enter(forger, kClass); !why.isEmpty())
                return why;
            if (!forger.waitLogged("Gather::slot_gatherOpen"))
                return "the late joiner's gather mode did not open";
            if (!forger.waitLogged("Gather::GatherMusicPlayer::slot_recvOpenMp3:" + secondSong))
                return "the late joiner did not get the song";
            if (!qortest::waitUntil([&] { return forger.centreOf("gatherFrame").x() >= 0; }, kWait))
                return "the late joiner shows no gather view";
            // The running timer reaches him as well.
            if (const QString why = waitTimer(forger, "StudentTimerDialog", shownIn(1), "the late joiner shows no running timer");
                !why.isEmpty())
                return why;
            return {};
        }))
        return;

    if (!step("gather-closes-and-restores", [&]() -> QString {
            // The song list's popup may take the first click away (it closes on it): a person
            // clicks again.
            bool closed = false;
            for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
                if (!teacher.click("mCloseBtn"))
                    return "no gather close button";
                closed = teacher.waitLogged("Gather::GatherView::slot_closeBtnClicked", 10000);
            }
            if (!closed)
                return "the gather close button took no click";
            if (!student.waitLogged("Gather::slot_gatherStop"))
                return "the student's gather mode did not close";
            if (!student.waitLogged("gather::adjustCaptureParamBack:bitrate:"))
                return "the student's camera parameters were not restored";
            if (!qortest::waitUntil([&] { return student.centreOf("gatherFrame").x() < 0; }, kWait))
                return "the student's gather view stays";
            if (!qortest::waitUntil([&] {
                    const QList<Client::Seat> seats = student.seats();
                    return showsUser(seats, kTeacherId) && !showsUser(seats, kTeacherId, "gatherFrame");
                }, kWait))
                return "the student's seats did not go back";
            return {};
        }))
        return;

    Client::LogMark forgedMark;
    if (!step("forged-and-malformed-dropped", [&]() -> QString {
            forgedMark = student.logMark();
            if (!forger.command(R"(send stream {"api":"gatherMode","command":{"cmd":"start"},"version":"1.0"})").value("ok").toBool())
                return "the forger could not send";
            if (!student.waitLogged("DefaultImSession::processReceivedMessage: not from the teacher, dropped: sender=2002, api=gatherMode"))
                return "the student did not drop the forged gather start";
            // Malformed bodies from the teacher himself.
            const QStringList malformed{
                R"(send stream {"api":"gatherMode","command":{"nocmd":1},"version":"1.0"})",
                R"(send stream {"api":"timer","command":{"index":"1"},"version":"1.0"})",
                R"(send stream {"api":"responder","command":"not an object","version":"1.0"})",
            };
            for (const QString &line : malformed) {
                if (!teacher.command(line).value("ok").toBool())
                    return "the teacher could not send: " + line;
            }
            for (const QString &drop : {QStringLiteral("error:GatherImSession::dealRecvMessage:parse failed"),
                                        QStringLiteral("StudentTimerController::processTimerCmd: malformed, dropped:"),
                                        QStringLiteral("StudentResponderController::processResponderCmd: malformed, dropped:")}) {
                if (!qortest::waitUntil([&] { return student.logSince(forgedMark).contains(drop) || !student.running(); }, kWait))
                    return "the student did not drop: " + drop;
            }
            if (student.logSince(forgedMark).contains("Gather::slot_gatherOpen"))
                return "the forged start opened the student's gather mode";
            return {};
        }))
        return;

    if (!step("responder-first-answer-wins", [&]() -> QString {
            const Client::LogMark teacherMark = teacher.logMark();
            const Client::LogMark studentMark = student.logMark();
            if (const QString why = openTool("responder"); !why.isEmpty())
                return why;
            if (!teacher.click("responderbtn"))
                return "no responder start button";
            const QRegularExpression started(QStringLiteral("\"api\":\"responder\", \"command\": \\{\"cmd\":\"start\",\"id\":\"(\\d+)\""));
            QString id;
            if (!qortest::waitUntil([&] {
                    id = started.match(student.logSince(studentMark)).captured(1);
                    return !id.isEmpty() || !student.running();
                }, kWait) || id.isEmpty())
                return "the student got no responder start";
            // The second student claims the question won, for himself, before anyone answers.
            forger.command(QStringLiteral(R"(send stream {"api":"responder","command":{"cmd":"result","id":"%1","winuserid":"2002","winusername":"forger"},"version":"1.0"})")
                               .arg(id));
            if (!student.waitLogged("StudentClassBoard::onReceivedToolCommand: \"responder\" not from the teacher, dropped: sender=2002"))
                return "the student did not drop the forged result";
            // Both answer, one right after the other.
            // The button takes answers once the countdown before it ran out.
            QPoint first(-1, -1), second(-1, -1);
            const auto answerable = [](Client &client) {
                const QJsonObject r = client.result("find responderAnswerButton").toArray().first().toObject();
                return r.value("enabled").toBool() ? QPoint(r.value("x").toInt() + r.value("w").toInt() / 2,
                                                            r.value("y").toInt() + r.value("h").toInt() / 2)
                                                   : QPoint(-1, -1);
            };
            if (!qortest::waitUntil([&] {
                    first = answerable(student);
                    second = answerable(forger);
                    return (first.x() >= 0 && second.x() >= 0) || !student.running() || !forger.running();
                }, kWait) || first.x() < 0 || second.x() < 0)
                return "the students show no answer button to press";
            if (!clickAt(student, first) || !clickAt(forger, second))
                return "no click on an answer button";
            const QRegularExpression result(
                QStringLiteral("sendResponderCmd: cmd=\\{\"cmd\":\"result\",\"id\":\"%1\",\"winuserid\":\"(\\d+)\"").arg(id));
            QString winner;
            if (!qortest::waitUntil([&] {
                    winner = result.match(teacher.logSince(teacherMark)).captured(1);
                    return !winner.isEmpty() || !teacher.running();
                }, kWait) || winner.isEmpty())
                return "the teacher sent no result";
            // The answers in the order the teacher got them: the first one's sender won.
            const QRegularExpression answer(QStringLiteral("\"cmd\":\"answer\"[^\\n]*\"userid\":\"(\\d+)\""));
            const QString firstAnswer = answer.match(teacher.logSince(teacherMark)).captured(1);
            if (firstAnswer != winner)
                return "the first answer came from " + firstAnswer + " but " + winner + " won";
            for (Client *client : {&student, &forger}) {
                if (!client->waitLogged("StudentResponderController::processResponderCmd:result:"))
                    return client->role() + " shows no responder result";
            }
            // One result only, also after the later answer: once the second student's client took
            // his click (or the result closed his button first), a message of his follows his
            // answer to the teacher.
            if (!qortest::waitUntil([&] {
                    const QString log = forger.log();
                    return log.contains("StudentResponderController::slot_onAnswer") ||
                           log.contains("StudentResponderController::processResponderCmd:result:");
                }, kWait))
                return "the second student's click was not taken";
            forger.command(R"(send stream {"api":"scriptMarker","command":{"cmd":"after-answer"},"version":"1.0"})");
            if (!qortest::waitUntil([&] { return teacher.logSince(teacherMark).contains("after-answer") || !teacher.running(); }, kWait))
                return "the teacher did not get the second student's later message";
            // Counted in each part of the log: the console and the log file each carry the line.
            const QStringList parts = teacher.logPartsSince(teacherMark);
            if (std::any_of(parts.begin(), parts.end(), [&](const QString &part) { return part.count(result) > 1; }))
                return "the teacher sent more than one result";
            // The student's result names the real winner, never the forger's claim.
            if (student.logSince(studentMark).contains(QRegularExpression("processResponderCmd:result:[^\\n]*forger")))
                return "the student took the forged result";
            return {};
        }))
        return;

    // The header's screenshot button saves the whole screen to the student's desktop.
    step("screenshot-saved-to-desktop", [&]() -> QString {
        const QDir desktop(student.path("Desktop"));
        QDir().mkpath(desktop.path());
        if (!student.click("screenshot"))
            return "no screenshot button";
        QStringList files;
        if (!qortest::waitUntil([&] {
                files = desktop.entryList({"*.png"}, QDir::Files);
                return !files.isEmpty() || !student.running();
            }, kWait) || files.isEmpty())
            return "nothing was saved to the desktop";
        QImage saved;
        if (!qortest::waitUntil([&] { return !(saved = QImage(desktop.filePath(files.first()))).isNull(); }, kWait))
            return "the saved screenshot does not load: " + files.first();
        if (saved.size() != QSize(1920, 1080))
            return QStringLiteral("the screenshot is %1x%2, not the whole screen").arg(saved.width()).arg(saved.height());
        // The whiteboard page shows in it: a large white area.
        if (brightPixels(saved, saved.rect()) < 1920 * 1080 / 4)
            return "the screenshot shows no class";
        return {};
    });

    // The note board the teacher opens from his dock opens on the students too.
    step("note-board-reaches-students", [&]() -> QString {
        if (const QString why = clickDock("noteBoardButton"); !why.isEmpty())
            return why;
        for (Client *client : {&student, &forger}) {
            if (!client->waitLogged("note mode msg"))
                return client->role() + " got no note board";
            if (!qortest::waitUntil([&] { return client->rectOf("StudentNoteBoardPanel").isValid(); }, kWait))
                return client->role() + " shows no note board";
        }
        return {};
    });
}

// The note board and the seat reward in a class of their own: the teacher's pen stroke in his note
// board column shows on his screen and on the student's, and the student's board scrolls with the
// teacher's; the reward button of the student's seat bar (shown under the pointer) rewards him
// through the business server and "award_new", animated on both sides, and a second click within
// two seconds is refused as too frequent.
TEST_F(ToolsScript, NoteBoardAndSeatRewardReachTheStudent)
{
    if (!openClassWithStudent(kClass))
        return;
    QRect teacherBoard;
    QRect studentBoard;
    if (!step("note-board-opens", [&]() -> QString {
            if (const QString why = clickDock("noteBoardButton"); !why.isEmpty())
                return why;
            if (!student.waitLogged("note mode msg"))
                return "the student got no note board";
            if (!qortest::waitUntil([&] {
                    teacherBoard = teacher.rectOf("TeacherNoteBoardPanel");
                    studentBoard = student.rectOf("StudentNoteBoardPanel");
                    return teacherBoard.width() > 100 && studentBoard.width() > 100;
                }, kWait))
                return QStringLiteral("no note board to write on: the teacher's %1x%2, the student's %3x%4")
                    .arg(teacherBoard.width()).arg(teacherBoard.height()).arg(studentBoard.width()).arg(studentBoard.height());
            return {};
        }))
        return;

    step("note-board-stroke", [&]() -> QString {
            // Below the panel's header, inside its drawing area.
            const QRect area = teacherBoard.adjusted(10, 45 + 10, -10, -10);
            const QImage teacherShot = teacher.screenshot(), studentShot = student.screenshot();
            if (teacherShot.isNull() || studentShot.isNull())
                return "no screenshot of both displays";
            const int teacherBefore = redPixels(teacherShot, area);
            const int studentBefore = redPixels(studentShot, studentBoard);
            if (!qortest::waitUntil([&] { return teacher.result("find penButton").toArray().first().toObject().value("enabled").toBool(); }, kWait))
                return "the teacher's pen stays disabled";
            if (!teacher.click("penButton"))
                return "no pen button";
            QList<QPoint> stroke;
            const QPoint c = area.center();
            const int half = area.width() / 2 - 10;
            for (int i = 0; i <= 10; ++i)
                stroke.append(c + QPoint(-half + 2 * half * i / 10, (i % 2) ? 60 : -60));
            if (!teacher.drag(stroke))
                return "no stroke";
            int teacherAfter = 0;
            if (!qortest::waitUntil([&] { return (teacherAfter = redPixels(teacher.screenshot(), area)) > teacherBefore + 200; }, kWait))
                return QStringLiteral("the teacher's note board shows no stroke (red pixels %1, before %2)").arg(teacherAfter).arg(teacherBefore);
            int studentAfter = 0;
            if (!qortest::waitUntil([&] { return (studentAfter = redPixels(student.screenshot(), studentBoard)) > studentBefore + 100; }, kWait))
                return QStringLiteral("the student's note board shows no stroke (red pixels %1, before %2)").arg(studentAfter).arg(studentBefore);
            return {};
        });

    step("note-board-scroll", [&]() -> QString {
        const auto scrolled = [](Client &client, const QString &name) {
            return client.result("scrollbars " + name).toArray().first().toObject().value("value").toInt();
        };
        const QPoint over = teacherBoard.center();
        if (!teacher.xdotool({"mousemove", QString::number(over.x()), QString::number(over.y()), "click", "--repeat", "5",
                              "--delay", "100", "5"}))
            return "no wheel";
        int mine = 0;
        if (!qortest::waitUntil([&] { return (mine = scrolled(teacher, "TeacherNoteBoardPanel")) > 0; }, kWait))
            return "the teacher's note board did not scroll";
        int theirs = 0;
        if (!qortest::waitUntil([&] { return (theirs = scrolled(student, "StudentNoteBoardPanel")) > 0; }, kWait))
            return QStringLiteral("the student's note board did not scroll (the teacher's is at %1)").arg(mine);
        return {};
    });

    step("seat-reward-reaches-student", [&]() -> QString {
        const Client::LogMark studentMark = student.logMark();
        QRect seat;
        if (!qortest::waitUntil([&] {
                for (const Client::Seat &s : teacher.seats()) {
                    if (s.user == kStudentId || s.user.contains('_' + kStudentId + '_'))
                        seat = s.place;
                }
                return seat.isValid();
            }, kWait))
            return "the teacher shows no seat of the student";
        // The seat's control bar follows the pointer onto the seat.
        if (!teacher.xdotool({"mousemove", QString::number(seat.center().x()), QString::number(seat.center().y())}))
            return "no pointer move";
        QPoint button(-1, -1);
        if (!qortest::waitUntil([&] {
                const QJsonObject r = teacher.result("find rewardButton").toArray().first().toObject();
                button = r.value("enabled").toBool() ? QPoint(r.value("x").toInt() + r.value("w").toInt() / 2,
                                                              r.value("y").toInt() + r.value("h").toInt() / 2)
                                                     : QPoint(-1, -1);
                return button.x() >= 0;
            }, kWait))
            return "the student's seat bar shows no reward button under the pointer";
        if (!clickAt(teacher, button))
            return "no click on the reward button";
        // The award the teacher sends on ("award_new") carries the animation he picked.
        const QRegularExpression award(QStringLiteral("onControlMessageReceived:[^\\n]*\"animation_id\""));
        if (!qortest::waitUntil([&] {
                const QString log = student.logSince(studentMark);
                return (log.contains(award) && log.contains("DefaultImSession::Reward,targetid=" + kStudentId)) || !student.running();
            }, kWait))
            return "the student did not get the award";
        if (!teacher.waitLogged("DefaultBusinessService::sendClassReward:sendClassRewardFinished succeed"))
            return "the business server did not take the reward";
        // The teacher sees "+1" over the seat, the rewarded student the whole-window animation.
        const QList<QPair<Client *, QString>> animations{{&teacher, "PreviewRewardPlayer"}, {&student, "ClassRewardPlayer"}};
        for (const auto &[client, animation] : animations) {
            if (!qortest::waitUntil([&] { return client->rectOf(animation).isValid() || !client->running(); }, kWait) ||
                !client->running())
                return client->role() + " shows no reward animation " + animation;
        }
        // The same student again at once: too frequent, said in a tip.
        if (!clickAt(teacher, button))
            return "no second click on the reward button";
        QString tip;
        if (!qortest::waitUntil([&] {
                tip = QString::fromUtf8(QJsonDocument(teacher.result("texts ConfirmDialog").toArray()).toJson(QJsonDocument::Compact));
                return tip.contains("\"") && tip.size() > 8;
            }, kWait))
            return "the second reward showed no tip";
        if (!teacher.click("okButton"))
            return "the tip has no button: " + tip;
        return {};
    });
}
