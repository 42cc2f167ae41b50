#pragma once
// The web engine over QtWebKit: each view is a QWebView whose signals are relayed as the
// WebKitView's, its page's and its frame's.
#include "adapter/webadapter/webkit/WebKitEngine.h"

class QtWebKitEngine : public WebKitEngine
{
public:
    std::unique_ptr<WebKitViewBackend> createView(WebKitView *host) override;
    void setGlobalAttribute(WebKitSettings::WebAttribute attribute, bool on) override;
    void enablePersistentStorage(const QString &path) override;
    void setMaximumPagesInCache(int pages) override;
};
