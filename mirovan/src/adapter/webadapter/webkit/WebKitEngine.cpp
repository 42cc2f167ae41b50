#include "adapter/webadapter/webkit/WebKitEngine.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

WebKitEngine *WebKitEngine::instance()
{
    static WebKitEngine *engine = []() -> WebKitEngine * {
        Dl_info self{};
        if (!dladdr(reinterpret_cast<void *>(&WebKitEngine::instance), &self) || !self.dli_fname) {
            qWarning() << "WebKitEngine: the client library's own file is unknown, no web views";
            return nullptr;
        }
        const QString path = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath()
                             + QStringLiteral("/libmirovan_webkit_engine.so");
        // Never unloaded: QtWebKit keeps threads and caches for the whole process.
        void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!module) {
            qWarning().noquote() << "WebKitEngine: the web engine could not be loaded:" << dlerror();
            return nullptr;
        }
        auto entry = reinterpret_cast<WebKitEngine *(*)()>(dlsym(module, "mirovan_webkit_engine"));
        if (!entry) {
            qWarning().noquote() << "WebKitEngine: no engine entry in" << path;
            return nullptr;
        }
        return entry();
    }();
    return engine;
}
