/*
 * Keeps a local stream's settings in members and passes them to the SDK capture when there is one.
 * Whether a push runs depends on the stream name, the send switch, the stopped flag and the
 * capture, so adding or removing a name and flipping the switch each check these before starting
 * or ending it. Stopping releases the capture and then the callback registered with it.
 */
#include "adapter/qormediaadapter/QorCaptureAdapter.h"

#include <media/qormedia/QorMediaLive.h>

#include <QByteArray>
#include <QDebug>

template <class Capture>
void QorCaptureAdapter<Capture>::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    const bool microphoneChanged = audioDeviceId != m_audioDeviceId;
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
    // In this method only a changed microphone reaches the capture; a changed camera id is just
    // stored.
    if (microphoneChanged) {
        if (m_capture)
            m_capture->SetMicrophone(audioDeviceId.toUtf8().constData());
        onMicrophoneChanged(audioDeviceId);
    }
}

template <class Capture>
void QorCaptureAdapter<Capture>::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate != m_bitrate) {
        m_bitrate = bitrate;
        if (m_capture)
            m_capture->SetVideoBitrate(bitrate);
    }
    // The frame rate has no SDK call of its own here and travels with the resolution. Going from
    // (800, 15) to (800, 20) skips SetVideoBitrate and only re-applies the resolution.
    if (fps != m_fps) {
        m_fps = fps;
        if (m_capture)
            applyCaptureResolution();
    }
}

template <class Capture>
void QorCaptureAdapter<Capture>::setEncodedResolution(const QSize &size)
{
    if (size == m_encodedResolution)
        return;
    m_encodedResolution = size;
    // Called with or without a capture, so an implementation has to handle a null m_capture
    // itself.
    applyCaptureResolution();
}

template <class Capture>
bool QorCaptureAdapter<Capture>::addPublishStream(const QString &stream)
{
    // The result is true even when no push starts: the name is kept, and enableSendStream(true)
    // can start it later.
    if (stream == m_stream)
        return true;
    m_stream = stream;
    if (m_capture && !m_stopped && m_sending && !stream.isEmpty())
        startPublish();
    return true;
}

template <class Capture>
void QorCaptureAdapter<Capture>::removePublishStream(const QString &stream)
{
    // With "a" as the current name, removing "b" leaves the push of "a" running.
    if (stream == m_stream)
        m_stream.clear();
    if (m_stream.isEmpty() && !m_stopped && m_capture)
        endPublish();
}

template <class Capture>
void QorCaptureAdapter<Capture>::clearPublishStreams()
{
    m_stream.clear();
    if (!m_stopped && m_capture)
        endPublish();
}

template <class Capture>
void QorCaptureAdapter<Capture>::enableAudio(bool enable)
{
    if (enable == m_audioEnabled)
        return;
    m_audioEnabled = enable;
    if (m_capture)
        m_capture->MuteAudio(!enable);
}

template <class Capture>
void QorCaptureAdapter<Capture>::enableSendStream(bool send)
{
    if (send == m_sending)
        return;
    // Stored before the checks below, so a later addPublishStream sees the wish even if no capture
    // exists now.
    m_sending = send;
    if (m_stopped)
        return;
    if (!m_capture) {
        qWarning() << (QByteArray("[ERROR] enableSendStream failed, ") + m_captureName + " was null").constData();
        return;
    }
    // Switching off keeps m_stream, so switching on again resumes the same stream.
    if (!send)
        m_capture->StopPublish();
    else if (!m_stream.isEmpty()) // without a stream there is nothing to push; its addition starts it
        startPublish();
}

template <class Capture>
bool QorCaptureAdapter<Capture>::isPublishingStream(const QString &stream)
{
    return !stream.isEmpty() && stream == m_stream;
}

template <class Capture>
void QorCaptureAdapter<Capture>::stop()
{
    if (m_stopped)
        return;
    // Set first, so a second stop() or a later release() returns at once.
    m_stopped = true;
    if (m_capture) {
        m_capture->StopPreview(0);
        m_capture->StopPublish();
        m_capture->Release(); // no callback runs after this returns
        m_capture = nullptr;
    }
    m_callback.reset();
}

template <class Capture>
bool QorCaptureAdapter<Capture>::isStopped()
{
    return m_stopped;
}

template <class Capture>
void QorCaptureAdapter<Capture>::release()
{
    stop();
}

template <class Capture>
int QorCaptureAdapter<Capture>::getCaptureVolume()
{
    return m_capture ? m_capture->GetCaptureVolume() : 0;
}

template <class Capture>
bool QorCaptureAdapter<Capture>::isMicrophoneMuted()
{
    if (!m_capture)
        return false;
    bool muted = false;
    int volume = 0;
    m_capture->GetMicrophoneState(muted, volume);
    return muted;
}

template <class Capture>
void QorCaptureAdapter<Capture>::setMicrophoneMuted(bool mute)
{
    if (!m_capture)
        return;
    // SetMicrophoneState takes mute and volume together, so the present volume is read first and
    // handed back: muting at volume 70 sends (true, 70).
    bool muted = false;
    int volume = 0;
    m_capture->GetMicrophoneState(muted, volume);
    m_capture->SetMicrophoneState(mute, volume);
}

template <class Capture>
void QorCaptureAdapter<Capture>::registerCallback(Capture *capture)
{
    capture->SetCaptureCallback(m_callback.get(), nullptr);
    capture->SetVideoBitrate(m_bitrate);
    capture->SetMicrophone(m_audioDeviceId.toUtf8().constData());
}

// The method bodies are visible only here and the header declares both instantiations extern, so a
// further Capture type needs its own line here to link.
template class QorCaptureAdapter<QorMediaSdk::IRtcCapture>;
template class QorCaptureAdapter<QorMediaSdk::ILiveCapture>;
