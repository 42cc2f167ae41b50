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

#include <future>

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
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        socklen_t length = sizeof address;
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);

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
