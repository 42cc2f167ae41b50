/*
 * Runs a frameless, always-on-top strip that borrows the video of the class seats while the screen
 * is shared and gives it back afterwards. setup builds the tool bar and, if seats are wanted, the
 * teacher seat, the student seats and the page buttons, then takes over the container's holders.
 * Students wait in entries_, and relayoutSeats deals the fixed student seats out to one page of
 * them; the modes without student seats only hide widgets and set the height. Class signals and
 * clicks on a seat are matched to a user through lookups over teacherHolder_ and entries_. The
 * container and the options have to be set before setup, and previewToSeats or restorePreviews has
 * to run to point the video back at the class seats.
 */
#include "view/sharescreenview/ScreenshareVideoView.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/classroomexecutivecenter/ClassRoomExecutiveCenter.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/reward/ClassReward.h"
#include "view/classreward/RewardPopViewRight.h"
#include "view/sharescreenview/SeatRenderFrame.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainViewsCenter.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/PreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Height of the strip with the tool bar and teacher seat only. It is the full height in mode 2 and
// the base to which relayoutSeats adds page buttons and student seats in mode 3.
const int kTeacherPartHeight = 143;
// Height used in mode 1 and for a strip built without seats.
const int kToolBarOnlyHeight = 30;

// Takes a full resource path, not a bare icon name. The disabled rule is added only when a second
// image is given, so a button without one keeps its normal picture when disabled.
QString toolButtonStyle(const QString &image, const QString &disabledImage = QString())
{
    QString style = QStringLiteral("QToolButton:hover{background-color:rgba(222,228,255,50);border-radius:2px;}"
                                   "QToolButton{image:url('%1');background-color:transparent;border:none;}"
                                   "QToolButton:checked,QToolButton:pressed{background-color:#282A37;"
                                   "border-radius:2px;}"
                                   "QToolButton{width:20px;height:20px;}"
                                   "QToolTip{background-color:white;color:black;}")
                        .arg(image);
    if (!disabledImage.isEmpty())
        style += QStringLiteral("QToolButton:disabled{image:url('%1');}").arg(disabledImage);
    return style;
}

// Works for icons in the screenshare folder only: "pageup_normal" becomes
// ":/icon/images/screenshare/pageup_normal.png". Pictures from other folders go to toolButtonStyle
// directly, as slot_updateAllMicMuteBtnState does.
QString screenshareIcon(const QString &name)
{
    return QStringLiteral(":/icon/images/screenshare/%1.png").arg(name);
}

// Null for a null holder, for one without a source and for a source that is not a player, such as
// a camera capture. Callers use the null to skip the steps that only a remote stream needs.
PlayerAdapter *playerOf(const PreviewVideoHolder *holder)
{
    return holder ? qobject_cast<PlayerAdapter *>(holder->videoSource()) : nullptr;
}

// The counterpart of playerOf for a local camera. Null means that there is no preview to re-point,
// not that something failed.
ICameraCapture *cameraOf(const PreviewVideoHolder *holder)
{
    return holder ? dynamic_cast<ICameraCapture *>(holder->videoSource()) : nullptr;
}

// Null as long as there is no class controller, so callers test the result before they use it.
DeviceController *deviceController()
{
    ClassController *controller = ClientContext::instance()->getClassController();
    return controller ? controller->getDeviceController() : nullptr;
}

} // namespace

// Builds nothing yet: setup reads the option members and the container, which leaves room to set
// them between construction and setup.
ScreenshareVideoView::ScreenshareVideoView(QWidget *parent)
    : QFrame(parent)
{
}

// Has to come before setup. loadPreviews connects to the container that is current at that moment,
// and previewToSeats asks for it again to disconnect and give the video back, so both have to get
// the same one.
void ScreenshareVideoView::setSeatContainer(ActorsPreviewFrame *container)
{
    container_ = container;
}

// A container set by hand wins over the one of the main window. The result is null when neither
// exists, and the strip then simply has no one to show.
ActorsPreviewFrame *ScreenshareVideoView::seatContainer() const
{
    if (container_)
        return container_;
    MainViewsCenter *views = MainViewsCenter::instance();
    return views ? views->previewContainer() : nullptr;
}

