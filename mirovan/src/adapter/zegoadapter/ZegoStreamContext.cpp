/*
 * Runs the ZEGO engine for live classes: it starts and stops the SDK, hands out player and capture
 * adapters, requests stream mixes and carries side texts. initialize() builds the context, whose
 * constructor registers the SDK callbacks, then starts the SDK, installs the session and wires its
 * signals here; _uninitialize() takes this down again in a set order. SDK events arrive through
 * the ZegoCallback relay. Received side texts pass through onRecvMediaSideInfo(),
 * NotificationCenter and onRecvMessageFromSdk(). The context owns the capture adapters, while
 * pooled players belong to their requesters and only occupy slots in m_players.
 */
#include "adapter/zegoadapter/ZegoStreamContext.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/qormediaadapter/live/KmStreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "adapter/zegoadapter/ZegoCallback.h"
#include "adapter/zegoadapter/ZegoCameraCaptureAdapter.h"
#include "adapter/zegoadapter/ZegoExternalCaptureFactory.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "adapter/zegoadapter/ZegoPlayerAdapter.h"
#include "adapter/zegoadapter/ZegoPlayerAdapterEx.h"
#include "adapter/zegoadapter/ZegoScreenCaptureAdapter.h"
#include "adapter/zegoadapter/ZegoStreamSession.h"
#include "adapter/streamcontext/MirrorAnalytics.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/standardpath/StandardPath.h"
#include "report/modules/StreamEventReporter.h"

#include <media/zego/ZegoMediaSideInfo.h>
#include <media/zego/ZegoMixStream.h>
#include <media/zego/ZegoVideoCapture.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <QUrl>

#include <cstring>

namespace {

// In this class mode the side channel is neither started nor stopped, and _sendMessage() refuses
// to send.
constexpr int kLargeClassMode = 3;
constexpr int kSignatureBytes = 32;
// The class sizes from which players borrow pooled indices only while they play.
constexpr int kPooledSeatLimit = 32;

// Without a client the mode is 0, which differs from kLargeClassMode, so the side channel stays
// allowed.
int classMode()
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getClassMode() : 0;
}

// Gives an empty string when there is no client, so a comparison with "true" fails and a split
// list comes out empty.
QString setting(const char *key)
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getConfigValue(QLatin1String(key)) : QString();
}

// False as well while there is no client or no current class, so the answer can change between
// initialize() and a later _updateConfig().
bool isSameCityClass()
{
    ClientContext *client = ClientContext::instance();
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    return entry && entry->isSameCityClass();
}

// A parsed configuration held apart from the context, so _updateConfig() can compare it with the
// running values before it changes anything.
struct ZegoConfig
{
    unsigned int appId = 0;
    int businessType = 0;
    QString appSignature;
    bool forLargeClass = false;
    QString streamServerUrl;
    bool needRtmpPlayer = false;
};

ZegoConfig parseConfig(const QString &configJson)
{
    Json json(configJson);
    ZegoConfig config;
    // The id is read as decimal text; text that is not a number, or does not fit an unsigned int,
    // becomes 0.
    config.appId = json.getString(QStringLiteral("appId")).toUInt(nullptr, 10);
    config.businessType = json.getInt(QStringLiteral("businessType"));
    config.appSignature = json.getString(QStringLiteral("appSignature"));
    // The flag is the exact lower-case text "true": "True" or "1" leaves it off. needRtmpPlayer
    // below follows the same rule.
    config.forLargeClass = json.getString(QStringLiteral("forLargeClass")) == QLatin1String("true");
    config.streamServerUrl = json.getString(QStringLiteral("streamServerUrl"));
    config.needRtmpPlayer = json.getString(QStringLiteral("needRtmpPlayer")) == QLatin1String("true");
    return config;
}

} // namespace

