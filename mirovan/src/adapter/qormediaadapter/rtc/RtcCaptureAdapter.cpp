#include "adapter/qormediaadapter/rtc/RtcCaptureAdapter.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcCaptureCallback.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/qormediaadapter/rtc/RtcStreamSession.h"

#include <QDebug>

RtcCaptureAdapter::RtcCaptureAdapter(RtcStreamContext *owner) : m_owner(owner)
{
    m_encodedResolution = QSize(240, 180);
    m_fps = 15;
    if (auto *session = qobject_cast<RtcStreamSession *>(StreamSession::instance()))
        connect(session, &StreamSession::signal_enableSendStream, this, &RtcCaptureAdapter::enableSendStream);
}

RtcCaptureAdapter::~RtcCaptureAdapter()
{
    stop();
    if (m_owner)
        m_owner->onCaptureAdapterDestroyed(this);
}

void RtcCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    const bool audioChanged = audioDeviceId != m_audioDeviceId;
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
    if (audioChanged && m_capture)
        m_capture->SetMicrophone(audioDeviceId.toUtf8().constData());
}

void RtcCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate != m_bitrate) {
        m_bitrate = bitrate;
        if (m_capture)
            m_capture->SetVideoBitrate(bitrate);
    }
    if (fps != m_fps) {
        m_fps = fps;
        if (m_capture)
            applyCaptureResolution();
    }
}

void RtcCaptureAdapter::setEncodedResolution(const QSize &size)
{
    if (size == m_encodedResolution)
        return;
    m_encodedResolution = size;
    applyCaptureResolution();
}

bool RtcCaptureAdapter::addPublishStream(const QString &streamId)
{
    if (streamId == m_streamId)
        return true;
    m_streamId = streamId;
    if (m_capture && !m_stopped && m_sending && !streamId.isEmpty())
        startPublish();
    return true;
}

void RtcCaptureAdapter::removePublishStream(const QString &streamId)
{
    if (streamId == m_streamId)
        m_streamId.clear();
    if (m_streamId.isEmpty() && !m_stopped && m_capture)
        m_capture->StopPublish();
}

void RtcCaptureAdapter::clearPublishStreams()
{
    m_streamId.clear();
    if (!m_stopped && m_capture)
        m_capture->StopPublish();
}

void RtcCaptureAdapter::enablePreview(bool enable)
{
    m_previewEnabled = enable;
}

void RtcCaptureAdapter::enableVideo(bool enable)
{
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    if (m_capture)
        m_capture->MuteVideo(!enable);
}

void RtcCaptureAdapter::enableAudio(bool enable)
{
    if (enable == m_audioEnabled)
        return;
    m_audioEnabled = enable;
    if (m_capture)
        m_capture->MuteAudio(!enable);
}

void RtcCaptureAdapter::enableSendStream(bool send)
{
    if (send == m_sending)
        return;
    m_sending = send;
    if (m_stopped)
        return;
    if (!m_capture) {
        qWarning() << "[ERROR] enableSendStream failed, rtcMediaCapture was null";
        return;
    }
    if (send)
        startPublish();
    else
        m_capture->StopPublish();
}

bool RtcCaptureAdapter::isPublishingStream(const QString &streamId)
{
    return !streamId.isEmpty() && streamId == m_streamId;
}

void RtcCaptureAdapter::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_capture) {
        m_capture->StopPreview(0);
        m_capture->StopPublish();
        m_capture->Release(); // no callback runs after this returns
        m_capture = nullptr;
    }
    m_callback.reset();
}

bool RtcCaptureAdapter::isStopped()
{
    return m_stopped;
}

void RtcCaptureAdapter::release()
{
    stop();
}

void RtcCaptureAdapter::stopPublish()
{
    if (m_capture)
        m_capture->StopPublish();
}

int RtcCaptureAdapter::getCaptureVolume()
{
    return m_capture ? m_capture->GetCaptureVolume() : 0;
}

bool RtcCaptureAdapter::isMicrophoneMuted()
{
    if (!m_capture)
        return false;
    bool muted = false;
    int volume = 0;
    m_capture->GetMicrophoneState(muted, volume);
    return muted;
}

void RtcCaptureAdapter::setMicrophoneMuted(bool mute)
{
    if (!m_capture)
        return;
    bool muted = false;
    int volume = 0;
    m_capture->GetMicrophoneState(muted, volume);
    m_capture->SetMicrophoneState(mute, volume);
}

bool RtcCaptureAdapter::enableEchoTest(bool on)
{
    if (!m_capture)
        return false;
    m_capture->MuteEchoPlayback(!on);
    return true;
}

RtcCaptureCallback *RtcCaptureAdapter::makeCallback()
{
    m_callback = std::make_unique<RtcCaptureCallback>(m_owner.data(), this);
    return m_callback.get();
}

void RtcCaptureAdapter::reportPublishStarted()
{
    // Publish-state reports belong to the reporting subsystem; the log keeps the start.
    qDebug().noquote() << "RtcCaptureAdapter::startPublish: publishing " + m_streamId;
}
