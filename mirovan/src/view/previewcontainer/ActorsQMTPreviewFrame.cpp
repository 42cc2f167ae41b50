/*
 * Sizes and shows a strip made for a single seat, with a one-pixel line ahead of it in the same
 * row. Adding a seat sizes the first one and shows the strip; both removal paths end in
 * hideWhenEmpty, which hides it once no seat is left. Sizing takes two steps: the fixed size is
 * set at once, and the seat's content is laid out again from a timer a millisecond later.
 */
#include "view/previewcontainer/ActorsQMTPreviewFrame.h"

#include "adapter/captureadapter/PlayerAdapter.h"
#include "view/MainWindow.h"
#include "view/previewframe/VideoHolder.h"

#include <QBoxLayout>
#include <QDebug>
#include <QTimer>

ActorsQMTPreviewFrame::ActorsQMTPreviewFrame(QWidget *parent)
    : ActorsPreviewFrame(parent)
{
}

void ActorsQMTPreviewFrame::initLayout()
{
    // seatLayout also marks the layout as built, so a second call keeps the row and the seats in
    // it.
    if (seatLayout)
        return;
    seatLayout = new QHBoxLayout;
    seatLayout->setSpacing(0);
    seatLayout->setContentsMargins(0, 0, 0, 0);
    topLine = new QFrame;
    topLine->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    topLine->setFixedHeight(1);
    seatLayout->addWidget(topLine, 0, Qt::AlignTop);
    setLayout(seatLayout);
}

PreviewVideoHolder *ActorsQMTPreviewFrame::addActorPreview(const User *user, QObject *source,
                                                           VideoSourceType sourceType, StreamType streamType)
{
    PreviewVideoHolder *holder = ActorsPreviewFrame::addActorPreview(user, source, sourceType, streamType);
    if (!previews.isEmpty()) {
        MainWindow *mainWindow = MainWindow::instance();
        const int seatWidth = mainWindow && mainWindow->isFullScreen() ? 320 : 240;
        resizeSeat(seatWidth, aspectHeight(seatWidth));
        show();
        // Sends 1 however many seats there are: listeners learn here that the strip is occupied,
        // not how many seats it has.
        emit signal_previewNumChanged(1);
    }
    return holder;
}

void ActorsQMTPreviewFrame::resizeSeat(int width, int height)
{
    setFixedHeight(height);
    if (previews.isEmpty())
        return;
    if (PreviewFrame *frame = previews.first()->previewFrame()) {
        frame->setFixedWidth(width);
        frame->setFixedHeight(height);
    }
    // The seat may be gone when the timer fires, so resizePreviewFrame looks it up afresh instead
    // of being handed the frame.
    QTimer::singleShot(1, this, &ActorsQMTPreviewFrame::resizePreviewFrame);
}

void ActorsQMTPreviewFrame::resizePreviewFrame()
{
    if (previews.isEmpty())
        return;
    PreviewVideoHolder *holder = previews.first();
    PreviewFrame *frame = holder->previewFrame();
    if (!frame || !frame->isLayoutOutdated())
        return;
    frame->updateLayout();
    // The player is bound to the seat's window, so it has to bind again once updateLayout has run.
    if (holder->sourceType() == VideoSourceRemotePlayer)
        if (auto *player = qobject_cast<PlayerAdapter *>(holder->videoSource()))
            player->updateRenderWindow();
}

void ActorsQMTPreviewFrame::removeActorPreview(const QString &actorId, StreamType streamType)
{
    ActorsPreviewFrame::removeActorPreview(actorId, streamType);
    hideWhenEmpty();
}

void ActorsQMTPreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview)
{
    ActorsPreviewFrame::removeActorPreviewInternal(holder, destroyPreview);
    hideWhenEmpty();
}

void ActorsQMTPreviewFrame::hideWhenEmpty()
{
    // Removing from a strip that is already empty gets past this test too, so listeners can
    // receive 0 more than once.
    if (!previews.isEmpty())
        return;
    hide();
    emit signal_previewNumChanged(0);
}

void ActorsQMTPreviewFrame::reset()
{
    ActorsPreviewFrame::reset();
    hide();
}

void ActorsQMTPreviewFrame::showFullScreen()
{
    qDebug() << "ActorsQMTPreviewFrame::showFullScreen";
    resizeSeat(320, 240);
}

void ActorsQMTPreviewFrame::showNormal()
{
    qDebug() << "ActorsQMTPreviewFrame::showNormal";
    resizeSeat(240, 180);
}
