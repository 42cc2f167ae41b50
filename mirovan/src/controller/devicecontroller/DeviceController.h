#pragma once
// The client's model of the local camera, microphone and speaker during a class and of the
// device and mute state of the other users: the device lists the media context reports, the
// current device of each kind (remembered across runs), the devices in error, the device-test
// results and the room flags. Media-context device events become its own signals and
// "updateStreamDeviceStatus" messages; mutes of the local user and of remote users go out as
// stream commands. Each ClassController owns one; RemoteDeviceController derives from it to
// mirror a remotely checked user. Main thread only.
#include "model/StreamTypes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QMediaPlayer;
class UserDevice;

// The virtual operations are declared with their topics rather than in one block: the only
// derived class, RemoteDeviceController, is built with this library, so nothing outside it
// depends on the order of the table.
class DeviceController : public QObject
{
    Q_OBJECT
public:
    // The client's own controller: reads the remembered choices, connects the media context.
    DeviceController();
    ~DeviceController() override;
    // The current class controller's device controller; null without a class controller.
    static DeviceController *ofCurrentClass();

    // Room flags.
    void setClassRoomEntered(bool entered);
    bool isClassRoomEntered() const { return classRoomEntered; }
    virtual void setStreamRoomEntered(bool entered);
    bool isStreamRoomEntered() const { return streamRoomEntered; }
    void setStreamSessionStarted(bool started) { streamSessionStarted = started; }
    bool isStreamSessionStarted() const { return streamSessionStarted; }
    void setVoiceWatch(bool on) { voiceWatch = on; }
    bool isVoiceWatch() const { return voiceWatch; }
    bool isDevicesRefreshed() const { return devicesRefreshed; }
    void setTestPreviewFrame(QObject *frame);
    QObject *testPreviewFrame() const { return m_testPreviewFrame; }

    // Device lists and choices.
    virtual bool isDeviceTestNeeded();
    virtual void refreshDevices();
    QStringList cameraIds() const;
    QStringList microphoneIds() const;
    QStringList speakerIds() const;
    QStringList cameraNames(const QStringList &ids) const;
    QStringList microphoneNames(const QStringList &ids) const;
    QStringList speakerNames(const QStringList &ids) const;
    QString cameraName(const QString &id) const { return cameras.value(id); }
    QString microphoneName(const QString &id) const { return microphones.value(id); }
    QString speakerName(const QString &id) const { return speakers.value(id); }
    int cameraCount() const { return cameras.size(); }
    int microphoneCount() const { return microphones.size(); }
    int speakerCount() const { return speakers.size(); }
    QString currentCameraId() const { return m_currentCameraId; }
    QString currentMicrophoneId() const { return m_currentMicrophoneId; }
    QString currentSpeakerId() const { return m_currentSpeakerId; }
    // The user's choice: refused while the kind is not used; announced.
    virtual void setCurrentCamera(const QString &id);
    virtual void setCurrentMicrophone(const QString &id);
    virtual void setCurrentSpeaker(const QString &id);
    // Stores a choice without the user's-choice rules: drops the old device's test result,
    // clears the new one's error and remembers it for the next run. Nothing is announced.
    void setCurrentCameraId(const QString &id);
    void setCurrentMicrophoneId(const QString &id);
    void setCurrentSpeakerId(const QString &id);
    virtual bool usesCamera();
    virtual bool usesMicrophone();
    virtual bool usesSpeaker();
    // "camera", "microphone", "speaker" of the used kinds, in that order.
    QStringList usedDeviceTypes();
    static QString speakerTestAudioFile();

