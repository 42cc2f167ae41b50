#include "adapter/webadapter/WebAdapter.h"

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
}

WebAdapter::~WebAdapter() = default;

QVariant WebAdapter::evaluateJavaScript(const QString &script)
{
    if (!m_view)
        return QVariant();
    return m_view->page()->mainFrame()->evaluateJavaScript(script);
}
