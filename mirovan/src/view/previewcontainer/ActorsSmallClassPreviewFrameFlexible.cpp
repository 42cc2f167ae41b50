/*
 * Seats a small class's teacher and students in either a single paged row or a four-row grid
 * around the teacher, and switches between the two while the class runs. The same seat widgets
 * move between the boxes of both layouts; layoutType_ is 1 for the row and 0 for the grid.
 * Students are kept in studentSeats_, whose records carry a state of 1 for free, 2 for seated and
 * 3 for up on the platform, and pageStart_ is an index into that list. Arrivals, removals and
 * platform moves change a record's state first and then run updateStudentSeatsShow5, which picks
 * the seats of the current page. Seats must exist before that, so setStudents goes through
 * initLayout and initSeats, and reset throws the seats away so that both can run again.
 */
#include "view/previewcontainer/ActorsSmallClassPreviewFrameFlexible.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/previewcontainer/SmallClassSeats.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using smallclassseats::context;
using smallclassseats::maxStudents;
using smallclassseats::me;
using smallclassseats::text;

// The layout is created without a parent; it gets its owner when it is set on a frame or added to
// another layout.
QHBoxLayout *box(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout *column()
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// Builds the containers of both layouts once, without any seat. The seats come later from
// initSeats, and reset removes seats but keeps these boxes.
ActorsSmallClassPreviewFrameFlexible::ActorsSmallClassPreviewFrameFlexible(QWidget *parent)
    : ActorsSmallClassSeatsFrame(1, parent)
{
    auto *own = new QHBoxLayout(this);
    own->setSpacing(4);
    own->setContentsMargins(0, 0, 0, 0);
    stripFrame_ = new QFrame(this);
    gridFrame_ = new QFrame(this);
    // Both frames start hidden; switchToSingleRow and switchToGrid each show one and hide the
    // other.
    for (QFrame *frame : {stripFrame_, gridFrame_}) {
        frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        frame->hide();
        own->addWidget(frame);
    }

    stripRow_ = box(10);
    stripFrame_->setLayout(stripRow_);
    teacherBox_ = box(10);
    upPlatformBox_ = box(10);
    seatedBox_ = box(10);
    emptyBox_ = box(10);
    fillerBox_ = box(10);
    stripRow_->addStretch(1);
    // The boxes fix the order along the row: teacher, students on the platform, seated students,
    // free seats, fillers. The stretches on both sides keep the group centred.
    for (QHBoxLayout *part : {teacherBox_, upPlatformBox_, seatedBox_, emptyBox_, fillerBox_})
        stripRow_->addLayout(part);
    stripRow_->addStretch(1);

    MainWindow *mainWindow = MainWindow::instance();
    // The arrows are children of the main window and not of this container, so hiding or deleting
    // the container does not take them along: the destructor deletes them and the grid has to hide
    // them explicitly.
    prevArrow_ = new PreviewPageWidget(mainWindow);
    prevArrow_->initButton(true);
    prevArrow_->hide();
    nextArrow_ = new PreviewPageWidget(mainWindow);
    nextArrow_->initButton(false);
    nextArrow_->hide();
    connect(prevArrow_, &PreviewPageWidget::signal_pageClick, this,
            &ActorsSmallClassPreviewFrameFlexible::onPrePreviewPageClick);
    connect(nextArrow_, &PreviewPageWidget::signal_pageClick, this,
            &ActorsSmallClassPreviewFrameFlexible::onNextPreviewPageClick);

    auto *grid = new PreviewBoxLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    gridFrame_->setLayout(grid);
    seatLayout = grid;
    leftColumn_ = column();
    teacherColumn_ = column();
    rightColumn_ = column();
    grid->addStretch(1);
    grid->addLayout(leftColumn_);
    grid->addLayout(teacherColumn_);
    grid->addLayout(rightColumn_);
    grid->addStretch(1);
    for (int row = 0; row < 4; ++row) {
        // Rows 0 and 2 go left of the teacher and rows 1 and 3 go right, matching the index % 4
        // rule in addStudentSeatToLayout.
        gridRows_[row] = box(4);
        (row % 2 == 1 ? rightColumn_ : leftColumn_)->addLayout(gridRows_[row]);
    }
    upPlatformText_ = text(QStringLiteral("seatUpPlatformText"));
}

// The lists own their SeatInfo records, so these are freed here. The arrows have the main window
// as parent and would otherwise live as long as it does.
ActorsSmallClassPreviewFrameFlexible::~ActorsSmallClassPreviewFrameFlexible()
{
    qDeleteAll(studentSeats_);
    qDeleteAll(fillerSeats_);
    delete prevArrow_;
    delete nextArrow_;
}

// Chooses the starting layout: the row, unless the stored value is exactly "0". A missing context
// or any other value gives the row. Repeated calls do nothing until reset clears initialised_,
// after which the stored value is read again.
void ActorsSmallClassPreviewFrameFlexible::initLayout()
{
    if (initialised_)
        return;
    layoutType_ = 1;
    if (context() && context()->getRuntimeValue(QStringLiteral("smallClassLayout")) == QLatin1String("0"))
        layoutType_ = 0;
    // Connected once for the container's life: initLayout runs again after each reset.
    if (!switchConnected_) {
        connect(NotificationCenter::instance(), &NotificationCenter::signal_switchLayout, this,
                &ActorsSmallClassPreviewFrameFlexible::onChangeLayoutClick);
        switchConnected_ = true;
    }
    initialised_ = true;
}

// Creates the teacher seat, the maximum number of student seats and the fillers for the current
// layout. An existing teacherSeat_ marks the work as done, so reset must null it before new seats
// can be made.
void ActorsSmallClassPreviewFrameFlexible::initSeats()
{
    if (teacherSeat_)
        return;
    // A reset clears the set-up; without it again seat sizes would no longer follow setSeatHeight.
    initLayout();
    setChangeLayoutButtonVisible(true);
    const bool row = layoutType_ == 1;
    teacherSeat_ = createPreviewFrame();
    teacherSeat_->setFixedSize(row ? stripSeatSize_ : gridTeacherSize_);
    teacherSeat_->showSeat();
    teacherSeat_->setSeatPending(true);
    teacherSeat_->hide();
    (row ? static_cast<QBoxLayout *>(teacherBox_) : teacherColumn_)->addWidget(teacherSeat_);
    const QSize student = row ? stripSeatSize_ : gridStudentSize_;
    // Seats are created up to the class maximum, not the present number of students, so later
    // arrivals find a widget ready. State 1 marks them free and order records their place in the
    // row.
    for (int i = 0; i < maxStudents(); ++i) {
        auto *seat = new SeatInfo;
        seat->state = 1;
        seat->order = i;
        seat->widget = createPreviewFrame();
        seat->widget->setFixedSize(student);
        seat->widget->showSeat();
        seat->widget->setSeatPending(true);
        studentSeats_.append(seat);
        addStudentSeatToLayout(seat->widget, i);
        seat->widget->installEventFilter(this);
    }
    // One filler fewer than the row holds is enough: a page that needs fillers and shows at least
    // one student has at most stripCapacity_ - 1 gaps.
    for (int i = 0; i < stripCapacity_ - 1; ++i) {
        auto *filler = new SeatInfo;
        filler->state = 1;
        filler->widget = createPreviewFrame();
        filler->widget->setFixedSize(student);
        filler->widget->showSeat();
        filler->widget->setSeatIcon(seatPicture_);
        filler->widget->hide();
        filler->widget->setStyleSheet(QStringLiteral("background:transparent;"));
        fillerSeats_.append(filler);
        fillerBox_->addWidget(filler->widget);
    }
    // Applies the layout chosen by initLayout without toggling it, which also decides which of the
    // new seats are shown.
    changeSeatlayout(false);
    prevArrow_->move(0, 0);
    nextArrow_->move(200, 200);
}

void ActorsSmallClassPreviewFrameFlexible::addStudentSeatToLayout(PreviewFrame *widget, int index)
{
    if (layoutType_ == 1) {
        emptyBox_->addWidget(widget);
        return;
    }
    // The lowest numbers sit next to the teacher on both sides.
    QHBoxLayout *row = gridRows_[index % 4];
    // Right-hand rows append and left-hand rows insert at the front, so both grow away from the
    // teacher. With sixteen seats, row 0 reads 12, 8, 4, 0 and row 1 reads 1, 5, 9, 13. This
    // depends on seats being added in ascending index order.
    if (index % 4 == 1 || index % 4 == 3)
        row->addWidget(widget);
    else
        row->insertWidget(0, widget);
}

// Reserves a seat for each listed student up to the class maximum; students past it get none here.
// If students were set before, the old seats are discarded first, because the records still hold
// their ids.
void ActorsSmallClassPreviewFrameFlexible::setStudents(const QList<User *> &students)
{
    if (studentCount_ > 0) {
        reset();
        setChangeLayoutButtonVisible(false);
    }
    initSeats();
    studentCount_ = students.size();
    qDebug() << "ActorsSmallClassPreviewFrameFlexible::setStudents:" << studentCount_;
    if (maxStudents() < studentCount_) {
        qDebug() << "-- exceed out the max number:" << maxStudents();
        studentCount_ = maxStudents();
    }
    // A reserved seat is occupied but stays in state 1 until addActorPreview brings a stream. The
    // two fields differ on purpose: occupied stops the seat being given to someone else, while
    // paging looks at state. A null user still takes up its seat, with an empty id.
    for (int i = 0; i < studentCount_ && i < studentSeats_.size(); ++i) {
        User *user = students.at(i);
        SeatInfo *seat = studentSeats_.at(i);
        bindFixedSeat(user, seat->widget);
        seat->actorId = user ? user->getId() : QString();
        seat->occupied = true;
    }
}

// Claims the first unoccupied seat in the current list order and records the user on it, so a
// second call gives a different seat. Returns nullptr when no seat is left, and the caller must
// handle that.
PreviewFrame *ActorsSmallClassPreviewFrameFlexible::allocStudentPreviewFrame(const QString &userId)
{
    for (SeatInfo *seat : qAsConst(studentSeats_)) {
        if (seat->occupied)
            continue;
        seat->actorId = userId;
        seat->occupied = true;
        return seat->widget;
    }
    return nullptr;
}

// Puts an arriving stream on its seat. seatArrival supplies the holder, or null when the user
// cannot be seated, and then nothing is announced. For a student the record is also moved forward
// and marked as seated; the teacher has no record in studentSeats_ and skips that part.
PreviewVideoHolder *ActorsSmallClassPreviewFrameFlexible::addActorPreview(const User *user, QObject *source,
                                                                          VideoSourceType sourceType,
                                                                          StreamType streamType)
{
    if (!user || !source)
        return nullptr;
    bool known = false;
    PreviewVideoHolder *holder =
        seatArrival(user, "ActorsSmallClassPreviewFrameFlexible::addActorPreview:excced student number",
                    "ActorsSmallClassPreviewFrameFlexible::addActorPreview:can not alloc student seat", known);
    if (!holder)
        return nullptr;
    if (!user->isTeacher()) {
        if (known)
            holder->setAuthorized(false);
        holder->setUser(user);
        if (PreviewFrame *frame = holder->previewFrame()) {
            // In the row the paging below decides whether the seat is visible, so it is shown
            // directly only in the grid.
            if (layoutType_ == 0)
                frame->show();
            frame->hideSeat();
            setSeatBarsVisible(frame, true);
        }
        // The move has to come before the state change, because moveToFirstFreeSeat ignores a seat
        // that is no longer in state 1. compactSeats follows the state change because it sorts by
        // that state.
        moveToFirstFreeSeat(holder);
        setSeatState(holder, 2, true);
        compactSeats();
    }
    holder->setVideoSource(sourceType, source);
    holder->setStreamTypes(streamType);
    if (PreviewFrame *frame = holder->previewFrame())
        frame->setHandsUp(true);
    // changeFloatToPreview holds this back while it calls the base, so that it can choose the page
    // start before the row is paged.
    if (!batchUpdating_)
        updateStudentSeatsShow5(0);
    emit signal_previewAdded(holder);
    return holder;
}

// Swaps a free seat's record with the first free one, so an arrival lands right behind the seats
// in use. With states 2, 2, 1, 1, 1 and an arrival at index 4, indexes 4 and 2 change places. When
// either index is 0 nothing is swapped, and compactSeats brings the seat forward once its state
// has changed.
void ActorsSmallClassPreviewFrameFlexible::moveToFirstFreeSeat(const PreviewVideoHolder *holder)
{
    SeatInfo *seat = recordOf(holder);
    if (!seat || seat->state != 1)
        return;
    const int index = studentSeats_.indexOf(seat);
    for (int i = 0; i < studentSeats_.size(); ++i) {
        if (studentSeats_.at(i)->state != 1)
            continue;
        if (i != 0 && index != 0)
            studentSeats_.swapItemsAt(i, index);
        return;
    }
}

// Moves free seats behind those in use and keeps the relative order within both groups: states 2,
// 1, 3, 2 become 2, 3, 2, 1. The new positions are saved in order, from which switchToSingleRow
// restores the row after the grid has sorted by id. Indexes taken before this call, pageStart_
// included, may then point at another seat.
void ActorsSmallClassPreviewFrameFlexible::compactSeats()
{
    std::stable_partition(studentSeats_.begin(), studentSeats_.end(),
                          [](const SeatInfo *seat) { return seat->state != 1; });
    for (int i = 0; i < studentSeats_.size(); ++i)
        studentSeats_.at(i)->order = i;
}

// Matches by seat widget, not by user id. The teacher's seat is not in the list, so a teacher's
// holder gives nullptr, and setSeatState does nothing for it.
SeatInfo *ActorsSmallClassPreviewFrameFlexible::recordOf(const PreviewVideoHolder *holder) const
{
    if (!holder || !holder->previewFrame())
        return nullptr;
    for (SeatInfo *seat : studentSeats_)
        if (seat->widget == holder->previewFrame())
            return seat;
    return nullptr;
}

// Records the new state and brings the seat's picture, visibility and box in the row into line
// with it. The visibility set here is provisional in the row, since the next
// updateStudentSeatsShow5 decides it again by page.
void ActorsSmallClassPreviewFrameFlexible::setSeatState(const PreviewVideoHolder *holder, int state, bool visible)
{
    SeatInfo *seat = recordOf(holder);
    if (!seat)
        return;
    seat->state = state;
    if (state == 3 || state == 1) {
        seat->widget->showSeat();
        // The page is anchored to an index, so when the seat at that index stops being a seated
        // one, a new start is taken from nextPresentSeat.
        if (studentSeats_.indexOf(seat) == pageStart_)
            pageStart_ = nextPresentSeat(pageStart_);
    } else if (state == 2) {
        seat->widget->hideSeat();
    }
    seat->widget->setVisible(visible);
    seat->shown = visible;
    if (state == 3) {
        upPlatformText_ = text(QStringLiteral("seatUpPlatformText"));
        showPlaceholder(seat->widget, upPlatformPicture_, upPlatformText_);
    } else {
        showPlaceholder(seat->widget, emptySeatPicture_, QString());
        if (state == 1)
            seat->widget->refreshControlBarName();
    }
    arrangeStripSeats();
}

// Puts each student seat into the box for its state. Removing a widget from a box that does not
// hold it has no effect in Qt, so the seat's earlier box need not be known.
void ActorsSmallClassPreviewFrameFlexible::arrangeStripSeats()
{
    if (layoutType_ != 1)
        return;
    for (SeatInfo *seat : qAsConst(studentSeats_)) {
        // Seated widgets are taken out and added again on each run, so their order in the box
        // follows studentSeats_. The other two boxes append only what is missing, so students on
        // the platform stay in the order in which they went up.
        if (seat->state == 2) {
            upPlatformBox_->removeWidget(seat->widget);
            emptyBox_->removeWidget(seat->widget);
            seatedBox_->removeWidget(seat->widget);
            seatedBox_->addWidget(seat->widget);
        } else if (seat->state == 3) {
            emptyBox_->removeWidget(seat->widget);
            seatedBox_->removeWidget(seat->widget);
            if (upPlatformBox_->indexOf(seat->widget) < 0)
                upPlatformBox_->addWidget(seat->widget);
        } else {
            upPlatformBox_->removeWidget(seat->widget);
            seatedBox_->removeWidget(seat->widget);
            if (emptyBox_->indexOf(seat->widget) < 0)
                emptyBox_->addWidget(seat->widget);
        }
    }
}

// Finds where the page before or after start begins, counting only seated students; free is the
// number of places a page has for them and must be at least 1. From a seated start of 0 with free
// 3 and everyone seated, the next page begins at 3.
int ActorsSmallClassPreviewFrameFlexible::nextStartIndex(int start, int free, int direction) const
{
    if (direction > 0) {
        int count = 0;
        for (int i = start + 1; i < studentSeats_.size(); ++i) {
            count += studentSeats_.at(i)->state == 2;
            if (count == free)
                return i;
        }
        // Fewer than free seated students follow, so the page stays where it is.
        return start;
    }
    // Counts backwards in the same way: from 7 with free 3 the page begins at 4. From 2 there are
    // too few seats before it, so the first seated student is used instead of a negative index.
    if (direction < 0) {
        int count = 0;
        for (int i = start - 1; i >= 0; --i) {
            count += studentSeats_.at(i)->state == 2;
            if (count == free)
                return i;
        }
        for (int i = 0; i < studentSeats_.size(); ++i)
            if (studentSeats_.at(i)->state == 2)
                return i;
        return 0;
    }
    for (int i = start; i < studentSeats_.size(); ++i)
        if (studentSeats_.at(i)->state == 2)
            return i;
    return start;
}

// Chooses which seats the row shows: students on the platform first, then seated students from
// pageStart_ on until the capacity is used up. A direction of 1 or -1 turns the page, and 0
// recomputes the current one after a change. Does nothing in the grid or before the seats exist.
void ActorsSmallClassPreviewFrameFlexible::updateStudentSeatsShow5(int direction)
{
    if (layoutType_ != 1 || !teacherSeat_)
        return;
    for (SeatInfo *filler : qAsConst(fillerSeats_))
        filler->widget->hide();
    for (SeatInfo *seat : qAsConst(studentSeats_)) {
        seat->widget->layoutSeat();
        seat->shown = false;
    }
    const int seated = countState(2);
    const int up = countState(3);
    for (SeatInfo *seat : qAsConst(studentSeats_))
        if (seat->state == 3)
            seat->shown = true;
    // When everyone fits there is a single page, and a start left over from a fuller class would
    // hide its first students.
    if (seated + up <= stripCapacity_)
        pageStart_ = 0;
    // Once students on the platform fill the row, no seated student is shown and pageStart_ is
    // left alone.
    if (up < stripCapacity_) {
        const int free = stripCapacity_ - up;
        if (direction != 0)
            pageStart_ = nextStartIndex(pageStart_, free, direction);
        else if (seated + up <= stripCapacity_ || pageStart_ >= seated + up)
            pageStart_ = 0;
        // With a capacity of 5, nobody on the platform and seven seated, the first page shows
        // indexes 0 to 4. The next starts at 5 and shows 5 and 6.
        int shownSeated = 0;
        for (int i = pageStart_; i < studentSeats_.size(); ++i) {
            SeatInfo *seat = studentSeats_.at(i);
            if (seat->state != 2)
                continue;
            seat->shown = shownSeated < free;
            shownSeated += seat->shown;
        }
        // A short page is padded with fillers, three in that example, because the centred row
        // would otherwise shrink and shift its seats. A class that fits on one page gets none.
        if (shownSeated < free && seated + up > stripCapacity_) {
            for (int i = 0; i < free - shownSeated && i < fillerSeats_.size(); ++i)
                fillerSeats_.at(i)->widget->show();
        }
    }
    for (SeatInfo *seat : qAsConst(studentSeats_)) {
        updateSeatVideo(seat, seat->shown);
        seat->widget->setVisible(seat->shown);
    }
    // The arrows are placed from the seats' screen positions, which are right only after Qt has
    // laid the row out again, hence the delay. With this as the context object, the call is
    // dropped if the container is destroyed first.
    QTimer::singleShot(1, this, [this] {
        onUpdatePreviewShow();
        updatePageButtonPos();
    });
}

// Tells whether a seated student follows the last one shown. It reads the shown flags, so it
// describes the most recent paging. With no seated student on show, as when the platform fills the
// row, the answer is false.
bool ActorsSmallClassPreviewFrameFlexible::hasNextPage() const
{
    int lastShown = -1;
    for (int i = 0; i < studentSeats_.size(); ++i)
        if (studentSeats_.at(i)->state == 2 && studentSeats_.at(i)->shown)
            lastShown = i;
    if (lastShown < 0)
        return false;
    for (int i = lastShown + 1; i < studentSeats_.size(); ++i)
        if (studentSeats_.at(i)->state == 2)
            return true;
    return false;
}

// Lays the arrows over the outer edges of the first and last seated students on show, and shows an
// arrow only if seated students are hidden on its side. Must run after the row is laid out, as it
// reads widget positions.
void ActorsSmallClassPreviewFrameFlexible::updatePageButtonPos()
{
    if (!prevArrow_ || !nextArrow_)
        return;
    if (layoutType_ != 1) {
        prevArrow_->hide();
        nextArrow_->hide();
        return;
    }
    SeatInfo *first = nullptr;
    SeatInfo *last = nullptr;
    bool hiddenBefore = false;
    bool hiddenAfter = false;
    for (SeatInfo *seat : qAsConst(studentSeats_)) {
        if (seat->state != 2)
            continue;
        if (seat->shown) {
            if (!first)
                first = seat;
            last = seat;
        } else if (!first) {
            hiddenBefore = true;
        } else {
            hiddenAfter = true;
        }
    }
    if (!first || countState(2) + countState(3) <= stripCapacity_) {
        prevArrow_->hide();
        nextArrow_->hide();
        return;
    }
    const QPoint firstTop = first->widget->mapToGlobal(QPoint(0, 0));
    const QPoint lastTop = last->widget->mapToGlobal(QPoint(0, 0));
    // Centres the arrow on the seat's height: a seat 90 high and an arrow 30 high put it 45 - 15 =
    // 30 below the seat's top.
    const int y = firstTop.y() + first->widget->height() / 2 - prevArrow_->height() / 2;
    prevArrow_->move(firstTop.x(), y);
    nextArrow_->move(lastTop.x() + first->widget->width() - nextArrow_->width(), y);
    prevArrow_->setVisible(hiddenBefore);
    nextArrow_->setVisible(hiddenAfter);
    if (hiddenBefore)
        prevArrow_->raise();
    if (hiddenAfter)
        nextArrow_->raise();
}

// The teacher seat is created hidden, and in the row this is what shows it. It is reached from a
// delayed call, and a reset in between leaves teacherSeat_ null.
void ActorsSmallClassPreviewFrameFlexible::onUpdatePreviewShow()
{
    for (SeatInfo *seat : qAsConst(studentSeats_))
        if (seat->widget->isVisible())
            seat->widget->show();
    if (teacherSeat_)
        teacherSeat_->show();
}

// Shows the whole grid, free seats included, since the grid has no pages.
void ActorsSmallClassPreviewFrameFlexible::updateStudentSeatsShow16()
{
    for (SeatInfo *filler : qAsConst(fillerSeats_))
        filler->widget->hide();
    for (SeatInfo *seat : qAsConst(studentSeats_)) {
        seat->widget->show();
        seat->shown = true;
        seat->widget->layoutSeat();
    }
    QTimer::singleShot(1, this, [this] {
        // The row may be back meanwhile: its paging decides which seats show.
        if (layoutType_ != 0)
            return;
        for (SeatInfo *seat : qAsConst(studentSeats_))
            seat->widget->show();
    });
}

// Passes a seat's visibility on to the holder playing in it, which is found by its widget. A free
// seat matches no holder, and then only the flag changes.
void ActorsSmallClassPreviewFrameFlexible::updateSeatVideo(SeatInfo *seat, bool shown)
{
    seat->shown = shown;
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->previewFrame() == seat->widget)
            pullForShown(holder, shown);
}

