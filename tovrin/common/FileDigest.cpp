#include "common/FileDigest.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>

QString fileMd5(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        qCritical() << QStringLiteral("file not exist, file_name:%1").arg(path);
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << QStringLiteral("open file failed, file_name:%1").arg(path);
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        qCritical() << QStringLiteral("add data error, file_name:%1").arg(path);
    return QString::fromLatin1(hash.result().toHex());
}
