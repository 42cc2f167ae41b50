/*
 * Arranges the seats of the 32-seat container either as one row with the platform students first
 * or as two rows of sixteen places. Both layouts work on the container's one seat list, page start
 * and pair of arrows, while buildLayout() makes the widgets of each and so has to run first.
 * updateStudentSeatsShow() picks the page, marks its seats visible and passes that on to streams
 * and frames. A short timer then refreshes the arrows, which the six-seat layout derives from
 * those visible marks.
 */
#include "view/previewcontainer/LayoutTypeOperation.h"

#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewcontainer/ActorsSmall32ClassTeacherBtnFrame.h"
#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/VideoHolder.h"

#include <QBoxLayout>
#include <QDebug>
#include <QTimer>

namespace {

// Gives the position in the list, or -1 when no seat has this frame.
int indexOfFrame(const QList<SeatRecord *> &seats, const PreviewFrame *frame)
{
    for (int i = 0; i < seats.size(); ++i)
        if (seats.at(i)->frame == frame)
            return i;
    return -1;
}

// Moves the seats that match behind the others, keeping the relative order.
template <class Pred> void moveBehind(QList<SeatRecord *> &seats, Pred matches)
{
    // For example, states 1, 2, 0, 3 with 0 and 1 matching become 2, 3, 1, 0. Only the pointers
    // change places, the records themselves stay where they are.
    QList<SeatRecord *> front, back;
    for (SeatRecord *seat : qAsConst(seats))
        (matches(seat) ? back : front).append(seat);
    seats = front + back;
}

} // namespace

LayoutTypeOperation::LayoutTypeOperation(ActorsSmall32ClassPreviewFrameFlexible *container)
    : QObject(container)
    , c(container)
{
}

void LayoutTypeOperation::setLayoutSwitchVisible(bool visible)
{
    // There is no button row before buildLayout(), and the call is then dropped.
    if (buttons)
        buttons->setLayoutSwitchVisible(visible);
}

void LayoutTypeOperation::setTeacherButtonsLayout(bool six)
{
    if (buttons)
        buttons->setLayoutSwitchFace(six);
}

int LayoutTypeOperation::arrowsWidth() const
{
    // Arrow widths count whether or not the arrows are shown, so the result does not depend on the
    // current page.
    return c->prevArrow_->width() + c->nextArrow_->width() + (buttons ? buttons->width() : 0);
}

void LayoutTypeOperation::placeArrowsAndRefresh()
{
    // The two layouts share one pair of arrows, so the layout being drawn takes them into its own
    // holders each time.
    prevHolder->addWidget(c->prevArrow_);
    nextHolder_->addWidget(c->nextArrow_);
    // The container is the timer's context, so the call is dropped if it is destroyed first. The
    // buttons are updated through the container's operation at that moment, not through this
    // object, so a layout switched in between is the one refreshed.
    QTimer::singleShot(1, c, [container = c] {
        container->onUpdatePreviewShow();
        container->operation->updatePageButtons();
    });
}

// ---- six seats ----

LayoutType5Operation::~LayoutType5Operation()
{
    qDebug() << "LayoutType5Operation::~LayoutType5Operation";
}

void LayoutType5Operation::buildLayout()
{
    frame = new QFrame(c);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->hide();
    c->frame6 = frame;
    mainRow = new QHBoxLayout(frame);
    mainRow->setSpacing(0);
    mainRow->setContentsMargins(0, 0, 0, 0);
    teacherSlotH = new QHBoxLayout;
    teacherSlotH->setSpacing(0);
    teacherSlotH->setContentsMargins(0, 4, 4, 4);
    // Made without a parent; adding it to mainRow below gives it to the frame.
    buttons = new ActorsSmall32ClassTeacherBtnFrame;
    auto row = [](int spacing, QMargins margins) {
        auto *layout = new QHBoxLayout;
        layout->setSpacing(spacing);
        layout->setContentsMargins(margins);
        return layout;
    };
    presentRow = row(4, {});
    platformRow = row(4, {});
    absentRow = row(4, {});
    blankRow = row(4, {4, 0, 0, 0});
    prevHolder = row(0, {4, 0, 0, 0});
    nextHolder_ = row(0, {0, 0, 4, 0});
    // This order is the order on screen: platform students stand before the present ones, and
    // blanks come last so that they fill the right end of a short page. The stretches on both
    // sides keep the group centred beside the buttons.
    mainRow->addWidget(buttons);
    mainRow->addStretch(1);
    mainRow->addLayout(teacherSlotH);
    mainRow->addLayout(prevHolder);
    mainRow->addLayout(platformRow);
    mainRow->addLayout(presentRow);
    mainRow->addLayout(absentRow);
    mainRow->addLayout(blankRow);
    mainRow->addLayout(nextHolder_);
    mainRow->addStretch(1);
}

