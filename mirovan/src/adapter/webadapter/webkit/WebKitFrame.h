#pragma once
// A view's main frame: scripts run in it and page objects are added to its window.
#include "adapter/webadapter/webkit/WebKitSecurityOrigin.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

class WebKitView;

class WebKitFrame : public QObject
{
    Q_OBJECT
public:
    // Without an engine scripts return an invalid value and the addresses are empty.
    QVariant evaluateJavaScript(const QString &script);
    // The object stays owned by the caller; the page sees it as window.<name> until the next load.
    void addToJavaScriptWindowObject(const QString &name, QObject *object);
    QUrl url() const;
    QUrl requestedUrl() const;
    WebKitSecurityOrigin securityOrigin() const;
    void setScrollBarPolicy(Qt::Orientation orientation, Qt::ScrollBarPolicy policy);

signals:
    // Emitted (at once, during the load) when a new document starts: page objects go in here.
    void javaScriptWindowObjectCleared();
    void loadFinished(bool ok);

private:
    friend class WebKitView;
    explicit WebKitFrame(WebKitView *view);
    WebKitView *view_;
};
