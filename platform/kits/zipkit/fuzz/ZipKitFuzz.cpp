// Fuzz target of the zip kit's reader: any bytes as an archive are refused, or list their entries
// and extract each one below a scratch folder (or refuse it), never writing outside it and never
// crashing.
#include "kits/zipkit/ZipKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("input.zip"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDir out(dir.filePath(QStringLiteral("out")));
    out.removeRecursively();
    QDir().mkpath(out.path());
    zipkit::HZIP zip = zipkit::OpenZip(archive);
    if (!zip)
        return 0;
    zipkit::ZIPENTRY count;
    if (zipkit::GetZipItem(zip, -1, &count) == zipkit::ZR_OK) {
        // As the package reader walks them: in order, up to the first entry that fails.
        for (int i = 0; i < count.index; ++i) {
            zipkit::ZIPENTRY entry;
            if (zipkit::GetZipItem(zip, i, &entry) != zipkit::ZR_OK
                || zipkit::UnzipItem(zip, i, out.filePath(QStringLiteral("e%1").arg(i))) != zipkit::ZR_OK)
                break;
        }
    }
    zipkit::CloseZip(zip);
    return 0;
}
