/*
 * Runs NonBlockLocalClient against servers in peer processes and checks the order of its sends,
 * its result codes and what stop() leaves behind. The client works on its own thread, so its
 * results are queued to a receiver on the test thread and gathered there, and the list needs no
 * lock. A test calls sendDataToServer, waits for the results and compares them with the peer's
 * report. TearDown stops the client before deleting it, as the class asks of its owner.
 */
#include "utils/localserver/NonBlockLocalClient.h"

#include "LocalSocketFixture.h"
#include "PeerProcess.h"
#include "TestSupport.h"
#include "utils/localserver/LocalSocketMessage.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Result = QPair<QString, int>;  // data, code

// The client under test in this process; the servers are peer processes.
class NonBlockLocalClientTest : public LocalSocketFixture
{
protected:
    void SetUp() override
    {
        LocalSocketFixture::SetUp();
        client = std::make_unique<NonBlockLocalClient>();
        // Results come on the worker thread; they are collected on this one.
        QObject::connect(client.get(), &NonBlockLocalClient::signal_sendresult, &receiver,
                         [this](const QString &data, int code) {
                             // The queued connection delivers on the thread that the receiver
                             // lives in. A direct one would change the list from the worker while
                             // the test reads it.
                             EXPECT_EQ(QThread::currentThread(), receiver.thread());
                             results.append({data, code});
                         },
                         Qt::QueuedConnection);
    }

    void TearDown() override
    {
        // stop() has to come first, so that the worker thread is told to end before the client is
        // destroyed. It is also called after tests that have already stopped the client.
        client->stop();
        client.reset();
    }

    std::unique_ptr<PeerProcess> startPeer(const QStringList &arguments)
    {
        auto peer = std::make_unique<PeerProcess>("localsocket_peer", arguments);
        EXPECT_TRUE(peer->waitForEvent("listening"));
        return peer;
    }

    // At least n results; the longer limit leaves room for a send that runs into its write
    // time-out.
    bool waitForResults(int n) { return qortest::waitUntil([&] { return results.size() >= n; }, 15000); }

    QString name = uniqueName();
    // Only gives the queued connection an object on the test thread.
    QObject receiver;
    std::unique_ptr<NonBlockLocalClient> client;
    QList<Result> results;
};

TEST_F(NonBlockLocalClientTest, SendsEveryCallInOrderWithIndexesFromZero)
{
    auto server = startPeer({"record", name, "quiet"});
    // Two calls while idle, then more while the first are under way.
    const QStringList texts = {"a", "b", QStringLiteral("\u4e2d"), "d", "e"};
    for (const QString &text : texts)
        client->sendDataToServer(name, text);

    ASSERT_TRUE(waitForResults(5));
    // Results carry the text and not an index, so their order is what ties them to the calls.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(results[i], Result(texts[i], 0)) << i;

    const QList<QJsonObject> lines = server->waitForCount("raw", 5);
    ASSERT_EQ(lines.size(), 5);
    for (int i = 0; i < lines.size(); ++i) {
        const LocalSocketMessage m = LocalSocketMessage::fromJson(
                QString::fromUtf8(QByteArray::fromBase64(lines[i].value("raw").toString().toLatin1())));
        // Indexes start at 0 here, and no acknowledgement is asked for, so a result of 0 means
        // written and not confirmed by the server.
        EXPECT_EQ(m.index, i);
        EXPECT_EQ(m.needAck, 0);
        EXPECT_EQ(m.data, texts[i]);
    }
}

TEST_F(NonBlockLocalClientTest, ReportsMissingServerAndEmptyArguments)
{
    client->sendDataToServer(name, "nobody");
    client->sendDataToServer(name, QString());
    client->sendDataToServer(QString(), "nameless");
    ASSERT_TRUE(waitForResults(3));
    // Failures come through the same signal and in the order of the calls. An empty text or name
    // gives 3 even where the other argument is fine.
    EXPECT_EQ(results, QList<Result>({{"nobody", 2}, {QString(), 3}, {"nameless", 3}}));
}

TEST_F(NonBlockLocalClientTest, DeliversALongMessageWhole)
{
    auto server = startPeer({"serve", name});
    QString data;
    // Each round adds 9 characters, so 111112 rounds give 1000008 characters, or 1333344 bytes in
    // UTF-8.
    while (data.size() < 1000000)
        data += QStringLiteral("\u00e9\u4e2d{\"x\":1}");
    client->sendDataToServer(name, data);
    client->sendDataToServer(name, "next");
    ASSERT_TRUE(waitForResults(2));
    EXPECT_EQ(results[0].second, 0);
    const QList<QJsonObject> lines = server->waitForCount("data", 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("data").toString(), data);
    // The following message must arrive as one of its own, neither mixed into the long one nor
    // lost behind it.
    EXPECT_EQ(lines[1].value("data").toString(), "next");
}

TEST_F(NonBlockLocalClientTest, ATextWithoutAServerNameIsLoggedCutShortOnOneLine)
{
    qortest::LogCapture log;
    client->sendDataToServer(QString(), QString(20000, QLatin1Char('x')) + "\nforged line");
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results.first().second, 3);
    // The text holds a line break, yet the failure has to stay a single log entry of limited
    // length.
    EXPECT_EQ(log.messagesWith(QStringLiteral("param null-")).size(), 1);
    qortest::expectLinesWholeAndBounded(log, 4000);
}

TEST_F(NonBlockLocalClientTest, UnwrittenSendReportsOneAndStopDropsWhatWasHeldBack)
{
    qortest::LogCapture log;
    auto server = startPeer({"record", name, "stall"});
    // The server never reads, so this message cannot leave within the write time-out.
    client->sendDataToServer(name, QString(1024 * 1024, QLatin1Char('x')));
    ASSERT_TRUE(server->waitForEvent("accepted"));  // the worker is inside the send now
    client->sendDataToServer(name, "held 1");
    client->sendDataToServer(name, "held 2");
    // Both held texts are still waiting at this point, because the worker is busy with the first.
    // The wait in stop() is limited, so the stuck send may outlast the call, which is why its
    // result and the end of the thread are waited for below.
    client->stop();

    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results.first().second, 1);
    // The failure names the data it could not send, cut as any long text in a log line.
    const QStringList failed = log.messagesWith(QStringLiteral("waitForBytesWritten failed:"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(
            QStringLiteral("LocalClientWrapper::synchSendDataToServer:waitForBytesWritten failed:") + QString(1024, 'x')
            + QStringLiteral("...")))
            << failed.first().left(200).toStdString();
    // The client lives on its own worker thread, so thread() gives that worker.
    EXPECT_TRUE(qortest::waitUntil([&] { return client->thread()->isFinished(); }));
    // With the worker ended, a result could only be one already posted to this thread.
    client->sendDataToServer(name, "after stop");
    // Delivers whatever is already queued for this thread, so that a late result for a held text
    // or for "after stop" would be counted in the next check.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(results.size(), 1);
}

} // namespace
