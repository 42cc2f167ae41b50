/*
 * Turns button clicks into signals and left-button drags into moves of the parent window. The
 * create methods fill the button pointers and initUi lays the buttons out, so the build has to run
 * before the visibility setters have an effect. A drag runs from press through move to release and
 * shares the pressed flag and the cursor offset. The maximised flag, changed by the two click
 * slots, blocks dragging.
 */
#include "view/common/GlobalDragBar.h"

#include "utils/uisettings/UISettings.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

GlobalDragBar::GlobalDragBar(QWidget *parent)
    : QFrame(parent)
    , window_(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlobalDragBar::initUi()
{
    createCloseButton();
    createMinimizeButton();
    createMaximizeButton();
    createResetButton();
    createRefreshButton();

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and pushes the row to the right edge. Hidden buttons take
    // no space, so swapping maximise and restore leaves no gap.
    layout->addStretch(0);
    layout->addWidget(refreshButton_, 0, Qt::AlignRight);
    layout->addWidget(minimizeButton_, 0, Qt::AlignRight);
    layout->addWidget(resetButton_, 0, Qt::AlignRight);
    layout->addWidget(maximizeButton_, 0, Qt::AlignRight);
    layout->addWidget(closeButton_, 0, Qt::AlignRight);
    layout->addSpacing(10);
}

QToolButton *GlobalDragBar::createButton(QString objectName, QString toolTipKey)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    // Clicking a title button must not take the keyboard focus from the window's content.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(30, 30);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(UISettings::instance()->getString(toolTipKey, QString()));
    return button;
}

QToolButton *GlobalDragBar::createCloseButton()
{
    closeButton_ = createButton(QStringLiteral("closeButton"), QStringLiteral("close"));
    closeButton_->setVisible(true);
    connect(closeButton_, &QToolButton::clicked, this, &GlobalDragBar::signal_closeClicked);
    return closeButton_;
}

QToolButton *GlobalDragBar::createMinimizeButton()
{
    minimizeButton_ = createButton(QStringLiteral("minimizeButton"), QStringLiteral("minimize"));
    minimizeButton_->setVisible(false);
    connect(minimizeButton_, &QToolButton::clicked, this, &GlobalDragBar::signal_minClicked);
    return minimizeButton_;
}

QToolButton *GlobalDragBar::createMaximizeButton()
{
    maximizeButton_ = createButton(QStringLiteral("maximizeButton"), QStringLiteral("maximize"));
    maximizeButton_->setVisible(false);
    connect(maximizeButton_, &QToolButton::clicked, this, &GlobalDragBar::slot_maxClicked);
    return maximizeButton_;
}

QToolButton *GlobalDragBar::createResetButton()
{
    resetButton_ = createButton(QStringLiteral("resetButton"), QStringLiteral("restore"));
    resetButton_->setVisible(true);
    connect(resetButton_, &QToolButton::clicked, this, &GlobalDragBar::slot_resetClicked);
    return resetButton_;
}

QToolButton *GlobalDragBar::createRefreshButton()
{
    refreshButton_ = createButton(QStringLiteral("refreshButton"), QStringLiteral("refresh"));
    refreshButton_->setVisible(true);
    connect(refreshButton_, &QToolButton::clicked, this, &GlobalDragBar::signal_refreshClicked);
    return refreshButton_;
}

void GlobalDragBar::setMovable(bool movable)
{
    // Checked only when moving: a press on an unmovable bar still changes the cursor.
    movable_ = movable;
}

void GlobalDragBar::setCloseButtonVisible(bool visible)
{
    // The pointers stay null until the buttons are created, and a subclass with its own row may
    // leave some out; the setters then skip them.
    if (closeButton_)
        closeButton_->setVisible(visible);
}

void GlobalDragBar::setMinimizeButtonVisible(bool visible)
{
    if (minimizeButton_)
        minimizeButton_->setVisible(visible);
}

void GlobalDragBar::setMaximizeButtonVisible(bool visible)
{
    // Only the buttons swap here. The maximised flag stays as it is, so this call neither blocks
    // nor allows dragging.
    if (maximizeButton_)
        maximizeButton_->setVisible(visible);
    if (resetButton_)
        resetButton_->setVisible(!visible);
}

void GlobalDragBar::setResetButtonVisible(bool visible)
{
    if (resetButton_)
        resetButton_->setVisible(visible);
    if (maximizeButton_)
        maximizeButton_->setVisible(!visible);
}

void GlobalDragBar::slot_maxClicked(bool checked)
{
    if (resetButton_)
        resetButton_->show();
    if (maximizeButton_)
        maximizeButton_->hide();
    // Directly connected handlers run before the flag changes, so during them the bar still counts
    // as not maximised. The buttons have already been swapped.
    emit signal_maxClicked(checked);
    maximized_ = true;
}

void GlobalDragBar::slot_resetClicked(bool checked)
{
    if (resetButton_)
        resetButton_->hide();
    if (maximizeButton_)
        maximizeButton_->show();
    emit signal_resetClicked(checked);
    maximized_ = false;
}

bool GlobalDragBar::event(QEvent *event)
{
    // Mouse events are handled here and reported unhandled, so they also reach the window; the
    // bar draws nothing itself. Other events keep their usual handling: refusing them all would
    // also drop deferred deletion, queued calls and timers.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent *>(event));
        return false;
    // The second press of a double click arrives as this type, so it starts no drag and passes on
    // to the window.
    case QEvent::MouseButtonDblClick:
    case QEvent::Paint:
        return false;
    default:
        return QFrame::event(event);
    }
}

void GlobalDragBar::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (maximized_ || event->button() != Qt::LeftButton || event->type() != QEvent::MouseButtonPress)
        return;
    pressed_ = true;
    // The offset runs from the cursor to the bar's top left corner: a bar at (100, 50) pressed at
    // (130, 60) gives (-30, -10).
    dragOffset_ = mapToGlobal(QPoint(0, 0)) - QCursor::pos();
    setCursor(Qt::DragMoveCursor);
}

void GlobalDragBar::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    // A move with another button held also arrives here; the pressed flag, set by the left button
    // alone, keeps it from dragging.
    if (maximized_ || !pressed_ || !movable_ || !window_)
        return;
    // With an offset of (-30, -10) and the cursor at (200, 90), the window goes to (170, 80). The
    // offset was measured from the bar, so the window does not jump only if both share their top
    // left corner.
    window_->move(QCursor::pos() + dragOffset_);
}

void GlobalDragBar::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (maximized_)
        return;
    pressed_ = false;
    setCursor(Qt::ArrowCursor);
}
