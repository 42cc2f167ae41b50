#pragma once
// The camera pages of the step-by-step device test: the camera choice with a live preview (the
// checked user's stream during a remote check), and the page of a missing or faulty camera.
#include "view/device/DeviceTestStateView.h"

#include <QPointer>

class PlayerAdapter;

class CameraTestNormalStateView : public DeviceTestNormalStateView
{
    Q_OBJECT
public:
    explicit CameraTestNormalStateView(StepDeviceTestDialog *owner);
    // Stops the local preview, or gives the remote player its render target back.
    ~CameraTestNormalStateView() override;

    void setupCoreView() override;
    bool offerOtherDevice() override;
    QFrame *preview() const { return previewFrame; }

private slots:
    void onCameraChanged(QString cameraId);
    void onDeviceStateChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState state);

private:
    QFrame *previewFrame = nullptr;
    QPointer<QFrame> savedPlayerFrame;
    QPointer<PlayerAdapter> remotePlayer;
    bool remoteMode = false;
};

class CameraTestExceptionStateView : public DeviceTestExceptionStateView
{
    Q_OBJECT
public:
    using DeviceTestExceptionStateView::DeviceTestExceptionStateView;
    void setupCoreView() override;
};
