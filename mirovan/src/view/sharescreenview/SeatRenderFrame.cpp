/*
 * Draws a seat's name, icons, reward count, raised hand and button bar in a separate top-level
 * window laid over the seat. initOverlay() builds that window once; until then the setters only
 * store flags or return, and flags stored early are not put on the widgets later, so states have
 * to be set after it. setName(), setOnline() and setCameraOpen() end in updateCenterLabel(), which
 * picks what covers the middle. Clicks leave as signals and change no flag here. The show, hide,
 * resize and mouse move handlers carry the seat's changes over to the overlay.
 */
#include "view/sharescreenview/SeatRenderFrame.h"

#include "utils/uisettings/UISettings.h"
#include "view/classreward/PreviewRewardPlayer.h"
#include "view/previewframe/FlickerManager.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kIconSize = 20;
// A level of exactly this value gives the closed microphone picture even while micOpen_ is true.
const int kMutedLevel = 32767;

QString textLabelStyle(int fontSize, bool transparent)
{
    return QStringLiteral("QLabel{background-color:%1;color:#ffffff;border: none;font-size:%2px \"Microsoft YaHei UI\";}")
        .arg(transparent ? QStringLiteral("transparent") : QStringLiteral("#20222D"))
        .arg(fontSize);
}

QString iconLabelStyle(const QString &icon, int width, int height)
{
    return QStringLiteral("QLabel {image: url(':/icon/images/%1'); width: %2px; height: %3px;background-color:transparent;}")
        .arg(icon)
        .arg(width)
        .arg(height);
}

} // namespace

SeatRenderFrame::SeatRenderFrame(QWidget *parent)
    : QFrame(parent)
{
}

SeatRenderFrame::~SeatRenderFrame()
{
    // A dead icon left in the blink work would keep its timer running.
    if (handsUpIcon_)
        FlickerManager::instance()->work(QStringLiteral("flickHandsUp"))->removeWidget(handsUpIcon_);
    if (overlay_)
        overlay_->deleteLater();
}

QLabel *SeatRenderFrame::createTextLabel(QWidget *parent, const QString &text, int width, int height, int fontSize,
                                         bool transparent, bool centred)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(textLabelStyle(fontSize, transparent));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(width, height);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *SeatRenderFrame::createIconLabel(QWidget *parent, const QString &icon, int width, int height)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(iconLabelStyle(icon, width, height));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(width, height);
    return label;
}

// The two pictures are paths below :/icon/images/ without the extension, which the style sheet
// adds; tipKey is looked up in UISettings for the tooltip text.
QToolButton *SeatRenderFrame::createBarButton(QWidget *parent, const QString &normal, const QString &checked,
                                              const QString &tipKey, bool checkable)
{
    auto *button = new QToolButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kIconSize, kIconSize);
    button->setToolTip(UISettings::instance()->getString(tipKey));
    button->setCheckable(checkable);
    // Among rules of equal weight the later one wins, so a checked button under the cursor keeps
    // the #282A37 background instead of the hover tint.
    button->setStyleSheet(
        QStringLiteral("QToolButton:hover{background-color:rgba(222,228,255,50);border-radius:2px;}"
                       "QToolButton{image:url(':/icon/images/%1.png');background-color:transparent;border:none;"
                       "width:20px;height:20px;}"
                       "QToolButton:checked{image:url(':/icon/images/%2.png');background-color:#282A37;"
                       "border-radius:2px;}"
                       "QToolButton:pressed{background-color:#282A37;}"
                       "QToolTip{background-color:white;color:black;}")
            .arg(normal, checked));
    return button;
}

// Needs showRewardButton_ set and the overlay made before the bar, which takes its width and its
// parent from it. The filters bring the Enter and Leave events of the seat, the bar and the centre
// label to eventFilter(); the hands-up mask joins them when setHandsUp() first makes it.
void SeatRenderFrame::initOverlay()
{
    // Built once: a second overlay would leave the first window on the screen without its seat's states.
    if (overlay_)
        return;
    createOverlay();
    createControlBar();
    installEventFilter(this);
    controlBar_->installEventFilter(this);
    centerLabel_->installEventFilter(this);
}

