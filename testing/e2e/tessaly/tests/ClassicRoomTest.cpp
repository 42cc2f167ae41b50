// Classic classrooms of the legacy client, each client a process on a display of its own.
#include "TessalyRoom.h"

#include "LegacyRewardService.h"
#include "PulseAudioDaemon.h"
#include "TestSupport.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace tessalytest;

namespace {

class ClassicRoomTest : public TessalyRoomTest
{
};

const QString kMessageBox = QStringLiteral("__tqv3MessageBox__");

// The chat output's text and its pictures read back as codes.
QString chatText(TessalyClient &client) { return client.text(QStringLiteral("OutputEdit")).value("text").toString(); }
QString chatCodes(TessalyClient &client) { return client.text(QStringLiteral("OutputEdit")).value("codes").toString(); }

// The flower picture's red in the chat panel (the right quarter of the window).
int flowerPixels(const QImage &window)
{
    int red = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = window.width() * 3 / 4; x < window.width(); ++x) {
            const QColor c = window.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 120 && c.blue() < 120;
        }
    return red;
}

// What the client's window shows of that whiteboard page, empty when it shows it in the document
// area: its tab selected, the tab window shown, the board drawn over most of the area and, on the
// screen, blank white there (the tip picture the area shows while it holds nothing is grey and
// framed in blue).
QString whiteboardShown(TessalyClient &client, int page)
{
    const QJsonObject docs = client.command(QStringLiteral("docs")).value("result").toObject();
    const QJsonObject shown = docs.value("shown").toObject();
    const QString state = QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
    if (shown.value("type").toInt() != 2 || shown.value("page").toInt() != page || !shown.value("visible").toBool())
        return QStringLiteral("shows ") + state;
    bool selected = false;
    for (const QJsonValue &tab : docs.value("tabs").toArray())
        selected = selected || (tab.toObject().value("selected").toBool()
                                && tab.toObject().value("data").toString() == QStringLiteral("type=whiteboard;index=%1").arg(page));
    if (!selected)
        return QStringLiteral("no selected tab of whiteboard %1").arg(page);
    const QJsonObject a = client.command(QStringLiteral("find DocTabWndContainer")).value("result").toObject();
    const QRect area(a.value("x").toInt(), a.value("y").toInt(), a.value("w").toInt(), a.value("h").toInt());
    const QRect zone(shown.value("x").toInt(), shown.value("y").toInt(), shown.value("w").toInt(), shown.value("h").toInt());
    if (zone.isEmpty() || !area.contains(zone) || zone.width() < area.width() * 9 / 10 || zone.height() < area.height() * 8 / 10)
        return QStringLiteral("drawn at %1 in the area %2").arg(state, QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
    const QImage screen = client.grab();
    int white = 0, all = 0;
    for (int y = zone.top() + 2; y < zone.bottom() - 2 && y < screen.height(); y += 3)
        for (int x = zone.left() + 2; x < zone.right() - 2 && x < screen.width(); x += 3) {
            const QColor c = screen.pixelColor(x, y);
            ++all;
            white += c.red() > 250 && c.green() > 250 && c.blue() > 250;
        }
    if (!all || white < all * 98 / 100)
        return QStringLiteral("%1 of %2 pixels white").arg(white).arg(all);
    return QString();
}

} // namespace

TEST_F(ClassicRoomTest, ATeacherAndAStudentPassTheLoginWindowJoinAndListEachOther)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    // The start hands over to the login window; the class window comes with the media room, and
    // each lists the other: the teacher first, the own user always there.
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    EXPECT_EQ(teacher.state().value("window").toString(), QLatin1String("classic"));
    EXPECT_EQ(teacher.state().value("role").toInt(), 3);
    EXPECT_EQ(student.state().value("role").toInt(), 1);

    // The class opens on the discussion; the members' tab brings the list, rows laid out.
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->command(QStringLiteral("click AttendanceOp")).value(QStringLiteral("ok")).toBool());
        EXPECT_TRUE(client->waitFor([&] {
            const QJsonArray rows = client->command(QStringLiteral("members")).value(QStringLiteral("result")).toArray();
            return client->command(QStringLiteral("find RoomList")).value(QStringLiteral("result")).toObject().value("shown").toBool()
                   && rows.size() == 2 && rows.last().toObject().value(QStringLiteral("h")).toInt() > 0;
        })) << QJsonDocument(client->command("find RoomList")).toJson().toStdString();
    }
    keep(teacher, QStringLiteral("tessaly-classic-teacher"));
    keep(student, QStringLiteral("tessaly-classic-student"));
    EXPECT_TRUE(teacher.running());
    EXPECT_TRUE(student.running());
}

