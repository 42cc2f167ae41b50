#pragma once
// The dock bar's strip of buttons: the pointer entering or leaving it (or one of its buttons)
// asks the dock to slide out or back.
#include "view/common/FrameBase.h"

class SmallClassDockExploreFrame;

class SmallClassDockControlBar : public FrameBase
{
    Q_OBJECT
public:
    explicit SmallClassDockControlBar(SmallClassDockExploreFrame *dock);

    void mouseEnter() override;
    void mouseLeave() override;

signals:
    void signal_expendBar();
    void signal_collapseBar();
};