void SeatRenderFrame::createOverlay()
{
    // Qt::Window makes this child a top-level window: the seat still owns it, but it is placed in
    // screen coordinates and is not shown, hidden or moved along with the seat.
    overlay_ = new QFrame(this, Qt::Window | Qt::FramelessWindowHint);
    overlay_->setObjectName(QStringLiteral("seatOverlay"));
    overlay_->setAttribute(Qt::WA_TranslucentBackground);
    // Lets the button tooltips appear even while the overlay is not the active window.
    overlay_->setAttribute(Qt::WA_AlwaysShowToolTips);
    overlay_->setFixedSize(size());

    // Outside the layout: it covers the whole overlay below the other widgets.
    centerLabel_ = createTextLabel(overlay_, QString(), width(), height(), 20, false, true);
    centerLabel_->setObjectName(QStringLiteral("seatCenterLabel"));
    centerLabel_->lower();

    offlineIcon_ = createIconLabel(overlay_, QStringLiteral("preview/someoneoffline"), kIconSize, kIconSize);
    cameraClosedIcon_ = createIconLabel(overlay_, QStringLiteral("preview/bar_camera_close3"), kIconSize, kIconSize);
    volumeIcon_ = createIconLabel(overlay_, QStringLiteral("preview/preview_volume_level0-2"), kIconSize, kIconSize);
    // Stays hidden until the first setVolumeLevel(), which picks a picture and shows it.
    volumeIcon_->hide();
    rewardIcon_ = createIconLabel(overlay_, QStringLiteral("preview/status_rewardnum"), kIconSize, kIconSize);
    nameLabel_ = createTextLabel(overlay_, QString(), 100, 20, 14, true, false);
    nameLabel_->setObjectName(QStringLiteral("seatNameLabel"));
    // Has no fixed size, so the layout gives it the width its text needs, from "5" to "99+".
    rewardCountLabel_ = new QLabel(overlay_);
    rewardCountLabel_->setObjectName(QStringLiteral("seatRewardCountLabel"));
    rewardCountLabel_->setStyleSheet(textLabelStyle(12, true));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(offlineIcon_);
    top->addStretch();
    top->addWidget(cameraClosedIcon_);
    top->addWidget(volumeIcon_);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(nameLabel_);
    bottom->addStretch();
    bottom->addWidget(rewardIcon_);
    bottom->addWidget(rewardCountLabel_);
    auto *layout = new QVBoxLayout(overlay_);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(bottom);
}

