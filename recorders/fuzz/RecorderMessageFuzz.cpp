// Fuzz target of a recorder's request reader: the start message's JSON members as the recorder
// reads them, the encoder size it derives, and a command line (arguments split at NUL). Never a
// crash.
#include "MainWindow.h"
#include "RecorderOptions.h"

#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QByteArray text = bytes;
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    const QHash<QString, QString> values = recorder::MainWindow::payloadValues(QString::fromUtf8(text));
    recorder::MainWindow::encodedSize(values.value(QStringLiteral("BaseWidth")).toInt(),
                                      values.value(QStringLiteral("BaseHeight")).toInt());
    QStringList arguments;
    for (const QByteArray &part : bytes.split('\0'))
        arguments << QString::fromUtf8(part);
    recorder::RecorderOptions::parse(arguments, QStringLiteral("/opt/qor"));
    return 0;
}
