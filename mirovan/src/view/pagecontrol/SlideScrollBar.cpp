/*
 * Keeps the bar's value, the document's offset and the whiteboard layer in step. A drag changes
 * the value, which the followValue connection hands to scrollTo for a subclass to pass on; the
 * document's report comes back through updateScrollOffset, which moves the bar, tells the frame
 * and calls sendScrollMessage. The connection is cut while the code itself sets the range or the
 * value, so that these changes are not taken for drags.
 */
#include "view/pagecontrol/SlideScrollBar.h"

#include "view/common/frames/ScrollBarFrame.h"

#include <QDebug>

SlideScrollBar::SlideScrollBar(const QString &documentId, QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
    , documentId_(documentId)
{
}

void SlideScrollBar::showBar()
{
    show();
}

void SlideScrollBar::hideBar()
{
    hide();
}

void SlideScrollBar::setup() {}
void SlideScrollBar::sendScrollMessage() {}
void SlideScrollBar::scroll(int) {}
void SlideScrollBar::scrollTo(int) {}
void SlideScrollBar::scrollToTop() {}
void SlideScrollBar::scrollStep(int) {}

bool SlideScrollBar::checkAttached(const char *operation) const
{
    if (!attached_)
        qWarning().noquote() << QStringLiteral("waring unattached scroll bar received message. ")
                                    + QLatin1String(operation);
    return attached_;
}

void SlideScrollBar::followValue(bool on)
{
    // The unique connection keeps a second followValue(true) from doubling the requests.
    if (on)
        connect(this, &QScrollBar::valueChanged, this, &SlideScrollBar::scrollTo, Qt::UniqueConnection);
    else
        disconnect(this, &QScrollBar::valueChanged, this, &SlideScrollBar::scrollTo);
}

void SlideScrollBar::setSlideAdapter(SlideAdapter *adapter)
{
    if (adapter == adapter_)
        return;
    adapter_ = adapter;
    if (!adapter)
        return;
    connect(adapter, &SlideAdapter::signal_slideOpened, this, &SlideScrollBar::slideOpened);
    connect(adapter, &SlideAdapter::signal_slideWillEnd, this, &SlideScrollBar::slideWillEnd);
    connect(adapter, &SlideAdapter::signal_updateScrollOffset, this, &SlideScrollBar::updateScrollOffset);
    // Direct: the whiteboard canvas grows before the document goes on.
    connect(adapter, &SlideAdapter::signal_updateVirovovuCanvasArea, this, &SlideScrollBar::updateVirovovuCanvasArea,
            Qt::DirectConnection);
}

void SlideScrollBar::setScrollBarFrame(ScrollBarFrame *frame)
{
    if (frame != frame_)
        frame_ = frame;
}

void SlideScrollBar::adjustSingleStepLen()
{
    if (!checkAttached("adjustSingleStepLen") || !frame_ || !adapter_)
        return;
    // A smaller maximum can clamp the value and emit valueChanged, which must not reach the
    // document as a scroll request.
    followValue(false);
    const int frameHeight = frame_->height();
    setMinimum(0);
    setPageStep(frameHeight);
    setSingleStep(frameHeight / 10);
    const int content = adapter_->contentHeight();
    // With a height of 0 the old maximum and the frame's visibility stay as they are.
    if (content == 0) {
        followValue(true);
        return;
    }
    const int range = content - frameHeight;
    // Content that fits the frame leaves nothing to scroll, also after a document shrank.
    setMaximum(range >= 0 ? range : 0);
    followValue(true);
    const int subType = adapter_->subDocType();
    if (subType == 2 || subType == 12 || subType == 14) {
        // Content shorter than the frame gives a negative range and leaves the frame's visibility
        // unchanged.
        if (range > 0)
            frame_->show();
        else if (range == 0)
            frame_->hide();
    } else {
        frame_->hide();
    }
}

void SlideScrollBar::updateScrollOffset(int offset)
{
    if (!checkAttached("updateScrollOffset") || offset == lastOffset_)
        return;
    // Kept unclamped: with a maximum of 1200, a report of 1500 is stored and sent to the frame as
    // 1500 while the bar shows 1200.
    lastOffset_ = offset;
    // The document's own offset never goes back to it, not even clamped to a range that has
    // not caught up with the content yet.
    followValue(false);
    setValue(offset);
    followValue(true);
    if (frame_)
        emit frame_->signal_updateVirovovuScrollOffset(documentId_, offset);
    sendScrollMessage();
}

void SlideScrollBar::updateVirovovuCanvasArea(int height)
{
    // A height of -1 asks for the document's current content height. The attached state is not
    // tested, so canvas heights reach the frame from a detached bar too.
    if (height == -1 && adapter_)
        height = adapter_->contentHeight();
    if (frame_)
        emit frame_->signal_updateVirovovuCanvasArea(documentId_, 0, height);
}
