#include "adapter/webadapter/WebAdapter.h"

#include "adapter/webadapter/WebOrigin.h"

#include <QDebug>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <stdexcept>

WebAdapter::WebAdapter(QWebView *webView, const QString &name)
    : m_view(webView)
{
    if (!webView)
        throw std::invalid_argument("webView parameter can not be null");
    setObjectName(name);
    connect(webView->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &WebAdapter::injectSelf);
}

WebAdapter::~WebAdapter() = default;

void WebAdapter::injectSelf()
{
    if (!m_view)
        return;
    QWebFrame *frame = m_view->page()->mainFrame();
    if (mayInjectInto(frame, frame->requestedUrl(), "WebAdapter:"))
        frame->addToJavaScriptWindowObject(objectName(), this);
}

QVariant WebAdapter::evaluateJavaScript(const QString &script)
{
    if (!m_view)
        return QVariant();
    return m_view->page()->mainFrame()->evaluateJavaScript(script);
}

void WebAdapter::load(const QString &url)
{
    if (url.isEmpty()) {
        qCritical().noquote() << "WebAdapter-load-url-is-invalid";
        return;
    }
    if (m_view)
        m_view->load(QUrl(url, QUrl::TolerantMode));
}
