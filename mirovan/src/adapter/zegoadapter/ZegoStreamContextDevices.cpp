// The ZEGO context's devices: lists, the chosen speaker, volumes and mutes, the device tests,
// mirroring, preview scaling, capture size and rotation, and the SDK's device events.
#include "adapter/zegoadapter/ZegoStreamContext.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/zegoadapter/ZegoCameraCaptureAdapter.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "adapter/zegoadapter/ZegoScreenCaptureAdapter.h"
#include "model/ClassEntry.h"
#include "report/modules/StreamEventReporter.h"

#include <media/zego/ZegoAVKit.h>

#include <QByteArray>
#include <QDebug>

#include <algorithm>

namespace {

// The current class has not started (or there is none when noClassCounts).
bool classNotStarted(bool noClassCounts)
{
    // A missing client context counts like a missing class: the entry stays null and the caller's
    // noClassCounts decides. _testInputDevices passes true, so it may open the microphone outside
    // a class; _stopDeviceTest passes false and then leaves the microphone as it is.
    ClientContext *client = ClientContext::instance();
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    return entry ? entry->getStatus() == 1 : noClassCounts;
}

QString hashText(const QHash<QString, QString> &devices)
{
    // The parts follow QHash iteration order, which is unspecified, so two logs of the same
    // devices may list them differently. Two entries read like "id1=Cam A,id2=Cam B"; an empty
    // table gives an empty text.
    QStringList parts;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value();
    return parts.join(QLatin1Char(','));
}

// One row of the error table. onDeviceError picks the row by name, hands code and formatted
// message to the event reporter and sends type with signal_deviceError.
struct DeviceError
{
    // Compared exactly and case-sensitively; any other spelling ends in kOtherDeviceError.
    const char *name;
    // Type 2 does more than label the error: onDeviceError marks the devices for a retest on it,
    // so renumbering the camera row would stop the camera restart in _testInputDevices.
    int type;
    const char *code;
    // Filled by QString::arg, not printf: %1 takes the device name, %2 the SDK's error number.
    const char *format;
};

// The SDK's device names and what an error of each becomes.
const DeviceError kDeviceErrors[] = {
    {"camera", 2, "1000", "zego-camera-error:%1,%2"},
    {"d3d", 1, "1004", "zego-render-error:%1,%2"},
    {"microphone", 3, "1001", "zego-mic-error:%1,%2"},
    {"speaker", 4, "1002", "zego-speaker-error:%1,%2"},
};
// The row onDeviceError starts from and keeps when no name in the table matches. It stands outside
// the table, so its empty name is never compared.
const DeviceError kOtherDeviceError = {"", 10000, "1006", "zego-error:%1,%2"};

void enablePreviewMirror(bool enable)
{
    ZEGO::AV::EnablePreviewMirror(enable, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::EnablePreviewMirror, enable=%d", int(enable));
}

} // namespace

// A capture without a microphone id is passed over, so the screen capture's id is used when the
// camera capture exists but has none. Callers turn an empty result into a null device id for the
// SDK.
QString ZegoStreamContext::microphoneId() const
{
    if (m_cameraCapture && !m_cameraCapture->audioDeviceId().isEmpty())
        return m_cameraCapture->audioDeviceId();
    if (m_screenCapture && !m_screenCapture->audioDeviceId().isEmpty())
        return m_screenCapture->audioDeviceId();
    return QString();
}

// Returns a fresh array. Callers must keep it in a named local for as long as the SDK call uses
// its constData(); a pointer taken from the temporary would dangle after the statement.
QByteArray ZegoStreamContext::speakerIdBytes() const
{
    return m_currentSpeakerId.toUtf8();
}

QHash<QString, QString> ZegoStreamContext::_getCameraDevices()
{
    zegoMediaLog("ZEGO ZegoStreamContext::_getCameraDevices start");
    int count = 0;
    ZEGO::AV::DeviceInfo *list = ZEGO::AV::GetVideoDeviceList(count);
    QHash<QString, QString> devices;
    // The list may be null whatever count says, hence the test in the loop condition.
    for (int i = 0; list && i < count; ++i) {
        // The id is the key, so a repeated id keeps only the last name and the table can end up
        // smaller than the SDK's count.
        devices.insert(QString::fromUtf8(list[i].szDeviceId), QString::fromUtf8(list[i].szDeviceName));
        zegoMediaLog("ZEGO ZegoStreamContext::_getCameraDevices, id=%s, name=%s", list[i].szDeviceId,
                     list[i].szDeviceName);
    }
    // The SDK owns the list's memory. It goes back only after the texts were copied into QStrings;
    // nothing may read list past this point.
    ZEGO::AV::FreeDeviceList(list);
    qDebug().noquote() << "--cameras:count=" + QString::number(count) + ", list:" + hashText(devices);
    zegoMediaLog("ZEGO ZegoStreamContext::_getCameraDevices finish, count=%d", int(devices.size()));
    return devices;
}

// Shared by the microphone and speaker lists; type selects the SDK's list, while name serves the
// log alone.
QHash<QString, QString> ZegoStreamContext::audioDevices(int type, const char *name, bool withoutSoundflower)
{
    zegoMediaLog("ZEGO ZegoStreamContext::%s start", name);
    int count = 0;
    ZEGO::AV::DeviceInfo *list = ZEGO::AV::GetAudioDeviceList(ZEGO::AV::AudioDeviceType(type), count);
    QHash<QString, QString> devices;
    for (int i = 0; list && i < count; ++i) {
        const QString deviceName = QString::fromUtf8(list[i].szDeviceName);
        // Soundflower is a virtual audio device of macOS, not a real microphone. The test is a
        // case-sensitive substring match, so "Soundflower (2ch)" is left out too.
        if (withoutSoundflower && deviceName.contains(QLatin1String("Soundflower"))) {
            zegoMediaLog("ZEGO ZegoStreamContext::_getMicDevices, take out id=%s, name=%s", list[i].szDeviceId,
                         list[i].szDeviceName);
            continue;
        }
        devices.insert(QString::fromUtf8(list[i].szDeviceId), deviceName);
        zegoMediaLog("ZEGO ZegoStreamContext::%s, id=%s, name=%s", name, list[i].szDeviceId, list[i].szDeviceName);
    }
    ZEGO::AV::FreeDeviceList(list);
    zegoMediaLog("ZEGO ZegoStreamContext::%s finish, count=%d", name, int(devices.size()));
    return devices;
}

QHash<QString, QString> ZegoStreamContext::_getMicDevices()
{
    const QHash<QString, QString> devices = audioDevices(ZEGO::AV::AudioDevice_Input, "_getMicDevices", true);
    qDebug().noquote() << "--mics: count=" + QString::number(devices.size()) + ", list:" + hashText(devices);
    return devices;
}

QHash<QString, QString> ZegoStreamContext::_getAudioPlayerDevices()
{
    // Outputs are not filtered, so a device taken out of the microphone list can still appear as a
    // speaker.
    const QHash<QString, QString> devices =
        audioDevices(ZEGO::AV::AudioDevice_Output, "_getAudioPlayerDevices", false);
    qDebug().noquote() << "--speakers: count=" + QString::number(devices.size()) + ", list:" + hashText(devices);
    return devices;
}

QString ZegoStreamContext::defaultAudioDeviceId(int type) const
{
    // Zero-filled, so the text stays terminated even if the SDK writes nothing.
    char buffer[512] = {};
    // Goes in as the buffer's capacity and comes back as the length the SDK reports.
    unsigned int length = sizeof buffer;
    ZEGO::AV::GetDefaultAudioDeviceId(ZEGO::AV::AudioDeviceType(type), buffer, &length);
    // The reported length is the SDK's word: never read past the buffer for it.
    length = std::min<unsigned int>(length, sizeof buffer - 1);
    // qstrnlen stops at the first NUL within the length, so a terminator counted by the SDK does
    // not get into the id. A reported 600 is cut to 511 first, and a 40-byte id still yields 40
    // bytes.
    return length == 0 ? QString() : QString::fromUtf8(buffer, int(qstrnlen(buffer, length)));
}

QString ZegoStreamContext::_getCurrentSpeaker()
{
    // Filled on first use and then kept, so a later change of the system default does not show
    // here. While no default is found the member stays empty and the next call asks again. Nothing
    // is applied to the SDK.
    if (m_currentSpeakerId.isEmpty())
        m_currentSpeakerId = defaultAudioDeviceId(ZEGO::AV::AudioDevice_Output);
    return m_currentSpeakerId;
}

QString ZegoStreamContext::_getDefaultSpeaker()
{
    // Never the static getDefaultSpeaker: that one comes back here.
    return defaultAudioDeviceId(ZEGO::AV::AudioDevice_Output);
}

bool ZegoStreamContext::_setCurrentSpeaker(const QString &speakerId)
{
    // An empty id or the current one counts as success without any SDK call.
    if (speakerId.isEmpty() || speakerId == m_currentSpeakerId)
        return true;
    // Must be set before the call below, which reads the speaker from this member.
    m_currentSpeakerId = speakerId;
    const bool applied = applyCurrentSpeaker();
    if (!applied)
        qWarning() << "-- failed to set speaker";
    return applied;
}

bool ZegoStreamContext::applyCurrentSpeaker()
{
    // Has to outlive device, which points into it and is used down to the last signal.
    const QByteArray id = speakerIdBytes();
    // No speaker id (no output device known) names the SDK's default device, never an empty one.
    const char *device = m_currentSpeakerId.isEmpty() ? nullptr : id.constData();
    const bool result = ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Output, device);
    // Asks for volume events of this device; onDeviceVolumeChanged then accepts only those whose
    // id equals m_currentSpeakerId.
    ZEGO::AV::SetAudioVolumeNotify(ZEGO::AV::AudioDevice_Output, device);
    zegoMediaLog("ZEGO set ZEGO::AV::SetAudioDevice, id=%s, ret=%d", device ? device : "null", int(result));
    // Mute states belong to the device, so listeners get those of the speaker just named. Both
    // signals go out even when SetAudioDevice returned false.
    emit StreamContextSignal::instance()->signal_speakerMuteChanged(ZEGO::AV::GetSpeakerDeviceMute(device));
    emit StreamContextSignal::instance()->signal_applicationMuteChanged(ZEGO::AV::GetSpeakerSimpleMute(device));
    return result;
}

