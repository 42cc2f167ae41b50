#include "view/pagecontrol/SlideScrollBar.h"

SlideScrollBar::SlideScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
}

void SlideScrollBar::adjustSingleStepLen()
{
    // Without a document adapter the size is unknown: the current step stays.
}

void SlideScrollBar::scrollStep(int)
{
}
