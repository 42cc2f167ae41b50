#include "record/QorDocRecorder.h"

#include "ClientContext.h"
#include "adapter/qormediaadapter/live/KmWindowCapture.h"
#include "utils/uisettings/UISettings.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QImage>
#include <QNetworkConfigurationManager>
#include <QTimerEvent>
#include <QWidget>

#include <cstring>

namespace {

constexpr int kFrameIntervalMs = 60;
constexpr int kPoolMaximum = 10;
constexpr int kMaxQueuedFrames = 3;
constexpr auto kDocMode = ServerDocumentRecord;

int downToFour(int value)
{
    return value > 0 ? value / 4 * 4 : 0;
}

} // namespace

namespace {
QorDocRecorder *g_recorder = nullptr; // made by the first instance(), deleted at exit

// Runs while the application object is still whole, so a recording still running is stopped
// and its capture released before the media layer goes.
void deleteRecorder()
{
    delete g_recorder;
    g_recorder = nullptr;
}
} // namespace

DocRecorder *DocRecorder::instance()
{
    if (!g_recorder) {
        g_recorder = new QorDocRecorder();
        qAddPostRoutine(deleteRecorder);
    }
    return g_recorder;
}

bool DocRecorder::isRecording()
{
    return g_recorder && g_recorder->isRunning();
}

void DocRecorder::stopIfRecording()
{
    if (g_recorder)
        g_recorder->stop();
}

QorDocRecorder::QorDocRecorder() : m_capture(std::make_shared<KmWindowCapture>())
{
    KmWindowCapture *capture = m_capture.get();
    connect(capture, &KmWindowCapture::signal_recordStarted, this, &QorDocRecorder::onRecordStarted);
    connect(capture, &KmWindowCapture::signal_recordStopped, this, &QorDocRecorder::onRecordStopped);
    connect(capture, &KmWindowCapture::signal_networkError, this, &QorDocRecorder::onRecordNetworkError);
    connect(capture, &KmWindowCapture::signal_networkResumed, this, &QorDocRecorder::onRecordNetworkResumed);
    connect(capture, &KmWindowCapture::signal_microphoneFailed, this, &QorDocRecorder::onRecordMediaObjectFailed);
}

QorDocRecorder::~QorDocRecorder()
{
    stop();
}

void QorDocRecorder::setMicrophone(const QString &id)
{
    if (id == m_microphoneId)
        return;
    m_capture->setMicrophoneDevice(id);
    m_microphoneId = id;
}

void QorDocRecorder::setSpeaker(const QString &id)
{
    if (id == m_speakerId)
        return;
    m_capture->setSpeakerDevice(id);
    m_speakerId = id;
}

void QorDocRecorder::setRecordWindow(QWidget *target, QWidget *area)
{
    if (target != m_target) {
        if (m_target)
            m_target->removeEventFilter(this);
        m_target = target;
        if (target)
            target->installEventFilter(this);
    }
    QWidget *shown = area ? area : target;
    m_areaRect = shown ? shown->geometry() : QRect();
    m_area = area;
    m_capturedRect = QRect(0, 0, downToFour(m_areaRect.width()), downToFour(m_areaRect.height()));
    m_capture->setCaptureSize(m_capturedRect.width(), m_capturedRect.height());
    m_capture->setEncodedResolution(kRequestedWidth, kRequestedHeight);
}

void QorDocRecorder::setRecordServerUrls(const QString &urls, const QString &current)
{
    m_serverList = urls.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_currentServer.clear();
    if (!m_serverList.isEmpty())
        m_currentServer = m_serverList.contains(current) ? current : m_serverList.first();
}

void QorDocRecorder::setVideoParams(int fps, int bitrate)
{
    m_capture->setEncodedParameters(fps, bitrate);
}

void QorDocRecorder::enableMicrophone(bool on)
{
    m_capture->enableAudio(on);
}

void QorDocRecorder::createFrame(DataBuffer **made, void *recorder)
{
    auto *self = static_cast<QorDocRecorder *>(recorder);
    auto *buffer = new DataBuffer(self->m_capturedWidth, self->m_capturedHeight, 32);
    if (buffer->allocFailed) {
        delete buffer;
        buffer = nullptr;
    }
    *made = buffer;
}

void QorDocRecorder::releaseFrame(DataBuffer *buffer)
{
    delete buffer;
}

void QorDocRecorder::recycleFrame(DataBuffer *buffer)
{
    if (!buffer)
        return;
    // A frame of the size before a change would be handed out for the new size.
    if (!m_pool || buffer->width != m_capturedWidth || buffer->height != m_capturedHeight)
        delete buffer;
    else
        m_pool->recycle(buffer);
}

void QorDocRecorder::start(const QString &streamName)
{
    if (m_recording || !m_target)
        return;
    m_capture->prepare();
    m_pool = std::make_unique<DataBufferPool>(this, &QorDocRecorder::createFrame, &QorDocRecorder::releaseFrame,
                                              kPoolMaximum);
    m_dirty = true;
    m_timerId = startTimer(kFrameIntervalMs, Qt::CoarseTimer);
    m_streamName = streamName;
    m_pushUrl = m_currentServer.trimmed() + QLatin1Char('/') + streamName;
    m_capture->setPublishUrl(m_pushUrl);
    KmWindowCapture::setImageSource(this);
    m_capture->start();
    qInfo().noquote() << "QorDocRecorder::start:" + m_pushUrl;
    m_recording = true;
}

