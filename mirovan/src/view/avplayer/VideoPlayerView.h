#pragma once
// The window of a video document: three stacked windows that move together (the view with its
// framed background and 5-pixel resize border, the opaque video frame the engine renders into,
// and the translucent control layer with the bars and the hint), full screen inside the host
// area, 16:9 kept while resizing, bars that hide in full screen, dragging, and decoded frames
// forwarded to a snapshot provider.
#include "view/avplayer/AVPlayerBaseView.h"

#include <QImage>

#include "view/common/NinePatchBackground.h"
class QTimer;

class VideoPlayerView : public AVPlayerBaseView
{
    Q_OBJECT
public:
    VideoPlayerView(QWidget *parent, bool controllable);
    ~VideoPlayerView() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setVisible(bool visible) override;
    void setupUi() override;
    bool open(const QString &urls) override;
    void show() override;
    void hide() override;
    void setFullScreen(bool fullScreen) override;
    bool isFullScreen() override { return fullScreen_; }
    using AVPlayerBaseView::play;
    void setFullScreenGeometry();
    void changeEdge(QMouseEvent *event);
    void updateEdgeCursor(bool setEdge);
    void endResize();
    int resizeEdge() const { return resizeEdge_; }
    FrameBase *controlLayer() const { return controlLayer_; }
    QWidget *videoFrame() const { return videoFrame_; }

    // The full-screen rectangle inside a host: 16:9 as wide as the host's height allows, at the
    // host's left, centred vertically only.
    static QRect fullScreenRect(const QRect &host);
    // The frame after its edge (1 top, 2 bottom, 4 left, 8 right, or their sums for corners) was
    // dragged to the cursor, keeping 16:9 inside the host; all rectangles global.
    static QRect resizedByEdge(const QRect &frame, int edge, const QPoint &cursor, const QRect &host,
                               const QSize &minimum, const QSize &maximum);

public slots:
    void seek(qlonglong seconds);
    void loaded() override;
    void play() override;
    void playFinished() override;
    void onRetry() override;
    // Decoded frames go to the snapshot provider through the base's onVideoDataOutput: they arrive
    // on the decoder's thread and are handed over under the base's frame lock.
    void toggleFullScreen();
    void adjustFullScreen();
    void adjustNormalSize() override;
    void timeout();
    void mouseMoved();
    void togglePlay() override;
    void notifyGeometryChanged() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showHint(QString hintKey, bool canRetry = false) override;
    void reset() override;
    void createCorePlayer(const QString &type) override;
    void bindCanvas() override;
    void updatePlayButton() override;
    QWidget *createHintFrame(QWidget *parent) override;

    // Where full screen puts the view inside the host; the edge (as changeEdge numbers it) under a
    // point of the view, 0 for none; the view's global rectangle after that edge was dragged.
    virtual QRect fullScreenTarget(const QRect &host) const { return fullScreenRect(host); }
    virtual int edgeAt(const QPoint &point) const;
    virtual QRect sizedByEdge(const QRect &frame, int edge, const QPoint &cursor) const;
    // The class name the full-screen log lines carry; the wait before re-fitting to a resized host.
    virtual const char *logName() const { return "VideoPlayerView"; }
    virtual int hostResizeDelay() const { return 100; }
    // Whether leaving full screen keeps the restored view from rising above the host's top.
    virtual bool restoresBelowHostTop() const { return true; }
    // Whether the controls layer is shaded over the video; whether progress is asked for only by
    // Ctrl+Q with no other modifier.
    virtual bool shadesControls() const { return true; }
    virtual bool progressKeyIsCtrlAlone() const { return false; }

    bool withEngineChange() const;
    QRect hostRect() const;
    void placeWindows();

    QPushButton *fullScreenButton_ = nullptr;
    float aspectWidth_ = 16;
    float aspectHeight_ = 9;
    QTimer *idleTimer_ = nullptr;
    int idleTicks_ = 0;
    FrameBase *controlLayer_ = nullptr;
    QFrame *overlay_ = nullptr;
    QFrame *footerBar_ = nullptr;
    QFrame *headerBar_ = nullptr;
    NinePatchBackground background_;
    QPoint normalPosition_;
    QSize normalSize_;
    bool fullScreen_ = false;
    int borderWidth_ = 5;
    bool resizing_ = false;
    int resizeEdge_ = 0;
};