// Resets the choice to the system's default output, replacing any speaker chosen before. Unlike
// applyCurrentSpeaker it emits no mute signals and only logs the result.
void ZegoStreamContext::initSpeakerDevice()
{
    m_currentSpeakerId = defaultAudioDeviceId(ZEGO::AV::AudioDevice_Output);
    const QByteArray id = speakerIdBytes();
    const char *device = m_currentSpeakerId.isEmpty() ? nullptr : id.constData();
    const bool result = ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Output, device);
    ZEGO::AV::SetAudioVolumeNotify(ZEGO::AV::AudioDevice_Output, device);
    zegoMediaLog("ZEGO set ZEGO::AV::SetAudioDevice, id=%s, ret=%d", device ? device : "null", int(result));
}

// Takes the id as a parameter so that it can name a speaker other than the current one. An empty
// id becomes null, matching how the notification was requested.
void ZegoStreamContext::stopSpeakerVolumeNotify(const QString &speakerId)
{
    const QByteArray id = speakerId.toUtf8();
    ZEGO::AV::StopAudioVolumeNotify(ZEGO::AV::AudioDevice_Output, speakerId.isEmpty() ? nullptr : id.constData());
    zegoMediaLog("ZEGO set ZEGO::AV::StopAudioVolumeNotify, id=%s", speakerId.isEmpty() ? "null" : id.constData());
}

