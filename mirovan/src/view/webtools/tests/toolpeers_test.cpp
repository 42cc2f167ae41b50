// The web-page tools between a teacher and a student process on the Node signalling peer: the
// dice open, roll and close on both with the student's die on the teacher's number; red packets
// that the red-packet service pushes into the room open the student's page and each award
// counts once on both clients; a sign-in started and finished on the teacher's page reaches the
// student; a roll call's pick reaches the student's page and the teacher's seat mark follows; a
// whiteboard upload reported by the room closes the QR-code dialog and inserts the picture.
#include "BusinessServer.h"
#include "SignallingServer.h"
#include "TestSupport.h"
#include "pages/PageServer.h"
#include "classroom-peer/PeerProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using qortest::PeerProcess;

class ToolPeers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(QFile::exists(qortest::binDir() + QStringLiteral("/classroom-peer")));
        ASSERT_TRUE(signalling.start()) << signalling.error().toStdString();
        ASSERT_TRUE(business.start());
        ASSERT_TRUE(folder.isValid());
    }

    void startPeer(PeerProcess &peer, const QString &role, const QString &id)
    {
        ASSERT_TRUE(peer.start({"--role", role, "--id", id, "--token", "tok-" + id, "--category", "1vsN", "--signalling", signalling.address(),
                                "--business", business.url(QString()), "--folder", folder.filePath(id)}))
            << id.toStdString();
        ASSERT_TRUE(peer.waitFor("event stream-login", 90000)) << id.toStdString();
        // The tools start the peer's web engine: under a loaded machine longer than a command's
        // usual wait.
        ASSERT_EQ(peer.command("tools", 90000), "");
    }

    // The peer's die once it is open and has landed the given number of times (its page
    // answers only once it has loaded).
    static QJsonObject dieAfter(PeerProcess &peer, int landings)
    {
        QJsonObject die;
        qortest::waitUntil([&] {
            die = QJsonDocument::fromJson(peer.command("dice").toUtf8()).object();
            return die.value("open").toBool() && die.value("landed").toInt() >= landings;
        }, 90000);
        return die;
    }

    static bool closed(PeerProcess &peer)
    {
        return qortest::waitUntil([&] {
            return !QJsonDocument::fromJson(peer.command("dice").toUtf8()).object().value("open").toBool(true);
        }, 90000);
    }

    // A "redEnvelope" message of the red-packet service (a sender that is no member) to both.
    void pushRedPacket(const QString &cmd, const QJsonObject &args)
    {
        const QJsonObject message {{"api", "redEnvelope"}, {"command", QJsonObject {{"cmd", cmd}, {"args", args}}}};
        const QJsonObject record {{"message", QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))},
                                  {"mtype", "stream"}, {"userid", "redpacket-service"}, {"uuid", QStringLiteral("rp-%1").arg(++pushes)},
                                  {"unixtime", "1"}, {"role", "0"}};
        for (const char *user : {"t1", "11"}) {
            const QJsonObject answer = signalling.control(
                {{"action", "push"}, {"event", "stream"}, {"userid", user},
                 {"data", QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))}});
            ASSERT_EQ(answer.value("sent").toInt(), 1) << QJsonDocument(answer).toJson().toStdString();
        }
    }

    int pushes = 0;

    static QJsonObject redPacket(PeerProcess &peer)
    {
        return QJsonDocument::fromJson(peer.command("redpacket").toUtf8()).object();
    }

    qortest::SignallingServer signalling;
    qortest::BusinessServer business;
    QTemporaryDir folder;
};

TEST_F(ToolPeers, TheStudentsDieLandsOnTheTeachersNumber)
{
    PeerProcess teacher, student;
    ASSERT_NO_FATAL_FAILURE(startPeer(teacher, "teacher", "t1"));
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "s1"));

    ASSERT_EQ(teacher.command("dice-click"), "");
    ASSERT_TRUE(qortest::waitUntil([&] {
        return QJsonDocument::fromJson(student.command("dice").toUtf8()).object().value("open").toBool();
    }, 90000));
    // The teacher's page is ready once it answers; then one click rolls on both.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return QJsonDocument::fromJson(teacher.command("dice").toUtf8()).object().contains("landed");
    }, 90000));
    ASSERT_EQ(teacher.command("dice-roll"), "");
    const QJsonObject rolled = dieAfter(teacher, 1);
    const QJsonObject seen = dieAfter(student, 1);
    ASSERT_EQ(rolled.value("landed"), 1);
    EXPECT_GE(rolled.value("face").toInt(), 1);
    EXPECT_LE(rolled.value("face").toInt(), 6);
    EXPECT_EQ(seen.value("face"), rolled.value("face"));

    // A student's click rolls nothing anywhere; the teacher's close closes both windows.
    ASSERT_EQ(student.command("dice-roll"), "");
    ASSERT_EQ(teacher.command("dice-roll"), "");
    const QJsonObject again = dieAfter(teacher, 2);
    EXPECT_EQ(dieAfter(student, 2).value("face"), again.value("face"));
    EXPECT_EQ(dieAfter(student, 2).value("landed"), 2);
    ASSERT_EQ(teacher.command("dice-close"), "");
    EXPECT_TRUE(closed(teacher));
    EXPECT_TRUE(closed(student));
}

