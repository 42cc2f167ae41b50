/*
 * Keeps the registered drawing widgets and passes pen and link events on to the first one that is
 * alive and visible. The forwarding slots look that widget up anew for each event, so showing,
 * hiding or deleting a widget redirects the pen without any reconnecting, and with none visible
 * the event is dropped. The widget list and the device name each have their own mutex, while the
 * page manager is an atomic pointer that removeView moves to a remaining area.
 */
#include "control/SmartPenAdapter.h"

#include "control/PageManager.h"
#include "interface/LibrarySettings.h"
#include "user/GlobalManager.h"
#include "view/VirovovuArea.h"

#include <QGuiApplication>

SmartPenAdapter::SmartPenAdapter(QObject *parent) : QObject(parent)
{
    // Only a QGuiApplication has the state signal; under a plain QCoreApplication, or with no
    // application yet, the cast gives null and nothing is connected.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &SmartPenAdapter::onApplicationStateChange);
}

void SmartPenAdapter::addView(VirovovuArea *view)
{
    if (!view)
        return;
    QMutexLocker lock(&m_viewsLock);
    // A view registered twice keeps its one entry and its place, which matters because the
    // earliest visible entry gets the pen.
    for (const QPointer<VirovovuArea> &known : qAsConst(m_views)) {
        if (known == view)
            return;
    }
    m_views.append(view);
}

void SmartPenAdapter::removeView(VirovovuArea *view)
{
    QMutexLocker lock(&m_viewsLock);
    if (!view) {
        m_views.clear();
        m_pageManager.store(nullptr);
        return;
    }
    // Going backwards keeps the indexes still to be visited valid after a removal. Entries whose
    // widget was deleted are dropped on the way.
    for (int i = m_views.size() - 1; i >= 0; --i) {
        if (m_views.at(i) == view || m_views.at(i).isNull())
            m_views.remove(i);
    }
    const auto pagesOf = [](const QPointer<VirovovuArea> &area) {
        return area && area->globalManager()
            ? static_cast<PageManager *>(area->globalManager()->getManager(GlobalManager::PageManagerId))
            : nullptr;
    };
    for (const QPointer<VirovovuArea> &remaining : qAsConst(m_views)) {
        if (remaining && remaining->isVisible() && pagesOf(remaining)) {
            m_pageManager.store(pagesOf(remaining));
            return;
        }
    }
    // With no visible view left, the page manager of an area that is leaving must not stay: the
    // area destroys it, and the next pen record would read it. A remaining view's takes its place.
    PageManager *current = m_pageManager.load();
    if (!current)
        return;
    PageManager *fallback = nullptr;
    // A current manager that still belongs to a remaining view is kept, even if another view comes
    // earlier in the list; otherwise the first one found is used, or null if there is none.
    for (const QPointer<VirovovuArea> &remaining : qAsConst(m_views)) {
        PageManager *pages = pagesOf(remaining);
        if (pages == current)
            return;
        if (!fallback)
            fallback = pages;
    }
    m_pageManager.store(fallback);
}

int SmartPenAdapter::viewCount() const
{
    QMutexLocker lock(&m_viewsLock);
    return m_views.size();
}

QString SmartPenAdapter::deviceName() const
{
    QMutexLocker lock(&m_nameLock);
    return m_deviceName;
}

void SmartPenAdapter::setDeviceName(const QString &name)
{
    QMutexLocker lock(&m_nameLock);
    m_deviceName = name;
}

VirovovuArea *SmartPenAdapter::deliveryView() const
{
    QVector<QPointer<VirovovuArea>> views;
    {
        // The lock covers only the copy, so the widgets are asked for their visibility without it.
        // The copied QPointers still turn null if a widget is deleted.
        QMutexLocker lock(&m_viewsLock);
        views = m_views;
    }
    for (const QPointer<VirovovuArea> &view : qAsConst(views)) {
        if (view && view->isVisible())
            return view.data();
    }
    return nullptr;
}

void SmartPenAdapter::onApplicationStateChange(Qt::ApplicationState state)
{
    setSmartPenEnabled(state == Qt::ApplicationActive);
}

void SmartPenAdapter::slot_onSmartPenDown(int x, int y)
{
    if (VirovovuArea *view = deliveryView())
        view->smartpenDownEvent(x, y);
}

void SmartPenAdapter::slot_onSmartPenUp(int x, int y)
{
    if (VirovovuArea *view = deliveryView())
        view->smartpenUpEvent(x, y);
}

void SmartPenAdapter::slot_onSmartPenDraw(int x, int y)
{
    if (VirovovuArea *view = deliveryView())
        view->smartpenDrawEvent(x, y);
}

void SmartPenAdapter::slot_onCursorMove(int x, int y)
{
    if (VirovovuArea *view = deliveryView())
        view->smartpenCursorMoveEvent(x, y);
}

void SmartPenAdapter::slot_onConnect(QString devName)
{
    if (VirovovuArea *view = deliveryView())
        view->slot_onConnect(devName);
}

void SmartPenAdapter::slot_onConnectFailed()
{
    if (VirovovuArea *view = deliveryView())
        view->slot_onConnectFailed();
}

void SmartPenAdapter::slot_onDisconnect(QString devName)
{
    if (VirovovuArea *view = deliveryView())
        view->slot_onDisconnect(devName);
}

void SmartPenAdapter::slot_onT8SActivateSucceed()
{
    if (VirovovuArea *view = deliveryView())
        view->slot_onT8SActivateSucceed();
}

void SmartPenAdapter::slot_onT8SActivateFailed()
{
    if (VirovovuArea *view = deliveryView())
        view->slot_onT8SActivateFailed();
}
