#include "adapter/webadapter/webkit/WebKitPage.h"

#include "adapter/webadapter/webkit/WebKitView.h"
#include "adapter/webadapter/webkit/WebKitViewBackend.h"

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
    return view_->backend() ? view_->backend()->networkAccessManager() : nullptr;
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
