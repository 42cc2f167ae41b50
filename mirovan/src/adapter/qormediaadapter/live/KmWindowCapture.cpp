/*
 * Runs one SDK live capture whose video comes from a timer-driven picture pump instead of a real
 * camera. The owner calls prepare, sets URL, sizes and devices, then start. The SDK answers on its
 * own thread through the callback, and when both devices have reported open a queued signal brings
 * control back to the object's thread, where the timer begins. Each tick has the process-wide
 * picture source fill a buffer and gives the result to the frame pusher. The started flag ties the
 * two threads together: it is set once per run and cleared by stop.
 */
#include "adapter/qormediaadapter/live/KmWindowCapture.h"

#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/windowsnapshotprovider/ICapureImage.h"
#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QTimerEvent>

namespace {

// At most about 16 pictures a second, above the default encoder rate of 10.
constexpr int kPumpIntervalMs = 60;

QMutex &sourceMutex()
{
    static QMutex mutex;
    return mutex;
}

// Not owned and shared by every capture in the process; read and written only under sourceMutex().
ICapureImage *g_imageSource = nullptr;

QByteArray utf8OrEmpty(const QString &text)
{
    return text.toUtf8();
}

// Null for an empty id: the SDK's default device.
const char *deviceOrDefault(const QByteArray &id)
{
    // The pointer lives only as long as the caller's array, so callers keep the bytes in a named
    // local during the SDK call.
    return id.isEmpty() ? nullptr : id.constData();
}

} // namespace

// The SDK's capture events, on the SDK's thread.
class KmWindowCaptureCallback : public QorMediaSdk::ICaptureCallback
{
public:
    explicit KmWindowCaptureCallback(KmWindowCapture *owner) : m_owner(owner) {}
    void OnCaptureEvent(QorMediaSdk::CaptureEvent event, int, void *, void *) override
    {
        qDebug().noquote() << "KmWindowCaptureCallback::OnCaptureEvent " + QString::number(int(event));
        switch (int(event)) {
        case QorMediaSdk::LIVE_EVENT_NETWORK_ERROR:
            qDebug() << "KmWindowCaptureCallback --network error";
            emit m_owner->signal_networkError();
            break;
        case QorMediaSdk::LIVE_EVENT_NETWORK_RESUMED:
            qDebug() << "KmWindowCaptureCallback -- network resume";
            emit m_owner->signal_networkResumed();
            break;
        case QorMediaSdk::LIVE_EVENT_PUBLISH_STOPPED:
            qDebug() << "KmWindowCaptureCallback -- publish stopped";
            emit m_owner->signal_recordStopped();
            break;
        case QorMediaSdk::LIVE_EVENT_PUBLISH_STARTED:
            qDebug() << "KmWindowCaptureCallback -- publish started";
            emit m_owner->signal_recordStarted();
            break;
        case QorMediaSdk::LIVE_EVENT_CODEC_INIT_ERROR:
            qDebug() << "KmWindowCaptureCallback -- codec init error";
            emit m_owner->signal_recordStopped();
            break;
        case QorMediaSdk::LIVE_EVENT_MICROPHONE_OPEN_FAILED:
            qDebug() << "KmWindowCaptureCallback -- failed to open microphone or speaker ";
            emit m_owner->signal_microphoneFailed();
            break;
        // Each event sets its own flag before asking, so whichever device opens second finds both
        // set.
        case QorMediaSdk::LIVE_EVENT_CAMERA_OPENED:
            m_owner->m_cameraOpened = true;
            m_owner->checkStartCaptureData();
            break;
        case QorMediaSdk::LIVE_EVENT_MICROPHONE_OPENED:
            m_owner->m_microphoneOpened = true;
            m_owner->checkStartCaptureData();
            break;
        default:
            break;
        }
    }

private:
    KmWindowCapture *m_owner;
};

KmWindowCapture::KmWindowCapture(QObject *parent)
    : QObject(parent)
{
}

KmWindowCapture::~KmWindowCapture()
{
    release();
    stopCaptureTimer();
}

