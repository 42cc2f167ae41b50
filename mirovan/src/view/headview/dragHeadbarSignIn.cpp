/*
 * Draws the close button of a frameless header strip and turns left-button drags into signal_move
 * positions. The press stores where the strip was gripped, moves report positions until a release,
 * and the owner does the moving.
 */
#include "view/headview/dragHeadbarSignIn.h"

#include "utils/uisettings/UISettings.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

// The parent argument is ignored: the frame starts without a parent, so whoever creates it must
// place or delete it.
dragHeadbarSignIn::dragHeadbarSignIn(QWidget *)
    : QFrame(nullptr)
{
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(5);
    auto *inner = new QFrame(this);
    column->addWidget(inner, 0, Qt::AlignTop);
    auto *row = new QHBoxLayout(inner);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 10, 0);
    row->addSpacing(8);
    close_ = new QToolButton(inner);
    close_->setObjectName(QStringLiteral("closeButton-black"));
    close_->setToolTip(UISettings::instance()->getString(QStringLiteral("close")));
    // The rule closed: an unclosed one does not parse and the tip would keep the default colours.
    close_->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
    row->addWidget(close_, 0, Qt::AlignRight | Qt::AlignTop);
    connect(close_, &QToolButton::clicked, this, &dragHeadbarSignIn::onClose);
}

void dragHeadbarSignIn::setCloseButtonVisible(bool visible)
{
    if (close_)
        close_->setVisible(visible);
}

void dragHeadbarSignIn::onClose()
{
    emit signal_close();
}

// Handles the mouse here, before QFrame would pass it to the separate mouse handlers. Other
// buttons' presses are consumed without starting a drag, but releasing any button ends one.
bool dragHeadbarSignIn::event(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            pressPoint_ = mouse->pos();
        }
        return true;
    case QEvent::MouseMove:
        if (!pressed_)
            return false;
        // Subtracting the grip point gives the strip's new top-left corner: gripped at (30, 10)
        // with the cursor at (530, 310) on screen, it reports (500, 300).
        emit signal_move(mouse->globalPos() - pressPoint_);
        return true;
    case QEvent::MouseButtonRelease:
        pressed_ = false;
        return true;
    default:
        // Other events keep the frame's own handling: without it the bar would miss its polish,
        // show and style-change handling.
        return QFrame::event(event);
    }
}
