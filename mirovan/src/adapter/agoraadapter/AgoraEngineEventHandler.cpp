/*
 * Receives the Agora engine's callbacks and passes them on as Qt signals of a relay object,
 * logging many of them on the way. A few callbacks only store values: audio delay and loss per
 * user and the local network quality are kept until the next video statistics, which combine them
 * into a quality report. The stored values are guarded by a mutex, because the engine calls in on
 * its own threads. Signals that follow a locked section are emitted after the lock is released, so
 * a directly connected slot may cause another callback without a deadlock.
 */
#include "adapter/agoraadapter/AgoraEngineEventHandler.h"

#include "adapter/streamcontext/StreamGlobals.h"
#include "report/AVQualityReporter.h"

#include <QDebug>

using namespace agora::rtc;

namespace {

// Makes a copy, so the text stays valid after the callback returns and the engine's buffer is
// gone; null becomes an empty string.
QString textOf(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

AgoraEngineEventHandler::AgoraEngineEventHandler() : m_relay(std::make_unique<AgoraSignalObject>()) {}

AgoraEngineEventHandler::~AgoraEngineEventHandler() = default;

// Maps the engine's send quality to the program's scale, where 1 is the best grade and 4 the
// worst: 1 and 2 stay, 3 and 4 give 3, 8 and above give 0, and the rest (0 and 5 to 7) give 4.
// Heavy loss or a poor receive quality can then only raise the result to 3, never lower a 4.
StreamQuality AgoraEngineEventHandler::localStreamQuality(int txQuality, int rxQuality, int lossPercent)
{
    StreamQuality quality = 4;
    if (txQuality == 1)
        quality = 1;
    else if (txQuality == 2)
        quality = 2;
    else if (txQuality == 3 || txQuality == 4)
        quality = 3;
    else if (txQuality >= 8)
        quality = 0;
    // Exactly 30 percent does not count. Send quality 1 with 35 percent loss gives 3, while send
    // quality 5 stays at 4.
    if (lossPercent > 30 && quality < 3)
        quality = 3;
    // A result of 0 is raised as well: send quality 8 with receive quality 3 gives 3.
    if (rxQuality >= 3 && quality < 3)
        quality = 3;
    return quality;
}

void AgoraEngineEventHandler::onWarning(int warn, const char *msg)
{
    const QString message = textOf(msg);
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onWarning: code=%1, msg=%2").arg(warn).arg(message);
    emit m_relay->signal_warning(warn, message);
}

void AgoraEngineEventHandler::onError(int err, const char *msg)
{
    const QString message = textOf(msg);
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onError: code=%1, msg=%2").arg(err).arg(message);
    emit m_relay->signal_error(err, message);
}

void AgoraEngineEventHandler::onJoinChannelSuccess(const char *channel, uid_t uid, int)
{
    const QString channelId = textOf(channel);
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onJoinChannelSuccess: channel=%1, uid=%2")
                              .arg(channelId, QString::number(uid));
    {
        // A new join starts with empty per-user records, so delay, loss and first-frame marks from
        // an earlier channel are not applied to users of this one.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_joined = true;
        m_lostByUid.clear();
        m_delayByUid.clear();
        m_decodedUids.clear();
    }
    emit m_relay->signal_joinChannelSuccess(channelId);
}

// Unlike a first join, this keeps the per-user records: users already marked as decoded are not
// announced again by the statistics after a short break.
void AgoraEngineEventHandler::onRejoinChannelSuccess(const char *channel, uid_t uid, int)
{
    const QString channelId = textOf(channel);
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onRejoinChannelSuccess: channel=%1, uid=%2")
                              .arg(channelId, QString::number(uid));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_joined = true;
    }
    emit m_relay->signal_reJoinChannelSuccess(channelId);
}

void AgoraEngineEventHandler::onLeaveChannel(const RtcStats &)
{
    qDebug() << "AgoraEngineEventHandler::onLeaveChannel";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_decodedUids.clear();
    }
    emit m_relay->signal_leftChannel();
}

void AgoraEngineEventHandler::onUserJoined(uid_t uid, int)
{
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onUserJoined:%1").arg(uid);
    // The signals carry the unsigned uid as an int, so a uid above 2147483647 arrives negative:
    // 3000000000 becomes -1294967296. A receiver must convert it back to uid_t before comparing or
    // printing it.
    emit m_relay->signal_onUserJoined(int(uid));
}