void KmWindowCapture::prepare()
{
    // One SDK user count per object, so that a repeated prepare is undone by one release.
    if (!m_holdsSdk) {
        if (!QorMediaSdkHolder::initialize())
            return;
        m_holdsSdk = true;
    }
    QorMediaSdk::GetCameraDeviceCount();
    if (!m_capture) {
        m_capture = QorMediaSdk::CreateLiveCapture();
        if (m_capture) {
            // The capture is given a raw pointer, so the callback has to outlive it.
            m_callback = std::make_unique<KmWindowCaptureCallback>(this);
            m_capture->SetCaptureCallback(m_callback.get(), nullptr);
        } else {
            qWarning() << "[ERROR] KmWindowCapture::prepare: the SDK gave no live capture";
        }
    }
    // Emitted on the SDK's thread, the signal is queued to this object's thread, where a Qt timer
    // has to be started.
    connect(this, &KmWindowCapture::signal_startCaptureTimer, this, &KmWindowCapture::startCaptureTimer,
            Qt::UniqueConnection);
    // Drops a source set earlier, so setImageSource() belongs after prepare().
    setImageSource(nullptr);
}

void KmWindowCapture::release()
{
    stop();
    if (m_capture) {
        m_capture->Release();
        m_capture = nullptr;
    }
    // Freed only now: until its Release() the capture could still call it.
    m_callback.reset();
    disconnect(this, &KmWindowCapture::signal_startCaptureTimer, this, &KmWindowCapture::startCaptureTimer);
    m_microphoneId.clear();
    m_speakerId.clear();
    setImageSource(nullptr);
    // A second release must not stop the SDK under the other users of a running class.
    if (m_holdsSdk) {
        m_holdsSdk = false;
        QorMediaSdkHolder::uninitialize();
    }
}

// Returns before any picture is pushed; the pump waits for the device events.
void KmWindowCapture::start()
{
    if (!m_capture)
        return;
    // Cleared per run, so the pump waits for both devices to report again.
    m_microphoneOpened = false;
    m_cameraOpened = false;
    const QByteArray speaker = utf8OrEmpty(m_speakerId);
    const QByteArray microphone = utf8OrEmpty(m_microphoneId);
    m_capture->EnableSpeakerCapture(true, deviceOrDefault(speaker));
    m_capture->SetMicrophone(deviceOrDefault(microphone));
    m_capture->SetCamera(QorMediaSdk::kVirtualCamera);
    m_capture->SetCaptureSize(m_captureSize.width(), m_captureSize.height(), m_fps);
    qDebug().noquote() << "KmWindowCapture::start:encode width:" + QString::number(m_encodedSize.width())
            + ",encode heigh:" + QString::number(m_encodedSize.height());
    m_capture->SetVideoEncodeParam(m_encodedSize.width(), m_encodedSize.height(), m_fps);
    m_capture->SetVideoBitrate(m_bitrate);
    m_capture->DisconnectPublish();
    m_capture->StopPublish();
    m_capture->SetPublishUrl(m_publishUrl.toUtf8().constData());
    m_capture->MuteAudio(!m_audioEnabled);
    m_capture->EnablePushMode(true);
    m_capture->StartPreview();
    m_capture->StartPublish();
}

void KmWindowCapture::stop()
{
    if (!m_capture || !m_started)
        return;
    m_capture->EnablePushMode(false);
    m_capture->StopPublish();
    m_capture->StopPreview(0);
    // With the flag off, a timer start still waiting in the event queue does nothing when it
    // arrives.
    m_started = false;
    m_microphoneOpened = false;
    m_cameraOpened = false;
    stopCaptureTimer();
}

void KmWindowCapture::setPublishUrl(const QString &url)
{
    m_publishUrl = url;
}

// Only stored; the next start() or, for the rate, setEncodedResolution() passes them on.
void KmWindowCapture::setEncodedParameters(int fps, int bitrate)
{
    m_fps = fps;
    m_bitrate = bitrate;
}

void KmWindowCapture::setCaptureSize(int width, int height)
{
    m_captureSize = QSize(width, height);
}

void KmWindowCapture::setEncodedResolution(int width, int height)
{
    m_encodedSize = QSize(width, height);
    if (m_capture)
        m_capture->SetVideoEncodeParam(width, height, m_fps);
}

