#include "view/previewcontainer/ActorsPreviewFrame.h"

#include "model/User.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QHBoxLayout>

ActorsPreviewFrame::ActorsPreviewFrame(QWidget *parent)
    : QFrame(parent)
{
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(4);
    row_->addStretch(1);
}

ActorsPreviewFrame::~ActorsPreviewFrame()
{
    for (const Seat &seat : qAsConst(seats_))
        delete seat.holder;
}

void ActorsPreviewFrame::initLayout()
{
    setMinimumHeight(seatSize().height());
}

void ActorsPreviewFrame::setStudents(const QList<User *> &users)
{
    qDebug() << "ActorsPreviewFrame::setStudents:" << users.size();
    students_ = users;
}

void ActorsPreviewFrame::reset()
{
    students_.clear();
    while (!seats_.isEmpty())
        removeSeat(seats_.size() - 1);
}

void ActorsPreviewFrame::showFullScreen() {}

void ActorsPreviewFrame::showNormal() {}

PreviewVideoHolder *ActorsPreviewFrame::addActorPreview(const User *user, QObject *source, VideoSourceType type,
                                                        int streamTypes)
{
    if (!user || type < VideoSourceLocalCamera || type > VideoSourceImage) {
        qDebug() << "ActorsPreviewFrame::addActorPreview: refused source type" << int(type);
        return nullptr;
    }
    for (const Seat &seat : qAsConst(seats_)) {
        PreviewVideoHolder *holder = seat.holder;
        if (holder->actorId() == user->getId() && holder->sourceType() == type) {
            holder->setVideoSource(type, source);
            holder->setStreamTypes(StreamType(streamTypes));
            return holder;
        }
    }
    if (seats_.size() >= seatCapacity()) {
        qDebug() << "ActorsPreviewFrame::addActorPreview: no free seat of" << seatCapacity();
        return nullptr;
    }
    auto *frame = new MainWindowPreviewFrame(this, true, false);
    frame->setObjectName(QStringLiteral("seat_%1_%2").arg(user->getId()).arg(int(type)));
    frame->setFixedSize(seatSize());
    // The seat's own background only: a bare rule would also fill the overlay over the picture.
    frame->setStyleSheet(QStringLiteral("#%1{background-color: #202330;}").arg(frame->objectName()));
    row_->insertWidget(row_->count() - 1, frame);
    frame->show();
    auto *holder = new PreviewVideoHolder(user, type, source, frame, StreamType(streamTypes), false);
    holder->setParent(this);
    seats_.append({holder, frame});
    qDebug().noquote() << "ActorsPreviewFrame::addActorPreview: seat of " + user->getId();
    return holder;
}

PreviewVideoHolder *ActorsPreviewFrame::findActorPreview(const QString &userId, VideoSourceType type) const
{
    for (const Seat &seat : seats_)
        if (seat.holder->actorId() == userId && seat.holder->sourceType() == type)
            return seat.holder;
    return nullptr;
}

PreviewVideoHolder *ActorsPreviewFrame::findActorPreviewByStreamTypes(const QString &userId, int streamTypes) const
{
    for (const Seat &seat : seats_)
        if (seat.holder->actorId() == userId && seat.holder->streamTypes() == streamTypes)
            return seat.holder;
    return nullptr;
}

PreviewVideoHolder *ActorsPreviewFrame::getActorPreviewByType(const QString &userId, int streamType) const
{
    for (const Seat &seat : seats_)
        if (seat.holder->actorId() == userId && (seat.holder->streamTypes() & streamType))
            return seat.holder;
    return nullptr;
}

void ActorsPreviewFrame::removePreviewHolder(PreviewVideoHolder *holder)
{
    for (int i = 0; i < seats_.size(); ++i) {
        if (seats_.at(i).holder == holder) {
            removeSeat(i);
            return;
        }
    }
}

void ActorsPreviewFrame::removeActorPreview(const QString &userId, int streamType)
{
    for (int i = seats_.size() - 1; i >= 0; --i) {
        const PreviewVideoHolder *holder = seats_.at(i).holder;
        if (holder->actorId() == userId && holder->streamTypes() == streamType)
            removeSeat(i);
    }
}

QList<PreviewVideoHolder *> ActorsPreviewFrame::holders() const
{
    QList<PreviewVideoHolder *> list;
    for (const Seat &seat : seats_)
        list.append(seat.holder);
    return list;
}

void ActorsPreviewFrame::removeSeat(int index)
{
    const Seat seat = seats_.takeAt(index);
    qDebug().noquote() << "ActorsPreviewFrame::removeSeat: " + seat.holder->actorId();
    seat.holder->reset();
    delete seat.holder;
    seat.frame->hide();
    seat.frame->deleteLater();
}
