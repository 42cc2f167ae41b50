#include "adapter/webadapter/JSInjectObject.h"

#include "adapter/webadapter/WebOrigin.h"

#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

void JSInjectObject::setWebView(QWebView *view)
{
    if (m_view)
        disconnect(m_view->page()->mainFrame(), nullptr, this, nullptr);
    m_view = view;
    if (view)
        connect(view->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &JSInjectObject::injectSelf);
}

void JSInjectObject::injectSelf()
{
    if (!m_view)
        return;
    QWebFrame *frame = m_view->page()->mainFrame();
    if (mayInjectInto(frame, frame->requestedUrl(), "JSInjectObject:"))
        frame->addToJavaScriptWindowObject(pageName(), this);
}
