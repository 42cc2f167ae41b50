/*
 * Passes script, address and scroll bar calls on to the engine side of the view that owns this
 * frame. The backend is looked up on each call, because the frame is built before the view has
 * one.
 */
#include "adapter/webadapter/webkit/WebKitFrame.h"

#include "adapter/webadapter/webkit/WebKitView.h"
#include "adapter/webadapter/webkit/WebKitViewBackend.h"

WebKitFrame::WebKitFrame(WebKitView *view) : QObject(view), view_(view) {}

QVariant WebKitFrame::evaluateJavaScript(const QString &script)
{
    return view_->backend() ? view_->backend()->evaluateJavaScript(script) : QVariant();
}

void WebKitFrame::addToJavaScriptWindowObject(const QString &name, QObject *object)
{
    // Without an engine the object is dropped, not queued.
    if (view_->backend())
        view_->backend()->addToJavaScriptWindowObject(name, object);
}

QUrl WebKitFrame::url() const
{
    return view_->backend() ? view_->backend()->frameUrl() : QUrl();
}

QUrl WebKitFrame::requestedUrl() const
{
    return view_->backend() ? view_->backend()->requestedUrl() : QUrl();
}

WebKitSecurityOrigin WebKitFrame::securityOrigin() const
{
    // The default origin has port -1 and empty strings.
    return view_->backend() ? view_->backend()->securityOrigin() : WebKitSecurityOrigin();
}

void WebKitFrame::setScrollBarPolicy(Qt::Orientation orientation, Qt::ScrollBarPolicy policy)
{
    if (view_->backend())
        view_->backend()->setScrollBarPolicy(orientation, policy);
}
