/*
 * Publishes a captured screen or window as a live stream through the ZEGO SDK and its screen
 * capture library. initialize() registers the callbacks and this object as the video source, and
 * onSdkInited() later confirms it. startCloudRecord() then logs in, captures and publishes, and
 * stopCloudRecord() undoes that in reverse. Frames travel on the capture thread through
 * OnScreenCaptureData() and deliver() to m_client, which m_clientMutex guards. Capture settings
 * made earlier are kept in members and sent when startCapture() runs.
 */
#include "ZegoRecordAdapter.h"

#include "RecorderOptions.h"
#include "ZegoCallback.h"

#include "logtext/LoggedMessage.h"
#include "media/zego/ZegoAVKit.h"

#include <QDebug>
#include <QDir>

namespace recorder {

namespace {

// Video source, bitrate, resolution and publish target all use this one channel, so they apply to
// the same stream.
constexpr int kMainChannel = 0;
// Counted in bytes after decoding: 32 bytes are 44 Base64 characters with padding.
constexpr int kSignatureSize = 32;
// 5 * 1024 * 1024.
constexpr unsigned long long kSdkLogSize = 5242880;
constexpr int kWindowCaptureMode = 5;

const char *audioDeviceName(ZEGO::AV::AudioDeviceType type)
{
    return type == ZEGO::AV::AudioDevice_Input ? "AudioDevice_Input" : "AudioDevice_Output";
}

// The size of the last captured frame, process-wide; touched by the capture thread only.
int g_frameWidth = 0;
int g_frameHeight = 0;

} // namespace

ZegoRecordAdapter::ZegoRecordAdapter(QObject *parent) : RecordAdapter(parent) {}

ZegoRecordAdapter::~ZegoRecordAdapter()
{
    // The window uninitialises first; this covers an adapter dropped without it.
    uninitialize();
}

// Success here means only that InitSDK took the request; the final result comes through
// onSdkInited(). The early returns leave both state flags false, so the host may call again with
// other options.
void ZegoRecordAdapter::initialize()
{
    if (m_initialized || m_initPending)
        return;
    const RecorderOptions &o = options();
    if (o.sdkAppId.isEmpty() || o.signKey.isEmpty()) {
        qDebug().noquote() << QStringLiteral("initialize fail,params is error,m_sdkAppId.isEmpty:%1,m_signKey.isEmpty:%2")
                                  .arg(o.sdkAppId.isEmpty() ? 1 : 0)
                                  .arg(o.signKey.isEmpty() ? 1 : 0);
        emit signal_captureError(105);
        return;
    }
    // The SDK reads exactly 32 bytes of signature: anything else is a bad parameter, not a read
    // past the end of a shorter key.
    const auto decoded = QByteArray::fromBase64Encoding(o.signKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Decoding is strict, so a stray character fails this test instead of being skipped.
    if (!decoded || decoded.decoded.size() != kSignatureSize) {
        qDebug() << "initialize fail,signKey does not decode to 32 bytes";
        emit signal_captureError(105);
        return;
    }
    const QByteArray signature = decoded.decoded;
    qDebug() << "initialize";
    // A log that cannot be set up does not stop the initialisation.
    setLogFile();

    // This also replaces a callback object left by an earlier attempt that InitSDK refused; that
    // one was unregistered at the time.
    m_callback = std::make_unique<ZegoCallback>();
    const bool callbackSet = ZEGO::AV::SetCallback2(m_callback.get());
    qDebug() << "sdk SetCallback ret=" << callbackSet;
    if (!callbackSet) {
        qDebug() << "sdk SetCallback fail";
        // The SDK did not take the pointer and nothing else is registered yet, so dropping the
        // object is the whole clean-up.
        m_callback.reset();
        emit signal_captureError(117);
        return;
    }
    ZEGO::AV::SetDeviceStateCallback(m_callback.get());
    qDebug() << "sdk SetDeviceStateCallback";
    ZegoSignalObject *relay = m_callback->signalObject();
    // With the default connection type, a signal emitted on an SDK thread is queued to the
    // adapter's thread. The handlers can therefore change the state flags without a lock, as long
    // as the host calls the adapter from that thread too.
    connect(relay, &ZegoSignalObject::signal_sdkInited, this, &ZegoRecordAdapter::onSdkInited);
    connect(relay, &ZegoSignalObject::signal_publishStateUpdated, this, &ZegoRecordAdapter::onPublishStateUpdated);
    connect(relay, &ZegoSignalObject::signal_updatePublishTargetState, this,
            &ZegoRecordAdapter::onUpdatePublishTargetState);
    connect(relay, &ZegoSignalObject::signal_deviceError, this, &ZegoRecordAdapter::onDeviceError);

    const bool typeSet = ZEGO::AV::SetBusinessType(o.businessType);
    qDebug().noquote() << QStringLiteral("sdk SetBusinessType type=%1,ret=%2").arg(o.businessType).arg(typeSet);
    // Reported but not fatal: the host can receive 106 and still end up with an initialised
    // adapter.
    if (!typeSet) {
        qDebug() << "sdk SetBusinessType fail";
        emit signal_captureError(106);
    }
    // The SDK now holds a plain pointer to the adapter, which unregisterCallbacks() has to
    // withdraw before the adapter is gone.
    ZEGO::VCAP::SetVideoCaptureFactory(this, kMainChannel);
    qDebug() << "sdk SetVideoCaptureFactory";
    ZEGO::AV::SetUseTestEnv(false);
    qDebug() << "sdk SetUseTestEnv";
    // A rate of 44100 gives audio_encoder_samplerate=44100.
    const QByteArray config = QStringLiteral("audio_encoder_samplerate=%1").arg(o.audioSampleRate).toUtf8();
    ZEGO::AV::SetConfig(config.constData());
    qDebug() << "sdk SetConfig" << config;

    const unsigned int appId = o.sdkAppId.toUInt();
    // The flag is set before a queued result from an SDK thread can be handled, so onSdkInited()
    // finds it true. The local signature array keeps the key bytes alive through the call.
    m_initPending = ZEGO::AV::InitSDK(appId, reinterpret_cast<const unsigned char *>(signature.constData()),
                                      kSignatureSize);
    qDebug() << "sdk InitSDK ret=" << m_initPending;
    if (m_initPending) {
        ZEGO::AV::SetLatencyMode(2);
        qDebug() << "sdk SetLatencyMode";
        ZEGO::AV::SetAudioChannelCount(2);
        qDebug() << "sdk SetAudioChannelCount";
        // The capture library is set up only once InitSDK has accepted, so the failure branch
        // below has just the callbacks to withdraw.
        zego_screencapture_init();
        qDebug() << "sdk zego_screencapture_init";
        // The pointer given here returns as the context argument of OnScreenCaptureData().
        zego_screencapture_reg_captured_frame_available_notify(&ZegoRecordAdapter::OnScreenCaptureData, this);
        qDebug() << "sdk zego_screencapture_reg_captured_frame_available_notify";
        // COM needs no set-up on this platform.
    } else {
        qDebug() << "sdk InitSDK fail";
        unregisterCallbacks();
        emit signal_captureError(100);
    }
}

// Points both libraries at the same log folder. If the folder cannot be made, neither is
// configured and no error signal is sent.
void ZegoRecordAdapter::setLogFile()
{
    const QString folder = options().dataPath;
    if (!QDir().mkpath(folder)) {
        qDebug() << "setLogFile: failed to create log directory";
        return;
    }
    const QByteArray path = folder.toUtf8(); // a folder name outside Latin-1 stays whole
    const bool levelSet = ZEGO::AV::SetLogLevel(4, path.constData(), kSdkLogSize, nullptr);
    qDebug().noquote()
        << QStringLiteral("sdk SetLogLevel path=%1,ret=%2").arg(loggedMessage(folder), QString::number(levelSet));
    if (!levelSet) {
        qDebug() << "sdk SetLogLevel fail";
        emit signal_captureError(116);
    }
    // The capture library has its own log setting, made even when the SDK has refused its own.
    zego_screencapture_set_log_level(4, path.constData());
    qDebug().noquote() << "sdk zego_screencapture_set_log_level path=" + loggedMessage(folder);
}

// Used by a refused initialize() and by uninitialize(). It must run before m_callback is
// destroyed, because the SDK holds plain pointers to that object and to the adapter.
void ZegoRecordAdapter::unregisterCallbacks()
{
    ZEGO::VCAP::SetVideoCaptureFactory(nullptr, kMainChannel);
    qDebug() << "sdk SetVideoCaptureFactory NULL";
    const bool cleared = ZEGO::AV::SetCallback2(nullptr);
    qDebug() << "sdk SetCallback NULL, ret=" << cleared;
    ZEGO::AV::SetDeviceStateCallback(nullptr);
    qDebug() << "sdk SetDeviceStateCallback NULL";
}

bool ZegoRecordAdapter::isInitialized()
{
    // Also true while the SDK is still starting, when startCloudRecord() only remembers its
    // arguments.
    return m_initialized || m_initPending;
}

void ZegoRecordAdapter::onSdkInited(int nError)
{
    qDebug() << "onSdkInited error=" << nError;
    if (!m_initPending)
        return; // a report for an initialisation already undone
    if (nError != 0) {
        qDebug() << "onSdkInited fail";
        // Torn down before the signal goes out, so a host that answers the error by calling
        // initialize() again finds the flags clear and is not turned away.
        uninitialize();
        emit signal_captureError(100);
        return;
    }
    m_initPending = false;
    m_initialized = true;
    if (!m_publishUrl.isEmpty() && !m_cloudRecording)
        startCloudRecord(m_publishUrl, m_streamId);
}

// Tears down in dependency order: the recording, the frame notification, the capture library, the
// SDK, and last the callbacks. It also serves an SDK that is still starting, and a second call
// returns at once.
void ZegoRecordAdapter::uninitialize()
{
    if (!m_initialized && !m_initPending)
        return;
    qDebug() << "uninitialize";
    // Stopped before the flags clear, so a start remembered while the SDK was starting goes too.
    stopCloudRecord();
    m_initialized = false;
    m_initPending = false;
    // No late frame may reach an adapter whose capture library is going away.
    zego_screencapture_reg_captured_frame_available_notify(nullptr, nullptr);
    zego_screencapture_uninit();
    qDebug() << "sdk zego_screencapture_uninit";
    const bool uninited = ZEGO::AV::UninitSDK();
    qDebug() << "sdk UninitSDK ret=" << uninited;
    // A refusal is reported, but the teardown goes on to the end.
    if (!uninited) {
        qDebug() << "sdk UninitSDK fail";
        emit signal_captureError(107);
    }
    unregisterCallbacks();
    // Destroyed only after the SDK has been told to forget it. Signals already queued are
    // addressed to the adapter and can still arrive, which is why the handlers for initialisation
    // and publish state look at their flags first.
    m_callback.reset();
    // Nor does COM need a tear-down.
}

// Starts now, or remembers the request while the SDK is starting. Of several calls made during
// that wait the last one counts, since each overwrites the stored values. Those values are checked
// only when the start is really carried out: an empty stream id given early brings error 105 after
// initialisation.
void ZegoRecordAdapter::startCloudRecord(const QString &url, const QString &streamId)
{
    if (m_cloudRecording)
        return;
    if (!m_initialized) {
        if (m_initPending) {
            m_publishUrl = url;
            m_streamId = streamId;
            qDebug() << "can not start,should wait sdk init callback";
        } else {
            qDebug() << "start fail,not initialize";
        }
        return;
    }
    if (url.isEmpty()) {
        qDebug() << "startCloudRecord fail, publish url is empty";
        emit signal_captureError(105);
        return;
    }
    if (streamId.isEmpty()) {
        qDebug() << "startCloudRecord fail, streamId is empty";
        emit signal_captureError(105);
        return;
    }
    qDebug() << "startCloudRecord";
    // Set before publishing begins, because onPublishStateUpdated() drops reports while it is
    // false. If login() fails, the two steps after it return at once as m_inRoom is false, and
    // this flag stays set until stopCloudRecord().
    m_cloudRecording = true;
    m_publishUrl = url;
    m_streamId = streamId;
    login();
    startCapture();
    startPublish();
}

void ZegoRecordAdapter::stopCloudRecord()
{
    if (!m_cloudRecording) {
        // A stop while the SDK is starting also cancels the start waiting for it.
        if (m_initPending && !m_publishUrl.isEmpty()) {
            qDebug() << "stopCloudRecord drops the start waiting for sdk init";
            m_publishUrl.clear();
            m_streamId.clear();
        }
        return;
    }
    qDebug() << "stopCloudRecord";
    m_cloudRecording = false;
    // Reverse order of the start. Each step tests its own flag, so a recording that got only part
    // of the way is undone just that far.
    stopPublish();
    stopCapture();
    logout();
}

void ZegoRecordAdapter::login()
{
    if (m_inRoom)
        return;
    // The names derive from the stream id: "abc" logs in as abc_zego_record_userId to channel
    // abc_zego_record_channelID. The byte arrays are named variables so that their pointers stay
    // valid during the call.
    const QByteArray userId = (m_streamId + "_zego_record_userId").toUtf8();
    const QByteArray userName = (m_streamId + "_zego_record_userName").toUtf8();
    const QByteArray channelId = (m_streamId + "_zego_record_channelID").toUtf8();
    // The return value alone decides whether capture and publishing may follow.
    m_inRoom = ZEGO::AV::LoginChannel(userId.constData(), userName.constData(), channelId.constData(), 1);
    qDebug() << "sdk LoginChannel ret=" << m_inRoom;
    if (!m_inRoom) {
        qDebug() << "sdk LoginChannel fail";
        emit signal_captureError(101);
    }
}

void ZegoRecordAdapter::logout()
{
    if (!m_inRoom)
        return;
    const bool loggedOut = ZEGO::AV::LogoutChannel();
    qDebug() << "sdk LogoutChannel ret=" << loggedOut;
    // Cleared even if the SDK refuses, so that the next recording logs in again instead of relying
    // on the old room.
    m_inRoom = false;
    if (!loggedOut) {
        qDebug() << "sdk LogoutChannel fail";
        emit signal_captureError(115);
    }
}

void ZegoRecordAdapter::startCapture()
{
    if (m_capturing || !m_inRoom)
        return;
    qDebug() << "startCapture";
    // Must come first: applyEncodedSize() and updateCapture() do nothing while this is false, and
    // the capture would start without its size and target.
    m_capturing = true;
    ZEGO::AV::EnableMixSystemPlayout(true);
    qDebug() << "sdk EnableMixSystemPlayout";
    ZEGO::AV::MixSysPlayoutWithProperty(true, 1);
    qDebug() << "sdk MixSysPlayoutWithProperty";
    // Frame rate and bitrate may have been set while nothing was capturing, when
    // setEncodedParameters() only stores them, so they are sent here.
    zego_screencapture_set_fps(m_fps);
    qDebug() << "sdk zego_screencapture_set_fps fps=" << m_fps;
    const bool bitrateSet = ZEGO::AV::SetVideoBitrate(m_videoBitrate, kMainChannel);
    qDebug().noquote() << QStringLiteral("sdk SetVideoBitrate bitrate=%1,ret=%2").arg(m_videoBitrate).arg(bitrateSet);
    if (!bitrateSet) {
        qDebug() << "sdk SetVideoBitrate fail";
        emit signal_captureError(118);
    }
    applyEncodedSize();
    // Chooses the screen or window before the capture starts.
    updateCapture();
    zego_screencapture_activate_window_when_capturing(0);
    zego_screencapture_start_capture();
    qDebug() << "sdk zego_screencapture_start_capture";
}

void ZegoRecordAdapter::stopCapture()
{
    if (!m_capturing)
        return;
    qDebug() << "stopCapture";
    // From here on, setting changes are stored but not sent. m_client stays in place until the SDK
    // calls StopAndDeAllocate().
    m_capturing = false;
    zego_screencapture_stop_capture();
    qDebug() << "sdk zego_screencapture_stop_capture";
}

void ZegoRecordAdapter::startPublish()
{
    if (m_publishStarting || m_publishing || !m_inRoom)
        return;
    qDebug() << "startPublish";
    // Kept as a member because onUpdatePublishTargetState() compares the SDK's stream id with it.
    m_zegoStreamId = m_streamId + "_zego_record_streamId";
    const QByteArray target = m_publishUrl.toUtf8();
    ZEGO::AV::SetCustomPublishTarget(target.constData(), kMainChannel);
    qDebug() << "sdk SetCustomPublishTarget";
    const QByteArray title = (m_streamId + "_zego_record_title").toUtf8();
    const QByteArray stream = m_zegoStreamId.toUtf8();
    // True means only that the start was accepted; m_publishing waits for a state report of 0.
    m_publishStarting = ZEGO::AV::StartPublish2(title.constData(), stream.constData(), 0, nullptr, kMainChannel);
    qDebug() << "sdk StartPublish2 ret=" << m_publishStarting;
    if (!m_publishStarting) {
        qDebug() << "sdk StartPublish2 fail";
        emit signal_captureError(103);
    }
}

void ZegoRecordAdapter::stopPublish()
{
    // Either flag is enough, so a start that has not been confirmed yet is stopped as well.
    if (!m_publishStarting && !m_publishing)
        return;
    qDebug() << "stopPublish";
    const bool stopped = ZEGO::AV::StopPublish(0, nullptr, kMainChannel);
    qDebug() << "sdk StopPublish ret=" << stopped;
    if (!stopped) {
        qDebug() << "sdk StopPublish fail";
        emit signal_captureError(114);
    }
    // Both flags clear even after a refused stop; otherwise startPublish() would return early in
    // the next recording.
    m_publishing = false;
    m_publishStarting = false;
}

// Moves the publish between starting, running and stopped. The argument is a state as well as an
// error: 0 means running, 1 stopped, anything else a failure. A code of 7 arriving after a 0 is
// reported as 102, a broken publish; the same 7 with no 0 before it is reported as 103, a failed
// start.
void ZegoRecordAdapter::onPublishStateUpdated(int errorCode)
{
    // A report queued before the stop belongs to no publish: taken, its 0 would keep the next
    // record from publishing, and its failure would reach the host after the stop.
    if (!m_cloudRecording) {
        qDebug() << "onPublishStateUpdated ignored, no cloud record" << errorCode;
        return;
    }
    m_publishStarting = false;
    if (errorCode == 0) {
        qDebug() << "onPublishStateUpdated start";
        m_publishing = true;
        applyEncodedSize();
        return;
    }
    if (errorCode == 1) {
        qDebug() << "onPublishStateUpdated stop";
        // With both flags now false, a later stopPublish() has nothing to stop and skips the SDK
        // call.
        m_publishing = false;
        return;
    }
    char message[256] = {};
    ZEGO::BASE::getErrorMsg(unsigned(errorCode), message, sizeof message);
    // Guarantees an end for fromUtf8() even if the message fills all 256 bytes.
    message[sizeof message - 1] = '\0';
    // The message text goes in last, so percent signs in it are not taken for placeholders.
    qDebug().noquote() << QStringLiteral("onPublishStateUpdated fail, sdk getErrorMsg errorCode=%1,errorMsg=%2")
                              .arg(errorCode)
                              .arg(loggedMessage(QString::fromUtf8(message)));
    if (m_publishing) {
        qDebug() << "onPublishStateUpdated publish fail";
        m_publishing = false;
        emit signal_captureError(102);
    } else {
        qDebug() << "onPublishStateUpdated start publish fail";
        emit signal_captureError(103);
    }
}

void ZegoRecordAdapter::onUpdatePublishTargetState(int errorCode, QString streamID, int seq)
{
    // Results for another stream are only logged. After this test the sequence number tells an
    // add, which fails with 104, from a delete, which fails with 123.
    if (streamID != m_zegoStreamId) {
        qDebug() << "onUpdatePublishTargetState fail streamID error";
        return;
    }
    if (seq == m_addRequestNumber) {
        if (errorCode != 0) {
            qDebug() << "onUpdatePublishTargetState add fail";
            emit signal_captureError(104);
        } else {
            qDebug() << "onUpdatePublishTargetState add";
        }
    } else if (seq == m_deleteRequestNumber) {
        if (errorCode != 0) {
            qDebug() << "onUpdatePublishTargetState delete fail";
            emit signal_captureError(123);
        } else {
            qDebug() << "onUpdatePublishTargetState delete";
        }
    } else {
        qDebug() << "onUpdatePublishTargetState fail seq error";
    }
}

void ZegoRecordAdapter::onDeviceError(QString deviceName, int errorCode)
{
    qDebug().noquote() << QStringLiteral("onDeviceError deviceName=%1,errorCode=%2")
                              .arg(loggedMessage(deviceName), QString::number(errorCode));
    // Other devices are only logged, and the SDK's own error code is not passed to the host.
    if (deviceName == QLatin1String("microphone"))
        emit signal_deviceError(2, QStringLiteral("failed to open microphone"));
}

void ZegoRecordAdapter::setEncodedSize(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    if (m_screenEncodedSize == QSize(screenWidth, screenHeight) && m_windowEncodedSize == QSize(windowWidth, windowHeight))
        return;
    RecordAdapter::setEncodedSize(screenWidth, screenHeight, windowWidth, windowHeight);
    // Follows the base class call because it reads the stored sizes. Outside a capture it does
    // nothing, and startCapture() calls it again.
    applyEncodedSize();
}

// Handles the two values separately and skips one that has not changed. New values are always
// stored, but reach the SDK only during a capture.
void ZegoRecordAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate != m_videoBitrate) {
        m_videoBitrate = bitrate;
        if (m_capturing) {
            const bool set = ZEGO::AV::SetVideoBitrate(bitrate, kMainChannel);
            qDebug().noquote() << QStringLiteral("sdk SetVideoBitrate bitrate=%1,ret=%2").arg(bitrate).arg(set);
            if (!set) {
                qDebug() << "sdk SetVideoBitrate fail";
                emit signal_captureError(118);
            }
        }
    }
    if (fps != m_fps) {
        m_fps = fps;
        if (m_capturing) {
            zego_screencapture_set_fps(fps);
            qDebug() << "sdk zego_screencapture_set_fps fps=" << fps;
        }
    }
}

