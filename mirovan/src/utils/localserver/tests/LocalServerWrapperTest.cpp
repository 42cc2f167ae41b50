/*
 * Runs LocalServerWrapper in the test process and lets peer processes send to it, checking the
 * echo, the data handed on through signal_recvdata, the socket file and the start and stop rules.
 * SetUp starts the server under a fresh name, so each test begins with a listening server and an
 * empty list of received texts. Tests that need exact bytes on the wire build them with wireText
 * and pass them to a peer through a file; the peer reports what came back. Others use a peer that
 * runs a real client.
 */
#include "utils/localserver/LocalServerWrapper.h"

#include "LocalSocketFixture.h"
#include "PeerProcess.h"
#include "TestSupport.h"
#include "utils/localserver/LocalSocketMessage.h"
#include "win32/RuntimeDir.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Builds the wire form directly, so that a test can choose the index and needAck itself instead of
// taking what a client would send.
QString wireText(int index, int needAck, const QString &data)
{
    LocalSocketMessage message;
    message.index = index;
    message.needAck = needAck;
    message.data = data;
    return message.toJson();
}

// The server under test in this process; the senders are peer processes.
class LocalServerWrapperTest : public LocalSocketFixture
{
protected:
    void SetUp() override
    {
        LocalSocketFixture::SetUp();
        QObject::connect(&server, &LocalServerWrapper::signal_recvdata, [this](const QString &data) {
            received.append(data);
        });
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.startServer(name));
    }

    // Sends `bytes` from a peer in `pieces` writes; returns what came back before the server
    // closed the connection.
    QByteArray sendFromPeer(const QByteArray &bytes, int pieces = 1)
    {
        PeerProcess peer("localsocket_peer", {"raw-send", name, QString::number(pieces), bytesFile(bytes)});
        // The peer reports the echo even when it is empty, so a missing line means that the peer
        // failed and not that the server kept silent. The bytes come as base64 to pass unchanged
        // through the JSON line.
        const QJsonObject line = peer.waitFor([](const QJsonObject &l) { return l.contains("echo"); });
        EXPECT_FALSE(line.isEmpty());
        return QByteArray::fromBase64(line.value("echo").toString().toLatin1());
    }

    QString name = uniqueName();
    LocalServerWrapper server;
    QStringList received;
};

TEST_F(LocalServerWrapperTest, EchoesAMessageThatAsksForItAndHandsOnItsData)
{
    const QByteArray wire = wireText(5, 1, QStringLiteral("{\"cmdType\":\"ping\"}")).toUtf8();
    // The echo is the message itself, byte for byte, and not a new message with the same index.
    EXPECT_EQ(sendFromPeer(wire), wire);
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), QStringLiteral("{\"cmdType\":\"ping\"}"));
}

TEST_F(LocalServerWrapperTest, DoesNotEchoWithoutNeedAckAndStillHandsOnTheData)
{
    EXPECT_TRUE(sendFromPeer(wireText(1, 0, "zero").toUtf8()).isEmpty());
    // A message without needAck counts as 0, so it is handed on but not answered.
    EXPECT_TRUE(sendFromPeer("{\"data\":\"absent\",\"index\":2}").isEmpty());
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, QStringList({"zero", "absent"}));
}

TEST_F(LocalServerWrapperTest, TakesAMessageSplitAcrossReadsWhole)
{
    // Far beyond one read of a local socket, non-ASCII throughout, and written in parts with
    // pauses so that each part is a read of its own; a cut may fall inside a character.
    QString data;
    // The loop counter makes each stretch of the text different, so a piece lost, repeated or out
    // of order would show in the comparison.
    for (int i = 0; data.size() < 600000; ++i)
        data += QStringLiteral("\u4e2d\u6587-%1-{\"k\":\"\u00e9\"}").arg(i);
    const QByteArray wire = wireText(9, 1, data).toUtf8();

    EXPECT_EQ(sendFromPeer(wire, 7), wire);
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), data);
}

TEST_F(LocalServerWrapperTest, ASenderThatClosesEarlyGivesWhatItWroteAsTheMessage)
{
    struct Case
    {
        QByteArray bytes;
        QString data;
    };
    // The end of the connection also ends the message here. The cut of 12 bytes leaves
    // {"data":"cut, which holds the text but is not valid JSON, so the data comes out empty. An
    // empty text is still handed on, which is why the loop can wait for one entry in each case.
    const QList<Case> cases = {
        // No acknowledgement asked: a whole message closed at once.
        {wireText(1, 0, "short").toUtf8(), "short"},
        // Not JSON, or cut off: the message is empty, and nothing breaks.
        {"definitely not json", ""},
        {wireText(1, 1, "cut").toUtf8().left(12), ""},
    };
    for (const Case &c : cases) {
        received.clear();
        PeerProcess peer("localsocket_peer", {"raw-send", name, "2", bytesFile(c.bytes), "close"});
        ASSERT_TRUE(qortest::waitUntil([&] { return received.size() == 1; })) << c.bytes.constData();
        EXPECT_EQ(received.first(), c.data) << c.bytes.constData();
    }
}

