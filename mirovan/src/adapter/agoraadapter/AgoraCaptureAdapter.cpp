/*
 * Turns the capture switches (video, audio, preview, sending) into mute, enable and preview calls
 * on the engine of the stream context. The switches are kept as members, so that start can apply
 * the send and preview choices made while stopped. Audio or video goes out only when both sending
 * and its own switch are on. Start and stop also tell the publish-state reporter, which is looked
 * up by the stream name the client's host gives for a camera or a screen adapter. The context is
 * held weakly, and without it the engine helpers do nothing.
 */
#include "adapter/agoraadapter/AgoraCaptureAdapter.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/agoraadapter/AgoraCameraCaptureAdapter.h"
#include "adapter/agoraadapter/AgoraScreenCaptureAdapter.h"
#include "adapter/agoraadapter/AgoraStreamContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "report/ReportContext.h"
#include "report/modules/PublishStateReporter.h"

#include <media/agora/AgoraRtcEngine.h>

#include <QDebug>

// Takes the session's present send state first and follows its signal from then on; a change made
// before this adapter existed would otherwise be missed.
AgoraCaptureAdapter::AgoraCaptureAdapter(AgoraStreamContext *context) : m_context(context)
{
    if (StreamSession *session = StreamSession::instance()) {
        m_sending = session->isSendEnabled();
        connect(session, &StreamSession::signal_enableSendStream, this, &AgoraCaptureAdapter::enableSendStream);
    }
}

AgoraCaptureAdapter::~AgoraCaptureAdapter()
{
    // The camera and screen adapters stop in their own destructors, where their stop still runs
    // in full (mirror reset, screen capture end); a stop here would only reach this base part.
    if (m_context)
        m_context->releaseCaptureAdapter(this);
}

agora::rtc::IRtcEngine *AgoraCaptureAdapter::engine() const
{
    return m_context ? m_context->engine() : nullptr;
}

void AgoraCaptureAdapter::muteLocalAudio(bool mute)
{
    if (m_context)
        m_context->muteLocalAudioStream(mute);
}

void AgoraCaptureAdapter::muteLocalVideo(bool mute)
{
    if (m_context)
        m_context->muteLocalVideoStream(mute);
}

void AgoraCaptureAdapter::enableLocalVideo(bool enabled)
{
    if (m_context)
        m_context->enableLocalVideo(enabled);
}

void AgoraCaptureAdapter::setEngineParameters(const QString &json)
{
    if (m_context)
        m_context->setEngineParameters(json);
}

// Mute is the inverse of "may send": with sending on, audio on and video off, audio is unmuted and
// video muted. With sending off both are muted, whatever their switches say.
void AgoraCaptureAdapter::applySendRule()
{
    muteLocalAudio(!(m_sending && m_audioEnabled));
    muteLocalVideo(!(m_sending && m_videoEnabled));
}

void AgoraCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    // Both ids are stored before the context is told, so the adapter it is handed already shows
    // the new pair.
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
    if (m_context)
        m_context->updateCaptureDevices(this);
}

void AgoraCaptureAdapter::enablePreview(bool enable)
{
    if (enable == m_previewEnabled)
        return;
    // The wish is recorded even while stopped; start acts on it later. A call with the value
    // already held does nothing, which start has to work around.
    m_previewEnabled = enable;
    if (m_stopped)
        return;
    agora::rtc::IRtcEngine *rtc = engine();
    if (!rtc)
        return;
    // A preview asked for while video is off ends in stopPreview, so the engine never previews a
    // switched-off camera from here.
    if (enable && m_videoEnabled) {
        rtc->startPreview();
        qDebug() << "IRtcEngine::startPreview";
    } else {
        rtc->stopPreview();
    }
}

