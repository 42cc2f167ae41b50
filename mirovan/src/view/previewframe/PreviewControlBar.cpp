/*
 * Puts a strip over a video seat with the occupant's name and, for a teacher, buttons for camera,
 * microphone, reward and permission to operate. The strip is built once by setupUi and then
 * follows the seat's holder: its rendered, reset and device-status signals choose what is visible
 * and which icons show. Clicks go the other way, through the device controller, the user state or
 * the class reward. Icons are not switched in the click handlers; they change when the resulting
 * state comes back through a signal or updateAuthorizeState. Which buttons exist depends on the
 * mode, the current user and the seat at build time, so later code checks each button pointer for
 * null.
 */
#include "view/previewframe/PreviewControlBar.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/reward/ClassReward.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
ClientContext *context()
{
    return ClientContext::instance();
}

User *currentUser()
{
    return context() ? context()->getCurrentUser() : nullptr;
}

bool currentIsTeacher()
{
    User *user = currentUser();
    return user && user->isTeacher();
}

// Without a context the mode falls back to 1, so a caller that has seen another value, such as 4,
// knows the context exists.
int classMode()
{
    return context() ? context()->getClassMode() : 1;
}

ClassController *classController()
{
    return context() ? context()->getClassController() : nullptr;
}

// Null when the context, the class controller or the device controller is absent; the click
// handlers test this one result in place of the whole chain.
DeviceController *devices()
{
    ClassController *controller = classController();
    return controller ? controller->getDeviceController() : nullptr;
}

bool screenSharing()
{
    ClassController *controller = classController();
    return controller && controller->isScreenSharing();
}

// Inside PreviewControlBar an unqualified text(key) finds this helper, while in ActorNameLabel
// text() is QLabel's own method.
QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

void reportKeyEvent(const QString &key, const QString &event, const QMap<QString, QString> &params,
                    const QString &description)
{
    reportKeyTipParams(QStringLiteral("common"), key, event, params, 0, description);
}
} // namespace

// The status tip keeps the full name and the label text its shortened form. Eliding again from the
// status tip lets a name cut to fit a narrow label grow back when the label widens; eliding the
// text itself would lose letters for good. An empty text is left alone, because clear() leaves the
// status tip set and a cleared name would otherwise return on the next resize.
void ActorNameLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (!text().isEmpty() && !statusTip().isEmpty())
        setText(QFontMetrics(font()).elidedText(statusTip(), Qt::ElideRight, width()));
}

// Subscribes to the unmute request alone. The widgets and the holder's signals are wired in
// setupUi, which has to be called separately before the bar shows anything.
PreviewControlBar::PreviewControlBar(QWidget *parent, PreviewVideoHolder *holder)
    : QFrame(parent)
    , holder_(holder)
{
    connect(NotificationCenter::instance(), &NotificationCenter::signal_unmuteActor, this,
            &PreviewControlBar::slot_unmuteActor);
}

// False also when the seat has no holder or no user yet, so an empty seat is treated like a seat
// that isn't a student's.
bool PreviewControlBar::isStudentSeat() const
{
    return holder_ && holder_->user() && holder_->user()->isStudent();
}

