#pragma once
// The vendor-neutral media engine context. Exactly one context is current; each vendor implements
// the underscore operations, and the rest of the client calls the static forwarders of the same
// names, which act on the current context (a few also on the RTMP context) and answer fixed
// defaults while none exists. Main thread only.
#include "model/StreamTypes.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class CaptureAdapter;
class PlayerAdapter;
class QFrame;

class StreamContext : public QObject
{
    Q_OBJECT
public:
    StreamContext() = default;
    ~StreamContext() override;

    // ---- forwarders to the current context ----
    static void uninitialize();
    static bool updateConfig(const QString &configJson);
    static QHash<QString, QString> getCameraDevices();
    static QHash<QString, QString> getMicDevices();
    static QHash<QString, QString> getAudioPlayerDevices();
    static QString makeStreamId(const QString &userId, int streamType);
    // The new player belongs to the caller, who stops and deletes it.
    static PlayerAdapter *createPlayerAdapter();
    // A player of the large-class main stream, made by the RTMP context; null without one.
    static PlayerAdapter *createMainStreamPlayer();
    // Capture adapters belong to the context and die with it.
    static CaptureAdapter *createCameraCaptureAdapter();
    static CaptureAdapter *createScreenCaptureAdapter();
    static void setPlayVolume(int volume);
    static bool isScreenCaptureSupported();
    static bool supportsWideResolution();
    static void refreshDevices();
    static bool supportsVolumeIndication();
    static bool enableAudioVolumeIndication(bool enable);
    static bool supportsSystemVolume();
    static int getSystemVolume();
    static void setSystemVolume(int volume);
    static void setFixedCaptureResolution(int width, int height);
    static bool supportsQosItem(const QString &key);
    static bool testDevicesOnJoin();
    static bool supportsDeviceTestItem(const QString &item);
    static void testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview);
    static void testSpeaker(const QString &speakerId, const QString &audioFile);
    static bool canTestSpeaker();
    static int getCaptureSoundLevel();
    static QString getCurrentSpeaker();
    static bool setCurrentSpeaker(const QString &speakerId);
    static QString getDefaultSpeaker();
    static void stopDeviceTest();
    static bool restoresCaptureOnDeviceChange();
    static bool supportsSystemVolumePolling();
    static bool isSpeakerMute();
    static void setSpeakerMute(bool mute);
    static bool isMicrophoneMute();
    static void setMicrophoneMute(bool mute);
    static bool isApplicationMute();
    static void setApplicationMute(bool mute);
    // The expected frame rate of the stream when this client publishes it, else 0.
    static int isLocalStream(const QString &streamId);
    static void requestDeviceRetest();
    static bool restoresCaptureOnCameraRemoved();
    static bool mixStream(const MixStreamConfig &config);
    static void setVideoMirror(bool mirror, int mirrorMode);
    static void applyMirrorSetting();
    static bool sendMessage(const QString &message);
    static bool supportsSideChannel();
    static int getCaptureRotation();
    // Rotation codes: 1 is 270 degrees, 2 is 180, 3 is 90, anything else 0.
    static void setCaptureRotation(int rotation);
    static int getPreviewViewMode();
    static void setPreviewViewMode(int mode);
    static void enterRoom(const QString &roomId);
    static void leaveRoom(const QString &roomId);

    // ---- process-wide state and tables ----
    static bool isInitialized();
    static bool isUninitialized();
    // Deletes leftover contexts and the stream session; nothing while a context is initialised.
    // Nothing deletes the signal hub as well: receivers connect to it before any engine exists and
    // hold it until the process ends.
    static void destroyContexts();
    static StreamQuality getStreamQuality();
    static QString getStreamQos(const QString &streamUrl);
    static QString getDownStreamQos(const QString &streamUrl);
    // The second-to-last "_" part of a stream id; empty with fewer than two parts.
    static QString getUserIdFromStreamId(const QString &streamId);
    // A received stream's quality: stored in the current context and announced on the hub.
    static void updateRemoteStreamQos(const QString &streamUrl, StreamQuality quality, const QString &qosJson);

