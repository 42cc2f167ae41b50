#include "utils/windows/dnsrescue/DNSRescue.h"

#include "ClientContext.h"
#include "win32/LastError.h"
#include "win32/net/Winsock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Defaults of the build: public DNS services, asked in this order.
const char kBuiltInServers[] = "223.5.5.5,223.6.6.6,119.29.29.29,180.76.76.76,114.114.114.114,8.8.8.8";
constexpr int kServerTimeoutMs = 1000;

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The Winsock code of a getaddrinfo result, which callers read as the thread's socket error.
int socketErrorOf(int code)
{
    constexpr int kTryAgain = 11002;
    constexpr int kNoRecovery = 11003;
    constexpr int kNoData = 11004;
    constexpr int kNotEnoughMemory = 8;
    constexpr int kFamilyNotSupported = 10047;
    switch (code) {
    case 0: return 0;
    case EAI_NONAME: return win32::WSAHOST_NOT_FOUND;
    case EAI_NODATA: return kNoData;
    case EAI_AGAIN: return kTryAgain;
    case EAI_MEMORY: return kNotEnoughMemory;
    case EAI_FAMILY: return kFamilyNotSupported;
    case EAI_BADFLAGS: return win32::WSAEINVAL;
    case EAI_SYSTEM: return win32::wsaErrorOf(errno);
    default: return kNoRecovery;
    }
}

int failedWith(int code)
{
    win32::WSASetLastError(socketErrorOf(code));
    return code;
}

QByteArray withoutFinalDot(const char *node)
{
    QByteArray name(node);
    if (name.endsWith('.'))
        name.chop(1);
    return name;
}

} // namespace

DNSRescue &DNSRescue::instance()
{
    static DNSRescue rescue;
    return rescue;
}

DNSRescue::DNSRescue(GetAddrInfo systemFunction) : systemFunction(systemFunction)
{
}

int DNSRescue::install()
{
    DNSRescue &rescue = instance();
    rescue.InitDNSServerIPList();
    const GetAddrInfo found = hook::systemGetaddrinfo();
    if (!found)
        return int(win32::GetLastError());
    rescue.systemFunction.store(found);
    return int(hook::installGetaddrinfo(&DNSRescue::installedHook));
}

int DNSRescue::installedHook(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    return instance().getaddrinfoHook(node, service, hints, result);
}

void DNSRescue::InitDNSServerIPList()
{
    {
        QMutexLocker lock(&serverMutex);
        if (serversBuilt)
            return;
    }
    // A setting over the built-in resolvers, for networks that block them (and for a local
    // server in tests); an empty or unreadable setting keeps the built-in list.
    QString configured;
    const ClientContext *context = onMainThread() ? ClientContext::instance() : nullptr;
    if (context)
        configured = context->getConfigValue(QStringLiteral("dnsRescueServers")).trimmed();
    InitDNSServerIPList(configured);
}

void DNSRescue::InitDNSServerIPList(const QString &serverList)
{
    QMutexLocker lock(&serverMutex);
    if (serversBuilt)
        return;
    QVector<win32::DnsServerAddress> list = win32::parseDnsServerList(serverList);
    if (list.isEmpty())
        list = win32::parseDnsServerList(QString::fromLatin1(kBuiltInServers));
    if (list.size() > kMaxServers)
        list.resize(kMaxServers);
    for (const win32::DnsServerAddress &server : list)
        qDebug().noquote() << "DNS Address:" + win32::dnsServerText(server);
    servers = list;
    serversBuilt = true;
}

QVector<win32::DnsServerAddress> DNSRescue::serverList() const
{
    QMutexLocker lock(&serverMutex);
    return servers;
}

int DNSRescue::getaddrinfoHook(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    const GetAddrInfo system = systemFunction.load();
    // Callers read getaddrinfo's own codes here: EAI_FAIL stands where Winsock's is WSAEINVAL.
    if (!system || !result)
        return EAI_FAIL;
    const int code = system(node, service, hints, result);
    const bool noSuchName = code == EAI_NONAME || code == EAI_NODATA;
    // A caller that asked for no lookup at all gets none.
    const bool numericOnly = hints && (hints->ai_flags & AI_NUMERICHOST);
    if (!noSuchName || !node || numericOnly)
        return code == 0 ? 0 : failedWith(code);
    addrinfo *kept = *result;
    *result = nullptr;
    InitDNSServerIPList();
    if (resolve(node, service, hints, result) == 0 && *result) {
        if (kept)
            ::freeaddrinfo(kept);
        win32::WSASetLastError(0);
        return 0;
    }
    *result = kept;
    return failedWith(code);
}