// Builds the widgets top down, then connects the signals, so that the slots find the buttons in
// place. The mode and the kind of seat are read once here: a later change of either alters
// visibility but creates no button.
void PreviewControlBar::setupUi()
{
    setObjectName(QStringLiteral("previewControlBar"));
    setStyleSheet(QStringLiteral("QToolTip {background-color:white;}"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(45);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Of the fixed 45 pixels the content takes 30 and the bottom gap 3, which leaves 12 above it
    // for the stretch.
    contentFrame_ = new QFrame(this);
    contentFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    contentFrame_->setFixedHeight(30);
    contentFrame_->setLayout(row);
    contentFrame_->setAttribute(Qt::WA_TranslucentBackground);
    const int mode = classMode();
    // Outside modes 2 and 4 the name and buttons start hidden and appear when the mouse enters the
    // bar or setContentVisible(true) is called.
    if (mode != 2 && mode != 4)
        contentFrame_->hide();
    column->addStretch(1);
    column->addWidget(contentFrame_);
    column->addSpacing(3);

    nameLabel_ = new ActorNameLabel(this);
    nameLabel_->setObjectName(QStringLiteral("actorNameLabel"));
    nameLabel_->setStyleSheet(UISettings::instance()->getBackground(QStringLiteral("clearBackground")));
    nameLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameLabel_->setFixedHeight(26);
    row->addSpacing(4);
    row->addWidget(nameLabel_, 1, Qt::AlignVCenter);

    // Created with the bar as parent, but adding it to the row moves it under contentFrame_, whose
    // layout the row is. Hiding contentFrame_ therefore hides the name and the buttons together.
    buttonsFrame_ = new QFrame(this);
    buttonsFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    buttonsFrame_->setAttribute(Qt::WA_TranslucentBackground);
    row->addWidget(buttonsFrame_, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    auto *buttons = new QHBoxLayout(buttonsFrame_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);

    if (currentIsTeacher()) {
        const QSize size(26, 26);
        // Needs both the profile switch and a student in the seat. The button stays hidden until
        // onClassStatusUpdated finds the class running.
        if (Profile::getValue(QStringLiteral("control.reward"), QStringLiteral("enabled")) == QLatin1String("enabled")
            && isStudentSeat()) {
            rewardButton_ = createButton(QStringLiteral("rewardButton"), size, ":/icon/images/icon_ry_reward.png",
                                         ":/icon/images/icon_ry_reward_hover.png",
                                         text("preview_control_bar_tooltip_reward"));
            connect(rewardButton_, &QPushButton::clicked, this, &PreviewControlBar::reward);
            buttons->addWidget(rewardButton_);
            rewardButton_->hide();
        }
        // Mode 3 gets neither device button; mode 1000 loses the camera button but keeps the
        // microphone.
        if (mode != 3 && mode != 1000) {
            cameraButton_ = createButton(QStringLiteral("controlCameraButton"), size,
                                         ":/icon/images/icon_open_camera.png", ":/icon/images/icon_open_camera_hover.png",
                                         text("preview_control_bar_tooltip_camera"));
            connect(cameraButton_, &QPushButton::clicked, this, &PreviewControlBar::toggleCamera);
            buttons->addWidget(cameraButton_);
        }
        if (mode != 3) {
            micButton_ = createButton(QStringLiteral("controlMicButton"), size, ":/icon/images/icon_open_mic.png",
                                      ":/icon/images/icon_open_mic_hover.png",
                                      text("preview_control_bar_tooltip_microphone"));
            connect(micButton_, &QPushButton::clicked, this, &PreviewControlBar::toggleMic);
            buttons->addWidget(micButton_);
        }
        if (isStudentSeat()) {
            authorizeButton_ = createButton(QStringLiteral("authorizeButton"), size,
                                            ":/icon/images/icon_unauthorized.png",
                                            ":/icon/images/icon_unauthorized_hover.png",
                                            text("preview_control_bar_tooltip_authorize"));
            connect(authorizeButton_, &QPushButton::clicked, this, &PreviewControlBar::authorizeOperation);
            buttons->addWidget(authorizeButton_);
            authorizeButton_->hide();
        }
    }

    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_classStarted, this, &PreviewControlBar::onClassStatusUpdated);
    connect(center, &NotificationCenter::signal_classEnd, this, &PreviewControlBar::onClassStatusUpdated);
    connect(center, &NotificationCenter::signal_classStatusUpdated, this, &PreviewControlBar::onClassStatusUpdated);
    connectHolder();
}

// The three connections here must match the three disconnects in setPreviewHolder. One added here
// alone would keep the old holder driving the bar after a swap.
void PreviewControlBar::connectHolder()
{
    if (!holder_)
        return;
    connect(holder_, &VideoHolder::signal_rendered, this, &PreviewControlBar::previewRendered);
    connect(holder_, &VideoHolder::signal_reseted, this, &PreviewControlBar::previewReseted);
    connect(holder_, &VideoHolder::signal_streamDeviceStatusUpdated, this,
            &PreviewControlBar::streamDeviceStatusUpdated);
}

// Returning early for the same holder avoids needless rewiring. A null holder is accepted and
// leaves the bar detached. Nothing is redrawn here: the bar takes on the new seat with that
// holder's next signal or an explicit refresh call.
void PreviewControlBar::setPreviewHolder(PreviewVideoHolder *holder)
{
    if (holder == holder_)
        return;
    if (holder_) {
        disconnect(holder_, &VideoHolder::signal_rendered, this, &PreviewControlBar::previewRendered);
        disconnect(holder_, &VideoHolder::signal_reseted, this, &PreviewControlBar::previewReseted);
        disconnect(holder_, &VideoHolder::signal_streamDeviceStatusUpdated, this,
                   &PreviewControlBar::streamDeviceStatusUpdated);
    }
    holder_ = holder;
    connectHolder();
}

// Returns a button owned by the bar until a layout reparents it; the caller connects it and adds
// it to the row. With no focus policy, a click doesn't take the keyboard focus from the widget
// that has it.
QPushButton *PreviewControlBar::createButton(const QString &name, const QSize &size, const QString &normalImage,
                                             const QString &hoverImage, const QString &tooltip)
{
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(tooltip);
    button->setStyleSheet(makeImageButtonStyle(normalImage, hoverImage));
    return button;
}

// Feeds a known state in as a successful result, code 0; the check that it belongs to this seat's
// user happens in updateAuthorizeState.
void PreviewControlBar::updateUserState(const UserState *state)
{
    if (state)
        updateAuthorizeState(state->getId(), 0, state->isAuthorized());
}

void PreviewControlBar::setContentVisible(bool visible)
{
    if (contentFrame_)
        contentFrame_->setVisible(visible);
}

// Looks the button up by object name at each call and does nothing when no child bears that name.
void PreviewControlBar::setToPrimaryButtonVisible(bool visible)
{
    if (QWidget *button = findChild<QWidget *>(QStringLiteral("toPrimaryButton")))
        button->setVisible(visible);
}

// Unlike setActorName, this shows the name whatever the state of the camera. An empty name clears
// the label; a missing user leaves it as it was.
void PreviewControlBar::refreshActorName()
{
    if (!holder_ || !holder_->user() || !nameLabel_)
        return;
    const QString name = holder_->user()->getName();
    if (name.isEmpty()) {
        nameLabel_->clear();
        return;
    }
    nameLabel_->setText(QFontMetrics(nameLabel_->font()).elidedText(name, Qt::ElideRight, nameLabel_->width()));
    nameLabel_->setStatusTip(name);
    nameLabel_->show();
}

// Ignores results for other users, so it can be fed every user's change. A non-zero code leaves
// authorized_ at its last value and merely redraws the button: if a grant fails with code 5 while
// authorized_ is false, the icon stays unauthorized.
void PreviewControlBar::updateAuthorizeState(QString userid, int code, bool authorized)
{
    if (!authorizeButton_ || !context() || !context()->getCurrentClass() || !holder_ || userid != holder_->actorId())
        return;
    qDebug().noquote() << "PreviewControlBar::updateAuthorizeState:" << loggedMessage(userid) << authorized;
    if (code == 0)
        authorized_ = authorized;
    updateAuthorizeButton();
}

void PreviewControlBar::onClassStatusUpdated(const ClassEntry *entry)
{
    // Status 2 is the one that counts as in class; a null entry counts as not in class and hides
    // both buttons.
    const bool inClass = entry && entry->getStatus() == 2;
    if (rewardButton_)
        rewardButton_->setVisible(inClass);
    // Reward stays available during a screen share, whereas authorizing is withdrawn.
    if (authorizeButton_)
        authorizeButton_->setVisible(inClass && !screenSharing());
}

void PreviewControlBar::previewReseted()
{
    // Dropped so that the next occupant of the seat doesn't inherit the permission shown for the
    // last one. The icon itself is redrawn by previewRendered, while the bar is hidden until then.
    authorized_ = false;
    if (nameLabel_)
        nameLabel_->clear();
    hide();
}

// Brings the whole bar in line with the holder after a stream is rendered: visibility first, then
// icons, class status, name and permission. A holder without a user hides the bar.
void PreviewControlBar::previewRendered()
{
    if (!holder_)
        return;
    User *user = holder_->user();
    if (!user) {
        hide();
        return;
    }
    show();
    const bool hasVideo = holder_->streamTypes() & StreamTypeVideo;
    if (cameraButton_) {
        // A student's camera button stays visible even without video, so the teacher can switch
        // the camera on again. Another seat needs video and, during a screen share, mode 3: with
        // video, sharing and mode 2 the test gives true && (false || false), and the button is
        // hidden.
        cameraButton_->setVisible(isStudentSeat() || (hasVideo && (!screenSharing() || classMode() == 3)));
        if (hasVideo)
            updateCameraButton();
    }
    if (micButton_) {
        micButton_->setVisible(hasVideo);
        if (hasVideo)
            updateMicButton();
    }
    onClassStatusUpdated(context() ? context()->getCurrentClass() : nullptr);
    if (nameLabel_) {
        // A still-image stream carries no name; for other streams setActorName still decides by
        // the camera state.
        if (holder_->streamTypes() & StreamTypeImage)
            nameLabel_->clear();
        else
            setActorName(user->getName());
    }
    if (currentIsTeacher()) {
        // The permission is read from the stored user state, since previewReseted has cleared the
        // bar's own copy.
        const QString id = user->getId();
        updateAuthorizeState(id, 0, UserManager::instance()->getOrCreateUserState(id)->isAuthorized());
    }
}

// The stream type is tested as bit flags, so one signal can refresh both icons. The status
// argument is ignored: the update methods read the holder, which must already hold the new status
// when it emits.
void PreviewControlBar::streamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus)
{
    if (!holder_ || !holder_->isRendered())
        return;
    if ((streamType & StreamTypeVideo) && cameraButton_)
        updateCameraButton();
    if ((streamType & StreamTypeAudio) && micButton_)
        updateMicButton();
}

void PreviewControlBar::updateCameraButton()
{
    if (!holder_ || !cameraButton_)
        return;
    // Every status other than normal gets the closed icon, faults as well as a plain mute.
    const QString image = holder_->videoDeviceStatus() == StreamDeviceStatusNormal
                              ? QStringLiteral(":/icon/images/preview/bar_camera_open.png")
                              : QStringLiteral(":/icon/images/preview/bar_camera_close.png");
    cameraButton_->setStyleSheet(makeImageButtonStyle(image, image));
}

void PreviewControlBar::updateMicButton()
{
    if (!holder_ || !micButton_)
        return;
    const QString image = holder_->audioDeviceStatus() == StreamDeviceStatusNormal
                              ? QStringLiteral(":/icon/images/preview/bar_mic_open.png")
                              : QStringLiteral(":/icon/images/preview/bar_mic_close.png");
    micButton_->setStyleSheet(makeImageButtonStyle(image, image));
}

void PreviewControlBar::updateAuthorizeButton()
{
    if (!authorizeButton_)
        return;
    if (authorized_)
        authorizeButton_->setStyleSheet(makeImageButtonStyle(QStringLiteral(":/icon/images/icon_authorized.png"),
                                                             QStringLiteral(":/icon/images/icon_authorized_hover.png")));
    else
        authorizeButton_->setStyleSheet(makeImageButtonStyle(
            QStringLiteral(":/icon/images/icon_unauthorized.png"), QStringLiteral(":/icon/images/icon_unauthorized_hover.png")));
}

// Shows the name only while the camera status is normal. For a user whose camera is off, mayShow
// is false and the label is cleared; with no holder or no user the camera isn't considered and a
// non-empty name is shown.
void PreviewControlBar::setActorName(const QString &name)
{
    if (!nameLabel_)
        return;
    const bool mayShow = !(holder_ && holder_->user() && holder_->videoDeviceStatus() != StreamDeviceStatusNormal);
    if (mayShow && !name.isEmpty()) {
        nameLabel_->setText(QFontMetrics(nameLabel_->font()).elidedText(name, Qt::ElideRight, nameLabel_->width()));
        nameLabel_->setStatusTip(name);
        nameLabel_->show();
    } else {
        nameLabel_->clear();
    }
}

// Nothing in leaveEvent undoes this, so content revealed by the mouse stays until
// setContentVisible(false) is called.
void PreviewControlBar::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    setContentVisible(true);
}

