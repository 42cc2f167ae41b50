/*
 * Shows one seat's video in a borderless window that the teacher can drag, resize and drop.
 * attachPreview stacks a background window, a video window and an overlay with the bars and the
 * resize handle; detachPreview takes them down. Mouse input reaches the drag code through the
 * overlay's event filter or, while the mouse is grabbed, through event, nativeEvent and winEvent.
 * A drop picks the target by overlap, then either clamps the window to it and follows it for a
 * while, or snaps back to the cell given by FloatPreviewAutoAdjustMgr.
 */
#include "view/previewframe/FloatPreviewFrame.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/chatviews/SmallClassChatView.h"
#include "view/classboard/ClassBoard.h"
#include "view/common/NinePatchBackground.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewcontainer/ActorsSmallClassPreviewFrameFlexible.h"
#include "view/previewcontainer/ActorsSmallClassPreviewFrameStudentFlexible.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/VideoCanvas.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QCursor>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The single-precision 0.3: an overlap of exactly 30 % is too small.
constexpr double kMinOverlap = double(0.3f);

// Registered at load so that signals carrying this pointer type can also be delivered through
// queued connections.
const int kRegistered = qRegisterMetaType<const FloatPreviewFrame *>();

int classMode()
{
    // Without a context the mode counts as 1, which takes none of the branches for 2, 3 and 4
    // below.
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassMode() : 1;
}

bool currentIsTeacher()
{
    // Reads the current user at each call, unlike m_isTeacher, which is set at construction and
    // cleared by setGatherMode.
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

// The small-class seat strip lays its seats out again around the seat leaving it.
void relayOutSmallClassSeats()
{
    // A null at any step leaves the container null, and qobject_cast turns that into null again,
    // so nothing is laid out.
    MainViewsCenter *views = MainViewsCenter::instance();
    ClassBoard *board = views ? views->classBoard() : nullptr;
    ActorsPreviewFrame *container = board ? board->actorsPreviewFrame() : nullptr;
    if (auto *row = qobject_cast<ActorsSmallClassPreviewFrameStudentFlexible *>(container)) {
        row->updateStudentSeatsShow5(0);
        return;
    }
    if (auto *seats = qobject_cast<ActorsSmallClassPreviewFrameFlexible *>(container))
        seats->refreshSeats();
    if (auto *seats = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(container))
        seats->refreshSeats();
}

void raiseChatView()
{
    SmallClassChatView *chat = SmallClassChatView::current();
    if (chat && chat->isVisible())
        chat->raise();
}
} // namespace

FloatWindowPreviewFrame::FloatWindowPreviewFrame(QWidget *parent)
    : PreviewFrame(parent)
{
    // Hovering the overlay must not run PreviewFrame's own handler here; attachPreview connects
    // the same signal to the floating window instead.
    disconnect(foregroundFrame(), &VideoForegroundFrame::signal_enter, this, &PreviewFrame::mouseEnter);
}

// The canvas is what createPreviewHolder hands to the camera or player as the place to draw.
QFrame *FloatWindowPreviewFrame::renderWindow()
{
    return canvas_;
}

FloatPreviewFrame::FloatPreviewFrame(QWidget *parent, const QList<QWidget *> &dropTargets)
    : FrameBase(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Lets the transparent parts of the nine-patch background show what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("FloatPreviewFrame"));
    // The order counts: equal overlaps in onDrop keep it, and dropOnStage takes the first target
    // that does not send the seat back.
    for (QWidget *target : dropTargets)
        m_dropTargets.append(target);
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    // No user counts as not a teacher, and then the mouse handlers ignore input.
    m_isTeacher = user && user->getType() == QLatin1String("teacher");
    m_background = std::make_shared<NinePatchBackground>(QStringLiteral(":/icon/images/floatframe_preview_background.png"));
    if (MainWindow *mainWindow = MainWindow::instance())
        connect(mainWindow, &MainWindow::signal_windowStateChanged, this, &FloatPreviewFrame::windowStateChanged,
                Qt::UniqueConnection);
}

FloatPreviewFrame::~FloatPreviewFrame()
{
    qDebug() << "life-cycle:FloatPreviewFrame::~FloatPreviewFrame";
    // Leaves the list while the manager's pointer to this window is still set, because the entry
    // is found by comparing pointers. The other windows then close the gap.
    FloatPreviewAutoAdjustMgr::instance()->removeFloatSeatInfo(this);
    stopFollowTimer();
    if (m_hoverTimerId)
        killTimer(m_hoverTimerId);
}

bool FloatPreviewFrame::autoAdjustOn()
{
    return FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn();
}

