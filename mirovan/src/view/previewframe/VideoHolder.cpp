/*
 * Carries one user's picture from a source to a seat and filters the stream layer's broadcasts
 * down to that seat. Binding only stores pointers; render() hands the seat's render window to the
 * player or camera, marks the holder as rendered and pushes the current device states, and after
 * that the broadcast slots pass events on. reset() goes the other way and has to detach the source
 * while seat and source are still known. The derived holder keeps an authorisation state and
 * restyles the seat when an answer arrives or the seat is exchanged.
 */
#include "view/previewframe/VideoHolder.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/previewframe/PreviewFrame.h"
#include "view/previewframe/SeatHints.h"
#include "view/previewframe/SeatImageSource.h"

#include <QDebug>
#include <memory>

namespace {
// Null as soon as the context or the class controller is missing, so callers test the result
// before using it.
DeviceController *deviceController()
{
    ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    return controller ? controller->getDeviceController() : nullptr;
}

// Runs at static initialisation, so the pointer type is known to the meta-object system before a
// queued signal carries it.
const int kRegistered = qRegisterMetaType<PreviewVideoHolder *>();
} // namespace

VideoHolder::VideoHolder()
{
    // Inside the constructor this resolves to VideoHolder::reset(), and nobody can be connected to
    // signal_reseted yet.
    reset();
    connectStreamLayer();
}

VideoHolder::VideoHolder(const User *user, VideoSourceType type, QObject *source, PreviewFrame *frame,
                         StreamType types)
    : previewFrame_(frame)
    , user_(const_cast<User *>(user))
    , sourceType_(type)
    , source_(source)
    , streamTypes_(types)
{
    if (user)
        seathints::requestUserReward(user->getId());
    connectStreamLayer();
}

void VideoHolder::connectStreamLayer()
{
    StreamContextSignal *streams = StreamContextSignal::instance();
    // These signals are broadcast for all streams, so every slot connected here first checks that
    // the event belongs to its own source or user.
    connect(streams, &StreamContextSignal::signal_streamVolumedChanged, this, &VideoHolder::slot_streamVolumedChanged);
    connect(streams, &StreamContextSignal::signal_remoteStreamQualityChanged, this,
            &VideoHolder::slot_streamQualityChanged);
    // Connected at construction alone; a holder built without a device controller learns device
    // states just from render().
    if (DeviceController *devices = deviceController())
        connect(devices, &DeviceController::signal_streamDeviceStatusUpdated, this,
                &VideoHolder::onStreamDeviceStatusUpdated);
}

QString VideoHolder::actorId() const
{
    return user_ ? user_->getId() : QString();
}

void VideoHolder::setUser(const User *user)
{
    user_ = const_cast<User *>(user);
}

void VideoHolder::setVideoSource(VideoSourceType type, QObject *source)
{
    sourceType_ = type;
    source_ = source;
}

void VideoHolder::setStreamTypes(StreamType types)
{
    streamTypes_ = types;
    // Losing the video bit hides the seat at once, while getting it back does not show the seat
    // here.
    if (!(types & StreamTypeVideo) && previewFrame_)
        previewFrame_->hideSeat();
}

StreamDeviceStatus VideoHolder::videoDeviceStatus() const
{
    DeviceController *devices = deviceController();
    if (!user_ || !devices)
        return StreamDeviceStatus(0);
    return StreamDeviceStatus(devices->cameraStatus(user_->getId()));
}

StreamDeviceStatus VideoHolder::audioDeviceStatus() const
{
    DeviceController *devices = deviceController();
    if (!user_ || !devices)
        return StreamDeviceStatus(0);
    return StreamDeviceStatus(devices->microphoneStatus(user_->getId()));
}

void VideoHolder::setPreviewFrame(PreviewFrame *frame)
{
    // Detaching must come before the pointer is overwritten, because detachSource() finds the
    // window through previewFrame_. A change to another seat leaves the source on the old window
    // until the next render().
    if (!frame)
        detachSource();
    previewFrame_ = frame;
}

