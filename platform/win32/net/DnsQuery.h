#pragma once
// DNS queries against a given list of servers, the shape of the Windows DnsQuery_A call with an
// IP4_ARRAY of servers: a small UDP client that asks the servers one after the other and takes
// the first answer. It never reads a cache or the hosts file. Usable from any thread.
#include "win32/Win32Types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

namespace win32 {

// Record types (DNS_TYPE_*).
constexpr WORD DNS_TYPE_A = 0x0001;
constexpr WORD DNS_TYPE_CNAME = 0x0005;

// Query options (DNS_QUERY_*). This client has neither a cache nor a hosts file, so both always hold.
constexpr DWORD DNS_QUERY_STANDARD = 0x00000000;
constexpr DWORD DNS_QUERY_BYPASS_CACHE = 0x00000008;
constexpr DWORD DNS_QUERY_NO_HOSTS_FILE = 0x00000040;

// Results of DnsQuery_A besides ERROR_SUCCESS and ERROR_TIMEOUT (no server answered in time).
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD DNS_ERROR_RCODE_FORMAT_ERROR = 9001;
constexpr DWORD DNS_ERROR_RCODE_SERVER_FAILURE = 9002;
constexpr DWORD DNS_ERROR_RCODE_NAME_ERROR = 9003;
constexpr DWORD DNS_ERROR_RCODE_NOT_IMPLEMENTED = 9004;
constexpr DWORD DNS_ERROR_RCODE_REFUSED = 9005;
constexpr DWORD DNS_ERROR_RCODE = 9504; // another response code
constexpr DWORD DNS_INFO_NO_RECORDS = 9501;
constexpr DWORD DNS_ERROR_BAD_PACKET = 9502;
constexpr DWORD DNS_ERROR_NO_DNS_SERVERS = 9852;

// One name server: an IPv4 address in network byte order and its UDP port.
struct DnsServerAddress
{
    quint32 ipv4 = 0;
    quint16 port = 53;

    bool operator==(const DnsServerAddress &other) const { return ipv4 == other.ipv4 && port == other.port; }
};

// One answer record. Names are dotted texts without the final dot, as the server wrote them.
struct DnsRecord
{
    QByteArray name;
    WORD type = 0;
    quint32 ipv4 = 0;  // DNS_TYPE_A: the address, network byte order
    QByteArray target; // DNS_TYPE_CNAME: the canonical name
};

// "a.b.c.d" or "a.b.c.d:port" entries separated by commas, semicolons or white space. A bad entry
// is logged and left out.
QVector<DnsServerAddress> parseDnsServerList(const QString &text);
// "a.b.c.d", with ":port" when the port is not 53.
QString dnsServerText(const DnsServerAddress &server);
// An IPv4 address in network byte order as dotted text.
QString ipv4Text(quint32 networkOrder);

// Asks the servers in order, each for up to timeoutMs, for records of `type` of the name; the
// first server that gives a usable answer decides. A name error is an answer; a server that fails,
// refuses, sends a broken packet or stays silent is passed over. ERROR_SUCCESS with the answer
// records, else the code of the last server's failure (ERROR_TIMEOUT when it stayed silent).
DWORD DnsQuery_A(const QByteArray &name, WORD type, DWORD options, const QVector<DnsServerAddress> &servers,
                 QList<DnsRecord> *records, int timeoutMs = 1000);

// The query packet with recursion desired; empty when the name is no valid host name.
QByteArray buildDnsQuery(quint16 id, const QByteArray &name, WORD type);
// Reads a response to the query with that id: ERROR_SUCCESS with the answer records, a
// DNS_ERROR_RCODE_* code, DNS_INFO_NO_RECORDS, or DNS_ERROR_BAD_PACKET for a packet that is
// malformed, truncated or no response to the query.
DWORD parseDnsResponse(const QByteArray &packet, quint16 id, QList<DnsRecord> *records);

} // namespace win32
