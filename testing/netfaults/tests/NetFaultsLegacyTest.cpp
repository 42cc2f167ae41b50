// The legacy generation through a bad network: the legacy stack (LegacyStack.h: the legacy web API
// with the demo users, the classroom gate and registration server, the file server, the push
// server) in the stack's network namespace (this program runs there, started by `netfault exec
// RUN stack`), and a classic-window teacher and student, each the legacy client's test build
// (TessalyRoom.h) in a namespace of its own. The student's link is
// cut for 30 s while the teacher sends chat lines and draws on the room's whiteboard, then it is
// back. What arrived is read from both clients' control channels and logs and from what the
// classroom server took from the teacher: every stroke on the student's board once, in order,
// with its points whole; every chat line once and in order; both clients still in the class.
// Figures ("[ figures ]" lines): seconds from the link's return to the first new stroke and chat
// line on the student's side, the rejoin, and what was sent again.
// Run through ctest only: `netfault run` makes the network, bounds the run and removes it.
#include "LegacyStack.h"
#include "TessalyRoom.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>
#include <iostream>
#include <optional>

using namespace tessalytest;

namespace {

const QString kStackAddress = QStringLiteral("10.77.0.1");
// The legacy stack's demo teacher and student.
constexpr std::uint32_t kTeacher = 1001;
constexpr std::uint32_t kStudent = 2001;

// One stroke: its owner, id and packed points (x in the low, y in the high 16 bits).
struct Stroke
{
    qint64 owner = 0;
    qint64 id = 0;
    QList<qint64> points;
    bool operator==(const Stroke &o) const { return owner == o.owner && id == o.id && points == o.points; }
};

QList<Stroke> strokesOf(const QJsonArray &list)
{
    QList<Stroke> strokes;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        Stroke s{o.value("owner").toVariant().toLongLong(), o.value("id").toVariant().toLongLong(), {}};
        for (const QJsonValue &p : o.value("points").toArray())
            s.points.append(p.toVariant().toLongLong());
        strokes.append(s);
    }
    return strokes;
}

QString describe(const QList<Stroke> &strokes)
{
    QStringList ids;
    for (const Stroke &s : strokes)
        ids.append(QStringLiteral("%1:%2(%3)").arg(s.owner).arg(s.id).arg(s.points.size()));
    return ids.join(' ');
}

quint32 u32At(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(b[at + i])) << (8 * i);
    return v;
}

class NetFaultsLegacy : public ::testing::Test
{
protected:
    NetFaultsLegacy() : teacher(QStringLiteral("teacher")), student(QStringLiteral("student"))
    {
        run_ = qEnvironmentVariable("QOR_NETFAULT_RUN");
        helper_ = qEnvironmentVariable("QOR_NETFAULT_HELPER");
        if (run_.isEmpty())
            return;
        teacher.setLauncher(namespaceOf("teacher"));
        student.setLauncher(namespaceOf("student"));
    }

