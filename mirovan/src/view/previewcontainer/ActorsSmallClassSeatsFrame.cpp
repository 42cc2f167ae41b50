/*
 * Seats the teacher and arriving students, follows who is up on the platform and handles the
 * switch between row and grid. The concrete container supplies the seat records and layout through
 * virtual functions, while the counts, the teacher's state and the layout type are kept here. An
 * arrival goes through seatArrival, which makes the seats, finds or allocates one and counts the
 * student. Going up, a stream gets its window from floatFromSeat, then keepSeatUpOnPlatform puts
 * the seat in state 3. That state and teacherUpPlatform_ in turn keep mayShowLayoutSwitch from
 * offering the switch.
 */
#include "view/previewcontainer/ActorsSmallClassSeatsFrame.h"

#include "adapter/captureadapter/PlayerAdapter.h"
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
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QEvent>
#include <QPointer>

using smallclassseats::context;
using smallclassseats::maxStudents;
using smallclassseats::me;
using smallclassseats::text;

// No seats are made here: initSeats is pure virtual and cannot be reached in the container while
// its base is still being built. The first seatArrival does it.
ActorsSmallClassSeatsFrame::ActorsSmallClassSeatsFrame(int layoutType, QWidget *parent)
    : Actors1vsNPreviewFrame(parent), layoutType_(layoutType)
{
}

void ActorsSmallClassSeatsFrame::showTeacherShareScreen(const QString &name)
{
    // Before the seats exist the request is dropped, not remembered for later.
    if (teacherSeat_)
        teacherSeat_->showShareScreen(name);
}

void ActorsSmallClassSeatsFrame::hideTeacherShareScreen()
{
    if (teacherSeat_)
        teacherSeat_->hideShareScreen();
}

void ActorsSmallClassSeatsFrame::hidePageButtonsForGather()
{
    // The arrows become transparent but are not hidden, so bringing them back takes another
    // setPageArrowsOpacity call, not show().
    setPageArrowsOpacity(0);
}

void ActorsSmallClassSeatsFrame::setPageArrowsOpacity(qreal opacity)
{
    pageArrow(false)->setWindowOpacity(opacity);
    pageArrow(true)->setWindowOpacity(opacity);
}

QWidget *ActorsSmallClassSeatsFrame::createControlBar(PreviewVideoHolder *holder, QWidget *parent)
{
    QWidget *bar = Actors1vsNPreviewFrame::createControlBar(holder, parent);
    if (bar)
        bar->setFixedHeight(24);
    return bar;
}

int ActorsSmallClassSeatsFrame::countState(int state) const
{
    int count = 0;
    // Each comparison adds 0 or 1: for states 2, 3, 1, 3 countState(3) gives 2.
    for (int i = 0; i < seatCount(); ++i)
        count += seatState(i) == state;
    return count;
}

bool ActorsSmallClassSeatsFrame::hasPlatformSeat() const
{
    return countState(3) > 0;
}

int ActorsSmallClassSeatsFrame::nextPresentSeat(int start) const
{
    // The search starts after start and does not wrap. For states 2, 1, 3, 2 a start of 0 gives 3,
    // passing over the free seat and the one on the platform, and a start of 3 gives 0.
    for (int i = start + 1; i < seatCount(); ++i) {
        if (seatState(i) == 2)
            return i;
    }
    return 0;
}

PreviewVideoHolder *ActorsSmallClassSeatsFrame::seatArrival(const User *user, const char *tooManyLine,
                                                           const char *noSeatLine, bool &known)
{
    // Has to come first, because the teacher branch below hands on teacherSeat_, which is null
    // until the seats are made.
    initSeats();
    PreviewVideoHolder *holder = getActorPreviewById(user->getId());
    known = holder != nullptr;
    // The teacher leaves here, so he is neither held to the student limit nor counted.
    if (user->isTeacher())
        return seatTeacher(teacherHolder_, teacherSeat_, user);
    if (holder)
        return holder;
    // Tested before a frame is allocated, so a refused student takes no seat. With a limit of 5, a
    // new student is refused once studentCount_ is 5.
    if (studentCount_ >= maxStudents()) {
        qDebug() << tooManyLine;
        return nullptr;
    }
    PreviewFrame *frame = allocStudentPreviewFrame(user->getId());
    if (!frame) {
        qDebug() << noSeatLine;
        return nullptr;
    }
    // A roster student is kept: replacing him would delete the record the seats still hold.
    if (!UserManager::instance()->getStudent(user->getId()))
        UserManager::instance()->addStudent(user->getId(), user->getName(), QString(), QString());
    holder = bindFixedSeat(user, frame);
    // The count and the id list grow together, only for a newly bound student; removeJoinedStudent
    // relies on the list to lower the count.
    ++studentCount_;
    joinedStudentIds_.append(user->getId());
    return holder;
}

