#pragma once
// A local stream on the ZEGO SDK's main publish channel: device choice, encoding, preview,
// camera and microphone switches, one publish stream id, sending on or off, and publish
// retries after the SDK's retryable errors. Created and owned by the ZEGO context.
#include "adapter/captureadapter/CaptureAdapter.h"

class ZegoStreamContext;

class ZegoCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT
public:
    static constexpr int kMaxPublishRetries = 5;

    explicit ZegoCaptureAdapter(ZegoStreamContext *context);
    ~ZegoCaptureAdapter() override;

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
    void start() override;
    void stop() override;
    bool isStopped() override;
    void release() override;
    void reset() override;

    QString publishStreamId() const { return m_publishStreamId; }
    bool isAudioEnabled() const { return m_audioEnabled; }
    bool isVideoEnabled() const { return m_videoEnabled; }
    int retryCount() const { return m_retryCount; }

public slots:
    void enableSendStream(bool send) override;
    // The SDK's publish state of one of this client's streams on a channel.
    void onPublishStateUpdated(const QString &streamId, int state, int index);

protected:
    // The publish channel this adapter's stream goes out on.
    virtual int publishChannel() const { return 0; }
    virtual void startPreview();
    virtual void startPublish();
    virtual void stopPublish();
    virtual void applyVideoBitrate();
    // The publish reports: a stop goes to the stream whose start was reported.
    void reportPublishStarted();
    void reportPublishStopped();

    ZegoStreamContext *m_context;
    QString m_publishStreamId;
    int m_retryCount = 0;

private:
    QString m_reportedStream; // the stream whose publish start was last reported
};
