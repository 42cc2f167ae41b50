/*
 * Lays out the teacher seat and the student grid, and keeps users' floating frames placed over
 * these seats. The frames are not part of the layout: the view remembers which frame belongs to
 * which seat and recomputes the rectangle from the seat when it is resized or refreshed. setupUi
 * has to run before previews are added, since it creates the seats they are looked up in. On the
 * teacher's client it also adds the top controls, whose mute and close clicks are passed on to the
 * executive center and to the listener of signal_gatherStop.
 */
#include "view/gather/GatherView.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/classroomexecutivecenter/ClassRoomExecutiveCenter.h"
#include "model/User.h"
#include "utils/uisettings/UISettings.h"
#include "view/gather/GatherMusicPlayView.h"
#include "view/gather/GatherSeatView.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kMicOpenIcon[] = ":/icon/images/preview/bar_mic_open2.png";
const char kMicCloseIcon[] = ":/icon/images/preview/bar_mic_close2.png";

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

bool currentUserIsTeacher()
{
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

// Gives null for a null frame, a frame without a holder or a holder without a user, so the add
// methods need a single check.
const User *frameUser(FloatPreviewFrame *frame)
{
    PreviewVideoHolder *holder = frame ? frame->previewHolder() : nullptr;
    return holder ? holder->user() : nullptr;
}

} // namespace

GatherView::GatherView(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_NativeWindow);
}

GatherView::~GatherView() = default;

GatherMusicPlayView *GatherView::musicPlayView() const
{
    return musicPlayView_;
}

// Key of the seat table, counted from zero: row 2, column 3 gives "2_3".
QString GatherView::seatKey(int row, int column)
{
    return QStringLiteral("%1_%2").arg(row).arg(column);
}

// The index of each song equals its place in the list, which the music control relies on.
QVector<GatherMusicItem> GatherView::builtInSongs()
{
    return {{0, QStringLiteral("song first"), QStringLiteral("https://media.mirovan.example/gather/song_first.mp3")},
            {1, QStringLiteral("song second"), QStringLiteral("https://media.mirovan.example/gather/song_second.mp3")},
            {2, QStringLiteral("song third"), QStringLiteral("https://media.mirovan.example/gather/song_third.mp3")}};
}

