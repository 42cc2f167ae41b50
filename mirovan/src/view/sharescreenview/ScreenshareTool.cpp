/*
 * Draws the frame around the shared area and the head bar with its buttons and clock, and reports
 * the teacher's actions as signals. Moving, resizing and switching between area and full screen
 * all end in an announcement of the shared rectangle, which is the window without its border. The
 * head bar folds into a small handle through a one-shot timer, and the mouse entering it unfolds
 * it again. However the share is ended, by the button or by closing the window, signal_onEnd is
 * sent once.
 */
#include "view/sharescreenview/ScreenshareTool.h"

#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/sharescreenview/ShareScreenButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QMetaEnum>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {
// Width of the drawn frame in pixels; shareRect cuts off the same amount on each side, and
// paintEvent's pen must match it.
constexpr int kBorder = 4;
constexpr int kFoldMs = 5000;

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

QString shareImage(const char *name)
{
    return QStringLiteral(":/icon/images/screenshare/%1.png").arg(QString::fromLatin1(name));
}
} // namespace

ScreenshareTool::ScreenshareTool(QWidget *parent, bool showComputerSound)
    : ShareAreaFrame(parent, kBorder)
    , headBar_(new DragBaseLabel(this))
    , computerSoundButton_(new ShareScreenButton(headBar_))
    , newShareButton_(new ShareScreenButton(headBar_))
    , separator_(new QLabel(headBar_))
    , clockLabel_(new QLabel(headBar_))
    , endButton_(new QToolButton(headBar_))
    , handleButton_(new QToolButton(headBar_))
    , showComputerSound_(showComputerSound)
{
    // A top-level window even with a parent, so pos() and geometry() are screen coordinates, as
    // shareRect needs.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(uiText("maintitle"));
    setMouseTracking(true);

    qRegisterMetaType<DragBaseLabel::MousePosition>("DragBaseLabel::MousePosition");
    headBar_->installEventFilter(this);
    connect(headBar_, &DragBaseLabel::signal_move_start, this, &ScreenshareTool::onMoveStart);
    // Queued, so the window moves from the event loop after the head bar's own mouse handler has
    // returned, not in the middle of it.
    connect(headBar_, &DragBaseLabel::signal_move, this, &ScreenshareTool::onMoveEvent, Qt::QueuedConnection);
    connect(headBar_, &DragBaseLabel::signal_move_finished, this, &ScreenshareTool::onMoveFinished);
    connect(headBar_, &DragBaseLabel::signal_mouse_position_changed, this,
            &ScreenshareTool::onShowOrHideDragHeadBarWidget);
    // A finished resize needs the same steps as a finished move: pull the window into the screen,
    // then announce the area.
    connect(this, &AdjustSizeAbleFramelessBaseWidget::signal_resize_finished, this, &ScreenshareTool::onMoveFinished);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ScreenshareTool::applicationStateChanged);

    auto *layout = new QHBoxLayout(headBar_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    computerSoundButton_->setObjectName(QStringLiteral("computerSoundButton"));
    computerSoundButton_->setText(uiText("computerSound"));
    computerSoundButton_->setFixedSize(115, 30);
    computerSoundButton_->setVisible(showComputerSound_);
    connect(computerSoundButton_, &ShareScreenButton::signal_Clicked, this, &ScreenshareTool::onComputerSoundClicked);
    layout->addWidget(computerSoundButton_);

    newShareButton_->setObjectName(QStringLiteral("newShareButton"));
    newShareButton_->setText(uiText("newscreenshare"));
    newShareButton_->setFixedSize(115, 30);
    newShareButton_->setStyleSheets(QStringLiteral("ShareScreenButton{}"),
                                    QStringLiteral("ShareScreenButton{background-color: #3d85d7;border-radius: 4px;}"));
    connect(newShareButton_, &ShareScreenButton::signal_Clicked, this, &ScreenshareTool::onNewScreenshareClicked);
    layout->addWidget(newShareButton_);

    separator_->setFixedWidth(1);
    separator_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    separator_->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,0.15)"));
    layout->addWidget(separator_);

    // A plain declaration list: a stray brace would make Qt drop the whole sheet.
    clockLabel_->setObjectName(QStringLiteral("clockLabel"));
    clockLabel_->setFixedSize(70, 30);
    clockLabel_->setStyleSheet(QStringLiteral("color:white; border-radius:14px;"));
    clockLabel_->setAlignment(Qt::AlignCenter);
    clockLabel_->setText(QStringLiteral("00:00:00"));
    layout->addWidget(clockLabel_);

    endButton_->setObjectName(QStringLiteral("endButton"));
    endButton_->setFixedSize(70, 30);
    endButton_->setText(uiText("end"));
    endButton_->setStyleSheet(QStringLiteral("QToolButton{background-color:rgba(248,92,92,1);color:white;"
                                             "border-radius:15px;border:none;}"
                                             "QToolButton:hover{background-color:rgba(248,92,92,0.8);}"));
    connect(endButton_, &QToolButton::clicked, this, &ScreenshareTool::onEndClicked);
    layout->addWidget(endButton_);

    handleButton_->setObjectName(QStringLiteral("handleButton"));
    handleButton_->setFixedSize(20, 20);
    handleButton_->setStyleSheet(QStringLiteral("QToolButton{image:url('%1');background-color:transparent;border:none;"
                                                "border-bottom-left-radius:4px;border-bottom-right-radius:4px;}")
                                     .arg(shareImage("pulldown")));
    layout->addWidget(handleButton_);

    // The bar is narrower when the sound button is not offered; onShowOrHideDragHeadBarWidget uses
    // the same two widths when it unfolds.
    headBar_->setFixedSize(showComputerSound_ ? 417 : 330, 44);
    // The smallest area that can be shared is therefore 512 x 382, after the border is taken off.
    setMinimumSize(520, 390);

    // Brings the bar into its unfolded state, then starts the countdown, so it folds after five
    // seconds unless the mouse enters it.
    onShowOrHideDragHeadBarWidget(DragBaseLabel::MouseEnter);
    startFoldTimer();
    updateButtonImages();
    startClock(0);
}

