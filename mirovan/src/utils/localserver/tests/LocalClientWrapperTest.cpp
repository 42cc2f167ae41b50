/*
 * Runs LocalClientWrapper in the test process against servers in peer processes and checks its
 * queue, acknowledgements, failures and log lines. A test starts a peer in the mode it needs, such
 * as one that echoes, stays silent or stalls, and queues texts with asynchSendDataToServer. It
 * then waits for the (index, code) pairs that signal_sendresult adds to the results and compares
 * them with what the peer reports having received. Code 0 stands for an echo that came back, 1 for
 * no answer in time and 2 for no server.
 */
#include "utils/localserver/LocalClientWrapper.h"

#include "LocalSocketFixture.h"
#include "PeerProcess.h"
#include "TestSupport.h"
#include "utils/localserver/LocalSocketMessage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QList>
#include <QLocalSocket>
#include <QPair>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Result = QPair<int, int>;  // index, code

// The client under test in this process; the servers are peer processes.
class LocalClientWrapperTest : public LocalSocketFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it sets QOR_RUNTIME_DIR, which a peer inherits when it starts and
        // which decides where the sockets are.
        LocalSocketFixture::SetUp();
        QObject::connect(&client, &LocalClientWrapper::signal_sendresult,
                         [this](int index, int code) { results.append({index, code}); });
    }

    // A peer server that is up.
    std::unique_ptr<PeerProcess> startPeer(const QStringList &arguments)
    {
        auto peer = std::make_unique<PeerProcess>("localsocket_peer", arguments);
        // A send before the peer listens would give code 2 instead of the case under test. This is
        // an EXPECT because gtest's ASSERT macros return without a value, which a function with a
        // result does not allow.
        EXPECT_TRUE(peer->waitForEvent("listening"));
        return peer;
    }

    // True once at least n results are there, so a test that must rule out extra ones compares the
    // whole list as well.
    bool waitForResults(int n, int timeoutMs = 10000)
    {
        return qortest::waitUntil([&] { return results.size() >= n; }, timeoutMs);
    }

    // The messages a recording peer has seen, in order.
    static QList<LocalSocketMessage> recorded(PeerProcess &peer, int n, int timeoutMs = 10000)
    {
        // The peer reports the bytes it read as base64 inside a JSON line. Parsing them again here
        // lets a test check the index and needAck that went over the wire, not just the text.
        QList<LocalSocketMessage> out;
        for (const QJsonObject &line : peer.waitForCount("raw", n, timeoutMs))
            out.append(LocalSocketMessage::fromJson(
                    QString::fromUtf8(QByteArray::fromBase64(line.value("raw").toString().toLatin1()))));
        return out;
    }

    QString name = uniqueName();
    LocalClientWrapper client;
    QList<Result> results;
};

TEST_F(LocalClientWrapperTest, SendsTheQueueOneMessageAConnectionEachAcknowledged)
{
    auto server = startPeer({"serve", name});
    // The last text is JSON itself, so its quotes have to survive being escaped inside the outer
    // message.
    const QStringList texts = {"one", QStringLiteral("\u4e8c \u00e9\u00e8"), "{\"cmdType\":\"ping\"}"};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(client.asynchSendDataToServer(name, texts[i]), i + 1);

    ASSERT_TRUE(waitForResults(3));
    EXPECT_EQ(results, QList<Result>({{1, 0}, {2, 0}, {3, 0}}));
    const QList<QJsonObject> lines = server->waitForCount("data", 3);
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].value("data").toString(), texts[i]);
}

TEST_F(LocalClientWrapperTest, AnEmptyNameOrTextUsesUpAnIndexAndSendsNothing)
{
    auto server = startPeer({"serve", name});
    // Refused calls still count: the empty name takes index 1 and the empty text 2, so the valid
    // send is 3 and the only one with a result.
    EXPECT_EQ(client.asynchSendDataToServer(QString(), "lost"), 1);
    EXPECT_EQ(client.asynchSendDataToServer(name, QString()), 2);
    EXPECT_EQ(client.asynchSendDataToServer(name, "kept"), 3);
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results, QList<Result>({{3, 0}}));
    EXPECT_EQ(server->waitForCount("data", 1).size(), 1);
}

