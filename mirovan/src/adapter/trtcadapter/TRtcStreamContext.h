#pragma once
// The engine context of the stream service "trtc": starts the TRTC cloud from its configuration,
// owns the callback handler, the camera and screen captures and the registry of players, enters
// and leaves the TRTC room of the stream room, tells players when their user's stream is
// available, and answers the device operations. Main thread only; SDK answers arrive through the
// handler's relay.
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/trtcadapter/TRtcSignalObject.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <memory>

namespace trtc {
class ITRTCCloud;
}
class CaptureAdapter;
class TRtcCameraCaptureAdapter;
class TRtcEngineEventHandler;
class TRtcPlayerAdapter;
class TRtcScreenCaptureAdapter;

class TRtcStreamContext : public StreamContext
{
    Q_OBJECT
public:
    // How long a join waits between polls while a leave runs, and how many polls it makes.
    static int joinRetryIntervalMs;
    static constexpr int kMaxJoinRetries = 11;
    static constexpr const char *kDevicePrefix = "@device:pnp:";

    static void initialize(const QString &configJson);
    // The current context when it is a TRTC one, else null.
    static TRtcStreamContext *current();
    // The configuration as it may be logged: without "userSig".
    static QString loggableConfig(const QString &configJson);
    static void clearLocalVideoEnabled();
    static void clearLocalAudioEnabled();
    static StreamVolumeLevel toVolumeLevel(int volume);
    static StreamQuality toStreamQuality(int quality);
    static QString stripDevicePrefix(const QString &id);
    // The business information of a room entry, the channel id escaped by a JSON writer.
    static QByteArray businessInfo(const QString &channelId);

    TRtcStreamContext();
    ~TRtcStreamContext() override;

