/*
 * Builds and updates the row of buttons over a seat's video, in a standard and a slimmer Ex form.
 * setupUi picks the icon size and calls buildRow, which creates just the buttons that the current
 * user's role and the class mode allow; the other button pointers stay null, so later code tests
 * them before use. Class status signals lead to refreshButtons, which sets visibility and then the
 * width, while the update methods restyle single buttons from the holder's state. Visibility and
 * width are worked out separately from the same class conditions, so a change to one must be
 * matched in the other.
 */
#include "view/previewframe/RyPreviewControlBar.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "model/ClassEntry.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
ClientContext *context()
{
    return ClientContext::instance();
}

int classMode()
{
    // Without a context the mode falls back to 1, so a mode of 2, 3 or 4 also proves that the
    // context exists.
    return context() ? context()->getClassMode() : 1;
}

bool currentIsTeacher()
{
    User *user = context() ? context()->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

bool rewardEnabled()
{
    // The match is exact: any other text returned by the profile turns rewards off.
    return Profile::getValue(QStringLiteral("control.reward"), QStringLiteral("enabled")) == QLatin1String("enabled");
}

bool isLargeGroupClass()
{
    return classMode() == 4 && context() && context()->getSmallClassMode() == QLatin1String("largeGroupClass");
}

bool classInProgress()
{
    const ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    // Status 2 is the one value that counts as running; no current class counts as not running.
    return entry && entry->getStatus() == 2;
}

ClassController *classController()
{
    return context() ? context()->getClassController() : nullptr;
}

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}
} // namespace

RyPreviewControlBar::RyPreviewControlBar(QWidget *parent, PreviewVideoHolder *holder)
    : PreviewControlBar(parent, holder)
{
}

QString RyPreviewControlBar::buttonStyle(const char *name) const
{
    // The name is a bare picture name: "bar_mic_open" gives bar_mic_open.png and
    // bar_mic_open_hover.png under the preview folder.
    const QString base = QStringLiteral(":/icon/images/preview/") + QLatin1String(name);
    return makeImageButtonStyle(base + QStringLiteral(".png"), base + QStringLiteral("_hover.png"));
}

