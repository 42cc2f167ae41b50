#pragma once
// The engine context of the stream service "zego": starts the ZEGO SDK from its configuration,
// owns the callback relay, the external capture factory, the camera and screen captures and
// the table of SDK player indices, logs into the ZEGO channel of the stream room, announces
// its publications, carries classroom messages as media side information, mixes streams and
// answers the device operations. Main thread only; SDK answers arrive through the relay.
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/zegoadapter/ZegoSignalObject.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

#include <array>
#include <memory>

class PlayerAdapter;
class StreamEventReporter;
class ZegoCallback;
class ZegoCameraCaptureAdapter;
class ZegoCaptureAdapter;
class ZegoExternalCaptureFactory;
class ZegoPlayerAdapter;
class ZegoScreenCaptureAdapter;
class ZegoStreamSession;

class ZegoStreamContext : public StreamContext
{
    Q_OBJECT
public:
    static constexpr int kPlayerSlots = 32;
    // Indices 0..30 are pooled; the last serves the speaker test.
    static constexpr int kSpeakerTestIndex = 31;
    // Stream ids and output targets must fit the SDK's 512-byte text members.
    static constexpr int kMaxIdBytes = 511;

    static void initialize(const QString &configJson);
    // The factory of the current context when it is a ZEGO one, else null.
    static ZegoExternalCaptureFactory *externalCaptureFactory();
    // The configuration as it may be logged: without "appSignature".
    static QString loggableConfig(const QString &configJson);
    // The SDK's sound level 0..100 as a level 0..8.
    static StreamVolumeLevel toVolumeLevel(double level);

    // Whether a side text is a stamped message of the user whose stream carried it (only such
    // texts count; the rest are logged and dropped).
    static bool isOwnersSideText(const QString &streamId, const QString &message);

    ZegoStreamContext();
    ~ZegoStreamContext() override;

    ZegoSignalObject *signalObject() const;
    bool isForLargeClass() const { return m_forLargeClass; }
    QString streamServerUrl() const { return m_streamServerUrl; }
    QString channelId() const { return m_channelId; }
    bool isInRoom() const { return m_inRoom; }
    bool isJoinedChannel() const { return m_joinedChannel; }
    bool isSideChannelStarted() const { return m_sideChannelStarted; }

    // The player on the lowest free pooled index (0..30), owned by the caller; null when none.
    ZegoPlayerAdapter *acquirePlayerAdapter();
    void releasePlayerIndex(int index);
    void forgetCaptureAdapter(const void *adapter);
    void stopAudioStream(const QString &streamId);
    void refreshMicrophoneMute();
    // No grading operations: the relay grades both qualities itself, on the SDK's thread.

    // The channel steps of a room entry and exit.
    void loginChannel(const QString &channelId);
    void logoutChannel();

