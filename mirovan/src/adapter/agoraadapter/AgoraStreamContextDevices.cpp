// The device side of the Agora context: device lists through the SDK's device managers (taken
// for each operation and released right after), volumes and mutes, device tests and the echo
// test outside a channel, device notices and the SDK's error codes.
#include "adapter/agoraadapter/AgoraStreamContext.h"

#include "adapter/agoraadapter/AgoraCameraCaptureAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QFrame>

#include <memory>

using namespace agora::rtc;

namespace {

// Releases an SDK interface when it goes out of scope.
template <typename T>
struct Releaser
{
    // SDK interfaces are given back through release(), never with delete, which is why a plain
    // unique_ptr will not do.
    void operator()(T *p) const
    {
        if (p)
            p->release();
    }
};
// Locals are destroyed in reverse order, so a collection declared after its manager is released
// before it.
template <typename T>
using Held = std::unique_ptr<T, Releaser<T>>;

// Camera ids carry the prefix outside the SDK calls: "@device:pnp:cam1" becomes "cam1", and an id
// without the prefix comes back unchanged.
QString stripPrefix(const QString &id)
{
    QString stripped = id;
    if (stripped.startsWith(QLatin1String(AgoraStreamContext::kDevicePrefix)))
        stripped.remove(QLatin1String(AgoraStreamContext::kDevicePrefix));
    return stripped;
}

// A device id for the SDK: null for an empty one (the SDK's default).
struct DeviceId
{
    // The bytes live in this object, so the pointer from get() is valid only as long as it is. A
    // temporary built inside a call's argument lasts until that call has returned.
    explicit DeviceId(const QString &id) : bytes(id.toUtf8()), empty(id.isEmpty()) {}
    const char *get() const { return empty ? nullptr : bytes.constData(); }
    QByteArray bytes;
    bool empty;
};

// One group of SDK error codes that are handled alike. The kind is passed on as the first value of
// signal_deviceError, and in the text %1 takes the code and %2 the SDK's message.
struct DeviceErrorRow
{
    QList<int> codes;
    int kind; // 0: no device error signal
    const char *reportCode;
    const char *reportText;
};

// No code stands in two rows, so the order of the rows does not matter; keep it so when adding
// codes, because onEngineError stops at the first match.
const QList<DeviceErrorRow> &deviceErrorTable()
{
    static const QList<DeviceErrorRow> table{
        {{1003, 1501}, 2, "1000", "Agora-camera-error-%1,%2"},
        {{1008, 1009, 1015}, 4, "1002", "Agora-speaker-error-%1,%2"},
        {{1011, 1012, 1017, 1303, 1304}, 3, "1001", "Agora-mic-error-%1,%2"},
        {{1002}, 0, "1008", "Agora-audio-error-%1,%2"},
    };
    return table;
}

// Types without a counterpart, the application playout device among them, give 0.
int mappedDeviceType(int sdkType)
{
    switch (sdkType) {
    case AUDIO_PLAYOUT_DEVICE:
        return StreamDeviceTypeSpeaker;
    case AUDIO_RECORDING_DEVICE:
        return StreamDeviceTypeMicrophone;
    case VIDEO_CAPTURE_DEVICE:
        return StreamDeviceTypeCamera;
    default:
        return 0;
    }
}

// The state is tested bit by bit and the first match wins, so a state with both the active and the
// disabled bit counts as added. The id must be the SDK's own, without the camera prefix, for the
// comparison with the general device to work.
int mappedDeviceState(int sdkType, const QString &id, int state)
{
    if (state & MEDIA_DEVICE_STATE_ACTIVE)
        return StreamDeviceWorkingStateAdded;
    if (state & MEDIA_DEVICE_STATE_DISABLED)
        return StreamDeviceWorkingStateDisabled;
    if (state & MEDIA_DEVICE_STATE_NOT_PRESENT)
        return StreamDeviceWorkingStateNotPresent;
    if (state & MEDIA_DEVICE_STATE_UNPLUGGED)
        return StreamDeviceWorkingStateRemoved;
    if (sdkType == -1 && id == QLatin1String("General-device-guid"))
        return StreamDeviceWorkingStateGeneral;
    return StreamDeviceWorkingStateUnknown;
}

} // namespace

