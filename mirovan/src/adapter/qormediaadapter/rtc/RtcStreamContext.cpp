/*
 * Ties the RTC mode together: it starts the SDK and the session, makes the players and captures,
 * and turns their statistics into texts, signals and quality samples. One camera, one screen and
 * one test capture are made on first use and belong to the context, while players sit in a fixed
 * table of slots but belong to the code that asked for them. Statistics come in on the SDK's
 * thread through updatePublishQos() and updatePlayQos() and are posted to the context's thread,
 * where the apply methods do the work. The adapters tell the context when they are destroyed, so
 * that it forgets their pointers.
 */
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"

#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/qormediaadapter/rtc/RtcCameraCaptureAdapter.h"
#include "adapter/qormediaadapter/rtc/RtcPlayerAdapter.h"
#include "adapter/qormediaadapter/rtc/RtcScreenCaptureAdapter.h"
#include "adapter/qormediaadapter/rtc/RtcStreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "report/AVQualityReporter.h"
#include "utils/json/Json.h"
#include "utils/standardpath/StandardPath.h"

#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QMap>
#include <QPointer>

#include <cmath>

namespace {

// The SDK gives two loss rates, one of them recent; the worse one is used for the grade.
int larger(std::uint32_t a, std::uint32_t b)
{
    return int(std::max(a, b));
}

} // namespace

// Replaces whatever context exists by an RTC one. The outcome is told by signal, not by a return
// value: signal_initializeFailed after the new context has been removed again, or
// signal_initializeSuccessed at the very end, when context, session and ids are all in place.
void RtcStreamContext::initialize(const QString &configJson)
{
    // A second call does not read its config; it only applies the mirror setting again. Changed
    // ids go through _updateConfig().
    if (initialized()) {
        if (currentContext())
            StreamContext::applyMirrorSetting();
        return;
    }
    qDebug().noquote() << "RtcStreamContext::initialize:" + configJson;
    StreamContext::destroyContexts();
    auto *context = new RtcStreamContext();
    setCurrentContext(context);
    // The log folder is given to the SDK before the SDK is started.
    context->setLogFile();
    if (!QorMediaSdkHolder::initialize()) {
        qWarning() << "--initialize failed";
        // Not left current: the forwarders would drive an SDK that never started; without one they give their defaults.
        setCurrentContext(nullptr);
        delete context;
        emit StreamContextSignal::instance()->signal_initializeFailed();
        return;
    }
    Json json(configJson);
    context->m_appId = json.getString(QStringLiteral("appId"));
    context->m_userId = json.getString(QStringLiteral("userId"));
    const QString userName = json.getString(QStringLiteral("userName"));
    QorMediaSdk::SetAppId(context->m_appId.toUtf8().constData());
    QorMediaSdk::SetUserId(context->m_userId.toUtf8().constData());
    QorMediaSdk::SetUserName(userName.toUtf8().constData());
    auto *session = new RtcStreamSession();
    // Must be in place before a capture adapter is built, because its constructor looks up the
    // current session to connect the send switch.
    StreamSession::setInstance(session);
    connect(session, &StreamSession::signal_joinRoom, context, &QorStreamContext::onEnterRoom);
    connect(session, &StreamSession::signal_leaveRoom, context, &QorStreamContext::onLeftRoom);
    // The capture adapters take the send permission from the session themselves: this context acts on none.
    // No COM apartment to enter: nothing this engine calls is a COM object here, so CoInitialize is not called.
    setInitialized(true);
    emit StreamContextSignal::instance()->signal_initializeSuccessed();
}

RtcStreamContext::RtcStreamContext()
{
    // These are the keys under which the two apply methods write the loss into their JSON texts.
    m_qosKeys << QStringLiteral("upLostRate") << QStringLiteral("downLostRate");
}

