/*
 * Records a screen or a window by entering a TRTC room, capturing into it and having the stream
 * published to a CDN address. Work proceeds by request and report: startCloudRecord asks for
 * entry, onEnterRoom starts capture and publishing, and stopCloudRecord undoes them, with the exit
 * complete only at onExitRoom. The flags for joining, being in the room, a pending exit and a
 * parked entry keep requests from overlapping. initialize must succeed before a record can start.
 * Sizes, rates and targets may be set at any time; they are stored, and sent on only while
 * capturing.
 */
#include "TrtcRecordAdapter.h"

#include "RecorderOptions.h"
#include "TRtcEngineEventHandler.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <limits>

namespace recorder {

namespace {

// The kEvent values go out through signal_captureError, and kDeviceMicrophone through
// signal_deviceError. None may be 0, which eventOf uses for no event.
constexpr int kEventInitSdkFailed = 100;
constexpr int kEventLoginChannelFailed = 101;
constexpr int kEventParamError = 105;
constexpr int kEventLogoutChannelFailed = 115;
constexpr int kEventCaptureFailed = 124;
constexpr int kEventEncodeFailed = 125;
constexpr int kDeviceMicrophone = 2;

constexpr int kSceneVideoCall = 0;
constexpr int kRoleAnchor = 20;
// Sent in place of a room number; the room's name travels in businessInfo instead.
constexpr std::uint32_t kRoomByName = 0xFFFFFFFFu;

// Builds the text callExperimentalAPI takes, for example
// {"api":"setWindowCaptureStrategy","params":{"strategy":1}}. Callers pass constData() of the
// returned temporary, which lives until the end of the calling statement.
QByteArray apiCall(const QString &api, const QJsonObject &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("api"), api}, {QStringLiteral("params"), params}})
        .toJson(QJsonDocument::Compact);
}

// The SDK's error codes and the event each gives; unlisted codes give none.
int eventOf(int code)
{
    // For example, -1308 gives 124 and -3325 gives 115, while the 0 of an unlisted code makes
    // onError stay silent.
    switch (code) {
    case -102016: case -102015: case -7001: case -1309: case -1308:
        return kEventCaptureFailed;
    case -100013: case -3320: case -3319: case -3318: case -3317: case -3316: case -3308: case -3301:
        return kEventLoginChannelFailed;
    case -3325:
        return kEventLogoutChannelFailed;
    case -1306: case -1305: case -1304: case -1303:
        return kEventEncodeFailed;
    default:
        return 0;
    }
}

// onError asks this before eventOf, so these codes are reported as a device error and not as a
// capture event.
bool isMicrophoneError(int code)
{
    return code == -1319 || code == -1318 || code == -1317 || code == -1302;
}

} // namespace

TrtcRecordAdapter::TrtcRecordAdapter(QObject *parent) : RecordAdapter(parent) {}

TrtcRecordAdapter::~TrtcRecordAdapter()
{
    // Inside a destructor the call resolves to this class's own version. It does nothing if the
    // adapter is already uninitialized.
    uninitialize();
}

void TrtcRecordAdapter::initialize()
{
    if (m_initialized)
        return;
    const RecorderOptions &o = options();
    // Gathers every missing option before giving up, so a single warning names them all: with no
    // sdkAppId and no userId it ends in "sdkAppId,userId".
    QStringList empty;
    if (o.sdkAppId.isEmpty())
        empty << QStringLiteral("sdkAppId");
    if (o.signKey.isEmpty())
        empty << QStringLiteral("signKey");
    if (o.userId.isEmpty())
        empty << QStringLiteral("userId");
    if (!empty.isEmpty()) {
        qWarning().noquote() << "initialize fail,params is error, empty:" << empty.join(QLatin1Char(','));
        emit signal_captureError(kEventParamError);
        return;
    }
    // The instance is shared and is given back by destroyTRTCShareInstance in uninitialize.
    if (!m_cloud)
        m_cloud = getTRTCShareInstance();
    if (!m_cloud) {
        qWarning() << "TrtcRecordAdapter::initialize m_tRtcEngine null";
        emit signal_captureError(kEventParamError);
        return;
    }
    // Set only after the checks have passed, so a refused initialize can be tried again.
    m_initialized = true;
    // uninitialize frees the handler, so a later initialize builds a new one with a new relay, and
    // connectRelay does not double old connections.
    if (!m_handler)
        m_handler = std::make_unique<TRtcEngineEventHandler>();
    m_cloud->addCallback(m_handler.get());
    qInfo().noquote() << QStringLiteral("TRTC set getSDKVersion, version=%1")
                             .arg(loggedMessage(QString::fromUtf8(m_cloud->getSDKVersion())));
    setUpSdkLog();
    connectRelay();
    // COM needs no set-up on this platform.
}

