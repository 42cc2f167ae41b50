/*
 * Shows a web address in an owned WebKitView and refuses anything that is not http or https.
 */
#include "docmanager/image/WebImageAdapter.h"

#include "adapter/webadapter/webkit/WebKitView.h"

#include <QDebug>
#include <QUrl>

WebImageAdapter::WebImageAdapter(const QString &docId, QWidget *container)
    : SlideAdapter(docId, container), view_(std::make_unique<WebKitView>())
{
}

WebImageAdapter::~WebImageAdapter() = default;

bool WebImageAdapter::openPresentation(const QString &path)
{
    // fromUserInput completes a bare "example.com" to an http address, but turns an absolute local
    // path into a file URL, which the scheme test below then refuses.
    const QUrl url = QUrl::fromUserInput(path);
    const QString scheme = url.scheme().toLower();
    // Only web addresses: an address announced by another participant must not open local files.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning().noquote() << "WebImageAdapter::openPresentation: not a web address:" << path;
        return false;
    }
    view_->load(url);
    return true;
}

QWidget *WebImageAdapter::widget()
{
    return view_.get();
}

void WebImageAdapter::show()
{
    view_->show();
}

void WebImageAdapter::hide()
{
    view_->hide();
}
