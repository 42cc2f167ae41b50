/*
 * Shows a small class in a student's window as one row: teacher, own seat, students up on the
 * platform, seated students and fillers, with two paging arrows. initLayout builds a pool of seat
 * records; setStudents and addActorPreview assign them. A record's state, 1 empty, 2 seated or 3
 * up, picks its box in the row. Methods that change a state through setSeatState then run
 * updateStudentSeatsShow5, which picks the visible seats from m_nDownStudentShowStartIndex. That
 * index relies on compactSeats, which keeps the own seat at index 0 and the seats in use ahead of
 * the empty ones.
 */
#include "view/previewcontainer/ActorsSmallClassPreviewFrameStudentFlexible.h"

#include "ClientContext.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QTimer>
#include <algorithm>

namespace {

ClientContext *context()
{
    return ClientContext::instance();
}

// False when there is no client context or no class controller, so callers need no null checks of
// their own.
bool gatherMode()
{
    ClassController *controller = context() ? context()->getClassController() : nullptr;
    return controller && controller->isGatherOpen();
}

// Asks the player for the holder's full stream types, whatever the seat in the row is pulling. A
// null window, a window without a holder and a source that is not a PlayerAdapter are all ignored.
void pullAll(FloatPreviewFrame *window)
{
    PreviewVideoHolder *own = window ? window->previewHolder() : nullptr;
    // The holder's types, as pullForShown asks for them.
    if (auto *player = qobject_cast<PlayerAdapter *>(own ? own->videoSource() : nullptr))
        player->controlPlay(own->streamTypes());
}

} // namespace

// Builds the frame, the arrows and the empty boxes once; the seats come later from initLayout.
// reset clears the seats but leaves these boxes and arrows in place, so the row can be filled
// again.
ActorsSmallClassPreviewFrameStudentFlexible::ActorsSmallClassPreviewFrameStudentFlexible(QWidget *parent)
    : Actors1vsNPreviewFrame(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stripFrame = new QFrame(this);
    m_stripFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stripFrame->hide();
    outer->addWidget(m_stripFrame);
    MainWindow *mainWindow = MainWindow::instance();
    m_prePageWidget = new PreviewPageWidget(mainWindow);
    m_nextPageWidget = new PreviewPageWidget(mainWindow);
    for (PreviewPageWidget *arrow : {m_prePageWidget, m_nextPageWidget})
        arrow->setWindowFlags(Qt::FramelessWindowHint);
    m_prePageWidget->initButton(true);
    m_nextPageWidget->initButton(false);
    connect(m_prePageWidget, &PreviewPageWidget::signal_pageClick, this,
            &ActorsSmallClassPreviewFrameStudentFlexible::onPrePreviewPageClick);
    connect(m_nextPageWidget, &PreviewPageWidget::signal_pageClick, this,
            &ActorsSmallClassPreviewFrameStudentFlexible::onNextPreviewPageClick);
    auto box = [] {
        auto *layout = new QHBoxLayout;
        layout->setSpacing(4);
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    };
    m_stripRow = box();
    m_teacherBox = box();
    m_ownBox = box();
    m_upBox = box();
    m_seatedBox = box();
    m_emptyBox = box();
    m_fillerBox = box();
    // The order of these items is the order on screen. The previous arrow comes after the teacher
    // and the own seat because those two are not paged; the stretches at both ends keep the row
    // centred.
    m_stripRow->addStretch(1);
    m_stripRow->addLayout(m_teacherBox);
    m_stripRow->addLayout(m_ownBox);
    m_stripRow->addWidget(m_prePageWidget);
    m_stripRow->addLayout(m_upBox);
    m_stripRow->addLayout(m_seatedBox);
    m_stripRow->addLayout(m_emptyBox);
    m_stripRow->addLayout(m_fillerBox);
    m_stripRow->addWidget(m_nextPageWidget);
    m_stripRow->addStretch(1);
    m_stripFrame->setLayout(m_stripRow);
    seatLayout = m_stripRow;
    m_upPlatformText = UISettings::instance()->getString(QStringLiteral("seatUpPlatformTextStudent"));
    // Has to be set before initLayout, which takes the number of fillers from it.
    m_nStripCapacity = seatsPerPage();
}

ActorsSmallClassPreviewFrameStudentFlexible::~ActorsSmallClassPreviewFrameStudentFlexible()
{
    reset();
    // The page arrows sit in the row's frame, so they go with it.
}

PreviewFrame *ActorsSmallClassPreviewFrameStudentFlexible::makeSeat()
{
    PreviewFrame *frame = createPreviewFrame();
    frame->setParent(m_stripFrame);
    // The size the board last gave (208 x 117 until then), so a rebuild keeps the row's height.
    frame->setFixedSize(m_seatSize);
    frame->setSeatPending(true);
    return frame;
}

