/*
 * Routes settings either to one view's engine side or to the engine's defaults, depending on
 * whether the object has a backend.
 */
#include "adapter/webadapter/webkit/WebKitSettings.h"

#include "adapter/webadapter/webkit/WebKitEngine.h"
#include "adapter/webadapter/webkit/WebKitViewBackend.h"

WebKitSettings *WebKitSettings::globalSettings()
{
    static WebKitSettings global;
    return &global;
}

void WebKitSettings::enablePersistentStorage(const QString &path)
{
    if (WebKitEngine *engine = WebKitEngine::instance())
        engine->enablePersistentStorage(path);
}

void WebKitSettings::setMaximumPagesInCache(int pages)
{
    if (WebKitEngine *engine = WebKitEngine::instance())
        engine->setMaximumPagesInCache(pages);
}

void WebKitSettings::setAttribute(WebAttribute attribute, bool on)
{
    // The identity check matters because a view left without an engine also has a null backend:
    // its changes are dropped here instead of altering the defaults of every page.
    if (backend_)
        backend_->setAttribute(attribute, on);
    else if (this == globalSettings())
        if (WebKitEngine *engine = WebKitEngine::instance())
            engine->setGlobalAttribute(attribute, on);
}

void WebKitSettings::setUserStyleSheetUrl(const QUrl &url)
{
    if (backend_)
        backend_->setUserStyleSheetUrl(url);
}
