/*
 * Runs a scripted TCP peer on its own thread and lets the calling thread drive it and look at what
 * it saw. The core cuts each socket's byte stream into frames, records them and hands them to the
 * responder, whose replies it writes back. LegacyWhiteboardServer reaches the core by blocking
 * queued calls for whatever touches sockets, key or responder, and through the core's mutex for
 * the frame list and counters. Apart from setResponder, those calls need start first.
 * NeverAcceptingListener stands apart and uses bare POSIX sockets.
 */
#include "LegacyWhiteboardServer.h"

#include <QPointer>
#include <QTimer>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qortest {

namespace {

constexpr int HeaderSize = 47;
constexpr quint32 MinFrame = 48;
constexpr quint32 MaxFrame = 16777216;

// Has three outcomes: an unknown mode or a key not of 32 bytes gives the input back with ok false,
// a cipher failure gives an empty array with ok false, and success sets ok true. OpenSSL's default
// padding is on, so 5 bytes encipher to 16 and 16 bytes to 32; only empty input stays empty.
QByteArray runCipher(bool encrypt, int mode, const QByteArray &key32, const QByteArray &in, bool *ok)
{
    if (ok)
        *ok = false;
    if ((mode != 1 && mode != 2) || key32.size() != 32)
        return in;
    if (in.isEmpty()) {
        if (ok)
            *ok = true;
        return QByteArray();
    }
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    const unsigned char iv[16] = {};
    QByteArray out(in.size() + 32, '\0');
    int written = 0;
    int last = 0;
    const bool good = ctx
        && EVP_CipherInit_ex(ctx, mode == 1 ? EVP_aes_256_ecb() : EVP_aes_256_cbc(), nullptr,
                             reinterpret_cast<const unsigned char *>(key32.constData()), iv, encrypt ? 1 : 0) == 1
        && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &written,
                            reinterpret_cast<const unsigned char *>(in.constData()), in.size()) == 1
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!good)
        return QByteArray();
    if (ok)
        *ok = true;
    out.resize(written + last);
    return out;
}

template <typename T>
void putBig(QByteArray &out, T value)
{
    for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        out.append(char(quint64(value) >> (8 * i)));
}

// Does no range check of its own: onData's 6-byte and MinFrame checks make sure the bytes are
// there.
template <typename T>
T getBig(const QByteArray &in, int offset)
{
    quint64 v = 0;
    for (int i = 0; i < int(sizeof(T)); ++i)
        v = v << 8 | quint8(in.at(offset + i));
    return T(v);
}

} // namespace

// Runs on the server's thread. Only frames, bad and open are shared with the calling thread and
// need the mutex; after start, key and responder are changed only by calls queued to this thread.
class LegacyWhiteboardServerCore : public QObject
{
public:
    QTcpServer *server = nullptr; // made on the server's thread
    QList<QTcpSocket *> sockets;
    QHash<QTcpSocket *, QByteArray> pending;
    mutable QMutex mutex; // guards what the test thread reads
    QList<LegacyWhiteboardServer::Frame> frames;
    int bad = 0;
    int open = 0;
    QByteArray key = QByteArray(32, '\0');
    LegacyWhiteboardServer::Responder responder;
    QHash<QTcpSocket *, int> numbers;
    int accepted = 0;