TEST_F(ClassicRoomTest, ABadCommandLineKeepsTheClientAtTheLoginWindow)
{
    const QString unknownRole = QStringLiteral("Rodaduri://") +
        QString::fromLatin1(QByteArray("roomid=5001&userid=2003&username=u&roletype=9").toBase64());
    const struct { const char *name; QString argument; } cases[] = {
        {"unknown role", unknownRole},
        {"no prefix", QStringLiteral("roomid=5001&userid=2003")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TessalyClient client(QStringLiteral("bad"));
        client.configure(server_.gatePort());
        client.start(c.argument, QString(), webEnvironment_);
        ASSERT_TRUE(client.waitLogged(QStringLiteral("Error : start-up command line refused ("), kWait))
            << client.log().toStdString();
        EXPECT_TRUE(client.waitFor([&] { return client.state().value("login").toBool(); }));
        const QJsonObject s = client.state();
        EXPECT_FALSE(s.value("main").toBool()) << "the class window stays hidden";
        EXPECT_FALSE(s.value("joined").toBool());
        EXPECT_TRUE(client.running()) << "the client stays";
    }
}

TEST_F(ClassicRoomTest, TheStudentCountsTheClassTimeDownAndFollowsTheTeachersClassState)
{
    // The class has not begun yet; 1000 seconds are left.
    ASSERT_TRUE(serverDoes({{"action", "join"}, {"classTime", 1000}, {"roomState", 4}}));
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    const QJsonObject joined = student.state();
    EXPECT_EQ(joined.value("roomState").toInt(), 4);
    EXPECT_LE(joined.value("classTime").toInt(), 1000);
    EXPECT_GT(joined.value("classTime").toInt(), 900);
    // The count-down label shows the time left after its caption, second by second.
    const QRegularExpression timeLeft(QStringLiteral(" 00:1[0-6]:[0-5][0-9]$"));
    QString before;
    EXPECT_TRUE(student.waitFor([&] {
        before = student.text(QStringLiteral("TimeCountLabel")).value("text").toString();
        return before.contains(timeLeft);
    }, 5000)) << before.toStdString();
    EXPECT_TRUE(student.waitFor(
        [&] { return student.text(QStringLiteral("TimeCountLabel")).value("text").toString() != before; }, 5000))
        << before.toStdString();

    // A room record (id, state byte at 22, activity flags at 33) as a teacher's window sends it.
    const auto roomRecord = [](int state) {
        QByteArray record(39, '\0');
        record[0] = char(5001 & 0xFF);
        record[1] = char(5001 >> 8);
        record[22] = char(state);
        record[33] = char(0xF7);
        record[34] = char(0xFF);
        return QString::fromLatin1(record.toHex());
    };
    // A plain member cannot change the room: the state stays, one line says why.
    ASSERT_TRUE(serverDoes({{"action", "send"}, {"user", 2002}, {"type", 811}, {"sender", 2003}, {"payload", roomRecord(2)}}));
    EXPECT_TRUE(student.waitLogged(QStringLiteral("from sender 2003 dropped"), kWait)) << student.log().toStdString();
    EXPECT_EQ(student.state().value("roomState").toInt(), 4);
    // The teacher begins the class with his box: the student's window follows.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ClassStateCheck 1")));
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("Infor : class begin---"), kWait)) << teacher.log().toStdString();
    EXPECT_EQ(teacher.state().value("roomState").toInt(), 2);
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("roomState").toInt() == 2; }))
        << student.log().toStdString();
    EXPECT_TRUE(student.logged(QStringLiteral("Infor : old room state(4),room state(2)")));
    keep(student, QStringLiteral("tessaly-classic-student-class-begun"));
}

TEST_F(ClassicRoomTest, AMemberEnteringLaterIsToldWhetherTheTeacherBeganOrEndedTheClass)
{
    // The class has not begun when the teacher enters.
    ASSERT_TRUE(serverDoes({{"action", "join"}, {"roomState", 4}}));
    TessalyClient teacher(QStringLiteral("teacher"));
    startClient(teacher, 2001, 2);
    ASSERT_NO_FATAL_FAILURE(waitInClass(teacher));
    // How many room records of that state (their byte 22) the teacher has sent the server.
    const auto recordsSent = [&](int state) {
        int n = 0;
        for (const QJsonValue &e : server_.state().value("events").toArray()) {
            const QJsonObject event = e.toObject();
            n += event.value("type").toInt() == 811 && event.value("user").toInt() == 2001
                 && QByteArray::fromHex(event.value("payload").toString().toLatin1()).mid(22, 1) == QByteArray(1, char(state));
        }
        return n;
    };

    // He begins the class with his box: a student entering now is told that it runs.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ClassStateCheck 1")));
    ASSERT_TRUE(qortest::waitUntil([&] { return recordsSent(2) > 0; }, kWait)) << teacher.log().toStdString();
    TessalyClient student(QStringLiteral("student"));
    startClient(student, 2002, 4);
    ASSERT_NO_FATAL_FAILURE(waitInClass(student));
    EXPECT_EQ(student.state().value("roomState").toInt(), 2);
    EXPECT_TRUE(student.logged(QStringLiteral("Infor : JoinRoomResult, roomstate(2)"))) << student.log().toStdString();

    // He ends it: the next to enter is told that it is over.
    const int ended = recordsSent(4);
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ClassStateCheck 0")));
    ASSERT_TRUE(qortest::waitUntil([&] { return recordsSent(4) > ended; }, kWait)) << teacher.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("roomState").toInt() == 4; })) << student.log().toStdString();
    TessalyClient late(QStringLiteral("late"));
    startClient(late, 2004, 4);
    ASSERT_NO_FATAL_FAILURE(waitInClass(late));
    EXPECT_EQ(late.state().value("roomState").toInt(), 4);
    EXPECT_TRUE(late.logged(QStringLiteral("Infor : JoinRoomResult, roomstate(4)"))) << late.log().toStdString();
}

