// Fuzz target of the client's command line and launch URL: the arguments after the program path
// (the input split at NUL) read as the launcher or a web page starts the client, and the URL's
// loggable form. Never a crash.
#include "CommandLineParser.h"

#include "ClientFuzzContext.h"

#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    clientfuzz::startContext(argc, argv, R"({"appId":"demo","startMode":"web","scheme":"lumivo"})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!ClientContext::instance())
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QStringList arguments{QStringLiteral("/opt/lumivo/mirovan")};
    for (const QByteArray &part : bytes.split('\0'))
        arguments << QString::fromUtf8(part);
    CommandLineParser::maskedUrlText(arguments.at(1));
    CommandLineParser().parse(arguments);
    // parse turns a context without a launch URL to "isolated": the next input starts as web.
    ClientContext::instance()->setConfigValue(QStringLiteral("startMode"), QStringLiteral("web"));
    return 0;
}
