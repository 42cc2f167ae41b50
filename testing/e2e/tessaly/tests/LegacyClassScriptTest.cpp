// The legacy class script: the local stack's legacy servers as scripts/run legacy starts them,
// and two launchers, a teacher's and a student's, each on a display of its own with folders of
// its own and the legacy client's test build beside it under its real name. A person's steps
// by real pointer and keyboard input (xdotool): the login, the course list, "Enter" on a room,
// the teacher's camera box, a chat line each way, the class begun and ended with the teacher's
// class box, a pen stroke on the whiteboard, the student asking for the floor and the teacher
// giving it, the student's camera opened in the teacher's monitor, the class windows' close
// boxes; the class windows are read through the legacy client's control channel. Every step
// ends with a screenshot of the display.
#include "LegacyStack.h"
#include "LocalStack.h"
#include "TessalyRoom.h"
#include "TestSupport.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>

using namespace tessalytest;

namespace {

// A launcher with the legacy client beside it; the client's control channel is the launcher's
// (the client inherits its environment).
class Launcher : public TessalyClient
{
public:
    explicit Launcher(const QString &role) : TessalyClient(QStringLiteral("corvina"), role)
    {
        addCompanion(QStringLiteral("tessaly-e2e"), QStringLiteral("tessaly"));
        QFile::copy(qortest::binDir() + QStringLiteral("/Images.png"), QDir(appDir()).filePath(QStringLiteral("Images.png")));
        addLogFile(QStringLiteral("Mirovan/Corvina/Log/log.txt"));
    }
    bool click(int x, int y)
    {
        return xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"});
    }
    bool typeText(const QString &text) { return xdotool({"type", "--delay", "40", text}); }
    // A click in the middle of a control of the class window, where the display shows it.
    bool clickControl(const QString &name)
    {
        const QJsonObject c = command(QStringLiteral("find ") + name).value(QStringLiteral("result")).toObject();
        if (!c.value(QStringLiteral("shown")).toBool())
            return false;
        return click(c.value("screenX").toInt() + c.value("w").toInt() / 2, c.value("screenY").toInt() + c.value("h").toInt() / 2);
    }
    // Where the display shows a control of the class window; empty while it is hidden.
    QRect screenRect(const QString &name)
    {
        const QJsonObject c = command(QStringLiteral("find ") + name).value(QStringLiteral("result")).toObject();
        if (!c.value(QStringLiteral("shown")).toBool())
            return QRect();
        return QRect(c.value("screenX").toInt(), c.value("screenY").toInt(), c.value("w").toInt(), c.value("h").toInt());
    }
    // Where the display shows what a control command answers with a place ("popuptext CLASS
    // NAME", "tile USER place NAME"); empty while it is hidden.
    QRect placeOf(const QString &line)
    {
        const QJsonObject c = command(line).value(QStringLiteral("result")).toObject();
        if (!c.value(QStringLiteral("shown")).toBool())
            return QRect();
        return QRect(c.value("screenX").toInt(), c.value("screenY").toInt(), c.value("w").toInt(), c.value("h").toInt());
    }
    bool clickIn(const QRect &r) { return !r.isEmpty() && click(r.center().x(), r.center().y()); }
    // Where the display shows the member's row of the class window's member list; empty without
    // him or while the list is hidden.
    QRect memberRow(std::uint32_t user)
    {
        const QRect list = screenRect(QStringLiteral("RoomList"));
        const QJsonObject at = command(QStringLiteral("find RoomList")).value(QStringLiteral("result")).toObject();
        if (list.isEmpty())
            return QRect();
        // The rows are placed in the window; the list's place on the display gives the window's.
        const QPoint origin = list.topLeft() - QPoint(at.value("x").toInt(), at.value("y").toInt());
        for (const QJsonValue &v : command(QStringLiteral("members")).value(QStringLiteral("result")).toArray()) {
            const QJsonObject row = v.toObject();
            if (std::uint32_t(row.value("user").toDouble()) != user)
                continue;
            return QRect(origin + QPoint(row.value("x").toInt(), row.value("y").toInt()), QSize(row.value("w").toInt(), row.value("h").toInt()));
        }
        return QRect();
    }
    // The member's role as the class window lists him; -1 without him.
    int memberRole(std::uint32_t user)
    {
        for (const QJsonValue &v : command(QStringLiteral("members")).value(QStringLiteral("result")).toArray())
            if (std::uint32_t(v.toObject().value("user").toDouble()) == user)
                return v.toObject().value("role").toInt();
        return -1;
    }
    // A chat line typed into the input box and sent with its button, by pointer and keyboard.
    bool say(const QString &text) { return clickControl(QStringLiteral("InputEdit")) && typeText(text) && clickControl(QStringLiteral("SendTextBtn")); }
};

// The windows centre on the 1920 x 1080 display; the places are the skins' (login 420 x 330,
// main window 860 x 600, its rows 60 pixels high under a 50-pixel bar and the list tip).
constexpr int kLoginLeft = (1920 - 420) / 2;
constexpr int kLoginTop = (1080 - 330) / 2;
constexpr int kMainLeft = (1920 - 860) / 2;
constexpr int kMainTop = (1080 - 600) / 2;
// The first row under the bar (and the list's tip, shown for a while after a refresh).
constexpr int kFirstRowTop = kMainTop + 50 + 10;

// The room test's helpers without its scripted servers: the stack's serve here.
class LegacyClassScript : public TessalyRoomTest
{
protected:
    void SetUp() override
    {
        QString why;
        if (!qortest::LegacyClassroomServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(stack_.start()) << stack_.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(startRelay());
    }
    // One step: its check, then a screenshot of the display under the build's artefacts.
    bool step(Launcher &launcher, const QString &name, const std::function<QString()> &check)
    {
        const QString why = check();
        qortest::saveArtefact(launcher.screenshot(), QStringLiteral("legacy-class-%1-%2").arg(launcher.role(), name));
        if (!why.isEmpty()) {
            ADD_FAILURE() << name.toStdString() << ": " << why.toStdString() << "\n" << launcher.log().right(3000).toStdString();
            return false;
        }
        return true;
    }
    void start(Launcher &launcher)
    {
        ASSERT_TRUE(stack_.writeSettings(launcher.appDir()));
        QProcessEnvironment env = stack_.environment();
        launcher.start(QString(), QStringLiteral("127.0.0.1:%1").arg(relay_->port()), env);
    }
    // The login by pointer and keyboard, up to the course list.
    bool logIn(Launcher &launcher, const QString &account)
    {
        return step(launcher, "login", [&]() -> QString {
                if (!launcher.waitLogged(QStringLiteral("Corvina Running")))
                    return "the launcher did not start";
                // The login window drawn: its title bar and its white name field.
                if (!qortest::waitUntil([&] {
                        const QImage screen = launcher.screenshot();
                        return !screen.isNull() && (screen.pixel(kLoginLeft + 200, kLoginTop + 20) & 0xFFFFFF) == 0x272E38
                               && (screen.pixel(kLoginLeft + 210, kLoginTop + 79) & 0xFFFFFF) == 0xFFFFFF;
                    }, kWait))
                    return "no login window shown";
                if (!launcher.click(kLoginLeft + 210, kLoginTop + 79) || !launcher.typeText(account))
                    return "no name typed";
                if (!launcher.click(kLoginLeft + 210, kLoginTop + 119) || !launcher.typeText(QStringLiteral("demo")))
                    return "no password typed";
                if (!launcher.xdotool({"key", "Return"}))
                    return "no Enter";
                if (!launcher.waitLogged(QStringLiteral("Info : refresh list successfully")))
                    return "no course list after the login";
                return {};
            });
    }
    // "Enter" on the class time of the course in that row of the list (0 the classic room, 1 the
    // publish-mode room), by the pointer: the legacy client joins.
    bool enterRoom(Launcher &launcher, int row = 0)
    {
        return step(launcher, QStringLiteral("entered-%1").arg(row), [&]() -> QString {
            const QString why = clickEnter(launcher, row);
            if (!why.isEmpty())
                return why;
            if (!launcher.waitLogged(QStringLiteral("Infor : create process from control")))
                return "the launcher did not start the legacy client";
            if (!launcher.waitFor([&] { return launcher.state().value("joined").toBool(); }))
                return "the legacy client did not join";
            return {};
        });
    }
    // The clicks of "Enter" on the course in that row; empty when both were made.
    QString clickEnter(Launcher &launcher, int row)
    {
        {
            // The course's title opens its class time, whose button (framed in the accent colour
            // once drawn) enters.
            if (!launcher.click(kMainLeft + 110, kFirstRowTop + 64 * row + 30))
                return "no click on the course";
            // The button's left frame, down the column where it is drawn (the list's tip above
            // the rows comes and goes).
            const int left = kMainLeft + 860 - 10 - 123 + 1;
            int top = -1;
            if (!qortest::waitUntil([&] {
                    const QImage screen = launcher.screenshot();
                    for (int y = kMainTop + 50; !screen.isNull() && y < kMainTop + 400; ++y) {
                        if ((screen.pixel(left, y) & 0xFFFFFF) == 0xF29438) {
                            top = y;
                            return true;
                        }
                    }
                    return false;
                }, kWait))
                return "the class time shows no button";
            if (!launcher.click(left + 58, top + 14))
                return "no click on the button";
            return {};
        }
    }

    qortest::LegacyStack stack_;
};

} // namespace

TEST_F(LegacyClassScript, TeacherAndStudentEnterTheClassicRoomFromTheirLaunchersSeeChatDrawSpeakAndReturnAfterTheClass)
{
    Launcher teacher(QStringLiteral("teacher"));
    Launcher student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(start(teacher));
    ASSERT_NO_FATAL_FAILURE(start(student));
    if (!logIn(teacher, QStringLiteral("teacher")))
        return;
    // The push notice of a course added to the list, while the launcher shows it: a fourth row.
    if (!step(teacher, "pushed-course", [&]() -> QString {
            if (!teacher.waitLogged(QStringLiteral("msgType = Action_Login")))
                return "the push server did not confirm the login";
            stack_.pushListChanged();
            if (!teacher.waitLogged(QStringLiteral("msgType = Action_AddLiveCourse")))
                return "no push notice arrived";
            // The fourth course's title (white) under the three, with or without the list's tip.
            const QRect band(kMainLeft + 50, kFirstRowTop + 3 * 64, 250, 24 + 50);
            int white = 0;
            qortest::waitUntil([&] {
                const QImage screen = teacher.screenshot();
                white = 0;
                for (int y = band.top(); !screen.isNull() && y <= band.bottom(); ++y)
                    for (int x = band.left(); x <= band.right(); ++x)
                        white += (screen.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
                return white > 50;
            }, kWait);
            return white > 50 ? QString() : QStringLiteral("no fourth row drawn (%1 white pixels)").arg(white);
        }))
        return;
    if (!enterRoom(teacher) || !logIn(student, QStringLiteral("student")) || !enterRoom(student))
        return;

    if (!step(teacher, "members", [&]() -> QString {
            for (Launcher *l : {&teacher, &student}) {
                if (!l->waitFor([&] { return l->members() == QList<std::uint32_t>{1001, 2001}; }))
                    return l->role() + " does not list the teacher and the student";
                if (l->state().value("window").toString() != QLatin1String("classic"))
                    return l->role() + " shows no classic window";
            }
            return {};
        }))
        return;

    // The class has not begun when they enter: the teacher begins it with a click on his class
    // box, and later ends it with another; the student's window follows.
    if (!step(student, "class-begun", [&]() -> QString {
            if (!teacher.clickControl(QStringLiteral("ClassStateCheck")))
                return "the teacher has no class box";
            if (!student.waitFor([&] { return student.state().value("roomState").toInt() == 2; }))
                return "the student's room did not begin";
            return {};
        }))
        return;
    // The teacher turns his camera on with its box, by the pointer: the student's client plays it
    // (the picture's pattern names the teacher) and shows it in the presenter window.
    if (!step(student, "teacher-camera", [&]() -> QString {
            if (!teacher.clickControl(QStringLiteral("VideoCheck")))
                return "the teacher has no camera box";
            QString view;
            if (!student.waitFor([&] { return !(view = student.viewOf(QStringLiteral("startRemoteView 1001"))).isEmpty() && view != "0"; }))
                return "the student plays no camera of the teacher";
            QJsonObject seen;
            if (!student.waitFor([&] { return (seen = student.video(view)).value("valid").toBool(); }))
                return "no picture of the teacher's camera arrived";
            if (seen.value("user").toString() != QLatin1String("1001"))
                return "the picture is " + seen.value("user").toString() + "'s";
            const QJsonObject area = student.command(QStringLiteral("find PresenterVideoWndContainer")).value("result").toObject();
            const QRect areaRect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt());
            const QSize picture(seen.value("width").toInt(), seen.value("height").toInt());
            QString shown;
            student.waitFor([&] { return !(shown = userShownAt(student.grab(), areaRect, picture)).isEmpty(); }, 15000);
            return shown == QLatin1String("1001") ? QString() : QStringLiteral("the presenter window shows \"%1\"").arg(shown);
        }))
        return;

    // The chat each way, typed and sent by pointer and keyboard.
    const auto chat = [](TessalyClient &client) { return client.text(QStringLiteral("OutputEdit")).value("text").toString(); };
    if (!step(student, "chat", [&]() -> QString {
            if (!teacher.say(QStringLiteral("Good morning")))
                return "the teacher could not send";
            if (!student.waitFor([&] { return chat(student).contains(QStringLiteral("Good morning")); }))
                return "the student did not get the teacher's line";
            if (!student.say(QStringLiteral("Thank you")))
                return "the student could not send";
            if (!teacher.waitFor([&] { return chat(teacher).contains(QStringLiteral("Thank you")); }))
                return "the teacher did not get the student's line";
            return {};
        }))
        return;

    // The teacher draws on the room's whiteboard with the pen (the board's own tool): the
    // student's board shows the stroke.
    const auto inked = [](const QImage &screen, const QRect &area) {
        int n = 0;
        for (int y = area.top(); !screen.isNull() && y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                n += qGray(screen.pixel(x, y)) < 160;
        return n;
    };
    if (!step(student, "stroke", [&]() -> QString {
            const auto boardShown = [](Launcher &l) {
                const QJsonObject shown = l.command(QStringLiteral("docs")).value("result").toObject().value("shown").toObject();
                return shown.value("type").toInt() == 2 && shown.value("visible").toBool();
            };
            if (!teacher.waitFor([&] { return boardShown(teacher); }) || !student.waitFor([&] { return boardShown(student); }))
                return "no whiteboard shown on both sides";
            const QRect board = teacher.screenRect(QStringLiteral("DocTabWndContainer"));
            const QRect seen = student.screenRect(QStringLiteral("DocTabWndContainer"));
            if (board.isEmpty() || seen.isEmpty())
                return "no document area";
            const QRect inner = seen.adjusted(seen.width() / 8, seen.height() / 8, -seen.width() / 8, -seen.height() / 8);
            const QImage blank = student.screenshot();
            if (blank.isNull())
                return "no screenshot of the student's display";
            const int before = inked(blank, inner);
            const QPoint c = board.center();
            QStringList drag{"mousemove", QString::number(c.x() - 200), QString::number(c.y()), "mousedown", "1"};
            for (int i = 1; i <= 10; ++i)
                drag << "mousemove" << QString::number(c.x() - 200 + 40 * i) << QString::number(c.y() + ((i % 2) ? 50 : -50));
            drag << "mouseup" << "1";
            if (!teacher.xdotool(drag))
                return "no stroke drawn";
            int after = before;
            qortest::waitUntil([&] { return (after = inked(student.screenshot(), inner)) > before + 40; }, kWait);
            return after > before + 40 ? QString()
                                       : QStringLiteral("the student's board shows no stroke (%1 inked points, %2 before)").arg(after).arg(before);
        }))
        return;

    // The floor: the student asks with his box, which the running class offers him; the teacher's
    // member list shows the request with a button on his row.
    if (!step(teacher, "floor-asked", [&]() -> QString {
            if (!student.waitFor([&] { return !student.screenRect(QStringLiteral("ApplySpeakCheck")).isEmpty(); }))
                return "the student is offered no ask-to-speak box";
            if (!student.clickControl(QStringLiteral("ApplySpeakCheck")))
                return "no click on the ask-to-speak box";
            if (!teacher.waitFor([&] { return teacher.memberRole(2001) == 130; }))
                return "the teacher's list does not show the student asking";
            return {};
        }))
        return;
    // The teacher gives him the floor with the button on his row; the student is asked how to
    // speak and chooses his camera: both list him as a speaker on video.
    if (!step(student, "floor-given", [&]() -> QString {
            // The side panel's member tab shows the list.
            if (!teacher.clickControl(QStringLiteral("AttendanceOp")))
                return "no member tab";
            QRect row;
            if (!teacher.waitFor([&] { return !(row = teacher.memberRow(2001)).isEmpty(); }))
                return "no row of the student shown";
            // The button at the row's right end (45 pixels wide, 3 from the edge).
            if (!teacher.click(row.right() - 3 - 22, row.center().y()))
                return "no click on the row's button";
            QRect video;
            if (!student.waitFor([&] { return !(video = student.placeOf(QStringLiteral("popuptext __tqv3ChooseSpeak__ VideoSpeakBtn"))).isEmpty(); }))
                return "the student is not asked how to speak";
            if (!student.clickIn(video))
                return "no click on the chooser's video button";
            if (!student.waitFor([&] { return student.state().value("role").toInt() == 132; }))
                return "the student does not speak on video";
            if (!teacher.waitFor([&] { return teacher.memberRole(2001) == 132; }))
                return "the teacher's list does not show the student speaking";
            return {};
        }))
        return;
    // The teacher opens the student's tile in his monitor with its cover's button: the student's
    // camera plays there, and the screen shows it (the picture's pattern names the student).
    if (!step(teacher, "student-camera", [&]() -> QString {
            QJsonObject tile;
            if (!teacher.waitFor([&] {
                    tile = teacher.command(QStringLiteral("speakers")).value("result").toObject().value("speakers").toArray().at(0).toObject();
                    return tile.value("user").toInt() == 2001 && !tile.value("view").toString().isEmpty();
                }))
                return "the teacher's monitor has no tile of the student";
            const QString view = tile.value("view").toString();
            QRect open;
            if (!teacher.waitFor([&] { return !(open = teacher.placeOf(QStringLiteral("tile 2001 place OpenVideoBtn"))).isEmpty(); }))
                return "the tile's cover offers no video";
            if (!teacher.clickIn(open))
                return "no click on the cover's button";
            if (!teacher.waitFor([&] { return teacher.viewOf(QStringLiteral("startRemoteView 2001")) == view; }))
                return "the teacher plays no camera of the student in the tile";
            QJsonObject seen;
            if (!teacher.waitFor([&] { return (seen = teacher.video(view)).value("valid").toBool(); }))
                return "no picture of the student's camera arrived";
            if (seen.value("user").toString() != QLatin1String("2001"))
                return "the picture is " + seen.value("user").toString() + "'s";
            const QJsonObject place = teacher.command(QStringLiteral("speakers")).value("result").toObject().value("speakers").toArray().at(0).toObject().value("place").toObject();
            const QRect tileRect(place.value("x").toInt(), place.value("y").toInt(), place.value("w").toInt(), place.value("h").toInt());
            const QSize picture(seen.value("width").toInt(), seen.value("height").toInt());
            QString shown;
            teacher.waitFor([&] { return !(shown = userShownAt(teacher.grab(), tileRect, picture)).isEmpty(); }, 15000);
            return shown == QLatin1String("2001") ? QString() : QStringLiteral("the tile shows \"%1\"").arg(shown);
        }))
        return;

    if (!step(student, "class-ended", [&]() -> QString {
            if (!teacher.clickControl(QStringLiteral("ClassStateCheck")))
                return "the teacher could not end the class";
            if (!teacher.waitLogged(QStringLiteral("info : class over")))
                return "the teacher's window did not end the class";
            if (!student.waitFor([&] { return student.state().value("roomState").toInt() == 4; }))
                return "the student's room did not end";
            return {};
        }))
        return;

    // Each closes the class window with its close box and is back at the launcher's list.
    for (Launcher *l : {&student, &teacher}) {
        step(*l, "back-at-launcher", [&]() -> QString {
            if (!l->clickControl(QStringLiteral("closebtn")))
                return "no close box";
            if (!qortest::waitUntil([&] { return l->command(QStringLiteral("state")).isEmpty(); }, kWait))
                return "the legacy client did not end";
            if (!l->running())
                return "the launcher ended too";
            // The launcher's title bar, where the class window was.
            const QImage screen = l->screenshot();
            if (screen.isNull() || (screen.pixel(kMainLeft + 320, kMainTop + 25) & 0xFFFFFF) != 0x272E38)
                return "the launcher's list is not shown";
            return {};
        });
    }
}

TEST_F(LegacyClassScript, ThePublishModeRoomOpensTheTeachersPublishModeWindow)
{
    Launcher teacher(QStringLiteral("teacher"));
    ASSERT_NO_FATAL_FAILURE(start(teacher));
    if (!logIn(teacher, QStringLiteral("teacher")) || !enterRoom(teacher, 1))
        return;
    step(teacher, "publish-window", [&]() -> QString {
        if (!teacher.waitFor([&] {
                const QJsonObject s = teacher.state();
                return s.value("main").toBool() && !s.value("login").toBool();
            }))
            return "no class window";
        const QString kind = teacher.state().value("window").toString();
        return kind == QLatin1String("teacher") ? QString() : "the window is \"" + kind + "\", not the publish-mode teacher's";
    });
}

// The publish-mode room's assistant and student: their windows watch the teacher's stream and keep
// no notations or files, so each asks for them once at its join (819, 826) and never again. Their
// keep-alive, sent once a link has been quiet for 15 s, shows the time for a repeat has passed.
TEST_F(LegacyClassScript, ThePublishModeRoomsAssistantAndStudentAskForNotationsAndFilesOnlyOnce)
{
    Launcher assistant(QStringLiteral("assistant"));
    Launcher student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(start(assistant));
    ASSERT_NO_FATAL_FAILURE(start(student));
    if (!logIn(assistant, QStringLiteral("assistant")) || !enterRoom(assistant, 1) || !logIn(student, QStringLiteral("student"))
        || !enterRoom(student, 1))
        return;
    const struct { Launcher *launcher; std::uint32_t user; const char *window; } viewers[] = {
        {&assistant, 3001, "assistant"}, {&student, 2001, "student"}};
    const auto sent = [&](std::uint32_t user, int type) {
        int n = 0;
        for (const QJsonValue &e : stack_.classroom().state().value(QStringLiteral("events")).toArray())
            n += std::uint32_t(e.toObject().value(QStringLiteral("user")).toInt()) == user
                 && e.toObject().value(QStringLiteral("type")).toInt() == type;
        return n;
    };
    for (const auto &v : viewers) {
        step(*v.launcher, "queries-once", [&]() -> QString {
            if (v.launcher->state().value(QStringLiteral("window")).toString() != QLatin1String(v.window))
                return QStringLiteral("the window is not the %1's").arg(v.window);
            if (!qortest::waitUntil([&] { return sent(v.user, 819) >= 1 && sent(v.user, 826) >= 1; }, kWait))
                return "no first queries of notations and files";
            // The first keep-alive comes 45 s after the join, past two 15 s rounds of the queries.
            if (!qortest::waitUntil([&] { return sent(v.user, 838) >= 1; }, 120000))
                return "no keep-alive came";
            const int notations = sent(v.user, 819), files = sent(v.user, 826);
            if (notations != 1 || files != 1)
                return QStringLiteral("asked %1 times for notations and %2 times for files").arg(notations).arg(files);
            return {};
        });
    }
}

// The main client's room: the stack program as scripts/run legacy starts it (the main servers
// and the legacy ones, their settings in the launcher's folder), the main client's test build
// beside the launcher under its real name. "Enter" on the room opens the main client in the main
// demo's class, signed in as its teacher by the launcher's token.
TEST_F(LegacyClassScript, TheMainClientRoomOpensTheMainClientInItsClassOnTheSameStack)
{
    Launcher teacher(QStringLiteral("teacher"));
    teacher.addCompanion(QStringLiteral("mirovan-e2e"), QStringLiteral("mirovan"));
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(qortest::binDir() + QStringLiteral("/qor-local-stack"),
                  {"--base", QStringLiteral(QOR_SOURCE_DIR "/demo/app.ini"), "--settings", root.filePath("app.ini"), "--env",
                   root.filePath("stack.env"), "--legacy", teacher.appDir()});
    QByteArray printed;
    ASSERT_TRUE(qortest::waitUntil([&] {
        printed += program.readAll();
        return printed.contains("ready\n") || program.state() == QProcess::NotRunning;
    }, kWait)) << printed.constData();
    ASSERT_EQ(program.state(), QProcess::Running) << printed.constData();
    const QHash<QString, QString> env = qortest::LocalStack::readEnvironmentFile(root.filePath("stack.env"));
    teacher.install(qortest::readFile(root.filePath("app.ini")), qortest::readFile(QStringLiteral(QOR_SOURCE_DIR "/demo/profile.ini")));
    QProcessEnvironment transport;
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        if (it.key().startsWith(QLatin1String("QOR_WINHTTP_")))
            transport.insert(it.key(), it.value());
    teacher.start(QString(), env.value(QStringLiteral("QOR_MEDIA_RELAY")), transport);

    if (!logIn(teacher, QStringLiteral("teacher")))
        return;
    step(teacher, "main-client-room", [&]() -> QString {
        // The display's corner, bare beside the launcher until the class window covers it.
        const QImage before = teacher.screenshot();
        if (before.isNull())
            return "no screenshot";
        const QRgb bare = before.pixel(5, 5);
        const QString why = clickEnter(teacher, 2);
        if (!why.isEmpty())
            return why;
        if (!teacher.waitLogged(QStringLiteral("class id = 5002")))
            return "the launcher did not hand the class over";
        // The main client's control channel (the launcher's, which it inherits): its class.
        if (!teacher.waitFor([&] {
                return teacher.command(QStringLiteral("status")).value(QStringLiteral("result")).toObject().value("class").toString().startsWith(QLatin1String("5002"));
            }))
            return "the main client is in no class 5002";
        if (!qortest::waitUntil([&] {
                const QImage screen = teacher.screenshot();
                return !screen.isNull() && screen.pixel(5, 5) != bare;
            }, kWait))
            return "no class window shown";
        return {};
    });
    program.terminate();
    program.waitForFinished(15000);
}