// With toggle false the present layout is applied again, as initSeats does for new seats. The type
// must change before the switch methods run, because the helpers they call branch on layoutType_.
void ActorsSmallClassPreviewFrameFlexible::changeSeatlayout(bool toggle)
{
    if (toggle)
        toggleLayoutType();
    adjustBoardContent();
    if (layoutType_ == 1)
        switchToSingleRow();
    else
        switchToGrid();
    updatePageButtonPos();
    reportLayoutChange();
}

// Moves the seats from the grid into the row. layoutType_ must already be 1, or
// updateStudentSeatsShow5 returns without paging.
void ActorsSmallClassPreviewFrameFlexible::switchToSingleRow()
{
    teacherColumn_->removeWidget(teacherSeat_);
    for (SeatInfo *seat : qAsConst(studentSeats_))
        for (QHBoxLayout *row : gridRows_)
            row->removeWidget(seat->widget);
    // Undoes the grid's sorting by id. It has to come before the seats are added, since the boxes
    // keep the order in which widgets arrive.
    std::stable_sort(studentSeats_.begin(), studentSeats_.end(),
                     [](const SeatInfo *a, const SeatInfo *b) { return a->order < b->order; });
    teacherBox_->addWidget(teacherSeat_);
    for (SeatInfo *seat : qAsConst(studentSeats_)) {
        if (seat->state == 3) {
            upPlatformBox_->addWidget(seat->widget);
        } else if (seat->state == 2) {
            seatedBox_->addWidget(seat->widget);
        } else {
            emptyBox_->addWidget(seat->widget);
            seat->widget->hide();
            seat->shown = false;
        }
    }
    gridFrame_->hide();
    stripFrame_->show();
    updateStudentSeatsShow5(0);
    updateChangeLayoutButtonText();
    for (SeatInfo *seat : qAsConst(studentSeats_))
        updateSeatVideo(seat, seat->shown);
}

