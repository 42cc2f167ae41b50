#pragma once
// One local stream of the live mode: an SDK live capture that grabs a camera (or the screen, in
// KmScreenCaptureAdapter) and a microphone and pushes them to an RTMP URL. The settings the
// client makes are kept here and applied to the SDK object whenever there is one.
#include "adapter/qormediaadapter/QorCaptureAdapter.h"
#include "media/qormedia/QorMediaLive.h"

class KmStreamContext;
class KmMediaCallback;

class KmCaptureAdapter : public QorCaptureAdapter<QorMediaSdk::ILiveCapture>
{
    Q_OBJECT
public:
    explicit KmCaptureAdapter(KmStreamContext *owner);
    ~KmCaptureAdapter() override;

    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    void reset() override;

    void stopPublish() override;

    QString streamUrl() const { return m_stream; }
    void setMediaCallback(KmMediaCallback *callback) { m_frameCallback = callback; }
    // The SDK's capture statistics, zeroed while stopped.
    QorMediaSdk::CaptureStatistics statistics();
    // Tells the class the picture's aspect ratio under the stream id (the URL's last part).
    void announceAspectRatio(int width, int height);

signals:
    void signal_audioEnabled(bool enabled);
    void signal_speakerMixed(bool mixed);
    void signal_audioDeviceChanged(QString deviceId);

public slots:
    // The send switch is a slot of the live capture's own meta-object too: the shared template
    // base cannot declare one.
    void enableSendStream(bool send) override { QorCaptureAdapter::enableSendStream(send); }

protected:
    // The new SDK capture for start(); null (logged) where there is one or the SDK gives none.
    QorMediaSdk::ILiveCapture *newCapture(const char *adapterName);
    // Ends the old push and sets the URL and picture mute for a new one; false (logged) without
    // a capture.
    bool preparePublish();
    void onMicrophoneChanged(const QString &deviceId) override;
    void endPublish() override;

    QorMediaSdk::CaptureStatistics m_statistics;
    KmStreamContext *m_owner;
    KmMediaCallback *m_frameCallback = nullptr;
};

// Receives the SDK's capture events on an SDK thread; they only reach the hub's queued signals.
class KmCaptureCallback : public QorMediaSdk::ICaptureCallback
{
public:
    void OnCaptureEvent(QorMediaSdk::CaptureEvent event, int value, void *data, void *user) override;
};
