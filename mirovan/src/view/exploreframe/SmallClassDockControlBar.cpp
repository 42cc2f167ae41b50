#include "view/exploreframe/SmallClassDockControlBar.h"

#include "view/exploreframe/SmallClassDockExploreFrame.h"

#include <QDebug>

SmallClassDockControlBar::SmallClassDockControlBar(SmallClassDockExploreFrame *dock)
    : FrameBase(dock)
{
    connect(this, &SmallClassDockControlBar::signal_expendBar, dock, &SmallClassDockExploreFrame::slot_expendBar);
    connect(this, &SmallClassDockControlBar::signal_collapseBar, dock, &SmallClassDockExploreFrame::slot_collapseBar);
}

void SmallClassDockControlBar::mouseEnter()
{
    qDebug() << "SmallClassDockControlBar::mouseEnter";
    emit signal_expendBar();
}

void SmallClassDockControlBar::mouseLeave()
{
    qDebug() << "SmallClassDockControlBar::mouseLeave";
    emit signal_collapseBar();
}
