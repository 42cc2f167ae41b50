/*
 * Ties a user's video source to the preview frame that shows it. The setters only store values;
 * render() then connects the source to the frame, and does nothing while either is missing.
 */
#include "view/previewcontainer/VideoHolder.h"

#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "model/User.h"
#include "view/previewframe/PreviewFrame.h"

#include <QDebug>
#include <QFrame>

VideoHolder::VideoHolder(QObject *parent, bool core)
    : QObject(parent)
    , core_(core)
{
}

void VideoHolder::reset()
{
    // The source may go on elsewhere: only its tie to this frame is cut.
    if (auto *camera = dynamic_cast<ICameraCapture *>(source_.data())) {
        if (frame_)
            camera->setPreviewFrame(nullptr);
    }
    user_ = nullptr;
    actorId_.clear();
    source_ = nullptr;
    sourceType_ = VideoSourceType(0);
    streamTypes_ = 0;
    frame_ = nullptr;
    // Sent last, so listeners find the holder already empty.
    emit signal_reset();
}

void VideoHolder::setUser(const User *user)
{
    user_ = user;
    // The id is kept separately, so actorId() does not need the user object.
    actorId_ = user ? user->getId() : QString();
}

QString VideoHolder::actorId() const
{
    return actorId_;
}

void VideoHolder::setVideoSource(VideoSourceType type, QObject *source)
{
    sourceType_ = type;
    source_ = source;
}

void VideoHolder::render()
{
    if (!source_ || !frame_)
        return;
    // Without a QFrame as canvas the picture goes straight into the preview frame.
    auto *canvas = qobject_cast<QFrame *>(frame_->renderCanvas());
    if (!canvas)
        canvas = frame_;
    canvas->show();
    if (auto *player = qobject_cast<PlayerAdapter *>(source_.data())) {
        qDebug().noquote() << "VideoHolder::render: player of " + actorId_ + " into " + frame_->objectName();
        // A player that is already running is only pointed at the new canvas, not started again.
        player->setVideoFrame(canvas);
        if (!player->isPlaying())
            player->play();
        return;
    }
    if (auto *camera = dynamic_cast<ICameraCapture *>(source_.data())) {
        qDebug().noquote() << "VideoHolder::render: camera of " + actorId_;
        camera->setPreviewFrame(canvas);
    }
}