TEST_F(ToolPeers, APushedRedPacketOpensTheStudentsPageAndEachAwardCountsOnce)
{
    qortest::PageServer pages;
    ASSERT_TRUE(pages.start());
    PeerProcess teacher, student;
    ASSERT_NO_FATAL_FAILURE(startPeer(teacher, "teacher", "t1"));
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "11"));
    for (PeerProcess *peer : {&teacher, &student}) {
        ASSERT_EQ(peer->command("setting redPacketUrl " + pages.url("/tools/redpacket/")), "");
        ASSERT_EQ(peer->command("member 11 student"), "");
    }
    ASSERT_EQ(teacher.command("redpacket-open"), "");
    ASSERT_TRUE(redPacket(teacher).value("open").toBool());

    ASSERT_NO_FATAL_FAILURE(pushRedPacket("start", {{"interactionId", 12}, {"type", 1}, {"cover", 1},
                                                    {"option", QJsonArray {QJsonObject {{"score", 5}, {"studentId", 11}}}}}));
    ASSERT_TRUE(qortest::waitUntil([&] { return redPacket(student).value("open").toBool(); }, 20000));
    EXPECT_TRUE(redPacket(student).value("url").toString().endsWith("/tools/redpacket/view/lmvInteraction.html?interactionName=redPacket"));
    ASSERT_TRUE(qortest::waitUntil([&] { return redPacket(teacher).value("step") == "2"; }, 20000));
    EXPECT_EQ(redPacket(teacher).value("interactionId"), "12");

    // An award of another red packet counts nowhere; the running one's counts once on each.
    ASSERT_NO_FATAL_FAILURE(pushRedPacket("award", {{"interactionId", 13}, {"studentId", 11}, {"score", 9}, {"rcnt", 9}, {"times", 1}}));
    ASSERT_NO_FATAL_FAILURE(pushRedPacket("award", {{"interactionId", "12"}, {"studentId", "11"}, {"score", 5}, {"rcnt", 2}, {"times", 1}}));
    for (PeerProcess *peer : {&teacher, &student}) {
        ASSERT_TRUE(peer->waitFor("event reward 11 5 2", 20000));
        EXPECT_TRUE(peer->pending("event reward").isEmpty());
    }
    ASSERT_NO_FATAL_FAILURE(pushRedPacket("stop", {}));
    ASSERT_TRUE(qortest::waitUntil([&] { return redPacket(teacher).value("step") == "1"; }, 20000));
    // After the stop the stored id is "0": an award naming "0" still counts, once.
    ASSERT_NO_FATAL_FAILURE(pushRedPacket("award", {{"interactionId", "0"}, {"studentId", "11"}, {"score", 5}, {"rcnt", 2}, {"times", 1}}));
    ASSERT_TRUE(teacher.waitFor("event reward 11 5 2", 20000));
    ASSERT_NO_FATAL_FAILURE(pushRedPacket("start", {{"interactionId", 14}}));
    ASSERT_TRUE(qortest::waitUntil([&] { return redPacket(teacher).value("interactionId") == "14"; }, 20000));
    EXPECT_TRUE(teacher.pending("event reward").isEmpty());
}

