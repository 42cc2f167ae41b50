/*
 * Shows one video seat as a stack of layers: a canvas fills the frame, and a foreground placed
 * over it in screen coordinates carries the placeholder seat, the control bars, the raised-hand
 * mark and the group colour bar. Mouse input lands on the foreground, passes through eventFilter
 * into the frame's own handlers and leaves as drag, double-click, enter and left signals. The
 * placeholder and the bars are found by object name at each use, so deleting one leaves no stale
 * pointer, but a changed name is silently missed. seatPending_ and videoNormal_ carry the choice
 * between placeholder and video across calls. recycle() strips what belonged to one holder so that
 * the same frame can serve the next.
 */
#include "view/previewframe/PreviewFrame.h"

#include "ClientContext.h"
#include "model/UserState.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "view/previewframe/FlickerManager.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/VideoCanvas.h"
#include "view/previewframe/VideoForegroundFrame.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {
// Runs during static initialisation, so the pointer type is registered before a frame can send it
// as a queued signal argument.
const int kRegistered = qRegisterMetaType<const PreviewFrame *>();
const char kHandsUpWork[] = "flickHandsUp";
const char kSeatPicture[] = "bg_large_class_seat.png";
// %1 is the picture's file name, %2 and %3 its width and height in pixels. Both users of this
// template must fill it the same way, because setSeatIcon compares the finished text to decide
// whether anything changed.
const char kSeatIconStyle[] = "QToolButton {image: url(':/bkg/images/%1'); background-color:transparent; border:none;}"
                              "QToolButton { background-position:center; width: %2px; height:%3px;}";

// Without a client context the answer is false, so the raised-hand code then runs as in the other
// class modes.
bool inLargeClass()
{
    ClientContext *context = ClientContext::instance();
    return context && context->getClassMode() == 3;
}
} // namespace

// The foreground is created after the canvas, and seatLayer_ is its child, so the placeholder lies
// over the video and moves, shows and hides with the foreground.
PreviewFrame::PreviewFrame(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("previewFrame"));
    setStyleSheet(QStringLiteral(
        "QFrame{background-color: rgba(0,0,0,2);} QToolTip{background-color:white;color:black;}"));
    canvas_ = new VideoCanvas(this, this);
    foreground_ = new VideoForegroundFrame(this);
    // The foreground covers the frame and receives the mouse first; without this filter the
    // frame's press, move and double-click handlers would not see those events.
    foreground_->installEventFilter(this);
    seatLayer_ = new QFrame(foreground_);
    connect(foreground_, &VideoForegroundFrame::signal_enter, this, &PreviewFrame::mouseEnter);
    // Queued, so the slot runs once control is back in the event loop, after the show that
    // triggered it has finished. By then hideSeat() may have cleared seatPending_, which the slot
    // checks again.
    connect(this, &PreviewFrame::signal_showSeatSize, this, &PreviewFrame::slot_showSeatSize, Qt::QueuedConnection);
}

PreviewFrame::~PreviewFrame()
{
    // Must come first: child widgets are deleted after this body, and a control frame still under
    // the foreground would be destroyed with it.
    returnLentControlFrame();
    if (handsUpIcon_)
        FlickerManager::instance()->work(QLatin1String(kHandsUpWork))->removeWidget(handsUpIcon_);
    // The canvas was given this frame at construction and is destroyed only by the base class
    // destructor, when the PreviewFrame part is already gone. It is therefore told while the frame
    // is still whole.
    canvas_->forgetFrame();
}

// Does nothing when no control frame is lent here, so it can be called repeatedly. Without a main
// window the control frame stays where it is.
void PreviewFrame::returnLentControlFrame()
{
    // The lent control frame belongs to its container, not to the seat.
    if (QWidget *controlFrame = foreground_->findChild<QWidget *>(QStringLiteral("RyPreviewControlFrame"))) {
        if (MainWindow *mainWindow = MainWindow::instance()) {
            controlFrame->setParent(mainWindow);
            // The explicit hide keeps the control frame from appearing along with the main
            // window's other children.
            controlFrame->hide();
        }
    }
}

