/*
 * Ties the live mode together: it hands out players and captures, names streams, grades their
 * quality and composes the mixed stream. initialize() makes one context both the current and the
 * RTMP one, while initializeAsRtmpContext() makes a separate one with its own QoS timer if none
 * exists yet. Players sit in a fixed table but belong to their requesters; captures, mix provider
 * and frame callbacks are owned here. For a mix, camera and screen frames travel from the frame
 * callbacks through onVideoDataOutput() and onScreenDataOutput() into the mix provider, whose
 * composed picture the mix capture publishes. The screen capture must exist before a mix can
 * start.
 */
#include "adapter/qormediaadapter/live/KmStreamContext.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/kmmixstreamprovider/KmMixStreamProvider.h"
#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/qormediaadapter/live/KmCameraCaptureAdapter.h"
#include "adapter/qormediaadapter/live/KmMediaCallback.h"
#include "adapter/qormediaadapter/live/KmPlayerAdapter.h"
#include "adapter/qormediaadapter/live/KmRecordFields.h"
#include "adapter/qormediaadapter/live/KmScreenCaptureAdapter.h"
#include "adapter/qormediaadapter/live/KmStreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "report/AVQualityReporter.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QFrame>
#include <QTimerEvent>
#include <QUrl>

#include <utility>

namespace {

constexpr int kQosPeriodMs = 5000;
const QString &kVendor = ReportModule::km;

QString qosText(const char *format, int bitrate, float fps, int quality)
{
    return QString::fromLatin1(format).arg(bitrate).arg(double(fps), 0, 'g', QLocale::FloatingPointShortest).arg(quality);
}

// The right and bottom edges are exclusive: left 10 and right 330 give a width of 320.
QRect rectOf(const MixStreamInput &input)
{
    return QRect(input.left, input.top, input.right - input.left, input.bottom - input.top);
}

// Keeps only the decoded path with its leading slash, so neither the server nor the query part of
// the URL gets into the report.
QString mixStreamId(const QString &url)
{
    return QUrl(url).path(QUrl::FullyDecoded);
}

} // namespace

KmStreamContext::KmStreamContext() = default;

// The table is emptied here, so the player loop in deleteOwnedObjects() finds nothing left and
// that call only deletes the captures, the mix provider and the callbacks.
KmStreamContext::~KmStreamContext()
{
    // Let go, not deleted: the players are their requesters'.
    for (KmPlayerAdapter *&player : m_players) {
        if (!player)
            continue;
        qDebug().nospace() << "FUN:" << "KmStreamContext::~KmStreamContext" << " LINE:" << __LINE__;
        std::exchange(player, nullptr)->detachFromContext();
        qDebug().nospace() << "FUN:" << "KmStreamContext::~KmStreamContext" << " LINE:" << __LINE__;
    }
    deleteOwnedObjects();
}

void KmStreamContext::initialize()
{
    // A repeated call builds nothing new; it only applies the mirror setting again to the current
    // context.
    if (initialized()) {
        if (currentContext())
            StreamContext::applyMirrorSetting();
        return;
    }
    qDebug() << "KmStreamContext::initialize";
    StreamContext::destroyContexts();
    auto *context = new KmStreamContext();
    setCurrentContext(context);
    if (!QorMediaSdkHolder::initialize()) {
        qWarning() << "--initialize failed";
        // Not left current: the forwarders would drive an SDK that never started; without one they give their defaults.
        setCurrentContext(nullptr);
        delete context;
        emit StreamContextSignal::instance()->signal_initializeFailed();
        return;
    }
    auto *session = new KmStreamSession();
    StreamSession::setInstance(session);
    connect(session, &StreamSession::signal_joinRoom, context, &QorStreamContext::onEnterRoom);
    connect(session, &StreamSession::signal_leaveRoom, context, &QorStreamContext::onLeftRoom);
    // The capture adapters take the send permission from the session themselves: this context acts on none.
    setRtmpContext(context);
    // Reached only once the SDK has started and the session and both context pointers are in
    // place, so whoever receives the success signal finds them ready.
    setInitialized(true);
    emit StreamContextSignal::instance()->signal_initializeSuccessed();
}

bool KmStreamContext::initializeAsRtmpContext()
{
    // Any existing RTMP context will do, including the live mode's own, so true does not mean that
    // a separate one was made.
    if (rtmpContext())
        return true;
    qDebug() << "KmStreamContext::initializeAsRtmpContext";
    if (!QorMediaSdkHolder::initialize()) {
        qWarning() << "--initialize failed";
        return false;
    }
    auto *context = new KmStreamContext();
    // Marks the context as one that runs its own QoS timer while it has players; see
    // _createPlayerAdapter() and timerEvent().
    context->m_separateRtmpContext = true;
    setRtmpContext(context);
    return true;
}

