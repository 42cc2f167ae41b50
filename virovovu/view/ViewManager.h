#pragma once
// The area's manager 0: creates the area's widgets by kind and keeps them, so that every page
// the page manager makes finds the drawing widget.
#include "user/IManager.h"

#include <QMap>
#include <QPointer>

class QWidget;

class ViewManager : public IManager
{
    Q_OBJECT
public:
    enum ViewKind {
        DrawingView = 0, // the drawing widget, made without a parent
        LaserView = 1,   // the laser pointer, a child of the given parent
    };

    explicit ViewManager(QObject *parent = nullptr);
    // Forgets the views; it deletes none.
    ~ViewManager() override;

    // The new view, also stored under the kind; null (and stored) for an unknown kind.
    QObject *createView(QWidget *parent, int kind);
    // The view under the kind while it is alive.
    QObject *getView(int kind) const;
    // Schedules every live view for deletion and forgets them.
    void releaseResources() override;

private:
    QMap<int, QPointer<QObject>> m_views;
};