// The caller owns the interface it gets and must release it, so put the result straight into a
// Held. Null means that there is no engine or that it refused the interface.
IAudioDeviceManager *AgoraStreamContext::audioDeviceManager() const
{
    void *manager = nullptr;
    if (!m_engine || m_engine->queryInterface(AGORA_IID_AUDIO_DEVICE_MANAGER, &manager) != 0)
        return nullptr;
    return static_cast<IAudioDeviceManager *>(manager);
}

// Ownership and the null result are as for audioDeviceManager.
IVideoDeviceManager *AgoraStreamContext::videoDeviceManager() const
{
    void *manager = nullptr;
    if (!m_engine || m_engine->queryInterface(AGORA_IID_VIDEO_DEVICE_MANAGER, &manager) != 0)
        return nullptr;
    return static_cast<IVideoDeviceManager *>(manager);
}

// Maps prefixed ids to names. As the ids handed out here carry the prefix, they must go through
// stripPrefix before they return to the SDK. Without a manager or a collection the result is
// empty.
QHash<QString, QString> AgoraStreamContext::_getCameraDevices()
{
    qDebug() << "AgoraStreamContext::_getCameraDevices";
    QHash<QString, QString> cameras;
    Held<IVideoDeviceManager> manager(videoDeviceManager());
    if (!manager) {
        qCritical() << "-- videoDeviceManager is null";
    } else if (Held<IVideoDeviceCollection> collection{manager->enumerateVideoDevices()}) {
        char name[kDeviceTextSize] = {}, id[kDeviceTextSize] = {};
        for (int i = 0; i < collection->getCount(); ++i)
            if (collection->getDevice(i, name, id) == 0)
                cameras.insert(QLatin1String(kDevicePrefix) + QString::fromUtf8(id), QString::fromUtf8(name));
    }
    qDebug() << "--cameras: count=" << cameras.size() << ", list:" << cameras;
    return cameras;
}

// Serves both lists, differing only in the collection asked for. Unlike camera ids, audio ids are
// stored just as the SDK gives them, so they can be passed back unchanged.
QHash<QString, QString> AgoraStreamContext::audioDevices(bool playback)
{
    const char *kind = playback ? "--speakers" : "--mics";
    QHash<QString, QString> devices;
    Held<IAudioDeviceManager> manager(audioDeviceManager());
    if (!manager) {
        qCritical() << "-- audioDeviceManager is null";
    } else if (Held<IAudioDeviceCollection> collection{playback ? manager->enumeratePlaybackDevices()
                                                                 : manager->enumerateRecordingDevices()}) {
        char name[kDeviceTextSize] = {}, id[kDeviceTextSize] = {};
        for (int i = 0; i < collection->getCount(); ++i) {
            // A device that cannot be read is passed over, and the rest of the list is still
            // collected.
            if (collection->getDevice(i, name, id) != 0)
                continue;
            const QString deviceName = QString::fromUtf8(name);
            // Matched by name and for both kinds, so such a device is offered neither as a speaker
            // nor as a microphone.
            if (deviceName.contains(QLatin1String("Soundflower"))) {
                qDebug().noquote() << QStringLiteral("%1: take out").arg(QLatin1String(kind)) << deviceName;
                continue;
            }
            devices.insert(QString::fromUtf8(id), deviceName);
        }
    }
    qDebug().noquote() << QStringLiteral("%1: count=%2").arg(QLatin1String(kind)).arg(devices.size())
                       << (playback ? ",list:" : ", list:") << devices;
    return devices;
}

QHash<QString, QString> AgoraStreamContext::_getMicDevices()
{
    qDebug() << "AgoraStreamContext::_getMicDevices";
    return audioDevices(false);
}

QHash<QString, QString> AgoraStreamContext::_getAudioPlayerDevices()
{
    qDebug() << "AgoraStreamContext::_getAudioPlayerDevices";
    return audioDevices(true);
}

void AgoraStreamContext::_refreshDevices()
{
    // Emitted whether or not initialised, as this engine's own device operations define it.
    emit StreamContextSignal::instance()->signal_deviceRefreshed(true);
}

// Hands the adapter's chosen devices to the SDK. An empty id becomes null and so selects the
// default device; only the camera id needs its prefix removed.
void AgoraStreamContext::updateCaptureDevices(AgoraCaptureAdapter *adapter)
{
    if (!adapter)
        return;
    qDebug() << "AgoraStreamContext::updateCaptureDevices";
    if (Held<IAudioDeviceManager> audio{audioDeviceManager()})
        audio->setRecordingDevice(DeviceId(adapter->microphoneId()).get());
    if (Held<IVideoDeviceManager> video{videoDeviceManager()})
        video->setDevice(DeviceId(stripPrefix(adapter->cameraId())).get());
}