void AgoraCaptureAdapter::enableVideo(bool enable)
{
    qDebug() << "AgoraCaptureAdapter::enableVideo:" << enable;
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    if (m_sending) {
        muteLocalVideo(!m_videoEnabled);
        qDebug() << "RtcEngineParameters::muteLocalVideoStream:" << !m_videoEnabled;
    } else {
        muteLocalVideo(true);
        qDebug() << "RtcEngineParameters::muteLocalVideoStream:true";
    }
    // enablePreview overwrites m_previewEnabled with its argument, so the wish is saved around the
    // call. Turning video off with the preview on stops the engine's preview but leaves the member
    // true.
    const bool preview = m_previewEnabled;
    enablePreview(m_videoEnabled && m_previewEnabled);
    m_previewEnabled = preview;
    enableLocalVideo(m_videoEnabled);
    qDebug() << "RtcEngineParameters::enableLocalVideo:" << m_videoEnabled;
}

void AgoraCaptureAdapter::enableAudio(bool enable)
{
    qDebug() << "AgoraCaptureAdapter::enableAudio:" << enable;
    if (enable == m_audioEnabled)
        return;
    m_audioEnabled = enable;
    muteLocalAudio(!(m_sending && m_audioEnabled));
}

void AgoraCaptureAdapter::enableSendStream(bool send)
{
    qDebug() << "AgoraCaptureAdapter::enableSendStream:" << send;
    if (send == m_sending)
        return;
    // While stopped only the value is kept; start passes it on through applySendRule.
    m_sending = send;
    if (m_stopped)
        return;
    applySendRule();
}

void AgoraCaptureAdapter::start()
{
    qDebug() << "AgoraCaptureAdapter::start";
    if (!m_stopped)
        return;
    // Cleared before the preview step below, as enablePreview only records the wish while
    // m_stopped is set.
    m_stopped = false;
    if (agora::rtc::IRtcEngine *rtc = engine())
        rtc->enableVideo();
    enableLocalVideo(m_videoEnabled);
    applySendRule();
    setEngineParameters(QStringLiteral("{\"che.audio.loopback.recording\":false}"));
    if (m_previewEnabled) {
        // Set to false so that enablePreview(true) counts as a change; otherwise it would return
        // at once and no preview would start.
        m_previewEnabled = false;
        enablePreview(true);
    }
    if (const auto reporter = publishStateReporter())
        reporter->startPublish();
}

void AgoraCaptureAdapter::stop()
{
    qDebug() << "AgoraCaptureAdapter::stop";
    if (m_stopped)
        return;
    muteLocalAudio(true);
    muteLocalVideo(true);
    // The preview is stopped while m_stopped is still false, since enablePreview would not reach
    // the engine afterwards. The wish is then put back, so the next start brings the preview up
    // again.
    const bool preview = m_previewEnabled;
    enablePreview(false);
    m_previewEnabled = preview;
    enableLocalVideo(false);
    m_stopped = true;
    if (const auto reporter = publishStateReporter())
        reporter->stopPublish();
}

std::shared_ptr<PublishStateReporter> AgoraCaptureAdapter::publishStateReporter()
{
    // Without a stream of this adapter there is nothing published to report.
    const QString stream = getPublishUrl();
    if (stream.isEmpty())
        return nullptr;
    return ReportContext::instance()->getPublishStateReporter(QStringLiteral("agora"), stream);
}

void AgoraCaptureAdapter::reset()
{
    // A running adapter ignores the reset; it has to be stopped first.
    if (!m_stopped)
        return;
    CaptureAdapter::reset();
    m_sending = false;
}

QString AgoraCaptureAdapter::getPublishUrl()
{
    const AdapterHost &host = adapterHost();
    if (!host.hasClassControl())
        return QString();
    // The casts test the object's type at the time of the call. In the camera adapter's destructor
    // it still counts as a camera, so the stop made there finds its stream; in this base's
    // destructor neither cast would match.
    if (qobject_cast<AgoraCameraCaptureAdapter *>(this))
        return host.cameraStreamId();
    if (qobject_cast<AgoraScreenCaptureAdapter *>(this))
        return host.screenStreamId();
    return QString();
}