void VideoHolder::detachSource()
{
    if (!previewFrame_ || !source_)
        return;
    // The source is released only while it still draws into this seat's window. If another holder
    // has taken it over meanwhile, clearing its frame would blank that other seat.
    QFrame *window = previewFrame_->renderWindow();
    if (sourceType_ == VideoSourceRemotePlayer) {
        auto *player = qobject_cast<PlayerAdapter *>(source_.data());
        if (player && player->videoFrame() == window)
            player->setVideoFrame(nullptr);
    } else if (sourceType_ == VideoSourceLocalCamera) {
        // The camera interface is reached by a cross-cast from the QObject, which is why
        // dynamic_cast is used here and qobject_cast for the player.
        auto *camera = dynamic_cast<ICameraCapture *>(source_.data());
        if (camera && camera->previewFrame() == window)
            camera->setPreviewFrame(nullptr);
    }
}

void VideoHolder::reset()
{
    // Needs the seat, the source and the source type, so it runs before they are cleared. The
    // primary-view flag survives a reset.
    detachSource();
    if (previewFrame_)
        previewFrame_->reset();
    previewFrame_ = nullptr;
    user_ = nullptr;
    source_ = nullptr;
    sourceType_ = VideoSourceType(0);
    streamTypes_ = StreamTypeNone;
    rendered_ = false;
    emit signal_reseted();
}

void VideoHolder::render()
{
    if (previewFrame_) {
        previewFrame_->updateLayout();
        previewFrame_->setImage(nullptr, 0, 0, 0, 0);
    }
    if (sourceType_ == VideoSourceRemotePlayer && source_) {
        if (auto *player = qobject_cast<PlayerAdapter *>(source_.data())) {
            if (previewFrame_) {
                player->setVideoFrame(previewFrame_->renderWindow());
                player->updateRenderWindow();
            }
            // Outside the seat check: a remote stream plays even when no seat is attached.
            player->play();
        }
    } else if (sourceType_ == VideoSourceLocalCamera && source_) {
        // Containers that re-bind seats (page switches, the class board) rely on this hand-over.
        if (auto *camera = dynamic_cast<ICameraCapture *>(source_.data()); camera && previewFrame_)
            camera->setPreviewFrame(previewFrame_->renderWindow());
    } else if (sourceType_ == VideoSourceImage && (streamTypes_ & StreamTypeImage)) {
        if (auto *images = qobject_cast<SeatImageSource *>(source_.data())) {
            // The unique_ptr takes over the returned image and frees it at the end of this block,
            // after the seat has been given the raw pointer.
            std::unique_ptr<QImage> picture(images->currentImage());
            if (previewFrame_) {
                previewFrame_->removeRenderFrame();
                previewFrame_->setImage(picture.get(), 0, 0, 0, 0);
            }
        }
    }
    // Set before the two status calls below, since both the seat's hint and the status signal are
    // held back while it is false.
    rendered_ = true;
    if (user_) {
        if (DeviceController *devices = deviceController()) {
            const QString id = user_->getId();
            onStreamDeviceStatusUpdated(id, StreamTypeAudio, StreamDeviceStatus(devices->microphoneStatus(id)));
            onStreamDeviceStatusUpdated(id, StreamTypeVideo, StreamDeviceStatus(devices->cameraStatus(id)));
        }
    }
    emit signal_rendered();
}

QString VideoHolder::streamName() const
{
    return seathints::localStreamName(true);
}

void VideoHolder::onStreamDeviceStatusUpdated(QString actorId, StreamType streamType, StreamDeviceStatus status)
{
    if (!user_ || actorId != user_->getId())
        return;
    qDebug() << "VideoHolder::onStreamDeviceStatusUpdated:" << int(streamType) << ", status:" << int(status)
             << ",actorId:" << actorId;
    // All bits of the reported type must be among the holder's types: a holder bound for audio
    // alone drops a video status.
    if (!previewFrame_ || streamType == StreamTypeNone
        || (sourceType_ != VideoSourceLocalCamera && sourceType_ != VideoSourceRemotePlayer)
        || (streamTypes_ & streamType) != streamType)
        return;
    applyDeviceStatus(streamType, status);
    if (rendered_)
        emit signal_streamDeviceStatusUpdated(streamType, status);
}

