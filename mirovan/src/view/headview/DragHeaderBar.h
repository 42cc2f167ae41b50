#pragma once
// The start page's 28-pixel title bar: refresh, minimise, maximise, restore and close, and
// dragging of the page. It never consumes a mouse event, so presses also reach the strip below
// it, which clicks the page at the same point.
#include <QFrame>

class QHBoxLayout;
class QToolButton;
class SchedulePage;

class DragHeaderBar : public QFrame
{
    Q_OBJECT
public:
    explicit DragHeaderBar(SchedulePage *owner);

    void invisibleRefreshBtn();
    bool isMaximized() const { return maximized_; }
    QToolButton *refreshButton() const { return refresh_; }
    QToolButton *minimizeButton() const { return minimize_; }
    QToolButton *maximizeButton() const { return maximize_; }
    QToolButton *restoreButton() const { return restore_; }
    QToolButton *closeButton() const { return close_; }

protected slots:
    void slot_max();
    void slot_reset();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QToolButton *makeButton(const QString &objectName, const QString &toolTipKey);

    SchedulePage *owner_;
    bool maximized_ = false;
    bool pressed_ = false;
    QPoint pressPoint_;
    QHBoxLayout *row_ = nullptr;
    QToolButton *refresh_ = nullptr;
    QToolButton *minimize_ = nullptr;
    QToolButton *maximize_ = nullptr;
    QToolButton *restore_ = nullptr;
    QToolButton *close_ = nullptr;
};
