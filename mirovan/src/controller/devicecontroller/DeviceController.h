#pragma once
// Device state of a class: whether the class room is entered, the mute flags of the students and
// the current camera. The device lists and the remote users' entries come with the device
// settings; until then the controller keeps the flags and announces the per-user syncs.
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

    QString getCurrentCameraId() const { return m_currentCameraId; }
    void setCurrentCameraId(const QString &cameraId) { m_currentCameraId = cameraId; }

    // The device test is done; clearing it forgets the tested devices.
    void setDevicesChecked(bool checked) { m_devicesChecked = checked; }
    bool isDevicesChecked() const { return m_devicesChecked; }
    // Set on a rejoin while the devices are tested: no new device test is asked for.
    void setRejoinMark(bool mark) { m_rejoinMark = mark; }
    bool hasRejoinMark() const { return m_rejoinMark; }

signals:
    void signal_userDeviceStateSynced(const QString &userId, bool audioMuted);

private:
    bool m_inClassRoom = false;
    bool m_muteForAll = false;
    bool m_allStudentsMuted = false;
    QString m_currentCameraId;
    bool m_devicesChecked = false;
    bool m_rejoinMark = false;
};
