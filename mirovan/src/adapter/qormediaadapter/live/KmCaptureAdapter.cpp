#include "adapter/qormediaadapter/live/KmCaptureAdapter.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/live/KmStreamContext.h"
#include "adapter/qormediaadapter/live/KmStreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include <QDebug>

#include <cstring>

KmCaptureAdapter::KmCaptureAdapter(KmStreamContext *owner)
    : m_owner(owner)
{
    std::memset(&m_statistics, 0, sizeof m_statistics);
    // Only the live mode's own session switches sending; a ZEGO class's RTMP context has another.
    if (auto *session = qobject_cast<KmStreamSession *>(StreamSession::instance()))
        connect(session, &StreamSession::signal_enableSendStream, this, &KmCaptureAdapter::enableSendStream);
}

KmCaptureAdapter::~KmCaptureAdapter()
{
    KmCaptureAdapter::stop();
    if (m_owner)
        m_owner->onCaptureAdapterDestroyed(this);
}

void KmCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    const bool microphoneChanged = audioDeviceId != m_audioDeviceId;
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
    if (microphoneChanged) {
        if (m_capture)
            m_capture->SetMicrophone(audioDeviceId.toUtf8().constData());
        emit signal_audioDeviceChanged(audioDeviceId);
    }
}

void KmCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate != m_bitrate) {
        m_bitrate = bitrate;
        if (m_capture)
            m_capture->SetVideoBitrate(bitrate);
    }
    if (fps != m_fps) {
        m_fps = fps;
        applyCaptureResolution();
    }
}

void KmCaptureAdapter::setEncodedResolution(const QSize &size)
{
    if (size == m_encodedResolution)
        return;
    m_encodedResolution = size;
    applyCaptureResolution();
}

bool KmCaptureAdapter::addPublishStream(const QString &streamUrl)
{
    if (streamUrl == m_streamUrl)
        return true;
    m_streamUrl = streamUrl;
    if (m_capture && !m_stopped && m_sending && !streamUrl.isEmpty())
        startPublish();
    return true;
}

void KmCaptureAdapter::removePublishStream(const QString &streamUrl)
{
    if (streamUrl == m_streamUrl)
        m_streamUrl.clear();
    if (m_streamUrl.isEmpty() && !m_stopped && m_capture) {
        m_capture->StopPublish();
        m_capture->DisconnectPublish();
    }
}

void KmCaptureAdapter::clearPublishStreams()
{
    m_streamUrl.clear();
    if (!m_stopped && m_capture) {
        m_capture->StopPublish();
        m_capture->DisconnectPublish();
    }
}

void KmCaptureAdapter::enablePreview(bool enable)
{
    if (enable == m_previewEnabled)
        return;
    m_previewEnabled = enable;
    if (m_stopped || !m_capture)
        return;
    if (enable)
        m_capture->StartPreview();
    else
        m_capture->StopPreview(0);
}

void KmCaptureAdapter::enableVideo(bool enable)
{
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    if (m_capture && !m_streamUrl.isEmpty())
        m_capture->MuteVideo(m_streamUrl.toUtf8().constData(), !enable);
}

void KmCaptureAdapter::enableAudio(bool enable)
{
    if (enable == m_audioEnabled)
        return;
    m_audioEnabled = enable;
    if (m_capture)
        m_capture->MuteAudio(!enable);
    emit signal_audioEnabled(enable);
}

void KmCaptureAdapter::enableSendStream(bool send)
{
    if (send == m_sending)
        return;
    m_sending = send;
    if (m_stopped)
        return;
    if (!m_capture) {
        qWarning() << "[ERROR] enableSendStream failed, qorMediaCapture was null";
        return;
    }
    if (send)
        startPublish();
    else
        m_capture->StopPublish();
}

bool KmCaptureAdapter::isPublishingStream(const QString &streamUrl)
{
    return !streamUrl.isEmpty() && streamUrl == m_streamUrl;
}

void KmCaptureAdapter::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_capture) {
        m_capture->StopPreview(0);
        m_capture->StopPublish();
        m_capture->Release();
        m_capture = nullptr;
    }
    m_captureCallback.reset();
}

bool KmCaptureAdapter::isStopped()
{
    return m_stopped;
}

void KmCaptureAdapter::release()
{
    stop();
}

void KmCaptureAdapter::reset()
{
    CaptureAdapter::reset();
    if (m_stopped)
        std::memset(&m_statistics, 0, sizeof m_statistics);
}

void KmCaptureAdapter::stopPublish()
{
    if (m_capture)
        m_capture->StopPublish();
    std::memset(&m_statistics, 0, sizeof m_statistics);
}

int KmCaptureAdapter::getCaptureVolume()
{
    return m_capture ? m_capture->GetCaptureVolume() : 0;
}

QorMediaSdk::CaptureStatistics KmCaptureAdapter::statistics()
{
    if (!m_capture || m_stopped)
        std::memset(&m_statistics, 0, sizeof m_statistics);
    else
        m_capture->GetStatistics(&m_statistics);
    return m_statistics;
}

bool KmCaptureAdapter::isMicrophoneMuted()
{
    if (!m_capture)
        return false;
    bool mute = false;
    int volume = 0;
    m_capture->GetMicrophoneState(mute, volume);
    return mute;
}

void KmCaptureAdapter::setMicrophoneMuted(bool mute)
{
    if (!m_capture)
        return;
    bool muted = false;
    int volume = 0;
    m_capture->GetMicrophoneState(muted, volume);
    m_capture->SetMicrophoneState(mute, volume);
}

void KmCaptureAdapter::announceAspectRatio(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    const QString streamId = m_streamUrl.split(QLatin1Char('/')).last();
    StreamSession *session = StreamSession::instance();
    if (!streamId.isEmpty() && session)
        session->sendVideoAspectRatio(streamId, width, height);
}

void KmCaptureCallback::OnCaptureEvent(QorMediaSdk::CaptureEvent event, int, void *, void *)
{
    qDebug().noquote() << "[INFO] KmCaptureCallback::OnCaptureEvent " + QString::number(int(event));
    StreamContextSignal *hub = StreamContextSignal::instance();
    switch (int(event)) {
    case QorMediaSdk::LIVE_EVENT_CAMERA_OPEN_FAILED:
        emit hub->signal_deviceError(2, QStringLiteral("failed to open camera"));
        break;
    case QorMediaSdk::LIVE_EVENT_MICROPHONE_OPEN_FAILED:
        emit hub->signal_deviceError(3, QStringLiteral("failed to open microphone"));
        break;
    case QorMediaSdk::LIVE_EVENT_NETWORK_ERROR:
        emit hub->signal_kmCaptureAdapterNetworkError();
        break;
    case QorMediaSdk::LIVE_EVENT_NETWORK_RESUMED:
        emit hub->signal_kmCaptureAdapterNetworkResume();
        break;
    default:
        break;
    }
}
