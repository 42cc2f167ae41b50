#pragma once
// The vertical scroll bar of a web-rendered document; it lives in the board's ScrollBarFrame,
// through which it tells the whiteboard the canvas height and the scroll offset.
#include <QScrollBar>

class SlideScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit SlideScrollBar(QWidget *parent = nullptr);

    // Sets the single step from the document size.
    virtual void adjustSingleStepLen();
    // Step hook for wheel and arrow-key steps; the slide scroll bar takes none.
    virtual void scrollStep(int step);
};
