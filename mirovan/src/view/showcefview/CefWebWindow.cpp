/*
 * Provides the common base of a window that shows a web page: it builds the browser view with its
 * adapter and wires a title bar and an edge resizer to the window. Closing, resizing and reloading
 * can be asked for by the page or by the bar, and both end in the slots here. The create and
 * connect methods are separate steps, and the resizer must exist before the maximize or reset
 * button is used.
 */
#include "view/showcefview/CefWebWindow.h"

#include "ClientContext.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/headview/DragEdgeBase.h"
#include "view/showcefview/WebWindowDragBar.h"

#include <QDebug>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>

CefWebWindow::CefWebWindow(QWidget *parent)
    : QFrame(parent)
{
}

// Adds the language item for English only. An address ending in /a becomes /a?lang=en&, and /a?x=1
// becomes /a?x=1&lang=en&. Without a client context the address is returned unchanged.
QString CefWebWindow::localizedAddress(const QString &address)
{
    ClientContext *context = ClientContext::instance();
    if (!context || context->getLanguage() != QLatin1String("en"))
        return address;
    // Appended bare, the item would run into the path or the last query value: a separator is
    // put in only where the address does not already end in one.
    QString separator;
    if (!address.contains(QLatin1Char('?')))
        separator = QStringLiteral("?");
    else if (!address.endsWith(QLatin1Char('?')) && !address.endsWith(QLatin1Char('&')))
        separator = QStringLiteral("&");
    return address + separator + QStringLiteral("lang=en&");
}

bool CefWebWindow::isWebAddress(const QString &address)
{
    // Strict parsing makes malformed input invalid instead of repairing it. A relative path has no
    // scheme and is refused too.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void CefWebWindow::createWebView(QWidget *viewParent)
{
    webView_ = new CefWebView(viewParent);
    webAdapter_ = new CefWebAdapter(webView_, QStringLiteral("webAdapter"));
    webView_->setup(webAdapter_);
    connect(webView_, &CefWebView::closeWindow, this, &CefWebWindow::CloseWindow);
    // Queued, so the window is resized from the event loop and not in the middle of the adapter's
    // call.
    connect(webAdapter_, &CefWebAdapter::signal_resizeWindow, this, &CefWebWindow::resizeWindow, Qt::QueuedConnection);
}

void CefWebWindow::connectTitleBar(WebWindowDragBar *bar)
{
    connect(bar, &GlobalDragBar::signal_closeClicked, this, &CefWebWindow::CloseWindow);
    connect(bar, &GlobalDragBar::signal_maxClicked, this, &CefWebWindow::slot_maxClicked);
    connect(bar, &GlobalDragBar::signal_minClicked, this, &CefWebWindow::slot_minClicked);
    connect(bar, &GlobalDragBar::signal_resetClicked, this, &CefWebWindow::slot_resetClicked);
    connect(bar, &GlobalDragBar::signal_refreshClicked, this, &CefWebWindow::slot_refreshClicked);
}

void CefWebWindow::createEdgeResizer()
{
    edgeResizer_ = new DragEdgeBase(this);
}

void CefWebWindow::CloseWindow()
{
    qDebug().noquote() << metaObject()->className() + QStringLiteral("::CloseWindow");
    // The close is put off to the event loop, so the signal handler that asked for it returns
    // first. If the window is destroyed before that, the timer does nothing.
    QTimer::singleShot(1, this, &QWidget::close);
}

void CefWebWindow::resizeWindow(int width, int height)
{
    qDebug().noquote() << metaObject()->className() + QStringLiteral("::resizeWindow") << width << height;
    // Fixed at an empty size the frameless window would vanish for good, with no edge or button
    // left to bring it back: such a request is refused.
    if (width < 1 || height < 1) {
        qWarning().noquote() << metaObject()->className() + QStringLiteral("::resizeWindow: refused, not a size:")
                             << width << height;
        return;
    }
    // Fixes both the minimum and the maximum size, so the user cannot resize the window
    // afterwards.
    setFixedSize(width, height);
    if (parentWidget())
        centerWidgetOnParent(this, parentWidget());
}

void CefWebWindow::slot_maxClicked()
{
    // A maximized window must not be dragged by its edges; slot_resetClicked turns this on again.
    edgeResizer_->setResizeEnabled(false);
    showMaximized();
}

void CefWebWindow::slot_minClicked()
{
    showMinimized();
}

void CefWebWindow::slot_resetClicked()
{
    edgeResizer_->setResizeEnabled(true);
    showNormal();
}

void CefWebWindow::slot_refreshClicked()
{
    if (webAdapter_)
        webAdapter_->reload();
}

void CefWebWindow::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Lets the style draw the widget's background, including one set by a style sheet. QFrame's
    // own painting is not called.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
