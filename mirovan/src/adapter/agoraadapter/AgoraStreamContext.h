#pragma once
// The engine context of the stream service "agora": loads the Agora SDK beside the program and
// makes its one engine by ordinal, owns the callback handler, the camera and screen captures and
// the registry of players, joins and leaves the channel of the stream room with the user's
// numeric uid, binds players to remote uids once their first frame is decoded, turns the SDK's
// reports into the media layer's signals and answers the device operations. Local video and
// audio are switched through engine parameters. Main thread only; SDK answers arrive through
// the handler's relay.
#include "adapter/agoraadapter/AgoraSignalObject.h"
#include "adapter/streamcontext/StreamContext.h"

#include <loader/Library.h>
#include <media/agora/AgoraRtcEngine.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QString>

#include <memory>

class AgoraCaptureAdapter;
class AgoraCameraCaptureAdapter;
class AgoraEngineEventHandler;
class AgoraPlayerAdapter;
class AgoraScreenCaptureAdapter;

class AgoraStreamContext : public StreamContext
{
    Q_OBJECT
public:
    // How long a parked join waits between polls while a leave runs, and how many polls follow.
    static int joinRetryIntervalMs;
    static constexpr int kMaxJoinRetries = 10;
    static constexpr const char *kDevicePrefix = "@device:pnp:";
    // The answer of an engine parameter when the parameter interface is missing.
    static constexpr int kNoParameterInterface = -7;

    static void initialize(const QString &configJson);
    // The current context when it is an Agora one, else null.
    static AgoraStreamContext *current();
    static StreamVolumeLevel toVolumeLevel(int volume);
    // The SDK's frame rate for a configured one.
    static agora::rtc::FRAME_RATE toFrameRate(int fps);
    // The uid of a user id text: a decimal within 32 bits, else false.
    static bool parseUid(const QString &text, agora::rtc::uid_t *uid);
    // A decimal integer from a JSON number (truncated) or text; 0 otherwise.
    static int configInt(const QJsonValue &value);

    AgoraStreamContext();
    ~AgoraStreamContext() override;

