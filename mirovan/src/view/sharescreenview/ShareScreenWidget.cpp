/*
 * Builds a translucent frame with a head bar and turns its buttons, drags and resizes into area,
 * sound and end signals. A drag or a mode change first holds the area updates, then changes the
 * geometry, and finishes with emitShareAreaChangedSignal. The window's full-screen state selects
 * the shared rectangle, the button images and the painted outline, so a mode change must switch
 * that state before it refreshes the rest. The sound choice is kept apart from the mode, and
 * ending is a one-way step shared by the end button and the close event.
 */
#include "view/sharescreenview/ShareScreenWidget.h"

#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/sharescreenview/ShareScreenButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QMetaEnum>
#include <QPainter>

namespace {
constexpr int kHeadBarHeight = 40;

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

QString image(const char *name, bool fullScreen)
{
    // The suffix is the mode: "end_normal" gives end_normal_1.png in area mode and
    // end_normal_2.png in full screen.
    return QStringLiteral(":/icon/images/%1_%2.png").arg(QString::fromLatin1(name)).arg(fullScreen ? 2 : 1);
}

// One button's images of a mode: the normal look, and one look for hover and pressed.
void applyImages(ShareScreenButton *button, const char *normal, const char *hover, bool fullScreen)
{
    const QString normalColor = fullScreen ? QStringLiteral("#FFFFFF") : QStringLiteral("#E6F2FF");
    const QString hoverColor = fullScreen ? QStringLiteral("#5FA2EE") : QStringLiteral("#FFFFFF");
    const QString hoverIcon = image(hover, fullScreen);
    // Hover and pressed must stay the same here: the button's leaveEvent does not restore a
    // selected button, so the hover look it got on entering has to equal the selected one.
    button->setImages(image(normal, fullScreen), normalColor, hoverIcon, hoverColor, hoverIcon, hoverColor);
}
} // namespace

ShareScreenWidget::ShareScreenWidget(QWidget *parent)
    : ShareAreaFrame(parent, 2)
    , headBar_(new DragBaseLabel(this))
    , shareAreaButton_(new ShareScreenButton(headBar_))
    , fullScreenButton_(new ShareScreenButton(headBar_))
    , computerSoundButton_(new ShareScreenButton(headBar_))
    , endButton_(new ShareScreenButton(headBar_))
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(uiText("maintitle"));
    setMouseTracking(true);

    qRegisterMetaType<DragBaseLabel::MousePosition>("DragBaseLabel::MousePosition");
    headBar_->installEventFilter(this);
    connect(headBar_, &DragBaseLabel::signal_move_start, this, &ShareScreenWidget::onMoveStart);
    // Queued, so the window moves after the head bar's emitting code has returned. The last move
    // can therefore arrive after onMoveFinished, which is called directly.
    connect(headBar_, &DragBaseLabel::signal_move, this, &ShareScreenWidget::onMoveEvent, Qt::QueuedConnection);
    connect(headBar_, &DragBaseLabel::signal_move_finished, this, &ShareScreenWidget::onMoveFinished);
    connect(headBar_, &DragBaseLabel::signal_mouse_position_changed, this,
            &ShareScreenWidget::onShowOrHideDragHeadBarWidget);
    connect(this, &AdjustSizeAbleFramelessBaseWidget::signal_resize_finished, this,
            &ShareScreenWidget::onMoveFinished);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ShareScreenWidget::applicationStateChanged);

    auto *layout = new QHBoxLayout(headBar_);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(0);
    shareAreaButton_->setObjectName(QStringLiteral("shareAreaButton"));
    shareAreaButton_->setText(uiText("shareRect"));
    shareAreaButton_->setFixedSize(106, 30);
    shareAreaButton_->setStyleSheets(QStringLiteral("ShareScreenButton{}"),
                                     QStringLiteral("ShareScreenButton{background-color: #3d85d7;border-radius: 4px;}"));
    connect(shareAreaButton_, &ShareScreenButton::signal_Clicked, this, &ShareScreenWidget::onShareRectClicked);
    layout->addWidget(shareAreaButton_);
    fullScreenButton_->setObjectName(QStringLiteral("fullScreenButton"));
    fullScreenButton_->setText(uiText("shareFullScreen"));
    fullScreenButton_->setFixedSize(106, 30);
    fullScreenButton_->setStyleSheets(
        QStringLiteral("ShareScreenButton{}"),
        QStringLiteral("ShareScreenButton{background-color: rgba(46, 48, 51, 0.6); border-radius: 4px; opacity: 0.6;}"));
    connect(fullScreenButton_, &ShareScreenButton::signal_Clicked, this, &ShareScreenWidget::onShareFullScreenClicked);
    layout->addWidget(fullScreenButton_);
    layout->addStretch();
    computerSoundButton_->setObjectName(QStringLiteral("computerSoundButton"));
    computerSoundButton_->setText(uiText("computerSound"));
    computerSoundButton_->setFixedSize(85, 20);
    connect(computerSoundButton_, &ShareScreenButton::signal_Clicked, this, &ShareScreenWidget::onComputerSoundClicked);
    layout->addWidget(computerSoundButton_);
    endButton_->setObjectName(QStringLiteral("endButton"));
    endButton_->setText(uiText("end"));
    endButton_->setFixedSize(85, 20);
    connect(endButton_, &ShareScreenButton::signal_Clicked, this, &ShareScreenWidget::onEndClicked);
    layout->addWidget(endButton_);

    // The bar is as wide as the frame's minimum width, so it fits at the smallest size. The
    // buttons and margins take 106 + 106 + 85 + 85 + 16 = 398 of the 520 pixels, and the stretch
    // in the middle takes the other 122.
    headBar_->setFixedSize(520, kHeadBarHeight);
    setMinimumSize(520, 390);

    // A new frame starts in area mode with the computer sound off.
    onShareRectClicked();
    // computerSoundOn_ starts as true, so this one toggle turns it off and loads the matching
    // images. Its signal reaches no outside receiver, since nobody can connect before the
    // constructor returns.
    onComputerSoundClicked();
}