QRect FloatPreviewFrame::globalRect(const QWidget *widget)
{
    // Screen coordinates make widgets with different parents and top-level windows comparable.
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

bool FloatPreviewFrame::isBackTarget(const QWidget *target)
{
    // Null counts as going back to the seat, so callers must ask this before they read the
    // target's geometry.
    if (!target)
        return true;
    // The name is read from the dynamic property objName, not from Qt's objectName; a target
    // without it counts as a place to land on.
    const QString name = target->property("objName").toString();
    return name == QLatin1String("ExploreFrame") || name == QLatin1String("ActorsPreviewFrame");
}

void FloatPreviewFrame::attachPreview(PreviewVideoHolder *holder)
{
    qDebug() << "FloatPreviewFrame::attachPreview";
    // Without a source seat there is nothing to copy: the window stays empty instead of failing.
    if (!holder) {
        qWarning() << "FloatPreviewFrame::attachPreview: no holder";
        return;
    }
    setTopLevelWindow(true, false);
    // setVisible drops a request to show while the main window is minimized, so the main window
    // has to come back before show() below.
    if (MainWindow *mainWindow = MainWindow::instance()) {
        if (mainWindow->isMinimized())
            mainWindow->restore();
    }
    // Every attach lays the seats out again, not only one that had to restore the main window:
    // the seat that went up must leave no stale gap in the strip.
    if (classMode() == 4 && !currentIsTeacher())
        relayOutSmallClassSeats();
    // Although a child, the Qt::Window flag makes it a window of its own. adjustSize must
    // therefore move it along and raise must restack it.
    m_videoFrame = new QFrame(this);
    m_videoFrame->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_videoFrame->setWindowTitle(QStringLiteral("FloatPreviewFrame-VideoFrame"));
    m_videoFrame->setStyleSheet(UISettings::instance()->getBackground(QStringLiteral("contentFrame")));
    // On the student side a seat going up must not take the keyboard focus from what the student
    // is doing.
    if (!m_isTeacher)
        m_videoFrame->setAttribute(Qt::WA_ShowWithoutActivating);
    // Needs the video frame as its parent, and in turn supplies the overlay that the bars and the
    // handle are built on.
    createPreviewFrame();
    m_foregroundFrame = m_previewFrame->foregroundFrame();
    m_foregroundFrame->setWindowTitle(QStringLiteral("FloatPreviewFrame-ForgroundFrame"));
    // The overlay lies on top and gets the mouse first; eventFilter passes its presses, moves and
    // releases to the handlers of this window.
    m_foregroundFrame->installEventFilter(this);
    if (!m_isTeacher)
        m_foregroundFrame->setAttribute(Qt::WA_ShowWithoutActivating);
    const int mode = classMode();
    if (m_isTeacher && !m_isGatherMode && mode != 3)
        m_foregroundFrame->setToolTip(UISettings::instance()->getString(QStringLiteral("studentOntoPlatform")));
    // The window starts out as one being dragged from its seat. This keeps adjustSize from
    // reporting geometry until a drop or a placement clears the flag.
    m_isDragging = true;
    show();
    raise();
    createPreviewHolder(holder);
    // The bars are tied to the new holder, not to the seat's, so they depend on the signals
    // createPreviewHolder passes on.
    m_statusBar = createStatusBar(m_previewHolder.get());
    m_statusBar->setObjectName(QStringLiteral("previewStatusBar"));
    if (m_isTeacher && mode != 3)
        m_statusBar->lower();
    m_controlBar = createControlBar(m_previewHolder.get());
    auto *barsLayout = new QVBoxLayout;
    barsLayout->setSpacing(0);
    barsLayout->setContentsMargins(2, 3, 0, 0);
    barsLayout->addWidget(m_statusBar, 0, Qt::AlignTop);
    if (m_controlBar)
        barsLayout->addWidget(m_controlBar, 0, Qt::AlignBottom);
    auto *content = new QFrame(m_foregroundFrame);
    content->setObjectName(QStringLiteral("qFrameContent"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    content->setAttribute(Qt::WA_TranslucentBackground, false);
    content->setLayout(barsLayout);
    auto *outer = new QVBoxLayout(m_foregroundFrame);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);
    m_previewFrame->applyAuthorizeStyle(holder->authorizeState());
    // The first call that really fits the window: adjustSize returns at once without a holder, as
    // during show(). It comes before the handle, whose position is taken from the overlay's size.
    adjustSize();
    if (auto *bar = qobject_cast<PreviewControlBar *>(m_controlBar)) {
        bar->show();
        bar->setContentVisible(true);
    }
    m_previewHolder->render();

    User *seatUser = m_previewHolder->user();
    if (m_isTeacher) {
        // The button is still down from the drag out of the seat, but this window never got the
        // press. Grabbing the mouse brings it the moves, and winEvent makes up the missing press.
        if (mode != 3 || (seatUser && seatUser->isTeacher()))
            setMouseGrabbed(true);
        else
            m_isDragging = false;
        // The handle exists only on the teacher's side, so handleResizeEvent needs no role check
        // of its own.
        if (!m_resizeHandle && (mode != 3 || (seatUser && seatUser->isStudent()))) {
            m_resizeHandle = new QLabel(m_foregroundFrame);
            m_resizeHandle->setPixmap(QPixmap(QStringLiteral(":/icon/images/floatpreview_drag.png")));
            m_resizeHandle->setFocusPolicy(Qt::NoFocus);
            m_resizeHandle->setAttribute(Qt::WA_TranslucentBackground);
            // A square of 20 pixels in the lower right corner; resizeEvent keeps it there.
            m_resizeHandle->setGeometry(m_foregroundFrame->width() - 20, m_foregroundFrame->height() - 20, 20, 20);
            // Arranged windows take their size from their cell, so the handle is hidden for them.
            m_resizeHandle->setVisible(!autoAdjustOn() && mode != 3);
            m_resizeHandle->installEventFilter(this);
        }
    }
    connect(m_previewFrame->foregroundFrame(), &VideoForegroundFrame::signal_enter, this, &FloatPreviewFrame::mouseEnter);
}

void FloatPreviewFrame::createPreviewHolder(PreviewVideoHolder *holder)
{
    // The new holder works on the same video source as the seat's holder; the source is then
    // pointed at this window's canvas.
    m_previewHolder = std::make_shared<PreviewVideoHolder>(holder->user(), holder->sourceType(), holder->videoSource(),
                                                           m_previewFrame, holder->streamTypes(), false);
    m_previewHolder->setAuthorizeState(holder->authorizeState());
    if (holder->sourceType() == VideoSourceLocalCamera) {
        if (auto *camera = dynamic_cast<ICameraCapture *>(holder->videoSource()))
            camera->setPreviewFrame(m_previewFrame->renderWindow());
    } else if (holder->sourceType() == VideoSourceRemotePlayer) {
        if (auto *player = qobject_cast<PlayerAdapter *>(holder->videoSource()))
            player->setVideoFrame(m_previewFrame->renderWindow());
    }
    // Device and volume changes reach the seat's holder. Chaining signal to signal repeats them on
    // the copy, and Qt ends the link when either holder is destroyed.
    connect(holder, &VideoHolder::signal_streamDeviceStatusUpdated, m_previewHolder.get(),
            &VideoHolder::signal_streamDeviceStatusUpdated);
    connect(holder, &VideoHolder::signal_volumeChanged, m_previewHolder.get(), &VideoHolder::signal_volumeChanged);
}

void FloatPreviewFrame::createPreviewFrame()
{
    m_previewFrame = new FloatWindowPreviewFrame(m_videoFrame);
    m_previewFrame->setObjectName(QStringLiteral("FloatWindowPreviewFrame"));
    m_previewFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_previewFrame->setFixedWidth(m_videoFrame->width());
    // With a ratio of 4 to 3 a width of 640 gives a height of 480. This is a first size only;
    // adjustSize later sets that of the video frame.
    m_previewFrame->setFixedHeight(int(m_videoFrame->width() / m_ratioWidth * m_ratioHeight));
    m_previewFrame->setAttribute(Qt::WA_TranslucentBackground);
    if (!m_isTeacher)
        m_previewFrame->setAttribute(Qt::WA_ShowWithoutActivating);
    connect(m_previewFrame, &PreviewFrame::signal_doubleClicked, this, &FloatPreviewFrame::doubleClickFrame);
    connect(m_previewFrame, &PreviewFrame::signal_doubleClicked_sensors, this,
            &FloatPreviewFrame::doubleClickPreview_sensors);
}

QWidget *FloatPreviewFrame::createControlBar(PreviewVideoHolder *holder)
{
    // attachPreview leaves the control bar out of the layout when this gives null.
    if (!holder)
        return nullptr;
    auto *bar = new PreviewControlBar(m_foregroundFrame, holder);
    bar->setAttribute(Qt::WA_TranslucentBackground);
    bar->setupUi();
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setToPrimaryButtonVisible(false);
    bar->setObjectName(QStringLiteral("previewControlBar"));
    return bar;
}

QWidget *FloatPreviewFrame::createStatusBar(PreviewVideoHolder *holder)
{
    auto *bar = new RyPreviewStatusBar(m_foregroundFrame, holder);
    bar->setAttribute(Qt::WA_TranslucentBackground);
    bar->setup();
    return bar;
}

void FloatPreviewFrame::detachPreview()
{
    // Both timers end first, so that no tick works on a window being taken apart.
    if (m_hoverTimerId) {
        killTimer(m_hoverTimerId);
        m_hoverTimerId = 0;
    }
    stopFollowTimer();
    // The id is read and the signal sent while the holder is still there. Receivers get a plain
    // pointer, and this window gives up its share right after, so they must not keep it.
    if (m_previewHolder) {
        FloatPreviewAutoAdjustMgr::instance()->removeFloatSeatInfo(m_previewHolder->actorId());
        emit signal_onDetachPreview(m_previewHolder.get());
    }
    // From here on adjustSize and both drop methods return early, as they need a holder.
    m_previewHolder.reset();
    setTopLevelWindow(false, false);
    if (m_previewFrame)
        m_previewFrame->hide();
    if (m_videoFrame) {
        m_videoFrame->hide();
        // Deleted later, so that a call that came from an event of a widget inside it can still
        // finish. The preview frame is its child and goes with it.
        m_videoFrame->deleteLater();
    }
    // Cleared at once although the deletion is still to come, because setVisible, raise and
    // adjustSize take a set pointer for a usable widget.
    m_videoFrame = nullptr;
    m_foregroundFrame = nullptr;
    m_resizeHandle = nullptr;
    m_previewFrame = nullptr;
    m_dropTarget = nullptr;
    m_isHandleResizing = false;
}

void FloatPreviewFrame::adjustSize()
{
    if (!m_previewHolder)
        return;
    // Reports the geometry found on entry, once per change. Steps of a drag or of a handle resize
    // are held back until it ends.
    if (!m_isDragging && !m_isResizing && geometry() != m_lastGeometry) {
        m_lastGeometry = geometry();
        reportGeometry(m_lastGeometry);
    }
    int pad = 3;
    int border = m_borderWidth;
    // Arranged and gathered windows fill their area, without border or padding.
    if (autoAdjustOn() || m_isGatherMode) {
        pad = 0;
        border = 0;
    }
    int w = 0;
    int h = 0;
    if (border != 0) {
        // Takes the largest size of the right ratio that fits inside the border, in whole ratio
        // units. With 4 to 3 and a border of 3, a window of 646 by 500 becomes 640 by 480 inside
        // and 646 by 486 with the padding.
        w = width() - 2 * border;
        w -= w % int(m_ratioWidth);
        h = int(w / m_ratioWidth * m_ratioHeight);
        // The height is the limit here. In the same setting 646 by 400 leaves 394, cut to 393 as a
        // multiple of 3, which gives a width of 524 and a window of 530 by 399.
        if (h > geometry().height() - 2 * border) {
            h = geometry().height() - 2 * border;
            h -= h % int(m_ratioHeight);
            w = int(h / m_ratioHeight * m_ratioWidth);
        }
        w += 2 * pad;
        h += 2 * pad;
    } else {
        w = width();
        // An arranged window keeps the height of its cell even if the ratio does not match; a
        // gathered one derives it from the width.
        h = autoAdjustOn() ? height() : int(geometry().width() / m_ratioWidth * m_ratioHeight);
    }
    setGeometry(x(), y(), w, h);
    if (m_videoFrame) {
        // As a window it needs screen coordinates, as an embedded child those of its parent.
        if (m_videoFrame->isWindow())
            m_videoFrame->setGeometry(geometry());
        else
            m_videoFrame->setGeometry(0, 0, width(), height());
    }
    if (m_previewFrame) {
        m_previewFrame->move(0, 0);
        // Takes the size the video frame was given just above, so the order of these two blocks
        // matters.
        m_previewFrame->setFixedSize(m_videoFrame->size());
        m_previewFrame->updateLayout();
    }
}

void FloatPreviewFrame::setAspectRatio(int width, int height)
{
    if (float(width) == m_ratioWidth && float(height) == m_ratioHeight)
        return;
    m_ratioWidth = float(width);
    m_ratioHeight = float(height);
    // The height stays and the width follows: going from 4 to 3 to 16 to 9 at a height of 480
    // gives a width of 853.
    setGeometry(x(), y(), int(this->height() / m_ratioHeight * m_ratioWidth), this->height());
}

void FloatPreviewFrame::setGatherMode()
{
    // attachPreview reads both flags, so only a call made before it keeps the mouse grab, the
    // handle and the tool tip away. Without the teacher flag the window also ignores dragging.
    m_isTeacher = false;
    m_isGatherMode = true;
}

void FloatPreviewFrame::setMouseGrabbed(bool grab)
{
    // Remembered beside Qt's own grabber, since event() turns mouse events into messages only when
    // both agree.
    m_isMouseGrabbed = grab;
    if (grab)
        grabMouse();
    else
        releaseMouse();
}

void FloatPreviewFrame::stopHoverWatch()
{
    if (m_hoverTimerId) {
        killTimer(m_hoverTimerId);
        m_hoverTimerId = 0;
    }
    // Acts as if the cursor had left: the handle is hidden and a changed geometry is reported,
    // unless a resize is under way.
    mouseEnter(false);
}

void FloatPreviewFrame::emitGeometry()
{
    // Sends the geometry even if it has not changed and also in gather mode, where reportGeometry
    // stays silent.
    emit signal_onGeometryChanged(this, geometry());
}

void FloatPreviewFrame::reportGeometry(const QRect &rect)
{
    if (!m_isGatherMode)
        emit signal_onGeometryChanged(this, rect);
}

void FloatPreviewFrame::setVisible(bool visible)
{
    // Only a request to show waits for the main window; hiding goes through in any case.
    if (visible && (windowFlags() & Qt::Window)) {
        MainWindow *mainWindow = MainWindow::instance();
        if (mainWindow && mainWindow->isMinimized()) {
            // The base remembers the dropped request, so the window comes back with the main window.
            if (isTopLevelWindow())
                FrameBase::setVisible(true);
            return;
        }
    }
    FrameBase::setVisible(visible);
    if (m_previewFrame)
        m_previewFrame->setVisible(visible);
    // The video frame is a window of its own: it follows the floating window both ways.
    if (m_videoFrame)
        m_videoFrame->setVisible(visible);
    // Shown native windows stack anew: the video frame must go back over the background window.
    if (visible && m_videoFrame)
        raise();
}

void FloatPreviewFrame::raise()
{
    // Goes from bottom to top: background, video, overlay. In another order the background would
    // cover the picture, or the picture the bars.
    QWidget::raise();
    if (m_videoFrame)
        m_videoFrame->raise();
    if (m_foregroundFrame)
        m_foregroundFrame->raise();
}

void FloatPreviewFrame::windowStateChanged(Qt::WindowStates windowState)
{
    qDebug() << "FloatPreviewFrame::windowStateChanged:" << windowState;
    if (!m_videoFrame)
        return;
    if (windowState & Qt::WindowMinimized) {
        // Hidden but still wanted: the frame manager shows it again when the main window comes
        // back, while a window its container hid stays hidden.
        restoreVisible(false);
        return;
    }
    if (isVisible()) {
        if (m_foregroundFrame) {
            // Qt normally keeps this flag itself. Setting it by hand makes the overlay count as on
            // screen when the update asks for a repaint.
            m_foregroundFrame->setAttribute(Qt::WA_Mapped);
            m_foregroundFrame->update();
        }
        // The window is visible already; the call is made for the frames inside, which are shown
        // again and restacked by raise.
        setVisible(true);
    }
}

void FloatPreviewFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_background->paint(painter, size(), "FloatPreviewFrame::paintEvent:");
}

void FloatPreviewFrame::resizeEvent(QResizeEvent *event)
{
    FrameBase::resizeEvent(event);
    adjustSize();
    // Placed after adjustSize, which gives the overlay's frame its new size; the handle is
    // positioned from the overlay's corner.
    if (m_resizeHandle && m_foregroundFrame)
        m_resizeHandle->move(m_foregroundFrame->width() - 20, m_foregroundFrame->height() - 20);
}

void FloatPreviewFrame::mouseEnter(bool isEnter)
{
    if (isEnter) {
        if (!m_resizeHandle)
            return;
        // Asked at each enter, because arrangement can be switched on or off after the handle was
        // made.
        if (autoAdjustOn()) {
            m_resizeHandle->setCursor(Qt::ArrowCursor);
            m_resizeHandle->hide();
        } else {
            m_resizeHandle->show();
            m_resizeHandle->setCursor(Qt::SizeFDiagCursor);
            if (m_foregroundFrame)
                m_foregroundFrame->setCursor(Qt::ArrowCursor);
        }
        return;
    }
    // During a resize the cursor can run ahead of the window's edge; hiding the handle then would
    // break off the resize.
    if (m_isHandleResizing || m_isResizing)
        return;
    if (m_resizeHandle) {
        m_resizeHandle->setCursor(Qt::ArrowCursor);
        m_resizeHandle->hide();
    }
    m_isHandleResizing = false;
    m_isResizing = false;
    // Catches a change that adjustSize has not reported yet. The comparison keeps the same
    // geometry from being sent twice.
    if (geometry() != m_lastGeometry) {
        m_lastGeometry = geometry();
        reportGeometry(m_lastGeometry);
    }
}

void FloatPreviewFrame::startHoverTimerIfInside()
{
    // The overlay also gets a Leave when the cursor merely passes to something lying over it.
    // While the cursor is still inside, its position is polled every 50 ms, and timerEvent ends
    // the hover once it is really outside.
    if (!m_hoverTimerId && geometry().contains(QCursor::pos()))
        m_hoverTimerId = startTimer(50, Qt::CoarseTimer);
}

// ---- Dragging, dropping and placing ----

void FloatPreviewFrame::mousePressEvent(QMouseEvent *event)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:FloatPreviewFrame::mousePressEvent:" << this;
    if (!m_isTeacher || event->button() != Qt::LeftButton)
        return;
    // Kept relative to the window, so that moveWithMouse can hold this very point under the
    // cursor.
    m_pressPos = std::make_shared<QPoint>(event->pos());
    if (m_isDragging)
        moveWithMouse(event);
}