    trtc::ITRTCCloud *engine() const { return m_tRtcEngine; }
    TRtcEngineEventHandler *eventHandler() const { return m_eventHandler.get(); }
    int appId() const { return m_appId; }
    int fps() const { return m_fps; }
    int bitrate() const { return m_bitrate; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isInRoom() const { return m_inRoom; }
    bool isJoinedChannel() const { return m_joinedChannel; }
    bool isJoiningChannel() const { return m_joiningChannel; }
    bool isLeavingChannel() const { return m_leavingChannel; }
    QString pendingJoinChannelId() const { return m_pendingJoinChannelId; }
    bool isRetryScheduled() const { return m_retryScheduled; }
    QString currentChannelId() const { return m_currentChannelId; }
    bool localVideoEnabled() const { return m_localVideoEnabled; }
    bool localAudioEnabled() const { return m_localAudioEnabled; }

    void release();
    void releaseCaptureAdapter(const CaptureAdapter *adapter);
    void addPlayer(TRtcPlayerAdapter *player);
    void removePlayer(TRtcPlayerAdapter *player);
    void updateCaptureDevices(TRtcCameraCaptureAdapter *adapter);
    void setMixSpeaker(bool on);

public slots:
    void onEnterRoom(const QString &roomId);
    void onLeftRoom(const QString &roomId);
    void enableStreamSend(bool enabled);

private slots:
    void retryCall();
    void onError(int errCode, const QString &errMsg);
    void onWarning(int warn, const QString &msg);
    void onLogInRoom(int reason);
    void onLogOutRoom(int reason);
    void onRemoteUserEnterRoom(const QString &userId);
    void onRemoteUserLeaveRoom(const QString &userId, int reason);
    void onUserVideoAvailable(const QString &userId, bool available);
    void onUserSubStreamAvailable(const QString &userId, bool available);
    void onVideoAvailable(const QString &userId, int videoType, bool isAvail);
    void onFirstVideoFrame(const QString &userId, int streamType, int width, int height);
    void onNetworkQuality(const TRtcUserValue &localQuality, const QVector<TRtcUserValue> &remoteQuality);
    void onStatistics(const TRtcStatisticsCopy &statis);
    void onConnectionLost();
    void onUserVoiceVolume(const QVector<TRtcUserValue> &userVolumes, int totalVolume);
    void onDeviceChange(const QString &deviceId, int type, int state);
    void onTestMicVolume(int volume);
    void onCameraDidReady();
    void onMicDidReady();
    void onAudioDeviceCaptureVolumeChanged(int volume, bool muted);
    void onAudioDevicePlayoutVolumeChanged(int volume, bool muted);

protected:
    void _uninitialize() override;
    bool _updateConfig(const QString &configJson) override;
    QHash<QString, QString> _getCameraDevices() override;
    QHash<QString, QString> _getMicDevices() override;
    QHash<QString, QString> _getAudioPlayerDevices() override;
    QString _makeStreamId(const QString &userId, int streamType) override;
    PlayerAdapter *_createPlayerAdapter() override;
    CaptureAdapter *_createCameraCaptureAdapter() override;
    CaptureAdapter *_createScreenCaptureAdapter() override;
    void _setPlayVolume(int volume) override;
    void _refreshDevices() override;
    bool _enableAudioVolumeIndication(bool enable) override;
    bool _startServerRecording() override;
    bool _stopServerRecording() override;
    bool _supportsSystemVolume() override { return true; }
    int _getSystemVolume() override;
    void _setSystemVolume(int volume) override;
    bool _testDevicesOnJoin() override { return true; }
    void _testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview) override;
    void _testSpeaker(const QString &speakerId, const QString &audioFile) override;
    bool _canTestSpeaker() override { return true; }
    int _getCaptureSoundLevel() override { return m_captureSoundLevel; }
    QString _getCurrentSpeaker() override;
    bool _setCurrentSpeaker(const QString &speakerId) override;
    QString _getDefaultSpeaker() override;
    void _stopDeviceTest() override;
    bool _startEchoTest(bool) override { return false; }
    bool _restoresCaptureOnDeviceChange() override { return false; }
    bool _supportsSystemVolumePolling() override { return true; }
    bool _isSpeakerMute() override;
    void _setSpeakerMute(bool mute) override;
    bool _isMicrophoneMute() override;
    void _setMicrophoneMute(bool mute) override;
    bool _isApplicationMute() override { return false; }
    void _setApplicationMute(bool) override {}
    int _isLocalStream(const QString &) override { return 0; }
    bool _restoresCaptureOnCameraRemoved() override { return false; }
    void _setVideoMirror(bool mirror, int mirrorMode) override;
    bool _supportsSideChannel() override { return true; }
    void _setCaptureRotation(int rotation) override;

private:
    void readConfig(const QString &configJson);
    bool initializeTRtcEngine();
    void connectChannelSignals();
    void disconnectChannelSignals();
    void joinChannel(const QString &channelId);
    void leaveChannel();
    void resetChannelState();
    QString readPlaybackDevice() const;
    QHash<QString, QString> deviceList(const char *name, bool camera, bool speakers);
    // The engine's device tests end here, each with its log line; callers check the engine.
    void stopCameraTest();
    void stopMicTest();
    void stopSpeakerTest();
    QObject *findVolumeOwner(const QString &userId) const;
    TRtcPlayerAdapter *firstPlayerOf(const QString &userId, bool subStream) const;
    int cameraRotation() const;

    trtc::ITRTCCloud *m_tRtcEngine = nullptr;
    std::unique_ptr<TRtcEngineEventHandler> m_eventHandler;
    QList<QMetaObject::Connection> m_channelConnections;
    bool m_inRoom = false;
    QString m_pendingJoinChannelId;
    bool m_joinedChannel = false;
    bool m_joiningChannel = false;
    bool m_leavingChannel = false;
    int m_retryCallCount = 0;
    // A poll of the parked join is due: one chain at a time, whatever emptied the parked id meanwhile.
    bool m_retryScheduled = false;
    bool m_localVideoEnabled = true;
    bool m_localAudioEnabled = true;
    int m_appId = 0;
    QString m_userSig;
    int m_fps = 0;
    int m_bitrate = 0;
    int m_width = 0;
    int m_height = 0;
    QString m_currentChannelId;
    QHash<QString, TRtcPlayerAdapter *> m_players;
    TRtcCameraCaptureAdapter *m_cameraCapture = nullptr;
    TRtcScreenCaptureAdapter *m_screenCapture = nullptr;
    QHash<QString, bool> m_streamAvailability;
    int m_captureSoundLevel = 0;
    QString m_currentSpeakerId;
    QString m_testCameraId;
    QString m_testMicId;
    QString m_testSpeakerId;
    QString m_testSpeakerFile;
};
