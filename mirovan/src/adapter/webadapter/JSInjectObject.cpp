#include "adapter/webadapter/JSInjectObject.h"

#include "adapter/webadapter/WebOrigin.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"

#include <QUrl>

JSInjectObject::~JSInjectObject()
{
    if (m_view)
        disconnect(m_view->page()->mainFrame(), &WebKitFrame::javaScriptWindowObjectCleared, this,
                   &JSInjectObject::injectJavaScriptWindowObject);
}

const char *JSInjectObject::loadedUrlProperty()
{
    return "qorBridgeLoadedUrl";
}

void JSInjectObject::setWebView(WebKitView *view)
{
    if (m_view)
        disconnect(m_view->page()->mainFrame(), &WebKitFrame::javaScriptWindowObjectCleared, this,
                   &JSInjectObject::injectJavaScriptWindowObject);
    m_view = view;
    if (view)
        connect(view->page()->mainFrame(), &WebKitFrame::javaScriptWindowObjectCleared, this,
                &JSInjectObject::injectJavaScriptWindowObject);
}

void JSInjectObject::injectJavaScriptWindowObject()
{
    if (!m_view)
        return;
    WebKitFrame *frame = m_view->page()->mainFrame();
    // Native objects only for the origin the client loaded: a page that navigated elsewhere must not drive it.
    // The address the view's bridge loaded; a view without a bridge: the address being shown.
    const QUrl loaded = m_view->property(loadedUrlProperty()).toUrl();
    if (mayInjectInto(frame, loaded.isEmpty() ? frame->requestedUrl() : loaded, "JSInjectObject:"))
        frame->addToJavaScriptWindowObject(jsObjectName(), this);
}
