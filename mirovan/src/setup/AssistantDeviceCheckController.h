#pragma once
// The checked client's half of a remote device check: serves the one assistant that asked,
// applies that assistant's commands to the class's DeviceController and reports every local
// device change, mute change and test result back. Created by RemoteDeviceCheckSession when the
// user accepts, deleted when the check closes. Main thread only.
#include "model/StreamTypes.h"

#include <QObject>
#include <QString>

class DeviceController;

class AssistantDeviceCheckController : public QObject
{
    Q_OBJECT
public:
    AssistantDeviceCheckController(const QString &actorId, const QString &actorType);

    QString actorId() const { return m_actorId; }
    QString actorType() const { return m_actorType; }
    // "[" the descriptions of the used kinds (camera, microphone, speaker) "]".
    QString devicesArray() const;
    void sendDevicesInfo();
    void reportTestResult(int type, int result);
    void reportRetest(int type);

signals:
    void signal_cameraChanged(QString cameraId);
    void signal_microphoneChanged(QString micId);
    void signal_speakerChanged(QString speakerId);
    void signal_checkTypeChanged(StreamDeviceType deviceType);
    void signal_speakerVolumeChanged(QString speakerId, int volume);
    void signal_retestDevice(StreamDeviceType deviceType);

public slots:
    void onDeviceCheckCommandReceived(QString command, QString actorId, QString actorType);

private slots:
    void onDeviceStateChanged(StreamDeviceType deviceType, QString deviceId, StreamDeviceWorkingState state);
    void onAudioMuted(bool muted);
    void onVideoMuted(bool muted);

private:
    static DeviceController *devices();
    // One kind's description; empty for another type.
    static QString deviceDescription(int type);
    void send(const QString &command) const;
    void changeDevice(int type, const QString &id);

    QString m_actorId;
    QString m_actorType;
};
