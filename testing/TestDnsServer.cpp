/*
 * Answers DNS queries over UDP on a loopback port from records the test adds. start() binds the
 * socket and launches one thread, which waits in serve() and has answer() build each reply. The
 * setters and the query list may be used from other threads meanwhile, as they share mutex_ with
 * answer(). The destructor wakes the thread through a pipe and joins it.
 */
#include "TestDnsServer.h"

#include <QList>

#include <algorithm>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qortest {

namespace {

void appendU16(QByteArray &p, quint16 v)
{
    p.append(char(v >> 8));
    p.append(char(v & 0xff));
}

// Writes each label after its length and ends with a zero byte: "a.bc" becomes 1, a, 2, b, c, 0.
// Empty labels are skipped, so a trailing dot changes nothing.
void appendName(QByteArray &p, const QString &name)
{
    for (const QByteArray &label : name.toLatin1().split('.')) {
        if (label.isEmpty())
            continue;
        p.append(char(label.size()));
        p.append(label);
    }
    p.append('\0');
}

// The question's name as written, or empty when the query is malformed; *end is the offset after
// the question's type and class.
QString questionName(const QByteArray &query, int *end)
{
    if (query.size() < 12)
        return QString();
    QByteArray name;
    int pos = 12;
    while (pos < query.size()) {
        const int length = quint8(query.at(pos));
        // The zero byte, the type and the class take five bytes. For "a.bc" the labels start at
        // 12, the zero byte is at 17 and the end is 22.
        if (length == 0) {
            *end = pos + 5;
            return *end <= query.size() ? QString::fromLatin1(name) : QString();
        }
        // Lengths above 63 are not plain labels (compression pointers use those bits), and a label
        // must lie wholly inside the query.
        if (length > 63 || pos + 1 + length > query.size())
            return QString();
        if (!name.isEmpty())
            name.append('.');
        name.append(query.constData() + pos + 1, length);
        pos += 1 + length;
    }
    return QString();
}

} // namespace

TestDnsServer::~TestDnsServer()
{
    // The thread polls these descriptors, so it must have ended before they are closed.
    if (thread_.joinable()) {
        const char stop = 's';
        (void)::write(wakePipe_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {socket_, wakePipe_[0], wakePipe_[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool TestDnsServer::start()
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0)
        return false;
    // The port stays 0, so the system picks a free one and getsockname() reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    port_ = ntohs(address.sin_port);
    // Launched last, so the thread finds the socket and the pipe ready.
    thread_ = std::thread([this] { serve(); });
    return true;
}

QString TestDnsServer::serverText() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void TestDnsServer::addA(const QString &name, const QString &ipv4)
{
    in_addr parsed{};
    ::inet_pton(AF_INET, ipv4.toLatin1().constData(), &parsed);
    std::lock_guard<std::mutex> lock(mutex_);
    // The parsed address is already in network order; its four bytes go into replies unchanged.
    aRecords_.insert(name, QByteArray(reinterpret_cast<const char *>(&parsed.s_addr), 4));
}

void TestDnsServer::addCname(const QString &name, const QString &target)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cnames_.insert(name, target);
}

void TestDnsServer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = silent;
}

void TestDnsServer::setGate(std::function<bool(const QString &)> gate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    gate_ = std::move(gate);
}

void TestDnsServer::setRawReply(const QByteArray &bytesAfterId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    rawReply_ = bytesAfterId;
}

QStringList TestDnsServer::queriedNames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queried_;
}

int TestDnsServer::queryCount(const QString &name) const
{
    return queriedNames().count(name);
}