RtcStreamContext::~RtcStreamContext()
{
    // Players belong to their requesters; they only lose their slot here.
    for (RtcPlayerAdapter *&player : m_players) {
        // Detaching also makes the player forget this context, so its own destructor will not come
        // back to a context that is gone.
        if (player)
            player->detachFromContext();
        player = nullptr;
    }
    // The capture destructors call onCaptureAdapterDestroyed() on this object, which is still
    // whole here. After _uninitialize() the pointers are null and the deletes do nothing.
    delete m_cameraCapture;
    delete m_screenCapture;
    delete m_testCameraCapture;
}

void RtcStreamContext::setLogFile()
{
    QString folder;
    StandardPath::getDataLocationPath(folder);
    folder += QStringLiteral("/qorrtclog/");
    // mkpath() also succeeds when the folder is already there, and it makes missing parent
    // folders.
    if (QDir().mkpath(folder))
        QorMediaSdk::SetMediaSdkLogPath(folder.toUtf8().constData());
    else
        qWarning() << "RtcStreamContext::setLogFile: failed to create log directory";
}

void RtcStreamContext::_uninitialize()
{
    if (!initialized())
        return;
    qDebug() << "RtcStreamContext::_uninitialize";
    // Players are owned by the code that asked for them: they are stopped and released from the
    // SDK here, and their owners still delete them.
    for (RtcPlayerAdapter *&player : m_players) {
        if (player)
            player->detachFromContext();
        player = nullptr;
    }
    delete m_cameraCapture;
    // Set to null so that the destructor does not delete it again and a later request makes a new
    // adapter.
    m_cameraCapture = nullptr;
    delete m_screenCapture;
    m_screenCapture = nullptr;
    delete m_testCameraCapture;
    m_testCameraCapture = nullptr;
    // The full stop rather than a bare Release: the capture's sound overlay is removed and the
    // replay link cut before the capture goes.
    stopTestSpeaker();
    // The base step comes last, when the players, the captures and the test speaker have been
    // dealt with.
    QorStreamContext::_uninitialize();
}

bool RtcStreamContext::_updateConfig(const QString &configJson)
{
    Json json(configJson);
    // True means that the app id differs and nothing was taken over. With the same app id a new
    // user id is set on the running SDK, and the answer is false.
    if (json.getString(QStringLiteral("appId")) != m_appId)
        return true;
    const QString userId = json.getString(QStringLiteral("userId"));
    if (userId != m_userId) {
        m_userId = userId;
        QorMediaSdk::SetUserId(userId.toUtf8().constData());
    }
    return false;
}

QString RtcStreamContext::_makeStreamId(const QString &userId, int streamType)
{
    return normalizedStreamId(userId, streamType);
}

PlayerAdapter *RtcStreamContext::_createPlayerAdapter()
{
    for (int i = 0; i < kMaxPlayers; ++i) {
        // The lowest free slot is taken, and its index goes to the player so that its destructor
        // can free it again. When kMaxPlayers players exist the result is null.
        if (!m_players[std::size_t(i)]) {
            auto *player = new RtcPlayerAdapter(this, i);
            m_players[std::size_t(i)] = player;
            // One volume signal of the context reaches each player it has made.
            connect(this, &QorStreamContext::signal_volumeChanged, player, &RtcPlayerAdapter::setVolume);
            return player;
        }
    }
    return nullptr;
}

CaptureAdapter *RtcStreamContext::_createCameraCaptureAdapter()
{
    if (!m_cameraCapture) {
        m_cameraCapture = new RtcCameraCaptureAdapter(this);
        // A later call returns the same adapter, so the fixed size is handed over only when a new
        // one is made. A width of 0 or less counts as no fixed size.
        if (m_fixedCaptureSize.width() > 0)
            m_cameraCapture->setCaptureSize(m_fixedCaptureSize);
    }
    return m_cameraCapture;
}

CaptureAdapter *RtcStreamContext::_createScreenCaptureAdapter()
{
    if (!m_screenCapture)
        m_screenCapture = new RtcScreenCaptureAdapter(this);
    return m_screenCapture;
}

