/*
 * Runs one SDK capture for the camera and microphone, with its preview window. The setters keep
 * each value in the base classes' fields and pass it on if an SDK capture exists, so values given
 * earlier take effect in start(). start() creates the capture, hands over device, sizes, callback
 * and preview window in that order, and publishes at once if a stream id is set and sending is on.
 * Notices about the picture come back from the SDK's thread through the callback's relay and
 * switch how the preview frame is painted.
 */
#include "adapter/qormediaadapter/rtc/RtcCameraCaptureAdapter.h"

#include "adapter/qormediaadapter/rtc/RtcCaptureCallback.h"
#include "adapter/streamcontext/StreamContext.h"

#include <QDebug>

RtcCameraCaptureAdapter::RtcCameraCaptureAdapter(RtcStreamContext *owner) : QorCameraCapture(owner) {}

RtcCameraCaptureAdapter::~RtcCameraCaptureAdapter()
{
    if (m_previewFrame)
        m_previewFrame->removeEventFilter(this);
}

void RtcCameraCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    // Compared before the base call takes over the new ids. A change of microphone alone thus
    // leaves the camera untouched.
    const bool videoChanged = videoDeviceId != m_videoDeviceId;
    RtcCaptureAdapter::setDeviceId(videoDeviceId, audioDeviceId);
    if (videoChanged)
        applyCameraDevice();
}

void RtcCameraCaptureAdapter::enablePreview(bool enable)
{
    RtcCaptureAdapter::enablePreview(enable);
    // Before start() the flag is only kept, because start() applies the device itself.
    if (!m_stopped)
        applyCameraDevice();
}

void RtcCameraCaptureAdapter::enableVideo(bool enable)
{
    RtcCaptureAdapter::enableVideo(enable);
    applyCameraDevice();
}

void RtcCameraCaptureAdapter::start()
{
    if (!m_stopped)
        return;
    if (!createCapture("RtcCameraCaptureAdapter"))
        return;
    applyCameraDevice();
    updateCameraCaptureParam();
    m_capture->EnableCamera(true);
    RtcCaptureCallback *callback = makeCallback();
    registerCallback(m_capture);
    // The relay was made on this thread and emits on the SDK's, so the automatic connection queues
    // the slot to this thread.
    connect(callback->relay(), &RtcCaptureSignalObject::signal_videoAvailable, this,
            &RtcCameraCaptureAdapter::onVideoAvailable);
    if (m_previewFrame)
        m_capture->SetPreviewWindow(m_previewFrame->winId());
    m_capture->StartPreview();
    StreamContext::applyMirrorSetting();
    // Without a stream id, or with sending off, only the preview runs and a later startPublish()
    // begins the push.
    if (!m_stream.isEmpty() && m_sending)
        startPublish();
    m_stopped = false;
}

void RtcCameraCaptureAdapter::reset()
{
    RtcCaptureAdapter::reset();
    // A capture that still runs after the base reset keeps its camera settings.
    if (m_stopped)
        ICameraCapture::reset();
}

void RtcCameraCaptureAdapter::startPublish()
{
    if (!preparePublish())
        return;
    m_capture->SetVideoEncodeParam(m_encodedResolution.width(), m_encodedResolution.height(), m_fps);
    m_capture->StartPublish();
    reportPublishStarted();
}

void RtcCameraCaptureAdapter::applyCaptureResolution()
{
    if (m_capture)
        updateCameraCaptureParam();
}

void RtcCameraCaptureAdapter::setPreviewFrame(QFrame *frame)
{
    if (m_testPreviewFrame && frame == m_testPreviewFrame.data() && frame == m_previewFrame.data()) {
        // Only when the test frame already shows the preview: any other test frame must get the
        // preview, else the test shows nothing and its frame becomes the preview after the test.
        m_savedPreviewFrame = frame;
        return;
    }
    movePreview(frame);
}

void RtcCameraCaptureAdapter::setBeautifulEffectParams(const QString &) {}

void RtcCameraCaptureAdapter::setMirrorMode(bool mirror, int mirrorMode)
{
    if (!m_capture)
        return;
    // With mirror off the mode is ignored and 0 goes out; with mirror on, mode 1 sends 3.
    int code = 0;
    if (mirror) {
        switch (mirrorMode) {
        case 0: code = 1; break;
        case 1: code = 3; break;
        case 2: code = 2; break;
        default: code = 0; break;
        }
    }
    m_capture->SetMirrorMode(code);
}

void RtcCameraCaptureAdapter::onVideoAvailable(bool isAvail)
{
    setPaintOnScreen(isAvail);
}

void RtcCameraCaptureAdapter::applyCameraDevice()
{
    if (!m_capture)
        return;
    // The chosen camera needs all three: video on, a device id and the preview on. If one is
    // lacking, the lines below run instead.
    if (m_videoEnabled && !m_videoDeviceId.isEmpty() && m_previewEnabled) {
        m_capture->SetCamera(m_videoDeviceId.toUtf8().constData());
        return;
    }
    m_capture->SetCamera("");
    m_capture->SetCaptureSize(m_captureSize.width(), m_captureSize.height(), m_fps);
}

// Needs an SDK capture: start() calls it after creating one, applyCaptureResolution() checks
// first.
void RtcCameraCaptureAdapter::updateCameraCaptureParam()
{
    m_capture->SetCaptureSize(m_captureSize.width(), m_captureSize.height(), m_fps);
    m_capture->SetVideoEncodeParam(m_encodedResolution.width(), m_encodedResolution.height(), m_fps);
    qDebug().noquote() << QStringLiteral("Rtc setCaptureResolution,width:%1,heigh:%2,fps:%3")
                              .arg(m_captureSize.width())
                              .arg(m_captureSize.height())
                              .arg(m_fps);
    qDebug().noquote() << QStringLiteral("Rtc setEncodeResolution,width:%1,heigh:%2,fps:%3")
                              .arg(m_encodedResolution.width())
                              .arg(m_encodedResolution.height())
                              .arg(m_fps);
}

void RtcCameraCaptureAdapter::updatePreviewWindow()
{
    if (!m_capture)
        return;
    m_capture->SetPreviewWindow(m_previewFrame ? m_previewFrame->winId() : 0);
}
