/*
 * Moves one full control bar from seat to seat, keeping its panel over the seat that borrows it.
 * An attach gives up the previous seat, lends the bar through the new seat's reduced bar, then
 * reparents, places and shows the panel; a detach takes the bar back and hides the panel. The
 * seat's holder is kept in a guarded pointer that turns null when the holder is destroyed, so
 * position updates look the seat up again. setupUi() must run before the first attach, because it
 * creates the bar that is lent.
 */
#include "view/previewframe/RyPreviewControlFrame.h"

#include "ClientContext.h"
#include "model/User.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/RyPreviewControlBar.h"
#include "view/previewframe/SimplePreviewControlBar.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QVBoxLayout>

namespace {
// Falls back to mode 1 when there is no client context, so layout code gets a usable mode.
int classMode()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassMode() : 1;
}

bool currentIsTeacher()
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

// Both type and object name must match. SmallClassPreviewControlBar derives from the same type but
// its setupUi() sets another name, so this lookup does not find it and returns null.
SimplePreviewControlBar *reducedBarOf(PreviewVideoHolder *holder)
{
    PreviewFrame *seat = holder ? holder->previewFrame() : nullptr;
    return seat ? seat->foregroundFrame()->findChild<SimplePreviewControlBar *>(QStringLiteral("simplePreviewControlBar"))
                : nullptr;
}
} // namespace

RyPreviewControlFrame::RyPreviewControlFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("RyPreviewControlFrame"));
}

void RyPreviewControlFrame::setupUi()
{
    build(QStringLiteral("background-color: rgba(0, 0, 0, 2);"), new RyPreviewControlBar(nullptr, nullptr));
    connect(controlBar_, &RyPreviewControlBar::signal_widthChanged, this, &RyPreviewControlFrame::onControlBarWidthChanged);
}

void RyPreviewControlFrame::build(const QString &innerStyle, RyPreviewControlBar *bar)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *inner = new QFrame(this);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->setStyleSheet(innerStyle);
    outer->addWidget(inner);
    auto *layout = new QVBoxLayout(inner);
    // The margin is chosen once, when the panel is built, whereas updatePosition() asks for the
    // class mode on each call.
    if (classMode() == 3)
        layout->setContentsMargins(0, 4, 0, 0);
    else
        layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    controlBar_ = bar;
    // The bar arrives without a parent; from here the inner frame owns it and deletes it with the
    // panel.
    bar->setParent(inner);
    bar->setupUi();
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addSpacing(5);
    layout->addWidget(bar, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addSpacing(5);
}

bool RyPreviewControlFrame::lendBar()
{
    PreviewFrame *seat = holder_ ? holder_->previewFrame() : nullptr;
    if (!seat)
        return false;
    if (SimplePreviewControlBar *reduced = reducedBarOf(holder_))
        reduced->attachControlBar(controlBar_);
    // Still true when the seat has no reduced bar: the panel is then placed although nothing was
    // lent.
    return true;
}

void RyPreviewControlFrame::placeOnSeat()
{
    PreviewFrame *seat = holder_->previewFrame();
    // Reparenting hides a widget in Qt, so show() has to come last; raise() puts the panel above
    // the other children of the foreground frame.
    if (parentWidget() != seat->foregroundFrame())
        setParent(seat->foregroundFrame());
    raise();
    updatePosition();
    show();
}

void RyPreviewControlFrame::attach(PreviewVideoHolder *holder)
{
    if (!enabled_) {
        qDebug() << attachRefusedLog();
        return;
    }
    // A null holder changes nothing, so the current seat keeps the bar.
    if (!holder)
        return;
    // The bar can serve one seat at a time, so the old one hands it back before holder_ is
    // overwritten. Attaching the same holder again skips this and simply lends anew.
    if (holder_ && holder_ != holder)
        detach(holder_);
    if (!currentIsTeacher()) {
        holder_ = nullptr;
        return;
    }
    holder_ = holder;
    if (!lendBar())
        return;
    placeOnSeat();
    finishAttach();
}

void RyPreviewControlFrame::finishAttach()
{
    controlBar_->refreshButtons();
}