// Moves the seats from the row into the grid. layoutType_ must already be 0, because
// addStudentSeatToLayout picks its target by it.
void ActorsSmallClassPreviewFrameFlexible::switchToGrid()
{
    teacherBox_->removeWidget(teacherSeat_);
    for (SeatInfo *seat : qAsConst(studentSeats_))
        for (QHBoxLayout *part : {upPlatformBox_, seatedBox_, emptyBox_})
            part->removeWidget(seat->widget);
    for (SeatInfo *filler : qAsConst(fillerSeats_))
        filler->widget->hide();
    prevArrow_->hide();
    nextArrow_->hide();
    // Seats given to users first, by the text of the id; free seats last.
    std::stable_sort(studentSeats_.begin(), studentSeats_.end(), [](const SeatInfo *a, const SeatInfo *b) {
        // Ids are compared as text, so "10" comes before "9". Two empty ids compare as equal,
        // which the sort needs for a consistent order and which leaves free seats in their
        // previous sequence.
        if (a->actorId.isEmpty() || b->actorId.isEmpty())
            return !a->actorId.isEmpty() && b->actorId.isEmpty();
        return a->actorId < b->actorId;
    });
    updateChangeLayoutButtonText();
    teacherColumn_->addWidget(teacherSeat_);
    // The row's paging shows the teacher seat; the grid does not page, so a grid taken from the
    // stored layout at start would keep it hidden.
    teacherSeat_->show();
    for (int i = 0; i < studentSeats_.size(); ++i) {
        addStudentSeatToLayout(studentSeats_.at(i)->widget, i);
        studentSeats_.at(i)->widget->show();
        studentSeats_.at(i)->shown = true;
    }
    updateStudentSeatsShow16();
    stripFrame_->hide();
    gridFrame_->show();
    for (SeatInfo *seat : qAsConst(studentSeats_))
        updateSeatVideo(seat, true);
}