void ZegoRecordAdapter::enableMic(bool enabled)
{
    if (enabled == m_micEnabled)
        return;
    // Stored whatever the SDK answers, so repeating the same value makes no second call.
    m_micEnabled = enabled;
    const bool set = ZEGO::AV::EnableMic(enabled);
    qDebug().noquote() << QStringLiteral("sdk EnableMic enabled=%1,ret=%2").arg(enabled).arg(set);
    if (!set) {
        qDebug() << "sdk EnableMic fail";
        emit signal_captureError(111);
    }
}

void ZegoRecordAdapter::setMicDevice(const QString &deviceId)
{
    if (deviceId == m_micDevice)
        return;
    m_micDevice = deviceId;
    const QByteArray id = deviceId.toUtf8();
    // Sent at once, whether or not a capture is running, unlike bitrate and frame rate.
    const bool set = ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Input, id.constData());
    qDebug().noquote() << QStringLiteral("sdk SetAudioDevice deviceType=%1,deviceId=%2,ret=%3")
                              .arg(audioDeviceName(ZEGO::AV::AudioDevice_Input), loggedMessage(deviceId),
                                   QString::number(set));
    if (!set) {
        qDebug() << "sdk SetAudioDevice fail";
        emit signal_captureError(112);
    }
}

void ZegoRecordAdapter::setSpeakerDevice(const QString &deviceId)
{
    if (deviceId == m_speakerDevice)
        return;
    m_speakerDevice = deviceId;
    const QByteArray id = deviceId.toUtf8();
    const bool set = ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Output, id.constData());
    qDebug().noquote() << QStringLiteral("sdk SetAudioDevice deviceType=%1,deviceId=%2,ret=%3")
                              .arg(audioDeviceName(ZEGO::AV::AudioDevice_Output), loggedMessage(deviceId),
                                   QString::number(set));
    if (!set) {
        qDebug() << "sdk SetAudioDevice fail";
        emit signal_captureError(112);
    }
}

