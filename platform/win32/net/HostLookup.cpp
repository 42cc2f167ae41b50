#include "win32/net/HostLookup.h"

#include <QDebug>
#include <QtEndian>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace win32 {

namespace {

// What the lookup thread hands back; shared, so that a caller that gave up may leave first.
struct LookupState
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QList<QHostAddress> addresses;
};

QList<QHostAddress> systemLookup(const QByteArray &aceName)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    QList<QHostAddress> addresses;
    if (::getaddrinfo(aceName.constData(), nullptr, &hints, &result) != 0)
        return addresses;
    for (const addrinfo *entry = result; entry; entry = entry->ai_next) {
        if (!entry->ai_addr || (entry->ai_family != AF_INET && entry->ai_family != AF_INET6))
            continue;
        const QHostAddress address(entry->ai_addr);
        if (!addresses.contains(address))
            addresses.append(address);
    }
    ::freeaddrinfo(result);
    return addresses;
}

void followChain(const QByteArray &name, const QList<DnsRecord> &records, QList<QHostAddress> *addresses)
{
    QByteArray current = name;
    // Each CNAME can move the name on once; a loop in the answer ends with the records.
    for (int step = 0; step <= records.size(); ++step) {
        bool moved = false;
        for (const DnsRecord &record : records) {
            if (record.type == DNS_TYPE_CNAME && record.name.compare(current, Qt::CaseInsensitive) == 0) {
                current = record.target;
                moved = true;
                break;
            }
        }
        if (!moved)
            break;
    }
    for (const DnsRecord &record : records) {
        if (record.type == DNS_TYPE_A && record.ipv4 != 0 && record.name.compare(current, Qt::CaseInsensitive) == 0) {
            const QHostAddress address(qFromBigEndian(record.ipv4));
            if (!addresses->contains(address))
                addresses->append(address);
        }
    }
}

} // namespace

QList<QHostAddress> lookupHostWithin(const QString &name, int timeoutMs, bool *timedOut)
{
    if (timedOut)
        *timedOut = false;
    const QByteArray aceName = QUrl::toAce(name);
    if (aceName.isEmpty()) {
        qWarning() << "win32::lookupHostWithin: not a host name:" << name;
        return {};
    }
    auto state = std::make_shared<LookupState>();
    try {
        std::thread([state, aceName] {
            QList<QHostAddress> addresses = systemLookup(aceName);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->addresses = std::move(addresses);
            state->finished = true;
            state->done.notify_all();
        }).detach();
    } catch (const std::system_error &error) {
        qWarning() << "win32::lookupHostWithin: no lookup thread:" << error.what();
        return {};
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state->finished; })) {
        qWarning() << "win32::lookupHostWithin: no answer within" << timeoutMs << "ms for" << name;
        if (timedOut)
            *timedOut = true;
        return {};
    }
    return state->addresses;
}

QList<QHostAddress> lookupHostVia(const QString &name, const QVector<DnsServerAddress> &servers, int timeoutMs)
{
    QList<QHostAddress> addresses;
    const QByteArray aceName = QUrl::toAce(name);
    if (aceName.isEmpty()) {
        qWarning() << "win32::lookupHostVia: not a host name:" << name;
        return addresses;
    }
    QList<DnsRecord> records;
    const DWORD result = DnsQuery_A(aceName, DNS_TYPE_A, DNS_QUERY_BYPASS_CACHE | DNS_QUERY_NO_HOSTS_FILE, servers,
                                    &records, timeoutMs);
    if (result == ERROR_SUCCESS)
        followChain(aceName, records, &addresses);
    return addresses;
}

} // namespace win32
