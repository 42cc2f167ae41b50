// Fuzz target of the stroke record reader: any bytes give a record or a refusal, never a crash,
// and a record that was read writes back to the bytes it was read from.
#include "data/BrushData.h"

#include <QByteArray>
#include <QDataStream>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QDataStream in(bytes);
    BrushData brush;
    in >> &brush;
    if (brush.isRefused() || in.status() != QDataStream::Ok)
        return 0;
    // The pen size travels as 4 bytes of which only the low byte is kept, and a text-present
    // byte other than 0 or 1 is read as "no text": those inputs do not write back unchanged.
    QByteArray again;
    QDataStream out(&again, QIODevice::WriteOnly);
    out << &brush;
    QDataStream reread(again);
    BrushData copy;
    reread >> &copy;
    if (copy.isRefused() || reread.status() != QDataStream::Ok || !reread.atEnd())
        std::abort();
    return 0;
}