TEST_F(ClassicRoomTest, TeacherAndStudentChatBothWays)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The teacher's line reaches the student under the teacher's name; his own view shows it
    // and his input is emptied.
    ASSERT_TRUE(teacher.ok(QStringLiteral("type InputEdit Good morning, class")));
    ASSERT_TRUE(teacher.ok(QStringLiteral("click SendTextBtn")));
    EXPECT_TRUE(student.waitFor([&] { return chatText(student).contains(QStringLiteral("Good morning, class")); }))
        << chatText(student).toStdString();
    EXPECT_TRUE(chatText(student).contains(QStringLiteral("[老师]S2001"))) << chatText(student).toStdString();
    EXPECT_TRUE(chatText(teacher).contains(QStringLiteral("Good morning, class")));
    EXPECT_TRUE(teacher.text(QStringLiteral("InputEdit")).value("text").toString().isEmpty());

    const int redBefore = flowerPixels(teacher.grab());

    // The student answers with a flower: a picture on both sides, read back as its code.
    ASSERT_TRUE(student.ok(QStringLiteral("type InputEdit Thank you [/flower]")));
    ASSERT_TRUE(student.ok(QStringLiteral("click SendTextBtn")));
    EXPECT_TRUE(teacher.waitFor([&] { return chatCodes(teacher).contains(QStringLiteral("Thank you [/flower]")); }))
        << chatCodes(teacher).toStdString();
    EXPECT_FALSE(chatText(teacher).contains(QStringLiteral("[/flower]"))) << "the code became a picture";
    EXPECT_TRUE(chatText(teacher).contains(QStringLiteral("S2002")));
    EXPECT_TRUE(chatCodes(student).contains(QStringLiteral("Thank you [/flower]")));

    // A student's next line within 3 seconds stays with him, told why.
    ASSERT_TRUE(student.ok(QStringLiteral("type InputEdit Too soon")));
    ASSERT_TRUE(student.ok(QStringLiteral("click SendTextBtn")));
    const QString tooFast = languageText(81);
    ASSERT_FALSE(tooFast.isEmpty());
    EXPECT_TRUE(student.waitFor([&] { return chatText(student).contains(tooFast); })) << chatText(student).toStdString();
    // The input holds at most 300 characters, so a longer line goes out cut there.
    EXPECT_TRUE(teacher.ok(QStringLiteral("type InputEdit ") + QString(301, QLatin1Char('x'))));
    EXPECT_EQ(teacher.text(QStringLiteral("InputEdit")).value("text").toString(), QString(300, QLatin1Char('x')));
    ASSERT_TRUE(teacher.ok(QStringLiteral("type InputEdit Page two now")));

    // A later line passes; the refused one never arrived before it.
    ASSERT_TRUE(teacher.ok(QStringLiteral("click SendTextBtn")));
    EXPECT_TRUE(student.waitFor([&] { return chatText(student).contains(QStringLiteral("Page two now")); }));
    EXPECT_FALSE(chatText(teacher).contains(QStringLiteral("Too soon")));
    // The flower is painted in the teacher's chat.
    EXPECT_GT(flowerPixels(keep(teacher, QStringLiteral("tessaly-classic-teacher-chat"))), redBefore + 20);
    keep(student, QStringLiteral("tessaly-classic-student-chat"));

    // Away from the discussion the student counts the lines he has not seen: "99+" from 100 on;
    // back on the discussion the count goes.
    ASSERT_TRUE(student.ok(QStringLiteral("click AttendanceOp")));
    ASSERT_TRUE(student.waitFor([&] {
        return student.command(QStringLiteral("find RoomList")).value("result").toObject().value("shown").toBool();
    }));
    const auto unread = [&] { return student.text(QStringLiteral("DisucssOp")).value("hint").toString(); };
    ASSERT_TRUE(teacher.ok(QStringLiteral("type InputEdit line 1")));
    ASSERT_TRUE(teacher.ok(QStringLiteral("click SendTextBtn")));
    EXPECT_TRUE(student.waitFor([&] { return unread() == QLatin1String("1"); })) << unread().toStdString();
    for (int i = 2; i <= 100; ++i) {
        ASSERT_TRUE(teacher.ok(QStringLiteral("type InputEdit line %1").arg(i)));
        ASSERT_TRUE(teacher.ok(QStringLiteral("click SendTextBtn")));
    }
    EXPECT_TRUE(student.waitFor([&] { return chatText(student).contains(QStringLiteral("line 100")); }));
    EXPECT_EQ(unread(), QStringLiteral("99+"));
    ASSERT_TRUE(student.ok(QStringLiteral("click DisucssOp")));
    EXPECT_TRUE(student.waitFor([&] { return unread().isEmpty(); })) << unread().toStdString();
}

TEST_F(ClassicRoomTest, ADroppedLinkRejoinsAndTheClassGoesOn)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The server closes the student's link: he goes offline, links again and joins once more.
    ASSERT_TRUE(serverDoes({{"action", "drop"}, {"user", 2002}}));
    EXPECT_TRUE(student.waitLogged(QStringLiteral("Error : offline from regserver. Reconnecting..."), kWait))
        << student.log().toStdString();
    EXPECT_TRUE(student.waitLogged(QStringLiteral("Infor : Reconnection reg_server successfully!"), kWait))
        << student.log().toStdString();
    // The offline line of the shipped language, then the reconnection's.
    EXPECT_TRUE(student.waitFor([&] {
        const QString chat = chatText(student);
        const int offline = chat.indexOf(QStringLiteral("您已掉线，正在重新连接..."));
        return offline >= 0 && chat.indexOf(languageText(12), offline) > offline;
    })) << chatText(student).toStdString();
    const QJsonObject s = student.state();
    EXPECT_FALSE(s.value("offline").toBool());
    EXPECT_TRUE(s.value("main").toBool());
    EXPECT_EQ(s.value("role").toInt(), 1);

    // The teacher saw him leave and come back; the class goes on over the new link.
    EXPECT_TRUE(teacher.waitFor([&] { return teacher.members() == QList<std::uint32_t>{2001, 2002}; }));
    EXPECT_TRUE(student.waitFor([&] { return student.members() == QList<std::uint32_t>{2001, 2002}; }));
    ASSERT_TRUE(student.ok(QStringLiteral("type InputEdit Back again")));
    ASSERT_TRUE(student.ok(QStringLiteral("click SendTextBtn")));
    EXPECT_TRUE(teacher.waitFor([&] { return chatText(teacher).contains(QStringLiteral("Back again")); }))
        << chatText(teacher).toStdString();
    EXPECT_TRUE(teacher.running());
    EXPECT_TRUE(student.running());
    keep(student, QStringLiteral("tessaly-classic-student-rejoined"));
}

TEST_F(ClassicRoomTest, ARefusedRejoinAKickOffAndASecondLoginCloseWithTheirBoxes)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    startClient(teacher, 2001, 2);
    waitInClass(teacher);

    // What the server does to the student once he is in the class; a kick-off by someone who is
    // no teacher is dropped and the student stays.
    const struct
    {
        const char *name;
        QJsonObject before; // a script change before the action
        QJsonObject action;
        QString boxLine; // the box's text in the shipped language; empty when the student stays
    } cases[] = {
        {"forged kick-off", {}, {{"action", "send"}, {"user", 2002}, {"type", 824}, {"sender", 2003}}, {}},
        {"refused rejoin", {{"action", "join"}, {"result", -5}}, {{"action", "drop"}, {"user", 2002}},
         languageText(163) + QStringLiteral(" -5")},
        {"kick-off", {}, {{"action", "send"}, {"user", 2002}, {"type", 824}, {"sender", 2001}}, languageText(126)},
        {"second login", {}, {{"action", "send"}, {"user", 2002}, {"type", 817}}, languageText(132)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(serverDoes({{"action", "join"}, {"result", 1}}));
        TessalyClient student(QStringLiteral("student"));
        startClient(student, 2002, 4);
        waitInClass(student);
        ASSERT_TRUE(student.waitFor([&] { return student.members() == QList<std::uint32_t>{2001, 2002}; }));
        if (!c.before.isEmpty())
            ASSERT_TRUE(serverDoes(c.before));
        ASSERT_TRUE(serverDoes(c.action));
        const bool stays = c.boxLine.isEmpty();
        if (stays) {
            EXPECT_TRUE(student.waitLogged(QStringLiteral("from sender 2003 dropped"), kWait)) << student.log().toStdString();
            EXPECT_FALSE(student.popupShown(kMessageBox));
            EXPECT_TRUE(student.running());
            continue;
        }
        EXPECT_TRUE(student.waitFor([&] {
            return student.popupShown(kMessageBox);
        })) << student.log().toStdString();
        EXPECT_TRUE(student.logged(QStringLiteral("Infor : message box "))) << student.log().toStdString();
        ASSERT_FALSE(c.boxLine.trimmed().isEmpty()) << "the shipped language has the box's text";
        EXPECT_TRUE(student.logged(c.boxLine)) << student.log().toStdString();
        EXPECT_TRUE(student.ok(QStringLiteral("popup ") + kMessageBox + QStringLiteral(" OkBtn")));
        EXPECT_TRUE(qortest::waitUntil([&] { return !student.running(); }, kWait)) << student.log().toStdString();
    }
    EXPECT_TRUE(teacher.running());
}

