/*
 * Runs the TRTC engine for the client: it creates the engine, the callback handler, the captures
 * and the players, and tears them down in dependent order. SDK callbacks reach the handler, whose
 * relay signals are connected here to slots that update state and drive players and captures. Two
 * tables tie this together: m_players finds the player of a stream, and m_streamAvailability
 * remembers what the SDK announced, so a player added late is still rendered. release() serves
 * both _uninitialize() and the destructor and therefore has to cope with members already cleared.
 */
#include "adapter/trtcadapter/TRtcStreamContext.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "adapter/trtcadapter/TRtcCameraCaptureAdapter.h"
#include "adapter/trtcadapter/TRtcEngineEventHandler.h"
#include "adapter/trtcadapter/TRtcPlayerAdapter.h"
#include "adapter/trtcadapter/TRtcScreenCaptureAdapter.h"
#include "adapter/trtcadapter/TRtcStreamSession.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "report/ReportConstants.h"
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "utils/standardpath/StandardPath.h"

#include <media/trtc/TRTCCloud.h>

#include <cmath>
#include <limits>

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

int TRtcStreamContext::joinRetryIntervalMs = 1000;

namespace {

// A decimal integer from a JSON number (truncated) or text; 0 otherwise.
int intOf(const QJsonValue &value)
{
    // Numbers are cut towards zero, so 15.9 gives 15 and -15.9 gives -15. Text has to be a whole
    // integer: "15" gives 15, but "15.9" gives 0, as do a missing field and other JSON types.
    if (value.isDouble()) {
        const double whole = std::trunc(value.toDouble());
        // Casting a number beyond int is undefined; it counts as no number, as an over-long text does.
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            return 0;
        return int(whole);
    }
    if (value.isString())
        return value.toString().toInt();
    return 0;
}

} // namespace

