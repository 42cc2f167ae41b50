#include "adapter/streamcontext/StreamContext.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include <QDebug>

#include <algorithm>

namespace {

StreamContext *g_current = nullptr;
StreamContext *g_rtmp = nullptr;
bool g_initialized = false;
bool g_uninitializing = false;

// Settings are numbers in decimal; an absent or broken value counts as 0.
int settingAsInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

StreamContext::~StreamContext() = default;

// ---- process-wide state ----

StreamContext *StreamContext::currentContext()
{
    return g_current;
}

void StreamContext::setCurrentContext(StreamContext *context)
{
    g_current = context;
}

StreamContext *StreamContext::rtmpContext()
{
    return g_rtmp;
}

void StreamContext::setRtmpContext(StreamContext *context)
{
    g_rtmp = context;
}

void StreamContext::setInitialized(bool initialized)
{
    g_initialized = initialized;
}

bool StreamContext::initialized()
{
    return g_initialized;
}

void StreamContext::setUninitializing(bool uninitializing)
{
    g_uninitializing = uninitializing;
}

bool StreamContext::uninitializing()
{
    return g_uninitializing;
}

bool StreamContext::isInitialized()
{
    // A teardown under way counts as neither initialised nor uninitialised: nothing starts on an
    // engine that is being stopped, and no new engine starts before it has stopped.
    return g_initialized && !g_uninitializing;
}

bool StreamContext::isUninitialized()
{
    return !g_initialized && !g_uninitializing;
}

void StreamContext::uninitialize()
{
    qDebug() << "stream context uninitialing?" << g_initialized;
    if (!g_initialized || g_uninitializing)
        return;
    // Each teardown clears pointers and, for the current context, the flag; so both are read
    // first. A separate RTMP context goes before the current one, whose teardown clears the
    // flag a live-mode context checks before releasing its share of the SDK.
    StreamContext *const current = g_current;
    StreamContext *const rtmp = g_rtmp;
    if (rtmp && rtmp != current)
        rtmp->_uninitialize();
    if (current)
        current->_uninitialize();
}

void StreamContext::destroyContexts()
{
    if (g_initialized)
        return;
    if (g_rtmp && g_rtmp != g_current)
        delete g_rtmp;
    g_rtmp = nullptr;
    delete g_current;
    g_current = nullptr;
    if (StreamSession *session = StreamSession::instance()) {
        StreamSession::setInstance(nullptr);
        delete session;
    }
}

QString StreamContext::normalizedStreamId(const QString &userId, int streamType)
{
    int type = streamType;
    if (streamType & StreamTypeVideo)
        type = StreamTypeVideo;
    else if (streamType & StreamTypeImage)
        type = StreamTypeImage;
    return QStringLiteral("%1_%2").arg(userId, QString::number(type));
}

void StreamContext::setLocalStreamQuality(StreamQuality quality)
{
    if (quality == m_streamQuality)
        return;
    m_streamQuality = quality;
    emit StreamContextSignal::instance()->signal_streamQualityChanged(quality);
}

// ---- forwarders ----

bool StreamContext::updateConfig(const QString &configJson)
{
    return g_current && g_current->_updateConfig(configJson);
}

QHash<QString, QString> StreamContext::getCameraDevices()
{
    return g_current ? g_current->_getCameraDevices() : QHash<QString, QString>();
}

QHash<QString, QString> StreamContext::getMicDevices()
{
    return g_current ? g_current->_getMicDevices() : QHash<QString, QString>();
}

QHash<QString, QString> StreamContext::getAudioPlayerDevices()
{
    return g_current ? g_current->_getAudioPlayerDevices() : QHash<QString, QString>();
}

QString StreamContext::makeStreamId(const QString &userId, int streamType)
{
    return g_current ? g_current->_makeStreamId(userId, streamType) : QString();
}

PlayerAdapter *StreamContext::createPlayerAdapter()
{
    return g_current ? g_current->_createPlayerAdapter() : nullptr;
}

PlayerAdapter *StreamContext::createMainStreamPlayer()
{
    return g_rtmp ? g_rtmp->_createPlayerAdapter() : nullptr;
}

CaptureAdapter *StreamContext::createCameraCaptureAdapter()
{
    return g_current ? g_current->_createCameraCaptureAdapter() : nullptr;
}

CaptureAdapter *StreamContext::createScreenCaptureAdapter()
{
    return g_current ? g_current->_createScreenCaptureAdapter() : nullptr;
}

void StreamContext::setPlayVolume(int volume)
{
    if (g_current)
        g_current->_setPlayVolume(volume);
    if (g_rtmp && g_rtmp != g_current)
        g_rtmp->_setPlayVolume(volume);
}

bool StreamContext::isScreenCaptureSupported()
{
    return g_current && g_current->_isScreenCaptureSupported();
}

bool StreamContext::supportsWideResolution()
{
    return g_current && g_current->_supportsWideResolution();
}

void StreamContext::refreshDevices()
{
    if (g_current)
        g_current->_refreshDevices();
}

bool StreamContext::supportsVolumeIndication()
{
    return g_current && g_current->_supportsVolumeIndication();
}

bool StreamContext::enableAudioVolumeIndication(bool enable)
{
    return g_current && g_current->_enableAudioVolumeIndication(enable);
}

bool StreamContext::supportsSystemVolume()
{
    return g_current && g_current->_supportsSystemVolume();
}

int StreamContext::getSystemVolume()
{
    return g_current ? g_current->_getSystemVolume() : 0;
}

void StreamContext::setSystemVolume(int volume)
{
    if (g_current)
        g_current->_setSystemVolume(volume);
}

void StreamContext::setFixedCaptureResolution(int width, int height)
{
    if (g_current)
        g_current->_setFixedCaptureResolution(width, height);
}

bool StreamContext::supportsQosItem(const QString &key)
{
    return g_current && g_current->_supportsQosItem(key);
}

bool StreamContext::testDevicesOnJoin()
{
    return g_current && g_current->_testDevicesOnJoin();
}

bool StreamContext::supportsDeviceTestItem(const QString &item)
{
    return g_current && g_current->_supportsDeviceTestItem(item);
}

void StreamContext::testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview)
{
    if (g_current)
        g_current->_testInputDevices(microphoneId, cameraId, preview);
}

