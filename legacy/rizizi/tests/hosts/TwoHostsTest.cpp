// Hosts in one class on the legacy whiteboard test server: one rizizi-host process per user (the
// room state, the network layer and the pen adapter are one per process). The server runs in
// this process; pages are read back from the hosts as their serialized form and as pictures
// (kept under the build folder).
#include "HostProcess.h"

#include "LegacyWhiteboardProtocol.h"
#include "LegacyWhiteboardServer.h"
#include "TestSupport.h"
#include "control/PageRender.h"
#include "interface/LegacyVariant.h"

#include <QBuffer>
#include <QDataStream>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using qortest::LegacyWhiteboardProtocol;
using qortest::LegacyWhiteboardServer;

struct Stroke
{
    int user = 0;
    int id = 0;
    int points = 0;
    bool live = false;
};

QList<Stroke> strokesOf(const QString &serialized)
{
    QByteArray bytes = QByteArray::fromHex(serialized.toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    QList<Stroke> out;
    for (const BrushDataPtr &record : PageRender::readRecords(stream))
        out.append({record->userId(), record->strokeId(), int(record->points().size()), record->isLive()});
    return out;
}

int liveOf(const QList<Stroke> &strokes, int user)
{
    int count = 0;
    for (const Stroke &s : strokes)
        count += s.live && s.user == user;
    return count;
}

class Hosts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useLegacyVariant();
        ASSERT_TRUE(lbs.start());
        ASSERT_TRUE(acc.start());
        lbsProtocol.setLbsServers({{0x7F000001, {acc.port()}}});
        for (int id : {101, 202, 303})
            accProtocol.setAccount(QString::number(id), id);
    }

    // Short times: a lost connection is logged in again after 300 ms.
    QByteArray ini() const
    {
        return QStringLiteral("[lbs]\nports=%1\n[times]\nlogin_timeout_ms=5000\nrelogin_delay_ms=300\n")
            .arg(lbs.port())
            .toLatin1();
    }

    // A host entered in the class with area "doc" showing page 1.
    std::unique_ptr<HostProcess> enter(int id, const char *role)
    {
        auto host = std::make_unique<HostProcess>();
        EXPECT_TRUE(host->start(id, QString::fromLatin1(role), ini()));
        EXPECT_EQ(host->command(QStringLiteral("init 1")), QString());
        EXPECT_EQ(host->command(QStringLiteral("enter")), QString());
        EXPECT_TRUE(host->waitFor(QStringLiteral("event onEnterSuccess")));
        EXPECT_EQ(host->command(QStringLiteral("area doc")), QString());
        EXPECT_EQ(host->command(QStringLiteral("show 1")), QString());
        EXPECT_EQ(host->command(QStringLiteral("pen 2")), QString());
        return host;
    }

    static bool pageHas(HostProcess &host, const std::function<bool(const QList<Stroke> &)> &done)
    {
        return host.pollUntil(QStringLiteral("serialize 1"), [&](const QString &answer) { return done(strokesOf(answer)); });
    }

    static int captureInk(HostProcess &host, const QString &name)
    {
        const QString file = QStringLiteral(QOR_TEST_BIN_DIR "/../artefacts/rizizi-hosts/%1.png").arg(name);
        bool ok = false;
        const int inked = host.command(QStringLiteral("capture 1 ") + file).toInt(&ok);
        return ok ? inked : -1;
    }

    LegacyWhiteboardServer lbs;
    LegacyWhiteboardServer acc;
    LegacyWhiteboardProtocol lbsProtocol{lbs};
    LegacyWhiteboardProtocol accProtocol{acc};
};

