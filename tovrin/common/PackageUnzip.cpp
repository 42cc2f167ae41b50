#include "common/PackageUnzip.h"

#include "kits/zipkit/ZipKit.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

using namespace zipkit;

bool unzipFile(const QString &zipPath, const QString &destDir)
{
    if (zipPath.isEmpty()) {
        qCritical() << QStringLiteral("input argument error!");
        return false;
    }
    if (!QFileInfo::exists(zipPath)) {
        qCritical() << QStringLiteral("zip_file not exist! zip_file:%1").arg(zipPath);
        return false;
    }
    const QDir dest(destDir);
    if (!dest.exists()) {
        qInfo() << QStringLiteral("dest_dir not exist, make it! dest_dir:%1").arg(destDir);
        if (!QDir().mkpath(dest.absolutePath())) {
            qCritical() << QStringLiteral("make dest_dir error! dest_dir:%1").arg(destDir);
            return false;
        }
    }
    qDebug() << QStringLiteral("extract file :%1").arg(zipPath);
    HZIP hz = OpenZip(zipPath);
    if (!hz) {
        qCritical() << QStringLiteral("open zip failed");
        return false;
    }
    ZIPENTRY ze;
    ZRESULT code = GetZipItem(hz, -1, &ze);
    const int count = code == ZR_OK ? ze.index : 0;
    code = ZR_NOFILE; // an archive without entries is a failure
    int i = 0;
    for (; i < count; ++i) {
        code = GetZipItem(hz, i, &ze);
        if (code != ZR_OK) {
            qCritical() << QStringLiteral("GetZipItem failed. index:%1, return value:%2").arg(i).arg(code);
            break;
        }
        // Entries are joined to the folder with "/", the separator of this system.
        const QString outPath = dest.path() + QLatin1Char('/') + ze.name;
        // An entry that would land outside the folder (absolute, or climbing with "..") is refused.
        if (!isSafeEntryName(ze.name)) {
            code = ZR_UNSAFE;
            qCritical() << QStringLiteral("UnzipItem failed. index:%1, return value:%2, dest_path:%3")
                               .arg(i).arg(code).arg(outPath);
            break;
        }
        const QString folder = QFileInfo(outPath).absolutePath();
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            code = ZR_NOFILE;
            qCritical() << QStringLiteral("make dest_path error! dest_path:%1").arg(folder);
            break;
        }
        code = UnzipItem(hz, i, outPath);
        if (code != ZR_OK) {
            qCritical() << QStringLiteral("UnzipItem failed. index:%1, return value:%2, dest_path:%3")
                               .arg(i).arg(code).arg(outPath);
            break;
        }
    }
    CloseZip(hz);
    return i == count && code == ZR_OK;
}

bool zipFiles(const QStringList &files, const QString &zipPath)
{
    if (files.isEmpty())
        return false;
    HZIP hz = CreateZip(zipPath);
    if (!hz)
        return false;
    bool ok = true;
    for (const QString &file : files) {
        const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        if (ZipAdd(hz, name, file) != ZR_OK) {
            ok = false;
            break;
        }
    }
    CloseZip(hz);
    return ok;
}