void StreamContext::testSpeaker(const QString &speakerId, const QString &audioFile)
{
    if (g_current)
        g_current->_testSpeaker(speakerId, audioFile);
}

bool StreamContext::canTestSpeaker()
{
    return g_current && g_current->_canTestSpeaker();
}

int StreamContext::getCaptureSoundLevel()
{
    return g_current ? g_current->_getCaptureSoundLevel() : 0;
}

QString StreamContext::getCurrentSpeaker()
{
    return g_current ? g_current->_getCurrentSpeaker() : QString();
}

bool StreamContext::setCurrentSpeaker(const QString &speakerId)
{
    bool result = false;
    if (g_current)
        result = g_current->_setCurrentSpeaker(speakerId);
    if (g_rtmp && g_rtmp != g_current)
        g_rtmp->_setCurrentSpeaker(speakerId);
    return result;
}

QString StreamContext::getDefaultSpeaker()
{
    return g_current ? g_current->_getDefaultSpeaker() : QString();
}

void StreamContext::stopDeviceTest()
{
    if (g_current)
        g_current->_stopDeviceTest();
}

bool StreamContext::restoresCaptureOnDeviceChange()
{
    return g_current && g_current->_restoresCaptureOnDeviceChange();
}

bool StreamContext::supportsSystemVolumePolling()
{
    return g_current && g_current->_supportsSystemVolumePolling();
}

bool StreamContext::isSpeakerMute()
{
    return g_current && g_current->_isSpeakerMute();
}

void StreamContext::setSpeakerMute(bool mute)
{
    if (g_current)
        g_current->_setSpeakerMute(mute);
}

bool StreamContext::isMicrophoneMute()
{
    return g_current && g_current->_isMicrophoneMute();
}