// Order matters: the lent control frame leaves before any content is deleted, and the final hide()
// comes after the layer flags are restored, so that setVisible() reaches both layers.
void PreviewFrame::recycle()
{
    returnLentControlFrame();
    // The bars were made for the holder that is gone.
    delete foreground_->findChild<QFrame *>(QStringLiteral("qFrameContent"), Qt::FindDirectChildrenOnly);
    // The placeholder stays, back to the look showSeat gives a new one: made again, its picture
    // would be loaded again.
    seatPending_ = false;
    // Only the two labels go; the seat frame and its icon are kept. setSeatIcon also shows the
    // icon again if a device hint had hidden it.
    if (QFrame *seat = seatFrame()) {
        delete seat->findChild<QLabel *>(QStringLiteral("seat_frame_text"));
        delete seat->findChild<QLabel *>(QStringLiteral("shareScreenName"));
        setSeatIcon(QString::fromLatin1(kSeatPicture));
    }
    removeRenderFrame();
    if (handsUpIcon_)
        FlickerManager::instance()->work(QLatin1String(kHandsUpWork))->removeWidget(handsUpIcon_);
    // The icon is a child of the mask and dies with it, so its pointer is only cleared. It was
    // taken out of the flicker work above, which would otherwise keep a deleted widget.
    delete handsUpMask_;
    handsUpMask_ = nullptr;
    handsUpIcon_ = nullptr;
    handsUpEnabled_ = true;
    delete groupColorBar_;
    groupColorBar_ = nullptr;
    // Clearing a style sheet polishes the whole layer again: only where one was set. The overlay's
    // authorisation sheet stays for the next holder, which mostly sets the same.
    if (!seatLayer_->styleSheet().isEmpty())
        seatLayer_->setStyleSheet(QString());
    image_.reset();
    imageRect_ = QRect();
    hintSourceType_ = VideoSourceType(0);
    videoNormal_ = false;
    dragging_ = false;
    lastMousePress_.reset();
    enlarged_ = false;
    setLayersVisible(true, true);
    if (windowOpacity() != 1)
        setOpacity(1);
    hide();
    // hide() marks the frame as explicitly hidden, and Qt then leaves it hidden when it is put
    // into a layout or a new parent. Clearing the mark makes it behave like a new widget that
    // nobody has hidden yet.
    setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

// Only the simple bar is told; the base class version of the bar's setEnlarged does nothing, so
// the effect depends on an override.
void PreviewFrame::setEnlarged(bool enlarged)
{
    enlarged_ = enlarged;
    if (auto *bar = foreground_->findChild<PreviewControlBar *>(QStringLiteral("simplePreviewControlBar")))
        bar->setEnlarged(enlarged);
}

// Null whenever no placeholder exists, which is the normal state while video is shown; callers
// must check.
QFrame *PreviewFrame::seatFrame() const
{
    return foreground_->findChild<QFrame *>(QStringLiteral("seatFrame"));
}

// Works from the current size and places children by hand, as there is no Qt layout here. The seat
// text is only centred again, not shortened again: its elision still fits the width at the last
// setSeatText call.
void PreviewFrame::updateLayout()
{
    lastLayoutSize_ = size();
    const int w = width();
    const int h = height();
    if (QWidget *render = findChild<QWidget *>(QStringLiteral("__render_frame__")))
        render->setGeometry(0, 0, w, h);
    seatLayer_->setGeometry(0, 0, w, h);
    if (QFrame *seat = seatFrame()) {
        seat->setGeometry(0, 0, w, h);
        if (auto *text = seat->findChild<QLabel *>(QStringLiteral("seat_frame_text")))
            text->move(w / 2 - text->width() / 2, h / 2 - text->height() / 2);
        if (auto *share = seat->findChild<QLabel *>(QStringLiteral("shareScreenName")))
            share->setFixedSize(seat->size());
        if (auto *icon = seat->findChild<QToolButton *>(QStringLiteral("seat_frame_icon")))
            icon->move(w / 2 - 25, h / 2 - 25);
    }
    if (groupColorBar_)
        groupColorBar_->resize(w, groupColorBar_->height());
    canvas_->setGeometry(0, 0, w, h);
    // Copies the canvas size, so it has to follow the canvas's setGeometry.
    foreground_->setFixedSize(canvas_->size());
    postForegroundMove();
}

// The zero timer waits for the event loop, when geometry changes still under way have been applied
// and mapToGlobal gives the final position. Passing this as context drops the call if the frame
// dies first. Several queued calls do no harm, since each just moves to the current position.
void PreviewFrame::postForegroundMove()
{
    QTimer::singleShot(0, this, &PreviewFrame::updateForegroundFramePosAsWindow);
}

void PreviewFrame::updateForegroundFramePosAsWindow()
{
    foreground_->move(mapToGlobal(QPoint(0, 0)));
}

// Lighter than recycle(): the placeholder and the video status go, while the bars, the picture,
// the raised hand and the group colour stay.
void PreviewFrame::reset()
{
    qDebug() << "PreviewFrame::reset()";
    canvas_->update();
    hideSeat();
    hintSourceType_ = VideoSourceType(0);
    videoNormal_ = false;
}

// Can be called when a seat already exists: it is only shown again, and its icon, text and share
// label stay as they are. A new seat starts with the default picture in its centre; in a 200x120
// frame the 50x50 icon lands at (75, 35).
void PreviewFrame::showSeat()
{
    QFrame *seat = seatFrame();
    if (!seat) {
        seat = new QFrame(seatLayer_);
        seat->setObjectName(QStringLiteral("seatFrame"));
        seat->setGeometry(0, 0, width(), height());
        seat->setStyleSheet(QStringLiteral("background-color:#20222D;"));
        auto *icon = new QToolButton(seat);
        icon->setObjectName(QStringLiteral("seat_frame_icon"));
        icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        icon->setFixedSize(50, 50);
        icon->setStyleSheet(QString::fromLatin1(kSeatIconStyle).arg(QLatin1String(kSeatPicture)).arg(50).arg(50));
        icon->move(width() / 2 - 25, height() / 2 - 25);
    }
    seat->show();
    // Keeps the placeholder beneath anything else that lives in seatLayer_.
    seat->lower();
}

// Deletes the seat together with its icon and labels, so later text or icon calls do nothing until
// showSeat() runs again. Clearing seatPending_ also cancels a slot_showSeatSize call that is still
// queued.
void PreviewFrame::hideSeat()
{
    seatPending_ = false;
    if (QFrame *seat = seatFrame())
        delete seat;
}

void PreviewFrame::slot_showSeatSize()
{
    if (!seatPending_) {
        qDebug() << "PreviewFrame::slot_showSeatSize Video is Show";
        return;
    }
    // Sizes the layer first, then shows the seat. A seat that does not exist yet is skipped here
    // and takes the frame's size when showSeat() creates it.
    layoutSeat();
    showSeat();
    seatPending_ = false;
}

void PreviewFrame::layoutSeat()
{
    seatLayer_->setGeometry(0, 0, width(), height());
    if (QFrame *seat = seatFrame()) {
        seat->setGeometry(0, 0, width(), height());
        if (auto *icon = seat->findChild<QToolButton *>(QStringLiteral("seat_frame_icon")))
            icon->move(width() / 2 - 25, height() / 2 - 25);
    }
}

// Needs an existing seat and otherwise does nothing. An empty name hides the icon instead of
// removing it, which leaves the centre free for the seat text.
void PreviewFrame::setSeatIcon(const QString &imageName)
{
    QFrame *seat = seatFrame();
    if (!seat)
        return;
    auto *icon = seat->findChild<QToolButton *>(QStringLiteral("seat_frame_icon"));
    if (!icon) {
        icon = new QToolButton(seat);
        icon->setObjectName(QStringLiteral("seat_frame_icon"));
        icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        icon->setFixedSize(50, 50);
        icon->move(seat->width() / 2 - 25, seat->height() / 2 - 25);
    }
    if (imageName.isEmpty()) {
        icon->hide();
        return;
    }
    // A sheet set again, even unchanged, polishes the icon and loads its picture again.
    const QString style = QString::fromLatin1(kSeatIconStyle).arg(imageName).arg(50).arg(50);
    if (icon->styleSheet() != style)
        icon->setStyleSheet(style);
    icon->show();
}

// Needs an existing seat. pixelSize counts only when the label is first made; a later call changes
// the text and keeps the font.
void PreviewFrame::setSeatText(const QString &text, int pixelSize)
{
    QFrame *seat = seatFrame();
    if (!seat)
        return;
    auto *label = seat->findChild<QLabel *>(QStringLiteral("seat_frame_text"));
    if (!label) {
        label = new QLabel(seat);
        label->setObjectName(QStringLiteral("seat_frame_text"));
        label->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);font-size:%1px;color:#ffffff;"
                                            "border-image:none;border:none;")
                                 .arg(pixelSize));
        // A style sheet's font reaches font() only once the widget is polished. Without this, the
        // first elision would measure the text with the default font.
        label->ensurePolished();
    }
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, seat->width()));
    label->adjustSize();
    label->move(seat->width() / 2 - label->width() / 2, seat->height() / 2 - label->height() / 2);
    label->setAlignment(Qt::AlignCenter);
    label->show();
}

