#include "WhiteboardServer.h"

#include <QDataStream>
#include <QHostAddress>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <mutex>

namespace qortest {

namespace {

// Command ids of the protocol that the server handles.
enum : qint32 {
    SetPermission = 3,
    VirovovuMouse = 5,
    RequestPatchedMouse = 6,
    VirovovuMouseMove = 12,
    ReStaticDablo = 13,
    EnterRoom = 21,
    ExitRoom = 22,
    DestoryRoom = 23,
    AckOffset = 1000,
    S2C_RequestPatchedMouse = 2006,
    PintSyn = 2009,
    S2C_RequestPatchedMouseAck = 3006,
    PintAck = 3009,
    NotifyOffset = 10000,
    ErrorAck = 10011,
    DestoryRoomNotify = 10023,
    KeepAlive = 912918,
};

constexpr qint32 MaxFrame = 16 * 1024 * 1024;

QByteArray int32Body(std::initializer_list<qint32> values)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    for (qint32 v : values)
        out << v;
    return body;
}

QByteArray noSerialFrame(qint32 commandId, const QByteArray &body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(12 + body.size()) << commandId << qint32(4 + body.size());
    bytes.append(body);
    return bytes;
}

struct Member
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    int userId = -1;
    int role = 0;
    int permission = 1;
    QString roomId;
    bool entered = false;
};

} // namespace

class WhiteboardServerCore : public QObject
{
public:
    // Shared with the test thread.
    mutable std::mutex mutex;
    QList<WhiteboardServer::Frame> log;
    QMap<QString, QList<int>> roomMembers;
    int connections = 0;

    // Behaviour, set on the server thread.
    int enterResult = -1;
    bool answerEnter = true;
    int capacity = 1000;
    int studentPermission = 1;
    int destroyResult = 0;
    int relayDelayMs = 0;
    bool forwardPulls = true;
    bool reorder = false;

