#pragma once
// Small helpers of the protocol tests: frames as bytes and back.
#include "new_net/Message.h"

#include <QByteArray>
#include <QDataStream>
#include <QtEndian>

namespace nettest {

inline QByteArray bytesOf(net::Message &msg)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::ReadWrite);
    msg.write(out);
    return bytes;
}

inline bool readInto(net::Message &msg, const QByteArray &bytes)
{
    QDataStream in(bytes);
    return msg.read(in);
}

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace nettest