// Finds the list index at which another page begins, counting only present seats (state 2). With
// all seats present and a count of 6, going forward from 0 gives 6, and going back from 12 gives
// 6.
int LayoutType5Operation::findPageStart(int start, int count, int direction) const
{
    const QList<SeatRecord *> &seats = c->studentSeats_;
    if (direction > 0) {
        // A page start that is no present seat (a platform seat at 0) was not among the seats its
        // page showed: one more is passed, or the next page would repeat the last seat of this one.
        const bool startNotShown = start >= 0 && start < seats.size() && seats.at(start)->state != 2;
        // With a platform seat at 0 and a count of 5, the page showed indexes 1 to 5; the sixth
        // present seat after 0 is index 6, where the next page starts.
        const int wanted = startNotShown ? count + 1 : count;
        int found = 0;
        for (int i = start + 1; i < seats.size(); ++i)
            if (seats.at(i)->state == 2 && ++found == wanted)
                return i;
        // Too few present seats follow for another page, so the page stays.
        return start;
    }
    if (direction < 0) {
        int found = 0;
        for (int i = start - 1; i >= 0; --i)
            if (seats.at(i)->state == 2 && ++found == count)
                return i;
        // Fewer than a full page lies before the start: the page begins at the first present seat
        // instead.
        for (int i = 0; i < seats.size(); ++i)
            if (seats.at(i)->state == 2)
                return i;
        return 0;
    }
    for (int i = qMax(start, 0); i < seats.size(); ++i)
        if (seats.at(i)->state == 2)
            return i;
    return start;
}

// Redraws the row; a negative direction turns one page back, a positive one a page forward, and 0
// keeps the page unless its start no longer fits.
void LayoutType5Operation::updateStudentSeatsShow(int direction)
{
    if (!c->shown_)
        return;
    for (SeatRecord *blank : qAsConst(c->blankSeats_))
        blank->frame->hide();
    blankRow->setContentsMargins(0, 0, 0, 0);
    // Visibility is worked out afresh, so a seat that no branch below marks stays hidden; this
    // covers the absent seats.
    for (SeatRecord *seat : qAsConst(c->studentSeats_)) {
        seat->frame->layoutSeat();
        seat->visible = false;
    }
    buttons->show();
    int present = 0;
    int platform = 0;
    for (SeatRecord *seat : qAsConst(c->studentSeats_)) {
        if (seat->state == 2)
            ++present;
        else if (seat->state == 3) {
            ++platform;
            seat->visible = true;
        }
    }
    const int perPage = c->seatsPerPage_;
    // When everyone fits on one page there is nothing to turn, and a start left from a fuller
    // class would hide the first seats.
    if (present + platform <= perPage)
        c->pageStart_ = 0;
    if (platform < perPage) {
        // Platform seats show on every page and only the remaining places are paged: with six per
        // page and two students on the platform, four present seats show at a time. If the
        // platform alone fills the page, no present seat is shown.
        const int free = perPage - platform;
        if (direction < 0)
            c->pageStart_ = findPageStart(c->pageStart_, free, -1);
        else if (direction > 0)
            c->pageStart_ = findPageStart(c->pageStart_, free, 1);
        else if (present + platform <= perPage || c->pageStart_ >= present + platform)
            c->pageStart_ = 0;
        if (c->pageStart_ < 0) {
            qDebug() << "error error error error  "
                     << "LayoutType5Operation::updateStudentSeatsShow" << 1809;
            c->pageStart_ = 0;
        }
        int found = 0;
        // Seats in other states are passed over without using up a place: with four free places
        // and states 2, 3, 2, 2, 2 from the start, indexes 0, 2, 3 and 4 are marked here.
        for (int i = c->pageStart_; i < c->studentSeats_.size() && found < free; ++i) {
            if (c->studentSeats_.at(i)->state == 2) {
                c->studentSeats_.at(i)->visible = true;
                ++found;
            }
        }
        // A short last page is filled up with blanks so the row keeps its length. With eight
        // present, none on the platform and a page start of 6, two seats are found and up to four
        // blanks follow. A class that fits on one page gets none.
        if (found < free && present + platform > perPage) {
            blankRow->setContentsMargins(4, 0, 0, 0);
            for (int k = 0; k < free - found && k < c->blankSeats_.size(); ++k)
                c->blankSeats_.at(k)->frame->show();
        }
    }
    for (SeatRecord *seat : qAsConst(c->studentSeats_)) {
        // Hidden seats are passed on too, so that their streams follow the page as well.
        c->updateSeatStreams(seat, seat->visible);
        seat->frame->setVisible(seat->visible);
    }
    placeArrowsAndRefresh();
}

