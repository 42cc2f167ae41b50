#pragma once
// QtWebKit behind the client's web views. It lives in a module of its own
// (libmirovan_webkit_engine.so, beside the client's library), loaded by the first call of
// instance(): QtWebKit with the libraries it brings is half of what the client would otherwise
// load before its start page is painted, and nothing before that page needs it.
#include "adapter/webadapter/webkit/WebKitSettings.h"

#include <memory>

class WebKitView;
class WebKitViewBackend;

class WebKitEngine
{
public:
    virtual ~WebKitEngine() = default;
    // The engine, loaded on the first call; null (the reason logged once) when it cannot be.
    static WebKitEngine *instance();

    // The engine's side of a new view: a QtWebKit view made a child of host, whose signals are
    // relayed as the host's, its page's and its frame's.
    virtual std::unique_ptr<WebKitViewBackend> createView(WebKitView *host) = 0;
    virtual void setGlobalAttribute(WebKitSettings::WebAttribute attribute, bool on) = 0;
    virtual void enablePersistentStorage(const QString &path) = 0;
    virtual void setMaximumPagesInCache(int pages) = 0;
};

// The module's one entry: the engine, made once and kept for the process.
extern "C" WebKitEngine *mirovan_webkit_engine();
