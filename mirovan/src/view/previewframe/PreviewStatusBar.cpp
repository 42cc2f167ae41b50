/*
 * Shows the state of one video seat as a row of icons and keeps it in step with the seat's
 * VideoHolder. setup() builds the row for the class mode and leaves the pointers of icons that
 * mode lacks null, so handlers test them first. The holder's rendered signal shows the bar, resets
 * the volume and network pictures and subscribes to presence signals; its reset signal hides the
 * bar and drops that subscription. Signals about users can be queued or come from an earlier
 * occupant, so their slots compare the id with the seat's actor id.
 */
#include "view/previewframe/PreviewStatusBar.h"

#include "ClientContext.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/popup/network/NetworkPopupView.h"
#include "view/previewframe/SeatHints.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
ClientContext *context()
{
    return ClientContext::instance();
}

int classMode()
{
    // Without a context the mode counts as 1. A result of 3 or 4 therefore implies that a context
    // exists, which is why code behind a test for mode 4 uses context() without checking it.
    return context() ? context()->getClassMode() : 1;
}

User *currentUser()
{
    return context() ? context()->getCurrentUser() : nullptr;
}

// The reference size of the volume pictures, loaded once.
QSize volumeReferenceSize()
{
    static const QSize size = QPixmap(QStringLiteral(":/icon/images/preview/preview_volume_level1.png")).size();
    return size;
}
} // namespace

void VolumeIndicationLabel::setImagePath(const QString &path)
{
    imagePath_ = path;
    update();
}

// With a path set, the picture is stretched over the whole label, whatever its proportions, so the
// label's fixed size decides how it looks. Without one the label paints as a plain QLabel.
void VolumeIndicationLabel::paintEvent(QPaintEvent *event)
{
    if (imagePath_.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(imagePath_));
}

PreviewStatusBar::PreviewStatusBar(QWidget *parent, VideoHolder *holder)
    : QFrame(parent)
    , holder_(holder)
{
    // The holder may be null here; setVideoHolder can supply one later. The icons do not exist
    // until setup() runs, so a signal that arrives earlier finds null pointers.
    connectHolder();
    setStyleSheet(QStringLiteral("QToolTip {background: white; color: black;}"));
}

PreviewStatusBar::~PreviewStatusBar()
{
    // The popup belongs to the main window and would outlive the bar.
    delete micPopup_.data();
}

void PreviewStatusBar::connectHolder()
{
    if (!holder_)
        return;
    connect(holder_, &VideoHolder::signal_rendered, this, &PreviewStatusBar::onPreviewRendered);
    connect(holder_, &VideoHolder::signal_reseted, this, &PreviewStatusBar::onPreviewReseted);
    connect(holder_, &VideoHolder::signal_streamDeviceStatusUpdated, this,
            &PreviewStatusBar::onStreamDeviceStatusUpdated);
    connect(holder_, &VideoHolder::signal_volumeChanged, this, &PreviewStatusBar::onPlayerVolumeChanged);
    connect(holder_, &VideoHolder::signal_streamQualityChanged, this, &PreviewStatusBar::onStreamQualitChanged);
}

// Mirrors connectHolder pair by pair. A signal added there has to be added here as well, or a bar
// moved to another seat keeps hearing the old one.
void PreviewStatusBar::disconnectHolder()
{
    if (!holder_)
        return;
    disconnect(holder_, &VideoHolder::signal_rendered, this, &PreviewStatusBar::onPreviewRendered);
    disconnect(holder_, &VideoHolder::signal_reseted, this, &PreviewStatusBar::onPreviewReseted);
    disconnect(holder_, &VideoHolder::signal_streamDeviceStatusUpdated, this,
               &PreviewStatusBar::onStreamDeviceStatusUpdated);
    disconnect(holder_, &VideoHolder::signal_volumeChanged, this, &PreviewStatusBar::onPlayerVolumeChanged);
    disconnect(holder_, &VideoHolder::signal_streamQualityChanged, this, &PreviewStatusBar::onStreamQualitChanged);
}

