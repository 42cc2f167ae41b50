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
        if (pressed_ && target_) {
            QPoint to = mouse->globalPos() - pressPoint_;
            // Free unless the owner set bounds: the online-test dialog keeps itself inside its parent.
            if (bounds_.width() > 0)
                to.setX(qBound(bounds_.left(), to.x(), bounds_.left() + bounds_.width()));
            if (bounds_.height() > 0)
                to.setY(qBound(bounds_.top(), to.y(), bounds_.top() + bounds_.height()));
            target_->move(to);
        }
        return false;
    case QEvent::MouseButtonRelease:
        pressed_ = false;
        return false;
    default:
        // Other events keep the frame's own handling: without it the bar would miss its polish,
        // show and style-change handling.
        return QFrame::event(event);
    }
}
