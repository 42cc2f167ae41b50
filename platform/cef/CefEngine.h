#pragma once
// The browser engine behind the layer. It lives in a module of its own (libqor_cef_engine.so,
// beside this library) that CefInitialize loads: QtWebEngine and the libraries it brings are a
// third of what the client would load before its first window, and nothing needs them earlier.
#include "cef/CefApp.h"
#include "cef/CefClient.h"

#include <QList>
#include <QPair>
#include <QString>

namespace cefinternal {

class CefEngine
{
public:
    virtual ~CefEngine() = default;
    // Registers the custom schemes (name, CEF_SCHEME_OPTION_* flags) and makes the profile.
    virtual void start(const CefSettings &settings, const QList<QPair<QString, int>> &schemes) = 0;
    // Closes the browsers still open, then drops the profile.
    virtual void shutdown() = 0;
    virtual CefRefPtr<CefBrowser> createBrowser(const CefWindowInfo &windowInfo, CefRefPtr<CefClient> client,
                                                const CefBrowserSettings &settings,
                                                CefRefPtr<CefDictionaryValue> extraInfo) = 0;
};

} // namespace cefinternal

// The module's one entry: the engine, made once and kept for the process.
extern "C" cefinternal::CefEngine *qor_cef_engine();
