/*
 * Measures what is left in a stream and tests announced counts against it.
 */
#include "data/StreamBounds.h"

#include <QDataStream>
#include <QIODevice>

qint64 remainingBytes(const QDataStream &stream)
{
    QIODevice *device = stream.device();
    if (!device || device->isSequential())
        return -1;
    return device->bytesAvailable();
}

bool countFits(const QDataStream &stream, quint64 count, int itemSize)
{
    const qint64 remaining = remainingBytes(stream);
    if (remaining < 0)
        return true;
    // Dividing the remaining bytes avoids the overflow that count * itemSize could reach.
    return count <= quint64(remaining) / quint64(itemSize > 0 ? itemSize : 1);
}