// videoNormal_ outlives the call: hideShareScreen() reads it later to decide whether the
// placeholder stays once sharing ends.
void PreviewFrame::setVideoDeviceStatus(VideoSourceType sourceType, StreamDeviceStatus status, const QString &userName)
{
    hintSourceType_ = sourceType;
    if (status == StreamDeviceStatusNormal) {
        hideSeat();
        videoNormal_ = true;
    } else {
        addVideoDeviceStatusHint(sourceType, status, userName);
        videoNormal_ = false;
    }
}

// showSeat() must come first, because the icon and text setters return at once when there is no
// seat. The hint is the user's name alone; source type and status do not change it.
void PreviewFrame::addVideoDeviceStatusHint(VideoSourceType, StreamDeviceStatus, const QString &name)
{
    qDebug() << "PreviewFrame::addVideoDeviceStatusHint";
    showSeat();
    canvas_->update();
    setSeatIcon(QString());
    setSeatText(name, 16);
}

// The label covers the whole seat, and its text comes from the UI settings, not from the argument.
void PreviewFrame::showShareScreen(const QString &)
{
    qDebug() << "PreviewFrame::showShareScreen()";
    QFrame *seat = seatFrame();
    if (!seat) {
        showSeat();
        seat = seatFrame();
    }
    auto *label = seat->findChild<QLabel *>(QStringLiteral("shareScreenName"));
    if (!label) {
        label = new QLabel(seat);
        label->setObjectName(QStringLiteral("shareScreenName"));
        label->setStyleSheet(QStringLiteral("QLabel{border-image:none;color:white;}"));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(seat->size());
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
    label->setText(UISettings::instance()->getString(QStringLiteral("shareScreenTipOnHead")));
    label->show();
    seat->show();
    seat->lower();
    // Puts the label above the seat's own icon and text, which may have been created after it.
    label->raise();
}

// Goes back to what the last device status called for: the placeholder if video was not normal,
// otherwise no seat at all.
void PreviewFrame::hideShareScreen()
{
    qDebug() << "PreviewFrame::hideShareScreen()";
    if (QFrame *seat = seatFrame())
        delete seat->findChild<QLabel *>(QStringLiteral("shareScreenName"));
    showSeat();
    if (videoNormal_)
        hideSeat();
}

// A null picture clears the image, and paintEvent falls back to the plain frame. repaint() draws
// at once instead of waiting for the event loop.
void PreviewFrame::setImage(const QImage *picture, int x, int y, int width, int height)
{
    image_.reset();
    if (picture) {
        // The caller's QImage may go away after this, but the copy shares its pixels; a buffer
        // that the QImage merely wraps must stay alive as long as it is painted.
        image_ = std::make_unique<QImage>(*picture);
        imageRect_ = QRect(x, y, width, height);
    }
    repaint();
}

void PreviewFrame::removeRenderFrame()
{
    if (QWidget *render = findChild<QWidget *>(QStringLiteral("__render_frame__"))) {
        // Detached first because deleteLater() only acts in the event loop; until then findChild
        // would still return the old render frame.
        render->setParent(nullptr);
        render->deleteLater();
    }
}

// States 2 and 3 share one border colour and every other value gets the other. The sheet sits on
// the foreground and selects qFrameContent by name, so it also applies to a content frame created
// later.
void PreviewFrame::applyAuthorizeStyle(int state)
{
    const QString colour = (state == 2 || state == 3) ? QStringLiteral("#00cab0") : QStringLiteral("#00cab002");
    const QString style = QStringLiteral("#qFrameContent {background-color: rgba(0, 0, 0, 2); border: 0px solid %1;}"
                                         " QToolTip{background-color:white;color:black;}")
                              .arg(colour);
    // Set again unchanged, it would polish every widget over the seat again.
    if (foreground_->styleSheet() != style)
        foreground_->setStyleSheet(style);
}

// The simple bar wins if both exist, and only with it is the raised hand updated.
void PreviewFrame::updateControlBar(UserState *state)
{
    if (auto *simple = foreground_->findChild<PreviewControlBar *>(QStringLiteral("simplePreviewControlBar"))) {
        simple->updateUserState(state);
        updateHandsUp(state);
    } else if (auto *full = foreground_->findChild<PreviewControlBar *>(QStringLiteral("previewControlBar"))) {
        full->updateUserState(state);
    }
}

// Creates the mark on first use and fits it to the frame's current size on each call, even when
// state is null or the hand is turned off; in those cases its visibility is left alone.
void PreviewFrame::updateHandsUp(UserState *state)
{
    if (inLargeClass())
        return;
    // A centred square half the frame's height. For 200x120 this gives x = 100 - 30 = 70, y = 30
    // and a side of 60, so its centre is (100, 60).
    const QRect icon(width() / 2 - height() / 4, height() / 4, height() / 2, height() / 2);
    if (handsUpIcon_) {
        handsUpMask_->setGeometry(0, 0, width(), height());
        handsUpIcon_->setGeometry(icon);
    } else {
        handsUpMask_ = new QFrame(foreground_);
        handsUpMask_->setGeometry(0, 0, width(), height());
        handsUpMask_->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,150);"));
        handsUpMask_->hide();
        handsUpIcon_ = new QLabel(handsUpMask_);
        handsUpIcon_->hide();
        handsUpIcon_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        handsUpIcon_->setGeometry(icon);
        handsUpIcon_->setStyleSheet(QStringLiteral("QLabel {image: url(':/icon/images/icon_handsup_video.png');"
                                                   "         background-color: transparent;}"));
    }
    if (!state || !handsUpEnabled_)
        return;
    FlickerWork *work = FlickerManager::instance()->work(QLatin1String(kHandsUpWork));
    const bool up = state->isHandUp();
    if (up)
        work->addWidget(handsUpIcon_);
    else
        work->removeWidget(handsUpIcon_);
    handsUpIcon_->setVisible(up);
    handsUpMask_->setVisible(up);
}