// Does nothing while the seats exist, so setStudents and addActorPreview can both call it first.
// reset clears the flag, and the next call builds a new set.
void ActorsSmallClassPreviewFrameStudentFlexible::initLayout()
{
    if (m_bInitialized)
        return;
    m_nMySeatIndex = -1;
    m_bInitialized = true;
    m_teacherPreviewFrame = makeSeat();
    m_teacherBox->addWidget(m_teacherPreviewFrame);
    // One record per possible student is made up front, 32 when there is no context. Students who
    // join later take a free record; none is added after this loop.
    const int maximum = context() ? context()->getSmallClassMaxStudent() : 32;
    for (int i = 0; i < maximum; ++i) {
        auto *record = new SeatInfo;
        record->state = 1;
        record->seatNo = i;
        record->widget = makeSeat();
        m_studentSeats.append(record);
    }
    // One place is left out of the count because a page that needs fillers still shows at least
    // one seated student. With a capacity of 6 there are 5 fillers.
    for (int i = 0; i < m_nStripCapacity - 1; ++i) {
        auto *record = new SeatInfo;
        record->state = 1;
        record->widget = makeSeat();
        record->widget->setSeatIcon(m_fillerImage);
        record->widget->hide();
        record->widget->setStyleSheet(QStringLiteral("background:transparent;"));
        m_fillerSeats.append(record);
        m_fillerBox->addWidget(record->widget);
    }
    placeSeats();
}

// Puts the seats into the boxes that match their states, then lets the paging pass choose the
// visible ones. The class board is adjusted after that, when the row has its content.
void ActorsSmallClassPreviewFrameStudentFlexible::placeSeats()
{
    m_teacherBox->addWidget(m_teacherPreviewFrame);
    for (int i = 0; i < m_studentSeats.size(); ++i) {
        if (i == m_nMySeatIndex)
            continue;
        SeatInfo *record = m_studentSeats.at(i);
        (record->state == 3 ? m_upBox : record->state == 2 ? m_seatedBox : m_emptyBox)->addWidget(record->widget);
        if (record->state == 1) {
            record->widget->hide();
            record->shown = false;
        }
    }
    m_stripFrame->show();
    updateStudentSeatsShow5(0);
    for (SeatInfo *record : qAsConst(m_studentSeats))
        updateSeatVideo(record, record->shown);
    MainViewsCenter *views = MainViewsCenter::instance();
    if (ClassBoard *board = views ? views->classBoard() : nullptr)
        board->ajustClassBoradContentSizeAndPos();
    updatePageButtons();
}

// Finds the record through the seat's frame, not the actor id. The teacher's frame is not in
// m_studentSeats, so the teacher's holder gives null, and callers use that to tell the two apart.
SeatInfo *ActorsSmallClassPreviewFrameStudentFlexible::recordOf(const PreviewVideoHolder *holder) const
{
    if (!holder || !holder->previewFrame())
        return nullptr;
    for (SeatInfo *record : m_studentSeats)
        if (record->widget == holder->previewFrame())
            return record;
    return nullptr;
}

// Moves the local student's seat into the box beside the teacher, where paging does not reach it.
// The index kept here is the seat's current place in the list, for example 2 for the third student
// on the roster; it becomes 0 once compactSeats runs.
void ActorsSmallClassPreviewFrameStudentFlexible::takeOwnSeat(PreviewFrame *frame)
{
    m_emptyBox->removeWidget(frame);
    m_ownBox->addWidget(frame);
    m_myPreviewFrame = frame;
    for (int i = 0; i < m_studentSeats.size(); ++i)
        if (m_studentSeats.at(i)->widget == frame)
            m_nMySeatIndex = i;
}

// Gives each roster student a seat and a holder without a video source. The seats stay in state 1,
// and so out of the row, until addActorPreview brings a stream; only the own seat is shown before
// that.
void ActorsSmallClassPreviewFrameStudentFlexible::setStudents(const QList<User *> &students)
{
    // An earlier roster is torn down first, so its seats and holders do not mix with the new ones.
    if (m_nStudentCount > 0)
        reset();
    initLayout();
    m_nStudentCount = students.size();
    qDebug() << "ActorsSmallClassPreviewFrameStudentFlexible::setStudents:" << m_nStudentCount;
    // Students beyond the number of records get no seat. With 32 records and a roster of 35, the
    // last three are left out and the count becomes 32.
    if (m_studentSeats.size() < m_nStudentCount) {
        qDebug() << "-- exceed out the max number:" << m_studentSeats.size();
        m_nStudentCount = m_studentSeats.size();
    }
    const User *me = context() ? context()->getCurrentUser() : nullptr;
    for (int i = 0; i < m_nStudentCount; ++i) {
        User *student = students.at(i);
        SeatInfo *record = m_studentSeats.at(i);
        auto *holder = new PreviewVideoHolder(student, VideoSourceType(0), nullptr, record->widget, StreamTypeNone, true);
        holder->setPreviewFrame(record->widget);
        setupPreviewFrame(record->widget, holder);
        holder->render();
        record->occupied = true;
        record->actorId = student ? student->getId() : QString();
        record->widget->setSeatPending(true);
        previews.append(holder);
        if (student && me && student->getId() == me->getId() && m_nMySeatIndex == -1)
            takeOwnSeat(record->widget);
        else
            m_emptyBox->addWidget(record->widget);
    }
}

