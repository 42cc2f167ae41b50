#pragma once
// The floating viewer of a chat picture: downloads it into the picture cache first when needed
// (with a loading animation), fits it into 800 by 600, zooms (buttons, Ctrl + wheel, pinch),
// pans a picture larger than the viewport, drags the window, saves the picture to the desktop
// and, for a teacher not sharing the screen, inserts it into the whiteboard. Only http and https
// addresses are fetched, and the chat's file name must name a file of the cache.
#include "view/common/FrameBase.h"

#include <QPoint>
#include <QPointer>
#include <QUrl>

class DownloadManager;
class LoopMovie;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

class SnapImageViewer : public FrameBase
{
    Q_OBJECT
public:
    static constexpr int kViewportWidth = 800;
    static constexpr int kViewportHeight = 600;

    SnapImageViewer(QWidget *parent, const QString &url);

    // Shows the picture at the given size, fitted into the viewport.
    void showImage(const QString &url, const QString &fileName, int width, int height);
    void getpicture(const QString &url, const QString &fileName);
    bool hasPicture() const;
    // Web addresses only: a chat message must not make the client open local files or schemes.
    static bool isWebAddress(const QUrl &url);
    // A chat picture's file name names a file of the picture cache: no folder part, no "..".
    static bool isSafeFileName(const QString &fileName);

    double scale() const { return scale_; }
    QSize displaySize() const { return QSize(width_, height_); }
    QString localPath() const { return localPath_; }
    bool isDownloading() const { return downloading_; }
    bool downloadFailed() const { return downloadFailed_; }

signals:
    // The picture is shown (true) or cannot be (false).
    void signal_loaded(bool ok);

private slots:
    void selectclose(bool checked = false);
    void selectdownload(bool checked = false);
    void downloadfinished(QString filename, bool success);
    void slot_zoomIn();
    void slot_zoomOut();
    void slot_insertImageToWhiteBoard();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUi();
    void updateImage();
    void zoom(double factor);
    bool pictureLargerThanViewport() const;
    bool panEvent(QMouseEvent *event);
    static bool sharingScreen();

    QString url_;
    QString fileName_;
    QString localPath_;
    int width_ = 0;
    int height_ = 0;
    int maxWidth_ = kViewportWidth;
    int maxHeight_ = kViewportHeight;
    double scale_ = 1.0;
    bool downloading_ = false;
    bool downloadFailed_ = false;
    bool dragging_ = false;
    bool panStarted_ = false;
    bool panMoved_ = false;
    QPoint dragPosition_;
    QPoint panPosition_;
    QScrollArea *scrollArea_ = nullptr;
    QLabel *picture_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    QWidget *toolBar_ = nullptr;
    QPushButton *zoomInButton_ = nullptr;
    QPushButton *zoomOutButton_ = nullptr;
    QPushButton *downloadButton_ = nullptr;
    QPushButton *insertButton_ = nullptr;
    QWidget *loadingFrame_ = nullptr;
    LoopMovie *loadingMovie_ = nullptr;
    DownloadManager *downloader_ = nullptr;
};
