/*
 * Controls the local camera and microphone of the TRTC engine: preview, encoder settings, capture
 * volume and muting. The state setters keep the wanted state in fields and return early when
 * nothing changes. While the capture is stopped, enablePreview() and enableSendStream() only store
 * their flag, and start() later applies it. Audio or video is sent when sending is on and that
 * medium is enabled. Calls to the engine made here are skipped when engine() returns null, while
 * the stored state is still updated.
 */
#include "adapter/trtcadapter/TRtcCameraCaptureAdapter.h"

#include "adapter/trtcadapter/TRtcStreamContext.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "report/modules/PublishStateReporter.h"

#include <media/trtc/TRTCCloud.h>

#include <QFrame>

// The context is read at once for the first encoder values, so it must not be null here.
TRtcCameraCaptureAdapter::TRtcCameraCaptureAdapter(TRtcStreamContext *context) : TRtcCaptureAdapter(context)
{
    m_bitrate = context->bitrate();
    m_fps = context->fps();
    m_encodedResolution = QSize(context->width(), context->height());
    applyEncoderParameters();
}

TRtcCameraCaptureAdapter::~TRtcCameraCaptureAdapter()
{
    release();
}

// winId() makes Qt create a native window for the frame if it has none yet.
void *TRtcCameraCaptureAdapter::previewWindow() const
{
    return m_previewFrame ? reinterpret_cast<void *>(m_previewFrame->winId()) : nullptr;
}

void TRtcCameraCaptureAdapter::startPreview()
{
    if (!m_previewFrame)
        return;
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->startLocalPreview(previewWindow());
    zegoMediaLog("TRTC set startLocalPreview, hWnd=%p", previewWindow());
}

void TRtcCameraCaptureAdapter::stopPreview()
{
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->stopLocalPreview();
    zegoMediaLog("TRTC set stopLocalPreview");
}

int TRtcCameraCaptureAdapter::captureVolume()
{
    trtc::ITRTCCloud *cloud = engine();
    const int volume = cloud ? cloud->getAudioCaptureVolume() : 0;
    zegoMediaLog("TRTC set getAudioCaptureVolume, volume=%d", volume);
    return volume;
}

void TRtcCameraCaptureAdapter::setCaptureVolume(int volume)
{
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->setAudioCaptureVolume(volume);
    zegoMediaLog("TRTC set setAudioCaptureVolume, volume=%d", volume);
}

void TRtcCameraCaptureAdapter::startLocalAudio()
{
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->startLocalAudio();
    zegoMediaLog("TRTC set startLocalAudio");
}

void TRtcCameraCaptureAdapter::stopLocalAudio()
{
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->stopLocalAudio();
    zegoMediaLog("TRTC set stopLocalAudio");
}

// The engine takes bitrate, frame rate and resolution together in one structure, so a change to
// one sends them all. The setters store the new value before they call this.
void TRtcCameraCaptureAdapter::applyEncoderParameters()
{
    const TRTCVideoEncParam param = encoderParam(resolutionOf(fitInto(m_encodedResolution, m_encodedResolution), true));
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->setVideoEncoderParam(param);
    zegoMediaLog("TRTC set setVideoEncoderParam, videoBitrate=%d kbps, videoFps=%d, videoResolution=%d",
                 int(param.videoBitrate), int(param.videoFps), param.videoResolution);
}

void TRtcCameraCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    // Both ids are stored before the context is told, since it is given this object and not the
    // ids. Without a context they are simply kept.
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
    if (m_context)
        m_context->updateCaptureDevices(this);
}

void TRtcCameraCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    zegoMediaLog("TRtc TRtcCameraCaptureAdapter::setEncodedParameters, bitrate=%d, fps=%d", bitrate, fps);
    if (bitrate == m_bitrate && fps == m_fps)
        return;
    m_bitrate = bitrate;
    m_fps = fps;
    applyEncoderParameters();
}

