#include "MachineId.h"

#include "win32/deviceid/CSeqIDGen.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

constexpr qint64 kBlockSize = 32768;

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
    QCryptographicHash md5(QCryptographicHash::Md5);
    QByteArray block(int(kBlockSize), '\0');
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(block.data(), kBlockSize);
        if (n <= 0)
            break;
        md5.addData(block.constData(), int(n));
        total += n;
    }
    if (total != size || file.size() != size)
        return false;
    text = QString::fromLatin1(md5.result().toHex());
    return true;
}

bool bufferMd5Text(const char *bytes, qint64 count, QString &text)
{
    if (!bytes || count < 0)
        return false;
    text = QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromRawData(bytes, int(count)),
                                                        QCryptographicHash::Md5)
                                   .toHex());
    return true;
}