void ActorsSmallClassPreviewFrameFlexible::onChangeLayoutClick()
{
    askToChangeLayout();
}

// Derives 16:9 seat sizes from the height alone, for the current layout only. In the grid two
// student seats and the 4 pixel gap make up the teacher's height: 162 gives a teacher of 288 x 162
// and students of 140 x 79, as 79 + 4 + 79 = 162. Before the seats exist the sizes are just
// stored, and initSeats uses them.
void ActorsSmallClassPreviewFrameFlexible::setSeatHeight(int, int height)
{
    if (layoutType_ == 1) {
        stripSeatSize_ = QSize(height * 16 / 9, height);
    } else {
        gridTeacherSize_ = QSize(height * 16 / 9, height);
        const int student = (height - 4) / 2;
        gridStudentSize_ = QSize(student * 16 / 9, student);
    }
    if (initialised_ && teacherSeat_)
        applySeatSizes();
}

void ActorsSmallClassPreviewFrameFlexible::applySeatSizes()
{
    if (!teacherSeat_)
        return;
    const bool row = layoutType_ == 1;
    teacherSeat_->setFixedSize(row ? stripSeatSize_ : gridTeacherSize_);
    teacherSeat_->layoutSeat();
    for (const QList<SeatInfo *> *list : {&studentSeats_, &fillerSeats_}) {
        for (SeatInfo *seat : *list) {
            seat->widget->setFixedSize(row ? stripSeatSize_ : gridStudentSize_);
            seat->widget->layoutSeat();
        }
    }
}

