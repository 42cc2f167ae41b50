#pragma once
// The camera and microphone capture of the RTC mode, with its preview window and mirror.
#include "adapter/qormediaadapter/QorCameraCapture.h"
#include "adapter/qormediaadapter/rtc/RtcCaptureAdapter.h"

class RtcCameraCaptureAdapter : public QorCameraCapture<RtcCaptureAdapter>
{
    Q_OBJECT
public:
    explicit RtcCameraCaptureAdapter(RtcStreamContext *owner);
    ~RtcCameraCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void start() override;
    void reset() override;
    void startPublish() override;
    void applyCaptureResolution() override;

    void setPreviewFrame(QFrame *frame) override;
    void setBeautifulEffectParams(const QString &json) override;

    // 0 none; mirror mode 0 gives 1, 1 gives 3, 2 gives 2, anything else 0.
    void setMirrorMode(bool mirror, int mirrorMode);

public slots:
    void onVideoAvailable(bool isAvail);

protected:
    void updatePreviewWindow() override;

private:
    void applyCameraDevice();
    void updateCameraCaptureParam();
};
