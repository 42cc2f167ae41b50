/*
 * Playback hangs on three pieces of state: the wanted stream, the stopped flag and whether the SDK
 * was told to play. play(), setStream() and the replay timer all end in doPlay(), the one place
 * that calls PlayStream. The outcome comes back through the context's signal to
 * onPlayStateUpdated(), which emits the player signals and arms the timer after a retryable error.
 * The view is handled apart from the stream: setVideoFrame() binds the frame's native window at
 * once or leaves that to eventFilter(). stop() keeps the stream, frame and media choice, so a
 * later play() resumes with them.
 */
#include "adapter/zegoadapter/ZegoPlayerAdapter.h"

#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/zegoadapter/ZegoErrors.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"
#include "logtext/LoggedMessage.h"
#include "model/StreamTypes.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <media/zego/ZegoAVKit.h>

#include <QDebug>
#include <QDynamicPropertyChangeEvent>
#include <QFrame>
#include <QTimer>

namespace {

const QString &kService = ReportModule::zego;
// Dynamic property read from the video frame: present and false means not drawn yet, while a frame
// without it counts as painted.
constexpr const char *kPainted = "painted";

// Stream ids come with other clients' announcements: logged cut and escaped, never raw.
QByteArray loggedId(const QString &streamId)
{
    return loggedMessage(streamId).toUtf8();
}

} // namespace

ZegoPlayerAdapter::ZegoPlayerAdapter(ZegoStreamContext *context, int playerIndex)
    : m_context(context), m_playerIndex(playerIndex)
{
    m_replayTimer.setSingleShot(true);
    m_replayTimer.setTimerType(Qt::PreciseTimer);
    m_replayTimer.setInterval(kRetryDelayMs);
    connect(&m_replayTimer, &QTimer::timeout, this, &ZegoPlayerAdapter::doPlay);
    if (context)
        connect(context->signalObject(), &ZegoSignalObject::signal_playStateUpdated, this,
                &ZegoPlayerAdapter::onPlayStateUpdated);
}

ZegoPlayerAdapter::~ZegoPlayerAdapter()
{
    // Stopped before the index goes back, so the pool cannot hand out an index that still plays.
    // m_context is null once the context is gone or detached, and then no index is returned.
    stop();
    if (m_context)
        m_context->releasePlayerIndex(m_playerIndex);
}

void ZegoPlayerAdapter::detachFromContext()
{
    // A player already stopped has no stream left with the SDK, so no second stop call goes out.
    stop();
    m_context = nullptr;
}

void ZegoPlayerAdapter::setStream(const QString &streamId, int streamType)
{
    zegoMediaLog("ZEGO ZegoPlayerAdapter::setStream, streamid=%s, (videoFrame == this->videoFrame)=%d, streamType=%d, "
                 "playingStreamType=%d",
                 loggedId(streamId).constData(), 1, streamType, m_requestedMedia);
    if (streamId == m_stream && streamType == m_streamMedia)
        return;
    const QString old = m_stream;
    m_stream = streamId;
    m_streamMedia = streamType;
    // While stopped, the new stream is only stored; play() starts it later.
    if (m_stopped)
        return;
    // The old id must be stopped here, as doPlay() knows only the new one. This also clears
    // m_sdkPlaying, so doPlay() sends no stop for a stream that has not started. A change of type
    // alone takes the same path and restarts the same id; an empty new id ends with this stop.
    if (!old.isEmpty())
        stopPlayStream(old);
    if (!streamId.isEmpty()) {
        m_retryCount = 0;
        doPlay();
    }
}

void ZegoPlayerAdapter::play()
{
    zegoMediaLog("ZEGO ZegoPlayerAdapter::play, stop=%d, streamurl=%s", int(m_stopped), loggedId(m_stream).constData());
    if (!m_stopped)
        return;
    m_stopped = false;
    if (!m_stream.isEmpty()) {
        m_retryCount = 0;
        doPlay();
    }
}

