// The dice between a teacher and a student process on the Node signalling peer: the dice open,
// roll and close on both, and the student's die lands on the teacher's number.
#include "BusinessServer.h"
#include "SignallingServer.h"
#include "TestSupport.h"
#include "classroom-peer/PeerProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using qortest::PeerProcess;

class DicePeers : public ::testing::Test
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
        ASSERT_TRUE(peer.start({"--role", role, "--id", id, "--category", "1vsN", "--signalling", signalling.address(),
                                "--business", business.url(QString()), "--folder", folder.filePath(id)}))
            << id.toStdString();
        ASSERT_TRUE(peer.waitFor("event stream-login", 30000)) << id.toStdString();
        ASSERT_EQ(peer.command("tools"), "");
    }

    // The peer's die once it is open and has landed the given number of times (its page
    // answers only once it has loaded).
    static QJsonObject dieAfter(PeerProcess &peer, int landings)
    {
        QJsonObject die;
        qortest::waitUntil([&] {
            die = QJsonDocument::fromJson(peer.command("dice").toUtf8()).object();
            return die.value("open").toBool() && die.value("landed").toInt() >= landings;
        }, 30000);
        return die;
    }

    static bool closed(PeerProcess &peer)
    {
        return qortest::waitUntil([&] {
            return !QJsonDocument::fromJson(peer.command("dice").toUtf8()).object().value("open").toBool(true);
        }, 30000);
    }

    qortest::SignallingServer signalling;
    qortest::BusinessServer business;
    QTemporaryDir folder;
};

TEST_F(DicePeers, TheStudentsDieLandsOnTheTeachersNumber)
{
    PeerProcess teacher, student;
    ASSERT_NO_FATAL_FAILURE(startPeer(teacher, "teacher", "t1"));
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "s1"));

    ASSERT_EQ(teacher.command("dice-click"), "");
    ASSERT_TRUE(qortest::waitUntil([&] {
        return QJsonDocument::fromJson(student.command("dice").toUtf8()).object().value("open").toBool();
    }, 30000));
    // The teacher's page is ready once it answers; then one click rolls on both.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return QJsonDocument::fromJson(teacher.command("dice").toUtf8()).object().contains("landed");
    }, 30000));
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

} // namespace