protected:
    // Names, order and result types of these operations, and hashes for the tables below, are
    // the media layer's own, which every engine and caller of the interface already use.
    virtual void _uninitialize() = 0;
    virtual bool _updateConfig(const QString &configJson) = 0;
    virtual QHash<QString, QString> _getCameraDevices() = 0;
    virtual QHash<QString, QString> _getMicDevices() = 0;
    virtual QHash<QString, QString> _getAudioPlayerDevices() = 0;
    virtual QString _makeStreamId(const QString &userId, int streamType) = 0;
    virtual QString _makeStreamUrl(const QString &userId, int streamType);
    virtual QStringList _makeStreamUrls(const QString &userId, int streamType);
    virtual PlayerAdapter *_createPlayerAdapter() = 0;
    virtual CaptureAdapter *_createCameraCaptureAdapter() = 0;
    virtual CaptureAdapter *_createScreenCaptureAdapter() = 0;
    virtual void _setPlayVolume(int volume) = 0;
    // Every engine captures camera and screen, wide pictures and every stream type included, and
    // measures volumes, unless it says otherwise: that one answer lives here rather than in each
    // engine, which keeps the operations in place and overridable.
    virtual bool _isCameraCaptureSupported();
    virtual bool _isScreenCaptureSupported();
    virtual bool _isStreamTypeSupported(int streamType);
    virtual bool _supportsWideResolution();
    virtual void _refreshDevices() = 0;
    virtual QStringList _getStreamCDNs();
    virtual bool _supportsVolumeIndication();
    virtual bool _enableAudioVolumeIndication(bool enable) = 0;
    virtual bool _startServerRecording();
    virtual bool _stopServerRecording();
    virtual bool _supportsSystemVolume();
    virtual int _getSystemVolume();
    virtual void _setSystemVolume(int volume);
    virtual bool _supportsAudioMixing();
    virtual void _setFixedCaptureResolution(int width, int height);
    virtual bool _supportsQosItem(const QString &key);
    virtual bool _testDevicesOnJoin();
    virtual bool _supportsDeviceTestItem(const QString &item);
    virtual void _testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview) = 0;
    virtual void _testSpeaker(const QString &speakerId, const QString &audioFile) = 0;
    virtual bool _canTestSpeaker();
    virtual int _getCaptureSoundLevel() = 0;
    virtual QString _getCurrentSpeaker() = 0;
    virtual bool _setCurrentSpeaker(const QString &speakerId) = 0;
    virtual QString _getDefaultSpeaker() = 0;
    virtual void _stopDeviceTest();
    virtual bool _startEchoTest(bool start);
    virtual bool _restoresCaptureOnDeviceChange();
    virtual bool _supportsSystemVolumePolling();
    virtual bool _isSpeakerMute();
    virtual void _setSpeakerMute(bool mute);
    virtual bool _isMicrophoneMute();
    virtual void _setMicrophoneMute(bool mute);
    virtual bool _isApplicationMute();
    virtual void _setApplicationMute(bool mute);
    virtual int _isLocalStream(const QString &streamId) = 0;
    virtual void _requestDeviceRetest();
    virtual bool _restoresCaptureOnCameraRemoved();
    virtual bool _mixStream(const MixStreamConfig &config);
    virtual void _setVideoMirror(bool mirror, int mirrorMode);
    virtual void _applyMirrorSetting();
    virtual bool _sendMessage(const QString &message);
    virtual bool _supportsSideChannel();
    virtual int _getCaptureRotation();
    virtual void _setCaptureRotation(int rotation);
    virtual int _getPreviewViewMode();
    virtual void _setPreviewViewMode(int mode);
    virtual void _enterRoom(const QString &roomId);
    virtual void _leaveRoom(const QString &roomId);
    virtual void _resetStreamQos();

    // The engines keep the process-wide state.
    static StreamContext *currentContext();
    static void setCurrentContext(StreamContext *context);
    static StreamContext *rtmpContext();
    static void setRtmpContext(StreamContext *context);
    static void setInitialized(bool initialized);
    static bool initialized();
    static void setUninitializing(bool uninitializing);
    static bool uninitializing();

    // "%1_%2" of the user id and the type made 1 when it has the video bit, else 4 when it has
    // the image-source bit, else left as it is: the stream id of every RTC-like engine.
    static QString normalizedStreamId(const QString &userId, int streamType);

    // Stores the local stream quality; announces it only when it changed.
    void setLocalStreamQuality(StreamQuality quality);
    // The end of an engine's teardown: no longer initialised or current (deleted later), the
    // stream session reset and deleted later, and signal_uninitialized.
    void finishUninitialize();

    StreamQuality m_streamQuality = 0;
    QHash<QString, StreamQuality> m_streamQualities;
    QHash<QString, QString> m_streamQosTexts;
    QHash<QString, QString> m_downStreamQosTexts;
    QStringList m_qosKeys;
    QStringList m_deviceTestItems;
    bool m_devicesNeedRetest = false;
    int m_captureRotation = 0;
    int m_previewViewMode = 0;
};
