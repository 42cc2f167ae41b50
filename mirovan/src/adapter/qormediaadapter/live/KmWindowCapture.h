#pragma once
// Records a class: pushes the pictures of a source the recording control supplies (through the
// SDK's virtual camera, one every 60 ms), with the microphone and the speaker output, as one
// RTMP stream to a recording server. The pump starts once the SDK reports both the virtual camera
// and the microphone open.
#include "adapter/qormediaadapter/live/KmFramePusher.h"
#include "media/qormedia/QorMediaLive.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class ICapureImage;
class KmWindowCaptureCallback;

class KmWindowCapture : public QObject
{
    Q_OBJECT
public:
    explicit KmWindowCapture(QObject *parent = nullptr);
    ~KmWindowCapture() override;

    void prepare();
    // Idempotent: the SDK user count is given back once per prepare that took it.
    void release();
    void start();
    void stop();
    void setPublishUrl(const QString &url);
    void setEncodedParameters(int fps, int bitrate);
    void setCaptureSize(int width, int height);
    void setEncodedResolution(int width, int height);
    void setMicrophoneDevice(const QString &id);
    void setSpeakerDevice(const QString &id);
    void enableAudio(bool on);
    // The process-wide picture source (null: none).
    static void setImageSource(ICapureImage *source);
    void stopCaptureTimer();

    bool isPrepared() const { return m_capture != nullptr; }
    bool isPumpStarted() const { return m_started; }
    bool isPumpTimerRunning() const { return m_pumpTimer != 0; }
    QSize pictureSize() const { return m_pictureSize; }
    int imageBufferSize() const { return int(m_imageBuffer.size()); }

    // SDK thread: a device opened; starts the pump once both are.
    void checkStartCaptureData();

signals:
    void signal_recordStopped();
    void signal_recordStarted();
    void signal_networkError();
    void signal_networkResumed();
    void signal_microphoneFailed();
    void signal_startCaptureTimer();

public slots:
    void startCaptureTimer();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class KmWindowCaptureCallback;
    void pumpPicture();

    QorMediaSdk::ILiveCapture *m_capture = nullptr;
    std::unique_ptr<KmWindowCaptureCallback> m_callback;
    QString m_microphoneId;
    QString m_speakerId;
    QString m_publishUrl;
    int m_bitrate = 350;
    int m_fps = 10;
    QSize m_captureSize{640, 480};
    QSize m_encodedSize{640, 480};
    bool m_audioEnabled = true;
    std::atomic<bool> m_started{false};
    int m_pumpTimer = 0;
    QSize m_pictureSize{1, 1};
    std::vector<uchar> m_imageBuffer;
    KmFramePusher m_pusher;
    std::atomic<bool> m_microphoneOpened{false};
    std::atomic<bool> m_cameraOpened{false};
    // Whether this object holds one user count of the SDK.
    bool m_holdsSdk = false;
};
