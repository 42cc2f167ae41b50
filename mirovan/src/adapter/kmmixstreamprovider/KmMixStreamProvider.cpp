/*
 * Mixes three layers into a caller's buffer, back to front: the background, the screen picture and
 * the camera picture. Setters and frame suppliers store their values under m_mutex, and the screen
 * and camera are scaled later, when captureImage() pulls a picture under the same mutex. The
 * screen picture comes either from queued snapshots or from frames pushed through
 * setScreenFrame(); both arrive in m_currentImage, so the drawing is the same for either source.
 */
#include "adapter/kmmixstreamprovider/KmMixStreamProvider.h"

#include "adapter/windowsnapshotprovider/PixelConvert.h"

#include <QDebug>
#include <QImage>
#include <QMutexLocker>

#include <cstring>

KmMixStreamProvider::KmMixStreamProvider(QObject *parent)
    : WindowSnapShotProvider(parent)
    , m_screenPos(0, 0)
    , m_screenSize(960, 720)
    , m_outputSize(1280, 720)
{
    // These members are inherited, so they cannot stand in the initialiser list. The camera area
    // starts where the screen area ends: 960 + 320 = 1280, the full output width.
    m_overlayPos = QPoint(960, 0);
    m_overlaySize = QSize(320, 240);
    m_overlayDrawPos = m_overlayPos;
}

KmMixStreamProvider::~KmMixStreamProvider() = default;

void KmMixStreamProvider::setLayout(const QSize &outputSize, const QRect &screenRect, const QRect &cameraRect)
{
    {
        QMutexLocker lock(&m_mutex);
        // The screen position counts too: a moved screen area must move in the picture.
        if (outputSize == m_outputSize && screenRect.topLeft() == m_screenPos && screenRect.size() == m_screenSize
            && cameraRect.size() == m_overlaySize && cameraRect.topLeft() == m_overlayPos)
            return;
        m_outputSize = outputSize;
        m_screenPos = screenRect.topLeft();
        m_screenSize = screenRect.size();
        m_overlayPos = cameraRect.topLeft();
        m_overlaySize = cameraRect.size();
        m_overlayDrawPos = m_overlayPos;
        // A camera picture of the old size must be fitted again.
        m_scaledOverlay.reset();
    }
    // Called after the lock's scope has ended, because initBackground() takes m_mutex itself.
    initBackground();
}

void KmMixStreamProvider::setBackgroundImagePath(const QString &path)
{
    if (path == m_backgroundImagePath)
        return;
    m_backgroundImagePath = path;
    initBackground();
}

void KmMixStreamProvider::initBackground()
{
    const QString path = m_backgroundImagePath;
    QSize output;
    {
        QMutexLocker lock(&m_mutex);
        output = m_outputSize;
        if (path.isEmpty()) {
            m_background.reset();
            m_backgroundSource.clear();
            return;
        }
        const QString source = QStringLiteral("%1|%2x%3")
                                   .arg(path, QString::number(output.width()), QString::number(output.height()));
        // The key joins path and output size, such as "bg.png|1280x720", so repeated calls with
        // the same values cost no reload. After a failed load the key is empty and the next call
        // tries again.
        if (m_background && source == m_backgroundSource)
            return;
    }
    // Loaded outside the lock: the capture thread keeps composing with the old background.
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    std::unique_ptr<DataBuffer> background;
    if (!image.isNull() && !output.isEmpty()) {
        background = std::make_unique<DataBuffer>(output.width(), output.height(), 32);
        if (background->allocFailed
            || !scaleArgb(image.constBits(), image.width(), image.height(), background->data, output.width(),
                          output.height()))
            background.reset();
    }
    if (!background)
        qWarning() << "KmMixStreamProvider::init: failed to load background image";
    QMutexLocker lock(&m_mutex);
    m_background = std::move(background);
    // The key is built from the copied output size, so it describes the buffer just made even if
    // the layout changed during the load.
    m_backgroundSource = m_background
        ? QStringLiteral("%1|%2x%3").arg(path, QString::number(output.width()), QString::number(output.height()))
        : QString();
}