QString TRtcStreamContext::loggableConfig(const QString &configJson)
{
    // The signature is taken out before the configuration reaches the log. Text that is not a JSON
    // object is logged as an empty object.
    QJsonObject object = QJsonDocument::fromJson(configJson.toUtf8()).object();
    object.remove(QStringLiteral("userSig"));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The channel id goes in as a JSON string written by the JSON writer, so a quote in it cannot
// change the record; the text around it stays as the room servers know it.
QByteArray TRtcStreamContext::businessInfo(const QString &channelId)
{
    // The id is wrapped in an array so that the writer can quote and escape it, then the two
    // brackets are cut off. For 42a the writer gives ["42a"], 7 bytes, and mid(1, 5) leaves "42a"
    // with its quotes.
    const QByteArray quoted = QJsonDocument(QJsonArray{channelId}).toJson(QJsonDocument::Compact);
    return "{\"strGroupId\": " + quoted.mid(1, quoted.size() - 2) + '}';
}

TRtcStreamContext *TRtcStreamContext::current()
{
    // Gives null when there is no current context or it belongs to another media engine, so
    // callers have to check.
    return qobject_cast<TRtcStreamContext *>(currentContext());
}

void TRtcStreamContext::clearLocalVideoEnabled()
{
    // Static, so callers need no context of their own; without a current TRTC context the call
    // does nothing.
    if (TRtcStreamContext *context = current())
        context->m_localVideoEnabled = false;
}

void TRtcStreamContext::clearLocalAudioEnabled()
{
    if (TRtcStreamContext *context = current())
        context->m_localAudioEnabled = false;
}

StreamVolumeLevel TRtcStreamContext::toVolumeLevel(int volume)
{
    // The bounds are inclusive upper limits. 25 gives level 0, 26 gives 1, 55 passes the first
    // four bounds and gives 4, and anything above 90 gives 8.
    static const int kBounds[] = {25, 30, 40, 50, 60, 70, 80, 90};
    int level = 0;
    while (level < 8 && volume > kBounds[level])
        ++level;
    return StreamVolumeLevel(level);
}

StreamQuality TRtcStreamContext::toStreamQuality(int quality)
{
    // 1 to 3 pass through, 4 to 6 merge into 4, and values outside 1 to 6 become 0; a reported 5
    // therefore gives 4.
    if (quality >= 1 && quality <= 3)
        return quality;
    return quality >= 4 && quality <= 6 ? 4 : 0;
}

void TRtcStreamContext::initialize(const QString &configJson)
{
    // The flag itself, not isInitialized(): a start during a teardown would replace the engine being stopped.
    if (initialized())
        return;
    zegoMediaLog("TRTC TRtcStreamContext::initialize config=%s", loggableConfig(configJson).toUtf8().constData());
    destroyContexts();
    auto *context = new TRtcStreamContext();
    setCurrentContext(context);
    auto *session = new TRtcStreamSession();
    StreamSession::setInstance(session);
    // The session's room and sending requests are wired to this context before the engine starts,
    // so they are in place when the success signal goes out.
    connect(session, &StreamSession::signal_joinRoom, context, &TRtcStreamContext::onEnterRoom);
    connect(session, &StreamSession::signal_leaveRoom, context, &TRtcStreamContext::onLeftRoom);
    connect(session, &StreamSession::signal_enableSendStream, context, &TRtcStreamContext::enableStreamSend);
    context->readConfig(configJson);
    if (!context->initializeTRtcEngine()) {
        // The context stays current and uninitialised, as a later start replaces it.
        emit StreamContextSignal::instance()->signal_initializeFailed();
        return;
    }
    // Set before the signal, so a listener that runs during the emit already finds the adapter
    // initialised.
    setInitialized(true);
    emit StreamContextSignal::instance()->signal_initializeSuccessed();
    zegoMediaLog("TRTC TRtcStreamContext::initialize finish");
}

TRtcStreamContext::TRtcStreamContext()
{
    m_qosKeys << QStringLiteral("upBitrate") << QStringLiteral("upFps") << QStringLiteral("upQuality")
              << QStringLiteral("downBitrate") << QStringLiteral("downFps") << QStringLiteral("downLostRate")
              << QStringLiteral("downDelay") << QStringLiteral("downQuality");
    m_deviceTestItems << QStringLiteral("camera") << QStringLiteral("microphone") << QStringLiteral("speaker")
                      << QStringLiteral("speakerListen");
}

TRtcStreamContext::~TRtcStreamContext()
{
    release();
}

void TRtcStreamContext::readConfig(const QString &configJson)
{
    // Each read replaces the whole set: a field left out becomes 0, or an empty signature, instead
    // of keeping its former value. A configuration holding just "fps":"15" gives 15 frames and a
    // bitrate of 0.
    const QJsonObject config = QJsonDocument::fromJson(configJson.toUtf8()).object();
    m_appId = intOf(config.value(QStringLiteral("appId")));
    m_userSig = config.value(QStringLiteral("userSig")).toString();
    m_fps = intOf(config.value(QStringLiteral("fps")));
    m_bitrate = intOf(config.value(QStringLiteral("bitrate")));
    m_width = intOf(config.value(QStringLiteral("width")));
    m_height = intOf(config.value(QStringLiteral("height")));
}

int TRtcStreamContext::cameraRotation() const
{
    return adapterHost().cameraRotation();
}

bool TRtcStreamContext::initializeTRtcEngine()
{
    zegoMediaLog("TRtcStreamContext::initializeTttRtcEngine");
    // Asks for the SDK's shared instance just once; release() gives it back and clears the
    // pointer.
    if (!m_tRtcEngine)
        m_tRtcEngine = getTRTCShareInstance();
    if (!m_tRtcEngine) {
        zegoMediaLog("TRtcStreamContext::initializeTRtcEngine m_tRtcEngine null");
        return false;
    }
    // The guard keeps a repeated call from registering a second handler. The engine holds a raw
    // pointer to it, so the handler has to outlive the registration.
    if (!m_eventHandler) {
        m_eventHandler = std::make_unique<TRtcEngineEventHandler>();
        m_tRtcEngine->addCallback(m_eventHandler.get());
    }
    zegoMediaLog("TRTC set getSDKVersion, version=%s", m_tRtcEngine->getSDKVersion());
    const QString folder = getDataLocationPath() + QStringLiteral("/trtclog/");
    // The folder is created before the engine is pointed at it.
    QDir().mkpath(folder);
    m_tRtcEngine->setLogDirPath(folder.toLocal8Bit().constData());
    m_tRtcEngine->setConsoleEnabled(false);
    m_tRtcEngine->setLogLevel(2);
    m_tRtcEngine->setLogCompressEnabled(false);
    m_tRtcEngine->setSystemVolumeType(0);
    m_tRtcEngine->setAudioQuality(1);
    m_tRtcEngine->callExperimentalAPI("{\"api\":\"enablePopupTips\",\"params\" :{\"enable\":false}}");
    // Needs the handler created above, because the connections start at its relay object.
    connectChannelSignals();
    _applyMirrorSetting();
    _setCaptureRotation(cameraRotation());
    return true;
}

void TRtcStreamContext::connectChannelSignals()
{
    // The relay emits on SDK threads while this context lives on the main thread, so Qt's
    // automatic connection type queues the slots there. The connections are kept in a list so that
    // disconnectChannelSignals() can cut exactly these.
    TRtcSignalObject *relay = m_eventHandler->signalObject();
    // The first-audio-frame, reconnecting, recovery and speaker-test relays stay unconnected:
    // this context has nothing to do on them.
    m_channelConnections
        << connect(relay, &TRtcSignalObject::signal_onEnterRoom, this, &TRtcStreamContext::onLogInRoom)
        << connect(relay, &TRtcSignalObject::signal_onExitRoom, this, &TRtcStreamContext::onLogOutRoom)
        << connect(relay, &TRtcSignalObject::signal_onError, this, &TRtcStreamContext::onError)
        << connect(relay, &TRtcSignalObject::signal_onWarning, this, &TRtcStreamContext::onWarning)
        << connect(relay, &TRtcSignalObject::signal_onRemoteUserEnterRoom, this,
                   &TRtcStreamContext::onRemoteUserEnterRoom)
        << connect(relay, &TRtcSignalObject::signal_onRemoteUserLeaveRoom, this,
                   &TRtcStreamContext::onRemoteUserLeaveRoom)
        << connect(relay, &TRtcSignalObject::signal_onUserVideoAvailable, this,
                   &TRtcStreamContext::onUserVideoAvailable)
        << connect(relay, &TRtcSignalObject::signal_onUserSubStreamAvailable, this,
                   &TRtcStreamContext::onUserSubStreamAvailable)
        << connect(relay, &TRtcSignalObject::signal_videoAvailable, this, &TRtcStreamContext::onVideoAvailable)
        << connect(relay, &TRtcSignalObject::signal_onFirstVideoFrame, this, &TRtcStreamContext::onFirstVideoFrame)
        << connect(relay, &TRtcSignalObject::signal_onNetworkQuality, this, &TRtcStreamContext::onNetworkQuality)
        << connect(relay, &TRtcSignalObject::signal_onStatistics, this, &TRtcStreamContext::onStatistics)
        << connect(relay, &TRtcSignalObject::signal_onConnectionLost, this, &TRtcStreamContext::onConnectionLost)
        << connect(relay, &TRtcSignalObject::signal_onUserVoiceVolume, this, &TRtcStreamContext::onUserVoiceVolume)
        << connect(relay, &TRtcSignalObject::signal_onDeviceChange, this, &TRtcStreamContext::onDeviceChange)
        << connect(relay, &TRtcSignalObject::signal_onTestMicVolume, this, &TRtcStreamContext::onTestMicVolume)
        << connect(relay, &TRtcSignalObject::signal_onCameraDidReady, this, &TRtcStreamContext::onCameraDidReady)
        << connect(relay, &TRtcSignalObject::signal_onMicDidReady, this, &TRtcStreamContext::onMicDidReady)
        << connect(relay, &TRtcSignalObject::signal_onAudioDeviceCaptureVolumeChanged, this,
                   &TRtcStreamContext::onAudioDeviceCaptureVolumeChanged)
        << connect(relay, &TRtcSignalObject::signal_onAudioDevicePlayoutVolumeChanged, this,
                   &TRtcStreamContext::onAudioDevicePlayoutVolumeChanged);
}

void TRtcStreamContext::disconnectChannelSignals()
{
    // Without a handler no relay was connected, which makes a repeated release() harmless at this
    // step.
    if (!m_eventHandler)
        return;
    for (const QMetaObject::Connection &connection : qAsConst(m_channelConnections))
        disconnect(connection);
    m_channelConnections.clear();
}

bool TRtcStreamContext::_updateConfig(const QString &configJson)
{
    zegoMediaLog("TRTC TRtcStreamContext::_updateConfig config=%s", loggableConfig(configJson).toUtf8().constData());
    // Fields missing from the new text are reset as well, so callers have to pass the complete
    // configuration. The engine itself is kept; mirroring and rotation are applied to it again.
    readConfig(configJson);
    _applyMirrorSetting();
    _setCaptureRotation(cameraRotation());
    return false;
}

void TRtcStreamContext::_uninitialize()
{
    zegoMediaLog("TRTC TRtcStreamContext::_uninitialize start");
    // Unregistered first, because release() destroys the handler and the engine must not call it
    // during the teardown.
    if (m_tRtcEngine && m_eventHandler)
        m_tRtcEngine->removeCallback(m_eventHandler.get());
    release();
    finishUninitialize();
    zegoMediaLog("TRTC TRtcStreamContext::_uninitialize finish");
}

void TRtcStreamContext::release()
{
    zegoMediaLog("TRTC TRtcStreamContext::release");
    // Cut first, so that callbacks arriving during the teardown no longer queue slots on a context
    // that is losing its captures and players.
    disconnectChannelSignals();
    delete m_cameraCapture;
    m_cameraCapture = nullptr;
    delete m_screenCapture;
    m_screenCapture = nullptr;
    // Players belong to their creators, who delete them: deleting them here too would free them
    // twice, so they are only stopped and forget this context.
    const QList<TRtcPlayerAdapter *> players = m_players.values();
    // The loop works on a copy, so the table is already empty while the players are being stopped.
    m_players.clear();
    for (TRtcPlayerAdapter *player : players) {
        // The order counts: stop() ends the view through this context's engine, which the player
        // can no longer reach once detached. A detached player also skips removePlayer() in its
        // destructor.
        player->stop();
        player->detachFromContext();
    }
    resetChannelState();
    // Comes after the players were stopped, since ending their views needs the engine. The null
    // check lets the destructor run release() again after _uninitialize().
    if (m_tRtcEngine) {
        destroyTRTCShareInstance();
        m_tRtcEngine = nullptr;
    }
    // Destroyed after the engine, which may still hold it as its callback when the destructor gets
    // here without _uninitialize().
    m_eventHandler.reset();
}

void TRtcStreamContext::releaseCaptureAdapter(const CaptureAdapter *adapter)
{
    // Forgets a capture without deleting it, so the next create call builds a new one and
    // release() does not delete it a second time. An adapter that is neither of the two changes
    // nothing.
    if (adapter == static_cast<const CaptureAdapter *>(m_cameraCapture))
        m_cameraCapture = nullptr;
    else if (adapter == static_cast<const CaptureAdapter *>(m_screenCapture))
        m_screenCapture = nullptr;
}

// ---- streams, players, quality and volumes ----

// TRTC users are known by their SDK user id, so every client names its streams after its own
// user id: a receiver splits the id and matches its first part with the SDK's user.
QString TRtcStreamContext::_makeStreamId(const QString &, int streamType)
{
    return normalizedStreamId(getMediaUserId(), streamType);
}

PlayerAdapter *TRtcStreamContext::_createPlayerAdapter()
{
    return new TRtcPlayerAdapter(this);
}

CaptureAdapter *TRtcStreamContext::_createCameraCaptureAdapter()
{
    // One camera capture per context: repeated calls return the same object until it is released
    // or forgotten.
    if (!m_cameraCapture)
        m_cameraCapture = new TRtcCameraCaptureAdapter(this);
    return m_cameraCapture;
}

CaptureAdapter *TRtcStreamContext::_createScreenCaptureAdapter()
{
    // Shared in the same way as the camera capture, so two callers asking for a screen capture
    // control the same share.
    if (!m_screenCapture)
        m_screenCapture = new TRtcScreenCaptureAdapter(this);
    return m_screenCapture;
}

void TRtcStreamContext::addPlayer(TRtcPlayerAdapter *player)
{
    zegoMediaLog("TRTC TRtcStreamContext::addPlayer");
    if (!player)
        return;
    // Filed under the stream id the player has now, which is why setStream() removes the player
    // before it changes the id.
    m_players.insert(player->stream(), player);
    // The id starts with the user and the media bits, joined by an underscore, so a user id must
    // not contain one itself. A missing second part counts as 0, the main stream.
    const QStringList parts = player->stream().split(QLatin1Char('_'));
    const QString user = parts.value(0);
    const bool sub = parts.value(1).toInt() & StreamTypeImage;
    const QString key = QStringLiteral("%1_%2").arg(user, QString::number(sub ? 1 : 0));
    // The SDK may have announced the stream before this player existed. For user u7 the key is
    // u7_1 for a sub stream and u7_0 otherwise; with no entry the player waits for the next
    // announcement.
    auto it = m_streamAvailability.constFind(key);
    if (it != m_streamAvailability.constEnd())
        player->render(user, it.value());
}

void TRtcStreamContext::removePlayer(TRtcPlayerAdapter *player)
{
    zegoMediaLog("TRTC TRtcStreamContext::removePlayer");
    if (!player)
        return;
    // Searched by player and not by stream id, so another player's entry is left alone.
    for (auto it = m_players.begin(); it != m_players.end(); ++it)
        if (it.value() == player) {
            // The loop has to end here, because the erased iterator may not be advanced.
            m_players.erase(it);
            return;
        }
}

TRtcPlayerAdapter *TRtcStreamContext::firstPlayerOf(const QString &userId, bool subStream) const
{
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        // Splits the key the same way addPlayer() does, so both agree on what counts as a sub
        // stream. The first match is returned.
        const QStringList parts = it.key().split(QLatin1Char('_'));
        const bool sub = parts.value(1).toInt() & StreamTypeImage;
        if (parts.value(0) == userId && sub == subStream)
            return it.value();
    }
    return nullptr;
}

