#pragma once
// A DeviceController that mirrors a remotely checked user on the assistant's client: its lists,
// choices, mutes and test results come from the checked user's reports, and its choices,
// refreshes, test steps, speaker volume and retests go to that user as commands. Local
// operations (system mutes, restarting cameras) do nothing. One per running check, owned by
// RemoteDeviceCheckSession. Main thread only.
#include "controller/devicecontroller/DeviceController.h"

#include <QMap>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

class RemoteDeviceController : public DeviceController
{
    Q_OBJECT
public:
    explicit RemoteDeviceController(const QString &remoteUserId);
    ~RemoteDeviceController() override;

    QString remoteUserId() const { return m_remoteUserId; }

    // The overrides go by the names DeviceController gives its operations.
    bool isDeviceTestNeeded() override { return false; }
    void refreshDevices() override;
    void setStreamRoomEntered(bool entered) override { streamRoomEntered = entered; }
    bool usesCamera() override { return hasCameraInfo; }
    bool usesMicrophone() override { return hasMicrophoneInfo; }
    bool usesSpeaker() override { return hasSpeakerInfo; }
    void setCurrentCamera(const QString &id) override;
    void setCurrentMicrophone(const QString &id) override;
    void setCurrentSpeaker(const QString &id) override;
    void muteAllAudio(bool) override {}
    void clearCameraError() override {}
    void recheckDevices() override {}
    void restoreAudioDevices() override {}
    bool isSystemMicrophoneMuted() override { return audioMuted; }
    bool isSystemSpeakerMuted() override { return false; }
    // The checked user's application mute is not reported: never muted here.
    bool isAppAudioMuted() override { return false; }

    // Loads a "devices" array: every description replaces that kind.
    void setRemoteDevices(const QVariantList &devices);
    void changeCheckType(int type);
    void changeSpeakerVolume(int volume);
    int speakerVolume() const { return m_speakerVolume; }
    void retestDevice(int type);
    void setStreamPlayer(QObject *player) { streamPlayer = player; }
    QObject *remotePlayer() const { return streamPlayer; }
    UserDevice *remoteUserDevice();

signals:
    void signal_deviceRefresed();
    void signal_remoteVolumeChanged(int volume);
    void signal_testResult(StreamDeviceType deviceType, QString deviceId, int result);
    void signal_remoteRetest(StreamDeviceType deviceType);

public slots:
    void unmuteCurrentMicrophone() override {}
    void unmuteCurrentSpeaker() override {}
    void unmuteAppAudio() override {}
    void muteCurrentSpeaker() override {}
    void onDeviceCheckCommandReceived(QString command, QString actorId, QString actorType);

private slots:
    void onStreamVolumedChanged(QMap<QObject *, StreamVolumeLevel> levels);

private:
    void send(const QString &command) const;
    void chooseDevice(int type, QString &current, const QString &id);
    void parseDescription(int type, const QVariantMap &description);

    const QString m_remoteUserId;
    bool hasCameraInfo = false;
    bool hasMicrophoneInfo = false;
    bool hasSpeakerInfo = false;
    QPointer<QObject> streamPlayer;
    int m_speakerVolume = 0;
};
