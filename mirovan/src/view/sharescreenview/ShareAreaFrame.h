#pragma once
// What the two share frames have in common: a frameless, resizable window whose inside is the
// shared area. It sends the area once per gesture (a drag, a resize, a mode change), switches
// between full screen and its normal geometry itself (no window manager needs to answer first),
// and masks itself to its border and head bar: X gives clicks on transparent pixels to the
// window, so the area inside would take no drawing or click-through.
#include "view/common/AdjustSizeAbleFramelessBaseWidget.h"

#include <QRect>

class ShareAreaFrame : public AdjustSizeAbleFramelessBaseWidget
{
    Q_OBJECT
public:
    // border: the width of the frame's outline around the shared area.
    ShareAreaFrame(QWidget *parent, int border);

    virtual QRect shareRect() const = 0;
    bool isInFullScreen() override { return isFullScreen(); }
    // Sends the area when it changed, and lets the next single move or resize send again.
    void emitShareAreaChangedSignal();

protected:
    // Announces a new area with the frame's own signal.
    virtual void announceShareArea(const QRect &area) = 0;
    virtual QString logName() const = 0;
    virtual QWidget *headBarWidget() const = 0;

    void enterFullScreen();
    void leaveFullScreen();
    void updateMask();
    // A gesture begins: its moves and resizes send nothing until it ends.
    void holdAreaUpdates() { emitOnMove_ = false; }

    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void sendAreaIfChanged(const char *event);

    QRect lastShareRect_{0, 0, 0, 0};
    bool emitOnMove_ = false;
    QRect normalGeometry_;
    int border_;
};
