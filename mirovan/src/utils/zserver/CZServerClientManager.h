#pragma once
// The process-wide table of the clients connected to the local command servers: one record
// per socket, with its buffers, from its first data until it goes away.
#include "utils/SafeSingleton.h"

#include <QByteArray>
#include <QObject>
#include <map>
#include <memory>

class QLocalSocket;

struct CZClientRecord
{
    QLocalSocket *socket = nullptr;  // borrowed: the server owns its connections
    QByteArray receiveBuffer;
    QByteArray sendBuffer;
};

class CZServerClientManager : public QObject, public SafeSingleton<CZServerClientManager>
{
    Q_OBJECT
public:
    // The record of `socket`, created on first use; it is removed when the socket is destroyed.
    CZClientRecord &recordFor(QLocalSocket *socket);
    CZClientRecord *find(QLocalSocket *socket);
    void remove(QLocalSocket *socket);

private:
    friend class SafeSingleton<CZServerClientManager>;
    CZServerClientManager() = default;

    std::map<QLocalSocket *, std::unique_ptr<CZClientRecord>> m_records;
};