void KmStreamContext::uninitializeRtmpContext()
{
    qDebug() << "KmStreamContext::uninitializeRtmpContext";
    StreamContext *context = rtmpContext();
    // Only a separate context goes here; the live mode's own one ends with the mode.
    if (context && context != currentContext()) {
        // The pointer is cleared before the delete so that nobody fetches a dying context. The SDK
        // is released last, because the destructor still detaches players and deletes captures
        // that use it.
        setRtmpContext(nullptr);
        delete context;
        QorMediaSdkHolder::uninitialize();
        return;
    }
    qDebug().nospace() << "FUN:" << "KmStreamContext::uninitializeRtmpContext" << " LINE:" << __LINE__;
}

// User 42 with type 2 gives the server followed by /42_2. Passing both values to one arg() call
// replaces them together, so a percent sequence inside the server text is not taken for a
// placeholder. Without a client context the server part is empty.
QString KmStreamContext::streamUrlOf(const QString &userId, int streamType)
{
    const ClientContext *client = ClientContext::instance();
    const QString server = client ? client->getConfigValue(QStringLiteral("streamServerUrl")) : QString();
    // The type stays as given, unlike the RTC engines' reduced ids: every live-mode client names
    // and asks for its streams by the full type.
    return QStringLiteral("%1/%2").arg(server, QStringLiteral("%1_%2").arg(userId, QString::number(streamType)));
}

// Grades one QoS period, 1 being the best: no buffering gives 1, one or two events 2, three or
// four 3, and five or more 4. Grade 0, for no data or an error, is set by updateStreamQos().
int KmStreamContext::downQualityLevel(qint64 bufferingEvents)
{
    if (bufferingEvents <= 0)
        return 1;
    if (bufferingEvents <= 2)
        return 2;
    return bufferingEvents <= 4 ? 3 : 4;
}

// Grades by the share of the target that was not sent. With a target of 1000, sending 960 gives 1
// (0.04 unmet), 920 gives 2 (0.08), 750 gives 3 (0.25) and 600 gives 4 (0.4). Sending more than
// the target makes the share negative and also gives 1. A zero on either side means there is
// nothing to grade and returns 0.
int KmStreamContext::upQualityLevel(int targetBitrate, int sentBitrate)
{
    if (targetBitrate == 0 || sentBitrate == 0)
        return 0;
    const float unmet = float(targetBitrate - sentBitrate) / float(targetBitrate);
    if (unmet < 0.05f)
        return 1;
    if (unmet < 0.1f)
        return 2;
    return unmet <= 0.3f ? 3 : 4;
}

// Each pointer is cleared before its object is deleted, so a call back into this context during
// the delete finds no stale pointer, and a second run does nothing. The captures go before the
// frame callbacks they were given, and the mix capture before the provider it takes pictures from.
void KmStreamContext::deleteOwnedObjects()
{
    // Players belong to whoever asked for them: they let go of the SDK here and their owners
    // delete them later.
    for (KmPlayerAdapter *&player : m_players)
        if (player)
            std::exchange(player, nullptr)->detachFromContext();
    delete std::exchange(m_cameraCapture, nullptr);
    delete std::exchange(m_screenCapture, nullptr);
    delete std::exchange(m_testCameraCapture, nullptr);
    delete std::exchange(m_mixCapture, nullptr);
    delete std::exchange(m_mixProvider, nullptr);
    delete std::exchange(m_cameraFrameCallback, nullptr);
    delete std::exchange(m_screenFrameCallback, nullptr);
}

void KmStreamContext::_uninitialize()
{
    if (!initialized())
        return;
    qDebug() << "KmStreamContext::_uninitialize";
    deleteOwnedObjects();
    QorStreamContext::_uninitialize();
}

// The argument is ignored and the result is false in every case.
bool KmStreamContext::_updateConfig(const QString &)
{
    return false;
}

// In this mode the stream id and the stream URL are the same text, so either can be compared with
// a capture's or player's stream.
QString KmStreamContext::_makeStreamId(const QString &userId, int streamType)
{
    return streamUrlOf(userId, streamType);
}

QString KmStreamContext::_makeStreamUrl(const QString &userId, int streamType)
{
    return streamUrlOf(userId, streamType);
}

