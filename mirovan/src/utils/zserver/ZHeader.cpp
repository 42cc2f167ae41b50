#include "utils/zserver/ZHeader.h"

#include <QDebug>
#include <QLocalSocket>
#include <QtEndian>

zHeader zHeader::fromBytes(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    zHeader header;
    header.type = qFromLittleEndian<quint32>(data);
    header.length = qFromLittleEndian<quint16>(data + 4);
    header.flag = data[6];
    header.reserved = data[7];
    return header;
}

void zHeader::appendTo(QByteArray &out) const
{
    uchar bytes[kSize];
    qToLittleEndian<quint32>(type, bytes);
    qToLittleEndian<quint16>(length, bytes + 4);
    bytes[6] = flag;
    bytes[7] = reserved;
    out.append(reinterpret_cast<const char *>(bytes), kSize);
}

namespace zframe {

bool appendFrame(QByteArray &sendBuffer, quint32 type, const QByteArray &body, const char *caller)
{
    if (body.size() > zHeader::kMaxBody) {
        qWarning().nospace() << caller << ":body too long for one frame:" << body.size() << ",type:" << type;
        return false;
    }
    zHeader header;
    header.type = type & 0xFFFFu;
    header.length = static_cast<quint16>(body.size());
    header.appendTo(sendBuffer);
    sendBuffer.append(body);
    return true;
}

void flush(QLocalSocket *socket, QByteArray &sendBuffer)
{
    while (!sendBuffer.isEmpty() && socket && socket->isValid()) {
        const qint64 written = socket->write(sendBuffer);
        if (written <= 0 || written > sendBuffer.size())
            return;
        sendBuffer.remove(0, int(written));
    }
}

} // namespace zframe