// Attaches a stream to a person's seat and returns the holder, or null without a user, a source or
// a free seat. The teacher has a fixed seat. A student with a holder from the roster or an earlier
// stream gets the same one back; any other student takes the first unoccupied record.
PreviewVideoHolder *ActorsSmallClassPreviewFrameStudentFlexible::addActorPreview(const User *user, QObject *source,
                                                                                 VideoSourceType sourceType,
                                                                                 StreamType streamType)
{
    if (gatherMode() && user)
        qDebug().noquote() << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::addActorPreview:" + user->getId();
    if (!user || !source)
        return nullptr;
    initLayout();
    PreviewVideoHolder *holder = getActorPreviewById(user->getId());
    PreviewFrame *seat = nullptr;
    if (user->isTeacher()) {
        holder = seatTeacher(m_teacherPreview, m_teacherPreviewFrame, user);
        m_teacherActorId = user->getId();
        seat = m_teacherPreviewFrame;
    } else {
        if (!holder) {
            if (m_nStudentCount >= m_studentSeats.size())
                return nullptr;
            // The search goes by occupied, not by state: a roster student whose stream has not
            // come yet is in state 1 too, but the seat is already his.
            auto free = std::find_if(m_studentSeats.begin(), m_studentSeats.end(),
                                     [](const SeatInfo *record) { return !record->occupied; });
            if (free == m_studentSeats.end())
                return nullptr;
            (*free)->occupied = true;
            (*free)->actorId = user->getId();
            seat = (*free)->widget;
            // A roster student is kept: replacing him would delete the user the seats still hold.
            if (!UserManager::instance()->getStudent(user->getId()))
                UserManager::instance()->addStudent(user->getId(), user->getName(), QString(), QString());
            holder = new PreviewVideoHolder(user, VideoSourceType(0), nullptr, seat, StreamTypeNone, true);
            holder->setPreviewFrame(seat);
            setupPreviewFrame(seat, holder);
            // A seat given up by an earlier student keeps its bars; they follow the new holder.
            if (auto *status = seat->findChild<PreviewStatusBar *>(QStringLiteral("previewStatusBar")))
                status->setVideoHolder(holder);
            if (auto *bar = seat->findChild<PreviewControlBar *>(QStringLiteral("simplePreviewControlBar")))
                bar->setPreviewHolder(holder);
            holder->render();
            previews.append(holder);
            ++m_nStudentCount;
            // Marks the seat as borrowed, so that removeActorPreview hands it back through
            // removeTempSeat. Roster students are not listed here and keep their holder when their
            // stream goes.
            m_tempSeatIds.append(user->getId());
            const User *me = context() ? context()->getCurrentUser() : nullptr;
            if (me && me->getId() == user->getId() && m_nMySeatIndex == -1)
                takeOwnSeat(seat);
            else if (m_emptyBox->indexOf(seat) < 0)
                m_emptyBox->addWidget(seat);
        } else if (holder->isAuthorizable()) {
            holder->setAuthorized(false);
        }
        holder->setUser(user);
        seat = holder->previewFrame();
        if (seat) {
            seat->hideSeat();
            setSeatBarsVisible(seat, true);
        }
        // The order matters: the record moves while it is still in state 1, since
        // moveToFirstFreeSeat skips other states; then it becomes seated, and compactSeats closes
        // the gaps.
        moveToFirstFreeSeat(holder);
        setSeatState(holder, 2, true);
        compactSeats();
    }
    holder->setVideoSource(sourceType, source);
    holder->setStreamTypes(streamType);
    if (seat)
        seat->setHandsUp(true);
    // Runs after the source and stream types are set, so that the pull made for a visible or
    // hidden seat acts on the new stream.
    updateStudentSeatsShow5(0);
    if (gatherMode()) {
        qDebug().noquote() << "gather::emit signal_previewAdded:" + user->getName();
        emit signal_previewAdded(holder);
    }
    return holder;
}

// Swaps a student's record with the first empty one, so that he lines up behind those already
// seated. With seats 0 and 1 taken and his record at 4, a is 4 and b is 2, and the two change
// places.
void ActorsSmallClassPreviewFrameStudentFlexible::moveToFirstFreeSeat(PreviewVideoHolder *holder)
{
    SeatInfo *own = recordOf(holder);
    if (!own || own->state != 1)
        return;
    const int a = m_studentSeats.indexOf(own);
    int b = -1;
    for (int i = 0; i < m_studentSeats.size(); ++i) {
        if (m_studentSeats.at(i)->state == 1) {
            b = i;
            break;
        }
    }
    // Index 0 is kept out of the swap on both sides because it is the own seat's place.
    if (a < 1 || b < 1 || a == b)
        return;
    m_studentSeats.swapItemsAt(a, b);
}

// Brings the records in use to the front and the own record to index 0, even when the own seat is
// empty. The partition is stable, so the other students keep their order and the pages do not
// shuffle. States 1, 2, 1, 3 in the list become 2, 3, 1, 1.
void ActorsSmallClassPreviewFrameStudentFlexible::compactSeats()
{
    std::stable_partition(m_studentSeats.begin(), m_studentSeats.end(),
                          [](const SeatInfo *record) { return record->state != 1; });
    for (int i = 0; i < m_studentSeats.size(); ++i) {
        if (m_myPreviewFrame && m_studentSeats.at(i)->widget == m_myPreviewFrame) {
            m_studentSeats.move(i, 0);
            m_nMySeatIndex = 0;
            break;
        }
    }
}

