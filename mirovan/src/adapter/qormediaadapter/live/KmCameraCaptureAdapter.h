#pragma once
// The camera capture of the live mode: creates the SDK capture, feeds the preview window and
// applies capture size and beauty parameters.
#include "adapter/qormediaadapter/QorCameraCapture.h"
#include "adapter/qormediaadapter/live/KmCaptureAdapter.h"

class KmCameraCaptureAdapter : public QorCameraCapture<KmCaptureAdapter>
{
    Q_OBJECT
    Q_INTERFACES(ICameraCapture)
public:
    explicit KmCameraCaptureAdapter(KmStreamContext *owner);
    ~KmCameraCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void start() override;
    void reset() override;
    void startPublish() override;
    void applyCaptureResolution() override;

    void setPreviewFrame(QFrame *frame) override;
    void setBeautifulEffectParams(const QString &json) override;

    void updatePreviewWindow() override;

private:
    void applyCaptureSize();

    QString m_beautyParams;
};
