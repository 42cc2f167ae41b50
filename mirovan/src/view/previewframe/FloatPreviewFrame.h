#pragma once
// A seat taken out of its container into a window of its own floating over the class page. The
// window paints a framed background; over it lies a second frameless window, the video frame,
// holding a seat widget bound to the window's own copy of the source seat's holder. A teacher
// drags, resizes, drops it on the stage or sends it back; other clients only place it.
#include "view/common/FrameBase.h"
#include "view/previewframe/PreviewFrame.h"
#include "win32/Win32Types.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <memory>

class NinePatchBackground;
class PreviewVideoHolder;
class QLabel;

// The seat widget of a floating window: hover belongs to the window, not to the seat.
class FloatWindowPreviewFrame : public PreviewFrame
{
    Q_OBJECT
public:
    explicit FloatWindowPreviewFrame(QWidget *parent);
    QFrame *renderWindow() override;
    void onStreamEnding() override {}
};

class FloatPreviewFrame : public FrameBase
{
    Q_OBJECT
public:
    enum enPosType {
        PosTypeCell = 1,
        PosTypeCenterFix = 2,
    };
    // The layout mode of the teacher's layout-mode command: 1 automatic, anything else free.
    enum LayoutMode {
        LayoutModeAuto = 1,
    };

    FloatPreviewFrame(QWidget *parent, const QList<QWidget *> &dropTargets);
    ~FloatPreviewFrame() override;

    void attachPreview(PreviewVideoHolder *holder);
    void detachPreview();
    PreviewVideoHolder *previewHolder() const { return m_previewHolder.get(); }
    PreviewFrame *seatWidget() const { return m_previewFrame; }
    QFrame *videoFrame() const { return m_videoFrame; }
    QLabel *resizeHandle() const { return m_resizeHandle; }
    void setAspectRatio(int width, int height);
    void setBorderWidth(int width) { m_borderWidth = width; }
    void setGatherMode();
    void setMouseGrabbed(bool grab);
    bool isMouseGrabbed() const { return m_isMouseGrabbed; }
    void stopHoverWatch();
    void emitGeometry();
    void reportGeometry(const QRect &rect);
    bool isDragging() const { return m_isDragging; }
    bool isTeacher() const { return m_isTeacher; }
    QWidget *dropTarget() const { return m_dropTarget; }
    QPoint posInTarget() const { return m_posInTarget; }
    bool isFollowing() const { return m_followTimerId != 0; }
    int followTicks() const { return m_followTicks; }

    void onStartDrag();
    void onDrop();
    void toEndState();
    void moveWithMouse(QMouseEvent *event);
    void dropOnWidget(QWidget *target, const QRect &rect, bool follow);
    void dropOnWidgetNormal(QWidget *target, const QRect &rect, bool follow);
    void dropOnWidgetAutoAdjust(QWidget *target, const QRect &rect, bool);
    void placeOnWidget(QWidget *widget, const QRect &rect);
    void moveToRect(const QRect &rect, enPosType type);
    void getCenterFixPos(QRect &rect, int height);
    void dropOnStage();
    // The captured mouse as Windows messages; never consumes them.
    bool winEvent(MSG *message, long *result);
    // A target that sends the seat back: none, the explore column or a seat container.
    static bool isBackTarget(const QWidget *target);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void setVisible(bool visible) override;
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Owned windows stay above their owner, as on Windows: the video frame, then the overlay.
    void raise();

signals:
    void signal_doubleClickFloatFrame(const FloatPreviewFrame *frame);
    void signal_onDragingStart(const FloatPreviewFrame *frame);
    void signal_onDragingMove(const FloatPreviewFrame *frame);
    void signal_onDrop(QWidget *dropTarget, const FloatPreviewFrame *frame, bool firstDrop);
    void signal_onGeometryChanged(const FloatPreviewFrame *frame, QRect geometry);
    void signal_onAutoAjustPos(const FloatPreviewFrame *frame);
    void signal_onDetachPreview(PreviewVideoHolder *holder);
    void signal_left(PreviewFrame *frame);
    void signal_enter(PreviewFrame *frame);

private slots:
    void doubleClickFrame(const PreviewFrame *frame);
    void windowStateChanged(Qt::WindowStates windowState);
    void doubleClickPreview_sensors(const PreviewFrame *frame);

protected slots:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    virtual void mouseEnter(bool isEnter);
    void adjustSize();

public:
    virtual QWidget *createControlBar(PreviewVideoHolder *holder);
    virtual QWidget *createStatusBar(PreviewVideoHolder *holder);

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    void createPreviewHolder(PreviewVideoHolder *holder);
    void createPreviewFrame();
    void stopFollowTimer();
    void startFollowTimer(int intervalMs, int ticks);
    void startHoverTimerIfInside();
    bool isHandleEvent(QObject *watched, QEvent *event) const;
    bool handleResizeEvent(QEvent *event);
    static QRect globalRect(const QWidget *widget);
    static bool autoAdjustOn();

    std::shared_ptr<PreviewVideoHolder> m_previewHolder;
    FloatWindowPreviewFrame *m_previewFrame = nullptr;
    std::shared_ptr<QPoint> m_pressPos;
    bool m_isDragging = false;
    bool m_isResizing = false;
    QFrame *m_videoFrame = nullptr;
    QWidget *m_foregroundFrame = nullptr;
    QWidget *m_statusBar = nullptr;
    QWidget *m_controlBar = nullptr;
    std::shared_ptr<NinePatchBackground> m_background;
    QList<QPointer<QWidget>> m_dropTargets;
    QPointer<QWidget> m_dropTarget;
    QPoint m_posInTarget{0, 0};
    int m_followTimerId = 0;
    int m_hoverTimerId = 0;
    int m_followTicks = 0;
    QRect m_dragStartGeometry;
    bool m_isTeacher = false;
    QRect m_targetRect;
    bool m_hasTargetRect = false;
    QRect m_lastGeometry;
    float m_ratioWidth = 4.0f;
    float m_ratioHeight = 3.0f;
    int m_borderWidth = 3;
    bool m_isMouseGrabbed = false;
    QLabel *m_resizeHandle = nullptr;
    bool m_isHandleResizing = false;
    QPoint m_handlePressPos{0, 0};
    bool m_isGatherMode = false;
};

Q_DECLARE_METATYPE(const FloatPreviewFrame *)
