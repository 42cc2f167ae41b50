// The uploading side against a bare server socket, where the test controls every byte of the reply.
#include "docs/CxTCPFileSender.h"

#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cwchar>
#include <future>
#include <mutex>

using namespace tessaly;

namespace {

// What the server side sees when the sender reports its end.
struct EndSeen
{
    int serverSocket = -1;
    std::promise<void> reported;
    std::uint16_t status = 0;
    std::uint16_t percent = 0;
    std::uint16_t speed = 0;
    bool connectionOpen = false;

    static void callback(std::uint8_t, std::uint32_t, std::uint32_t, std::uint16_t status, std::uint16_t percent,
                         std::uint16_t, std::uint16_t speed, std::uint32_t, std::uint32_t, void *user)
    {
        auto *self = static_cast<EndSeen *>(user);
        self->status = status;
        self->percent = percent;
        self->speed = speed;
        char byte;
        const ssize_t n = ::recv(self->serverSocket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        self->connectionOpen = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        self->reported.set_value();
    }
};

// A listening socket on 127.0.0.1 with a port picked by the system.
int listenOnLoopback(sockaddr_in &address, int receiveBuffer = 0)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return -1;
    if (receiveBuffer > 0)
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

bool readExactly(int socket, char *into, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::recv(socket, into, count, 0);
        if (n <= 0)
            return false;
        into += n;
        count -= size_t(n);
    }
    return true;
}

} // namespace

TEST(CxTCPFileSenderTest, AnUploadEndedByTheServersReplyIsReportedBeforeTheConnectionCloses)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("upload.bin");
    const QByteArray content = "bytes of the upload";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const struct { const char *name; std::uint8_t type; std::uint64_t offset; std::uint16_t status, percent; } cases[] = {
        {"the server holds the whole file", kPacketHaveWholeFile, 0, _eFileTransFlag_Progress, 100},
        {"a resume offset past the end", 0, std::uint64_t(content.size()) + 1, _eFileTransFlag_SndErr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sockaddr_in address;
        const int listener = listenOnLoopback(address);
        ASSERT_GE(listener, 0);

        EndSeen seen;
        CxTCPFileSender sender;
        sender.setNotify(nullptr, &EndSeen::callback, 9, 0, 0, 0, &seen, true);
        ASSERT_EQ(sender.connectServer(address.sin_addr.s_addr, ntohs(address.sin_port)), 1);
        seen.serverSocket = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(seen.serverSocket, 0);

        FileTransInfo info;
        info.fileId = 9;
        ASSERT_EQ(sender.startSend(path.toStdWString(), info), 166);
        char request[166];
        ASSERT_TRUE(readExactly(seen.serverSocket, request, sizeof request));

        PacketHeader header;
        header.fileId = 9;
        header.type = c.type;
        std::string reply = encodeHeader(header);
        if (c.type != kPacketHaveWholeFile) {
            putLE(reply, c.offset, 8);
            putLE(reply, 0, 8);
        }
        ASSERT_EQ(::send(seen.serverSocket, reply.data(), reply.size(), 0), ssize_t(reply.size()));

        seen.reported.get_future().wait();
        EXPECT_EQ(seen.status, c.status);
        EXPECT_EQ(seen.percent, c.percent);
        EXPECT_EQ(seen.speed, 0);
        EXPECT_TRUE(seen.connectionOpen);

        // After the report the sender closes: the server reads the end of the stream.
        pollfd closed{seen.serverSocket, POLLIN, 0};
        ASSERT_EQ(::poll(&closed, 1, 10000), 1);
        char byte;
        EXPECT_EQ(::recv(seen.serverSocket, &byte, 1, 0), 0);
        ::close(seen.serverSocket);
        ::close(listener);
    }
}

namespace {

// The sender's log lines and its 100 % notice, as events the test waits on.
struct UploadEvents
{
    std::mutex mutex;
    bool blocked = false;
    bool ignoredByteRead = false;
    std::promise<void> sendBlocked;
    std::promise<void> byteRead;
    std::promise<void> complete;

    static void log(void *user, const wchar_t *line)
    {
        auto *self = static_cast<UploadEvents *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        int sent = 0;
        int read = 0;
        const wchar_t *send = std::wcsstr(line, L"sendfile: send = ");
        if (send && std::swscanf(send, L"sendfile: send = %d, act = %d", &sent, &read) == 2 && sent < read
            && !self->blocked) {
            self->blocked = true;
            self->sendBlocked.set_value();
        }
        if (self->blocked && !self->ignoredByteRead && std::wcsstr(line, L"sender recv = 1\r\n")) {
            self->ignoredByteRead = true;
            self->byteRead.set_value();
        }
    }
    static void notice(std::uint8_t, std::uint32_t, std::uint32_t, std::uint16_t status, std::uint16_t percent,
                       std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t, void *user)
    {
        if (status == _eFileTransFlag_Progress && percent == 100)
            static_cast<UploadEvents *>(user)->complete.set_value();
    }
};

} // namespace

TEST(CxTCPFileSenderTest, BytesFromTheServerWhileTheDataWaitsForRoomDoNotStallTheUpload)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("upload.bin");
    QByteArray content(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 251);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A small receive window so that the sender's data soon waits for room.
    sockaddr_in address;
    const int listener = listenOnLoopback(address, 4096);
    ASSERT_GE(listener, 0);

    UploadEvents events;
    CxTCPFileSender sender;
    sender.setNotify(&UploadEvents::log, &UploadEvents::notice, 9, 0, 0, 0, &events, true);
    ASSERT_EQ(sender.connectServer(address.sin_addr.s_addr, ntohs(address.sin_port)), 1);
    const int server = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);
    FileTransInfo info;
    info.fileId = 9;
    ASSERT_EQ(sender.startSend(path.toStdWString(), info), 166);
    char request[166];
    ASSERT_TRUE(readExactly(server, request, sizeof request));
    PacketHeader header;
    header.fileId = 9;
    std::string reply = encodeHeader(header);
    putLE(reply, 0, 8);
    putLE(reply, 0, 8);
    ASSERT_EQ(::send(server, reply.data(), reply.size(), 0), ssize_t(reply.size()));

    // The server is not reading: a send takes only part of a chunk and the rest waits for room.
    events.sendBlocked.get_future().wait();
    // A byte from the server now wakes the sender as readable only.
    ASSERT_EQ(::send(server, "x", 1, 0), 1);
    events.byteRead.get_future().wait();

    // Reading makes room: the rest of the file must follow.
    QByteArray received;
    char chunk[65536];
    while (received.size() < content.size()) {
        pollfd more{server, POLLIN, 0};
        ASSERT_EQ(::poll(&more, 1, 10000), 1) << "the upload stalled after " << received.size() << " bytes";
        const ssize_t n = ::recv(server, chunk, sizeof chunk, 0);
        ASSERT_GT(n, 0);
        received.append(chunk, int(n));
    }
    EXPECT_EQ(received, content);
    events.complete.get_future().wait();
    sender.stop();
    ::close(server);
    ::close(listener);
}