// Takes the first free slot, so an index is used again after its player is destroyed. The player
// belongs to the caller, and null comes back when the table is full.
PlayerAdapter *KmStreamContext::_createPlayerAdapter()
{
    for (int index = 0; index < kMaxPlayers; ++index) {
        if (m_players[size_t(index)])
            continue;
        auto *player = new KmPlayerAdapter(this, index);
        m_players[size_t(index)] = player;
        // Set directly because the connection below only carries later volume changes.
        player->setVolume(m_playVolume);
        connect(this, &QorStreamContext::signal_volumeChanged, player, &KmPlayerAdapter::setVolume);
        // The first player of a separate context starts the QoS timer; -1 stands for no timer.
        if (m_separateRtmpContext && m_qosTimer < 0)
            m_qosTimer = startTimer(kQosPeriodMs, Qt::CoarseTimer);
        return player;
    }
    qWarning() << "[ERROR] KmStreamContext::_createPlayerAdapter: all" << kMaxPlayers << "players are taken";
    return nullptr;
}

void KmStreamContext::onPlayerAdapterDestroyed(int index)
{
    if (index < 0 || index >= kMaxPlayers)
        return;
    m_players[size_t(index)] = nullptr;
    if (!m_separateRtmpContext)
        return;
    // One remaining player is enough to keep the timer running.
    for (const KmPlayerAdapter *player : m_players)
        if (player)
            return;
    // startTimer() returns 0 on failure, which is not an id to kill. Going back to -1 lets the
    // next player start a timer again.
    if (m_qosTimer > 0)
        killTimer(m_qosTimer);
    m_qosTimer = -1;
    m_downStreamQosTexts.clear();
}

void KmStreamContext::onCaptureAdapterDestroyed(KmCaptureAdapter *adapter)
{
    // The test and mix captures are owned here too: none of the four may be left dangling.
    if (adapter == m_cameraCapture)
        m_cameraCapture = nullptr;
    if (adapter == m_screenCapture)
        m_screenCapture = nullptr;
    if (adapter == m_testCameraCapture)
        m_testCameraCapture = nullptr;
    if (adapter == m_mixCapture)
        m_mixCapture = nullptr;
}

// Makes the capture on first use and returns the same one until it is destroyed. The context keeps
// ownership of it, and the frame callback outlives it to serve a later capture.
CaptureAdapter *KmStreamContext::_createCameraCaptureAdapter()
{
    if (!m_cameraCapture) {
        m_cameraCapture = new KmCameraCaptureAdapter(this);
        // Connected once, with the callback: a capture made again must not copy each frame twice.
        if (!m_cameraFrameCallback) {
            m_cameraFrameCallback = new KmMediaCallback(QorMediaSdk::MEDIA_SOURCE_CAMERA);
            connect(m_cameraFrameCallback, &KmMediaCallback::signal_dataOutput, this,
                    &KmStreamContext::onVideoDataOutput);
        }
        m_cameraCapture->setMediaCallback(m_cameraFrameCallback);
    }
    return m_cameraCapture;
}

CaptureAdapter *KmStreamContext::_createScreenCaptureAdapter()
{
    qDebug() << "KmStreamContext::_createScreenCaptureAdapter:KmScreenCaptureAdapter";
    if (!m_screenCapture) {
        m_screenCapture = new KmScreenCaptureAdapter(this);
        // Connected once, as for the camera.
        if (!m_screenFrameCallback) {
            m_screenFrameCallback = new KmMediaCallback(QorMediaSdk::MEDIA_SOURCE_SCREEN);
            connect(m_screenFrameCallback, &KmMediaCallback::signal_dataOutput, this,
                    &KmStreamContext::onScreenDataOutput);
        }
        m_screenCapture->setMediaCallback(m_screenFrameCallback);
    }
    return m_screenCapture;
}

// This capture gets no frame callback from here, so its pictures do not reach the mix.
KmCameraCaptureAdapter *KmStreamContext::testCameraCaptureAdapter()
{
    if (!m_testCameraCapture)
        m_testCameraCapture = new KmCameraCaptureAdapter(this);
    return m_testCameraCapture;
}

void KmStreamContext::_testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview)
{
    // The test size follows the preview's shape: 640x360 has a ratio of 0.5625 and counts as wide,
    // while 640x480 with 0.75 does not. A missing or zero-width preview gets 640x480.
    const bool wide = preview && preview->width() > 0 && double(preview->height()) / preview->width() < 0.6;
    runInputDeviceTest(m_cameraCapture, m_testCameraCapture, [this] { return testCameraCaptureAdapter(); },
                       microphoneId, cameraId, preview, wide ? QSize(640, 360) : QSize(640, 480));
}