// Turning the hand on only sets the flag; the mark appears with the next updateControlBar() call
// that brings a user with a raised hand. Turning it off takes effect at once.
void PreviewFrame::setHandsUp(bool enabled)
{
    if (inLargeClass())
        return;
    if (enabled) {
        handsUpEnabled_ = true;
        return;
    }
    if (handsUpIcon_) {
        FlickerManager::instance()->work(QLatin1String(kHandsUpWork))->removeWidget(handsUpIcon_);
        handsUpIcon_->hide();
        handsUpMask_->hide();
    }
    // Cleared even before the mark exists, or the first update would show a hand that is turned off.
    handsUpEnabled_ = false;
}

void PreviewFrame::refreshControlBarName()
{
    if (auto *simple = foreground_->findChild<PreviewControlBar *>(QStringLiteral("simplePreviewControlBar")))
        simple->refreshActorName();
}

// The bar is made once and later calls only recolour it. It needs its own show(), because a child
// added to a parent that is already visible stays hidden.
void PreviewFrame::setGroupColor(const QString &colour)
{
    if (!groupColorBar_) {
        groupColorBar_ = new QLabel(foreground_);
        groupColorBar_->setFixedHeight(2);
        groupColorBar_->resize(width(), 2);
        groupColorBar_->show();
    }
    groupColorBar_->setStyleSheet(QStringLiteral("background-color:%1;").arg(colour));
}

