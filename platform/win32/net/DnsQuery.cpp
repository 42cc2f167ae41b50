#include "win32/net/DnsQuery.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace win32 {

namespace {

constexpr DWORD WSAECONNREFUSED = 10061;
constexpr WORD kClassIn = 1;
constexpr int kHeaderSize = 12;
constexpr int kMaxNameLength = 253;
constexpr int kMaxLabelLength = 63;

quint16 readU16(const QByteArray &p, int at)
{
    return quint16((quint8(p.at(at)) << 8) | quint8(p.at(at + 1)));
}

void appendU16(QByteArray &p, quint16 v)
{
    p.append(char(v >> 8));
    p.append(char(v & 0xff));
}

// Reads a possibly compressed name starting at `at`; *next is the offset after the name as it
// stands at `at` (a pointer counts two bytes). False for a malformed name.
bool readName(const QByteArray &p, int at, QByteArray *name, int *next)
{
    name->clear();
    int pos = at;
    int end = -1;
    int jumps = 0;
    for (;;) {
        if (pos >= p.size())
            return false;
        const quint8 length = quint8(p.at(pos));
        if ((length & 0xC0) == 0xC0) {
            if (pos + 1 >= p.size() || ++jumps > 32)
                return false;
            if (end < 0)
                end = pos + 2;
            pos = ((length & 0x3F) << 8) | quint8(p.at(pos + 1));
            continue;
        }
        if (length & 0xC0)
            return false;
        if (length == 0) {
            if (end < 0)
                end = pos + 1;
            break;
        }
        if (pos + 1 + length > p.size())
            return false;
        if (!name->isEmpty())
            name->append('.');
        name->append(p.constData() + pos + 1, length);
        if (name->size() > 255)
            return false;
        pos += 1 + length;
    }
    *next = end;
    return true;
}

DWORD rcodeError(int rcode)
{
    switch (rcode) {
    case 0: return ERROR_SUCCESS;
    case 1: return DNS_ERROR_RCODE_FORMAT_ERROR;
    case 2: return DNS_ERROR_RCODE_SERVER_FAILURE;
    case 3: return DNS_ERROR_RCODE_NAME_ERROR;
    case 4: return DNS_ERROR_RCODE_NOT_IMPLEMENTED;
    case 5: return DNS_ERROR_RCODE_REFUSED;
    default: return DNS_ERROR_RCODE;
    }
}

bool isFinalAnswer(DWORD result)
{
    return result == ERROR_SUCCESS || result == DNS_ERROR_RCODE_NAME_ERROR || result == DNS_INFO_NO_RECORDS;
}

// Closes the socket when the query to one server is over.
class UdpSocket
{
public:
    UdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// One query to one server; the answer decides or the server is passed over.
DWORD queryServer(const QByteArray &query, quint16 id, const DnsServerAddress &server, int timeoutMs,
                  QList<DnsRecord> *records)
{
    UdpSocket socket;
    if (socket.fd() < 0)
        return DNS_ERROR_RCODE_SERVER_FAILURE;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port);
    address.sin_addr.s_addr = server.ipv4;
    // A connected socket takes datagrams from this server only and learns of a closed port.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::send(socket.fd(), query.constData(), size_t(query.size()), 0) != query.size())
        return WSAECONNREFUSED;

    QElapsedTimer clock;
    clock.start();
    QByteArray buffer(65536, Qt::Uninitialized);
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return ERROR_TIMEOUT;
        pollfd pfd{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ERROR_TIMEOUT;
        const ssize_t n = ::recv(socket.fd(), buffer.data(), size_t(buffer.size()), 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return WSAECONNREFUSED;
        }
        const QByteArray packet = buffer.left(int(n));
        // A late answer to an earlier query of this port is no answer to this one.
        if (packet.size() >= 2 && readU16(packet, 0) != id)
            continue;
        return parseDnsResponse(packet, id, records);
    }
}

} // namespace

QVector<DnsServerAddress> parseDnsServerList(const QString &text)
{
    QVector<DnsServerAddress> servers;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    const QStringList entries = text.split(separators, Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        QString host = entry;
        int port = 53;
        const int colon = entry.indexOf(QLatin1Char(':'));
        bool ok = true;
        if (colon >= 0) {
            host = entry.left(colon);
            port = entry.mid(colon + 1).toInt(&ok);
        }
        in_addr parsed{};
        if (!ok || port < 1 || port > 65535 || ::inet_pton(AF_INET, host.toLatin1().constData(), &parsed) != 1) {
            qWarning() << "win32::parseDnsServerList: not an IPv4 name server:" << entry;
            continue;
        }
        DnsServerAddress server;
        server.ipv4 = parsed.s_addr;
        server.port = quint16(port);
        servers.append(server);
    }
    return servers;
}