void ZegoRecordAdapter::setHostHandle(HWND hwnd)
{
    if (hwnd == m_hostHandle)
        return;
    qDebug() << "ZegoRecordAdapter::setHostHandle" << hwnd;
    m_hostHandle = hwnd;
    // Looks up the screen again, since the new window may be on another one; the argument is
    // ignored there. In screen mode that call also retargets the capture if the screen changed, so
    // only window mode needs the update below.
    setScreenId(m_screenId);
    if (m_recordType == 1)
        updateCapture();
}

void ZegoRecordAdapter::setScreenId(int)
{
    // The captured screen is always the one showing the host window.
    if (!m_hostHandle)
        return;
    const char *name = zego_screencapture_get_window_screen(reinterpret_cast<void *>(std::uintptr_t(m_hostHandle)));
    const QString screen = QString::fromUtf8(name ? name : "");
    // A window that moved within the same screen leaves the running capture alone.
    if (screen == m_screenName)
        return;
    qDebug().noquote() << "ZegoRecordAdapter::setScreenId" << loggedMessage(screen);
    m_screenName = screen;
    // In window mode the name is only kept, ready for a later switch to screen recording.
    if (m_recordType == 0)
        updateCapture();
}

void ZegoRecordAdapter::setRecordType(int recordType)
{
    if (recordType == 1) {
        const int version = windowsVersion();
        // Window recording needs a version above 0x0090; otherwise the request becomes screen
        // recording. This precedes the comparison below, so asking for 1 while already in mode 0
        // on such a system changes nothing.
        if (version <= 0x0090) {
            qDebug() << "windowsVersion:" << version;
            recordType = 0;
        }
    }
    if (recordType == m_recordType)
        return;
    qDebug() << "ZegoRecordAdapter::setRecordType:" << recordType << m_recordType;
    if (recordType == 0) {
        // Stored even when no screen is known yet: setScreenId() retargets the capture once it
        // finds one.
        m_recordType = 0;
        if (!m_screenName.isEmpty()) {
            updateCapture();
            // The two record types have separate encoded sizes, so a switch has to send the size
            // as well as the target.
            applyEncodedSize();
        } else {
            qDebug() << "invalid screen id";
        }
    } else if (recordType == 1) {
        m_recordType = 1;
        if (m_hostHandle) {
            updateCapture();
            applyEncodedSize();
        } else {
            qDebug() << "invalid host handle";
        }
    } else {
        // The current type stays in force.
        qDebug() << "invalid record type";
    }
}

