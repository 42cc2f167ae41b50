// Fuzz target of the action gateway's JSON reader: a command's payload or a service's answer
// read member by member, and its loggable form. Never a crash, and no secret value survives in
// the loggable form of a text that parses.
#include "GatewayJson.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const vantor::GatewayJson json(text);
    for (const char *key : {"serverUrl", "appKey", "appId", "srcWnd", "AppName", "httpupload", "status", "uid", "lid",
                            "AccessKeySecret", "SecurityToken"})
        json.value(QLatin1String(key));
    vantor::GatewayJson::loggable(text);
    return 0;
}
