#pragma once
// The TCP link of one whiteboard room: host lookup, connect, the enter handshake, keep-alive,
// reconnection after socket errors, frames out for the sender and bytes in for the package
// reader. Consumes the messages about the link itself (1021, 1022, 1023, 10011).
#include "new_net/Message.h"
#include "new_net/PackageReader.h"

#include <QAbstractSocket>
#include <QHostInfo>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class QTcpSocket;

namespace net {

class RoomMessageService;

// Why the room was exited, as passed to OnRoomExited.
enum RoomExitReason {
    ExitSocketError = 1,   // the socket reported an error
    ExitAfterFailure = 2,  // closed after an error or a refused handshake
    ExitClosed = 3,        // closed in any other state
};

class RoomConnection : public QObject
{
    Q_OBJECT
public:
    enum State {
        Idle = 0,
        Connecting = 1,
        Handshaking = 2,
        InRoom = 4,
        Failed = 5,
        Left = 7,
    };

    // Keep-alive period, also the delay of a reconnection attempt.
    static constexpr int KeepAliveIntervalMs = 5000;

    explicit RoomConnection(RoomMessageService *service);
    ~RoomConnection() override;

    // Refused (false) while connecting, handshaking or in the room: only the host name is kept.
    bool enterRoom(const QString &host, int port, const QString &roomId, int role, int roomType, int userId);
    bool enterRoomInternal(const QString &host, int port, const QString &roomId, int role, int roomType,
                           int userId);
    bool leaveRoom();
    bool leaveRoomInternal();
    bool destroyRoom();
    // Writes one frame; false when there is no socket or the socket refuses the bytes.
    bool sendPackage(const QByteArray &bytes, bool flush);
    void setKeepAliveEnabled(bool enabled);
    // Tests shorten the keep-alive period; the default is KeepAliveIntervalMs.
    void setKeepAliveInterval(int ms);

    bool handShakeAfterConnect();
    bool onHandShakeComplete(bool result, int permission);
    void connectionError_Handler(QAbstractSocket::SocketError error);

    int state() const { return m_state; }
    int serverRole() const { return m_serverRole; }
    QMap<int, int> permissions() const { return m_permissions; }
    int handshakeCount() const { return m_handshakeCount; }
    bool isStopped() const { return m_stopped; }
    PackageReader *packageReader() { return &m_packageReader; }

signals:
    void OnPackageReceived(QSharedPointer<QByteArray> data);

public slots:
    void onRoomConnected();
    void onDataReceived();
    void onSocketError(QAbstractSocket::SocketError error);
    void onSocketClosed();
    void onMessageReceived(qint32 cmdid, QSharedPointer<net::Message> message);
    void onMyRetryConnect();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // No socket, or one that is connecting or connected.
    bool linkUpOrComingUp() const;
    void keepAliveTick();

    RoomMessageService *m_service;
    QSharedPointer<QTcpSocket> m_socket;
    int m_state = Idle;
    QString m_host;
    int m_port = 0;
    QString m_roomId = QString(QChar(0xFFFF));
    int m_role = 0;
    int m_roomType = 0;
    int m_userId = 0;
    int m_serverRole = -1;
    int m_handshakeSerial = 0;
    QMap<int, int> m_permissions;
    int m_timerId = 0;
    int m_intervalMs = KeepAliveIntervalMs;
    bool m_reconnectNeeded = false;
    bool m_stopped = false;
    // Set by the first enterRoom: before it there is nothing to keep alive or reconnect to.
    bool m_enterRequested = false;
    PackageReader m_packageReader;
    int m_handshakeCount = 0;
    QHostInfo m_hostInfo;
    // The host name m_hostInfo was looked up for.
    QString m_resolvedHost;
};

} // namespace net

Q_DECLARE_METATYPE(net::RoomExitReason)