void LayoutType5Operation::updatePageButtons()
{
    if (!c->prevArrow_)
        return;
    bool previous = false;
    bool next = false;
    bool seenVisible = false;
    int count = 0;
    // A hidden present seat before the first visible one means there is a page before, and one
    // after a visible seat means there is a page after. With 14 present, six per page and a start
    // of 6, indexes 0 to 5 set previous and 12 and 13 set next. Platform seats only add to the
    // total, as they are on every page.
    for (SeatRecord *seat : qAsConst(c->studentSeats_)) {
        if (seat->state == 3)
            ++count;
        if (seat->state != 2)
            continue;
        ++count;
        if (seat->visible)
            seenVisible = true;
        else if (seenVisible)
            next = true;
        else
            previous = true;
    }
    if (seenVisible && c->seatsPerPage_ < count) {
        showPrePageButton(previous);
        showNextPageButton(next);
    } else {
        showPrePageButton(false);
        showNextPageButton(false);
    }
}

void LayoutType5Operation::sortStudentSeats()
{
    // Present and platform seats keep their order among themselves and fill the lowest indexes,
    // which is what lets updateStudentSeatsShow() compare the page start with their number.
    moveBehind(c->studentSeats_, [](const SeatRecord *seat) { return seat->state == 0 || seat->state == 1; });
    for (int i = 0; i < c->studentSeats_.size(); ++i)
        c->studentSeats_.at(i)->position = i;
}

// Swaps the holder's seat with the first empty or absent one, so it comes directly after the
// occupied seats once sorted. States 2, 2, 1, 0, 1 with the holder at index 4 swap indexes 4 and
// 2. The seat at index 0 is never moved.
void LayoutType5Operation::moveReturningSeat(PreviewVideoHolder *holder)
{
    QList<SeatRecord *> &seats = c->studentSeats_;
    const int a = indexOfFrame(seats, holder ? holder->previewFrame() : nullptr);
    if (a < 0 || (seats.at(a)->state != 0 && seats.at(a)->state != 1))
        return;
    int b = -1;
    for (int i = 0; i < seats.size(); ++i) {
        if (seats.at(i)->state == 0 || seats.at(i)->state == 1) {
            b = i;
            break;
        }
    }
    if (a > 0 && b > 0 && a != b)
        seats.swapItemsAt(a, b);
}

void LayoutType5Operation::updateLayoutStudentFrame()
{
    for (SeatRecord *seat : qAsConst(c->studentSeats_)) {
        QHBoxLayout *target = nullptr;
        if (seat->state == 2)
            target = presentRow;
        else if (seat->state == 3)
            target = platformRow;
        else if (seat->state == 1)
            target = absentRow;
        // A seat in state 0 belongs to no row and is left where it was.
        if (!target)
            continue;
        // Present and absent seats are filed again in list order, so a student back from the
        // platform returns to his place; a platform seat already in its row stays where it is.
        if (target == platformRow && platformRow->indexOf(seat->frame) >= 0)
            continue;
        // The seat may come from another row after a change of state, so it is taken out of all
        // three; removing it from a row it is not in does nothing.
        for (QHBoxLayout *row : {presentRow, platformRow, absentRow})
            row->removeWidget(seat->frame);
        target->addWidget(seat->frame);
    }
}

int LayoutType5Operation::extraWidth() const
{
    return arrowsWidth() + 8;
}

void LayoutType5Operation::showPrePageButton(bool show)
{
    c->prevArrow_->setVisible(show);
    // Clears the left margin given in buildLayout(), whether the arrow is shown or not.
    prevHolder->setContentsMargins(0, 0, 0, 0);
}

void LayoutType5Operation::showNextPageButton(bool show)
{
    c->nextArrow_->setVisible(show);
    nextHolder_->setContentsMargins(0, 0, 0, 0);
}