void TrtcRecordAdapter::setUpSdkLog()
{
    const QString folder = options().dataPath;
    // mkpath also succeeds when the folder is already there. On failure the SDK keeps its own log
    // settings, all four calls below being skipped, but initialize still goes on.
    if (!QDir().mkpath(folder)) {
        qWarning() << "setLogFile: failed to create log directory";
        return;
    }
    // UTF-8, the file names' encoding here, rather than the locale's: under a C locale a folder
    // name outside ASCII would not stay whole.
    m_cloud->setLogDirPath(QDir::toNativeSeparators(folder).toUtf8().constData());
    m_cloud->setLogCompressEnabled(false);
    m_cloud->setLogLevel(2);
    m_cloud->setConsoleEnabled(false);
}

void TrtcRecordAdapter::connectRelay()
{
    TRtcSignalObject *relay = m_handler->signalObject();
    connect(relay, &TRtcSignalObject::signal_onEnterRoom, this, &TrtcRecordAdapter::onEnterRoom);
    connect(relay, &TRtcSignalObject::signal_onExitRoom, this, &TrtcRecordAdapter::onExitRoom);
    connect(relay, &TRtcSignalObject::signal_onError, this, &TrtcRecordAdapter::onError);
    connect(relay, &TRtcSignalObject::signal_onStartPublishCDNStream, this, &TrtcRecordAdapter::onStartPublishCDNStream);
    connect(relay, &TRtcSignalObject::signal_onStopPublishCDNStream, this, &TrtcRecordAdapter::onStopPublishCDNStream);
    // The two network events are joined signal to signal, so they leave the adapter without
    // passing through a slot.
    connect(relay, &TRtcSignalObject::signal_onConnectionLost, this, &RecordAdapter::signal_networkError);
    connect(relay, &TRtcSignalObject::signal_onConnectionRecovery, this, &RecordAdapter::signal_networkResumed);
}

void TrtcRecordAdapter::disconnectRelay()
{
    // The null signal and slot match every connection from the relay to this adapter. Calls
    // already queued are still delivered, which is why slots check m_initialized.
    disconnect(m_handler->signalObject(), nullptr, this, nullptr);
}

void TrtcRecordAdapter::uninitialize()
{
    if (!m_initialized)
        return;
    qInfo() << "uninitialize";
    // Cleared first, so that a late report is ignored and a parked entry cannot start again during
    // the tear-down.
    m_initialized = false;
    // Needs the SDK instance, so it comes before the instance is destroyed.
    stopCloudRecord();
    disconnectRelay();
    // The SDK must let go of the handler before the reset below frees it.
    m_cloud->removeCallback(m_handler.get());
    destroyTRTCShareInstance();
    m_cloud = nullptr;
    m_handler.reset();
    // Nor does COM need a tear-down.
}

void TrtcRecordAdapter::startCloudRecord(const QString &url, const QString &streamId)
{
    // A start during a record is dropped whole: its address and stream id do not replace the
    // current ones.
    if (m_cloudRecording)
        return;
    if (!m_initialized) {
        qWarning() << "startCloudRecord fail,not initialize";
        return;
    }
    if (url.isEmpty()) {
        qWarning() << "startCloudRecord fail, publish url is empty";
        emit signal_captureError(kEventParamError);
        return;
    }
    if (streamId.isEmpty()) {
        qWarning() << "startCloudRecord fail, streamId is empty";
        emit signal_captureError(kEventParamError);
        return;
    }
    // Marks that a record is wanted, not that one is running: it is set before the room is
    // entered, and onExitRoom reads it to decide on a parked entry.
    m_cloudRecording = true;
    m_publishUrl = url;
    m_streamId = streamId;
    enterRoom();
}

