/*
 * Drives an SDK live capture whose picture comes from a desktop region or, when m_provider is set,
 * from a timer that pumps the provider's pictures into the virtual camera. start() configures a
 * new capture, lets applyCaptureSource() choose between the two and then publishes if a stream is
 * set and sending is on. Source and speaker settings made before start() are stored and take
 * effect there. stop() undoes the parts this class adds around the base class stop, and
 * m_capturing records whether the preview has been started since then.
 */
#include "adapter/qormediaadapter/live/KmScreenCaptureAdapter.h"

#include "ClientContext.h"
#include "adapter/qormediaadapter/live/KmMediaCallback.h"
#include "model/ClassEntry.h"

#include <QAtomicInt>
#include <QDebug>
#include <QTimerEvent>

namespace {

constexpr int kPumpIntervalMs = 60;
constexpr int kSizeLogPeriod = 500;

// Ticks of every screen capture's pump; a size mismatch is logged once per period.
QAtomicInt pumpTicks;

// Class types 1 and 2 count as large; without a client context or a current class the answer is
// false, so push mode stays off.
bool isLargeClass()
{
    const ClassEntry *entry = ClientContext::instance() ? ClientContext::instance()->getCurrentClass() : nullptr;
    return entry && (entry->getClassType() == 1 || entry->getClassType() == 2);
}

} // namespace

KmScreenCaptureAdapter::KmScreenCaptureAdapter(KmStreamContext *owner)
    : KmCaptureAdapter(owner)
{
    qDebug() << "KmScreenCaptureAdapter::KmScreenCaptureAdapter";
}

KmScreenCaptureAdapter::~KmScreenCaptureAdapter()
{
    // This stop, not the base's: push mode, provider and frame timer are gone once this part is.
    stop();
}

void KmScreenCaptureAdapter::start()
{
    qDebug() << "KmScreenCaptureAdapter::start";
    if (!m_stopped)
        return;
    // Without a capture the method leaves m_stopped set, so a later start() can try again.
    QorMediaSdk::ILiveCapture *capture = newCapture("KmScreenCaptureAdapter");
    if (!capture)
        return;
    capture->EnableCamera(false);
    capture->SetVideoEncodeParam(m_encodedResolution.width(), m_encodedResolution.height(), m_fps);
    capture->SetVideoSource(QorMediaSdk::LIVE_SOURCE_SCREEN);
    // The callback only relays to the hub and never reads an owner, so it keeps none.
    m_callback = std::make_unique<KmCaptureCallback>();
    registerCallback(capture);
    capture->MuteAudio(!m_audioEnabled);
    capture->EnableSpeakerCapture(m_speakerMixed, nullptr);
    // Stored before applyCaptureSource(), which works on m_capture and would skip the region or
    // camera setup while it is null.
    m_capture = capture;
    applyCaptureSource();
    if (!m_capturing) {
        capture->StopPreview(0);
        capture->StartPreview();
        m_capturing = true;
    }
    if (isLargeClass())
        capture->EnablePushMode(true);
    if (!m_stream.isEmpty() && m_sending)
        startPublish();
    // Cleared last: during the calls above, applyCaptureSource() still sees a stopped capture and
    // does not publish, which leaves that to the single startPublish() call.
    m_stopped = false;
}

void KmScreenCaptureAdapter::stop()
{
    if (m_stopped)
        return;
    // Push mode is switched off through m_capture before the base class stop runs.
    if (m_capture)
        m_capture->EnablePushMode(false);
    KmCaptureAdapter::stop();
    if (m_provider)
        m_provider->stop();
    if (m_frameTimer) {
        killTimer(m_frameTimer);
        m_frameTimer = 0;
    }
    // Makes the next start() or startPublish() start the preview again.
    m_capturing = false;
}

void KmScreenCaptureAdapter::reset()
{
    KmCaptureAdapter::reset();
    // The screen part is reset only if the base class reset left the capture stopped.
    if (m_stopped)
        IScreenCapture::reset();
}

// The provider wins over the desktop region. For the region, a frame callback is set between
// stopping and restarting the preview, so a running push is interrupted and resumed here.
void KmScreenCaptureAdapter::applyCaptureSource()
{
    if (m_provider) {
        setupExternalCapture();
        return;
    }
    applyScreenRegion();
    if (m_capture && m_frameCallback) {
        m_capture->StopPublish();
        m_capture->StopPreview(0);
        m_capture->SetMediaCallback(m_frameCallback, QorMediaSdk::MEDIA_SOURCE_SCREEN, m_owner);
        m_capture->StartPreview();
        // The push comes back only where it ran: a capture that does not send stays silent.
        if (!m_stopped && m_sending && !m_stream.isEmpty())
            m_capture->StartPublish();
    }
}

void KmScreenCaptureAdapter::applyScreenRegion()
{
    if (!m_capture)
        return;
    const _CaptureContent &region = m_captureContent;
    m_capture->SetScreenRegion(region.screenPosition.x(), region.screenPosition.y(), region.screenSize.width(),
                               region.screenSize.height(), m_fps);
    m_capture->SetVideoSource(QorMediaSdk::LIVE_SOURCE_SCREEN);
}

void KmScreenCaptureAdapter::setupExternalCapture()
{
    qDebug() << "KmScreenCaptureAdapter::setupExternalCapture";
    if (!m_capture || !m_provider)
        return;
    // Started before imageSize() is read, since that size becomes the virtual camera's capture
    // size. The timer is made once, so a repeated call does not add a second pump.
    m_provider->start();
    m_capture->SetCamera(QorMediaSdk::kVirtualCamera);
    const QSize size = m_provider->imageSize();
    m_capture->SetCaptureSize(size.width(), size.height(), m_fps);
    if (!m_frameTimer)
        m_frameTimer = startTimer(kPumpIntervalMs, Qt::CoarseTimer);
    m_capture->SetVideoSource(QorMediaSdk::LIVE_SOURCE_CAMERA);
}