// Changes a seat's state together with its placeholder, visibility and box. The visibility set
// here is provisional: the callers run updateStudentSeatsShow5 next, which decides it again from
// the page. A holder without a record, such as the teacher's, only causes the boxes to be sorted
// again.
void ActorsSmallClassPreviewFrameStudentFlexible::setSeatState(const PreviewVideoHolder *holder, int state,
                                                              bool visible)
{
    if (!holder)
        return;
    if (SeatInfo *record = recordOf(holder)) {
        record->state = state;
        const int index = m_studentSeats.indexOf(record);
        if (state == 3 || state == 1) {
            record->widget->showSeat();
            // The page must not start at a seat that has stopped being seated. The state is
            // already changed, so countsForPaging passes over this seat: the start moves to the
            // next seated one, or wraps to the first, or falls to 0 if none is left. With the
            // start at 3 and seat 3 going up, a seated record at 4 becomes the start.
            if (index == m_nDownStudentShowStartIndex && index != m_nMySeatIndex) {
                int next = -1;
                for (int i = index + 1; i < m_studentSeats.size() && next < 0; ++i)
                    if (countsForPaging(i))
                        next = i;
                for (int i = 0; i < m_studentSeats.size() && next < 0; ++i)
                    if (countsForPaging(i))
                        next = i;
                m_nDownStudentShowStartIndex = qMax(next, 0);
            }
            if (state == 3)
                record->upTime = QDateTime::currentDateTime();
        } else if (state == 2) {
            record->widget->hideSeat();
        }
        record->widget->setVisible(visible);
        record->shown = visible;
        if (state == 3)
            showPlaceholder(record->widget, m_upPlatformImage, m_upPlatformText);
        else if (state == 1 || state == 2)
            showPlaceholder(record->widget, m_seatImage, QString());
        if (state == 1)
            record->widget->refreshControlBarName();
    }
    arrangeStripSeats();
}

// Matches the boxes to the states, leaving the own seat in its own box. Seats in state 2 are taken
// out and added again so that their order on screen follows the list, which the pages are counted
// on. Seats in state 3 are added only when absent, so they stay in the order in which they went
// up.
void ActorsSmallClassPreviewFrameStudentFlexible::arrangeStripSeats()
{
    for (int i = 0; i < m_studentSeats.size(); ++i) {
        SeatInfo *record = m_studentSeats.at(i);
        if (record->widget == m_myPreviewFrame)
            continue;
        if (record->state == 2) {
            m_upBox->removeWidget(record->widget);
            m_emptyBox->removeWidget(record->widget);
            m_seatedBox->removeWidget(record->widget);
            m_seatedBox->addWidget(record->widget);
        } else if (record->state == 3) {
            m_emptyBox->removeWidget(record->widget);
            m_seatedBox->removeWidget(record->widget);
            if (m_upBox->indexOf(record->widget) < 0)
                m_upBox->addWidget(record->widget);
        } else if (record->state == 1) {
            m_upBox->removeWidget(record->widget);
            m_seatedBox->removeWidget(record->widget);
            if (m_emptyBox->indexOf(record->widget) < 0)
                m_emptyBox->addWidget(record->widget);
        }
    }
}

// Tells whether paging moves this seat. The own seat is fixed in the row and the seats on the
// platform stay on every page, so neither counts.
bool ActorsSmallClassPreviewFrameStudentFlexible::countsForPaging(int index) const
{
    return index != m_nMySeatIndex && m_studentSeats.at(index)->state == 2;
}

// Finds where the page starts after a step of count seated students. With records 1 to 8 seated
// and a count of 5, a step forward from 1 gives 6 and a step back from 6 gives 1.
int ActorsSmallClassPreviewFrameStudentFlexible::nextStartIndex(int start, int count, int direction) const
{
    if (direction > 0) {
        int found = 0;
        for (int i = start + 1; i < m_studentSeats.size(); ++i)
            if (countsForPaging(i) && ++found == count)
                return i;
        // Fewer than count seats follow, so the page stays. From 6 in a list that ends at 8, a
        // step of 5 finds only two.
        return start;
    }
    if (direction < 0) {
        int found = 0;
        for (int i = start - 1; i >= 0; --i)
            if (countsForPaging(i) && ++found == count)
                return i;
        // Fewer than count seats come before, so the page goes to the first seated one. From 3
        // with a count of 5, that is record 1.
        for (int i = 0; i < m_studentSeats.size(); ++i)
            if (countsForPaging(i))
                return i;
        return 0;
    }
    for (int i = qMax(start, 0); i < m_studentSeats.size(); ++i)
        if (countsForPaging(i))
            return i;
    return start;
}

// Number of places shared by the platform seats and the paged ones. The own seat takes one place
// apart from them while it is not up. Once up, it is counted among the platform seats, so the
// whole capacity applies. With a capacity of 6 the result is 5, or 6 when the own seat is up.
int ActorsSmallClassPreviewFrameStudentFlexible::pageLimit() const
{
    const bool ownUp = m_nMySeatIndex >= 0 && m_nMySeatIndex < m_studentSeats.size() &&
                       m_studentSeats.at(m_nMySeatIndex)->state == 3;
    return ownUp ? m_nStripCapacity : m_nStripCapacity - 1;
}

