#include "modules/cef-web-view/CefWebView.h"

#include <QCloseEvent>
#include <QDebug>
#include <QUrl>
#include <QTimer>

namespace {
bool g_initialized = false;
}

void CefWebView::initialize()
{
    qDebug() << "CefWebView::initialize";
    g_initialized = true;
}

void CefWebView::uninitialize()
{
    qDebug() << "CefWebView::uninitialize";
    g_initialized = false;
}

bool CefWebView::isInitialized()
{
    return g_initialized;
}

CefWebView::CefWebView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CefWebView"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

void CefWebView::setup(QObject *adapter)
{
    adapter_ = adapter ? adapter : new QObject(this);
    hasBrowser_ = true;
}

void CefWebView::load(const QString &url)
{
    if (!hasBrowser_) {
        qDebug() << "loadUrl failed.";
        return;
    }
    qDebug().noquote() << "CefWebView::load" << QUrl(url).adjusted(QUrl::RemoveQuery).toString();
    loads_.append(url);
}

void CefWebView::reload()
{
    if (hasBrowser_)
        ++reloads_;
}

void CefWebView::clickPos(int x, int y)
{
    qDebug() << "CefWebView::clickPos x =" << x << "y =" << y;
    if (hasBrowser_)
        clicks_.append(QPoint(x, y));
}

void CefWebView::executeJavaScript(const QString &script)
{
    if (hasBrowser_)
        scripts_.append(script);
}

void CefWebView::closeEvent(QCloseEvent *event)
{
    if (!hasBrowser_ || closeRequested_) {
        event->accept();
        return;
    }
    // The first close asks the browser, which agrees from the event loop.
    event->ignore();
    closeRequested_ = true;
    QTimer::singleShot(0, this, &CefWebView::closeWindow);
}
