#pragma once
// A translucent grey pane with one centred line ("Courseware refreshing, please wait") that the
// class board lays over its content while a courseware page reloads; it hides itself after the
// time it was shown for.
#include "view/common/FrameBase.h"

class QTimer;

class ShadowMask : public FrameBase
{
    Q_OBJECT
public:
    explicit ShadowMask(QWidget *parent);
    ~ShadowMask() override;

    // Shows the mask and (re)starts its timer.
    void showFor(int milliseconds);
    void hideMask();

private slots:
    void slot_timeout();

private:
    QTimer *timer_; // child, stopped when the mask goes
};
