#pragma once
// The microphone pages of the step-by-step device test: the microphone choice with a live level
// bar (the level the checked user reports during a remote check), and the page of a missing or
// faulty microphone.
#include "view/device/DeviceTestStateView.h"

class VolumeIndication;

class MicrophoneTestNormalStateView : public DeviceTestNormalStateView
{
    Q_OBJECT
public:
    explicit MicrophoneTestNormalStateView(StepDeviceTestDialog *owner);
    // Stops the level timer and the input test.
    ~MicrophoneTestNormalStateView() override;

    void setupCoreView() override;
    bool offerOtherDevice() override;
    VolumeIndication *levelBar() const { return volumeIndication; }

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onMicrophoneChanged(QString micId);
    void onDeviceStateChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState state);
    void onRemoteMicVolumeChanged(int level);

private:
    // In an experience lesson on Agora the local stream is sent only while this page is up.
    static void enableSendStreamForAgora(bool enable);

    int timerId = -1;
    VolumeIndication *volumeIndication = nullptr;
};

class MicrophoneTestExceptionStateView : public DeviceTestExceptionStateView
{
    Q_OBJECT
public:
    using DeviceTestExceptionStateView::DeviceTestExceptionStateView;
    void setupCoreView() override;
};
