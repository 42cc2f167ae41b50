/*
 * Runs a class strip that switches between a row of large seats and a two-row grid of sixteen,
 * with the teacher's seat kept apart from the students'. layoutType_ 1 means the row and 0 the
 * grid, and operation points at the object that sorts and pages for the current one. A student
 * seat is a SeatRecord whose state is 1 for absent, 2 for seated and 3 for up on the platform.
 * Arrivals, departures and platform moves change that state, then page the seats again. initSeats
 * has to build the seats first, and reset takes them down.
 */
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/serialization/StateLocalSaver.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/previewcontainer/ActorsSmall32ClassTeacherBtnFrame.h"
#include "view/previewcontainer/LayoutTypeOperation.h"
#include "view/previewcontainer/SeatBoard.h"
#include "view/previewcontainer/SmallClassSeats.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using smallclassseats::context;
using smallclassseats::devices;
using smallclassseats::maxStudents;
using smallclassseats::me;
using smallclassseats::text;

// Without a context this gives 0, so the comparisons with 4 below fail and the teacher's extras
// stay off.
int classMode()
{
    return context() ? context()->getClassMode() : 0;
}


void noteSeatsOnPlatformChanged()
{
    if (SeatBoard *board = SeatBoard::current())
        board->seatupStatusChanged();
}

} // namespace

ActorsSmall32ClassPreviewFrameFlexible::ActorsSmall32ClassPreviewFrameFlexible(QWidget *parent)
    : ActorsSmallClassSeatsFrame(0, parent)
{
    separator = new QLabel(this);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background:#30354F;"));
    separator->hide();
    operation6 = new LayoutType5Operation(this);
    operation6->buildLayout();
    operation16 = new LayoutType16Operation(this);
    operation16->buildLayout();
    // Both layouts' frames share this row; the two switch methods show one and hide the other, so
    // one layout is seen at a time.
    auto *pLayout = new QHBoxLayout;
    pLayout->setObjectName(QStringLiteral("pLayout"));
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(frame6);
    pLayout->addWidget(frame16);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(pLayout);
    column->addWidget(separator);
    MainWindow *mainWindow = MainWindow::instance();
    // One pair of arrows serves both layouts. A switch takes them out of the holders of the layout
    // being left and hides them until the page buttons are worked out again.
    prevArrow_ = new PreviewPageWidget32(mainWindow);
    prevArrow_->initButton(true);
    prevArrow_->hide();
    nextArrow_ = new PreviewPageWidget32(mainWindow);
    nextArrow_->initButton(false);
    nextArrow_->hide();
    connect(prevArrow_, &PreviewPageWidget::signal_pageClick, this,
            &ActorsSmall32ClassPreviewFrameFlexible::slot_prePreviewPageClick);
    connect(nextArrow_, &PreviewPageWidget::signal_pageClick, this,
            &ActorsSmall32ClassPreviewFrameFlexible::slot_nextPreviewPageClick);
    platformText = text(QStringLiteral("seatUpPlatformText"));
    seatsPerPage_ = seatsPerPage();
    selectOperation();
}

ActorsSmall32ClassPreviewFrameFlexible::~ActorsSmall32ClassPreviewFrameFlexible()
{
    qDeleteAll(studentSeats_);
    qDeleteAll(blankSeats_);
    // The six-seat row is parentless until its layout frame takes it.
    if (!operation6->buttonRow()->parent())
        delete operation6->buttonRow();
}

// Has to run after each change of layoutType_; otherwise operation would go on sorting and paging
// the layout that was left.
void ActorsSmall32ClassPreviewFrameFlexible::selectOperation()
{
    operation = layoutType_ == 1 ? static_cast<LayoutTypeOperation *>(operation6) : operation16;
}

QWidget *ActorsSmall32ClassPreviewFrameFlexible::currentButtonRow() const
{
    return operation->buttonRow();
}

void ActorsSmall32ClassPreviewFrameFlexible::initLayout()
{
    if (initialised)
        return;
    // The six-seat row is the default: only a stored "0" picks the sixteen seats, while a missing
    // context or another value leaves 1.
    layoutType_ = 1;
    if (context() && context()->getRuntimeValue(QStringLiteral("smallClassLayout")) == QLatin1String("0"))
        layoutType_ = 0;
    selectOperation();
    // Connected once for the container's life: initLayout runs again after each reset.
    if (!switchConnected) {
        connect(NotificationCenter::instance(), &NotificationCenter::signal_switchLayout, this,
                &ActorsSmall32ClassPreviewFrameFlexible::slot_changeLayoutClick);
        switchConnected = true;
    }
    operation6->buttonRow()->setup();
    operation16->buttonRow()->setup();
    initialised = true;
    separator->show();
}

void ActorsSmall32ClassPreviewFrameFlexible::initSeats()
{
    // The teacher's seat doubles as the sign that seats exist, so repeated calls do nothing until
    // reset has cleared it.
    if (teacherSeat_)
        return;
    // After a reset the strip is laid out again: seat sizes follow the board only while initialised.
    initLayout();
    setLayoutSwitchVisible(true);
    createTeacherSeat();
    createStudentSeats();
    // With false the layout type stays as it is; the switch runs just to put the new frames into
    // the rows of the current layout and set up its pages.
    changeSeatlayout(false);
    separator->show();
}

// Spares are taken from the front, and reset appends them in seat order, so seat 0 gets back the
// frame it had before, as long as none was dropped on the way. recycle clears the old use before
// the frame is handed out.
PreviewFrame *ActorsSmall32ClassPreviewFrameFlexible::newSeatFrame(QList<PreviewFrame *> &spares)
{
    if (spares.isEmpty())
        return createPreviewFrame();
    PreviewFrame *frame = spares.takeFirst();
    frame->recycle();
    return frame;
}

