/*
 * A timer copies the attached widget's area out of its window's backing store into a pooled
 * buffer, queues it and announces it by signal; a consumer, possibly on another thread, then pulls
 * it with captureImage, which adds the overlay. m_mutex guards the queue, the current image and
 * the overlay state, while the pool has a lock of its own. A filled buffer sits in the queue, or
 * is the current image with m_recyclePending set, or goes back to the pool. start creates the pool
 * before the timer, and stop ends the timer before the pool.
 */
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

#include "adapter/windowsnapshotprovider/PixelConvert.h"
#include "utils/viewutility/WindowHost.h"

#include <QBackingStore>
#include <QDebug>
#include <QEvent>
#include <QImage>
#include <QMutexLocker>
#include <QTimerEvent>

#include <cstring>

namespace {

constexpr int kSnapshotIntervalMs = 60;
constexpr int kPoolCapacity = 10;
constexpr int kQueueLimit = 3;

// Integer division rounds each side down to a multiple of 4, so a 1023 x 770 widget gives 1020 x
// 768; a side below 4 gives an empty crop, which takeSnapshot skips.
QRect cropOf(const QWidget *widget)
{
    return QRect(0, 0, widget->width() / 4 * 4, widget->height() / 4 * 4);
}

} // namespace

WindowSnapShotProvider::WindowSnapShotProvider(QObject *parent)
    : QObject(parent)
{
}

WindowSnapShotProvider::~WindowSnapShotProvider()
{
    // Inside a destructor the virtual uninit resolves to this class's own version, so an override
    // in a subclass does not run from here.
    stop();
}

void WindowSnapShotProvider::attachWidget(QWidget *widget)
{
    // Attaching the same widget again skips the event filter but still refreshes the geometry and
    // crop below; takeSnapshot depends on that after a move or resize.
    if (widget != m_widget) {
        if (m_widget)
            m_widget->removeEventFilter(this);
        m_widget = widget;
        if (widget)
            widget->installEventFilter(this);
    }
    if (widget) {
        m_widgetGeometry = widget->geometry();
        m_cropRect = cropOf(widget);
    }
}

void WindowSnapShotProvider::start()
{
    if (m_started || !m_widget)
        return;
    init();
    m_repainted = true;
    m_timerId = startTimer(kSnapshotIntervalMs, Qt::CoarseTimer);
    m_started = true;
}

void WindowSnapShotProvider::stop()
{
    if (!m_started)
        return;
    // The timer goes first, so that no further tick is delivered for a provider whose pool is
    // gone.
    if (m_timerId >= 0)
        killTimer(m_timerId);
    m_timerId = -1;
    m_repainted = false;
    uninit();
    m_started = false;
}

void WindowSnapShotProvider::init()
{
    qDebug() << "WindowSnapShotProvider::init";
    QMutexLocker lock(&m_mutex);
    m_pool = std::make_unique<DataBufferPool>(this, &WindowSnapShotProvider::createPoolBuffer,
                                              &WindowSnapShotProvider::releasePoolBuffer, kPoolCapacity);
}

// Empties the queue into the pool and then destroys the pool, whose destructor releases what it
// holds. In the other order recycle would find no pool and delete each buffer itself.
void WindowSnapShotProvider::uninit()
{
    qDebug() << "WindowSnapShotProvider::uninit";
    QMutexLocker lock(&m_mutex);
    for (DataBuffer *buffer : m_queue)
        recycle(buffer);
    m_queue.clear();
    // Without the flag the current image is either null or still in the queue, so it was recycled
    // by the loop above; recycling it here as well would put one buffer into the pool twice.
    if (m_recyclePending)
        recycle(m_currentImage);
    m_recyclePending = false;
    m_currentImage = nullptr;
    m_pool.reset();
}