void PreviewStatusBar::setVideoHolder(VideoHolder *holder)
{
    // Connecting the same holder twice would run each slot twice per signal.
    if (holder == holder_)
        return;
    // Must come before the assignment, because disconnectHolder works on holder_. The icons are
    // not redrawn here; they follow with the new holder's next signals.
    disconnectHolder();
    holder_ = holder;
    connectHolder();
}

// Clicks the network button for a release that was delivered to another widget, by comparing
// screen positions. A 30 by 30 button at (100, 200) covers x 100 to 129 and y 200 to 229, so a
// release at (129, 229) clicks it and one at (130, 210) does not.
void PreviewStatusBar::forwardMouseRelease(QEvent *event)
{
    // The type test has to precede the cast below, since other events are not QMouseEvents.
    if (!networkButton_ || !networkButton_->isVisible() || event->type() != QEvent::MouseButtonRelease)
        return;
    const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
    const QRect button(networkButton_->mapToGlobal(QPoint(0, 0)), networkButton_->size());
    if (button.contains(global))
        networkButton_->click();
}

void PreviewStatusBar::closeNetworkPopup()
{
    if (networkPopup_)
        networkPopup_->close();
}

void PreviewStatusBar::setVisible(bool visible)
{
    // Remembers what the owner asked for. The bar's own showing and hiding on render and reset
    // goes through QFrame::setVisible and leaves this wish untouched.
    shownWanted_ = visible;
    QFrame::setVisible(visible);
    // The popup is created on the main window, not on the bar, so hiding the bar would not hide
    // it.
    if (!visible)
        closeNetworkPopup();
}

bool PreviewStatusBar::isVolumeVisible() const
{
    return holder_ && holder_->user() && holder_->videoSource();
}

// True when the seat's stream includes a picture and this is its primary view. The volume, network
// and offline icons are hidden in that case.
bool PreviewStatusBar::showsPictureAsPrimary() const
{
    return holder_ && (holder_->streamTypes() & StreamTypeImage) && holder_->isPrimaryView();
}

// Handles just the mic popup: a normal status closes it, another one updates its text in place.
// Without an open popup there is nothing to do.
void PreviewStatusBar::updateMicStatus(int status)
{
    if (!micPopup_)
        return;
    if (status == StreamDeviceStatusNormal) {
        micPopup_->close();
        // Dropping the pointer lets eventFilter make a new popup the next time the pointer enters
        // the label.
        micPopup_ = nullptr;
        return;
    }
    micPopup_->setStatus(status);
}

// Queued connections run the slots later from the event loop, and a call already posted still
// arrives after disconnectPresence. The slots therefore check holder and user again themselves.
void PreviewStatusBar::connectPresence()
{
    // Removed first so that a seat rendered again keeps one connection of each.
    disconnectPresence();
    // Without a communicator student presence is not followed, while the teacher signals below are
    // still connected. The next render tries again.
    if (OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        connect(members, &OnlineListCommunicator::signal_StudentEnterRoom, this, &PreviewStatusBar::onMemberOnline,
                Qt::QueuedConnection);
        connect(members, &OnlineListCommunicator::signal_StudentOffline, this, &PreviewStatusBar::onMemberOffline,
                Qt::QueuedConnection);
    }
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_TeacherOffLine, this, &PreviewStatusBar::onTeacherOffline,
            Qt::QueuedConnection);
    connect(center, &NotificationCenter::signal_TeacherLeave, this, &PreviewStatusBar::onTeacherOffline,
            Qt::QueuedConnection);
    connect(center, &NotificationCenter::signal_TeacherJoin, this, &PreviewStatusBar::onTeacherOnline,
            Qt::QueuedConnection);
}

// Also runs when nothing is connected, as on the first render; disconnecting a missing connection
// has no effect.
void PreviewStatusBar::disconnectPresence()
{
    if (OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        disconnect(members, &OnlineListCommunicator::signal_StudentEnterRoom, this, &PreviewStatusBar::onMemberOnline);
        disconnect(members, &OnlineListCommunicator::signal_StudentOffline, this, &PreviewStatusBar::onMemberOffline);
    }
    NotificationCenter *center = NotificationCenter::instance();
    disconnect(center, &NotificationCenter::signal_TeacherOffLine, this, &PreviewStatusBar::onTeacherOffline);
    disconnect(center, &NotificationCenter::signal_TeacherLeave, this, &PreviewStatusBar::onTeacherOffline);
    disconnect(center, &NotificationCenter::signal_TeacherJoin, this, &PreviewStatusBar::onTeacherOnline);
}