// Frames are kept only while setStudents runs its reset with keepSeatFrames_ set. In other resets
// they go through deleteLater, which leaves them alive until control is back in the event loop, so
// a pointer still held during the reset does not dangle at once.
void ActorsSmall32ClassPreviewFrameFlexible::retireSeatFrame(PreviewFrame *frame, QList<PreviewFrame *> &spares)
{
    frame->hide();
    // Only a frame still in the strip is kept; one lent elsewhere goes.
    if (keepSeatFrames_ && (frame6->isAncestorOf(frame) || frame16->isAncestorOf(frame))) {
        // Its holder's reset would delete the placeholder that recycle keeps; recycle does the
        // rest of that reset.
        for (PreviewVideoHolder *holder : qAsConst(previews))
            if (holder->previewFrame() == frame)
                holder->setPreviewFrame(nullptr);
        spares.append(frame);
    } else {
        frame->deleteLater();
    }
}

void ActorsSmall32ClassPreviewFrameFlexible::createTeacherSeat()
{
    teacherSeat_ = newSeatFrame(spareTeacherSeat_);
    teacherSeat_->setFixedSize(layoutType_ == 1 ? seatSize6 : teacherSize16);
    teacherSeat_->showSeat();
    teacherSeat_->setSeatPending(true);
    placeTeacherSeat(teacherSeat_);
}

// Makes as many seats as the class may have students, not as many as it has now, so
// allocStudentPreviewFrame can seat someone who is not on the class list. The blank seats have no
// user and belong to the six-seat layout alone.
void ActorsSmall32ClassPreviewFrameFlexible::createStudentSeats()
{
    const QSize size = layoutType_ == 1 ? seatSize6 : studentSize16;
    for (int i = 0; i < maxStudents(); ++i) {
        auto *seat = new SeatRecord;
        const bool spare = !spareStudentSeats_.isEmpty();
        seat->frame = newSeatFrame(spareStudentSeats_);
        // Moved to its row before its styled children are made: a move re-polishes them all. A
        // kept frame stays where it is unless no row takes it.
        if (!spare || (layoutType_ == 0 && i >= 16))
            seat->frame->setParent(frame16);
        seat->frame->setFixedSize(size);
        seat->frame->showSeat();
        seat->frame->setSeatPending(true);
        studentSeats_.append(seat);
        placeStudentSeat(seat->frame, i);
    }
    for (int i = 0; i < 15; ++i) {
        auto *blank = new SeatRecord;
        blank->state = 1;
        const bool spare = !spareBlankSeats_.isEmpty();
        blank->frame = newSeatFrame(spareBlankSeats_);
        if (!spare)
            blank->frame->setParent(frame6);
        blank->frame->setFixedSize(size);
        blank->frame->showSeat();
        blank->frame->setSeatPending(true);
        blank->frame->setSeatIcon(blankSeatPicture);
        const QString transparent = QStringLiteral("background:transparent;");
        // Setting a style sheet makes Qt polish the frame and its children again, even if the text
        // is the same; a kept frame already has this one.
        if (blank->frame->styleSheet() != transparent)
            blank->frame->setStyleSheet(transparent);
        blank->frame->hide();
        operation6->blankRow->addWidget(blank->frame);
        blankSeats_.append(blank);
    }
    // Fewer seats than before (a lower student maximum): the rest go.
    for (QList<PreviewFrame *> *spares : {&spareTeacherSeat_, &spareStudentSeats_, &spareBlankSeats_}) {
        for (PreviewFrame *frame : qAsConst(*spares))
            frame->deleteLater();
        spares->clear();
    }
}

void ActorsSmall32ClassPreviewFrameFlexible::placeTeacherSeat(PreviewFrame *frame)
{
    if (layoutType_ == 1)
        operation6->teacherSlotLayout()->addWidget(frame);
    else
        operation16->teacherSlotColumn()->addWidget(frame);
}

// In the grid, even indices go to the upper row and odd ones to the lower: seat 4 is the third
// above and seat 5 the third below. Seats from 16 on get no row here, since they lie beyond the
// first page.
void ActorsSmall32ClassPreviewFrameFlexible::placeStudentSeat(PreviewFrame *frame, int index)
{
    if (layoutType_ == 0 && index < 16)
        (index % 2 == 0 ? upperRow16 : lowerRow16)->addWidget(frame);
    else if (layoutType_ == 1)
        operation6->absentRow->addWidget(frame);
    // A kept frame may already have this filter. Qt then moves it instead of adding a second one,
    // so an event is not seen twice.
    frame->installEventFilter(this);
}

// Reads a JSON object that maps user ids to first-seen times in seconds, written as decimal
// strings. A bad entry is skipped with a warning and the rest still load; unreadable JSON gives an
// empty map.
QMap<QString, quint32> ActorsSmall32ClassPreviewFrameFlexible::loadSeatOrder() const
{
    QMap<QString, quint32> orders;
    const QString saved = StateLocalSaver::getDataBindCourse(QStringLiteral("studentseatorder"));
    if (saved.isEmpty())
        return orders;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(saved.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "ActorsSmall32ClassPreviewFrameFlexible::loadSeatOrder: unreadable studentseatorder:"
                   << error.errorString();
        return orders;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        // toString gives an empty string for a plain JSON number, so only quoted values pass:
        // "1700000000" is loaded, while "0" or an unquoted 1700000000 is skipped.
        const qulonglong value = it.value().toString().toULongLong(&ok);
        if (!ok || value == 0 || value > 0xffffffffull) {
            qWarning().noquote() << "ActorsSmall32ClassPreviewFrameFlexible::loadSeatOrder: bad order of " + it.key();
            continue;
        }
        orders.insert(it.key(), quint32(value));
    }
    return orders;
}