void AgoraEngineEventHandler::onUserOffline(uid_t uid, USER_OFFLINE_REASON_TYPE reason)
{
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onUserOffline:%1, reason=%2").arg(uid).arg(int(reason));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Forgetting the uid lets onRemoteVideoStats announce the user's first frame again if they
        // come back.
        m_decodedUids.removeAll(uid);
    }
    emit m_relay->signal_onUserOffline(int(uid));
}

void AgoraEngineEventHandler::onLastmileQuality(int quality)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Readings are dropped while m_joined is false, as it is from a lost connection until the
        // next join or rejoin.
        if (!m_joined)
            return;
    }
    emit m_relay->signal_networkQuality(quality);
}

void AgoraEngineEventHandler::onConnectionLost()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the signals go out, so a later last-mile reading cannot replace the
        // quality reported here until the channel is joined again.
        m_joined = false;
    }
    emit m_relay->signal_networkQuality(6);
    // 4 is the worst grade localStreamQuality gives; it is sent directly because no statistics are
    // needed to know the connection is gone.
    emit m_relay->signal_streamQuality(4);
    emit m_relay->signal_connectionlost();
}

void AgoraEngineEventHandler::onAudioQuality(uid_t uid, int, unsigned short delay, unsigned short lost)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Kept for onRemoteVideoStats, which reports these audio figures as the delay and loss of
        // the user's stream. Each callback replaces the user's previous pair.
        m_delayByUid.insert(uid, delay);
        m_lostByUid.insert(uid, lost);
    }
    emit m_relay->signal_audio_quality(int(uid));
}

void AgoraEngineEventHandler::onNetworkQuality(uid_t uid, int txQuality, int rxQuality)
{
    // Uid 0 is the local user; the readings for remote users are not used.
    if (uid != 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_localTxQuality = txQuality;
    m_localRxQuality = rxQuality;
}

void AgoraEngineEventHandler::onLocalVideoStats(const LocalVideoStats &stats)
{
    StreamQuality quality = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Works from the latest onNetworkQuality values together with this callback's own loss
        // rate, so the grade can lag behind the network by one reading.
        quality = localStreamQuality(m_localTxQuality, m_localRxQuality, stats.txPacketLossRate);
    }
    const QString qosJson = QStringLiteral("{\"upBitrate\": %1, \"upFps\": %2, \"upQuality\": %3}")
                                .arg(stats.sentBitrate)
                                .arg(stats.sentFrameRate)
                                .arg(quality);
    const QString localUserId = getMediaUserId();
    // The reporter is given the full stream name, user id plus "_1", whereas the signal below
    // carries only the id and the underscore. Receivers of the signal have to match it as a
    // prefix.
    AVQualityReporter::instance()->updateLocalVideoStats(QStringLiteral("%1_%2").arg(localUserId, QString::number(1)), quality,
                                                         stats.sentBitrate, 0, 0, stats.sentFrameRate);
    emit m_relay->signal_publishQosUpdated(QStringLiteral("%1_").arg(localUserId), qosJson);
    emit m_relay->signal_streamQuality(quality);
}

// Joins the video figures of this callback with the stored audio delay and loss of the same user.
// For uid 42 with a stored delay of 80 and loss of 3, the signal carries the key "42_" with
// downDelay 80 and downLostRate 3, and the reporter gets stream "42_1".
void AgoraEngineEventHandler::onRemoteVideoStats(const RemoteVideoStats &stats)
{
    int lost = 0, delay = 0;
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Both read as 0 until the first onAudioQuality for this user, so a 0 can also mean that
        // nothing has been measured yet.
        lost = m_lostByUid.value(stats.uid, 0);
        delay = m_delayByUid.value(stats.uid, 0);
        // A first-frame callback that never came: the statistics show frames arriving.
        if (!m_decodedUids.contains(stats.uid) && stats.decoderOutputFrameRate > 0) {
            // The uid is marked under the same lock as the check, so two statistics callbacks
            // cannot both announce it. The signal itself waits until the lock is released.
            m_decodedUids.append(stats.uid);
            announce = true;
        }
    }
    const QString qosJson = QStringLiteral("{\"downBitrate\": %1, \"downFps\": %2, \"downDelay\": %3, \"downLostRate\": %4}")
                                .arg(stats.receivedBitrate)
                                .arg(stats.decoderOutputFrameRate)
                                .arg(delay)
                                .arg(lost);
    emit m_relay->signal_playQosUpdated(QStringLiteral("%1_").arg(stats.uid), qosJson);
    AVQualitySample sample;
    sample.streamId = QStringLiteral("%1_%2").arg(stats.uid).arg(1);
    sample.streamUserId = QString::number(stats.uid);
    sample.bitrate = stats.receivedBitrate;
    sample.lostRate = lost;
    sample.delay = delay;
    sample.fps = stats.decoderOutputFrameRate;
    sample.sdkType = QStringLiteral("agora");
    AVQualityReporter::instance()->updateRemoteVideoStats(sample);
    if (announce) {
        qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onRemoteVideoStats: firstRemoteVideoDecoded: uid=%1")
                                  .arg(stats.uid);
        emit m_relay->signal_remoteVideoDecoded(int(stats.uid));
    }
}

