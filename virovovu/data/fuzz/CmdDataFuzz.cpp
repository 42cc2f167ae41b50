// Fuzz target of the command record reader: any bytes give a command or a stream error, never a
// crash or an allocation the bytes do not justify.
#include "data/CmdData.h"

#include <QByteArray>
#include <QDataStream>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QDataStream in(bytes);
    CmdData cmd;
    in >> &cmd;
    if (in.status() != QDataStream::Ok)
        return 0;
    QByteArray again;
    QDataStream out(&again, QIODevice::WriteOnly);
    out << &cmd;
    QDataStream reread(again);
    CmdData copy;
    reread >> &copy;
    if (reread.status() != QDataStream::Ok || copy.strokeIds() != cmd.strokeIds()
        || copy.strokes().size() != cmd.strokes().size())
        std::abort();
    return 0;
}