void TRtcStreamContext::onUserVideoAvailable(const QString &userId, bool available)
{
    // Stored before the player is looked up, so that an announcement without a player is kept for
    // addPlayer().
    m_streamAvailability.insert(userId + QStringLiteral("_0"), available);
    if (TRtcPlayerAdapter *player = firstPlayerOf(userId, false)) {
        player->render(userId, available);
        // Losing the stream also ends painting on the widget; painting is switched on elsewhere,
        // in onVideoAvailable().
        if (!available)
            player->setPaintOnScreen(false);
    }
}

void TRtcStreamContext::onUserSubStreamAvailable(const QString &userId, bool available)
{
    // The suffix _1 keeps the sub stream apart from the same user's main video, so either can come
    // and go alone.
    m_streamAvailability.insert(userId + QStringLiteral("_1"), available);
    if (TRtcPlayerAdapter *player = firstPlayerOf(userId, true)) {
        player->render(userId, available);
        if (!available)
            player->setPaintOnScreen(false);
    }
}

void TRtcStreamContext::onVideoAvailable(const QString &userId, int videoType, bool isAvail)
{
    // An empty id is the local user, whose video belongs to the camera capture. Type 4 is the sub
    // stream, so it is ignored for the camera and selects the sub stream player for a remote user.
    if (userId.isEmpty()) {
        if (videoType != 4 && m_cameraCapture)
            static_cast<ICameraCapture *>(m_cameraCapture)->setPaintOnScreen(isAvail);
        return;
    }
    if (TRtcPlayerAdapter *player = firstPlayerOf(userId, videoType == 4))
        player->setPaintOnScreen(isAvail);
}

