#pragma once
// The teacher's floating switch between the adaptive layout of the floating video seats
// (arranged automatically) and the free one (left where dropped). Shown in one-to-many and
// small classes, it hides 5 s after the cursor left it, stays up while a seat is dragged, and
// remembers the choice per class for the run of the client.
#include "view/common/FrameBase.h"

#include <QObject>

class QPushButton;

class AutoLayoutView : public FrameBase
{
    Q_OBJECT
public:
    explicit AutoLayoutView(QWidget *parent = nullptr);

    // Builds the switch and loads the saved choice.
    void initView();
    bool isAutoAdjust() const { return adaptive_; }
    void setAutoAdjust(bool adaptive);
    // Shows the switch when the class mode allows it.
    void showView();

    QPushButton *freeButton() const { return freeButton_; }
    QPushButton *adaptiveButton() const { return adaptiveButton_; }
    // The running hide timer, 0 when none.
    int hideTimerId() const { return hideTimer_; }

public slots:
    void slot_AutoLayoutClick();
    void slot_FreeLayoutClick();
    void slot_FloatPreviewStatusChange(bool bisDrag);

protected:
    void timerEvent(QTimerEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static QString choiceKey();
    void applyButtonStyles();
    void restartHideTimer();
    void killHideTimer();

    QPushButton *freeButton_ = nullptr;     // child
    QPushButton *adaptiveButton_ = nullptr; // child
    bool adaptive_ = false;
    int hideTimer_ = 0;
    bool dragging_ = false;
};