void PreviewStatusBar::onPreviewRendered()
{
    if (holder_) {
        UserState *state = UserManager::instance()->getOrCreateUserState(holder_->actorId());
        // Disconnecting first keeps a single connection when the same user is rendered again.
        // Connections to the states of earlier users remain, and onOperationAuthorized drops their
        // signals by id.
        disconnect(state, &UserState::signal_userAuthorized, this, &PreviewStatusBar::onOperationAuthorized);
        connect(state, &UserState::signal_userAuthorized, this, &PreviewStatusBar::onOperationAuthorized);
        connectPresence();
    }
    // Starts from level 0 and the "unknown" network picture until the stream reports values. The
    // second call also shows the network button, so an override that wants it hidden must decide
    // that after calling this method.
    onPlayerVolumeChanged(StreamVolumeLevel0);
    onStreamQualitChanged(0);
}

void PreviewStatusBar::onPreviewReseted()
{
    closeNetworkPopup();
    disconnectPresence();
}

// Every viewer's icon follows the seat's user, but the toast appears just for the student whose
// own seat this is. A withdrawal is announced only after a grant: the sequence false, true, false,
// false gives no toast, a grant toast, a withdrawal toast and then none.
void PreviewStatusBar::onOperationAuthorized(QString userid, bool authorized)
{
    if (!holder_ || holder_->actorId() != userid)
        return;
    notifyAuthorized(authorized);
    // Set before the test below, so the first grant already passes it.
    if (authorized)
        virovovuAuthorized_ = true;
    User *current = currentUser();
    if (virovovuAuthorized_ && current && current->isStudent() && current->getId() == userid) {
        showToast(EToastTipType(0),
                  UISettings::instance()->getString(authorized ? QStringLiteral("studentcanusevirovovu")
                                                               : QStringLiteral("studentcannotusevirovovu")),
                  3000);
        if (!authorized)
            virovovuAuthorized_ = false;
    }
}

// A closed mic wins over the level, so volume reports cannot replace the closed picture while the
// device status is not normal. Levels outside 1 to 8 use picture 0: level 5 gives
// preview_volume_level5.png and level 12 gives preview_volume_level0.png.
QString PreviewStatusBar::volumePicture(int level) const
{
    if (level == kMicClosedLevel || micStatus_ != StreamDeviceStatusNormal)
        return QStringLiteral(":/icon/images/preview/bar_mic_close.png");
    return QStringLiteral(":/icon/images/preview/preview_volume_level%1.png").arg(level >= 1 && level <= 8 ? level : 0);
}

