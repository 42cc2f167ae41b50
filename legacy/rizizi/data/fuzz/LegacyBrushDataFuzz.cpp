// Fuzz target of the legacy stroke record reader (page files of the legacy whiteboard): any bytes
// give a record, never a crash or a read past the bytes, whatever number of points they announce;
// a record read whole writes back to bytes that read whole again.
#include "data/BrushData.h"
#include "interface/LegacyVariant.h"

#include <QByteArray>
#include <QDataStream>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    useLegacyVariant();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QDataStream in(bytes);
    BrushData brush;
    in >> &brush;
    // Points read set the count; a record with none keeps the count it announced.
    const bool countFollows = brush.points().isEmpty() || brush.pointCount() == brush.points().size();
    if (!countFollows || qint64(brush.points().size()) * 6 > qint64(size))
        std::abort();
    if (in.status() != QDataStream::Ok)
        return 0;
    QByteArray again;
    QDataStream out(&again, QIODevice::WriteOnly);
    out << &brush;
    QDataStream reread(again);
    BrushData copy;
    reread >> &copy;
    if (reread.status() != QDataStream::Ok || !reread.atEnd() || copy.points() != brush.points())
        std::abort();
    return 0;
}
