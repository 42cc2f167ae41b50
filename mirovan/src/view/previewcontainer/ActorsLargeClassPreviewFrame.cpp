/*
 * Keeps at most two seats in one row and sizes them together. Adding and removing go through the
 * base class first, which looks after the holders; then layoutSeats shares the row's width out
 * again and signal_previewNumChanged reports the new count. initLayout has to run before the first
 * seat is added, because arrangeSeats places nothing while seatLayout is null. The row's width has
 * two sources, picked by viewerIsTeacher: the full-screen calls for a teacher, resizeEvent for
 * everybody else.
 */
#include "view/previewcontainer/ActorsLargeClassPreviewFrame.h"

#include "ClientContext.h"
#include "model/User.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QBoxLayout>
#include <QDebug>
#include <QTimer>

namespace {

bool viewerIsTeacher()
{
    const User *me = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
    return me && me->isTeacher();
}

} // namespace

ActorsLargeClassPreviewFrame::ActorsLargeClassPreviewFrame(QWidget *parent)
    : ActorsPreviewFrame(parent)
{
    // The bar is handed the main window and not this container, so the destructor has to release
    // it separately.
    controlFrame = new RyPreviewControlFrame(MainWindow::instance());
    controlFrame->setupUi();
    controlFrame->resize(controlFrame->sizeHint());
    controlFrame->hide();
}

ActorsLargeClassPreviewFrame::~ActorsLargeClassPreviewFrame()
{
    controlFrame->deleteLater();
}

void ActorsLargeClassPreviewFrame::initLayout()
{
    if (seatLayout)
        return;
    seatLayout = new QHBoxLayout;
    seatLayout->setSpacing(0);
    seatLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(seatLayout);
}

PreviewVideoHolder *ActorsLargeClassPreviewFrame::addActorPreview(const User *user, QObject *source,
                                                                  VideoSourceType sourceType, StreamType streamType)
{
    if (!user || !source || int(sourceType) == 4)
        return nullptr;
    // The limit is tested before the base looks for an existing seat, so with two seats taken even
    // a user who already has one gets null. Callers must expect that.
    if (previews.size() >= 2) {
        qDebug() << "ActorsLargeClassPreviewFrame::addActorPreview: outof preview num";
        return nullptr;
    }
    PreviewVideoHolder *holder = ActorsPreviewFrame::addActorPreview(user, source, sourceType, streamType);
    layoutSeats();
    show();
    emit signal_previewNumChanged(previews.size());
    return holder;
}

void ActorsLargeClassPreviewFrame::layoutSeats()
{
    // seatWidth is the width of the whole row, and the height comes from it before it is divided.
    // At 240 and 4:3 the row is 180 high, and two seats are 120 by 180 each.
    const int height = aspectHeight(seatWidth);
    setFixedHeight(height);
    if (previews.isEmpty())
        return;
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        if (PreviewFrame *frame = holder->previewFrame()) {
            frame->setFixedWidth(seatWidth / previews.size());
            frame->setFixedHeight(height);
        }
    }
    // The new fixed sizes reach the seats only when the layout runs again, so the refresh of their
    // contents waits until control is back in the event loop.
    QTimer::singleShot(1, this, &ActorsLargeClassPreviewFrame::resizePreviewFrame);
}

void ActorsLargeClassPreviewFrame::resizePreviewFrame()
{
    refreshSeatLayouts();
}

void ActorsLargeClassPreviewFrame::arrangeSeats(PreviewVideoHolder *holder)
{
    if (!holder || !holder->previewFrame() || !seatLayout)
        return;
    // The base has already appended the holder, so size() - 1 is the last place: a student joining
    // a seated teacher finds size 2 and goes to index 1.
    if (holder->user() && holder->user()->isTeacher())
        seatLayout->insertWidget(0, holder->previewFrame());
    else
        seatLayout->insertWidget(previews.size() - 1, holder->previewFrame());
}

void ActorsLargeClassPreviewFrame::afterRemoval(int before)
{
    // An unchanged count means that no seat was removed, so there is no new layout and no signal.
    if (previews.size() == before)
        return;
    if (previews.isEmpty())
        hide();
    else
        layoutSeats();
    emit signal_previewNumChanged(previews.size());
}

void ActorsLargeClassPreviewFrame::removeActorPreview(const QString &actorId, StreamType streamType)
{
    const int before = previews.size();
    ActorsPreviewFrame::removeActorPreview(actorId, streamType);
    afterRemoval(before);
}

void ActorsLargeClassPreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview)
{
    const int before = previews.size();
    ActorsPreviewFrame::removeActorPreviewInternal(holder, destroyPreview);
    // The hover bar may still lie over the seat that has just gone.
    controlFrame->hide();
    afterRemoval(before);
}

void ActorsLargeClassPreviewFrame::reset()
{
    ActorsPreviewFrame::reset();
    hide();
}

void ActorsLargeClassPreviewFrame::showFullScreen()
{
    qDebug() << "ActorsLargeClassPreviewFrame::showFullScreen";
    if (!viewerIsTeacher())
        return;
    seatWidth = 320;
    layoutSeats();
}

void ActorsLargeClassPreviewFrame::showNormal()
{
    qDebug() << "ActorsLargeClassPreviewFrame::showNormal";
    if (!viewerIsTeacher())
        return;
    seatWidth = 240;
    layoutSeats();
}

void ActorsLargeClassPreviewFrame::resizeEvent(QResizeEvent *event)
{
    if (viewerIsTeacher()) {
        QFrame::resizeEvent(event);
        return;
    }
    // layoutSeats sets a fixed height, which can bring another resize event. This settles because
    // the height depends on the width alone.
    seatWidth = width();
    layoutSeats();
}

void ActorsLargeClassPreviewFrame::setSeatsVisible(bool visible)
{
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->previewFrame())
            holder->previewFrame()->setVisible(visible);
}

void ActorsLargeClassPreviewFrame::onEnterPreviewFrame(PreviewFrame *frame)
{
    followPointer(controlFrame, frame, true);
}

void ActorsLargeClassPreviewFrame::onLeftPreviewFrame(PreviewFrame *frame)
{
    followPointer(controlFrame, frame, false);
}

// The base's reset() calls this too, so the bar also lets go of its seat when the container is
// emptied.
void ActorsLargeClassPreviewFrame::ondelayDetachPreviewFrame()
{
    controlFrame->detachCurrent();
}

QWidget *ActorsLargeClassPreviewFrame::createControlBar(PreviewVideoHolder *holder, QWidget *parent)
{
    return makeSimpleControlBar(holder, parent, 40);
}

QWidget *ActorsLargeClassPreviewFrame::createStatusBar(PreviewVideoHolder *holder, QWidget *parent)
{
    if (!holder)
        return nullptr;
    auto *bar = new RyPreviewStatusBar(parent, holder);
    bar->setup();
    return bar;
}

QWidget *ActorsLargeClassPreviewFrame::floatDropArea() const
{
    MainViewsCenter *views = MainViewsCenter::instance();
    ClassBoard *board = views ? views->classBoard() : nullptr;
    return board ? board->sliderFrame() : nullptr;
}