void AgoraStreamContext::_setPlayVolume(int volume)
{
    // The single-precision factor times the volume, kept wider and truncated: 100 gives 254.
    const int sdkVolume = int(double(volume) * double(2.55f));
    // The engine parameter and the device volume are set independently, so if one interface is
    // missing the other is still set. Both get the same scaled value: 0 stays 0 and 50 gives 127.
    if (m_parameters)
        m_parameters->setInt("che.audio.output.volume", sdkVolume);
    if (Held<IAudioDeviceManager> audio{audioDeviceManager()})
        audio->setPlaybackDeviceVolume(sdkVolume);
}

// Returns a percentage, or -1 when the volume cannot be read, which keeps a failure apart from a
// true volume of 0.
int AgoraStreamContext::_getSystemVolume()
{
    Held<IAudioDeviceManager> audio(audioDeviceManager());
    if (!audio) {
        qDebug() << "AgoraStreamContext::_getSystemVolume: failed, audioDeviceManager is null";
        return -1;
    }
    int volume = 0;
    if (audio->getPlaybackDeviceVolume(&volume) != 0) {
        qDebug() << "AgoraStreamContext::_getSystemVolume: failed";
        return -1;
    }
    // Multiplied before dividing, since integer division first would give 0 for everything below
    // 255. So 255 gives 100, 254 gives 99 and 128 gives 50.
    return volume * 100 / 255;
}

// Empty when there is no manager or the SDK reports an error.
QString AgoraStreamContext::readPlaybackDevice() const
{
    Held<IAudioDeviceManager> audio(audioDeviceManager());
    char id[kDeviceTextSize] = {};
    if (!audio || audio->getPlaybackDevice(id) != 0)
        return QString();
    return QString::fromUtf8(id).trimmed();
}

QString AgoraStreamContext::_getCurrentSpeaker()
{
    // The SDK is asked only while no id is known. The id it reports is then set explicitly as the
    // playback device, with null for an empty one; later calls return the stored id, and an empty
    // one is looked up again.
    if (m_currentSpeakerId.isEmpty()) {
        m_currentSpeakerId = readPlaybackDevice();
        if (Held<IAudioDeviceManager> audio{audioDeviceManager()}) {
            const int result = audio->setPlaybackDevice(DeviceId(m_currentSpeakerId).get());
            if (result != 0)
                qDebug() << "--failed to set speaker: code=" << result;
        }
    }
    return m_currentSpeakerId;
}

bool AgoraStreamContext::_setCurrentSpeaker(const QString &speakerId)
{
    qDebug().noquote() << "AgoraStreamContext::_setCurrentSpeaker:" + speakerId;
    // An empty id, or the one already current, counts as done without a call to the SDK.
    if (speakerId.isEmpty() || speakerId == m_currentSpeakerId)
        return true;
    Held<IAudioDeviceManager> audio(audioDeviceManager());
    if (!audio)
        return false;
    m_currentSpeakerId = speakerId;
    const int result = audio->setPlaybackDevice(DeviceId(speakerId).get());
    if (result != 0) {
        qDebug() << "--failed to set speaker: code=" << result;
        return false;
    }
    return true;
}

// Asks the SDK on every call, unlike _getCurrentSpeaker, which keeps an id once it has one.
QString AgoraStreamContext::_getDefaultSpeaker()
{
    return readPlaybackDevice();
}

bool AgoraStreamContext::_isSpeakerMute()
{
    Held<IAudioDeviceManager> audio(audioDeviceManager());
    bool mute = false;
    // The flag is looked at only after a successful read, so a missing manager or a failed call
    // reads as not muted.
    return audio && audio->getPlaybackDeviceMute(&mute) == 0 && mute;
}

void AgoraStreamContext::_setSpeakerMute(bool mute)
{
    if (Held<IAudioDeviceManager> audio{audioDeviceManager()})
        audio->setPlaybackDeviceMute(mute);
}

bool AgoraStreamContext::_isMicrophoneMute()
{
    Held<IAudioDeviceManager> audio(audioDeviceManager());
    bool mute = false;
    return audio && audio->getRecordingDeviceMute(&mute) == 0 && mute;
}

void AgoraStreamContext::_setMicrophoneMute(bool mute)
{
    if (Held<IAudioDeviceManager> audio{audioDeviceManager()})
        audio->setRecordingDeviceMute(mute);
}

