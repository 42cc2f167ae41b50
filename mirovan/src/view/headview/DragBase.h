#pragma once
// An invisible helper that makes a whole window draggable by watching the window's mouse
// events; it never consumes them.
#include <QWidget>

class DragBase : public QWidget
{
    Q_OBJECT
public:
    explicit DragBase(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    bool pressed_ = false;
    QPoint pressGlobal_;
    QPoint origin_;
};
