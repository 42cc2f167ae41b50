/*
 * Accepts loopback connections and passes messages between them, on a thread that the public class
 * starts and ends. Bytes from a socket gather in its peer's buffer, where read() cuts them into
 * text lines and counted payloads. Lines change what a peer has subscribed to, announced or
 * reported as members; payloads go to the subscribers of their key. When a connection ends, drop()
 * withdraws on the peer's behalf whatever it had left standing.
 */
#include "MediaRelay.h"

#include <QAtomicInt>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace qortest {

namespace {

// The largest payload accepted: an I420 picture of 4096 x 4096 at one and a half bytes per pixel,
// 25165824 bytes.
constexpr qint64 kMaxFrameBytes = 4096LL * 4096 * 3 / 2;
constexpr int kMaxLine = 1024;

// Owned by the core's list and freed either in drop() or in the core's destructor.
struct Peer
{
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    QSet<QByteArray> subscribed;
    QSet<QByteArray> announced;
    // "<room> <user>" -> the peer's last MEMBER line of that room member
    QHash<QByteArray, QByteArray> members;
    // A FRAME header waiting for its payload.
    QByteArray pendingHeader;
    QByteArray pendingKey;
    // Tells which state the reader is in: -1 means a text line comes next, 0 or more means that
    // many payload bytes do. 0 is a valid, empty payload.
    qint64 pendingBytes = -1;
};

} // namespace

// The peers are handled on the relay thread alone and need no lock; forwarded is atomic because
// other threads read it.
class MediaRelayCore : public QObject
{
public:
    QTcpServer server;
    QList<Peer *> peers;
    QAtomicInt forwarded;