    bool listen(quint16 port)
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &WhiteboardServerCore::accept);
        m_heartbeat = new QTimer(this);
        connect(m_heartbeat, &QTimer::timeout, this, [this] {
            for (Member *m : qAsConst(m_members))
                if (m->entered)
                    send(m, WhiteboardServer::heartbeatFrame());
        });
        return m_server->listen(QHostAddress::LocalHost, port);
    }
    quint16 port() const { return m_server->serverPort(); }

    void setHeartbeatInterval(int ms)
    {
        if (ms > 0)
            m_heartbeat->start(ms);
        else
            m_heartbeat->stop();
    }

    void forUser(int userId, const std::function<void(Member *)> &action)
    {
        const QList<Member *> members = m_members;
        for (Member *m : members)
            if (m->userId == userId && m->socket)
                action(m);
    }

    void send(Member *m, const QByteArray &bytes)
    {
        if (m->socket && m->socket->state() == QAbstractSocket::ConnectedState)
            m->socket->write(bytes);
    }

    // Relayed packages may be delayed or reordered.
    void relay(Member *m, const QByteArray &bytes)
    {
        QPointer<QTcpSocket> socket = m->socket;
        auto deliver = [socket](const QByteArray &b) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->write(b);
        };
        if (reorder) {
            if (!m_held) {
                m_held = std::make_unique<std::pair<QPointer<QTcpSocket>, QByteArray>>(socket, bytes);
                return;
            }
            auto held = std::move(m_held);
            later(deliver, bytes);
            later([held = held->first](const QByteArray &b) {
                if (held && held->state() == QAbstractSocket::ConnectedState)
                    held->write(b);
            },
                  held->second);
            return;
        }
        later(deliver, bytes);
    }

    void later(const std::function<void(const QByteArray &)> &deliver, const QByteArray &bytes)
    {
        if (relayDelayMs <= 0) {
            deliver(bytes);
            return;
        }
        QTimer::singleShot(relayDelayMs, this, [deliver, bytes] { deliver(bytes); });
    }

    quint32 nextSerial() { return ++m_serial; }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            auto *m = new Member;
            m->socket = socket;
            m_members.append(m);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++connections;
            }
            connect(socket, &QTcpSocket::readyRead, this, [this, m] { readFrom(m); });
            connect(socket, &QTcpSocket::disconnected, this, [this, m] { closed(m); });
        }
    }

    void closed(Member *m)
    {
        if (!m_members.removeOne(m))
            return;
        leaveRoom(m);
        {
            std::lock_guard<std::mutex> lock(mutex);
            --connections;
        }
        if (m->socket)
            m->socket->deleteLater();
        delete m;
    }

    void readFrom(Member *m)
    {
        if (!m->socket)
            return;
        m->buffer.append(m->socket->readAll());
        while (m->buffer.size() >= 4) {
            const qint32 total = qFromBigEndian<qint32>(m->buffer.constData());
            if (total < 12 || total > MaxFrame) {
                m->socket->abort(); // a client that breaks framing is cut off
                return;
            }
            if (m->buffer.size() < total)
                return;
            const QByteArray bytes = m->buffer.left(total);
            m->buffer.remove(0, total);
            handleFrame(m, bytes);
            if (!m_members.contains(m))
                return;
        }
    }

    void handleFrame(Member *m, const QByteArray &bytes)
    {
        WhiteboardServer::Frame f;
        f.bytes = bytes;
        f.userId = m->userId;
        QDataStream in(bytes);
        qint32 total = 0;
        qint32 bodyLength = 0;
        in >> total >> f.commandId;
        if (f.commandId != PintAck)
            in >> f.serialId;
        in >> bodyLength;
        const int headerSize = f.commandId == PintAck ? 12 : 16;
        f.body = bytes.mid(headerSize);
        {
            std::lock_guard<std::mutex> lock(mutex);
            log.append(f);
        }
        handle(m, f);
    }

    QList<Member *> roommates(Member *m) const
    {
        QList<Member *> others;
        for (Member *o : m_members)
            if (o != m && o->entered && o->roomId == m->roomId)
                others.append(o);
        return others;
    }

    Member *memberOf(const QString &roomId, int userId) const
    {
        for (Member *o : m_members)
            if (o->entered && o->roomId == roomId && o->userId == userId)
                return o;
        return nullptr;
    }

    void publishMembers()
    {
        QMap<QString, QList<int>> rooms;
        for (Member *o : qAsConst(m_members))
            if (o->entered)
                rooms[o->roomId].append(o->userId);
        std::lock_guard<std::mutex> lock(mutex);
        roomMembers = rooms;
    }

    void ack(Member *m, const WhiteboardServer::Frame &f, qint32 result)
    {
        send(m, WhiteboardServer::frame(f.commandId + AckOffset, f.serialId, int32Body({result})));
    }

    void handle(Member *m, const WhiteboardServer::Frame &f)
    {
        QDataStream body(f.body);
        switch (f.commandId) {
        case EnterRoom: {
            QByteArray roomId;
            qint32 role = 0;
            qint32 roomType = 0;
            qint32 userId = 0;
            body >> roomId >> role >> roomType >> userId;
            enter(m, f.serialId, QString::fromUtf8(roomId), role, userId);
            return;
        }
        // A keep-alive written while the client still connected comes ahead of its enter.
        case KeepAlive:
        case PintAck:
            return;
        default:
            break;
        }
        if (!m->entered)
            return;
        switch (f.commandId) {
        case ExitRoom:
            ack(m, f, 0);
            leaveRoom(m);
            break;
        case DestoryRoom: {
            ack(m, f, destroyResult);
            if (destroyResult != 0)
                break;
            for (Member *o : roommates(m)) {
                QByteArray notice;
                QDataStream out(&notice, QIODevice::WriteOnly);
                out << qint32(12) << qint32(DestoryRoomNotify) << nextSerial();
                send(o, notice);
            }
            break;
        }
        case SetPermission: {
            qint32 userId = 0;
            qint32 permission = 0;
            body >> userId >> permission;
            Member *target = memberOf(m->roomId, userId);
            // Only the teacher grants rights, and only to a member of the same room.
            const bool granted = m->role == 1 && target;
            ack(m, f, granted ? 0 : 1);
            if (granted) {
                target->permission = target->role == 1 ? 3 : permission;
                // The notice tells what the room now holds for the user, as later enters do.
                send(target, WhiteboardServer::frame(SetPermission + NotifyOffset, nextSerial(),
                                                     int32Body({target->permission})));
            }
            break;
        }
        case VirovovuMouse: {
            ack(m, f, 0);
            // The author is who the server knows the sender to be, not what the body claims.
            QByteArray relayed = f.body;
            if (relayed.size() >= 4)
                qToBigEndian<qint32>(m->userId, relayed.data());
            for (Member *o : roommates(m))
                relay(o, WhiteboardServer::frame(VirovovuMouse + NotifyOffset, nextSerial(), relayed));
            break;
        }
        case VirovovuMouseMove:
        case ReStaticDablo:
            ack(m, f, 0);
            for (Member *o : roommates(m))
                relay(o, WhiteboardServer::frame(f.commandId + NotifyOffset, nextSerial(), f.body));
            break;
        case RequestPatchedMouse: {
            qint32 target = 0;
            QString pageTypeId;
            qint32 pageId = 0;
            body >> target >> pageTypeId >> pageId;
            Member *t = forwardPulls ? memberOf(m->roomId, target) : nullptr;
            if (t) {
                QByteArray request;
                QDataStream out(&request, QIODevice::WriteOnly);
                out << qint32(m->userId) << pageTypeId << pageId;
                relay(t, WhiteboardServer::frame(S2C_RequestPatchedMouse, nextSerial(), request));
            }
            break;
        }
        case S2C_RequestPatchedMouseAck: {
            // The package's first field names the user it is for.
            qint32 requester = 0;
            body >> requester;
            Member *r = memberOf(m->roomId, requester);
            // Also back to the sender: a teacher alone asks itself.
            if (r)
                relay(r, WhiteboardServer::frame(RequestPatchedMouse + AckOffset, f.serialId, f.body));
            break;
        }
        default:
            if (f.commandId > 0 && f.commandId < AckOffset)
                ack(m, f, 0);
            break;
        }
    }

    void enter(Member *m, quint32 serial, const QString &roomId, int role, int userId)
    {
        if (!answerEnter) {
            // The held handshake still names its user, so dropping him closes it too.
            m->userId = userId;
            return;
        }
        int result = enterResult;
        if (result < 0) {
            result = 0;
            int count = 0;
            for (Member *o : qAsConst(m_members)) {
                if (o == m || !o->entered || o->roomId != roomId)
                    continue;
                ++count;
                if (role == 1 && o->role == 1 && o->userId != userId)
                    result = 2;
            }
            if (result == 0 && count >= capacity)
                result = 1;
        }
        if (result == 0) {
            // The same user entering again: the earlier connection is told and leaves the room.
            for (Member *o : m_members) {
                if (o != m && o->entered && o->roomId == roomId && o->userId == userId) {
                    o->entered = false;
                    send(o, noSerialFrame(ErrorAck, int32Body({0})));
                }
            }
            m->entered = true;
            m->roomId = roomId;
            m->role = role;
            m->userId = userId;
            m->permission = role == 1 ? 3 : studentPermission;
        }
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        QList<Member *> inRoom;
        for (Member *o : qAsConst(m_members))
            if (o->entered && o->roomId == roomId)
                inRoom.append(o);
        out << qint32(result) << qint32(0) << qint32(role) << qint32(result == 0 ? m->permission : 0)
            << qint32(inRoom.size());
        for (Member *o : qAsConst(inRoom))
            out << qint32(o->userId) << qint32(o->permission);
        send(m, WhiteboardServer::frame(EnterRoom + AckOffset, serial, body));
        if (result != 0)
            return;
        for (Member *o : roommates(m))
            send(o, WhiteboardServer::frame(EnterRoom + NotifyOffset, nextSerial(), int32Body({0, userId, role})));
        publishMembers();
    }

    void leaveRoom(Member *m)
    {
        if (!m->entered)
            return;
        const QList<Member *> others = roommates(m);
        m->entered = false;
        for (Member *o : others)
            send(o, WhiteboardServer::frame(ExitRoom + NotifyOffset, nextSerial(), int32Body({m->userId})));
        publishMembers();
    }

    QTcpServer *m_server = nullptr;
    QTimer *m_heartbeat = nullptr;
    QList<Member *> m_members;
    quint32 m_serial = 0;
    std::unique_ptr<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

