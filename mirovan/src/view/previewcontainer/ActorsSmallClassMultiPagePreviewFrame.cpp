/*
 * Shows the teacher in the middle of a grid with sixteen student widgets around him, and pages a
 * longer list of student places through those same widgets. A place is an index in m_studentSeats
 * and belongs to a student; a widget in m_pageSeats belongs to a position on the page, and
 * pagePosition() ties the two through m_nCurPage. Holders in previews outlive page turns and gain
 * or lose a widget as their place comes into view. initLayout() must have built widgets and places
 * before anything is seated, and reset() takes both down again. Sizes are applied late, by a
 * one-shot timer that gathers many layout requests into one pass.
 */
#include "view/previewcontainer/ActorsSmallClassMultiPagePreviewFrame.h"

#include "ClientContext.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Both the number of student widgets and the divisor of all page sums. The grid spreads them over
// four rows, so 16 gives four to a row.
constexpr int kPageSeats = 16;

ClientContext *context()
{
    return ClientContext::instance();
}

// The configured limit, or 32 while there is no client context.
int maxStudents()
{
    return context() ? context()->getSmallClassMaxStudent() : 32;
}

// Does nothing when the context, the class controller or the device controller is missing.
void muteStudent(const QString &actorId, bool muted)
{
    ClassController *controller = context() ? context()->getClassController() : nullptr;
    if (DeviceController *devices = controller ? controller->getDeviceController() : nullptr)
        devices->muteAudio(muted, actorId, true, false);
}

} // namespace

ActorsSmallClassMultiPagePreviewFrame::ActorsSmallClassMultiPagePreviewFrame(QWidget *parent)
    : Actors1vsNPreviewFrame(parent)
{
    const User *me = context() ? context()->getCurrentUser() : nullptr;
    // Chosen once, at construction: the text for a seat whose user is up on the platform depends
    // on whether the current user is an assistant. With no user known it is the non-assistant
    // text.
    m_upPlatformText = UISettings::instance()->getString(me && me->isAssistant() ? QStringLiteral("seatUpPlatformTextStudent")
                                                                                 : QStringLiteral("seatUpPlatformText"));
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(4);
    outer->setContentsMargins(0, 0, 0, 0);
    m_gridFrame = new QFrame(this);
    m_gridFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_gridFrame->hide();
    outer->addWidget(m_gridFrame);
    MainWindow *mainWindow = MainWindow::instance();
    // The arrows are children of the main window, not of this frame, so Qt does not delete or hide
    // them together with it; the destructor and reset() do that by hand.
    m_prePageWidget = new PreviewPageWidget(mainWindow);
    m_prePageWidget->initButton(true);
    m_prePageWidget->hide();
    m_nextPageWidget = new PreviewPageWidget(mainWindow);
    m_nextPageWidget->initButton(false);
    m_nextPageWidget->hide();
    connect(m_prePageWidget, &PreviewPageWidget::signal_pageClick, this,
            &ActorsSmallClassMultiPagePreviewFrame::onPrePreviewPageClick);
    connect(m_nextPageWidget, &PreviewPageWidget::signal_pageClick, this,
            &ActorsSmallClassMultiPagePreviewFrame::onNextPreviewPageClick);
    auto *grid = new PreviewBoxLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    seatLayout = grid;
    m_leftColumn = new QVBoxLayout;
    m_teacherColumn = new QVBoxLayout;
    m_rightColumn = new QVBoxLayout;
    for (QVBoxLayout *column : {m_leftColumn, m_teacherColumn, m_rightColumn}) {
        column->setSpacing(4);
        column->setContentsMargins(0, 0, 0, 0);
    }
    grid->addStretch(1);
    grid->addLayout(m_leftColumn);
    grid->addLayout(m_teacherColumn);
    grid->addLayout(m_rightColumn);
    grid->addStretch(1);
    // Even rows go to the left column and odd rows to the right one, so rows 0 and 1 form the
    // upper line on both sides of the teacher, and rows 2 and 3 the lower line.
    for (int row = 0; row < 4; ++row) {
        m_rows[row] = new QHBoxLayout;
        m_rows[row]->setSpacing(4);
        m_rows[row]->setContentsMargins(0, 0, 0, 0);
        (row % 2 ? m_rightColumn : m_leftColumn)->addLayout(m_rows[row]);
    }
    m_gridFrame->setLayout(grid);
}

