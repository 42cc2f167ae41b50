#pragma once
// The legacy whiteboard service for tests, frame side: on 127.0.0.1 with a port picked at run
// time, on a thread of its own. It decodes and records every frame a client sends (header words
// at offsets 2, 6, 10, 16, 18, 20 and 21 and the body, deciphered in modes 1 and 2 with the
// server's key), and sends scripted frames and, on request, broken ones: bad magic, out-of-range
// total lengths, frames cut to single bytes or two to a write, bodies in any cipher mode and key.
// Its frame codec is its own, written from the wire format, not the library's.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

class QThread;

namespace qortest {

class LegacyWhiteboardServerCore;

class LegacyWhiteboardServer
{
public:
    struct Frame
    {
        quint32 totalLength = 0; // offset 2
        quint32 seq = 0;         // offset 6
        quint32 cmdId = 0;       // offset 10
        quint8 byte16 = 0;
        quint8 byte18 = 0;
        qint8 cipherMode = 0;    // offset 20
        quint64 uid = 0;         // offset 21
        QByteArray body;         // deciphered in modes 1 and 2; as sent otherwise
        bool bodyDeciphered = true;
        QByteArray bytes;        // the whole frame
    };

    LegacyWhiteboardServer();
    ~LegacyWhiteboardServer();
    LegacyWhiteboardServer(const LegacyWhiteboardServer &) = delete;
    LegacyWhiteboardServer &operator=(const LegacyWhiteboardServer &) = delete;

    // Listens on 127.0.0.1; `port` 0 picks a free one.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }

    // ---- what happened ----
    QList<Frame> received() const;
    QList<Frame> received(quint32 cmdId) const;
    void clearReceived();
    // Frames that broke the format (bad magic or length): the connection was closed.
    int badFrames() const;
    int connectionCount() const;
    // Waits (running no event loop of the caller's) until the condition holds or the time is up.
    bool waitForFrames(int count, int timeoutMs) const;
    bool waitForConnections(int count, int timeoutMs) const;

    // ---- behaviour ----
    // What a protocol side sends back for a received frame: to the sender, or to every other
    // connection (notices).
    struct Reply
    {
        QByteArray bytes;
        bool toOthers = false;
        int delayMs = 0; // written this long after the frame that caused it
    };
    // Runs on the server's thread for every recorded frame; `connection` numbers the sender's
    // connection from 1 in accept order. May be set before `start`.
    using Responder = std::function<QList<Reply>(const Frame &frame, int connection)>;
    void setResponder(Responder responder);
    // The key of cipher modes 1 and 2, for what the server sends and deciphers (32 zero bytes).
    void setKey(const QByteArray &key32);
    // Bytes to every open connection; `piece` > 0 writes them in pieces of that size, each
    // flushed on its own after `gapMs`.
    void sendRaw(const QByteArray &bytes, int piece = 0, int gapMs = 0);
    void sendFrame(quint32 cmdId, quint32 seq, const QByteArray &body, qint8 cipherMode = 0);
    // Closes every connection.
    void closeConnections();

    // ---- frame forms shared with the tests ----
    // A frame whose body is enciphered in `cipherMode` (1 ECB, 2 CBC with a zero IV; any other
    // mode leaves the body as given) with `key32`.
    static QByteArray frame(quint32 cmdId, quint32 seq, const QByteArray &body, qint8 cipherMode = 0,
                            const QByteArray &key32 = QByteArray(32, '\0'));
    // A header that announces `totalLength` whatever follows (47 or 2^24 + 1 to test the bounds).
    static QByteArray headerWithLength(quint32 totalLength, quint32 cmdId = 0x80002);
    // The magic in the wrong byte order (0xD9 0x03).
    static QByteArray badMagicFrame();
    static QByteArray encipher(int mode, const QByteArray &key32, const QByteArray &plain, bool *ok = nullptr);
    static QByteArray decipher(int mode, const QByteArray &key32, const QByteArray &cipher, bool *ok = nullptr);

private:
    std::unique_ptr<QThread> m_thread;
    LegacyWhiteboardServerCore *m_core = nullptr; // lives on m_thread
    quint16 m_port = 0;
    Responder m_responder; // until the server runs
};

// A listener that never accepts and whose queue is full, so a connect to it never completes.
class NeverAcceptingListener
{
public:
    NeverAcceptingListener();
    ~NeverAcceptingListener();
    NeverAcceptingListener(const NeverAcceptingListener &) = delete;
    NeverAcceptingListener &operator=(const NeverAcceptingListener &) = delete;
    bool start();
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    QList<int> m_fillers;
    quint16 m_port = 0;
};

} // namespace qortest