    void SetUp() override
    {
        if (run_.isEmpty() || helper_.isEmpty())
            GTEST_SKIP() << "runs only through testing/netfaults/netfault run (see its README)";
        QString why;
        if (!qortest::LegacyClassroomServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        // The servers start in this program, which runs in the stack's namespace.
        ASSERT_TRUE(stack_.start()) << stack_.error().toStdString();
        // What the servers hand out with 127.0.0.1 in it (the registration server of the gate's
        // list, the web API's hosts) reaches the stack through the clients' own forwarding.
        why = net({"forward", run_});
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    void TearDown() override
    {
        if (run_.isEmpty())
            return;
        const QDir artefacts(qortest::binDir() + QStringLiteral("/../artefacts"));
        QDir().mkpath(artefacts.path());
        for (TessalyClient *client : {&teacher, &student})
            qortest::writeFile(artefacts.filePath("netfaults-legacy-" + client->role() + ".log"), client->log().toUtf8());
    }

    QStringList namespaceOf(const QString &member) const
    {
        return {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), "qnf-" + run_ + "-" + member};
    }

    // One verb of the helper for this run; empty when it did it, else what it said.
    QString net(const QStringList &args)
    {
        if (args.value(0) != QLatin1String("forward"))
            std::cout << "[ fault    ] " << QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() << " "
                      << args.join(' ').toStdString() << std::endl;
        QProcess helper;
        helper.setProcessChannelMode(QProcess::MergedChannels);
        helper.start(helper_, args);
        if (!helper.waitForFinished(30000) || helper.exitCode() != 0)
            return "netfault " + args.join(' ') + ": " + QString::fromUtf8(helper.readAll());
        return {};
    }

    // One step: its check; a failure with the end of both clients' logs.
    bool step(const QString &name, const std::function<QString()> &check)
    {
        std::cout << "[ step     ] " << QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() << " "
                  << name.toStdString() << std::endl;
        const QString why = check();
        if (why.isEmpty())
            return true;
        ADD_FAILURE() << name.toStdString() << ": " << why.toStdString() << "\n--- teacher\n"
                      << teacher.log().right(4000).toStdString() << "\n--- student\n" << student.log().right(4000).toStdString();
        return false;
    }

    // The client with the stack's settings, but its gate at the stack's address (the gate's
    // datagrams are not forwarded; its list names the registration server at 127.0.0.1, which is),
    // started as the launcher starts it for the classic room.
    QString startInNamespace(TessalyClient &client, std::uint32_t user, int roleType)
    {
        if (!stack_.writeSettings(client.appDir()))
            return "no settings for " + client.role();
        qortest::writeFile(QDir(client.appDir()).filePath(QStringLiteral("Tessaly.ini")),
                           QStringLiteral("[GateServer]\r\nid=1\r\nip=%1\r\nport=%2\r\n").arg(kStackAddress).arg(stack_.gatePort()).toLatin1());
        client.start(TessalyClient::launchArgument(user, roleType), QString(), stack_.environment());
        return {};
    }

    // Both in the class, begun by the teacher, each listing the two, both showing the room's whiteboard.
    QString openClass()
    {
        for (const QString &why : {startInNamespace(teacher, kTeacher, 2), startInNamespace(student, kStudent, 4)})
            if (!why.isEmpty())
                return why;
        for (TessalyClient *client : {&teacher, &student}) {
            if (!client->waitFor([&] { return client->state().value("joined").toBool(); }))
                return client->role() + " did not join";
            if (!client->waitFor([&] {
                    const QJsonObject s = client->state();
                    return s.value("main").toBool() && !s.value("login").toBool();
                }))
                return client->role() + " shows no class window";
        }
        // The class has not begun on the stack: the teacher begins it with his class box.
        if (!teacher.ok(QStringLiteral("select ClassStateCheck 1")))
            return "the teacher has no class box";
        for (TessalyClient *client : {&teacher, &student}) {
            if (!client->waitFor([&] { return client->state().value("roomState").toInt() == 2; }))
                return client->role() + "'s class did not begin";
            if (!client->waitFor([&] { return client->members() == QList<std::uint32_t>{kTeacher, kStudent}; }))
                return client->role() + " does not list the teacher and the student";
            if (!client->waitFor([&] {
                    const QJsonObject shown = client->command("docs").value("result").toObject().value("shown").toObject();
                    return shown.value("type").toInt() == 2 && shown.value("visible").toBool();
                }))
                return client->role() + " shows no whiteboard";
        }
        const QJsonObject c = teacher.command(QStringLiteral("find DocTabWndContainer")).value("result").toObject();
        board_ = QRect(c.value("screenX").toInt(), c.value("screenY").toInt(), c.value("w").toInt(), c.value("h").toInt());
        if (board_.isEmpty())
            return "the teacher's document area is not shown";
        return {};
    }

    // The strokes the classroom server took from the teacher (818 whiteboard strokes), in order.
    QList<Stroke> sentStrokes()
    {
        QList<Stroke> strokes;
        for (const QJsonValue &e : stack_.classroom().state().value("events").toArray()) {
            const QJsonObject o = e.toObject();
            if (o.value("type").toInt() != 818 || std::uint32_t(o.value("user").toInt()) != kTeacher)
                continue;
            const QByteArray p = QByteArray::fromHex(o.value("payload").toString().toLatin1());
            // Kind 0x12: a new stroke on the whiteboard; head 5, place 14, style 5, then points.
            if (p.size() < 24 || quint8(p[0]) != 0x12)
                continue;
            Stroke s{qint64(u32At(p, 1)), qint64(u32At(p, 7)), {}};
            for (int at = 24; at + 4 <= p.size(); at += 4)
                s.points.append(qint64(u32At(p, at)));
            strokes.append(s);
        }
        return strokes;
    }

    // A client's board: what its surface draws and what its notation store holds for the page.
    std::optional<QList<Stroke>> boardOf(TessalyClient &client, QList<Stroke> *stored = nullptr)
    {
        const QJsonObject answer = client.command(QStringLiteral("strokes"));
        if (!answer.value("ok").toBool())
            return std::nullopt;
        const QJsonObject r = answer.value("result").toObject();
        if (stored)
            *stored = strokesOf(r.value("store").toArray());
        return strokesOf(r.value("board").toArray());
    }

    // The teacher's next stroke, a zig-zag of its own place on a grid of his board; the server
    // took it.
    QString drawStroke()
    {
        const int n = strokes_++;
        const QRect inner = board_.adjusted(board_.width() / 6, board_.height() / 6, -board_.width() / 6, -board_.height() / 6);
        const int columns = 5;
        const QPoint cell(inner.width() / columns, inner.height() / 5);
        const QPoint at = inner.topLeft() + QPoint(cell.x() * (n % columns), cell.y() * (n / columns % 5));
        const int had = int(sentStrokes().size());
        QStringList drag{"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"};
        for (int i = 1; i <= 6; ++i) {
            const QPoint p = at + QPoint(cell.x() * i * 3 / 24, (i % 2) ? cell.y() / 2 : 0);
            drag << "sleep" << "0.02" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
        }
        drag << "sleep" << "0.02" << "mouseup" << "1";
        if (!teacher.xdotool(drag))
            return QStringLiteral("no stroke %1").arg(n);
        if (!qortest::waitUntil([&] { return sentStrokes().size() > had || !teacher.running(); }, 10000) || !teacher.running()) {
            // Which side lost it: the surface (the pointer's drag not taken) or the way to the server.
            // Each earlier stroke was taken by the server, so his board held as many before the drag.
            const QJsonObject after = teacher.command(QStringLiteral("strokes")).value("result").toObject();
            return QStringLiteral("the server took no stroke %1 from the teacher (%2 of his before the drag); his board "
                                  "draws %3 strokes; its tool %4, drawing %5; the page %6 of type %7")
                .arg(n)
                .arg(had)
                .arg(after.value("board").toArray().size())
                .arg(after.value("tool").toInt())
                .arg(after.value("drawing").toBool())
                .arg(after.value("page").toInt())
                .arg(after.value("type").toInt());
        }
        return {};
    }

    // The teacher's next chat line, typed into his input and sent with his button.
    QString sendChat()
    {
        const QString text = QStringLiteral("line %1 from the teacher").arg(chatSent_.size() + 1, 2, 10, QLatin1Char('0'));
        if (!teacher.ok("type InputEdit " + text) || !teacher.ok(QStringLiteral("click SendTextBtn")))
            return "the teacher's chat did not send " + text;
        if (!qortest::waitUntil([&] { return chatEvent(text) >= 0 || !teacher.running(); }, 10000) || !teacher.running())
            return "the server did not take " + text;
        chatSent_.append(text);
        return {};
    }

    // Where the server's record holds the teacher's chat line (808) with that text; -1 without.
    int chatEvent(const QString &text)
    {
        const QByteArray bytes = text.toUtf8().toHex();
        const QJsonArray events = stack_.classroom().state().value("events").toArray();
        for (int i = 0; i < events.size(); ++i) {
            const QJsonObject o = events.at(i).toObject();
            if (o.value("type").toInt() == 808 && std::uint32_t(o.value("user").toInt()) == kTeacher
                && o.value("payload").toString().toLatin1().contains(bytes))
                return i;
        }
        return -1;
    }

    // The student's rejoins: the places of his joins (803) in the server's record after the first.
    QList<int> rejoins()
    {
        QList<int> at;
        const QJsonArray events = stack_.classroom().state().value("events").toArray();
        bool first = true;
        for (int i = 0; i < events.size(); ++i) {
            const QJsonObject o = events.at(i).toObject();
            if (o.value("type").toInt() == 803 && std::uint32_t(o.value("user").toInt()) == kStudent) {
                if (!first)
                    at.append(i);
                first = false;
            }
        }
        return at;
    }

    QString studentChat() { return student.text(QStringLiteral("OutputEdit")).value("text").toString(); }

    // `strokes` strokes and `lines` chat lines, spread over at least `spanMs`.
    QString load(int strokes, int lines, int spanMs = 0)
    {
        QElapsedTimer clock;
        clock.start();
        const int steps = std::max(strokes, lines);
        for (int i = 0; i < steps; ++i) {
            if (i < strokes) {
                if (const QString why = drawStroke(); !why.isEmpty())
                    return why;
            }
            if (i * lines / steps != (i + 1) * lines / steps) {
                if (const QString why = sendChat(); !why.isEmpty())
                    return why;
            }
            const qint64 due = qint64(spanMs) * (i + 1) / steps;
            qortest::waitUntil([&] { return clock.elapsed() >= due || !teacher.running(); }, spanMs + 1000);
        }
        return {};
    }

    // Every stroke the teacher drew on the student's board once, in the order drawn, points whole;
    // every chat line once and in order, but those the server passed to the student's link while
    // it was dead (lost with it by the protocol: below); both still in the class.
    QString classAgrees()
    {
        if (!teacher.running() || !student.running())
            return QStringLiteral("a client ended: teacher %1, student %2").arg(teacher.running()).arg(student.running());
        QList<Stroke> sent, board, stored, own;
        qortest::waitUntil([&] {
            sent = sentStrokes();
            board = boardOf(student, &stored).value_or(QList<Stroke>());
            own = boardOf(teacher).value_or(QList<Stroke>());
            return sent == stored && sent == board && sent == own;
        }, 20000);
        if (sent.size() != strokes_)
            return QStringLiteral("the teacher drew %1 strokes, the server took %2").arg(strokes_).arg(sent.size());
        if (sent != stored)
            return "the student's notations: " + describe(stored) + "; the teacher's: " + describe(sent);
        if (sent != board)
            return "the student's board draws " + describe(board) + "; the teacher's: " + describe(sent);
        if (sent != own)
            return "the teacher's own board draws " + describe(own) + "; he sent " + describe(sent);
        // Chat.
        const QList<int> rejoinedAt = rejoins();
        QString why;
        qortest::waitUntil([&] {
            why.clear();
            const QString shown = studentChat();
            int last = -1;
            lostLines_ = 0;
            for (int i = 0; i < chatSent_.size() && why.isEmpty(); ++i) {
                const int count = shown.count(chatSent_.at(i));
                if (count > 1)
                    why = QStringLiteral("\"%1\" shown %2 times").arg(chatSent_.at(i)).arg(count);
                else if (count == 0 && lostByProtocol(i, rejoinedAt))
                    ++lostLines_;
                else if (count == 0)
                    why = QStringLiteral("\"%1\" is not shown").arg(chatSent_.at(i));
                else if (shown.indexOf(chatSent_.at(i)) < last)
                    why = QStringLiteral("\"%1\" is shown before the line sent before it").arg(chatSent_.at(i));
                else
                    last = shown.indexOf(chatSent_.at(i));
            }
            return why.isEmpty();
        }, 20000);
        if (!why.isEmpty())
            return "the student's chat: " + why + "\n" + studentChat();
        // A link lost is a link made again: the last word of the student's log about it is the
        // rejoin; the teacher's link never went.
        const QString log = student.log();
        if (log.lastIndexOf(QLatin1String("offline from regserver")) > log.lastIndexOf(QLatin1String("Reconnection reg_server successfully!")))
            return "the student's client lost its link and did not join again";
        if (teacher.logged(QStringLiteral("offline from regserver")))
            return "the teacher's client lost its link";
        // Both still in the class, each listing the two once.
        for (TessalyClient *client : {&teacher, &student}) {
            if (!client->waitFor([&] {
                    const QJsonObject s = client->state();
                    return s.value("joined").toBool() && !s.value("offline").toBool() && s.value("roomState").toInt() == 2;
                }, 20000))
                return client->role() + "'s class state: " + QJsonDocument(client->state()).toJson(QJsonDocument::Compact);
            if (!client->waitFor([&] { return client->members() == QList<std::uint32_t>{kTeacher, kStudent}; }, 20000))
                return client->role() + "'s members: " + QJsonDocument(client->command("members")).toJson(QJsonDocument::Compact);
        }
        return {};
    }

    // A line the server took from the teacher after the cut began and before the student's link
    // was made again went to the dead link only: the server keeps no chat and the teacher's client
    // never sends a line again.
    bool lostByProtocol(int line, const QList<int> &rejoinedAt)
    {
        if (line < chatAtCut_ || rejoinedAt.isEmpty())
            return false;
        const int at = chatEvent(chatSent_.at(line));
        return at >= 0 && std::any_of(rejoinedAt.begin(), rejoinedAt.end(), [&](int r) { return at < r; });
    }

    qortest::LegacyStack stack_;
    TessalyClient teacher;
    TessalyClient student;
    QString run_;
    QString helper_;
    QRect board_;
    int strokes_ = 0;
    QStringList chatSent_;
    int chatAtCut_ = 0;
    int lostLines_ = 0;
};

// The student's link cut for 30 s (every packet dropped both ways) while the teacher sends chat
// lines and draws; then back, and the teacher goes on.
TEST_F(NetFaultsLegacy, StudentLinkCut)
{
    if (!step("class-open", [&] { return openClass(); }))
        return;
    if (!step("before-the-cut", [&]() -> QString {
            if (const QString why = load(3, 2); !why.isEmpty())
                return why;
            return classAgrees();
        }))
        return;
    int boardAtCut = 0;
    int notationQueries = 0;
    if (!step("student-cut-30s", [&]() -> QString {
            boardAtCut = int(boardOf(student).value_or(QList<Stroke>()).size());
            chatAtCut_ = chatSent_.size();
            for (const QJsonValue &e : stack_.classroom().state().value("events").toArray())
                notationQueries += e.toObject().value("type").toInt() == 819 && std::uint32_t(e.toObject().value("user").toInt()) == kStudent;
            if (const QString why = net({"cut", run_, "student", "on"}); !why.isEmpty())
                return why;
            QElapsedTimer cut;
            cut.start();
            if (const QString why = load(8, 5, 25000); !why.isEmpty())
                return why;
            qortest::waitUntil([&] { return cut.elapsed() >= 30000 || !teacher.running() || !student.running(); }, 31000);
            if (!teacher.running() || !student.running())
                return "a client ended during the cut";
            return net({"cut", run_, "student", "off"});
        }))
        return;
    // The teacher goes on: a line every second and a stroke every other, until the student's
    // side shows a stroke and a chat line it did not have when the link went.
    double strokeBack = -1, chatBack = -1, rejoined = -1;
    if (!step("student-back", [&]() -> QString {
            QElapsedTimer back;
            back.start();
            const int rejoinsBefore = int(rejoins().size());
            for (int i = 0; back.elapsed() < 30000 && (strokeBack < 0 || chatBack < 0); ++i) {
                const qint64 round = back.elapsed();
                if (i % 2 == 1) {
                    if (const QString why = drawStroke(); !why.isEmpty())
                        return why;
                }
                if (const QString why = sendChat(); !why.isEmpty())
                    return why;
                qortest::waitUntil([&] {
                    const double now = back.elapsed() / 1000.0;
                    if (rejoined < 0 && rejoins().size() > rejoinsBefore)
                        rejoined = now;
                    if (strokeBack < 0 && boardOf(student).value_or(QList<Stroke>()).size() > boardAtCut)
                        strokeBack = now;
                    if (chatBack < 0) {
                        // A line of the teacher's the chat did not show at the cut (the client's
                        // own notices of the link come into the chat too).
                        const QString shown = studentChat();
                        for (int n = chatAtCut_; n < chatSent_.size() && chatBack < 0; ++n)
                            if (shown.contains(chatSent_.at(n)))
                                chatBack = now;
                    }
                    return back.elapsed() - round >= 1000 || (strokeBack >= 0 && chatBack >= 0);
                }, 2000);
            }
            if (strokeBack < 0 || chatBack < 0)
                return QStringLiteral("the student's side showed no new stroke (%1) or chat line (%2) within 30 s of the return")
                    .arg(strokeBack).arg(chatBack);
            if (const QString why = load(2, 2); !why.isEmpty())
                return why;
            return classAgrees();
        }))
        return;
    int queriesAfter = -notationQueries;
    for (const QJsonValue &e : stack_.classroom().state().value("events").toArray())
        queriesAfter += e.toObject().value("type").toInt() == 819 && std::uint32_t(e.toObject().value("user").toInt()) == kStudent;
    std::cout << "[ figures  ] legacy student link cut 30 s: stroke " << strokeBack << " s, chat " << chatBack
              << " s after the return; the student's link made again after " << rejoined << " s (" << rejoins().size()
              << " rejoins); the room's notation list sent again " << queriesAfter << " times (" << strokes_
              << " strokes in it at the end), 0 chat lines resent (the protocol has none); " << strokes_ << " strokes, "
              << chatSent_.size() << " chat lines, " << lostLines_
              << " lines of the cut lost with the student's dead link" << std::endl;
    EXPECT_LE(strokeBack, 10.0) << "the legacy class is back within 10 s of the link's return";
    EXPECT_LE(chatBack, 10.0) << "the legacy class is back within 10 s of the link's return";
}

} // namespace