// Gives the configuration as compact JSON with the application signature taken out. Both
// initialize() and _updateConfig() log this form, so the signature stays out of their log lines.
QString ZegoStreamContext::loggableConfig(const QString &configJson)
{
    // Text that does not parse as a JSON object yields an empty object, so the log then shows {}
    // instead of the raw input.
    QJsonObject object = QJsonDocument::fromJson(configJson.toUtf8()).object();
    object.remove(QStringLiteral("appSignature"));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Maps a level to one of nine steps, 0 to 8, by counting the bounds that lie below it.
StreamVolumeLevel ZegoStreamContext::toVolumeLevel(double level)
{
    static const double kBounds[] = {5, 15, 20, 40, 60, 80, 90, 95};
    int index = 0;
    // The comparison is strict, so a bound belongs to the lower step: 5 gives 0 and 5.1 gives 1. A
    // level of 50 passes 5, 15, 20 and 40, stops at 60 and gives 4; above 95 the index check ends
    // the loop at 8.
    while (index < 8 && level > kBounds[index])
        ++index;
    return StreamVolumeLevel(index);
}

// Null when there is no current context or when it is of another kind. The factory belongs to the
// context, so the pointer must not be kept beyond the context's life.
ZegoExternalCaptureFactory *ZegoStreamContext::externalCaptureFactory()
{
    auto *context = dynamic_cast<ZegoStreamContext *>(currentContext());
    return context ? context->m_externalCaptureFactory.get() : nullptr;
}

// Brings up the engine in one pass: context, SDK, session, audio and video settings, then the RTMP
// player if wanted. The outcome is told by signal, signal_initializeSuccessed or
// signal_initializeFailed, since nothing is returned.
void ZegoStreamContext::initialize(const QString &configJson)
{
    const QString logged = loggableConfig(configJson);
    qDebug().noquote() << "ZegoStreamContext::initialize:" + logged;
    zegoMediaLog("ZEGO ZegoStreamContext::initialize, config=%s", logged.toUtf8().constData());
    // A second call while running only applies the mirror setting again. The new configuration is
    // not read and neither outcome signal is sent; changes go through _updateConfig().
    if (initialized()) {
        if (currentContext())
            StreamContext::applyMirrorSetting();
        qDebug() << "-- has initialized";
        return;
    }
    // The relay's signals cross threads with these types as arguments, and Qt can only queue a
    // call whose argument types are registered. This therefore comes before the context and its
    // connections exist.
    qRegisterMetaType<DeviceState>("DeviceState");
    qRegisterMetaType<AudioDeviceType>("AudioDeviceType");
    qRegisterMetaType<VolumeType>("VolumeType");
    qRegisterMetaType<StreamQuality>("StreamQuality");
    // Runs before the new context is created and made current, so it cannot take the new one down.
    StreamContext::destroyContexts();

    ZegoConfig config = parseConfig(configJson);
    // A same-city class needs the RTMP player whatever the configuration says. _updateConfig()
    // covers the case where the class becomes a same-city one only later.
    if (isSameCityClass())
        config.needRtmpPlayer = true;

    // The constructor already registers the callbacks and connects the relay, so events caused by
    // InitSDK further down find their handlers in place.
    auto *context = new ZegoStreamContext();
    setCurrentContext(context);
    context->m_appId = config.appId;
    context->m_businessType = config.businessType;
    context->m_appSignature = config.appSignature;
    context->m_forLargeClass = config.forLargeClass;
    context->m_streamServerUrl = config.streamServerUrl;

    // The SDK gets no negative type: -1 is passed as 0. The context keeps the value as configured,
    // so _updateConfig() compares like with like.
    const int businessType = std::max(0, config.businessType);
    ZEGO::AV::SetBusinessType(businessType);
    zegoMediaLog("ZEGO set ZEGO::AV::SetBusinessType, type=%d", businessType);
    QString folder = getDataLocationPath() + QStringLiteral("/zegolog/");
    QDir().mkpath(folder);
    // Kept in a named variable because the SDK call and the log line both use its raw pointer,
    // which a temporary would not keep valid past its own statement.
    const QByteArray localFolder = folder.toLocal8Bit();
    ZEGO::AV::SetLogLevel(4, localFolder.constData(), 5242880, nullptr);
    zegoMediaLog("ZEGO set ZEGO::AV::SetLogLevel, level=4, folder=%s, size=5242880", localFolder.constData());
    zegoMediaLog("ZEGO set GetSDKVersion ver1=%s, ver2=%s", ZEGO::AV::GetSDKVersion(), ZEGO::AV::GetSDKVersion2());

    // The signature arrives as Base64 text. 32 bytes are 44 characters with padding, so the check
    // must look at the decoded size and not at the text length.
    const QByteArray signature = QByteArray::fromBase64(config.appSignature.toLatin1());
    if (signature.size() != kSignatureBytes) {
        // The SDK reads exactly 32 bytes: anything else would be read past or cut short.
        qWarning().noquote() << "[ERROR] ZegoStreamContext::initialize: the application signature decodes to "
                                    + QString::number(signature.size()) + " bytes, not 32";
        // The SDK is not up yet at this point, hence false: failInitialize() then skips UninitSDK.
        failInitialize(context, false, "--initialize failed");
        return;
    }
    // The factory is set for the auxiliary channel only, the one ZegoScreenCaptureAdapter
    // publishes on. The SDK keeps this raw pointer until unregisterCallbacks() replaces it with
    // null.
    ZEGO::VCAP::SetVideoCaptureFactory(context->m_externalCaptureFactory.get(), ZEGO::AV::PUBLISH_CHN_AUX);
    zegoMediaLog("ZEGO set ZEGO::VCAP::SetVideoCaptureFactory, factory=%p, channel=PUBLISH_CHN_AUX",
                 static_cast<void *>(context->m_externalCaptureFactory.get()));
    if (config.forLargeClass) {
        zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel(0);
        zegoMediaLog("ZEGO set zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel, source=0");
    }
    if (!ZEGO::AV::InitSDK(config.appId, reinterpret_cast<const unsigned char *>(signature.constData()),
                           kSignatureBytes)) {
        failInitialize(context, false, "--initialize failed");
        mediaLogError("ZEGO set ZEGO::AV::InitSDK error");
        return;
    }
    zegoMediaLog("ZEGO set ZEGO::AV::InitSDK, appId=%u", config.appId);

    // The session is installed only once InitSDK has succeeded, so the earlier failure exits have
    // no new session to clean up.
    auto *session = new ZegoStreamSession();
    StreamSession::setInstance(session);
    // The context is the receiver of these connections, so Qt drops them by itself when the
    // context is deleted.
    connect(session, &StreamSession::signal_joinRoom, context, &ZegoStreamContext::onEnterRoom);
    connect(session, &StreamSession::signal_leaveRoom, context, &ZegoStreamContext::onLeftRoom);
    // The send permission is wired to the capture adapters as they are made: this context acts on none.
    connect(session, &ZegoStreamSession::signal_streamPublished, context, &ZegoStreamContext::playStream);
    connect(session, &ZegoStreamSession::signal_streamStopped, context, &ZegoStreamContext::stopPlayStream);
    connect(session, &ZegoStreamSession::signal_userJoined, context, &ZegoStreamContext::userJoined);

    ZEGO::AUDIOAUX::EnableAux(false);
    zegoMediaLog("ZEGO set ZEGO::AUDIOAUX::EnableAux, enable=0");
    ZEGO::AV::EnableAGC(true);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableAGC, enable=1");
    ZEGO::AV::EnableNoiseSuppress(true);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableNoiseSuppress, enable=1");
    ZEGO::AV::SetVideoCodecId(1, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::SetVideoCodecId, codecId=1, channel=PUBLISH_CHN_MAIN");
    StreamContext::applyMirrorSetting();
    trackMirrorSettings();
    // Large classes run with latency mode 4, the others with 3.
    const int latencyMode = config.forLargeClass ? 4 : 3;
    ZEGO::AV::SetLatencyMode(latencyMode);
    zegoMediaLog("ZEGO set ZEGO::AV::SetLatencyMode, mode=%d", latencyMode);
    // The setting counts only for a large class: elsewhere the test environment stays off even
    // when zegoTestEnv is "true".
    const bool testEnv = config.forLargeClass && setting("zegoTestEnv") == QLatin1String("true");
    ZEGO::AV::SetUseTestEnv(testEnv);
    zegoMediaLog("ZEGO set ZEGO::AV::SetUseTestEnv, useTestEnv=%d", int(testEnv));
    if (config.businessType == 0) {
        // For business type 0 the delay and loss keys are taken out of the ten set in the
        // constructor. Six remain: bitrate, fps and quality, each for up and down.
        for (const char *key : {"upDelay", "upLostRate", "downDelay", "downLostRate"})
            context->m_qosKeys.removeAll(QLatin1String(key));
    }
    qDebug() << " LINE:" << __LINE__ << " needRtmpPlayer:" << config.needRtmpPlayer;
    // By now the SDK is running and the session is installed, so this failure must undo both,
    // hence true.
    if (config.needRtmpPlayer && !KmStreamContext::initializeAsRtmpContext()) {
        failInitialize(context, true, "--initialize rtmp context failed");
        return;
    }
    // No COM apartment to enter here: nothing this engine calls is a COM object, so CoInitialize is not called.
    setInitialized(true);
    // Sent after the initialized flag is set, so a directly connected slot already sees a running
    // context.
    emit StreamContextSignal::instance()->signal_initializeSuccessed();
    zegoMediaLog("ZEGO ZegoStreamContext::initialize finish");
}

// Undoes a partial initialize() in the order session, SDK, callbacks, context. sdkStarted says
// whether InitSDK succeeded and so has to be balanced. The context is deleted here, so the caller
// must return at once and not touch it again.
void ZegoStreamContext::failInitialize(ZegoStreamContext *context, bool sdkStarted, const char *why)
{
    qWarning() << why;
    // The global pointer is cleared before the delete, so code reached from the session's
    // destructor cannot fetch a half-destroyed session.
    if (StreamSession *session = StreamSession::instance()) {
        StreamSession::setInstance(nullptr);
        delete session;
    }
    if (sdkStarted) {
        ZEGO::AV::UninitSDK();
        zegoMediaLog("ZEGO set ZEGO::AV::UninitSDK");
    }
    // The SDK holds raw pointers to the callback object and the capture factory, both owned by the
    // context. They must be withdrawn before the delete, or the SDK could call into freed memory.
    context->unregisterCallbacks();
    setCurrentContext(nullptr);
    delete context;
    // Comes last, when neither session nor context is set, so a slot that calls initialize() again
    // starts from a clean state.
    emit StreamContextSignal::instance()->signal_initializeFailed();
}

ZegoStreamContext::ZegoStreamContext()
    : m_externalCaptureFactory(std::make_unique<ZegoExternalCaptureFactory>())
    , m_callback(std::make_unique<ZegoCallback>())
{
    // Needs m_callback, which the initializer list has already created; the relay connected next
    // belongs to that same object.
    registerCallbacks();
    connectRelay();
    m_qosKeys << QStringLiteral("upBitrate") << QStringLiteral("upFps") << QStringLiteral("upLostRate")
              << QStringLiteral("upQuality") << QStringLiteral("upDelay") << QStringLiteral("downBitrate")
              << QStringLiteral("downFps") << QStringLiteral("downLostRate") << QStringLiteral("downQuality")
              << QStringLiteral("downDelay");
    m_deviceTestItems << QStringLiteral("camera") << QStringLiteral("microphone") << QStringLiteral("speaker")
                      << QStringLiteral("speakerListen");
    ZEGO::AV::SetPlayQualityMoniterCycle(6000);
    zegoMediaLog("ZEGO set ZEGO::AV::SetPlayQualityMoniterCycle, cycle=6000");
    ZEGO::AV::SetPublishQualityMoniterCycle(6000);
    zegoMediaLog("ZEGO set ZEGO::AV::SetPublishQualityMoniterCycle, cycle=6000");
}

ZegoStreamContext::~ZegoStreamContext()
{
    // A negative id means no timer is running. After _uninitialize() it is already -1.
    if (m_volumeTimer >= 0)
        killTimer(m_volumeTimer);
    // Players belong to their requesters: they only lose their slot and this context.
    for (ZegoPlayerAdapter *&player : m_players) {
        // The loop variable is a reference to the slot, so the assignment below clears the array
        // entry itself and not a copy.
        if (player)
            player->detachFromContext();
        player = nullptr;
    }
    // After _uninitialize() these three are already null and the deletes do nothing; they matter
    // when the context is destroyed without it.
    delete m_audioPlayer;
    delete m_cameraCapture;
    delete m_screenCapture;
    zegoMediaLog("ZEGO ZegoStreamContext::~ZegoStreamContext finish");
}

ZegoSignalObject *ZegoStreamContext::signalObject() const
{
    return m_callback->signalObject();
}

// One callback object serves the general, device, mix and live-event callbacks. The
// side-information callback is not set here but in startSdkMsgChannel().
void ZegoStreamContext::registerCallbacks()
{
    void *callback = m_callback.get();
    ZEGO::AV::SetCallback2(m_callback.get());
    zegoMediaLog("ZEGO set ZEGO::AV::SetCallback2, callback=%p", callback);
    ZEGO::AV::SetDeviceStateCallback(m_callback.get());
    zegoMediaLog("ZEGO set ZEGO::AV::SetDeviceStateCallback, callback=%p", callback);
    ZEGO::MIXSTREAM::SetMixStreamExCallback(m_callback.get());
    zegoMediaLog("ZEGO set ZEGO::MIXSTREAM::SetMixStreamExCallback, callback=%p", callback);
    ZEGO::AV::SetLiveEventCallback(m_callback.get());
    zegoMediaLog("ZEGO set ZEGO::AV::SetLiveEventCallback, callback=%p", callback);
}

// Withdraws every pointer to objects this context owns: the callback object from each of its
// registrations, and the capture factory. It must run before the context is destroyed.
void ZegoStreamContext::unregisterCallbacks()
{
    ZEGO::AV::SetDeviceStateCallback(nullptr);
    zegoMediaLog("ZEGO set ZEGO::AV::SetDeviceStateCallback, callback=null");
    ZEGO::VCAP::SetVideoCaptureFactory(nullptr, ZEGO::AV::PUBLISH_CHN_AUX);
    zegoMediaLog("ZEGO set ZEGO::VCAP::SetVideoCaptureFactory, factory=null, channel=PUBLISH_CHN_AUX");
    ZEGO::AV::SetCallback2(nullptr);
    zegoMediaLog("ZEGO set ZEGO::AV::SetCallback2, callback=null");
    ZEGO::MIXSTREAM::SetMixStreamExCallback(nullptr);
    zegoMediaLog("ZEGO set ZEGO::MIXSTREAM::SetMixStreamExCallback, callback=null");
    ZEGO::AV::SetLiveEventCallback(nullptr);
    zegoMediaLog("ZEGO set ZEGO::AV::SetLiveEventCallback, callback=null");
    // Also while the side channel runs: the relay goes with this context.
    ZEGO::MEDIASIDEINFO::SetMediaSideCallback(nullptr);
    zegoMediaLog("ZEGO set ZEGO::MEDIASIDEINFO::SetMediaSideCallback, callback=null");
}

// Connects the relay's signals to this context's handlers. The capture adapters are not covered:
// they are connected when they are made.
void ZegoStreamContext::connectRelay()
{
    ZegoSignalObject *relay = signalObject();
    // The connections are collected so that _uninitialize() can cut these alone while the relay
    // and its other receivers still exist.
    m_relayConnections << connect(relay, &ZegoSignalObject::signal_sdkInited, this, &ZegoStreamContext::onSdkInited)
                       << connect(relay, &ZegoSignalObject::signal_loginChannel, this,
                                  &ZegoStreamContext::onLoginChannel)
                       << connect(relay, &ZegoSignalObject::signal_logoutChannel, this,
                                  [this] { onLogoutChannel(); })
                       << connect(relay, &ZegoSignalObject::signal_publishStateUpdated, this,
                                  &ZegoStreamContext::onPublishStateUpdated)
                       << connect(relay, &ZegoSignalObject::signal_publishQualityUpdated, this,
                                  &ZegoStreamContext::onPublishQualityUpdated)
                       << connect(relay, &ZegoSignalObject::signal_deviceError, this,
                                  &ZegoStreamContext::onDeviceError)
                       << connect(relay, &ZegoSignalObject::signal_publishQosUpdated, this,
                                  &ZegoStreamContext::onPublishQosUpdated)
                       << connect(relay, &ZegoSignalObject::signal_playQosUpdated, this,
                                  &ZegoStreamContext::onPlayQosUpdated)
                       << connect(relay, &ZegoSignalObject::signal_disconnect, this, &ZegoStreamContext::onDisconnect)
                       << connect(relay, &ZegoSignalObject::signal_reconnect, this, &ZegoStreamContext::onReconnect)
                       << connect(relay, &ZegoSignalObject::signal_deviceChanged, this,
                                  &ZegoStreamContext::onDeviceChanged)
                       << connect(relay, &ZegoSignalObject::signal_deviceVolumeChanged, this,
                                  &ZegoStreamContext::onDeviceVolumeChanged)
                       << connect(relay, &ZegoSignalObject::signal_mixStreamResult, this,
                                  &ZegoStreamContext::onMixStreamResult)
                       << connect(relay, &ZegoSignalObject::signal_recvMediaSideInfo, this,
                                  &ZegoStreamContext::onRecvMediaSideInfo)
                       << connect(relay, &ZegoSignalObject::signal_videoAvailable, this,
                                  &ZegoStreamContext::onVideoAvailable);
}

// Takes the engine down while the context is still alive. The order matters: handlers are cut
// first, channel, preview, players and publishing are stopped while the SDK still runs, and the
// callbacks are withdrawn after UninitSDK.
void ZegoStreamContext::_uninitialize()
{
    // The flag is cleared near the end, so calling this twice, or after a failed initialize(),
    // does nothing.
    if (!initialized())
        return;
    qDebug() << "ZegoStreamContext::_uninitialize";
    KmStreamContext::uninitializeRtmpContext();
    // From here on, events raised by the logout and the stops below no longer start handlers of a
    // context that is being taken apart.
    for (const QMetaObject::Connection &connection : qAsConst(m_relayConnections))
        disconnect(connection);
    m_relayConnections.clear();
    if (m_volumeTimer >= 0) {
        killTimer(m_volumeTimer);
        m_volumeTimer = -1;
    }
    // Must come before reset() below, which clears this flag; otherwise a joined channel would
    // never be logged out.
    if (m_joinedChannel) {
        const bool accepted = ZEGO::AV::LogoutChannel();
        zegoMediaLog("ZEGO set ZEGO::AV::LogoutChannel, ret=%d", int(accepted));
    }
    qDebug() << "ZegoStreamContext::_uninitialize  ZEGO::AV::SetPreviewView(Q_NULLPTR)";
    ZEGO::AV::SetPreviewView(nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::SetPreviewView, view=null");
    if (m_cameraCapture)
        m_cameraCapture->setPaintOnScreen(false);
    ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::StopPreview");
    // Pooled players belong to their requesters (or to an Ex player): they are stopped, under the
    // same id bytes they were played with, and let go of here; their owners still delete them.
    for (ZegoPlayerAdapter *&player : m_players) {
        if (player)
            player->detachFromContext();
        player = nullptr;
    }
    ZEGO::AV::StopPublish(0, nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::StopPublish");
    // The adapters go before UninitSDK, so their destructors run while the SDK is still up. The
    // pointers are cleared because the destructor deletes them again.
    delete m_cameraCapture;
    m_cameraCapture = nullptr;
    delete m_screenCapture;
    m_screenCapture = nullptr;
    delete m_audioPlayer;
    m_audioPlayer = nullptr;
    ZEGO::AV::UninitSDK();
    zegoMediaLog("ZEGO set ZEGO::AV::UninitSDK");
    // The callback object stays alive until this point and beyond, because the context is only
    // deleted later by the event loop.
    unregisterCallbacks();
    // No COM apartment was entered at the start, so there is no CoUninitialize to balance it.
    disconnect(m_sdkMessageConnection);
    m_sideChannelStarted = false;
    reset();
    setInitialized(false);
    setCurrentContext(nullptr);
    // The deletion waits for the event loop, so the rest of this function and the callers up the
    // stack can still use the object.
    deleteLater();
    // The session is reset and unhooked first and deleted later, so a slot of the session that is
    // still on the call stack can return normally.
    if (StreamSession *session = StreamSession::instance()) {
        session->reset();
        StreamSession::setInstance(nullptr);
        session->deleteLater();
    }
    // Sent once the current context and session are null, so receivers cannot reach the old ones
    // through the global accessors.
    emit StreamContextSignal::instance()->signal_uninitialized();
    zegoMediaLog("ZEGO ZegoStreamContext::_uninitialize finish");
}

// Forgets channel, room and identity only; it calls no SDK function, so a joined channel has to be
// left beforehand.
void ZegoStreamContext::reset()
{
    m_channelId.clear();
    m_joinedChannel = false;
    m_joiningChannel = false;
    m_inRoom = false;
    m_roomId.clear();
    m_loginChannelId.clear();
    // -1 and 0xffffffff stand for no configuration. They differ from the 0 that a missing or
    // unreadable app id parses to, so such a configuration does not look equal to a reset context.
    m_businessType = -1;
    m_appId = 0xffffffffu;
    m_appSignature.clear();
    zegoMediaLog("ZEGO ZegoStreamContext::reset");
}

// Returns true if the running engine does not fit the new configuration; nothing has been changed
// then. Returns false after the parts that can change in place have been taken over.
bool ZegoStreamContext::_updateConfig(const QString &configJson)
{
    zegoMediaLog("ZEGO ZegoStreamContext::_updateConfig, config=%s", loggableConfig(configJson).toUtf8().constData());
    const ZegoConfig config = parseConfig(configJson);
    // These four values are used when the SDK is set up, so a change in one cannot simply be
    // stored. A new server address alone passes on to the assignment below.
    if (config.appId != m_appId || config.businessType != m_businessType || config.appSignature != m_appSignature
        || config.forLargeClass != m_forLargeClass)
        return true;
    m_streamServerUrl = config.streamServerUrl;
    _applyMirrorSetting();
    // The RTMP context is made on demand for a class that has become a same-city one; one that
    // already exists is kept.
    if (isSameCityClass() && !rtmpContext()) {
        qWarning() << "No rtmpContext for same city class, create it";
        if (!KmStreamContext::initializeAsRtmpContext()) {
            qWarning() << "--initialize rtmp context failed";
            // Only the signal reports this failure: the method still returns false and the ZEGO
            // context keeps running.
            emit StreamContextSignal::instance()->signal_initializeFailed();
        }
    }
    return false;
}

// The SDK's own report of its start, separate from the result of InitSDK. A non-zero code is
// passed to the session as a fatal stream error, and the side channel is not started.
void ZegoStreamContext::onSdkInited(int ret)
{
    zegoMediaLog("ZEGO ZegoStreamContext::onSdkInited, ret=%d", ret);
    if (ret != 0) {
        qCritical() << "ZegoStreamContext::onSdkInited:" << ret;
        if (StreamSession *session = StreamSession::instance())
            emit session->signal_streamFatalError();
        return;
    }
    // Clearing the flag lets startSdkMsgChannel() past its guard, so flags and callback are set
    // again now that the SDK has reported its start, even if a room entry set them earlier.
    m_sideChannelStarted = false;
    startSdkMsgChannel();
}

QString ZegoStreamContext::_makeStreamId(const QString &userId, int streamType)
{
    return normalizedStreamId(userId, streamType);
}

// Chooses the player kind by class size: with 31 seats the player holds a pool index for its whole
// life, with 32 it is a ZegoPlayerAdapterEx. The pooled branch can return null.
PlayerAdapter *ZegoStreamContext::_createPlayerAdapter()
{
    if (getMaxSeatCount() < kPooledSeatLimit)
        return acquirePlayerAdapter();
    return new ZegoPlayerAdapterEx(this);
}

// Puts a new player into the lowest free slot. The slot does not own it: the requester deletes the
// player, and the slot is freed through releasePlayerIndex().
ZegoPlayerAdapter *ZegoStreamContext::acquirePlayerAdapter()
{
    // The search ends before kSpeakerTestIndex, so that slot is never handed out to an ordinary
    // player.
    for (int i = 0; i < kSpeakerTestIndex; ++i) {
        if (!m_players[std::size_t(i)]) {
            auto *player = new ZegoPlayerAdapter(this, i);
            m_players[std::size_t(i)] = player;
            return player;
        }
    }
    // With all ordinary slots taken there is no player, and callers must be ready for null.
    return nullptr;
}

// Only empties the slot and deletes nothing. An index outside the array is ignored, while the
// speaker test slot can be released too.
void ZegoStreamContext::releasePlayerIndex(int index)
{
    if (index >= 0 && index < kPlayerSlots)
        m_players[std::size_t(index)] = nullptr;
}

// Clears the context's pointer to an adapter that is going away, so it is not deleted or used
// again and the next request makes a new one.
void ZegoStreamContext::forgetCaptureAdapter(const void *adapter)
{
    // The casts matter because the argument is an untyped address. An object with several bases
    // can have a different address for each, so both sides must be the ZegoCaptureAdapter part;
    // callers have to pass that one.
    if (adapter == static_cast<const ZegoCaptureAdapter *>(m_cameraCapture))
        m_cameraCapture = nullptr;
    if (adapter == static_cast<const ZegoCaptureAdapter *>(m_screenCapture))
        m_screenCapture = nullptr;
}

// Makes the adapter on the first call and returns the same one afterwards, so the signals are
// connected once. The context keeps ownership.
CaptureAdapter *ZegoStreamContext::_createCameraCaptureAdapter()
{
    if (!m_cameraCapture) {
        m_cameraCapture = new ZegoCameraCaptureAdapter(this);
        // Without a session the adapter is still made but gets no send permission signals, and
        // later calls do not add the connection.
        if (StreamSession *session = StreamSession::instance())
            connect(session, &StreamSession::signal_enableSendStream, m_cameraCapture,
                    &ZegoCaptureAdapter::enableSendStream);
        connect(signalObject(), &ZegoSignalObject::signal_publishStateUpdated, m_cameraCapture,
                &ZegoCaptureAdapter::onPublishStateUpdated);
    }
    return m_cameraCapture;
}

// Works like the camera variant: one adapter, connected once and owned by the context until it is
// forgotten or deleted.
CaptureAdapter *ZegoStreamContext::_createScreenCaptureAdapter()
{
    if (!m_screenCapture) {
        m_screenCapture = new ZegoScreenCaptureAdapter(this);
        if (StreamSession *session = StreamSession::instance())
            connect(session, &StreamSession::signal_enableSendStream, m_screenCapture,
                    &ZegoCaptureAdapter::enableSendStream);
        connect(signalObject(), &ZegoSignalObject::signal_publishStateUpdated, m_screenCapture,
                &ZegoCaptureAdapter::onPublishStateUpdated);
    }
    return m_screenCapture;
}

// Stops the audio player only if it plays this very stream, so a late request for an old stream
// does not cut off a newer one.
void ZegoStreamContext::stopAudioStream(const QString &streamId)
{
    if (m_audioPlayer && m_audioPlayer->stream() == streamId)
        m_audioPlayer->stop();
}

// Empty parts are skipped: "a;;b" gives a and b, and a missing setting gives an empty list rather
// than one empty entry.
QStringList ZegoStreamContext::_getStreamCDNs()
{
    return setting("streamCDNs").split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Returns a frame rate, not a plain yes or no: the rate of the adapter that publishes this stream,
// or 0 if neither does. The camera is asked first.
int ZegoStreamContext::_isLocalStream(const QString &streamId)
{
    if (m_cameraCapture && m_cameraCapture->publishStreamId() == streamId)
        return m_cameraCapture->getFps();
    if (m_screenCapture && m_screenCapture->publishStreamId() == streamId)
        return m_screenCapture->getFps();
    return 0;
}

// Created at the first request. The context keeps a share of it, so callers get a borrowed pointer
// and must not delete it.
StreamEventReporter *ZegoStreamContext::eventReporter()
{
    if (!m_eventReporter)
        m_eventReporter = std::make_shared<StreamEventReporter>();
    return m_eventReporter.get();
}

// ---- mixing ----

bool ZegoStreamContext::_mixStream(const MixStreamConfig &config)
{
    qDebug() << "ZegoStreamContext::_mixStream:";
    zegoMediaLog("ZEGO ZegoStreamContext::_mixStream");
    // Sizes are checked in UTF-8 bytes because bytes are what gets copied. An id of ten Chinese
    // characters takes 30 bytes, so counting characters would let too much through.
    const QByteArray target = config.outputTarget.toUtf8();
    if (target.size() > kMaxIdBytes) {
        qWarning().noquote() << "[ERROR] ZegoStreamContext::_mixStream: output target over "
                                    + QString::number(kMaxIdBytes) + " bytes refused: " + config.outputTarget;
        return false;
    }
    // All ids are checked before anything is built or reported, so one bad input refuses the whole
    // request and no partial mix is started.
    for (const MixStreamInput &input : config.inputs) {
        if (input.streamId.toUtf8().size() > kMaxIdBytes) {
            qWarning().noquote() << "[ERROR] ZegoStreamContext::_mixStream: input stream id over "
                                        + QString::number(kMaxIdBytes) + " bytes refused: " + input.streamId;
            return false;
        }
    }
    ZEGO::MIXSTREAM::ZegoMixStreamConfig record;
    ZEGO::MIXSTREAM::ZegoMixStreamOutput output;
    output.isUrl = config.outputIsUrl;
    std::memcpy(output.target, target.constData(), std::size_t(target.size()));
    // The record stores only pointers to the output, the inputs and the background text. These
    // locals must therefore live until MixStreamEx has returned.
    record.pOutputList = &output;
    record.nOutputStreamCount = 1;
    // The task id is the target followed by the sequence number: target "room1" with sequence 7
    // gives "room17". Starting and stopping build it the same way.
    const QByteArray taskId = target + QByteArray::number(config.mixSequence);
    // Used for the reports only. A URL is cut down to its path, while a plain id such as "s1"
    // stays as it is.
    const QString path = QUrl(config.outputTarget).path(QUrl::FullyDecoded);
    int result = 0;
    // No inputs means stop: the record then names just the output, and the size, rate and
    // background fields are not filled in.
    if (config.inputs.isEmpty()) {
        reportAvEventTip(KeyTipCode::media1031, QStringLiteral("stop_mix_stream"),
                                     {{QStringLiteral("stream_id"), path}}, ReportModule::zego,
                                     QStringLiteral("stop_mix_stream_zego"));
        result = ZEGO::MIXSTREAM::MixStreamEx(taskId.constData(), record);
        qDebug() << "ZegoStreamContext::_mixStream end, ret=" << result;
        zegoMediaLog("ZEGO set ZEGO::MIXSTREAM::MixStreamEx, ret=%d", result);
        return result > 0;
    }
    reportAvEventTip(KeyTipCode::media1030, QStringLiteral("start_mix_stream"),
                                 {{QStringLiteral("stream_id"), path}}, ReportModule::zego,
                                 QStringLiteral("start_mix_stream_zego"));
    // Created at its full size up front, so the elements do not move and the pointer stored in the
    // record below stays valid.
    std::vector<ZEGO::MIXSTREAM::ZegoMixStreamInput> inputs(std::size_t(config.inputs.size()));
    for (int i = 0; i < config.inputs.size(); ++i) {
        const MixStreamInput &from = config.inputs.at(i);
        ZEGO::MIXSTREAM::ZegoMixStreamInput &to = inputs[std::size_t(i)];
        const QByteArray id = from.streamId.toUtf8();
        // The copy has no limit of its own; it relies on the size check at the top of this method.
        std::memcpy(to.szStreamID, id.constData(), std::size_t(id.size()));
        to.top = from.top;
        to.left = from.left;
        to.bottom = from.bottom;
        to.right = from.right;
        to.contentControl = from.contentValue;
    }
    const QByteArray background = config.backgroundImage.toUtf8();
    record.nOutputFps = config.frameRate;
    record.nOutputBitrate = config.bitrate;
    record.nOutputWidth = config.width;
    record.nOutputHeight = config.height;
    record.nOutputAudioConfig = 1;
    record.pInputStreamList = inputs.data();
    record.nInputStreamCount = int(inputs.size());
    record.nOutputBackgroundColor = config.backgroundColor;
    // Null stands for no background image. Otherwise the pointer leads into the local byte array
    // above.
    record.pOutputBackgroundImage = config.backgroundImage.isEmpty() ? nullptr : background.constData();
    result = ZEGO::MIXSTREAM::MixStreamEx(taskId.constData(), record);
    qDebug() << "ZegoStreamContext::_mixStream start, ret=" << result;
    zegoMediaLog("ZEGO set ZEGO::MIXSTREAM::MixStreamEx, ret=%d", result);
    // A positive value means that the request was accepted. How the mix turned out arrives later
    // in onMixStreamResult().
    return result > 0;
}

// Translates the SDK's code into the application's own result numbers, then tells listeners and
// the event report.
void ZegoStreamContext::onMixStreamResult(int errorCode, const QStringList &errorStreams)
{
    qDebug().noquote() << "ZegoStreamContext::onMixStreamResult: code=" + QString::number(errorCode)
                              + ",streams=" + loggedMessage(errorStreams.join(QLatin1Char(',')));
    // 4 covers every code without a case of its own: 150 becomes 1, 155 becomes 2, 151 becomes 3,
    // and 152, for example, stays 4.
    int result = 4;
    switch (errorCode) {
    case 0: result = 0; break;
    case 150: result = 1; break;
    case 155: result = 2; break;
    case 151: result = 3; break;
    default: break;
    }
    emit StreamContextSignal::instance()->signal_mixStreamResult(result, errorStreams);
    // The report carries the failed streams as one text, so "a" and "b" become "a_b", whereas the
    // signal above passes the list itself.
    const QString ids = QString::fromUtf8(errorStreams.join(QLatin1Char('_')).toUtf8());
    reportAvEventTipWithStatus(KeyTipCode::media1032, QStringLiteral("mix_stream_ret"),
                                         {{QStringLiteral("stream_id"), ids}}, result, ReportModule::zego,
                                         QStringLiteral("mix_stream_result_zego_") + QString::number(result));
}

// ---- side-information carrier ----

void ZegoStreamContext::startSdkMsgChannel()
{
    // The flag makes repeated calls harmless, so both the SDK's start report and a room entry may
    // call this. A large class does without the side channel.
    if (classMode() == kLargeClassMode || m_sideChannelStarted)
        return;
    qDebug() << "zego-channel:startSdkMsgChannel";
    ZEGO::MEDIASIDEINFO::SetMediaSideFlags(true, false, 1, 1, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::MEDIASIDEINFO::SetMediaSideFlags, start=1, onlyAudioPublish=0, mediaInfoType=1, "
                 "seiSendType=1, channel=PUBLISH_CHN_MAIN");
    ZEGO::MEDIASIDEINFO::SetMediaSideCallback(m_callback.get());
    zegoMediaLog("ZEGO set ZEGO::MEDIASIDEINFO::SetMediaSideCallback, callback=%p",
                 static_cast<void *>(m_callback.get()));
    // The SDK's start report clears the flag even after a room entry started the carrier: one
    // connection still, or every received text would be passed on twice.
    disconnect(m_sdkMessageConnection);
    m_sdkMessageConnection = connect(NotificationCenter::instance(), &NotificationCenter::signal_recv_sdk_message,
                                     this, &ZegoStreamContext::onRecvMessageFromSdk);
    m_sideChannelStarted = true;
}

// Undoes startSdkMsgChannel() without looking at the started flag. A repeated call is harmless,
// since cutting an empty or already cut connection has no effect.
void ZegoStreamContext::stopSdkMsgChannel()
{
    if (classMode() == kLargeClassMode)
        return;
    ZEGO::MEDIASIDEINFO::SetMediaSideFlags(false, false, 1, 1, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::MEDIASIDEINFO::SetMediaSideFlags, start=0, onlyAudioPublish=0, mediaInfoType=1, "
                 "seiSendType=1, channel=PUBLISH_CHN_MAIN");
    ZEGO::MEDIASIDEINFO::SetMediaSideCallback(nullptr);
    zegoMediaLog("ZEGO set ZEGO::MEDIASIDEINFO::SetMediaSideCallback, callback=null");
    disconnect(m_sdkMessageConnection);
    m_sideChannelStarted = false;
}

// Sends a text along with the main publish channel. False means that it was not handed over:
// outside a room, for an empty text or in a large class.
bool ZegoStreamContext::_sendMessage(const QString &message)
{
    if (!m_inRoom || message.isEmpty() || classMode() == kLargeClassMode)
        return false;
    // The SDK takes bytes and a byte count, so the length is measured after the conversion; a text
    // of two Chinese characters counts as 6.
    const QByteArray bytes = message.toUtf8();
    qInfo().noquote() << "zego-channel::send:" + message + ",length:" + QString::number(bytes.size());
    ZEGO::MEDIASIDEINFO::SendMediaSideInfo(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(),
                                           false, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::MEDIASIDEINFO::SendMediaSideInfo, length=%d, channel=PUBLISH_CHN_MAIN",
                 int(bytes.size()));
    // True only says that the text was given to the SDK, not that a receiver got it.
    return true;
}

// Accepts a text only if it carries both stamp keys and names as sender the user to whom the
// stream id belongs. On a stream of user "42", a text with msg_sender "42" passes and one with
// "43" is dropped.
bool ZegoStreamContext::isOwnersSideText(const QString &streamId, const QString &message)
{
    Json json(message);
    const QString sender = json.getString(QStringLiteral("msg_sender"));
    const bool stamped = json.contains(QStringLiteral("msg_uuid")) && json.contains(QStringLiteral("msg_group_key"));
    const QString owner = getUserIdFromStreamId(streamId);
    // The empty check is separate because an empty sender would otherwise equal an empty owner,
    // when no user can be read from the stream id.
    if (!stamped || sender.isEmpty() || sender != owner) {
        qWarning().noquote() << "[ERROR] zego-channel:recv: dropped a side text of stream " + loggedMessage(streamId)
                                    + " not stamped by its user \"" + loggedMessage(owner) + "\": "
                                    + loggedMessage(message);
        return false;
    }
    return true;
}

void ZegoStreamContext::onRecvMediaSideInfo(const QString &streamId, const QString &message)
{
    // Checked, not passed on blindly: a publisher could otherwise send texts in another user's name.
    if (isOwnersSideText(streamId, message))
        emit NotificationCenter::instance()->signal_recv_sdk_message(message);
}

// Last step for incoming texts. It listens to the NotificationCenter, so texts emitted there by
// other senders are passed on as well, without the owner check made for side information.
void ZegoStreamContext::onRecvMessageFromSdk(const QString &message)
{
    emit StreamContextSignal::instance()->signal_recv_message(message);
}