ActorsSmallClassMultiPagePreviewFrame::~ActorsSmallClassMultiPagePreviewFrame()
{
    qDeleteAll(m_studentSeats);
    m_prePageWidget->deleteLater();
    m_nextPageWidget->deleteLater();
}

// Builds the widgets and the empty places once; later calls return at once until reset() clears
// the flag. Callers can therefore ask for it before each seating.
void ActorsSmallClassMultiPagePreviewFrame::initLayout()
{
    if (m_bInitialized)
        return;
    m_teacherPreviewFrame = createPreviewFrame();
    m_teacherPreviewFrame->setParent(m_gridFrame);
    m_teacherPreviewFrame->setFixedSize(m_teacherSize);
    m_teacherPreviewFrame->showSeat();
    m_teacherColumn->addWidget(m_teacherPreviewFrame);
    // Places fill around the teacher in turn: 0 upper left, 1 upper right, 2 lower left, 3 lower
    // right, and 4 is the next one outwards at the upper left.
    for (int k = 0; k < kPageSeats; ++k) {
        PreviewFrame *frame = createPreviewFrame();
        frame->setParent(m_gridFrame);
        frame->setFixedSize(m_studentSize);
        frame->showSeat();
        // Rows 0 and 2 grow leftwards, rows 1 and 3 rightwards: low places sit by the teacher.
        QHBoxLayout *row = m_rows[k % 4];
        if (k % 4 == 1 || k % 4 == 3)
            row->addWidget(frame);
        else
            row->insertWidget(0, frame);
        m_pageSeats.append(frame);
    }
    // There is a record for each possible student, not for each widget: with a limit of 32 the
    // records fill two pages while the widgets stay sixteen.
    for (int i = 0; i < maxStudents(); ++i) {
        auto *record = new SeatInfo;
        record->seatNo = i;
        record->state = 1;
        m_studentSeats.append(record);
    }
    m_bInitialized = true;
}

// Finds the place a student holds now. The occupied test matters because a free record stays in
// the list.
SeatInfo *ActorsSmallClassMultiPagePreviewFrame::recordOf(const QString &actorId) const
{
    for (SeatInfo *record : m_studentSeats)
        if (record->occupied && record->actorId == actorId)
            return record;
    return nullptr;
}

int ActorsSmallClassMultiPagePreviewFrame::placeOf(const QString &actorId) const
{
    SeatInfo *record = recordOf(actorId);
    return record ? m_studentSeats.indexOf(record) : -1;
}

// Turns a place into a widget index on the current page, or -1 when it is not in view. On page 1
// the range is 16 to 31, so place 18 gives 2 and place 5 gives -1. A student without a place has
// -1 from placeOf() and falls below the range on page 0 too.
int ActorsSmallClassMultiPagePreviewFrame::pagePosition(const QString &actorId) const
{
    const int place = placeOf(actorId);
    if (place < m_nCurPage * kPageSeats || place >= m_nCurPage * kPageSeats + kPageSeats)
        return -1;
    return place - m_nCurPage * kPageSeats;
}

// Page of the highest occupied place: 15 gives page 0, 16 gives page 1. With no place occupied it
// is 0, so there is always a first page.
int ActorsSmallClassMultiPagePreviewFrame::lastPage() const
{
    int highest = -1;
    for (int i = 0; i < m_studentSeats.size(); ++i)
        if (m_studentSeats.at(i)->occupied)
            highest = i;
    return highest < 0 ? 0 : highest / kPageSeats;
}