// The teacher draws, undoes, redoes, deletes and clears; the student's page follows. The student
// enters with read and write and the teacher sees its ink; after the teacher takes the right to
// write, the student's ink stays its own until it is granted again.
TEST_F(Hosts, TeacherAndStudentShareStrokesCommandsAndRights)
{
    auto teacher = enter(101, "teacher");
    auto student = enter(202, "student");
    EXPECT_TRUE(teacher->waitFor(QStringLiteral("event notifyEnterRoom 202")));

    ASSERT_EQ(teacher->command(QStringLiteral("draw 20 20 120 80")), QString());
    ASSERT_TRUE(pageHas(*student, [](const QList<Stroke> &s) { return liveOf(s, 101) == 1; }));
    EXPECT_GT(captureInk(*student, QStringLiteral("student-drawn")), 0);

    struct Step
    {
        const char *name;
        QStringList commands;
        int live;
    };
    const QList<Step> steps{
        {"undo", {QStringLiteral("cmd 5")}, 0},
        {"redo", {QStringLiteral("cmd 4")}, 1},
        {"delete", {QStringLiteral("pen 1"), QStringLiteral("click 70 50"), QStringLiteral("cmd 2"), QStringLiteral("pen 2")}, 0},
        {"draw again", {QStringLiteral("draw 200 20 300 80")}, 1},
        {"clear", {QStringLiteral("cmd 3")}, 0},
    };
    for (const Step &step : steps) {
        for (const QString &command : step.commands)
            ASSERT_EQ(teacher->command(command), QString()) << step.name;
        EXPECT_TRUE(pageHas(*student, [&](const QList<Stroke> &s) { return liveOf(s, 101) == step.live; })) << step.name;
        EXPECT_TRUE(pageHas(*teacher, [&](const QList<Stroke> &s) { return liveOf(s, 101) == step.live; })) << step.name;
    }
    EXPECT_EQ(captureInk(*student, QStringLiteral("student-cleared")), 0);

    ASSERT_EQ(student->command(QStringLiteral("draw 50 150 150 250")), QString());
    ASSERT_TRUE(pageHas(*teacher, [](const QList<Stroke> &s) { return liveOf(s, 202) == 1; }));
    EXPECT_GT(captureInk(*teacher, QStringLiteral("teacher-sees-student")), 0);
    // Read only: the student's next stroke reaches nobody; granted again, the one after does.
    ASSERT_EQ(teacher->command(QStringLiteral("authorize 202 1")), QString());
    EXPECT_TRUE(student->waitFor(QStringLiteral("event notifyAuthorize 1")));
    ASSERT_EQ(student->command(QStringLiteral("draw 200 150 300 250")), QString());
    EXPECT_EQ(liveOf(strokesOf(student->command(QStringLiteral("serialize 1"))), 202), 1); // not even drawn
    ASSERT_EQ(teacher->command(QStringLiteral("authorize 202 3")), QString());
    EXPECT_TRUE(student->waitFor(QStringLiteral("event notifyAuthorize 3")));
    ASSERT_EQ(student->command(QStringLiteral("draw 200 260 300 290")), QString());
    ASSERT_TRUE(pageHas(*teacher, [](const QList<Stroke> &s) { return liveOf(s, 202) == 2; }));
    // A grant's answer is not reported to the teacher's host.
    EXPECT_TRUE(teacher->events(QStringLiteral("event onAuthorize")).isEmpty());

    // Leaving logs out at once, with no result for the host.
    for (HostProcess *host : {teacher.get(), student.get()})
        ASSERT_EQ(host->command(QStringLiteral("leave")), QString());
    EXPECT_TRUE(acc.waitForConnections(0, 10000));
    EXPECT_EQ(acc.received(0x70005).size(), 2);
    for (HostProcess *host : {teacher.get(), student.get()})
        EXPECT_TRUE(host->events(QStringLiteral("event onLeave")).isEmpty());
}

// A late joiner's pull comes in batches of two strokes, one stroke in pieces of 30 points; the
// page is rebuilt whole, with one Begin and one End for that pull.
TEST_F(Hosts, ALateJoinerPullsAPageOfSeveralBatchesWithASplitStroke)
{
    auto teacher = enter(101, "teacher");
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(teacher->command(QStringLiteral("draw 20 %1 120 %2").arg(20 + 40 * i).arg(40 + 40 * i)), QString());
    ASSERT_EQ(teacher->command(QStringLiteral("draw 150 20 390 290 80")), QString());
    QList<Stroke> drawn;
    ASSERT_TRUE(pageHas(*teacher, [&](const QList<Stroke> &s) { drawn = s; return liveOf(s, 101) == 5; }));
    EXPECT_GT(drawn.last().points, 30);
    // The server holds every stroke, one frame each, before the late joiner pulls them.
    EXPECT_TRUE(qortest::waitUntil([&] { return acc.received(0x80001).size() >= drawn.size(); }));
    accProtocol.setPullBatch(2);
    accProtocol.setPullMaxPoints(30);

    auto late = enter(303, "student");
    QList<Stroke> pulled;
    ASSERT_TRUE(pageHas(*late, [&](const QList<Stroke> &s) { pulled = s; return s.size() == 5; }));
    ASSERT_EQ(pulled.size(), drawn.size());
    for (int i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(pulled[i].id, drawn[i].id) << i;
        EXPECT_EQ(pulled[i].points, drawn[i].points) << i;
    }
    EXPECT_GT(acc.received(0x80003).size(), 3);
    const QStringList begins = late->events(QStringLiteral("event pullStaticStrokesBegin"));
    const QStringList ends = late->events(QStringLiteral("event pullStaticStrokesEnd"));
    EXPECT_EQ(begins.size(), 1);
    EXPECT_GE(ends.size(), begins.size());
    EXPECT_GT(captureInk(*late, QStringLiteral("late-joiner")), 0);
}