void TestDnsServer::serve()
{
    QByteArray buffer(65536, Qt::Uninitialized);
    for (;;) {
        pollfd fds[2] = {{socket_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Looked at before the socket, so a stop wins over queries still waiting.
        if (fds[1].revents)
            return;
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const ssize_t n = ::recvfrom(socket_, buffer.data(), size_t(buffer.size()), 0,
                                     reinterpret_cast<sockaddr *>(&peer), &peerLength);
        if (n <= 0)
            continue;
        // Runs on the only serving thread: a gate that blocks holds up later queries too.
        const QByteArray reply = answer(buffer.left(int(n)));
        if (!reply.isEmpty())
            ::sendto(socket_, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr *>(&peer),
                     peerLength);
    }
}

QByteArray TestDnsServer::answer(const QByteArray &query)
{
    int questionEnd = 0;
    const QString name = questionName(query, &questionEnd);
    std::function<bool(const QString &)> gate;
    QByteArray raw;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before any decision, so silenced queries count as well, and malformed ones
        // appear as an empty name.
        queried_.append(name);
        if (silent_ || name.isEmpty())
            return QByteArray();
        // Copied so that the gate runs without the lock; it may then block or call this object's
        // methods without a deadlock.
        gate = gate_;
        raw = rawReply_;
    }
    // The first two bytes are the query's id, by which a client matches the reply. A raw reply
    // goes out without asking the gate or the records.
    if (!raw.isEmpty())
        return query.left(2) + raw;

    // The chain and the addresses of its end, gathered under the lock, written after it.
    QList<QPair<QString, QString>> chain;
    QList<QByteArray> addresses;
    const bool allowed = !gate || gate(name);
    if (allowed) {
        std::lock_guard<std::mutex> lock(mutex_);
        QString current = name;
        // The limit of 16 links ends a loop such as a to b to a.
        while (cnames_.contains(current) && chain.size() < 16) {
            chain.append({current, cnames_.value(current)});
            current = cnames_.value(current);
        }
        addresses = aRecords_.values(current);
        std::reverse(addresses.begin(), addresses.end()); // QMultiHash gives the newest first
        // The last entry has an empty target and names the owner of the addresses. With www
        // pointing to host and one address for host, the chain is (www, host), (host, empty) and
        // the reply carries two records.
        if (!chain.isEmpty() || !addresses.isEmpty())
            chain.append({current, QString()});
    }
    const bool found = !chain.isEmpty();

    // Keeps the header and the question and drops whatever followed them; the bytes set next
    // rewrite the header for that shorter message.
    QByteArray reply = query.left(questionEnd);
    reply[2] = char(0x81);                  // response, recursion desired
    reply[3] = char(found ? 0x80 : 0x83);   // recursion available; no error or "no such name"
    reply[4] = 0;
    reply[5] = 1;
    reply[6] = 0;
    reply[7] = 0;
    reply.replace(8, 4, QByteArray(4, '\0'));
    int count = 0;
    auto appendOwner = [&](const QString &owner) {
        // The top two bits mark a pointer, the rest is offset 12, where the question's name
        // starts.
        if (owner == name)
            appendU16(reply, 0xC00C); // the question's name, compressed
        else
            appendName(reply, owner);
    };
    for (const auto &link : chain) {
        if (link.second.isEmpty())
            break;
        appendOwner(link.first);
        // A CNAME record: type 5, class 1 (internet), then a 32-bit lifetime of 60 s written as
        // two halves. The target is built apart because its length comes before it.
        appendU16(reply, 5);
        appendU16(reply, 1);
        appendU16(reply, 0);
        appendU16(reply, 60);
        QByteArray target;
        appendName(target, link.second);
        appendU16(reply, quint16(target.size()));
        reply.append(target);
        ++count;
    }
    if (found) {
        for (const QByteArray &address : addresses) {
            appendOwner(chain.last().first);
            // An A record: type 1, class 1, 60 s again, and four bytes of data.
            appendU16(reply, 1);
            appendU16(reply, 1);
            appendU16(reply, 0);
            appendU16(reply, 60);
            appendU16(reply, 4);
            reply.append(address);
            ++count;
        }
    }
    // The number of answers is known only now, so it replaces the zeros put there earlier.
    reply[6] = char(count >> 8);
    reply[7] = char(count & 0xff);
    return reply;
}

} // namespace qortest