int ZegoStreamContext::_getSystemVolume()
{
    const QByteArray id = speakerIdBytes();
    return ZEGO::AV::GetSpeakerDeviceVolume(m_currentSpeakerId.isEmpty() ? nullptr : id.constData());
}

void ZegoStreamContext::_setSystemVolume(int volume)
{
    const QByteArray id = speakerIdBytes();
    ZEGO::AV::SetSpeakerDeviceVolume(id.constData(), volume);
    zegoMediaLog("ZEGO set ZEGO::AV::SetSpeakerDeviceVolume, id=%s, value=%d", id.constData(), volume);
}

void ZegoStreamContext::_setPlayVolume(int volume)
{
    // Acts on the SDK's playback and names no device, so the speaker's own volume is not addressed
    // here.
    ZEGO::AV::SetPlayVolume(volume, -1);
    zegoMediaLog("ZEGO set ZEGO::AV::SetPlayVolume, value=%d", volume);
}

bool ZegoStreamContext::_isSpeakerMute()
{
    const QByteArray id = speakerIdBytes();
    return ZEGO::AV::GetSpeakerDeviceMute(m_currentSpeakerId.isEmpty() ? nullptr : id.constData());
}

void ZegoStreamContext::_setSpeakerMute(bool mute)
{
    const QByteArray id = speakerIdBytes();
    ZEGO::AV::SetSpeakerDeviceMute(m_currentSpeakerId.isEmpty() ? nullptr : id.constData(), mute);
    zegoMediaLog("ZEGO set ZEGO::AV::SetSpeakerDeviceMute, devId=%s, mute=%d", id.constData(), int(mute));
}