void StreamContext::setMicrophoneMute(bool mute)
{
    qDebug() << "micsound:setMicrophoneMute:" << mute;
    if (g_current)
        g_current->_setMicrophoneMute(mute);
}

bool StreamContext::isApplicationMute()
{
    return g_current && g_current->_isApplicationMute();
}

void StreamContext::setApplicationMute(bool mute)
{
    if (g_current)
        g_current->_setApplicationMute(mute);
}

int StreamContext::isLocalStream(const QString &streamId)
{
    return g_current ? g_current->_isLocalStream(streamId) : 0;
}

void StreamContext::requestDeviceRetest()
{
    if (g_current)
        g_current->_requestDeviceRetest();
}

bool StreamContext::restoresCaptureOnCameraRemoved()
{
    return g_current && g_current->_restoresCaptureOnCameraRemoved();
}

bool StreamContext::mixStream(const MixStreamConfig &config)
{
    return g_current && g_current->_mixStream(config);
}

void StreamContext::setVideoMirror(bool mirror, int mirrorMode)
{
    if (g_current)
        g_current->_setVideoMirror(mirror, mirrorMode);
}

void StreamContext::applyMirrorSetting()
{
    if (g_current)
        g_current->_applyMirrorSetting();
}

bool StreamContext::sendMessage(const QString &message)
{
    return g_current && g_current->_sendMessage(message);
}

bool StreamContext::supportsSideChannel()
{
    return g_current && g_current->_supportsSideChannel();
}

int StreamContext::getCaptureRotation()
{
    return g_current ? g_current->_getCaptureRotation() : 0;
}

void StreamContext::setCaptureRotation(int rotation)
{
    if (g_current)
        g_current->_setCaptureRotation(rotation);
}

int StreamContext::getPreviewViewMode()
{
    return g_current ? g_current->_getPreviewViewMode() : 1;
}

void StreamContext::setPreviewViewMode(int mode)
{
    if (g_current)
        g_current->_setPreviewViewMode(mode);
}

void StreamContext::enterRoom(const QString &roomId)
{
    if (g_current)
        g_current->_enterRoom(roomId);
}

void StreamContext::leaveRoom(const QString &roomId)
{
    if (g_current)
        g_current->_leaveRoom(roomId);
}

StreamQuality StreamContext::getStreamQuality()
{
    return g_current ? g_current->m_streamQuality : 0;
}

QString StreamContext::getStreamQos(const QString &streamUrl)
{
    return g_current ? g_current->m_streamQosTexts.value(streamUrl) : QString();
}

QString StreamContext::getDownStreamQos(const QString &streamUrl)
{
    if (g_current && g_current->m_downStreamQosTexts.contains(streamUrl))
        return g_current->m_downStreamQosTexts.value(streamUrl);
    // A separate RTMP context still plays its streams while no engine is current, so it is asked then too.
    if (g_rtmp && g_rtmp != g_current) {
        qDebug() << "StreamContext::getDownStreamQos" << g_current << g_rtmp;
        // Keys in ascending order: with several containing the id, every call gives the same one.
        QStringList keys = g_rtmp->m_downStreamQosTexts.keys();
        std::sort(keys.begin(), keys.end());
        for (const QString &key : qAsConst(keys))
            if (key.contains(streamUrl))
                return g_rtmp->m_downStreamQosTexts.value(key);
    }
    return QString();
}

QString StreamContext::getUserIdFromStreamId(const QString &streamId)
{
    const QStringList parts = streamId.split(QLatin1Char('_'));
    return parts.size() < 2 ? QString() : parts.at(parts.size() - 2);
}

void StreamContext::updateRemoteStreamQos(const QString &streamUrl, StreamQuality quality, const QString &qosJson)
{
    if (!g_current)
        return;
    g_current->m_streamQualities.insert(streamUrl, quality);
    g_current->m_streamQosTexts.insert(streamUrl, qosJson);
    emit StreamContextSignal::instance()->signal_remoteStreamQualityChanged(streamUrl, quality);
    emit StreamContextSignal::instance()->signal_streamQosUpdated(streamUrl, qosJson);
}

// ---- base behaviour ----