void PreviewControlBar::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
}

void PreviewControlBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Runs from fully transparent at the top to alpha 50 of 255, about a fifth opaque, at the
    // bottom, so the video shows through.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(76, 68, 61, 0));
    gradient.setColorAt(1, QColor(76, 68, 61, 50));
    painter.setBrush(gradient);
    painter.drawRect(rect());
}

void PreviewControlBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The name has to be elided again for the new width; without a user the empty string clears
    // the label.
    setActorName(holder_ && holder_->user() ? holder_->user()->getName() : QString());
}

// True when all four conditions hold: a share is running, it mixes the speaker sound, the seat
// isn't a teacher's and the new kind of share is off. A student is refused in that case, while a
// teacher's seat never is.
bool PreviewControlBar::refusesUnmuteForShare(bool seatUserIsTeacher) const
{
    ClassController *controller = classController();
    return controller && controller->isScreenSharing() && controller->isMixSpeaker() && !seatUserIsTeacher
           && !(context() && context()->isNewScreenShare());
}

void PreviewControlBar::toggleCamera()
{
    qDebug() << "PreviewControlBar::toggleCamera";
    DeviceController *deviceController = devices();
    if (!holder_ || !holder_->user() || !deviceController)
        return;
    User *user = holder_->user();
    const QString id = user->getId();
    // Holds the state to move to, not the present one: a muted camera gives false, which asks for
    // unmuting. Log, reports and signal below all use this target value.
    const bool mute = !deviceController->isVideoMuted(id);
    deviceController->muteVideo(mute, id, true);
    qDebug().noquote() << "--mute video: id=" + loggedMessage(id) + ", name=" + loggedMessage(user->getName()) + ",muted="
                       << mute;
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Mute_Video_Click"), {{"mute_video", mute ? "mute" : "unmute"}, {"id", id}});
    const QString button = mute ? QStringLiteral("off") : QStringLiteral("on");
    if (user->isTeacher()) {
        reportKeyEvent(QStringLiteral("3"), QStringLiteral("toggle_camera_self"), {{"btnname", button}},
                       mute ? QStringLiteral("toggleCamera-close-self") : QStringLiteral("toggleCamera-open-self"));
        // The signal carries whether the camera is on, hence the negation: muting emits false.
        emit NotificationCenter::instance()->signal_teacherToggleCamera(!mute);
    } else {
        reportKeyEvent(QStringLiteral("5"), QStringLiteral("toggle_camera_student"),
                       {{"studentid", id}, {"btnname", button}},
                       (mute ? QStringLiteral("toggleCamera-close-student:") : QStringLiteral("toggleCamera-open-student:"))
                           + id);
    }
}

