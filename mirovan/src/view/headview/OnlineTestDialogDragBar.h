#pragma once
// The 30-pixel transparent bar at the top of the online-test dialog; it moves the dialog and
// never consumes a mouse event.
#include <QFrame>
#include <QRect>

class OnlineTestDialogDragBar : public QFrame
{
    Q_OBJECT
public:
    explicit OnlineTestDialogDragBar(QWidget *dialog);
    // Where the dialog's top-left corner may go while dragged; an axis of the bounds without
    // extent (width or height 0 or less) is left free.
    void setDragBounds(const QRect &bounds) { bounds_ = bounds; }
    QRect dragBounds() const { return bounds_; }

protected:
    bool event(QEvent *event) override;

private:
    QWidget *target_;
    bool pressed_ = false;
    QPoint pressPoint_;
    QRect bounds_;
};
