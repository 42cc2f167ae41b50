#pragma once
// Blocking host lookups with a time limit: through the system resolver (what QHostInfo::fromName
// answers), or through a given list of name servers. Usable from any thread.
#include "win32/net/DnsQuery.h"

#include <QHostAddress>
#include <QList>
#include <QString>

namespace win32 {

// The addresses of a host name from the system resolver, in its order and without repeats.
// Gives up after timeoutMs (*timedOut set): the system call cannot be cancelled, so it ends on a
// thread of its own and its late answer is dropped.
QList<QHostAddress> lookupHostWithin(const QString &name, int timeoutMs, bool *timedOut = nullptr);

// The IPv4 addresses of a host name asked of the servers (DnsQuery_A, each server waited for up
// to timeoutMs); a CNAME chain in the answer is followed to its end. Names compare without case.
QList<QHostAddress> lookupHostVia(const QString &name, const QVector<DnsServerAddress> &servers, int timeoutMs);

} // namespace win32