// Recomputes the visible seats; direction is -1 or 1 for the arrows and 0 to lay out the current
// page again. Platform seats take places first, up to the limit, and seated students fill what is
// left from the start index. If the platform seats use up the limit, no other seated student is
// shown and the start index is not paged.
void ActorsSmallClassPreviewFrameStudentFlexible::updateStudentSeatsShow5(int direction)
{
    // Nothing to page before the seats are built; the start index keeps its value for them.
    if (m_studentSeats.isEmpty())
        return;
    int &start = m_nDownStudentShowStartIndex;
    // The own seat is shown apart from the page, so a page that would begin at it begins one
    // record later.
    if (start == m_nMySeatIndex)
        ++start;
    for (SeatInfo *filler : qAsConst(m_fillerSeats))
        filler->shown = false;
    for (SeatInfo *record : qAsConst(m_studentSeats)) {
        record->shown = false;
        record->widget->layoutSeat();
    }
    const int limit = pageLimit();
    int seated = 0;
    int up = 0;
    for (SeatInfo *record : qAsConst(m_studentSeats)) {
        if (record->state == 2)
            ++seated;
        else if (record->state == 3)
            record->shown = ++up <= limit;
    }
    if (up < limit) {
        const int free = limit - up;
        if (direction < 0)
            start = nextStartIndex(start, free, -1);
        else if (direction > 0)
            start = nextStartIndex(start, free, 1);
        // Goes back to the first page when everyone fits or when the start has run past the seats
        // in use. Index 0 is the own seat, hence 1. With a capacity of 6, four seated and one up
        // make 5, so paging is off.
        if (seated + up <= m_nStripCapacity || start >= seated + up)
            start = 1;
        ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
        if (entry && entry->isExperienceLesson())
            start = 0;
        if (start < 0) {
            qDebug() << "error error error error  "
                     << "ActorsSmallClassPreviewFrameStudentFlexible::updateStudentSeatsShow5" << __LINE__;
            start = 0;
        }
        // The own seat counts here too: a trial lesson starts the page at it, so it takes a place.
        int shown = 0;
        for (int i = start; i < m_studentSeats.size(); ++i) {
            if (m_studentSeats.at(i)->state != 2)
                continue;
            m_studentSeats.at(i)->shown = shown < free;
            shown += shown < free;
        }
        // Keeps a short last page as wide as a full one. With a capacity of 6 and eight seated,
        // the own seat included, the limit is 5 and the second page starts at 6: records 6 and 7
        // are shown and three fillers take the other places.
        if (shown < free && seated + up > m_nStripCapacity)
            for (int k = 0; k < qMax(1, free - shown) && k < m_fillerSeats.size(); ++k)
                m_fillerSeats.at(k)->shown = true;
    }
    // The own seat is visible on every page and in every state, also before its stream arrives.
    if (m_nMySeatIndex >= 0 && m_nMySeatIndex < m_studentSeats.size())
        m_studentSeats.at(m_nMySeatIndex)->shown = true;
    for (SeatInfo *record : qAsConst(m_studentSeats)) {
        updateSeatVideo(record, record->shown);
        record->widget->setVisible(record->shown);
    }
    for (SeatInfo *filler : qAsConst(m_fillerSeats))
        filler->widget->setVisible(filler->shown);
    // The second pass waits for the event loop, after the visibility changes above. reset may run
    // in between, and the cleared teacher frame then stops the callback; using this as the context
    // drops it if the object is destroyed.
    QTimer::singleShot(1, this, [this] {
        if (!m_teacherPreviewFrame)
            return;
        onUpdatePreviewShow();
        updatePageButtons();
    });
}

// Shows an arrow only where seated students are hidden on that side of the page. The total leaves
// the own seat out unless it is up, to match pageLimit. With records 1 to 5 shown, 6 and 7 hidden
// and a limit of 5, the total is 7, so only the next arrow appears.
void ActorsSmallClassPreviewFrameStudentFlexible::updatePageButtons()
{
    const int limit = pageLimit();
    int total = 0;
    bool seenVisible = false;
    bool hiddenBefore = false;
    bool hiddenAfter = false;
    for (int i = 0; i < m_studentSeats.size(); ++i) {
        SeatInfo *record = m_studentSeats.at(i);
        if (record->state == 3)
            ++total;
        if (!countsForPaging(i))
            continue;
        ++total;
        if (record->shown)
            seenVisible = true;
        else if (seenVisible)
            hiddenAfter = true;
        else
            hiddenBefore = true;
    }
    // With no seated student visible, as when the platform seats fill the limit, there is no page
    // to turn and both arrows stay hidden.
    const bool paged = seenVisible && total > limit;
    m_prePageWidget->setVisible(paged && hiddenBefore);
    m_nextPageWidget->setVisible(paged && hiddenAfter);
}

// Records whether the seat is on the page and adjusts the pull of each holder that uses its frame,
// so a seat that leaves the page stops asking for video.
void ActorsSmallClassPreviewFrameStudentFlexible::updateSeatVideo(SeatInfo *record, bool shown)
{
    record->shown = shown;
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->previewFrame() == record->widget)
            pullForShown(holder, shown);
}

void ActorsSmallClassPreviewFrameStudentFlexible::onPrePreviewPageClick()
{
    if (m_nDownStudentShowStartIndex == 0)
        return;
    qDebug() << "ActorsSmallClassPreviewFrameStudentFlexible::onPrePreviewPageClick:" << m_nDownStudentShowStartIndex;
    updateStudentSeatsShow5(-1);
}

void ActorsSmallClassPreviewFrameStudentFlexible::onNextPreviewPageClick()
{
    qDebug() << "ActorsSmallClassPreviewFrameStudentFlexible::onNextPreviewPageClick:" << m_nDownStudentShowStartIndex;
    updateStudentSeatsShow5(1);
}

