#include "adapter/agoraadapter/AgoraStreamContext.h"

#include "adapter/agoraadapter/AgoraCameraCaptureAdapter.h"
#include "adapter/agoraadapter/AgoraEngineEventHandler.h"
#include "adapter/agoraadapter/AgoraPlayerAdapter.h"
#include "adapter/agoraadapter/AgoraScreenCaptureAdapter.h"
#include "adapter/agoraadapter/AgoraStreamSession.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/AudioArrivedUsers.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "report/ReportConstants.h"
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "utils/standardpath/StandardPath.h"

#include <cmath>
#include <limits>

#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace agora::rtc;

int AgoraStreamContext::joinRetryIntervalMs = 1000;

namespace {

int evenDown(int value)
{
    return value - value % 2; // toward zero for negative values too
}

} // namespace

int AgoraStreamContext::configInt(const QJsonValue &value)
{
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

bool AgoraStreamContext::parseUid(const QString &text, uid_t *uid)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull || text.startsWith(QLatin1Char('+')) || text.trimmed() != text)
        return false;
    if (uid)
        *uid = uid_t(value);
    return true;
}

AgoraStreamContext *AgoraStreamContext::current()
{
    return qobject_cast<AgoraStreamContext *>(currentContext());
}

StreamVolumeLevel AgoraStreamContext::toVolumeLevel(int volume)
{
    static const int kBounds[] = {20, 50, 75, 100, 125, 150, 200, 225};
    int level = 0;
    while (level < 8 && volume > kBounds[level])
        ++level;
    return StreamVolumeLevel(level);
}

FRAME_RATE AgoraStreamContext::toFrameRate(int fps)
{
    if (fps <= 1)
        return FRAME_RATE_FPS_1;
    if (fps <= 7)
        return FRAME_RATE_FPS_7;
    if (fps <= 10)
        return FRAME_RATE_FPS_10;
    if (fps <= 15)
        return FRAME_RATE_FPS_15;
    if (fps <= 24)
        return FRAME_RATE_FPS_24;
    if (fps <= 30)
        return FRAME_RATE_FPS_30;
    return FRAME_RATE_FPS_60;
}

void AgoraStreamContext::initialize(const QString &configJson)
{
    // The flag itself, not isInitialized(): a start during a teardown would replace the engine being stopped.
    if (initialized())
        return;
    // The configuration holds the keys: none of it is logged.
    qDebug() << "AgoraStreamContext::initialize:";
    destroyContexts();
    auto *context = new AgoraStreamContext();
    setCurrentContext(context);
    auto *session = new AgoraStreamSession();
    StreamSession::setInstance(session);
    connect(session, &StreamSession::signal_joinRoom, context, &AgoraStreamContext::onEnterRoom);
    connect(session, &StreamSession::signal_leaveRoom, context, &AgoraStreamContext::onLeftRoom);
    connect(session, &StreamSession::signal_enableSendStream, context, &AgoraStreamContext::enableStreamSend);
    context->readConfig(QJsonDocument::fromJson(configJson.toUtf8()).object());
    qDebug().noquote() << QStringLiteral("AgoraStreamContext::initialize:fps:%1,bitrate:%2,resolution:%3x%4")
                              .arg(context->m_fps)
                              .arg(context->m_bitrate)
                              .arg(context->m_width)
                              .arg(context->m_height);
    if (!context->initializeAgoraEngine()) {
        // The context stays current and uninitialised, as a later start replaces it.
        emit StreamContextSignal::instance()->signal_initializeFailed();
        return;
    }
    context->setLogFile();
    if (context->_supportsVolumeIndication())
        context->_enableAudioVolumeIndication(true);
    setInitialized(true);
    qDebug() << "--initializ successed";
    emit StreamContextSignal::instance()->signal_initializeSuccessed();
}

AgoraStreamContext::AgoraStreamContext()
{
    m_qosKeys << QStringLiteral("upBitrate") << QStringLiteral("upFps") << QStringLiteral("upQuality")
              << QStringLiteral("downBitrate") << QStringLiteral("downFps") << QStringLiteral("downLostRate")
              << QStringLiteral("downDelay") << QStringLiteral("downQuality");
    m_deviceTestItems << QStringLiteral("camera") << QStringLiteral("microphone") << QStringLiteral("speaker")
                      << QStringLiteral("speakerListen");
}

