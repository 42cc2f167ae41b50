#pragma once
// Binds one user's video source (camera capture, remote player or image source) to one seat
// widget, renders it there and relays the stream-layer events of that one seat: the user's device
// status, the source's volume and the remote stream's quality, all only once rendered.
// PreviewVideoHolder adds the seat's stream-authorisation state, used by every seat container.
#include "model/StreamTypes.h"
#include "model/User.h"
#include "view/previewframe/PreviewFrame.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class PreviewFrame;
class User;

class VideoHolder : public QObject
{
    Q_OBJECT
public:
    // The class board's core video: empty, reset once at once.
    VideoHolder();
    VideoHolder(const User *user, VideoSourceType type, QObject *source, PreviewFrame *frame, StreamType types);

    virtual void setPreviewFrame(PreviewFrame *frame);
    virtual void reset();
    virtual void render();
    virtual QString streamName() const;

    PreviewFrame *previewFrame() const { return previewFrame_.data(); }
    User *user() const { return user_.data(); }
    QObject *videoSource() const { return source_.data(); }
    VideoSourceType sourceType() const { return sourceType_; }
    StreamType streamTypes() const { return streamTypes_; }
    bool isRendered() const { return rendered_; }
    bool isPrimaryView() const { return primaryView_; }
    QString actorId() const;
    void setUser(const User *user);
    void setVideoSource(VideoSourceType type, QObject *source);
    void setPrimaryView(bool primary) { primaryView_ = primary; }
    void setStreamTypes(StreamType types);
    StreamDeviceStatus videoDeviceStatus() const;
    StreamDeviceStatus audioDeviceStatus() const;
    // Takes the source's picture off the attached seat; the members stay.
    void detachSource();

signals:
    void signal_reseted();
    void signal_rendered();
    void signal_streamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status);
    void signal_volumeChanged(StreamVolumeLevel level);
    void signal_streamQualityChanged(StreamQuality quality);

private slots:
    void onStreamDeviceStatusUpdated(QString actorId, StreamType streamType, StreamDeviceStatus status);
    void slot_streamVolumedChanged(QMap<QObject *, StreamVolumeLevel> volumes);
    void slot_streamQualityChanged(QString streamUrl, StreamQuality quality);

private:
    void connectStreamLayer();
    void applyDeviceStatus(StreamType streamType, StreamDeviceStatus status);

    QPointer<PreviewFrame> previewFrame_;
    QPointer<User> user_;
    VideoSourceType sourceType_ = VideoSourceType(0);
    QPointer<QObject> source_;
    StreamType streamTypes_ = StreamTypeNone;
    bool rendered_ = false;
    bool primaryView_ = false;
};

class PreviewVideoHolder : public VideoHolder
{
    Q_OBJECT
public:
    PreviewVideoHolder(const User *user, VideoSourceType type, QObject *source, PreviewFrame *frame,
                       StreamType types, bool authorizable);

    void setPreviewFrame(PreviewFrame *frame) override;
    QString streamName() const override;

    bool isAuthorizable() const { return authorizable_; }
    int authorizeState() const { return authorizeState_; }
    bool isAuthorized() const { return authorized_; }
    void setAuthorizeState(int state);
    void setAuthorized(bool authorized);

public slots:
    void onStreamAuthorizationAccept(QString userId, StreamType streamType);

signals:
    void signal_streamAuthorizeStateChanged(PreviewVideoHolder *holder);

private:
    bool authorizable_;
    int authorizeState_ = 0;
    bool authorized_ = false;
};

Q_DECLARE_METATYPE(PreviewVideoHolder *)
