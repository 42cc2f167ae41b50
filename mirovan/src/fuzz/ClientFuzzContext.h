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

#include <cstdio>
#include <memory>
#include <openssl/crypto.h>
#include <stdlib.h> // on_exit

namespace clientfuzz {

inline QTemporaryDir &folders()
{
    static QTemporaryDir root;
    return root;
}

// The client has no orderly end outside its own main (worker threads, OpenSSL's clean-up and
// the context's last save race the static objects): the process leaves with its status as soon
// as the folders are gone. The replay ends so once its inputs ran, before exit() runs any static
// destructor (one made during an input, a metatype's converter, would otherwise go while the
// report thread still sends); under libFuzzer, exit() comes here before OpenSSL's handler, which
// was registered first.
inline void leaveAtOnce(int status, void *)
{
    folders().remove();
    std::fflush(nullptr);
    std::_Exit(status);
}

inline bool startContext(int *argc, char ***argv, const QByteArray &appIni)
{
    OPENSSL_init_crypto(0, nullptr);
    const QTemporaryDir &root = folders();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *name : {"QOR_APP_DIR", "QOR_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = root.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        qputenv(name, folder.toUtf8());
    }
    static QApplication application(*argc, *argv);
    QFile ini(root.filePath(QStringLiteral("QOR_APP_DIR/app.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(appIni) != appIni.size())
        return false;
    ini.close();
    if (!ClientContext::initialize())
        return false;
    ClientContext::instance()->replaceBusinessService(std::make_unique<BusinessService>());
    on_exit(leaveAtOnce, nullptr);
    return true;
}

} // namespace clientfuzz

// Emitted though nothing here calls it: the replay program finds it by name.
extern "C" __attribute__((used)) inline void qorFuzzReplayDone(int status)
{
    clientfuzz::leaveAtOnce(status, nullptr);
}