TEST_F(LocalClientWrapperTest, SynchronousSendCarriesTheCounterAndMovesItOn)
{
    auto server = startPeer({"record", name, "echo"});
    for (int i = 0; i < 3; ++i)
        client.asynchSendDataToServer(name, QStringLiteral("async %1").arg(i));
    // The queue is emptied first, so that the synchronous message is the fourth one recorded.
    ASSERT_TRUE(waitForResults(3));

    EXPECT_TRUE(client.synchSendDataToServer(name, QStringLiteral("sync \u00e9"), 5));
    const QList<LocalSocketMessage> seen = recorded(*server, 4);
    ASSERT_EQ(seen.size(), 4);
    // The counter stands at 3 after the queued sends. The synchronous send carries that 3 and
    // moves it to 4, while a queued send counts up first and then uses the value, so the next one
    // returns 5.
    EXPECT_EQ(seen[3].index, 3);
    EXPECT_EQ(seen[3].needAck, 0);
    EXPECT_EQ(seen[3].data, QStringLiteral("sync \u00e9"));
    EXPECT_EQ(client.asynchSendDataToServer(name, "after"), 5);
}

TEST_F(LocalClientWrapperTest, SynchronousSendFailsWithoutServerOrText)
{
    EXPECT_FALSE(client.synchSendDataToServer(name, "nobody listens", 1));
    EXPECT_FALSE(client.synchSendDataToServer(name, QString(), 1));
    EXPECT_FALSE(client.synchSendDataToServer(QString(), "x", 1));
}

TEST_F(LocalClientWrapperTest, ATextWithoutAServerNameIsLoggedCutShortOnOneLine)
{
    qortest::LogCapture log;
    // The log line for the missing name carries the text, so the 20000 characters test the cut and
    // the line break tests that the text cannot begin a log line of its own.
    EXPECT_FALSE(client.synchSendDataToServer(QString(), QString(20000, QLatin1Char('x')) + "\nforged line", 1));
    EXPECT_EQ(log.messagesWith(QStringLiteral("param null:")).size(), 1);
    qortest::expectLinesWholeAndBounded(log, 4000);
}

TEST_F(LocalClientWrapperTest, SynchronousSendDeliversALongMessageWhole)
{
    auto server = startPeer({"serve", name});
    // Each of the 300000 characters takes three bytes in UTF-8, about 900000 bytes in all. The
    // closing "end" shows that the tail arrived too.
    const QString data = QString(300000, QChar(0x4e2d)) + QStringLiteral("end");
    EXPECT_TRUE(client.synchSendDataToServer(name, data, 5));
    const QList<QJsonObject> lines = server->waitForCount("data", 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value("data").toString(), data);
}

TEST_F(LocalClientWrapperTest, TakesAnEchoThatArrivesInPieces)
{
    auto server = startPeer({"record", name, "echo-split"});
    // Two bytes a character make an echo of more than 400000 bytes, which the client has to
    // collect until it is whole before it can match the index and go on to "second".
    const QString data = QString(200000, QChar(0x00e9));
    client.asynchSendDataToServer(name, data);
    client.asynchSendDataToServer(name, "second");
    ASSERT_TRUE(waitForResults(2));
    EXPECT_EQ(results, QList<Result>({{1, 0}, {2, 0}}));
    // Each message went out exactly once.
    EXPECT_EQ(recorded(*server, 2).size(), 2);
}

TEST_F(LocalClientWrapperTest, AMessageSentAsTheLastOneIsAcknowledgedGoesOutOnceAndWhole)
{
    // Each next message is queued the moment the previous echo is whole, before the server's
    // end of that connection arrives.
    auto server = startPeer({"record", name, "echo"});
    const int count = 8;
    const QString data = QString(100000, QLatin1Char('m'));
    // Runs after the fixture's own handler, which was connected first, so the result is already in
    // the list. Results 1 to 7 each queue one more message, which makes 8 with the first; result 8
    // queues nothing.
    QObject::connect(&client, &LocalClientWrapper::signal_sendresult, [&](int index, int) {
        if (index < count)
            client.asynchSendDataToServer(name, data);
    });
    client.asynchSendDataToServer(name, data);
    ASSERT_TRUE(waitForResults(count));
    // Sent after the others, so a stray copy of one of them would reach the server before it.
    client.asynchSendDataToServer(name, "end");
    ASSERT_TRUE(waitForResults(count + 1));

    QList<Result> expected;
    for (int i = 1; i <= count + 1; ++i)
        expected.append({i, 0});
    // Indexes 1 to 8 are the long messages and 9 is "end", each reported once and in order.
    EXPECT_EQ(results, expected);
    const QList<LocalSocketMessage> seen = recorded(*server, count + 1);
    ASSERT_EQ(seen.size(), count + 1);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(seen[i].index, i + 1);
        EXPECT_EQ(seen[i].data, data);
    }
    EXPECT_EQ(seen[count].data, "end");
}

