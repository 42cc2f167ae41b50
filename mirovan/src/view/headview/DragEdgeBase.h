#pragma once
// An invisible helper that resizes its frameless window by the window's edges and corners:
// cursor shapes on hover, geometry changes while a latched edge is dragged. It filters the
// window's mouse events and never consumes them.
#include <QWidget>

class QMouseEvent;

class DragEdgeBase : public QWidget
{
    Q_OBJECT
public:
    enum Edge { Top = 1, Bottom = 2, Left = 4, Right = 8 };

    explicit DragEdgeBase(QWidget *window);

    // Off while the window is maximised.
    void setResizeEnabled(bool enabled) { resizeEnabled_ = enabled; }
    bool isResizeEnabled() const { return resizeEnabled_; }
    // Classifies the cursor against the window's edges; with latch the edge set is kept for a drag.
    void testEdge(bool latch);
    void changeEdge(QMouseEvent *event);
    int edges() const { return edges_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    int margin_ = 4;
    bool pressed_ = false;
    int edges_ = 0;
    bool resizeEnabled_ = true;
};
