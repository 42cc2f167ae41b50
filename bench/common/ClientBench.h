#pragma once
// The client context of a benchmark: a private program folder with a minimal app.ini, private
// data, and no log output in the figures.
#include "ClientContext.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace qorbench {

// Call with the application object made; false when the folder or the context failed.
inline bool startBenchClient(const QTemporaryDir &dir, const QByteArray &appIni = R"({"appId":"app1"})")
{
    qputenv("QOR_APP_DIR", dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    QFile ini(dir.filePath(QStringLiteral("app.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(appIni) < 0)
        return false;
    ini.close();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return ClientContext::initialize();
}

} // namespace qorbench