// The program's own mute is reached through the collection of playback devices, not through the
// manager. As with the device mutes, a failure at any step reads as not muted.
bool AgoraStreamContext::_isApplicationMute()
{
    Held<IAudioDeviceManager> audio(audioDeviceManager());
    if (!audio)
        return false;
    Held<IAudioDeviceCollection> playback(audio->enumeratePlaybackDevices());
    bool mute = false;
    return playback && playback->isApplicationMute(mute) == 0 && mute;
}

void AgoraStreamContext::_setApplicationMute(bool mute)
{
    Held<IAudioDeviceManager> audio(audioDeviceManager());
    if (!audio)
        return;
    if (Held<IAudioDeviceCollection> playback{audio->enumeratePlaybackDevices()})
        playback->setApplicationMute(mute);
}

bool AgoraStreamContext::_supportsDeviceTestItem(const QString &item)
{
    // This item depends on the channel alone and is refused once joined; other items are looked up
    // in the configured list.
    if (item == QLatin1String("speakerListen"))
        return !m_joinedChannel;
    return m_deviceTestItems.contains(item);
}

// Works in two ways. In or entering a channel no SDK test is started, and only the camera
// adapter's preview and a pending camera restart are handled. Outside one, each id is compared
// with that of the previous call: an empty id stops the test, a new id switches it and an
// unchanged id leaves it running.
void AgoraStreamContext::_testInputDevices(const QString &micId, const QString &cameraId, QFrame *frame)
{
    if (!isInitialized())
        return;
    if (m_joinedChannel || m_joiningChannel) {
        if (m_joinedChannel && m_cameraCapture)
            static_cast<ICameraCapture *>(m_cameraCapture)->setTestPreviewFrame(frame);
        // Without a camera adapter the request stays set, so the restart is not lost.
        if (!cameraId.isEmpty() && m_devicesNeedRetest && m_cameraCapture) {
            // Cleared before the restart, so that a camera error raised by the restart can set it
            // again.
            m_devicesNeedRetest = false;
            m_cameraCapture->restartCamera();
        }
        return;
    }
    qDebug().noquote() << QStringLiteral("AgoraStreamContext::_testInputDevices: micId=%1, cameraId=%2").arg(micId, cameraId);
    if (Held<IVideoDeviceManager> video{videoDeviceManager()}) {
        if (cameraId.isEmpty()) {
            video->stopDeviceTest();
        } else if (cameraId != m_testCameraId) {
            if (!m_testCameraId.isEmpty())
                video->stopDeviceTest();
            // The lists hand out prefixed camera ids while the SDK expects its own, hence the
            // stripping.
            video->setDevice(DeviceId(stripPrefix(cameraId)).get());
            // The SDK draws into the frame's native window, which winId() creates if the widget
            // has none yet; without a frame the view is null.
            video->startDeviceTest(frame ? reinterpret_cast<view_t>(frame->winId()) : nullptr);
        }
    } else {
        qDebug() << "--videoDeviceManager is null";
    }
    // Besides the comparison in the next call, this id tells _stopDeviceTest that there is a test
    // to stop and onEngineError that the camera is in use.
    m_testCameraId = cameraId;
    if (Held<IAudioDeviceManager> audio{audioDeviceManager()}) {
        if (micId.isEmpty()) {
            audio->stopRecordingDeviceTest();
            // The two audio tests are handled as a pair: after the recording test stops, the
            // playback test is started again if a speaker file is set. _testSpeaker does the same
            // the other way round.
            if (!m_testSpeakerFile.isEmpty())
                audio->startPlaybackDeviceTest(m_testSpeakerFile.toUtf8().constData());
        } else if (micId != m_testMicId) {
            if (!m_testMicId.isEmpty()) {
                audio->stopRecordingDeviceTest();
                if (!m_testSpeakerFile.isEmpty())
                    audio->startPlaybackDeviceTest(m_testSpeakerFile.toUtf8().constData());
            }
            audio->setRecordingDevice(micId.toUtf8().constData());
            // During an echo test the new microphone is still selected, but no recording test is
            // started beside it.
            if (!m_echoTestRunning)
                audio->startRecordingDeviceTest(500);
        }
    } else {
        qDebug() << "-- audioDeviceManager is null";
    }
    m_testMicId = micId;
}