void FloatPreviewFrame::moveWithMouse(QMouseEvent *event)
{
    // Pressed at (50, 20) with the cursor now at (500, 300) on the screen, the window goes to
    // (450, 280). m_pressPos must be set.
    setGeometry(int(event->screenPos().x()) - m_pressPos->x(), int(event->screenPos().y()) - m_pressPos->y(), width(),
                height());
    // Takes the video window along, which does not move with its parent.
    adjustSize();
}

void FloatPreviewFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:FloatPreviewFrame::mouseMoveEvent:" << this;
    if (!m_pressPos || !m_isTeacher)
        return;
    // A move of up to 5 pixels on both axes still counts as a click, so a shaky double click does
    // not become a drag; 6 on either axis starts one.
    if (!m_isDragging
        && (qAbs(m_pressPos->x() - event->pos().x()) > 5 || qAbs(m_pressPos->y() - event->pos().y()) > 5))
        onStartDrag();
    // Tested again because onStartDrag refuses while the windows are arranged.
    if (m_isDragging) {
        if (isDebugLogEnabled)
            qDebug() << "upplatform:FloatPreviewFrame::mouseMoveEvent:adjustPositionByPoint:" << this;
        moveWithMouse(event);
        emit signal_onDragingMove(this);
    }
}

void FloatPreviewFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:FloatPreviewFrame::mouseReleaseEvent:" << this;
    if (!m_isTeacher)
        return;
    if (m_isDragging) {
        // Moves to the point of release first, since onDrop measures the overlap from the window's
        // geometry.
        if (m_pressPos)
            moveWithMouse(event);
        onDrop();
        mouseEnter(true);
        setMouseGrabbed(false);
    }
    // Without a press point later moves do nothing, and winEvent knows that the next grab needs a
    // made-up press.
    m_pressPos.reset();
    // Also frees the mouse when the release ended no drag.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void FloatPreviewFrame::onStartDrag()
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:FloatPreviewFrame::onStartDrag:" << this;
    // Arranged windows belong to their cells and cannot be dragged away.
    if (autoAdjustOn())
        return;
    // A drop that misses can return here. A window dragged straight out of its seat does not pass
    // through this method, so its start stays null and onDrop can tell the two apart.
    m_dragStartGeometry = geometry();
    m_isDragging = true;
    emit NotificationCenter::instance()->signal_FloatPreviewDragStatus(true);
    emit signal_onDragingStart(this);
}

