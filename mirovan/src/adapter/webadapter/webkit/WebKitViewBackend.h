/*
 * Lets a WebKitView drive its web engine without naming a QtWebKit type, so code that includes
 * only this interface needs no QtWebKit header. Commands and queries go down through the virtual
 * calls. Load signals do not come back through them: the implementation connects its engine's
 * signals to the host view, its page and its frame when it is made.
 */
#pragma once
// The engine's side of one WebKitView: its QtWebKit view and page, made by the engine module.
#include "adapter/webadapter/webkit/WebKitSecurityOrigin.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"

#include <QSize>
#include <QUrl>
#include <QVariant>

class QNetworkAccessManager;
class QWidget;

class WebKitViewBackend
{
public:
    // Virtual because the backend is handed out as a std::unique_ptr of this base and deleted
    // through it.
    virtual ~WebKitViewBackend() = default;
    // The engine's view, a child filling the WebKitView it was made for.
    virtual QWidget *widget() const = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void setContent(const QByteArray &data, const QString &mimeType, const QUrl &baseUrl) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual QUrl url() const = 0;
    virtual QVariant evaluateJavaScript(const QString &script) = 0;
    virtual void addToJavaScriptWindowObject(const QString &name, QObject *object) = 0;
    virtual QUrl frameUrl() const = 0;
    virtual QUrl requestedUrl() const = 0;
    virtual WebKitSecurityOrigin securityOrigin() const = 0;
    virtual void setScrollBarPolicy(Qt::Orientation orientation, Qt::ScrollBarPolicy policy) = 0;
    virtual QNetworkAccessManager *networkAccessManager() const = 0;
    virtual void setNetworkAccessManager(QNetworkAccessManager *manager) = 0;
    virtual void setViewportSize(const QSize &size) = 0;
    virtual void setAttribute(WebKitSettings::WebAttribute attribute, bool on) = 0;
    virtual void setUserStyleSheetUrl(const QUrl &url) = 0;
    virtual void setAnswersJavaScriptDialogs(bool answers) = 0;
};