// Builds the strip at screen position x, y but does not show it. With seats, the height is left to
// the video mode chosen afterwards through setVideoWindowsMode or a mode button.
void ScreenshareVideoView::setup(int x, int y)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(QStringLiteral("QFrame{background:#454961;}"));
    setFixedWidth(stripWidth);
    move(x, y);
    // Qt shows tool tips only in the active window by default; this strip floats over other
    // windows and is often not the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // An existing layout is the mark that setup has run before. A second call therefore only
    // refreshes the window settings and the position.
    if (layout()) {
        qInfo() << "ScreenshareVideoView::setup:exist layout";
        // Going on would add a second tool bar and set of seats outside the layout and borrow again.
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(2);
    column->addWidget(createToolBar());
    column->addSpacing(2);
    if (!showSeats_) {
        // No mode button exists to size a strip without seats: it keeps the tool-bar-only height.
        setFixedHeight(kToolBarOnlyHeight);
        return;
    }
    // The teacher seat gets no reward button, while the student seats below do.
    teacherSeat_ = createSeat(seatWidth, seatHeight, false);
    teacherSeat_->setObjectName(QStringLiteral("teacherSeat"));
    column->addWidget(teacherSeat_, 0, Qt::AlignHCenter);
    upPageBtn_ = createPageButton(QStringLiteral("upPageBtn"), QStringLiteral("pageup_normal"),
                                  QStringLiteral("pageup_disabled"));
    connect(upPageBtn_, &QToolButton::clicked, this, &ScreenshareVideoView::slot_onUpPageBtnClicked);
    column->addWidget(upPageBtn_, 0, Qt::AlignHCenter);
    studentSeats_.clear();
    // The student seats are created once and reused for every page. Paging changes which player
    // draws into a seat, not the number of widgets.
    for (int i = 0; i < seatsPerPage; ++i) {
        SeatRenderFrame *seat = createSeat(seatWidth, seatHeight, true);
        seat->setObjectName(QStringLiteral("studentSeat%1").arg(i));
        studentSeats_.append(seat);
        column->addWidget(seat, 0, Qt::AlignHCenter);
    }
    downPageBtn_ = createPageButton(QStringLiteral("downPageBtn"), QStringLiteral("pagedown_normal"),
                                    QStringLiteral("pagedown_disabled"));
    connect(downPageBtn_, &QToolButton::clicked, this, &ScreenshareVideoView::slot_onDownPageBtnClicked);
    column->addWidget(downPageBtn_, 0, Qt::AlignHCenter);
    // Has to follow the creation of the seats, because the teacher's camera is pointed at
    // teacherSeat_ right here. Students are only collected; they get their seats in relayoutSeats.
    loadPreviews();
    connectClassSignals(true);
}

// Builds the row from the option members: mute all, reward all, and then either the mode buttons
// or, for a strip without seats, a plain "sharing" label.
QFrame *ScreenshareVideoView::createToolBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("shareSeatsToolBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addSpacing(10);
    if (showMuteAll_) {
        muteAllBtn_ = createToolButton(QStringLiteral("micopen_normal"), QStringLiteral("muteAllAudio"), false);
        muteAllBtn_->setObjectName(QStringLiteral("muteAllButton"));
        connect(muteAllBtn_, &QToolButton::clicked, this, &ScreenshareVideoView::slot_onAllMicMuteBtnClicked);
        // The button is redrawn when the class reports that the toggle has ended, not at the
        // click, so it follows the real state of the class.
        connect(ClassRoomExecutiveCenter::instance(), &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd, this,
                &ScreenshareVideoView::slot_updateAllMicMuteBtnState);
        row->addWidget(muteAllBtn_);
        // Replaces the picture and tip given at creation at once, since the class may already be
        // muted when the strip opens.
        slot_updateAllMicMuteBtnState();
    }
    if (showRewardAll_) {
        QToolButton *reward = createToolButton(QStringLiteral("reward_normal"), QStringLiteral("rewardAll"), false);
        reward->setObjectName(QStringLiteral("rewardAllButton"));
        connect(reward, &QToolButton::clicked, this, &ScreenshareVideoView::slot_onAllRewardBtnClicked);
        row->addWidget(reward);
        row->addStretch();
    }
    if (showSeats_) {
        const struct
        {
            const char *icon;
            int mode;
        } modes[] = {{"videono_normal", 1}, {"videosingle_normal", 2}, {"videomulti_normal", 3}};
        for (const auto &m : modes) {
            // Without a button for mode 3, modeButton(3) finds nothing and setVideoWindowsMode(3)
            // has no effect, so this one test keeps the student seats out of reach.
            if (m.mode == 3 && !multiVideo_)
                continue;
            QToolButton *button = createToolButton(QString::fromLatin1(m.icon), QString(), true);
            button->setObjectName(QStringLiteral("videoModeButton%1").arg(m.mode));
            // The map serves both directions: a click looks up the mode of its button, and
            // modeButton searches for the button of a mode.
            modeButtons_.insert(button, m.mode);
            connect(button, &QToolButton::clicked, this, &ScreenshareVideoView::slot_onVideoWindowsModeBtnClicked);
            row->addWidget(button);
        }
    } else {
        auto *sharing = new QLabel(UISettings::instance()->getString(QStringLiteral("sharing")), bar);
        sharing->setObjectName(QStringLiteral("sharingLabel"));
        sharing->setStyleSheet(QStringLiteral(
            "background-color:transparent;color:#ffffff;border: none;font: 14px\"Microsoft YaHei UI\";"));
        sharing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        sharing->setAlignment(Qt::AlignCenter);
        row->addWidget(sharing);
    }
    row->addSpacing(10);
    return bar;
}

QToolButton *ScreenshareVideoView::createToolButton(const QString &icon, const QString &tipKey, bool checkable)
{
    auto *button = new QToolButton(this);
    button->setFixedSize(20, 20);
    // The mode buttons pass an empty key and so get no tool tip.
    if (!tipKey.isEmpty())
        button->setToolTip(UISettings::instance()->getString(tipKey));
    button->setCheckable(checkable);
    button->setStyleSheet(toolButtonStyle(screenshareIcon(icon)));
    return button;
}

QToolButton *ScreenshareVideoView::createPageButton(const QString &name, const QString &icon,
                                                    const QString &disabledIcon)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    // The fixed height of 20 counts in relayoutSeats, which adds the height of each page button it
    // shows to the height of the strip.
    button->setFixedSize(stripWidth, 20);
    button->setCheckable(false);
    button->setStyleSheet(toolButtonStyle(screenshareIcon(icon), screenshareIcon(disabledIcon)));
    return button;
}