    void onConnection()
    {
        // One newConnection signal can stand for several waiting clients, so the queue is drained.
        // Numbers count up from 1 and are not reused after a connection closes.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            sockets.append(socket);
            numbers.insert(socket, ++accepted);
            {
                QMutexLocker lock(&mutex);
                ++open;
            }
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        }
    }

    void drop(QTcpSocket *socket)
    {
        // abort and disconnectFromHost can emit disconnected at once and so bring the same socket
        // here twice; the second call must not count open down again.
        if (!sockets.removeOne(socket))
            return;
        pending.remove(socket);
        numbers.remove(socket);
        {
            QMutexLocker lock(&mutex);
            --open;
        }
        socket->deleteLater();
    }

    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = pending[socket];
        buffer += socket->readAll();
        // Magic and length take 6 bytes, enough to judge a frame. One read may hold several frames
        // or part of one; the rest stays in pending for the next readyRead.
        while (buffer.size() >= 6) {
            const quint32 total = getBig<quint32>(buffer, 2);
            if (quint8(buffer[0]) != 0x03 || quint8(buffer[1]) != 0xD9 || total < MinFrame || total > MaxFrame) {
                {
                    QMutexLocker lock(&mutex);
                    ++bad;
                }
                // From here on buffer must not be touched: drop removes the entry in pending that
                // it refers to.
                socket->abort();
                drop(socket);
                return;
            }
            if (quint32(buffer.size()) < total)
                return;
            LegacyWhiteboardServer::Frame frame;
            frame.bytes = buffer.left(int(total));
            buffer.remove(0, int(total));
            frame.totalLength = total;
            frame.seq = getBig<quint32>(frame.bytes, 6);
            frame.cmdId = getBig<quint32>(frame.bytes, 10);
            frame.byte16 = quint8(frame.bytes[16]);
            frame.byte18 = quint8(frame.bytes[18]);
            frame.cipherMode = qint8(frame.bytes[20]);
            frame.uid = getBig<quint64>(frame.bytes, 21);
            const QByteArray body = frame.bytes.mid(HeaderSize, int(total) - HeaderSize - 1);
            if (frame.cipherMode == 0) {
                frame.body = body;
            } else {
                bool ok = false;
                frame.body = runCipher(false, frame.cipherMode, key, body, &ok);
                frame.bodyDeciphered = ok;
                // A failed decipher, or a mode other than 0, 1 and 2, leaves the body as sent with
                // bodyDeciphered false.
                if (!ok)
                    frame.body = body;
            }
            {
                QMutexLocker lock(&mutex);
                frames.append(frame);
            }
            // The frame is on record before any reply goes out, so a test that has seen the reply
            // also finds the frame. The mutex is free again, so the responder may call received().
            if (responder)
                answer(socket, responder(frame, numbers.value(socket)));
            if (!sockets.contains(socket))
                return; // dropped while answering
        }
    }

    void answer(QTcpSocket *sender, const QList<LegacyWhiteboardServer::Reply> &replies)
    {
        for (const LegacyWhiteboardServer::Reply &reply : replies) {
            if (reply.delayMs > 0) {
                QPointer<QTcpSocket> from(sender);
                // The socket can be deleted before the timer fires, leaving the QPointer null: a
                // reply to the sender then goes nowhere, while a notice still reaches the
                // remaining connections.
                QTimer::singleShot(reply.delayMs, this, [this, from, reply] {
                    LegacyWhiteboardServer::Reply now = reply;
                    now.delayMs = 0;
                    answer(from, {now});
                });
                continue;
            }
            for (QTcpSocket *socket : sockets) {
                // Picks the sender when toOthers is false, and everyone but the sender when it is
                // true.
                if ((socket == sender) != reply.toOthers) {
                    socket->write(reply.bytes);
                    socket->flush();
                }
            }
        }
    }

    void write(const QByteArray &bytes, int piece, int gapMs)
    {
        if (piece <= 0) {
            for (QTcpSocket *socket : sockets) {
                socket->write(bytes);
                socket->flush();
            }
            return;
        }
        // Each piece is its own write, flushed before the next, so the client reads them apart.
        for (int from = 0; from < bytes.size(); from += piece) {
            for (QTcpSocket *socket : sockets) {
                socket->write(bytes.mid(from, piece));
                socket->flush();
                socket->waitForBytesWritten(100);
            }
            // Sleeps on the server's thread after each piece, the last included: 10 bytes in
            // pieces of 4 go out as 4, 4 and 2, and a gap of 20 ms holds sendRaw's caller for at
            // least 60 ms.
            if (gapMs > 0)
                QThread::msleep(gapMs);
        }
    }
};

LegacyWhiteboardServer::LegacyWhiteboardServer() = default;