void ActorsSmallClassSeatsFrame::removeJoinedStudent(const QString &userId)
{
    // An unknown id, or a second removal of the same one, stops here and leaves the count alone.
    if (!joinedStudentIds_.contains(userId))
        return;
    joinedStudentIds_.removeAll(userId);
    --studentCount_;
}

void ActorsSmallClassSeatsFrame::resetStudentSeats()
{
    studentCount_ = 0;
    joinedStudentIds_.clear();
    pageArrow(false)->hide();
    pageArrow(true)->hide();
    // The qualified call runs the base version; a plain reset() would go to the container's
    // override.
    Actors1vsNPreviewFrame::reset();
}

const User *ActorsSmallClassSeatsFrame::removeSeatedPreview(const QString &actorId, StreamType streamType)
{
    const User *user = UserManager::instance()->getUserById(actorId);
    // Cleared before the base removal, so if onFloatPreviewRemoved runs during it, the teacher no
    // longer counts as up and does not hold back the layout switch.
    if (user && user->isTeacher())
        teacherUpPlatform_ = false;
    Actors1vsNPreviewFrame::removeActorPreview(actorId, streamType);
    if (me() && me()->isAssistant() && user && user->isTeacher() && teacherSeat_) {
        teacherSeat_->hideShareScreen();
        teacherSeat_->showSeat();
    }
    return user;
}

void ActorsSmallClassSeatsFrame::seatStudentUp(const PreviewVideoHolder *holder)
{
    // The pointer leads to the flag kept with the seat, so restoreStudentMic later finds the same
    // one. Without a seat the microphone is left as it is.
    if (bool *muted = mutedBeforeUpOf(holder))
        unmuteForPlatform(holder->actorId(), *muted);
}

void ActorsSmallClassSeatsFrame::restoreStudentMic(const QString &actorId)
{
    // The lookup can yield null, which goes straight on, so mutedBeforeUpOf has to accept a null
    // holder.
    if (bool *muted = mutedBeforeUpOf(getActorPreviewById(actorId)))
        restoreMicFromPlatform(actorId, *muted);
}

void ActorsSmallClassSeatsFrame::mayShowLayoutSwitch(bool needInClass)
{
    // One test for every caller: a seat in state 3 floats or holds the primary view, and focusing
    // lasts only while a double click is handled, so the conditions a caller omits never differ.
    if (hasPlatformSeat() || teacherUpPlatform_ || hasFloatPreview() || focusing)
        return;
    // With needInClass set, a missing context or class counts as not in class, and the switch
    // stays as it was.
    if (needInClass) {
        ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
        if (!entry || entry->getStatus() != 2)
            return;
    }
    showLayoutSwitch(true);
}

void ActorsSmallClassSeatsFrame::onFloatPreviewRemoved()
{
    // While focusing is set a double click is still being handled, so a window that goes away then
    // does not bring the switch back.
    if (!hasFloatPreview() && !focusing && !teacherUpPlatform_)
        showLayoutSwitch(true);
}

void ActorsSmallClassSeatsFrame::toggleLayoutType()
{
    // 1 becomes 0 and any other value becomes 1, so an unexpected stored value ends up as the
    // single row.
    layoutType_ = layoutType_ == 1 ? 0 : 1;
    qDebug() << "ActorsSmallClassPreviewFrameFlexible::changeSeatlayout  change to" << layoutType_;
    if (context()) {
        context()->setRuntimeValue(QStringLiteral("smallClassLayout"), QString::number(layoutType_));
        context()->saveLocalData();
    }
}

