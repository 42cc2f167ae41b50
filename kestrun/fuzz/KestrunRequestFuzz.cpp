// Fuzz target of the uploader's request reader: a request text as it comes over the local socket
// (its "cmdType", then the upload record it carries) and the same bytes as an upload-info file.
// Never a crash.
#include "ReportFilePara.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString text = QString::fromUtf8(bytes);
    kestrun::readCmdType(text);
    kestrun::ReportFilePara request;
    if (request.fromJson(text)) {
        request.isValid();
        request.copyForQueue();
        kestrun::ReportFilePara again;
        again.fromJson(request.toJson());
    }
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upload.info"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        kestrun::ReportFilePara loaded;
        loaded.loadFromFile(path);
    }
    return 0;
}