    // Errors and tests.
    bool isCurrentCameraFailed() const { return cameraErrors.contains(m_currentCameraId); }
    bool isCurrentMicrophoneFailed() const { return microphoneErrors.contains(m_currentMicrophoneId); }
    bool isCurrentSpeakerFailed() const { return speakerErrors.contains(m_currentSpeakerId); }
    virtual void clearCameraError();
    virtual void recheckDevices();
    int testResult(const QString &deviceId) const { return testResults.value(deviceId, 0); }
    void setTestResult(const QString &deviceId, int result) { testResults.insert(deviceId, result); }
    void clearTestResults() { testResults.clear(); }
    void setDevicesChecked(bool checked);
    bool isDevicesChecked() const { return devicesChecked; }
    void setDeviceTestSkipped(bool skipped) { deviceTestSkipped = skipped; }

    // Statuses (StreamDeviceStatus) of the local user (empty or own id) and of remote users.
    int cameraStatus(const QString &userId = QString()) const;
    int microphoneStatus(const QString &userId = QString()) const;
    int speakerStatus() const;
    void sendCameraStatus();
    void sendMicrophoneStatus();
    // A remote user's reported status: stored, saved and announced.
    void setRemoteDeviceStatus(const QString &userId, StreamType streamType, StreamDeviceStatus status);

    // System mute of the local devices, through the media context.
    virtual bool isSystemMicrophoneMuted();
    virtual bool isSystemSpeakerMuted();
    virtual bool isAppAudioMuted();
    virtual void restoreAudioDevices();

    // Microphone switch and mutes.
    void enableMicrophone(bool enable);
    bool isMicrophoneEnabled() const { return microphoneEnabled; }
    bool isCameraEnabled() const { return cameraEnabled; }
    virtual void muteAllAudio(bool muted);
    virtual bool muteAudio(bool muted, const QString &userId, bool fromRemote, bool forAll);
    virtual bool muteVideo(bool muted, const QString &userId, bool showHint);
    virtual void syncMuteAudioStateToStudent(const QString &userId);
    void updateAudioMuteState(const QString &userId, bool muted);
    void setMuteForAll(bool muted) { allMuted = muted; }
    bool isMuteForAll() const { return allMuted; }
    bool isAudioMuted(const QString &userId) const;
    bool isAudioMutedForAll(const QString &userId) const;
    bool isVideoMuted(const QString &userId) const;
    bool isMicrophoneOn() const;
    bool isCameraOn() const;
    bool isEveryoneElseMuted() const;
    bool isNobodyElseMuted() const;
    // The remote user's record, null when there is none.
    const UserDevice *userDevice(const QString &userId) const { return userDevices.value(userId); }

    // Plays a prompt sound file; false when the file of the first call is missing.
    bool playNormalAudio(const QString &path);

signals:
    void signal_cameraChanged(QString cameraId);
    void signal_microphoneChanged(QString micId);
    void signal_speakerChanged(QString speakerId);
    void signal_deviceStateChanged(StreamDeviceType deviceType, QString deviceId, StreamDeviceWorkingState state);
    void signal_deviceError(int errorCode, QString errorString);
    void signal_audioMuted(bool muted);
    void signal_videoMuted(bool muted);
    void signal_streamDeviceStatusUpdated(QString usreId, StreamType streamType, StreamDeviceStatus status);
    void signal_microphoneEnabled(bool enabled);
    void signal_cameraEnabled(bool enabled);
    void signal_microphoneMuteChanged(bool muted);
    void signal_speakerMuteChanged(bool muted);
    void signal_appAudioMuteChanged(bool muted);
    void signal_outClassDeviceStateChanged(StreamDeviceType deviceType, QString deviceId,
                                           StreamDeviceWorkingState state);
    void signal_outClassStreamDeviceStatusUpdated(QString usreId, StreamType streamType, StreamDeviceStatus status);

public slots:
    virtual void unmuteCurrentMicrophone();
    virtual void unmuteCurrentSpeaker();
    virtual void unmuteAppAudio();
    virtual void muteCurrentSpeaker();
    void onVideoMuted(QString userId, bool muted);
    void onAudioMuted(QString userId, bool muted, bool mutedForAll = false);

private slots:
    void onDeviceStateChanged(StreamDeviceType deviceType, QString deviceId, StreamDeviceWorkingState state);
    void onDeviceError(int errorCode, QString errorMessage);
    StreamDeviceWorkingState onCameraStateChanged(QString cameraId, StreamDeviceWorkingState state);
    StreamDeviceWorkingState onMicrophoneStateChanged(QString micId, StreamDeviceWorkingState state);
    StreamDeviceWorkingState onSpeakerStateChanged(QString speakerId, StreamDeviceWorkingState state);
    void onStreamContextInitialized();
    void onStreamDeviceStatusUpdated(QString streamInfo, QString senderId = QString());
    void onMicrophoneMuteChanged(bool muted);
    void onSpeakerMuteChanged(bool muted);
    void onApplicationMuteChanged(bool muted);
    void delaySyncMuteAudioStateToStudent(QString userId, bool muted, bool mutedForAll = false);

protected:
    // The base of RemoteDeviceController: the members as listed, nothing read or connected.
    explicit DeviceController(bool remote);