TEST_F(LocalClientWrapperTest, VerboseLogCutsALongEcho)
{
    auto server = startPeer({"serve", name});
    qortest::LogCapture log;
    const VerboseLogScope verbose;
    client.asynchSendDataToServer(name, QString(20000, QLatin1Char('z')));
    ASSERT_TRUE(waitForResults(1));
    const QStringList lines = log.messagesWith(QStringLiteral("LocalClientWrapper::slot_OnReadData:"));
    ASSERT_EQ(lines.size(), 1);
    // The echo is 20033 characters: 9 for the opening up to the text, 20000 of text and 24 for the
    // rest. The log keeps the first 1024, so 1024 - 9 = 1015 of them are z.
    EXPECT_EQ(lines.first(), QStringLiteral("LocalClientWrapper::slot_OnReadData:{\"data\":\"")
                      + QString(1024 - 9, QLatin1Char('z')) + QStringLiteral("... [cut: 20033 characters]"));
}

TEST_F(LocalClientWrapperTest, AnEchoOfAnotherIndexIsReportedButRemovesNothing)
{
    auto server = startPeer({"record", name, "wrong-index"});
    client.asynchSendDataToServer(name, "unconfirmed");
    ASSERT_TRUE(waitForResults(1));
    // The result carries the index found in the echo, 999, and not that of the message sent, 1.
    // Since 999 matches nothing in the queue, message 1 stays there.
    EXPECT_EQ(results.first(), Result(999, 0));
    // Still queued: it goes out again on the next connection.
    const QList<LocalSocketMessage> seen = recorded(*server, 2);
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen[0].index, 1);
    EXPECT_EQ(seen[1].index, 1);
    // Drops the message that is never confirmed, which would otherwise remain queued for sending.
    client.reset();
}

TEST_F(LocalClientWrapperTest, WithoutServerReportsAnErrorOnceAndKeepsTheMessage)
{
    EXPECT_EQ(client.asynchSendDataToServer(name, "early"), 1);
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results.first(), Result(1, 2));
    // No retry of its own: nothing is posted for it and no timer of it runs.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(results.size(), 1);
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&client).isEmpty());

    auto server = startPeer({"serve", name});
    client.asynchSendDataToServer(name, "late");
    ASSERT_TRUE(waitForResults(3));
    // After the error (1, 2), the second call gets the queue moving again: "early" goes out first
    // under its old index 1, then "late" as 2.
    EXPECT_EQ(results.mid(1), QList<Result>({{1, 0}, {2, 0}}));
    const QList<QJsonObject> lines = server->waitForCount("data", 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("data").toString(), "early");
    EXPECT_EQ(lines[1].value("data").toString(), "late");
}

TEST_F(LocalClientWrapperTest, WithoutAnswerTimesOutAndSendsTheMessageAgain)
{
    auto server = startPeer({"record", name, "silent"});
    client.asynchSendDataToServer(name, "are you there");
    // Waits longer than usual, because the result comes only when the client gives up on the
    // answer.
    ASSERT_TRUE(waitForResults(1, 15000));
    EXPECT_EQ(results.first(), Result(1, 1));
    const QList<LocalSocketMessage> seen = recorded(*server, 2);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].index, 1);
    EXPECT_EQ(seen[1].data, "are you there");
    client.reset();
}

TEST_F(LocalClientWrapperTest, ResetStartsTheIndexesAgain)
{
    auto server = startPeer({"serve", name});
    client.asynchSendDataToServer(name, "a");
    client.asynchSendDataToServer(name, "b");
    client.reset();
    // "a" and "b" had taken 1 and 2, so without the reset this would be 3.
    EXPECT_EQ(client.asynchSendDataToServer(name, "c"), 1);
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results.last(), Result(1, 0));
    const QList<QJsonObject> lines = server->waitForCount("data", 1);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().value("data").toString(), "c");
}

TEST_F(LocalClientWrapperTest, AResetBeforeTheConnectionLeavesNoTimeOutBehind)
{
    auto server = startPeer({"record", name, "stall"});
    auto *socket = client.findChild<QLocalSocket *>();
    ASSERT_NE(socket, nullptr);
    // The socket is a child of the client, so its signals can be watched from outside. The spy is
    // set up before the send so that it cannot miss the close.
    QSignalSpy closed(socket, &QLocalSocket::disconnected);
    client.asynchSendDataToServer(name, "dropped");
    client.reset(); // the connection scheduled for it still comes, with nothing to send
    EXPECT_TRUE(server->waitForEvent("accepted"));
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.count() >= 1; }));
    // A time-out left running here would later report a failure for a message that the reset had
    // already dropped.
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&client).isEmpty());
    EXPECT_TRUE(results.isEmpty());
}

} // namespace
