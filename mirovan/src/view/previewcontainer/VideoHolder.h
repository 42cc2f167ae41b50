#pragma once
// Ties one user's video source (the local camera capture or a remote stream's player) to the seat
// frame that shows it. The core video keeps one holder for its whole life; seats get one each.
#include "adapter/streamcontext/StreamTypes.h"
#include "view/previewframe/PreviewFrame.h"

#include <QObject>
#include <QPointer>

class User;

class VideoHolder : public QObject
{
    Q_OBJECT
public:
    explicit VideoHolder(QObject *parent = nullptr, bool core = false);

    bool isCore() const { return core_; }
    void setCore(bool core) { core_ = core; }

    // Detaches the source from the frame, clears every member and announces it.
    void reset();
    void setUser(const User *user);
    const User *user() const { return user_; }
    QString actorId() const;
    void setVideoSource(VideoSourceType type, QObject *source);
    QObject *videoSource() const { return source_; }
    VideoSourceType videoSourceType() const { return sourceType_; }
    void setStreamTypes(int streamTypes) { streamTypes_ = streamTypes; }
    int streamTypes() const { return streamTypes_; }
    void setPreviewFrame(PreviewFrame *frame) { frame_ = frame; }
    PreviewFrame *previewFrame() const { return frame_; }

    // Binds the source to the frame's render widget: a player plays into it, the camera previews
    // in it. Without a source or a frame nothing happens.
    void render();

signals:
    void signal_reset();
    void signal_volumeChanged(int volume);

private:
    bool core_;
    const User *user_ = nullptr;
    QString actorId_;
    QPointer<QObject> source_;
    VideoSourceType sourceType_ = VideoSourceType(0);
    int streamTypes_ = 0;
    QPointer<PreviewFrame> frame_;
};
