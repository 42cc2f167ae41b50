#include "view/pagecontrol/SlideControlBar.h"

SlideControlBar::SlideControlBar(const QString &containerId, QWidget *parent)
    : QFrame(parent)
    , containerId_(containerId)
{
}

void SlideControlBar::setSlideAdapter(SlideAdapter *adapter)
{
    if (adapter == adapter_)
        return;
    adapter_ = adapter;
    if (!adapter)
        return;
    connect(adapter, &SlideAdapter::signal_slideOpened, this, &SlideControlBar::slideOpened);
    connect(adapter, &SlideAdapter::signal_slideWillEnd, this, &SlideControlBar::slideWillEnd);
}

void SlideControlBar::setDisplayEnabled(bool) {}

void SlideControlBar::showBar()
{
    show();
}

void SlideControlBar::hideBar()
{
    hide();
}

void SlideControlBar::updateSlidePageIndex(int, int, bool) {}
void SlideControlBar::startPageCheck() {}
void SlideControlBar::stopPageCheck() {}
void SlideControlBar::resumePageCheck() {}
void SlideControlBar::pausePageCheck() {}
void SlideControlBar::setup() {}
