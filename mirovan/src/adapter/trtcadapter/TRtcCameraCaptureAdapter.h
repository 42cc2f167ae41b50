#pragma once
// The local camera and microphone on TRTC: preview window, encoder settings, the mutes that
// stand for publishing, and the computer's sound mixed into the local audio while the screen is
// shared with it.
#include "adapter/trtcadapter/TRtcCaptureAdapter.h"

class TRtcCameraCaptureAdapter : public TRtcCaptureAdapter, public ICameraCapture
{
    Q_OBJECT
public:
    explicit TRtcCameraCaptureAdapter(TRtcStreamContext *context);
    ~TRtcCameraCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &size) override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    void enableSendStream(bool send) override;
    void start() override;
    void stop() override;
    void reset() override;
    void setPreviewFrame(QFrame *frame) override;
    void restartCamera() override;

    void setMixSpeaker(bool mix);
    bool isMixSpeaker() const { return m_mixSpeaker; }
    int bitrate() const { return m_bitrate; }
    int fps() const { return m_fps; }
    QSize encodedSize() const { return m_encodedResolution; }

private:
    void applyEncoderParameters();
    void *previewWindow() const;
    void startPreview();
    void stopPreview();
    int captureVolume();
    void setCaptureVolume(int volume);
    void startLocalAudio();
    void stopLocalAudio();

    bool m_mixSpeaker = false;
    int m_savedCaptureVolume = 0;
};