// Picks the first capture with an audio device in the order camera, screen, test. Both mute
// methods go through it, so they act on the same capture; without one, reading gives false and
// setting does nothing.
KmCaptureAdapter *KmStreamContext::microphoneCapture() const
{
    for (KmCaptureAdapter *capture : {static_cast<KmCaptureAdapter *>(m_cameraCapture),
                                      static_cast<KmCaptureAdapter *>(m_screenCapture),
                                      static_cast<KmCaptureAdapter *>(m_testCameraCapture)})
        if (capture && !capture->audioDeviceId().isEmpty())
            return capture;
    return nullptr;
}

// Unlike microphoneCapture(), a running device test comes first here, so its level is shown even
// if the camera capture has a microphone too. A stopped test capture is passed over.
int KmStreamContext::_getCaptureSoundLevel()
{
    if (m_testCameraCapture && !m_testCameraCapture->isStopped())
        return m_testCameraCapture->getCaptureVolume();
    if (m_cameraCapture && !m_cameraCapture->audioDeviceId().isEmpty())
        return m_cameraCapture->getCaptureVolume();
    if (m_screenCapture && !m_screenCapture->audioDeviceId().isEmpty())
        return m_screenCapture->getCaptureVolume();
    return 0;
}

bool KmStreamContext::_isMicrophoneMute()
{
    KmCaptureAdapter *capture = microphoneCapture();
    return capture && capture->isMicrophoneMuted();
}

void KmStreamContext::_setMicrophoneMute(bool mute)
{
    if (KmCaptureAdapter *capture = microphoneCapture())
        capture->setMicrophoneMuted(mute);
}

// Answers with the frame rate of the camera or screen capture that publishes this URL, and with 0
// for a stream of neither. The mix stream is not looked at.
int KmStreamContext::_isLocalStream(const QString &streamUrl)
{
    if (m_cameraCapture && m_cameraCapture->streamUrl() == streamUrl)
        return m_cameraCapture->getFps();
    if (m_screenCapture && m_screenCapture->streamUrl() == streamUrl)
        return m_screenCapture->getFps();
    return 0;
}

void KmStreamContext::updateVolumeIndication()
{
    QMap<QObject *, StreamVolumeLevel> volumes;
    for (KmPlayerAdapter *player : m_players)
        if (player && player->isPlaying())
            volumes.insert(player, volumeLevelOf(player->getRealTimeVolume()));
    // The levels of all playing streams go out in one signal, and nothing is sent when none is
    // playing.
    if (!volumes.isEmpty())
        emit StreamContextSignal::instance()->signal_streamVolumedChanged(volumes);

    for (KmCaptureAdapter *capture :
         {static_cast<KmCaptureAdapter *>(m_cameraCapture), static_cast<KmCaptureAdapter *>(m_screenCapture)}) {
        if (capture && !capture->audioDeviceId().isEmpty() && !capture->isStopped()) {
            emit capture->signal_volumeIndicationChanged(volumeLevelOf(capture->getCaptureVolume()));
            // Only the first running capture with a microphone reports a level, so the camera
            // takes precedence over the screen.
            return;
        }
    }
}