void FloatPreviewFrame::toEndState()
{
    qDebug() << "upplatform:FloatPreviewFrame::toEndState:" << this;
    onDrop();
    // No release will come to end the capture taken at the drag out of the seat: kept, it would
    // take the teacher's next press anywhere and drag this window with it.
    if (m_isMouseGrabbed)
        setMouseGrabbed(false);
}

void FloatPreviewFrame::onDrop()
{
    // Cleared before the window is placed, because adjustSize reports no geometry and the follow
    // timer moves nothing during a drag.
    m_isDragging = false;
    emit NotificationCenter::instance()->signal_FloatPreviewDragStatus(false);
    struct Overlap
    {
        QWidget *target;
        double ratio;
    };
    QList<Overlap> overlaps;
    const QRect window = geometry();
    const double area = double(window.width()) * window.height();
    for (const QPointer<QWidget> &target : qAsConst(m_dropTargets)) {
        // A target destroyed since construction has no place left to measure or to land on.
        if (!target)
            continue;
        const QRect common = window.intersected(globalRect(target));
        // The share of this window that lies on the target, not the share of the target: a window
        // of 200 by 150 with 100 by 150 on it gives 0.5. The area test avoids a division by zero.
        const double ratio = common.isEmpty() || area <= 0 ? 0.0 : double(common.width()) * common.height() / area;
        overlaps.append({target, ratio});
    }
    // The stable sort lets the target given first to the constructor win a tie, also when no
    // target is touched at all.
    std::stable_sort(overlaps.begin(), overlaps.end(),
                     [](const Overlap &a, const Overlap &b) { return a.ratio > b.ratio; });
    // No target, or a window dragged straight out of its seat that has no start to go back to.
    if (overlaps.isEmpty() || (overlaps.first().ratio < kMinOverlap && m_dragStartGeometry.isNull())) {
        qDebug() << "upplatform:FloatPreviewFrame::onDrop:back to actorspreviewframe";
        doubleClickFrame(m_previewFrame);
        return;
    }
    QWidget *best = overlaps.first().target;
    // The drop missed, but the window had a place before. Modes 2 and 4 send the seat back; in the
    // others the window returns to its start, measured against the target with the largest
    // overlap.
    if (overlaps.first().ratio < kMinOverlap) {
        qDebug() << "upplatform:FloatPreviewFrame::onDrop:back to actorspreviewframe";
        const int mode = classMode();
        if (mode == 2 || mode == 4)
            doubleClickFrame(m_previewFrame);
        else
            dropOnWidget(best, m_dragStartGeometry, true);
        return;
    }
    // Must be read before m_dropTarget is set on the next line.
    const bool firstDrop = m_dropTarget.isNull();
    m_dropTarget = best;
    qDebug() << "upplatform:FloatPreviewFrame::onDrop:emit signal_onDrop";
    emit signal_onDrop(m_dropTarget, this, firstDrop);
    dropOnWidget(m_dropTarget, geometry(), true);
    // Does nothing unless arrangement is on.
    FloatPreviewAutoAdjustMgr::instance()->adjustFloatSeatPos(PosTypeCell);
    // Asks best and not m_dropTarget: if the drop leads to detachPreview the member is null, and
    // null would count as going back. A move from one spot on the stage to another tracks nothing.
    if (isBackTarget(best))
        SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Offstage_Click"),
                                                              {{"offstage_type", "offstage_drag"}});
    else if (firstDrop)
        SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Onstage_Click"),
                                                              {{"onstage_type", "onstage_drag"}});
}