void KmWindowCapture::setMicrophoneDevice(const QString &id)
{
    if (id == m_microphoneId)
        return;
    m_microphoneId = id;
    // Before the pump runs the id is only stored, and start() applies it.
    if (m_capture && m_started) {
        const QByteArray microphone = id.toUtf8();
        m_capture->SetMicrophone(deviceOrDefault(microphone));
    }
}

void KmWindowCapture::setSpeakerDevice(const QString &id)
{
    if (id == m_speakerId)
        return;
    m_speakerId = id;
    if (m_capture && m_started) {
        qDebug().noquote() << "KmWindowCapture::setSpeakerDevice:" + loggedMessage(id);
        const QByteArray speaker = id.toUtf8();
        m_capture->EnableSpeakerCapture(true, deviceOrDefault(speaker));
    }
}

void KmWindowCapture::enableAudio(bool on)
{
    if (on == m_audioEnabled)
        return;
    m_audioEnabled = on;
    if (m_capture && m_started)
        m_capture->MuteAudio(!on);
}

void KmWindowCapture::setImageSource(ICapureImage *source)
{
    // Waits for a picture being taken, so the old source is no longer in use once this returns.
    QMutexLocker lock(&sourceMutex());
    g_imageSource = source;
}

void KmWindowCapture::checkStartCaptureData()
{
    qDebug().nospace() << "KmWindowCapture::checkStartCaptureData, started=" << m_started.load()
                       << ", mic open success=" << m_microphoneOpened.load()
                       << ", camera open success=" << m_cameraOpened.load();
    // The exchange lets one caller through per run. Camera open alone fails the test; the
    // microphone then finds both flags set, swaps false for true and emits; a camera that opens
    // again reads true and emits nothing.
    if (m_cameraOpened && m_microphoneOpened && !m_started.exchange(true)) {
        qDebug() << "KmWindowCapture::checkStartCaptureData, start captrue data";
        emit signal_startCaptureTimer();
    }
}

void KmWindowCapture::startCaptureTimer()
{
    // Queued from the SDK's thread: a stop that came in between leaves the pump off.
    if (!m_started)
        return;
    // Id 0 means no timer; the check keeps one timer per object.
    if (!m_pumpTimer)
        m_pumpTimer = startTimer(kPumpIntervalMs, Qt::CoarseTimer);
}

void KmWindowCapture::stopCaptureTimer()
{
    if (m_pumpTimer) {
        killTimer(m_pumpTimer);
        m_pumpTimer = 0;
    }
}

void KmWindowCapture::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_pumpTimer)
        pumpPicture();
}

// Learns the picture size by asking. The first tick offers 1 x 1, 4 bytes; a 320 x 240 source
// declines and reports its size, so the next tick allocates 320 * 240 * 4 = 307200 bytes and can
// push.
void KmWindowCapture::pumpPicture()
{
    if (!m_capture)
        return;
    const int bytes = m_pictureSize.width() * m_pictureSize.height() * 4;
    if (int(m_imageBuffer.size()) != bytes) {
        // The first allocation is silent; only later size changes are logged.
        if (!m_imageBuffer.empty())
            qDebug().nospace() << "KmWindowCapture::timerEvent:relocate:" << bytes;
        m_imageBuffer.assign(size_t(bytes), 0);
    } else {
        // Wipes the previous picture, so parts the source leaves unwritten do not show it.
        std::fill(m_imageBuffer.begin(), m_imageBuffer.end(), 0);
    }
    int width = m_pictureSize.width();
    int height = m_pictureSize.height();
    uchar *data = m_imageBuffer.data();
    bool delivered = false;
    {
        // The lock ends before the push, so a slow push cannot hold up setImageSource().
        QMutexLocker lock(&sourceMutex());
        if (g_imageSource && data)
            delivered = g_imageSource->captureImage(data, width, height);
    }
    if (!delivered) {
        // The next tick asks for the size the source reported; an empty size keeps the buffer from vanishing.
        if (width > 0 && height > 0)
            m_pictureSize = QSize(width, height);
        return;
    }
    m_pusher.push(m_capture, data, width, height);
}