void SeatRenderFrame::createControlBar()
{
    controlBar_ = new QFrame(overlay_);
    controlBar_->setObjectName(QStringLiteral("seatControlBar"));
    // This height and the default position at the top hold only until resizeEvent() moves the bar
    // to the bottom of the seat.
    controlBar_->setFixedSize(overlay_->width(), 30);
    // Without a selector the colour also reaches the child buttons and their tooltips; the
    // buttons' own style sheets set theirs again.
    controlBar_->setStyleSheet(QStringLiteral("background-color:#454961;"));
    auto *layout = new QHBoxLayout(controlBar_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addStretch();
    if (showRewardButton_) {
        rewardButton_ = createBarButton(controlBar_, QStringLiteral("preview/bar_reward2"),
                                        QStringLiteral("preview/bar_reward2"), QStringLiteral("classreward"), false);
        rewardButton_->setObjectName(QStringLiteral("seatRewardButton"));
        layout->addWidget(rewardButton_, 0, Qt::AlignCenter);
        connect(rewardButton_, &QToolButton::clicked, this, &SeatRenderFrame::signal_onRewardBtnClicked);
    }
    // Checked stands for closed, here and for the microphone. A click flips the button by itself
    // before the signal goes out; setCameraOpen() and setMicOpen() then set it to the state they
    // are given, and setChecked() emits no clicked(), so this cannot loop.
    cameraButton_ = createBarButton(controlBar_, QStringLiteral("preview/bar_camera_open2"),
                                    QStringLiteral("preview/bar_camera_close2"), QStringLiteral("camera"), true);
    cameraButton_->setObjectName(QStringLiteral("seatCameraButton"));
    layout->addWidget(cameraButton_, 0, Qt::AlignCenter);
    connect(cameraButton_, &QToolButton::clicked, this, &SeatRenderFrame::signal_onCameraBtnClicked);
    micButton_ = createBarButton(controlBar_, QStringLiteral("preview/bar_mic_open2"),
                                 QStringLiteral("preview/bar_mic_close2"), QStringLiteral("microphone"), true);
    micButton_->setObjectName(QStringLiteral("seatMicButton"));
    layout->addWidget(micButton_, 0, Qt::AlignCenter);
    connect(micButton_, &QToolButton::clicked, this, &SeatRenderFrame::signal_onMicBtnClicked);
    layout->addStretch();
    controlBar_->raise();
    controlBar_->hide();
}

// Three cases: camera closed shows the name, online or not; camera open and online hides the label
// so that the video is seen; camera open but offline shows an empty plate over the seat.
// nameLabel_ is made together with centerLabel_, so the one check covers both.
void SeatRenderFrame::updateCenterLabel()
{
    if (!centerLabel_)
        return;
    QString text;
    // This text was already shortened by setName() to fit the small label; it is cut again below
    // for the larger font of the centre.
    if (!cameraOpen_)
        text = nameLabel_->text();
    else if (online_) {
        centerLabel_->hide();
        return;
    }
    const int width = controlBar_ ? controlBar_->width() : centerLabel_->width();
    centerLabel_->setText(centerLabel_->fontMetrics().elidedText(text, Qt::ElideRight, width));
    centerLabel_->show();
}

void SeatRenderFrame::setName(const QString &name)
{
    if (!nameLabel_)
        return;
    // The label is 100 pixels wide, so names are cut with an ellipsis at 90.
    nameLabel_->setText(nameLabel_->fontMetrics().elidedText(name, Qt::ElideRight, nameLabel_->width() - 10));
    // With the camera closed the centre shows the name: a renamed seat must not keep the old one there.
    updateCenterLabel();
}

void SeatRenderFrame::setRewardCount(int count)
{
    if (!rewardCountLabel_)
        return;
    // A negative count has never been given; it shows nothing, as 0 does.
    const bool shown = count > 0;
    rewardIcon_->setVisible(shown);
    rewardCountLabel_->setVisible(shown);
    // 99 is shown as "99" and 100 as "99+".
    rewardCountLabel_->setText(!shown ? QString() : count < 100 ? QString::number(count) : QStringLiteral("99+"));
}

void SeatRenderFrame::setOnline(bool online)
{
    online_ = online;
    if (offlineIcon_)
        offlineIcon_->setVisible(!online);
    updateCenterLabel();
}

void SeatRenderFrame::setCameraOpen(bool open)
{
    cameraOpen_ = open;
    if (cameraClosedIcon_)
        cameraClosedIcon_->setVisible(!open);
    if (cameraButton_)
        cameraButton_->setChecked(!open);
    // The name is seen in one place at a time: at the bottom with the camera open, in the centre
    // with it closed.
    if (nameLabel_)
        nameLabel_->setVisible(open);
    updateCenterLabel();
}

// Leaves the volume icon as it is: the new state reaches the picture with the next
// setVolumeLevel(), so call this one first.
void SeatRenderFrame::setMicOpen(bool open)
{
    micOpen_ = open;
    if (micButton_)
        micButton_->setChecked(!open);
}

void SeatRenderFrame::setVolumeLevel(int level)
{
    if (!volumeIcon_)
        return;
    // With the microphone open, 1 to 8 have pictures of their own, such as preview_volume_level8-2
    // for 8; 0, 9 or a negative level falls back to the level 0 picture. With it closed the level
    // does not matter.
    if (micOpen_ && level != kMutedLevel)
        volumePicture_ = level >= 1 && level <= 8 ? QStringLiteral("preview_volume_level%1-2").arg(level)
                                                  : QStringLiteral("preview_volume_level0-2");
    else
        volumePicture_ = QStringLiteral("bar_mic_close3");
    volumeIcon_->setStyleSheet(
        QStringLiteral("QLabel {image: url(':/icon/images/preview/%1.png'); width: %2px; height: %3px;"
                       "background-color:transparent;}")
            .arg(volumePicture_)
            .arg(kIconSize)
            .arg(kIconSize));
    volumeIcon_->show();
}

void SeatRenderFrame::setHandsUp(bool on)
{
    if (!overlay_)
        return;
    // Made on first use, even when that call is for switching the mark off, so the code below can
    // rely on both widgets.
    if (!handsUpMask_) {
        handsUpMask_ = new QFrame(overlay_);
        handsUpMask_->setObjectName(QStringLiteral("seatHandsUpMask"));
        handsUpMask_->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,150);"));
        handsUpMask_->hide();
        handsUpMask_->installEventFilter(this);
        handsUpIcon_ = new QLabel(handsUpMask_);
        handsUpIcon_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        handsUpIcon_->setStyleSheet(QStringLiteral("QLabel {image: url(':/icon/images/icon_handsup_video.png');"
                                                   "         background-color: transparent;}"));
        handsUpIcon_->hide();
    }
    const int w = width();
    const int h = height();
    handsUpMask_->setGeometry(0, 0, w, h);
    // A square of half the seat's height, centred: for a 200 by 113 seat it is 56 wide at x 100 -
    // 28 = 72 and y 28.
    handsUpIcon_->setGeometry(w / 2 - h / 4, h / 4, h / 2, h / 2);
    FlickerWork *blink = FlickerManager::instance()->work(QStringLiteral("flickHandsUp"));
    if (on)
        blink->addWidget(handsUpIcon_);
    else
        blink->removeWidget(handsUpIcon_);
    handsUpMask_->setVisible(on);
    handsUpIcon_->setVisible(on);
    // The mask was made after the bar and would otherwise lie over its buttons.
    controlBar_->raise();
}

