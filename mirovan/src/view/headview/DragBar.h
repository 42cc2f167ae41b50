#pragma once
// The 40-pixel transparent bar at the top of a web dialog: it moves the dialog, kept inside the
// main window, and carries the dialog's close button. It never consumes a mouse event.
#include <QFrame>

class DragBar : public QFrame
{
    Q_OBJECT
public:
    explicit DragBar(QWidget *parent);

    void setCloseButtonVisible(bool visible);
    void setDragEnabled(bool enabled) { dragEnabled_ = enabled; }

signals:
    void signal_closeClicked(bool checked);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *target_;
    bool pressed_ = false;
    QPoint pressPoint_;
    bool dragEnabled_ = true;
};
