/*
 * Gives engine captures their shared state and default behaviour. The setters mostly just store
 * values for an engine to apply, and optional features do nothing until overridden.
 * CaptureAdapter::reset is guarded by the stopped flag, but the camera and screen resets are not,
 * so a class that combines them must check the flag itself.
 */
#include "adapter/captureadapter/CaptureAdapter.h"

#include <QDebug>
#include <QFrame>

CaptureAdapter::~CaptureAdapter() = default;

void CaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
}

void CaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    m_bitrate = bitrate;
    m_fps = fps;
}

void CaptureAdapter::setEncodedResolution(const QSize &size)
{
    m_encodedResolution = size;
}

void CaptureAdapter::enablePreview(bool enable)
{
    m_previewEnabled = enable;
}

void CaptureAdapter::enableVideo(bool enable)
{
    m_videoEnabled = enable;
}

void CaptureAdapter::enableAudio(bool enable)
{
    m_audioEnabled = enable;
}

void *CaptureAdapter::auxiliaryObject()
{
    return nullptr;
}

void CaptureAdapter::reset()
{
    // Nothing here changes m_stopped; the engine's start and stop must keep it right.
    if (!m_stopped)
        return;
    m_videoDeviceId.clear();
    m_audioDeviceId.clear();
    m_videoEnabled = true;
    m_audioEnabled = true;
    m_previewEnabled = true;
    m_encodedResolution = QSize(0, 0);
    m_fps = 0;
    m_bitrate = 0;
    clearPublishStreams();
}

int CaptureAdapter::getFps()
{
    return m_fps;
}

ICameraCapture::~ICameraCapture() = default;

void ICameraCapture::setCaptureSize(const QSize &size)
{
    m_captureSize = size;
}

QFrame *ICameraCapture::previewFrame() const
{
    return m_previewFrame.data();
}

void ICameraCapture::setPreviewFrame(QFrame *frame)
{
    // Returning early is fine for the paint attribute, because setPaintOnScreen updates the
    // current frame itself.
    if (m_previewFrame == frame)
        return;
    m_previewFrame = frame;
    if (frame)
        frame->setAttribute(Qt::WA_PaintOnScreen, m_paintOnScreen);
}

void ICameraCapture::setTestPreviewFrame(QFrame *frame)
{
    qDebug() << "ICameraCapture::setTestPreviewFrame:" << frame;
    // This also catches null when no test frame is set, so a stray null cannot replace the live
    // preview with an old saved one.
    if (m_testPreviewFrame == frame) {
        qDebug() << "ICameraCapture::setTestPreviewFrame:already set,or frame is null";
        return;
    }
    m_testPreviewFrame = frame;
    if (!frame) {
        setPreviewFrame(m_savedPreviewFrame);
    } else {
        // Saved first, because setPreviewFrame overwrites m_previewFrame.
        m_savedPreviewFrame = m_previewFrame;
        setPreviewFrame(frame);
    }
}

void ICameraCapture::reset()
{
    m_previewFrame = nullptr;
    m_testPreviewFrame = nullptr;
    m_savedPreviewFrame = nullptr;
    m_captureSize = QSize(0, 0);
}

void ICameraCapture::setBeautifulEffectParams(const QString &) {}

void ICameraCapture::setPaintOnScreen(bool on)
{
    m_paintOnScreen = on;
    if (m_previewFrame)
        m_previewFrame->setAttribute(Qt::WA_PaintOnScreen, on);
}

IScreenCapture::~IScreenCapture() = default;

// Stores without comparing, so an engine that answers true for an unchanged region must compare
// before calling this.
bool IScreenCapture::setCaptureContent(const _CaptureContent &content)
{
    m_captureContent = content;
    return false;
}

// Only the region is cleared; the provider and the excluded windows stay.
void IScreenCapture::reset()
{
    m_captureContent = _CaptureContent();
}

void IScreenCapture::enableSystemAudioMix(bool, int) {}

void IScreenCapture::setExternalScreenProvider(WindowSnapShotProvider *provider)
{
    m_externalScreenProvider = provider;
}

void IScreenCapture::addExcludedWindow(quintptr) {}

void IScreenCapture::addExcludedWindows(const QList<quintptr> &) {}

void IScreenCapture::removeExcludedWindow(quintptr) {}

void IScreenCapture::clearExcludedWindows() {}