    MediaRelayCore() { connect(&server, &QTcpServer::newConnection, this, &MediaRelayCore::accept); }
    ~MediaRelayCore() override
    {
        // Sockets announce their end while they are deleted: nobody may listen by then.
        for (Peer *peer : qAsConst(peers)) {
            QObject::disconnect(peer->socket, nullptr, this, nullptr);
            delete peer->socket;
            delete peer;
        }
        server.close();
    }

    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto *peer = new Peer;
            peer->socket = socket;
            peers.append(peer);
            connect(socket, &QTcpSocket::readyRead, this, [this, peer] { read(peer); });
            connect(socket, &QTcpSocket::disconnected, this, [this, peer] { drop(peer); });
            // A newcomer learns who is in the rooms already.
            for (const Peer *other : qAsConst(peers))
                for (const QByteArray &line : other->members)
                    if (other != peer)
                        socket->write(line);
        }
    }

    void sendToSubscribers(const Peer *from, const QByteArray &key, const QByteArray &bytes)
    {
        for (Peer *peer : qAsConst(peers))
            if (peer != from && peer->subscribed.contains(key))
                peer->socket->write(bytes);
    }

    void sendToOthers(const Peer *from, const QByteArray &bytes)
    {
        for (Peer *peer : qAsConst(peers))
            if (peer != from)
                peer->socket->write(bytes);
    }

    // A chunk may end anywhere, so the loop runs until the buffer holds no complete item and keeps
    // the rest for the next call. "AUDIO k 48000 2 4" has five parts and sets pendingBytes to 4;
    // the next four bytes are then payload, even if one of them is a newline.
    void read(Peer *peer)
    {
        peer->buffer += peer->socket->readAll();
        for (;;) {
            if (peer->pendingBytes >= 0) {
                if (peer->buffer.size() < peer->pendingBytes)
                    return;
                const QByteArray payload = peer->buffer.left(int(peer->pendingBytes));
                peer->buffer.remove(0, int(peer->pendingBytes));
                sendToSubscribers(peer, peer->pendingKey, peer->pendingHeader + payload);
                // Counts a picture once however many subscribers it has, even none; side data and
                // sound are not counted.
                if (peer->pendingHeader.startsWith("FRAME"))
                    forwarded.ref();
                peer->pendingBytes = -1;
                continue;
            }
            const int newline = peer->buffer.indexOf('\n');
            if (newline < 0) {
                if (peer->buffer.size() > kMaxLine)
                    peer->socket->abort(); // not a relay client
                return;
            }
            const QByteArray line = peer->buffer.left(newline);
            peer->buffer.remove(0, newline + 1);
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() < 2)
                continue;
            const QByteArray &verb = parts.at(0);
            const QByteArray &key = parts.at(1);
            if (verb == "SUB") {
                peer->subscribed.insert(key);
            } else if (verb == "PUB") {
                peer->announced.insert(key);
            } else if (verb == "UNPUB") {
                // Taken off the list first, so a later drop() does not withdraw the stream a
                // second time.
                peer->announced.remove(key);
                sendToSubscribers(peer, key, line + '\n');
            } else if (verb == "MEMBER" && parts.size() == 4) {
                // A newer line for the same room and user replaces the older one, so newcomers get
                // only the latest.
                peer->members.insert(key + ' ' + parts.at(2), line + '\n');
                sendToOthers(peer, line + '\n');
            } else if (verb == "UNMEMBER" && parts.size() == 3) {
                // Passed on only if the member was known, so a repeated UNMEMBER goes no further.
                if (peer->members.remove(key + ' ' + parts.at(2)))
                    sendToOthers(peer, line + '\n');
            } else if ((verb == "FRAME" && parts.size() == 7) || (verb == "SIDE" && parts.size() == 3)
                       || (verb == "AUDIO" && parts.size() == 5)) {
                // Each carries a payload of the stream for its subscribers.
                bool ok = false;
                const qint64 bytes = parts.last().toLongLong(&ok);
                if (!ok || bytes < 0 || bytes > kMaxFrameBytes) {
                    // Without a usable length the start of the next line cannot be found, so the
                    // connection ends. abort() can run drop() at once, which frees the peer:
                    // nothing may touch it after this.
                    peer->socket->abort();
                    return;
                }
                peer->pendingHeader = line + '\n';
                peer->pendingKey = key;
                peer->pendingBytes = bytes;
            }
        }
    }

    void drop(Peer *peer)
    {
        // Off the list first, so that the farewell lines go to the remaining peers only.
        peers.removeOne(peer);
        for (const QByteArray &key : qAsConst(peer->announced))
            sendToSubscribers(peer, key, "UNPUB " + key + '\n');
        for (auto it = peer->members.cbegin(); it != peer->members.cend(); ++it)
            sendToOthers(peer, "UNMEMBER " + it.key() + '\n');
        // The socket is still emitting its signal here, so its deletion has to wait for the event
        // loop.
        peer->socket->deleteLater();
        delete peer;
    }
};

MediaRelay::MediaRelay() = default;

MediaRelay::~MediaRelay()
{
    if (!m_core)
        return;
    // Fetched while the core still exists; afterwards nothing else leads to the thread.
    QThread *thread = m_core->thread();
    MediaRelayCore *core = m_core.release();
    // The sockets belong to the relay thread and must be deleted there. The call blocks until that
    // is done, and only then may the thread's loop be ended.
    QMetaObject::invokeMethod(core, [core] { delete core; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}

bool MediaRelay::start(quint16 port)
{
    // The core stays even when listening fails, so an object can be started only once.
    if (m_core)
        return false;
    auto *thread = new QThread();
    thread->setObjectName(QStringLiteral("media-relay"));
    thread->start();
    m_core = std::make_unique<MediaRelayCore>();
    m_core->moveToThread(thread);
    // The server is a plain member, not a child object, so moving the core does not take it along.
    m_core->server.moveToThread(thread);
    bool listening = false;
    MediaRelayCore *core = m_core.get();
    // Listening has to begin on the thread that will handle the connections. Blocking also keeps
    // the reference to the local result valid.
    QMetaObject::invokeMethod(core, [core, port, &listening] {
        listening = core->server.listen(QHostAddress::LocalHost, port);
    }, Qt::BlockingQueuedConnection);
    if (listening)
        m_port = m_core->server.serverPort();
    return listening;
}

int MediaRelay::forwardedFrames() const
{
    return m_core ? m_core->forwarded.loadRelaxed() : 0;
}

} // namespace qortest
