#include "setup/RemoteDeviceController.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/devicecontroller/UserDevice.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>

RemoteDeviceController::RemoteDeviceController(const QString &remoteUserId)
    : DeviceController(true), m_remoteUserId(remoteUserId)
{
    classRoomEntered = true;
    qRegisterMetaType<QMap<QObject *, StreamVolumeLevel>>("QMap<QObject*,StreamVolumeLevel>");
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamVolumedChanged, this,
            &RemoteDeviceController::onStreamVolumedChanged);
}

RemoteDeviceController::~RemoteDeviceController()
{
    resetRoomState();
}

void RemoteDeviceController::send(const QString &command) const
{
    if (StreamSession *session = StreamSession::instance())
        session->sendDeviceCheckCommand(command, m_remoteUserId);
}

void RemoteDeviceController::refreshDevices()
{
    send(QStringLiteral(R"({"cmd": "refreshDevices"})"));
}

void RemoteDeviceController::chooseDevice(int type, QString &current, const QString &id)
{
    if (id == current)
        return;
    current = id;
    send(QStringLiteral(R"({"cmd": "changeDevice", "type": %1, "id": "%2"})").arg(type).arg(base64EncodeText(id)));
}

void RemoteDeviceController::setCurrentCamera(const QString &id)
{
    chooseDevice(StreamDeviceTypeCamera, m_currentCameraId, id);
}

void RemoteDeviceController::setCurrentMicrophone(const QString &id)
{
    chooseDevice(StreamDeviceTypeMicrophone, m_currentMicrophoneId, id);
}

void RemoteDeviceController::setCurrentSpeaker(const QString &id)
{
    chooseDevice(StreamDeviceTypeSpeaker, m_currentSpeakerId, id);
}

void RemoteDeviceController::changeCheckType(int type)
{
    send(QStringLiteral(R"({"cmd": "changeType", "type": %1})").arg(type));
}

void RemoteDeviceController::changeSpeakerVolume(int volume)
{
    send(QStringLiteral(R"({"cmd": "changeSpeakerVolume", "speakerId": "%1", "volume":%2})")
             .arg(base64EncodeText(m_currentSpeakerId))
             .arg(volume));
    m_speakerVolume = volume;
}

void RemoteDeviceController::retestDevice(int type)
{
    send(QStringLiteral(R"({"cmd": "retestDevice", "type":%1})").arg(type));
}

UserDevice *RemoteDeviceController::remoteUserDevice()
{
    return userDeviceOf(m_remoteUserId);
}

void RemoteDeviceController::parseDescription(int type, const QVariantMap &description)
{
    QHash<QString, QString> *devices = type == StreamDeviceTypeCamera       ? &cameras
                                       : type == StreamDeviceTypeMicrophone ? &microphones
                                       : type == StreamDeviceTypeSpeaker    ? &speakers
                                                                            : nullptr;
    if (!devices)
        return;
    const QStringList ids = description.value(QStringLiteral("ids")).toString().split(QLatin1Char(';'));
    const QStringList names = description.value(QStringLiteral("names")).toString().split(QLatin1Char(';'));
    devices->clear();
    // A shorter name list gives the remaining ids empty names.
    for (int i = 0; i < ids.size(); ++i)
        devices->insert(base64DecodeText(ids.at(i)), i < names.size() ? base64DecodeText(names.at(i)) : QString());
    const QString current = base64DecodeText(description.value(QStringLiteral("current")).toString());
    testResults.insert(current, description.value(QStringLiteral("testResult")).toInt());
    const bool muted = description.value(QStringLiteral("muted")).toInt() == 1;
    const int status = description.value(QStringLiteral("status")).toInt();
    if (type == StreamDeviceTypeCamera) {
        m_currentCameraId = current;
        videoMuted = muted;
        remoteUserDevice()->setVideoMuted(muted);
        remoteUserDevice()->setVideoStatus(status);
    } else if (type == StreamDeviceTypeMicrophone) {
        m_currentMicrophoneId = current;
        audioMuted = muted;
        remoteUserDevice()->setAudioMuted(muted, false);
        remoteUserDevice()->setAudioStatus(status);
    } else {
        m_currentSpeakerId = current;
        m_speakerVolume = description.value(QStringLiteral("volume")).toInt();
    }
}