// Makes one seat and wires its three buttons. The slots take no seat argument and find the seat
// through sender(), so these connections have to stay direct from the seat to the strip.
SeatRenderFrame *ScreenshareVideoView::createSeat(int width, int height, bool showReward)
{
    auto *seat = new SeatRenderFrame(this);
    seat->setShowRewardButton(showReward);
    seat->initOverlay();
    seat->setFixedSize(width, height);
    connect(seat, &SeatRenderFrame::signal_onCameraBtnClicked, this, &ScreenshareVideoView::slot_onCameraBtnClicked);
    connect(seat, &SeatRenderFrame::signal_onMicBtnClicked, this, &ScreenshareVideoView::slot_onMicBtnClicked);
    connect(seat, &SeatRenderFrame::signal_onRewardBtnClicked, this, &ScreenshareVideoView::slot_onRewardBtnClicked);
    return seat;
}

// Drops the video of a remote stream but keeps its sound, so that a student without a seat is
// still heard. The mask keeps only what the holder offers: audio and video give audio, video alone
// gives 0. It does nothing for a holder without a player.
void ScreenshareVideoView::pullAudioOnly(PreviewVideoHolder *holder)
{
    if (PlayerAdapter *player = playerOf(holder))
        player->controlPlay(holder->streamTypes() & StreamTypeAudio);
}

ScreenshareVideoView::SeatEntry ScreenshareVideoView::makeEntry(PreviewVideoHolder *holder) const
{
    SeatEntry entry;
    entry.holder = holder;
    entry.player = playerOf(holder);
    // The entry is meant to be appended, so its order is the index it will get: with three entries
    // in the list the new one gets 3.
    entry.order = entries_.size();
    return entry;
}

// Decides at load time which students get an entry: those with a source, at least one stream type,
// an online state and no entry yet. The caller has to pass a holder that is not null. Holders that
// arrive later come in through slot_previewAdded, which does not use this test.
bool ScreenshareVideoView::isBorrowedStudent(PreviewVideoHolder *holder) const
{
    if (!holder->videoSource() || holder->streamTypes() == StreamTypeNone)
        return false;
    UserState *state = UserManager::instance()->getOrCreateUserState(holder->actorId());
    return state && state->isOnline() && isNewHolder(holder);
}

// Takes over the holders that the container has now and listens for later changes. It fills the
// teacher seat at once, while students are switched to sound only until a page shows them.
void ScreenshareVideoView::loadPreviews()
{
    ActorsPreviewFrame *container = seatContainer();
    if (!container)
        return;
    // Queued, so the slot runs from the event loop, after the container has finished its own work.
    // A holder announced during the walk below is handled after it and is matched there by actor
    // id instead of getting a second entry.
    connect(container, &ActorsPreviewFrame::signal_previewAdded, this, &ScreenshareVideoView::slot_previewAdded,
            Qt::QueuedConnection);
    connect(container, &ActorsPreviewFrame::signal_previewRemoved, this, &ScreenshareVideoView::slot_previewRemoved,
            Qt::QueuedConnection);
    const QList<PreviewVideoHolder *> holders = container->holders();
    for (PreviewVideoHolder *holder : holders) {
        User *user = holder ? holder->user() : nullptr;
        if (!user)
            continue;
        if (user->isTeacher()) {
            // The first teacher holder keeps the seat. A further one is skipped altogether and
            // does not become a student entry.
            if (teacherHolder_)
                continue;
            // Set before fillSeat, which reaches the seat's camera and microphone icons through
            // seatForUser, and that compares the id with teacherHolder_.
            teacherHolder_ = holder;
            if (ICameraCapture *camera = cameraOf(holder))
                camera->setPreviewFrame(teacherSeat_);
            setVolumeWatch(true, holder);
            fillSeat(teacherSeat_, holder);
            continue;
        }
        if (!holder->videoSource())
            continue;
        // Done for every student with a source, also for those who then get no entry, so that no
        // video is pulled for a picture that is not shown.
        pullAudioOnly(holder);
        if (isBorrowedStudent(holder))
            entries_.append(makeEntry(holder));
    }
}

// Follows presence, rewards, device status and raised hands of the class. The slots for students,
// devices and rewards look up the seat by user id and end quietly when that user has none on the
// current page.
void ScreenshareVideoView::connectClassSignals(bool connectThem)
{
    if (!connectThem)
        return;
    if (MsgChannelManager *channel = MsgChannelManager::instance()) {
        if (OnlineListCommunicator *online = channel->getOnlineListCommunicator()) {
            connect(online, &OnlineListCommunicator::signal_StudentEnterRoom, this,
                    &ScreenshareVideoView::slot_onMemberOnline, Qt::QueuedConnection);
            connect(online, &OnlineListCommunicator::signal_StudentOffline, this,
                    &ScreenshareVideoView::slot_onMemberOffline, Qt::QueuedConnection);
        }
    }
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_TeacherJoin, this, &ScreenshareVideoView::slot_onTeacherOnline,
            Qt::QueuedConnection);
    connect(center, &NotificationCenter::signal_TeacherOffLine, this, &ScreenshareVideoView::slot_onTeacherOffline,
            Qt::QueuedConnection);
    connect(center, &NotificationCenter::signal_TeacherLeave, this, &ScreenshareVideoView::slot_onTeacherOffline,
            Qt::QueuedConnection);
    connect(DefaultImSession::instance(), &ImSession::signal_rewardCountChanged, this,
            &ScreenshareVideoView::slot_onRewardChanged);
    // Without a class controller at this point there are no device updates; the seats then show
    // the status that fillSeat reads from the holder.
    if (DeviceController *devices = deviceController())
        connect(devices, &DeviceController::signal_streamDeviceStatusUpdated, this,
                &ScreenshareVideoView::slot_onStreamDeviceStatusUpdated);
    connect(UserManager::instance(), &UserManager::signal_userStateUpdated, this,
            &ScreenshareVideoView::slot_onUserStateUpdated);
}

