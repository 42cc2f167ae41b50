#pragma once
// The capture switches of the media layer as TRTC calls for the local user. In TRTC the local
// user publishes by being in the room, so publishing here is muting and unmuting the local video
// and audio; the room belongs to the context.
#include "adapter/captureadapter/CaptureAdapter.h"

#include <media/trtc/TRTCCloud.h>

#include <QPointer>

#include <memory>
#include <QSize>

class PublishStateReporter;
class TRtcStreamContext;

class TRtcCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT
public:
    explicit TRtcCaptureAdapter(TRtcStreamContext *context);
    ~TRtcCaptureAdapter() override;

    bool addPublishStream(const QString &) override { return false; }
    void removePublishStream(const QString &) override {}
    void clearPublishStreams() override {}
    bool isPublishingStream(const QString &) override { return false; }
    bool isStopped() override { return m_stopped; }
    void release() override { stop(); }
    void reset() override;

    QString cameraId() const { return m_videoDeviceId; }
    QString microphoneId() const { return m_audioDeviceId; }
    bool isSendStreamEnabled() const { return m_sending; }

    // The SDK's resolution for a size in the 16:9 (wide) or 4:3 column.
    static int resolutionOf(const QSize &size, bool wide);
    // The source size fitted into the encoded size, both made even.
    static QSize fitInto(const QSize &source, const QSize &encoded);
    // The encoder record of the stored frame rate and bit rate (kbps) at that resolution.
    TRTCVideoEncParam encoderParam(int resolution) const;

public slots:
    void enableSendStream(bool send) override = 0;
    QString getPublishUrl();

protected:
    trtc::ITRTCCloud *engine() const;
    // The publish-state reporter of this adapter's stream; null without a stream.
    std::shared_ptr<PublishStateReporter> publishStateReporter();
    void muteLocalVideo(bool mute);
    void muteLocalAudio(bool mute);

    QPointer<TRtcStreamContext> m_context;
};
