/*
 * Creates views by kind and finds them again through guarded pointers, so a view deleted elsewhere
 * reads as null.
 */
#include "view/ViewManager.h"

#include "view/LaserWidget.h"
#include "view/VirovovuArea.h"

ViewManager::ViewManager(QObject *parent) : IManager(parent) {}

ViewManager::~ViewManager()
{
    m_views.clear();
}

QObject *ViewManager::createView(QWidget *parent, int kind)
{
    QObject *view = nullptr;
    if (kind == DrawingView)
        view = new VirovovuArea; // the area object gives it the host frame as parent
    else if (kind == LaserView)
        view = new LaserWidget(parent);
    // An earlier view of the same kind is replaced in the map but not deleted.
    m_views.insert(kind, view);
    return view;
}

QObject *ViewManager::getView(int kind) const
{
    return m_views.value(kind).data();
}

void ViewManager::releaseResources()
{
    for (const QPointer<QObject> &view : qAsConst(m_views)) {
        if (view)
            view->deleteLater();
    }
    m_views.clear();
}
