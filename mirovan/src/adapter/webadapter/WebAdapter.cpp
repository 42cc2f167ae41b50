#include "adapter/webadapter/WebAdapter.h"

#include "adapter/webadapter/WebOrigin.h"
#include "utils/uisettings/UISettings.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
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
    connect(webView->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &WebAdapter::injectSelf);
    connect(webView, &QWebView::loadStarted, this, [this] { showFailurePage(false); });
    connect(webView, &QWebView::loadFinished, this, [this](bool ok) { showFailurePage(!ok); });
}

void WebAdapter::showFailurePage(bool show)
{
    if (!m_view)
        return;
    if (!show) {
        if (m_failurePage)
            m_failurePage->hide();
        return;
    }
    // Made once and shown again: a retry may fail while its own click is still running.
    if (m_failurePage) {
        m_failurePage->setGeometry(m_view->rect());
        m_failurePage->show();
        m_failurePage->raise();
        return;
    }
    // A native cover over the view, not a page: nothing of the failed address runs in it.
    m_failurePage = new QFrame(m_view);
    m_failurePage->setObjectName(QStringLiteral("webAdapterLoadFailed"));
    m_failurePage->setStyleSheet(QStringLiteral("#webAdapterLoadFailed{background-color:#2b2e3b;}QLabel{color:#ffffff;}"));
    auto *layout = new QVBoxLayout(m_failurePage);
    layout->addStretch(1);
    UISettings *texts = UISettings::instance();
    const bool buttons = m_showClose || m_showRetry;
    auto *label = new QLabel(texts->getString(buttons ? QStringLiteral("web_loadfailed") : QStringLiteral("web_loadfailed_no_button")),
                             m_failurePage);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    if (m_showRetry) {
        auto *retry = new QPushButton(texts->getString(QStringLiteral("web_retry")), m_failurePage);
        retry->setObjectName(QStringLiteral("webAdapterRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            showFailurePage(false);
            emit signal_retry();
        });
        row->addWidget(retry);
    }
    if (m_showClose) {
        auto *close = new QPushButton(texts->getString(QStringLiteral("close")), m_failurePage);
        close->setObjectName(QStringLiteral("webAdapterClose"));
        connect(close, &QPushButton::clicked, this, [this] {
            showFailurePage(false);
            // A page window of its own closes; a page inside another view only loses the cover.
            if (m_view && m_view->isWindow())
                m_view->close();
        });
        row->addWidget(close);
    }
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    m_failurePage->setGeometry(m_view->rect());
    m_failurePage->show();
    m_failurePage->raise();
}

WebAdapter::~WebAdapter() = default;

void WebAdapter::injectSelf()
{
    if (!m_view)
        return;
    QWebFrame *frame = m_view->page()->mainFrame();
    if (mayInjectInto(frame, frame->requestedUrl(), "WebAdapter:"))
        frame->addToJavaScriptWindowObject(objectName(), this);
}

QVariant WebAdapter::evaluateJavaScript(const QString &script)
{
    if (!m_view)
        return QVariant();
    return m_view->page()->mainFrame()->evaluateJavaScript(script);
}

void WebAdapter::load(const QString &url)
{
    if (url.isEmpty()) {
        qCritical().noquote() << "WebAdapter-load-url-is-invalid";
        return;
    }
    if (m_view)
        m_view->load(QUrl(url, QUrl::TolerantMode));
}