// Sends the current target to the capture library. Without a usable target it leaves the previous
// one in place, and outside a capture it does nothing because startCapture() calls it again.
void ZegoRecordAdapter::updateCapture()
{
    if (!m_capturing)
        return;
    if (m_recordType == 0) {
        if (m_screenName.isEmpty()) {
            qDebug() << "updateCapture failed, invalid screen id";
            return;
        }
        const QByteArray name = m_screenName.toUtf8();
        const int ret = zego_screencapture_set_target_screen(name.constData());
        qDebug() << "sdk zego_screencapture_set_target_screen,ret=" << ret;
        // For both target calls, 0 is the failure value.
        if (ret == 0) {
            qDebug() << "sdk zego_screencapture_set_target_screen fail";
            emit signal_captureError(113);
        }
    } else if (m_recordType == 1) {
        if (!m_hostHandle) {
            qDebug() << "updateCapture failed,invalid host handle";
            return;
        }
        const int ret = zego_screencapture_set_target_window(reinterpret_cast<void *>(std::uintptr_t(m_hostHandle)));
        qDebug() << "sdk zego_screencapture_set_target_window,ret=" << ret;
        if (ret == 0) {
            qDebug() << "sdk zego_screencapture_set_target_window fail";
            emit signal_captureError(113);
            return;
        }
        // Set only after the window was accepted. A failure of the mode itself is logged without
        // an error signal.
        const int modeRet = zego_screencapture_set_target_window_mode(kWindowCaptureMode);
        qDebug() << "sdk zego_screencapture_set_target_window_mode,ret=" << modeRet;
    } else {
        qDebug() << "updateCapture failed,invalid record type";
    }
}

