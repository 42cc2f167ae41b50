#include "utils/zserver/CZServerClientManager.h"

#include <QLocalSocket>

CZClientRecord &CZServerClientManager::recordFor(QLocalSocket *socket)
{
    auto &record = m_records[socket];
    if (!record) {
        record = std::make_unique<CZClientRecord>();
        record->socket = socket;
        // A socket can go without a disconnection (its server deleted); its address must not
        // hand a stale record to a later socket.
        connect(socket, &QObject::destroyed, this, [this, socket] { remove(socket); });
    }
    return *record;
}

CZClientRecord *CZServerClientManager::find(QLocalSocket *socket)
{
    const auto it = m_records.find(socket);
    return it == m_records.end() ? nullptr : it->second.get();
}

void CZServerClientManager::remove(QLocalSocket *socket)
{
    m_records.erase(socket);
}