// Searches the map by value, which is cheap for its three buttons at most. Null for a mode without
// a button, and for every mode of a strip without seats.
QToolButton *ScreenshareVideoView::modeButton(int mode) const
{
    for (auto it = modeButtons_.cbegin(); it != modeButtons_.cend(); ++it)
        if (it.value() == mode)
            return it.key();
    return nullptr;
}

// Goes through the button, so a mode set by code passes the same steps as a click. It also
// guarantees that the seats exist when applyVideoWindowsMode uses them, because buttons are
// created only together with seats.
void ScreenshareVideoView::setVideoWindowsMode(int mode)
{
    if (QToolButton *button = modeButton(mode))
        selectModeButton(button, mode);
}

void ScreenshareVideoView::slot_onVideoWindowsModeBtnClicked()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    if (button && modeButtons_.contains(button))
        selectModeButton(button, modeButtons_.value(button));
}

void ScreenshareVideoView::selectModeButton(QToolButton *button, int mode)
{
    checkModeButton(button);
    applyVideoWindowsMode(mode);
    scheduleAdjust();
}

// Sets each button explicitly. A checkable button toggles itself when clicked, so clicking the
// current mode again would otherwise leave no button checked.
void ScreenshareVideoView::checkModeButton(QToolButton *button)
{
    for (auto it = modeButtons_.cbegin(); it != modeButtons_.cend(); ++it)
        it.key()->setChecked(it.key() == button);
}

// Switches between tool bar only (1), teacher (2) and teacher with a page of students (3).
// Choosing the current mode again changes nothing here.
void ScreenshareVideoView::applyVideoWindowsMode(int mode)
{
    if (mode == videoMode_)
        return;
    // Has to be stored before relayoutSeats is called, since that returns at once unless the mode
    // is 3.
    videoMode_ = mode;
    if (mode == 1 || mode == 2) {
        teacherSeat_->setVisible(mode == 2);
        for (SeatRenderFrame *seat : qAsConst(studentSeats_))
            seat->hide();
        upPageBtn_->hide();
        downPageBtn_->hide();
        setFixedHeight(mode == 1 ? kToolBarOnlyHeight : kTeacherPartHeight);
    } else if (mode == 3) {
        relayoutSeats();
    }
}

// Rebuilds the current page from entries_: it drops dead entries, renumbers the rest, works out
// the page, deals out the seats and sets buttons and height. It may be called after any change,
// and outside mode 3 it does nothing, so changes made there show up when mode 3 is next entered.
void ScreenshareVideoView::relayoutSeats()
{
    if (videoMode_ != 3)
        return;
    teacherSeat_->show();
    // A holder the container has deleted or emptied leaves no place behind: it would count for
    // the pages and keep a seat empty.
    int order = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->holder || !it->holder->user()) {
            // The holder is gone or has no user, so attachSeat cannot be used; the player is told
            // directly to leave the seat, which another student may get a few lines below.
            if (it->shown && it->player)
                it->player->setVideoFrame(nullptr);
            it = entries_.erase(it);
            continue;
        }
        // After this loop an order equals the entry's index, which the comparison with first
        // relies on.
        it->order = order++;
        ++it;
    }
    int height = kTeacherPartHeight;
    const int n = entries_.size();
    if (n == 0) {
        for (SeatRenderFrame *seat : qAsConst(studentSeats_))
            seat->hide();
        upPageBtn_->hide();
        downPageBtn_->hide();
        setFixedHeight(height);
        scheduleAdjust();
        return;
    }
    // The number of seats in use, equal on all pages because the last page is filled up from the
    // one before.
    const int perPage = qMin(int(seatsPerPage), n);
    // The division has to be done in double, as an integer division would drop the last part page.
    // If seatsPerPage were 4, 6 students would give 1.5 and so 2 pages.
    pageCount_ = int(std::ceil(double(n) / seatsPerPage));
    // Students may have left since the last layout: on page index 2, with only 2 pages remaining,
    // the view falls back to index 1.
    if (currentPage_ >= pageCount_)
        currentPage_ = pageCount_ - 1;
    // The last page is counted from the end so that it has no empty seats. With 6 students and 4
    // seats, page 0 starts at 0 and shows entries 0 to 3, while page 1 starts at 6 - 4 = 2 and
    // shows entries 2 to 5. With a single page this gives 0.
    const int first = currentPage_ == pageCount_ - 1 ? n - perPage : currentPage_ * perPage;
    int j = 0;
    for (SeatEntry &entry : entries_) {
        if (!entry.holder)
            continue;
        if (entry.order < first) {
            entry.seat = nullptr;
            entry.shown = false;
        } else if (j < perPage) {
            // The seat is stored in the entry before attachSeat runs, because fillSeat finds the
            // seat again through the entry when it sets the device icons.
            entry.seat = studentSeats_.at(j);
            entry.shown = true;
            ++j;
        } else {
            entry.seat = nullptr;
            entry.shown = false;
            ++j;
        }
        // Called for entries off the page too, with a null seat: this takes their player off a
        // seat used on the previous page and reduces it to sound.
        attachSeat(entry.holder, entry.seat);
        setVolumeWatch(entry.shown, entry.holder);
    }
    // Only the buttons that lead somewhere are shown, and each adds its 20 to the height: the
    // first of several pages is 143 + 20 plus the seats, a middle page 143 + 40 plus the seats.
    if (pageCount_ < 2) {
        upPageBtn_->hide();
        downPageBtn_->hide();
    } else if (currentPage_ == 0) {
        upPageBtn_->hide();
        downPageBtn_->show();
        height += downPageBtn_->height();
    } else if (currentPage_ == pageCount_ - 1) {
        upPageBtn_->show();
        downPageBtn_->hide();
        height += upPageBtn_->height();
    } else {
        upPageBtn_->show();
        downPageBtn_->show();
        height += upPageBtn_->height() + downPageBtn_->height();
    }
    for (int k = 0; k < studentSeats_.size(); ++k)
        studentSeats_.at(k)->setVisible(k < perPage);
    height += perPage * seatHeight;
    setFixedHeight(height);
    scheduleAdjust();
}