// The area lies inside the 2-pixel outline and, in area mode, below the head bar. A frame at (100,
// 100) of 800 x 600 gives (102, 140) and 796 x 558. In full screen the bar's height is not taken
// off: 1920 x 1080 at the origin gives (2, 2) and 1916 x 1076.
QRect ShareScreenWidget::shareRect() const
{
    const QRect frame(pos(), size());
    if (isFullScreen())
        return frame.adjusted(2, 2, -2, -2);
    return QRect(frame.x() + 2, frame.y() + headBar_->height(), frame.width() - 4,
                 frame.height() - headBar_->height() - 2);
}

// QWidget's slot of this name is not virtual, so a call through a QWidget pointer would bypass
// enterFullScreen; call it on this type. The same holds for showNormal.
void ShareScreenWidget::showFullScreen()
{
    enterFullScreen();
}

void ShareScreenWidget::showNormal()
{
    leaveFullScreen();
}

void ShareScreenWidget::announceShareArea(const QRect &area)
{
    emit signal_ShareAreaChanged(area.x(), area.y(), area.width(), area.height());
}

QWidget *ShareScreenWidget::headBarWidget() const
{
    return headBar_;
}

void ShareScreenWidget::onMoveStart()
{
    holdAreaUpdates();
}

void ShareScreenWidget::onMoveEvent(int x, int y)
{
    if (isFullScreen())
        return;
    if (fitRectInScreen(x, y, geometry()))
        move(x, y);
}

void ShareScreenWidget::onMoveFinished()
{
    emitShareAreaChangedSignal();
}

void ShareScreenWidget::onShareRectClicked()
{
    // Held first, so that the geometry changes of the mode switch send nothing and the single send
    // near the end reports the final area.
    holdAreaUpdates();
    showNormal();
    // This must follow showNormal, because it reads isFullScreen, and precede setSelected, because
    // setImages puts each button back to its normal look.
    updateButtonImages();
    shareAreaButton_->setSelected(true);
    fullScreenButton_->setSelected(false);
    updateMask();
    emitShareAreaChangedSignal();
    update();
}