// A window at (100, 100) of 520 x 390 shares the area at (104, 104) of 512 x 382, so the drawn
// frame itself is not captured.
QRect ScreenshareTool::shareRect() const
{
    const QRect frame(pos(), size());
    return frame.adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

void ScreenshareTool::announceShareArea(const QRect &area)
{
    emit signal_shareAreaChanged(area.x(), area.y(), area.width(), area.height());
}

QWidget *ScreenshareTool::headBarWidget() const
{
    return headBar_;
}

// Follows the same order as shareFullScreen: the window state changes first, then the mask, and
// only then is the area announced, so that listeners get the rectangle of the new state.
void ScreenshareTool::shareArea()
{
    holdAreaUpdates();
    leaveFullScreen();
    updateMask();
    emitShareAreaChangedSignal();
    update();
}

void ScreenshareTool::shareFullScreen()
{
    holdAreaUpdates();
    enterFullScreen();
    updateMask();
    emitShareAreaChangedSignal();
    update();
}

// Ignored, without a signal, when the sound button is not offered. Otherwise it emits even if the
// value is unchanged, so the receiver always gets the initial choice.
void ScreenshareTool::setComputerSound(bool on)
{
    if (!showComputerSound_)
        return;
    // Stored before the signal goes out, because the receiver may ask the tool for its state while
    // handling it.
    computerSoundOn_ = on;
    updateComputerSoundImages();
    emit signal_onComputerSound(on);
}

// The constructor already starts the timer, so a later call only replaces the count. The label
// changes at the next tick: after startClock(754) it shows 00:12:35.
void ScreenshareTool::startClock(int seconds)
{
    clockSeconds_ = seconds;
    if (!clockTimer_) {
        clockTimer_ = new QTimer(this);
        clockTimer_->setInterval(1000);
        connect(clockTimer_, &QTimer::timeout, this, &ScreenshareTool::slot_onUpdateColockLabel);
        clockTimer_->start();
    }
}

QString ScreenshareTool::clockText() const
{
    return clockLabel_->text();
}

bool ScreenshareTool::isHeadBarFolded() const
{
    // isVisibleTo asks whether the handle was hidden explicitly, so the answer is right even while
    // the tool window itself is not shown.
    return handleButton_->isVisibleTo(headBar_);
}

// Area updates are held when a drag begins; onMoveFinished announces the final area. A full-screen
// share cannot be dragged.
void ScreenshareTool::onMoveStart()
{
    if (!isFullScreen())
        holdAreaUpdates();
}

void ScreenshareTool::onMoveEvent(int x, int y)
{
    if (isFullScreen())
        return;
    // The view utility's name for keeping the window on the primary screen.
    if (!clampPositionToPrimaryScreen(x, y, geometry()))
        return;
    move(x, y);
    // While this is set, the mouse leaving the bar does not start the fold countdown, so the bar
    // stays open under a drag.
    moving_ = true;
}

// Ends both drags and resizes. The window is corrected first, so the announced area is the one
// that stays on the screen.
void ScreenshareTool::onMoveFinished()
{
    if (isFullScreen())
        return;
    QRect rect(mapToGlobal(QPoint(0, 0)), size());
    // The view utility's name for pulling the rectangle into the screen that holds its centre.
    if (clampRectToScreen(rect))
        setGeometry(rect);
    emitShareAreaChangedSignal();
    moving_ = false;
}

// Flips the state and reports it, whereas setComputerSound takes the state from outside.
void ScreenshareTool::onComputerSoundClicked()
{
    computerSoundOn_ = !computerSoundOn_;
    updateComputerSoundImages();
    emit signal_onComputerSound(computerSoundOn_);
}

void ScreenshareTool::onNewScreenshareClicked()
{
    emit signal_onNewScreenshare();
}

void ScreenshareTool::onEndClicked()
{
    qInfo() << "ScreenshareTool::onEndClicked()";
    // Both the button and closeEvent come here; the flag lets only the first one through.
    if (ended_)
        return;
    ended_ = true;
    emit signal_onEnd();
}

void ScreenshareTool::updateButtonImages()
{
    headBar_->setStyleSheet(QStringLiteral(
        "DragBaseLabel{background-color:#454961;border-bottom-left-radius:8px;border-bottom-right-radius:8px;}"));
    const QString icon = shareImage("newshare_normal");
    newShareButton_->setImages(icon, QStringLiteral("#FFFFFF"), icon, QStringLiteral("#5FA2EE"), icon,
                               QStringLiteral("#5FA2EE"));
    updateComputerSoundImages();
}

void ScreenshareTool::updateComputerSoundImages()
{
    // The icon follows the state, while the colours are the same for on and off.
    const QString icon = shareImage(computerSoundOn_ ? "soundopen_normal" : "soundclose_normal");
    computerSoundButton_->setImages(icon, QStringLiteral("#FFFFFF"), icon, QStringLiteral("#5FA2EE"), icon,
                                    QStringLiteral("#5FA2EE"));
}

// Splits the seconds into hours, minutes and seconds: 3725 becomes 01:02:05.
void ScreenshareTool::slot_onUpdateColockLabel()
{
    ++clockSeconds_;
    const int hours = clockSeconds_ / 3600;
    const int minutes = (clockSeconds_ % 3600) / 60;
    const int seconds = clockSeconds_ % 60;
    clockLabel_->setText(QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds));
}

