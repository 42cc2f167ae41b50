/*
 * Runs one gathering from the opening to the restored classroom. init() wires the session's
 * signals by the user's role, and enter() registers that session. An opening builds the view and
 * hides the classroom, then a timer queues the seats and a second timer chain lays them one by one
 * into a 5 by 6 grid. slot_gatherStop() undoes this in one pass. mGatherOpend is the state the
 * delayed and queued slots check first, because a close can come between their posting and their
 * run. Places in studentPositions_ last for one gathering.
 */
#include "view/gather/GatherManager.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/classroomexecutivecenter/ClassRoomExecutiveCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "report/ClickEvents.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/gather/GatherCloudParam.h"
#include "view/gather/GatherHost.h"
#include "view/gather/GatherImSession.h"
#include "view/gather/GatherMusicPlayer.h"
#include "view/gather/GatherView.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <QTimer>
#include <QWindow>
#include <QWidget>

namespace {

const User *currentUser()
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

bool currentUserIsTeacher()
{
    const User *user = currentUser();
    return user && user->isTeacher();
}

ClassController *classController()
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getClassController() : nullptr;
}

// Without a class controller this does nothing, so a close may call it at any time, even when no
// gathering was open.
void setGatherFlag(bool open)
{
    if (ClassController *controller = classController())
        controller->setGatherOpen(open);
}

// The popups a student's "start" closes, by object name, in this order.
const char *const kPopupNames[] = {"cloudBoxFrame",      "helpPage",          "assessmentDialog",
                                   "studentRankDialog",  "StudentGroupDialog", "deviceTestDialog"};

} // namespace

GatherManager::GatherManager(GatherHost *host, QObject *parent)
    : QObject(parent), host_(host)
{
}

GatherImSession *GatherManager::session() const
{
    return session_;
}

GatherView *GatherManager::gatherView() const
{
    return mGatherView;
}

GatherMusicPlayer *GatherManager::musicPlayer() const
{
    return musicPlayer_;
}

// Unregistering comes before the delete, and registered_ tells whether there is anything to
// unregister: leave() has already done it in the usual order of calls. The classroom views are not
// restored here; that is the work of slot_gatherStop(), which leave() runs.
GatherManager::~GatherManager()
{
    qDebug() << "Gather::~GatherManager()";
    // The classroom session must not keep handing messages to a deleted session.
    DefaultImSession *im = DefaultImSession::instance();
    if (registered_ && im)
        im->unregisterToolSession(session_);
    // An open view belongs to the main window: it must not stay over the board without its manager.
    if (mGatherView)
        mGatherView->deleteLater();
    delete session_.data();
}

// A configured address wins; an empty or absent setting falls back to the first built-in song, so
// the built-in list must not be empty.
QString GatherManager::defaultMusicUrl()
{
    const ClientContext *context = ClientContext::instance();
    const QString configured = context ? context->getConfigValue(QStringLiteral("gatherDefaultMusicUrl")) : QString();
    return configured.isEmpty() ? GatherView::builtInSongs().first().url : configured;
}

