#pragma once
// The vertical scroll bar of a web-rendered document. It keeps its range in step with the
// content, passes drags and wheel turns to the document, and keeps the document's whiteboard
// layer at the content's offset and height through the ScrollBarFrame that hosts it. Scroll
// reports count only while the bar is attached to the class board.
#include <QPointer>
#include <QScrollBar>
#include <QString>

#include "adapter/docadapter/SlideAdapter.h"

class ScrollBarFrame;

class SlideScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit SlideScrollBar(const QString &documentId = QString(), QWidget *parent = nullptr);

    virtual void showBar();
    virtual void hideBar();
    virtual void setup();
    virtual void sendScrollMessage();

    void setSlideAdapter(SlideAdapter *adapter);
    void setScrollBarFrame(ScrollBarFrame *frame);
    // Range and steps from the frame and the content height; the frame's visibility by sub-kind.
    // Virtual so that a stand-in bar can take the hosting frame's requests in its tests.
    virtual void adjustSingleStepLen();
    // Step hook of the hosting frame: wheel deltas (120 a notch) and +1 / -1 for the arrow keys.
    virtual void scrollStep(int step);

    bool isAttached() const { return attached_; }
    int lastOffset() const { return lastOffset_; }
    QString documentId() const { return documentId_; }

public slots:
    virtual void scroll(int steps);
    virtual void scrollTo(int offset);
    virtual void scrollToTop();

protected slots:
    virtual void slideOpened(bool successed) = 0;
    virtual void slideWillEnd() = 0;
    virtual void updateScrollOffset(int offset);
    virtual void updateVirovovuCanvasArea(int height);

protected:
    // Logs a call that arrived while detached; false then.
    bool checkAttached(const char *operation) const;
    void followValue(bool on);

    QPointer<SlideAdapter> adapter_;
    QPointer<ScrollBarFrame> frame_;
    QString documentId_;
    bool attached_ = false;
    int lastOffset_ = 0;
};
