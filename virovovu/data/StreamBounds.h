#pragma once
// Bounds for readers of the binary forms: a count read from the wire is believed only as far as
// the bytes that remain can hold it.
#include <QtGlobal>

class QDataStream;

// Bytes a reader may still take from the stream, or -1 when the device cannot tell (a
// sequential device, or no device).
qint64 remainingBytes(const QDataStream &stream);

// True when `count` items of at least `itemSize` bytes each can still be in the stream. When the
// stream cannot tell, the count is believed and the reader relies on the stream's end.
bool countFits(const QDataStream &stream, quint64 count, int itemSize);
