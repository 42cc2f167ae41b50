#pragma once
// A frameless top-level widget that the user resizes by dragging its edges or corners (a 4-pixel
// band along each edge). It never moves the window itself, keeps the resized window on the
// screens and announces the end of a resize. Subclasses install it as event filter on their
// children, so that the cursor over a child resets the resize state.
#include <QWidget>

class AdjustSizeAbleFramelessBaseWidget : public QWidget
{
    Q_OBJECT
public:
    // Edges the cursor is over, or that are being dragged.
    enum Edge { TopEdge = 1, BottomEdge = 2, LeftEdge = 4, RightEdge = 8 };

    explicit AdjustSizeAbleFramelessBaseWidget(QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
    // Resizing is locked while this answers true.
    virtual bool isInFullScreen();

signals:
    void signal_resize_finished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // The global cursor position minus the frame's top-left at the last left press.
    QPoint dragOffset_;

private:
    void hitTest();
    bool staysOnScreens(const QRect &rect) const;

    int margin_ = 4;
    int edges_ = 0;
    bool resized_ = false;
    bool pressed_ = false;
    int anchorRight_ = 0;
    int anchorBottom_ = 0;
};