TEST_F(ClassicRoomTest, ExtensionsThatDoNotLengthenTheClassChangeNothingAndTheCountDownEndShowsTheCover)
{
    // 20 seconds are left when the two join.
    ASSERT_TRUE(serverDoes({{"action", "join"}, {"classTime", 20}}));
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The server's new class times (831's answer): none of these lengthens the class, and a
    // plain member's is dropped; only the last one, from the teacher, gives 22 seconds.
    const auto newTime = [](std::uint32_t seconds) {
        QByteArray value(4, '\0');
        for (int i = 0; i < 4; ++i)
            value[i] = char((seconds >> (8 * i)) & 0xFF);
        return QString::fromLatin1(value.toHex());
    };
    const struct
    {
        std::uint32_t seconds;
        int sender;
    } times[] = {{0, 2001}, {86401, 2001}, {5, 2001}, {3000, 2003}, {22, 2001}};
    for (const auto &t : times)
        ASSERT_TRUE(serverDoes({{"action", "send"}, {"user", 2002}, {"type", 831}, {"sender", t.sender}, {"payload", newTime(t.seconds)}}));
    EXPECT_TRUE(student.waitLogged(QStringLiteral("Infor : Extend Time--new left time =22 sec"), kWait))
        << student.log().toStdString();
    const QString log = student.log();
    EXPECT_EQ(log.count(QStringLiteral("Infor : Extend Time--")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Error : After extend class time, new left time is 5 sec"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("from sender 2003 dropped"))) << log.toStdString();
    EXPECT_LE(student.state().value("classTime").toInt(), 22);

    // At the end of the count-down the class is over for each: the cover is shown, the client stays.
    for (TessalyClient *client : {&student, &teacher}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitLogged(QStringLiteral("Infor : count end!"), kWait)) << client->log().toStdString();
        EXPECT_TRUE(client->waitFor([&] {
            return client->command(QStringLiteral("find CoverClassEnd")).value("result").toObject().value("shown").toBool();
        })) << QJsonDocument(client->command(QStringLiteral("find CoverClassEnd"))).toJson().toStdString();
        EXPECT_TRUE(client->running());
    }
    keep(student, QStringLiteral("tessaly-classic-student-class-over"));
}

TEST_F(ClassicRoomTest, BadFramesIntoBothClientsAreLoggedAndChangeNothing)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    const struct
    {
        TessalyClient *client;
        int user;
        int role;
    } clients[] = {{&teacher, 2001, 3}, {&student, 2002, 1}};
    for (const auto &c : clients)
        ASSERT_EQ(c.client->state().value("roomState").toInt(), 2);

    // A room record that would end the class.
    QByteArray room(39, '\0');
    room[0] = char(5001 & 0xFF);
    room[1] = char(5001 >> 8);
    room[22] = 4;
    const struct
    {
        const char *name;
        QJsonObject frame;
        const char *line;
    } frames[] = {
        {"short room state", {{"type", 811}, {"sender", 2001}, {"payload", "0102030405"}},
         "Error : protocol message too short, dropped, type=811, len=5"},
        {"short camera record", {{"type", 822}, {"sender", 2001}, {"payload", "01"}},
         "Error : protocol message too short, dropped, type=822, len=1"},
        {"20-byte join reply", {{"type", 803}, {"result", 1}, {"payload", QString(40, QLatin1Char('0'))}},
         "Error : protocol message too short, dropped, type=803, len=20"},
        {"unknown type", {{"type", 999}, {"sender", 2001}, {"payload", "00"}},
         "unknown message type(999)"},
        {"forged sender", {{"type", 811}, {"sender", 2003}, {"payload", QString::fromLatin1(room.toHex())}},
         "from sender 2003 dropped"},
    };
    // A frame longer than any fragment: the stream has lost its framing.
    QByteArray oversized(40, '\0');
    oversized[0] = char(811 & 0xFF);
    oversized[1] = char(811 >> 8);
    oversized[4] = char(1400 & 0xFF);
    oversized[5] = char(1400 >> 8);
    oversized[10] = 1;
    oversized[11] = 1;
    oversized.append(QByteArray(1400, '\x11'));
    for (const auto &c : clients) {
        SCOPED_TRACE(c.client->role().toStdString());
        for (const auto &f : frames) {
            SCOPED_TRACE(f.name);
            QJsonObject action = f.frame;
            action.insert("action", "send");
            action.insert("user", c.user);
            ASSERT_TRUE(serverDoes(action));
            EXPECT_TRUE(c.client->waitLogged(QLatin1String(f.line), kWait)) << c.client->log().toStdString();
        }
        // Logged, and the link is made again.
        ASSERT_TRUE(serverDoes({{"action", "inject"}, {"user", c.user}, {"hex", QString::fromLatin1(oversized.toHex())}}));
        EXPECT_TRUE(c.client->waitLogged(QStringLiteral("Error : frame length 1400 above 1360, type 811"), kWait))
            << c.client->log().toStdString();
        EXPECT_TRUE(c.client->waitLogged(QStringLiteral("Infor : Reconnection reg_server successfully!"), kWait))
            << c.client->log().toStdString();
        for (const auto &f : frames)
            EXPECT_EQ(c.client->log().count(QLatin1String(f.line)), 1) << f.line;
    }

    // Judged after a later arrival: both list him, and nothing else changed.
    TessalyClient late(QStringLiteral("late"));
    startClient(late, 2004, 4);
    for (const auto &c : clients) {
        SCOPED_TRACE(c.client->role().toStdString());
        EXPECT_TRUE(c.client->waitFor([&] { return c.client->members() == QList<std::uint32_t>{2001, 2002, 2004}; }))
            << QJsonDocument(c.client->command("members")).toJson().toStdString();
        const QJsonObject s = c.client->state();
        EXPECT_EQ(s.value("roomState").toInt(), 2);
        EXPECT_EQ(s.value("role").toInt(), c.role);
        EXPECT_TRUE(s.value("main").toBool());
        EXPECT_FALSE(s.value("offline").toBool());
        EXPECT_TRUE(c.client->running());
    }
}