// Shows again only the seats that are already visible, so a student who is off the page is not
// brought back by it. The teacher's seat does not depend on the page.
void ActorsSmallClassPreviewFrameStudentFlexible::onUpdatePreviewShow()
{
    for (SeatInfo *record : qAsConst(m_studentSeats))
        if (record->widget->isVisible())
            record->widget->show();
    if (m_teacherPreviewFrame)
        m_teacherPreviewFrame->show();
}

// Marks or unmarks the student's seat for the roll call and, when marking, turns the page so that
// he can be seen. The mark is set before the early returns, so it holds even when the page does
// not change.
void ActorsSmallClassPreviewFrameStudentFlexible::slot_showRandomRollCallStudent(QString actorId, bool show)
{
    const char *name = "ActorsSmallClassPreviewFrameStudentFlexible::slot_showRandomRollCallStudent";
    qDebug() << name;
    PreviewVideoHolder *holder = getActorPreviewById(actorId);
    if (!holder) {
        qDebug() << name << 905 << "vhfpter";
        return;
    }
    PreviewFrame *frame = holder->previewFrame();
    if (!frame) {
        qDebug() << name << 912 << "pfpter";
        return;
    }
    frame->setRollCallMarked(show);
    if (!show) {
        qDebug() << name << 919 << "bshow false";
        return;
    }
    SeatInfo *record = recordOf(holder);
    const int index = record ? m_studentSeats.indexOf(record) : -1;
    int seated = 0;
    int up = 0;
    for (SeatInfo *seat : qAsConst(m_studentSeats)) {
        seated += seat->state == 2;
        up += seat->state == 3;
    }
    const int seats = pageLimit();
    int &start = m_nDownStudentShowStartIndex;
    if (seats >= seated + up) {
        start = 0;
    } else {
        // The platform seats fill the row, so no start index could bring a seated student into
        // view.
        if (up >= seats) {
            qDebug() << "nUpStudentNum > nSeatNum";
            return;
        }
        const int remain = seats - up;
        qDebug() << "nRemainShowSeatNum=" << remain << "nSeatNum=" << seats << "nUpStudentNum=" << up
                 << "ishowid=" << index << "m_nDownStudentShowStartIndex=" << start;
        // Index 0 is the own seat, which is on every page.
        if (index == 0) {
            qDebug() << "show myself";
            return;
        }
        // Steps back by whole pages, rounded up so that the new page reaches the seat. With the
        // start at 11, the seat at 4 and 5 places, the distance 7 rounds up to two pages, and the
        // start becomes 1. A result below 0 is raised to 0.
        if (index < start) {
            start -= (start - index + remain - 1) / remain * remain;
            if (start < 0) {
                qDebug() << "show index 0";
                start = 0;
            }
        } else if (index < start + remain) {
            qDebug() << "no need change";
            return;
        } else {
            // Steps forward by whole pages, rounded down because the start must not pass the seat.
            // From 1 with 5 places, the seat at 13 is 12 away; two pages make the start 11, and
            // the page covers 11 to 15.
            start += (index - start) / remain * remain;
        }
    }
    qDebug() << "m_nDownStudentShowStartIndex=" << start;
    updateStudentSeatsShow5(0);
}

// Opens the person's window and leaves a placeholder in the row. The seat changes only after the
// inherited call has returned a window, so a failed attempt leaves the row as it was. The teacher
// has no record, so his placeholder is set directly.
FloatPreviewFrame *ActorsSmallClassPreviewFrameStudentFlexible::changePreviewToFloat(const QString &actorId,
                                                                                    StreamType streamType)
{
    PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType);
    if (!holder)
        return nullptr;
    FloatPreviewFrame *window = Actors1vsNPreviewFrame::changePreviewToFloat(actorId, streamType);
    if (!window)
        return nullptr;
    if (holder == m_teacherPreview) {
        m_teacherPreviewFrame->showSeat();
        showPlaceholder(m_teacherPreviewFrame, m_upPlatformImage, m_upPlatformText);
    } else {
        setSeatState(holder, 3, true);
    }
    updateStudentSeatsShow5(0);
    // Has to follow the layout pass, which may count the seat as hidden and reduce its pull while
    // the window still needs the video.
    pullAll(window);
    return window;
}

void ActorsSmallClassPreviewFrameStudentFlexible::changeFloatToPreview(const QString &actorId, StreamType streamType)
{
    // Both numbers describe the row before the return. If the platform seats filled it, no page of
    // seated students was showing, so the page then starts at the returning student; otherwise the
    // current page is kept.
    const int capacity = pageLimit();
    int up = 0;
    for (SeatInfo *record : qAsConst(m_studentSeats))
        up += record->state == 3;
    Actors1vsNPreviewFrame::changeFloatToPreview(actorId, streamType);
    // The teacher's seat has no record: its return leaves the page where it is.
    if (up == capacity)
        if (SeatInfo *record = recordOf(getActorPreviewByType(actorId, streamType)))
            m_nDownStudentShowStartIndex = m_studentSeats.indexOf(record);
    updateStudentSeatsShow5(0);
}

