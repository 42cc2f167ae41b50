#pragma once
// Composes the live mode's mixed picture: a background image, the shared screen (window
// snapshots or the screen capture's frames) scaled into the screen area, and the camera scaled
// into the camera area. The mix capture pulls it through ICapureImage.
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

class KmMixStreamProvider : public WindowSnapShotProvider
{
    Q_OBJECT
public:
    explicit KmMixStreamProvider(QObject *parent = nullptr);
    ~KmMixStreamProvider() override;

    void setLayout(const QSize &outputSize, const QRect &screenRect, const QRect &cameraRect);
    // One frame of the screen capture, used while snapshots are paused; copied.
    void setScreenFrame(const uchar *argb, int width, int height);

    void setOverlayRect(const QRect &rect) override;
    void setOverlayEnabled(bool on) override;
    QSize imageSize() const override;
    void setBackgroundImagePath(const QString &path) override;
    void setSnapshotPaused(bool paused) override;

    // Draws the output picture into the caller's buffer, which must hold the output size.
    bool captureImage(uchar *&data, int &width, int &height) override;

protected:
    void init() override;
    void scaleOverlayFrame(const DataBuffer &frame) override;

private:
    void initBackground();
    void scaleScreenFrame(const DataBuffer &image);

    std::unique_ptr<DataBuffer> m_background;
    // The path and output size the background buffer was made from.
    QString m_backgroundSource;
    std::unique_ptr<DataBuffer> m_scaledScreen;
    // The screen capture's last frame; the current image while snapshots are paused. Kept apart
    // from the pooled snapshot buffers, which the queue may still hold.
    std::unique_ptr<DataBuffer> m_screenFrame;
    QPoint m_screenPos;
    QSize m_screenSize;
    QSize m_outputSize;
    bool m_snapshotsPaused = false;
};