TEST_F(ClassicRoomTest, TheTeachersScreenShareReachesTheStudentThroughTheRelay)
{
    startRelay();
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    // The drawing program over a shared screen: the stand-in idles until it is ended.
    teacher.addCompanion(QStringLiteral("tovrin_stub"), QStringLiteral("ZuruZodi"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    const auto calls = [](TessalyClient &client) {
        QStringList list;
        for (const QJsonValue &call : client.command(QStringLiteral("media")).value("result").toArray())
            list.append(call.toString());
        return list.join(QLatin1Char('\n'));
    };
    const int before = relay_->forwardedFrames();

    // The teacher shares the first source of the picker, the screen.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ScreenShareCheck 1")));
    ASSERT_TRUE(teacher.waitFor([&] { return teacher.popupShown(QStringLiteral("UiShareSelect")); }))
        << teacher.log().toStdString();
    ASSERT_TRUE(teacher.ok(QStringLiteral("popup UiShareSelect btnConfirm")));
    EXPECT_TRUE(teacher.waitFor([&] { return calls(teacher).contains(QStringLiteral("startScreenCapture")); }))
        << calls(teacher).toStdString();

    // The student plays the teacher's shared screen: its frames pass the relay.
    EXPECT_TRUE(student.waitLogged(QStringLiteral("Infor : On Live Screen Share, live=1"), kWait)) << student.log().toStdString();
    // His class state line says the screen is shared.
    const QString stateLine = QStringLiteral("LecstudentFunctionBar/ClassStateLb");
    ASSERT_FALSE(languageText(404).isEmpty());
    EXPECT_EQ(student.text(stateLine).value("text").toString(), languageText(404));
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("startRemoteSubStreamView 2001")); }))
        << calls(student).toStdString();
    // What the share view shows is the teacher's pattern: in the picture the engine rendered there
    // and on the student's screen, in the document area the view covers.
    const QString shareView = student.viewOf(QStringLiteral("startRemoteSubStreamView 2001"));
    ASSERT_FALSE(shareView.isEmpty());
    EXPECT_NE(shareView, QLatin1String("0")) << "the share view's own window";
    QJsonObject seen;
    EXPECT_TRUE(student.waitFor([&] { return (seen = student.video(shareView)).value("valid").toBool(); }))
        << QJsonDocument(seen).toJson().toStdString();
    EXPECT_EQ(seen.value("user").toString(), QLatin1String("2001"));
    const QJsonObject area = student.command(QStringLiteral("find DocTabWndContainer")).value("result").toObject();
    const QRect areaRect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt());
    const QSize picture(seen.value("width").toInt(), seen.value("height").toInt());
    QString onScreen;
    EXPECT_TRUE(student.waitFor([&] { return !(onScreen = userShownAt(student.grab(), areaRect, picture)).isEmpty(); }, 15000))
        << QJsonDocument(area).toJson().toStdString() << picture.width() << "x" << picture.height();
    EXPECT_EQ(onScreen, QLatin1String("2001"));
    EXPECT_TRUE(qortest::waitUntil([&] { return relay_->forwardedFrames() > before + 5; }, kWait))
        << relay_->forwardedFrames();
    // The drawing program runs over his screen (a copy already running, say another test's, is used).
    qint64 drawing = 0;
    EXPECT_TRUE(teacher.waitFor([&] { return (drawing = qint64(teacher.state().value("drawingPid").toDouble())) > 0; }));
    const bool startedHere = teacher.state().value("drawingStartedHere").toBool();
    EXPECT_EQ(qortest::readFile(QStringLiteral("/proc/%1/comm").arg(drawing)).trimmed(), QByteArray("ZuruZodi"));
    // His window is the strip at the screen's right edge meanwhile.
    EXPECT_TRUE(teacher.waitFor([&] { return teacher.state().value("compact").toBool(); }));
    EXPECT_EQ(keep(teacher, QStringLiteral("tessaly-classic-teacher-share")).size(), QSize(260, 720));
    keep(student, QStringLiteral("tessaly-classic-student-share"));

    // The share ends on both sides.
    // (The room's live state may have said "not shared" before the share began.)
    const QString ended = QStringLiteral("Infor : On Live Screen Share, live=0");
    const int endedBefore = student.log().count(ended);
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ScreenShareCheck 0")));
    EXPECT_TRUE(student.waitFor([&] { return student.log().count(ended) > endedBefore; })) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.text(stateLine).value("text").toString().isEmpty(); }, 5000))
        << student.text(stateLine).value("text").toString().toStdString() << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("stopRemoteSubStreamView 2001")); }))
        << calls(student).toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return !teacher.state().value("compact").toBool(); }));
    // Only a drawing program this client started is ended with the share.
    if (startedHere)
        EXPECT_TRUE(qortest::waitUntil([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(drawing)); }, kWait));
    EXPECT_EQ(teacher.grab().size(), QSize(1280, 720));
    EXPECT_TRUE(teacher.running());
    EXPECT_TRUE(student.running());
}

