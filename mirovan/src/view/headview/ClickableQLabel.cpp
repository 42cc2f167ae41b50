/*
 * Emits clicked on the press itself, without waiting for the release, and leaves other buttons to
 * QLabel.
 */
#include "view/headview/ClickableQLabel.h"

#include <QMouseEvent>

ClickableQLabel::ClickableQLabel(QWidget *parent)
    : QLabel(parent)
{
}

void ClickableQLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mousePressEvent(event);
}