// The handler's first-frame step runs here, on the main thread that owns the tables it changes.
void TRtcStreamContext::onFirstVideoFrame(const QString &userId, int streamType, int, int)
{
    // The handler is gone after release(), while a call queued before the disconnect can still be
    // delivered.
    if (m_eventHandler)
        m_eventHandler->firstVideoFrame(userId, streamType);
}

void TRtcStreamContext::onRemoteUserEnterRoom(const QString &userId)
{
    if (ReportContext::instance()->isLargeClass())
        return;
    reportKeyTip(ReportModule::media, KeyTipCode::media1001, QStringLiteral("trtc-user-join:%1").arg(userId));
}

void TRtcStreamContext::onRemoteUserLeaveRoom(const QString &userId, int reason)
{
    // Dropped before the large-class return, so that the tables are cleaned in large classes too.
    // Otherwise a player added later would render a user who has left.
    m_streamAvailability.remove(userId + QStringLiteral("_0"));
    m_streamAvailability.remove(userId + QStringLiteral("_1"));
    if (ReportContext::instance()->isLargeClass())
        return;
    reportKeyTip(ReportModule::media, KeyTipCode::media1002,
                 QStringLiteral("trtc-user-leave:%1,reason:%2").arg(userId, QString::number(reason)));
}

void TRtcStreamContext::onNetworkQuality(const TRtcUserValue &localQuality, const QVector<TRtcUserValue> &remoteQuality)
{
    if (m_eventHandler)
        m_eventHandler->networkQuality(localQuality, remoteQuality);
    // Runs with or without a handler; the raw value is first reduced to the client's scale.
    setLocalStreamQuality(toStreamQuality(localQuality.value));
}