// Stops at the first page; the layout is then redone with the same page, which does no harm.
void ScreenshareVideoView::slot_onUpPageBtnClicked()
{
    if (currentPage_ > 0)
        --currentPage_;
    relayoutSeats();
}

void ScreenshareVideoView::slot_onDownPageBtnClicked()
{
    // pageCount_ is the value of the last layout. Should students have left since, relayoutSeats
    // pulls the page back into range.
    if (currentPage_ < pageCount_ - 1)
        ++currentPage_;
    relayoutSeats();
}

// Points the player of a holder at a seat, or takes it off with a null seat and leaves only its
// sound. For a shown seat, the entry or teacherHolder_ must already lead to it.
void ScreenshareVideoView::attachSeat(PreviewVideoHolder *holder, SeatRenderFrame *seat)
{
    // Only a remote player is re-pointed; a camera capture has no player to switch.
    PlayerAdapter *player = playerOf(holder);
    if (!player)
        return;
    player->setVideoFrame(seat);
    if (!seat) {
        player->controlPlay(holder->streamTypes() & StreamTypeAudio);
        return;
    }
    // Back to all stream types of the holder, because pullAudioOnly or an earlier page may have
    // left the player on sound only.
    player->controlPlay(holder->streamTypes());
    player->updateRenderWindow();
    player->play();
    fillSeat(seat, holder);
}

// Writes the state of the holder's user into the seat. Seats are reused, so each value is set even
// when it is unknown: a missing user gives an empty name and a missing state gives 0 rewards and
// no raised hand.
void ScreenshareVideoView::fillSeat(SeatRenderFrame *seat, PreviewVideoHolder *holder)
{
    if (!seat || !holder)
        return;
    User *user = holder->user();
    const bool teacher = user && user->isTeacher();
    UserManager *users = UserManager::instance();
    // The teacher seat reads the state of the current user, while a student's state is looked up
    // by actor id.
    UserState *state = teacher ? users->getCurrentUserState() : users->getOrCreateUserState(holder->actorId());
    // A teacher counts as online without a look at the state, a student without a state as
    // offline.
    const bool online = teacher || (state && state->isOnline());
    seat->setAttribute(Qt::WA_PaintOnScreen);
    seat->setName(user ? user->getName() : QString());
    seat->setRewardCount(state ? state->getStarCount() : 0);
    // Uses the slot for live updates, so the rule for when an icon shows as open exists in one
    // place. It finds the seat by actor id and ignores the seat passed in here.
    slot_onStreamDeviceStatusUpdated(holder->actorId(), StreamTypeVideo, holder->videoDeviceStatus());
    slot_onStreamDeviceStatusUpdated(holder->actorId(), StreamTypeAudio, holder->audioDeviceStatus());
    // Paging reuses seats: without this a seat keeps the raised hand of the student shown before.
    seat->setHandsUp(state && state->isHandUp());
    seat->setOnline(online);
}

void ScreenshareVideoView::setVolumeWatch(bool on, PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    // Disconnecting first makes repeated calls harmless. relayoutSeats calls this at each layout,
    // and without it every paging would add a connection and deliver each volume change several
    // times.
    disconnect(holder, &VideoHolder::signal_volumeChanged, this, &ScreenshareVideoView::slot_onPlayerVolumeChanged);
    if (on)
        connect(holder, &VideoHolder::signal_volumeChanged, this, &ScreenshareVideoView::slot_onPlayerVolumeChanged);
}

bool ScreenshareVideoView::isNewHolder(PreviewVideoHolder *holder) const
{
    for (const SeatEntry &entry : entries_)
        if (entry.holder == holder)
            return false;
    return true;
}

// Walks the whole list and keeps the last match, or null if there is none. The pointer leads into
// entries_ and is valid only until the list changes, so use it at once and do not store it.
const ScreenshareVideoView::SeatEntry *
ScreenshareVideoView::lastEntry(const std::function<bool(const SeatEntry &)> &matches) const
{
    const SeatEntry *found = nullptr;
    for (const SeatEntry &entry : entries_)
        if (matches(entry))
            found = &entry;
    return found;
}

// Tells the click slots whose seat was clicked. Null for an unused seat.
PreviewVideoHolder *ScreenshareVideoView::holderForSeat(SeatRenderFrame *seat) const
{
    // Entries off the page have a null seat, so a null argument would otherwise match one of them
    // and return a student who is not shown.
    if (!seat)
        return nullptr;
    if (seat == teacherSeat_)
        return teacherHolder_;
    const SeatEntry *entry = lastEntry([seat](const SeatEntry &e) { return e.seat == seat && e.holder; });
    return entry ? entry->holder.data() : nullptr;
}