// The SDK's "simple" mute stands for the application's mute, apart from the device mute of
// _isSpeakerMute. onDeviceVolumeChanged keeps the same split with Volume_Simple and
// Volume_EndPoint.
bool ZegoStreamContext::_isApplicationMute()
{
    const QByteArray id = speakerIdBytes();
    return ZEGO::AV::GetSpeakerSimpleMute(m_currentSpeakerId.isEmpty() ? nullptr : id.constData());
}

void ZegoStreamContext::_setApplicationMute(bool mute)
{
    const QByteArray id = speakerIdBytes();
    ZEGO::AV::SetSpeakerSimpleMute(m_currentSpeakerId.isEmpty() ? nullptr : id.constData(), mute);
}

bool ZegoStreamContext::_isMicrophoneMute()
{
    const QString microphone = microphoneId();
    const QByteArray id = microphone.toUtf8();
    return ZEGO::AV::GetMicDeviceMute(microphone.isEmpty() ? nullptr : id.constData());
}

void ZegoStreamContext::_setMicrophoneMute(bool mute)
{
    qDebug() << "micsound:ZegoStreamContext::_setMicrophoneMute:" << mute;
    const QString microphone = microphoneId();
    const QByteArray id = microphone.toUtf8();
    ZEGO::AV::SetMicDeviceMute(microphone.isEmpty() ? nullptr : id.constData(), mute);
    // With no microphone known the SDK was given null, while the log shows an empty devId.
    zegoMediaLog("ZEGO set ZEGO::AV::SetMicDeviceMute, devId=%s, mute=%d", id.constData(), int(mute));
}

void ZegoStreamContext::refreshMicrophoneMute()
{
    if (!m_cameraCapture && !m_screenCapture)
        return;
    // The screen capture's microphone wins here when both captures have one, the reverse of the
    // order in microphoneId.
    QString id = m_cameraCapture ? m_cameraCapture->audioDeviceId() : QString();
    if (m_screenCapture && !m_screenCapture->audioDeviceId().isEmpty())
        id = m_screenCapture->audioDeviceId();
    // Without a microphone id the state is reported as not muted and the SDK is not asked.
    emit StreamContextSignal::instance()->signal_microphoneMuteChanged(
        id.isEmpty() ? false : ZEGO::AV::GetMicDeviceMute(id.toUtf8().constData()));
}

int ZegoStreamContext::_getCaptureSoundLevel()
{
    // The conversion cuts a fraction off instead of rounding: 37.9 would give 37.
    return int(ZEGO::AV::GetCaptureSoundLevel());
}

void ZegoStreamContext::_refreshDevices()
{
    // Lists nothing itself; it only tells listeners that the devices were refreshed, and stays
    // silent before initialisation.
    if (initialized())
        emit StreamContextSignal::instance()->signal_deviceRefreshed(true);
}

void ZegoStreamContext::_setFixedCaptureResolution(int width, int height)
{
    qDebug() << "Zego setCaptureResolution,width:" << width << ",heigh:" << height;
    ZEGO::AV::SetVideoCaptureResolution(width, height, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::SetVideoCaptureResolution, width=%d, height=%d", width, height);
}

void ZegoStreamContext::_testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview)
{
    zegoMediaLog("ZEGO ZegoStreamContext::_testInputDevices, micId=%s, camera=%s, frame=%p",
                 microphoneId.toUtf8().constData(), cameraId.toUtf8().constData(), static_cast<void *>(preview));
    if (!m_joinedChannel || !m_cameraCapture)
        return;
    m_cameraCapture->setTestPreviewFrame(preview);
    // onDeviceError sets the flag on a camera error, so one error leads to one restart: the first
    // test with a camera id restarts, the next does not. Clearing it before the restart keeps an
    // error raised by the restart itself from being lost.
    if (!cameraId.isEmpty() && m_devicesNeedRetest) {
        m_devicesNeedRetest = false;
        m_cameraCapture->restartCamera();
    }
    // Opens the microphone for the test only while the capture has audio off and no class is
    // running. In a started class the microphone's state is left to the capture.
    if (!microphoneId.isEmpty() && classNotStarted(true) && !m_cameraCapture->isAudioEnabled()) {
        ZEGO::AV::EnableMic(true);
        qDebug() << "micsound:ZegoStreamContext::_testInputDevices:EnableMic";
        zegoMediaLog("ZEGO set ZEGO::AV::EnableMic, enable=true");
    } else {
        qDebug() << "micsound:ZegoStreamContext::_testInputDevices:not EnableMic,default open";
    }
}