void KmMixStreamProvider::init()
{
    WindowSnapShotProvider::init();
    initBackground();
}

void KmMixStreamProvider::setOverlayRect(const QRect &rect)
{
    QMutexLocker lock(&m_mutex);
    m_overlayPos = rect.topLeft();
    m_overlaySize = rect.size();
}

void KmMixStreamProvider::setOverlayEnabled(bool on)
{
    WindowSnapShotProvider::setOverlayEnabled(on);
    setOverlayLive(on);
}

QSize KmMixStreamProvider::imageSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_outputSize;
}

void KmMixStreamProvider::setSnapshotPaused(bool paused)
{
    {
        QMutexLocker lock(&m_mutex);
        if (paused == m_snapshotsPaused)
            return;
        m_snapshotsPaused = paused;
    }
    if (paused) {
        // stop(), init() and start() run without the lock, since init() reaches initBackground(),
        // which locks the same mutex.
        stop();
        // Composing goes on from the screen capture's frames, so the camera frames are still
        // taken in, although no snapshot runs.
        init();
    } else {
        if (!isStarted())
            uninit();
        start();
    }
}

void KmMixStreamProvider::scaleOverlayFrame(const DataBuffer &frame)
{
    scaleInto(m_scaledOverlay, frame, m_overlaySize);
}

void KmMixStreamProvider::setScreenFrame(const uchar *argb, int width, int height)
{
    if (!argb || width <= 0 || height <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    // A buffer of the right size is reused. If a new one cannot be allocated, the previous frame
    // stays in place.
    if (!m_screenFrame || m_screenFrame->width != width || m_screenFrame->height != height) {
        auto frame = std::make_unique<DataBuffer>(width, height, 32);
        if (frame->allocFailed)
            return;
        m_screenFrame = std::move(frame);
    }
    // The copy takes byteLength bytes in one run, so argb must hold a whole frame of the given
    // size.
    std::memcpy(m_screenFrame->data, argb, size_t(m_screenFrame->byteLength));
    if (m_currentImage != m_screenFrame.get()) {
        // A snapshot buffer still waiting to be recycled is handed back before the pointer to it
        // is lost. The cleared flag then keeps the provider's own frame out of recycle().
        if (m_recyclePending)
            recycle(m_currentImage);
        m_recyclePending = false;
        m_currentImage = m_screenFrame.get();
    }
}

void KmMixStreamProvider::scaleScreenFrame(const DataBuffer &image)
{
    scaleInto(m_scaledScreen, image, m_screenSize);
}

bool KmMixStreamProvider::captureImage(uchar *&data, int &width, int &height)
{
    QMutexLocker lock(&m_mutex);
    // While snapshots are paused the queue is left alone and the last pushed frame is drawn again.
    if (!m_snapshotsPaused && !takeQueuedImage())
        return false;
    // A larger buffer is accepted; width stays the row length for all the drawing below.
    if (!data || width < m_outputSize.width() || height < m_outputSize.height())
        return false;

    if (m_background)
        blit(data, width, height, m_background->data, QRect(0, 0, m_background->width, m_background->height), 4);
    else
        std::memset(data, 0xFF, size_t(width) * size_t(height) * 4);

    // An empty screen area, as in a camera-only layout, has width 0 and skips this layer.
    if (m_screenSize.width() > 0 && m_currentImage && m_currentImage->data) {
        scaleScreenFrame(*m_currentImage);
        if (m_scaledScreen)
            blit(data, width, height, m_scaledScreen->data,
                 QRect(m_screenPos, QSize(m_scaledScreen->width, m_scaledScreen->height)), 4);
    }

    if (m_overlayEnabled) {
        // A camera that is not live keeps its last scaled picture. It is scaled again only when
        // that picture is missing, for example after setLayout() dropped it.
        if ((m_overlayLive || !m_scaledOverlay) && m_overlayFrame)
            scaleOverlayFrame(*m_overlayFrame);
        if (m_scaledOverlay)
            blit(data, width, height, m_scaledOverlay->data,
                 QRect(m_overlayDrawPos, QSize(m_scaledOverlay->width, m_scaledOverlay->height)), 4);
    }
    return true;
}