SeatRenderFrame *ScreenshareVideoView::seatForHolder(PreviewVideoHolder *holder) const
{
    // Without this test a null holder would equal an empty teacherHolder_ and return the teacher
    // seat.
    if (!holder)
        return nullptr;
    if (holder == teacherHolder_)
        return teacherSeat_;
    const SeatEntry *entry = lastEntry([holder](const SeatEntry &e) { return e.holder == holder; });
    return entry ? entry->seat : nullptr;
}

// The way from a class signal to a seat. A student who is on another page has an entry without a
// seat, so null covers both an unknown user and one not shown now.
SeatRenderFrame *ScreenshareVideoView::seatForUser(const QString &id) const
{
    // Students are found whether or not a teacher seat is filled.
    if (teacherHolder_ && teacherHolder_->actorId() == id)
        return teacherSeat_;
    const SeatEntry *entry = lastEntry([&id](const SeatEntry &e) { return e.holder && e.holder->actorId() == id; });
    return entry ? entry->seat : nullptr;
}

// Keeps an empty string for an entry whose holder is gone, so the positions match those in
// entries_.
QStringList ScreenshareVideoView::entryIds() const
{
    QStringList ids;
    for (const SeatEntry &entry : entries_)
        ids << (entry.holder ? entry.holder->actorId() : QString());
    return ids;
}

QStringList ScreenshareVideoView::shownIds() const
{
    QStringList ids;
    for (SeatRenderFrame *seat : studentSeats_) {
        PreviewVideoHolder *holder = holderForSeat(seat);
        // isVisibleTo asks whether the seat would show if the strip did, so the answer is right
        // even while the strip itself is hidden. In modes 1 and 2 the student seats are hidden and
        // the list is empty.
        if (holder && seat->isVisibleTo(this))
            ids << holder->actorId();
    }
    return ids;
}

// Handles a holder that is new or has replaced an older one of the same user. A known student
// keeps the place in the order, and only an unknown one goes to the end.
void ScreenshareVideoView::slot_previewAdded(PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    User *user = holder->user();
    if (user && user->isTeacher() && (!teacherHolder_ || teacherHolder_->actorId() == holder->actorId())) {
        // The teacher's own camera again: as a student entry it would show the teacher twice, and a
        // camera capture has no player to page, so it goes back to the teacher seat.
        teacherHolder_ = holder;
        if (ICameraCapture *camera = cameraOf(holder))
            camera->setPreviewFrame(teacherSeat_);
        setVolumeWatch(true, holder);
        fillSeat(teacherSeat_, holder);
        return;
    }
    pullAudioOnly(holder);
    bool relayout = false;
    bool found = false;
    for (SeatEntry &entry : entries_) {
        if (entry.holder && entry.holder->actorId() == holder->actorId()) {
            entry.holder = holder;
            entry.player = playerOf(holder);
            // A shown student has to be laid out again, because the new player does not draw into
            // the seat yet.
            relayout = relayout || entry.shown;
            found = true;
            break;
        }
    }
    if (!found)
        entries_.append(makeEntry(holder));
    // On the last page a new entry moves the start, which is counted from the end, and with up to
    // one page the new student may need a seat or a page button. On an earlier page the same seats
    // stay in use.
    if (pageCount_ <= 1 || currentPage_ == pageCount_ - 1)
        relayout = true;
    if (relayout)
        relayoutSeats();
}

// Takes the entry of a user out of the list and closes the gap in the order numbers. The teacher
// has no entry, so a removal with the teacher's id finds nothing here.
void ScreenshareVideoView::slot_previewRemoved(QString actorId, QString)
{
    // Read before the entry goes. The last page is counted from the end, so any removal shifts it,
    // whether or not the student was on it.
    bool relayout = pageCount_ == 1 || currentPage_ == pageCount_ - 1;
    int removed = -1;
    bool holderGone = false;
    int order = 0;
    for (int i = 0; i < entries_.size(); ++i) {
        SeatEntry &entry = entries_[i];
        holderGone = holderGone || !entry.holder || !entry.holder->user();
        if (removed < 0 && entry.holder && entry.holder->actorId() == actorId) {
            pullAudioOnly(entry.holder);
            removed = i;
            // Skips the numbering, so the entries after the removed one each move down by one:
            // with 0, 1, 2, 3 and the second removed, the rest become 0, 1, 2.
            continue;
        }
        entry.order = order++;
    }
    // By the time the queued removal arrives the container may have deleted the holder or taken
    // its user off: the entry then goes with the relayout.
    if (removed < 0 && holderGone)
        relayout = true;
    if (removed >= 0) {
        // Copied out, because the entry is still needed after it has left the list. The player and
        // the volume signal are released before relayoutSeats gives the seat to someone else.
        const SeatEntry entry = entries_.takeAt(removed);
        if (entry.shown) {
            relayout = true;
            attachSeat(entry.holder, nullptr);
            setVolumeWatch(false, entry.holder);
        }
    }
    if (relayout)
        relayoutSeats();
}