void ZegoPlayerAdapter::doPlay()
{
    zegoMediaLog("ZEGO ZegoPlayerAdapter::doPlay, stop=%d, streamurl=%s", int(m_stopped),
                 loggedId(m_stream).constData());
    // Cancels a pending replay, so a start from elsewhere is not followed by a second one from the
    // timer.
    m_replayTimer.stop();
    if (m_stopped || m_stream.isEmpty())
        return;
    const QByteArray id = m_stream.toUtf8();
    // After an error m_sdkPlaying is still true, so a replay first stops the failed stream and
    // then plays it anew.
    if (m_sdkPlaying)
        stopPlayStream(m_stream);
    // The audio and video switches of this index are set before PlayStream, so the stream starts
    // with the requested media.
    controlPlay(m_requestedMedia);
    reportPlayerState(QStringLiteral("start"), kService, m_stream, 0);
    ZEGO::AV::PlayStream(id.constData(), m_playerIndex, nullptr);
    zegoMediaLog("ZEGO set ZEGO::AV::PlayStream, streamid=%s, playerIndex=%d", loggedId(m_stream).constData(),
                 m_playerIndex);
    m_sdkPlaying = true;
}

void ZegoPlayerAdapter::stopPlayStream(const QString &streamId)
{
    const QByteArray id = streamId.toUtf8();
    ZEGO::AV::StopPlayStream(id.constData());
    zegoMediaLog("ZEGO set ZEGO::AV::StopPlayStream, streamid=%s", loggedId(streamId).constData());
    m_sdkPlaying = false;
}

void ZegoPlayerAdapter::stop()
{
    zegoMediaLog("ZEGO ZegoPlayerAdapter::stop, stop=%d, streamurl=%s", int(m_stopped), loggedId(m_stream).constData());
    if (m_stopped)
        return;
    m_replayTimer.stop();
    if (!m_stream.isEmpty()) {
        stopPlayStream(m_stream);
        // For an image stream s1 the context is also told to stop audio_s1, the name under which
        // ZegoScreenCaptureAdapter publishes the sound of a share.
        if ((m_streamMedia & StreamTypeImage) && m_context)
            m_context->stopAudioStream(QStringLiteral("audio_") + m_stream);
        reportPlayerState(QStringLiteral("stop"), kService, m_stream, 0);
    }
    m_stopped = true;
}

void ZegoPlayerAdapter::pause(bool pause)
{
    if (pause)
        stop();
    else
        play();
}

bool ZegoPlayerAdapter::isPlaying()
{
    // Tells that playing is wanted, not that pictures arrive: it stays true with an empty stream,
    // between retries and after the last retry failed.
    return !m_stopped;
}

bool ZegoPlayerAdapter::isPaused()
{
    return m_stopped;
}

void ZegoPlayerAdapter::controlPlay(int streamType)
{
    // Remembered even while stopped, since doPlay() applies it again on each start. What gets
    // switched on depends on both this request and the media the stream carries.
    m_requestedMedia = streamType;
    const bool audio = playsAudio(m_requestedMedia, m_streamMedia);
    const bool video = playsVideo(m_requestedMedia, m_streamMedia);
    ZEGO::AV::ActivateAudioPlayStream(m_playerIndex, audio);
    zegoMediaLog("ZEGO set ZEGO::AV::ActivateAudioPlayStream, this->playerIndex=%d, enable=%d", m_playerIndex,
                 int(audio));
    ZEGO::AV::ActivateVideoPlayStream(m_playerIndex, video, -1);
    zegoMediaLog("ZEGO set ZEGO::AV::ActivateVideoPlayStream, this->playerIndex=%d, enable=%d", m_playerIndex,
                 int(video));
}

void ZegoPlayerAdapter::onPlayStateUpdated(const QString &, const QString &streamId, int state)
{
    if (state != 0 && state != 1)
        qDebug().noquote() << "ZegoPlayerAdapter::onPlayStateUpdated state=" + QString::number(state)
                                  + ",streamId=" + loggedMessage(streamId);
    // The context's signal also brings events of other streams, and late ones of a stream that
    // setStream() has replaced; both are dropped by the id.
    if (m_stopped || streamId != m_stream)
        return;
    // State 0 means playing. It refills the retries, so the limit counts failures in a row, not
    // over the stream's whole life.
    if (state == 0) {
        m_retryCount = 0;
        emit StreamContextSignal::instance()->signal_firstVideoFrameDecoded(streamId);
        emit signal_playerStart(this);
        reportPlayerState(QStringLiteral("started"), kService, m_stream, 0);
        return;
    }
    emit signal_playerStop(this);
    setPaintOnScreen(false);
    // State 1 is a plain end: listeners hear of the stop, but nothing is reported or replayed.
    if (state == 1)
        return;
    qDebug().noquote() << "ZegoPlayerAdapter::onPlayStateUpdated error, errorCode=" + QString::number(state)
                              + "error msg=" + zegoErrorText(state);
    if (!isRetryableZegoError(state)) {
        reportPlayerState(QStringLiteral("error"), kService, m_stream, state);
        return;
    }
    // With a limit of 5, failures one to five each raise the count and arm the timer; the sixth in
    // a row finds the count at 5 and is reported as the final error.
    if (m_retryCount < kMaxPlayRetries) {
        ++m_retryCount;
        qDebug().noquote() << "ZegoPlayerAdapter::onPlayStateUpdated error, try count=" + QString::number(m_retryCount);
        reportPlayerState(QStringLiteral("update"), kService, m_stream, state);
        m_replayTimer.start();
    } else {
        qDebug() << "ZegoPlayerAdapter::onPlayStateUpdated error, reach max try count, stop try";
        reportPlayerState(QStringLiteral("error"), kService, m_stream, state);
    }
}

