/*
 * Shows the main channel's camera preview in a QFrame by handing the SDK the frame's native
 * window. setPreviewFrame attaches a painted frame at once through setRenderFrame; a frame marked
 * unpainted gets an event filter instead, and eventFilter attaches it when the property turns
 * true. The same filter attaches again when the window id changes. restartCamera cycles preview
 * and camera without touching the publish or the stored switches.
 */
#include "adapter/zegoadapter/ZegoCameraCaptureAdapter.h"

#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"

#include <media/zego/ZegoAVKit.h>

#include <QDebug>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFrame>

namespace {

// Dynamic property on the frame; setting it raises the DynamicPropertyChange event that
// eventFilter waits for.
constexpr const char *kPainted = "painted";

// Absent counts as painted.
bool isPainted(const QFrame *frame)
{
    const QVariant painted = frame->property(kPainted);
    return !painted.isValid() || painted.toBool();
}

void detachPreview()
{
    ZEGO::AV::SetPreviewView(nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::SetPreviewView, view=null");
}

} // namespace

ZegoCameraCaptureAdapter::ZegoCameraCaptureAdapter(ZegoStreamContext *context) : ZegoCaptureAdapter(context)
{
    // Direct, so onCaptureStop has finished before the emit returns, and thus before the
    // StopPreview call that follows it in stop() and restartCamera().
    connect(this, &CaptureAdapter::signal_captureStop, this, &ZegoCameraCaptureAdapter::onCaptureStop,
            Qt::DirectConnection);
}

// Stopped while whole: the stop's signal reaches onCaptureStop, which a stop in the base's
// destructor would call on this object's camera part after it is gone.
ZegoCameraCaptureAdapter::~ZegoCameraCaptureAdapter()
{
    stop();
}

void ZegoCameraCaptureAdapter::onCaptureStop()
{
    setPaintOnScreen(false);
}

void ZegoCameraCaptureAdapter::reset()
{
    ZegoCaptureAdapter::reset();
    // The base reset does nothing while capture runs; the same test here makes both halves reset
    // together or not at all.
    if (m_stopped)
        ICameraCapture::reset();
}

void ZegoCameraCaptureAdapter::setPreviewFrame(QFrame *frame)
{
    zegoMediaLog("ZEGO ZegoCameraCaptureAdapter::setPreviewFrame, stopped=%d, frame=%p", int(m_stopped),
                 static_cast<void *>(frame));
    // During a device test another frame is only remembered, while the test frame itself passes on
    // to be shown.
    if (m_testPreviewFrame && frame != m_testPreviewFrame) {
        m_savedPreviewFrame = frame; // shown again when the device test ends
        return;
    }
    if (frame == m_previewFrame)
        return;
    // Done while m_previewFrame still names the old frame, whose events must no longer trigger an
    // attach.
    if (m_previewFrame)
        m_previewFrame->removeEventFilter(this);
    qDebug() << "ZegoCameraCaptureAdapter::setPreviewFrame ICameraCapture::setPreviewFrame(frame)";
    ICameraCapture::setPreviewFrame(frame);
    if (!frame) {
        qDebug() << "ZegoCameraCaptureAdapter::setPreviewFrame ZEGO::AV::SetPreviewView(Q_NULLPTR)";
        detachPreview();
        return;
    }
    if (isPainted(frame)) {
        setRenderFrame(frame);
        return;
    }
    qDebug() << "ZegoCameraCaptureAdapter::setPreviewFrame: vido canvas is not painted, delay SetPreivewView";
    // The previous window must not keep the preview while the new frame waits for its first paint.
    detachPreview();
    frame->installEventFilter(this);
}

bool ZegoCameraCaptureAdapter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_previewFrame)
        return ZegoCaptureAdapter::eventFilter(watched, event);
    if (event->type() == QEvent::DynamicPropertyChange) {
        auto *change = static_cast<QDynamicPropertyChangeEvent *>(event);
        // The name test matters: setRenderFrame sets the "winId" property on this frame, which
        // raises the same event type and would otherwise attach again from inside the attach.
        if (change->propertyName() == kPainted && m_previewFrame->property(kPainted).toBool()) {
            qDebug() << "ZegoCaptureAdapter::eventFilter: video canvas is painted, call SetPreviewView";
            zegoMediaLog("ZEGO ZegoCameraCaptureAdapter::eventFilter, video canvas is painted, call SetPreviewView");
            setRenderFrame(m_previewFrame);
            return true;
        }
    } else if (event->type() == QEvent::WinIdChange) {
        // The handle given to the SDK no longer names the frame's window, so the new one is
        // attached.
        qDebug() << "ZegoCaptureAdapter::eventFilter: video canvas winId changed";
        zegoMediaLog("ZEGO ZegoCameraCaptureAdapter::eventFilter, video canvas winId changed");
        setRenderFrame(m_previewFrame);
    }
    return ZegoCaptureAdapter::eventFilter(watched, event);
}

void ZegoCameraCaptureAdapter::setRenderFrame(QFrame *frame)
{
    // %p, not %x: a 64-bit pointer passed for %x is undefined and would log half of it.
    zegoMediaLog("ZEGO ZegoCameraCaptureAdapter::setRenderFrame, frame=%p", static_cast<void *>(frame));
    StreamContext::setPreviewViewMode(StreamContext::getPreviewViewMode());
    qDebug() << "ZegoCameraCaptureAdapter::setRenderFrame ZEGO::AV::SetPreviewView(Q_NULLPTR)";
    detachPreview();
    if (!frame)
        return;
    // winId() creates the native window if the frame has none yet.
    const WId window = frame->winId();
    frame->setProperty("winId", qulonglong(window));
    qDebug() << "ZegoCameraCaptureAdapter::setRenderFrame ZEGO::AV::SetPreviewView" << window;
    ZEGO::AV::SetPreviewView(reinterpret_cast<void *>(window), ZEGO::AV::PUBLISH_CHN_MAIN);
    // %llx, not %x: the native handle is 64-bit and %x would log half of it.
    zegoMediaLog("ZEGO set ZEGO::AV::SetPreviewView, frame=%llx", static_cast<unsigned long long>(window));
}

void ZegoCameraCaptureAdapter::restartCamera()
{
    // Without these tests the EnableCamera(true) at the end could switch on a camera that is
    // stopped or turned off.
    if (m_stopped || !m_previewEnabled || !m_videoEnabled || m_videoDeviceId.isEmpty())
        return;
    emit signal_captureStop();
    zegoMediaLog("ZEGO ZegoCameraCaptureAdapter::restartCamera");
    ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::StopPreview");
    ZEGO::AV::EnableCamera(false, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableCamera, enable=false");
    qDebug() << "ZegoCameraCaptureAdapter::restartCamera  ZEGO::AV::StartPreview()";
    ZEGO::AV::StartPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::StartPreview");
    ZEGO::AV::EnableCamera(true, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableCamera, enable=true");
}
