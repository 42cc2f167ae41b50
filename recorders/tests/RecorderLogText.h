#pragma once
// For tests: the decrypted text of a recorder's log files in one folder.
#include "TestSupport.h"
#include "utils/crypto/StringCipher.h"

#include <QDir>
#include <QString>
#include <QtEndian>

namespace recordertest {

inline QString logText(const QString &folder, const QString &pattern)
{
    QString all;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({pattern})) {
        const QByteArray bytes = qortest::readFile(dir.filePath(name));
        for (int pos = 0; pos + 4 <= bytes.size();) {
            const qint32 n = qFromBigEndian<qint32>(reinterpret_cast<const uchar *>(bytes.constData() + pos));
            all += aesDecryptQString(bytes.mid(pos + 4, n), defaultStringCipherKey());
            pos += 4 + n;
        }
    }
    return all;
}

} // namespace recordertest