// Replaces the whole class list. A holder without a video source is made for each seated student,
// so his seat exists before he arrives and addActorPreview() later finds the holder and gives it
// the source.
void ActorsSmallClassMultiPagePreviewFrame::setStudents(const QList<User *> &students)
{
    // A list that seated students before must be taken down first, else the new students would be
    // added to the old holders and places.
    if (m_nStudentCount > 0)
        reset();
    initLayout();
    // Only students take a place: anyone else in the list would push a student off the grid.
    QList<User *> seated;
    for (User *user : students)
        if (user && user->isStudent())
            seated.append(user);
    m_nStudentCount = seated.size();
    qDebug() << "ActorsSmallClassMultiPagePreviewFrame::setStudents:" << m_nStudentCount;
    if (maxStudents() < m_nStudentCount) {
        qDebug() << "-- exceed out the max number:" << maxStudents();
        m_nStudentCount = maxStudents();
    }
    // The first students of the list take the places; only they are put in id order.
    seated = seated.mid(0, m_nStudentCount);
    // Ids are read as 64-bit numbers: past the int range every id would read 0 and the places
    // would no longer follow the ids.
    std::stable_sort(seated.begin(), seated.end(), [](const User *a, const User *b) {
        const qint64 ka = seatOrderKey(a);
        const qint64 kb = seatOrderKey(b);
        // Equal keys fall back to comparing the id strings, so the order is the same whatever the
        // order of the list.
        return ka != kb ? ka < kb : a->getId() < b->getId();
    });
    for (int j = 0; j < m_nStudentCount && j < m_studentSeats.size(); ++j) {
        auto *holder = new PreviewVideoHolder(seated.at(j), VideoSourceType(0), nullptr, nullptr, StreamTypeNone, true);
        previews.append(holder);
        m_studentSeats.at(j)->actorId = seated.at(j)->getId();
        m_studentSeats.at(j)->occupied = true;
    }
    // Only holders with a place on the current page get a widget; the others have position -1 and
    // wait for a page turn.
    for (PreviewVideoHolder *holder : qAsConst(previews))
        bindToPage(holder, pagePosition(holder->actorId()));
    refreshLayout();
}

void ActorsSmallClassMultiPagePreviewFrame::bindToPage(PreviewVideoHolder *holder, int position)
{
    if (!holder || position < 0 || position >= m_pageSeats.size())
        return;
    attachSeatHolder(holder, m_pageSeats.at(position));
    holder->render();
}

// Seats an arriving user or gives a new stream to one already seated. The teacher has his own seat
// and no place; a student keeps the place the class list gave him or gets one at the end. Returns
// null without a user or source, or when no place is left for a late student.
PreviewVideoHolder *ActorsSmallClassMultiPagePreviewFrame::addActorPreview(const User *user, QObject *source,
                                                                           VideoSourceType sourceType,
                                                                           StreamType streamType)
{
    if (!user || !source)
        return nullptr;
    initLayout();
    PreviewVideoHolder *holder = getActorPreviewById(user->getId());
    if (user->isTeacher()) {
        holder = seatTeacher(m_teacherPreview, m_teacherPreviewFrame, user);
    } else {
        // A student who came, left and comes back keeps the holder but lost the place: he gets a
        // new one as on his first arrival, else his seat would never be shown again.
        if (!holder || !recordOf(user->getId())) {
            // The count includes listed students who are absent. With a limit of 32 and 30
            // students listed, two late ones are let in and a third is refused.
            if (m_nStudentCount >= maxStudents()) {
                qDebug().noquote() << "ActorsSmallClassMultiPagePreviewFrame::addActorPreview: no place for " +
                                          user->getId();
                return nullptr;
            }
            // A roster student is kept: replacing him would delete the record the seats still hold.
            if (!UserManager::instance()->getStudent(user->getId()))
                UserManager::instance()->addStudent(user->getId(), user->getName(), QString(), QString());
            if (!holder) {
                holder = new PreviewVideoHolder(user, VideoSourceType(0), nullptr, nullptr, StreamTypeNone, true);
                previews.append(holder);
            } else {
                // The widget of the old place is not his any more.
                holder->setPreviewFrame(nullptr);
            }
            ++m_nStudentCount;
            // Remembered as late, because only these students give their place back on leaving.
            m_joinedStudentIds.append(user->getId());
            // A student the class list did not name takes a place after all the others.
            auto *record = new SeatInfo;
            // Appended rather than put in a freed record. After 32 listed places the first late
            // student gets place 32, which is position 0 of page 2.
            record->seatNo = m_studentSeats.size();
            record->actorId = user->getId();
            record->state = 1;
            record->occupied = true;
            m_studentSeats.append(record);
        }
        // Each call starts the student unauthorised, also when he comes back to a holder kept from
        // before.
        holder->setAuthorized(false);
        // A kept holder may still refer to the user object of the earlier visit, so it is pointed
        // at the one that came now.
        holder->setUser(user);
        const int position = pagePosition(user->getId());
        if (position >= 0) {
            PreviewFrame *frame = m_pageSeats.at(position);
            attachSeatHolder(holder, frame);
            frame->show();
            frame->hideSeat();
            setSeatBarsVisible(frame, true);
        }
        // Also needed when the seat is out of view: the record keeps state 2 until a page turn
        // shows it.
        setSeatState(holder, 2);
    }
    holder->setVideoSource(sourceType, source);
    holder->setStreamTypes(streamType);
    // A holder without a widget has nothing to draw on, so its stream is only passed to
    // pullForShown() as not shown.
    if (holder->previewFrame()) {
        holder->render();
        holder->previewFrame()->setHandsUp(true);
    } else {
        pullForShown(holder, false);
    }
    // The arrows follow the students at once: a resize may be long in coming.
    updatePageButtons();
    // Announced (the share's seat strip borrows it); a holder kept for a student counts again.
    emit signal_previewAdded(holder);
    return holder;
}

