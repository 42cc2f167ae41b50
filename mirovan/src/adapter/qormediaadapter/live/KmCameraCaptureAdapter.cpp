/*
 * Runs a live capture fed by a camera: start creates the SDK object, hands it the settings kept so
 * far, binds the preview and publishes if a stream is already set and sending is on. Later changes
 * go to the running object, or wait in the members until the next start. The grabbed size and the
 * encoded size are set separately, and the encoded one is announced to the class as the aspect
 * ratio.
 */
#include "adapter/qormediaadapter/live/KmCameraCaptureAdapter.h"

#include "adapter/qormediaadapter/live/KmMediaCallback.h"
#include "utils/json/Json.h"

#include <QDebug>

KmCameraCaptureAdapter::KmCameraCaptureAdapter(KmStreamContext *owner)
    : QorCameraCapture(owner)
{
}

KmCameraCaptureAdapter::~KmCameraCaptureAdapter() = default;

void KmCameraCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    // Compared before the base call, because afterwards m_videoDeviceId may already hold the new
    // id and the change would go unnoticed.
    const bool cameraChanged = videoDeviceId != m_videoDeviceId;
    KmCaptureAdapter::setDeviceId(videoDeviceId, audioDeviceId);
    if (cameraChanged && m_capture) {
        m_capture->SetCamera(videoDeviceId.toUtf8().constData());
        if (!videoDeviceId.isEmpty())
            applyCaptureSize();
    }
}

void KmCameraCaptureAdapter::start()
{
    if (!m_stopped)
        return;
    // On a null capture m_stopped stays true, so a later start can try again.
    QorMediaSdk::ILiveCapture *capture = newCapture("KmCameraCaptureAdapter");
    if (!capture)
        return;
    capture->SetCamera(m_videoDeviceId.toUtf8().constData());
    capture->EnableCamera(true);
    // Must be stored before the calls below: applyCaptureSize, updatePreviewWindow and
    // startPublish all work on m_capture and give up while it is null.
    m_capture = capture;
    // With no camera chosen there is no device size to pick, so the capture size is simply the
    // encoded size.
    if (m_videoDeviceId.isEmpty())
        capture->SetCaptureSize(m_encodedResolution.width(), m_encodedResolution.height(), m_fps);
    else
        applyCaptureSize();
    capture->SetVideoEncodeParam(m_encodedResolution.width(), m_encodedResolution.height(), m_fps);
    m_callback = std::make_unique<KmCaptureCallback>();
    registerCallback(capture);
    setBeautifulEffectParams(m_beautyParams);
    if (m_frameCallback)
        capture->SetMediaCallback(m_frameCallback, QorMediaSdk::MEDIA_SOURCE_CAMERA, m_owner);
    if (m_previewEnabled) {
        // The window is bound between stop and start, so the preview begins in the current frame.
        capture->StopPreview(0);
        updatePreviewWindow();
        capture->StartPreview();
    }
    if (!m_stream.isEmpty() && m_sending)
        startPublish();
    m_stopped = false;
}

void KmCameraCaptureAdapter::reset()
{
    KmCaptureAdapter::reset();
    // The camera settings are reset only while stopped; a running capture keeps them.
    if (m_stopped)
        ICameraCapture::reset();
}

void KmCameraCaptureAdapter::applyCaptureSize()
{
    if (!m_capture)
        return;
    // An explicit capture size wins if both sides are positive; otherwise twice the encoded size
    // is grabbed. Encoding 640x360 with no capture size set asks the camera for 1280x720.
    const QSize size = m_captureSize.width() > 0 && m_captureSize.height() > 0
        ? m_captureSize
        : QSize(m_encodedResolution.width() * 2, m_encodedResolution.height() * 2);
    m_capture->SetCaptureSize(size.width(), size.height(), m_fps);
}

void KmCameraCaptureAdapter::startPublish()
{
    if (!preparePublish())
        return;
    // preparePublish has already set the URL and the picture mute; the sound mute and the encoder
    // size must follow before the push starts.
    m_capture->MuteAudio(!m_audioEnabled);
    m_capture->SetVideoEncodeParam(m_encodedResolution.width(), m_encodedResolution.height(), m_fps);
    m_capture->StartPublish();
    announceAspectRatio(m_encodedResolution.width(), m_encodedResolution.height());
}

void KmCameraCaptureAdapter::applyCaptureResolution()
{
    if (!m_capture)
        return;
    if (!m_videoDeviceId.isEmpty())
        applyCaptureSize();
    m_capture->SetVideoEncodeParam(m_encodedResolution.width(), m_encodedResolution.height(), m_fps);
    // Before start there is no running picture to describe; startPublish announces the ratio then.
    if (!m_stopped)
        announceAspectRatio(m_encodedResolution.width(), m_encodedResolution.height());
}

void KmCameraCaptureAdapter::setPreviewFrame(QFrame *frame)
{
    // During a device test the test frame is the preview; another frame waits for the test's end.
    // Taking only the test frame as the one to wait would keep the preview out of the test
    // window and bring it back there, not to the seat, when the test ends.
    if (m_testPreviewFrame && frame != m_testPreviewFrame) {
        m_savedPreviewFrame = frame;
        return;
    }
    movePreview(frame);
}

void KmCameraCaptureAdapter::updatePreviewWindow()
{
    if (!m_capture)
        return;
    if (!m_previewFrame) {
        m_capture->SetPreviewWindow(0);
        return;
    }
    m_capture->SetPreviewWindow(m_previewFrame->winId());
    setBeautifulEffectParams(m_beautyParams);
}

void KmCameraCaptureAdapter::setBeautifulEffectParams(const QString &json)
{
    m_beautyParams = json;
    if (!m_capture)
        return;
    Json params(json);
    // Both values are held within 0.1 to 1.0, and a missing one counts as 1.0. With only
    // whiteFaceParam 0.5 given, beauty is switched on and the level stays 1.0; with neither given,
    // this call does not switch it on.
    const double white = qBound(0.1, params.getDouble(QStringLiteral("whiteFaceParam"), 1.0), 1.0);
    const double thin = qBound(0.1, params.getDouble(QStringLiteral("thinFaceParam"), 1.0), 1.0);
    if (white < 0.95)
        m_capture->EnableBeauty(true);
    m_capture->SetBeautyLevel(float(thin));
}