void ActorsSmall32ClassPreviewFrameFlexible::saveSeatOrder() const
{
    QJsonObject object;
    // Students of the course not seated yet keep their first-seen times.
    const QMap<QString, quint32> saved = loadSeatOrder();
    for (auto it = saved.begin(); it != saved.end(); ++it)
        object.insert(it.key(), QString::number(it.value()));
    // Seated students overwrite their saved entry. 0xffffffff means no time yet and is not
    // written, so such a student can still get a real time later.
    for (SeatRecord *seat : studentSeats_)
        if (seat->order != 0xffffffffu && !seat->userId.isEmpty())
            object.insert(seat->userId, QString::number(seat->order));
    StateLocalSaver::saveDataBindCourse(QStringLiteral("studentseatorder"),
                                        QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)), false);
}

// Builds the seats for a class list, and builds them again when called with a new one. Students
// beyond the maximum are counted out and get no seat; with 20 students and a maximum of 16, the
// last four of the list are left over.
void ActorsSmall32ClassPreviewFrameFlexible::setStudents(const QList<User *> &students)
{
    if (studentCount_ > 0) {
        // The seats are made again from their frames: new frames and overlay windows cost more
        // than the rest of the class list.
        keepSeatFrames_ = true;
        reset();
        // Cleared right after the reset; if it stayed set, a later plain reset would store its
        // frames as spares as well.
        keepSeatFrames_ = false;
        setLayoutSwitchVisible(false);
    }
    initSeats();
    QList<User *> seated;
    // Only students take a student seat: a null entry would crash, the teacher has his own seat.
    for (User *user : students)
        if (user && !user->isTeacher())
            seated.append(user);
    studentCount_ = seated.size();
    qDebug() << "ActorsSmall32ClassPreviewFrameFlexible::setStudents:" << studentCount_;
    if (maxStudents() < studentCount_) {
        qDebug() << "-- exceed out the max number:" << maxStudents();
        studentCount_ = maxStudents();
    }
    const QMap<QString, quint32> orders = loadSeatOrder();
    for (int i = 0; i < studentCount_ && i < studentSeats_.size(); ++i) {
        User *user = seated.at(i);
        SeatRecord *seat = studentSeats_.at(i);
        bindFixedSeat(user, seat->frame);
        seat->userId = user->getId();
        seat->orderId = user->getOrder();
        // A student without a saved time gets the 0xffffffff mark, which setSeatState replaces
        // when he first takes his seat.
        seat->order = orders.value(user->getId(), 0xffffffffu);
        // Reserves the seat for this student even while he is absent, as allocStudentPreviewFrame
        // passes over bound seats.
        seat->bound = true;
    }
    // A kept frame still has its last holder's authorisation sheet: a frame left unbound loses it
    // as a new one has none.
    auto clearOverlaySheet = [](PreviewFrame *frame) {
        if (!frame->foregroundFrame()->styleSheet().isEmpty())
            frame->foregroundFrame()->setStyleSheet(QString());
    };
    if (!teacherHolder_)
        clearOverlaySheet(teacherSeat_);
    for (SeatRecord *seat : qAsConst(studentSeats_))
        if (!seat->bound)
            clearOverlaySheet(seat->frame);
    operation->sortStudentSeats();
}

// Gives the first unbound seat in list order and binds it to the user, or returns null when all
// are taken.
PreviewFrame *ActorsSmall32ClassPreviewFrameFlexible::allocStudentPreviewFrame(const QString &userId)
{
    for (SeatRecord *seat : qAsConst(studentSeats_)) {
        if (seat->bound)
            continue;
        seat->userId = userId;
        // A student seated on the fly keeps the first-seen time a former run saved, like one of
        // the class list, instead of a new one replacing it.
        seat->order = loadSeatOrder().value(userId, 0xffffffffu);
        seat->bound = true;
        qDebug().noquote() << "ActorsSmall32ClassPreviewFrameFlexible::allocStudentPreviewFrame:for:" +
                                  loggedMessage(userId) << ",frame:" << seat->frame;
        return seat->frame;
    }
    return nullptr;
}

// Binds an arriving stream to a seat and returns its holder, or null if the user or source is
// missing or no seat can be had. For a student the seat state is set and the seats sorted before
// the source is attached; a teacher has no SeatRecord and skips that part.
PreviewVideoHolder *ActorsSmall32ClassPreviewFrameFlexible::addActorPreview(const User *user, QObject *source,
                                                                            VideoSourceType sourceType,
                                                                            StreamType streamType)
{
    if (!user || !source) {
        qDebug() << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::addActorPreview:some is null:actor:" << user
                 << ",videoSource:" << source;
        return nullptr;
    }
    bool known = false;
    PreviewVideoHolder *holder =
        seatArrival(user, "upplatform:ActorsSmall32ClassPreviewFrameFlexible::addActorPreview:excced student number",
                    "upplatform:ActorsSmall32ClassPreviewFrameFlexible::can not alloc student seat", known);
    if (!holder)
        return nullptr;
    if (!user->isTeacher()) {
        // A student who already had a holder starts again without authorisation instead of keeping
        // what he had before.
        if (known && holder->isAuthorizable())
            holder->setAuthorized(false);
        holder->setUser(user);
        if (PreviewFrame *frame = holder->previewFrame()) {
            frame->hideSeat();
            setSeatBarsVisible(frame, true);
        }
        // Runs before the state changes, while the record still shows where the seat was.
        operation->moveReturningSeat(holder);
        setSeatState(holder, 2, true);
        operation->sortStudentSeats();
    }
    holder->setVideoSource(sourceType, source);
    holder->setStreamTypes(streamType);
    PreviewFrame *frame = holder->previewFrame();
    if (frame)
        frame->setHandsUp(true);
    // When a floating window is being put back, changeFloatToPreview picks the page start itself
    // and pages afterwards; paging here would use the old start.
    if (!floatChangeRunning)
        updateStudentSeatsShow(0);
    emit signal_previewAdded(holder);
    // setSeatState may just have shown the frame, so it is hidden again if the strip as a whole is
    // not shown.
    if (!shown_ && frame)
        frame->hide();
    return holder;
}

