/*
 * Shows a web page in a child browser view that is built by the first openUrl, so a frame that
 * never opens a page has no browser. The address last opened is kept in pageUrl_, which the retry
 * path rewrites and the failure log reads. Requests from the page arrive as signals of the bridge:
 * two are passed on as the frame's own signals, and a retry runs reload. Until the first openUrl,
 * the other calls do nothing to the page.
 */
#include "view/cloudbox/CloudBoxFrame.h"

#include "adapter/business/HostUrlCenter.h"
#include "logtext/LoggedMessage.h"
#include "modules/cef-web-adapter/CefCloudboxWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char kKey[] = "cloudboxUrl";

// The query carries the user's token: logged addresses go without it. The address is built from
// the service's line and the class, so it is logged as outside text.
QString loggedAddress(const QString &url)
{
    const int query = url.indexOf(QLatin1Char('?'));
    return loggedMessage(query < 0 ? url : url.left(query));
}
} // namespace

CloudBoxFrame::CloudBoxFrame(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Runs once, from openUrl while webView_ is null; a second run would make another view and bridge.
void CloudBoxFrame::setupView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    webView_ = new CefWebView(this);
    auto *bridge = new CefCloudboxWebAdapter(webView_);
    webView_->setup(bridge);
    webView_->setAcceptDrops(false);
    webView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    webView_->setStyleSheet(QStringLiteral("CefWebView{background-color: rgba(59,63,82,255);}"));
    // The bridge is read back from the view; if the cast gives null, the connections are skipped
    // and expandCloudbox does nothing.
    bridge_ = dynamic_cast<CefCloudboxWebAdapter *>(webView_->apiAdapter());
    if (bridge_) {
        connect(bridge_, &CefCloudboxWebAdapter::signal_cloudboxShouldHide, this,
                &CloudBoxFrame::signal_cloudboxShouldHide);
        connect(bridge_, &CefCloudboxWebAdapter::signal_beforeUploadFileSelecting, this,
                &CloudBoxFrame::signal_beforeUploadFileSelecting);
        connect(bridge_, &CefCloudboxWebAdapter::signal_retry, this, &CloudBoxFrame::reload);
    }
    // The view's load result drives the success report and the failure log.
    connect(webView_, &CefWebView::loadFinished, this, &CloudBoxFrame::loadFinished);
    layout->addWidget(webView_);
}

void CloudBoxFrame::openUrl(const QString &url)
{
    if (!webView_)
        setupView();
    qInfo().noquote() << QStringLiteral("CloudBoxFrame::load cloudboxUrl:") + loggedAddress(url);
    // Set before the load, so that loadFinished and reload already find the new address.
    pageUrl_ = url;
    webView_->load(url);
}

// pageUrl_ is kept, so a later reload brings back the last page, not the blank one.
void CloudBoxFrame::loadBlank()
{
    if (webView_)
        webView_->load(QStringLiteral("about:blank"));
}

void CloudBoxFrame::expandCloudbox(bool expanded)
{
    if (bridge_)
        bridge_->expandCloudbox(expanded);
}

void CloudBoxFrame::reload()
{
    if (pageUrl_.isEmpty()) {
        qCritical() << "CloudBoxFrame::reload-pageurl-is-empty";
        return;
    }
    HostUrlCenter *hosts = HostUrlCenter::instance();
    const QString key = QString::fromLatin1(kKey);
    // Must be read before changeLine, because afterwards getUrl answers with the new line and the
    // old text could not be found in the page's address.
    const QString oldUrl = hosts->getUrl(key);
    hosts->changeLine(key);
    const QString newUrl = hosts->getUrl(key);
    hosts->setLineIndex(key, true);
    if (!oldUrl.isEmpty() && pageUrl_.contains(oldUrl) && !newUrl.isEmpty())
        pageUrl_.replace(oldUrl, newUrl);
    qCritical().noquote() << QStringLiteral("CloudBoxFrame::reload:") + loggedAddress(pageUrl_);
    if (webView_ && !pageUrl_.isEmpty())
        webView_->load(pageUrl_);
}

void CloudBoxFrame::loadFinished(bool result)
{
    if (result)
        reportUploadTip(QStringLiteral("CloudBoxFrame::yunpan-load-success"));
    else
        qCritical().noquote() << QStringLiteral("CloudBoxFrame::yunpan-load-failed:%1").arg(loggedAddress(pageUrl_));
}
