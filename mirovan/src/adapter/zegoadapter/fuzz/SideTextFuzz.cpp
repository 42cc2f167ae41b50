// Fuzz target of the media side information a peer's stream carries: the stream id up to the
// first NUL, then the side block (a 4-byte type and UTF-8 text) decoded and checked for its
// owner's stamp as the stream context does. Never a crash.
#include "adapter/zegoadapter/ZegoCallback.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const int nul = bytes.indexOf('\0');
    const QString streamId = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    const QByteArray block = nul < 0 ? QByteArray() : bytes.mid(nul + 1);
    unsigned int type = 0;
    const QString message = ZegoCallback::decodeSideInfo(reinterpret_cast<const unsigned char *>(block.constData()),
                                                         block.size(), &type);
    ZegoStreamContext::isOwnersSideText(streamId, message);
    return 0;
}
