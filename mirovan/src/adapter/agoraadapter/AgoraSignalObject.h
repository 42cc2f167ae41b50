#pragma once
// The Agora callbacks as Qt signals. Created on the main thread, emitted on SDK threads, so every
// receiver on the main thread gets them queued; each signal carries owned copies.
#include "model/StreamTypes.h"

#include <media/agora/AgoraRtcEngine.h>

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

using uid_t = agora::rtc::uid_t;
using MEDIA_DEVICE_TYPE = agora::rtc::MEDIA_DEVICE_TYPE;

Q_DECLARE_METATYPE(MEDIA_DEVICE_TYPE)

class AgoraSignalObject : public QObject
{
    Q_OBJECT
signals:
    void signal_joinChannelSuccess(const QString &channelId);
    void signal_leftChannel();
    void signal_remoteVideoDecoded(int uid);
    void signal_streamQuality(StreamQuality quality);
    void signal_networkQuality(int quality);
    void signal_publishQosUpdated(QString streamId, QString qosJson);
    void signal_playQosUpdated(QString streamId, QString qosJson);
    void signal_volumeChanged(QMap<uid_t, int> volumes);
    void signal_error(int err, QString msg);
    void signal_warning(int warn, QString msg);
    void signal_reJoinChannelSuccess(const QString &channelId);
    void signal_connectionlost();
    void signal_onUserJoined(int uid);
    void signal_onUserOffline(int uid);
    void signal_camera_ready();
    void signal_deviceChanged(int deviceType, QString deviceId, int deviceState);
    void signal_localVideoDisplayed();
    void signal_audio_quality(int uid);
    void signal_audioDeviceVolumeChanged(MEDIA_DEVICE_TYPE deviceType, int volume, bool muted);
};