// Gives the borrowed video back to the class seats and forgets all holders. The strip and its
// widgets remain, but without anyone to show.
void ScreenshareVideoView::previewToSeats()
{
    qInfo() << "ScreenshareVideoView::previewToSeats";
    ActorsPreviewFrame *container = seatContainer();
    if (container) {
        // Cut before the handing back, so that a holder added from now on is no longer borrowed.
        disconnect(container, &ActorsPreviewFrame::signal_previewAdded, this, &ScreenshareVideoView::slot_previewAdded);
        disconnect(container, &ActorsPreviewFrame::signal_previewRemoved, this,
                   &ScreenshareVideoView::slot_previewRemoved);
        for (PreviewVideoHolder *holder : container->holders()) {
            if (!holder || !holder->user() || !holder->previewFrame())
                continue;
            QFrame *window = holder->previewFrame()->renderWindow();
            if (holder->user()->isTeacher()) {
                if (ICameraCapture *camera = cameraOf(holder))
                    camera->setPreviewFrame(window);
            } else if (PlayerAdapter *player = playerOf(holder)) {
                const bool visible = window && window->isVisible();
                player->setVideoFrame(window);
                // A class seat that is not visible, or has no window, gets only sound; a visible
                // one gets all streams of its holder again.
                player->controlPlay(visible ? holder->streamTypes() : (holder->streamTypes() & StreamTypeAudio));
                player->updateRenderWindow();
                player->play();
            }
            // Given back, the holder's volume belongs to its class seat again, not to a seat here.
            setVolumeWatch(false, holder);
        }
    }
    // With both empty, the lookups by seat, holder and user find nobody, so a click or class
    // signal that still comes in changes no seat.
    teacherHolder_ = nullptr;
    entries_.clear();
}

void ScreenshareVideoView::restorePreviews()
{
    previewToSeats();
    connectClassSignals(false);
}

// Waits 10 ms so that the layout can move the seats first; the overlays are then aligned with the
// final positions. The timer is bound to this object and does not fire after its destruction.
void ScreenshareVideoView::scheduleAdjust()
{
    QTimer::singleShot(10, this, &ScreenshareVideoView::slot_ajustPrewviewsPos);
}

void ScreenshareVideoView::slot_ajustPrewviewsPos()
{
    // A strip built without seats has no teacher seat and an empty list of student seats, so this
    // does nothing there.
    if (teacherSeat_)
        teacherSeat_->syncOverlayPosition();
    for (SeatRenderFrame *seat : qAsConst(studentSeats_))
        seat->syncOverlayPosition();
}

// Passes the list through the seats so that their overlay windows can be entered. The window of
// the strip itself is not added here.
void ScreenshareVideoView::collectWindowIds(QList<WId> &ids)
{
    if (teacherSeat_)
        teacherSeat_->overlayWindowId(ids);
    for (SeatRenderFrame *seat : qAsConst(studentSeats_))
        seat->overlayWindowId(ids);
}

// Users without a seat on the current page are skipped, and their animation is not made up for
// when their page is opened.
void ScreenshareVideoView::playRewardAnimation(const QStringList &userIds, int count)
{
    for (const QString &id : userIds)
        if (SeatRenderFrame *seat = seatForUser(id))
            seat->playReward(count);
}

void ScreenshareVideoView::slot_onRewardBtnClicked()
{
    PreviewVideoHolder *holder = holderForSeat(qobject_cast<SeatRenderFrame *>(sender()));
    if (!holder)
        return;
    const QString id = holder->actorId();
    if (ClassReward *reward = ClientContext::instance()->getClassReward()) {
        // One reward for this one student. An error is only logged, and the click is reported
        // either way. The count in the seat is not touched here; it changes with
        // signal_rewardCountChanged.
        const int error = reward->sendReward({id}, 1, false);
        if (error != 0)
            qWarning().noquote() << "--[ERROR] onClickClassRewardButton:" << error;
    }
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Reward_Click"),
                                                          {{QStringLiteral("id"), id}});
}

void ScreenshareVideoView::slot_onCameraBtnClicked()
{
    toggleSeatDevice(StreamTypeVideo);
}

void ScreenshareVideoView::slot_onMicBtnClicked()
{
    toggleSeatDevice(StreamTypeAudio);
}

// Shared by the camera and microphone slots. It reads sender(), so it has to be called directly
// from a slot that a seat has triggered.
void ScreenshareVideoView::toggleSeatDevice(StreamType type)
{
    auto *seat = qobject_cast<SeatRenderFrame *>(sender());
    PreviewVideoHolder *holder = holderForSeat(seat);
    DeviceController *devices = deviceController();
    if (!holder || !devices)
        return;
    const bool video = type == StreamTypeVideo;
    const QString id = holder->actorId();
    // The state asked for, the opposite of the present one: a camera that is on is not muted, so
    // mute becomes true. If that is refused, setCameraOpen(true) below shows it as on again.
    const bool mute = video ? !devices->isVideoMuted(id) : !devices->isAudioMuted(id);
    const bool done = video ? devices->muteVideo(mute, id, true) : devices->muteAudio(mute, id, true, false);
    if (!done) {
        // Refused: the seat shows the device as it was before the click.
        if (video)
            seat->setCameraOpen(mute);
        else
            seat->setMicOpen(mute);
        return;
    }
    const QString name = holder->user() ? holder->user()->getName() : QString();
    qInfo().noquote() << (video ? "--mute video: id=" : "--mute audio: id=") + loggedMessage(id)
                             + ", name=" + loggedMessage(name) + ",muted="
                      << mute;
    // Only for the teacher's camera, and only after the change was accepted. The value is the new
    // open state, so muting sends false.
    if (video && holder->user() && holder->user()->isTeacher())
        emit NotificationCenter::instance()->signal_teacherToggleCamera(!mute);
    SensorsReportManager::instance()->trackWithProperties(
        video ? QStringLiteral("PC_Mute_Video_Click") : QStringLiteral("PC_Mute_Audio_Click"),
        {{video ? QStringLiteral("mute_video") : QStringLiteral("mute_auido"),
          mute ? QStringLiteral("mute") : QStringLiteral("unmute")},
         {QStringLiteral("id"), id}});
}