void KmStreamContext::updateStreamQos()
{
    StreamContextSignal *hub = StreamContextSignal::instance();
    for (KmPlayerAdapter *player : m_players) {
        if (!player)
            continue;
        // Fetched before lastErrorCode() is read below, because the statistics call is also what
        // marks the stream as delivering or stalled.
        const QorMediaSdk::PlayMediaStatistics record = player->statistics();
        // The two parts are added as floats and cut to an integer once: 64.6 and 800.6 give 865,
        // where cutting each first would give 864.
        const int bitrate = int(floatAt(record, 4) + floatAt(record, 64));
        const float fps = floatAt(record, 60);
        // Reading the count also starts a new period, so it must happen once per tick. It is read
        // even if the grade then becomes 0, which keeps old events out of the next tick.
        int quality = downQualityLevel(player->bufferingSincePoll());
        if (player->lastErrorCode() != 1000 || bitrate == 0)
            quality = 0;
        const QString url = player->stream();
        const QString json = qosText("{\"downBitrate\": %1, \"downFps\": %2, \"downQuality\": %3}", bitrate, fps, quality);
        m_downStreamQosTexts.insert(url, json);
        emit hub->signal_streamQosUpdated(url, json);
        // A received stream's grade is its own; the local indicator follows the own streams only.
        m_streamQualities.insert(url, quality);
        const QStringList parts = url.split(QLatin1Char('_'));
        AVQualityReporter::instance()->updateRemoteVideoStats(
            AVQualitySample{url, parts.size() >= 2 ? parts.at(parts.size() - 2) : QString(), quality, bitrate,
                            int(qMax(uintAt(record, 24), uintAt(record, 84))), 0, int(fps), kVendor});
    }
    for (KmCaptureAdapter *capture : {static_cast<KmCaptureAdapter *>(m_cameraCapture),
                                      static_cast<KmCaptureAdapter *>(m_screenCapture),
                                      static_cast<KmCaptureAdapter *>(m_mixCapture)}) {
        // Only a running capture with a stream URL is reported; unlike in the volume indication,
        // the mix capture is included.
        if (!capture || capture->streamUrl().isEmpty() || capture->isStopped())
            continue;
        const QorMediaSdk::CaptureStatistics record = capture->statistics();
        const int sent = int(floatAt(record, 4) + floatAt(record, 72));
        const int target = int(floatAt(record, 8) + floatAt(record, 76));
        const float fps = floatAt(record, 80);
        const int quality = upQualityLevel(target, sent);
        const QString url = capture->streamUrl();
        const QString json = qosText("{\"upBitrate\": %1, \"upFps\": %2, \"upQuality\": %3}", sent, fps, quality);
        m_streamQosTexts.insert(url, json);
        emit hub->signal_streamQosUpdated(url, json);
        setLocalStreamQuality(quality);
        AVQualityReporter::instance()->updateLocalVideoStats(url, quality, sent, int(uintAt(record, 92)), 0, int(fps));
    }
}

void KmStreamContext::timerEvent(QTimerEvent *event)
{
    // A separate RTMP context never enters a room, so its tick runs while it has players: the
    // network popup of a ZEGO class reads the main stream's figures from it.
    if (m_separateRtmpContext && event->timerId() == m_qosTimer) {
        updateStreamQos();
        return;
    }
    QorStreamContext::timerEvent(event);
}

// Frames are dropped while there is no mix provider to take them; otherwise the camera picture
// becomes the mix's overlay.
void KmStreamContext::onVideoDataOutput(int width, int height)
{
    if (!m_mixProvider || !m_cameraFrameCallback)
        return;
    if (const uchar *frame = m_cameraFrameCallback->lockFrame(width, height))
        m_mixProvider->setOverlayFrame(frame, width, height);
    // Called even if lockFrame() gave no frame, so that each lock is paired with an unlock.
    m_cameraFrameCallback->unlockFrame();
}

void KmStreamContext::onScreenDataOutput(int widht, int height)
{
    if (!m_mixProvider || !m_screenFrameCallback)
        return;
    if (const uchar *frame = m_screenFrameCallback->lockFrame(widht, height))
        m_mixProvider->setScreenFrame(frame, widht, height);
    m_screenFrameCallback->unlockFrame();
}

// An empty input list is the request to stop. It returns true even if no mix was running.
bool KmStreamContext::_mixStream(const MixStreamConfig &config)
{
    if (config.inputs.isEmpty()) {
        stopMix(config);
        return true;
    }
    return startMix(config);
}