// Sets the state in the record and makes the widget match, if either exists. State 1 (absent)
// shows the empty seat, 2 (present) uncovers the video, 3 (on the platform) shows the seat with
// the platform picture and text. The empty picture is set for state 2 as well, so an older
// platform picture does not stay behind the video.
void ActorsSmallClassMultiPagePreviewFrame::setSeatState(const PreviewVideoHolder *holder, int state)
{
    if (!holder)
        return;
    if (SeatInfo *record = recordOf(holder->actorId()))
        record->state = state;
    // The widget follows the state without a place too: the teacher's seat has none.
    PreviewFrame *frame = holder->previewFrame();
    if (!frame)
        return;
    if (state == 3 || state == 1)
        frame->showSeat();
    else if (state == 2)
        frame->hideSeat();
    if (state == 1 || state == 2)
        showPlaceholder(frame, m_emptySeatImage, QString());
    if (state == 1)
        frame->refreshControlBarName();
    if (state == 3)
        showPlaceholder(frame, m_upPlatformImage, m_upPlatformText);
}

// Frees the place of a late student and takes him off the count; for a student from the class list
// it does nothing, so he finds the same place on return. The emptied record stays in the list,
// because removing it would shift the later places and move students to other positions.
void ActorsSmallClassMultiPagePreviewFrame::removeJoinedStudent(const QString &actorId)
{
    if (!m_joinedStudentIds.contains(actorId))
        return;
    --m_nStudentCount;
    m_joinedStudentIds.removeAll(actorId);
    if (SeatInfo *record = recordOf(actorId)) {
        record->actorId.clear();
        record->occupied = false;
        record->state = 1;
    }
}

void ActorsSmallClassMultiPagePreviewFrame::removeActorPreview(const QString &actorId, StreamType streamType)
{
    PreviewVideoHolder *holder = getActorPreviewById(actorId);
    if (holder) {
        removeJoinedStudent(actorId);
        // The widget still follows although a late student's record is already freed:
        // setSeatState() reaches it through the holder.
        setSeatState(holder, 1);
    }
    const User *user = UserManager::instance()->getUserById(actorId);
    if (user && user->isTeacher())
        m_bTeacherUpPlatform = false;
    // The base call may delete the holder. From here on the pointer serves only as a sign that
    // there was one and must not be followed.
    const int before = previews.size();
    Actors1vsNPreviewFrame::removeActorPreview(actorId, streamType);
    // A student's holder stays for the place; the base announces only a holder that went.
    if (holder && previews.size() == before)
        emit signal_previewRemoved(actorId, user ? user->getType() : QString());
    const User *me = context() ? context()->getCurrentUser() : nullptr;
    // On an assistant's side a teacher who left may have been shown as sharing, so that cover is
    // taken off and the seat shown again.
    if (me && me->isAssistant() && user && user->isTeacher() && m_teacherPreviewFrame) {
        m_teacherPreviewFrame->hideShareScreen();
        m_teacherPreviewFrame->showSeat();
    }
    // As on an arrival, the arrows follow the students at once.
    updatePageButtons();
}