TEST_F(ClassicRoomTest, AVersionOfferHandsOverToTheUpdaterAndABadAddressDoesNot)
{
    const struct
    {
        const char *name;
        const char *url;
        bool handsOver;
    } offers[] = {
        {"an installer address", "http://127.0.0.1/setup.exe", true},
        {"an address that would add fields", "http://127.0.0.1/setup.exe;evil", false},
        {"no web address", "file:///tmp/setup.exe", false},
    };
    for (const auto &offer : offers) {
        SCOPED_TRACE(offer.name);
        ASSERT_TRUE(serverDoes({{"action", "version"}, {"udp", "update"}, {"tcp", "update"}, {"url", offer.url}}));
        TessalyClient client(QStringLiteral("updating"));
        // The stand-in updater beside the client records how it was started.
        client.addCompanion(QStringLiteral("tovrin_stub"), QStringLiteral("update"));
        const QString records = client.path(QStringLiteral("update-args"));
        QProcessEnvironment environment = webEnvironment_;
        environment.insert(QStringLiteral("QOR_TOVRIN_STUB_ARGS"), records);
        client.configure(server_.gatePort());
        const QString argument = TessalyClient::launchArgument(2005, 4);
        client.start(argument, QString(), environment);
        if (offer.handsOver) {
            EXPECT_TRUE(qortest::waitUntil([&] { return !client.running(); }, kWait)) << "the client closes";
            ASSERT_TRUE(qortest::waitUntil([&] { return !qortest::readFile(records).isEmpty(); }, kWait))
                << client.log().toStdString();
            const QJsonArray line = QJsonDocument::fromJson(qortest::readFile(records).split('\n').first()).array();
            ASSERT_EQ(line.size(), 2) << "one argument";
            const QString fields = line[1].toString();
            EXPECT_TRUE(fields.startsWith(QStringLiteral(" http://127.0.0.1/setup.exe;Tessaly直播;") + client.appDir() + '/'))
                << fields.toStdString();
            EXPECT_TRUE(fields.endsWith(';' + argument)) << "the start-up line unchanged: " << fields.toStdString();
            continue;
        }
        // The gateway's reply is refused where it is read; the link fails at the login window.
        EXPECT_TRUE(client.waitLogged(QStringLiteral("Error : what?? get version, but the update url is no plain web address"), kWait))
            << client.log().toStdString();
        EXPECT_TRUE(client.waitFor([&] { return client.state().value("login").toBool(); }));
        EXPECT_FALSE(client.state().value("main").toBool());
        EXPECT_TRUE(client.running()) << "the client stays";
        EXPECT_TRUE(qortest::readFile(records).isEmpty()) << "no updater started";
    }
}

TEST_F(ClassicRoomTest, TheTeacherGrantsTheFloorOnRequestAndTheStudentIsAskedHow)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    const auto roleOf = [](TessalyClient &client, std::uint32_t user) {
        for (const QJsonValue &row : client.command(QStringLiteral("members")).value("result").toArray())
            if (std::uint32_t(row.toObject().value("user").toDouble()) == user)
                return row.toObject().value("role").toInt();
        return -1;
    };
    // The student's role change as his window sends it: 130 asks to speak, 1 is a plain student.
    const auto studentAsks = [](int role) { return roleChange(2001, 2002, role, 2002); };

    // Without automatic permission the teacher is told who asks.
    ASSERT_TRUE(serverDoes(studentAsks(130)));
    QString asked = languageText(358);
    ASSERT_FALSE(asked.isEmpty());
    asked.replace(QStringLiteral("XXX"), QStringLiteral("S2002"));
    EXPECT_TRUE(teacher.waitFor([&] { return chatText(teacher).contains(asked); })) << chatText(teacher).toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return roleOf(teacher, 2002) == 130; }));
    EXPECT_FALSE(teacher.logged(QStringLiteral("Role(131)")));

    // With it the floor is granted at once: the grant reaches the student, who is asked how to speak.
    ASSERT_TRUE(serverDoes(studentAsks(1)));
    EXPECT_TRUE(teacher.waitFor([&] { return roleOf(teacher, 2002) == 1; }));
    ASSERT_TRUE(teacher.ok(QStringLiteral("select AutoAiiowSpeakCheck 1")));
    ASSERT_TRUE(serverDoes(studentAsks(130)));
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("ChangeRole, UserID(2002),UserName(S2002),Role(131)"), kWait))
        << teacher.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 131; })) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.popupShown(QStringLiteral("__tqv3ChooseSpeak__")); }))
        << student.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return roleOf(teacher, 2002) == 131; }));
    keep(student, QStringLiteral("tessaly-classic-student-floor"));
}

TEST_F(ClassicRoomTest, TheTeachersCameraPlaysInTheStudentsPresenterWindow)
{
    startRelay();
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    ASSERT_TRUE(teacher.ok(QStringLiteral("select VideoCheck 1")));
    // The student plays the teacher's camera into a window of his: the view the journal names.
    QString view;
    EXPECT_TRUE(student.waitFor([&] {
        for (const QJsonValue &call : student.command(QStringLiteral("media")).value("result").toArray()) {
            const QStringList words = call.toString().split(QLatin1Char(' '));
            if (words.size() == 3 && words[0] == QLatin1String("startRemoteView") && words[1] == QLatin1String("2001")
                && words[2] != QLatin1String("0"))
                view = words[2];
        }
        return !view.isEmpty();
    })) << student.log().toStdString();
    ASSERT_FALSE(view.isEmpty());
    // The picture rendered there is the teacher's camera: his user id read from its pattern.
    QJsonObject seen;
    EXPECT_TRUE(student.waitFor([&] {
        seen = student.command(QStringLiteral("video ") + view).value("result").toObject();
        return seen.value("valid").toBool();
    })) << QJsonDocument(seen).toJson().toStdString();
    EXPECT_EQ(seen.value("user").toString(), QLatin1String("2001"));
    // And it is on his screen, in the presenter window beside the documents.
    const QJsonObject area = student.command(QStringLiteral("find PresenterVideoWndContainer")).value("result").toObject();
    const QRect areaRect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt());
    const QSize picture(seen.value("width").toInt(), seen.value("height").toInt());
    QString onScreen;
    EXPECT_TRUE(student.waitFor([&] { return !(onScreen = userShownAt(student.grab(), areaRect, picture)).isEmpty(); }, 15000))
        << QJsonDocument(area).toJson().toStdString() << picture.width() << "x" << picture.height();
    EXPECT_EQ(onScreen, QLatin1String("2001"));
    // His class state line says the camera is live.
    ASSERT_FALSE(languageText(408).isEmpty());
    EXPECT_TRUE(student.waitFor([&] {
        return student.text(QStringLiteral("LecstudentFunctionBar/ClassStateLb")).value("text").toString() == languageText(408);
    })) << student.text(QStringLiteral("LecstudentFunctionBar/ClassStateLb")).value("text").toString().toStdString();
    keep(student, QStringLiteral("tessaly-classic-student-camera"));
}

