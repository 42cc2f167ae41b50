#pragma once
// The client context a fuzz target of the client runs in: an offscreen application, private
// application, data and runtime folders, the given app.ini, and a business service that answers
// every request with nothing, so no input reaches the network.
#include "ClientContext.h"
#include "adapter/business/BusinessService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace clientfuzz {

inline QApplication *&application()
{
    static QApplication *app = nullptr;
    return app;
}

// At exit, first of all: the context goes and the application with it, whose clean-up stops the
// client's worker threads (the report thread among them) before any static object is destroyed.
inline void stopContext()
{
    ClientContext::uninitialize();
    delete application();
    application() = nullptr;
}

inline bool startContext(int *argc, char ***argv, const QByteArray &appIni)
{
    static QTemporaryDir root;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *name : {"QOR_APP_DIR", "QOR_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = root.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        qputenv(name, folder.toUtf8());
    }
    application() = new QApplication(*argc, *argv);
    QFile ini(root.filePath(QStringLiteral("QOR_APP_DIR/app.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(appIni) != appIni.size())
        return false;
    ini.close();
    if (!ClientContext::initialize())
        return false;
    ClientContext::instance()->replaceBusinessService(std::make_unique<BusinessService>());
    std::atexit(stopContext);
    return true;
}

} // namespace clientfuzz
