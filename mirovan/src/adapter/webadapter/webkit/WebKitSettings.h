#pragma once
// A page's settings (or, from globalSettings(), every page's defaults), set through the engine
// once it is loaded; a view without an engine keeps none.
#include <QString>
#include <QUrl>

class WebKitViewBackend;

class WebKitSettings
{
public:
    enum WebAttribute {
        JavascriptEnabled,
        JavascriptCanCloseWindows,
        PluginsEnabled,
        DeveloperExtrasEnabled,
        DnsPrefetchEnabled,
        LocalStorageEnabled,
        OfflineWebApplicationCacheEnabled,
        OfflineStorageDatabaseEnabled,
        LocalContentCanAccessRemoteUrls,
    };

    // The defaults of every page; loads the engine.
    static WebKitSettings *globalSettings();
    static void enablePersistentStorage(const QString &path);
    static void setMaximumPagesInCache(int pages);

    void setAttribute(WebAttribute attribute, bool on);
    void setUserStyleSheetUrl(const QUrl &url);

private:
    friend class WebKitView;
    WebKitSettings() = default;
    // Null for the global settings, the view's engine side otherwise (borrowed from the view).
    WebKitViewBackend *backend_ = nullptr;
};
