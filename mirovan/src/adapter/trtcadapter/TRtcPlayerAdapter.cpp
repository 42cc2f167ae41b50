/*
 * Shows a remote user's stream through the TRTC engine that the stream context holds. setStream()
 * registers the player with the context, which calls render() once it knows whether the user's
 * stream is available. render() binds the user, starts or ends the SDK view and, after a start,
 * has controlPlay() apply the mute state. play() and stop() flip the stopped flag and reuse
 * render(), so views start and end in that one method. A view is started only while the player is
 * not stopped and the stream is available.
 */
#include "adapter/trtcadapter/TRtcPlayerAdapter.h"

#include "adapter/trtcadapter/TRtcStreamContext.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "model/StreamTypes.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <media/trtc/TRTCCloud.h>

#include <QFrame>

namespace {

const QString &kService = ReportModule::trtc;

} // namespace

TRtcPlayerAdapter::TRtcPlayerAdapter(TRtcStreamContext *context) : m_context(context) {}

TRtcPlayerAdapter::~TRtcPlayerAdapter()
{
    // Ends the view while the engine can still be reached through m_context. A player that
    // outlives its context arrives here with a null m_context and skips the removal.
    stop();
    if (m_context)
        m_context->removePlayer(this);
}

bool TRtcPlayerAdapter::isSubStream() const
{
    // The media kinds are bits, so a stream that combines the image bit with others still counts
    // as a sub stream.
    return m_streamMedia & StreamTypeImage;
}

void *TRtcPlayerAdapter::renderWindow() const
{
    // winId() makes Qt create a native window if the frame has none yet; without a frame the SDK
    // is handed a null window.
    QFrame *frame = videoFrame();
    return frame ? reinterpret_cast<void *>(frame->winId()) : nullptr;
}

void TRtcPlayerAdapter::setStream(const QString &stream, int streamMedia)
{
    zegoMediaLog("TRTC TRtcPlayerAdapter::setStream, m_streamId=%s, streamUrl=%s, streamType=%d",
                 m_streamId.toUtf8().constData(), stream.toUtf8().constData(), streamMedia);
    if (stream == m_stream)
        return;
    // Leaves the context's table before m_stream changes and returns after both members are set:
    // addPlayer() files the player under stream() and may call render() at once, which picks the
    // view kind from m_streamMedia. An empty stream stays unregistered.
    if (m_context)
        m_context->removePlayer(this);
    // The previous stream's user is let go: otherwise its view stayed in this widget and its
    // audio and video were still switched through this player.
    if (!m_streamId.isEmpty()) {
        // Must run while m_stream and m_streamMedia still describe the old stream, so that the
        // matching view kind is ended and the stop report names the old stream.
        if (!m_stopped && m_available == 1)
            render(m_streamId, false);
        m_streamId.clear();
        m_available = 0;
    }
    m_stream = stream;
    m_streamMedia = streamMedia;
    if (!stream.isEmpty() && m_context)
        m_context->addPlayer(this);
}

void TRtcPlayerAdapter::setVideoFrame(QFrame *frame)
{
    zegoMediaLog("TRTC TRtcPlayerAdapter::setVideoFrame, m_streamId=%s, (videoFrame == this->videoFrame)=%d, "
                 "streamType=%d, playingStreamType=%d,hWnd=%p, width=%d, height=%d, m_available=%d",
                 m_streamId.toUtf8().constData(), int(frame == videoFrame()), m_streamMedia, m_requestedMedia,
                 renderWindow(), frame ? frame->width() : 0, frame ? frame->height() : 0, m_available);
    if (frame == videoFrame())
        return;
    // The frame is kept even when no view is running; the next render() then picks it up through
    // renderWindow(). A running view is moved to the new window without a restart.
    m_videoFrame = frame;
    if (m_streamId.isEmpty() || m_stopped || m_available != 1 || !m_context || !m_context->engine())
        return;
    const TRTCVideoStreamType type = isSubStream() ? TRTCVideoStreamTypeSub : TRTCVideoStreamTypeBig;
    m_context->engine()->updateRemoteView(m_streamId.toUtf8().constData(), type, renderWindow());
    zegoMediaLog("TRTC set updateRemoteView, userid=%s, videoStreamType=%d ,hWnd=%p", m_streamId.toUtf8().constData(),
                 int(type), renderWindow());
}

void TRtcPlayerAdapter::play()
{
    zegoMediaLog("TRTC TRtcPlayerAdapter::play, m_streamId=%s, stopped=%d, m_available=%d",
                 m_streamId.toUtf8().constData(), int(m_stopped), m_available);
    if (!m_stopped)
        return;
    m_stopped = false;
    // If the user is unbound or unavailable, clearing the flag is enough: the context's later
    // render() call starts the view.
    if (!m_streamId.isEmpty() && m_available == 1)
        render(m_streamId, true);
}