void FloatPreviewFrame::dropOnWidget(QWidget *target, const QRect &rect, bool follow)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:FloatPreviewFrame::dropOnWidget";
    // Gathered windows are placed freely even while arrangement is on.
    if (autoAdjustOn() && !m_isGatherMode)
        dropOnWidgetAutoAdjust(target, rect, false);
    else
        dropOnWidgetNormal(target, rect, follow);
}

void FloatPreviewFrame::dropOnWidgetNormal(QWidget *target, const QRect &rect, bool follow)
{
    if (!m_previewFrame || !m_previewHolder) {
        qDebug() << "error:FloatPreviewFrame::dropOnWidgetNormal:but previewFrame or previewVideoHolder is null";
        return;
    }
    stopFollowTimer();
    // Comes before the target's geometry is read, as the target may be null here.
    if (isBackTarget(target)) {
        qDebug() << "upplatform:dropOnWidgetNormal:doubleClickFrame back to actorspreviewframe:" << this;
        doubleClickFrame(m_previewFrame);
        return;
    }
    const QRect t = globalRect(target);
    QRect r = rect;
    // Shrinks by width, then by height, keeping the ratio. With 4 to 3, a window of 640 by 480 on
    // a target of 400 by 200 becomes 400 by 300 and then 266 by 200.
    if (t.width() < r.width()) {
        r.setWidth(t.width());
        r.setHeight(int(r.width() / m_ratioWidth * m_ratioHeight));
    }
    if (t.height() < r.height()) {
        r.setHeight(t.height());
        r.setWidth(int(r.height() / m_ratioHeight * m_ratioWidth));
    }
    bool moved = false;
    // The size fits the target by now, so moving the window to one edge cannot push it over the
    // opposite one.
    if (r.left() < t.left()) {
        r.moveLeft(t.left());
        moved = true;
    }
    if (r.right() > t.right()) {
        r.moveRight(t.right());
        moved = true;
    }
    if (r.top() < t.top()) {
        r.moveTop(t.top());
        moved = true;
    }
    if (r.bottom() > t.bottom()) {
        r.moveBottom(t.bottom());
        moved = true;
    }
    // The offset within the target is what the follow timer holds on to when the target moves.
    m_posInTarget = target->mapFromGlobal(r.topLeft());
    setGeometry(r);
    // Ten ticks of 200 ms keep the window in place for about two seconds while the target may
    // still be moving.
    if (follow)
        startFollowTimer(200, 10);
    adjustSize();
    // Sent only if the window had to be pushed back inside the target; shrinking alone does not
    // count.
    if (moved)
        emit signal_onAutoAjustPos(this);
}

