/*
 * Answers a remote assistant's device commands with JSON texts sent through the stream session.
 * Incoming commands are matched against the actor given at construction, then applied to the
 * current class's DeviceController or handed on as signals. Local device and mute changes take the
 * opposite path, from the controller's signals to a message. The controller is looked up anew for
 * each use and may be null, so every path that needs it checks first.
 */
#include "setup/AssistantDeviceCheckController.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>

namespace {

// Each text is encoded on its own before joining. Base64 contains no semicolon or quote, so a
// device name such as "Mic; front" can neither split the list nor break the JSON string around it.
QString encodedList(const QStringList &texts)
{
    QStringList encoded;
    encoded.reserve(texts.size());
    for (const QString &text : texts)
        encoded << base64EncodeText(text);
    return encoded.join(QLatin1Char(';'));
}

} // namespace

// The connections are made only here, so a class controller has to exist at this moment for local
// changes to be relayed. Commands do not depend on that, as they look the controller up
// themselves.
AssistantDeviceCheckController::AssistantDeviceCheckController(const QString &actorId, const QString &actorType)
    : m_actorId(actorId), m_actorType(actorType)
{
    if (DeviceController *local = devices()) {
        connect(local, &DeviceController::signal_deviceStateChanged, this,
                &AssistantDeviceCheckController::onDeviceStateChanged);
        connect(local, &DeviceController::signal_audioMuted, this, &AssistantDeviceCheckController::onAudioMuted);
        connect(local, &DeviceController::signal_videoMuted, this, &AssistantDeviceCheckController::onVideoMuted);
    }
}

DeviceController *AssistantDeviceCheckController::devices()
{
    return DeviceController::ofCurrentClass();
}

// Builds one device kind as a JSON object text, which callers insert unquoted into a larger
// message. The ids and names lists share one order, because the names are requested for exactly
// these ids. The test result is that of the currently selected device.
QString AssistantDeviceCheckController::deviceDescription(int type)
{
    DeviceController *local = devices();
    if (!local)
        return QString();
    if (type == StreamDeviceTypeCamera) {
        const QStringList ids = local->cameraIds();
        return QStringLiteral(R"({"type": %1, "status": %2, "muted": %3, "ids": "%4", "names": "%5", "current": "%6", "testResult": %7})")
            .arg(type)
            .arg(local->cameraStatus())
            .arg(local->isVideoMuted(QString()) ? 1 : 0)
            .arg(encodedList(ids), encodedList(local->cameraNames(ids)), base64EncodeText(local->currentCameraId()))
            .arg(local->testResult(local->currentCameraId()));
    }
    if (type == StreamDeviceTypeMicrophone) {
        const QStringList ids = local->microphoneIds();
        return QStringLiteral(R"({"type": %1, "status": %2, "muted": %3, "ids": "%4", "names": "%5", "current": "%6", "testResult": %7})")
            .arg(type)
            .arg(local->microphoneStatus())
            .arg(local->isAudioMuted(QString()) ? 1 : 0)
            .arg(encodedList(ids), encodedList(local->microphoneNames(ids)),
                 base64EncodeText(local->currentMicrophoneId()))
            .arg(local->testResult(local->currentMicrophoneId()));
    }
    if (type == StreamDeviceTypeSpeaker) {
        const QStringList ids = local->speakerIds();
        // The speaker has no mute state here, so muted is always 0. It carries the system volume
        // as an extra field, which moves testResult to the eighth placeholder.
        return QStringLiteral(R"({"type": %1, "status": %2, "muted": %3, "ids": "%4", "names": "%5", "current": "%6", "volume": %7, "testResult": %8})")
            .arg(type)
            .arg(local->speakerStatus())
            .arg(0)
            .arg(encodedList(ids), encodedList(local->speakerNames(ids)), base64EncodeText(local->currentSpeakerId()))
            .arg(StreamContext::getSystemVolume())
            .arg(local->testResult(local->currentSpeakerId()));
    }
    return QString();
}

