/*
 * Forwards page requests to the view's engine side, and reaches the frame and settings through the
 * view, which holds them. Without an engine, setters do nothing.
 */
#include "adapter/webadapter/webkit/WebKitPage.h"

#include "adapter/webadapter/webkit/WebKitView.h"
#include "adapter/webadapter/webkit/WebKitViewBackend.h"

#include <QNetworkAccessManager>

WebKitPage::WebKitPage(WebKitView *view) : QObject(view), view_(view) {}

WebKitFrame *WebKitPage::mainFrame() const
{
    return view_->frame_;
}

WebKitSettings *WebKitPage::settings() const
{
    return view_->settings();
}

QNetworkAccessManager *WebKitPage::networkAccessManager() const
{
    if (view_->backend())
        return view_->backend()->networkAccessManager();
    // Made on first use and then reused, so repeated calls return the same manager. The const_cast
    // lets this const getter make the page its parent, which deletes it.
    if (!network_)
        network_ = new QNetworkAccessManager(const_cast<WebKitPage *>(this));
    return network_;
}

void WebKitPage::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    if (view_->backend())
        view_->backend()->setNetworkAccessManager(manager);
}

void WebKitPage::setViewportSize(const QSize &size) const
{
    if (view_->backend())
        view_->backend()->setViewportSize(size);
}

void WebKitPage::setAnswersJavaScriptDialogs(bool answers)
{
    if (view_->backend())
        view_->backend()->setAnswersJavaScriptDialogs(answers);
}
