#include "controller/devicecontroller/DeviceController.h"

#include "adapter/streamcontext/StreamContext.h"

#include <QDebug>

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
