// The media SDK recorder's local server and non-blocking client.
#include "kmrecordserver/KmLocalServerWrapper.h"
#include "kmrecordserver/KmNonBlockLocalClient.h"

#include "TestSupport.h"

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
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString serverName(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(QString::fromLatin1(name));
}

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
    QTemporaryDir dir;
    KmLocalServerWrapper server;
    ASSERT_TRUE(server.startServer(serverName(dir, "km")));
    QString received;
    QObject::connect(&server, &KmLocalServerWrapper::signal_recvdata, [&](const QString &text) { received += text; });
    // Far more than the kernel takes at once: the rest is written after the result, by the
    // socket that stays until it is disconnected.
    QString text;
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
        text += QStringLiteral("line %1;").arg(i);
    auto client = std::make_unique<KmNonBlockLocalClient>();
    QList<int> codes;
    QObject receiver;
    QObject::connect(client.get(), &KmNonBlockLocalClient::signal_sendresult, &receiver,
                     [&](const QString &, int code) { codes << code; });
    client->sendDataToServer(serverName(dir, "km"), text);
    ASSERT_TRUE(qortest::waitUntil([&] { return received.size() >= text.size(); }, 20000)) << received.size();
    EXPECT_EQ(codes, QList<int>{0});
    EXPECT_TRUE(received == text);
    client->stop();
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

// A socket listening on the name whose queue of connections is full, so that a connect to it
// waits for its time-out.
class FullListener
{
public:
    explicit FullListener(const QString &name)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = name.toLocal8Bit();
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 0) != 0)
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
    ~FullListener()
    {
        for (const int fd : m_clients)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    bool full() const { return m_full; }

private:
    int m_listener = -1;
    std::vector<int> m_clients;
    bool m_full = false;
};

TEST(KmLocalServer, DeletingTheClientDuringASendWaitsForItsResult)
{
    QTemporaryDir dir;
    FullListener busy(serverName(dir, "busy"));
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

} // namespace
