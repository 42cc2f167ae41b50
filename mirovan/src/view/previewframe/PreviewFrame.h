#pragma once
// One video seat: a native render canvas as its bottom layer and, kept exactly over it, an
// overlay window (VideoForegroundFrame) carrying the seat placeholder, the screen-share notice,
// the hands-up mark, the group colour line and the bars the containers add. The overlay's mouse
// events are handled as the seat's own. Seat kinds supply the window the video renders into.
#include "model/StreamTypes.h"

#include <QFrame>
#include <QImage>
#include <QRect>
#include <memory>

class QLabel;
class QMouseEvent;
class UserState;
class VideoCanvas;
class VideoForegroundFrame;

class PreviewFrame : public QFrame
{
    Q_OBJECT
public:
    explicit PreviewFrame(QWidget *parent);
    ~PreviewFrame() override;

    // The widget a player or a camera renders into.
    virtual QFrame *renderWindow() = 0;
    // Called on a seat just before it is reset because its stream ended.
    virtual void onStreamEnding() = 0;
    virtual void updateLayout();
    virtual void setEnlarged(bool enlarged);
    virtual bool isEnlarged() const { return enlarged_; }

    VideoForegroundFrame *foregroundFrame() const { return foreground_; }
    VideoCanvas *canvas() const { return canvas_; }
    bool isLayoutOutdated() const { return size() != lastLayoutSize_; }
    void reset();
    // Back to how a new seat frame is, for a container that makes its seats again: the holder's
    // bars, the video, the marks, the group colour and a lent control bar go, a placeholder gets
    // the look showSeat gives a new one; the overlay keeps its authorisation sheet, which the next
    // holder sets (an unbound frame's is the container's to clear); the frame is hidden as a new
    // one is, so the layout that takes it shows it.
    void recycle();
    void setSeatPending(bool pending) { seatPending_ = pending; }
    bool isSeatPending() const { return seatPending_; }
    void layoutSeat();
    void setSeatIcon(const QString &imageName);
    void setSeatText(const QString &text, int pixelSize);
    void setVideoDeviceStatus(VideoSourceType sourceType, StreamDeviceStatus status, const QString &userName);
    void addVideoDeviceStatusHint(VideoSourceType sourceType, StreamDeviceStatus status, const QString &name);
    int deviceStatusSourceType() const { return hintSourceType_; }
    bool isVideoNormal() const { return videoNormal_; }
    void showShareScreen(const QString &text);
    void hideShareScreen();
    // A copy of the picture is kept; null clears it. A zero width or height fills the seat.
    void setImage(const QImage *picture, int x, int y, int width, int height);
    bool hasImage() const { return image_ != nullptr; }
    void removeRenderFrame();
    void applyAuthorizeStyle(int state);
    void updateControlBar(UserState *state);
    void updateHandsUp(UserState *state);
    void setHandsUp(bool enabled);
    void refreshControlBarName();
    void setGroupColor(const QString &colour);
    QLabel *groupColorBar() const { return groupColorBar_; }
    void setLayersVisible(bool canvasVisible, bool foregroundVisible);
    void setRollCallMarked(bool marked);
    void makeTransparent();
    void makeOpaque();

    void setVisible(bool visible) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void showSeat();
    void hideSeat();
    void mouseEnter(bool isEnter);
    void updateForegroundFramePosAsWindow();
    void slot_showSeatSize();

signals:
    void signal_doubleClicked(const PreviewFrame *frame);
    void signal_onDragingStart(const PreviewFrame *frame);
    void signal_enter(PreviewFrame *frame);
    void signal_left(PreviewFrame *frame);
    void signal_resize(QSize size);
    void signal_showSeatSize();
    void signal_doubleClicked_sensors(const PreviewFrame *frame);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    VideoCanvas *canvas_ = nullptr;

private:
    QFrame *seatFrame() const;
    void setOpacity(qreal opacity);
    void returnLentControlFrame();
    void postForegroundMove();

    VideoForegroundFrame *foreground_ = nullptr;
    std::unique_ptr<QMouseEvent> lastMousePress_;
    QLabel *groupColorBar_ = nullptr;
    QFrame *seatLayer_ = nullptr;
    std::unique_ptr<QImage> image_;
    QSize lastLayoutSize_{0, 0};
    VideoSourceType hintSourceType_ = VideoSourceType(0);
    bool videoNormal_ = false;
    bool dragging_ = false;
    QFrame *handsUpMask_ = nullptr;
    QLabel *handsUpIcon_ = nullptr;
    bool handsUpEnabled_ = true;
    QRect imageRect_;
    bool enlarged_ = false;
    bool canvasVisible_ = true;
    bool foregroundVisible_ = true;
    bool seatPending_ = false;
};

Q_DECLARE_METATYPE(const PreviewFrame *)