void FloatPreviewFrame::dropOnWidgetAutoAdjust(QWidget *target, const QRect &rect, bool)
{
    // The last parameter has no effect here: an arranged window is not followed by the timer.
    if (!m_previewFrame || !m_previewHolder)
        return;
    stopFollowTimer();
    if (isBackTarget(target)) {
        stopFollowTimer();
        doubleClickFrame(m_previewFrame);
        qDebug() << "upplatform:dropOnWidgetAutoAdjust:doubleClickFrame";
        return;
    }
    // rect only sets the remembered offset; the window itself goes to its cell, or stays where it
    // is if it was never given one.
    m_posInTarget = target->mapFromGlobal(rect.topLeft());
    // Snap back into the cell the arrangement gave, even one on the screen's left or top edge
    // (x or y 0): a stage at the screen's corner puts its first cells there.
    if (m_hasTargetRect)
        setGeometry(m_targetRect);
    adjustSize();
    emit signal_onAutoAjustPos(this);
}

void FloatPreviewFrame::placeOnWidget(QWidget *widget, const QRect &rect)
{
    // rect is relative to the widget, or in screen coordinates when there is none. A null widget
    // then counts as a back target in the drop.
    const QRect r(widget ? widget->mapToGlobal(rect.topLeft()) : rect.topLeft(), rect.size());
    m_dropTarget = widget;
    // Lets adjustSize report the new place, which it does not do during a drag.
    m_isDragging = false;
    dropOnWidget(widget, r, true);
    if (m_isTeacher && QWidget::mouseGrabber() == this)
        releaseMouse();
    // Unlike the arrangement, which only looks a state up, this creates one for a user without it.
    // The drop above may have sent the seat back, hence the test.
    if (m_previewHolder && m_previewFrame)
        m_previewFrame->updateControlBar(UserManager::instance()->getOrCreateUserState(m_previewHolder->actorId()));
}

void FloatPreviewFrame::moveToRect(const QRect &rect, enPosType type)
{
    // Kept so that dropOnWidgetAutoAdjust can snap the window back after a later drop.
    m_targetRect = rect;
    m_hasTargetRect = true;
    // A timer still running would pull the window back to its old offset in the target.
    stopFollowTimer();
    setGeometry(m_targetRect);
    adjustSize();
    // The centred size is kept on its target by a short follow; without a target there is
    // nothing to follow.
    if (type == PosTypeCenterFix && m_dropTarget) {
        // Called directly because arrangement can still be on at this point, as when it is being
        // switched off, and dropOnWidget would then choose the cell. It also started a slow
        // follow, which the next line replaces with 600 ticks at 1 ms.
        dropOnWidgetNormal(m_dropTarget, m_targetRect, true);
        startFollowTimer(1, 600);
    }
    // The arranged windows lie over the stage and would otherwise cover a visible chat view.
    if (autoAdjustOn())
        raiseChatView();
}