void TrtcRecordAdapter::enterRoom()
{
    // Entering while the last exit is out would leave this start unserved: it waits for the exit.
    if (m_exitPending) {
        qInfo() << "enterRoom: waiting for the previous exit";
        m_entryParked = true;
        return;
    }
    if (m_inRoom || m_joining)
        return;
    // Set before the request, so a second call is turned away and a stop knows that there is an
    // entry to leave.
    m_joining = true;
    m_cloud->setAudioQuality(1);
    TRTCNetworkQosParam qos;
    qos.preference = 2;
    qos.controlMode = 1;
    m_cloud->setNetworkQosParam(qos);
    m_cloud->startLocalAudio();
    m_cloud->startSystemAudioLoopback(nullptr);
    m_cloud->setSystemAudioLoopbackVolume(100);
    m_cloud->callExperimentalAPI(
        apiCall(QStringLiteral("setWindowCaptureStrategy"), QJsonObject{{QStringLiteral("strategy"), 1}}).constData());
    m_cloud->callExperimentalAPI(apiCall(QStringLiteral("enableAudioAGC"),
                                         QJsonObject{{QStringLiteral("enable"), 0}, {QStringLiteral("level"), 0}})
                                     .constData());

    const RecorderOptions &o = options();
    // With stream id "s1" and user "u7" the room is "s1_u7_lmv_trtc_record". The published stream
    // adds "_streamID" to that and the group id adds "_roomID".
    const QString room = QStringLiteral("%1_%2_lmv_trtc_record").arg(m_streamId, o.userId);
    // params holds bare pointers into these byte arrays, so they are named locals that live until
    // enterRoom has been called. Pointers into temporaries would dangle.
    const QByteArray userId = o.userId.toUtf8();
    const QByteArray userSig = o.signKey.toUtf8();
    const QByteArray streamId = (room + QStringLiteral("_streamID")).toUtf8();
    const QByteArray business =
        QJsonDocument(QJsonObject{{QStringLiteral("strGroupId"), room + QStringLiteral("_roomID")}})
            .toJson(QJsonDocument::Compact);
    TRTCParams params;
    params.sdkAppId = o.sdkAppId.toUInt();
    params.userId = userId.constData();
    params.userSig = userSig.constData();
    params.roomId = kRoomByName;
    params.role = kRoleAnchor;
    params.streamId = streamId.constData();
    params.businessInfo = business.constData();
    qInfo().noquote() << "enterRoom" << loggedMessage(room) << "stream" << loggedMessage(QString::fromUtf8(streamId));
    // Returning from this call does not mean being in the room; the outcome comes through
    // onEnterRoom.
    m_cloud->enterRoom(params, kSceneVideoCall);
}

void TrtcRecordAdapter::onEnterRoom(int result)
{
    // A report queued before uninitialize finds no SDK left to capture with.
    if (!m_initialized)
        return;
    m_joining = false;
    if (m_exitPending) {
        // The report of an entry that was left before it came: the exit report follows.
        qInfo() << "onEnterRoom after exitRoom, ignored" << result;
        return;
    }
    // Only a positive result counts as entry; here 0 is a failure, unlike in the publish report.
    if (result <= 0) {
        m_inRoom = false;
        qWarning() << "enter room fail" << result;
        emit signal_captureError(kEventInitSdkFailed);
        return;
    }
    // Must precede the two calls below, since both return at once when m_inRoom is false.
    m_inRoom = true;
    startCapture();
    startPublishCdn();
}

void TrtcRecordAdapter::startCapture()
{
    if (m_capturing || !m_inRoom)
        return;
    qInfo() << "startCapture";
    // Set before updateCapture and applyEncodeParameters, which do nothing while it is false.
    m_capturing = true;
    // Starts without naming a source; updateCapture selects the target right after.
    m_cloud->startScreenCapture(nullptr, TRTCVideoStreamTypeBig, nullptr);
    updateCapture();
    applyEncodeParameters();
}

// Points the running capture at the screen (type 0) or the window (type 1). When the wanted target
// is not valid it only warns, and the selection made earlier stays.
void TrtcRecordAdapter::updateCapture()
{
    if (!m_capturing)
        return;
    TRTCScreenCaptureSourceInfo source;
    if (m_recordType == 0) {
        if (m_screenId < 0) {
            qWarning() << "updateCapture failed, invalid screen id";
            return;
        }
        source.type = TRTCScreenCaptureSourceTypeScreen;
        source.sourceId = m_screenId;
    } else if (m_recordType == 1) {
        if (!m_hostHandle) {
            qWarning() << "updateCapture failed,invalid host handle";
            return;
        }
        source.type = TRTCScreenCaptureSourceTypeWindow;
        // For a window the SDK's source id is the handle itself, taken as an integer.
        source.sourceId = std::intptr_t(m_hostHandle);
    } else {
        qWarning() << "updateCapture failed,invalid record type";
        return;
    }
    const RECT whole;
    TRTCScreenCaptureProperty property;
    property.enableCaptureMouse = true;
    property.enableHighLight = false;
    property.enableHighPerformance = true;
    // The highlight is off, so its colour and width are just zeroed.
    property.highLightColor = 0;
    property.highLightWidth = 0;
    property.enableCaptureChildWindow = false;
    m_cloud->selectScreenCaptureTarget(source, whole, property);
}