void ZegoStreamContext::stopSpeakerTestStream()
{
    // Makes repeated calls harmless: the id is cleared after the stop, so a second call does
    // nothing.
    if (m_speakerTestStream.isEmpty())
        return;
    const QByteArray id = m_speakerTestStream.toUtf8();
    ZEGO::AV::StopPlayStream(id.constData());
    zegoMediaLog("ZEGO set ZEGO::AV::StopPlayStream, streamId=%s", id.constData());
    m_speakerTestStream.clear();
}

void ZegoStreamContext::_testSpeaker(const QString &speakerId, const QString &audioFile)
{
    zegoMediaLog("ZEGO ZegoStreamContext::_testSpeaker, micId=%s, audioFile=%s, joinedChannel=%d",
                 speakerId.toUtf8().constData(), audioFile.toUtf8().constData(), int(m_joinedChannel));
    if (!m_joinedChannel)
        return;
    qDebug().noquote() << "ZegoStreamContext::_testSpeaker: speakerId=" + speakerId + ", audioFile=" + audioFile;
    // An empty file name is the request to stop; the chosen speaker is not changed then.
    if (audioFile.isEmpty()) {
        stopSpeakerTestStream();
        return;
    }
    // Set directly, not through _setCurrentSpeaker, which would skip the SDK when the id is
    // unchanged. The speaker under test stays the current one after the test ends.
    m_currentSpeakerId = speakerId.isEmpty() ? defaultAudioDeviceId(ZEGO::AV::AudioDevice_Output) : speakerId;
    applyCurrentSpeaker();
    // Every speaker test plays on the same index, so the previous one has to end before the next
    // starts.
    stopSpeakerTestStream();
    m_speakerTestStream = QStringLiteral("file://%1").arg(audioFile);
    const QByteArray id = m_speakerTestStream.toUtf8();
    // Index 31 lies outside the pooled 0..30, so the test cannot take a classroom player's slot.
    // The null view means there is no picture to show.
    ZEGO::AV::PlayStream(id.constData(), kSpeakerTestIndex, nullptr);
    zegoMediaLog("ZEGO set ZEGO::AV::PlayStream, streamId=%s, index=%d", id.constData(), kSpeakerTestIndex);
}

void ZegoStreamContext::_stopDeviceTest()
{
    qDebug() << "ZegoStreamContext::_stopDeviceTest:" << m_joinedChannel;
    zegoMediaLog("ZEGO ZegoStreamContext::_stopDeviceTest, joinedChannel=%d", int(m_joinedChannel));
    // Runs without a joined channel as well, so the test frame is detached even after the channel
    // was left.
    if (m_cameraCapture) {
        m_cameraCapture->setTestPreviewFrame(nullptr);
        if (!m_cameraCapture->isAudioEnabled() && classNotStarted(false)) {
            ZEGO::AV::EnableMic(false);
            zegoMediaLog("ZEGO set ZEGO::AV::EnableMic, enable=false");
        }
    }
    // Does nothing outside a channel, since _startEchoTest returns early there.
    _startEchoTest(false);
    stopSpeakerTestStream();
}

bool ZegoStreamContext::_startEchoTest(bool start)
{
    // A false result therefore means either no channel or a refusal by the SDK.
    if (!m_joinedChannel)
        return false;
    const bool result = ZEGO::AV::EnableLoopback(start);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableLoopback, enabled=%d, ret=%d", int(start), int(result));
    return result;
}

