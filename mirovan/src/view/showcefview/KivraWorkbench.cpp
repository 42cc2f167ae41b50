/*
 * Keeps one current workbench in g_workbench, guarded by g_workbenchMutex, and drives its browser
 * view. instance() builds the window, showView() chooses between restoring, raising and loading,
 * and openUrl() hands accepted addresses to the page bridge. The title bar sits in a strip window
 * of its own, so the move, resize, show, hide and minimise handlers have to carry the strip along.
 * closeEvent() unregisters the window before Qt deletes it.
 */
#include "view/showcefview/KivraWorkbench.h"

#include "adapter/webadapter/PageBridgeCommon.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdlib>

namespace {
QMutex g_workbenchMutex;
KivraWorkbench *g_workbench = nullptr;
} // namespace

KivraWorkbenchDragBar::KivraWorkbenchDragBar(QWidget *window)
    : WebWindowDragBar(window)
{
    setObjectName(QStringLiteral("globaldragBar"));
}

void KivraWorkbenchDragBar::initUi()
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    addButtons(row);
}

KivraWorkbenchHeaderbarContainer::KivraWorkbenchHeaderbarContainer(QWidget *webView)
    : HeaderStripWindow(webView)
{
    setObjectName(QStringLiteral("KivraWorkbenchHeaderbarContainer"));
}

// The strip is created with the web view as its parent, which is how a click finds the page; under
// any other parent it is dropped.
void KivraWorkbenchHeaderbarContainer::clickPage(int x, int y)
{
    if (auto *view = qobject_cast<CefWebView *>(parentWidget()))
        view->clickPos(x, y);
}

// The constructor runs with the mutex held, and a QMutex is not recursive by default: calling
// instance() or existing() from it or from initView() would deadlock.
KivraWorkbench *KivraWorkbench::instance()
{
    QMutexLocker lock(&g_workbenchMutex);
    if (!g_workbench) {
        static bool cleanupRegistered = false;
        if (!cleanupRegistered) {
            cleanupRegistered = true;
            // Registered once per process, however many workbenches follow. The routine takes no
            // lock because the destructor does; deleting a null pointer does nothing.
            qAddPostRoutine([] { delete g_workbench; });
        }
        g_workbench = new KivraWorkbench;
    }
    return g_workbench;
}

KivraWorkbench *KivraWorkbench::existing()
{
    QMutexLocker lock(&g_workbenchMutex);
    return g_workbench;
}

KivraWorkbench::KivraWorkbench()
    : CefWebWindow(nullptr)
{
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("kivraworkbench"));
    setWindowTitle(UISettings::instance()->getString(QStringLiteral("kivraworkbench_title")));
    setStyleSheet(QStringLiteral("#kivraworkbench{border:1px solid rgb(69,73,92);background-color:rgb(59,63,82);}"));
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
    createEdgeResizer();
    setMinimumSize(1080, 650);
}

KivraWorkbench::~KivraWorkbench()
{
    // Another workbench may have been registered since this one closed, so the pointer is cleared
    // just when it still names this window.
    QMutexLocker lock(&g_workbenchMutex);
    if (g_workbench == this)
        g_workbench = nullptr;
}

void KivraWorkbench::initView()
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    // One pixel stays free on each side so that the view does not cover the border.
    column->setContentsMargins(1, 1, 1, 1);
    createWebView(this);
    column->addWidget(webView_);
    headerContainer_ = new KivraWorkbenchHeaderbarContainer(webView_);
    auto *strip = new QHBoxLayout(headerContainer_);
    strip->setContentsMargins(1, 1, 1, 1);
    titleBar_ = new KivraWorkbenchDragBar(this);
    titleBar_->initUi();
    strip->addWidget(titleBar_);
    connectTitleBar(titleBar_);
}

void KivraWorkbench::showView(QString url)
{
    qDebug().noquote() << "KivraWorkbench::showView" << pagebridge::urlForLog(url);
    // Qt counts a minimised window as visible, so this test has to come before isVisible(), which
    // would merely raise it.
    if (isMinimized()) {
        showNormal();
        qDebug() << "showNormal";
        return;
    }
    if (isVisible()) {
        raise();
        qDebug() << "raise view";
        return;
    }
    // address_ holds the address as requested, so a repeated request matches even if
    // localizedAddress() added "lang=en&" for loading.
    if (url == address_) {
        qDebug() << "url same";
        return;
    }
    address_ = url;
    resize(1080, 650);
    centerWidgetOnParent(this, nullptr);
    openUrl(localizedAddress(url));
    show();
}

void KivraWorkbench::openUrl(const QString &url)
{
    qDebug().noquote() << "KivraWorkbench::openUrl" << pagebridge::urlForLog(url);
    if (!isWebAddress(url)) {
        qWarning().noquote() << "KivraWorkbench::openUrl: not a web address, not loaded:" << pagebridge::urlForLog(url);
        return;
    }
    if (webAdapter_)
        webAdapter_->load(url);
}

void KivraWorkbench::slot_minClicked()
{
    headerContainer_->hide();
    CefWebWindow::slot_minClicked();
}

void KivraWorkbench::followHeader()
{
    // The strip is positioned in screen coordinates, hence the mapping.
    headerContainer_->move(mapToGlobal(QPoint(0, 0)));
}

void KivraWorkbench::resizeEvent(QResizeEvent *event)
{
    CefWebWindow::resizeEvent(event);
    followHeader();
    headerContainer_->setFixedSize(width(), 32);
    headerContainer_->show();
    headerContainer_->raise();
}

void KivraWorkbench::moveEvent(QMoveEvent *event)
{
    CefWebWindow::moveEvent(event);
    followHeader();
}

void KivraWorkbench::showEvent(QShowEvent *event)
{
    CefWebWindow::showEvent(event);
    followHeader();
    headerContainer_->show();
}

void KivraWorkbench::hideEvent(QHideEvent *event)
{
    CefWebWindow::hideEvent(event);
    headerContainer_->hide();
}

void KivraWorkbench::closeEvent(QCloseEvent *event)
{
    qDebug() << "KivraWorkbench::closeEvent";
    if (webView_)
        webView_->close();
    {
        // WA_DeleteOnClose defers the deletion to the event loop; with the pointer cleared here,
        // instance() makes a new window in the meantime.
        QMutexLocker lock(&g_workbenchMutex);
        if (g_workbench == this)
            g_workbench = nullptr;
    }
    event->accept();
}