void KmScreenCaptureAdapter::startPublish()
{
    qDebug() << "KmScreenCaptureAdapter::startPublish";
    if (!preparePublish())
        return;
    if (!m_capturing) {
        m_capture->StopPreview(0);
        m_capture->StartPreview();
        m_capturing = true;
    }
    m_capture->StartPublish();
    announceAspectRatio(m_captureContent.screenSize.width(), m_captureContent.screenSize.height());
}

void KmScreenCaptureAdapter::applyCaptureResolution()
{
    // With a provider the picture size comes from its images, so the region is not applied.
    if (!m_capture || m_provider)
        return;
    const _CaptureContent &region = m_captureContent;
    m_capture->SetScreenRegion(region.screenPosition.x(), region.screenPosition.y(), region.screenSize.width(),
                               region.screenSize.height(), m_fps);
    if (!m_stopped)
        announceAspectRatio(region.screenSize.width(), region.screenSize.height());
}

// Returns true only if the content was already set, and false when it was new and has been stored.
// Before start() only the storing happens.
bool KmScreenCaptureAdapter::setCaptureContent(const _CaptureContent &content)
{
    if (content == m_captureContent)
        return true;
    m_captureContent = content;
    applyCaptureResolution();
    return false;
}

void KmScreenCaptureAdapter::updateCaptureScreen(const QPoint &position, const QSize &size)
{
    if (m_provider)
        return;
    if (position == m_captureContent.screenPosition && size == m_captureContent.screenSize)
        return;
    // Compared before the members are overwritten. Moving a 1920x1080 region from (0,0) to (100,0)
    // updates the SDK region but announces no new aspect ratio.
    const bool sizeChanged = size != m_captureContent.screenSize;
    m_captureContent.screenPosition = position;
    m_captureContent.screenSize = size;
    if (m_stopped || !m_capture)
        return;
    m_capture->SetScreenRegion(position.x(), position.y(), size.width(), size.height(), m_fps);
    if (sizeChanged)
        announceAspectRatio(size.width(), size.height());
}

void KmScreenCaptureAdapter::enableSystemAudioMix(bool enable, int)
{
    // Remembered for the next start(); the signal goes out even without a capture, so listeners
    // follow the setting and not the SDK state.
    m_speakerMixed = enable;
    if (m_capture)
        m_capture->EnableSpeakerCapture(enable, nullptr);
    emit signal_speakerMixed(enable);
}

void KmScreenCaptureAdapter::setExternalScreenProvider(WindowSnapShotProvider *provider)
{
    qDebug() << "KmScreenCaptureAdapter::setExternalScreenProvider";
    if (provider == m_provider)
        return;
    IScreenCapture::setExternalScreenProvider(provider);
    m_provider = provider;
    // A stopped capture only keeps the pointer, and start() applies it. Setting null on a running
    // capture goes back to the desktop region.
    if (!m_stopped)
        applyCaptureSource();
}

void KmScreenCaptureAdapter::onAudioEnabled(bool enabled)
{
    enableAudio(enabled);
}

void KmScreenCaptureAdapter::onSpeakerMixed(bool mixed)
{
    enableSystemAudioMix(mixed, 0);
}

void KmScreenCaptureAdapter::onAudioDeviceChanged(QString deviceId)
{
    setDeviceId(QString(), deviceId);
}

void KmScreenCaptureAdapter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_frameTimer)
        pumpExternalPicture();
}

void KmScreenCaptureAdapter::pumpExternalPicture()
{
    // The timer runs on until stop(), even after the provider has gone, so its ticks end here.
    if (!m_capture || !m_provider)
        return;
    const QSize size = m_provider->imageSize();
    int width = size.width();
    int height = size.height();
    // Four bytes per pixel: 640x360 needs 921600 bytes. A missing width or height gives 0.
    const int bytes = width > 0 && height > 0 ? width * height * 4 : 0;
    if (!m_hasImageBuffer) {
        m_imageBuffer.assign(size_t(bytes), 0);
        m_hasImageBuffer = true;
        qDebug().nospace() << "KmScreenCaptureAdapter::timerEvent:init memsize:" << bytes;
    } else if (int(m_imageBuffer.size()) != bytes) {
        m_imageBuffer.assign(size_t(bytes), 0);
        qDebug().nospace() << "KmScreenCaptureAdapter::timerEvent:change memsize:" << bytes;
    } else {
        // Same size as the last picture: the memory is reused but zeroed, so no old pixels show
        // where the provider writes nothing.
        std::fill(m_imageBuffer.begin(), m_imageBuffer.end(), 0);
    }
    // Without a size there is no buffer to hand over: a null one would ask for the source's own.
    uchar *data = bytes > 0 ? m_imageBuffer.data() : nullptr;
    const bool delivered = data && m_provider->captureImage(data, width, height);
    const int tick = pumpTicks.fetchAndAddRelaxed(1) + 1;
    if (!delivered) {
        // True for ticks 1, 501, 1001 and so on, which is every 30 seconds with one pump running.
        // A failure on another tick is not logged.
        if (tick % kSizeLogPeriod == 1)
            qDebug() << "KmScreenCaptureAdapter::timerEvent:mix captrue size not match";
        return;
    }
    m_pusher.push(m_capture, data, width, height);
}