QString ipv4Text(quint32 networkOrder)
{
    in_addr address{};
    address.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return QString::fromLatin1(text);
}

QString dnsServerText(const DnsServerAddress &server)
{
    const QString address = ipv4Text(server.ipv4);
    return server.port == 53 ? address : address + QLatin1Char(':') + QString::number(server.port);
}

QByteArray buildDnsQuery(quint16 id, const QByteArray &name, WORD type)
{
    QByteArray host = name;
    if (host.endsWith('.'))
        host.chop(1);
    if (host.isEmpty() || host.size() > kMaxNameLength)
        return QByteArray();
    QByteArray packet;
    appendU16(packet, id);
    appendU16(packet, 0x0100); // standard query, recursion desired
    appendU16(packet, 1);      // one question
    appendU16(packet, 0);
    appendU16(packet, 0);
    appendU16(packet, 0);
    for (const QByteArray &label : host.split('.')) {
        if (label.isEmpty() || label.size() > kMaxLabelLength)
            return QByteArray();
        for (const char c : label) {
            if (quint8(c) <= 0x20 || quint8(c) >= 0x7f)
                return QByteArray();
        }
        packet.append(char(label.size()));
        packet.append(label);
    }
    packet.append('\0');
    appendU16(packet, type);
    appendU16(packet, kClassIn);
    return packet;
}

DWORD parseDnsResponse(const QByteArray &packet, quint16 id, QList<DnsRecord> *records)
{
    records->clear();
    if (packet.size() < kHeaderSize || readU16(packet, 0) != id)
        return DNS_ERROR_BAD_PACKET;
    const quint16 flags = readU16(packet, 2);
    const bool isResponse = flags & 0x8000;
    const bool truncated = flags & 0x0200;
    if (!isResponse || ((flags >> 11) & 0xF) != 0 || truncated)
        return DNS_ERROR_BAD_PACKET;
    const DWORD rcode = rcodeError(flags & 0xF);
    if (rcode != ERROR_SUCCESS)
        return rcode;

    const int questions = readU16(packet, 4);
    const int answers = readU16(packet, 6);
    int pos = kHeaderSize;
    QByteArray name;
    for (int i = 0; i < questions; ++i) {
        if (!readName(packet, pos, &name, &pos) || pos + 4 > packet.size())
            return DNS_ERROR_BAD_PACKET;
        pos += 4;
    }
    QList<DnsRecord> found;
    for (int i = 0; i < answers; ++i) {
        DnsRecord record;
        if (!readName(packet, pos, &record.name, &pos) || pos + 10 > packet.size())
            return DNS_ERROR_BAD_PACKET;
        record.type = readU16(packet, pos);
        const quint16 recordClass = readU16(packet, pos + 2);
        const int dataLength = readU16(packet, pos + 8);
        const int data = pos + 10;
        if (data + dataLength > packet.size())
            return DNS_ERROR_BAD_PACKET;
        pos = data + dataLength;
        if (recordClass != kClassIn)
            continue;
        if (record.type == DNS_TYPE_A) {
            if (dataLength != 4)
                return DNS_ERROR_BAD_PACKET;
            std::memcpy(&record.ipv4, packet.constData() + data, 4);
            found.append(record);
        } else if (record.type == DNS_TYPE_CNAME) {
            int after = 0;
            if (!readName(packet, data, &record.target, &after) || after > pos)
                return DNS_ERROR_BAD_PACKET;
            found.append(record);
        }
    }
    if (found.isEmpty())
        return DNS_INFO_NO_RECORDS;
    *records = found;
    return ERROR_SUCCESS;
}

DWORD DnsQuery_A(const QByteArray &name, WORD type, DWORD options, const QVector<DnsServerAddress> &servers,
                 QList<DnsRecord> *records, int timeoutMs)
{
    Q_UNUSED(options) // no cache and no hosts file to bypass
    records->clear();
    if (servers.isEmpty())
        return DNS_ERROR_NO_DNS_SERVERS;
    const quint16 id = quint16(QRandomGenerator::global()->generate());
    const QByteArray query = buildDnsQuery(id, name, type);
    if (query.isEmpty())
        return ERROR_INVALID_NAME;
    DWORD result = ERROR_TIMEOUT;
    for (const DnsServerAddress &server : servers) {
        result = queryServer(query, id, server, timeoutMs, records);
        if (isFinalAnswer(result))
            return result;
        records->clear();
    }
    return result;
}

} // namespace win32