// The flags are remembered for setVisible(), so a layer wanted while the frame is hidden appears
// when the frame is shown. The foreground needs both flags: (true, false) shows the canvas alone,
// (false, true) shows neither.
void PreviewFrame::setLayersVisible(bool canvasVisible, bool foregroundVisible)
{
    canvasVisible_ = canvasVisible;
    foregroundVisible_ = foregroundVisible;
    if (canvasVisible) {
        canvas_->setVisible(isVisible());
        foreground_->setVisible(isVisible());
    } else {
        canvas_->hide();
        foreground_->hide();
    }
    if (!foregroundVisible)
        foreground_->hide();
}

// The QFrame selector also matches frames and labels inside seatLayer_. A widget's own sheet wins
// over it, which is how the seat text keeps its border:none while the seat is marked. Unmarking
// sets another sheet, not an empty one; recycle() is what clears it.
void PreviewFrame::setRollCallMarked(bool marked)
{
    seatLayer_->setStyleSheet(marked ? QStringLiteral("QFrame{background-color: rgba(0,0,0,2);border:2px solid #FD9F22; }"
                                                      " QToolTip{background-color:white;color:black;}")
                                     : QStringLiteral("QFrame{background-color: rgba(0,0,0,2);border:none;}"
                                                      " QToolTip{background-color:white;color:black;}"));
}

