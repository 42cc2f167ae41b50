/*
 * Turns drags, wheel turns and key steps into scroll requests to the document and announces the
 * position it ends at. A request leaves lastOffset_ alone: it moves when the document reports back
 * through the base class's updateScrollOffset, which then calls sendScrollMessage to start the 500
 * ms wait. While the bar is detached, requests are dropped and no wait starts, so showBar has to
 * come first.
 */
#include "view/pagecontrol/PagesScrollBar.h"

#include "utils/utility/Utility.h"

#include <QTimerEvent>
#include <QtGlobal>

namespace {
const int kWheelNotch = 120;
}

PagesScrollBar::PagesScrollBar(const QString &documentId, QWidget *parent)
    : SlideScrollBar(documentId, parent)
{
    followValue(true);
}

PagesScrollBar::~PagesScrollBar()
{
    if (scrollTimerId_ != -1)
        killTimer(scrollTimerId_);
    adapter_.clear();
}

void PagesScrollBar::setup()
{
    setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/slide_scrollbar.qss")));
}

void PagesScrollBar::showBar()
{
    show();
    attached_ = true;
}

void PagesScrollBar::hideBar()
{
    hide();
    attached_ = false;
}

void PagesScrollBar::slideOpened(bool) {}
void PagesScrollBar::slideWillEnd() {}

void PagesScrollBar::scrollStep(int step)
{
    // Wheel deltas come in notches of 120; the arrow keys give single steps.
    scroll(qAbs(step) >= kWheelNotch ? step / kWheelNotch : step);
}

void PagesScrollBar::scroll(int steps)
{
    if (!checkAttached("scroll"))
        return;
    // With a value of 100 and a single step of 60, one notch up asks for 40; two notches give -20,
    // which is clamped to 0.
    const int target = qBound(0, value() - steps * singleStep(), maximum());
    if (target == lastOffset_ || !adapter_)
        return;
    adapter_->scrollTo(target);
}

void PagesScrollBar::scrollTo(int offset)
{
    if (!checkAttached("scrollTo") || offset == lastOffset_)
        return;
    if (adapter_)
        adapter_->scrollTo(offset);
}

void PagesScrollBar::sendScrollMessage()
{
    if (!checkAttached("sendScrollMessage"))
        return;
    // Each report restarts the wait, so 100, 200 and 300 in quick succession end in one
    // announcement, for 300.
    if (scrollTimerId_ != -1)
        killTimer(scrollTimerId_);
    scrollTimerId_ = startTimer(500, Qt::CoarseTimer);
}

void PagesScrollBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != scrollTimerId_) {
        SlideScrollBar::timerEvent(event);
        return;
    }
    // Object timers repeat until killed; the id of -1 then marks that no announcement is pending.
    killTimer(scrollTimerId_);
    scrollTimerId_ = -1;
    if (!adapter_)
        return;
    const int content = adapter_->contentHeight();
    // A content height of 0 has no finite rate: the top is announced.
    const double rate = content > 0 ? double(adapter_->scrollOffset()) / double(content) : 0.0;
    emit signal_slidePageScrolled(documentId_, adapter_->currentPageIndex(), rate);
}

void PagesScrollBar::scrollToTop()
{
    if (!checkAttached("scrollToTop"))
        return;
    if (isVisible() && adapter_) {
        adapter_->scrollTo(0);
        emit signal_slidePageScrolled(documentId_, adapter_->currentPageIndex(), 0.0);
    }
}