void ShareScreenWidget::onShareFullScreenClicked()
{
    holdAreaUpdates();
    showFullScreen();
    updateButtonImages();
    shareAreaButton_->setSelected(false);
    fullScreenButton_->setSelected(true);
    updateMask();
    emitShareAreaChangedSignal();
    update();
}

void ShareScreenWidget::onComputerSoundClicked()
{
    computerSoundOn_ = !computerSoundOn_;
    updateComputerSoundImages();
    emit signal_SetAudioSpeakerCapture(computerSoundOn_);
}

void ShareScreenWidget::onEndClicked()
{
    if (ended_)
        return;
    // Set before the signal, so a receiver that closes the frame comes back through closeEvent and
    // stops at the check above. It is never reset, so one frame reports its end at most once.
    ended_ = true;
    holdAreaUpdates();
    emit signal_ShareAreaCancelled();
    reportClickEvent(QStringLiteral("common"), QStringLiteral("52"), QStringLiteral("screen_share"),
                     {{QStringLiteral("btn_name"), QStringLiteral("stopshare")}},
                     QStringLiteral("screen_share_btn_click"));
}

void ShareScreenWidget::onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePosition)
{
}

void ShareScreenWidget::applicationStateChanged(Qt::ApplicationState state)
{
    qInfo().noquote() << "ShareScreenWidget::applicationStateChanged"
                      << QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state);
}

void ShareScreenWidget::updateButtonImages()
{
    const bool full = isFullScreen();
    headBar_->setStyleSheet(full ? QStringLiteral("DragBaseLabel{background-color:#636972;border-bottom-left-radius:"
                                                  "5px;border-bottom-right-radius:5px;}")
                                 : QStringLiteral("background-color:#5FA2EE"));
    applyImages(shareAreaButton_, "share_rect_normal", "share_rect_hover_clicked", full);
    applyImages(fullScreenButton_, "share_screen_normal", "share_screen_hover_clicked", full);
    applyImages(endButton_, "end_normal", "end_hover_clicked", full);
    // The sound button's images depend on the mode as well as on the sound state, so a mode change
    // has to reload them too.
    updateComputerSoundImages();
}

void ShareScreenWidget::updateComputerSoundImages()
{
    if (computerSoundOn_)
        applyImages(computerSoundButton_, "computer_sound_normal", "computer_sound_hover_clicked", isFullScreen());
    else
        applyImages(computerSoundButton_, "computer_no_sound_normal", "computer_no_sound_hover_clicked",
                    isFullScreen());
}

void ShareScreenWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Source mode replaces the old pixels with transparent ones; normal blending of a transparent
    // colour would leave them as they were.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(QColor(QStringLiteral("#5FA2EE")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int w = width(), h = height();
    if (isFullScreen()) {
        // Full screen gets only corner marks, two strokes of about 60 pixels for each corner. At a
        // width of 1920 the top right stroke runs from x = 1861 to 1919.
        const QLine strokes[] = {{1, 1, 1, 61},          {1, 1, 61, 1},          {w - 59, 1, w - 1, 1},
                                 {w - 1, 1, w - 1, 61},  {1, h - 59, 1, h - 1},  {1, h - 1, 61, h - 1},
                                 {w - 59, h - 1, w, h - 1}, {w - 1, h - 59, w - 1, h - 1}};
        painter.drawLines(strokes, 8);
    } else {
        // The 2-pixel pen is centred on this rectangle, so starting at 1 covers pixels 0 and 1,
        // the same border that shareRect leaves out.
        painter.drawRect(1, 1, w - 2, h - 2);
    }
    ShareAreaFrame::paintEvent(event);
}

void ShareScreenWidget::closeEvent(QCloseEvent *event)
{
    // Closing the window counts as ending the share; after a click on the end button this does
    // nothing more.
    onEndClicked();
    ShareAreaFrame::closeEvent(event);
}