// The handler's statistics steps run here, on the main thread that owns the user and device state
// they read.
void TRtcStreamContext::onStatistics(const TRtcStatisticsCopy &statis)
{
    if (m_eventHandler)
        m_eventHandler->statistics(statis);
}

QObject *TRtcStreamContext::findVolumeOwner(const QString &userId) const
{
    // The local user's volume belongs to the camera capture, which may be null if none was
    // created.
    if (userId.isEmpty())
        return m_cameraCapture;
    // Matched by the user bound in render(), so a player whose stream has not been announced yet
    // is not found.
    for (TRtcPlayerAdapter *player : m_players)
        if (player->boundUserId() == userId)
            return player;
    return nullptr;
}

void TRtcStreamContext::onUserVoiceVolume(const QVector<TRtcUserValue> &userVolumes, int)
{
    QMap<QObject *, StreamVolumeLevel> levels;
    for (const TRtcUserValue &entry : userVolumes) {
        // The raw local volume is stored even without a camera capture, while listeners get the
        // coarse levels.
        if (entry.userId.isEmpty())
            m_captureSoundLevel = entry.value;
        // Entries without an owner are skipped. If two entries lead to the same owner, the later
        // one replaces the earlier.
        if (QObject *owner = findVolumeOwner(entry.userId))
            levels.insert(owner, toVolumeLevel(entry.value));
    }
    if (!levels.isEmpty())
        emit StreamContextSignal::instance()->signal_streamVolumedChanged(levels);
}

bool TRtcStreamContext::_enableAudioVolumeIndication(bool enable)
{
    // The interval is in milliseconds, and 0 switches the volume reports off.
    const int interval = enable ? 300 : 0;
    if (m_tRtcEngine)
        m_tRtcEngine->enableAudioVolumeEvaluation(std::uint32_t(interval));
    zegoMediaLog("TRTC set enableAudioVolumeEvaluation, interval=%d", interval);
    return true;
}

bool TRtcStreamContext::_startServerRecording()
{
    mediaLogError("TRTC TRtcStreamContext::_startServerRecording, server recording is disabled for TRTC");
    return false;
}

bool TRtcStreamContext::_stopServerRecording()
{
    mediaLogError("TRTC TRtcStreamContext::_stopServerRecording, server recording is disabled for TRTC");
    return false;
}
