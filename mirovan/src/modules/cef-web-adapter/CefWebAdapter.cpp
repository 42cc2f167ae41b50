#include "modules/cef-web-adapter/CefWebAdapter.h"

#include "modules/cef-web-view/CefWebView.h"

#include <QDebug>

CefWebAdapter::CefWebAdapter(QObject *view, const QString &name)
    : QObject(view)
{
    setObjectName(name);
    if (CefWebView *web = webView())
        connect(web, &CefWebView::closeWindow, this, &CefWebAdapter::signal_closeWindow);
}

CefWebView *CefWebAdapter::webView() const
{
    return qobject_cast<CefWebView *>(parent());
}

void CefWebAdapter::load(const QString &url)
{
    if (url.isEmpty()) {
        qDebug() << "CefWebAdapter-load-url-is-invalid";
        return;
    }
    if (CefWebView *web = webView())
        web->load(url);
}

void CefWebAdapter::reload()
{
    if (CefWebView *web = webView())
        web->reload();
}