void TrtcRecordAdapter::applyEncodeParameters()
{
    // Before capture starts the values are only stored; startCapture sends them.
    if (!m_capturing)
        return;
    // Screen and window each keep their own size, so a change of record type also changes the size
    // sent.
    const QSize size = m_recordType == 1 ? m_windowEncodedSize : m_screenEncodedSize;
    // The bitrate is divided by 1000 as an integer: 1500000 is sent as 1500, and 1999 as 1.
    m_cloud->callExperimentalAPI(apiCall(QStringLiteral("setVideoEncodeParamEx"),
                                         QJsonObject{{QStringLiteral("streamType"), 2},
                                                     {QStringLiteral("videoWidth"), size.width()},
                                                     {QStringLiteral("videoHeight"), size.height()},
                                                     {QStringLiteral("videoFps"), m_fps},
                                                     {QStringLiteral("videoBitrate"), m_videoBitrate / 1000}})
                                     .constData());
}

void TrtcRecordAdapter::startPublishCdn()
{
    if (m_publishing || m_publishStarting || !m_inRoom)
        return;
    // Covers the time until the SDK reports, so a second start is held back and a stop in between
    // still reaches the SDK.
    m_publishStarting = true;
    const RecorderOptions &o = options();
    // param.url points into this array, which must outlive the call below.
    const QByteArray url = m_publishUrl.toUtf8();
    TRTCPublishCDNParam param;
    // initialize does not check these two options; toUInt turns empty or non-numeric text into 0.
    param.appId = o.appId.toUInt();
    param.bizId = o.bizId.toUInt();
    param.url = url.constData();
    m_cloud->startPublishCDNStream(param);
}

void TrtcRecordAdapter::onStartPublishCDNStream(int errCode)
{
    // As for the entry: a report queued before uninitialize belongs to no record.
    if (!m_initialized)
        return;
    m_publishStarting = false;
    // A failed publish is reported but stops nothing: the room and the capture stay until
    // stopCloudRecord.
    if (errCode != 0) {
        qWarning() << "onStartPublishCDNStream fail" << errCode;
        emit signal_captureError(kEventInitSdkFailed);
        return;
    }
    m_publishing = true;
}

void TrtcRecordAdapter::onStopPublishCDNStream(int)
{
    // Both flags are cleared whatever the code says. No SDK call follows, so m_initialized need
    // not be checked.
    m_publishing = false;
    m_publishStarting = false;
}

void TrtcRecordAdapter::stopCloudRecord()
{
    // A start parked behind an exit is dropped with the record it belongs to.
    m_entryParked = false;
    // Makes repeated stops harmless, including the one that uninitialize makes.
    if (!m_cloudRecording)
        return;
    m_cloudRecording = false;
    stopPublishCdn();
    // TRTC's own order, unlike the ZEGO recorder's: leaving the room ends its streams together,
    // and the capture stopped after it only releases its source.
    exitRoom();
    stopCapture();
}

void TrtcRecordAdapter::stopPublishCdn()
{
    // A publish that was requested but not yet reported is stopped as well.
    if (!m_publishing && !m_publishStarting)
        return;
    m_publishing = false;
    m_publishStarting = false;
    m_cloud->stopPublishCDNStream();
}

void TrtcRecordAdapter::exitRoom()
{
    // An entry still under way is left too, and a second exit is not requested while one is out.
    if ((!m_inRoom && !m_joining) || m_exitPending)
        return;
    m_joining = false;
    // Holds back new entries until onExitRoom clears it. m_inRoom also keeps its value until then.
    m_exitPending = true;
    m_cloud->exitRoom();
}

void TrtcRecordAdapter::stopCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    m_cloud->stopScreenCapture();
}

void TrtcRecordAdapter::onExitRoom(int reason)
{
    m_inRoom = false;
    m_joining = false;
    m_exitPending = false;
    // A nonzero reason is treated as an exit nobody here asked for and raises an event; the
    // clean-up is the same either way.
    if (reason != 0) {
        qWarning() << "unexpected exit room" << reason;
        emit signal_captureError(kEventInitSdkFailed);
    }
    // Sent before the parked entry is looked at, so a directly connected receiver that calls
    // stopCloudRecord still cancels that entry.
    emit signal_exitRoom();
    // A stop followed quickly by a start ends here: the start was parked by enterRoom, and with
    // the three flags above cleared it can now go through.
    if (m_entryParked) {
        m_entryParked = false;
        if (m_cloudRecording && m_initialized)
            enterRoom();
    }
}