void ActorsSmallClassSeatsFrame::reportLayoutChange() const
{
    // Reads the current type, so it reports the new layout only when called after the toggle. The
    // row is sent as "5" in one report and "layout_6" in the other.
    const bool row = layoutType_ == 1;
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("54"), QStringLiteral("layout_change"),
                       {{QStringLiteral("tolayout"), row ? QStringLiteral("5") : QStringLiteral("16")}}, 0,
                       QStringLiteral("teacher_layout_change_16_5"));
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Layout_Click"),
        {{QStringLiteral("layout"), row ? QStringLiteral("layout_6") : QStringLiteral("layout_16")}});
}

void ActorsSmallClassSeatsFrame::askToChangeLayout()
{
    if (layoutType_ == 1) {
        // QPointer turns null if this object is deleted during the dialog; self must be tested
        // before layoutType_ is read again, or freed memory would be read.
        const QPointer<ActorsSmallClassSeatsFrame> self = this;
        const bool confirmed = popInquiryDlg(text(QStringLiteral("changelayouttip")), QString(), MainWindow::instance());
        // The seats went with the classroom page while the question was open.
        if (!self || !confirmed)
            return;
    }
    // Counted are the seats on the platform (floating windows and the primary view), as the tip says.
    if (layoutType_ == 1 || platformSeatCount(true) < 5) {
        // Leaving the row is not limited by the platform; leaving the grid is: with 4 seats up the
        // change goes ahead, with 5 the tip below appears.
        changeSeatlayout(true);
        applySeatSizes();
        return;
    }
    popTipDialogWithKey(QStringLiteral("cannotChangeTo6SeatsLayout"), true, MainWindow::instance());
}

void ActorsSmallClassSeatsFrame::adjustBoardContent()
{
    MainViewsCenter *views = MainViewsCenter::instance();
    if (ClassBoard *board = views ? views->classBoard() : nullptr)
        board->ajustClassBoradContentSizeAndPos();
}

FloatPreviewFrame *ActorsSmallClassSeatsFrame::floatFromSeat(const QString &actorId, StreamType streamType,
                                                             PreviewVideoHolder *&holder, PreviewFrame *&seatFrame)
{
    holder = getActorPreviewByType(actorId, streamType);
    if (!holder)
        return nullptr;
    // Taken before the base makes the window, since the holder may have no frame afterwards.
    // Without a holder seatFrame is not written, so callers check holder first.
    seatFrame = holder->previewFrame();
    return Actors1vsNPreviewFrame::changePreviewToFloat(actorId, streamType);
}

void ActorsSmallClassSeatsFrame::keepSeatUpOnPlatform(PreviewVideoHolder *holder, PreviewFrame *seatFrame)
{
    // A frame the holder still has is kept; only a lost one is replaced by the seat's.
    if (!holder->previewFrame() && seatFrame)
        holder->setPreviewFrame(seatFrame);
    // The state is set before the refresh so that the refresh already sees the seat as up;
    // direction 0 stays on the current page.
    setSeatState(holder, 3, true);
    updateStudentSeatsShow(0);
    seatStudentUp(holder);
}

void ActorsSmallClassSeatsFrame::playWindowStream(const FloatPreviewFrame *window)
{
    PreviewVideoHolder *own = window->previewHolder();
    // qobject_cast gives null for a null source or another type, so a window without a holder or
    // with a different source is left alone.
    if (auto *player = qobject_cast<PlayerAdapter *>(own ? own->videoSource() : nullptr))
        player->controlPlay(own->streamTypes());
}

PreviewVideoHolder *ActorsSmallClassSeatsFrame::movedHoveredSeat(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::Move)
        return nullptr;
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        // The hover bar must belong to this very holder; a moved seat without video, or one the
        // bar is not on, gives null.
        if (holder->previewFrame() == watched && holder->videoSource() && seatHoverBar()->attachedHolder() == holder) {
            qDebug().noquote() << "ActorsSmallClassPreviewFrameFlexible::eventFilter: seat_position changed:" +
                                      holder->actorId();
            return holder;
        }
    }
    return nullptr;
}