void RtcStreamContext::_setFixedCaptureResolution(int width, int height)
{
    qDebug().noquote() << QStringLiteral("RtcStreamContext::_setFixedCaptureResolution,w:%1,h:%2").arg(width).arg(height);
    if (!m_cameraCapture)
        return;
    m_fixedCaptureSize = QSize(width, height);
    m_cameraCapture->setCaptureSize(m_fixedCaptureSize);
}

void RtcStreamContext::_testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview)
{
    // The capture size follows the shape of the preview. A frame of 320x180 has the ratio 0.5625,
    // below 0.6, and gets 640x360; one of 320x240 has 0.75 and gets 640x480, as does a test
    // without a preview. The width is checked first because it is the divisor, and the cast keeps
    // the fraction.
    const bool wide = preview && preview->width() > 0 && double(preview->height()) / preview->width() < 0.6;
    runInputDeviceTest(m_cameraCapture, m_testCameraCapture, [this] { return testCameraCaptureAdapter(); },
                       microphoneId, cameraId, preview, wide ? QSize(640, 360) : QSize(640, 480));
}

int RtcStreamContext::_getCaptureSoundLevel()
{
    // A running test camera goes before a published stream. The second lookup leaves the test
    // camera out, so a stopped one is not read.
    if (m_testCameraCapture && !m_testCameraCapture->isStopped())
        return m_testCameraCapture->getCaptureVolume();
    if (RtcCaptureAdapter *capture = publishingCapture(false))
        return capture->getCaptureVolume();
    return 0;
}

void RtcStreamContext::_stopDeviceTest()
{
    // The casts give both pointers one type, which the list in the loop needs. Captures without a
    // stream id are passed over.
    for (RtcCaptureAdapter *capture : {static_cast<RtcCaptureAdapter *>(m_cameraCapture),
                                       static_cast<RtcCaptureAdapter *>(m_screenCapture)})
        if (capture && !capture->streamId().isEmpty())
            capture->enableEchoTest(false);
    if (m_cameraCapture)
        m_cameraCapture->setTestPreviewFrame(nullptr);
    if (m_testCameraCapture) {
        if (!m_testCameraCapture->streamId().isEmpty())
            m_testCameraCapture->enableEchoTest(false);
        // The test camera is stopped but not deleted; testCameraCaptureAdapter() hands the same
        // one out for the next test.
        m_testCameraCapture->stop();
    }
    stopTestSpeaker();
}

bool RtcStreamContext::_startEchoTest(bool start)
{
    RtcCaptureAdapter *capture = publishingCapture(true);
    // False both when no capture has a stream id and when the one found has no SDK capture yet.
    return capture && capture->enableEchoTest(start);
}

bool RtcStreamContext::_isMicrophoneMute()
{
    RtcCaptureAdapter *capture = publishingCapture(true);
    // With no capture to ask, the microphone counts as not muted.
    return capture && capture->isMicrophoneMuted();
}

void RtcStreamContext::_setMicrophoneMute(bool mute)
{
    if (RtcCaptureAdapter *capture = publishingCapture(true))
        capture->setMicrophoneMuted(mute);
}

int RtcStreamContext::_isLocalStream(const QString &streamId)
{
    // The answer is the frame rate of the matching capture rather than a plain yes: a camera
    // stream at 15 frames gives 15, and a stream that is neither the camera's nor the screen's
    // gives 0.
    if (m_cameraCapture && m_cameraCapture->streamId() == streamId)
        return m_cameraCapture->getFps();
    if (m_screenCapture && m_screenCapture->streamId() == streamId)
        return m_screenCapture->getFps();
    return 0;
}

void RtcStreamContext::_setVideoMirror(bool mirror, int mirrorMode)
{
    if (m_cameraCapture)
        m_cameraCapture->setMirrorMode(mirror, mirrorMode);
}

