#pragma once
// The capture switches of the media layer as the Agora engine takes them. Agora has one local
// publisher per client, in the channel whenever the client is, so publishing here is switching
// the local video and audio through engine parameters on the context's engine.
#include "adapter/captureadapter/CaptureAdapter.h"

#include <QPointer>

#include <memory>

class PublishStateReporter;
class AgoraStreamContext;
namespace agora::rtc {
class IRtcEngine;
}

class AgoraCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT
public:
    explicit AgoraCaptureAdapter(AgoraStreamContext *context);
    ~AgoraCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    bool addPublishStream(const QString &) override { return false; }
    void removePublishStream(const QString &) override {}
    void clearPublishStreams() override {}
    bool isPublishingStream(const QString &) override { return false; }
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    void start() override;
    void stop() override;
    bool isStopped() override { return m_stopped; }
    void release() override { stop(); }
    void reset() override;

    QString cameraId() const { return m_videoDeviceId; }
    QString microphoneId() const { return m_audioDeviceId; }
    bool isSendStreamEnabled() const { return m_sending; }
    bool isPreviewEnabled() const { return m_previewEnabled; }

public slots:
    void enableSendStream(bool send) override;
    Q_INVOKABLE QString getPublishUrl();

protected:
    agora::rtc::IRtcEngine *engine() const;
    // The publish-state reporter of this adapter's stream; null without a stream.
    std::shared_ptr<PublishStateReporter> publishStateReporter();
    // When sending, the local audio and video follow their switches; otherwise both are muted.
    void applySendRule();
    void muteLocalAudio(bool mute);
    void muteLocalVideo(bool mute);
    void enableLocalVideo(bool enabled);
    void setEngineParameters(const QString &json);

    QPointer<AgoraStreamContext> m_context;
};
