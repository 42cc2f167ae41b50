/*
 * Hosts one video seat and keeps its layers, bars and optional top-level window in step with the
 * hosting frame. createPreviewFrame() builds the seat, lifts it into a window if its foreground is
 * one, and stacks a status bar and a name bar on that foreground. The layer flags live in the
 * frame and outlast a seat, while the bars go with it. Show, hide and move events are passed on to
 * the window, which Qt would not place or hide along with a child widget. Calls made without a
 * seat do nothing or return a neutral value.
 */
#include "view/previewframe/CoreVideoFrame.h"

#include "ClientContext.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/common/FrameBase.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The holder's signals drive the bar: rendered fills and shows it, reset empties and hides it.
// With a null holder neither is connected, and the bar stays hidden until setVisible(true) is
// called.
PrimaryViewControlBar::PrimaryViewControlBar(VideoHolder *holder)
    : holder_(holder)
{
    setupUi();
    if (holder) {
        connect(holder, &VideoHolder::signal_reseted, this, &PrimaryViewControlBar::previewReseted);
        connect(holder, &VideoHolder::signal_rendered, this, &PrimaryViewControlBar::previewRendered);
    }
}

void PrimaryViewControlBar::setupUi()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(44);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    nameLabel_ = new QLabel(this);
    nameLabel_->setObjectName(QStringLiteral("actorNameLabel"));
    nameLabel_->setStyleSheet(UISettings::instance()->getBackground(QStringLiteral("clearBackground")));
    nameLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(nameLabel_);
    layout->addSpacing(5);
    handsUpIcon_ = new QLabel(this);
    handsUpIcon_->hide();
    handsUpIcon_->setFixedSize(40, 40);
    handsUpIcon_->setStyleSheet(QStringLiteral("image: url(':/icon/images/icon_handsup_video.png')"));
    layout->addWidget(handsUpIcon_);
    layout->addStretch(1);
    // The base call hides the bar without touching visibleRequested_, which stays true so that the
    // first rendered signal can show it. The explicit hide also keeps the bar hidden when its
    // parent is shown.
    QFrame::setVisible(false);
}

// Records the caller's wish as well as applying it. After setVisible(false) a rendered signal no
// longer brings the bar back; the bar's own hiding on a reset goes through QFrame and leaves the
// wish alone.
void PrimaryViewControlBar::setVisible(bool visible)
{
    visibleRequested_ = visible;
    QFrame::setVisible(visible);
}

// States of other users are ignored, so a caller may pass on every state change without filtering
// by id.
void PrimaryViewControlBar::updateHandsUp(const UserState *state)
{
    if (!state || !holder_ || !handsUpIcon_ || state->getId() != holder_->actorId())
        return;
    handsUpIcon_->setVisible(state->isHandUp());
}

void PrimaryViewControlBar::previewRendered()
{
    if (!visibleRequested_ || !holder_)
        return;
    User *user = holder_->user();
    ClientContext *context = ClientContext::instance();
    // Without a client context nobody can be recognised as the current user, so any user counts as
    // someone else.
    const bool someoneElse = user && (!context || user != context->getCurrentUser());
    const bool videoOn = holder_->streamTypes() & StreamTypeVideo;
    // The name shows only over another person's picture: one's own video, or a stream with sound
    // but no video bit, gives an empty label.
    nameLabel_->setText(someoneElse && videoOn ? user->getName() : QString());
    nameLabel_->adjustSize();
    // A reset hides the icon, so the hand is read again here instead of waiting for the next state
    // change.
    updateHandsUp(UserManager::instance()->getOrCreateUserState(holder_->actorId()));
    QFrame::setVisible(true);
}

void PrimaryViewControlBar::previewReseted()
{
    nameLabel_->clear();
    handsUpIcon_->hide();
    QFrame::setVisible(false);
}

CoreVideoFrame::CoreVideoFrame(QWidget *parent)
    : QFrame(parent)
{
}

void CoreVideoFrame::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    // Shown inside a hidden board the frame stays unseen, and so does its window.
    if (window_)
        window_->setVisible(isVisible());
    if (previewFrame_)
        previewFrame_->setVisible(visible);
}

