#pragma once
// The frame beside the document and whiteboard area that carries a document's slide scroll bar:
// it forwards scroll steps to the attached bar and is the sender through which that bar tells
// the whiteboard panel the canvas height and the scroll offset.
#include <QFrame>
#include <QPointer>

class SlideScrollBar;

class ScrollBarFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ScrollBarFrame(QWidget *parent = nullptr);

    // A different bar becomes the attached one and recomputes its step.
    void attachScrollBar(const QPointer<SlideScrollBar> &scrollBar);
    void detachScrollBar();
    SlideScrollBar *attachedScrollBar() const;
    void adjustAttached();
    // Wheel deltas, +1 for the up key and -1 for the down key.
    void scrollStep(int step);

signals:
    void signal_updateVirovovuCanvasArea(QString docId, int width, int height);
    void signal_updateVirovovuScrollOffset(QString docId, int value);

private:
    QPointer<SlideScrollBar> scrollBar_; // empties itself when the bar is destroyed
};