// Frees the seat of a leaving student. Its frame and index are noted first, because sorting can
// move the record and the holder may not outlast removeSeatedPreview.
void ActorsSmall32ClassPreviewFrameFlexible::removeActorPreview(const QString &actorId, StreamType streamType)
{
    PreviewFrame *removedFrame = nullptr;
    if (PreviewVideoHolder *holder = getActorPreviewById(actorId)) {
        removeJoinedStudent(actorId);
        int index = -1;
        for (int i = 0; i < studentSeats_.size(); ++i) {
            if (studentSeats_.at(i)->frame == holder->previewFrame()) {
                studentSeats_.at(i)->frame->hide();
                index = i;
            }
        }
        removedFrame = holder->previewFrame();
        // In the grid an absent student's seat stays in view with a placeholder; in the six-seat
        // row it is hidden.
        setSeatState(holder, 1, layoutType_ == 0);
        operation->sortStudentSeats();
        // If the leaver sat at or before the first shown seat, the page start steps back by one.
        // With the start at 3, a student leaving index 1 makes it 2, and one leaving index 5
        // leaves it at 3.
        if (layoutType_ == 1 && index >= 0 && pageStart_ >= index)
            pageStart_ = qMax(0, pageStart_ - 1);
    }
    const User *user = removeSeatedPreview(actorId, streamType);
    updateStudentSeatsShow(0);
    mayShowLayoutSwitch(true);
    emit signal_previewRemoved(actorId, user ? user->getType() : QString());
    if (!shown_ && removedFrame)
        removedFrame->hide();
    noteSeatsOnPlatformChanged();
    updateGroupDevice(actorId);
}

void ActorsSmall32ClassPreviewFrameFlexible::removeActorPreviewByHolder(const PreviewVideoHolder *holder)
{
    // The id is read first, since the next call is told to destroy the preview.
    if (holder)
        removeJoinedStudent(holder->actorId());
    // The qualified name turns off virtual dispatch, so the override in this class does not run on
    // this path.
    ActorsPreviewFrame::removeActorPreviewInternal(holder, true);
    updateStudentSeatsShow(0);
}

void ActorsSmall32ClassPreviewFrameFlexible::removeActorPreviewInternal(const PreviewVideoHolder *holder,
                                                                       bool destroyPreview)
{
    Actors1vsNPreviewFrame::removeActorPreviewInternal(holder, destroyPreview);
}

// Takes all seats down and leaves the container ready for initSeats. Frames leave their rows
// before they are retired, and the student records stay listed until resetStudentSeats has run.
void ActorsSmall32ClassPreviewFrameFlexible::reset()
{
    pageStart_ = 0;
    floatChangeRunning = false;
    if (teacherSeat_) {
        operation6->teacherSlotLayout()->removeWidget(teacherSeat_);
        operation16->teacherSlotColumn()->removeWidget(teacherSeat_);
        retireSeatFrame(teacherSeat_, spareTeacherSeat_);
    }
    separator->hide();
    operation6->buttonRow()->hide();
    operation16->buttonRow()->hide();
    teacherUpPlatform_ = false;
    teacherSeat_ = nullptr;
    teacherHolder_ = nullptr;
    for (SeatRecord *seat : qAsConst(studentSeats_)) {
        if (!seat->frame)
            continue;
        // removeWidget does nothing for a frame that a row does not hold, so the rows are all
        // tried without asking which one has it.
        operation6->absentRow->removeWidget(seat->frame);
        operation6->presentRow->removeWidget(seat->frame);
        operation6->platformRow->removeWidget(seat->frame);
        upperRow16->removeWidget(seat->frame);
        lowerRow16->removeWidget(seat->frame);
        retireSeatFrame(seat->frame, spareStudentSeats_);
        seat->frame = nullptr;
    }
    for (SeatRecord *blank : qAsConst(blankSeats_)) {
        operation6->blankRow->removeWidget(blank->frame);
        retireSeatFrame(blank->frame, spareBlankSeats_);
        delete blank;
    }
    blankSeats_.clear();
    operation6->blankRow->setContentsMargins(0, 0, 0, 0);
    resetStudentSeats();
    qDeleteAll(studentSeats_);
    studentSeats_.clear();
    // Lets initLayout run again, which also reads the stored layout choice afresh.
    initialised = false;
}

// Matches by frame, not by user. The teacher's frame is not in the list, so his holder gives null,
// as does a holder without a frame; callers rely on this to pass any holder in.
SeatRecord *ActorsSmall32ClassPreviewFrameFlexible::recordOf(const PreviewVideoHolder *holder) const
{
    if (!holder || !holder->previewFrame())
        return nullptr;
    for (SeatRecord *seat : studentSeats_)
        if (seat->frame == holder->previewFrame())
            return seat;
    return nullptr;
}