void ZegoRecordAdapter::applyEncodedSize()
{
    if (!m_capturing)
        return;
    // With a screen size of 1920x1080 and a window size of 1280x720, type 1 sends 1280x720 and
    // type 0 sends 1920x1080.
    const QSize size = m_recordType == 1 ? m_windowEncodedSize : m_screenEncodedSize;
    const bool set = ZEGO::AV::SetVideoEncodeResolution(size.width(), size.height(), kMainChannel);
    qDebug().noquote() << QStringLiteral("sdk SetVideoEncodeResolution size=%1x%2,ret=%3")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(set);
    if (!set) {
        qDebug() << "sdk SetVideoEncodeResolution fail";
        emit signal_captureError(108);
    }
}

// ---- the external video source ----

AVE::VideoCaptureDevice *ZegoRecordAdapter::Create(const char *)
{
    qDebug() << "sdk notice Create";
    // The adapter is both the factory and the device it hands out, so nothing is allocated here.
    return this;
}

void ZegoRecordAdapter::Destroy(AVE::VideoCaptureDevice *)
{
    // Nothing to delete: the device is the adapter itself, whose lifetime is not the SDK's to end.
    qDebug() << "sdk notice Destroy";
}

void ZegoRecordAdapter::AllocateAndStart(AVE::VideoCaptureClient *client)
{
    qDebug() << "sdk notice AllocateAndStart";
    // The fill mode is set under the lock too, so no frame reaches the client before it.
    std::lock_guard<std::mutex> lock(m_clientMutex);
    m_client = client;
    if (m_client)
        m_client->SetFillMode(0);
}

