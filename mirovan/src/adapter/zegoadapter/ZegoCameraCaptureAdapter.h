#pragma once
// The ZEGO camera capture: the main channel's stream with the SDK preview bound to the native
// window of the preview frame, once that frame has painted.
#include "adapter/zegoadapter/ZegoCaptureAdapter.h"

class ZegoCameraCaptureAdapter : public ZegoCaptureAdapter, public ICameraCapture
{
    Q_OBJECT
public:
    explicit ZegoCameraCaptureAdapter(ZegoStreamContext *context);
    ~ZegoCameraCaptureAdapter() override;

    void reset() override;
    void setPreviewFrame(QFrame *frame) override;
    void restartCamera() override;

public slots:
    void onCaptureStop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Detaches the SDK preview, then attaches it to the frame's current window (none for null).
    void setRenderFrame(QFrame *frame);
};