void AgoraEngineEventHandler::onAudioVolumeIndication(const AudioVolumeInfo *speakers, unsigned int speakerNumber,
                                                      int totalVolume)
{
    QMap<uid_t, int> volumes;
    // A null array gives an empty map, which is still emitted. The entry with uid 0 is given the
    // total volume instead of its own: with a total of 60, uid 0 at 10 is reported as 60 and uid 7
    // at 35 stays 35. The values are copied because the array belongs to the engine.
    for (unsigned int i = 0; speakers && i < speakerNumber; ++i)
        volumes.insert(speakers[i].uid, speakers[i].uid == 0 ? totalVolume : int(speakers[i].volume));
    emit m_relay->signal_volumeChanged(volumes);
}

void AgoraEngineEventHandler::onVideoStopped()
{
    qDebug() << "AgoraEngineEventHandler::onVideoStopped";
}

void AgoraEngineEventHandler::onFirstLocalVideoFrame(int, int, int)
{
    qDebug() << "AgoraEngineEventHandler::onFirstLocalVideoFrame";
    emit m_relay->signal_localVideoDisplayed();
}

void AgoraEngineEventHandler::onFirstRemoteVideoDecoded(uid_t uid, int, int, int)
{
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onFirstRemoteVideoDecoded:%1").arg(uid);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Marking the uid keeps the statistics from announcing it again. The signal below is sent
        // even if they were first, so receivers must accept it twice for one user.
        if (!m_decodedUids.contains(uid))
            m_decodedUids.append(uid);
    }
    emit m_relay->signal_remoteVideoDecoded(int(uid));
}

// Only logged: no signal tells the program about a remote user's mute, and the same holds for
// onUserMuteVideo.
void AgoraEngineEventHandler::onUserMuteAudio(uid_t uid, bool muted)
{
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onUserMuteAudio: uid=%1,muted=%2").arg(uid).arg(muted);
}

void AgoraEngineEventHandler::onUserMuteVideo(uid_t uid, bool muted)
{
    qDebug().noquote() << QStringLiteral("AgoraEngineEventHandler::onUserMuteVideo: uid=%1, muted=%2").arg(uid).arg(muted);
}

void AgoraEngineEventHandler::onAudioDeviceStateChanged(const char *deviceId, int deviceType, int deviceState)
{
    const QString id = textOf(deviceId);
    qDebug().noquote() << QStringLiteral(
                              "AgoraEngineEventHandler::onAudioDeviceStateChanged: deviceId=%1, deviceType=%2, deviceState=%3")
                              .arg(id)
                              .arg(deviceType)
                              .arg(deviceState);
    // Audio and video devices share this signal; receivers tell them apart by the device type.
    emit m_relay->signal_deviceChanged(deviceType, id, deviceState);
}

void AgoraEngineEventHandler::onVideoDeviceStateChanged(const char *deviceId, int deviceType, int deviceState)
{
    const QString id = textOf(deviceId);
    qDebug().noquote() << QStringLiteral(
                              "AgoraEngineEventHandler::onVideoDeviceStateChanged: deviceId=%1, deviceType=%2, deviceState=%3")
                              .arg(id)
                              .arg(deviceType)
                              .arg(deviceState);
    emit m_relay->signal_deviceChanged(deviceType, id, deviceState);
}

void AgoraEngineEventHandler::onAudioDeviceVolumeChanged(MEDIA_DEVICE_TYPE deviceType, int volume, bool muted)
{
    emit m_relay->signal_audioDeviceVolumeChanged(deviceType, volume, muted);
}

void AgoraEngineEventHandler::onCameraReady()
{
    qDebug() << "AgoraEngineEventHandler::onCameraReady";
    emit m_relay->signal_camera_ready();
}

void AgoraEngineEventHandler::onAudioRecorderException(int value)
{
    qDebug() << "AgoraEngineEventHandler::onAudioRecorderException" << value;
}