// For the teacher, setSeatState finds no record and changes no seat, so the placeholder is put on
// his frame here.
void ActorsSmallClassPreviewFrameStudentFlexible::seatUpToPlatform(PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    setSeatState(holder, 3, true);
    updateStudentSeatsShow5(0);
    if (holder == m_teacherPreview)
        showPlaceholder(m_teacherPreviewFrame, m_upPlatformImage, m_upPlatformText);
    if (holder->previewFrame())
        holder->previewFrame()->setHandsUp(false);
}

void ActorsSmallClassPreviewFrameStudentFlexible::seatDownFromPlatform(PreviewVideoHolder *holder)
{
    if (holder) {
        // The seat is hidden at first, and the next call shows it if it falls on the current page.
        setSeatState(holder, 2, false);
        updateStudentSeatsShow5(0);
    }
    Actors1vsNPreviewFrame::seatDownFromPlatform(holder);
}

void ActorsSmallClassPreviewFrameStudentFlexible::showTeacherShareScreen(const QString &name)
{
    if (!m_teacherPreviewFrame)
        return;
    m_teacherPreviewFrame->showShareScreen(name);
    setSeatBarsVisible(m_teacherPreviewFrame, true);
}

void ActorsSmallClassPreviewFrameStudentFlexible::hideTeacherShareScreen()
{
    if (m_teacherPreviewFrame)
        m_teacherPreviewFrame->hideSeat();
}

// Frees a seat borrowed in addActorPreview by a student outside the roster. The record itself
// stays in the list, unoccupied, for the next such student; the holder leaves previews at once, so
// lookups no longer meet it while its deletion is pending.
void ActorsSmallClassPreviewFrameStudentFlexible::removeTempSeat(PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    qDebug().noquote() << "ActorsSmallClassPreviewFrameStudentFlexible::removeTempSeat:" + holder->actorId();
    m_tempSeatIds.removeAll(holder->actorId());
    --m_nStudentCount;
    if (SeatInfo *record = recordOf(holder)) {
        record->occupied = false;
        record->actorId.clear();
    }
    previews.removeAll(holder);
    holder->reset();
    // Deferred: the board may still read the holder in the call that removed the stream.
    holder->deleteLater();
}

// Empties the person's seat and reports the removal with the user's type, or an empty string when
// the user is no longer known. A roster student keeps his record and holder assignment here, so a
// later stream finds the same seat.
void ActorsSmallClassPreviewFrameStudentFlexible::removeActorPreview(const QString &actorId, StreamType streamType)
{
    qDebug().noquote() << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::removeActorPreview:actorId:" +
                              loggedMessage(actorId) << ",streamType:" << int(streamType);
    PreviewVideoHolder *holder = getActorPreviewById(actorId);
    if (holder) {
        SeatInfo *record = recordOf(holder);
        int index = -1;
        if (record) {
            record->widget->hide();
            record->shown = false;
            // Taken before compactSeats, which moves the emptied record behind those in use.
            index = m_studentSeats.indexOf(record);
        }
        setSeatState(holder, 1, false);
        compactSeats();
        // The records after the emptied one move up by one, so the start follows its student: with
        // the start at 6 and seat 3 leaving, it becomes 5. If the start seat itself leaves at 3,
        // setSeatState has already moved the start to 4, and this brings it back to 3, where that
        // next student now is.
        if (record && index < m_nDownStudentShowStartIndex)
            --m_nDownStudentShowStartIndex;
        // The seat stays for the next student; this student's holder goes before the inherited removal.
        if (m_tempSeatIds.contains(actorId))
            removeTempSeat(holder);
    }
    if (actorId == m_teacherActorId && m_teacherPreviewFrame) {
        m_teacherPreviewFrame->hideShareScreen();
        m_teacherPreviewFrame->showSeat();
        m_teacherPreviewFrame->setSeatText(QString(), 14);
        m_teacherPreviewFrame->refreshControlBarName();
    }
    Actors1vsNPreviewFrame::removeActorPreview(actorId, streamType);
    updateStudentSeatsShow5(0);
    const User *user = UserManager::instance()->getUserById(actorId);
    emit signal_previewRemoved(actorId, user ? user->getType() : QString());
}

void ActorsSmallClassPreviewFrameStudentFlexible::removeActorPreviewByHolder(const PreviewVideoHolder *holder)
{
    removeActorPreviewInternal(holder, true);
    setSeatState(holder, 1, true);
    updateStudentSeatsShow5(0);
}

void ActorsSmallClassPreviewFrameStudentFlexible::removeActorPreviewInternal(const PreviewVideoHolder *holder,
                                                                            bool destroyPreview)
{
    Actors1vsNPreviewFrame::removeActorPreviewInternal(holder, destroyPreview);
    updateStudentSeatsShow5(0);
}