void ScreenshareTool::applicationStateChanged(Qt::ApplicationState state)
{
    qInfo().noquote() << "ScreenshareTool::applicationStateChanged"
                      << QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state);
}

void ScreenshareTool::onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePosition position)
{
    // Each change of the mouse position cancels a pending fold, so leaving the bar starts a full
    // five seconds again.
    if (foldTimerId_) {
        killTimer(foldTimerId_);
        foldTimerId_ = 0;
    }
    if (position == DragBaseLabel::MouseEnter) {
        headBar_->setFixedSize(showComputerSound_ ? 417 : 330, 44);
        computerSoundButton_->setVisible(showComputerSound_);
        // The sound button is not in this list because it may only appear when it is offered. The
        // casts give the list one common element type.
        for (QWidget *w : {static_cast<QWidget *>(newShareButton_), static_cast<QWidget *>(separator_),
                           static_cast<QWidget *>(clockLabel_), static_cast<QWidget *>(endButton_)})
            w->show();
        handleButton_->hide();
        centreHeadBar();
    } else if (!moving_) {
        startFoldTimer();
    }
}

// Keeps at most one fold timer alive; an id of 0 means that none is running.
void ScreenshareTool::startFoldTimer()
{
    if (foldTimerId_)
        killTimer(foldTimerId_);
    foldTimerId_ = startTimer(kFoldMs, Qt::CoarseTimer);
}

void ScreenshareTool::timerEvent(QTimerEvent *event)
{
    // Timers that are not the fold timer belong to the base class and must be passed on.
    if (!foldTimerId_ || event->timerId() != foldTimerId_) {
        ShareAreaFrame::timerEvent(event);
        return;
    }
    // A timer from startTimer repeats, so it is killed at its first event to fold the bar only
    // once.
    killTimer(foldTimerId_);
    foldTimerId_ = 0;
    headBar_->setFixedSize(44, 24);
    for (QWidget *w : {static_cast<QWidget *>(computerSoundButton_), static_cast<QWidget *>(newShareButton_),
                       static_cast<QWidget *>(separator_), static_cast<QWidget *>(clockLabel_),
                       static_cast<QWidget *>(endButton_)})
        w->hide();
    handleButton_->show();
    centreHeadBar();
}

// The mask is refreshed with each move, since a window mask cuts off what lies outside it. In a
// window 520 wide, the 417 bar starts at x = 51 and the folded 44 bar at 238.
void ScreenshareTool::centreHeadBar()
{
    headBar_->move((width() - headBar_->width()) / 2, 0);
    updateMask();
}

void ScreenshareTool::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Source mode overwrites the old pixels with transparency; the normal mode would blend a
    // transparent fill and leave them as they were.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPen pen(QColor(isFullScreen() ? QStringLiteral("#477FFF") : QStringLiteral("#5280FB")), 4, Qt::SolidLine,
             Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    // The pen is 4 wide and centred on the line, so a rectangle inset by 2 covers exactly the
    // outer 4 pixels, the strip that shareRect leaves out.
    painter.drawRect(2, 2, width() - 4, height() - 4);
    ShareAreaFrame::paintEvent(event);
}

// Stops both timers, so the clock and the fold no longer act on a closed window.
void ScreenshareTool::closeEvent(QCloseEvent *event)
{
    qInfo() << "ScreenshareTool::closeEvent";
    if (clockTimer_)
        clockTimer_->stop();
    if (foldTimerId_) {
        killTimer(foldTimerId_);
        foldTimerId_ = 0;
    }
    // Closing the window by any route ends the share as the end button does; after a click on that
    // button this sends nothing more.
    onEndClicked();
    ShareAreaFrame::closeEvent(event);
}
