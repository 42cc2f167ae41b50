#pragma once
// The video of an AI teaching document with the AI courseware page on top: the video view's
// window stack with a translucent page layer between the video and the controls, full screen
// centred in the host, 16:9 edge sizing from a 368-pixel minimum inside the host, and the page's
// slider requests moving the video.
#include "view/avplayer/VideoPlayerView.h"

#include <Qt>

class FrameBase;
class QFrame;
class WebAiAdapter;

// Built on the video view, not on the player base alone: its windows, bars, keys, dragging and
// full screen are the same, so only what differs is declared here.
class AiVideoPlayerView : public VideoPlayerView
{
    Q_OBJECT
public:
    AiVideoPlayerView(QWidget *parent, bool controllable);
    ~AiVideoPlayerView() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setVisible(bool visible) override;
    void setupUi() override;
    bool open(const QString &urls) override;
    void show() override;
    void hide() override;

    WebAiAdapter *pageAdapter() const { return pageAdapter_; }
    FrameBase *pageLayer() const { return pageLayer_; }

    // The full-screen rectangle: 16:9 as large as the host allows, centred both ways.
    static QRect centredFullScreenRect(const QRect &host);
    // Hit test of a point of a view of the given size: 2 caption, 10 left, 11 right, 12 top,
    // 15 bottom; corners take the last match of right, bottom, top, left.
    static int hitTest(const QPoint &point, const QSize &size);
    // The sizing rectangle after dragging one edge (1 left, 2 right, 3 top, 6 bottom; corners
    // leave it) to the cursor, 16:9 from 368 x 207 inside the bounds; current is the view's
    // rectangle before the drag. All rectangles global.
    static QRect keepAspectOnSizing(int edge, const QRect &sizing, const QRect &current, const QPoint &cursor,
                                    const QRect &bounds);

public slots:
    void playFinished() override;
    void windowStateChanged(Qt::WindowStates windowState);
    void slot_updateAISlider(int msec);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reset() override;
    QRect fullScreenTarget(const QRect &host) const override { return centredFullScreenRect(host); }
    int edgeAt(const QPoint &point) const override;
    QRect sizedByEdge(const QRect &frame, int edge, const QPoint &cursor) const override;
    const char *logName() const override { return "AiVideoPlayerView"; }
    int hostResizeDelay() const override { return 0; }
    bool restoresBelowHostTop() const override { return false; }
    // The controls lie over the courseware page, so they are not shaded.
    bool shadesControls() const override { return false; }
    bool progressKeyIsCtrlAlone() const override { return true; }

private:
    void placePageLayer();

    FrameBase *pageLayer_ = nullptr;
    QFrame *pageFrame_ = nullptr;
    WebAiAdapter *pageAdapter_ = nullptr;
};