TEST_F(ClassicRoomTest, TheTeacherRecordsTheClassIntoAFile)
{
    // The recorder takes the microphone and the speakers' loopback of a sound server of the test's own.
    QTemporaryDir sound;
    ASSERT_TRUE(sound.isValid());
    qortest::PulseAudioDaemon pulse(sound.filePath(QStringLiteral("pulse")), qortest::PulseAudioDaemon::recorder());
    ASSERT_TRUE(pulse.isRunning()) << pulse.error().toStdString();
    webEnvironment_.insert(QStringLiteral("PULSE_SERVER"), pulse.server());
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    ASSERT_EQ(teacher.state().value("roomState").toInt(), 2);

    // Recording needs the whole screen: the teacher agrees to maximise the window.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select RecordCheck 1")));
    ASSERT_TRUE(teacher.waitFor([&] { return teacher.popupShown(kMessageBox); })) << teacher.log().toStdString();
    ASSERT_TRUE(teacher.ok(QStringLiteral("popup ") + kMessageBox + QStringLiteral(" OkBtn")));
    ASSERT_TRUE(teacher.waitLogged(QStringLiteral("Infor : recording to "), kWait)) << teacher.log().toStdString();
    const QRegularExpression recording(QStringLiteral("Infor : recording to (.*)\\r?\\n"));
    const QString file = recording.match(teacher.log()).captured(1).trimmed();
    ASSERT_FALSE(file.isEmpty()) << teacher.log().toStdString();
    // The box counts the recording's time.
    QString clock;
    EXPECT_TRUE(teacher.waitFor([&] {
        clock = teacher.text(QStringLiteral("RecordCheck")).value("text").toString();
        return clock.contains(QRegularExpression(QStringLiteral("^00:00:0[2-9]$")));
    })) << clock.toStdString();
    EXPECT_TRUE(teacher.state().value("zoomed").toBool());
    keep(teacher, QStringLiteral("tessaly-classic-teacher-recording"));

    // Stopped, the file is there and the box is empty again.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select RecordCheck 0")));
    EXPECT_TRUE(teacher.waitFor([&] { return teacher.text(QStringLiteral("RecordCheck")).value("text").toString().isEmpty(); }));
    EXPECT_TRUE(qortest::waitUntil([&] { return QFileInfo(file).size() > 0; }, kWait)) << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".wmv"))) << file.toStdString();
    // An ASF file: its header object first.
    EXPECT_TRUE(qortest::readFile(file).startsWith(QByteArray::fromHex("3026b2758e66cf11"))) << file.toStdString();
    EXPECT_TRUE(teacher.running());
}

TEST_F(ClassicRoomTest, AStudentsGiftIsChargedAndShownToTheTeacher)
{
    // The web service: the gift catalogue, the teacher may be rewarded, the student's session
    // cookie from the ticket login and his balance.
    qortest::LegacyRewardService reward(web_);
    reward.setRewardable(2001, true);
    reward.setAccount("session-2002", 100);
    qortest::TestHttpServer::Response login = qortest::LegacyWebServer::json("{\"success\":true}");
    login.headers.append(qortest::TestHttpServer::Header("Set-Cookie", "LRTQUSS=session-2002; Path=/"));
    web_.route(QStringLiteral("/ticketLogin.do"), login);
    web_.route(QStringLiteral("/ajax/account/detail/balance"),
               qortest::LegacyWebServer::json("{\"result\":{\"list\":[{\"currency\":\"RMB\",\"balance\":100}]}}"));
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The student opens his gifts, picks the flowers and sends one.
    const QString giftWindow = QStringLiteral("__TessalyCGiftWnd__");
    ASSERT_TRUE(student.waitFor([&] { return student.text(QStringLiteral("GiftCheck")).value("enabled").toBool(); }))
        << student.log().toStdString();
    ASSERT_TRUE(student.ok(QStringLiteral("select GiftCheck 1")));
    ASSERT_TRUE(student.waitFor([&] { return student.popupShown(giftWindow); })) << student.log().toStdString();
    ASSERT_TRUE(student.ok(QStringLiteral("popup ") + giftWindow + QStringLiteral(" gift1")));
    ASSERT_TRUE(student.ok(QStringLiteral("popup ") + giftWindow + QStringLiteral(" SendBtn")));

    // The service charged him, with his session's cookie, for the teacher.
    ASSERT_TRUE(qortest::waitUntil([&] { return reward.presents().size() == 1; }, kWait)) << student.log().toStdString();
    const QUrlQuery present = reward.presents().first();
    EXPECT_EQ(present.queryItemValue("id"), QLatin1String("1"));
    EXPECT_EQ(present.queryItemValue("count"), QLatin1String("1"));
    EXPECT_EQ(present.queryItemValue("receiverId"), QLatin1String("2001"));
    EXPECT_EQ(reward.balance(), 99);
    EXPECT_EQ(reward.refusedPresents(), 0);
    EXPECT_FALSE(student.log().contains(QStringLiteral("session-2002"))) << "the cookie is never logged";

    // Both see the line in the chat and the notice on a lane over it.
    const QString line = QStringLiteral("S2002 送出 1个鲜花");
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return chatText(*client).contains(line); })) << chatText(*client).toStdString();
        EXPECT_TRUE(client->waitFor([&] { return client->popupShown(QStringLiteral("__TessalyCShowGiftWnd__")); }))
            << client->log().toStdString();
    }
    keep(teacher, QStringLiteral("tessaly-classic-teacher-gift"));
}