void PreviewControlBar::toggleMic()
{
    qDebug() << "PreviewControlBar::toggleMic";
    DeviceController *deviceController = devices();
    if (!holder_ || !holder_->user() || !deviceController)
        return;
    User *user = holder_->user();
    const QString id = user->getId();
    const bool mute = !deviceController->isAudioMuted(id);
    // Muting is let through during a share; only unmuting can be refused, and then with a tip.
    if (!mute && refusesUnmuteForShare(user->isTeacher())) {
        popTipDialogWithKey(QStringLiteral("ShareScreenMuteTipsText"), true, MainWindow::instance());
        return;
    }
    // In mode 4 with the "super" setting a student's microphone can't be toggled from here in
    // either direction, and no tip is shown. The context needs no null check because classMode()
    // returns 1 without one.
    if (classMode() == 4 && context()->getConfigValue(QStringLiteral("smallClassMode")) == QLatin1String("super")
        && !user->isTeacher())
        return;
    const bool ok = deviceController->muteAudio(mute, id, true, false);
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Mute_Audio_Click"), {{"mute_auido", mute ? "mute" : "unmute"}, {"id", id}});
    qDebug().noquote() << "--mute audio: id=" + loggedMessage(id) + ", name=" + loggedMessage(user->getName()) + ",muted="
                       << mute;
    // A failed change sends neither signal_micmuted nor the key event; the click itself has
    // already been tracked above.
    if (!ok)
        return;
    emit NotificationCenter::instance()->signal_micmuted(mute, id, micButton_);
    const QString button = mute ? QStringLiteral("off") : QStringLiteral("on");
    if (user->isTeacher())
        reportKeyEvent(QStringLiteral("2"), QStringLiteral("toggle_mic_self"), {{"btnname", button}},
                       mute ? QStringLiteral("toggleMic-close-self") : QStringLiteral("toggleMic-open-self"));
    else
        reportKeyEvent(QStringLiteral("4"), QStringLiteral("toggle_mic_student"), {{"studentid", id}, {"btnname", button}},
                       (mute ? QStringLiteral("toggleMic-close-student:") : QStringLiteral("toggleMic-open-student:")) + id);
}

