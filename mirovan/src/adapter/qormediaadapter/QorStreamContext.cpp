/*
 * Runs the device and engine side of a stream context: it caches the camera, microphone and
 * speaker lists, sets speaker choice and volume in the SDK and plays the speaker test. Entering a
 * room enumerates the devices, registers for device notices and starts the QoS and volume timers;
 * leaving ends the notices and timers. A device notice carries only a signed id, and the device
 * concerned is found by comparing a fresh enumeration with the cached list. Teardown ends the
 * timers, notices and speaker test before giving up the SDK reference, then clears the global
 * pointers that lead here.
 */
#include "adapter/qormediaadapter/QorStreamContext.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/qormediaadapter/RtcDeviceStateCallback.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include <QDebug>
#include <QTimerEvent>

#include <cstring>

namespace {

constexpr int kQosPeriodMs = 5000;
constexpr int kVolumePeriodMs = 500;
constexpr int kOverlayFinished = 1010;

} // namespace

QorStreamContext::QorStreamContext() : m_deviceStateCallback(std::make_unique<RtcDeviceStateCallback>())
{
    m_qosKeys << QStringLiteral("upBitrate") << QStringLiteral("upFps") << QStringLiteral("upQuality")
              << QStringLiteral("upJitter") << QStringLiteral("downBitrate") << QStringLiteral("downFps")
              << QStringLiteral("downQuality") << QStringLiteral("downJitter");
    m_deviceTestItems << QStringLiteral("camera") << QStringLiteral("microphone") << QStringLiteral("speaker")
                      << QStringLiteral("speakerListen");
    connect(this, &QorStreamContext::signal_cameraDeviceChanged, this, &QorStreamContext::onCameraDeviceChanged);
    connect(this, &QorStreamContext::signal_microphoneDeviceChanged, this,
            &QorStreamContext::onMicrophoneDeviceChanged);
    connect(this, &QorStreamContext::signal_speakerDeviceChanged, this, &QorStreamContext::onSpeakerDeviceChanged);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceError, this,
            &QorStreamContext::onDeviceError);
    // The callback object learns its context here, but the SDK gets the callback only in
    // onEnterRoom.
    m_deviceStateCallback->setContext(this);
}

QorStreamContext::~QorStreamContext()
{
    // After _uninitialize these steps find nothing left to do: the timer ids are -1, the installed
    // flag is false and the test capture is null. They matter when the object is destroyed without
    // it.
    stopTimers();
    // The SDK must never call into this object once it is gone.
    unregisterDeviceCallback();
    if (m_speakerTestCapture) {
        m_speakerTestCapture->Release();
        m_speakerTestCapture = nullptr;
    }
}

// The level is the number of bounds the volume exceeds, from 0 to 8. Bounds are inclusive: 10
// gives level 0, 11 gives 1, 50 passes 10, 20, 30 and 44 and gives 4, and 93 gives 8. The level
// check comes before the table access, so the loop never reads past the eighth bound.
StreamVolumeLevel QorStreamContext::volumeLevelOf(int volume)
{
    static const int kUpperBounds[] = {10, 20, 30, 44, 58, 72, 84, 92};
    int level = 0;
    while (level < 8 && volume > kUpperBounds[level])
        ++level;
    return static_cast<StreamVolumeLevel>(level);
}

void QorStreamContext::_uninitialize()
{
    qDebug() << "QorStreamContext::_uninitialize";
    setUninitializing(true);
    // Neither a tick before the deferred deletion nor a device notice may reach the stopped SDK.
    stopTimers();
    unregisterDeviceCallback();
    // The speaker test's capture is an SDK object and must go before the SDK stops; the live
    // mode's own teardown leaves a running test to this point.
    stopTestSpeaker();
    // No COM apartment was entered at the start, so there is no CoUninitialize to balance it.
    QorMediaSdkHolder::uninitialize();
    // Only the current context owns the initialised flag and the stream session; a separate RTMP
    // context going away must leave both to the running engine.
    const bool wasCurrent = currentContext() == this;
    if (wasCurrent)
        setInitialized(false);
    // Deletion is only queued, so this object stays valid for the comparisons and calls below.
    // wasCurrent was taken earlier because currentContext() no longer matches once the pointer is
    // cleared.
    deleteLater();
    if (wasCurrent)
        setCurrentContext(nullptr);
    if (rtmpContext() == this)
        setRtmpContext(nullptr);
    if (wasCurrent) {
        if (StreamSession *session = StreamSession::instance()) {
            session->reset();
            session->deleteLater();
            StreamSession::setInstance(nullptr);
        }
    }
    // Lowered before the signal goes out, so a slot that starts a service from it does not find
    // the teardown still marked as running.
    setUninitializing(false);
    // Only the engine's own end is announced: the manager starts a waiting service on this signal.
    if (wasCurrent)
        emit StreamContextSignal::instance()->signal_uninitialized();
}

