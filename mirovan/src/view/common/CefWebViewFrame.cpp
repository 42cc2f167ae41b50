/*
 * Shows a web page in a top-level window of its own, with a windowed or an off-screen browser
 * view. openUrl connects the page's adapter before it loads the address, and the page then asks
 * through adapter signals for closing, a retry, help or centring. The page, the drag bar and
 * leaving the room all lead to a close, which has to pass through the view as long as it holds a
 * browser.
 */
#include "view/common/CefWebViewFrame.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "modules/common-ui/WebPageWindow.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/headview/DragBar.h"
#include "view/MainClientWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

CefWebViewFrame::CefWebViewFrame(QWidget *parent, bool flag, bool offscreen)
    : FrameBase(parent), m_flag(flag)
{
    setTopLevelWindow(true, false);
    setAutoFillBackground(false);
    m_background.load(QStringLiteral(":/bkg/images/main_background.9.png"));
    // The kind of view is chosen once; the later code uses m_view the same way for both.
    if (offscreen) {
        setAttribute(Qt::WA_TranslucentBackground);
        m_view = new CefWebViewOsr(this);
    } else {
        m_view = new CefWebView(this);
    }
}

CefWebViewFrame::~CefWebViewFrame() = default;

void CefWebViewFrame::openUrl(const QString &url, const QString &hostKey)
{
    ClientContext *context = ClientContext::instance();
    if (context && context->getConfigValue(QStringLiteral("enableWebDebug")) == QLatin1String("true"))
        m_flag = false;
    m_hostKey = hostKey;
    setup();
    // Kept for reload and for the failure log, so it is set before the load starts.
    m_url = url;
    m_view->load(url);
    show();
}

void CefWebViewFrame::setup()
{
    initViewResetWebadapter();
    // An adapter already present in m_adapter is used; otherwise a default one is made. Reading it
    // back from the view below makes m_adapter the one in use in both cases.
    m_view->setup(m_adapter ? m_adapter : new CefClientWebAdapter(m_view));
    m_view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_view->setGeometry(0, 0, width(), height());
    m_adapter = m_view->apiAdapter();
    // An adapter of another type gives null here and simply gets no client window.
    if (auto *client = qobject_cast<CefClientWebAdapter *>(m_adapter))
        client->setClientWindow(mainClientWindow());
    if (auto *adapter = qobject_cast<CefWebAdapter *>(m_adapter)) {
        connect(adapter, &CefWebAdapter::signal_closeWindow, this, &QWidget::close);
        connect(adapter, &CefWebAdapter::signal_retry, this, &CefWebViewFrame::reload);
        connect(adapter, &CefWebAdapter::signal_userHelpContents, this, &CefWebViewFrame::userHelpContents);
        // Queued, so the window is moved from the event loop after the adapter's emit has
        // returned, not in the middle of the page's call.
        connect(adapter, &CefWebAdapter::signal_onRequestCenterWindow, this, &CefWebViewFrame::onRequestCenterWindow,
                Qt::QueuedConnection);
    }
    connect(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom, this,
            &CefWebViewFrame::slot_onLeaveRoom);
    auto *bar = new DragBar(this);
    bar->setStyleSheet(QStringLiteral("DragBar{background-color:green}"));
    // The layout holds only the bar, pushed to the top by the stretch. The view is not part of it,
    // so its geometry has to be set by hand.
    auto *layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->insertWidget(0, bar, 0, Qt::AlignTop);
    layout->addStretch();
    setLayout(layout);
    connect(bar, &DragBar::signal_closeClicked, this, &CefWebViewFrame::onClickButtonClicked);
}

// Hides the window at once but closes it from the event loop, so that the signal handler that
// asked for it can return first. With this as context, the timer does nothing if the frame is gone
// by then.
void CefWebViewFrame::closeDelayed()
{
    hide();
    QTimer::singleShot(1, this, [this] { close(); });
}

void CefWebViewFrame::windowCloseRequested()
{
    closeDelayed();
}

void CefWebViewFrame::geometryChangeRequested(QRect)
{
    // The requested rectangle is ignored; the view follows the frame with a border of 2 pixels. A
    // frame of 800 by 600 gives a view of 796 by 596.
    m_view->setGeometry(2, 2, width() - 4, height() - 4);
}

void CefWebViewFrame::loadFinished(bool result)
{
    qDebug() << "WebUIDialog::loadFinished:" << result;
    // Logged without its query, which may carry the user's token.
    if (!result)
        qCritical().noquote() << "WebUIDialog::loadFinished: failed to load url:" << m_url.section(QLatin1Char('?'), 0, 0);
}

void CefWebViewFrame::reload()
{
    if (m_url.isEmpty())
        return;
    ++m_reloadCount;
    qDebug() << "WebUIDialog::reload:" << m_reloadCount;
    // The result replaces m_url, so a further retry starts from the line tried last.
    m_url = webpagewindow::nextLineUrl(m_url, m_hostKey);
    m_view->load(m_url);
}

void CefWebViewFrame::userHelpContents(QString helpJson)
{
    // helpJson is captured by value because the signal goes out after this slot has returned.
    QTimer::singleShot(1, this, [helpJson] { emit NotificationCenter::instance()->signal_CallHelpReq(0, helpJson); });
}

void CefWebViewFrame::onClickButtonClicked(bool)
{
    closeDelayed();
    // This window is already hidden here although its close is still pending, so the main window
    // can come to the front.
    if (MainWindow *window = MainWindow::instance())
        window->activateWindow();
}

void CefWebViewFrame::slot_onLeaveRoom(const ClassEntry *, eLeaveFrom)
{
    closeDelayed();
}

void CefWebViewFrame::onRequestCenterWindow(QString type)
{
    MainWindow *main = MainWindow::instance();
    // Without a main window, null is passed for both it and its content widget.
    webpagewindow::centre(this, main, main ? main->classContentWidget() : nullptr, type);
}

void CefWebViewFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_background.paint(painter, size(), "CefWebViewFrame::paintEvent:");
}

void CefWebViewFrame::closeEvent(QCloseEvent *event)
{
    // A view without a browser has nothing to close first.
    if (!m_view->isClosing() && m_view->browser())
        event->ignore();
    m_view->close();
}