// Turns to the page holding the called student's seat and redraws it; if that seat is already on
// the page, nothing is redrawn.
void LayoutType5Operation::showRandomRollCallSeats(PreviewFrame *frame)
{
    const QList<SeatRecord *> &seats = c->studentSeats_;
    const int index = indexOfFrame(seats, frame);
    int present = 0;
    int platform = 0;
    for (SeatRecord *seat : seats) {
        present += seat->state == 2;
        platform += seat->state == 3;
    }
    const int perPage = c->seatsPerPage_;
    if (present + platform <= perPage) {
        c->pageStart_ = 0;
    } else {
        // With the platform filling the whole page no present seat is ever shown, so turning pages
        // could not help.
        if (platform >= perPage)
            return;
        const int remaining = perPage - platform;
        if (remaining < 1) {
            qDebug() << "LayoutType5Operation::showRandomRollCallSeats" << 2094 << "no seat";
            return;
        }
        qDebug() << "nRemainShowSeatNum=" << remaining << "nSeatNum=" << present << "nUpStudentNum=" << platform
                 << "ishowid=" << index << "m_nStudentShowStartIndex=" << c->pageStart_;
        if (index == 0) {
            qDebug() << "show myself" << 2100;
            return;
        }
        if (index < c->pageStart_) {
            const int distance = c->pageStart_ - index;
            // Goes back by whole pages, rounded up: from start 12 to index 7 with six places, the
            // distance 5 becomes one page and the start 6.
            c->pageStart_ -= (distance + remaining - 1) / remaining * remaining;
            if (c->pageStart_ < 0) {
                qDebug() << "show index 0" << 2109;
                c->pageStart_ = 0;
            }
        } else if (index < c->pageStart_ + remaining) {
            qDebug() << "no need change" << 2115;
            return;
        } else {
            const int distance = index - c->pageStart_;
            // Goes forward by whole pages, rounded down: from start 0 to index 14 with six places
            // gives 12, a page that covers 12 to 17.
            c->pageStart_ += distance / remaining * remaining;
        }
    }
    qDebug() << "m_nDownStudentShowStartIndex=" << c->pageStart_ << 2128;
    // Direction 0, because the page start has already been moved.
    updateStudentSeatsShow(0);
}

// ---- sixteen seats ----

void LayoutType16Operation::buildLayout()
{
    frame = new QFrame(c);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->hide();
    c->frame16 = frame;
    auto *mainRow = new QHBoxLayout;
    mainRow->setObjectName(QStringLiteral("PreviewBoxLayout"));
    mainRow->setSpacing(0);
    mainRow->setContentsMargins(0, 0, 2, 0);
    buttons = new ActorsSmall32ClassTeacherBtnFrame(frame);
    buttons->setObjectName(QStringLiteral("teacher16BtnVLayout"));
    buttons->setContentsMargins(0, 0, 7, 0);
    buttons->show();
    mainRow->addWidget(buttons);
    mainRow->addStretch(1);
    auto *inner = new QHBoxLayout;
    inner->setSpacing(0);
    inner->setContentsMargins(0, 2, 0, 2);
    teacherSlotV = new QVBoxLayout;
    teacherSlotV->setSpacing(0);
    teacherSlotV->setContentsMargins(0, 0, 2, 0);
    prevHolder = new QHBoxLayout;
    prevHolder->setContentsMargins(7, 0, 0, 0);
    studentBlock = new QVBoxLayout;
    studentBlock->setSpacing(2);
    studentBlock->setContentsMargins(0, 0, 0, 0);
    // The two seat rows are kept on the container, not here; updateStudentSeatsShow() fills them.
    c->upperRow16 = new QHBoxLayout;
    c->lowerRow16 = new QHBoxLayout;
    for (QHBoxLayout *row : {c->upperRow16, c->lowerRow16}) {
        row->setSpacing(2);
        row->setContentsMargins(0, 0, 0, 0);
        studentBlock->addLayout(row);
    }
    nextHolder_ = new QHBoxLayout;
    nextHolder_->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(teacherSlotV);
    inner->addLayout(prevHolder);
    inner->addLayout(studentBlock);
    inner->addLayout(nextHolder_);
    mainRow->addLayout(inner);
    mainRow->addStretch(1);
    // Only now do the widgets in these nested layouts get the frame as their parent.
    frame->setLayout(mainRow);
}

