// Fuzz target of the update description reader: any bytes as "update.json" give a description or
// a refusal, and every file group item of an accepted one goes through the entry name check the
// upgrader applies. Never a crash.
#include "common/UpdateInfoManager.h"

#include <kits/zipkit/ZipKit.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("update.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    UpdateInfoManager manager;
    if (!manager.parse(path))
        return 0;
    manager.displayContent(QStringLiteral("en"));
    manager.displayContent(QStringLiteral("cn"));
    for (PackageInfo *package : {manager.upgradePackage(), manager.fullPackage(), manager.thirdpartyPackage()}) {
        if (!package)
            continue;
        for (const FileCommandInfo &item : package->fileGroup)
            zipkit::isSafeEntryName(item.name);
    }
    return 0;
}