void SeatRenderFrame::playReward(int count)
{
    if (!overlay_)
        return;
    auto *player = new PreviewRewardPlayer(overlay_);
    // The player takes its parent's geometry, which for the overlay window is a screen position.
    player->setGeometry(overlay_->rect());
    player->play(count);
    // The new player is the topmost child, so the bar has to be brought above it again.
    controlBar_->raise();
}

// A seat gets no move event when its parent moves on the screen, so whoever moves the parent has
// to call this for the overlay to follow.
void SeatRenderFrame::syncOverlayPosition()
{
    if (overlay_)
        overlay_->move(mapToGlobal(QPoint(0, 0)));
}

void SeatRenderFrame::overlayWindowId(QList<WId> &ids)
{
    if (overlay_)
        ids.append(overlay_->winId());
}

// Only watches: the base class returns false, so the events still reach their widgets.
bool SeatRenderFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (controlBar_ && (watched == this || watched == centerLabel_ || watched == controlBar_ ||
                        (handsUpMask_ && watched == handsUpMask_))) {
        if (event->type() == QEvent::Enter) {
            controlBar_->show();
        } else if (event->type() == QEvent::Leave) {
            // The bar lies in the overlay window: leaving the seat for it keeps it up.
            const QRect seat(mapToGlobal(QPoint(0, 0)), size());
            if (!seat.contains(QCursor::pos()))
                controlBar_->hide();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SeatRenderFrame::showEvent(QShowEvent *event)
{
    if (overlay_) {
        // Placed first, so that it never shows for a moment away from the seat.
        syncOverlayPosition();
        overlay_->show();
    }
    QFrame::showEvent(event);
}

void SeatRenderFrame::hideEvent(QHideEvent *event)
{
    if (overlay_)
        overlay_->hide();
    QFrame::hideEvent(event);
}

void SeatRenderFrame::mouseMoveEvent(QMouseEvent *event)
{
    syncOverlayPosition();
    // The base class ignores the event, so it goes on to the parent widget.
    QFrame::mouseMoveEvent(event);
}

void SeatRenderFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (!overlay_)
        return;
    const int w = width();
    const int h = height();
    overlay_->setFixedSize(w, h);
    centerLabel_->setFixedSize(w, h);
    centerLabel_->move(0, 0);
    // For a height of 113 the bar is 28 + 2 = 30 high and starts at y 84, so the rounding leaves
    // no gap below it.
    controlBar_->setFixedSize(w, h / 4 + 2);
    controlBar_->move(0, 3 * h / 4);
}
