// The media SDK recorder's local server and non-blocking client.
#include "kmrecordserver/KmLocalServerWrapper.h"
#include "kmrecordserver/KmNonBlockLocalClient.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString serverName(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(QString::fromLatin1(name));
}

// Far more than the kernel takes at once: the server reads it in many chunks.
QString textOfFourMegabytes()
{
    QString text;
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
        text += QStringLiteral("line %1;").arg(i);
    return text;
}

// A server on a name of its own that gathers every text it is sent into one.
struct GatheringServer
{
    GatheringServer()
    {
        started = server.startServer(name());
        QObject::connect(&server, &KmLocalServerWrapper::signal_recvdata, [this](const QString &text) { received += text; });
    }
    QString name() const { return serverName(dir, "km"); }

    QTemporaryDir dir;
    KmLocalServerWrapper server;
    QString received;
    bool started = false;
};

struct Result
{
    QString data;
    int code;
};

TEST(KmLocalServer, NamesAStaleNameAndABusyName)
{
    QTemporaryDir dir;
    KmLocalServerWrapper server;
    EXPECT_FALSE(server.startServer(QString()));
    // A file left by a dead server is no obstacle; a live server keeps its name.
    ASSERT_TRUE(qortest::writeFile(serverName(dir, "stale"), "left over"));
    EXPECT_TRUE(server.startServer(serverName(dir, "stale")));
    EXPECT_TRUE(server.startServer(serverName(dir, "stale"))) << "already listening";
    KmLocalServerWrapper second;
    EXPECT_FALSE(second.startServer(serverName(dir, "stale")));
    server.stopServer();
    EXPECT_TRUE(second.startServer(serverName(dir, "stale")));
}

TEST(KmLocalServer, TextsArriveInOrderWithTheirResults)
{
    QTemporaryDir dir;
    KmLocalServerWrapper server;
    ASSERT_TRUE(server.startServer(serverName(dir, "km")));
    QStringList received;
    QObject::connect(&server, &KmLocalServerWrapper::signal_recvdata, [&](const QString &text) { received << text; });
    auto *client = new KmNonBlockLocalClient();
    QList<Result> results;
    QObject receiver;
    QObject::connect(client, &KmNonBlockLocalClient::signal_sendresult, &receiver,
                     [&](const QString &data, int code) { results.append({data, code}); });
    client->sendDataToServer(serverName(dir, "km"), "first");
    client->sendDataToServer(serverName(dir, "km"), "second");
    client->sendDataToServer(serverName(dir, "km"), QString());
    client->sendDataToServer(serverName(dir, "nobody"), "lost");
    ASSERT_TRUE(qortest::waitUntil([&] { return results.size() == 4; }, 15000));
    EXPECT_EQ(results.at(0).data, "first");
    EXPECT_EQ(results.at(0).code, 0);
    EXPECT_EQ(results.at(1).data, "second");
    EXPECT_EQ(results.at(1).code, 0);
    EXPECT_EQ(results.at(2).code, 3);
    EXPECT_EQ(results.at(3).code, 2);
    ASSERT_TRUE(qortest::waitUntil([&] { return received.join(QString()) == "firstsecond"; }));
    EXPECT_TRUE(KmNonBlockLocalClient::checkServer(serverName(dir, "km")));
    EXPECT_FALSE(KmNonBlockLocalClient::checkServer(serverName(dir, "nobody")));
    client->stop();
    delete client;
}

TEST(KmLocalServer, ATextLargerThanTheSocketBufferArrivesWholeAfterItsResult)
{
    GatheringServer gathering;
    ASSERT_TRUE(gathering.started);
    const QString &received = gathering.received;
    const QString text = textOfFourMegabytes();
    auto client = std::make_unique<KmNonBlockLocalClient>();
    QList<int> codes;
    QObject receiver;
    QObject::connect(client.get(), &KmNonBlockLocalClient::signal_sendresult, &receiver,
                     [&](const QString &, int code) { codes << code; });
    client->sendDataToServer(gathering.name(), text);
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() >= text.size(); }, 20000)) << received.size();
    EXPECT_EQ(codes, QList<int>{0});
    EXPECT_TRUE(received == text);
    client->stop();
}

TEST(KmLocalServer, ATextIsWhollyOnItsWayWhenItsResultComesSoAStopThenLosesNothing)
{
    GatheringServer gathering;
    ASSERT_TRUE(gathering.started);
    const QString &received = gathering.received;
    const QString text = textOfFourMegabytes();
    auto client = std::make_unique<KmNonBlockLocalClient>();
    QList<int> codes;
    QObject receiver;
    QObject::connect(client.get(), &KmNonBlockLocalClient::signal_sendresult, &receiver, [&](const QString &, int code) {
        codes << code;
        client->stop();
    });
    client->sendDataToServer(gathering.name(), text);
    ASSERT_TRUE(qortest::waitUntil([&] { return !codes.isEmpty(); }, 20000));
    EXPECT_EQ(codes, QList<int>{0});
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() >= text.size(); }, 10000)) << received.size();
    EXPECT_TRUE(received == text);
}

