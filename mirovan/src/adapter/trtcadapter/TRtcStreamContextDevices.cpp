// The TRTC context's devices: lists, speaker choice, volumes and mutes, device tests, mirroring
// and rotation, and the SDK's device notices and errors.
#include "adapter/trtcadapter/TRtcStreamContext.h"

#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/trtcadapter/TRtcCameraCaptureAdapter.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <media/trtc/TRTCCloud.h>

#include <QFrame>

namespace {

struct ErrorClass
{
    QVector<int> codes;
    int kind;
    const char *tipCode;
};

// Device errors by SDK code: the signal's kind and the media tip's code.
const ErrorClass kErrorClasses[] = {
    {{-1301, -1314, -1315, -1316}, 2, "1000"},
    {{-1302, -1317, -1318, -1319, -1320}, 3, "1001"},
    {{-1321, -1322, -1323}, 4, "1002"},
};
constexpr int kCameraWarning = 1112;

const QString &kService = ReportModule::trtc;

QString tipMessage(int code, const QString &text)
{
    return QStringLiteral("Trtc-error-%1,%2").arg(code).arg(text);
}

TXView viewOf(QFrame *frame)
{
    return frame ? reinterpret_cast<TXView>(frame->winId()) : nullptr;
}

} // namespace

QString TRtcStreamContext::stripDevicePrefix(const QString &id)
{
    const QString prefix = QLatin1String(kDevicePrefix);
    if (!id.startsWith(prefix))
        return id;
    QString stripped = id;
    return stripped.remove(prefix);
}

QHash<QString, QString> TRtcStreamContext::deviceList(const char *name, bool camera, bool speakers)
{
    QHash<QString, QString> devices;
    if (!m_tRtcEngine)
        return devices;
    zegoMediaLog("TRTC TRtcStreamContext::%s start", name);
    trtc::ITRTCDeviceCollection *collection = camera                ? m_tRtcEngine->getCameraDevicesList()
                                              : !speakers ? m_tRtcEngine->getMicDevicesList()
                                                                                 : m_tRtcEngine->getSpeakerDevicesList();
    if (!collection)
        return devices;
    for (std::uint32_t i = 0; i < collection->getCount(); ++i) {
        const QString pid = QString::fromUtf8(collection->getDevicePID(i));
        const QString deviceName = QString::fromUtf8(collection->getDeviceName(i));
        zegoMediaLog("TRTC TRtcStreamContext::%s, pid=%s, name=%s", name, pid.toUtf8().constData(),
                     deviceName.toUtf8().constData());
        if (!camera && deviceName.contains(QLatin1String("Soundflower"))) {
            zegoMediaLog("TRTC TRtcStreamContext::%s, take out %s", name, deviceName.toUtf8().constData());
            continue;
        }
        devices.insert(camera ? QLatin1String(kDevicePrefix) + pid : pid, deviceName);
    }
    collection->release();
    zegoMediaLog("TRTC TRtcStreamContext::%s finish, count=%d", name, devices.size());
    return devices;
}

QHash<QString, QString> TRtcStreamContext::_getCameraDevices()
{
    return deviceList("_getCameraDevices", true, false);
}

QHash<QString, QString> TRtcStreamContext::_getMicDevices()
{
    return deviceList("_getMicDevices", false, false);
}

QHash<QString, QString> TRtcStreamContext::_getAudioPlayerDevices()
{
    return deviceList("_getAudioPlayerDevices", false, true);
}

void TRtcStreamContext::_refreshDevices()
{
    // Emitted whether or not initialised, as this engine's own device operations define it.
    emit StreamContextSignal::instance()->signal_deviceRefreshed(true);
}

QString TRtcStreamContext::readPlaybackDevice() const
{
    if (!m_tRtcEngine)
        return QString();
    trtc::ITRTCDeviceInfo *info = m_tRtcEngine->getCurrentSpeakerDevice();
    if (!info)
        return QString();
    const QString id = QString::fromUtf8(info->getDevicePID());
    info->release();
    return id;
}

QString TRtcStreamContext::_getCurrentSpeaker()
{
    if (m_currentSpeakerId.isEmpty())
        m_currentSpeakerId = readPlaybackDevice();
    return m_currentSpeakerId;
}

QString TRtcStreamContext::_getDefaultSpeaker()
{
    return readPlaybackDevice();
}

