/*
 * Lets QLabel handle the release first, then emits clicked() for a left button released inside the
 * label.
 */
#include "modules/common-ui/ClickableQLabel.h"

#include <QMouseEvent>

void ClickableQLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked();
}