void ActorsSmallClassPreviewFrameFlexible::onPrePreviewPageClick()
{
    if (layoutType_ == 1 && pageStart_ != 0)
        updateStudentSeatsShow5(-1);
}

void ActorsSmallClassPreviewFrameFlexible::onNextPreviewPageClick()
{
    // Only while a further page exists, whatever index the page starts at.
    if (layoutType_ == 1 && hasNextPage())
        updateStudentSeatsShow5(1);
}

// Frees the student's seat, closes the gap in the row and then lets the shared code drop the
// preview. For the teacher recordOf finds nothing, so the seat steps have no effect.
void ActorsSmallClassPreviewFrameFlexible::removeActorPreview(const QString &actorId, StreamType streamType)
{
    PreviewVideoHolder *holder = getActorPreviewById(actorId);
    const int before = previews.size();
    if (holder) {
        removeJoinedStudent(actorId);
        SeatInfo *seat = recordOf(holder);
        // The index is taken now because compactSeats moves the freed record behind the seats in
        // use.
        const int index = seat ? studentSeats_.indexOf(seat) : -1;
        if (seat)
            seat->widget->hide();
        // A freed seat stays visible as an empty place in the grid but disappears from the row.
        setSeatState(holder, 1, layoutType_ == 0);
        compactSeats();
        // Closing a gap at or before the page start shifts later seats down by one, and the start
        // follows. If index 2 leaves while the page starts at 5, the student at 5 is now at 4.
        // qMax keeps the start from going below 0.
        if (index >= 0 && index <= pageStart_)
            pageStart_ = qMax(0, pageStart_ - 1);
    }
    const User *user = removeSeatedPreview(actorId, streamType);
    updateStudentSeatsShow5(0);
    mayShowLayoutSwitch(true);
    // A kept seat holder is announced here; the base announces one that went, and no seat, nothing.
    if (holder && previews.size() == before)
        emit signal_previewRemoved(actorId, user ? user->getType() : QString());
}

