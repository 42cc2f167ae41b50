/*
 * Carries the engine's events as Qt signals and keeps no state of its own. ZegoStreamContext
 * connects the signals it handles in connectRelay(), and hooks the publish state up to the capture
 * adapters when it makes them.
 */
#pragma once
// The relay of the ZEGO SDK's callbacks into Qt: lives on the main thread and is emitted from
// the SDK's threads, so every receiver (connected automatically) gets a queued call with copies.
#include "model/StreamTypes.h"

#include <media/zego/ZegoAVKit.h>

#include <QObject>
#include <QString>
#include <QStringList>

using DeviceState = ZEGO::AV::DeviceState;
using AudioDeviceType = ZEGO::AV::AudioDeviceType;
using VolumeType = ZEGO::AV::VolumeType;
// A queued call stores its arguments as metatypes, so these SDK enums must be declared here, and
// ZegoStreamContext::initialize() registers them before the relay is made.
Q_DECLARE_METATYPE(DeviceState)
Q_DECLARE_METATYPE(AudioDeviceType)
Q_DECLARE_METATYPE(VolumeType)

class ZegoSignalObject : public QObject
{
    Q_OBJECT
signals:
    void signal_sdkInited(int ret);
    void signal_loginChannel(QString channelId, int errCode);
    // ZegoStreamContext listens through a lambda that drops both arguments: there a logout is
    // handled alike whatever its channel or code.
    void signal_logoutChannel(QString channelId, int errCode);
    void signal_videoDeviceList(QStringList deviceIds, QStringList deviceNames);
    void signal_audioDeviceList(int, QStringList deviceIds, QStringList deviceNames);
    void signal_playStateUpdated(QString channelId, QString streamId, int state);
    // One emission can reach three receivers: the context, its camera adapter and its screen
    // adapter.
    void signal_publishStateUpdated(QString streamId, int state, int index);
    void signal_publishQualityUpdated(QString streamId, StreamQuality quality, int index);
    void signal_deviceError(QString deviceName, int errorCode);
    void signal_publishQosUpdated(QString streamId, QString qosJson, int index);
    void signal_playQosUpdated(QString streamId, QString qosJson);
    void signal_deviceChanged(int deviceType, QString deviceId, DeviceState deviceState);
    void signal_deviceVolumeChanged(AudioDeviceType deviceType, QString deviceId, VolumeType volumeType, uint volume,
                                    bool bMuted);
    void signal_mixStreamResult(int errorCode, QStringList errorStreams);
    void signal_recvMediaSideInfo(QString streamId, QString message);
    void signal_disconnect();
    void signal_reconnect();
    void signal_videoAvailable(QString streamId, bool isAvail);
};