// Shows the mic popup while the pointer is over the volume label and the mic status is not normal.
// If the status turns normal meanwhile, the Leave event fails the first test, but updateMicStatus
// has closed the popup by then. The event is passed on in each case.
bool PreviewStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == volumeLabel_ && micStatus_ != StreamDeviceStatusNormal &&
        (type == QEvent::Enter || type == QEvent::Leave)) {
        const User *user = currentUser();
        const bool ownSeat = holder_ && user && holder_->user() == user;
        // A student gets the popup on the own seat alone; other users get it on each seat.
        if (holder_ && user && (!user->isStudent() || ownSeat)) {
            if (type == QEvent::Enter && !micPopup_) {
                micPopup_ = new MicStatusPopupView(MainWindow::instance());
                micPopup_->initView();
                micPopup_->setStatus(micStatus_);
                micPopup_->showFor(volumeLabel_);
            } else if (type == QEvent::Leave && micPopup_) {
                delete micPopup_.data();
                micPopup_ = nullptr;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Runs for real volume reports and also as a general refresh of the label, called with level 0
// after a render, a mic change or an authorisation change. The label is null where volume
// indication is not supported.
void PreviewStatusBar::onPlayerVolumeChanged(StreamVolumeLevel level)
{
    if (!volumeLabel_)
        return;
    if (!isVolumeVisible() || showsPictureAsPrimary()) {
        volumeLabel_->hide();
        return;
    }
    volumeLabel_->show();
    volumeLabel_->setImagePath(volumePicture(int(level)));
}

void PreviewStatusBar::onStreamQualitChanged(StreamQuality quality)
{
    if (!networkButton_)
        return;
    if (showsPictureAsPrimary()) {
        networkButton_->hide();
        return;
    }
    // The index is the quality value, so quality 2 gives preview_network_good. Values outside 1 to
    // 4 fall back to "unknown"; a further picture needs the range test below extended too.
    static const char *const kPictures[] = {"unknown", "excellent", "good", "poor", "bad"};
    const char *name = (quality >= 1 && quality <= 4) ? kPictures[quality] : kPictures[0];
    const QString normal = QStringLiteral(":/icon/images/preview_network_%1").arg(QLatin1String(name));
    networkButton_->setStyleSheet(makeImageButtonStyle(normal, normal + QStringLiteral("_hover")));
    networkButton_->show();
}

void PreviewStatusBar::showNetworkPopView()
{
    if (!holder_)
        return;
    // The cast gives null both for a missing source and for one that is not a player. Only a
    // player has the stream whose figures the popup lists.
    auto *player = qobject_cast<PlayerAdapter *>(holder_->videoSource());
    if (!player)
        return;
    const QStringList keys{"downBitrate", "downLostRate", "downDelay", "upBitrate", "upLostRate", "upDelay", "upQuality"};
    networkPopup_ = new NetworkPopupView(MainWindow::instance());
    networkPopup_->setup(player->stream(), keys);
    networkPopup_->show(networkButton_);
}

RyPreviewStatusBar::RyPreviewStatusBar(QWidget *parent, VideoHolder *holder)
    : PreviewStatusBar(parent, holder)
{
    // Listens for authorisation changes only if the holder already has a user who is not a
    // teacher. A teacher's volume is shown without asking for the authorisation state, so the
    // signal would change nothing there.
    auto *preview = qobject_cast<PreviewVideoHolder *>(holder);
    if (preview && preview->user() && !preview->user()->isTeacher())
        connect(preview, &PreviewVideoHolder::signal_streamAuthorizeStateChanged, this,
                &RyPreviewStatusBar::onStreamAuthorizedChanged);
}

// picture: named with its suffix, else each polish sniffs the file's content for its type.
QLabel *RyPreviewStatusBar::createIcon(const QString &name, const QString &picture, const QSize &size)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(size);
    label->setStyleSheet(
        QStringLiteral("QLabel {image: url(':/icon/images/%1'); width: %2px; height: %3px;background-color:transparent;}")
            .arg(picture)
            .arg(size.width())
            .arg(size.height()));
    // Icons start hidden and wait for a slot to show them, so a new bar does not claim a state
    // nobody has reported.
    label->hide();
    return label;
}

QLabel *RyPreviewStatusBar::createCoursewareLabel(const QSize &size)
{
    return createIcon(QStringLiteral("ryAuthorizationStatusLabel"), QStringLiteral("icon_authorizeCoursware.png"), size);
}

QLabel *RyPreviewStatusBarEx::createCoursewareLabel(const QSize &size)
{
    return createIcon(QStringLiteral("ryAuthorizationStatusLabel"), QStringLiteral("preview/bar_coursware_authorize3.png"),
                      size);
}

// Needs iconSize_, so setup() must set the sizes first. The button has no parent yet; it becomes a
// child of the bar when setup() installs the layout it was added to. Showing it before that would
// open it as a window of its own.
QPushButton *RyPreviewStatusBar::createImageButton(const QString &name, const QString &normal, const QString &hover,
                                                   const QString &tooltip)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setFixedSize(iconSize_);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    button->setStyleSheet(makeImageButtonStyle(normal, hover));
    return button;
}

void RyPreviewStatusBar::createVolumeLabel(const QSize &size, const QString &picture)
{
    volumeLabel_ = new VolumeIndicationLabel(this);
    volumeLabel_->setObjectName(QStringLiteral("volumeLevelLabel"));
    volumeLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    volumeLabel_->setFixedSize(size);
    // The picture is a resource: the bare name alone would name a file.
    volumeLabel_->setImagePath(QStringLiteral(":/icon/images/") + picture);
    volumeLabel_->hide();
    // Without this filter eventFilter would not see the label's Enter and Leave events, and the
    // mic popup would not open.
    volumeLabel_->installEventFilter(this);
}

// Adds the device test and network buttons for an assistant's view of a seat. The choice is made
// once, from the current user, class and holder at setup time; in the cases excluded here both
// pointers stay null and the later handlers skip them.
void RyPreviewStatusBar::addAssistantBlock(QBoxLayout *layout, bool spacing)
{
    User *user = currentUser();
    const ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    if (!user || !user->isAssistant() || !holder_ || (holder_->streamTypes() & StreamTypeImage)
        || (entry && entry->isExperienceLesson()) || classMode() == 3)
        return;
    checkDevicesButton_ = createImageButton(QStringLiteral("checkDevicesButton"),
                                            QStringLiteral(":/icon/images/icon_assist_test_device"),
                                            QStringLiteral(":/icon/images/icon_assist_test_device_hover"),
                                            UISettings::instance()->getString(QStringLiteral("deviceTest")));
    connect(checkDevicesButton_, &QPushButton::clicked, this, &RyPreviewStatusBar::remoteCheckDevices);
    layout->addWidget(checkDevicesButton_);
    if (spacing)
        layout->addSpacing(5);
    checkDevicesButton_->hide();
    // One supported direction is enough for the network button to be made.
    if (StreamContext::supportsQosItem(QStringLiteral("upQuality"))
        || StreamContext::supportsQosItem(QStringLiteral("downQuality"))) {
        networkButton_ = createImageButton(QStringLiteral("networkStatusButton"),
                                           QStringLiteral(":/icon/images/preview_network_unknown"),
                                           QStringLiteral(":/icon/images/preview_network_unknown_hover"), QString());
        connect(networkButton_, &QPushButton::clicked, this, &RyPreviewStatusBar::showNetworkPopView);
        layout->addWidget(networkButton_);
    }
}

// Builds the row from left to right: the offline icon or the stop button, a stretch, then the
// remaining icons at the right edge. Call it once, after holder and class mode are known, since a
// widget takes a single layout.
void RyPreviewStatusBar::setup()
{
    const int mode = classMode();
    User *seatUser = holder_ ? holder_->user() : nullptr;
    const bool studentSeat = seatUser && seatUser->isStudent();
    if (mode == 1) {
        barHeight_ = 35;
        iconSize_ = QSize(30, 30);
    } else if (mode == 3) {
        // The height has to hold the top margin plus an icon. In mode 3 the margin is 7, so a
        // student's bar leaves 34 - 7 = 27 for icons of 26, and another bar leaves 38 - 7 = 31 for
        // icons of 30.
        barHeight_ = studentSeat ? 34 : 38;
        iconSize_ = studentSeat ? QSize(26, 26) : QSize(30, 30);
    } else {
        barHeight_ = 26;
        iconSize_ = QSize(23, 23);
    }
    auto *layout = new QHBoxLayout;
    layout->setSpacing(4);
    layout->setContentsMargins(2, mode == 3 ? 7 : 2, 0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight_);
    QSize volumeSize = iconSize_;
    // The volume label does not grow beyond the reference picture's own size, which would blur the
    // picture.
    if (iconSize_.width() > volumeReferenceSize().width())
        volumeSize = volumeReferenceSize();
    if (mode != 3) {
        layout->addSpacing(3);
        offlineLabel_ = createIcon(QStringLiteral("offlinestatelabel"), QStringLiteral("preview/someoneoffline.png"), iconSize_);
        layout->addWidget(offlineLabel_);
    } else if (studentSeat) {
        stopTalkButton_ = createImageButton(QStringLiteral("stopLianMaiButton"),
                                            QStringLiteral(":/icon/images/icon_stop_stream_talk"),
                                            QStringLiteral(":/icon/images/icon_stop_stream_talk_hover"),
                                            UISettings::instance()->getString(QStringLiteral("stopStreamTalk")));
        connect(stopTalkButton_, &QPushButton::clicked, this, &RyPreviewStatusBar::onStopStreamTalk);
        layout->addWidget(stopTalkButton_);
    }
    layout->addStretch(1);
    addAssistantBlock(layout, true);
    coursewareLabel_ = createCoursewareLabel(iconSize_);
    layout->addWidget(coursewareLabel_, 0, Qt::AlignVCenter);
    // Mode 3 and the large group class have no such icon; notifyAuthorized then finds a null
    // pointer and does nothing.
    if (mode != 3 && !(mode == 4 && context()->getSmallClassMode() == QLatin1String("largeGroupClass"))) {
        virovovuLabel_ = createIcon(QStringLiteral("ryAuthorizationStatusLabel"), QStringLiteral("preview/bar_authorize_open.png"), iconSize_);
        layout->addWidget(virovovuLabel_);
    }
    cameraClosedLabel_ = createIcon(QStringLiteral("cameraclosedstatelabel"), QStringLiteral("preview/bar_camera_close.png"), iconSize_);
    layout->addWidget(cameraClosedLabel_);
    if (StreamContext::supportsVolumeIndication()) {
        createVolumeLabel(volumeSize, QStringLiteral("preview/preview_volume_level1.png"));
        layout->addWidget(volumeLabel_);
        // Gives back half of the width the volume label lacks against the other icons, plus a
        // margin of 6. With an icon width of 30 and a picture width of 20 the gap is 5 + 6 = 11;
        // with equal widths it is 6.
        layout->addSpacing((iconSize_.width() - volumeSize.width()) / 2 + 6);
    }
    setLayout(layout);
    // Goes past the bar's own setVisible so that shownWanted_ is not cleared; otherwise the first
    // render would leave the bar hidden.
    QFrame::setVisible(false);
}

// The compact row uses the same sizes in every class mode, always has the offline icon and has no
// stop button. The height of 18 less the top margin of 6 leaves exactly the 12 pixels of an icon.
void RyPreviewStatusBarEx::setup()
{
    iconSize_ = QSize(12, 12);
    barHeight_ = 18;
    auto *layout = new QHBoxLayout;
    layout->setSpacing(4);
    layout->setContentsMargins(4, 6, 4, 0);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight_);
    offlineLabel_ = createIcon(QStringLiteral("offlinestatelabel"), QStringLiteral("preview/someoneoffline.png"), iconSize_);
    layout->addWidget(offlineLabel_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    addAssistantBlock(layout, false);
    coursewareLabel_ = createCoursewareLabel(iconSize_);
    layout->addWidget(coursewareLabel_, 0, Qt::AlignVCenter);
    const int mode = classMode();
    if (mode != 3 && !(mode == 4 && context()->getSmallClassMode() == QLatin1String("largeGroupClass"))) {
        virovovuLabel_ = createIcon(QStringLiteral("ryAuthorizationStatusLabel"), QStringLiteral("preview/bar_authorized2.png"), iconSize_);
        layout->addWidget(virovovuLabel_);
    }
    cameraClosedLabel_ = createIcon(QStringLiteral("cameraclosedstatelabel"), QStringLiteral("preview/bar_camera_close3.png"), iconSize_);
    layout->addWidget(cameraClosedLabel_, 0, Qt::AlignVCenter);
    if (StreamContext::supportsVolumeIndication()) {
        createVolumeLabel(QSize(12, 12), QStringLiteral("preview/preview_volume_level1-2.png"));
        layout->addWidget(volumeLabel_);
    }
    setLayout(layout);
    QFrame::setVisible(false);
}

// Same choice as in the base class, but from the small picture set: level 5 gives
// preview_volume_level5-2.png.
QString RyPreviewStatusBarEx::volumePicture(int level) const
{
    if (level == kMicClosedLevel || micStatus_ != StreamDeviceStatusNormal)
        return QStringLiteral(":/icon/images/preview/bar_mic_close3.png");
    return QStringLiteral(":/icon/images/preview/preview_volume_level%1-2.png").arg(level >= 1 && level <= 8 ? level : 0);
}

// Outside the "partial" small class a user and a source are enough. Inside it a teacher's seat
// shows its volume, and so does another person's seat seen by someone who is not a teacher. What
// remains, mainly one's own seat and a student's seat seen by a teacher, depends on the
// authorisation state.
bool RyPreviewStatusBar::isVolumeVisible() const
{
    if (!holder_ || !holder_->user() || !holder_->videoSource())
        return false;
    if (classMode() != 4 || context()->getConfigValue(QStringLiteral("smallClassMode")) != QLatin1String("partial"))
        return true;
    User *seatUser = holder_->user();
    User *current = currentUser();
    if (seatUser->isTeacher())
        return true;
    if (seatUser != current && current && !current->isTeacher())
        return true;
    auto *preview = qobject_cast<PreviewVideoHolder *>(holder_.data());
    return preview && preview->authorizeState() != 0;
}

void RyPreviewStatusBar::onStreamAuthorizedChanged()
{
    // Only in this mode does the label's visibility depend on the authorisation, so only here is
    // it worked out again. Level 0 stands until the next volume report.
    if (volumeLabel_ && classMode() == 4
        && context()->getConfigValue(QStringLiteral("smallClassMode")) == QLatin1String("partial"))
        onPlayerVolumeChanged(StreamVolumeLevel0);
}

void RyPreviewStatusBar::refreshMicStatus()
{
    if (holder_)
        updateMicStatus(holder_->audioDeviceStatus());
}

void RyPreviewStatusBar::updateMicStatus(int status)
{
    // An unchanged status returns early, so repeated reports do not reset the volume picture to
    // level 0.
    if (status == micStatus_)
        return;
    // Stored before the redraw because volumePicture reads it; in the other order the label would
    // show the previous status. Without a user the status is still kept for later.
    micStatus_ = status;
    if (holder_ && holder_->user())
        onPlayerVolumeChanged(status == StreamDeviceStatusNormal ? StreamVolumeLevel0 : StreamVolumeLevel(kMicClosedLevel));
    PreviewStatusBar::updateMicStatus(status);
}

void RyPreviewStatusBar::notifyAuthorized(bool authorized)
{
    qDebug() << "RyPreviewStatusBar::notifyVirovovuAuthorized:" << authorized;
    if (virovovuLabel_)
        virovovuLabel_->setVisible(authorized);
}

void RyPreviewStatusBar::onPreviewRendered()
{
    // Comes first because it shows the network button, whose visibility is settled further down.
    PreviewStatusBar::onPreviewRendered();
    // A bar its owner has hidden stays hidden. The connections made by the base step exist all the
    // same.
    if (!holder_ || !shownWanted_)
        return;
    QFrame::setVisible(true);
    updateMicStatus(holder_->audioDeviceStatus());
    // The seat may have a new user, so both authorisation icons are cleared and then set again
    // from that user's state.
    if (virovovuLabel_)
        virovovuLabel_->hide();
    if (coursewareLabel_)
        coursewareLabel_->hide();
    // The button is meaningful for a remote player's stream only, and not while a picture is the
    // primary view.
    if (networkButton_)
        networkButton_->setVisible(holder_->sourceType() == VideoSourceRemotePlayer && holder_->videoSource()
                                   && !showsPictureAsPrimary());
    User *seatUser = holder_->user();
    if (seatUser && !seatUser->isTeacher()) {
        notifyAuthorized(UserManager::instance()->getOrCreateUserState(seatUser->getId())->isAuthorized());
        seathints::requestUserReward(seatUser->getId());
    }
    if (checkDevicesButton_) {
        // Without a user the type is empty, which hides the button, as does a client other than
        // Windows or Mac.
        const QString type = seatUser ? seatUser->getClientType() : QString();
        checkDevicesButton_->setVisible(type == QLatin1String("windows") || type == QLatin1String("mac"));
    }
    UserState *state = UserManager::instance()->getOrCreateUserState(holder_->actorId());
    // A unique connection keeps repeated renders of the same user from calling the slot several
    // times.
    connect(state, &UserState::signal_userAuthorizedCoursware, this, &RyPreviewStatusBar::slot_authorizedCourswareChanged,
            Qt::UniqueConnection);
    if (coursewareLabel_ && state->isCoursewareAuthorized())
        coursewareLabel_->show();
}

void RyPreviewStatusBar::slot_authorizedCourswareChanged(QString userid, bool authorized)
{
    if (!holder_ || holder_->actorId() != userid)
        return;
    if (coursewareLabel_)
        coursewareLabel_->setVisible(authorized);
}

void RyPreviewStatusBarEx::slot_authorizedCourswareChanged(QString userid, bool authorized)
{
    // Tested here as well, because the base method returns nothing and its own early return would
    // not stop the toast.
    if (!holder_ || holder_->actorId() != userid)
        return;
    RyPreviewStatusBar::slot_authorizedCourswareChanged(userid, authorized);
    User *current = currentUser();
    if (current && current->isStudent() && current->getId() == userid)
        showToast(EToastTipType(0),
                  UISettings::instance()->getString(authorized ? QStringLiteral("studentAuthorizeCoursware")
                                                               : QStringLiteral("studentUnAuthorizeCoursware")),
                  5000);
}

// Hides the bar without touching shownWanted_, so the next render can bring it back. The
// authorisation icons need no clearing here, since a render that shows the bar does that.
void RyPreviewStatusBar::onPreviewReseted()
{
    PreviewStatusBar::onPreviewReseted();
    if (offlineLabel_)
        offlineLabel_->hide();
    if (cameraClosedLabel_)
        cameraClosedLabel_->hide();
    QFrame::setVisible(false);
}

void RyPreviewStatusBar::onStreamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status)
{
    if (streamType == StreamTypeAudio)
        updateMicStatus(status);
    else if (streamType == StreamTypeVideo && cameraClosedLabel_)
        cameraClosedLabel_->setVisible(status != 0 && status != StreamDeviceStatusNormal);
}