void TrtcRecordAdapter::onError(TXLiteAVError errCode)
{
    const int code = int(errCode);
    if (isMicrophoneError(code)) {
        emit signal_deviceError(kDeviceMicrophone, QStringLiteral("failed to open microphone"));
        return;
    }
    // An unlisted code raises nothing here; the handler has already logged it.
    if (const int event = eventOf(code))
        emit signal_captureError(event);
}

void TrtcRecordAdapter::setEncodedSize(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    const QSize screen(screenWidth, screenHeight), window(windowWidth, windowHeight);
    // A change in either size resends the parameters, even if it is the size not in use.
    if (screen == m_screenEncodedSize && window == m_windowEncodedSize)
        return;
    m_screenEncodedSize = screen;
    m_windowEncodedSize = window;
    applyEncodeParameters();
}

void TrtcRecordAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate == m_videoBitrate && fps == m_fps)
        return;
    qInfo() << "TrtcRecordAdapter::setEncodedParameters" << bitrate << fps;
    m_videoBitrate = bitrate;
    m_fps = fps;
    applyEncodeParameters();
}

void TrtcRecordAdapter::enableMic(bool enabled)
{
    if (enabled == m_micEnabled)
        return;
    m_micEnabled = enabled;
    // Without an SDK instance (initialize refused) the choice is only kept.
    if (m_cloud)
        m_cloud->setAudioCaptureVolume(enabled ? 100 : 0);
}

void TrtcRecordAdapter::setMicDevice(const QString &deviceId)
{
    if (deviceId == m_micDevice)
        return;
    m_micDevice = deviceId;
    // The temporary from toUtf8 lives until the call returns, so the pointer is good for the call
    // only.
    if (m_cloud) // without an SDK instance the choice is only kept
        m_cloud->setCurrentMicDevice(deviceId.toUtf8().constData());
}

void TrtcRecordAdapter::setSpeakerDevice(const QString &deviceId)
{
    if (deviceId == m_speakerDevice)
        return;
    m_speakerDevice = deviceId;
    if (m_cloud) // without an SDK instance the choice is only kept
        m_cloud->setCurrentSpeakerDevice(deviceId.toUtf8().constData());
}

void TrtcRecordAdapter::setHostHandle(HWND hwnd)
{
    if (hwnd == m_hostHandle)
        return;
    qInfo() << "TrtcRecordAdapter::setHostHandle" << hwnd;
    m_hostHandle = hwnd;
    // When a screen is being recorded the handle is just stored, ready for a later
    // setRecordType(1). A null handle makes updateCapture warn and change nothing.
    if (m_recordType == 1)
        updateCapture();
}

void TrtcRecordAdapter::setScreenId(int screenId)
{
    // The last int has no successor: such an index names no screen, and the one captured stays.
    if (screenId == std::numeric_limits<int>::max()) {
        qWarning() << "TrtcRecordAdapter::setScreenId: index out of range" << screenId;
        return;
    }
    // Callers count from 0 and the stored id from 1, so index 0 becomes 1. An index of -2 becomes
    // -1, which updateCapture refuses.
    const int id = screenId + 1;
    if (id == m_screenId)
        return;
    qInfo() << "TrtcRecordAdapter::setScreenId" << id;
    m_screenId = id;
    if (m_recordType == 0)
        updateCapture();
}

void TrtcRecordAdapter::setRecordType(int recordType)
{
    // Window recording falls back to the screen up to and including this version. This comes
    // before the comparison below, so a lowered request while already on the screen does nothing.
    if (recordType == 1 && windowsVersion() <= 0x0090)
        recordType = 0;
    if (recordType == m_recordType)
        return;
    if (recordType == 0) {
        // The type changes even when there is no valid target yet; a later setScreenId then
        // selects one. The window branch works the same way with setHostHandle.
        m_recordType = 0;
        if (m_screenId >= 0) {
            updateCapture();
            applyEncodeParameters();
        } else {
            qWarning() << "invalid screen id";
        }
    } else if (recordType == 1) {
        m_recordType = 1;
        if (m_hostHandle) {
            updateCapture();
            applyEncodeParameters();
        } else {
            qWarning() << "invalid host handle";
        }
    } else {
        // An unknown type is refused and the current one stays in force.
        qWarning() << "invalid record type" << recordType;
    }
}

} // namespace recorder
