#include "MachineId.h"

#include "win32/deviceid/CSeqIDGen.h"
#include "win32/deviceid/Md5.h"

#include <QFile>

namespace {

constexpr qint64 kBlockSize = 32768;

QString hexText(const unsigned char digest[16])
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 16).toHex());
}

} // namespace

QString machineGuidText()
{
    char digits[33] = {};
    if (getDeviceGuid(digits, sizeof digits) != 1)
        return QString();
    return QString::fromLatin1(digits);
}

bool fileMd5Text(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    Md5Context md5;
    QByteArray block(int(kBlockSize), '\0');
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(block.data(), kBlockSize);
        if (n <= 0)
            break;
        md5.update(block.constData(), std::size_t(n));
        total += n;
    }
    if (total != size || file.size() != size)
        return false;
    unsigned char digest[16];
    md5.finish(digest);
    text = hexText(digest);
    return true;
}

bool bufferMd5Text(const char *bytes, qint64 count, QString &text)
{
    if (!bytes || count < 0)
        return false;
    unsigned char digest[16];
    md5OfBuffer(bytes, std::size_t(count), digest);
    text = hexText(digest);
    return true;
}