QHash<QString, QString> QorStreamContext::_getCameraDevices()
{
    return m_cameras;
}

QHash<QString, QString> QorStreamContext::_getMicDevices()
{
    return m_microphones;
}

QHash<QString, QString> QorStreamContext::_getAudioPlayerDevices()
{
    return m_speakers;
}

void QorStreamContext::_setPlayVolume(int volume)
{
    m_playVolume = volume;
    emit signal_volumeChanged(volume);
}

bool QorStreamContext::_isStreamTypeSupported(int streamType)
{
    // Only the exact combination of all three types is refused; a single type or a pair such as
    // video with audio passes.
    return streamType != (StreamTypeVideo | StreamTypeAudio | StreamTypeImage);
}

void QorStreamContext::_refreshDevices()
{
    // Without an initialised engine the cached lists stay as they are and no refresh signal is
    // sent.
    if (!initialized())
        return;
    enumerateAll();
    emit StreamContextSignal::instance()->signal_deviceRefreshed(true);
}

QStringList QorStreamContext::_getStreamCDNs()
{
    ClientContext *client = ClientContext::instance();
    const QString text = client ? client->getConfigValue(QStringLiteral("streamCDNs")) : QString();
    // Empty parts are dropped, so "a;;b;" yields two entries, and a missing client or an empty
    // setting yields an empty list.
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

int QorStreamContext::_getSystemVolume()
{
    bool muted = false;
    int volume = 0;
    // -1 marks a failed read and so stays distinct from a real volume of 0.
    return QorMediaSdk::GetSpeakerVolume(muted, volume) == 0 ? volume : -1;
}

void QorStreamContext::_setSystemVolume(int volume)
{
    // While no default speaker is known, the volume is also remembered, and onEnterRoom can apply
    // it again after selecting the default speaker. The SDK call below is made in either case and
    // also unmutes.
    if (m_defaultSpeaker.isEmpty())
        m_pendingSpeakerVolume = volume;
    QorMediaSdk::SetSpeakerVolume(false, volume);
    emit StreamContextSignal::instance()->signal_speakerVolumeChanged(volume);
}

void QorStreamContext::_testSpeaker(const QString &speakerId, const QString &audioFile)
{
    qDebug().noquote() << "RTC-Call:devicetest:QorStreamContext::_testSpeaker:audioFile:" + audioFile;
    if (audioFile.isEmpty()) {
        stopTestSpeaker();
        return;
    }
    // This comes before the check for a running test, so a call during a test can switch the
    // speaker while the file already playing goes on.
    _setCurrentSpeaker(speakerId.isEmpty() ? m_defaultSpeaker : speakerId);
    if (m_speakerTestCapture)
        return;
    QorMediaSdk::OverlayInfo overlay;
    // The zeroed record also ends the path string: memcpy copies no terminator, so the length
    // check below must leave at least one byte of the area free.
    std::memset(&overlay, 0, sizeof overlay);
    const QByteArray path = audioFile.toUtf8();
    if (path.size() >= int(sizeof overlay.path)) {
        // The record has a fixed path area and a cut path names another file; a test capture
        // without its file would play nothing and hold off every later test until stopped.
        qWarning() << "[ERROR] QorStreamContext::_testSpeaker: audio file path too long:" << path.size();
        return;
    }
    std::memcpy(overlay.path, path.constData(), std::size_t(path.size()));
    overlay.factor = 1.0f;
    m_speakerTestCapture = QorMediaSdk::CreateRtcCapture();
    if (!m_speakerTestCapture) {
        qWarning() << "[ERROR] QorStreamContext::_testSpeaker: the SDK made no capture";
        return;
    }
    // This object is itself the capture's callback, so the capture has to be released before the
    // object goes away, as the destructor and stopTestSpeaker both do.
    m_speakerTestCapture->SetCaptureCallback(this, nullptr);
    // The unique connection keeps one end-of-file signal from restarting the preview twice.
    connect(this, &QorStreamContext::signal_speakerTestPlayOver, this, &QorStreamContext::onSpeakerTestPlayOver,
            Qt::UniqueConnection);
    m_testOverlayId = m_speakerTestCapture->AddOverlay(&overlay);
    m_speakerTestCapture->SetCamera("");
    m_speakerTestCapture->SetMicrophone("");
    m_speakerTestCapture->SetCaptureSize(320, 180, 15);
    m_speakerTestCapture->MuteLocalPlayback(false);
    m_speakerTestCapture->StartPreview();
    qDebug() << "devicetest:QorStreamContext::_testSpeaker,test now";
}

void QorStreamContext::stopTestSpeaker()
{
    qDebug() << "RTC-Call:QorStreamContext::stopTestSpeaker";
    if (!m_speakerTestCapture)
        return;
    // The overlay is removed while its capture still exists, so Release comes last. Only ids above
    // 0 count as an added overlay.
    m_speakerTestCapture->StopPreview(0);
    if (m_testOverlayId > 0) {
        m_speakerTestCapture->RemoveOverlay(m_testOverlayId);
        m_testOverlayId = 0;
    }
    disconnect(this, &QorStreamContext::signal_speakerTestPlayOver, this, &QorStreamContext::onSpeakerTestPlayOver);
    m_speakerTestCapture->Release();
    m_speakerTestCapture = nullptr;
}

void QorStreamContext::OnCaptureEvent(QorMediaSdk::CaptureEvent event, int, void *, void *)
{
    // Other capture events are ignored. The restart is left to the slot, so the capture is not
    // stopped and started from inside its own callback.
    if (event == kOverlayFinished) {
        qDebug() << "QorStreamContext::OnCaptureEvent: OVERLAY_FILE_COMPLETION ";
        emit signal_speakerTestPlayOver(); // queued: this object lives on the main thread
    }
}

QString QorStreamContext::_getCurrentSpeaker()
{
    return m_currentSpeaker;
}

bool QorStreamContext::_setCurrentSpeaker(const QString &speakerId)
{
    qDebug().noquote() << "QorStreamContext::_setCurrentSpeaker: " + speakerId;
    // An empty id or the one already selected counts as success without an SDK call. onEnterRoom
    // therefore cannot use this method to apply a kept choice again and calls the SDK directly.
    if (speakerId.isEmpty() || speakerId == m_currentSpeaker)
        return true;
    m_currentSpeaker = speakerId;
    return QorMediaSdk::SetSpeakerDevice(speakerId.toUtf8().constData()) == 0;
}

QString QorStreamContext::_getDefaultSpeaker()
{
    return m_defaultSpeaker;
}

bool QorStreamContext::_isSpeakerMute()
{
    bool muted = false;
    int volume = 0;
    // A failed read is reported as not muted.
    return QorMediaSdk::GetSpeakerVolume(muted, volume) == 0 && muted;
}

void QorStreamContext::_setSpeakerMute(bool mute)
{
    bool muted = false;
    int volume = 0;
    // The SDK call sets mute and volume together, so the volume just read is written back: muting
    // at 40 sends (true, 40). After a failed read nothing is written, otherwise the placeholder
    // volume of 0 could be set.
    if (QorMediaSdk::GetSpeakerVolume(muted, volume) == 0 && muted != mute)
        QorMediaSdk::SetSpeakerVolume(mute, volume);
}

bool QorStreamContext::_isApplicationMute()
{
    bool muted = false;
    int volume = 0;
    return QorMediaSdk::GetCurrentAppSessionVolume(muted, volume) == 0 && muted;
}

void QorStreamContext::_setApplicationMute(bool mute)
{
    bool muted = false;
    int volume = 0;
    // Works like _setSpeakerMute, but on the application's own audio session, leaving the
    // speaker's mute state alone.
    if (QorMediaSdk::GetCurrentAppSessionVolume(muted, volume) == 0 && muted != mute)
        QorMediaSdk::SetCurrentAppSessionVolume(mute, volume);
}

void QorStreamContext::onEnterRoom(QString roomId)
{
    qDebug().noquote() << "QorStreamContext::onEnterRoom:" + roomId;
    StreamSession *session = StreamSession::instance();
    // A second entry while a room is held is answered with an empty room id; the held room, its
    // timers and its callback stay untouched.
    if (!m_roomId.isEmpty()) {
        if (session)
            emit session->signal_enteredStreamRoom(QString());
        return;
    }
    m_inRoom = true;
    // Has to come before the speaker choice below, because enumerating the speakers fills
    // m_defaultSpeaker. It also gives later device notices a current list to be compared with.
    enumerateAll();
    QorMediaSdk::SetDeviceStateCallback(m_deviceStateCallback.get());
    m_deviceCallbackInstalled = true;
    if (!m_currentSpeaker.isEmpty()) {
        QorMediaSdk::SetSpeakerDevice(m_currentSpeaker.toUtf8().constData());
    } else {
        _setCurrentSpeaker(m_defaultSpeaker);
        // A remembered volume is used once and then cleared, so a later entry does not override a
        // newer setting.
        if (m_pendingSpeakerVolume > 0) {
            QorMediaSdk::SetSpeakerVolume(false, m_pendingSpeakerVolume);
            m_pendingSpeakerVolume = 0;
        }
    }
    _resetStreamQos();
    m_roomId = roomId;
    if (!roomId.isEmpty())
        QorMediaSdk::SetConfId(roomId.toUtf8().constData());
    if (session)
        emit session->signal_enteredStreamRoom(roomId);
    // A negative id means the timer is not running, which prevents starting a second one. With
    // periods of 5000 and 500 ms, about ten volume ticks fall on each QoS tick.
    if (m_qosTimer < 0)
        m_qosTimer = startTimer(kQosPeriodMs);
    if (m_volumeTimer < 0)
        m_volumeTimer = startTimer(kVolumePeriodMs);
}

void QorStreamContext::onLeftRoom(QString roomId)
{
    // Without a held room nothing happens, not even the left signal, so a repeated leave is
    // harmless.
    if (m_roomId.isEmpty())
        return;
    m_inRoom = false;
    unregisterDeviceCallback();
    _resetStreamQos();
    stopTimers();
    // Emptying the id is what lets the next onEnterRoom past its guard.
    m_roomId.clear();
    QorMediaSdk::SetConfId(nullptr);
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_leftStreamRoom(roomId);
}

void QorStreamContext::onCameraDeviceChanged(int id)
{
    applyDeviceChange(StreamDeviceTypeCamera, m_cameras, id);
}

void QorStreamContext::onMicrophoneDeviceChanged(int id)
{
    applyDeviceChange(StreamDeviceTypeMicrophone, m_microphones, id);
}

void QorStreamContext::onSpeakerDeviceChanged(int id)
{
    applyDeviceChange(StreamDeviceTypeSpeaker, m_speakers, id);
}

void QorStreamContext::onSpeakerTestPlayOver()
{
    qDebug() << "RTC-Call:QorStreamContext::onSpeakerTestPlayOver";
    // The signal is queued, so the test may have been stopped between the end of the file and this
    // call.
    if (!m_speakerTestCapture)
        return;
    // Restarting the preview plays the file again, so the test repeats until stopTestSpeaker ends
    // it.
    m_speakerTestCapture->StopPreview(0);
    m_speakerTestCapture->StartPreview();
}

void QorStreamContext::onDeviceError(int code, QString)
{
    if (code == 2)
        m_devicesNeedRetest = true;
}

void QorStreamContext::timerEvent(QTimerEvent *event)
{
    if (!m_inRoom)
        return;
    if (event->timerId() == m_qosTimer)
        updateStreamQos();
    else if (event->timerId() == m_volumeTimer)
        updateVolumeIndication();
}

void QorStreamContext::enumerateAll()
{
    m_cameras = enumerate(StreamDeviceTypeCamera);
    m_microphones = enumerate(StreamDeviceTypeMicrophone);
    m_speakers = enumerate(StreamDeviceTypeSpeaker);
}

QHash<QString, QString> QorStreamContext::enumerate(StreamDeviceType kind)
{
    using CountFn = int (*)();
    using DeviceFn = int (*)(int, QorMediaSdk::DeviceInfo *);
    // The camera functions are the starting choice, so a kind other than microphone or speaker
    // lists cameras. The count and device functions must be replaced as a pair, since the index
    // runs up to that count.
    CountFn count = QorMediaSdk::GetCameraDeviceCount;
    DeviceFn device = QorMediaSdk::GetCameraDevice;
    const char *label = "--cameras: count=";
    if (kind == StreamDeviceTypeMicrophone) {
        count = QorMediaSdk::GetMicrophoneCount;
        device = QorMediaSdk::GetMicrophone;
        label = "-mics: count=";
    } else if (kind == StreamDeviceTypeSpeaker) {
        count = QorMediaSdk::GetSpeakerDeviceCount;
        device = QorMediaSdk::GetSpeakerDevice;
        label = "-speakers: count=";
    }
    QHash<QString, QString> devices;
    const int total = count();
    for (int i = 0; i < total; ++i) {
        QorMediaSdk::DeviceInfo info;
        std::memset(&info, 0, sizeof info);
        // A record the SDK failed to fill would list a device with an empty id.
        if (device(i, &info) != 0)
            continue;
        // The length is bounded by the field size, so an id or name that fills its whole area
        // without a terminator is still read correctly.
        const QString id = QString::fromUtf8(info.id, int(strnlen(info.id, sizeof info.id)));
        devices.insert(id, QString::fromUtf8(info.name, int(strnlen(info.name, sizeof info.name))));
        // A side effect of listing speakers: the default is updated only when a record is flagged,
        // so the former default stays if none is.
        if (kind == StreamDeviceTypeSpeaker && info.isDefault)
            m_defaultSpeaker = id;
    }
    qDebug().noquote() << label + QString::number(total) + ", list:" << devices;
    return devices;
}

// Only the sign of id is used: positive looks for an added device, negative for a removed one.
// With A and B cached, a fresh list of A, B and C and id 1 reports C as added; a fresh list of A
// alone and id -1 reports B as removed. At most one device is reported per call, while the cache
// takes over the whole fresh list.
void QorStreamContext::applyDeviceChange(StreamDeviceType kind, QHash<QString, QString> &cache, int id)
{
    const QHash<QString, QString> fresh = enumerate(kind);
    if (id > 0) {
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
            if (!cache.contains(it.key())) {
                cache = fresh;
                emit StreamContextSignal::instance()->signal_deviceChanged(kind, it.key(),
                                                                           StreamDeviceWorkingStateAdded);
                return;
            }
        }
    } else if (id < 0) {
        for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
            if (!fresh.contains(it.key())) {
                // Copied before the cache is replaced, because the iterator points into the old
                // cache. The added branch needs no copy, as its iterator runs over fresh.
                const QString removed = it.key();
                cache = fresh;
                emit StreamContextSignal::instance()->signal_deviceChanged(kind, removed,
                                                                           StreamDeviceWorkingStateRemoved);
                return;
            }
        }
    }
    // Reached with id 0 or when no matching difference was found; the list is then updated without
    // a signal.
    cache = fresh;
}

void QorStreamContext::stopTimers()
{
    if (m_qosTimer >= 0)
        killTimer(m_qosTimer);
    if (m_volumeTimer >= 0)
        killTimer(m_volumeTimer);
    // Resetting the ids makes a second call harmless and lets onEnterRoom start the timers again.
    m_qosTimer = -1;
    m_volumeTimer = -1;
}

void QorStreamContext::unregisterDeviceCallback()
{
    // The flag limits this to a context that registered the callback itself, so one that never
    // entered a room does not clear another's registration.
    if (!m_deviceCallbackInstalled)
        return;
    QorMediaSdk::SetDeviceStateCallback(nullptr);
    m_deviceCallbackInstalled = false;
}