void GatherManager::init()
{
    qDebug() << "Gather::init()";
    // A second pass would connect the signals again, and one "start" would then run its slots
    // twice.
    if (initialised_) {
        qDebug() << "Gather::init() already init";
        return;
    }
    if (!session_)
        session_ = new GatherImSession;
    const User *user = currentUser();
    // Returning before initialised_ is set lets a later init() try again once a user is known; the
    // session is kept and nothing has been connected yet.
    if (!user || (!user->isTeacher() && !user->isStudent()))
        return;
    if (user->isStudent()) {
        // Direct slots run in the order of their connection: the count goes up first, then the
        // gathering opens, then the popups close. Keep the count direct, since the queued close
        // below compares against it.
        connect(session_, &GatherImSession::signal_recvGaterhOpen, this, [this] { ++startsTold_; },
                Qt::DirectConnection);
        connect(session_, &GatherImSession::signal_recvGaterhOpen, this, &GatherManager::slot_gatherOpen,
                Qt::DirectConnection);
        // The close runs a turn after it is told, the open at once: a close told before a later
        // "start" is dropped, or a late joiner's answer from the teacher ("joinAck", a teacher
        // joining to the session) would close the gathering his "start" had just opened, with
        // the music sent after it.
        connect(session_, &GatherImSession::signal_recvGatherClose, this, [this] {
            // The count is taken when the close is told and compared when it runs. With an "end"
            // and a "start" told in the same turn, 0 is kept, the count becomes 1 and the close is
            // dropped. With "start" then "end", 1 is kept and still matches, so the gathering
            // closes.
            const int starts = startsTold_;
            QMetaObject::invokeMethod(this, [this, starts] {
                if (starts == startsTold_)
                    slot_gatherStop();
            }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
        connect(session_, &GatherImSession::signal_recvGaterhOpen, this, &GatherManager::closePopupDialog,
                Qt::DirectConnection);
    } else {
        // Queued, so the answers to a student are sent a turn later and not from inside the
        // session's own handling of the message.
        connect(session_, &GatherImSession::signal_recvStudentJoin, this, &GatherManager::slot_recvStudentJoin,
                Qt::QueuedConnection);
        connect(session_, &GatherImSession::signal_recvStudentSyncStateReq, this,
                &GatherManager::slot_recvStudentSyncStateReq, Qt::QueuedConnection);
    }
    initialised_ = true;
    closing_ = false;
    enter();
}

// Split from init() so a board can come back after leave(): the role's connections made by init()
// stay in place, and only the registration is renewed.
void GatherManager::enter()
{
    qDebug() << "Gather::enter()";
    if (!initialised_) {
        qDebug() << "Gather::enter() not init";
        return;
    }
    closing_ = false;
    if (DefaultImSession *im = DefaultImSession::instance()) {
        im->registerToolSession(session_);
        registered_ = true;
    }
}

// The session is unregistered first, so that no further "start" is handed over while the gathering
// is being closed.
void GatherManager::leave()
{
    qDebug() << "Gather::leave()";
    if (!initialised_) {
        qDebug() << "Gather::leave() not init";
        return;
    }
    if (DefaultImSession *im = DefaultImSession::instance())
        im->unregisterToolSession(session_);
    registered_ = false;
    disconnectSignals();
    slot_gatherStop();
    // This is the object's own reset(), not that of the unique_ptr: the parameters object stays
    // allocated, and the next opening calls initParams() on it again.
    if (cloudParam_)
        cloudParam_->reset();
}

// The click is reported after the opening was tried, whether or not slot_gatherOpen() went through
// with it.
void GatherManager::open()
{
    qDebug() << "Gather::open()";
    if (!initialised_) {
        qDebug() << "Gather::open() not init";
        return;
    }
    slot_gatherOpen();
    reportUserOpt(QStringLiteral("common"), QStringLiteral("66"), QStringLiteral("AggregationMode_Click_FallIn"),
                  ReportParams(), QString(), 0);
    SensorsReportManager::instance()->track(ClickEvent::PC_AggregationMode_FallIn_Click);
}

// Shared by the teacher's button and a student's received "start". The checks come before anything
// is changed, so a refused opening leaves the classroom as it was. The view is built and shown
// here, but the seats move later, in slot_gatherdelayMoveViews().
void GatherManager::slot_gatherOpen()
{
    qDebug() << "Gather::slot_gatherOpen";
    if (!initialised_) {
        qDebug() << "Gather::slot_gatherOpen:not init";
        return;
    }
    QWidget *board = host_ ? host_->classBoard() : nullptr;
    QWidget *header = host_ ? host_->headerBar() : nullptr;
    if (!board || !header) {
        qWarning() << "error:GatherManager::open but classBoard is null,maybe already leave room";
        return;
    }
    const User *user = currentUser();
    if (!user)
        return;
    if (mGatherOpend) {
        qDebug() << "Gather::open:but already opened";
        return;
    }
    // closing_ is true only while slot_gatherStop() runs, so this is met when something called
    // during the close asks to open again. The retry goes through all the checks anew.
    if (closing_) {
        QTimer::singleShot(kReopenWhileClosingMs, this, &GatherManager::slot_gatherOpen);
        return;
    }
    if (mGatherView)
        mGatherView->deleteLater();
    if (!cloudParam_)
        cloudParam_ = std::make_unique<GatherCloudParam>();
    // Must precede the uses of the parameters below: the music list goes into the view now, and
    // the capture values are read when the own seat is found.
    cloudParam_->initParams();
    // Each gathering gets a player of its own; slot_gatherStop() stops it and schedules its
    // deletion.
    musicPlayer_ = new GatherMusicPlayer(this, session_);

    mGatherView = new GatherView(host_->mainWindow());
    mGatherView->setScaleFactor(getViewScaleFactor());
    mGatherView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mGatherView->setupUi(musicPlayer_, cloudParam_->musicList());
    placeView();
    mGatherView->show();
    mGatherView->raise();

    // Set before the signals are connected, since slots such as slot_previewAdded() drop their
    // call while it is false.
    mGatherOpend = true;
    connectSignals();
    hideClassViews();
    // On a student's client place 0 is kept for that student, so the others are numbered from 1.
    // On the teacher's client the first student laid takes 0.
    nextStudentPos_ = user->isStudent() ? 1 : 0;
    studentPositions_.clear();
    if (user->isTeacher()) {
        if (session_)
            session_->sendGatherStart(QString());
        ClassController *controller = classController();
        // The call is a toggle, so it may be made only while everybody is muted; otherwise opening
        // the gathering would mute the class.
        if (controller && controller->isMuteAll())
            ClassRoomExecutiveCenter::instance()->toggleMuteAll();
    }
    // Runs from the event loop after this method has returned, so handlers connected directly to
    // signal_gatherOpen are done before the first seat moves.
    QTimer::singleShot(1, this, &GatherManager::slot_gatherdelayMoveViews);
    emit signal_gatherOpen();
}

// Covers the board exactly and starts below the header bar. It is also called when the board
// changes its size during a gathering.
void GatherManager::placeView()
{
    QWidget *board = host_ ? host_->classBoard() : nullptr;
    if (!mGatherView || !board)
        return;
    mGatherView->setFixedSize(board->width(), board->height());
    QWidget *header = host_->headerBar();
    if (header)
        mGatherView->move(0, header->height());
}

// The view's measures are scaled by the board's height: 724 pixels give 1.0 and 1086 give 1.5.
// Without a board the factor is 1.
float GatherManager::getViewScaleFactor() const
{
    QWidget *board = host_ ? host_->classBoard() : nullptr;
    const float scale = board ? float(board->height() / 724.0) : 1.0f;
    qDebug() << "gather::getViewScaleFactor:" << scale;
    return scale;
}

// A close leaves these connections standing, and the board and the seat container live on after
// it. Dropping the old ones first keeps a second gathering from getting each signal twice.
void GatherManager::connectSignals()
{
    disconnectSignals();
    // The host hands the board out as a plain QWidget, which does not declare this signal, hence
    // the connection by name. It is resolved at run time, so renaming the signal or the slot would
    // not be caught by the compiler.
    if (QWidget *board = host_ ? host_->classBoard() : nullptr)
        viewConnections_ << connect(board, SIGNAL(signal_sizeChanged()), this, SLOT(slot_classBoardChanged()),
                                    Qt::QueuedConnection);
    // Queued because the slot hides the view and gives up its seats, which should not happen while
    // the view is still emitting.
    if (mGatherView)
        viewConnections_ << connect(mGatherView, &GatherView::signal_gatherStop, this, &GatherManager::slot_gatherStop,
                                    Qt::QueuedConnection);
    if (ActorsPreviewFrame *container = host_ ? host_->seatContainer() : nullptr) {
        viewConnections_ << connect(container, &ActorsPreviewFrame::signal_previewAdded, this,
                                    &GatherManager::slot_previewAdded, Qt::QueuedConnection);
        viewConnections_ << connect(container, &ActorsPreviewFrame::signal_previewRemoved, this,
                                    &GatherManager::slot_previewRemoved, Qt::QueuedConnection);
    }
}

void GatherManager::disconnectSignals()
{
    for (const QMetaObject::Connection &connection : qAsConst(viewConnections_))
        disconnect(connection);
    viewConnections_.clear();
}

namespace {

// The floating tool bar stays a window while gathered, unseen: it must not take the clicks meant
// for the gather view below it (its close and mute buttons lie under the bar's right edge).
void setSeenAndTouchable(QWidget *explore, bool on)
{
    explore->setWindowOpacity(on ? 1 : 0);
    if (QWindow *window = explore->windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, !on);
}

} // namespace

// Uses host_ unchecked: the one caller has already got a board and a header from it. Whatever is
// hidden here needs its counterpart in restoreClassViews().
void GatherManager::hideClassViews()
{
    if (QWidget *explore = host_->floatExploreFrame()) {
        setSeenAndTouchable(explore, false);
        // Its student group and chat windows are windows of their own: the bar's opacity misses them.
        if (auto *bar = qobject_cast<FloatExploreFrame *>(explore))
            bar->fadeOutWindows();
    }
    if (ActorsPreviewFrame *container = host_->seatContainer())
        container->tempHideSeatsOnGatherOpen();
    if (QWidget *layer = host_->transparentLayer())
        layer->setVisible(false);
    host_->hideBoardContent();
}

void GatherManager::restoreClassViews()
{
    if (!host_)
        return;
    if (QWidget *explore = host_->floatExploreFrame()) {
        setSeenAndTouchable(explore, true);
        if (auto *bar = qobject_cast<FloatExploreFrame *>(explore))
            bar->fadeInWindows();
    }
    if (ActorsPreviewFrame *container = host_->seatContainer())
        container->recoverSeatsOnGatherStop();
    if (QWidget *layer = host_->transparentLayer())
        layer->setVisible(true);
    host_->recoverBoardContent();
}

void GatherManager::slot_gatherdelayMoveViews()
{
    // The gathering may have been closed between the timer's start and now; moving seats would
    // then take them from the restored classroom.
    if (!mGatherOpend) {
        qDebug() << "GatherManager::slot_gatherdelayMoveViews:already closed";
        return;
    }
    setGatherFlag(true);
    if (ActorsPreviewFrame *container = host_->seatContainer()) {
        container->hidePageButtonsForGather();
        // Anything queued since the opening is found again among the holders, so starting from an
        // empty queue loses nothing.
        pendingQueue_.clear();
        for (PreviewVideoHolder *holder : container->holders()) {
            addSinglePreviewToQueue(holder);
            adjustToGatherCaptureParamIfIsMe(holder);
        }
    }
    slot_moveFloatPreviewToGatherPos();
    // Students do not start music themselves; theirs follows the teacher's commands from the
    // session.
    if (currentUserIsTeacher())
        startGatherMusic();
}

void GatherManager::startGatherMusic()
{
    if (!musicPlayer_)
        return;
    const QVector<GatherMusicItem> songs = cloudParam_ ? cloudParam_->musicList() : QVector<GatherMusicItem>();
    musicPlayer_->play(songs.isEmpty() ? defaultMusicUrl() : songs.first().url);
}

// Lets through only holders that can be laid: with a user and with a stream. A student without a
// stream gets a name on a free seat instead, from fillStudentSeatNames().
void GatherManager::addSinglePreviewToQueue(PreviewVideoHolder *holder)
{
    if (!holder || !holder->user() || !host_->seatContainer()) {
        qDebug() << "Gather::changeSinglePreviewToGather:previw is null or actor is null";
        return;
    }
    if (holder->streamTypes() == StreamTypeNone)
        return;
    qDebug().noquote() << "Gather::changeSinglePreviewToGather:user:" + holder->user()->getId() +
                              ",name:" + holder->user()->getName();
    addPreviewToPendingQueue(holder);
}

// Duplicates are found by user id and not by holder, so a user whose preview was made anew while
// waiting is still laid once. Entries whose holder has been destroyed are passed over.
void GatherManager::addPreviewToPendingQueue(PreviewVideoHolder *holder)
{
    if (const User *user = holder->user()) {
        for (const QPointer<PreviewVideoHolder> &queued : qAsConst(pendingQueue_)) {
            if (queued && queued->user() && queued->user()->getId() == user->getId()) {
                qDebug().noquote() << "gather::addPreviewToPendingQueue already exist::" + user->getId();
                return;
            }
        }
    }
    pendingQueue_.append(holder);
}

// Keeps a preview that was removed before its turn from being laid. One entry at most exists for a
// user, so the search ends at the first match.
void GatherManager::removePreviewFromQueueIfExist(const QString &userId)
{
    for (int i = 0; i < pendingQueue_.size(); ++i) {
        const QPointer<PreviewVideoHolder> &queued = pendingQueue_.at(i);
        if (queued && queued->user() && queued->user()->getId() == userId) {
            pendingQueue_.removeAt(i);
            qDebug().noquote() << "gather::removePreviewFromQueueIfExist::" + loggedMessage(userId);
            return;
        }
    }
}

// One step of a chain: it lays the first seat in the queue and calls itself again after
// kSeatChainMs. Three queued seats are laid at about 0, 50 and 100 ms, and the step at 150 ms
// finds the queue empty and writes the names. Spreading the moves lets the event loop run between
// them.
void GatherManager::slot_moveFloatPreviewToGatherPos()
{
    ActorsPreviewFrame *container = host_ ? host_->seatContainer() : nullptr;
    if (!container || !mGatherView) {
        qDebug() << "GatherManager::slot_moveFloatPreviewToGatherPos:mGatherView is null";
        return;
    }
    if (pendingQueue_.isEmpty()) {
        fillStudentSeatNames();
        mGatherView->refreshView();
        return;
    }
    PreviewVideoHolder *holder = pendingQueue_.first();
    // The queue holds weak pointers, so a holder destroyed while waiting reads as null. Its entry
    // is still removed below and the chain goes on.
    if (holder && holder->user()) {
        const User *user = holder->user();
        // From here until the close the frame is in the gather view's care; slot_gatherStop()
        // collects the frames and hands them back. A null result means there is nothing to lay for
        // this user.
        FloatPreviewFrame *frame = container->changePreviewToGather(user->getId(), holder->streamTypes());
        if (frame && user->isTeacher()) {
            mGatherView->addTeacherPreview(frame);
            frame->setVisible(true);
        } else if (frame) {
            int row = 0;
            int column = 0;
            getOrAssignStudentPos(holder, row, column);
            mGatherView->addStudentPreview(row, column, frame);
            frame->setVisible(true);
        }
    }
    pendingQueue_.removeFirst();
    QTimer::singleShot(kSeatChainMs, this, &GatherManager::slot_moveFloatPreviewToGatherPos);
}

// A student laid before in this gathering gets the same place back, as the place is not dropped
// when the preview is removed. Without a user, row and column stay as the caller set them.
void GatherManager::getOrAssignStudentPos(const PreviewVideoHolder *holder, int &row, int &column)
{
    if (!holder || !holder->user()) {
        qWarning() << "error:Gather::getOrAssignStudentPos:preview or user of preview is null";
        return;
    }
    const QString id = holder->user()->getId();
    auto stored = studentPositions_.constFind(id);
    if (stored != studentPositions_.constEnd()) {
        row = stored->first;
        column = stored->second;
        return;
    }
    assignStudentPos(id, row, column);
}

void GatherManager::assignStudentPos(const QString &userId, int &row, int &column)
{
    const User *me = currentUser();
    if (!me)
        return;
    // The own seat is fixed at the first place and does not use up a number, since the count on a
    // student's client began at 1.
    if (me->isStudent() && me->getId() == userId) {
        row = 0;
        column = 0;
        studentPositions_.insert(userId, {row, column});
        qDebug() << "Gather::assignStudentPos:row:" << row << ",cloum:" << column << ",my self";
        return;
    }
    // Numbers run along the rows: 7 gives row 7 / 6 = 1 and column 7 % 6 = 1, the second seat of
    // the second row.
    row = nextStudentPos_ / kColumns;
    column = nextStudentPos_ % kColumns;
    studentPositions_.insert(userId, {row, column});
    ++nextStudentPos_;
    qDebug() << "Gather::assignStudentPos:row:" << row << ",cloum:" << column;
}

// Looks up without assigning, unlike getOrAssignStudentPos(). When it returns false, row and
// column are untouched.
bool GatherManager::studentPos(const QString &userId, int &row, int &column) const
{
    auto stored = studentPositions_.constFind(userId);
    if (stored == studentPositions_.constEnd())
        return false;
    row = stored->first;
    column = stored->second;
    return true;
}

// Labels the seats left free once the queue has run dry: first come the students who have neither
// a place nor a stream, then the remaining seats are blanked up to kStudentSeats.
void GatherManager::fillStudentSeatNames()
{
    const User *me = currentUser();
    ActorsPreviewFrame *container = host_->seatContainer();
    if (!me || !container || !mGatherView)
        return;
    // A local count, so that a name does not reserve its seat. With 8 places given, the first name
    // goes to row 1, column 2; a student laid later takes that very seat, and the next run moves
    // the names on by one.
    int number = nextStudentPos_;
    for (const PreviewVideoHolder *holder : container->holders()) {
        const User *user = holder->user();
        if (!user || !user->isStudent() || hasStudentPos(user->getId()) || holder->streamTypes() != StreamTypeNone)
            continue;
        // On a student's client the name is left empty: the names of classmates without a stream
        // are shown to the teacher alone.
        mGatherView->setSeatName(number / kColumns, number % kColumns, me->isTeacher() ? user->getName() : QString());
        ++number;
    }
    for (; number < kStudentSeats; ++number)
        mGatherView->setSeatName(number / kColumns, number % kColumns, QString());
}

void GatherManager::slot_previewAdded(PreviewVideoHolder *holder)
{
    if (!mGatherOpend)
        return;
    qDebug().noquote() << "Gather::slot_previewAdded:mGatherOpend do work"
                       << (holder && holder->user() ? holder->user()->getId() : QString());
    addSinglePreviewToQueue(holder);
    // A size of 1 means the queue was empty before, so laying is started here. With more entries
    // waiting, the running chain reaches the new one by itself.
    if (pendingQueue_.size() == 1)
        slot_moveFloatPreviewToGatherPos();
}

// The preview may be laid in the view or still be waiting, so both are handled. The queue is
// cleaned even when no gathering is open. The student's place in the grid is kept for a return.
void GatherManager::slot_previewRemoved(const QString &userId, const QString &userType)
{
    if (mGatherOpend && mGatherView) {
        qDebug() << "Gather::slot_previewRemoved:mGatherOpend do work";
        if (userType == QLatin1String("teacher"))
            mGatherView->removeTeacherPreview();
        else if (userType == QLatin1String("student"))
            mGatherView->removeStudentPreview(userId);
    }
    removePreviewFromQueueIfExist(userId);
}

void GatherManager::slot_classBoardChanged()
{
    qDebug() << "Gather::slot_classBoardChanged";
    if (mGatherOpend)
        placeView();
}

// Called for each holder at the opening but acts on the own one alone, and only if it has a
// stream. The present values are saved first so that the close can put them back.
void GatherManager::adjustToGatherCaptureParamIfIsMe(const PreviewVideoHolder *holder)
{
    const User *me = currentUser();
    if (!host_->seatContainer() || !holder || !holder->user() || !cloudParam_ || !me)
        return;
    if (holder->user()->getId() != me->getId() || holder->streamTypes() == StreamTypeNone)
        return;
    const int bitrate = cloudParam_->captureBitrate();
    const int fps = cloudParam_->captureFps();
    const QSize resolution = cloudParam_->encodedResolution();
    qDebug() << "Gather::adjust my capture param:bitRate:" << bitrate << ",fps:" << fps
             << ",encodeReslution:" << resolution;
    // The cast gives null when the video source is not a camera adapter; the zero bitrate then
    // records that there is nothing to restore.
    auto *capture = qobject_cast<CaptureAdapter *>(holder->videoSource());
    if (!capture) {
        mPreviewCaptureBitRate = 0;
        savedCaptureFps_ = 0;
        qDebug() << "Gather::ajust my capture param,but capture is null";
        return;
    }
    myCapture_ = capture;
    // Must be read before the setters below, or the gather values themselves would be saved and
    // later "restored".
    mPreviewCaptureBitRate = capture->bitrate();
    savedCaptureFps_ = capture->fps();
    savedEncodedResolution_ = capture->encodedResolution();
    capture->setEncodedParameters(bitrate, fps);
    capture->setEncodedResolution(resolution);
    // A capture that is already running is started again after the change; one that is stopped is
    // left stopped.
    if (capture->isStarted())
        capture->start();
}

// Does nothing when no camera was adjusted, or when it has been destroyed since, which turns the
// weak pointer null. Clearing the saved state afterwards makes a second call harmless.
void GatherManager::adjustCaptureParamBack()
{
    if (!myCapture_ || mPreviewCaptureBitRate == 0) {
        qDebug() << "GatherManager::adjustCaptureParamBack:mMyFloatPreviewFrame is null or mPreviewCaptureBitRate=0:BitRate:"
                 << mPreviewCaptureBitRate;
        myCapture_ = nullptr;
        return;
    }
    myCapture_->setEncodedParameters(mPreviewCaptureBitRate, savedCaptureFps_);
    myCapture_->setEncodedResolution(savedEncodedResolution_);
    qDebug() << "gather::adjustCaptureParamBack:bitrate:" << mPreviewCaptureBitRate << ",fps:" << savedCaptureFps_
             << ",resolution:" << savedEncodedResolution_;
    myCapture_ = nullptr;
    mPreviewCaptureBitRate = 0;
}

// Brings a late joiner up to date. The "start" goes before the music because a student's client
// makes its music player only when its gathering opens.
void GatherManager::slot_recvStudentJoin(const QString &userId)
{
    if (!mGatherOpend || !session_ || !musicPlayer_)
        return;
    session_->sendGatherStart(userId);
    musicPlayer_->syncToUser(userId);
}

void GatherManager::slot_recvStudentSyncStateReq(const QString &userId)
{
    // An answer is sent even when no gathering is open: the "end" closes the view of a student
    // whose client missed the close.
    if (!mGatherOpend) {
        if (session_)
            session_->sendGatherEnd(userId);
        return;
    }
    slot_recvStudentJoin(userId);
}

void GatherManager::closePopupDialog()
{
    QWidget *window = host_ ? host_->mainWindow() : nullptr;
    if (window) {
        for (const char *name : kPopupNames) {
            // The search covers all descendants of the main window and may find several popups of
            // one name; each visible one is closed.
            for (QWidget *popup : window->findChildren<QWidget *>(QLatin1String(name))) {
                if (popup->isVisible())
                    popup->close();
            }
        }
    }
    if (host_)
        host_->closeModalDialog();
}

// Used by the view's close button, by a received "end" and by leave(). It may be called without an
// open gathering: the queue and the flag are cleared first, and the rest is skipped.
void GatherManager::slot_gatherStop()
{
    pendingQueue_.clear();
    setGatherFlag(false);
    qDebug() << "Gather::slot_gatherStop";
    if (!mGatherOpend) {
        qDebug() << "Gather::slot_gatherStop:not opened";
        return;
    }
    // Cleared before anything else is undone, so that a slot called meanwhile sees the gathering
    // as closed. closing_ makes an opening asked for during this pass wait.
    mGatherOpend = false;
    closing_ = true;
    if (currentUserIsTeacher() && session_)
        session_->sendGatherEnd(QString());
    if (musicPlayer_)
        musicPlayer_->stop();
    adjustCaptureParamBack();
    if (mGatherView) {
        // The seats must go back to the container before the view is deleted, or the frames laid
        // in it could go with it. The closing call to the container comes after the last frame.
        const QList<FloatPreviewFrame *> frames = mGatherView->stopGatherPreview();
        if (ActorsPreviewFrame *container = host_ ? host_->seatContainer() : nullptr) {
            for (FloatPreviewFrame *frame : frames)
                container->changeGatherToPreview(frame);
            container->changeGaherToPreviewEnd();
        } else {
            qDebug() << "Gather::GatherView::stopGatherPreview:actorsPreview is null";
        }
        mGatherView->hide();
        // Deleted later, since events for the view may still be under way; the pointer is cleared
        // at once so that a waiting step of the seat chain finds no view and stops.
        mGatherView->deleteLater();
        mGatherView = nullptr;
    }
    if (musicPlayer_)
        musicPlayer_->deleteLater();
    restoreClassViews();
    studentPositions_.clear();
    // Lifted before the signal, so a handler that opens a new gathering is not put off by the
    // retry timer.
    closing_ = false;
    emit signal_gatherClose();
}
