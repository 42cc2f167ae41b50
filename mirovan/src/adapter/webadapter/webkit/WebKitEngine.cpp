/*
 * Resolves the engine module's entry function and calls it for the engine object.
 */
#include "adapter/webadapter/webkit/WebKitEngine.h"

#include "loader/Library.h"

WebKitEngine *WebKitEngine::instance()
{
    // The static keeps null as well, so a failed load isn't retried.
    static WebKitEngine *engine = []() -> WebKitEngine * {
        auto entry = reinterpret_cast<WebKitEngine *(*)()>(
            loader::moduleEntry(reinterpret_cast<const void *>(&WebKitEngine::instance),
                                "libmirovan_webkit_engine.so", "mirovan_webkit_engine", "WebKitEngine:"));
        return entry ? entry() : nullptr;
    }();
    return engine;
}