void RemoteDeviceController::setRemoteDevices(const QVariantList &list)
{
    resetRoomState();
    for (const QVariant &element : list) {
        const QVariantMap description = element.toMap();
        const int type = description.value(QStringLiteral("type")).toInt();
        if (type < StreamDeviceTypeCamera || type > StreamDeviceTypeSpeaker)
            continue;
        parseDescription(type, description);
        if (type == StreamDeviceTypeCamera)
            hasCameraInfo = true;
        else if (type == StreamDeviceTypeMicrophone)
            hasMicrophoneInfo = true;
        else
            hasSpeakerInfo = true;
    }
    devicesRefreshed = true;
    emit signal_deviceRefresed();
}

void RemoteDeviceController::onDeviceCheckCommandReceived(QString command, QString actorId, QString)
{
    if (actorId != m_remoteUserId)
        return;
    Json json(command);
    const QString cmd = json.getString(QStringLiteral("cmd"));
    if (cmd == QLatin1String("devicesInfo")) {
        setRemoteDevices(json.getArray(QStringLiteral("devices")));
    } else if (cmd == QLatin1String("changeDeviceAck")) {
        const int type = json.getInt(QStringLiteral("type"));
        const QString id = base64DecodeText(json.getString(QStringLiteral("id")));
        if (type == StreamDeviceTypeCamera && id != m_currentCameraId) {
            m_currentCameraId = id;
            emit signal_cameraChanged(id);
        } else if (type == StreamDeviceTypeMicrophone && id != m_currentMicrophoneId) {
            m_currentMicrophoneId = id;
            emit signal_microphoneChanged(id);
        } else if (type == StreamDeviceTypeSpeaker && id != m_currentSpeakerId) {
            m_currentSpeakerId = id;
            emit signal_speakerChanged(id);
        }
    } else if (cmd == QLatin1String("muted")) {
        const int type = json.getInt(QStringLiteral("type"));
        const bool muted = json.getInt(QStringLiteral("result")) == 1;
        if (type == 1 && muted != videoMuted) {
            remoteUserDevice()->setVideoMuted(muted);
            videoMuted = muted;
            emit signal_videoMuted(muted);
        } else if (type == 2 && muted != audioMuted) {
            remoteUserDevice()->setAudioMuted(muted, false);
            audioMuted = muted;
            emit signal_audioMuted(muted);
        }
    } else if (cmd == QLatin1String("testResult")) {
        const int type = json.getInt(QStringLiteral("type"));
        const QString id = base64DecodeText(json.getString(QStringLiteral("id")));
        const int result = json.getInt(QStringLiteral("result"));
        testResults.insert(id, result);
        emit signal_testResult(StreamDeviceType(type), id, result);
    } else if (cmd == QLatin1String("deviceRefresh")) {
        const int type = json.getInt(QStringLiteral("type"));
        parseDescription(type, json.getVariant(QStringLiteral("device")).toMap());
        emit signal_deviceStateChanged(StreamDeviceType(type), QString(), StreamDeviceWorkingStateGeneral);
    } else if (cmd == QLatin1String("retest")) {
        emit signal_remoteRetest(StreamDeviceType(json.getInt(QStringLiteral("type"))));
    }
}

void RemoteDeviceController::onStreamVolumedChanged(QMap<QObject *, StreamVolumeLevel> levels)
{
    if (!streamPlayer)
        return;
    const auto found = levels.constFind(streamPlayer.data());
    if (found != levels.constEnd())
        emit signal_remoteVolumeChanged(int(found.value()) * 25);
}