namespace {
// Runs fn on the core's thread and waits for it.
void onCore(WhiteboardServerCore *core, const std::function<void()> &fn)
{
    QMetaObject::invokeMethod(core, fn, Qt::BlockingQueuedConnection);
}
} // namespace

WhiteboardServer::WhiteboardServer() = default;

WhiteboardServer::~WhiteboardServer()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_core, [core = m_core] { delete core; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool WhiteboardServer::start(quint16 port)
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("whiteboard-server"));
    m_thread->start();
    m_core = new WhiteboardServerCore;
    m_core->moveToThread(m_thread.get());
    bool ok = false;
    onCore(m_core, [&] {
        ok = m_core->listen(port);
        m_port = m_core->port();
    });
    return ok;
}

QList<WhiteboardServer::Frame> WhiteboardServer::received() const
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->log;
}

QList<WhiteboardServer::Frame> WhiteboardServer::received(qint32 commandId, int userId) const
{
    QList<Frame> frames;
    for (const Frame &f : received())
        if (f.commandId == commandId && (userId < 0 || f.userId == userId))
            frames.append(f);
    return frames;
}

int WhiteboardServer::receivedCount(qint32 commandId, int userId) const
{
    return received(commandId, userId).size();
}

void WhiteboardServer::clearReceived()
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->log.clear();
}

