/*
 * Gives a seat's video a native window of its own, records the first paint event in the "painted"
 * property, and forwards mouse input. A left double click becomes the owner's signal, while other
 * mouse events travel on to the parent widget.
 */
#include "view/previewframe/VideoCanvas.h"

#include "utils/utility/Utility.h"
#include "view/previewframe/PreviewFrame.h"

#include <QDebug>
#include <QMouseEvent>

VideoCanvas::VideoCanvas(PreviewFrame *owner, QWidget *parent)
    : QFrame(parent)
    , owner_(owner)
{
    setProperty("painted", false);
    // Forces a real window handle for this widget, which an external renderer needs as its target.
    setAttribute(Qt::WA_NativeWindow);
}

void VideoCanvas::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    setProperty("painted", true);
}

void VideoCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !owner_) {
        // Left to the parent; the base handler would make a press of it, trace included.
        event->ignore();
        return;
    }
    if (isDebugLogEnabled)
        qDebug() << "upplatform:VideoCanvas::mouseDoubleClickEvent";
    emit owner_->signal_doubleClicked(owner_);
}

void VideoCanvas::mousePressEvent(QMouseEvent *event)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:VideoCanvas::mousePressEvent:" << this << ",parent:" << parentWidget();
    // QWidget's handler ignores the press, which lets Qt offer it to the parent; without this call
    // the press would stop here.
    QWidget::mousePressEvent(event);
}

void VideoCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:VideoCanvas::mouseMoveEvent:" << this << ",parent:" << parentWidget();
    QWidget::mouseMoveEvent(event);
}

void VideoCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:VideoCanvas::mouseReleaseEvent:" << this << ",parent:" << parentWidget();
    QWidget::mouseReleaseEvent(event);
}
