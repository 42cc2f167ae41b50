#pragma once
// The teacher's popup for saving the blackboard (the whiteboard writing over the courseware):
// the board on screen or every board of the courseware. It saves nothing itself: a choice hides
// it and asks the class boards through NotificationCenter, and is reported.
#include "view/common/FrameBase.h"

class SaveBlackboradPopView : public FrameBase
{
    Q_OBJECT
public:
    explicit SaveBlackboradPopView(QWidget *parent);

    void init();
    void showPopView(bool show, QWidget *anchor);
    // Right edge 10 px left of the anchor, centred on it vertically.
    virtual void showAt(QWidget *anchor);

signals:
    void signal_hide();

public slots:
    void slot_saveBlackboard();
    void slot_saveAllBlackboard();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseEnter() override;
    void mouseLeave() override;
};