bool TRtcStreamContext::_setCurrentSpeaker(const QString &speakerId)
{
    zegoMediaLog("TRTC TRtcStreamContext::_setCurrentSpeaker, speakerId=%s", speakerId.toUtf8().constData());
    if (speakerId.isEmpty() || speakerId == m_currentSpeakerId)
        return true;
    m_currentSpeakerId = speakerId;
    if (m_tRtcEngine) {
        m_tRtcEngine->setCurrentSpeakerDevice(speakerId.toUtf8().constData());
        zegoMediaLog("TRTC set setCurrentSpeakerDevice, speakerId=%s", speakerId.toUtf8().constData());
    }
    return true;
}

void TRtcStreamContext::_setPlayVolume(int volume)
{
    _setSystemVolume(volume);
}

void TRtcStreamContext::_setSystemVolume(int volume)
{
    // The SDK takes an unsigned volume: a negative one would wrap to the loudest.
    if (m_tRtcEngine)
        m_tRtcEngine->setCurrentSpeakerVolume(std::uint32_t(qMax(0, volume)));
    zegoMediaLog("TRTC set setCurrentSpeakerVolume, volume=%d", volume);
}

int TRtcStreamContext::_getSystemVolume()
{
    return m_tRtcEngine ? int(m_tRtcEngine->getCurrentSpeakerVolume()) : 0;
}

bool TRtcStreamContext::_isSpeakerMute()
{
    const bool mute = m_tRtcEngine && m_tRtcEngine->getCurrentSpeakerDeviceMute();
    zegoMediaLog("TRTC set getCurrentSpeakerDeviceMute, mute=%d", int(mute));
    return mute;
}

void TRtcStreamContext::_setSpeakerMute(bool mute)
{
    if (m_tRtcEngine)
        m_tRtcEngine->setCurrentSpeakerDeviceMute(mute);
    zegoMediaLog("TRTC set setCurrentSpeakerDeviceMute, mute=%d", int(mute));
}

bool TRtcStreamContext::_isMicrophoneMute()
{
    const bool mute = m_tRtcEngine && m_tRtcEngine->getCurrentMicDeviceMute();
    zegoMediaLog("TRTC set getCurrentMicDeviceMute, mute=%d", int(mute));
    return mute;
}

void TRtcStreamContext::_setMicrophoneMute(bool mute)
{
    if (m_tRtcEngine)
        m_tRtcEngine->setCurrentMicDeviceMute(mute);
    zegoMediaLog("TRTC set setCurrentMicDeviceMute, mute=%d", int(mute));
}

void TRtcStreamContext::updateCaptureDevices(TRtcCameraCaptureAdapter *adapter)
{
    if (!adapter)
        return;
    const QString mic = adapter->microphoneId(), camera = adapter->cameraId();
    zegoMediaLog("TRTC TRtcStreamContext::updateCaptureDevices, mic=%s, camera=%s", mic.toUtf8().constData(),
                 camera.toUtf8().constData());
    if (!m_tRtcEngine)
        return;
    if (!mic.isEmpty()) {
        m_tRtcEngine->setCurrentMicDevice(mic.toUtf8().constData());
        zegoMediaLog("TRTC set setCurrentMicDevice, mic=%s", mic.toUtf8().constData());
    }
    if (!camera.isEmpty()) {
        const QByteArray id = stripDevicePrefix(camera).toUtf8();
        m_tRtcEngine->setCurrentCameraDevice(id.constData());
        zegoMediaLog("TRTC set setCurrentCameraDevice, camera=%s", id.constData());
    }
}

void TRtcStreamContext::setMixSpeaker(bool on)
{
    if (m_cameraCapture)
        m_cameraCapture->setMixSpeaker(on);
}

void TRtcStreamContext::_setCaptureRotation(int rotation)
{
    if (!m_tRtcEngine)
        return;
    m_captureRotation = rotation;
    m_tRtcEngine->setLocalViewRotation(rotation);
    zegoMediaLog("TRTC set setLocalViewRotation, rotation=%d", rotation);
    m_tRtcEngine->setVideoEncoderRotation(rotation);
    zegoMediaLog("TRTC set setVideoEncoderRotation, rotation=%d", rotation);
}

