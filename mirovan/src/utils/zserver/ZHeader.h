#pragma once
// The 8-byte header of the local command frames, and the framing shared by client and server:
// type (32 bits, senders fill the low 16), body length (16 bits), flag 1, reserved 0, in
// little-endian order, followed by the body.
#include <QByteArray>
#include <QtGlobal>

class QLocalSocket;

struct zHeader
{
    quint32 type = 0;
    quint16 length = 0;
    quint8 flag = 1;
    quint8 reserved = 0;

    static constexpr int kSize = 8;
    static constexpr int kMaxBody = 0xFFFF;  // the width of the length field

    // Reads the header from the first kSize bytes of `bytes` (the caller checks the size).
    static zHeader fromBytes(const QByteArray &bytes);
    void appendTo(QByteArray &out) const;
};
static_assert(sizeof(zHeader) == zHeader::kSize, "zHeader is the 8-byte wire header");

// The reserved test message, answered by the server and counted by the client.
constexpr quint32 kZTestMessageType = 4097;

namespace zframe {

// Appends a frame for `type` (its low 16 bits) and `body` to `sendBuffer`. A body longer than
// the length field can describe is refused with a logged error: cut to 16 bits it would
// desynchronise the stream for every later frame.
bool appendFrame(QByteArray &sendBuffer, quint32 type, const QByteArray &body, const char *caller);

// Hands `sendBuffer` to the socket while it is valid; what the socket does not take stays at
// the front of the buffer for the next time.
void flush(QLocalSocket *socket, QByteArray &sendBuffer);

} // namespace zframe