    agora::rtc::IRtcEngine *engine() const { return m_engine; }
    AgoraEngineEventHandler *eventHandler() const { return m_eventHandler.get(); }
    int fps() const { return m_fps; }
    int bitrate() const { return m_bitrate; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool mirrorEnabled() const { return m_mirrorEnabled; }
    bool isInRoom() const { return m_inRoom; }
    bool isJoinedChannel() const { return m_joinedChannel; }
    bool isJoiningChannel() const { return m_joiningChannel; }
    bool isLeavingChannel() const { return m_leavingChannel; }
    bool isSendEnabled() const { return m_sendEnabled; }
    QString pendingChannelId() const { return m_pendingChannelId; }
    int retryCount() const { return m_retryCount; }
    bool isRetryScheduled() const { return m_retryScheduled; }
    bool localVideoEnabled() const { return m_localVideoEnabled; }
    bool localAudioEnabled() const { return m_localAudioEnabled; }
    bool isEchoTestRunning() const { return m_echoTestRunning; }
    AgoraCameraCaptureAdapter *cameraCapture() const { return m_cameraCapture; }
    void clearLocalVideoEnabled() { m_localVideoEnabled = false; }
    void clearLocalAudioEnabled() { m_localAudioEnabled = false; }

    // ---- for the Agora adapters ----
    void addPlayer(AgoraPlayerAdapter *player);
    void removePlayer(AgoraPlayerAdapter *player);
    void releaseCaptureAdapter(const AgoraCaptureAdapter *adapter);
    void updateCaptureDevices(AgoraCaptureAdapter *adapter);
    // Engine parameters as a JSON text ("{\"key\":value}"); kNoParameterInterface without one.
    int setEngineParameters(const QString &json);
    // A key whose value is an object text, such as "rtc.audio.mute_peer".
    int setEngineObject(const char *key, const QString &json);
    // The local controls, through engine parameters.
    void muteLocalAudioStream(bool mute);
    void muteLocalVideoStream(bool mute);
    void enableLocalVideo(bool enabled);
    // An encoder configuration of the configured size or the given one.
    agora::rtc::VideoEncoderConfiguration encoderConfiguration(int width, int height, int fps, int bitrate,
                                                               bool mirror) const;

public slots:
    void onEnterRoom(const QString &roomId);
    void onLeftRoom(const QString &roomId);
    void enableStreamSend(bool on);

private slots:
    void onJoinChannelSuccess(const QString &channelId);
    void onLeftChannel();
    void onRemoteVideoDecoded(int uid);
    void onLocalVideoDisplayed();
    void onStreamQuality(StreamQuality quality);
    void onEngineError(int err, QString msg);
    void onEngineWarning(int warn, QString msg);
    void onReJoinChannelSuccess(const QString &channelId);
    void onConnectionlost();
    void onUserjoin(int uid);
    void onUserOffline(int uid);
    void onCameraReady();
    void onAudioQuality(int uid);
    void retryCall();
    void onVolumeChanged(QMap<uid_t, int> volumes);
    void onPublishQosUpdated(QString streamUrl, QString qosJson);
    void onPlayQosUpdated(QString streamUrl, QString qosJson);
    void onDeviceChanged(int deviceType, QString deviceId, int deviceState);
    void onAudioDeviceVolumeChanged(MEDIA_DEVICE_TYPE deviceType, int volume, bool muted);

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
    void _setSystemVolume(int volume) override { _setPlayVolume(volume); }
    bool _testDevicesOnJoin() override { return true; }
    bool _supportsDeviceTestItem(const QString &item) override;
    void _testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview) override;
    void _testSpeaker(const QString &speakerId, const QString &audioFile) override;
    bool _canTestSpeaker() override { return !m_joinedChannel && !m_joiningChannel; }
    int _getCaptureSoundLevel() override { return m_captureSoundLevel; }
    QString _getCurrentSpeaker() override;
    bool _setCurrentSpeaker(const QString &speakerId) override;
    QString _getDefaultSpeaker() override;
    void _stopDeviceTest() override;
    bool _startEchoTest(bool start) override;
    bool _restoresCaptureOnDeviceChange() override { return false; }
    bool _supportsSystemVolumePolling() override { return true; }
    bool _isSpeakerMute() override;
    void _setSpeakerMute(bool mute) override;
    bool _isMicrophoneMute() override;
    void _setMicrophoneMute(bool mute) override;
    bool _isApplicationMute() override;
    void _setApplicationMute(bool mute) override;
    int _isLocalStream(const QString &) override { return 0; }
    bool _restoresCaptureOnCameraRemoved() override { return false; }
    bool _mixStream(const MixStreamConfig &) override { return false; }
    void _setVideoMirror(bool mirror, int mirroringStatus) override;
    bool _sendMessage(const QString &) override { return false; }
    bool _supportsSideChannel() override { return false; }
    void _setCaptureRotation(int) override {}
    void _setPreviewViewMode(int) override {}
    void _enterRoom(const QString &) override {}
    void _leaveRoom(const QString &) override {}

private:
    void readConfig(const QJsonObject &config);
    bool initializeAgoraEngine();
    void setLogFile();
    void releaseEngine();
    void connectChannelSignals();
    void disconnectChannelSignals();
    void joinChannel(const QString &channelId);
    void leaveChannel();
    void resetChannelState();
    void bindDecodedUser(agora::rtc::uid_t uid, int streamType);
    AgoraPlayerAdapter *playerBoundTo(agora::rtc::uid_t uid) const;
    void applyEncoderConfiguration(bool mirror);
    agora::rtc::IAudioDeviceManager *audioDeviceManager() const;
    agora::rtc::IVideoDeviceManager *videoDeviceManager() const;
    QHash<QString, QString> audioDevices(bool playback);
    QString readPlaybackDevice() const;

    loader::Library m_library;
    agora::rtc::IRtcEngine *m_engine = nullptr;
    agora::rtc::IRtcEngineParameter *m_parameters = nullptr;
    std::unique_ptr<AgoraEngineEventHandler> m_eventHandler;
    QList<QMetaObject::Connection> m_channelConnections;
    bool m_inRoom = false;
    QString m_pendingChannelId;
    bool m_joinedChannel = false;
    bool m_joiningChannel = false;
    bool m_leavingChannel = false;
    int m_retryCount = 0;
    // A poll of the parked join is due: one chain at a time, whatever emptied the parked id meanwhile.
    bool m_retryScheduled = false;
    int m_fps = 0;
    int m_bitrate = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_sendEnabled = false;
    bool m_localVideoEnabled = true;
    bool m_localAudioEnabled = true;
    QString m_vendorKey;
    QString m_dynamicKey;
    QString m_recordingKey;
    bool m_mirrorEnabled = false;
    QHash<QString, AgoraPlayerAdapter *> m_players;
    AgoraCameraCaptureAdapter *m_cameraCapture = nullptr;
    AgoraScreenCaptureAdapter *m_screenCapture = nullptr;
    QHash<agora::rtc::uid_t, int> m_decodedUsers;
    int m_captureSoundLevel = 0;
    QString m_currentSpeakerId;
    QString m_testCameraId;
    QString m_testMicId;
    QString m_testSpeakerId;
    QString m_testSpeakerFile;
    bool m_echoTestRunning = false;
    // Device volume notices: the last mute seen and the count, to log changes and every fifth.
    bool m_lastDeviceMuted = false;
    int m_deviceVolumeCalls = 0;
};
