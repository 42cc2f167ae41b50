#include "view/headview/OnlineTestDialogDragBar.h"

#include <QMouseEvent>

OnlineTestDialogDragBar::OnlineTestDialogDragBar(QWidget *dialog)
    : QFrame(nullptr)
    , target_(dialog)
{
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool OnlineTestDialogDragBar::event(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            pressPoint_ = mouse->pos();
        }
        return false;
    case QEvent::MouseMove:
        if (pressed_ && target_)
            target_->move(mouse->globalPos() - pressPoint_);
        return false;
    case QEvent::MouseButtonRelease:
        pressed_ = false;
        return false;
    default:
        return QFrame::event(event);
    }
}
