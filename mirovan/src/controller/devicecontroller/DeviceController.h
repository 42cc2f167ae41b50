#pragma once
// Device state of a class: whether the class room is entered, the mute flags of the students and
// the current camera. The device lists and the remote users' entries come with the device
// settings; until then the controller keeps the flags and announces the per-user syncs.
#include "adapter/streamcontext/StreamTypes.h"

#include <QHash>
#include <QObject>
#include <QString>

class DeviceController : public QObject
{
    Q_OBJECT
public:
    explicit DeviceController(QObject *parent = nullptr);

    void setInClassRoom(bool inClassRoom);
    bool isInClassRoom() const { return m_inClassRoom; }
    // The "all students muted" answer for users without a state of their own.
    void setMuteForAll(bool mute);
    bool isMuteForAll() const { return m_muteForAll; }
    void muteAllStudents(bool mute);
    bool isAllStudentsMuted() const { return m_allStudentsMuted; }
    // Recomputes the user's audio mute state and hands it on.
    void syncUserDeviceState(const QString &userId);

    // Mute flags (main thread): the own user (an empty id or the own id) and known remote users.
    // A user without a flag counts as muted when all students are, or in a "super" small class.
    bool isAudioMuted(const QString &userId) const;
    bool isVideoMuted(const QString &userId) const;
    void setAudioMuted(const QString &userId, bool muted);
    void setVideoMuted(const QString &userId, bool muted);

    QString getCurrentCameraId() const { return m_currentCameraId; }
    void setCurrentCameraId(const QString &cameraId) { m_currentCameraId = cameraId; }

    // Whether the camera, microphone and speaker take part in the device check of this user
    // and class; every device does until the device settings say otherwise.
    virtual bool needsCameraCheck() const { return true; }
    virtual bool needsMicrophoneCheck() const { return true; }
    virtual bool needsSpeakerCheck() const { return true; }
    bool hasDeviceToCheck() const { return needsCameraCheck() || needsMicrophoneCheck() || needsSpeakerCheck(); }

    // Mute or unmute the current speaker through the media context; the change is announced.
    void muteSpeaker();
    void unmuteSpeaker();
    bool isSpeakerMuted() const { return m_speakerMuted; }
    // The device test is done; clearing it forgets the tested devices.
    void setDevicesChecked(bool checked) { m_devicesChecked = checked; }
    bool isDevicesChecked() const { return m_devicesChecked; }
    // Set on a rejoin while the devices are tested: no new device test is asked for.
    void setRejoinMark(bool mark) { m_rejoinMark = mark; }
    bool hasRejoinMark() const { return m_rejoinMark; }

    // Camera and microphone status of a user as the seats show it: for the own user derived from
    // the camera id and the mute flags, for a remote user the last reported value (normal until
    // one arrives). A reported change is announced.
    StreamDeviceStatus cameraStatus(const QString &userId) const;
    StreamDeviceStatus microphoneStatus(const QString &userId) const;
    void setRemoteDeviceStatus(const QString &userId, StreamType streamType, StreamDeviceStatus status);

signals:
    void signal_userDeviceStateSynced(const QString &userId, bool audioMuted);
    void signal_speakerMuteChanged(bool muted);
    void signal_streamDeviceStatusUpdated(QString userId, StreamType streamType, StreamDeviceStatus status);

private:
    bool m_inClassRoom = false;
    bool m_muteForAll = false;
    bool m_allStudentsMuted = false;
    QString m_currentCameraId;
    bool m_ownAudioMuted = false;
    bool m_ownVideoMuted = false;
    QHash<QString, bool> m_audioMuted;
    QHash<QString, bool> m_videoMuted;
    bool m_speakerMuted = false;

    void applySpeakerMute(bool mute);
    bool m_devicesChecked = false;
    bool m_rejoinMark = false;
    QHash<QString, StreamDeviceStatus> m_remoteCameraStatus;
    QHash<QString, StreamDeviceStatus> m_remoteMicStatus;
};