AgoraStreamContext::~AgoraStreamContext()
{
    releaseEngine();
}

void AgoraStreamContext::readConfig(const QJsonObject &config)
{
    m_vendorKey = config.value(QStringLiteral("vendorKey")).toString();
    m_dynamicKey = config.value(QStringLiteral("dynamicKey")).toString();
    m_recordingKey = config.value(QStringLiteral("recordingKey")).toString();
    m_fps = configInt(config.value(QStringLiteral("fps")));
    m_bitrate = configInt(config.value(QStringLiteral("bitrate")));
    m_width = evenDown(configInt(config.value(QStringLiteral("width"))));
    m_height = evenDown(configInt(config.value(QStringLiteral("height"))));
}

bool AgoraStreamContext::initializeAgoraEngine()
{
    qDebug() << "AgoraStreamContext::initializeAgoraEngine";
    if (!m_engine) {
        if (!m_library.isLoaded())
            m_library.load(QStringLiteral("agora_rtc_sdk.dll"));
        auto create = m_library.ordinal<AgoraCreateEngineFn>(kAgoraCreateEngineOrdinal);
        m_engine = create ? create() : nullptr;
        if (!m_engine) {
            qCritical() << "--initialize failed, no engine from" << m_library.path();
            releaseEngine();
            return false;
        }
    }
    if (!m_eventHandler)
        m_eventHandler = std::make_unique<AgoraEngineEventHandler>();
    const QByteArray appId = m_vendorKey.toLatin1();
    RtcEngineContext engineContext;
    engineContext.eventHandler = m_eventHandler.get();
    engineContext.appId = appId.constData();
    const int result = m_engine->initialize(engineContext);
    if (result != 0) {
        qCritical() << "--initialize failed, result code=" << result;
        releaseEngine();
        return false;
    }
    m_engine->setChannelProfile(CHANNEL_PROFILE_COMMUNICATION);
    m_engine->enableVideo();
    void *parameters = nullptr;
    if (m_engine->queryInterface(AGORA_IID_RTC_ENGINE_PARAMETER, &parameters) == 0)
        m_parameters = static_cast<IRtcEngineParameter *>(parameters);
    const int rendererResult = m_parameters ? m_parameters->setInt("che.video.renderer.type", 9) : kNoParameterInterface;
    qDebug() << "AgoraStreamContext:che.video.renderer.type:result:" << rendererResult;
    if (m_parameters) {
        int addRef = 0;
        m_parameters->getInt("rtc.addref_media_engine", addRef);
        m_parameters->getInt("rtc.addref_media_engine", addRef);
    }
    setEngineParameters(QStringLiteral("{\"rtc.dual_stream_mode\":false,\"che.video.enableLowBitRateStream\":0}"));
    _applyMirrorSetting();
    VideoCanvas canvas;
    canvas.renderMode = RENDER_MODE_HIDDEN;
    m_engine->setupLocalVideo(canvas);
    qRegisterMetaType<QMap<uid_t, StreamVolumeLevel>>("QMap<uid_t, StreamVolumeLevel>");
    qRegisterMetaType<QMap<uid_t, int>>("QMap<uid_t, int>");
    qRegisterMetaType<QMap<uid_t, int>>("QMap<uid_t,int>");
    qRegisterMetaType<MEDIA_DEVICE_TYPE>("MEDIA_DEVICE_TYPE");
    qRegisterMetaType<StreamQuality>("StreamQuality");
    AgoraSignalObject *relay = m_eventHandler->signalObject();
    connect(relay, &AgoraSignalObject::signal_volumeChanged, this, &AgoraStreamContext::onVolumeChanged);
    connect(relay, &AgoraSignalObject::signal_deviceChanged, this, &AgoraStreamContext::onDeviceChanged);
    connect(relay, &AgoraSignalObject::signal_error, this, &AgoraStreamContext::onEngineError);
    connect(relay, &AgoraSignalObject::signal_warning, this, &AgoraStreamContext::onEngineWarning);
    connect(relay, &AgoraSignalObject::signal_camera_ready, this, &AgoraStreamContext::onCameraReady);
    connect(relay, &AgoraSignalObject::signal_audio_quality, this, &AgoraStreamContext::onAudioQuality);
    connect(relay, &AgoraSignalObject::signal_audioDeviceVolumeChanged, this,
            &AgoraStreamContext::onAudioDeviceVolumeChanged);
    getCurrentSpeaker();
    return true;
}