// Without a class controller the result is "[]", so the message built around it remains valid
// JSON.
QString AssistantDeviceCheckController::devicesArray() const
{
    DeviceController *local = devices();
    QStringList parts;
    if (local) {
        if (local->usesCamera())
            parts << deviceDescription(StreamDeviceTypeCamera);
        if (local->usesMicrophone())
            parts << deviceDescription(StreamDeviceTypeMicrophone);
        if (local->usesSpeaker())
            parts << deviceDescription(StreamDeviceTypeSpeaker);
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Addresses the one assistant of this check. Without a stream session the command is dropped
// silently, with no queue or retry.
void AssistantDeviceCheckController::send(const QString &command) const
{
    if (StreamSession *session = StreamSession::instance())
        session->sendDeviceCheckCommand(command, m_actorId);
}

void AssistantDeviceCheckController::sendDevicesInfo()
{
    send(QStringLiteral(R"({"cmd": "devicesInfo", "devices":%1})").arg(devicesArray()));
}

// The result is reported against the device selected now. Without a controller, or for another
// type, the message still goes out, with the encoding of an empty id.
void AssistantDeviceCheckController::reportTestResult(int type, int result)
{
    DeviceController *local = devices();
    QString current;
    if (local && type == StreamDeviceTypeCamera)
        current = local->currentCameraId();
    else if (local && type == StreamDeviceTypeMicrophone)
        current = local->currentMicrophoneId();
    else if (local && type == StreamDeviceTypeSpeaker)
        current = local->currentSpeakerId();
    send(QStringLiteral(R"({"cmd": "testResult", "type":%1, "id": "%2", "result": %3})")
             .arg(type)
             .arg(base64EncodeText(current))
             .arg(result));
}

void AssistantDeviceCheckController::reportRetest(int type)
{
    send(QStringLiteral(R"({"cmd": "retest", "type":%1})").arg(type));
    // Follows the retest notice with a fresh description of the device. The id and state arguments
    // are placeholders, as the handler ignores both.
    onDeviceStateChanged(StreamDeviceType(type), QString(), StreamDeviceWorkingStateGeneral);
}

void AssistantDeviceCheckController::changeDevice(int type, const QString &id)
{
    DeviceController *local = devices();
    // The range test relies on camera being the lowest and speaker the highest of the three type
    // values, with microphone between them; the final else branches below take whatever remains as
    // speaker.
    if (!local || type < StreamDeviceTypeCamera || type > StreamDeviceTypeSpeaker) {
        qWarning() << "[ERROR] AssistantDeviceCheckController: changeDevice of an unknown device type" << type;
        return;
    }
    // Only a device this client lists may be chosen; another id is answered with the current
    // one, so that the assistant's view is put right.
    const QStringList listed = type == StreamDeviceTypeCamera       ? local->cameraIds()
                               : type == StreamDeviceTypeMicrophone ? local->microphoneIds()
                                                                    : local->speakerIds();
    if (!listed.contains(id))
        qWarning().noquote() << "[ERROR] AssistantDeviceCheckController: changeDevice to an unlisted device refused";
    QString current;
    if (type == StreamDeviceTypeCamera) {
        // With "a" and "b" listed and "a" current, a request for "c" skips the setter and the
        // acknowledgement carries "a". Reading the current id after the setter also means that the
        // answer reports what the controller holds, not what was asked for.
        if (listed.contains(id))
            local->setCurrentCamera(id);
        current = local->currentCameraId();
        // Emitted after a refusal too, so local listeners get the device actually in use.
        emit signal_cameraChanged(current);
    } else if (type == StreamDeviceTypeMicrophone) {
        if (listed.contains(id))
            local->setCurrentMicrophone(id);
        current = local->currentMicrophoneId();
        emit signal_microphoneChanged(current);
    } else {
        if (listed.contains(id))
            local->setCurrentSpeaker(id);
        current = local->currentSpeakerId();
        emit signal_speakerChanged(current);
    }
    send(QStringLiteral(R"({"cmd": "changeDeviceAck", "type": %1, "id": "%2"})").arg(type).arg(base64EncodeText(current)));
}

void AssistantDeviceCheckController::onDeviceCheckCommandReceived(QString command, QString actorId, QString actorType)
{
    // Both id and type must match; a command from anyone else is ignored without a reply.
    if (actorId != m_actorId || actorType != m_actorType)
        return;
    Json json(command);
    const QString cmd = json.getString(QStringLiteral("cmd"));
    if (cmd == QLatin1String("changeDevice")) {
        const int type = json.getInt(QStringLiteral("type"));
        changeDevice(type, base64DecodeText(json.getString(QStringLiteral("id"))));
    } else if (cmd == QLatin1String("changeType")) {
        emit signal_checkTypeChanged(StreamDeviceType(json.getInt(QStringLiteral("type"))));
    } else if (cmd == QLatin1String("refreshDevices")) {
        // Refreshing comes first so that the reply describes the new lists. Without a class the
        // assistant still gets an answer, with an empty device array.
        if (DeviceController *local = devices())
            local->refreshDevices();
        sendDevicesInfo();
    } else if (cmd == QLatin1String("changeSpeakerVolume")) {
        const QString speakerId = base64DecodeText(json.getString(QStringLiteral("speakerId")));
        // A missing volume becomes -1, which falls outside the accepted range, so it is refused
        // rather than read as silence.
        const int volume = json.getInt(QStringLiteral("volume"), -1);
        DeviceController *local = devices();
        // The peer's values reach the system volume: a level outside 0..100 or an unlisted speaker is refused.
        if (volume < 0 || volume > 100 || !local || !local->speakerIds().contains(speakerId)) {
            qWarning().noquote() << "[ERROR] AssistantDeviceCheckController: changeSpeakerVolume refused, volume"
                                 << volume;
            return;
        }
        // The level is not applied here but left to the signal's receivers, and no acknowledgement
        // is sent.
        emit signal_speakerVolumeChanged(speakerId, volume);
    } else if (cmd == QLatin1String("retestDevice")) {
        const int type = json.getInt(QStringLiteral("type"));
        // The lists are refreshed before the signal, so its receivers and the description sent
        // afterwards work from the updated devices.
        if (DeviceController *local = devices())
            local->refreshDevices();
        emit signal_retestDevice(StreamDeviceType(type));
        onDeviceStateChanged(StreamDeviceType(type), QString(), StreamDeviceWorkingStateGeneral);
    }
}

// Sends the whole current description of the kind rather than the single change, which is why the
// device id and state go unused.
void AssistantDeviceCheckController::onDeviceStateChanged(StreamDeviceType deviceType, QString,
                                                          StreamDeviceWorkingState)
{
    if (deviceType == StreamDeviceTypeAll) {
        sendDevicesInfo();
        return;
    }
    const QString description = deviceDescription(deviceType);
    // Without a controller or for an unknown kind nothing is sent, since an empty text would leave
    // the "device" field without a value and the JSON broken.
    if (description.isEmpty())
        return;
    send(QStringLiteral(R"({"cmd": "deviceRefresh", "type":%1, "device":%2})").arg(deviceType).arg(description));
}

void AssistantDeviceCheckController::onAudioMuted(bool muted)
{
    // The message uses 2 for audio and 1 for video as written numbers, not through
    // StreamDeviceType, so a change to the enum would not carry over to these two messages.
    send(QStringLiteral(R"({"cmd": "muted", "type":%1, "result":%2})").arg(2).arg(muted ? 1 : 0));
}

void AssistantDeviceCheckController::onVideoMuted(bool muted)
{
    send(QStringLiteral(R"({"cmd": "muted", "type":%1, "result":%2})").arg(1).arg(muted ? 1 : 0));
}