void RtcStreamContext::updateVolumeIndication()
{
    // Levels are keyed by the player object. Players that do not play are left out, and with none
    // playing no signal is sent.
    QMap<QObject *, StreamVolumeLevel> levels;
    for (RtcPlayerAdapter *player : m_players)
        if (player && player->isPlaying())
            levels.insert(player, volumeLevelOf(player->playbackLevel()));
    if (!levels.isEmpty())
        emit StreamContextSignal::instance()->signal_streamVolumedChanged(levels);
    for (RtcCaptureAdapter *capture : {static_cast<RtcCaptureAdapter *>(m_cameraCapture),
                                       static_cast<RtcCaptureAdapter *>(m_screenCapture)}) {
        if (capture && !capture->streamId().isEmpty() && !capture->isStopped()) {
            emit capture->signal_volumeIndicationChanged(volumeLevelOf(capture->getCaptureVolume()));
            // Only the first running capture with a stream id reports its level, the camera before
            // the screen.
            break;
        }
    }
}

void RtcStreamContext::updateStreamQos() {}

// Turns a loss rate into a grade from 1 for no loss to 4. The upper limits belong to the better
// grade: 3 gives 2, 4 gives 3, 9 gives 3 and 10 gives 4. A negative loss counts as none.
StreamQuality RtcStreamContext::qualityOfLoss(int loss)
{
    if (loss <= 0)
        return 1;
    if (loss <= 3)
        return 2;
    if (loss <= 9)
        return 3;
    return 4;
}

void RtcStreamContext::updatePublishQos(const QorMediaSdk::CaptureStatistics *stats, RtcCaptureAdapter *adapter)
{
    if (!stats || !adapter)
        return;
    // The tables are read on the main thread, so they are written there too.
    const QorMediaSdk::CaptureStatistics copy = *stats;
    // The posted call runs after this method has returned, so it carries a copy of the numbers.
    // The guarded pointer turns null if the adapter is deleted in the meantime, and the report is
    // then dropped.
    QPointer<RtcCaptureAdapter> guarded(adapter);
    QMetaObject::invokeMethod(this, [this, guarded, copy] {
        if (guarded)
            applyPublishQos(guarded, copy);
    }, Qt::QueuedConnection);
}

void RtcStreamContext::updatePlayQos(const QorMediaSdk::PlayMediaStatistics *stats, RtcPlayerAdapter *player)
{
    if (!stats || !player)
        return;
    const QorMediaSdk::PlayMediaStatistics copy = *stats;
    QPointer<RtcPlayerAdapter> guarded(player);
    // The same way to the main thread as for publishing. Posting to this object also means that
    // the call is dropped if the context is destroyed first.
    QMetaObject::invokeMethod(this, [this, guarded, copy] {
        if (guarded)
            applyPlayQos(guarded, copy);
    }, Qt::QueuedConnection);
}

void RtcStreamContext::applyPublishQos(RtcCaptureAdapter *adapter, const QorMediaSdk::CaptureStatistics &stats)
{
    const QString streamId = adapter->streamId();
    // The capture may have been stopped or lost its stream id while the report waited in the
    // queue; such a late report is dropped.
    if (streamId.isEmpty() || adapter->isStopped())
        return;
    const int bitrate = int(stats.audioKbps + stats.videoKbps);
    const int fps = int(std::lround(stats.frameRate));
    // With a loss rate of 2 and a recent one of 5, the loss is 5 and the grade 3. A frame rate of
    // 14.6 is written as 15.
    const int loss = larger(stats.lossRate, stats.lossRateRecent);
    const int jitter = stats.jitter;
    const StreamQuality quality = qualityOfLoss(loss);
    const QString qos = QStringLiteral("{\"upBitrate\": %1, \"upFps\": %2, \"upQuality\": %3, \"upLostRate\": %4, "
                                       "\"upJitter\": %5}")
                            .arg(bitrate)
                            .arg(fps)
                            .arg(quality)
                            .arg(loss)
                            .arg(jitter);
    // Published streams have a table of their own, apart from the played ones. The same text goes
    // out with the signal.
    m_streamQosTexts.insert(streamId, qos);
    emit StreamContextSignal::instance()->signal_streamQosUpdated(streamId, qos);
    // Only publishing sets the local quality; applyPlayQos() leaves it alone.
    setLocalStreamQuality(quality);

    // The reporter gets the same loss and grade, but audio and video rates separately instead of
    // their sum. The jitter is passed as the delay.
    AVQualitySampleNew sample;
    sample.streamId = streamId;
    sample.quality = quality;
    sample.delay = jitter;
    sample.lostRate = loss;
    sample.videoFps = int(stats.videoFps);
    sample.videoKbps = int(stats.videoKbps);
    sample.audioFps = int(stats.audioFps);
    sample.audioKbps = int(stats.audioKbps);
    AVQualityReporter::instance()->updatePublishQuality(streamId, sample);
}