int DNSRescue::resolve(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    // EAI_FAIL for Winsock's WSAEINVAL, as in getaddrinfoHook.
    if (!node)
        return EAI_FAIL;
    // Answer records name their owners without the root's final dot, and the cache goes by them.
    const QByteArray name = withoutFinalDot(node);
    AddressPair pair;
    if (!lookupCache(name, pair)) {
        quint32 found[2] = {0, 0};
        if (!queryServers(name, found, 2))
            return EAI_FAIL;
        pair = {found[0], found[1]};
        storeCache(name, pair);
    }

    // A list of the kind the caller asked for (socket type, protocol, port), made by the
    // system for "localhost", carries the addresses. They are IPv4 only, so the template is
    // asked for IPv4 and without a canonical name, which would be that of "localhost", and
    // without AI_ADDRCONFIG, under which a host with no IPv4 address but loopback gets no entry.
    addrinfo templateHints{};
    if (hints) {
        templateHints.ai_flags = hints->ai_flags;
        templateHints.ai_family = hints->ai_family;
        templateHints.ai_socktype = hints->ai_socktype;
        templateHints.ai_protocol = hints->ai_protocol;
    }
    if (templateHints.ai_family != AF_UNSPEC && templateHints.ai_family != AF_INET)
        return EAI_FAMILY;
    templateHints.ai_family = AF_INET;
    templateHints.ai_flags &= ~(AI_CANONNAME | AI_ADDRCONFIG | AI_V4MAPPED | AI_ALL);
    addrinfo *list = nullptr;
    const GetAddrInfo system = systemFunction.load();
    if (!system)
        return EAI_FAIL;
    const int code = system("localhost", service, &templateHints, &list);
    if (code != 0)
        return code;
    // Entries take the first and the second address in turn, in list order.
    int index = 0;
    for (addrinfo *entry = list; entry && entry->ai_addr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in))
            continue;
        reinterpret_cast<sockaddr_in *>(entry->ai_addr)->sin_addr.s_addr = index++ % 2 == 0 ? pair.first : pair.second;
    }
    *result = list;
    return 0;
}

int DNSRescue::rotationFor(qint64 elapsedMs, int serverCount)
{
    const qint64 seconds = (elapsedMs + 50) / 1000;
    return seconds > 0 && seconds < serverCount ? int(seconds) : 0;
}

bool DNSRescue::queryServers(const QByteArray &name, quint32 *addressSlots, int capacity)
{
    std::fill(addressSlots, addressSlots + capacity, 0u);
    const QVector<win32::DnsServerAddress> asked = serverList();
    QElapsedTimer clock;
    clock.start();
    QList<win32::DnsRecord> records;
    const DWORD code = win32::DnsQuery_A(name, win32::DNS_TYPE_A,
                                         win32::DNS_QUERY_BYPASS_CACHE | win32::DNS_QUERY_NO_HOSTS_FILE, asked,
                                         &records, kServerTimeoutMs);
    if (code == ERROR_SUCCESS) {
        const int places = rotationFor(clock.elapsed(), int(asked.size()));
        if (places > 0) {
            QMutexLocker lock(&serverMutex);
            if (places < servers.size())
                std::rotate(servers.begin(), servers.begin() + places, servers.end());
        }
    }
    if (code != ERROR_SUCCESS)
        return false;

    QByteArray alias;
    int filled = 0;
    for (const win32::DnsRecord &record : records) {
        if (record.type == win32::DNS_TYPE_CNAME) {
            if (record.name == name)
                alias = record.target;
            else if (!alias.isEmpty() && record.name == alias)
                alias = record.target;
        } else if (record.type == win32::DNS_TYPE_A) {
            const bool owned = record.name == name || (!alias.isEmpty() && record.name == alias);
            if (owned && record.ipv4 != 0 && filled < capacity)
                addressSlots[filled++] = record.ipv4;
        }
    }
    return filled > 0;
}

bool DNSRescue::lookupCache(const QByteArray &name, AddressPair &pair) const
{
    QMutexLocker lock(&cacheMutex);
    const auto found = cache.constFind(name);
    if (found == cache.constEnd())
        return false;
    pair = found.value();
    return true;
}

bool DNSRescue::storeCache(const QByteArray &name, AddressPair &pair)
{
    if (pair.first == 0 && pair.second == 0)
        return false;
    if (pair.first == 0)
        pair.first = pair.second;
    if (pair.second == 0)
        pair.second = pair.first;
    QMutexLocker lock(&cacheMutex);
    cache.insert(name, pair);
    return true;
}