// Drops the seats, records and roster state, after which initLayout can build again. The teacher's
// frame exists exactly while the seats do, so a second call, or one before the first build,
// returns at once.
void ActorsSmallClassPreviewFrameStudentFlexible::reset()
{
    if (!m_teacherPreviewFrame)
        return;
    m_teacherBox->removeWidget(m_teacherPreviewFrame);
    m_teacherPreviewFrame->hide();
    m_teacherPreviewFrame->deleteLater();
    m_teacherPreviewFrame = nullptr;
    for (QList<SeatInfo *> *list : {&m_studentSeats, &m_fillerSeats}) {
        for (SeatInfo *record : qAsConst(*list)) {
            // A record does not know which box holds its frame, so each box is asked; removing a
            // widget that a layout does not hold has no effect.
            for (QHBoxLayout *box : {m_ownBox, m_upBox, m_seatedBox, m_emptyBox, m_fillerBox})
                box->removeWidget(record->widget);
            record->widget->hide();
            // The frame is deleted later from the event loop, since it may still have events in
            // progress, while the record is plain data and goes at once.
            record->widget->deleteLater();
            delete record;
        }
        list->clear();
    }
    m_prePageWidget->hide();
    m_nextPageWidget->hide();
    // Fixed seats' frames are already going; the base must not delete them a second time.
    Actors1vsNPreviewFrame::reset();
    m_teacherPreview = nullptr;
    m_myPreviewFrame = nullptr;
    m_nMySeatIndex = -1;
    m_tempSeatIds.clear();
    m_nStudentCount = 0;
    m_nDownStudentShowStartIndex = 0;
    m_bInitialized = false;
}

void ActorsSmallClassPreviewFrameStudentFlexible::hidePageButtonsForGather()
{
    m_prePageWidget->setWindowOpacity(0);
    m_nextPageWidget->setWindowOpacity(0);
}

FloatPreviewFrame *ActorsSmallClassPreviewFrameStudentFlexible::changePreviewToGather(const QString &actorId,
                                                                                     StreamType streamType)
{
    qDebug() << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::changePreviewToGather";
    if (!getActorPreviewByType(actorId, streamType)) {
        qDebug() << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::changePreviewToGather:preview is null";
        return nullptr;
    }
    // May return null, which pullAll accepts.
    FloatPreviewFrame *window = Actors1vsNPreviewFrame::changePreviewToGather(actorId, streamType);
    // A seat paged out of the row pulled audio only; the gather view shows its video.
    pullAll(window);
    return window;
}

void ActorsSmallClassPreviewFrameStudentFlexible::changeGatherToPreview(FloatPreviewFrame *window)
{
    qDebug() << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::changeGatherToPreview";
    if (!window || !window->previewHolder() || !window->previewHolder()->user()) {
        qDebug() << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::changeGatherToPreview:floatFrame not valid";
        return;
    }
    Actors1vsNPreviewFrame::changeGatherToPreview(window);
}

void ActorsSmallClassPreviewFrameStudentFlexible::changeGaherToPreviewEnd()
{
    qDebug() << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::changeGaherToPreviewEnd";
    // The page is worked out before the inherited end step, and the arrows get their opacity back
    // last, undoing hidePageButtonsForGather.
    updateStudentSeatsShow5(0);
    Actors1vsNPreviewFrame::changeGaherToPreviewEnd();
    m_prePageWidget->setWindowOpacity(1);
    m_nextPageWidget->setWindowOpacity(1);
}

void ActorsSmallClassPreviewFrameStudentFlexible::tempHideSeatsOnGatherOpen()
{
    if (m_teacherPreviewFrame)
        m_teacherPreviewFrame->makeTransparent();
    // Covers the records that are off the page as well; recoverSeatsOnGatherStop goes through the
    // same set, so the two must stay in step.
    for (SeatInfo *record : qAsConst(m_studentSeats))
        record->widget->makeTransparent();
    setWindowOpacity(0);
}

void ActorsSmallClassPreviewFrameStudentFlexible::recoverSeatsOnGatherStop()
{
    if (m_teacherPreviewFrame)
        m_teacherPreviewFrame->makeOpaque();
    for (SeatInfo *record : qAsConst(m_studentSeats))
        record->widget->makeOpaque();
    setWindowOpacity(1);
}

// Grows with the arrows' widths: two arrows of 20 give 40 / 8 + 4, which is 9.
int ActorsSmallClassPreviewFrameStudentFlexible::seatSpacing() const
{
    return (m_prePageWidget->width() + m_nextPageWidget->width()) / 8 + 4;
}

void ActorsSmallClassPreviewFrameStudentFlexible::setSeatHeight(int, int height)
{
    // The multiplication comes first because 16 / 9 in integers would be 1. A height of 117 gives
    // a width of 208, and 100 gives 177, rounded down. The size is kept even when there are no
    // seats yet, and makeSeat uses it for the next ones.
    m_seatSize = QSize(height * 16 / 9, height);
    if (m_teacherPreviewFrame) {
        m_teacherPreviewFrame->setFixedSize(m_seatSize);
        m_teacherPreviewFrame->layoutSeat();
    }
    for (QList<SeatInfo *> *list : {&m_studentSeats, &m_fillerSeats})
        for (SeatInfo *record : qAsConst(*list)) {
            record->widget->setFixedSize(m_seatSize);
            record->widget->layoutSeat();
        }
}

QWidget *ActorsSmallClassPreviewFrameStudentFlexible::createControlBar(PreviewVideoHolder *holder, QWidget *parent)
{
    QWidget *bar = Actors1vsNPreviewFrame::createControlBar(holder, parent);
    if (bar)
        bar->setFixedHeight(24);
    return bar;
}

void ActorsSmallClassPreviewFrameStudentFlexible::onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame)
{
    // The hover bar lets go of the holder before the inherited handler deals with the window,
    // while the frame still leads to that holder.
    if (frame && frame->previewHolder())
        floatHoverBar()->detach(frame->previewHolder());
    Actors1vsNPreviewFrame::onDoubleClickFloatPreviewFrame(frame);
}