TEST_F(ToolPeers, ASignInStartedAndFinishedOnThePageReachesTheStudent)
{
    qortest::PageServer pages;
    ASSERT_TRUE(pages.start());
    PeerProcess teacher, student;
    ASSERT_NO_FATAL_FAILURE(startPeer(teacher, "teacher", "t1"));
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "s1"));
    ASSERT_EQ(teacher.command("setting largeClassSignIn " + pages.url("/tools/signin.html")), "");
    ASSERT_EQ(teacher.command("signin-open"), "");
    // The page got its parameters with the business server's key.
    QJsonObject params;
    ASSERT_TRUE(qortest::waitUntil([&] {
        params = QJsonDocument::fromJson(teacher.command("tool-page signin window.params").toUtf8()).object();
        return !params.isEmpty();
    }, 20000));
    const QString key = params.value("key").toString();
    EXPECT_TRUE(key.startsWith("KEY-")) << QJsonDocument(params).toJson().toStdString();
    ASSERT_EQ(teacher.command("tool-page signin start(30)"), "");
    ASSERT_TRUE(student.waitFor("event signin ", 20000));
    const QJsonObject start = QJsonDocument::fromJson(student.seen.last().mid(QString("event signin ").size()).toUtf8()).object();
    EXPECT_EQ(start, (QJsonObject {{"cmd", "start"}, {"id", key}, {"teacherId", "t1"}, {"duration", 30}}));
    ASSERT_EQ(teacher.command("tool-page signin finish()"), "");
    ASSERT_TRUE(student.waitFor("event signout ", 20000));
    const QJsonObject finish = QJsonDocument::fromJson(student.seen.last().mid(QString("event signout ").size()).toUtf8()).object();
    EXPECT_EQ(finish.value("cmd"), "finish");
    EXPECT_EQ(finish.value("duration"), 10);
}

TEST_F(ToolPeers, ARollCallsPickReachesTheStudentsPage)
{
    qortest::PageServer pages;
    ASSERT_TRUE(pages.start());
    PeerProcess teacher, student;
    ASSERT_NO_FATAL_FAILURE(startPeer(teacher, "teacher", "t1"));
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "11"));
    for (PeerProcess *peer : {&teacher, &student})
        ASSERT_EQ(peer->command("setting randomRollCall " + pages.url("/tools/rollcall.html")), "");
    for (const char *id : {"11", "12"}) {
        ASSERT_EQ(teacher.command(QString("member %1 student").arg(id)), "");
        ASSERT_EQ(teacher.command(QString("online %1").arg(id)), "");
    }
    ASSERT_EQ(teacher.command("rollcall-open"), "");
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.command("tool-page rollcall typeof pick") == "function"; }, 20000));
    ASSERT_EQ(teacher.command("tool-page rollcall pick('11')"), "");
    QJsonArray log;
    ASSERT_TRUE(qortest::waitUntil([&] {
        log = QJsonDocument::fromJson(student.command("tool-page rollcall JSON.stringify(window.__log)").toUtf8()).array();
        return !log.isEmpty();
    }, 20000));
    const QJsonArray pick = log.first().toArray();
    EXPECT_EQ(pick.at(0), "pick");
    EXPECT_EQ(pick.at(1), "11");
    EXPECT_EQ(pick.at(2).toArray().size(), 2);
    EXPECT_EQ(pick.at(3), "11");
    ASSERT_EQ(teacher.command("tool-page rollcall end()"), "");
    ASSERT_TRUE(teacher.waitFor("event rollcall-mark 11 1", 20000));
    // The teacher's close closes the student's dialog, whose seat mark goes.
    ASSERT_EQ(teacher.command("tool-page rollcall closeTool()"), "");
    ASSERT_TRUE(student.waitFor("event rollcall-mark 11 0", 20000));
    ASSERT_TRUE(qortest::waitUntil([&] { return student.command("tool-page rollcall 1").startsWith("error"); }, 20000));
}

TEST_F(ToolPeers, AWhiteboardUploadClosesTheQRCodeDialogAndInsertsThePicture)
{
    qortest::PageServer pages;
    ASSERT_TRUE(pages.start());
    PeerProcess student;
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "s1"));
    ASSERT_EQ(student.command("setting picQRCodeUrl " + pages.url("/tools/qrcode.html")), "");
    ASSERT_EQ(student.command("qr-open dablo"), "");
    const QJsonObject dialog = QJsonDocument::fromJson(student.command("qr").toUtf8()).object();
    ASSERT_TRUE(dialog.value("open").toBool());
    EXPECT_EQ(dialog.value("provider"), "dablo");
    const QJsonObject upload {{"provider", "dablo"}, {"userid", "s1"}, {"url", "http://127.0.0.1/picture.png"},
                              {"roomid", dialog.value("roomid")}};
    const QJsonObject answer = signalling.control(
        {{"action", "push"}, {"event", "externaluploadpicture"}, {"userid", "s1"},
         {"data", QString::fromUtf8(QJsonDocument(upload).toJson(QJsonDocument::Compact))}});
    ASSERT_EQ(answer.value("sent").toInt(), 1) << QJsonDocument(answer).toJson().toStdString();
    ASSERT_TRUE(student.waitFor("event insert-image http://127.0.0.1/picture.png", 20000));
    ASSERT_TRUE(qortest::waitUntil([&] {
        return !QJsonDocument::fromJson(student.command("qr").toUtf8()).object().value("open").toBool(true);
    }, 20000));
}

} // namespace
