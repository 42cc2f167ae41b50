/*
 * Shows an online test's web page in a top-level frame and acts on the requests the page sends
 * through its adapter's signals. The web view is built on the first load; a retry loads the
 * remembered address again in that view, while a request for a new page replaces view and adapter
 * together.
 */
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"

#include "adapter/webonlinetest/WebOnlineTest.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "view/MainWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QVBoxLayout>

WebOnlineTestPopup::WebOnlineTestPopup(WebOnlineTest *onlineTest, QWidget *parent)
    : FrameBase(parent), m_onlineTest(onlineTest)
{
    setTopLevelWindow(true, false);
    setAutoFillBackground(true);
}

void WebOnlineTestPopup::buildView()
{
    // The layout survives a change of page, so only the first build creates it.
    if (!m_layout) {
        m_layout = new QVBoxLayout(this);
        m_layout->setSpacing(0);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    m_view = new CefWebView(this);
    m_view->setup(new CefWebOnlineTestAdapter(m_onlineTest, m_view, QStringLiteral("webAdapter")));
    m_bridge = qobject_cast<CefWebOnlineTestAdapter *>(m_view->apiAdapter());
    m_layout->addWidget(m_view);
    connect(m_bridge, &CefWebAdapter::signal_closeWindow, this, &WebOnlineTestPopup::windowCloseRequested);
    connect(m_bridge, &CefWebAdapter::signal_retry, this, &WebOnlineTestPopup::reload);
    connect(m_bridge, &CefWebAdapter::signal_loadNewPage, this, &WebOnlineTestPopup::onLoadNewPage);
}

void WebOnlineTestPopup::loadUrl(const QString &url)
{
    if (!m_view)
        buildView();
    m_url = url;
    // The qualified name runs the base class's load() even where the adapter overrides it.
    if (m_bridge)
        m_bridge->CefWebAdapter::load(url);
}

void WebOnlineTestPopup::show()
{
    if (m_view)
        m_view->resize(size());
    MainWindow *window = MainWindow::instance();
    // The view already has its new size, but the popup stays hidden while the main window is
    // minimised.
    if (window && window->isMinimized())
        return;
    FrameBase::show();
}

void WebOnlineTestPopup::closePopup()
{
    close();
    deleteLater();
}

void WebOnlineTestPopup::windowCloseRequested()
{
    closePopup();
}

void WebOnlineTestPopup::geometryChangeRequested(QRect)
{
}

void WebOnlineTestPopup::reload()
{
    qCritical() << "WebOnlineTestPopup::reload";
    if (!m_url.isEmpty())
        loadUrl(m_url);
}

void WebOnlineTestPopup::onLoadNewPage(QString url)
{
    // The old view lives until the event loop deletes it, so its signals are cut first. Deletion
    // is deferred because this slot is called from its adapter.
    if (m_bridge)
        disconnect(m_bridge, nullptr, this, nullptr);
    if (m_view) {
        m_layout->removeWidget(m_view);
        m_view->deleteLater();
    }
    m_view = nullptr;
    m_bridge = nullptr;
    buildView();
    loadUrl(url);
}

void WebOnlineTestPopup::closeEvent(QCloseEvent *event)
{
    emit signal_close();
    FrameBase::closeEvent(event);
}