void ZegoPlayerAdapter::applyViewMode()
{
    // 1 fits the whole picture in, 0 fills the view; for other values no call goes out and the SDK
    // keeps its mode.
    if (m_fillMode == 1) {
        ZEGO::AV::SetViewMode(ZEGO::AV::ZegoVideoViewModeScaleAspectFit, m_playerIndex);
        zegoMediaLog("ZEGO set ZEGO::AV::SetViewMode, mode=ZegoVideoViewModeScaleAspectFit, playerIndex=%d",
                     m_playerIndex);
    } else if (m_fillMode == 0) {
        ZEGO::AV::SetViewMode(ZEGO::AV::ZegoVideoViewModeScaleAspectFill, m_playerIndex);
        zegoMediaLog("ZEGO set ZEGO::AV::SetViewMode, mode=ZegoVideoViewModeScaleAspectFill, playerIndex=%d",
                     m_playerIndex);
    }
}

void ZegoPlayerAdapter::bindView(QFrame *frame)
{
    applyViewMode();
    // The old window is let go before the new one is bound, so a null frame leaves the index
    // without a view.
    showIn(0);
    if (!frame)
        return;
    const WId window = frame->winId();
    // Setting this property sends the frame a property change event, which eventFilter() passes on
    // because the name is not the painted one, so it does not bind again.
    frame->setProperty("winId", qulonglong(window));
    showIn(window);
}

void ZegoPlayerAdapter::showIn(WId window)
{
    ZEGO::AV::SetView(reinterpret_cast<void *>(window), m_playerIndex);
    zegoMediaLog("ZEGO set ZEGO::AV::SetView, view=%p, playerIndex=%d", reinterpret_cast<void *>(window),
                 m_playerIndex);
}

void ZegoPlayerAdapter::setVideoFrame(QFrame *frame)
{
    zegoMediaLog("ZEGO ZegoPlayerAdapter::setVideoFrame, videoFrame=%p, playIndex=%d", static_cast<void *>(frame),
                 m_playerIndex);
    if (frame == m_videoFrame)
        return;
    if (m_videoFrame)
        m_videoFrame->removeEventFilter(this);
    m_videoFrame = frame;
    if (!frame) {
        showIn(0);
        return;
    }
    const QVariant painted = frame->property(kPainted);
    // A painted frame is bound right away and gets no event filter.
    if (!painted.isValid() || painted.toBool()) {
        applyViewMode();
        showIn(0);
        showIn(frame->winId());
        return;
    }
    qDebug() << "ZegoPlayerAdapter::setVideoFrame: video canvas is not painted, delay SetView";
    // Clears the previous window now, so the SDK does not go on drawing there while the new frame
    // is awaited.
    showIn(0);
    frame->installEventFilter(this);
}

bool ZegoPlayerAdapter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_videoFrame)
        return PlayerAdapter::eventFilter(watched, event);
    if (event->type() == QEvent::DynamicPropertyChange) {
        auto *change = static_cast<QDynamicPropertyChangeEvent *>(event);
        // The filter stays installed after this, so a later change of the native window is still
        // seen and bound again.
        if (change->propertyName() == kPainted && m_videoFrame->property(kPainted).toBool()) {
            qDebug() << "ZegoPlayerAdapter::eventFilter: video canvas is painted, call SetView";
            bindView(m_videoFrame);
            return true;
        }
    } else if (event->type() == QEvent::WinIdChange) {
        // Qt has given the frame another native window, so the handle the SDK holds is out of
        // date.
        qDebug() << "ZegoPlayerAdapter::eventFilter: video canvas winId changed";
        bindView(m_videoFrame);
    }
    return PlayerAdapter::eventFilter(watched, event);
}

void ZegoPlayerAdapter::setFillMode(int mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    applyViewMode();
}