    void startSdkMsgChannel();
    void stopSdkMsgChannel();

public slots:
    void onEnterRoom(const QString &roomId);
    void onLeftRoom(const QString &roomId);

private slots:
    void onSdkInited(int ret);
    void onLoginChannel(const QString &channelId, int errorCode);
    void onLogoutChannel();
    void onPublishStateUpdated(const QString &streamId, int state, int index);
    void onPlayStateUpdated(const QString &channelId, const QString &streamId, int state);
    void onPublishQualityUpdated(const QString &streamId, StreamQuality quality, int index);
    void onDeviceError(const QString &deviceName, int errorCode);
    void onPublishQosUpdated(const QString &streamUrl, const QString &qosJson, int index);
    void onPlayQosUpdated(const QString &streamUrl, const QString &qosJson);
    void playStream(const QString &channelId, const QString &streamId);
    void stopPlayStream(const QString &channelId, const QString &streamId);
    void userJoined(const QString &userId);
    void onDisconnect();
    void onReconnect();
    void onDeviceChanged(int deviceType, const QString &deviceId, DeviceState deviceState);
    void onDeviceVolumeChanged(AudioDeviceType deviceType, const QString &deviceId, VolumeType volumeType,
                               uint volume, bool muted);
    void onMixStreamResult(int errorCode, const QStringList &errorStreams);
    void onRecvMessageFromSdk(const QString &message);
    void onRecvMediaSideInfo(const QString &streamId, const QString &message);
    void onVideoAvailable(const QString &streamId, bool isAvail);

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
    bool _isStreamTypeSupported(int streamType) override { return streamType != 7; }
    void _refreshDevices() override;
    QStringList _getStreamCDNs() override;
    bool _enableAudioVolumeIndication(bool enable) override;
    bool _supportsSystemVolume() override { return true; }
    int _getSystemVolume() override;
    void _setSystemVolume(int volume) override;
    void _setFixedCaptureResolution(int width, int height) override;
    void _testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview) override;
    void _testSpeaker(const QString &speakerId, const QString &audioFile) override;
    bool _canTestSpeaker() override { return m_joinedChannel; }
    int _getCaptureSoundLevel() override;
    QString _getCurrentSpeaker() override;
    bool _setCurrentSpeaker(const QString &speakerId) override;
    QString _getDefaultSpeaker() override;
    void _stopDeviceTest() override;
    bool _startEchoTest(bool start) override;
    bool _supportsSystemVolumePolling() override { return true; }
    bool _isSpeakerMute() override;
    void _setSpeakerMute(bool mute) override;
    bool _isMicrophoneMute() override;
    void _setMicrophoneMute(bool mute) override;
    bool _isApplicationMute() override;
    void _setApplicationMute(bool mute) override;
    int _isLocalStream(const QString &streamId) override;
    bool _mixStream(const MixStreamConfig &config) override;
    void _setVideoMirror(bool mirror, int mirrorMode) override;
    bool _sendMessage(const QString &message) override;
    bool _supportsSideChannel() override { return true; }
    void _setCaptureRotation(int rotation) override;
    void _setPreviewViewMode(int mode) override;
    void _enterRoom(const QString &roomId) override { onEnterRoom(roomId); }
    void _leaveRoom(const QString &roomId) override { onLeftRoom(roomId); }

    void timerEvent(QTimerEvent *event) override;

private:
    // A failed start: callbacks out, the SDK stopped when it had accepted the start, the context
    // deleted; then signal_initializeFailed. Nothing is left current, since a context that never
    // became initialised is never uninitialised and would keep the SDK and its callbacks.
    static void failInitialize(ZegoStreamContext *context, bool sdkStarted, const char *why);
    void registerCallbacks();
    void unregisterCallbacks();
    void connectRelay();
    void reset();
    StreamEventReporter *eventReporter();
    // The microphone of the captures (camera first), empty for none.
    QString microphoneId() const;
    QByteArray speakerIdBytes() const;
    QString defaultAudioDeviceId(int type) const;
    bool applyCurrentSpeaker();
    void initSpeakerDevice();
    void stopSpeakerVolumeNotify(const QString &speakerId);
    void stopSpeakerTestStream();
    QHash<QString, QString> audioDevices(int type, const char *name, bool withoutSoundflower);
    ZegoPlayerAdapter *playerOf(const QString &streamId) const;
    bool screenShareRunning() const;
    void sendToUser(const QString &message, const QString &userId);

    unsigned int m_appId = 0xffffffffu;
    int m_businessType = -1;
    QString m_appSignature;
    bool m_forLargeClass = false;
    QString m_streamServerUrl;
    std::unique_ptr<ZegoExternalCaptureFactory> m_externalCaptureFactory;
    std::unique_ptr<ZegoCallback> m_callback;
    std::array<ZegoPlayerAdapter *, kPlayerSlots> m_players{};
    ZegoCameraCaptureAdapter *m_cameraCapture = nullptr;
    ZegoScreenCaptureAdapter *m_screenCapture = nullptr;
    PlayerAdapter *m_audioPlayer = nullptr;
    bool m_joiningChannel = false;
    bool m_joinedChannel = false;
    bool m_inRoom = false;
    // The room entered last (empty once left) and the channel of the login under way: a room
    // left during its login and another entered meanwhile makes the two differ.
    QString m_roomId;
    QString m_loginChannelId;
    QString m_channelId;
    int m_volumeTimer = -1;
    QString m_currentSpeakerId;
    QString m_speakerTestStream;
    std::shared_ptr<StreamEventReporter> m_eventReporter;
    bool m_sideChannelStarted = false;
    QMetaObject::Connection m_sdkMessageConnection;
    QList<QMetaObject::Connection> m_relayConnections;
};