// Called by the pool's get when no buffer is waiting. It sizes the buffer from the last image
// size, so takeSnapshot must set that first; a failed allocation is reported as null.
void WindowSnapShotProvider::createPoolBuffer(DataBuffer **made, void *provider)
{
    auto *self = static_cast<WindowSnapShotProvider *>(provider);
    auto *buffer = new DataBuffer(self->m_lastImageWidth, self->m_lastImageHeight, 32);
    if (buffer->allocFailed) {
        delete buffer;
        buffer = nullptr;
    }
    *made = buffer;
}

void WindowSnapShotProvider::releasePoolBuffer(DataBuffer *buffer)
{
    delete buffer;
}

void WindowSnapShotProvider::recycle(DataBuffer *buffer)
{
    if (!buffer)
        return;
    if (m_pool)
        m_pool->recycle(buffer);
    else
        delete buffer;
}

bool WindowSnapShotProvider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && event->type() == QEvent::Paint)
        m_repainted = true;
    return QObject::eventFilter(watched, event);
}

void WindowSnapShotProvider::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    takeSnapshot();
}

// Runs on each timer tick. A return before the buffer is queued leaves the queue to the earlier
// images, and the next tick tries again.
void WindowSnapShotProvider::takeSnapshot()
{
    if (!m_widget || !m_started)
        return;
    if (!m_repainted) {
        bool queued;
        {
            QMutexLocker lock(&m_mutex);
            queued = !m_queue.empty();
        }
        if (queued)
            emit signal_imageAvailable();
        return;
    }
    // A move or resize discards the queued images and the pool, so buffers of the old size are not
    // reused; attachWidget then records the new geometry and crop before a new pool is made.
    if (m_widget->geometry() != m_widgetGeometry) {
        uninit();
        attachWidget(m_widget);
        init();
    }

    QWidget *window = m_widget->window();
    QBackingStore *store = window ? window->backingStore() : nullptr;
    // The cast gives null when the window does not paint into a QImage, and then there are no
    // pixels to copy.
    const QImage *storeImage = store ? dynamic_cast<const QImage *>(store->paintDevice()) : nullptr;
    if (!storeImage || storeImage->isNull())
        return;
    // Snapshots are in the main window's size, whatever the window being copied.
    QImage image = *storeImage;
    if (const QWidget *mainWindow = windowHost().mainWindow())
        image = image.scaled(mainWindow->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The wrapping buffer below assumes 4 bytes a pixel; any 32-bit format passes unconverted.
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    if (m_cropRect.isEmpty())
        return;

    const QPoint position = m_widget->mapTo(window, QPoint(0, 0));
    // Must precede get, because createPoolBuffer reads these two. With both still 0 a new buffer
    // would have no data and be deleted below.
    m_lastImageWidth = m_cropRect.width();
    m_lastImageHeight = m_cropRect.height();
    DataBuffer *buffer = m_pool ? m_pool->get() : nullptr;
    if (!buffer || !buffer->data) {
        // A pooled buffer whose growth failed has no pixels: it does not come back.
        delete buffer;
        qWarning() << "QorRecorder: new DataBuffer is Fail,have any memery leak?";
        return;
    }
    // The image's rows are exactly width x 4 bytes at depth 32, so it can be wrapped as is.
    const DataBuffer source(const_cast<uchar *>(image.constBits()), image.width(), image.height(), 32);
    // A refused rectangle, for example one reaching past the image's right edge, leaves the buffer
    // usable, so it returns to the pool.
    if (!buffer->copyRect(source, QRect(position, m_cropRect.size()))) {
        QMutexLocker lock(&m_mutex);
        recycle(buffer);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // Dropping the oldest before the push caps the queue at three: with images 1, 2, 3
        // waiting, a fourth leaves 2, 3, 4.
        if (int(m_queue.size()) >= kQueueLimit) {
            DataBuffer *oldest = m_queue.front();
            m_queue.pop_front();
            // The image handed out last may still be read through its pointer: it goes back
            // to the pool only at the next hand-out.
            if (oldest == m_currentImage)
                m_recyclePending = true;
            else
                recycle(oldest);
        }
        m_queue.push_back(buffer);
    }
    // Emitted after the lock is released: a directly connected slot may call captureImage, which
    // takes the same non-recursive mutex.
    emit signal_imageAvailable();
}

QSize WindowSnapShotProvider::imageSize() const
{
    return QSize(m_lastImageWidth, m_lastImageHeight);
}

void WindowSnapShotProvider::setBackgroundImagePath(const QString &path)
{
    m_backgroundImagePath = path;
}

void WindowSnapShotProvider::setSnapshotPaused(bool)
{
}

void WindowSnapShotProvider::setOverlayEnabled(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_overlayEnabled = on;
    // Dropping both frames keeps an old picture from showing when the overlay is enabled again.
    if (!on) {
        m_scaledOverlay.reset();
        m_overlayFrame.reset();
    }
}

void WindowSnapShotProvider::setOverlayLive(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_overlayLive = on;
}

void WindowSnapShotProvider::setOverlayFrame(const uchar *argb, int width, int height)
{
    if (!argb || width <= 0 || height <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    // Frames count only between start and stop, since the pool exists only then, and only while
    // the overlay is both live and enabled.
    if (!m_pool || !m_overlayLive || !m_overlayEnabled)
        return;
    if (!m_overlayFrame || m_overlayFrame->width != width || m_overlayFrame->height != height) {
        // Built aside first, so a failed allocation keeps the previous frame.
        auto frame = std::make_unique<DataBuffer>(width, height, 32);
        if (frame->allocFailed)
            return;
        m_overlayFrame = std::move(frame);
    }
    std::memcpy(m_overlayFrame->data, argb, size_t(m_overlayFrame->byteLength));
}

// A new size refits the overlay, while a mere move shifts the drawing position by the same
// distance and so keeps the centring offset.
void WindowSnapShotProvider::setOverlayRect(const QRect &globalRect)
{
    const QPoint position = m_widget ? m_widget->mapFromGlobal(globalRect.topLeft()) : globalRect.topLeft();
    QMutexLocker lock(&m_mutex);
    if (globalRect.size() != m_overlaySize) {
        m_overlayPos = position;
        m_overlaySize = globalRect.size();
        if (m_scaledOverlay) {
            // scaleOverlayFrame writes into m_scaledOverlay and may replace it, so the source has
            // to be a separate copy.
            DataBuffer copy(m_scaledOverlay->width, m_scaledOverlay->height, 32);
            if (!copy.allocFailed) {
                std::memcpy(copy.data, m_scaledOverlay->data, size_t(copy.byteLength));
                scaleOverlayFrame(copy);
            }
        }
    } else if (position != m_overlayPos) {
        m_overlayDrawPos += position - m_overlayPos;
        m_overlayPos = position;
    }
}

void WindowSnapShotProvider::scaleInto(std::unique_ptr<DataBuffer> &target, const DataBuffer &frame, const QSize &size)
{
    if (size.isEmpty() || !frame.data) {
        target.reset();
        return;
    }
    // A failed allocation clears the target instead of leaving a picture of the wrong size.
    if (!target || target->width != size.width() || target->height != size.height()) {
        auto buffer = std::make_unique<DataBuffer>(size.width(), size.height(), 32);
        if (buffer->allocFailed) {
            target.reset();
            return;
        }
        target = std::move(buffer);
    }
    scaleArgb(frame.data, frame.width, frame.height, target->data, size.width(), size.height());
}

// Fits by width first, then by height if that is too tall. A 640 x 480 frame in a 400 x 200 box
// first gives 400 x 300, then 266 x 200, shifted right by 67. An empty box gives an empty target,
// for which scaleInto drops the scaled overlay.
void WindowSnapShotProvider::scaleOverlayFrame(const DataBuffer &frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return;
    const QSize box = m_overlaySize;
    QSize target = box;
    QPoint position = m_overlayPos;
    if (frame.width != box.width() || frame.height != box.height()) {
        target = QSize(box.width(), int(qint64(box.width()) * frame.height / frame.width));
        if (target.height() > box.height())
            target = QSize(int(qint64(box.height()) * frame.width / frame.height), box.height());
        position += QPoint((box.width() - target.width()) >> 1, (box.height() - target.height()) >> 1);
    }
    m_overlayDrawPos = position;
    scaleInto(m_scaledOverlay, frame, target);
}

// Clips rect to the destination and skips the same amount in the source. With left -10 and width
// 100 on a 640-pixel row, 90 pixels are copied, starting at source column 10.
void WindowSnapShotProvider::blit(uchar *destination, int destinationWidth, int destinationHeight,
                                  const uchar *source, const QRect &rect, int bytesPerPixel)
{
    if (!destination || !source || rect.isEmpty())
        return;
    if (rect.left() >= destinationWidth || rect.top() >= destinationHeight || rect.right() < 0 || rect.bottom() < 0)
        return;
    const int left = qMax(rect.left(), 0);
    const int top = qMax(rect.top(), 0);
    const int copyWidth = qMin(rect.left() + rect.width(), destinationWidth) - left;
    const int copyHeight = qMin(rect.top() + rect.height(), destinationHeight) - top;
    const size_t sourceStride = size_t(rect.width()) * size_t(bytesPerPixel);
    const size_t destinationStride = size_t(destinationWidth) * size_t(bytesPerPixel);
    const uchar *from = source + size_t(top - rect.top()) * sourceStride + size_t(left - rect.left()) * bytesPerPixel;
    uchar *to = destination + size_t(top) * destinationStride + size_t(left) * bytesPerPixel;
    for (int row = 0; row < copyHeight; ++row)
        std::memcpy(to + row * destinationStride, from + row * sourceStride, size_t(copyWidth) * bytesPerPixel);
}

// The last image stays in the queue, so it can be handed out again until a newer one arrives. With
// more than one waiting, the front leaves the queue but returns to the pool only at the next
// hand-out or in uninit, as its pointer may still be in use.
bool WindowSnapShotProvider::takeQueuedImage()
{
    if (m_queue.empty())
        return false;
    if (m_recyclePending)
        recycle(m_currentImage);
    m_recyclePending = false;
    m_currentImage = m_queue.front();
    if (m_queue.size() > 1) {
        m_queue.pop_front();
        m_recyclePending = true;
    }
    return true;
}

bool WindowSnapShotProvider::captureImage(uchar *&data, int &width, int &height)
{
    QMutexLocker lock(&m_mutex);
    if (!takeQueuedImage())
        return false;
    DataBuffer *image = m_currentImage;
    bool delivered = true;
    if (data) {
        // The caller's size is overwritten even on refusal, which tells it how large a buffer to
        // bring. Rows are written packed at the image's width.
        delivered = width >= image->width && height >= image->height;
        width = image->width;
        height = image->height;
        if (delivered)
            std::memcpy(data, image->data, size_t(image->byteLength));
    } else {
        data = image->data;
        width = image->width;
        height = image->height;
    }
    // An overlay is drawn only into a picture that was delivered, never past a small buffer.
    if (!delivered || !m_overlayEnabled)
        return delivered;
    // Equal only when the caller passed null and received the queued image's own pointer.
    if (data == image->data) {
        // The queued image stays clean: the overlay goes onto a private copy.
        if (!m_privateCopy || !m_privateCopy->resize(image->width, image->height)) {
            auto copy = std::make_unique<DataBuffer>(image->width, image->height, 32);
            if (copy->allocFailed)
                return true;
            m_privateCopy = std::move(copy);
        }
        std::memcpy(m_privateCopy->data, image->data, size_t(image->byteLength));
        data = m_privateCopy->data;
    }
    // While live, each image refits the newest frame; otherwise the fitted overlay is reused and
    // made only if there is none.
    if ((m_overlayLive || !m_scaledOverlay) && m_overlayFrame)
        scaleOverlayFrame(*m_overlayFrame);
    if (m_scaledOverlay)
        blit(data, width, height, m_scaledOverlay->data,
             QRect(m_overlayDrawPos, QSize(m_scaledOverlay->width, m_scaledOverlay->height)), 4);
    return true;
}