// Also updates a running mix: capture and provider are kept, the layout and parameters are set
// again, and the final start() returns at once. Without a screen capture it fails before anything
// is made, since the mix takes its microphone from there.
bool KmStreamContext::startMix(const MixStreamConfig &config)
{
    if (!m_screenCapture)
        return false;
    if (!m_mixCapture) {
        qDebug() << "KmStreamContext::_mixStream:KmScreenCaptureAdapter";
        m_mixCapture = new KmScreenCaptureAdapter(this);
        // The mix follows the screen capture's audio, whose microphone it takes below.
        connect(m_screenCapture, &KmCaptureAdapter::signal_audioEnabled, m_mixCapture,
                &KmScreenCaptureAdapter::onAudioEnabled);
        connect(m_screenCapture, &KmCaptureAdapter::signal_speakerMixed, m_mixCapture,
                &KmScreenCaptureAdapter::onSpeakerMixed);
        connect(m_screenCapture, &KmCaptureAdapter::signal_audioDeviceChanged, m_mixCapture,
                &KmScreenCaptureAdapter::onAudioDeviceChanged);
    }
    m_mixCapture->setEncodedParameters(config.bitrate, config.frameRate);
    m_mixCapture->setDeviceId(QString(), m_screenCapture->audioDeviceId());
    if (!m_mixProvider) {
        m_mixProvider = new KmMixStreamProvider();
        // Given to the capture before its start(), which then sets up the virtual camera instead
        // of grabbing the desktop.
        m_mixCapture->setExternalScreenProvider(m_mixProvider);
    }
    qDebug().noquote() << "KmStreamContext::_mixStream:" + config.outputTarget;
    reportAvEventTip(KeyTipCode::media1030, QStringLiteral("start_mix_stream"),
                                 {{QStringLiteral("stream_id"), mixStreamId(config.outputTarget)}}, kVendor,
                                 QStringLiteral("start_mix_stream_km"));
    m_mixCapture->addPublishStream(config.outputTarget);
    m_mixProvider->setBackgroundImagePath(config.backgroundImage);

    QRect screenRect;
    QRect cameraRect;
    const AdapterHost &host = adapterHost();
    const MixStreamInput &first = config.inputs.first();
    // The screen layout needs class control and the screen stream as the first input. The camera
    // is then taken only from the second input; any other first input is treated as a camera-only
    // picture.
    if (host.hasClassControl() && first.streamId == host.mixScreenStreamName()) {
        screenRect = rectOf(first);
        if (config.inputs.size() > 1 && config.inputs.at(1).streamId == host.mixCameraStreamName())
            cameraRect = rectOf(config.inputs.at(1));
        WindowSnapShotProvider *shared = m_screenCapture->externalScreenProvider();
        if (shared && shared->attachedWidget()) {
            // The mix copies the shared widget itself.
            if (m_screenFrameCallback)
                m_screenFrameCallback->setOutputEnabled(false);
            m_mixProvider->setSnapshotPaused(false);
            m_mixProvider->attachWidget(shared->attachedWidget());
        } else {
            // The SDK captures the screen: its frames come through the screen frame callback.
            if (m_screenFrameCallback)
                m_screenFrameCallback->setOutputEnabled(true);
            m_mixProvider->setSnapshotPaused(true);
            m_mixProvider->attachWidget(nullptr);
        }
    } else {
        // The camera fills the picture from the origin: an input from (100,50) to (420,290)
        // becomes 320x240 at (0,0), and the screen rectangle stays empty.
        cameraRect = QRect(QPoint(0, 0), rectOf(first).size());
        // A camera-only picture has no screen to copy: it is composed from the camera frames
        // alone, which a provider waiting for snapshots would never do.
        m_mixProvider->setSnapshotPaused(true);
        m_mixProvider->attachWidget(nullptr);
    }
    // A rectangle that was never set has width 0, so without a camera input both the camera frame
    // output and the overlay are off.
    const bool camera = cameraRect.width() >= 1;
    if (m_cameraFrameCallback)
        m_cameraFrameCallback->setOutputEnabled(camera);
    m_mixProvider->setOverlayEnabled(camera);
    const QSize output(config.width, config.height);
    // The layout comes before the provider's start, and both before the capture's start(), which
    // reads the provider's image size for the virtual camera.
    m_mixProvider->setLayout(output, screenRect, cameraRect);
    m_mixProvider->start();

    m_mixCapture->setEncodedResolution(output);
    // Must precede start(), which publishes only if sending is on and a stream is set.
    m_mixCapture->enableSendStream(true);
    m_mixCapture->start();
    return true;
}

void KmStreamContext::stopMix(const MixStreamConfig &config)
{
    // The capture goes first because its timer draws pictures from the provider deleted next.
    if (m_mixCapture) {
        m_mixCapture->stop();
        delete std::exchange(m_mixCapture, nullptr);
    }
    if (m_mixProvider) {
        m_mixProvider->stop();
        delete std::exchange(m_mixProvider, nullptr);
    }
    // The callbacks stay alive for the camera and screen captures and for a later mix; only their
    // frame output is turned off.
    if (m_cameraFrameCallback)
        m_cameraFrameCallback->setOutputEnabled(false);
    if (m_screenFrameCallback)
        m_screenFrameCallback->setOutputEnabled(false);
    reportAvEventTip(KeyTipCode::media1031, QStringLiteral("stop_mix_stream"),
                                 {{QStringLiteral("stream_id"), QUrl(config.outputTarget).path()}}, kVendor,
                                 QStringLiteral("stop_mix_stream_km"));
}
