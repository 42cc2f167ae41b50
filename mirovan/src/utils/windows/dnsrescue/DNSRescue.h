#pragma once
// A second way to resolve host names: when the system resolver says that a name does not exist,
// a list of public resolvers is asked directly and the answer is handed back in the form the
// system resolver would have used. install() puts it in place of getaddrinfo for every caller
// of the process, until the process ends; nothing installs it at start-up. Usable from any thread.
#include "hook/ResolverHook.h"
#include "win32/net/DnsQuery.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVector>

#include <atomic>

#include <netdb.h>

class DNSRescue
{
public:
    using GetAddrInfo = int (*)(const char *node, const char *service, const addrinfo *hints, addrinfo **result);
    // The first and the second address found, IPv4 in network byte order.
    using AddressPair = QPair<quint32, quint32>;

    static constexpr int kMaxServers = 20;

    // The process's one instance, over the system's getaddrinfo.
    static DNSRescue &instance();
    // Tests put their own system resolver underneath. The default is the C library's own
    // function: the program's getaddrinfo is the hook layer's, which would lead back here.
    explicit DNSRescue(GetAddrInfo systemFunction = hook::systemGetaddrinfo());

    // Builds the instance's server list and sends every getaddrinfo of the process through its
    // getaddrinfoHook. 0, or the error code when the system's function cannot be found or the
    // replacement is installed already (installing happens once and never stacks).
    static int install();

    // Builds the server list once: the setting "dnsRescueServers" ("a.b.c.d" or "a.b.c.d:port"
    // entries), else the built-in public resolvers. The setting is read on the main thread only;
    // a first use on another thread takes the built-in list.
    void InitDNSServerIPList();
    void InitDNSServerIPList(const QString &serverList);
    QVector<win32::DnsServerAddress> serverList() const;

    // getaddrinfo's signature and result codes. Only "no such name" (EAI_NONAME, EAI_NODATA)
    // from the system resolver starts the fallback; when it fails too, the system's own result
    // stands. The thread's socket error (WSAGetLastError) follows the result, as Windows callers
    // of getaddrinfo read it. The result list is freed with freeaddrinfo as usual.
    int getaddrinfoHook(const char *node, const char *service, const addrinfo *hints, addrinfo **result);
    int resolve(const char *node, const char *service, const addrinfo *hints, addrinfo **result);
    // One query over the server list; true when a slot holds an address.
    bool queryServers(const QByteArray &name, quint32 *addressSlots, int capacity);
    bool lookupCache(const QByteArray &name, AddressPair &pair) const;
    // Refuses two zero addresses; a single zero one becomes the other (in pair as well).
    bool storeCache(const QByteArray &name, AddressPair &pair);

    // How many places the server list moves after a successful query that took elapsedMs:
    // the servers that did not answer in time (about one second each) go to the end.
    static int rotationFor(qint64 elapsedMs, int serverCount);

private:
    // The replacement installed for the process: the instance's getaddrinfoHook.
    static int installedHook(const char *node, const char *service, const addrinfo *hints, addrinfo **result);

    std::atomic<GetAddrInfo> systemFunction; // set again by install while other threads resolve
    mutable QMutex serverMutex;
    QVector<win32::DnsServerAddress> servers;
    bool serversBuilt = false;
    mutable QMutex cacheMutex;
    QHash<QByteArray, AddressPair> cache; // no expiry, no size limit
};