// The server drops every connection: each host hears it on its UI thread, is logged in again,
// enters again and pulls the page; nothing is doubled and the stroke drawn meanwhile is kept and
// reaches the other host.
TEST_F(Hosts, ADroppedConnectionIsLoggedInAgainAndThePageKeptWithoutDoubles)
{
    auto teacher = enter(101, "teacher");
    auto student = enter(202, "student");
    ASSERT_EQ(teacher->command(QStringLiteral("draw 20 20 120 80")), QString());
    ASSERT_TRUE(pageHas(*student, [](const QList<Stroke> &s) { return liveOf(s, 101) == 1; }));

    acc.closeConnections();
    for (HostProcess *host : {teacher.get(), student.get()}) {
        ASSERT_TRUE(host->waitFor(QStringLiteral("event notifyDisconnection")));
        EXPECT_EQ(host->events(QStringLiteral("event notifyDisconnection")),
                  QStringList{QStringLiteral("event notifyDisconnection  thread=main")});
    }
    ASSERT_EQ(teacher->command(QStringLiteral("draw 200 20 300 80")), QString());
    for (HostProcess *host : {teacher.get(), student.get()}) {
        EXPECT_TRUE(host->waitFor(QStringLiteral("event onEnterSuccess"), 10000));
        EXPECT_TRUE(host->waitFor(QStringLiteral("event notifyConnection"), 10000));
    }
    const auto onceEach = [](int n) {
        return [n](const QList<Stroke> &s) {
            QSet<int> ids;
            for (const Stroke &stroke : s)
                ids.insert(stroke.id);
            return s.size() == n && ids.size() == n && liveOf(s, 101) == n;
        };
    };
    EXPECT_TRUE(pageHas(*teacher, onceEach(2)));
    EXPECT_TRUE(pageHas(*student, onceEach(2)));
    // A stroke drawn after them goes the same way: once both pages have it, a stroke sent twice
    // over the new connection before it would be in too.
    ASSERT_EQ(teacher->command(QStringLiteral("draw 320 20 400 80")), QString());
    EXPECT_TRUE(pageHas(*teacher, onceEach(3)));
    EXPECT_TRUE(pageHas(*student, onceEach(3)));
    EXPECT_TRUE(onceEach(3)(strokesOf(teacher->command(QStringLiteral("serialize 1")))));
    EXPECT_TRUE(onceEach(3)(strokesOf(student->command(QStringLiteral("serialize 1")))));
}

// A class close changes nothing for the hosts: the room stays in and hears the class. A forced
// logout closes the connection and is not reported either.
TEST_F(Hosts, AClassCloseAndAForcedLogoutReachNoHost)
{
    auto teacher = enter(101, "teacher");
    auto student = enter(202, "student");
    EXPECT_TRUE(teacher->waitFor(QStringLiteral("event notifyEnterRoom 202")));
    acc.sendRaw(LegacyWhiteboardProtocol::classCloseFrame(4, 123, 0, 2));
    // Frames are handled in order: the member notice after the close marks it handled.
    acc.sendRaw(LegacyWhiteboardProtocol::pubMemFrame(0, 0, 123, 303, 1, 1, "c"));
    for (HostProcess *host : {teacher.get(), student.get()})
        EXPECT_TRUE(host->waitFor(QStringLiteral("event notifyEnterRoom 303")));
    ASSERT_EQ(teacher->command(QStringLiteral("draw 20 20 120 80")), QString());
    ASSERT_TRUE(pageHas(*student, [](const QList<Stroke> &s) { return liveOf(s, 101) == 1; }));

    acc.sendRaw(LegacyWhiteboardProtocol::forceLogoutFrame(0, 6));
    // Each host closes its own connection on the notice.
    EXPECT_TRUE(acc.waitForConnections(0, 10000));
    for (HostProcess *host : {teacher.get(), student.get()}) {
        // An answer comes after every event the host raised before it.
        EXPECT_FALSE(host->command(QStringLiteral("serialize 1")).startsWith(QLatin1String("error")));
        for (const char *event : {"event notifyDisconnection", "event onNotifyRoomErrorInfo", "event onLeave",
                                  "event onEnterFailed"})
            EXPECT_TRUE(host->events(QString::fromLatin1(event)).isEmpty()) << event;
    }
}

TEST_F(Hosts, OfflineARoomEntersAndLeavesAtOnce)
{
    HostProcess host;
    ASSERT_TRUE(host.start(101, QStringLiteral("student"), ini()));
    ASSERT_EQ(host.command(QStringLiteral("init 0")), QString());
    ASSERT_EQ(host.command(QStringLiteral("enter")), QString());
    // The events came before the command's answer.
    EXPECT_EQ(host.events(QStringLiteral("event onEnterSuccess")), QStringList{QStringLiteral("event onEnterSuccess 3 0 thread=main")});
    EXPECT_EQ(host.events(QStringLiteral("event notifyConnection")).size(), 1);
    ASSERT_EQ(host.command(QStringLiteral("leave")), QString());
    EXPECT_EQ(host.events(QStringLiteral("event onLeaveSuccess")).size(), 1);
    EXPECT_EQ(lbs.connectionCount() + acc.connectionCount(), 0);
}

} // namespace