QList<int> WhiteboardServer::members(const QString &roomId) const
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->roomMembers.value(roomId);
}

int WhiteboardServer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->connections;
}

void WhiteboardServer::setEnterResult(int result)
{
    onCore(m_core, [=] { m_core->enterResult = result; });
}

void WhiteboardServer::setAnswerEnter(bool answer)
{
    onCore(m_core, [=] { m_core->answerEnter = answer; });
}

void WhiteboardServer::setRoomCapacity(int capacity)
{
    onCore(m_core, [=] { m_core->capacity = capacity; });
}

void WhiteboardServer::setStudentPermission(int permission)
{
    onCore(m_core, [=] { m_core->studentPermission = permission; });
}

void WhiteboardServer::setDestroyResult(int code)
{
    onCore(m_core, [=] { m_core->destroyResult = code; });
}

void WhiteboardServer::setHeartbeatInterval(int ms)
{
    onCore(m_core, [=] { m_core->setHeartbeatInterval(ms); });
}

void WhiteboardServer::dropConnection(int userId)
{
    onCore(m_core, [=] { m_core->forUser(userId, [](Member *m) { m->socket->abort(); }); });
}

void WhiteboardServer::sendLoggedInElsewhere(int userId)
{
    onCore(m_core, [=] { m_core->forUser(userId, [this](Member *m) { m_core->send(m, noSerialFrame(ErrorAck, int32Body({0}))); }); });
}

void WhiteboardServer::sendHeartbeat(int userId)
{
    onCore(m_core, [=] { m_core->forUser(userId, [this](Member *m) { m_core->send(m, heartbeatFrame()); }); });
}

void WhiteboardServer::setForwardPulls(bool forward)
{
    onCore(m_core, [=] { m_core->forwardPulls = forward; });
}

void WhiteboardServer::setRelayDelay(int ms)
{
    onCore(m_core, [=] { m_core->relayDelayMs = ms; });
}

void WhiteboardServer::setReorderRelays(bool reorder)
{
    onCore(m_core, [=] { m_core->reorder = reorder; });
}

void WhiteboardServer::sendTruncatedFrame(int userId)
{
    onCore(m_core, [=] {
        m_core->forUser(userId, [this](Member *m) {
            const QByteArray whole = frame(VirovovuMouse + NotifyOffset, m_core->nextSerial(), QByteArray(40, '\0'));
            m_core->send(m, whole.left(whole.size() / 2));
            m->socket->flush();
            m->socket->disconnectFromHost();
        });
    });
}

void WhiteboardServer::sendBadLengthFrame(int userId, qint32 length)
{
    onCore(m_core, [=] {
        m_core->forUser(userId, [this, length](Member *m) {
            QByteArray bytes(4, '\0');
            qToBigEndian<qint32>(length, bytes.data());
            m_core->send(m, bytes + heartbeatFrame());
        });
    });
}

void WhiteboardServer::sendRaw(int userId, const QByteArray &bytes)
{
    onCore(m_core, [=] { m_core->forUser(userId, [this, bytes](Member *m) { m_core->send(m, bytes); }); });
}

QByteArray WhiteboardServer::frame(qint32 commandId, quint32 serialId, const QByteArray &body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(16 + body.size()) << commandId << serialId << qint32(4 + body.size());
    bytes.append(body);
    return bytes;
}

QByteArray WhiteboardServer::heartbeatFrame()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(8) << qint32(PintSyn);
    return bytes;
}

} // namespace qortest
