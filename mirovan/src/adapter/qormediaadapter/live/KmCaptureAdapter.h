#pragma once
// One local stream of the live mode: an SDK live capture that grabs a camera (or the screen, in
// KmScreenCaptureAdapter) and a microphone and pushes them to an RTMP URL. The settings the
// client makes are kept here and applied to the SDK object whenever there is one.
#include "adapter/captureadapter/CaptureAdapter.h"
#include "media/qormedia/QorMediaLive.h"

#include <memory>

class KmStreamContext;
class KmMediaCallback;

class KmCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT
public:
    explicit KmCaptureAdapter(KmStreamContext *owner);
    ~KmCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &size) override;
    bool addPublishStream(const QString &streamUrl) override;
    void removePublishStream(const QString &streamUrl) override;
    void clearPublishStreams() override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    bool isPublishingStream(const QString &streamUrl) override;
    void stop() override;
    bool isStopped() override;
    void release() override;
    void reset() override;

    virtual void startPublish() = 0;
    virtual void stopPublish();
    virtual void applyCaptureResolution() = 0;

    QString streamUrl() const { return m_streamUrl; }
    QString audioDeviceId() const { return m_audioDeviceId; }
    QString videoDeviceId() const { return m_videoDeviceId; }
    void setMediaCallback(KmMediaCallback *callback) { m_frameCallback = callback; }
    int getCaptureVolume();
    // The SDK's capture statistics, zeroed while stopped.
    QorMediaSdk::CaptureStatistics statistics();
    bool isMicrophoneMuted();
    void setMicrophoneMuted(bool mute);
    // Tells the class the picture's aspect ratio under the stream id (the URL's last part).
    void announceAspectRatio(int width, int height);

signals:
    void signal_audioEnabled(bool enabled);
    void signal_speakerMixed(bool mixed);
    void signal_audioDeviceChanged(QString deviceId);

public slots:
    void enableSendStream(bool send) override;

protected:
    QString m_streamUrl;
    QorMediaSdk::ILiveCapture *m_capture = nullptr;
    QorMediaSdk::CaptureStatistics m_statistics;
    KmStreamContext *m_owner;
    KmMediaCallback *m_frameCallback = nullptr;
    // Registered with the SDK capture; freed after the capture is released.
    std::unique_ptr<QorMediaSdk::ICaptureCallback> m_captureCallback;
};

// Receives the SDK's capture events on an SDK thread; they only reach the hub's queued signals.
class KmCaptureCallback : public QorMediaSdk::ICaptureCallback
{
public:
    void OnCaptureEvent(QorMediaSdk::CaptureEvent event, int value, void *data, void *user) override;
};
