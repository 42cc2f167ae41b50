#include "win32/net/DnsQuery.h"
#include "win32/net/HostLookup.h"

#include "TestDnsServer.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace win32;
using qortest::TestDnsServer;

namespace {

// Builds response packets for the parser, piece by piece.
struct Packet
{
    QByteArray bytes;

    Packet &u16(quint16 v)
    {
        bytes.append(char(v >> 8)).append(char(v & 0xff));
        return *this;
    }
    Packet &u32(quint32 v) { return u16(quint16(v >> 16)).u16(quint16(v)); }
    Packet &name(const QByteArray &dotted)
    {
        for (const QByteArray &label : dotted.split('.'))
            bytes.append(char(label.size())).append(label);
        bytes.append('\0');
        return *this;
    }
    Packet &raw(const QByteArray &b)
    {
        bytes.append(b);
        return *this;
    }
    Packet &header(quint16 id, quint16 flags, quint16 questions, quint16 answers)
    {
        return u16(id).u16(flags).u16(questions).u16(answers).u16(0).u16(0);
    }
    Packet &question(const QByteArray &dotted) { return name(dotted).u16(DNS_TYPE_A).u16(1); }
    // An A record whose owner is a pointer to offset 12, the question's name.
    Packet &aAtQuestion(const char *ipv4, quint16 recordClass = 1)
    {
        in_addr a{};
        inet_pton(AF_INET, ipv4, &a);
        return u16(0xC00C).u16(DNS_TYPE_A).u16(recordClass).u32(60).u16(4).raw(
            QByteArray(reinterpret_cast<const char *>(&a.s_addr), 4));
    }
};

quint32 ip(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

DnsServerAddress serverOf(const TestDnsServer &server)
{
    return parseDnsServerList(server.serverText()).value(0);
}

} // namespace

TEST(DnsQuery, QueryPacketsOnlyForValidHostNames)
{
    const QByteArray packet = buildDnsQuery(0x1234, "api.example.", DNS_TYPE_A);
    EXPECT_EQ(packet.toHex(), QByteArray("12340100000100000000000003617069076578616d706c650000010001"));
    const QByteArray longLabel(64, 'a');
    for (const QByteArray &bad : {QByteArray(), QByteArray("."), QByteArray("a..b"), QByteArray("a b"),
                                  QByteArray("tab\tname"), longLabel, QByteArray(254, 'a')}) {
        SCOPED_TRACE(bad.constData());
        EXPECT_TRUE(buildDnsQuery(1, bad, DNS_TYPE_A).isEmpty());
    }
}

TEST(DnsQuery, ResponsesAreReadOrRefusedAsBroken)
{
    struct Case {
        const char *name;
        QByteArray packet;
        DWORD result;
        int records;
    };
    const Case cases[] = {
        {"answer with compression", Packet().header(7, 0x8180, 1, 2).question("a.test").aAtQuestion("10.0.0.1")
                                        .aAtQuestion("10.0.0.2").bytes, ERROR_SUCCESS, 2},
        {"other class skipped", Packet().header(7, 0x8180, 1, 2).question("a.test").aAtQuestion("10.0.0.1", 3)
                                    .aAtQuestion("10.0.0.2").bytes, ERROR_SUCCESS, 1},
        {"no such name", Packet().header(7, 0x8183, 1, 0).question("a.test").bytes, DNS_ERROR_RCODE_NAME_ERROR, 0},
        {"refused", Packet().header(7, 0x8185, 1, 0).question("a.test").bytes, DNS_ERROR_RCODE_REFUSED, 0},
        {"no answers", Packet().header(7, 0x8180, 1, 0).question("a.test").bytes, DNS_INFO_NO_RECORDS, 0},
        {"other id", Packet().header(8, 0x8180, 1, 1).question("a.test").aAtQuestion("10.0.0.1").bytes,
         DNS_ERROR_BAD_PACKET, 0},
        {"a query, no response", Packet().header(7, 0x0100, 1, 0).question("a.test").bytes, DNS_ERROR_BAD_PACKET, 0},
        {"truncated", Packet().header(7, 0x8380, 1, 1).question("a.test").aAtQuestion("10.0.0.1").bytes,
         DNS_ERROR_BAD_PACKET, 0},
        {"short header", QByteArray::fromHex("00078180"), DNS_ERROR_BAD_PACKET, 0},
        {"cut in the question", Packet().header(7, 0x8180, 1, 0).raw("\x01" "a").bytes, DNS_ERROR_BAD_PACKET, 0},
        {"pointer loop", Packet().header(7, 0x8180, 0, 1).u16(0xC00C).u16(1).u16(1).u32(0).u16(4).u32(1).bytes,
         DNS_ERROR_BAD_PACKET, 0},
        {"pointer past the end", Packet().header(7, 0x8180, 0, 1).u16(0xC0FF).bytes, DNS_ERROR_BAD_PACKET, 0},
        {"data past the end", Packet().header(7, 0x8180, 1, 1).question("a.test").u16(0xC00C).u16(1).u16(1).u32(0)
                                  .u16(400).u32(1).bytes, DNS_ERROR_BAD_PACKET, 0},
        {"A of five bytes", Packet().header(7, 0x8180, 1, 1).question("a.test").u16(0xC00C).u16(1).u16(1).u32(0)
                                .u16(5).u32(1).raw("x").bytes, DNS_ERROR_BAD_PACKET, 0},
        {"label length with reserved bits", Packet().header(7, 0x8180, 1, 0).raw("\x41" "a").bytes,
         DNS_ERROR_BAD_PACKET, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<DnsRecord> records;
        EXPECT_EQ(parseDnsResponse(c.packet, 7, &records), c.result);
        EXPECT_EQ(records.size(), c.records);
    }
    QList<DnsRecord> records;
    parseDnsResponse(cases[0].packet, 7, &records);
    EXPECT_EQ(records.at(0).name, QByteArray("a.test"));
    EXPECT_EQ(records.at(1).ipv4, ip("10.0.0.2"));
}

TEST(DnsQuery, ServerListEntriesWithAndWithoutPort)
{
    const QVector<DnsServerAddress> list =
        parseDnsServerList(" 192.0.2.1, 192.0.2.2:5353;bad  10.0.0.1:0 10.0.0.2:70000 ::1 192.0.2.3 ");
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(dnsServerText(list.at(0)), QStringLiteral("192.0.2.1"));
    EXPECT_EQ(dnsServerText(list.at(1)), QStringLiteral("192.0.2.2:5353"));
    EXPECT_EQ(list.at(1).port, 5353);
    EXPECT_EQ(list.at(2).ipv4, ip("192.0.2.3"));
    EXPECT_TRUE(parseDnsServerList(QString()).isEmpty());
}

TEST(DnsQuery, AsksTheServersInTurnUntilOneAnswers)
{
    TestDnsServer silent;
    TestDnsServer live;
    ASSERT_TRUE(silent.start());
    ASSERT_TRUE(live.start());
    silent.setSilent(true);
    live.addA("a.test", "10.0.0.1");
    // A port nobody listens on refuses at once.
    const int closed = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(closed, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(closed, reinterpret_cast<sockaddr *>(&address), &length);
    DnsServerAddress refusing{address.sin_addr.s_addr, ntohs(address.sin_port)};
    ::close(closed);

    QList<DnsRecord> records;
    EXPECT_EQ(DnsQuery_A("a.test", DNS_TYPE_A, DNS_QUERY_BYPASS_CACHE, {refusing, serverOf(silent), serverOf(live)},
                         &records, 200),
              ERROR_SUCCESS);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).ipv4, ip("10.0.0.1"));
    EXPECT_EQ(silent.queryCount("a.test"), 1);

    EXPECT_EQ(DnsQuery_A("a.test", DNS_TYPE_A, 0, {serverOf(silent)}, &records, 100), ERROR_TIMEOUT);
    EXPECT_EQ(DnsQuery_A("a.test", DNS_TYPE_A, 0, {}, &records, 100), DNS_ERROR_NO_DNS_SERVERS);
    EXPECT_EQ(DnsQuery_A("bad name", DNS_TYPE_A, 0, {serverOf(live)}, &records, 100), ERROR_INVALID_NAME);
}

TEST(DnsQuery, NoSuchNameIsAnAnswerAndEndsTheQuery)
{
    TestDnsServer first;
    TestDnsServer second;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    second.addA("a.test", "10.0.0.1");
    QList<DnsRecord> records;
    EXPECT_EQ(DnsQuery_A("a.test", DNS_TYPE_A, 0, {serverOf(first), serverOf(second)}, &records, 500),
              DNS_ERROR_RCODE_NAME_ERROR);
    EXPECT_EQ(second.queryCount("a.test"), 0);
}

TEST(HostLookup, ViaServersFollowsTheCnameChain)
{
    TestDnsServer server;
    ASSERT_TRUE(server.start());
    server.addCname("www.example.test", "edge.cdn.test");
    server.addCname("edge.cdn.test", "node.cdn.test");
    server.addA("node.cdn.test", "203.0.113.5");
    const QList<QHostAddress> addresses = lookupHostVia("www.example.test", {serverOf(server)}, 500);
    EXPECT_EQ(addresses, QList<QHostAddress>({QHostAddress("203.0.113.5")}));
    EXPECT_TRUE(lookupHostVia("unknown.test", {serverOf(server)}, 500).isEmpty());
}

TEST(HostLookup, SystemResolverWithATimeLimit)
{
    bool timedOut = true;
    const QList<QHostAddress> addresses = lookupHostWithin("localhost", 5000, &timedOut);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(addresses.contains(QHostAddress::LocalHost) || addresses.contains(QHostAddress::LocalHostIPv6));
    EXPECT_TRUE(lookupHostWithin(QString(), 1000).isEmpty());
}