void AgoraStreamContext::setLogFile()
{
    const QString folder = getDataLocationPath() + QStringLiteral("/agoralog/");
    QDir().mkpath(folder);
    if (!QDir(folder).exists()) {
        qCritical() << "AgoraStreamContext::setLogFile: failed to create log directory";
        return;
    }
    const QString path =
        folder
        + QStringLiteral("agora_sdk_log_%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")));
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    if (!QFile::exists(path) || !m_parameters) {
        qCritical() << "AgoraStreamContext::setLogFile: failed to create log file";
        return;
    }
    m_parameters->setString("rtc.log_file", path.toUtf8().constData());
}

bool AgoraStreamContext::_updateConfig(const QString &configJson)
{
    const QJsonObject config = QJsonDocument::fromJson(configJson.toUtf8()).object();
    const QString vendorKey = config.value(QStringLiteral("vendorKey")).toString();
    if (m_vendorKey.isEmpty() || vendorKey != m_vendorKey)
        return true;
    readConfig(config);
    qDebug().noquote() << QStringLiteral("AgoraStreamContext::_updateConfig:fps:%1,bitrate:%2,resolution:%3x%4")
                              .arg(m_fps)
                              .arg(m_bitrate)
                              .arg(m_width)
                              .arg(m_height);
    _applyMirrorSetting();
    return false;
}

void AgoraStreamContext::_uninitialize()
{
    qDebug() << "AgoraStreamContext::_uninitialize";
    releaseEngine();
    finishUninitialize();
}

void AgoraStreamContext::releaseEngine()
{
    disconnectChannelSignals();
    delete m_cameraCapture;
    m_cameraCapture = nullptr;
    delete m_screenCapture;
    m_screenCapture = nullptr;
    // Players belong to their creators, who delete them: deleting them here too would free them
    // twice, so they are only stopped and forget this context.
    const QList<AgoraPlayerAdapter *> players = m_players.values();
    m_players.clear();
    for (AgoraPlayerAdapter *player : players) {
        player->stop();
        player->detachFromContext();
    }
    resetChannelState();
    m_vendorKey.clear();
    m_dynamicKey.clear();
    m_recordingKey.clear();
    if (m_parameters)
        m_parameters->release();
    m_parameters = nullptr;
    if (m_engine)
        m_engine->release(false);
    m_engine = nullptr;
    m_eventHandler.reset();
}

void AgoraStreamContext::releaseCaptureAdapter(const AgoraCaptureAdapter *adapter)
{
    if (adapter == static_cast<const AgoraCaptureAdapter *>(m_cameraCapture))
        m_cameraCapture = nullptr;
    else if (adapter == static_cast<const AgoraCaptureAdapter *>(m_screenCapture))
        m_screenCapture = nullptr;
}

// ---- engine parameters ----

int AgoraStreamContext::setEngineParameters(const QString &json)
{
    if (!m_parameters)
        return kNoParameterInterface;
    return m_parameters->setParameters(json.toUtf8().constData());
}

int AgoraStreamContext::setEngineObject(const char *key, const QString &json)
{
    if (!m_parameters)
        return kNoParameterInterface;
    return m_parameters->setObject(key, json.toUtf8().constData());
}

void AgoraStreamContext::muteLocalAudioStream(bool mute)
{
    const QString value = mute ? QStringLiteral("true") : QStringLiteral("false");
    setEngineParameters(QStringLiteral("{\"rtc.audio.mute_me\":%1,\"che.audio.mute_me\":%1}").arg(value));
}

void AgoraStreamContext::muteLocalVideoStream(bool mute)
{
    setEngineParameters(QStringLiteral("{\"rtc.video.mute_me\":%1,\"che.video.local.send\":%2}")
                            .arg(mute ? QStringLiteral("true") : QStringLiteral("false"),
                                 mute ? QStringLiteral("false") : QStringLiteral("true")));
}

