#pragma once
// Client of a local command server: connects by name, frames outgoing messages, reassembles
// incoming frames and hands each complete one to the subclass; the reserved test message is
// consumed here.
#include "utils/zserver/ZHeader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QLocalSocket;

class CZClient : public QObject
{
    Q_OBJECT
public:
    explicit CZClient(QObject *parent = nullptr);
    ~CZClient() override;

    // Connects to the server `serverName`, waiting at most 3000 ms; true at once while the
    // socket is connecting or connected already.
    bool init(const QString &serverName);
    // Frames and writes one message; bytes the socket cannot take yet go out before the next.
    void send(quint32 type, const QByteArray &body);

    // Test messages received by all clients of this process.
    static int testMessageCount();

protected:
    // Called for every complete frame other than the test message; the body is the first
    // header.length bytes of `buffer`.
    virtual void onMessage(const zHeader &header, const QByteArray &buffer) = 0;

protected slots:
    virtual void slotConnected();
    virtual void slotDisconnected();
    void slotReadyRead();

private:
    void handleTestMessage(const zHeader &header);

    bool m_connected = false;                // outcome of the last connection attempt
    std::unique_ptr<QLocalSocket> m_socket;  // created by the first init, kept for life
    QByteArray m_receiveBuffer;
    QByteArray m_sendBuffer;
};
