#pragma once
// A label that turns a drag on it into the new top-left point of its window, by signal, and
// reports the mouse entering and leaving it.
#include <QLabel>

class DragBaseLabel : public QLabel
{
    Q_OBJECT
public:
    enum MousePosition { MouseEnter = 0, MouseLeave = 1 };
    Q_ENUM(MousePosition)

    explicit DragBaseLabel(QWidget *parent);

signals:
    void signal_move_start();
    void signal_move(int x, int y);
    void signal_mouse_position_changed(DragBaseLabel::MousePosition position);
    void signal_move_finished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool pressed_ = false;
    QPoint pressPoint_;
    bool moved_ = false;
};
