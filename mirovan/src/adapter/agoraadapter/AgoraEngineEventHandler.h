#pragma once
// The Agora callback receiver: on SDK threads it logs the callbacks of interest, keeps the few
// values it needs across them (join state, audio loss and delay per uid, announced uids, the
// local network qualities), builds the QoS texts and re-emits each event through its relay.
// The engine calls it from more than one thread, so its fields are guarded by one mutex.
#include "adapter/agoraadapter/AgoraSignalObject.h"

#include <media/agora/AgoraRtcEngine.h>

#include <QList>
#include <QMap>

#include <memory>
#include <mutex>

class AgoraEngineEventHandler : public agora::rtc::IRtcEngineEventHandler
{
public:
    AgoraEngineEventHandler();
    ~AgoraEngineEventHandler() override;

    AgoraSignalObject *signalObject() const { return m_relay.get(); }

    // The local stream quality (0..4) from the last local network qualities and the sent loss.
    static StreamQuality localStreamQuality(int txQuality, int rxQuality, int lossPercent);

    void onWarning(int warn, const char *msg) override;
    void onError(int err, const char *msg) override;
    void onJoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed) override;
    void onRejoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed) override;
    void onLeaveChannel(const agora::rtc::RtcStats &stats) override;
    void onUserJoined(agora::rtc::uid_t uid, int elapsed) override;
    void onUserOffline(agora::rtc::uid_t uid, agora::rtc::USER_OFFLINE_REASON_TYPE reason) override;
    void onLastmileQuality(int quality) override;
    void onConnectionLost() override;
    void onAudioQuality(agora::rtc::uid_t uid, int quality, unsigned short delay, unsigned short lost) override;
    void onNetworkQuality(agora::rtc::uid_t uid, int txQuality, int rxQuality) override;
    void onLocalVideoStats(const agora::rtc::LocalVideoStats &stats) override;
    void onRemoteVideoStats(const agora::rtc::RemoteVideoStats &stats) override;
    void onAudioVolumeIndication(const agora::rtc::AudioVolumeInfo *speakers, unsigned int speakerNumber,
                                 int totalVolume) override;
    void onVideoStopped() override;
    void onFirstLocalVideoFrame(int width, int height, int elapsed) override;
    void onFirstRemoteVideoDecoded(agora::rtc::uid_t uid, int width, int height, int elapsed) override;
    void onUserMuteAudio(agora::rtc::uid_t uid, bool muted) override;
    void onUserMuteVideo(agora::rtc::uid_t uid, bool muted) override;
    void onAudioDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) override;
    void onVideoDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) override;
    void onAudioDeviceVolumeChanged(agora::rtc::MEDIA_DEVICE_TYPE deviceType, int volume, bool muted) override;
    void onCameraReady() override;
    void onAudioRecorderException(int value) override;

private:
    std::unique_ptr<AgoraSignalObject> m_relay;
    std::mutex m_mutex;
    bool m_joined = false;
    QMap<agora::rtc::uid_t, int> m_lostByUid;
    QMap<agora::rtc::uid_t, int> m_delayByUid;
    QList<agora::rtc::uid_t> m_decodedUids;
    int m_localRxQuality = 0;
    int m_localTxQuality = 0;
};