// Qt applies window opacity only to widgets that are windows and ignores it on embedded ones, so
// each layer is set separately instead of relying on the frame to pass it on.
void PreviewFrame::setOpacity(qreal opacity)
{
    canvas_->setWindowOpacity(opacity);
    foreground_->setWindowOpacity(opacity);
    if (groupColorBar_)
        groupColorBar_->setWindowOpacity(opacity);
    seatLayer_->setWindowOpacity(opacity);
    setWindowOpacity(opacity);
}

void PreviewFrame::makeTransparent()
{
    setOpacity(0);
}

void PreviewFrame::makeOpaque()
{
    setOpacity(1);
}

// show() and hide() both come through here, so the layers follow the frame. With the canvas
// switched off both layers stay hidden and the layout is skipped as well.
void PreviewFrame::setVisible(bool visible)
{
    if (canvasVisible_) {
        canvas_->setVisible(visible);
        if (foregroundVisible_)
            foreground_->setVisible(visible);
        updateLayout();
    }
    QFrame::setVisible(visible);
}

bool PreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != foreground_)
        return QFrame::eventFilter(watched, event);
    // This cast is valid only for the mouse events below; the pointer must not be used in the
    // default branch, where the event may be of another class.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (isDebugLogEnabled)
            qDebug() << "upplatform:PreviewFrame::eventFilter:MouseButtonPress foregroundFrame";
        mousePressEvent(mouse);
        break;
    case QEvent::MouseButtonRelease:
        if (isDebugLogEnabled)
            qDebug() << "upplatform:PreviewFrame::eventFilter:MouseButtonRelease foregroundFrame";
        mouseReleaseEvent(mouse);
        break;
    case QEvent::MouseButtonDblClick:
        if (isDebugLogEnabled)
            qDebug() << "upplatform:PreviewFrame::eventFilter:MouseButtonDblClick foregroundFrame";
        mouseDoubleClickEvent(mouse);
        break;
    case QEvent::MouseMove:
        if (isDebugLogEnabled)
            qDebug() << "upplatform:PreviewFrame::eventFilter:MouseMove foregroundFrame";
        mouseMoveEvent(mouse);
        break;
    default:
        break;
    }
    // The base version returns false, so the foreground still handles the event itself after the
    // frame has seen it.
    return QFrame::eventFilter(watched, event);
}

void PreviewFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Logged whatever the debug setting, like drag starts and double clicks: rare, and telling.
        qDebug() << "upplatform:PreviewFrame::mousePressEvent:not LeftButton:" << this;
        return;
    }
    if (isDebugLogEnabled)
        qDebug() << "upplatform:PreviewFrame::mousePressEvent:" << this;
    if (lastMousePress_ && isDebugLogEnabled)
        qDebug() << "upplatform:PreviewFrame::mousePressEvent:m_lastMousePressEvent reset:" << this;
    // Qt's event object is gone once the handler returns, so its values are copied. A stored press
    // means that a drag may still start; another button's press leaves it untouched.
    lastMousePress_ = std::make_unique<QMouseEvent>(event->type(), event->localPos(), event->windowPos(),
                                                    event->screenPos(), event->button(), event->buttons(),
                                                    event->modifiers());
    dragging_ = false;
}

void PreviewFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:PreviewFrame::mouseMoveEvent:" << this;
    if (!lastMousePress_ || dragging_)
        return;
    const int xDistance = lastMousePress_->pos().x() - event->pos().x();
    const int yDistance = lastMousePress_->pos().y() - event->pos().y();
    // The distances are press minus current, so a negative yDistance means the pointer went down.
    // From (40, 30) to (42, 37) gives -2 and -7, and a drag starts. Moving to (60, 30) gives
    // yDistance 0 and starts none, however far sideways it goes. dragging_ then holds back further
    // signals until the next press or release.
    if ((qAbs(xDistance) > 5 || qAbs(yDistance) > 5) && yDistance < 0) {
        dragging_ = true;
        qDebug() << "upplatform:PreviewFrame::emit signal_onDragingStart:xDistance:" << xDistance << ",yDistance:"
                 << yDistance;
        emit signal_onDragingStart(this);
    }
}

// The release of any button ends the gesture, not just the left one.
void PreviewFrame::mouseReleaseEvent(QMouseEvent *)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:PreviewFrame::mouseReleaseEvent:" << this;
    lastMousePress_.reset();
    dragging_ = false;
}

void PreviewFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    qDebug() << "upplatform:PreviewFrame derive mouseDoubleClickEvent:" << this;
    if (event->button() != Qt::LeftButton)
        return;
    if (isDebugLogEnabled)
        qDebug() << "upplatform:PreviewFrame::mouseDoubleClickEvent:emit signal_doubleClicked";
    emit signal_doubleClicked(this);
    emit signal_doubleClicked_sensors(this);
}

// The network popup holds back signal_enter and the microphone refresh, but not the control bar.
// Leaving is always reported, so receivers can get signal_left without a signal_enter before it.
void PreviewFrame::mouseEnter(bool isEnter)
{
    auto *bar = foreground_->findChild<PreviewControlBar *>(QStringLiteral("previewControlBar"));
    if (!isEnter) {
        if (bar)
            bar->setContentVisible(false);
        emit signal_left(this);
        return;
    }
    if (bar)
        bar->setContentVisible(true);
    auto *status = foreground_->findChild<PreviewStatusBar *>(QStringLiteral("previewStatusBar"));
    if (status && status->isNetworkPopupOpen())
        return;
    if (status)
        status->refreshMicStatus();
    emit signal_enter(this);
}

void PreviewFrame::paintEvent(QPaintEvent *event)
{
    if (!image_) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // A zero width or height means the whole frame, and x and y are then ignored. Either way the
    // picture is stretched without keeping its proportions, and it is scaled anew at each paint.
    if (imageRect_.width() != 0 && imageRect_.height() != 0)
        painter.drawImage(imageRect_.topLeft(), image_->scaled(imageRect_.size(), Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation));
    else
        painter.drawImage(QPoint(0, 0), image_->scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The foreground is placed in screen coordinates and does not follow the frame by itself, so each
// move has to be passed on.
void PreviewFrame::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    postForegroundMove();
}

// Only reports the new size; the layers get theirs from updateLayout(), which setVisible() calls
// while the canvas is switched on.
void PreviewFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    emit signal_resize(size());
}

// Asks for a pending placeholder through the queued signal, so it is measured after the show has
// completed.
void PreviewFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (seatPending_)
        emit signal_showSeatSize();
}