QString StreamContext::_makeStreamUrl(const QString &, int)
{
    return QString();
}

QStringList StreamContext::_makeStreamUrls(const QString &, int)
{
    return QStringList();
}

bool StreamContext::_isCameraCaptureSupported()
{
    return true;
}

bool StreamContext::_isScreenCaptureSupported()
{
    return true;
}

bool StreamContext::_isStreamTypeSupported(int)
{
    return true;
}

bool StreamContext::_supportsWideResolution()
{
    return true;
}

bool StreamContext::_supportsVolumeIndication()
{
    return true;
}

QStringList StreamContext::_getStreamCDNs()
{
    return QStringList();
}

bool StreamContext::_startServerRecording()
{
    return false;
}

bool StreamContext::_stopServerRecording()
{
    return false;
}

bool StreamContext::_supportsSystemVolume()
{
    return false;
}

int StreamContext::_getSystemVolume()
{
    return -1;
}

void StreamContext::_setSystemVolume(int) {}

bool StreamContext::_supportsAudioMixing()
{
    return false;
}

void StreamContext::_setFixedCaptureResolution(int, int) {}

bool StreamContext::_supportsQosItem(const QString &key)
{
    return m_qosKeys.contains(key);
}

bool StreamContext::_testDevicesOnJoin()
{
    return false;
}

bool StreamContext::_supportsDeviceTestItem(const QString &item)
{
    return m_deviceTestItems.contains(item);
}

bool StreamContext::_canTestSpeaker()
{
    return false;
}

void StreamContext::_stopDeviceTest() {}

bool StreamContext::_startEchoTest(bool)
{
    return false;
}

bool StreamContext::_restoresCaptureOnDeviceChange()
{
    return true;
}

bool StreamContext::_supportsSystemVolumePolling()
{
    return false;
}

bool StreamContext::_isSpeakerMute()
{
    return false;
}

void StreamContext::_setSpeakerMute(bool) {}

bool StreamContext::_isMicrophoneMute()
{
    return false;
}

void StreamContext::_setMicrophoneMute(bool) {}

bool StreamContext::_isApplicationMute()
{
    return false;
}

void StreamContext::_setApplicationMute(bool) {}

void StreamContext::_requestDeviceRetest()
{
    m_devicesNeedRetest = true;
}

bool StreamContext::_restoresCaptureOnCameraRemoved()
{
    return false;
}

bool StreamContext::_mixStream(const MixStreamConfig &)
{
    return false;
}

void StreamContext::_setVideoMirror(bool, int) {}

void StreamContext::_applyMirrorSetting()
{
    ClientContext *client = ClientContext::instance();
    const int mirrorMode = client ? settingAsInt(client->getConfigValue(QStringLiteral("videomirrormode"))) : 0;
    const int status = client ? settingAsInt(client->getMirroringStatus()) : 0;
    _setVideoMirror(mirrorMode == 1, status);
}

bool StreamContext::_sendMessage(const QString &)
{
    return false;
}

bool StreamContext::_supportsSideChannel()
{
    return false;
}

int StreamContext::_getCaptureRotation()
{
    return m_captureRotation;
}

void StreamContext::_setCaptureRotation(int) {}

int StreamContext::_getPreviewViewMode()
{
    return m_previewViewMode;
}

void StreamContext::_setPreviewViewMode(int) {}

void StreamContext::_enterRoom(const QString &) {}

void StreamContext::_leaveRoom(const QString &) {}

void StreamContext::_resetStreamQos()
{
    m_streamQuality = 0;
    m_downStreamQosTexts.clear();
    m_streamQosTexts.clear();
    m_streamQualities.clear();
}

void StreamContext::finishUninitialize()
{
    setInitialized(false);
    deleteLater();
    setCurrentContext(nullptr);
    if (StreamSession *session = StreamSession::instance()) {
        // Withdraws the own streams from the class and leaves the media room, not only the tables.
        session->reset();
        session->deleteLater();
        StreamSession::setInstance(nullptr);
    }
    emit StreamContextSignal::instance()->signal_uninitialized();
}