// Replaces any seat already there. The order matters: the window must exist before the seat is
// moved into it, and the bars need the seat's foreground as their parent.
void CoreVideoFrame::createPreviewFrame(VideoHolder *holder)
{
    if (previewFrame_)
        clear();
    auto *seat = new MainWindowPreviewFrame(this, false, false);
    previewFrame_ = seat;
    // Decided once per seat. Only foregroundVisible_ counts, not overlayVisible_: with true and
    // false the window is still made, but the foreground layer starts hidden and can be shown
    // later.
    if (foregroundVisible_ && seat->foregroundFrame()->isWindow()) {
        window_ = new FrameBase(this);
        window_->setTopLevelWindow(true, false);
        window_->setVisible(isVisible());
        seat->setParent(window_);
    }
    seat->setLayersVisible(canvasVisible_, foregroundVisible_ && overlayVisible_);
    // setParent() hides a widget, so the seat's visibility is set only after the possible move
    // into the window.
    seat->setVisible(isVisible());
    auto *layout = new QVBoxLayout(seat->foregroundFrame());
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(0);
    statusBar_ = new RyPreviewStatusBar(seat->foregroundFrame(), holder);
    statusBar_->setup();
    layout->addWidget(statusBar_);
    layout->addStretch(1);
    // Created without a parent; addWidget() gives it to the foreground frame, which then owns it.
    primaryBar_ = new PrimaryViewControlBar(holder);
    layout->addWidget(primaryBar_);
    updateWindowGeometry();
    connect(seat, &PreviewFrame::signal_doubleClicked, this, &CoreVideoFrame::signal_doubleClicked);
}

// Deletion is deferred, so everything is hidden at once and the pointers are dropped right away.
// Later calls then see no seat, and a call from one of the seat's own signals does not destroy the
// sender under it.
void CoreVideoFrame::clear()
{
    if (window_) {
        window_->hide();
        if (previewFrame_)
            previewFrame_->hide();
        // The seat is a child of the window and is deleted with it; only a seat without a window
        // needs its own deleteLater().
        window_->deleteLater();
    } else if (previewFrame_) {
        previewFrame_->hide();
        previewFrame_->deleteLater();
    }
    window_ = nullptr;
    previewFrame_ = nullptr;
    primaryBar_ = nullptr;
    statusBar_ = nullptr;
}

// Must be called after this frame is resized, as no resize event is handled here. It is also
// needed when an ancestor moves: this frame gets a move event only for a change of its position
// within its parent.
void CoreVideoFrame::updateWindowGeometry()
{
    if (window_) {
        window_->setFixedSize(size());
        window_->move(mapToGlobal(QPoint(0, 0)));
    }
    if (previewFrame_) {
        previewFrame_->setFixedSize(size());
        previewFrame_->updateLayout();
    }
}

void CoreVideoFrame::setLayersVisible(bool canvasVisible, bool foregroundVisible)
{
    canvasVisible_ = canvasVisible;
    foregroundVisible_ = foregroundVisible;
    // The foreground layer needs both flags: foregroundVisible true with the overlay switched off
    // still passes false. Changing the flags here neither creates nor removes the window of an
    // existing seat.
    if (previewFrame_)
        previewFrame_->setLayersVisible(canvasVisible, foregroundVisible && overlayVisible_);
}

// Not remembered by the frame: without a bar the call is lost, and the bar of the next seat starts
// with its default of being wanted.
void CoreVideoFrame::setPrimaryBarVisible(bool visible)
{
    if (primaryBar_)
        primaryBar_->setVisible(visible);
}

void CoreVideoFrame::setStatusBarVisible(bool visible)
{
    if (statusBar_)
        statusBar_->setVisible(visible);
}

void CoreVideoFrame::setOverlayVisible(bool visible)
{
    overlayVisible_ = visible;
    if (previewFrame_)
        previewFrame_->setLayersVisible(canvasVisible_, foregroundVisible_ && visible);
}

QWidget *CoreVideoFrame::controlWidget() const
{
    return primaryBar_;
}

void CoreVideoFrame::updateUserState(const UserState *state)
{
    if (primaryBar_)
        primaryBar_->updateHandsUp(state);
}

void CoreVideoFrame::hideSeat()
{
    if (previewFrame_)
        previewFrame_->hideSeat();
}

void CoreVideoFrame::resetPreview()
{
    if (previewFrame_)
        previewFrame_->reset();
}

QFrame *CoreVideoFrame::renderWindow() const
{
    return previewFrame_ ? previewFrame_->renderWindow() : nullptr;
}

int CoreVideoFrame::deviceStatusSourceType() const
{
    return previewFrame_ ? previewFrame_->deviceStatusSourceType() : 0;
}

bool CoreVideoFrame::isLayoutOutdated() const
{
    return previewFrame_ && previewFrame_->isLayoutOutdated();
}

void CoreVideoFrame::forwardMouseRelease(QEvent *event)
{
    if (statusBar_)
        statusBar_->forwardMouseRelease(event);
}

void CoreVideoFrame::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    if (window_)
        window_->move(mapToGlobal(QPoint(0, 0)));
}

void CoreVideoFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (window_) {
        window_->show();
        // The frame may have moved or changed size while hidden, so the window is placed and sized
        // again on each show.
        updateWindowGeometry();
    }
}

void CoreVideoFrame::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (window_)
        window_->hide();
}
