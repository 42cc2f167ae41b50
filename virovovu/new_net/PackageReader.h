#pragma once
// Cuts the byte stream of one connection into whole frames and hands each to the connection's
// OnPackageReceived signal, in order, before the call returns.
#include <QByteArray>
#include <QObject>
#include <QSharedPointer>

namespace net {

class RoomConnection;

class PackageReader : public QObject
{
public:
    // Consumes bytes just read from the socket. False on a framing error that the stream cannot
    // recover from (a length above the frame limit): the rest of the data is dropped and the
    // caller closes the connection. A length below 4 is skipped: the next 4 bytes are taken as a
    // new length.
    bool onDataReceived(RoomConnection *connection, const QByteArray &data);
    // Drops a partial frame.
    void reset();

private:
    QSharedPointer<QByteArray> m_buffer;
    qint32 m_expectedLength = 0;
    int m_phase = 0; // 0 collecting the length field, 1 the rest of the frame
    quint32 m_resets = 0; // tells a delivery that closed the link from one that did not
};

} // namespace net