void RyPreviewControlBar::setupUi()
{
    const int mode = classMode();
    // Must be set before buildRow, which sizes the buttons from it, and updateWidth later computes
    // with the same value. Modes 1 and 3 get 30, the others 23.
    iconSize_ = (mode == 1 || mode == 3) ? 30 : 23;
    setObjectName(QStringLiteral("ryPreviewControlBar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(34);
    // A starting width that holds until updateWidth runs with a user in the seat.
    setFixedWidth(210);
    buildRow(4);
}

// Meant to run once per bar: it installs a layout on the widget and connects the class signals, so
// a second call would make each signal run the slot twice.
void RyPreviewControlBar::buildRow(int spacing)
{
    const int mode = classMode();
    contentFrame_ = new QFrame(this);
    contentFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    contentFrame_->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(contentFrame_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(contentFrame_, 0, Qt::AlignVCenter);
    // This stretch and the one added at the end keep the buttons centred. It also takes index 0 of
    // the row, which the Ex bar relies on when it inserts its own button.
    row->addStretch(1);
    const QSize size(iconSize_, iconSize_);
    const bool teacher = currentIsTeacher();
    if (teacher && mode != 3 && rewardEnabled()) {
        rewardButton_ = createButton("rewardButton", size, ":/icon/images/preview/bar_reward",
                                     ":/icon/images/preview/bar_reward_hover", text("preview_control_bar_tooltip_reward"));
        connect(rewardButton_, &QPushButton::clicked, this, &RyPreviewControlBar::reward);
        row->addWidget(rewardButton_);
        // Stays hidden until refreshButtons finds a running class and a student in the seat.
        rewardButton_->hide();
    }
    // Teachers get this button whether or not rewards are enabled, but not in mode 3 or in a large
    // group class.
    if (teacher && mode != 3 && !isLargeGroupClass()) {
        authorizeButton_ = createButton("authorizeButton", size, ":/icon/images/preview/bar_authorize_close",
                                        ":/icon/images/preview/bar_authorize_close_hover",
                                        text("preview_control_bar_tooltip_authorize"));
        connect(authorizeButton_, &QPushButton::clicked, this, &RyPreviewControlBar::authorizeOperation);
        row->addWidget(authorizeButton_);
        authorizeButton_->hide();
    }
    cameraButton_ = createButton("controlCameraButton", size, ":/icon/images/preview/bar_camera_open",
                                 ":/icon/images/preview/bar_camera_open_hover", text("preview_control_bar_tooltip_camera"));
    connect(cameraButton_, &QPushButton::clicked, this, &RyPreviewControlBar::toggleCamera);
    row->addWidget(cameraButton_);
    // Unlike the neighbouring buttons, this one passes paths ending in .png, and the Ex
    // createButton has a separate branch that matches this exact path.
    micButton_ = createButton("controlMicButton", size, ":/icon/images/preview/bar_mic_open.png",
                              ":/icon/images/preview/bar_mic_open_hover.png", text("preview_control_bar_tooltip_microphone"));
    connect(micButton_, &QPushButton::clicked, this, &RyPreviewControlBar::toggleMic);
    row->addWidget(micButton_);
    // The context needs no null test here, because a teacher can only be found through an existing
    // one. The cast keeps this button off the Ex bar; it recognises that type only once
    // construction has finished, so the row must not be built from a constructor.
    if (teacher && mode == 4 && context()->getConfigValue(QStringLiteral("smallClassMode")) == QLatin1String("partial")
        && !qobject_cast<RyPreviewControlBarEx *>(this)) {
        stageButton_ = createButton("authorizeStreamButton", size, ":/icon/images/icon_enter_board",
                                    ":/icon/images/icon_enter_board_hover", text("preview_control_bar_tooltip_show"));
        connect(stageButton_, &QPushButton::clicked, this, &RyPreviewControlBar::toggleAuthorizeStream);
        row->addWidget(stageButton_);
    }
    row->addStretch(1);
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_classStarted, this, &RyPreviewControlBar::onClassStatusUpdated);
    connect(center, &NotificationCenter::signal_classEnd, this, &RyPreviewControlBar::onClassStatusUpdated);
    connect(center, &NotificationCenter::signal_classStatusUpdated, this, &RyPreviewControlBar::onClassStatusUpdated);
}

QPushButton *RyPreviewControlBar::createButton(const QString &name, const QSize &size, const QString &normalImage,
                                               const QString &hoverImage, const QString &tooltip)
{
    return PreviewControlBar::createButton(name, size, normalImage, hoverImage, tooltip);
}

bool RyPreviewControlBar::isRewardBtnNeedShow()
{
    // The reward setting is not tested here, since with rewards off the button is never created.
    // That keeps this rule usable for the authorise button too.
    return classInProgress() && holder_ && holder_->user() && holder_->user()->isStudent();
}

bool RyPreviewControlBar::isAuthorizeBtnNeedShow()
{
    ClassController *controller = classController();
    // Adds to the reward rule that neither a gathering nor screen sharing may be active. Without a
    // controller both count as inactive.
    return isRewardBtnNeedShow() && !(controller && (controller->isGatherOpen() || controller->isScreenSharing()));
}

void RyPreviewControlBar::refreshButtons()
{
    if (rewardButton_)
        rewardButton_->setVisible(isRewardBtnNeedShow());
    if (authorizeButton_)
        authorizeButton_->setVisible(isAuthorizeBtnNeedShow());
    updateWidth();
}

void RyPreviewControlBar::onClassStatusUpdated(const ClassEntry *)
{
    // The passed entry is ignored and the current class is read again through the context, so one
    // slot serves the started, ended and updated signals.
    refreshButtons();
}

void RyPreviewControlBar::previewRendered()
{
    PreviewControlBar::previewRendered();
    if (!holder_)
        return;
    if (stageButton_) {
        stageButton_->setVisible(holder_->user() && holder_->user()->isStudent());
        updateStageButton();
        stageButton_->hide();
    }
    updateWidth();
}

void RyPreviewControlBar::updateStageButton()
{
    if (!holder_ || !stageButton_)
        return;
    // Any non-zero state counts as on stage and shows the leave picture; zero shows the enter
    // picture.
    const bool up = holder_->authorizeState() != 0;
    stageButton_->setStyleSheet(makeImageButtonStyle(up ? QStringLiteral(":/icon/images/icon_leave_board")
                                                        : QStringLiteral(":/icon/images/icon_enter_board"),
                                                     up ? QStringLiteral(":/icon/images/icon_leave_board_hover")
                                                        : QStringLiteral(":/icon/images/icon_enter_board_hover")));
}

void RyPreviewControlBar::toggleAuthorizeStream()
{
    qDebug() << "PreviewControlBar::toggleAuthorizeStream";
    if (!holder_ || !holder_->user())
        return;
    holder_->setAuthorizeState(1);
    emit NotificationCenter::instance()->signal_controlUserStream(holder_->actorId(), StreamTypeVideoAudio);
}

// Derives the width from the class state instead of measuring the visible buttons, so a button
// added to the row needs a matching term here. With no user in the seat the old width stays and no
// signal is sent.
void RyPreviewControlBar::updateWidth()
{
    if (!holder_ || !holder_->user())
        return;
    const int i = iconSize_;
    const int mode = classMode();
    const bool teacherSeat = holder_->user()->isTeacher();
    // A base of 4 pixels, to which the branches mostly add slots of one icon plus 4. The order of
    // the branches matters: screen sharing outside mode 3 is decided before the kind of seat and
    // the class status.
    int width = 4;
    MainWindow *mainWindow = MainWindow::instance();
    if (mainWindow && mainWindow->isSharingScreen() && mode != 3) {
        width += teacherSeat ? i + 6 : 3 * (i + 4);
    } else if (teacherSeat) {
        width += 2 * i + 8;
    } else if (classInProgress()) {
        ClassController *controller = classController();
        // Three slots apply where the authorise button is missing or hidden, four otherwise. With
        // 30-pixel icons, four slots give 4 + 4 * 34 = 140, and disabled rewards take one slot
        // off, leaving 106.
        width += (isLargeGroupClass() || (controller && controller->isGatherOpen())) ? 3 * (i + 4) : 4 * (i + 4);
        if (!rewardEnabled())
            width -= i + 4;
    } else {
        // Before or after class a student's seat has room for the camera and microphone buttons
        // alone: 4 + 2 * 23 + 8 = 58 with 23-pixel icons.
        width += 2 * i + 8;
    }
    setFixedWidth(width);
    emit signal_widthChanged(width);
}

void RyPreviewControlBar::updateCameraButton()
{
    if (!holder_ || !cameraButton_)
        return;
    // Only the normal status shows the open picture; every other device status shows the closed
    // one. The microphone button follows the same rule.
    const bool open = holder_->videoDeviceStatus() == StreamDeviceStatusNormal;
    cameraButton_->setStyleSheet(buttonStyle(open ? "bar_camera_open" : "bar_camera_close"));
}

void RyPreviewControlBar::updateMicButton()
{
    if (!holder_ || !micButton_)
        return;
    const bool open = holder_->audioDeviceStatus() == StreamDeviceStatusNormal;
    micButton_->setStyleSheet(buttonStyle(open ? "bar_mic_open" : "bar_mic_close"));
}

void RyPreviewControlBar::updateAuthorizeButton()
{
    if (!holder_ || !authorizeButton_)
        return;
    // Picture and tooltip change together: once authorised, the tooltip names the opposite action,
    // which is what the next click is for.
    authorizeButton_->setStyleSheet(buttonStyle(authorized_ ? "bar_authorize_open" : "bar_authorize_close"));
    authorizeButton_->setToolTip(
        text(authorized_ ? "preview_control_bar_tooltip_unauthorize" : "preview_control_bar_tooltip_authorize"));
}

void RyPreviewControlBar::paintEvent(QPaintEvent *event)
{
    // Calls QFrame directly, so painting done by PreviewControlBar would not run for this bar.
    QFrame::paintEvent(event);
}

void RyPreviewControlBarEx::setupUi()
{
    iconSize_ = 24;
    setObjectName(QStringLiteral("ryPreviewControlBar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(24);
    const int mode = classMode();
    const QString smallMode = context() ? context()->getConfigValue(QStringLiteral("smallClassMode")) : QString();
    // The courseware button is for teachers in mode 2, or in mode 4 when the class is not partial,
    // super or a large group. Elsewhere the pointer stays null.
    if (currentIsTeacher()
        && (mode == 2
            || (mode == 4 && smallMode != QLatin1String("partial") && smallMode != QLatin1String("super")
                && !isLargeGroupClass()))) {
        coursewareButton_ = createButton("authorizeCoursewareButton", QSize(iconSize_, iconSize_),
                                         ":/icon/images/icon_unauthorizeCoursware.png", QString(),
                                         text("authorizeCourswareName"));
        connect(coursewareButton_, &QPushButton::clicked, this, &RyPreviewControlBarEx::slot_authorizeCoursewareOperation);
        coursewareButton_->hide();
    }
    // Creates contentFrame_ and its layout, so it must come before the insertion below. Index 1
    // puts the courseware button right after the leading stretch and ahead of the shared buttons.
    buildRow(5);
    if (coursewareButton_)
        static_cast<QHBoxLayout *>(contentFrame_->layout())->insertWidget(1, coursewareButton_);
}

QString RyPreviewControlBarEx::buttonStyle(const char *name) const
{
    // The slim set has one picture per state, marked by a 2: "bar_mic_close" becomes
    // bar_mic_close2.png. Hovering is shown by a background colour instead of a second picture.
    const QString image = QStringLiteral(":/icon/images/preview/") + QLatin1String(name) + QStringLiteral("2.png");
    return makeImageButtonStyleWithHover(image, QStringLiteral("#282A37"), 2);
}

QPushButton *RyPreviewControlBarEx::createButton(const QString &name, const QSize &size, const QString &normalImage,
                                                 const QString &, const QString &tooltip)
{
    // Paths outside the shared bar_ set, such as the courseware icon, pass through unchanged,
    // while ":/icon/images/preview/bar_reward" gains a 2 at the end. The hover picture argument is
    // ignored.
    QString image = normalImage;
    // The Ex bar's own picture set of the shared buttons.
    if (image.startsWith(QLatin1String(":/icon/images/preview/bar_")) && !image.endsWith(QLatin1String(".png")))
        image += QStringLiteral("2");
    else if (image == QLatin1String(":/icon/images/preview/bar_mic_open.png"))
        image = QStringLiteral(":/icon/images/preview/bar_mic_open2");
    QPushButton *button = PreviewControlBar::createButton(name, size, image, image, tooltip);
    // Replaces the style from the base call, which was given the same picture for both states and
    // so would show no hover effect.
    button->setStyleSheet(makeImageButtonStyleWithHover(image, QStringLiteral("#282A37"), 2));
    return button;
}

void RyPreviewControlBarEx::previewRendered()
{
    if (!holder_)
        return;
    // An empty seat hides the whole bar and skips the base handling, so the buttons and width keep
    // their last state until a render arrives with a user.
    if (!holder_->user()) {
        hide();
        return;
    }
    RyPreviewControlBar::previewRendered();
}