LegacyWhiteboardServer::~LegacyWhiteboardServer()
{
    if (m_thread) {
        QMetaObject::invokeMethod(m_core, [this] {
            for (QTcpSocket *socket : m_core->sockets)
                socket->abort();
            delete m_core;
        }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }
}

bool LegacyWhiteboardServer::start(quint16 port)
{
    // One start per object: a failed listen leaves the thread in place, so a second call is
    // refused then too.
    if (m_thread)
        return false;
    m_thread = std::make_unique<QThread>();
    m_thread->start();
    m_core = new LegacyWhiteboardServerCore;
    m_core->responder = m_responder;
    m_core->moveToThread(m_thread.get());
    bool listening = false;
    QMetaObject::invokeMethod(m_core, [&] {
        // A child has to be made on its parent's thread, hence after moveToThread. The call blocks
        // until the lambda is done, which keeps the reference to listening valid and sets m_port
        // before start returns.
        m_core->server = new QTcpServer(m_core);
        QObject::connect(m_core->server, &QTcpServer::newConnection, m_core, [this] { m_core->onConnection(); });
        listening = m_core->server->listen(QHostAddress::LocalHost, port);
        m_port = m_core->server->serverPort();
    }, Qt::BlockingQueuedConnection);
    return listening;
}

// Returns a copy made under the lock, which later frames don't change. m_core is null until start,
// so start has to come first.
QList<LegacyWhiteboardServer::Frame> LegacyWhiteboardServer::received() const
{
    QMutexLocker lock(&m_core->mutex);
    return m_core->frames;
}

QList<LegacyWhiteboardServer::Frame> LegacyWhiteboardServer::received(quint32 cmdId) const
{
    QList<Frame> out;
    for (const Frame &frame : received()) {
        if (frame.cmdId == cmdId)
            out.append(frame);
    }
    return out;
}

void LegacyWhiteboardServer::clearReceived()
{
    QMutexLocker lock(&m_core->mutex);
    m_core->frames.clear();
}

int LegacyWhiteboardServer::badFrames() const
{
    QMutexLocker lock(&m_core->mutex);
    return m_core->bad;
}

int LegacyWhiteboardServer::connectionCount() const
{
    QMutexLocker lock(&m_core->mutex);
    return m_core->open;
}

bool LegacyWhiteboardServer::waitForFrames(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // Counts everything recorded since the last clearReceived: with 3 frames on record, waiting
    // for 2 more takes a count of 5.
    while (received().size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

bool LegacyWhiteboardServer::waitForConnections(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // Compares for the exact number, so a count of 0 waits until every connection is gone.
    while (connectionCount() != count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

void LegacyWhiteboardServer::setKey(const QByteArray &key32)
{
    // Returns once the key is in place. Like the other queued calls, this must not be made from
    // the responder: that runs on the server's thread, which would then wait for itself.
    QMetaObject::invokeMethod(m_core, [this, key32] { m_core->key = key32; }, Qt::BlockingQueuedConnection);
}

void LegacyWhiteboardServer::setResponder(Responder responder)
{
    if (!m_core) {
        m_responder = responder;
        return;
    }
    QMetaObject::invokeMethod(m_core, [this, responder] { m_core->responder = responder; },
                              Qt::BlockingQueuedConnection);
}

void LegacyWhiteboardServer::sendRaw(const QByteArray &bytes, int piece, int gapMs)
{
    QMetaObject::invokeMethod(m_core, [=] { m_core->write(bytes, piece, gapMs); }, Qt::BlockingQueuedConnection);
}

void LegacyWhiteboardServer::sendFrame(quint32 cmdId, quint32 seq, const QByteArray &body, qint8 cipherMode)
{
    QMetaObject::invokeMethod(m_core, [=] { m_core->write(frame(cmdId, seq, body, cipherMode, m_core->key), 0, 0); },
                              Qt::BlockingQueuedConnection);
}

void LegacyWhiteboardServer::closeConnections()
{
    QMetaObject::invokeMethod(m_core, [this] {
        // drop takes entries out of the core's list, so the loop runs over a copy. Calling drop
        // directly brings connectionCount to 0 before this returns.
        const QList<QTcpSocket *> sockets = m_core->sockets;
        for (QTcpSocket *socket : sockets) {
            socket->disconnectFromHost();
            m_core->drop(socket);
        }
    }, Qt::BlockingQueuedConnection);
}

QByteArray LegacyWhiteboardServer::frame(quint32 cmdId, quint32 seq, const QByteArray &body, qint8 cipherMode,
                                         const QByteArray &key32)
{
    // Enciphered first, since the length field counts the bytes on the wire: 5 bytes in mode 2
    // become 16, for a total of 47 + 16 + 1 = 64.
    QByteArray wire = body;
    if (cipherMode == 1 || cipherMode == 2)
        wire = encipher(cipherMode, key32, body);
    QByteArray out;
    putBig<quint16>(out, 985);
    putBig<quint32>(out, quint32(HeaderSize + wire.size() + 1));
    putBig<quint32>(out, seq);
    putBig<quint32>(out, cmdId);
    putBig<quint16>(out, 0);
    out.append(char(1));
    out.append(char(0));
    out.append(char(2));
    out.append(char(0));
    out.append(char(cipherMode));
    putBig<quint64>(out, 0);
    putBig<quint64>(out, 0);
    putBig<quint16>(out, 0);
    putBig<quint64>(out, 0);
    out += wire;
    out.append(char(0xDE));
    return out;
}

QByteArray LegacyWhiteboardServer::headerWithLength(quint32 totalLength, quint32 cmdId)
{
    QByteArray out = frame(cmdId, 0, QByteArray()).left(HeaderSize);
    qToBigEndian<quint32>(totalLength, reinterpret_cast<uchar *>(out.data()) + 2);
    return out;
}

QByteArray LegacyWhiteboardServer::badMagicFrame()
{
    QByteArray out = frame(0x80002, 0, QByteArray());
    // Only the magic is swapped; the length stays valid, so the magic alone gives cause for
    // refusal.
    out[0] = char(0xD9);
    out[1] = char(0x03);
    return out;
}

QByteArray LegacyWhiteboardServer::encipher(int mode, const QByteArray &key32, const QByteArray &plain, bool *ok)
{
    return runCipher(true, mode, key32, plain, ok);
}

QByteArray LegacyWhiteboardServer::decipher(int mode, const QByteArray &key32, const QByteArray &cipher, bool *ok)
{
    return runCipher(false, mode, key32, cipher, ok);
}

NeverAcceptingListener::NeverAcceptingListener() = default;

NeverAcceptingListener::~NeverAcceptingListener()
{
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

bool NeverAcceptingListener::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 0) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    // A backlog of 0 still queues one connection: fill the queue so later connects hang.
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, because a connect to the full queue would otherwise hang here too. The
        // result is not looked at, as such a connect is normally still in progress.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        m_fillers.append(fd);
    }
    QThread::msleep(50);
    return true;
}

} // namespace qortest