void ActorsSmallClassPreviewFrameFlexible::removeActorPreviewByHolder(const PreviewVideoHolder *holder)
{
    if (holder)
        removeJoinedStudent(holder->actorId());
    removeActorPreviewInternal(holder, true);
    updateStudentSeatsShow5(0);
}

// Removes the seats and returns to the state before initSeats; the boxes, arrows and notification
// connection remain. Widgets are hidden and taken out of their boxes at once but deleted later, so
// a reset started from a seat's own event does not destroy that seat while it is still in use.
void ActorsSmallClassPreviewFrameFlexible::reset()
{
    pageStart_ = 0;
    batchUpdating_ = false;
    if (teacherSeat_) {
        teacherBox_->removeWidget(teacherSeat_);
        teacherColumn_->removeWidget(teacherSeat_);
        teacherSeat_->hide();
        teacherSeat_->deleteLater();
    }
    teacherUpPlatform_ = false;
    teacherSeat_ = nullptr;
    teacherHolder_ = nullptr;
    for (SeatInfo *seat : qAsConst(studentSeats_)) {
        for (QHBoxLayout *part : {upPlatformBox_, seatedBox_, emptyBox_})
            part->removeWidget(seat->widget);
        for (QHBoxLayout *row : gridRows_)
            row->removeWidget(seat->widget);
        seat->widget->hide();
        seat->widget->deleteLater();
    }
    for (SeatInfo *filler : qAsConst(fillerSeats_)) {
        fillerBox_->removeWidget(filler->widget);
        filler->widget->hide();
        filler->widget->deleteLater();
    }
    resetStudentSeats();
    qDeleteAll(studentSeats_);
    studentSeats_.clear();
    qDeleteAll(fillerSeats_);
    fillerSeats_.clear();
    initialised_ = false;
}