void AgoraStreamContext::enableLocalVideo(bool enabled)
{
    const QString value = enabled ? QStringLiteral("true") : QStringLiteral("false");
    setEngineParameters(QStringLiteral("{\"rtc.video.capture\":%1,\"che.video.local.capture\":%1,"
                                       "\"che.video.local.render\":%1,\"che.video.local.send\":%1}")
                            .arg(value));
}

VideoEncoderConfiguration AgoraStreamContext::encoderConfiguration(int width, int height, int fps, int bitrate,
                                                                   bool mirror) const
{
    VideoEncoderConfiguration config;
    config.dimensions.width = width;
    config.dimensions.height = height;
    config.frameRate = toFrameRate(fps);
    config.bitrate = bitrate;
    config.mirrorMode = mirror ? VIDEO_MIRROR_MODE_ENABLED : VIDEO_MIRROR_MODE_DISABLED;
    return config;
}

// ---- streams, players, quality and volumes ----

// The channel knows each client by its numeric uid (the local user id), so every client names its
// streams after it: players read the uid back from the text before the first "_".
QString AgoraStreamContext::_makeStreamId(const QString &, int streamType)
{
    return normalizedStreamId(getMediaUserId(), streamType);
}

PlayerAdapter *AgoraStreamContext::_createPlayerAdapter()
{
    return new AgoraPlayerAdapter(this);
}

CaptureAdapter *AgoraStreamContext::_createCameraCaptureAdapter()
{
    if (!m_cameraCapture)
        m_cameraCapture = new AgoraCameraCaptureAdapter(this);
    return m_cameraCapture;
}

CaptureAdapter *AgoraStreamContext::_createScreenCaptureAdapter()
{
    if (!m_screenCapture)
        m_screenCapture = new AgoraScreenCaptureAdapter(this);
    return m_screenCapture;
}

void AgoraStreamContext::addPlayer(AgoraPlayerAdapter *player)
{
    if (!player)
        return;
    m_players.insert(player->stream(), player);
    uid_t uid = 0;
    if (m_sendEnabled && parseUid(player->stream().section(QLatin1Char('_'), 0, 0), &uid) && m_decodedUsers.contains(uid))
        player->setRemoteUid(uid);
}

void AgoraStreamContext::removePlayer(AgoraPlayerAdapter *player)
{
    for (auto it = m_players.begin(); it != m_players.end(); ++it)
        if (it.value() == player) {
            m_players.erase(it);
            return;
        }
}

void AgoraStreamContext::bindDecodedUser(uid_t uid, int streamType)
{
    if (AgoraPlayerAdapter *player = m_players.value(QStringLiteral("%1_%2").arg(uid).arg(streamType)))
        player->setRemoteUid(uid);
}

void AgoraStreamContext::onRemoteVideoDecoded(int uidValue)
{
    const uid_t uid = uid_t(uidValue);
    qDebug() << "AgoraStreamContext::onRemoteVideoDecoded:" << uid;
    m_decodedUsers.insert(uid, StreamTypeVideo);
    const QString videoId = QStringLiteral("%1_%2").arg(uid).arg(int(StreamTypeVideo));
    const QString imageId = QStringLiteral("%1_%2").arg(uid).arg(int(StreamTypeImage));
    QString reported = videoId;
    if (m_sendEnabled) {
        if (AgoraPlayerAdapter *player = m_players.value(videoId)) {
            player->setRemoteUid(uid);
        } else if (AgoraPlayerAdapter *image = m_players.value(imageId)) {
            image->setRemoteUid(uid);
            reported = imageId;
        }
    }
    reportPlayerState(QStringLiteral("started"), ReportModule::agora, reported, 0);
}

void AgoraStreamContext::enableStreamSend(bool on)
{
    qDebug() << "AgoraStreamContext::enableStreamSend:" << on;
    m_sendEnabled = on;
    if (!on)
        return;
    for (auto it = m_decodedUsers.cbegin(); it != m_decodedUsers.cend(); ++it)
        bindDecodedUser(it.key(), it.value());
}

