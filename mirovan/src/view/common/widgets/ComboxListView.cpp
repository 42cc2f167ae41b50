/*
 * Turns a left press followed by a release into one signal that carries the row's index and
 * identifier; pressed_ links the two events.
 */
#include "view/common/widgets/ComboxListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

ComboxListView::ComboxListView(QWidget *parent, int index)
    : QWidget(parent)
    , label_(new QLabel(this))
    , index_(index)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(label_);
}

void ComboxListView::setItemId(const QString &id)
{
    itemId_ = id;
}

void ComboxListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Qt sends a double click here too, with another type; it is accepted without arming pressed_,
    // so its second release chooses nothing.
    if (event->type() == QEvent::MouseButtonPress)
        pressed_ = true;
}

void ComboxListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    emit choseThisItem(index_, itemId_);
}
