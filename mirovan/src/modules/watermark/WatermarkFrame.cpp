/*
 * Shows a watermark text by loading a local page with the text and an interval in its query. The
 * constructor copies the page out of the resources and builds the web view and its adapter.
 * setWatermark stores the latest request and starts a 400 ms timer; when that fires, loadPending
 * builds the address, loads it and shows the frame. The load slots only log, while a retry signal
 * from the adapter reloads the page.
 */
#include "modules/watermark/WatermarkFrame.h"

#include "adapter/channelmanager/ChannelConfig.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QUrl>
#include <QVBoxLayout>

WatermarkFrame::WatermarkFrame(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);"));
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(400);
    connect(&m_loadTimer, &QTimer::timeout, this, &WatermarkFrame::loadPending);
    // m_pageUrl stays empty when there is no assets directory or the copy fails, and setWatermark
    // then only hides the frame.
    const QString assets = getLocalAssetsDir();
    const QString path = assets.isEmpty() ? QString() : assets + QStringLiteral("/watermark.html");
    if (!path.isEmpty() && copyTextFile(QStringLiteral(":/js/scripts/jspage/watermark.html"), path))
        m_pageUrl = QUrl::fromLocalFile(path).toString();
    // Called during construction, so an override in a subclass is not reached from here.
    initUi();
}

WatermarkFrame::~WatermarkFrame()
{
    qDebug() << "WatermarkFrame::~WatermarkFrame";
}

void WatermarkFrame::initUi()
{
    m_webView = new CefWebViewOsr(this);
    m_webAdapter = new CefWebAdapter(m_webView, QStringLiteral("webAdapter"));
    m_webView->setup(m_webAdapter);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    connect(m_webAdapter, &CefWebAdapter::signal_loadFailed, this, &WatermarkFrame::slot_loadFailed);
    connect(m_webAdapter, &CefWebAdapter::signal_loadFinished, this,
            static_cast<void (WatermarkFrame::*)()>(&WatermarkFrame::slot_loadFinished));
    // Queued, so the reload starts only after the adapter's emit has returned.
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &WatermarkFrame::slot_reload, Qt::QueuedConnection);
    connect(m_webView, &CefWebView::loadFinished, this,
            static_cast<void (WatermarkFrame::*)(bool)>(&WatermarkFrame::slot_loadFinished));
}

void WatermarkFrame::setWatermark(const QString &text, const int time)
{
    // The text may hold a mobile number: only its length goes to the log.
    qDebug().noquote() << "WatermarkFrame::setWatermark" << ",text length=" << text.size() << ",time" << time;
    // The latest call wins: a load still waiting from an earlier call would show a hidden
    // frame again, or an old text over a newer one.
    m_loadTimer.stop();
    if (text.isEmpty() || m_pageUrl.isEmpty()) {
        hide();
        return;
    }
    m_pendingText = text;
    m_pendingTime = time;
    // Starting a running timer begins the 400 ms anew. A frame that is already visible keeps its
    // old page until the timer fires.
    m_loadTimer.start();
}

void WatermarkFrame::loadPending()
{
    // One arg() for all three: the encoded text holds "%" escapes that a later arg() would fill.
    m_loadedUrl = QStringLiteral("%1?watermark=%2&randomTime=%3")
                      .arg(m_pageUrl, percentEncodeText(m_pendingText), QString::number(m_pendingTime));
    // m_webView is a QPointer and turns null if the view is deleted before the delayed load.
    if (m_webView)
        m_webView->load(m_loadedUrl);
    show();
    lower();
}

void WatermarkFrame::slot_loadFailed()
{
    qDebug() << "WatermarkFrame::slot_loadFailed";
}

void WatermarkFrame::slot_loadFinished()
{
    qDebug() << "WatermarkFrame::slot_loadFinished";
}

void WatermarkFrame::slot_loadFinished(bool ok)
{
    qDebug() << "WatermarkFrame::slot_loadFinished" << ok;
}

void WatermarkFrame::slot_reload()
{
    qDebug() << "WatermarkFrame::slot_reload";
    if (m_webAdapter)
        m_webAdapter->reload();
}