void VideoHolder::applyDeviceStatus(StreamType streamType, StreamDeviceStatus status)
{
    // Dereferences the seat unchecked and relies on the caller having tested it.
    if (streamType == StreamTypeVideo && rendered_ && user_ && seathints::canShowVideoDeviceHint())
        previewFrame_->setVideoDeviceStatus(sourceType_, status, user_->getName());
}

void VideoHolder::slot_streamVolumedChanged(QMap<QObject *, StreamVolumeLevel> volumes)
{
    if (!rendered_ || !source_ || !user_)
        return;
    const auto found = volumes.constFind(source_.data());
    if (found == volumes.constEnd())
        return;
    const StreamVolumeLevel level = found.value();
    // Stored before the signal goes out, so a listener that reads the user state finds the new
    // level.
    UserManager::instance()->getOrCreateUserState(user_->getId())->setVolumeLevel(level);
    emit signal_volumeChanged(level);
}

void VideoHolder::slot_streamQualityChanged(QString streamUrl, StreamQuality quality)
{
    if (!rendered_ || !source_ || sourceType_ != VideoSourceRemotePlayer)
        return;
    auto *player = qobject_cast<PlayerAdapter *>(source_.data());
    // Quality is reported by stream URL, so a player that has moved to another stream ignores late
    // reports for the old one.
    if (player && player->stream() == streamUrl)
        emit signal_streamQualityChanged(quality);
}

PreviewVideoHolder::PreviewVideoHolder(const User *user, VideoSourceType type, QObject *source, PreviewFrame *frame,
                                       StreamType types, bool authorizable)
    : VideoHolder(user, type, source, frame, types)
    , authorizable_(authorizable)
{
    ClientContext *context = ClientContext::instance();
    User *current = context ? context->getCurrentUser() : nullptr;
    // Decided once, from the user signed in at construction; other roles never hear of accepted
    // authorisations through this signal.
    if (current && current->isTeacher())
        connect(NotificationCenter::instance(), &NotificationCenter::signal_userStreamAuthorizationAccept, this,
                &PreviewVideoHolder::onStreamAuthorizationAccept);
}

void PreviewVideoHolder::setPreviewFrame(PreviewFrame *frame)
{
    VideoHolder::setPreviewFrame(frame);
    if (frame)
        frame->applyAuthorizeStyle(authorizeState_);
}

QString PreviewVideoHolder::streamName() const
{
    return seathints::localStreamName(false);
}

void PreviewVideoHolder::setAuthorizeState(int state)
{
    // An unchanged state emits nothing, so listeners are not run twice for a repeated answer.
    if (state == authorizeState_)
        return;
    authorizeState_ = state;
    emit signal_streamAuthorizeStateChanged(this);
}

void PreviewVideoHolder::setAuthorized(bool authorized)
{
    if (authorized == authorized_ || !authorizable_)
        return;
    authorized_ = authorized;
    if (authorized && previewFrame())
        previewFrame()->applyAuthorizeStyle(0);
}

void PreviewVideoHolder::onStreamAuthorizationAccept(QString userId, StreamType streamType)
{
    if (userId != actorId())
        return;
    // None gives 0, audio 3, video with audio 2; another type leaves the state as it was.
    if (streamType == StreamTypeNone)
        setAuthorizeState(0);
    else if (streamType == StreamTypeAudio)
        setAuthorizeState(3);
    else if (streamType == StreamTypeVideoAudio)
        setAuthorizeState(2);
    // An authorised seat keeps style 0 whatever the state: after a video-and-audio answer the
    // style is 2, but 0 if authorized_ is set.
    if (previewFrame())
        previewFrame()->applyAuthorizeStyle(authorized_ ? 0 : authorizeState_);
}