// Runs only outside a channel and while none is being joined. An empty file stops the test;
// otherwise the file is played on the given speaker, or on the default one for an empty id.
void AgoraStreamContext::_testSpeaker(const QString &speakerId, const QString &audioFile)
{
    if (!isInitialized() || m_joinedChannel || m_joiningChannel)
        return;
    qDebug().noquote() << QStringLiteral("AgoraStreamContext::_testSpeaker: speakerId=%1, audionFile=%2").arg(speakerId, audioFile);
    Held<IAudioDeviceManager> audio(audioDeviceManager());
    if (!audio) {
        qDebug() << "--audioDeviceManager is null";
        return;
    }
    // Stored before the branches, because _testInputDevices reads it to decide whether to start
    // playback again.
    m_testSpeakerFile = audioFile;
    if (audioFile.isEmpty()) {
        audio->stopPlaybackDeviceTest();
        if (!m_testMicId.isEmpty())
            audio->startRecordingDeviceTest(500);
    } else if (speakerId.isEmpty() || speakerId != m_testSpeakerId) {
        // Reached for a changed speaker and each time for an empty id. A repeated call with the
        // same named speaker therefore leaves the running test alone, while a repeated call with
        // an empty id starts playback afresh.
        audio->stopPlaybackDeviceTest();
        if (!m_testMicId.isEmpty())
            audio->startRecordingDeviceTest(500);
        audio->setPlaybackDevice(DeviceId(speakerId).get());
        audio->startPlaybackDeviceTest(audioFile.toUtf8().constData());
    }
    m_testSpeakerId = speakerId;
}

// Ends whatever tests are under way, using the stored ids and the file to tell which were asked
// for. joinChannel calls it before it enters a channel.
void AgoraStreamContext::_stopDeviceTest()
{
    qDebug() << "AgoraStreamContext::_stopDeviceTest:" << m_joinedChannel;
    if (!isInitialized())
        return;
    if (m_cameraCapture)
        static_cast<ICameraCapture *>(m_cameraCapture)->setTestPreviewFrame(nullptr);
    // Does nothing unless an echo test is running, so it can be called here without a check.
    _startEchoTest(false);
    if (!m_testCameraId.isEmpty())
        if (Held<IVideoDeviceManager> video{videoDeviceManager()})
            video->stopDeviceTest();
    if (!m_testMicId.isEmpty() || !m_testSpeakerFile.isEmpty()) {
        if (Held<IAudioDeviceManager> audio{audioDeviceManager()}) {
            if (!m_testMicId.isEmpty())
                audio->stopRecordingDeviceTest();
            if (!m_testSpeakerFile.isEmpty())
                audio->stopPlaybackDeviceTest();
        }
    }
    // Cleared so that the next test of the same device is seen as new and starts, and so that
    // camera errors outside a channel are no longer counted as errors of a device in use.
    m_testCameraId.clear();
    m_testMicId.clear();
    m_testSpeakerId.clear();
    m_testSpeakerFile.clear();
}

// True only when the SDK accepted the start or the stop. Stopping when no test runs gives false
// without a call to the SDK, and once joined both requests are refused.
bool AgoraStreamContext::_startEchoTest(bool start)
{
    if (m_joinedChannel || !m_engine)
        return false;
    if (start) {
        const int result = m_engine->startEchoTest();
        if (result == 0) {
            m_echoTestRunning = true;
            return true;
        }
        qDebug() << "AgoraStreamContext::_startEchoTest:true, ret=" << result;
        return false;
    }
    if (!m_echoTestRunning)
        return false;
    const int result = m_engine->stopEchoTest();
    // Cleared whatever the result, since a flag left set would keep _testInputDevices from
    // starting recording tests.
    m_echoTestRunning = false;
    if (result == 0)
        return true;
    qDebug() << "AgoraStreamContext::_startEchoTest:false, ret=" << result;
    return false;
}

void AgoraStreamContext::onDeviceChanged(int deviceType, QString deviceId, int deviceState)
{
    const int type = mappedDeviceType(deviceType);
    // Camera ids get the prefix here so that they match the keys of _getCameraDevices; the state
    // below is worked out from the bare id.
    const QString id = type == StreamDeviceTypeCamera ? QLatin1String(kDevicePrefix) + deviceId : deviceId;
    emit StreamContextSignal::instance()->signal_deviceChanged(
        StreamDeviceType(type), id, StreamDeviceWorkingState(mappedDeviceState(deviceType, deviceId, deviceState)));
}