void ActorsSmallClassMultiPagePreviewFrame::removeActorPreviewByHolder(const PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    removeJoinedStudent(holder->actorId());
    setSeatState(holder, 1);
    removeActorPreviewInternal(holder, true);
}

// Takes everything back to the state before initLayout(), so the next class list builds new
// widgets and places. The columns, rows and arrows come from the constructor and are kept.
void ActorsSmallClassMultiPagePreviewFrame::reset()
{
    Actors1vsNPreviewFrame::reset();
    m_bInitialized = false;
    // A refresh still waiting was meant for the widgets deleted below, so it is dropped; the next
    // refreshLayout() starts a new one.
    if (m_nRefreshTimerId) {
        killTimer(m_nRefreshTimerId);
        m_nRefreshTimerId = 0;
    }
    qDeleteAll(m_studentSeats);
    m_studentSeats.clear();
    if (m_teacherPreviewFrame) {
        m_teacherColumn->removeWidget(m_teacherPreviewFrame);
        delete m_teacherPreviewFrame;
        m_teacherPreviewFrame = nullptr;
    }
    for (PreviewFrame *frame : qAsConst(m_pageSeats)) {
        // The row of a widget is not stored, so all four are asked; removing a widget from a
        // layout that does not hold it has no effect.
        for (QHBoxLayout *row : m_rows)
            row->removeWidget(frame);
        delete frame;
    }
    m_pageSeats.clear();
    m_prePageWidget->hide();
    m_nextPageWidget->hide();
    m_gridFrame->hide();
    m_teacherPreview = nullptr;
    m_nStudentCount = 0;
    // Cleared with the places: a student who joined the old list must not be counted off the next.
    m_joinedStudentIds.clear();
    m_nCurPage = 0;
    m_bTeacherUpPlatform = false;
}

FloatPreviewFrame *ActorsSmallClassMultiPagePreviewFrame::changePreviewToFloat(const QString &actorId,
                                                                              StreamType streamType)
{
    PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType);
    if (!holder)
        return nullptr;
    const SeatInfo *record = recordOf(actorId);
    // The state to return to if the move is refused. The teacher has no record, so he falls back
    // to 2, present.
    const int before = record ? record->state : 2;
    setSeatState(holder, 3);
    FloatPreviewFrame *window = Actors1vsNPreviewFrame::changePreviewToFloat(actorId, streamType);
    // Refused (a screen share runs): the seat is not up, so it must not say so.
    if (!window)
        setSeatState(holder, before);
    if (window && holder->user() && holder->user()->isTeacher() && m_teacherPreviewFrame) {
        m_teacherPreviewFrame->showSeat();
        showPlaceholder(m_teacherPreviewFrame, m_upPlatformImage, m_upPlatformText);
    }
    return window;
}

void ActorsSmallClassMultiPagePreviewFrame::changeFloatToPreview(const QString &actorId, StreamType streamType)
{
    Actors1vsNPreviewFrame::changeFloatToPreview(actorId, streamType);
    // The holder is looked up after the base has moved the window back, and a null result is
    // ignored by setSeatState().
    setSeatState(getActorPreviewByType(actorId, streamType), 2);
}

void ActorsSmallClassMultiPagePreviewFrame::showTeacherShareScreen(const QString &name)
{
    if (m_teacherPreviewFrame)
        m_teacherPreviewFrame->showShareScreen(name);
}

void ActorsSmallClassMultiPagePreviewFrame::hideTeacherShareScreen()
{
    if (m_teacherPreviewFrame)
        m_teacherPreviewFrame->hideShareScreen();
}

// Marks the seat as empty because its user is on the platform, and unmutes a student for the time
// he is there; seatDownFromPlatform() mutes him again. The teacher's sound is left alone and a
// flag records his move instead.
void ActorsSmallClassMultiPagePreviewFrame::seatUpToPlatform(PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    setSeatState(holder, 3);
    if (holder->user() && holder->user()->isTeacher()) {
        showPlaceholder(m_teacherPreviewFrame, m_upPlatformImage, m_upPlatformText);
        m_bTeacherUpPlatform = true;
    } else {
        muteStudent(holder->actorId(), false);
    }
    if (holder->previewFrame())
        holder->previewFrame()->setHandsUp(false);
}

