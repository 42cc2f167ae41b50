#pragma once
// The place of the class's main video on the class board: one seat of the board's kind with the
// status bar on top and a slim name and hands-up bar below it. Because the seat's overlay is a
// window, the whole seat can be lifted into a top-level window kept over this frame.
#include <QFrame>
#include <QPointer>

class FrameBase;
class PreviewFrame;
class QLabel;
class RyPreviewStatusBar;
class UserState;
class VideoHolder;

class PrimaryViewControlBar : public QFrame
{
    Q_OBJECT
public:
    explicit PrimaryViewControlBar(VideoHolder *holder);

    virtual void setupUi();
    void setVisible(bool visible) override;
    void updateHandsUp(const UserState *state);
    QLabel *nameLabel() const { return nameLabel_; }
    QLabel *handsUpIcon() const { return handsUpIcon_; }

private slots:
    void previewRendered();
    void previewReseted();

private:
    QPointer<VideoHolder> holder_;
    QLabel *nameLabel_ = nullptr;
    QLabel *handsUpIcon_ = nullptr;
    bool visibleRequested_ = true;
};

class CoreVideoFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CoreVideoFrame(QWidget *parent);

    void createPreviewFrame(VideoHolder *holder);
    void clear();
    PreviewFrame *previewFrame() const { return previewFrame_; }
    FrameBase *window() const { return window_; }
    PrimaryViewControlBar *primaryBar() const { return primaryBar_; }
    RyPreviewStatusBar *statusBar() const { return statusBar_; }
    void updateWindowGeometry();
    void setLayersVisible(bool canvasVisible, bool foregroundVisible);
    void setPrimaryBarVisible(bool visible);
    void setStatusBarVisible(bool visible);
    // Shows or hides the seat's overlay (placeholder, bars); a seat made later takes the choice.
    void setOverlayVisible(bool visible);
    bool isOverlayVisible() const { return overlayVisible_; }
    // The seat's control bar (name and hands-up), null without a seat.
    QWidget *controlWidget() const;
    void updateUserState(const UserState *state);
    void hideSeat();
    void resetPreview();
    QFrame *renderWindow() const;
    int deviceStatusSourceType() const;
    bool isLayoutOutdated() const;
    void forwardMouseRelease(QEvent *event);

public slots:
    void setVisible(bool visible) override;
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

signals:
    void signal_doubleClicked(const PreviewFrame *frame);

protected:
    void moveEvent(QMoveEvent *event) override;
    // The seat's window is no child widget: it comes and goes with this frame, also when a parent
    // (the board, the main window) is hidden or shown.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    FrameBase *window_ = nullptr;
    PreviewFrame *previewFrame_ = nullptr;
    PrimaryViewControlBar *primaryBar_ = nullptr;
    RyPreviewStatusBar *statusBar_ = nullptr;
    bool canvasVisible_ = true;
    bool foregroundVisible_ = true;
    bool overlayVisible_ = true;
};
