#include "modules/cef-web-adapter/CefClientWebAdapter.h"

#include "modules/cef-web-view/CefWebView.h"

CefClientWebAdapter::CefClientWebAdapter(QObject *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{
}

void CefClientWebAdapter::setKivraWorkbenchIsOpen(bool open)
{
    if (CefWebView *web = webView())
        web->executeJavaScript(QStringLiteral("window.notifyKivraWorkbenchIsOpen(%1);")
                                   .arg(open ? QStringLiteral("true") : QStringLiteral("false")));
}