void TRtcCameraCaptureAdapter::setEncodedResolution(const QSize &size)
{
    zegoMediaLog("TRtc TRtcCameraCaptureAdapter::setEncodedResolution, width=%d, height=%d", size.width(),
                 size.height());
    if (size == m_encodedResolution)
        return;
    m_encodedResolution = size;
    applyEncoderParameters();
}

void TRtcCameraCaptureAdapter::enablePreview(bool enable)
{
    zegoMediaLog("TRTC TRtcCameraCaptureAdapter::enablePreview, enable=%d, previewEnabled=%d, stopped=%d, hWnd=%p",
                 int(enable), int(m_previewEnabled), int(m_stopped), previewWindow());
    if (enable == m_previewEnabled)
        return;
    // Stored before the check for a stopped capture, so a request made while stopped is not lost.
    m_previewEnabled = enable;
    if (m_stopped)
        return;
    // The preview needs both flags: switching it on while the video is disabled leads to
    // stopPreview().
    if (m_previewEnabled && m_videoEnabled)
        startPreview();
    else
        stopPreview();
}

void TRtcCameraCaptureAdapter::enableVideo(bool enable)
{
    zegoMediaLog("TRTC TRtcCameraCaptureAdapter::enableVideo, enable=%d, videoEnabled=%d, sendStreamEnabled=%d",
                 int(enable), int(m_videoEnabled), int(m_sending));
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    const bool mute = !m_sending || !enable;
    muteLocalVideo(mute);
    if (mute)
        stopPreview();
    else
        startPreview();
}

void TRtcCameraCaptureAdapter::enableAudio(bool enable)
{
    zegoMediaLog("TRTC TRtcCameraCaptureAdapter::enableAudio, enable=%d, audioEnabled=%d, sendStreamEnabled=%d, "
                 "mixSpeaker=%d",
                 int(enable), int(m_audioEnabled), int(m_sending), int(m_mixSpeaker));
    if (enable == m_audioEnabled)
        return;
    m_audioEnabled = enable;
    const bool mute = !m_sending || !enable;
    if (m_mixSpeaker) {
        // The computer's sound keeps flowing: only the microphone's share goes silent.
        if (!enable) {
            // Read before the volume is set to 0; in the other order 0 would be saved and the
            // microphone would stay silent when enabled again.
            m_savedCaptureVolume = captureVolume();
            setCaptureVolume(0);
        } else {
            setCaptureVolume(m_savedCaptureVolume);
        }
        muteLocalAudio(false);
        return;
    }
    // Capturing and sending are separate: with sending off, enabling the audio starts the capture
    // but leaves it muted.
    if (enable)
        startLocalAudio();
    else
        stopLocalAudio();
    muteLocalAudio(mute);
}

void TRtcCameraCaptureAdapter::enableSendStream(bool send)
{
    zegoMediaLog("TRTC TRtcCameraCaptureAdapter::enableSendStream, enabled=%d, sendStreamEnabled=%d, stopped=%d",
                 int(send), int(m_sending), int(m_stopped));
    if (send == m_sending)
        return;
    m_sending = send;
    if (m_stopped)
        return;
    muteLocalAudio(!(send && m_audioEnabled));
    muteLocalVideo(!(send && m_videoEnabled));
}

void TRtcCameraCaptureAdapter::start()
{
    zegoMediaLog("TRTC TRtcCameraCaptureAdapter::start, stopped=%d, sendStreamEnabled=%d", int(m_stopped),
                 int(m_sending));
    if (!m_stopped)
        return;
    // Must be cleared before enablePreview() below, which returns without touching the engine
    // while the capture is stopped.
    m_stopped = false;
    muteLocalAudio(!(m_sending && m_audioEnabled));
    muteLocalVideo(!(m_sending && m_videoEnabled));
    if (m_previewEnabled) {
        // Cleared first because enablePreview(true) would otherwise see no change and return
        // without opening the preview.
        m_previewEnabled = false;
        enablePreview(true);
    }
    if (const auto reporter = publishStateReporter())
        reporter->startPublish();
}