// Returns null while the views or the board do not exist, so callers test the result.
FloatExploreFrame *ActorsSmallClassPreviewFrameFlexible::toolBar()
{
    MainViewsCenter *views = MainViewsCenter::instance();
    ClassBoard *board = views ? views->classBoard() : nullptr;
    return board ? board->floatExploreFrame() : nullptr;
}

// Applies to a teacher in class mode 4; for others it changes nothing. The wanted visibility is
// stored even when there is no tool bar to apply it to.
void ActorsSmallClassPreviewFrameFlexible::setChangeLayoutButtonVisible(bool visible)
{
    if (!context() || context()->getClassMode() != 4 || !me() || !me()->isTeacher())
        return;
    layoutSwitchShown_ = visible;
    if (FloatExploreFrame *bar = toolBar())
        bar->setLayoutSwitchVisible(visible);
}

// Assistants get the text updated too, although setChangeLayoutButtonVisible acts for the teacher
// alone.
void ActorsSmallClassPreviewFrameFlexible::updateChangeLayoutButtonText()
{
    if (!context() || context()->getClassMode() != 4 || !me() || !(me()->isTeacher() || me()->isAssistant()))
        return;
    // The button names the layout a click switches to.
    if (FloatExploreFrame *bar = toolBar())
        bar->setLayoutSwitchText(layoutType_ == 1);
}

void ActorsSmallClassPreviewFrameFlexible::showTeacherUp()
{
    if (!teacherSeat_)
        return;
    teacherSeat_->showSeat();
    showPlaceholder(teacherSeat_, upPlatformPicture_, text(QStringLiteral("seatUpPlatformTeacherText")));
}

// Moves a seat's video into a floating window and leaves a placeholder on the seat. floatFromSeat
// fills in holder and seatFrame: no holder means nothing to float, while a holder without a window
// means the move was refused and the seat stays as it was.
FloatPreviewFrame *ActorsSmallClassPreviewFrameFlexible::changePreviewToFloat(const QString &actorId,
                                                                             StreamType streamType)
{
    PreviewVideoHolder *holder = nullptr;
    PreviewFrame *seatFrame = nullptr;
    FloatPreviewFrame *window = floatFromSeat(actorId, streamType, holder, seatFrame);
    if (!holder)
        return nullptr;
    if (window) {
        if (holder == teacherHolder_) {
            showTeacherUp();
        } else {
            keepSeatUpOnPlatform(holder, seatFrame);
            if (me() && me()->isAssistant())
                playWindowStream(window);
        }
        // Only a seat that floats takes the switch away: a refused move leaves nothing to bring
        // back, so the switch would stay hidden with every seat in the container.
        setChangeLayoutButtonVisible(false);
    }
    return window;
}

