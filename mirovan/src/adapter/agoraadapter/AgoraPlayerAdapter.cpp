#include "adapter/agoraadapter/AgoraPlayerAdapter.h"

#include "adapter/agoraadapter/AgoraStreamContext.h"
#include "model/StreamTypes.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <QFrame>

#include <cstdio>

using namespace agora::rtc;

namespace {

const QString &kService = ReportModule::agora;

} // namespace

AgoraPlayerAdapter::AgoraPlayerAdapter(AgoraStreamContext *context) : m_context(context) {}

AgoraPlayerAdapter::~AgoraPlayerAdapter()
{
    stop();
    if (m_context)
        m_context->removePlayer(this);
}

void AgoraPlayerAdapter::setStream(const QString &stream, int streamMedia)
{
    if (stream == m_stream)
        return;
    if (m_context)
        m_context->removePlayer(this);
    // The previous stream's user is let go: otherwise its video stayed in this widget and its
    // audio, video and volume were still switched and reported through this player.
    if (m_remoteUid != 0) {
        if (!m_stopped)
            setupRemoteVideo(false);
        m_remoteUid = 0;
    }
    m_stream = stream;
    m_streamMedia = streamMedia;
    if (!stream.isEmpty() && m_context)
        m_context->addPlayer(this);
}

void AgoraPlayerAdapter::setupRemoteVideo(bool withWindow)
{
    IRtcEngine *engine = m_context ? m_context->engine() : nullptr;
    if (!engine || m_remoteUid == 0)
        return;
    VideoCanvas canvas;
    QFrame *frame = videoFrame();
    canvas.view = withWindow && frame ? reinterpret_cast<view_t>(frame->winId()) : nullptr;
    canvas.renderMode = (m_streamMedia & StreamTypeImage) ? RENDER_MODE_FIT : RENDER_MODE_HIDDEN;
    canvas.uid = m_remoteUid;
    engine->setupRemoteVideo(canvas);
}

void AgoraPlayerAdapter::setVideoFrame(QFrame *frame)
{
    if (frame == videoFrame())
        return;
    m_videoFrame = frame;
    // Not while stopped: stop() detached the view, and a new seat must not bring it back.
    if (m_remoteUid != 0 && !m_stopped)
        setupRemoteVideo(true);
}

void AgoraPlayerAdapter::play()
{
    m_stopped = false;
    if (m_remoteUid == 0)
        return;
    controlPlay(m_requestedMedia);
    setupRemoteVideo(true);
    reportPlayerState(QStringLiteral("start"), kService, m_stream, 0);
}

void AgoraPlayerAdapter::stop()
{
    m_stopped = true;
    if (m_remoteUid != 0)
        setupRemoteVideo(false);
    reportPlayerState(QStringLiteral("stop"), kService, m_stream, 0);
}

void AgoraPlayerAdapter::pause(bool)
{
    if (!m_stopped)
        m_paused = true;
}

void AgoraPlayerAdapter::controlPlay(int requestedMedia)
{
    m_requestedMedia = requestedMedia;
    if (m_remoteUid == 0 || !m_context)
        return;
    const bool audio = playsAudio(requestedMedia, m_streamMedia);
    const bool video = playsVideo(requestedMedia, m_streamMedia);
    char value[512];
    std::snprintf(value, sizeof value, "{\"uid\":%u,\"mute\":%s}", m_remoteUid, audio ? "false" : "true");
    m_context->setEngineObject("rtc.audio.mute_peer", QString::fromLatin1(value));
    std::snprintf(value, sizeof value, "{\"uid\":%u,\"mute\":%s}", m_remoteUid, video ? "false" : "true");
    m_context->setEngineObject("rtc.video.mute_peer", QString::fromLatin1(value));
}

void AgoraPlayerAdapter::setRemoteUid(uid_t uid)
{
    m_remoteUid = uid;
    controlPlay(m_requestedMedia);
    // Stopped, paused or not, shows nothing until play(): a rebinding must not revive a player
    // its holder stopped (it would render and report "start" while isPlaying() is false).
    if (m_stopped)
        return;
    reportPlayerState(QStringLiteral("start"), kService, m_stream, 0);
    setupRemoteVideo(true);
}
