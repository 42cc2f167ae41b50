#pragma once
// A local stream of the RTC mode: one SDK capture that publishes under a stream id. Keeps the
// client's settings and applies each to the SDK capture while there is one.
#include "adapter/captureadapter/CaptureAdapter.h"

#include <media/qormedia/QorMediaSdk.h>

#include <QPointer>

#include <memory>

class RtcCaptureCallback;
class RtcStreamContext;

class RtcCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT
public:
    explicit RtcCaptureAdapter(RtcStreamContext *owner);
    ~RtcCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &size) override;
    bool addPublishStream(const QString &streamId) override;
    void removePublishStream(const QString &streamId) override;
    void clearPublishStreams() override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    bool isPublishingStream(const QString &streamId) override;
    void stop() override;
    bool isStopped() override;
    void release() override;

    virtual void startPublish() = 0;
    virtual void stopPublish();
    virtual void applyCaptureResolution() = 0;

    QString streamId() const { return m_streamId; }
    int getCaptureVolume();
    bool isMicrophoneMuted();
    void setMicrophoneMuted(bool mute);
    bool enableEchoTest(bool on);

public slots:
    void enableSendStream(bool send) override;

protected:
    // Creates the SDK capture's callback; it lives as long as the SDK capture.
    RtcCaptureCallback *makeCallback();
    void reportPublishStarted();

    QString m_streamId;
    QorMediaSdk::IRtcCapture *m_capture = nullptr;
    QPointer<RtcStreamContext> m_owner;
    std::unique_ptr<RtcCaptureCallback> m_callback;
};