TEST_F(ClassicRoomTest, AStudentGivenTheScreenSharesItAndTheTeacherSeesIt)
{
    startRelay();
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The teacher gives the student the floor (role 131); the room tells both. The student is
    // asked how to speak and chooses his screen: his client sends role 133 once, and the room
    // relays it to both.
    for (int to : {2002, 2001})
        ASSERT_TRUE(serverDoes(roleChange(to, 2002, 131, 2001)));
    ASSERT_TRUE(student.waitFor([&] { return student.popupShown(QStringLiteral("__tqv3ChooseSpeak__")); }))
        << student.log().toStdString();
    ASSERT_TRUE(student.ok(QStringLiteral("popup __tqv3ChooseSpeak__ ScreenShareBtn")));
    ASSERT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 133; })) << student.log().toStdString();
    EXPECT_EQ(rolesSent(2002, 2002), QList<int>{133});
    // He picks the screen.
    ASSERT_TRUE(student.waitFor([&] { return student.popupShown(QStringLiteral("UiShareSelect")); })) << student.log().toStdString();
    ASSERT_TRUE(student.ok(QStringLiteral("popup UiShareSelect btnConfirm")));

    // The teacher plays the student's screen in his share view: the picture there is 2002's.
    QString view;
    EXPECT_TRUE(teacher.waitFor([&] { return !(view = teacher.viewOf(QStringLiteral("startRemoteSubStreamView 2002"))).isEmpty(); }))
        << teacher.log().toStdString();
    EXPECT_NE(view, QLatin1String("0"));
    QJsonObject seen;
    EXPECT_TRUE(teacher.waitFor([&] { return (seen = teacher.video(view)).value("valid").toBool(); }))
        << QJsonDocument(seen).toJson().toStdString();
    EXPECT_EQ(seen.value("user").toString(), QLatin1String("2002"));
    // On his screen, in the document area.
    const QJsonObject area = teacher.command(QStringLiteral("find DocTabWndContainer")).value("result").toObject();
    const QRect areaRect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt());
    const QSize picture(seen.value("width").toInt(), seen.value("height").toInt());
    QString onScreen;
    EXPECT_TRUE(teacher.waitFor([&] { return !(onScreen = userShownAt(teacher.grab(), areaRect, picture)).isEmpty(); }, 15000))
        << QJsonDocument(area).toJson().toStdString();
    EXPECT_EQ(onScreen, QLatin1String("2002"));
    keep(teacher, QStringLiteral("tessaly-classic-teacher-student-share"));
    keep(student, QStringLiteral("tessaly-classic-student-own-share"));
    // His share is his role's, not the room's: he announces no screen share of the class.
    for (const QJsonValue &e : server_.state().value("events").toArray())
        EXPECT_FALSE(e.toObject().value("type").toInt() == 823 && e.toObject().value("user").toInt() == 2002)
            << QJsonDocument(e.toObject()).toJson().toStdString();
}

TEST_F(ClassicRoomTest, TheTeachersCameraMovesBetweenTheDocumentAreaAndItsPlaceBesideOnBothSides)
{
    startRelay();
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    // The user whose camera the client's screen shows in that area, empty when none: the picture
    // the engine plays the teacher's camera into, looked for there.
    const auto shownIn = [this](TessalyClient &client, const QString &container) {
        const QJsonObject seen = client.video(client.viewOf(QStringLiteral("startRemoteView 2001")));
        const QJsonObject area = client.command(QStringLiteral("find ") + container).value("result").toObject();
        const QRect rect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt());
        return seen.value("valid").toBool()
                   ? userShownAt(client.grab(), rect, QSize(seen.value("width").toInt(), seen.value("height").toInt()))
                   : QString();
    };

    ASSERT_TRUE(teacher.ok(QStringLiteral("select VideoCheck 1")));
    EXPECT_TRUE(student.waitFor([&] { return shownIn(student, QStringLiteral("PresenterVideoWndContainer")) == "2001"; }))
        << student.log().toStdString();
    const struct
    {
        const char *name;
        int place; // the presenter window's menu: 4 embeds, 3 docks
        int camera;
        const char *container;
    } moves[] = {{"embedded", 4, 0x41, "DocTabWndContainer"}, {"docked", 3, 0x42, "PresenterVideoWndContainer"}};
    for (const auto &m : moves) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(teacher.ok(QStringLiteral("post 2028 0 %1").arg(m.place)));
        EXPECT_TRUE(teacher.waitFor([&] { return teacher.state().value("camera").toInt() == m.camera; }))
            << teacher.state().value("camera").toInt();
        EXPECT_TRUE(student.waitFor([&] { return student.state().value("camera").toInt() == m.camera; }))
            << student.state().value("camera").toInt();
        EXPECT_TRUE(student.waitFor([&] { return shownIn(student, QLatin1String(m.container)) == "2001"; }))
            << QJsonDocument(student.command(QStringLiteral("find ") + m.container)).toJson().toStdString();
        keep(student, QStringLiteral("tessaly-classic-student-camera-") + m.name);
    }
}

TEST_F(ClassicRoomTest, TheWhiteboardTheTeacherOpensIsShownOnTheStudentsScreen)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    // The room had shown nothing yet: both enter on the first whiteboard, in the document area.
    QString why;
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return (why = whiteboardShown(*client, 1)).isEmpty(); }, 15000)) << why.toStdString();
    }

    // The teacher's new whiteboard goes live; the student's window follows to it.
    ASSERT_TRUE(teacher.ok(QStringLiteral("click NewWbBtn")));
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("Infor : Inform Live Changed---WB(live=1,page=2,pos=1)"), kWait))
        << teacher.log().toStdString();
    EXPECT_TRUE(student.waitLogged(QStringLiteral("Infor : On Live WB---live=1,page=2,pos=1"), kWait)) << student.log().toStdString();
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return (why = whiteboardShown(*client, 2)).isEmpty(); }, 15000)) << why.toStdString();
    }
    keep(teacher, QStringLiteral("tessaly-classic-teacher-whiteboard"));
    keep(student, QStringLiteral("tessaly-classic-student-whiteboard"));
}

TEST_F(ClassicRoomTest, WhenTheClassBeginsTheStudentsScreenShowsTheRoomsWhiteboard)
{
    ASSERT_TRUE(serverDoes({{"action", "join"}, {"roomState", 4}}));
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    // Before the class the student's document area holds nothing.
    EXPECT_FALSE(student.command(QStringLiteral("docs")).value("result").toObject().value("shown").toObject().value("visible").toBool());

    // The class begins: the room's state, sent whole, puts the teacher's whiteboard on his screen.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ClassStateCheck 1")));
    EXPECT_TRUE(student.waitLogged(QStringLiteral("On Living State Changed--- wb(live--1,page--1,pos--1)"), kWait))
        << student.log().toStdString();
    QString why;
    EXPECT_TRUE(student.waitFor([&] { return (why = whiteboardShown(student, 1)).isEmpty(); }, 15000)) << why.toStdString();
    keep(student, QStringLiteral("tessaly-classic-student-class-whiteboard"));
}