void ActorsSmallClassMultiPagePreviewFrame::seatDownFromPlatform(PreviewVideoHolder *holder)
{
    if (holder) {
        setSeatState(holder, 2);
        if (holder->user() && holder->user()->isTeacher())
            m_bTeacherUpPlatform = false;
        else
            muteStudent(holder->actorId(), true);
    }
    // The base is called for a null holder too; only the seat state and the sound need one.
    Actors1vsNPreviewFrame::seatDownFromPlatform(holder);
}

void ActorsSmallClassMultiPagePreviewFrame::onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame)
{
    // The hover bar is taken off before the base handles the click, while the window still names
    // its holder.
    if (frame && frame->previewHolder())
        seatHoverBar()->detach(frame->previewHolder());
    Actors1vsNPreviewFrame::onDoubleClickFloatPreviewFrame(frame);
}

QWidget *ActorsSmallClassMultiPagePreviewFrame::createControlBar(PreviewVideoHolder *holder, QWidget *parent)
{
    QWidget *bar = Actors1vsNPreviewFrame::createControlBar(holder, parent);
    if (bar)
        bar->setFixedHeight(24);
    return bar;
}

// Turns one page back. The page number changes first because rebindPageSeats() works out positions
// from it.
void ActorsSmallClassMultiPagePreviewFrame::onPrePreviewPageClick()
{
    if (m_nCurPage == 0)
        return;
    --m_nCurPage;
    qDebug() << "ActorsSmallClassMultiPagePreviewFrame::onPrePreviewPageClick:" << m_nCurPage;
    rebindPageSeats();
    updatePageButtons();
}

void ActorsSmallClassMultiPagePreviewFrame::onNextPreviewPageClick()
{
    // The last page is the one of the highest place in use: every student stays reachable.
    if (m_nCurPage >= lastPage())
        return;
    ++m_nCurPage;
    qDebug() << "ActorsSmallClassMultiPagePreviewFrame::onNextPreviewPageClick:" << m_nCurPage;
    rebindPageSeats();
    updatePageButtons();
}

// Hands the page widgets to the students of the current page in three passes whose order matters.
// From page 0 to page 1, place 0 and place 16 share widget 0: the first student must let go of it
// before the second takes it, else the reset of the old seat would wipe the new one. The teacher
// stays on each page and is skipped.
void ActorsSmallClassMultiPagePreviewFrame::rebindPageSeats()
{
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        if (!holder->user() || holder->user()->isTeacher() || pagePosition(holder->actorId()) >= 0)
            continue;
        // Only a player is stopped here. Another kind of source, or none at all, makes the cast
        // null and is left as it is.
        if (auto *player = qobject_cast<PlayerAdapter *>(holder->videoSource()))
            player->stop();
        // Read before the holder lets go of it, since the widget still has to be cleaned for its
        // next user.
        PreviewFrame *frame = holder->previewFrame();
        holder->setPreviewFrame(nullptr);
        if (frame) {
            frame->setHandsUp(false);
            if (auto *bar = frame->findChild<QWidget *>(QStringLiteral("simplePreviewControlBar")))
                bar->hide();
            frame->reset();
        }
    }
    // A reset widget shows no seat: a place left empty on the new page shows the empty seat
    // rather than the last picture of the student who left it.
    for (PreviewFrame *frame : qAsConst(m_pageSeats)) {
        frame->showSeat();
        showPlaceholder(frame, m_emptySeatImage, QString());
    }
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        if (!holder->user() || holder->user()->isTeacher())
            continue;
        const int position = pagePosition(holder->actorId());
        if (position < 0)
            continue;
        PreviewFrame *frame = m_pageSeats.at(position);
        attachSeatHolder(holder, frame);
        if (auto *bar = frame->findChild<QWidget *>(QStringLiteral("simplePreviewControlBar")))
            bar->show();
        holder->render();
        pullForShown(holder, true);
        frame->setHandsUp(holder->videoSource() != nullptr);
        frame->updateControlBar(UserManager::instance()->getOrCreateUserState(holder->actorId()));
        // The recorded state comes last, over the empty seat of the second pass: state 2 uncovers
        // the video, while 1 and 3 keep the seat shown with their own picture.
        if (SeatInfo *record = recordOf(holder->actorId()))
            setSeatState(holder, record->state);
    }
}