void ZegoRecordAdapter::StopAndDeAllocate()
{
    qDebug() << "sdk notice StopAndDeAllocate";
    // Waits for a frame in delivery; none reaches the client after this.
    std::lock_guard<std::mutex> lock(m_clientMutex);
    if (m_client) {
        // Release and clearing happen under one lock, so deliver() sees either a live client or
        // null. A repeated call finds null and does nothing.
        m_client->Destroy();
        m_client = nullptr;
    }
}

// Differs from startCapture() only in case. Capturing is driven by startCapture() and
// stopCapture(), so this SDK notice is just acknowledged with 0.
int ZegoRecordAdapter::StartCapture()
{
    qDebug() << "sdk notice StartCapture";
    return 0;
}

int ZegoRecordAdapter::StopCapture()
{
    qDebug() << "sdk notice StopCapture";
    return 0;
}

int ZegoRecordAdapter::StartPreview()
{
    qDebug() << "sdk notice StartPreview";
    return 0;
}

int ZegoRecordAdapter::StopPreview()
{
    qDebug() << "sdk notice StopPreview";
    return 0;
}

void *ZegoRecordAdapter::GetInterface()
{
    // The cast matters because a void pointer loses the type: with several base classes, the
    // address of this base can differ from that of the adapter.
    return static_cast<AVE::SupportsVideoCapture *>(this);
}