void TRtcPlayerAdapter::stop()
{
    zegoMediaLog("TRTC TRtcPlayerAdapter::stop, m_streamId=%s, stopped=%d, m_available=%d",
                 m_streamId.toUtf8().constData(), int(m_stopped), m_available);
    // Read before the flag is set, so a second stop(), such as the destructor's, neither calls the
    // engine nor reports again.
    const bool wasPlaying = !m_stopped;
    m_stopped = true;
    // The engine view ends now; the bound user stays so a later play() shows it again.
    if (wasPlaying && !m_streamId.isEmpty())
        render(m_streamId, m_available == 1);
}

void TRtcPlayerAdapter::pause(bool)
{
    if (!m_stopped)
        m_paused = true;
}

void TRtcPlayerAdapter::controlPlay(int requestedMedia)
{
    zegoMediaLog("TRTC TRtcPlayerAdapter::controlPlay, m_streamId=%s, type=%d, streamType=%d, playingStreamType=%d",
                 m_streamId.toUtf8().constData(), requestedMedia, m_streamMedia, m_requestedMedia);
    // Remembered even without a bound user or engine, because render() passes it back here once a
    // view starts. The SDK calls take the opposite sense: a request that plays audio but no video
    // gives audio mute 0 and video mute 1.
    m_requestedMedia = requestedMedia;
    if (m_streamId.isEmpty() || !m_context || !m_context->engine())
        return;
    const bool audio = playsAudio(requestedMedia, m_streamMedia);
    const bool video = playsVideo(requestedMedia, m_streamMedia);
    const QByteArray user = m_streamId.toUtf8();
    m_context->engine()->muteRemoteAudio(user.constData(), !audio);
    zegoMediaLog("TRTC set muteRemoteAudio, userid=%s, mute=%d", user.constData(), int(!audio));
    m_context->engine()->muteRemoteVideoStream(user.constData(), !video);
    zegoMediaLog("TRTC set muteRemoteVideoStream, userid=%s, mute=%d", user.constData(), int(!video));
}

void TRtcPlayerAdapter::render(const QString &userId, bool available)
{
    zegoMediaLog("TRTC TRtcPlayerAdapter::render, m_streamId=%s, uid=%s, m_available=%d, available=%d, "
                 "streamType=%d, playingStreamType=%d",
                 m_streamId.toUtf8().constData(), userId.toUtf8().constData(), m_available, int(available),
                 m_streamMedia, m_requestedMedia);
    // Binding and availability are stored before the stopped check, so a stopped player still
    // learns them for a later play(). When stop() calls with available true, the branch below ends
    // the view and m_available stays 1.
    m_streamId = userId;
    m_available = available ? 1 : 0;
    trtc::ITRTCCloud *engine = m_context ? m_context->engine() : nullptr;
    const QByteArray user = userId.toUtf8();
    if (m_stopped || !available) {
        if (engine) {
            if (isSubStream()) {
                engine->stopRemoteSubStreamView(user.constData());
                zegoMediaLog("TRTC set stopRemoteSubStreamView, userid=%s", user.constData());
            } else {
                engine->stopRemoteView(user.constData());
                zegoMediaLog("TRTC set stopRemoteView, userid=%s", user.constData());
            }
        }
        reportPlayerState(QStringLiteral("stop"), kService, m_stream, 0);
        return;
    }
    if (engine) {
        if (isSubStream()) {
            // A view that may already be running is ended first, so the new one starts on the
            // current window.
            engine->stopRemoteSubStreamView(user.constData());
            zegoMediaLog("TRTC set stopRemoteSubStreamView, userid=%s", user.constData());
            engine->startRemoteSubStreamView(user.constData(), renderWindow());
            zegoMediaLog("TRTC set startRemoteSubStreamView, userid=%s, hWnd=%p", user.constData(), renderWindow());
            engine->setRemoteSubStreamViewFillMode(user.constData(), TRTCVideoFillMode_Fit);
        } else {
            engine->stopRemoteView(user.constData());
            zegoMediaLog("TRTC set stopRemoteView, userid=%s", user.constData());
            engine->setRemoteViewFillMode(user.constData(), TRTCVideoFillMode_Fill);
            engine->startRemoteView(user.constData(), renderWindow());
            zegoMediaLog("TRTC set startRemoteView, userid=%s, hWnd=%p", user.constData(), renderWindow());
        }
    }
    // Needs m_streamId, set above; it puts the last requested audio and video choice onto the
    // newly started view.
    controlPlay(m_requestedMedia);
    reportPlayerState(QStringLiteral("start"), kService, m_stream, 0);
}
