/*
 * Turns the SDK's notices into Qt signals by two routes. Device arrivals and removals are emitted
 * directly on the context as 1 or -1, one signal per device kind. Mute and volume states are
 * posted to the hub as queued calls, so the emission itself happens on the hub's thread.
 */
#include "adapter/qormediaadapter/RtcDeviceStateCallback.h"

#include "adapter/qormediaadapter/QorStreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include <QDebug>

void RtcDeviceStateCallback::OnMediaDeviceStateChanged(QorMediaSdk::DeviceInfo *info, QorMediaSdk::DeviceState state)
{
    if (!info || !m_context) {
        qDebug() << "RtcDeviceStateCallback::OnMediaDeviceStateChanged:deviceInfo is null";
        return;
    }
    qDebug().noquote() << QStringLiteral("RtcDeviceStateCallback::OnMediaDeviceStateChanged:device type:%1,state:%2")
                              .arg(info->kind)
                              .arg(int(state));
    // States other than added and removed leave the change at 0 and are dropped below, so
    // listeners get only 1 or -1.
    int change = 0;
    if (state == QorMediaSdk::DEVICE_ADDED)
        change = 1;
    else if (state == QorMediaSdk::DEVICE_REMOVED)
        change = -1;
    if (change == 0)
        return;
    switch (info->kind) {
    case 1:
        emit m_context->signal_cameraDeviceChanged(change);
        break;
    case 2:
        emit m_context->signal_microphoneDeviceChanged(change);
        break;
    case 3:
        emit m_context->signal_speakerDeviceChanged(change);
        break;
    default:
        break;
    }
}

void RtcDeviceStateCallback::OnAudioStateChanged(int, int kind, int volume, bool muted)
{
    StreamContextSignal *hub = StreamContextSignal::instance();
    // The hub lives on the main thread; queued delivery carries the values there.
    switch (kind) {
    case 1:
        QMetaObject::invokeMethod(hub, [hub, muted] { emit hub->signal_applicationMuteChanged(muted); },
                                  Qt::QueuedConnection);
        break;
    case 2:
        // The values are captured by copy because the call runs after this notice has returned.
        // The mute state goes first, and a muted speaker sends no volume, so listeners are not
        // handed a level that is not being heard.
        QMetaObject::invokeMethod(hub, [hub, muted, volume] {
            emit hub->signal_speakerMuteChanged(muted);
            if (!muted)
                emit hub->signal_speakerVolumeChanged(volume);
        }, Qt::QueuedConnection);
        break;
    case 3:
        QMetaObject::invokeMethod(hub, [hub, muted] { emit hub->signal_microphoneMuteChanged(muted); },
                                  Qt::QueuedConnection);
        break;
    default:
        break;
    }
}