void TRtcCameraCaptureAdapter::stop()
{
    zegoMediaLog("TRTC TRtcCaptureAdapter::stop, stopped=%d", int(m_stopped));
    if (m_stopped)
        return;
    muteLocalVideo(true);
    stopPreview();
    // The wish for a preview is kept across enablePreview(false), which clears the flag, so that
    // the next start() opens the preview again.
    const bool preview = m_previewEnabled;
    enablePreview(false);
    m_previewEnabled = preview;
    // A stopped capture sends no microphone either, as with every other engine; the room stays
    // entered, so leaving the audio unmuted would keep the user audible.
    muteLocalAudio(true);
    m_stopped = true;
    if (const auto reporter = publishStateReporter())
        reporter->stopPublish();
}

// The camera part of the reset runs only on a stopped capture; a running one keeps that state.
void TRtcCameraCaptureAdapter::reset()
{
    TRtcCaptureAdapter::reset();
    if (m_stopped)
        ICameraCapture::reset();
}

void TRtcCameraCaptureAdapter::setPreviewFrame(QFrame *frame)
{
    zegoMediaLog("TRTC TRtcCameraCaptureAdapter::setPreviewFrame, stopped=%d, frame=%p, width=%d, height=%d",
                 int(m_stopped), static_cast<void *>(frame), frame ? frame->width() : 0, frame ? frame->height() : 0);
    // The test frame takes the preview, not only the frame to return to: else the test would show
    // nothing and the preview would stay in the test frame once the test ends.
    if (frame == m_previewFrame || !frame)
        return;
    // A stopped capture only remembers the frame, and the next start() shows the preview in it. A
    // running one moves its view below without restarting the camera.
    ICameraCapture::setPreviewFrame(frame);
    if (m_stopped)
        return;
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->updateLocalView(previewWindow());
    zegoMediaLog("TRTC set updateLocalView, hWnd=%p", previewWindow());
}

void TRtcCameraCaptureAdapter::restartCamera()
{
    zegoMediaLog("TRTC TRtcCameraCaptureAdapter::restartCamera, stopped=%d, previewEnabled=%d, videoEnabled=%d",
                 int(m_stopped), int(m_previewEnabled), int(m_videoEnabled));
    // Goes on only if a preview could be showing: capture running, preview and video enabled, a
    // camera chosen and a frame to draw in.
    if (m_stopped || !m_previewEnabled || !m_videoEnabled || m_videoDeviceId.isEmpty() || !m_previewFrame)
        return;
    // Calls the two steps directly and leaves the flags alone; enablePreview(true) would return at
    // once because the preview is already enabled.
    stopPreview();
    startPreview();
}

// With the microphone enabled, audio capture already runs and only the flag changes. With it
// disabled, capture is started at volume 0. If the volume was 80, 80 is saved and 0 is set; a
// later enableAudio(true) brings back 80, and so does switching the mix off.
void TRtcCameraCaptureAdapter::setMixSpeaker(bool mix)
{
    zegoMediaLog("TRTC TRtcCameraCaptureAdapter::setMixSpeaker, mix=%d, mixSpeaker=%d, audioEnabled=%d", int(mix),
                 int(m_mixSpeaker), int(m_audioEnabled));
    if (mix == m_mixSpeaker)
        return;
    if (!m_audioEnabled) {
        if (mix) {
            startLocalAudio();
            muteLocalAudio(false);
            m_savedCaptureVolume = captureVolume();
            setCaptureVolume(0);
        } else {
            setCaptureVolume(m_savedCaptureVolume);
            stopLocalAudio();
        }
    }
    // Set after the engine calls, on both paths; from here on enableAudio() changes the capture
    // volume instead of stopping the capture.
    m_mixSpeaker = mix;
}
