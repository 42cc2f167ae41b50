#pragma once
// The one JSON message that a local-socket connection carries between the programs of the
// suite: {"data":...,"index":...,"needAck":...}, compact, as UTF-8 without framing.
#include <QByteArray>
#include <QString>

class Json;
class QLocalSocket;

struct LocalSocketMessage
{
    int index = 0;    // sequence number chosen by the sender
    int needAck = 0;  // 1: the server echoes the message
    QString data;     // payload, opaque here

    QString toJson() const;
    // The same as the UTF-8 bytes that go on the wire.
    QByteArray toWire() const;
    // A text that is not a JSON object gives index 0, needAck 0 and empty data.
    static LocalSocketMessage fromJson(const QString &text);

    // Whether the bytes received so far hold a whole message. The wire form has no length
    // prefix, and a long message arrives in several reads; a receiver takes the bytes once
    // they form a JSON object, or else when the connection ends.
    static bool isComplete(const QByteArray &bytes);
    // isComplete and fromJson in one parse: true when the bytes hold a whole message, which is
    // then read into `message`.
    static bool takeWhole(const QByteArray &bytes, LocalSocketMessage *message);

    // Writes all bytes, waiting at most timeoutMs in total until the socket has handed the
    // last of them to the system, so closing the socket afterwards cuts nothing off.
    // Returns what write() accepted, or -1 when not everything went out in time.
    static qint64 writeWhole(QLocalSocket &socket, const QByteArray &bytes, int timeoutMs);

private:
    static LocalSocketMessage fromObject(Json json);
};