// Shows sixteen places by list position, whatever the seats' states, and moves the page by step
// times sixteen first.
void LayoutType16Operation::updateStudentSeatsShow(int step)
{
    if (!c->shown_)
        return;
    c->clearSixteenSeatRows();
    for (SeatRecord *blank : qAsConst(c->blankSeats_))
        blank->frame->hide();
    for (SeatRecord *seat : qAsConst(c->studentSeats_)) {
        seat->frame->layoutSeat();
        seat->visible = false;
    }
    buttons->show();
    const int start = c->pageStart_ + 16 * step;
    // A step before the first seat stops at 0, and one past the end leaves the page alone: with 20
    // seats, a step from 0 gives 16, and the next would give 32 and is ignored.
    if (start < 0)
        c->pageStart_ = 0;
    else if (start < c->studentSeats_.size())
        c->pageStart_ = start;
    int placed = 0;
    // Seats alternate between the rows, so the first two share the first column, the next two the
    // second, and so on.
    for (int i = c->pageStart_; i < c->studentSeats_.size() && placed < c->seatsPerPage_; ++i, ++placed) {
        SeatRecord *seat = c->studentSeats_.at(i);
        (placed % 2 == 0 ? c->upperRow16 : c->lowerRow16)->addWidget(seat->frame);
        seat->visible = true;
    }
    // Blanks carry on the same alternation from where the seats stopped: with 4 seats on the last
    // page, the first blank is number 4 and goes to the upper row.
    for (int k = 0; placed < 16 && k < c->blankSeats_.size(); ++k, ++placed) {
        PreviewFrame *blank = c->blankSeats_.at(k)->frame;
        (placed % 2 == 0 ? c->upperRow16 : c->lowerRow16)->addWidget(blank);
        blank->show();
    }
    for (SeatRecord *seat : qAsConst(c->studentSeats_)) {
        c->updateSeatStreams(seat, seat->visible);
        seat->frame->setVisible(seat->visible);
    }
    placeArrowsAndRefresh();
}

void LayoutType16Operation::updatePageButtons()
{
    int bound = 0;
    for (SeatRecord *seat : qAsConst(c->studentSeats_))
        bound += seat->bound;
    // With 20 seats, all bound, and sixteen per page, start 0 shows only the next arrow and start
    // 16 only the previous one.
    if (bound > c->seatsPerPage_) {
        showPrePageButton(c->pageStart_ != 0);
        showNextPageButton(c->pageStart_ + 16 < c->studentSeats_.size());
    } else {
        showPrePageButton(false);
        showNextPageButton(false);
    }
}

void LayoutType16Operation::sortStudentSeats()
{
    moveBehind(c->studentSeats_, [](const SeatRecord *seat) { return seat->state == 0; });
    exchangeSortSeats(c->studentSeats_, [](const SeatRecord *seat) { return seat->order; });
    // Positions are written last, since both steps above can move seats.
    for (int i = 0; i < c->studentSeats_.size(); ++i)
        c->studentSeats_.at(i)->position = i;
}

void LayoutType16Operation::updateLayoutStudentFrame()
{
    // Nothing to file here: the seats are put into their rows at each redraw.
    qDebug() << "do thing LayoutType16Operation::updateLayoutStudentFrame";
}

int LayoutType16Operation::extraWidth() const
{
    // The 9 equals the margins the two holders have while both arrows are shown, 7 on the left and
    // 2 on the right.
    return arrowsWidth() + 9;
}

void LayoutType16Operation::showPrePageButton(bool show)
{
    c->prevArrow_->setVisible(show);
    // The margin goes with the arrow, so a hidden one leaves no gap beside the seats.
    prevHolder->setContentsMargins(show ? 7 : 0, 0, 0, 0);
}

void LayoutType16Operation::showNextPageButton(bool show)
{
    c->nextArrow_->setVisible(show);
    nextHolder_->setContentsMargins(0, 0, show ? 2 : 0, 0);
}

void LayoutType16Operation::showRandomRollCallSeats(PreviewFrame *frame)
{
    const int index = indexOfFrame(c->studentSeats_, frame);
    if (index < 0)
        return;
    // Turns one page towards the seat: from start 0, index 20 leads to start 16. A seat already on
    // the page causes no redraw.
    if (index < c->pageStart_)
        updateStudentSeatsShow(-1);
    else if (index >= c->pageStart_ + 16)
        updateStudentSeatsShow(1);
}