    bool isSelf(const QString &userId) const;
    // The record of a remote user, created with its initial values when missing.
    UserDevice *userDeviceOf(const QString &userId);
    // Back to the state of a fresh room (flags, remote records, error lists).
    void resetRoomState();
    void saveUserDevices();
    // Display order: sorted, virtual devices last.
    static QStringList displayOrder(const QHash<QString, QString> &devices);

    QHash<QString, QString> cameras;
    QHash<QString, QString> microphones;
    QHash<QString, QString> speakers;
    QStringList cameraErrors;
    QStringList openFailedCameras;
    QHash<QString, int> testResults;
    QStringList microphoneErrors;
    QStringList speakerErrors;
    QString m_currentCameraId;
    QString m_currentMicrophoneId;
    QString m_currentSpeakerId;
    bool microphoneEnabled = true;
    bool cameraEnabled = true;
    bool audioMuted = false;
    bool audioMutedForAll = false;
    const bool audioStateForced = true;
    bool allMuted = false;
    bool videoMuted = false;
    bool devicesChecked = false;
    bool deviceTestSkipped = false;
    bool streamRoomEntered = false;
    bool classRoomEntered = false;
    bool devicesRefreshed = false;
    bool streamSessionStarted = false;
    bool voiceWatch = false;
    QHash<QString, UserDevice *> userDevices;
    QPointer<QObject> m_testPreviewFrame;
    QMediaPlayer *normalAudioPlayer = nullptr;
    const bool remote;

private:
    enum class AudioDevices { Microphones, Speakers };
    // The microphone and speaker event rules, alike but for their lists.
    StreamDeviceWorkingState onAudioDeviceStateChanged(AudioDevices kind, const QString &id,
                                                       StreamDeviceWorkingState state);
    QString pickCamera() const;
    // States 2 to 4 of a device of the list; 0 when nothing is announced.
    static StreamDeviceWorkingState lossOrFailure(QHash<QString, QString> &devices, QStringList &errors,
                                                  QHash<QString, QString> (*fresh)(), const QString &id,
                                                  StreamDeviceWorkingState state);
    // Stores a choice of one kind, remembered under the key for the next run.
    void storeChoice(QString &current, QStringList &errors, const QString &key, const QString &id);
    static void logFallback(const char *kind, const QString &gone, const QString &taken);
    // The remote member's record and stream, then the records saved.
    void sendRemoteAudioMute(const QString &userId, bool muted, bool forAll);
    // The remote member's record and stream; the caller saves the records.
    void applyRemoteAudioMute(const QString &userId, bool muted, bool forAll);
    // One member's mute (the own microphone, or another's record and stream) and its report;
    // whether another's record changed, which the caller saves.
    bool changeAudioMute(bool muted, const QString &userId, bool forAll);
    void reportDeviceEvent(StreamDeviceType type, StreamDeviceWorkingState incoming, StreamDeviceWorkingState result);
    QString cameraStreamId() const;
    QString secondStreamId() const;
};