// Call once, after setScaleFactor: the sizes are computed here and not again when the scale
// changes. At scale 1 spacings, teacher row and grid need 40 + 127 + 20 + 466 = 653 in height.
void GatherView::setupUi(QPointer<GatherMusicPlayer> player, const QVector<GatherMusicItem> &songs)
{
    setObjectName(QStringLiteral("gatherFrame"));
    setStyleSheet(QStringLiteral("#gatherFrame{border-image: url(':/bkg/images/gathermode/bg_gather_mode.png');}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(scaled(40));
    layout->addWidget(createTeacherRow());
    layout->addSpacing(scaled(20));
    layout->addWidget(createStudentGrid());
    layout->addStretch(1);
    // On other clients these controls stay null, which is why later code checks them before use.
    if (currentUserIsTeacher()) {
        createMusicPlayView(player, songs);
        createRightTopBtnFrame();
        // The controls lie outside the layout, so they need a first placement here; resizeEvent
        // repeats it.
        placeTopControls();
    }
    show();
}

QFrame *GatherView::createTeacherRow()
{
    auto *row = new QFrame(this);
    row->setObjectName(QStringLiteral("teacherposframe"));
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setAttribute(Qt::WA_TranslucentBackground);
    // Slightly higher than the seat it holds: 127 against 125 at scale 1.
    row->setFixedHeight(scaled(125) + int(2 * scale_));
    row->setStyleSheet(QStringLiteral("#teacherposframe{border:3px groove gray;}"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    teacherSeat_ = new GatherSeatView(row);
    teacherSeat_->setupUi(scaled(220), scaled(125), scaled(50));
    layout->addWidget(teacherSeat_, 0, Qt::AlignCenter);
    return row;
}

// At scale 1 a line is 6 * 160 + 5 * 4 = 980 wide, and the five lines take 5 * 90 + 4 * 4 = 466 in
// height.
QFrame *GatherView::createStudentGrid()
{
    auto *grid = new QFrame(this);
    grid->setObjectName(QStringLiteral("studentsPosFrame"));
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->setAttribute(Qt::WA_TranslucentBackground);
    auto *rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int r = 0; r < kRows; ++r) {
        if (r > 0)
            rows->addSpacing(scaled(4));
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        // This stretch and the equal one after the seats keep the line centred.
        line->addStretch(1);
        for (int c = 0; c < kColumns; ++c) {
            if (c > 0)
                line->addSpacing(scaled(4));
            auto *seat = new GatherSeatView(grid);
            seat->setupUi(scaled(160), scaled(90), scaled(40));
            line->addWidget(seat);
            // The table only refers to the seat; the grid owns it as its parent.
            studentSeats_.insert(seatKey(r, c), seat);
        }
        line->addStretch(1);
        rows->addLayout(line);
    }
    return grid;
}

// Scale and songs go in before setupUI, which builds the control from them. An empty list is
// replaced by the built-in songs.
void GatherView::createMusicPlayView(QPointer<GatherMusicPlayer> player, const QVector<GatherMusicItem> &songs)
{
    musicPlayView_ = new GatherMusicPlayView(this);
    musicPlayView_->setScale(scale_);
    musicPlayView_->setSongs(songs.isEmpty() ? builtInSongs() : songs, player);
    musicPlayView_->setupUI();
}

void GatherView::createRightTopBtnFrame()
{
    // Style sheets take lengths with decimals: the corners keep the exact scale.
    const QString radius = QString::number(18 * scale_);
    muteAllButton_ = new QPushButton(this);
    muteAllButton_->setObjectName(QStringLiteral("mMuteAllBtn"));
    muteAllButton_->setFixedSize(buttonWidth_, buttonHeight_);
    muteAllButton_->setStyleSheet(QStringLiteral("#mMuteAllBtn{color:#FFFFFF;font:14px;border-radius:%1px;"
                                                 "background-color:rgba(69,73,97,229);}"
                                                 "#mMuteAllBtn:hover{background-color:rgba(69,73,97,255);}")
                                      .arg(radius));
    muteAllButton_->setIcon(QIcon(QLatin1String(kMicOpenIcon)));
    muteAllButton_->setIconSize(QSize(scaled(16), scaled(16)));
    muteAllButton_->setText(text("muteAllAudio"));
    connect(muteAllButton_, &QPushButton::clicked, this, &GatherView::slot_muteAllBtnClicked);
    // The button changes its look on this signal and not on the click, so it shows the state after
    // the toggle has ended.
    connect(ClassRoomExecutiveCenter::instance(), &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd, this,
            &GatherView::slot_updateMuteAllBtnState);

    closeButton_ = new QPushButton(this);
    closeButton_->setObjectName(QStringLiteral("mCloseBtn"));
    closeButton_->setFixedSize(buttonWidth_, buttonHeight_);
    closeButton_->setStyleSheet(
        QStringLiteral("#mCloseBtn{background-color:#5280FB;color:#FFFFFF;font:14px;border-radius:%1px;}"
                       "#mCloseBtn:hover{background-color:#6D95FF;color:#FFFFFF;font:14px;border-radius:%2px;}"
                       "#mCloseBtn:pressed{background-color:#466DD6;color:#FFFFFF;font:14px;border-radius:%3px;}")
            .arg(radius)
            .arg(radius)
            .arg(radius));
    closeButton_->setText(text("stopgather"));
    connect(closeButton_, &QPushButton::clicked, this, &GatherView::slot_closeBtnClicked);

    buttonFrame_ = new QFrame(this);
    buttonFrame_->setObjectName(QStringLiteral("mRightTopBtnFrame"));
    // Two buttons, the gap between them and 2 spare pixels: 20 + 232 + 2 = 254 at scale 1. The
    // button size itself does not follow the scale.
    buttonFrame_->setFixedSize(scaled(20) + 2 * buttonWidth_ + 2, buttonHeight_ + 2);
    buttonFrame_->setStyleSheet(QStringLiteral("#mRightTopBtnFrame{background-color:transparent;}"));
    auto *layout = new QHBoxLayout(buttonFrame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    // Moves the buttons from the view into the frame, so that they travel with it when
    // placeTopControls moves it.
    muteAllButton_->setParent(buttonFrame_);
    closeButton_->setParent(buttonFrame_);
    layout->addWidget(muteAllButton_, 0, Qt::AlignVCenter);
    layout->addSpacing(scaled(20));
    layout->addWidget(closeButton_, 0, Qt::AlignVCenter);
    layout->addStretch();
}

// The music control keeps to the left edge, the buttons to the right: in a view 1200 wide at scale
// 1 the frame starts at 1200 - 254 - 20 = 926.
void GatherView::placeTopControls()
{
    if (musicPlayView_)
        musicPlayView_->move(scaled(20), scaled(32));
    if (buttonFrame_)
        buttonFrame_->move(width() - buttonFrame_->width() - scaled(20), scaled(36));
}

// Seats can move with the new size, and frames laid over them do not follow by themselves.
void GatherView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeTopControls();
    relayoutPreviews();
}

// The rectangle is in this view's coordinates, and the seat has to be a descendant of the view for
// mapTo. A null seat gives a 1 by 1 rectangle at the origin.
QRect GatherView::getBuddyRect(QWidget *seat) const
{
    if (!seat) {
        qDebug() << "GatherView::getBuddyRect:buddyFrame is null";
        return QRect(0, 0, 1, 1);
    }
    return QRect(seat->mapTo(const_cast<GatherView *>(this), QPoint(0, 0)), seat->size());
}

// The frame must not be null; callers check it beforehand.
void GatherView::layFrame(FloatPreviewFrame *frame, QWidget *seat)
{
    frame->placeOnWidget(this, getBuddyRect(seat));
}

// Lays every remembered frame again without comparing, unlike refreshView, because a resize can
// move a seat and leave its size as it was.
void GatherView::relayoutPreviews()
{
    if (teacherFrame_)
        layFrame(teacherFrame_, teacherSeat_);
    for (const GatherSeatInfo &info : qAsConst(placedStudents_)) {
        if (info.frame)
            layFrame(info.frame, studentSeat(info.row, info.column));
    }
}

// A rejected frame leaves the earlier teacher frame and the seat's name unchanged.
void GatherView::addTeacherPreview(FloatPreviewFrame *frame)
{
    const User *user = frameUser(frame);
    if (!user) {
        qWarning() << "error:Gather::GatherView::addTeacherPreview:but preview is invalid";
        return;
    }
    if (!user->isTeacher()) {
        qWarning() << "error:Gather::GatherView::addTeacherPreview:but preview is not teacher";
        return;
    }
    teacherFrame_ = frame;
    const QRect rect = getBuddyRect(teacherSeat_);
    qDebug() << "Gather::GatherView::buddy rect pos:" << rect << " ,teacher";
    if (teacherSeat_)
        teacherSeat_->setName(user->getName());
    layFrame(frame, teacherSeat_);
}

void GatherView::addStudentPreview(int row, int column, FloatPreviewFrame *frame)
{
    const User *user = frameUser(frame);
    if (!user) {
        qWarning() << "error:Gather::GatherView::addStudentPreview:but preview is invalid";
        return;
    }
    const QString key = seatKey(row, column);
    // Refuses a position outside the grid, such as row 5 or column 6, and any position once
    // stopGatherPreview has emptied the table.
    if (!studentSeats_.contains(key)) {
        qWarning() << "error:Gather::GatherView::addStudentPreview:rowIndex or clouIndex is invalid";
        return;
    }
    GatherSeatView *seat = studentSeats_.value(key);
    if (!seat) {
        qWarning() << "error:Gather::GatherView::addStudentPreview:buddyFrame is null";
        return;
    }
    // Keyed by user id, so adding a user again replaces the entry and moves the user to the new
    // seat; the name on the old seat stays until setSeatName changes it. The entry holds a plain
    // pointer, so removeStudentPreview has to come before the frame is destroyed, whereas the
    // teacher's QPointer clears itself.
    placedStudents_.insert(user->getId(), GatherSeatInfo{row, column, frame, QStringLiteral("student")});
    seat->setName(user->getName());
    layFrame(frame, seat);
    qDebug() << "Gather::GatherView::buddy rect pos:" << getBuddyRect(seat) << ",student:" << user->getName();
}

// Only forgets the frame: it is neither moved nor deleted, and the seat keeps the name.
void GatherView::removeTeacherPreview()
{
    qDebug() << "Gather::GatherView::removeTeacherPreview";
    teacherFrame_ = nullptr;
}

// An unknown id changes nothing. The seat's name is left for setSeatName to clear.
void GatherView::removeStudentPreview(const QString &userId)
{
    placedStudents_.remove(userId);
}

void GatherView::setSeatName(int row, int column, const QString &name)
{
    // A position outside the grid finds no seat and is ignored.
    if (GatherSeatView *seat = studentSeat(row, column))
        seat->setName(name);
}

// Corrects frames whose size no longer matches their seat and leaves the others untouched. A frame
// that has the right size but lies elsewhere is not moved here.
void GatherView::refreshView()
{
    if (teacherFrame_) {
        const QRect rect = getBuddyRect(teacherSeat_);
        if (rect.size() != teacherFrame_->size()) {
            layFrame(teacherFrame_, teacherSeat_);
            qInfo() << "GatherView::refresh teacher size";
        }
    }
    for (const GatherSeatInfo &info : qAsConst(placedStudents_)) {
        GatherSeatView *seat = studentSeat(info.row, info.column);
        if (!info.frame || !seat)
            continue;
        if (getBuddyRect(seat).size() != info.frame->size()) {
            layFrame(info.frame, seat);
            qInfo() << "GatherView::refresh student size:" << seatKey(info.row, info.column);
        }
    }
}

QList<FloatPreviewFrame *> GatherView::stopGatherPreview()
{
    qDebug() << "Gather::GatherView::stopGatherPreview:";
    // The view knows no seat container (the manager's host gives it): the manager hands these back.
    QList<FloatPreviewFrame *> frames;
    if (teacherFrame_)
        frames << teacherFrame_.data();
    for (const GatherSeatInfo &info : qAsConst(placedStudents_)) {
        if (info.frame)
            frames << info.frame;
    }
    // Cleared only after the frames are collected. The seat widgets stay alive as children of the
    // grid, but studentSeat finds none from here on.
    placedStudents_.clear();
    studentSeats_.clear();
    // Cuts the link so that a later click in the music control does not reach the player.
    if (musicPlayView_)
        musicPlayView_->clearPlayer();
    return frames;
}

void GatherView::slot_muteAllBtnClicked(bool)
{
    if (!muteAllButton_)
        return;
    qDebug() << "Gather::GatherView::slot_muteAllBtnClicked";
    // Only asks for the toggle; icon and text follow in slot_updateMuteAllBtnState.
    ClassRoomExecutiveCenter::instance()->toggleMuteAll();
}

void GatherView::slot_updateMuteAllBtnState()
{
    if (!muteAllButton_)
        return;
    const ClientContext *context = ClientContext::instance();
    const ClassController *controller = context ? context->getClassController() : nullptr;
    // Without a context or controller the state counts as not muted.
    const bool muted = controller && controller->isMuteAll();
    muteAllButton_->setIcon(QIcon(QLatin1String(muted ? kMicCloseIcon : kMicOpenIcon)));
    // The text names what the next click does, so the muted state shows the text for lifting the
    // mute, while the icon shows the present state.
    muteAllButton_->setText(text(muted ? "unforbiddenAllgather" : "muteAllAudio"));
    muteAllButton_->setIconSize(QSize(scaled(16), scaled(16)));
}

// Does not close or delete the view; that is up to the receiver of the signal.
void GatherView::slot_closeBtnClicked(bool)
{
    qDebug() << "Gather::GatherView::slot_closeBtnClicked";
    emit signal_gatherStop();
}