// Brings a floating video back to its seat, then chooses a page that shows it.
void ActorsSmallClassPreviewFrameFlexible::changeFloatToPreview(const QString &actorId, StreamType streamType)
{
    batchUpdating_ = true;
    // Counted before the base call, which can bring this very student down and so lower the
    // number.
    const int up = countState(3);
    Actors1vsNPreviewFrame::changeFloatToPreview(actorId, streamType);
    batchUpdating_ = false;
    if (me() && me()->getId() == actorId)
        return;
    if (PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType)) {
        // With the platform full, no seated student was on show. The return frees one place, and
        // starting the page at the returning seat gives that place to this student.
        if (up == stripCapacity_)
            if (SeatInfo *seat = recordOf(holder))
                pageStart_ = studentSeats_.indexOf(seat);
        if (holder != teacherHolder_)
            restoreStudentMic(actorId);
    }
    updateStudentSeatsShow5(0);
    // The layout switch comes back only once no student, teacher or floating window is still away
    // from the seats.
    if (countState(3) == 0 && !teacherUpPlatform_ && !hasFloatPreview())
        setChangeLayoutButtonVisible(true);
}

// Marks a seat as up on the platform. The teacher has no seat record, so teacherUpPlatform_ holds
// that state and showTeacherUp sets the placeholder that setSeatState sets for students.
void ActorsSmallClassPreviewFrameFlexible::seatUpToPlatform(PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    setSeatState(holder, 3, true);
    updateStudentSeatsShow5(0);
    if (holder == teacherHolder_) {
        showTeacherUp();
        teacherUpPlatform_ = true;
    } else {
        seatStudentUp(holder);
    }
    setChangeLayoutButtonVisible(false);
    if (seatHoverBar()->attachedHolder() == holder)
        seatHoverBar()->detach(holder);
}

void ActorsSmallClassPreviewFrameFlexible::seatDownFromPlatform(PreviewVideoHolder *holder)
{
    if (holder) {
        // The hover bar may not attach while seats are moved and paged, since that can put a
        // different seat under a resting cursor.
        seatHoverBar()->setAttachEnabled(false);
        setSeatState(holder, 2, true);
        updateStudentSeatsShow5(0);
        seatHoverBar()->setAttachEnabled(true);
        // Cleared before the test below, which would otherwise keep the layout switch hidden after
        // the teacher's own return.
        if (holder == teacherHolder_)
            teacherUpPlatform_ = false;
        if (!hasFloatPreview() && !focusing && !teacherUpPlatform_)
            setChangeLayoutButtonVisible(true);
        if (holder != teacherHolder_)
            restoreStudentMic(holder->actorId());
    }
    Actors1vsNPreviewFrame::seatDownFromPlatform(holder);
}

void ActorsSmallClassPreviewFrameFlexible::changeGaherToPreviewEnd()
{
    updateStudentSeatsShow5(0);
    Actors1vsNPreviewFrame::changeGaherToPreviewEnd();
    setPageArrowsOpacity(1);
}

void ActorsSmallClassPreviewFrameFlexible::refreshSeats()
{
    if (layoutType_ == 1) {
        updateStudentSeatsShow5(0);
    } else {
        updateStudentSeatsShow16();
        // A reset can happen before this runs, so the teacher seat is checked again.
        // updateStudentSeatsShow16 deals with student seats, which is why the teacher's is laid
        // out and shown here.
        QTimer::singleShot(1, this, [this] {
            if (!teacherSeat_)
                return;
            teacherSeat_->layoutSeat();
            teacherSeat_->show();
            for (SeatInfo *seat : qAsConst(studentSeats_))
                seat->widget->show();
        });
    }
    if (me() && me()->isAssistant())
        updatePageButtonPos();
}

void ActorsSmallClassPreviewFrameFlexible::onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame)
{
    if (frame && frame->previewHolder())
        seatHoverBar()->detach(frame->previewHolder());
    Actors1vsNPreviewFrame::onDoubleClickFloatPreviewFrame(frame);
}

// Watches the student seats, on which initSeats installs it. In the row, paging moves seats, so a
// hover bar attached to a seat that moved is released. The event still goes on to the base.
bool ActorsSmallClassPreviewFrameFlexible::eventFilter(QObject *watched, QEvent *event)
{
    if (layoutType_ == 1)
        if (PreviewVideoHolder *holder = movedHoveredSeat(watched, event))
            seatHoverBar()->detach(holder);
    return Actors1vsNPreviewFrame::eventFilter(watched, event);
}

// The pointer leads into the seat record, so callers can write through it, but it must not be kept
// past a reset, which deletes the records. It is null for the teacher.
bool *ActorsSmallClassPreviewFrameFlexible::mutedBeforeUpOf(const PreviewVideoHolder *holder) const
{
    SeatInfo *seat = recordOf(holder);
    return seat ? &seat->mutedBeforeUp : nullptr;
}

QWidget *ActorsSmallClassPreviewFrameFlexible::pageArrow(bool next) const
{
    return next ? nextArrow_ : prevArrow_;
}