void FloatPreviewFrame::getCenterFixPos(QRect &rect, int height)
{
    // The window gets 35 % of the given height and is centred in rect. For a height of 800, a
    // ratio of 4 to 3 and a cell of 600 by 400 at (0, 0), the result is 373 by 280 at (113, 60).
    const int h = int(height * 7 / 20);
    // Worked out before setHeight, since centring needs the old height.
    const int top = rect.top() + (rect.height() - h) / 2;
    const int w = int(h / m_ratioHeight * m_ratioWidth);
    // A window at least as wide as the cell keeps the cell's left edge.
    if (w < rect.width())
        rect.translate(qAbs(rect.width() - w) / 2, 0);
    rect.setHeight(h);
    rect.setWidth(w);
    rect.moveTop(top);
    qDebug() << "FloatPreviewFrame::getCenterFixPos rect:" << rect;
}

void FloatPreviewFrame::dropOnStage()
{
    // Does what onDrop does for a hit, but without measuring: the first living target that does
    // not send the seat back is taken, and with none nothing changes.
    QWidget *stage = nullptr;
    for (const QPointer<QWidget> &target : qAsConst(m_dropTargets)) {
        if (target && !isBackTarget(target)) {
            stage = target;
            break;
        }
    }
    if (!stage)
        return;
    m_isDragging = false;
    const bool firstDrop = m_dropTarget.isNull();
    m_dropTarget = stage;
    emit signal_onDrop(m_dropTarget, this, firstDrop);
    dropOnWidget(stage, geometry(), true);
    FloatPreviewAutoAdjustMgr::instance()->adjustFloatSeatPos(PosTypeCell);
}

void FloatPreviewFrame::doubleClickFrame(const PreviewFrame *frame)
{
    qDebug() << "upplatform:FloatPreviewFrame::doubleClickFrame:" << frame;
    // The drop methods also call this to send a seat back. It does nothing on the student side,
    // and after detachPreview, when m_previewFrame is null.
    if (!m_isTeacher || !frame || frame != m_previewFrame)
        return;
    // Comes before the signal, whose receivers may detach the window and so release the holder
    // with the id.
    if (m_previewHolder)
        FloatPreviewAutoAdjustMgr::instance()->removeFloatSeatInfo(m_previewHolder->actorId());
    emit signal_doubleClickFloatFrame(this);
    if (isDebugLogEnabled)
        qDebug() << "upplatform:FloatPreviewFrame::signal_doubleClickFloatFrame";
}

void FloatPreviewFrame::doubleClickPreview_sensors(const PreviewFrame *)
{
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Offstage_Click"),
                                                          {{"offstage_type", "offstage_double_click"}});
}

void FloatPreviewFrame::stopFollowTimer()
{
    if (m_followTimerId)
        killTimer(m_followTimerId);
    // Timer ids from Qt are not 0, so 0 can stand for no timer.
    m_followTimerId = 0;
    m_followTicks = 0;
}

void FloatPreviewFrame::startFollowTimer(int intervalMs, int ticks)
{
    // Only one follow runs at a time; without this the id of the old timer would be lost and it
    // could not be stopped.
    stopFollowTimer();
    m_followTimerId = startTimer(intervalMs, Qt::CoarseTimer);
    m_followTicks = ticks;
}

void FloatPreviewFrame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_hoverTimerId) {
        // While the handle is dragged the cursor may leave the window for a moment, and that does
        // not end the hover.
        if (!m_isHandleResizing && !geometry().contains(QCursor::pos())) {
            killTimer(m_hoverTimerId);
            m_hoverTimerId = 0;
            mouseEnter(false);
        }
        return;
    }
    if (event->timerId() != m_followTimerId) {
        FrameBase::timerEvent(event);
        return;
    }
    if (!m_dropTarget)
        return;
    // A count of 10 gives ten ticks that place the window; the eleventh takes it to -1 and stops
    // the timer.
    if (--m_followTicks < 0) {
        stopFollowTimer();
        return;
    }
    // The tick is used up all the same, so a long drag can outlast the follow.
    if (m_isDragging || m_isHandleResizing)
        return;
    // The target has become too small for the window at its offset. A target 800 wide with the
    // window at 500 and 320 wide lacks 20 pixels, so the window is clamped to 480. The normal drop
    // stops the timer and, without follow, does not start it again.
    if (m_dropTarget->width() < m_posInTarget.x() + width() || m_dropTarget->height() < m_posInTarget.y() + height()) {
        dropOnWidget(m_dropTarget, geometry(), false);
    } else {
        move(m_dropTarget->mapToGlobal(m_posInTarget));
        adjustSize();
    }
}

// The handle's presses may reach the overlay it lies on; they count as the handle's by position.
bool FloatPreviewFrame::isHandleEvent(QObject *watched, QEvent *event) const
{
    // The caller has checked that the handle exists; below it is used without a test.
    if (watched == m_resizeHandle)
        return true;
    if (watched != m_foregroundFrame)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress)
        return m_resizeHandle->isVisible()
               && m_resizeHandle->geometry().contains(static_cast<QMouseEvent *>(event)->pos());
    // Once the resize has begun, moves and the release count wherever they happen, because the
    // cursor can slip off the small handle.
    return m_isHandleResizing && (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease);
}