void ZegoRecordAdapter::OnScreenCaptureData(const char *data, unsigned int length,
                                            const zego_screencapture_video_frame_format *format,
                                            unsigned long long referenceTime, unsigned int referenceTimeScale,
                                            void *context)
{
    // The format is passed on by reference, so a null one has to be turned away here.
    if (!context || !format)
        return;
    static_cast<ZegoRecordAdapter *>(context)->deliver(data, length, *format, referenceTime, referenceTimeScale);
}

void ZegoRecordAdapter::deliver(const char *data, unsigned int length,
                                const zego_screencapture_video_frame_format &format, unsigned long long referenceTime,
                                unsigned int referenceTimeScale)
{
    // Held across the whole delivery, so StopAndDeAllocate cannot release the client meanwhile.
    std::lock_guard<std::mutex> lock(m_clientMutex);
    // Frames that come before AllocateAndStart() or after StopAndDeAllocate() are dropped.
    if (!m_client)
        return;
    // Serves the log only. The stored size starts at 0x0 and outlives a recording, so a second
    // recording of the same size logs no change.
    if (format.width != g_frameWidth || format.height != g_frameHeight) {
        qDebug().noquote() << QStringLiteral(
                                  "OnScreenCaptureData resolution change preWidth=%1,preHeight=%2,curWidth=%3,curHeight=%4")
                                  .arg(g_frameWidth)
                                  .arg(g_frameHeight)
                                  .arg(format.width)
                                  .arg(format.height);
        g_frameWidth = format.width;
        g_frameHeight = format.height;
    }
    AVE::VideoCaptureFormat captureFormat;
    captureFormat.width = format.width;
    captureFormat.height = format.height;
    captureFormat.strides[0] = format.strides[0];
    // Only I420 keeps its colour in separate planes. Unpadded at a width of 1920 its strides are
    // 1920, 960 and 960; for other formats just the first stride is passed on.
    const bool threePlanes = format.video_pixel_format == AVE::PIXEL_FORMAT_I420;
    captureFormat.strides[1] = threePlanes ? format.strides[1] : 0;
    captureFormat.strides[2] = threePlanes ? format.strides[2] : 0;
    captureFormat.strides[3] = 0;
    captureFormat.rotation = format.rotation;
    // A plain number conversion, which, like the I420 comparison above, relies on both libraries
    // numbering the pixel formats alike.
    captureFormat.pixel_format = AVE::VideoPixelFormat(format.video_pixel_format);
    // Runs with the mutex held, so a slow client also delays StopAndDeAllocate().
    m_client->OnIncomingCapturedData(data, int(length), captureFormat, referenceTime, referenceTimeScale);
}

} // namespace recorder
