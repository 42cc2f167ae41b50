#pragma once
// Turns one widget of the client into a stream of ARGB images (a snapshot every 60 ms), pulled
// by screen captures through ICapureImage; an overlay frame (a player's video or the camera) can
// be drawn on top of each image handed out.
#include "adapter/windowsnapshotprovider/DataBuffer.h"
#include "adapter/windowsnapshotprovider/ICapureImage.h"

#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <deque>
#include <memory>

class WindowSnapShotProvider : public QObject, public ICapureImage
{
    Q_OBJECT
public:
    explicit WindowSnapShotProvider(QObject *parent = nullptr);
    ~WindowSnapShotProvider() override;

    // The widget to copy; null only detaches.
    void attachWidget(QWidget *widget);
    QWidget *attachedWidget() const { return m_widget; }
    void start();
    void stop();
    bool isStarted() const { return m_started; }

    virtual void setOverlayRect(const QRect &globalRect);
    virtual void setOverlayEnabled(bool on);
    virtual QSize imageSize() const;
    virtual void setBackgroundImagePath(const QString &path);
    virtual void setSnapshotPaused(bool paused);

    // Overlay frames are accepted (and re-fitted on every image) only while live.
    void setOverlayLive(bool on);
    // One decoded ARGB frame for the overlay; copied.
    void setOverlayFrame(const uchar *argb, int width, int height);

    // The virtual operations below keep this order in the table: setOverlayRect to
    // setSnapshotPaused above, then init, uninit, blit and scaleOverlayFrame.
protected:
    virtual void init();
    virtual void uninit();

public:
    // Copies the part of source (rect in destination coordinates, rows of rect.width() pixels)
    // that lies inside the destination.
    virtual void blit(uchar *destination, int destinationWidth, int destinationHeight, const uchar *source,
                      const QRect &rect, int bytesPerPixel);

protected:
    // Fits frame into the overlay rectangle (keeping its aspect ratio, centred) into the scaled
    // overlay; called with the mutex held.
    virtual void scaleOverlayFrame(const DataBuffer &frame);

public:
    // The interface's one operation under its own name, as the recorders implement it too.
    // Hands out the oldest queued image: into the caller's buffer when data is given (it must be
    // at least the image's size), else by pointer. width and height become the image's size.
    bool captureImage(uchar *&data, int &width, int &height) override;

signals:
    void signal_imageAvailable();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    // One snapshot of the attached widget into the queue.
    void takeSnapshot();

    // Takes the oldest queued image as the current one (the queue rule of captureImage); false when
    // the queue is empty. Called with the mutex held.
    bool takeQueuedImage();
    // Returns a queued or handed-out buffer to the pool. Called with the mutex held.
    void recycle(DataBuffer *buffer);
    // Stores frame scaled to exactly size into target (reallocated when its size differs).
    static void scaleInto(std::unique_ptr<DataBuffer> &target, const DataBuffer &frame, const QSize &size);

    mutable QMutex m_mutex;
    QPointer<QWidget> m_widget;
    QRect m_widgetGeometry;
    QRect m_cropRect;
    int m_lastImageWidth = 0;
    int m_lastImageHeight = 0;
    std::unique_ptr<DataBufferPool> m_pool;
    std::deque<DataBuffer *> m_queue;
    DataBuffer *m_currentImage = nullptr;
    bool m_recyclePending = false;
    bool m_started = false;
    int m_timerId = -1;
    bool m_repainted = false;
    bool m_overlayEnabled = false;
    bool m_overlayLive = false;
    std::unique_ptr<DataBuffer> m_overlayFrame;
    std::unique_ptr<DataBuffer> m_scaledOverlay;
    QPoint m_overlayDrawPos;
    std::unique_ptr<DataBuffer> m_privateCopy;
    QPoint m_overlayPos;
    QSize m_overlaySize;
    QString m_backgroundImagePath;

private:
    static void createPoolBuffer(DataBuffer **made, void *provider);
    static void releasePoolBuffer(DataBuffer *buffer);
};