void RtcStreamContext::applyPlayQos(RtcPlayerAdapter *player, const QorMediaSdk::PlayMediaStatistics &stats)
{
    const QString stream = player->stream();
    const int bitrate = int(std::lround(stats.audioKbps + stats.videoKbps));
    const int fps = int(std::lround(stats.frameRate));
    const int loss = larger(stats.lossRate, stats.lossRateRecent);
    const StreamQuality quality = qualityOfLoss(loss);
    // The same fields as for a published stream, under keys that begin with down instead of up, so
    // a reader of the signal can tell the direction from the text.
    const QString qos = QStringLiteral("{\"downBitrate\": %1, \"downFps\": %2, \"downQuality\": %3, "
                                       "\"downLostRate\": %4, \"downJitter\": %5}")
                            .arg(bitrate)
                            .arg(fps)
                            .arg(quality)
                            .arg(loss)
                            .arg(stats.jitter);
    m_downStreamQosTexts.insert(stream, qos);
    emit StreamContextSignal::instance()->signal_streamQosUpdated(stream, qos);

    AVQualitySampleNew sample;
    sample.streamId = stream;
    sample.quality = quality;
    sample.delay = stats.jitter;
    sample.lostRate = loss;
    sample.videoFps = int(stats.videoFps);
    sample.videoKbps = int(stats.videoKbps);
    sample.audioFps = int(stats.audioFps);
    sample.audioKbps = int(stats.audioKbps);
    // Unlike a publish sample, this one names the user whose stream is played, taken from the
    // stream id.
    sample.streamUserId = StreamContext::getUserIdFromStreamId(stream);
    AVQualityReporter::instance()->updatePlayQuality(stream, sample);
}

void RtcStreamContext::onPlayerAdapterDestroyed(int index)
{
    // Reached from the player's destructor, unless the player was detached before. The slot is
    // then free for the next _createPlayerAdapter().
    if (index >= 0 && index < kMaxPlayers)
        m_players[std::size_t(index)] = nullptr;
}

void RtcStreamContext::onCaptureAdapterDestroyed(const RtcCaptureAdapter *adapter)
{
    // Called from the base destructor, when the camera or screen part of the object is already
    // gone, so the pointer is only compared and not used.
    if (adapter == m_cameraCapture)
        m_cameraCapture = nullptr;
    if (adapter == m_screenCapture)
        m_screenCapture = nullptr;
}

RtcCameraCaptureAdapter *RtcStreamContext::testCameraCaptureAdapter()
{
    // Made on first use and kept apart from m_cameraCapture, with its own device, size and stream
    // id.
    if (!m_testCameraCapture)
        m_testCameraCapture = new RtcCameraCaptureAdapter(this);
    return m_testCameraCapture;
}

// Picks the first capture with a stream id, in the order camera, screen, test camera, or null. The
// id alone decides: a capture that is stopped or has sending switched off is still found, so
// callers that need a running one must check that themselves. The sound level asks without the
// test camera; echo test and microphone mute ask with it.
RtcCaptureAdapter *RtcStreamContext::publishingCapture(bool withTestCamera) const
{
    if (m_cameraCapture && !m_cameraCapture->streamId().isEmpty())
        return m_cameraCapture;
    if (m_screenCapture && !m_screenCapture->streamId().isEmpty())
        return m_screenCapture;
    if (withTestCamera && m_testCameraCapture && !m_testCameraCapture->streamId().isEmpty())
        return m_testCameraCapture;
    return nullptr;
}