void ScreenshareVideoView::slot_onAllMicMuteBtnClicked()
{
    qInfo() << "ScreenshareVideoView::slot_onAllMicMuteBtnClicked";
    // Only asks for the change. The button gets its new look from slot_updateAllMicMuteBtnState
    // once the toggle has ended.
    ClassRoomExecutiveCenter::instance()->toggleMuteAll();
}

void ScreenshareVideoView::slot_updateAllMicMuteBtnState()
{
    // A strip without the mute-all option has no such button.
    if (!muteAllBtn_)
        return;
    ClassController *controller = ClientContext::instance()->getClassController();
    // Without a class controller the class counts as not muted, so the button shows the open
    // microphone and offers to mute.
    const bool allMuted = controller && controller->isMuteAll();
    muteAllBtn_->setStyleSheet(toolButtonStyle(allMuted ? QStringLiteral(":/icon/images/preview/bar_mic_close2.png")
                                                        : QStringLiteral(":/icon/images/preview/bar_mic_open2.png")));
    muteAllBtn_->setToolTip(
        UISettings::instance()->getString(allMuted ? QStringLiteral("unmuteAllAudio") : QStringLiteral("muteAllAudio")));
}

void ScreenshareVideoView::slot_onAllRewardBtnClicked()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    // Created at the first click and reused afterwards. initUI runs before the position is worked
    // out, which needs the width of the popup.
    if (!rewardPopup_) {
        rewardPopup_ = new RewardPopViewRight(this);
        rewardPopup_->initUI();
    }
    const QPoint anchor = button->mapToGlobal(QPoint(0, 0));
    // Centres the popup under the button: with a button 20 wide and a popup 100 wide the offset is
    // (20 - 100) / 2 = -40, so it starts 40 to the left of the button.
    rewardPopup_->move(anchor.x() + (button->width() - rewardPopup_->width()) / 2, anchor.y() + button->height());
    rewardPopup_->show();
    emit NotificationCenter::instance()->signal_showPopWindow(rewardPopup_, true);
}

void ScreenshareVideoView::slot_onStreamDeviceStatusUpdated(QString actorId, StreamType streamType,
                                                            StreamDeviceStatus status)
{
    SeatRenderFrame *seat = seatForUser(actorId);
    if (!seat)
        return;
    if (streamType == StreamTypeAudio)
        seat->setMicOpen(status == StreamDeviceStatusNormal);
    else if (streamType == StreamTypeVideo)
        seat->setCameraOpen(int(status) == 0 || status == StreamDeviceStatusNormal);
}

void ScreenshareVideoView::slot_onPlayerVolumeChanged(StreamVolumeLevel level)
{
    // The sender is the holder that setVolumeWatch connected, so this works only with that direct
    // connection. A holder without a seat is ignored.
    if (SeatRenderFrame *seat = seatForHolder(qobject_cast<PreviewVideoHolder *>(sender())))
        seat->setVolumeLevel(int(level));
}

void ScreenshareVideoView::slot_onRewardChanged(QString userid, int, int user_cnt)
{
    if (SeatRenderFrame *seat = seatForUser(userid))
        seat->setRewardCount(user_cnt);
}

void ScreenshareVideoView::slot_onMemberOnline(OnlineMemberItem member)
{
    if (SeatRenderFrame *seat = seatForUser(member.userId))
        seat->setOnline(true);
}

// Changes only the look of the seat. The entry stays in the list until the container removes the
// preview, so the page does not jump when a student drops out briefly.
void ScreenshareVideoView::slot_onMemberOffline(QString userid, bool)
{
    if (SeatRenderFrame *seat = seatForUser(userid))
        seat->setOnline(false);
}

void ScreenshareVideoView::slot_onUserStateUpdated(const UserState *state)
{
    if (!state)
        return;
    if (SeatRenderFrame *seat = seatForUser(state->getId()))
        seat->setHandsUp(state->isHandUp());
}

void ScreenshareVideoView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        // Kept relative to the strip, not to the screen, because mouseMoveEvent compares it with
        // positions of the same kind.
        pressPos_ = event->pos();
    }
    QFrame::mousePressEvent(event);
}

void ScreenshareVideoView::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed_) {
        // The strip follows the mouse, so the difference is just the step since the last move.
        // With the strip at 100, 50, a press at 10, 10 and the mouse now at 15, 12, the target is
        // 105, 52, and the mouse is then at 10, 10 again.
        const QPoint target = pos() + (event->pos() - pressPos_);
        int x = target.x();
        int y = target.y();
        if (fitRectInScreen(x, y, geometry())) {
            move(x, y);
            // The overlays are moved along at once, without the delay of scheduleAdjust, because
            // the seats keep their place within the strip and no layout has to be awaited.
            slot_ajustPrewviewsPos();
        }
    }
    QFrame::mouseMoveEvent(event);
}

void ScreenshareVideoView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of any button ends the drag, not only that of the left one.
    pressed_ = false;
    QFrame::mouseReleaseEvent(event);
}