void ZegoStreamContext::_setVideoMirror(bool mirror, int mirrorMode)
{
    enablePreviewMirror(mirror);
    // The value sent when mirroring is off or the mode is unknown. With mirror on, modes 0, 1 and
    // 2 become 0, 1 and 3; note that 2 does not map to itself.
    int mode = 2;
    if (mirror) {
        switch (mirrorMode) {
        case 0: mode = 0; break;
        case 1: mode = 1; break;
        case 2: mode = 3; break;
        // An unknown mode is treated as no mirroring: for mirror=true and mode 7 the preview
        // mirror goes on above, off again here, and the mode stays 2.
        default: enablePreviewMirror(false); break;
        }
    }
    ZEGO::AV::SetVideoMirrorMode(mode, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::SetVideoMirrorMode, value=%d", mode);
}

void ZegoStreamContext::_setPreviewViewMode(int mode)
{
    m_previewViewMode = mode;
    // Only mode 1 becomes 0; every other value becomes 1. The member above keeps the caller's own
    // value, not this one.
    const int value = mode == 1 ? 0 : 1;
    ZEGO::AV::SetPreviewViewMode(ZEGO::AV::ZegoVideoViewMode(value), ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::SetPreviewViewMode, value=%d", value);
}

void ZegoStreamContext::_setCaptureRotation(int rotation)
{
    m_captureRotation = rotation;
    const int degrees = rotation == 1 ? 270 : rotation == 2 ? 180 : rotation == 3 ? 90 : 0;
    // Stored and logged only: the ZEGO engine is not given the rotation, whether it should is open.
    zegoMediaLog("ZEGO set ZEGO::AV::SetCaptureFrameRotation, value=%d", degrees);
}

void ZegoStreamContext::onDeviceChanged(int deviceType, const QString &deviceId, DeviceState deviceState)
{
    if (!m_joinedChannel)
        return;
    // An unknown type, like an unknown state below, is passed on as 0 and not dropped, so
    // listeners must cope with 0.
    const int type = deviceType == 0 ? StreamDeviceTypeMicrophone
                     : deviceType == 1 ? StreamDeviceTypeSpeaker
                     : deviceType == 2 ? StreamDeviceTypeCamera
                                       : 0;
    const int state = deviceState == ZEGO::AV::Device_Added     ? StreamDeviceWorkingStateAdded
                      : deviceState == ZEGO::AV::Device_Deleted ? StreamDeviceWorkingStateRemoved
                                                                : 0;
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceType(type), deviceId,
                                                               StreamDeviceWorkingState(state));
}

void ZegoStreamContext::onDeviceVolumeChanged(AudioDeviceType deviceType, const QString &deviceId,
                                              VolumeType volumeType, uint volume, bool muted)
{
    if (!m_joinedChannel)
        return;
    StreamContextSignal *hub = StreamContextSignal::instance();
    if (deviceType == ZEGO::AV::AudioDevice_Input) {
        // Either capture's microphone counts, and only its mute state is reported, not its volume.
        // Events of other microphones are ignored.
        if ((m_cameraCapture && deviceId == m_cameraCapture->audioDeviceId())
            || (m_screenCapture && deviceId == m_screenCapture->audioDeviceId()))
            emit hub->signal_microphoneMuteChanged(muted);
    } else if (deviceType == ZEGO::AV::AudioDevice_Output && deviceId == m_currentSpeakerId) {
        // The endpoint is the speaker device itself and yields mute and volume; the simple volume
        // yields the application's mute alone.
        if (volumeType == ZEGO::AV::Volume_EndPoint) {
            emit hub->signal_speakerMuteChanged(muted);
            emit hub->signal_speakerVolumeChanged(int(volume));
        } else if (volumeType == ZEGO::AV::Volume_Simple) {
            emit hub->signal_applicationMuteChanged(muted);
        }
    }
}

void ZegoStreamContext::onDeviceError(const QString &deviceName, int errorCode)
{
    // Unlike the two handlers above, this one does not wait for a joined channel, so errors during
    // start or login are reported too.
    const DeviceError *error = &kOtherDeviceError;
    for (const DeviceError &known : kDeviceErrors)
        if (deviceName == QLatin1String(known.name))
            error = &known;
    if (error->type == 2)
        m_devicesNeedRetest = true;
    // The two-argument arg() fills both places in one pass, so a "%2" inside a device name is not
    // replaced. Camera error 5 gives "zego-camera-error:camera,5" for the reporter, while the
    // signal carries "device:camera, raw error code:5".
    const QString message = QString::fromLatin1(error->format).arg(deviceName, QString::number(errorCode));
    qDebug().noquote() << QStringLiteral("zego-onDeviceError,%1,%2").arg(deviceName, QString::number(errorCode));
    eventReporter()->onDeviceError(QLatin1String(error->code), message);
    emit StreamContextSignal::instance()->signal_deviceError(
        error->type, QStringLiteral("device:%1, raw error code:%2").arg(deviceName, QString::number(errorCode)));
}