void TRtcStreamContext::_setVideoMirror(bool mirror, int status)
{
    if (!m_tRtcEngine)
        return;
    if (status == 0 || status == 1) {
        m_tRtcEngine->setLocalViewMirror(mirror);
        zegoMediaLog("TRTC set setLocalViewMirror, bMirro=%d", int(mirror));
    } else {
        m_tRtcEngine->setLocalViewMirror(false);
        zegoMediaLog("TRTC set setLocalViewMirror, else bMirro=%d", int(mirror));
    }
    if (status == 1 || status == 2) {
        m_tRtcEngine->setVideoEncoderMirror(mirror);
        zegoMediaLog("TRTC set setVideoEncoderMirror, bMirro=%d", int(mirror));
    } else {
        m_tRtcEngine->setVideoEncoderMirror(false);
        zegoMediaLog("TRTC set setVideoEncoderMirror, else bMirro=%d", int(mirror));
    }
}

void TRtcStreamContext::stopCameraTest()
{
    m_tRtcEngine->stopCameraDeviceTest();
    zegoMediaLog("TRTC set stopCameraDeviceTest");
}

void TRtcStreamContext::stopMicTest()
{
    m_tRtcEngine->stopMicDeviceTest();
    zegoMediaLog("TRTC set stopMicDeviceTest");
}

void TRtcStreamContext::stopSpeakerTest()
{
    m_tRtcEngine->stopSpeakerDeviceTest();
    zegoMediaLog("TRTC set stopSpeakerDeviceTest");
}

void TRtcStreamContext::_testInputDevices(const QString &micId, const QString &cameraId, QFrame *frame)
{
    if (!isInitialized() || !m_tRtcEngine)
        return;
    if (m_joinedChannel || m_joiningChannel) {
        if (m_joinedChannel && m_cameraCapture) {
            static_cast<ICameraCapture *>(m_cameraCapture)->setTestPreviewFrame(frame);
            _setCaptureRotation(cameraRotation());
            if (!cameraId.isEmpty() && m_devicesNeedRetest) {
                m_devicesNeedRetest = false;
                m_cameraCapture->restartCamera();
            }
        }
        return;
    }
    zegoMediaLog("TRTC TRtcStreamContext::_testInputDevices, micId=%s, camera=%s, frame=%p",
                 micId.toUtf8().constData(), cameraId.toUtf8().constData(), static_cast<void *>(frame));
    if (cameraId.isEmpty()) {
        stopCameraTest();
    } else if (cameraId != m_testCameraId) {
        if (!m_testCameraId.isEmpty())
            stopCameraTest();
        const QByteArray camera = stripDevicePrefix(cameraId).toUtf8();
        m_tRtcEngine->setCurrentCameraDevice(camera.constData());
        zegoMediaLog("TRTC set setCurrentCameraDevice, camera=%s", camera.constData());
        if (frame) {
            m_tRtcEngine->startCameraDeviceTest(viewOf(frame));
            zegoMediaLog("TRTC set startCameraDeviceTest, frame=%p", static_cast<void *>(frame));
            _setCaptureRotation(cameraRotation());
        }
    }
    m_testCameraId = cameraId;
    if (micId.isEmpty()) {
        stopMicTest();
    } else if (micId != m_testMicId) {
        if (!m_testMicId.isEmpty())
            stopMicTest();
        m_tRtcEngine->setCurrentMicDevice(micId.toUtf8().constData());
        zegoMediaLog("TRTC set setCurrentMicDevice, mic=%s", micId.toUtf8().constData());
        m_tRtcEngine->startMicDeviceTest(300);
        zegoMediaLog("TRTC set startMicDeviceTest, interval=%d", 300);
    }
    m_testMicId = micId;
}

void TRtcStreamContext::_testSpeaker(const QString &speakerId, const QString &audioFile)
{
    if (!isInitialized() || !m_tRtcEngine)
        return;
    zegoMediaLog("TRTC TRtcStreamContext::_testSpeaker, speakerId=%s, audioFile=%s", speakerId.toUtf8().constData(),
                 audioFile.toUtf8().constData());
    m_testSpeakerFile = audioFile;
    if (audioFile.isEmpty()) {
        stopSpeakerTest();
    } else if (speakerId != m_testSpeakerId || speakerId.isEmpty()) {
        stopSpeakerTest();
        m_tRtcEngine->setCurrentSpeakerDevice(speakerId.toUtf8().constData());
        zegoMediaLog("TRTC set setCurrentSpeakerDevice, speakerId=%s", speakerId.toUtf8().constData());
        m_tRtcEngine->startSpeakerDeviceTest(audioFile.toUtf8().constData());
        zegoMediaLog("TRTC set startSpeakerDeviceTest, audioFile=%s", audioFile.toUtf8().constData());
    }
    m_testSpeakerId = speakerId;
}