// Besides answering, it hides the offline icon when a picture is the primary view. A true result
// guarantees that holder_, its user and offlineLabel_ are set, and the callers use them without
// further tests.
bool RyPreviewStatusBar::showsPresenceOf(const QString &userid) const
{
    if (!holder_ || !offlineLabel_)
        return false;
    if (showsPictureAsPrimary()) {
        offlineLabel_->hide();
        return false;
    }
    return holder_->user() && holder_->actorId() == userid;
}

void RyPreviewStatusBar::onMemberOffline(QString userid, bool islogout)
{
    // The call was queued, so the seat may have changed hands since the signal was sent; the id
    // decides.
    if (!showsPresenceOf(userid))
        return;
    qDebug().noquote() << "RyPreviewStatusBar::onMemberOffline:" << loggedMessage(userid) << islogout;
    offlineLabel_->show();
}

void RyPreviewStatusBar::onMemberOnline(OnlineMemberItem member)
{
    if (!showsPresenceOf(member.userId))
        return;
    qDebug().noquote() << "RyPreviewStatusBar::onMemberOnline:" << loggedMessage(member.userId);
    offlineLabel_->hide();
}

void RyPreviewStatusBar::onTeacherOffline()
{
    // The picture case hides the icon whoever sits in the seat, so it is checked first.
    if (holder_ && showsPresenceOf(holder_->actorId()) && holder_->user()->isTeacher())
        offlineLabel_->show();
}

