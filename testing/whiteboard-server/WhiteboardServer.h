#pragma once
// A whiteboard server for tests and the demo, on 127.0.0.1 with a port picked at run time. It
// speaks the whiteboard TCP protocol on its own: answers the enter handshake under the request's
// serial id with the room's permissions, acknowledges requests, relays strokes, cursors and
// re-send requests to the other members with the sender's real user id, forwards stroke pulls
// (6 as 2006 to the target, 3006 back as 1006 to the requester), sends enter and exit notices and
// heartbeats, and injects faults on request. It runs on a thread of its own, so a client that
// blocks the main thread still gets its answers.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

class QThread;

namespace qortest {

class WhiteboardServerCore;

class WhiteboardServer
{
public:
    // One frame as the server received it.
    struct Frame
    {
        int userId = -1;    // the sender's user id once it entered, else -1
        qint32 commandId = 0;
        quint32 serialId = 0;
        QByteArray body;    // the bytes after the header
        QByteArray bytes;   // the whole frame
    };

    WhiteboardServer();
    ~WhiteboardServer();
    WhiteboardServer(const WhiteboardServer &) = delete;
    WhiteboardServer &operator=(const WhiteboardServer &) = delete;

    // Listens on 127.0.0.1; `port` 0 picks a free one.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }

    // ---- what happened ----
    QList<Frame> received() const;
    // Frames with the command id, optionally from one user only.
    QList<Frame> received(qint32 commandId, int userId = -1) const;
    int receivedCount(qint32 commandId, int userId = -1) const;
    void clearReceived();
    // User ids in the room, in the order they entered.
    QList<int> members(const QString &roomId) const;
    // Open client connections.
    int connectionCount() const;

    // ---- behaviour ----
    // Result of the next handshakes (0 entered; 1 full, 2 teacher there, 3 re-entry, 4 used up);
    // -1 decides by the room's state.
    void setEnterResult(int result);
    // Handshakes go unanswered while false; the connection still counts as its user's.
    void setAnswerEnter(bool answer);
    void setRoomCapacity(int capacity);
    // Permission a student gets on entering (a teacher always gets 3).
    void setStudentPermission(int permission);
    // Result code of 1023.
    void setDestroyResult(int code);
    // Heartbeats 2009 to every member at this period; 0 stops them.
    void setHeartbeatInterval(int ms);

    // ---- faults ----
    // Closes the user's connections abruptly.
    void dropConnection(int userId);
    // The error notice 10011: the user entered the room elsewhere.
    void sendLoggedInElsewhere(int userId);
    void sendHeartbeat(int userId);
    // Stroke pulls (6) are recorded but reach nobody while false.
    void setForwardPulls(bool forward);
    // Relayed packages (notices, pulls and packages) go out this much later.
    void setRelayDelay(int ms);
    // Relayed packages go out in swapped pairs: the second before the first.
    void setReorderRelays(bool reorder);
    // A frame announcing more bytes than follow, then the connection closes.
    void sendTruncatedFrame(int userId);
    // Four bytes of a bad total length, then a valid heartbeat frame.
    void sendBadLengthFrame(int userId, qint32 length);
    void sendRaw(int userId, const QByteArray &bytes);

    // Frame forms shared with the tests.
    static QByteArray frame(qint32 commandId, quint32 serialId, const QByteArray &body);
    static QByteArray heartbeatFrame();

private:
    std::unique_ptr<QThread> m_thread;
    WhiteboardServerCore *m_core = nullptr; // lives on m_thread
    quint16 m_port = 0;
};

} // namespace qortest
