/*
 * Lets the user drag the bar's parent widget and passes on clicks on the close button. The event
 * override hands presses, moves and releases to their handlers and returns false, so that Qt
 * offers them to the parent as well. A press stores the grab point, each move computes a new
 * position from it, and a release ends the drag.
 */
#include "view/headview/DragBar.h"

#include "view/MainWindow.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

DragBar::DragBar(QWidget *parent)
    : QFrame(parent)
    , target_(parent)
{
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(15);
    auto *inner = new QFrame(this);
    column->addWidget(inner, 0, Qt::AlignTop);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *close = new QToolButton(inner);
    close->setObjectName(QStringLiteral("closeWebUIButton"));
    close->setFixedSize(30, 30);
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    close->setFocusPolicy(Qt::NoFocus);
    row->addWidget(close, 0, Qt::AlignRight);
    row->addSpacing(18);
    // The bar closes nothing itself; whoever listens to the signal does.
    connect(close, &QToolButton::clicked, this, &DragBar::signal_closeClicked);
}

void DragBar::setCloseButtonVisible(bool visible)
{
    // Found by the object name set in the constructor, so the two strings must stay equal. The
    // search is recursive, which it must be as the button sits in the inner frame.
    if (auto *close = findChild<QToolButton *>(QStringLiteral("closeWebUIButton")))
        close->setVisible(visible);
}

bool DragBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Called directly because QFrame::event, which would normally dispatch to the handler, is
        // bypassed for these types.
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseButtonDblClick:
        // Not a press, and the frame's default handling would take it in: it goes on to the dialog.
        return false;
    default:
        // Other events keep the frame's own handling: without it the bar would miss its polish,
        // show and style-change handling.
        return QFrame::event(event);
    }
}

void DragBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || event->type() != QEvent::MouseButtonPress)
        return;
    pressed_ = true;
    // Kept in the bar's coordinates but used as the offset from the target's corner, which fits a
    // bar placed at the target's top left.
    pressPoint_ = event->pos();
    setCursor(Qt::ArrowCursor);
}

void DragBar::mouseMoveEvent(QMouseEvent *event)
{
    MainWindow *mainWindow = MainWindow::instance();
    if (!pressed_ || !dragEnabled_ || !target_ || !mainWindow)
        return;
    // Limits are applied in main window coordinates. With the cursor at (500, 300), a grab point
    // of (20, 10) and the main window at (100, 100), this gives (380, 190). If the window is 1000
    // wide and the target 700, x then becomes 300.
    QPoint inWindow = mainWindow->mapFromGlobal(event->globalPos() - pressPoint_);
    inWindow.setX(qMax(0, inWindow.x()));
    inWindow.setY(qMax(0, inWindow.y()));
    // The far edges come last and win: a dialog larger than the window hangs out to the left.
    if (inWindow.x() + target_->width() > mainWindow->width())
        inWindow.setX(mainWindow->width() - target_->width());
    if (inWindow.y() + target_->height() > mainWindow->height())
        inWindow.setY(mainWindow->height() - target_->height());
    // Back to screen coordinates, which move() expects for a top-level dialog.
    target_->move(mainWindow->mapToGlobal(inWindow));
}

void DragBar::mouseReleaseEvent(QMouseEvent *)
{
    // The release of any button ends the drag, not just the left one.
    pressed_ = false;
    setCursor(Qt::ArrowCursor);
}