void AgoraStreamContext::applyEncoderConfiguration(bool mirror)
{
    if (!m_engine)
        return;
    m_engine->setVideoEncoderConfiguration(encoderConfiguration(m_width, m_height, m_fps, m_bitrate, mirror));
}

void AgoraStreamContext::_setVideoMirror(bool mirror, int mirroringStatus)
{
    m_mirrorEnabled = mirror;
    if (!m_engine || !m_cameraCapture || mirroringStatus >= 3)
        return;
    const bool viewMirror = (mirroringStatus == 0 || mirroringStatus == 1) && mirror;
    if (m_parameters)
        m_parameters->setString("che.video.localViewMirrorSetting", viewMirror ? "forceMirror" : "disableMirror");
    enableLocalVideo(m_localVideoEnabled);
    applyEncoderConfiguration((mirroringStatus == 1 || mirroringStatus == 2) && m_mirrorEnabled);
    if (m_cameraCapture->hasPreviewWindow())
        m_cameraCapture->restartCamera();
}

bool AgoraStreamContext::_enableAudioVolumeIndication(bool enable)
{
    if (m_engine)
        m_engine->enableAudioVolumeIndication(enable ? 500 : -1, 10, false);
    return true;
}

AgoraPlayerAdapter *AgoraStreamContext::playerBoundTo(uid_t uid) const
{
    for (AgoraPlayerAdapter *player : m_players)
        if (player->remoteUid() == uid)
            return player;
    return nullptr;
}

void AgoraStreamContext::onVolumeChanged(QMap<uid_t, int> volumes)
{
    QMap<QObject *, StreamVolumeLevel> levels;
    for (auto it = volumes.cbegin(); it != volumes.cend(); ++it) {
        QObject *owner = nullptr;
        if (it.key() == 0) {
            m_captureSoundLevel = qMin(100, it.value() * 100 / 255);
            owner = m_cameraCapture;
        } else {
            owner = playerBoundTo(it.key());
        }
        if (owner)
            levels.insert(owner, toVolumeLevel(it.value()));
    }
    if (!levels.isEmpty())
        emit StreamContextSignal::instance()->signal_streamVolumedChanged(levels);
}

void AgoraStreamContext::onStreamQuality(StreamQuality quality)
{
    if (quality == m_streamQuality)
        return;
    qDebug() << "AgoraStreamContext: onStreamQuality: " << quality;
    m_streamQuality = quality;
    emit StreamContextSignal::instance()->signal_streamQualityChanged(quality);
}

void AgoraStreamContext::onPublishQosUpdated(QString streamUrl, QString qosJson)
{
    m_streamQosTexts.insert(streamUrl, qosJson);
    emit StreamContextSignal::instance()->signal_streamQosUpdated(streamUrl, qosJson);
}

void AgoraStreamContext::onPlayQosUpdated(QString streamUrl, QString qosJson)
{
    m_downStreamQosTexts.insert(streamUrl, qosJson);
    emit StreamContextSignal::instance()->signal_streamQosUpdated(streamUrl, qosJson);
}

void AgoraStreamContext::onLocalVideoDisplayed()
{
    qDebug() << "AgoraStreamContext::onLocalVidoeDisplayed";
    reportCommonTip(QStringLiteral("media"), QStringLiteral("agora-onLocalVideoDisplayed"));
}

void AgoraStreamContext::onUserjoin(int uid)
{
    if (!ReportContext::instance()->isLargeClass())
        reportKeyTip(ReportModule::media, KeyTipCode::media1001, QStringLiteral("agora-user-join:%1").arg(uid_t(uid)));
}

void AgoraStreamContext::onUserOffline(int uid)
{
    if (!ReportContext::instance()->isLargeClass())
        reportKeyTip(ReportModule::media, KeyTipCode::media1002, QStringLiteral("agora-user-leave:%1").arg(uid_t(uid)));
}

void AgoraStreamContext::onCameraReady()
{
    reportKeyTip(ReportModule::media, KeyTipCode::media1003, QStringLiteral("camera-ready"));
}

void AgoraStreamContext::onAudioQuality(int uid)
{
    markUserAudioArrived(audioArrivedUsers(), QString::number(uid_t(uid)));
}
