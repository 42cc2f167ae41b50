#include "view/common/widgets/DoubleClickableFrame.h"

#include <QMouseEvent>

DoubleClickableFrame::DoubleClickableFrame(QWidget *parent)
    : QFrame(parent)
{
}

void DoubleClickableFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Not passed on: a double click on the bar must not reach the widgets below it.
    if (event->button() == Qt::LeftButton)
        emit signal_doubleClicked();
}