// Moves a student seat to a new state and brings its time, placeholder, visibility and layout into
// line. For a holder without a record, such as the teacher's, it does nothing, so his seat is
// handled by the callers.
void ActorsSmall32ClassPreviewFrameFlexible::setSeatState(const PreviewVideoHolder *holder, int state, bool visible)
{
    SeatRecord *seat = recordOf(holder);
    if (!seat)
        return;
    seat->state = state;
    // The first arrival fixes the student's time and saves it at once; when he leaves and returns,
    // order is already set and is kept.
    if (state == 2 && seat->order == 0xffffffffu) {
        seat->order = quint32(QDateTime::currentSecsSinceEpoch());
        saveSeatOrder();
    }
    if (state == 1 || state == 3) {
        seat->frame->showSeat();
        // The six-seat page must not start at a seat whose student has just left it, so the start
        // moves on to the next present one.
        if (layoutType_ == 1 && studentSeats_.indexOf(seat) == pageStart_)
            pageStart_ = nextPresentSeat(pageStart_);
    } else if (state == 2) {
        seat->frame->hideSeat();
    }
    const int index = studentSeats_.indexOf(seat);
    // A grid page covers sixteen indices from the page start: with the start at 16, seats 16 to 31
    // may show, and seat 3 stays hidden even if the caller asked for it.
    if (layoutType_ == 0 && (index < pageStart_ || index >= pageStart_ + 16))
        visible = false;
    seat->frame->setVisible(visible);
    // Remembers what the seat should be, not what it is now: refreshSeats and onUpdatePreviewShow
    // use it to show the right frames again.
    seat->visible = visible;
    if (state == 3) {
        platformText = text(QStringLiteral("seatUpPlatformText"));
        showPlaceholder(seat->frame, platformSeatPicture, platformText);
    } else if (state == 1 || state == 2) {
        showPlaceholder(seat->frame, absentSeatPicture, QString());
        if (state == 1)
            seat->frame->refreshControlBarName();
    }
    // Comes last, so the operation lays out the row from the new state and visibility.
    operation->updateLayoutStudentFrame();
}

PreviewFrame *ActorsSmall32ClassPreviewFrameFlexible::seatFrameAt(int index) const
{
    return index >= 0 && index < studentSeats_.size() ? studentSeats_.at(index)->frame : nullptr;
}

// The switch is offered only to a teacher in class mode 4. For others the call does nothing, so
// the methods here can call it without asking who is logged in.
void ActorsSmall32ClassPreviewFrameFlexible::setLayoutSwitchVisible(bool visible)
{
    if (classMode() == 4 && me() && me()->isTeacher())
        operation->setLayoutSwitchVisible(visible);
}

// Finds the holders by the seat's frame; a seat nobody is bound to has none, and nothing is pulled
// for it.
void ActorsSmall32ClassPreviewFrameFlexible::updateSeatStreams(SeatRecord *seat, bool visible)
{
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->previewFrame() == seat->frame)
            pullForShown(holder, visible);
}

void ActorsSmall32ClassPreviewFrameFlexible::setControlBarModeForAll(int mode)
{
    for (const QList<SeatRecord *> *list : {&studentSeats_, &blankSeats_})
        for (SeatRecord *seat : *list)
            seat->frame->setEnlarged(mode == 1);
}

// Direction -1 pages back, 1 pages on and 0 lays out the current page again. Before initSeats and
// after reset there is no teacher seat and the call does nothing, so late signals do no harm.
void ActorsSmall32ClassPreviewFrameFlexible::updateStudentSeatsShow(int direction)
{
    if (operation && teacherSeat_)
        operation->updateStudentSeatsShow(direction);
}

// Applies the current layout, or the other one when toggle is true. The type, the operation and
// the page size have to be settled before the frames move, because the switch methods sort and
// page through them.
void ActorsSmall32ClassPreviewFrameFlexible::changeSeatlayout(bool toggle)
{
    if (toggle)
        toggleLayoutType();
    selectOperation();
    seatsPerPage_ = seatsPerPage();
    adjustBoardContent();
    if (layoutType_ == 0)
        switchToSixteenSeats();
    else
        switchToSixSeats();
    operation->updatePageButtons();
    reportLayoutChange();
}

void ActorsSmall32ClassPreviewFrameFlexible::clearSixteenSeatRows()
{
    for (QHBoxLayout *row : {upperRow16, lowerRow16})
        while (row->count() > 0)
            delete row->takeAt(0);
}

// Moves the seats from the grid into the rows of the six-seat layout, one row each for platform,
// present and absent students.
void ActorsSmall32ClassPreviewFrameFlexible::switchToSixSeats()
{
    operation16->teacherSlotColumn()->removeWidget(teacherSeat_);
    operation16->previousHolder()->removeWidget(prevArrow_);
    operation16->nextHolder()->removeWidget(nextArrow_);
    prevArrow_->hide();
    nextArrow_->hide();
    clearSixteenSeatRows();
    setControlBarModeForAll(1);
    // Sorted before the rows are filled, because the frames are appended in list order.
    exchangeSortSeats(studentSeats_, [](const SeatRecord *seat) { return seat->position; });
    operation6->teacherSlotLayout()->addWidget(teacherSeat_);
    for (SeatRecord *seat : qAsConst(studentSeats_)) {
        // Qt hides a widget when its parent is set, so frames that belong on the page must be
        // shown again by the paging further down.
        seat->frame->setParent(frame6);
        QHBoxLayout *row = seat->state == 3 ? operation6->platformRow
                                            : seat->state == 2 ? operation6->presentRow : operation6->absentRow;
        row->addWidget(seat->frame);
        if (seat->state == 1) {
            seat->frame->hide();
            seat->visible = false;
        }
    }
    frame16->hide();
    frame6->show();
    updateStudentSeatsShow(0);
    if (classMode() == 4 && me() && (me()->isTeacher() || me()->isAssistant()))
        operation->setTeacherButtonsLayout(true);
    // Runs after paging, which settles the visible flags that decide whose stream is pulled.
    for (SeatRecord *seat : qAsConst(studentSeats_))
        updateSeatStreams(seat, seat->visible);
}

