/*
 * Drives the local camera through the Agora engine, adding encoder settings, a preview window and
 * mirroring to the switches of the base adapter. Encoder values start from the stream context and
 * reach the engine only when they differ from the stored ones. Mirroring is set after the base
 * start and cleared before the base stop, and a reset takes effect only on a stopped adapter.
 * Without an engine, the engine calls made here are skipped.
 */
#include "adapter/agoraadapter/AgoraCameraCaptureAdapter.h"

#include "ClientContext.h"
#include "adapter/agoraadapter/AgoraStreamContext.h"

#include <media/agora/AgoraRtcEngine.h>

#include <QDebug>
#include <QFrame>

AgoraCameraCaptureAdapter::AgoraCameraCaptureAdapter(AgoraStreamContext *context) : AgoraCaptureAdapter(context)
{
    if (context) {
        m_bitrate = context->bitrate();
        m_fps = context->fps();
        m_encodedResolution = QSize(context->width(), context->height());
    }
}

// A virtual call in a destructor reaches this class's own version, so the mirror is cleared here
// before the base part is destroyed.
AgoraCameraCaptureAdapter::~AgoraCameraCaptureAdapter()
{
    stop();
}

int AgoraCameraCaptureAdapter::mirroringStatus()
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getMirroringStatus().toInt() : 0;
}

// Sends the complete encoder configuration, so a caller changing one value must pass the current
// others too. Nothing is stored here; that is left to the setters' base calls.
void AgoraCameraCaptureAdapter::applyEncoder(const QSize &size, int fps, int bitrate)
{
    agora::rtc::IRtcEngine *rtc = engine();
    if (!rtc || !m_context)
        return;
    const auto config = m_context->encoderConfiguration(size.width(), size.height(), fps, bitrate, m_context->mirrorEnabled());
    rtc->setVideoEncoderConfiguration(config);
    qDebug().noquote() << QStringLiteral("AgoraCameraCaptureAdapter::setVideoEncoderConfiguration width:%1,heigh:%2,fps:%3,bitrate:%4")
                              .arg(config.dimensions.width)
                              .arg(config.dimensions.height)
                              .arg(int(config.frameRate))
                              .arg(config.bitrate);
}

void AgoraCameraCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    qDebug().noquote() << QStringLiteral("AgoraCameraCaptureAdapter::setEncodedParameters:bitrate:%1,fps:%2").arg(bitrate).arg(fps);
    // Compared and applied before the base call, while the members still hold the previous values.
    // With 15 fps and bitrate 400 stored, a call with (400, 20) sends 20 fps and 400 at the
    // unchanged size; repeating stored values sends nothing.
    if (bitrate != m_bitrate || fps != m_fps)
        applyEncoder(m_encodedResolution, fps, bitrate);
    CaptureAdapter::setEncodedParameters(bitrate, fps);
}

void AgoraCameraCaptureAdapter::setEncodedResolution(const QSize &size)
{
    qDebug() << "AgoraCameraCaptureAdapter::setEncodedResolution:" << size;
    if (size != m_encodedResolution)
        applyEncoder(size, m_fps, m_bitrate);
    CaptureAdapter::setEncodedResolution(size);
}

void AgoraCameraCaptureAdapter::start()
{
    qDebug() << "AgoraCameraCaptureAdapter::start";
    // The base start clears m_stopped, so the check has to come first; a second start leaves the
    // mirror as it is.
    if (!m_stopped)
        return;
    AgoraCaptureAdapter::start();
    ClientContext *client = ClientContext::instance();
    const bool mirror = client && client->getConfigValue(QStringLiteral("videomirrormode")).toInt() != 0;
    StreamContext::setVideoMirror(mirror, mirroringStatus());
}

void AgoraCameraCaptureAdapter::stop()
{
    qDebug() << "AgoraCameraCaptureAdapter::stop";
    if (m_stopped)
        return;
    StreamContext::setVideoMirror(false, mirroringStatus());
    AgoraCaptureAdapter::stop();
}

void AgoraCameraCaptureAdapter::reset()
{
    qDebug() << "AgoraCameraCaptureAdapter::reset";
    AgoraCaptureAdapter::reset();
    if (m_stopped) {
        // Done before the camera part's reset, because setPreviewFrame compares against
        // m_previewFrame: the engine is told to drop the window only while that member still holds
        // the frame.
        setPreviewFrame(nullptr);
        ICameraCapture::reset();
    }
}

void AgoraCameraCaptureAdapter::setPreviewFrame(QFrame *frame)
{
    qDebug() << "AgoraCameraCaptureAdapter::setPreviewFrame:" << frame;
    // Not kept as the frame to return to: that would leave the preview in the test frame once
    // the test ends, instead of bringing the seat's preview back.
    if (m_testPreviewFrame && frame == m_testPreviewFrame)
        return;
    if (frame == m_previewFrame)
        return;
    // The frame is recorded even without an engine; only the canvas setup below needs one.
    ICameraCapture::setPreviewFrame(frame);
    agora::rtc::IRtcEngine *rtc = engine();
    if (!rtc)
        return;
    agora::rtc::VideoCanvas canvas;
    // A null view detaches the local video from its window.
    canvas.view = frame ? reinterpret_cast<agora::rtc::view_t>(frame->winId()) : nullptr;
    canvas.renderMode = agora::rtc::RENDER_MODE_HIDDEN;
    // Agora uses uid 0 for the local user.
    canvas.uid = 0;
    rtc->setupLocalVideo(canvas);
}

void AgoraCameraCaptureAdapter::restartCamera()
{
    // Turns capture off and on again around the preview. It calls the engine directly instead of
    // enablePreview, so the preview switch keeps its value, and it does nothing unless the adapter
    // runs with video, preview and a camera chosen.
    agora::rtc::IRtcEngine *rtc = engine();
    if (m_stopped || !m_previewEnabled || !m_videoEnabled || m_videoDeviceId.isEmpty() || !rtc)
        return;
    rtc->stopPreview();
    enableLocalVideo(false);
    enableLocalVideo(true);
    rtc->startPreview();
}
