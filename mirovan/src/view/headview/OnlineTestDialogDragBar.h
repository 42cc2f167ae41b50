#pragma once
// The 30-pixel transparent bar at the top of the online-test dialog; it moves the dialog and
// never consumes a mouse event.
#include <QFrame>

class OnlineTestDialogDragBar : public QFrame
{
    Q_OBJECT
public:
    explicit OnlineTestDialogDragBar(QWidget *dialog);

protected:
    bool event(QEvent *event) override;

private:
    QWidget *target_;
    bool pressed_ = false;
    QPoint pressPoint_;
};
