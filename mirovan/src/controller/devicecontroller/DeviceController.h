#pragma once
// Device state of a class: whether the class room is entered, the mute flags of the students and
// the current camera. The device lists and the remote users' entries come with the device
// settings; until then the controller keeps the flags and announces the per-user syncs.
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

signals:
    void signal_userDeviceStateSynced(const QString &userId, bool audioMuted);

private:
    bool m_inClassRoom = false;
    bool m_muteForAll = false;
    bool m_allStudentsMuted = false;
    QString m_currentCameraId;
    bool m_ownAudioMuted = false;
    bool m_ownVideoMuted = false;
    QHash<QString, bool> m_audioMuted;
    QHash<QString, bool> m_videoMuted;
};