bool FloatPreviewFrame::handleResizeEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    // The handle's other events (paint, enter, leave) carry no mouse position to read.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // The event may come from the overlay or from the handle, so the position is taken from the
    // screen and put into the handle's coordinates.
    const QPoint pos = m_resizeHandle->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPos());
    switch (type) {
    case QEvent::MouseButtonPress:
        m_isHandleResizing = true;
        m_handlePressPos = pos;
        m_pressPos = std::make_shared<QPoint>(pos);
        if (m_previewFrame)
            emit signal_left(m_previewFrame);
        return true;
    case QEvent::MouseMove:
        if (!m_isHandleResizing)
            return false;
        {
            // Keeps adjustSize from reporting each step; the release reports the final geometry
            // once.
            m_isResizing = true;
            // The handle moves with the corner, so the difference is what was added since the last
            // step: pressed at 10 and now at 40 makes the window 30 wider, after which the cursor
            // is at 10 again. The width stops at 162, and vertical movement has no effect.
            const int w = qMax(162, width() + (pos.x() - m_handlePressPos.x()));
            const int h = int(w / m_ratioWidth * m_ratioHeight);
            setGeometry(x(), y(), w, h);
        }
        return true;
    case QEvent::MouseButtonRelease:
        m_isHandleResizing = false;
        m_isResizing = false;
        // Back to idle: the handle's press point must not start a drag on a later move.
        m_pressPos.reset();
        if (m_previewFrame)
            emit signal_enter(m_previewFrame);
        if (geometry() != m_lastGeometry) {
            m_lastGeometry = geometry();
            reportGeometry(m_lastGeometry);
        }
        return true;
    default:
        return false;
    }
}

bool FloatPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The handle goes first; otherwise a press on it would also start a drag of the window.
    if (m_resizeHandle && isHandleEvent(watched, event) && handleResizeEvent(event))
        return true;
    if (watched == m_foregroundFrame || watched == m_resizeHandle) {
        if (event->type() == QEvent::Leave)
            startHoverTimerIfInside();
        else if (event->type() == QEvent::WindowActivate && autoAdjustOn())
            raiseChatView();
    }
    // Events of the handle that are not part of a resize go to the base, as does everything on the
    // student side.
    if (watched != m_foregroundFrame || !m_isTeacher)
        return FrameBase::eventFilter(watched, event);
    // The cast is done before the type is known, but the pointer is used only in the three mouse
    // cases.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (isDebugLogEnabled)
            qDebug() << "upplatform:FloatPreviewFrame::eventFilter:MouseButtonPress:" << this << ",obj" << watched;
        mousePressEvent(mouse);
        return true;
    case QEvent::MouseMove:
        if (isDebugLogEnabled)
            qDebug() << "upplatform:FloatPreviewFrame::eventFilter:MouseMove:" << this << ",obj" << watched;
        mouseMoveEvent(mouse);
        return true;
    case QEvent::MouseButtonRelease:
        if (isDebugLogEnabled)
            qDebug() << "upplatform:FloatPreviewFrame::eventFilter:MouseButtonRelease:" << this << ",obj" << watched;
        mouseReleaseEvent(mouse);
        return true;
    default:
        return FrameBase::eventFilter(watched, event);
    }
}

bool FloatPreviewFrame::event(QEvent *event)
{
    // While this window holds the mouse, its moves and the release arrive as the captured
    // Windows messages would.
    if (m_isMouseGrabbed && QWidget::mouseGrabber() == this
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        MSG message{};
        message.message = event->type() == QEvent::MouseMove ? WM_MOUSEMOVE : WM_LBUTTONUP;
        // The flag is set only while the left button is held, since winEvent drags on no other
        // move.
        message.wParam = (mouse->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
        // Packs each coordinate into 16 bits; winEvent reads them back as signed, so positions
        // left of or above the window stay negative.
        message.lParam = MAKELPARAM(mouse->pos().x(), mouse->pos().y());
        message.pt = {mouse->globalPos().x(), mouse->globalPos().y()};
        long result = 0;
        nativeEvent(QByteArrayLiteral("windows_generic_MSG"), &message, &result);
        // Ends the handling here, as the base would call mouseMoveEvent or mouseReleaseEvent a
        // second time.
        return true;
    }
    return FrameBase::event(event);
}

bool FloatPreviewFrame::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // Messages that Qt itself delivers from Windows take this way too, not just those built in
    // event().
    if (eventType == "windows_generic_MSG")
        return winEvent(static_cast<MSG *>(message), result);
    return FrameBase::nativeEvent(eventType, message, result);
}

bool FloatPreviewFrame::winEvent(MSG *message, long *)
{
    // Messages count only while this window holds the mouse; otherwise the overlay's event filter
    // does the work.
    if (!m_isTeacher || QWidget::mouseGrabber() != this)
        return false;
    const QPoint point(GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam));
    // Where the cursor was: the point is relative to the window as it stood when the message came,
    // before the first move's jump shifts it.
    const QPoint global = mapToGlobal(point);
    if (message->message == WM_MOUSEMOVE && (message->wParam & MK_LBUTTON)) {
        // No press has been seen, so the window was just dragged out of its seat. A press at its
        // centre is made up, and as m_isDragging is already set, mousePressEvent moves the window
        // until its centre lies under the cursor.
        if (!m_pressPos) {
            m_isDragging = true;
            move(mapToGlobal(QPoint(width() / 2, height() / 2)));
            adjustSize();
            // Worked out again because adjustSize may have changed the size.
            const QPoint centre(width() / 2, height() / 2);
            QMouseEvent press(QEvent::MouseButtonPress, centre, QCursor::pos(), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            if (isDebugLogEnabled)
                qDebug() << "upplatform:FloatPreviewFrame::winEvent:mousePressEvent:";
            mousePressEvent(&press);
        }
        // Uses the screen position taken before the jump. moveWithMouse works from that one, so
        // the outdated local point does no harm to the drag.
        QMouseEvent move(QEvent::MouseMove, point, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        if (isDebugLogEnabled)
            qDebug() << "upplatform:FloatPreviewFrame::winEvent:mouseMoveEvent:";
        mouseMoveEvent(&move);
    } else if (message->message == WM_LBUTTONUP) {
        QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        if (isDebugLogEnabled)
            qDebug() << "upplatform:FloatPreviewFrame::winEvent:mouseReleaseEvent:";
        mouseReleaseEvent(&release);
    }
    // Returning false lets Qt go on with its own handling of the message.
    return false;
}
