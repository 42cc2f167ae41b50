/*
 * Publishes a rectangle of the desktop through the base class's SDK capture, with the speaker
 * sound mixed in. The content's position and size set the captured region, and together with the
 * encoded height they give the size to encode. start(), startPublish() and
 * applyCaptureResolution() each send both to the SDK again, so a region changed in between is
 * taken up.
 */
#include "adapter/qormediaadapter/rtc/RtcScreenCaptureAdapter.h"

#include "adapter/qormediaadapter/rtc/RtcCaptureCallback.h"

#include <QDebug>

#include <algorithm>

RtcScreenCaptureAdapter::RtcScreenCaptureAdapter(RtcStreamContext *owner) : RtcCaptureAdapter(owner)
{
    qDebug() << "RtcScreenCaptureAdapter::RtcScreenCaptureAdapter";
}

// Only the height of the encoded size counts; the width follows the region's shape. With height
// 720, a region of 1280x768 is kept as it is, since 720 * 1.1 = 792 reaches 768. A region of
// 1920x1080 exceeds 792 and becomes 1920 * 720 / 1080 = 1280 wide and 720 high.
QSize RtcScreenCaptureAdapter::encodeSizeFor(const QSize &encoded, const QSize &region)
{
    const int height = encoded.height();
    // 1.1 as the single-precision constant the encoder has always compared with.
    if (double(height) * double(1.1f) >= double(region.height()))
        return region;
    // The product is formed in 64 bits so that it cannot overflow an int, and the divisor is at
    // least 1. The division cuts off: 1366x768 at height 480 gives 853, not 853.75.
    const long long width = (long long)region.width() * height / std::max(region.height(), 1);
    return QSize(int(width), height);
}

void RtcScreenCaptureAdapter::start()
{
    qDebug() << "RtcScreenCaptureAdapter::start";
    if (!m_stopped)
        return;
    if (!createCapture("RtcScreenCaptureAdapter"))
        return;
    const QSize encode = encodeSizeFor(m_encodedResolution, m_captureContent.screenSize);
    m_capture->SetVideoEncodeParam(encode.width(), encode.height(), m_fps);
    applyRegion();
    m_capture->SetVideoSource(QorMediaSdk::VIDEO_SOURCE_SCREEN);
    m_capture->EnableSpeakerCapture(true, 0);
    m_capture->EnableCamera(false);
    // The returned callback is not needed here, as nothing listens to its relay for a screen;
    // registerCallback() uses the kept one.
    makeCallback();
    registerCallback(m_capture);
    if (!m_stream.isEmpty() && m_sending)
        startPublish();
    m_stopped = false;
}

void RtcScreenCaptureAdapter::reset()
{
    RtcCaptureAdapter::reset();
    // The screen content is reset only if the base reset left the capture stopped.
    if (m_stopped)
        IScreenCapture::reset();
}

void RtcScreenCaptureAdapter::startPublish()
{
    if (!preparePublish())
        return;
    const QSize encode = encodeSizeFor(m_encodedResolution, m_captureContent.screenSize);
    m_capture->SetVideoEncodeParam(encode.width(), encode.height(), m_fps);
    qDebug().noquote() << QStringLiteral("RtcScreenCaptureAdapter::startPublish:encode with:%1,encode heigh:%2")
                              .arg(encode.width())
                              .arg(encode.height());
    applyRegion();
    // start() opens no preview for a screen, so it begins here, and a repeated publish restarts it
    // with the new region.
    m_capture->StopPreview(0);
    m_capture->StartPreview();
    m_capture->StartPublish();
    reportPublishStarted();
}

void RtcScreenCaptureAdapter::applyCaptureResolution()
{
    if (!m_capture)
        return;
    applyRegion();
    const QSize encode = encodeSizeFor(m_encodedResolution, m_captureContent.screenSize);
    m_capture->SetVideoEncodeParam(encode.width(), encode.height(), m_fps);
}

bool RtcScreenCaptureAdapter::setCaptureContent(const _CaptureContent &content)
{
    // True means the content was already set, false that it was replaced. Nothing is sent to the
    // SDK here.
    if (content == m_captureContent)
        return true;
    m_captureContent = content;
    return false;
}

void RtcScreenCaptureAdapter::updateCaptureScreen(const QPoint &position, const QSize &size)
{
    if (position == m_captureContent.screenPosition && size == m_captureContent.screenSize)
        return;
    m_captureContent.screenPosition = position;
    m_captureContent.screenSize = size;
    // While stopped the rectangle is only kept, and start() reads it.
    if (!m_stopped)
        applyCaptureResolution();
}

void RtcScreenCaptureAdapter::enableSystemAudioMix(bool enable, int mode)
{
    // The choice is not kept: it acts on the present SDK capture, and each start() begins with
    // mode 0 switched on.
    if (m_capture)
        m_capture->EnableSpeakerCapture(enable, mode);
}

// Needs an SDK capture, which each caller has made or checked before.
void RtcScreenCaptureAdapter::applyRegion()
{
    const QPoint &p = m_captureContent.screenPosition;
    const QSize &s = m_captureContent.screenSize;
    m_capture->SetScreenRegion(p.x(), p.y(), s.width(), s.height(), m_fps);
}
