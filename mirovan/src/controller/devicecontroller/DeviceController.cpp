#include "controller/devicecontroller/DeviceController.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "model/User.h"

#include <QDebug>

namespace {

bool isOwnUser(const QString &userId)
{
    if (userId.isEmpty())
        return true;
    ClientContext *client = ClientContext::instance();
    const User *user = client ? client->getCurrentUser() : nullptr;
    return user && user->getId() == userId;
}

bool isSuperSmallClass()
{
    ClientContext *client = ClientContext::instance();
    return client && client->getClassMode() == 4
           && client->getConfigValue(QStringLiteral("smallClassMode")) == QLatin1String("super");
}

} // namespace

DeviceController::DeviceController(QObject *parent) : QObject(parent)
{
}

void DeviceController::setInClassRoom(bool inClassRoom)
{
    qDebug() << "DeviceController::setInClassRoom:" << inClassRoom;
    m_inClassRoom = inClassRoom;
}

void DeviceController::setMuteForAll(bool mute)
{
    m_muteForAll = mute;
}

void DeviceController::muteAllStudents(bool mute)
{
    qDebug() << "DeviceController::muteAllStudents:" << mute;
    m_allStudentsMuted = mute;
}

void DeviceController::syncUserDeviceState(const QString &userId)
{
    emit signal_userDeviceStateSynced(userId, m_muteForAll);
}

bool DeviceController::isAudioMuted(const QString &userId) const
{
    if (isOwnUser(userId))
        return m_ownAudioMuted;
    const auto known = m_audioMuted.constFind(userId);
    if (known != m_audioMuted.constEnd())
        return known.value();
    return m_muteForAll || isSuperSmallClass();
}

bool DeviceController::isVideoMuted(const QString &userId) const
{
    return isOwnUser(userId) ? m_ownVideoMuted : m_videoMuted.value(userId, false);
}

void DeviceController::setAudioMuted(const QString &userId, bool muted)
{
    if (isOwnUser(userId))
        m_ownAudioMuted = muted;
    else
        m_audioMuted.insert(userId, muted);
}

void DeviceController::setVideoMuted(const QString &userId, bool muted)
{
    if (isOwnUser(userId))
        m_ownVideoMuted = muted;
    else
        m_videoMuted.insert(userId, muted);
}

void DeviceController::muteSpeaker()
{
    applySpeakerMute(true);
}

void DeviceController::unmuteSpeaker()
{
    applySpeakerMute(false);
}

void DeviceController::applySpeakerMute(bool mute)
{
    qDebug() << "DeviceController::applySpeakerMute:" << mute;
    StreamContext::setSpeakerMute(mute);
    if (mute == m_speakerMuted)
        return;
    m_speakerMuted = mute;
    emit signal_speakerMuteChanged(mute);
}

StreamDeviceStatus DeviceController::cameraStatus(const QString &userId) const
{
    if (!isOwnUser(userId))
        return m_remoteCameraStatus.value(userId, StreamDeviceStatusNormal);
    if (m_currentCameraId.isEmpty())
        return StreamDeviceStatusNoDevice;
    return m_ownVideoMuted ? StreamDeviceStatusMuted : StreamDeviceStatusNormal;
}

StreamDeviceStatus DeviceController::microphoneStatus(const QString &userId) const
{
    if (!isOwnUser(userId))
        return m_remoteMicStatus.value(userId, StreamDeviceStatusNormal);
    return m_ownAudioMuted ? StreamDeviceStatusMuted : StreamDeviceStatusNormal;
}

void DeviceController::setRemoteDeviceStatus(const QString &userId, StreamType streamType, StreamDeviceStatus status)
{
    if (streamType == StreamTypeVideo)
        m_remoteCameraStatus.insert(userId, status);
    else if (streamType == StreamTypeAudio)
        m_remoteMicStatus.insert(userId, status);
    else
        return;
    emit signal_streamDeviceStatusUpdated(userId, streamType, status);
}
