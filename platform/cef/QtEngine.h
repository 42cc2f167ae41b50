#pragma once
// The engine over QtWebEngine: the profile every browser's page belongs to, the custom schemes
// routed to their handler factories, and the live browsers by token.
#include "cef/CefEngine.h"

#include <QHash>
#include <QString>

class QWebEngineProfile;

namespace cefinternal {

class QtBrowser;
class SchemeRouter;

class QtEngine : public CefEngine
{
public:
    static QtEngine &instance();

    void start(const CefSettings &settings, const QList<QPair<QString, int>> &schemes) override;
    void shutdown() override;
    CefRefPtr<CefBrowser> createBrowser(const CefWindowInfo &windowInfo, CefRefPtr<CefClient> client,
                                        const CefBrowserSettings &settings,
                                        CefRefPtr<CefDictionaryValue> extraInfo) override;

    QWebEngineProfile *profile() const { return m_profile; }
    void addBrowser(QtBrowser *browser);
    void removeBrowser(QtBrowser *browser);
    QtBrowser *browserByToken(const QString &token) const;

private:
    QWebEngineProfile *m_profile = nullptr;
    SchemeRouter *m_router = nullptr;
    QHash<QString, QtBrowser *> m_browsers;
};

} // namespace cefinternal