// Each bar receives this request, and a bar acts only if its seat holds that actor and the actor
// is muted. The share rule applies as in toggleMic, but there is no click tracking and no
// signal_micmuted, since nobody pressed this button.
void PreviewControlBar::slot_unmuteActor(QString &id)
{
    DeviceController *deviceController = devices();
    if (!holder_ || !holder_->user() || holder_->actorId() != id || !deviceController
        || !deviceController->isAudioMuted(id))
        return;
    if (refusesUnmuteForShare(holder_->user()->isTeacher())) {
        popTipDialogWithKey(QStringLiteral("ShareScreenMuteTipsText"), true, MainWindow::instance());
        return;
    }
    deviceController->muteAudio(false, id, true, false);
}

void PreviewControlBar::toPrimary()
{
    qDebug() << "PreviewControlBar::toPrimary";
    if (holder_)
        emit signal_toPrimary(holder_);
}

// Asks for the opposite of the permission now shown. authorized_ isn't changed here; it follows
// when updateAuthorizeState delivers the new state, so the bar doesn't run ahead of the stored
// one.
void PreviewControlBar::authorizeOperation()
{
    const bool grant = !authorized_;
    qDebug() << "PreviewControlBar::authorizeOperation: " << grant;
    ClassController *controller = classController();
    // The limit binds grants under a teacher's controller; revoking skips it, so a full class can
    // still free a place. With a limit of 3, a grant passes while 2 students are authorized and is
    // refused at 3.
    if (grant && qobject_cast<TeacherClassController *>(controller)) {
        const int limit = controller->getMaxAuthNumber();
        if (UserManager::instance()->countAuthorizedStudents() >= limit) {
            QString tip = text("authMaxNumberTipSingle");
            // The fallback keeps a %1 so that arg(limit) still has a place to put the number.
            if (tip.isEmpty())
                tip = QStringLiteral("error:%1");
            popTipDialog(tip.arg(limit), true, MainWindow::instance());
            return;
        }
    }
    if (!holder_ || holder_->actorId().isEmpty())
        return;
    const QString id = holder_->actorId();
    reportVirovovuAuth(grant, id);
    UserManager::instance()->getOrCreateUserState(id)->setAuthorized(grant, false, true);
    if (currentIsTeacher()) {
        User *seatUser = UserManager::instance()->getUserById(id);
        const QString name = seatUser ? seatUser->getName() : QString();
        showToast(EToastTipType(0), text(grant ? "usercanusevirovovu" : "usercannotusevirovovu").arg(name), 3000);
    }
    // The tooltip names what the next click will do, so after a grant it offers to withdraw the
    // permission.
    if (authorizeButton_)
        authorizeButton_->setToolTip(text(grant ? "preview_control_bar_tooltip_unauthorize"
                                                : "preview_control_bar_tooltip_authorize"));
}

void PreviewControlBar::reward()
{
    qDebug() << "PreviewControlBar::rewardButton clicked";
    if (!holder_ || !holder_->user())
        return;
    const QString id = holder_->actorId();
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Reward_Click"), {{"id", id}});
    // Disabled for the length of the call and enabled again at the end. A return added in between
    // would leave the button dead.
    if (rewardButton_)
        rewardButton_->setEnabled(false);
    if (ClassReward *classReward = context()->getClassReward()) {
        const int result = classReward->sendReward(QStringList{id}, 1, false);
        // A failed reward is logged and nothing more; the click report below is sent regardless of
        // the result.
        if (result != 0)
            qDebug() << "--[ERROR] onClickClassRewardButton:" << result;
    }
    ClassController *controller = classController();
    // Gather mode reports the same click under its own event, 69 in place of 48.
    const bool gathered = controller && controller->isGatherOpen();
    reportKeyEvent(gathered ? QStringLiteral("69") : QStringLiteral("48"),
                   gathered ? QStringLiteral("AggregationMode_Click_ThumbsUp") : QStringLiteral("reward_single"),
                   {{"student_id", id}}, QStringLiteral("teacher_click_reward_single_") + id);
    if (rewardButton_)
        rewardButton_->setEnabled(true);
}