// Moves the seats from the six-seat rows into the grid. The page start goes back to 0, since a
// start chosen for single seats, say 3, would cut a page of sixteen in the middle.
void ActorsSmall32ClassPreviewFrameFlexible::switchToSixteenSeats()
{
    pageStart_ = 0;
    operation6->teacherSlotLayout()->removeWidget(teacherSeat_);
    for (SeatRecord *seat : qAsConst(studentSeats_)) {
        operation6->platformRow->removeWidget(seat->frame);
        operation6->presentRow->removeWidget(seat->frame);
        operation6->absentRow->removeWidget(seat->frame);
        seat->frame->setParent(frame16);
    }
    operation6->previousHolder()->removeWidget(prevArrow_);
    operation6->nextHolder()->removeWidget(nextArrow_);
    prevArrow_->hide();
    nextArrow_->hide();
    setControlBarModeForAll(0);
    exchangeSortSeats(studentSeats_, [](const SeatRecord *seat) { return seat->orderId; });
    operation->sortStudentSeats();
    if (classMode() == 4 && me() && (me()->isTeacher() || me()->isAssistant()))
        operation->setTeacherButtonsLayout(false);
    operation16->teacherSlotColumn()->addWidget(teacherSeat_);
    updateStudentSeatsShow(0);
    frame6->hide();
    frame16->show();
    // Unlike in the six-seat row, the streams are asked for as shown for all seats, including
    // those on other pages.
    for (SeatRecord *seat : qAsConst(studentSeats_))
        updateSeatStreams(seat, true);
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_changeLayoutClick()
{
    askToChangeLayout();
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_prePreviewPageClick()
{
    qDebug() << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::slot_prePreviewPageClick:m_nStudentShowStartIndex:"
             << pageStart_;
    // A start of 0 is the first page, with nothing before it.
    if (pageStart_ != 0)
        updateStudentSeatsShow(-1);
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_nextPreviewPageClick()
{
    qDebug() << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::slot_nextPreviewPageClick:m_nStudentShowStartIndex:"
             << pageStart_;
    updateStudentSeatsShow(1);
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_showRandomRollCallStudent(QString actorId, bool show)
{
    qDebug() << "ActorsSmall32ClassPreviewFrameFlexible::slot_showRandomRollCallStudent";
    PreviewVideoHolder *holder = getActorPreviewById(actorId);
    if (!holder || !holder->previewFrame()) {
        qDebug() << "ActorsSmall32ClassPreviewFrameFlexible::slot_showRandomRollCallStudent" << __LINE__ << "vhfpter";
        return;
    }
    holder->previewFrame()->setRollCallMarked(show);
    // Only setting the mark asks the operation to show the seat; clearing it leaves the page where
    // it is.
    if (show)
        operation->showRandomRollCallSeats(holder->previewFrame());
    else
        qDebug() << "ActorsSmall32ClassPreviewFrameFlexible::slot_showRandomRollCallStudent" << __LINE__ << "vhfpter";
}

// Gives existing seats the sizes stored by setSeatHeight. The arrows take the teacher seat's
// height, which in the grid spans both student rows.
void ActorsSmall32ClassPreviewFrameFlexible::applySeatSizes()
{
    if (!teacherSeat_)
        return;
    const QSize teacher = layoutType_ == 1 ? seatSize6 : teacherSize16;
    const QSize student = layoutType_ == 1 ? seatSize6 : studentSize16;
    teacherSeat_->setFixedSize(teacher);
    teacherSeat_->layoutSeat();
    for (const QList<SeatRecord *> *list : {&studentSeats_, &blankSeats_})
        for (SeatRecord *seat : *list)
            seat->frame->setFixedSize(student);
    prevArrow_->setFixedHeight(teacher.height());
    nextArrow_->setFixedHeight(teacher.height());
}

// Works out 16:9 seat sizes for the active layout only and ignores the width. In the six-seat row
// a height of 180 gives 320x180. In the grid, 182 gives a teacher seat of 323x182 and student
// seats of 160x90, the two spare pixels lying between the rows. The sizes are stored even before
// seats exist, so new seats are made with them.
void ActorsSmall32ClassPreviewFrameFlexible::setSeatHeight(int, int height)
{
    if (layoutType_ == 1) {
        seatSize6 = QSize(height * 16 / 9, height);
    } else {
        teacherSize16 = QSize(height * 16 / 9, height);
        const int student = (height - 2) / 2;
        studentSize16 = QSize(student * 16 / 9, student);
    }
    if (initialised && teacherSeat_)
        applySeatSizes();
}

int ActorsSmall32ClassPreviewFrameFlexible::extraStripWidth() const
{
    return operation->extraWidth();
}

void ActorsSmall32ClassPreviewFrameFlexible::forceSixteenSeatLayout()
{
    if (layoutType_ != 1)
        return;
    // There are only two layout types, so toggling away from 1 is sure to give the grid.
    changeSeatlayout(true);
    applySeatSizes();
}

void ActorsSmall32ClassPreviewFrameFlexible::forceSixSeatLayout()
{
    if (layoutType_ == 1)
        return;
    // Without seats there is nothing to move: the type, its operation and its page size are set,
    // and the seats are left for initSeats to build.
    if (!teacherSeat_) {
        layoutType_ = 1;
        selectOperation();
        seatsPerPage_ = seatsPerPage();
        return;
    }
    changeSeatlayout(true);
    applySeatSizes();
}

void ActorsSmall32ClassPreviewFrameFlexible::refreshSeats()
{
    if (layoutType_ == 1) {
        updateStudentSeatsShow(0);
    } else {
        // Put off until the event loop has run, so a reset can come in between; hence the second
        // look at teacherSeat_. The list is read when the timer fires, not when it is set.
        QTimer::singleShot(1, this, [this] {
            if (!teacherSeat_)
                return;
            teacherSeat_->layoutSeat();
            teacherSeat_->show();
            // Only the page's seats: the others lie outside the rows and would cover them.
            for (SeatRecord *seat : qAsConst(studentSeats_))
                if (seat->visible)
                    seat->frame->show();
        });
    }
    if (me() && me()->isAssistant())
        operation->updatePageButtons();
}

void ActorsSmall32ClassPreviewFrameFlexible::setTeacherButtonRowsHidden(bool hide)
{
    // This method only hides; false leaves the button rows as they are.
    if (!hide)
        return;
    operation6->buttonRow()->hide();
    operation16->buttonRow()->hide();
}

void ActorsSmall32ClassPreviewFrameFlexible::onUpdatePreviewShow()
{
    for (SeatRecord *seat : qAsConst(studentSeats_))
        if (seat->visible && seat->frame)
            seat->frame->show();
    ClassController *controller = context() ? context()->getClassController() : nullptr;
    // During a screen share the teacher's seat stays hidden. Without a controller the class counts
    // as not sharing.
    if (teacherSeat_ && !(controller && controller->isScreenSharing()))
        teacherSeat_->show();
}

void ActorsSmall32ClassPreviewFrameFlexible::setSeatStripShown(bool shown)
{
    // Read before shown_ changes, so that a repeated call with true does not page again.
    const bool hidden = !shown_;
    shown_ = shown;
    // Paging was skipped while hidden; the floating seats' refresh does not page the sixteen seats.
    if (shown && hidden)
        updateStudentSeatsShow(0);
}

// Showing turns on all frames, blank and off-page ones included, so the paging at the end is
// needed to settle which belong on the page. The records' visible flags are not touched by the
// loop.
void ActorsSmall32ClassPreviewFrameFlexible::setSeatsVisible(bool visible)
{
    if (teacherSeat_)
        teacherSeat_->setVisible(visible);
    for (const QList<SeatRecord *> *list : {&studentSeats_, &blankSeats_})
        for (SeatRecord *seat : *list)
            seat->frame->setVisible(visible);
    if (visible)
        updateStudentSeatsShow(0);
}

bool ActorsSmall32ClassPreviewFrameFlexible::seatMicMutedBefore(const PreviewVideoHolder *holder) const
{
    SeatRecord *seat = recordOf(holder);
    return seat && seat->micMutedBefore;
}

void ActorsSmall32ClassPreviewFrameFlexible::setSeatMicMutedBefore(const PreviewVideoHolder *holder, bool muted)
{
    if (SeatRecord *seat = recordOf(holder))
        seat->micMutedBefore = muted;
}

bool ActorsSmall32ClassPreviewFrameFlexible::showSeatAfterGather(QString actorId)
{
    for (SeatRecord *seat : qAsConst(studentSeats_))
        if (seat->userId == actorId)
            return seat->micMutedBefore;
    return false;
}

// Moves a user's video into a floating window and leaves a placeholder in his seat. floatFromSeat
// fills in holder and seatFrame; null means no window was made and nothing else is changed here.
FloatPreviewFrame *ActorsSmall32ClassPreviewFrameFlexible::changePreviewToFloat(const QString &actorId,
                                                                               StreamType streamType)
{
    PreviewVideoHolder *holder = nullptr;
    PreviewFrame *seatFrame = nullptr;
    FloatPreviewFrame *window = floatFromSeat(actorId, streamType, holder, seatFrame);
    if (!window)
        return nullptr;
    // The teacher has no SeatRecord, so his placeholder is set here directly, as setSeatState does
    // for a student in state 3.
    if (holder == teacherHolder_) {
        if (teacherSeat_) {
            teacherSeat_->showSeat();
            platformText = text(QStringLiteral("seatUpPlatformTeacherText"));
            showPlaceholder(teacherSeat_, platformSeatPicture, platformText);
        }
    } else {
        keepSeatUpOnPlatform(holder, seatFrame);
        playWindowStream(window);
    }
    setLayoutSwitchVisible(false);
    noteSeatsOnPlatformChanged();
    // The window is not part of the strip's layout, so it is hidden on its own when the strip is
    // not shown.
    if (!shown_)
        window->hide();
    return window;
}

void ActorsSmall32ClassPreviewFrameFlexible::setFloatPreviewsVisible(bool visible)
{
    for (FloatPreviewFrame *window : floatWindows())
        window->setVisible(visible);
    for (FloatPreviewFrame *window : gatherWindows())
        window->setVisible(visible);
    if (visible)
        refreshSeats();
}

// Puts a floating seat back. The flag is set around the base call so that an addActorPreview made
// from it does not page before the new start is known.
void ActorsSmall32ClassPreviewFrameFlexible::changeFloatToPreview(const QString &actorId, StreamType streamType)
{
    floatChangeRunning = true;
    Actors1vsNPreviewFrame::changeFloatToPreview(actorId, streamType);
    floatChangeRunning = false;
    noteSeatsOnPlatformChanged();
    // For the user's own seat it ends here, without moving the page or restoring the microphone.
    if (me() && me()->getId() == actorId)
        return;
    if (PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType)) {
        if (layoutType_ == 1)
            if (SeatRecord *seat = recordOf(holder))
                pageStart_ = studentSeats_.indexOf(seat);
        restoreStudentMic(actorId);
    }
    updateStudentSeatsShow(0);
    mayShowLayoutSwitch(false);
}

// Marks a seat whose video went to the primary view. setSeatState does nothing for the teacher, so
// his placeholder and the teacherUpPlatform_ flag are set separately.
void ActorsSmall32ClassPreviewFrameFlexible::seatUpToPlatform(PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    setSeatState(holder, 3, true);
    updateStudentSeatsShow(0);
    if (holder == teacherHolder_) {
        platformText = text(QStringLiteral("seatUpPlatformTeacherText"));
        showPlaceholder(teacherSeat_, platformSeatPicture, platformText);
        teacherUpPlatform_ = true;
        setLayoutSwitchVisible(false);
    } else {
        setLayoutSwitchVisible(false);
        seatStudentUp(holder);
    }
    // The hover bar must not stay on a seat whose video has gone.
    if (seatHoverBar()->attachedHolder() == holder)
        seatHoverBar()->detach(holder);
}

void ActorsSmall32ClassPreviewFrameFlexible::seatDownFromPlatform(PreviewVideoHolder *holder)
{
    // Changing state and paging move frames under a still pointer, which eventFilter could take
    // for a hover; the bar is kept from attaching until the seats have settled.
    seatHoverBar()->setAttachEnabled(false);
    setSeatState(holder, 2, true);
    updateStudentSeatsShow(0);
    seatHoverBar()->setAttachEnabled(true);
    if (holder && holder == teacherHolder_)
        teacherUpPlatform_ = false;
    mayShowLayoutSwitch(false);
    if (holder && holder != teacherHolder_)
        restoreStudentMic(holder->actorId());
    Actors1vsNPreviewFrame::seatDownFromPlatform(holder);
}

FloatPreviewFrame *ActorsSmall32ClassPreviewFrameFlexible::changePreviewToGather(const QString &actorId,
                                                                                StreamType streamType)
{
    qDebug() << "Gather::ActorsSmall32ClassPreviewFrameFlexible::changePreviewToGather";
    PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType);
    if (!holder) {
        qDebug() << "Gather::ActorsSmall32ClassPreviewFrameFlexible::changePreviewToGather:preview is null";
        return nullptr;
    }
    FloatPreviewFrame *window = Actors1vsNPreviewFrame::changePreviewToGather(actorId, streamType);
    // The device changes below are for students only; the teacher's window is returned as it is.
    if (!window || holder == teacherHolder_)
        return window;
    ClassController *controller = context() ? context()->getClassController() : nullptr;
    if (DeviceController *controls = devices()) {
        // A class-wide mute is respected: the student's audio is left alone while it holds, though
        // his video is turned on either way. Without a controller, no such mute is assumed.
        if (!(controller && controller->isMuteAll()))
            controls->muteAudio(false, actorId, true, false);
        controls->muteVideo(false, actorId, false);
    }
    playWindowStream(window);
    return window;
}

void ActorsSmall32ClassPreviewFrameFlexible::changeGatherToPreview(FloatPreviewFrame *window)
{
    qDebug() << "Gather::ActorsSmall32ClassPreviewFrameFlexible::changeGatherToPreview";
    // A window can outlive its holder or user, so all three are checked before the base class puts
    // the seat back.
    if (window && window->previewHolder() && window->previewHolder()->user())
        Actors1vsNPreviewFrame::changeGatherToPreview(window);
    else
        qDebug() << "ActorsSmall32ClassPreviewFrameFlexible::changeGatherToPreview:floatFrame is not valid";
}

void ActorsSmall32ClassPreviewFrameFlexible::changeGaherToPreviewEnd()
{
    qDebug() << "Gather::changeGaherToPreviewEnd";
    if (operation)
        updateStudentSeatsShow(0);
    Actors1vsNPreviewFrame::changeGaherToPreviewEnd();
    setPageArrowsOpacity(1);
}

// Hides seats by transparency rather than hide(), so their visibility and the visible flags stay
// valid for when they come back. For the frames only 0 is special: 0.5 would make them opaque,
// just as 1 does.
void ActorsSmall32ClassPreviewFrameFlexible::setOverlaysOpacity(qreal opacity)
{
    auto apply = [opacity](PreviewFrame *frame) {
        if (!frame)
            return;
        if (opacity == 0)
            frame->makeTransparent();
        else
            frame->makeOpaque();
    };
    apply(teacherSeat_);
    for (const QList<SeatRecord *> *list : {&studentSeats_, &blankSeats_})
        for (SeatRecord *seat : *list)
            apply(seat->frame);
    setWindowOpacity(opacity);
}

void ActorsSmall32ClassPreviewFrameFlexible::tempHideSeatsOnGatherOpen()
{
    setOverlaysOpacity(0);
}

void ActorsSmall32ClassPreviewFrameFlexible::recoverSeatsOnGatherStop()
{
    setOverlaysOpacity(1);
}

void ActorsSmall32ClassPreviewFrameFlexible::onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame)
{
    qDebug() << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::onDoubleClickFloatPreviewFrame:" << frame;
    // The bar lets go before the base class handles the double click, which can take the window
    // away.
    if (frame && frame->previewHolder())
        floatHoverBar()->detach(frame->previewHolder());
    Actors1vsNPreviewFrame::onDoubleClickFloatPreviewFrame(frame);
}

// Puts the hover bar on a seat that moved under the pointer, in the six-seat row only. The event
// is passed on to the base class in either case.
bool ActorsSmall32ClassPreviewFrameFlexible::eventFilter(QObject *watched, QEvent *event)
{
    if (layoutType_ == 1)
        if (PreviewVideoHolder *holder = movedHoveredSeat(watched, event))
            seatHoverBar()->attach(holder);
    return Actors1vsNPreviewFrame::eventFilter(watched, event);
}

// Points into the seat's record, so it must not be kept beyond a reset, which deletes the records.
// Null for the teacher and for holders without a student seat.
bool *ActorsSmall32ClassPreviewFrameFlexible::mutedBeforeUpOf(const PreviewVideoHolder *holder) const
{
    SeatRecord *seat = recordOf(holder);
    return seat ? &seat->micMutedBefore : nullptr;
}

QWidget *ActorsSmall32ClassPreviewFrameFlexible::pageArrow(bool next) const
{
    return next ? nextArrow_ : prevArrow_;
}