void RyPreviewStatusBar::onTeacherOnline()
{
    // Passing the seat's own id makes the id comparison succeed, which leaves the tests for a
    // picture and a user. The teacher test after it relies on that user being set.
    if (holder_ && showsPresenceOf(holder_->actorId()) && holder_->user()->isTeacher())
        offlineLabel_->hide();
}

void RyPreviewStatusBar::onStopStreamTalk()
{
    qDebug() << "RyPreviewStatusBar::onStopStreamTalk";
    // A seat without a user has no actor id whose stream could be stopped.
    if (!holder_ || !holder_->user())
        return;
    const QString id = holder_->actorId();
    reportKeyTipParams(QStringLiteral("media"), QStringLiteral("1012"), QStringLiteral("end_lianmaiStu"),
                           {{"guestid", id}, {"reason", "2"}}, 0, QStringLiteral("click_end_lianmaiStu:%1").arg(id));
    // The bar does not stop the stream itself; it asks for StreamTypeNone through the notification
    // centre and leaves its own icons as they are.
    emit NotificationCenter::instance()->signal_controlUserStream(id, StreamTypeNone);
}

void RyPreviewStatusBar::remoteCheckDevices()
{
    // As with stopping a stream, the request needs a seated user to supply the id.
    if (holder_ && holder_->user())
        emit NotificationCenter::instance()->signal_remoteCheckDevices(holder_->actorId());
}