void TRtcStreamContext::_stopDeviceTest()
{
    zegoMediaLog("TRTC TRtcStreamContext::_stopDeviceTest, joinedChannel=%d", int(m_joinedChannel));
    if (!isInitialized() || !m_tRtcEngine)
        return;
    if (m_cameraCapture)
        static_cast<ICameraCapture *>(m_cameraCapture)->setTestPreviewFrame(nullptr);
    _startEchoTest(false);
    if (!m_testCameraId.isEmpty())
        stopCameraTest();
    if (!m_testMicId.isEmpty())
        stopMicTest();
    // A speaker test started without a speaker id still plays its file: the file tells it runs.
    if (!m_testSpeakerId.isEmpty() || !m_testSpeakerFile.isEmpty())
        stopSpeakerTest();
    m_testCameraId.clear();
    m_testMicId.clear();
    m_testSpeakerId.clear();
    m_testSpeakerFile.clear();
}

void TRtcStreamContext::onDeviceChange(const QString &deviceId, int type, int state)
{
    StreamDeviceType kind = StreamDeviceType(0);
    QString id = deviceId;
    if (type == TRTCDeviceTypeMic) {
        kind = StreamDeviceTypeMicrophone;
    } else if (type == TRTCDeviceTypeSpeaker) {
        kind = StreamDeviceTypeSpeaker;
    } else if (type == TRTCDeviceTypeCamera) {
        kind = StreamDeviceTypeCamera;
        id = QLatin1String(kDevicePrefix) + deviceId;
    }
    const StreamDeviceWorkingState working = state == 0   ? StreamDeviceWorkingStateAdded
                                             : state == 1 ? StreamDeviceWorkingStateRemoved
                                             : state == 2 ? StreamDeviceWorkingStateGeneral
                                                          : StreamDeviceWorkingStateUnknown;
    emit StreamContextSignal::instance()->signal_deviceChanged(kind, id, working);
}

void TRtcStreamContext::onTestMicVolume(int volume)
{
    m_captureSoundLevel = volume;
}

void TRtcStreamContext::onCameraDidReady()
{
    reportKeyTip(ReportModule::media, KeyTipCode::media1003, QStringLiteral("camera-ready"));
}

void TRtcStreamContext::onMicDidReady()
{
    reportKeyTip(ReportModule::media, KeyTipCode::media1003, QStringLiteral("mic-ready"));
}

void TRtcStreamContext::onAudioDeviceCaptureVolumeChanged(int, bool muted)
{
    emit StreamContextSignal::instance()->signal_microphoneMuteChanged(muted);
}

void TRtcStreamContext::onAudioDevicePlayoutVolumeChanged(int volume, bool muted)
{
    emit StreamContextSignal::instance()->signal_speakerMuteChanged(muted);
    emit StreamContextSignal::instance()->signal_speakerVolumeChanged(volume);
}

void TRtcStreamContext::onError(int errCode, const QString &errMsg)
{
    int kind = 10000;
    QString tipCode = QStringLiteral("1006");
    for (const ErrorClass &errorClass : kErrorClasses)
        if (errorClass.codes.contains(errCode)) {
            kind = errorClass.kind;
            tipCode = QLatin1String(errorClass.tipCode);
        }
    if (kind == 2)
        m_devicesNeedRetest = true;
    emit StreamContextSignal::instance()->signal_deviceError(kind, errMsg);
    reportMediaTip(tipCode, tipMessage(errCode, errMsg), kService, QString::number(errCode));
}

void TRtcStreamContext::onWarning(int warn, const QString &msg)
{
    if (warn != kCameraWarning)
        return;
    m_devicesNeedRetest = true;
    emit StreamContextSignal::instance()->signal_deviceError(2, msg);
    reportMediaTip(ErrorCode::media1000, tipMessage(warn, msg), kService, QString::number(warn));
}
