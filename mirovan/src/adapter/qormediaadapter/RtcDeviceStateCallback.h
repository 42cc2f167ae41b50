#pragma once
// Receives the SDK's device and audio-state notices on the SDK's thread and only emits signals:
// the context's device signals and the hub's mute and volume signals, delivered queued.
#include <media/qormedia/QorMediaSdk.h>

#include <QObject>

class QorStreamContext;

class RtcDeviceStateCallback : public QObject, public QorMediaSdk::IQorDeviceStateCallback
{
    Q_OBJECT
public:
    RtcDeviceStateCallback() = default;
    void setContext(QorStreamContext *context) { m_context = context; }

    void OnMediaDeviceStateChanged(QorMediaSdk::DeviceInfo *info, QorMediaSdk::DeviceState state) override;
    void OnAudioStateChanged(int reserved, int kind, int volume, bool muted) override;

private:
    QorStreamContext *m_context = nullptr;
};