void ActorsSmallClassMultiPagePreviewFrame::updatePageButtons()
{
    // Pages count to the highest place in use, not the student count: places of late students
    // lie after all the others and would else sit on pages no arrow reaches; a page left empty
    // keeps its way back.
    if (lastPage() == 0 && m_nCurPage == 0) {
        m_prePageWidget->hide();
        m_nextPageWidget->hide();
        return;
    }
    const int teacherHeight = m_teacherSize.height();
    // Centres the arrows on the teacher's height: with 162 and an arrow 40 high, y is 61.
    const int y = (teacherHeight - m_prePageWidget->height()) / 2;
    if (m_nCurPage == 0) {
        m_prePageWidget->hide();
    } else {
        m_prePageWidget->move(mapToGlobal(QPoint(0, y)));
        m_prePageWidget->show();
    }
    // Students may leave while a late page is open, so the current page can lie beyond the last
    // one; the test with >= hides the forward arrow then too.
    if (m_nCurPage >= lastPage()) {
        m_nextPageWidget->hide();
    } else {
        m_nextPageWidget->move(mapToGlobal(QPoint(width() - m_nextPageWidget->width(), y)));
        m_nextPageWidget->show();
    }
}

// Fixes the height now and leaves the sizes of the widgets to the timer. A running timer is not
// started again, so a burst of resizes gives one layout about 500 ms after the first of them, not
// after the last.
void ActorsSmallClassMultiPagePreviewFrame::refreshLayout()
{
    qDebug() << "ActorsSmallClassMultiPagePreviewFrame::refreshLayout";
    setFixedHeight(m_teacherSize.height());
    if (!m_nRefreshTimerId)
        m_nRefreshTimerId = startTimer(500, Qt::CoarseTimer);
}

void ActorsSmallClassMultiPagePreviewFrame::timerEvent(QTimerEvent *event)
{
    // Other timers of this object belong to the base class. The second test keeps the cleared id 0
    // from counting as ours.
    if (event->timerId() != m_nRefreshTimerId || !m_nRefreshTimerId) {
        Actors1vsNPreviewFrame::timerEvent(event);
        return;
    }
    killTimer(m_nRefreshTimerId);
    // Cleared before the layout runs, so a refresh asked for during it can start a new timer.
    m_nRefreshTimerId = 0;
    doRefreshLayout();
}

void ActorsSmallClassMultiPagePreviewFrame::doRefreshLayout()
{
    // A resize can start the timer before any student list has built the widgets, and the
    // teacher's widget is null then.
    if (!m_bInitialized)
        return;
    qDebug() << "ActorsSmallClassMultiPagePreviewFrame::doRefreshLayout";
    m_teacherPreviewFrame->setFixedSize(m_teacherSize);
    m_teacherPreviewFrame->layoutSeat();
    for (PreviewFrame *frame : qAsConst(m_pageSeats)) {
        frame->setFixedSize(m_studentSize);
        frame->layoutSeat();
    }
    updatePageButtons();
    // The grid is hidden from construction and after each reset(), and this is where it appears,
    // once its widgets have their sizes.
    m_gridFrame->show();
}

// Derives both seat sizes from the height alone, at 16 to 9; the width is ignored. The two student
// rows and the 4-pixel gap between them fill the teacher's height: 162 gives a teacher of 288 by
// 162 and students of 140 by 79, and 79 + 4 + 79 is 162. Integer division leaves one pixel over
// for an odd height. The 4 must match the column spacing set in the constructor.
void ActorsSmallClassMultiPagePreviewFrame::setSeatHeight(int, int height)
{
    m_teacherSize = QSize(height * 16 / 9, height);
    const int student = (height - 4) / 2;
    m_studentSize = QSize(student * 16 / 9, student);
    refreshLayout();
}

void ActorsSmallClassMultiPagePreviewFrame::resizeEvent(QResizeEvent *event)
{
    Actors1vsNPreviewFrame::resizeEvent(event);
    // The arrows are placed from this frame's width, so a resize has to bring them along; the
    // fixed height set again is the same value and causes no further resize.
    refreshLayout();
}

void ActorsSmallClassMultiPagePreviewFrame::onSeatRowResized()
{
    Actors1vsNPreviewFrame::onSeatRowResized();
    refreshLayout();
}