void AgoraStreamContext::onAudioDeviceVolumeChanged(MEDIA_DEVICE_TYPE deviceType, int volume, bool muted)
{
    // The count is read before it is raised, so without a mute change the 1st, 6th and 11th
    // notices are logged. This keeps a dragged volume slider from filling the log.
    if (muted != m_lastDeviceMuted || m_deviceVolumeCalls % 5 == 0)
        qDebug().noquote() << QStringLiteral("AgoraStreamContext::onAudioDeviceVolumeChanged: deviceType=%1, volume=%2,muted=%3")
                                  .arg(int(deviceType))
                                  .arg(volume)
                                  .arg(muted);
    m_lastDeviceMuted = muted;
    ++m_deviceVolumeCalls;
    StreamContextSignal *signals_ = StreamContextSignal::instance();
    switch (deviceType) {
    case AUDIO_PLAYOUT_DEVICE:
        emit signals_->signal_speakerMuteChanged(muted);
        // Turns the SDK's scale back into a percentage, cut to a whole number: 255 gives 100 and
        // 128 gives 50, the same as _getSystemVolume.
        emit signals_->signal_speakerVolumeChanged(int(volume / 2.55));
        break;
    case AUDIO_RECORDING_DEVICE:
        emit signals_->signal_microphoneMuteChanged(muted);
        // For the microphone only the mute is passed on; its volume is not.
        break;
    case AUDIO_APPLICATION_PLAYOUT_DEVICE:
        emit signals_->signal_applicationMuteChanged(muted);
        break;
    default:
        break;
    }
}

// Sorts the SDK's codes into four cases: a refused join is rolled back, a refused leave is
// completed, a known device error is signalled and reported by its table row, and anything else is
// only reported.
void AgoraStreamContext::onEngineError(int err, QString msg)
{
    qDebug().noquote() << QStringLiteral("AgoraStreamContext::onEngineError:code-%1,msg-%2").arg(err).arg(msg);
    switch (err) {
    case ERR_JOIN_CHANNEL_REJECTED:
    case ERR_INVALID_APP_ID:
    case ERR_INVALID_CHANNEL_NAME:
        // Outside a room there is no join to roll back, and this also drops a second error for a
        // join that has already been undone, as m_inRoom is cleared below.
        if (!m_inRoom)
            return;
        if (m_engine) {
            // Switches local video off and lifts the mutes that joinChannel sets when sending is
            // off.
            enableLocalVideo(false);
            muteLocalAudioStream(false);
            muteLocalVideoStream(false);
        }
        m_joiningChannel = false;
        m_inRoom = false;
        disconnectChannelSignals();
        reportKeyEventWithLevel(ReportEvent::avJoinRet, KeyTipCode::media1000, ReportEvent::avJoinRet, 1,
                                QStringLiteral("firstjoin error:%1").arg(err));
        // The empty channel id tells the session that the join failed, as in joinChannel.
        if (StreamSession *session = StreamSession::instance())
            emit session->signal_enteredStreamRoom(QString());
        return;
    case ERR_LEAVE_CHANNEL_REJECTED:
        // A refused leave is finished as if confirmed; otherwise m_leavingChannel would stay set
        // and a parked join would wait until its polls ran out.
        onLeftChannel();
        return;
    default:
        break;
    }
    for (const DeviceErrorRow &row : deviceErrorTable()) {
        if (!row.codes.contains(err))
            continue;
        if (row.kind == 2) {
            // A camera error counts only while the camera is in use (a test or the channel).
            if (m_testCameraId.isEmpty() && !m_joinedChannel)
                return;
            // _testInputDevices picks this up when it is next called with a camera id in the
            // channel, and restarts the camera.
            m_devicesNeedRetest = true;
        }
        // A row of kind 0, such as that of code 1002, is reported without a device signal.
        if (row.kind != 0)
            emit StreamContextSignal::instance()->signal_deviceError(row.kind, msg);
        // Code 1501 gives "Agora-camera-error-1501," followed by the message. The message is
        // filled in last, so a percent sign in it is not taken for a placeholder.
        reportMediaTip(QLatin1String(row.reportCode), QString::fromLatin1(row.reportText).arg(err).arg(msg),
                       ReportModule::agora, QString::number(err));
        return;
    }
    reportMediaTip(ErrorCode::media1006, QStringLiteral("Agora-error-%1,%2").arg(err).arg(msg), ReportModule::agora,
                   QString::number(err));
}