TEST(KmLocalServer, StopEndsTheWorkerSoLaterTextsAreNeverSent)
{
    QTemporaryDir dir;
    KmLocalServerWrapper server;
    ASSERT_TRUE(server.startServer(serverName(dir, "km")));
    QStringList received;
    QObject::connect(&server, &KmLocalServerWrapper::signal_recvdata, [&](const QString &text) { received << text; });
    auto client = std::make_unique<KmNonBlockLocalClient>();
    QList<int> codes;
    QObject receiver;
    QObject::connect(client.get(), &KmNonBlockLocalClient::signal_sendresult, &receiver,
                     [&](const QString &, int code) { codes << code; });
    client->sendDataToServer(serverName(dir, "km"), "before");
    ASSERT_TRUE(qortest::waitUntil([&] { return received == QStringList{"before"}; }, 10000));
    client->stop();
    client->stop(); // a second stop changes nothing
    client->sendDataToServer(serverName(dir, "km"), "after");
    // Another client's text, sent later, is the next the server sees.
    KmNonBlockLocalClient other;
    other.sendDataToServer(serverName(dir, "km"), "later");
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() == 2; }, 10000));
    EXPECT_EQ(received, (QStringList{"before", "later"}));
    EXPECT_EQ(codes, QList<int>{0});
    other.stop();
    qortest::LogCapture log;
    client.reset();
    EXPECT_FALSE(log.contains("still sending")) << "the ended worker thread goes with the client";
}

// A socket listening on the name that never accepts: a connect to it is queued and whatever is
// written to it stays unread. With its queue filled, a connect waits for its time-out.
class RawListener
{
public:
    RawListener(const QString &name, bool fillQueue)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = name.toLocal8Bit();
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 0) != 0)
            return;
        m_listening = true;
        if (!fillQueue)
            return;
        for (int i = 0; i < 64; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_clients.push_back(fd);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
                m_full = errno == EAGAIN;
                return;
            }
        }
    }
    ~RawListener()
    {
        for (const int fd : m_clients)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    bool listening() const { return m_listening; }
    // Accepts the queued connection and reads it to its end; -1 when the end does not come
    // within the time-out.
    qint64 readToEnd(int timeoutMs)
    {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0)
            return -1;
        m_clients.push_back(peer);
        QElapsedTimer clock;
        clock.start();
        qint64 total = 0;
        char chunk[65536];
        for (;;) {
            pollfd ready{peer, POLLIN, 0};
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || ::poll(&ready, 1, int(left)) <= 0)
                return -1;
            const ssize_t got = ::read(peer, chunk, sizeof(chunk));
            if (got < 0)
                return -1;
            if (got == 0)
                return total;
            total += got;
        }
    }
    bool full() const { return m_full; }

private:
    int m_listener = -1;
    std::vector<int> m_clients;
    bool m_listening = false;
    bool m_full = false;
};

TEST(KmLocalServer, DeletingTheClientDuringASendWaitsForItsResult)
{
    QTemporaryDir dir;
    RawListener busy(serverName(dir, "busy"), true);
    ASSERT_TRUE(busy.full());
    auto *client = new KmNonBlockLocalClient();
    QList<int> codes;
    QObject receiver;
    QObject::connect(client, &KmNonBlockLocalClient::signal_sendresult, &receiver,
                     [&](const QString &, int code) { codes << code; });
    // The send runs inside an event the worker has already taken, so ending its loop cannot
    // drop it: the client goes while the worker waits for the connection.
    QSemaphore started;
    QObject onWorker;
    onWorker.moveToThread(client->thread());
    QMetaObject::invokeMethod(&onWorker, [&] {
        started.release();
        QMetaObject::invokeMethod(client, "slot_OnSendToServer", Qt::DirectConnection,
                                  Q_ARG(QString, serverName(dir, "busy")), Q_ARG(QString, QStringLiteral("text")));
    });
    ASSERT_TRUE(started.tryAcquire(1, 10000));
    delete client;
    EXPECT_TRUE(qortest::waitUntil([&] { return codes == QList<int>{2}; }, 10000)) << codes.size();
}

TEST(KmLocalServer, ATextTheServerNeverReadsEndsInNotWritten)
{
    QTemporaryDir dir;
    RawListener deaf(serverName(dir, "deaf"), false);
    ASSERT_TRUE(deaf.listening());
    // More than the socket's buffer takes: the rest can never be written.
    const QString text(4 * 1024 * 1024, QLatin1Char('x'));
    auto client = std::make_unique<KmNonBlockLocalClient>();
    QList<int> codes;
    QObject receiver;
    QObject::connect(client.get(), &KmNonBlockLocalClient::signal_sendresult, &receiver,
                     [&](const QString &, int code) { codes << code; });
    qortest::LogCapture log;
    client->sendDataToServer(serverName(dir, "deaf"), text);
    ASSERT_TRUE(qortest::waitUntil([&] { return !codes.isEmpty(); }, 15000));
    EXPECT_EQ(codes, QList<int>{1});
    // The failure names the text, cut short as any long text in a log line.
    EXPECT_EQ(log.messagesWith(QStringLiteral("waitForBytesWritten failed:")).size(), 1);
    qortest::expectLinesWholeAndBounded(log, 20000);
    // The failed text is dropped with its connection, not written later behind the result.
    const qint64 read = deaf.readToEnd(10000);
    EXPECT_GE(read, 0) << "the connection ends";
    EXPECT_LT(read, qint64(text.size()));
    client->stop();
}

TEST(KmLocalServer, ATextWithoutAServerNameIsLoggedCutShortOnOneLine)
{
    const QString text = QString(20000, QLatin1Char('x')) + QStringLiteral("\nforged line");
    auto client = std::make_unique<KmNonBlockLocalClient>();
    QList<int> codes;
    QObject receiver;
    QObject::connect(client.get(), &KmNonBlockLocalClient::signal_sendresult, &receiver,
                     [&](const QString &, int code) { codes << code; });
    qortest::LogCapture log;
    client->sendDataToServer(QString(), text);
    ASSERT_TRUE(qortest::waitUntil([&] { return !codes.isEmpty(); }));
    EXPECT_EQ(codes, QList<int>{3});
    EXPECT_EQ(log.messagesWith(QStringLiteral("param null:")).size(), 1);
    qortest::expectLinesWholeAndBounded(log, 4000);
    client->stop();
}

} // namespace