TEST_F(LocalServerWrapperTest, VerboseLogCarriesAReceivedTextOnOneBoundedLine)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString logged;  // what follows the label
    };
    const QString longData(20000, QLatin1Char('y'));
    // The long wire text has 20033 characters, of which 1024 are logged: 9 of opening and 1015 of
    // y. The second case is not JSON, which shows that the log carries the raw text received and
    // not the parsed data.
    const QList<Case> cases = {
        {"a long message is cut", wireText(1, 0, longData).toUtf8(),
         QStringLiteral("{\"data\":\"") + QString(1024 - 9, QLatin1Char('y')) + QStringLiteral("... [cut: 20033 characters]")},
        {"a raw line break is escaped", "not\njson\r", QStringLiteral("not\\njson\\r")},
    };
    const VerboseLogScope verbose;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qortest::LogCapture log;
        received.clear();
        PeerProcess peer("localsocket_peer", {"raw-send", name, "1", bytesFile(c.bytes), "close"});
        ASSERT_TRUE(qortest::waitUntil([&] { return received.size() == 1; }));
        const QStringList lines = log.messagesWith(QStringLiteral("LocalServerWrapper::readClientData:"));
        // Exactly one line per message: a raw line break left in the text would spread it over
        // several.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first(), QStringLiteral("LocalServerWrapper::readClientData:") + c.logged);
    }
}

TEST_F(LocalServerWrapperTest, ReceivesFromTheNonBlockingClientOfAnotherProcess)
{
    const QStringList texts = {QStringLiteral("first"), QStringLiteral("\u4e8c\u00e9"), QStringLiteral("third")};
    PeerProcess peer("localsocket_peer", QStringList({"nonblock", name}) + texts);
    const QList<QJsonObject> results = peer.waitForCount("code", 3);
    ASSERT_EQ(results.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].value("data").toString(), texts[i]);
        // The default of -1 makes a line without a numeric code fail instead of passing as 0.
        EXPECT_EQ(results[i].value("code").toInt(-1), 0);
    }
    // Code 0 tells only that the client has written its message, so the arrival here needs a wait
    // of its own.
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, texts);
}

TEST_F(LocalServerWrapperTest, ListensForThisUserOnlyInTheRuntimeFolder)
{
    const QFileInfo socketFile(win32::localSocketPath(name));
    ASSERT_TRUE(socketFile.exists());
    EXPECT_EQ(socketFile.absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
    // Every right of the group and of others; the check below wants none of them set, while the
    // owner's rights are left open.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(socketFile.permissions() & others, QFile::Permissions());
}

TEST_F(LocalServerWrapperTest, StartsOnceStopsAndStartsAgain)
{
    EXPECT_FALSE(server.startServer(QString()));
    // A second start under the same name reports success and is not an error.
    EXPECT_TRUE(server.startServer(name));  // already listening

    server.stopServer();
    QLocalSocket probe;
    probe.connectToServer(win32::localSocketPath(name));
    // The stopped server must no longer accept, whether or not its socket file is still there.
    EXPECT_FALSE(probe.waitForConnected(1000));

    ASSERT_TRUE(server.startServer(name));
    sendFromPeer(wireText(1, 0, "again").toUtf8());
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), "again");
}

TEST_F(LocalServerWrapperTest, ReplacesTheSocketOfADeadServerButNotOfARunningOne)
{
    const QString other = uniqueName();
    {
        PeerProcess crashed("localsocket_peer", {"serve", other});
        ASSERT_TRUE(crashed.waitForEvent("listening"));
        // Killed and not ended in the normal way, so the peer has no chance to remove its socket
        // file.
        crashed.kill();
    }
    // Without the leftover file the start below would prove nothing about replacing it.
    ASSERT_TRUE(QFileInfo::exists(win32::localSocketPath(other)));  // left behind
    LocalServerWrapper successor;
    EXPECT_TRUE(successor.startServer(other));

    PeerProcess running("localsocket_peer", {"serve", other + "-live"});
    ASSERT_TRUE(running.waitForEvent("listening"));
    LocalServerWrapper intruder;
    // A socket file that a live server answers on must not be taken over, or that server would go
    // on running without receiving anything.
    EXPECT_FALSE(intruder.startServer(other + "-live"));

    // The running server still gets its messages.
    PeerProcess sender("localsocket_peer", {"sync", other + "-live", "still mine"});
    EXPECT_TRUE(sender.waitFor([](const QJsonObject &l) { return l.contains("sent"); }).value("sent").toBool());
    EXPECT_FALSE(running.waitFor([](const QJsonObject &l) { return l.value("data") == "still mine"; }).isEmpty());
}

} // namespace
