#include "adapter/webadapter/JSInjectObject.h"

#include "adapter/webadapter/WebOrigin.h"

#include <QUrl>
#include <QWebFrame>
#include <QWebPage>

JSInjectObject::~JSInjectObject()
{
    if (m_view)
        disconnect(m_view->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
                   &JSInjectObject::injectJavaScriptWindowObject);
}

const char *JSInjectObject::loadedUrlProperty()
{
    return "qorBridgeLoadedUrl";
}

void JSInjectObject::setWebView(QWebView *view)
{
    if (m_view)
        disconnect(m_view->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
                   &JSInjectObject::injectJavaScriptWindowObject);
    m_view = view;
    if (view)
        connect(view->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
                &JSInjectObject::injectJavaScriptWindowObject);
}

void JSInjectObject::injectJavaScriptWindowObject()
{
    if (!m_view)
        return;
    QWebFrame *frame = m_view->page()->mainFrame();
    // The address the view's bridge loaded; a view without a bridge: the address being shown.
    const QUrl loaded = m_view->property(loadedUrlProperty()).toUrl();
    if (mayInjectInto(frame, loaded.isEmpty() ? frame->requestedUrl() : loaded, "JSInjectObject:"))
        frame->addToJavaScriptWindowObject(jsObjectName(), this);
}