void QorDocRecorder::stop()
{
    qInfo() << "QorDocRecorder::stop";
    if (!m_recording)
        return;
    killTimer(m_timerId);
    m_timerId = -1;
    m_capture->stop();
    m_capture->release();
    {
        QMutexLocker lock(&m_mutex);
        for (DataBuffer *frame : qAsConst(m_frames))
            recycleFrame(frame);
        m_frames.clear();
        if (m_currentTaken)
            recycleFrame(m_current);
        m_current = nullptr;
        m_currentTaken = false;
        m_pool.reset();
    }
    m_recording = false;
    m_microphoneId.clear();
    m_speakerId.clear();
    emit signal_recordStopped(kDocMode);
}

int QorDocRecorder::queuedFrames() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames.size();
}

bool QorDocRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::Paint)
        m_dirty = true;
    return DocRecorder::eventFilter(watched, event);
}

void QorDocRecorder::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    produceFrame();
}

void QorDocRecorder::produceFrame()
{
    if (!m_dirty || !m_target)
        return;
    ClientContext *context = ClientContext::instance();
    const int classMode = context ? context->getClassMode() : 0;
    if ((classMode == 2 || classMode == 4) && !m_target->isVisible())
        return;
    QWidget *window = m_target->window();
    QBackingStore *store = window ? window->backingStore() : nullptr;
    auto *image = store ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
    // Frames are copied as 4 bytes a pixel; another depth would be read past its end.
    if (!image || image->isNull() || image->depth() != 32)
        return;
    const DataBuffer view(image->bits(), image->width(), image->height(), 32);
    int cw = m_capturedRect.width();
    int ch = m_capturedRect.height();
    if (cw == 0 || ch == 0)
        return;
    // Mapped from the area itself: its geometry is in its parent's coordinates, and mapping that
    // from the target would count the target's offset twice.
    const QPoint origin = (m_area ? m_area.data() : m_target.data())->mapTo(window, QPoint(0, 0));
    if (origin.y() + ch > image->height())
        ch = downToFour(image->height() - origin.y());
    if (origin.x() + cw > image->width())
        cw = downToFour(image->width() - origin.x());
    if (cw <= 0 || ch <= 0)
        return;
    if (cw != m_capturedWidth || ch != m_capturedHeight) {
        QMutexLocker lock(&m_mutex);
        m_capturedWidth = cw;
        m_capturedHeight = ch;
        for (DataBuffer *frame : qAsConst(m_frames))
            recycleFrame(frame);
        m_frames.clear();
        m_pool->clear();
        qInfo() << "QorRecorder::image: cw=" << cw << ", ch=" << ch;
        qInfo() << "QorRecorder::image: x=" << origin.x() << ", y=" << origin.y();
    }
    DataBuffer *buffer = m_pool->get();
    if (!buffer) {
        qWarning() << "QorRecorder: new DataBuffer is Fail,have any memery leak?";
        return;
    }
    const bool filled = buffer->copyRect(view, QRect(origin, QSize(cw, ch)));
    QMutexLocker lock(&m_mutex);
    if (!filled) {
        recycleFrame(buffer);
        return;
    }
    if (m_frames.size() >= kMaxQueuedFrames)
        recycleFrame(m_frames.takeFirst());
    m_frames.append(buffer);
    m_dirty = false;
}

bool QorDocRecorder::captureImage(unsigned char *&data, int &width, int &height)
{
    QMutexLocker lock(&m_mutex);
    if (m_frames.isEmpty())
        return false;
    if (m_currentTaken) {
        recycleFrame(m_current);
        m_currentTaken = false;
    }
    m_current = m_frames.first();
    // The newest frame stays queued, offered again until a newer one arrives.
    if (m_frames.size() > 1) {
        m_frames.removeFirst();
        m_currentTaken = true;
    }
    if (m_current->width != width || m_current->height != height) {
        width = m_current->width;
        height = m_current->height;
        return false;
    }
    // Copied, never lent: the frame goes back to the pool while a borrower could still read it.
    if (!data)
        return false;
    std::memcpy(data, m_current->data, size_t(width) * size_t(height) * 4);
    return true;
}

void QorDocRecorder::changeRecordServerUrl()
{
    if (m_serverList.size() < 2)
        return;
    int next = m_serverList.indexOf(m_currentServer) + 1;
    if (next >= m_serverList.size())
        next = 0;
    m_currentServer = m_serverList.at(next);
    emit signal_recordSeverChanged(m_currentServer);
    qInfo().noquote() << "QorDocRecorder::changeRecordServerUrl:" + m_currentServer;
}

void QorDocRecorder::onRecordNetworkError()
{
    if (!m_recording)
        return;
    qInfo() << "QorDocRecorder::onRecordNetworkError:stop record";
    emit signal_recordStopped(kDocMode);
    if (!QNetworkConfigurationManager().isOnline())
        return;
    if (!m_serverList.isEmpty() && m_currentServer == m_serverList.last())
        emit signal_recordError(1, UISettings::instance()->getString(QStringLiteral("obs_failedToConnectRTMPServer")));
    changeRecordServerUrl();
    m_capture->stop();
    // Trimmed like the start's address: a blank left in the server setting would break the push URL.
    m_pushUrl = m_currentServer.trimmed() + QLatin1Char('/') + m_streamName;
    m_capture->setPublishUrl(m_pushUrl);
    m_capture->start();
}

void QorDocRecorder::onRecordNetworkResumed()
{
    if (m_recording)
        emit signal_recordStarted(kDocMode);
}

void QorDocRecorder::onRecordStarted()
{
    emit signal_recordStarted(kDocMode);
}

void QorDocRecorder::onRecordStopped()
{
    qInfo() << "QorDocRecorder::onRecordStopped";
    emit signal_recordStopped(kDocMode);
}

void QorDocRecorder::onRecordMediaObjectFailed()
{
    onRecordStopped();
    emit signal_recordError(2, UISettings::instance()->getString(QStringLiteral("km_failedToOpenMicrophoneOrSpeaker")));
}
