// Fuzz target of the client's "app.ini": the file as the client reads it at start, then the
// settings that are read from it as numbers, addresses and switches. Never a crash.
#include "ClientFuzzContext.h"

#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    clientfuzz::startContext(argc, argv, R"({"appId":"demo"})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ClientContext *context = ClientContext::instance();
    if (!context)
        return 0;
    QFile ini(clientfuzz::folders().filePath(QStringLiteral("QOR_APP_DIR/app.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    ini.write(reinterpret_cast<const char *>(data), qint64(size));
    ini.close();
    context->loadIni();
    QString text;
    int seconds = 0;
    context->getWatermarkInfo(text, seconds);
    QString url, bucket;
    context->getVirovovuServer(url, bucket);
    context->isNewVirovovu();
    context->getMirroringStatus();
    context->localizeUrl(QStringLiteral("https://example.invalid/page?x=1"));
    for (const char *key : {"businessServerUrl", "language", "startMode", "scheme", "profile"})
        context->getConfigValue(QString::fromLatin1(key));
    return 0;
}