void RyPreviewControlFrame::takeBarBack()
{
    if (SimplePreviewControlBar *reduced = reducedBarOf(holder_))
        reduced->detachControlBar();
}

void RyPreviewControlFrame::detach(PreviewVideoHolder *holder)
{
    if (!holder_ || holder != holder_ || !holder_->user())
        return;
    // Must precede reset(), which clears the holder_ that takeBarBack() needs to find the reduced
    // bar.
    takeBarBack();
    reset();
}

void RyPreviewControlFrame::detachCurrent()
{
    detach(holder_);
    // detach() returns early for a holder without a user; this second reset still hides the panel
    // and forgets the holder.
    reset();
}

void RyPreviewControlFrame::reset()
{
    holder_ = nullptr;
    hide();
}

void RyPreviewControlFrame::setAttachEnabled(bool enabled)
{
    enabled_ = enabled;
    // Disabling releases the seat at once; enabling only permits later attaches and does not
    // restore the earlier one.
    if (!enabled && holder_)
        detach(holder_);
}

void RyPreviewControlFrame::onControlBarWidthChanged(int width)
{
    if (width == this->width())
        return;
    // The right edge is anchored, so a new width also needs a new x position.
    setFixedWidth(width);
    updatePosition();
}

// A floating seat stays in front of the frame moved onto it, unless the arrangement orders them.
void RyPreviewControlFrame::raiseFloatingSeat()
{
    PreviewFrame *seat = holder_ ? holder_->previewFrame() : nullptr;
    if (!seat || FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn())
        return;
    for (QWidget *ancestor = seat->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *floating = qobject_cast<FloatPreviewFrame *>(ancestor)) {
            floating->raise();
            return;
        }
    }
}

void RyPreviewControlFrame::updatePosition()
{
    PreviewFrame *seat = holder_ ? holder_->previewFrame() : nullptr;
    if (!seat)
        return;
    int d = 2;
    int y = -5;
    switch (classMode()) {
    case 3:
        d = 1;
        y = -2;
        break;
    case 1:
        d = 6;
        y = 4;
        break;
    default:
        break;
    }
    // The x value keeps the bar d pixels from the seat's right edge. In mode 1, a 320 wide seat
    // and a 120 wide bar give 320 - 120 - 6 = 194, with y at 4.
    move(seat->width() - controlBar_->width() - d, y);
    raiseFloatingSeat();
}

void PreviewControlFrameEx::setupUi()
{
    build(QStringLiteral("background-color: #454961;"), new RyPreviewControlBarEx(nullptr, nullptr));
}

bool PreviewControlFrameEx::lendBar()
{
    PreviewFrame *seat = holder_ ? holder_->previewFrame() : nullptr;
    if (!seat)
        return false;
    if (SimplePreviewControlBar *reduced = reducedBarOf(holder_)) {
        reduced->attachControlBar(controlBar_);
        setFixedWidth(seat->width());
        // Attaching the same seat twice comes through here without a detach; the unique connection
        // keeps the resize slot from running twice per signal.
        connect(seat, &PreviewFrame::signal_resize, this, &PreviewControlFrameEx::onPreviewFrameResize,
                Qt::UniqueConnection);
    }
    return true;
}

void PreviewControlFrameEx::takeBarBack()
{
    if (SimplePreviewControlBar *reduced = reducedBarOf(holder_)) {
        reduced->detachControlBar();
        if (PreviewFrame *seat = holder_->previewFrame())
            disconnect(seat, &PreviewFrame::signal_resize, this, &PreviewControlFrameEx::onPreviewFrameResize);
    }
}

void PreviewControlFrameEx::onPreviewFrameResize(QSize size)
{
    if (size.width() == width())
        return;
    setFixedWidth(size.width());
    updatePosition();
}

void PreviewControlFrameEx::updatePosition()
{
    PreviewFrame *seat = holder_ ? holder_->previewFrame() : nullptr;
    if (!seat)
        return;
    // Aligns the bottom edges: a 180 high seat and a 40 high panel give y = 140.
    move(0, seat->height() - height());
    raiseFloatingSeat();
}
