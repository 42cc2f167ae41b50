/*
 * Keeps a guarded pointer to one scroll bar it does not own and passes adjusting and scrolling on
 * to it; with no bar attached, or one already destroyed, both do nothing.
 */
#include "view/common/frames/ScrollBarFrame.h"

#include "view/pagecontrol/SlideScrollBar.h"

ScrollBarFrame::ScrollBarFrame(QWidget *parent)
    : QFrame(parent)
{
}

void ScrollBarFrame::attachScrollBar(const QPointer<SlideScrollBar> &scrollBar)
{
    // Attaching the bar already held returns before its step is recomputed.
    if (scrollBar == scrollBar_)
        return;
    scrollBar_ = scrollBar;
    adjustAttached();
}

SlideScrollBar *ScrollBarFrame::attachedScrollBar() const
{
    return scrollBar_;
}

void ScrollBarFrame::detachScrollBar()
{
    scrollBar_.clear();
}

void ScrollBarFrame::adjustAttached()
{
    if (scrollBar_)
        scrollBar_->adjustSingleStepLen();
}

void ScrollBarFrame::scrollStep(int step)
{
    if (scrollBar_)
        scrollBar_->scrollStep(step);
}
