/*
 * Keeps the row of seats of a class with several users and moves seats between that row, floating
 * windows and gather windows. The base class does the adding and removing; the overrides here
 * compare the size of previews before and after, then announce the change and fix the seat sizes.
 * arrangeSeats decides the order in the row, and placedFrames remembers which frames it put there.
 * Two control frames follow the pointer, seatBar over the row and floatBar over the windows. The
 * last methods bind fixed seats to users and adjust microphone and video as seats move.
 */
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/RyFloatPreviewFrame.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/SimplePreviewControlBar.h"
#include "view/previewframe/SmallClassPreviewControlBar.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>
#include <algorithm>

PreviewBoxLayout::PreviewBoxLayout(Actors1vsNPreviewFrame *container)
    : container_(container)
{
}

// Tells the container only when the width changes, so a new height or position alone causes no
// refresh. The width is stored before the call: if the refresh leads to another layout pass at the
// same width, that pass stops at the comparison instead of calling back again.
void PreviewBoxLayout::setGeometry(const QRect &rect)
{
    QHBoxLayout::setGeometry(rect);
    if (rect.width() == lastWidth_)
        return;
    lastWidth_ = rect.width();
    container_->onSeatRowResized();
}

Actors1vsNPreviewFrame::Actors1vsNPreviewFrame(QWidget *parent)
    : ActorsPreviewFrame(parent)
{
    seatBar = new PreviewControlFrameEx(MainWindow::instance());
    seatBar->setupUi();
    seatBar->resize(210, 34);
    seatBar->hide();
    floatBar = new RyPreviewControlFrame(MainWindow::instance());
    floatBar->setupUi();
    floatBar->resize(210, 34);
    floatBar->hide();
}

Actors1vsNPreviewFrame::~Actors1vsNPreviewFrame()
{
    // Both control frames were created on the main window, so they would outlive this strip if
    // they were not disposed of here.
    seatBar->deleteLater();
    floatBar->deleteLater();
}

void Actors1vsNPreviewFrame::initLayout()
{
    if (seatLayout)
        return;
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    seatRow = new QWidget(this);
    // Equal stretches on both sides keep the row in the middle.
    outer->addStretch(1);
    outer->addWidget(seatRow);
    outer->addStretch(1);
    // The argument is the container to notify of width changes, not a Qt parent; the row gets the
    // layout through setLayout below.
    auto *row = new PreviewBoxLayout(this);
    // With seats 176 wide, five of them take 5 * 176 + 4 * 4 = 896 pixels.
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    seatRow->setLayout(row);
    seatRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    seatRow->setFixedHeight(99);
    // seatLayout is the inner row, not the outer layout, since seats are added to and removed from
    // it. It also serves as the mark that the layout has been built.
    seatLayout = row;
}

void Actors1vsNPreviewFrame::reset()
{
    ActorsPreviewFrame::reset();
    seatBar->setAttachEnabled(true);
    floatBar->setAttachEnabled(true);
    // These frames belong to the seats before the reset; left in the list, they would be passed to
    // removeWidget by the next arrangeSeats.
    placedFrames.clear();
    emit signal_previewNumChanged(previews.size());
    adjustPreviewFrameSize();
}

// The number signal goes out for each successful call, the added signal only when the list grew.
// Going from 3 seats to 4 sends both; a further stream put into one of the 4 sends the number
// alone.
PreviewVideoHolder *Actors1vsNPreviewFrame::addActorPreview(const User *user, QObject *source,
                                                            VideoSourceType sourceType, StreamType streamType)
{
    if (!user || !source)
        return nullptr;
    const int before = previews.size();
    PreviewVideoHolder *holder = ActorsPreviewFrame::addActorPreview(user, source, sourceType, streamType);
    if (holder) {
        emit signal_previewNumChanged(previews.size());
        adjustPreviewFrameSize();
        // A new seat is announced (the share's seat strip borrows it); the same stream again is not.
        if (previews.size() != before)
            emit signal_previewAdded(holder);
    }
    return holder;
}

void Actors1vsNPreviewFrame::removeActorPreview(const QString &actorId, StreamType streamType)
{
    const int before = previews.size();
    // The role is read before the holder goes: the gather view removes a teacher and a student
    // seat by it.
    const PreviewVideoHolder *removed = getActorPreviewByType(actorId, streamType);
    const QString role = removed && removed->user() ? removed->user()->getType() : QString();
    ActorsPreviewFrame::removeActorPreview(actorId, streamType);
    // A request that matches no seat leaves the size as it was, so nothing is announced.
    if (previews.size() != before) {
        emit signal_previewNumChanged(previews.size());
        adjustPreviewFrameSize();
        // Announced like an added seat: the gather manager and the share's seat strip drop theirs.
        emit signal_previewRemoved(actorId, role);
    }
}

void Actors1vsNPreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview)
{
    const int before = previews.size();
    // arrangeSeats hands each listed frame to removeWidget, so the frame has to leave the list
    // while the holder can still name it, before the base class takes the seat apart.
    if (holder && holder->previewFrame())
        placedFrames.removeAll(holder->previewFrame());
    ActorsPreviewFrame::removeActorPreviewInternal(holder, destroyPreview);
    if (previews.size() != before) {
        emit signal_previewNumChanged(previews.size());
        adjustPreviewFrameSize();
    }
}

void Actors1vsNPreviewFrame::showFullScreen()
{
    adjustPreviewFrameSize();
}

void Actors1vsNPreviewFrame::showNormal()
{
    adjustPreviewFrameSize();
}

// Returns the first match in list order, so a user with several streams gets the frame of the
// earliest one. Fixed seats still waiting for a stream have source type 0 and are passed over.
PreviewFrame *Actors1vsNPreviewFrame::getPreviewFrameById(const QString &actorId)
{
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->user() && holder->actorId() == actorId && int(holder->sourceType()) != 0)
            return holder->previewFrame();
    return nullptr;
}

PreviewFrame *Actors1vsNPreviewFrame::createPreviewFrame()
{
    PreviewFrame *frame = ActorsPreviewFrame::createPreviewFrame();
    frame->setStyleSheet(QStringLiteral("QFrame#qFrameContent {background-color: rgba(0, 0, 0, 2);}"));
    // The unique connection refuses a second identical one, so a pointer entry is reported once.
    // The slot is virtual, which brings the call to the override in this class.
    connect(frame, &PreviewFrame::signal_enter, this, &ActorsPreviewFrame::onEnterPreviewFrame, Qt::UniqueConnection);
    connect(frame, &PreviewFrame::signal_left, this, &ActorsPreviewFrame::onLeftPreviewFrame, Qt::UniqueConnection);
    return frame;
}

QWidget *Actors1vsNPreviewFrame::createControlBar(PreviewVideoHolder *holder, QWidget *parent)
{
    if (!holder)
        return nullptr;
    // Without a client context the mode counts as 0, which gives the simple bar.
    const int mode = ClientContext::instance() ? ClientContext::instance()->getClassMode() : 0;
    SimplePreviewControlBar *bar = mode == 4 ? new SmallClassPreviewControlBar(parent, holder)
                                             : new SimplePreviewControlBar(parent, holder);
    bar->setupUi();
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // attachSeatHolder finds the bar by this name when a seat changes hands. Both kinds of bar
    // carry it, so it must stay the same in both places.
    bar->setObjectName(QStringLiteral("simplePreviewControlBar"));
    return bar;
}

QWidget *Actors1vsNPreviewFrame::createStatusBar(PreviewVideoHolder *holder, QWidget *parent)
{
    if (!holder)
        return nullptr;
    auto *bar = new RyPreviewStatusBarEx(parent, holder);
    bar->setup();
    return bar;
}

// The parent argument is ignored: the window is created on the main window's host widget, or
// without a parent when there is no main window. Hover signals are not connected here; the methods
// that open a floating or gather window do that themselves.
FloatPreviewFrame *Actors1vsNPreviewFrame::createFloatPreviewFrame(QWidget *, QList<QWidget *> dropTargets)
{
    MainWindow *mainWindow = MainWindow::instance();
    auto *window = new RyFloatPreviewFrame(mainWindow ? mainWindow->hostWidget() : nullptr, dropTargets);
    connect(window, &FloatPreviewFrame::signal_doubleClickFloatFrame, this,
            &Actors1vsNPreviewFrame::onDoubleClickFloatPreviewFrame);
    connect(window, &FloatPreviewFrame::signal_onDrop, this, &Actors1vsNPreviewFrame::onFloatDrop);
    connect(window, &FloatPreviewFrame::signal_onGeometryChanged, this,
            &Actors1vsNPreviewFrame::onFloatGeometryChanged);
    connect(window, &FloatPreviewFrame::signal_onDetachPreview, this,
            &Actors1vsNPreviewFrame::onFloatPreviewFrameDetachPreview);
    return window;
}

// Null while the views or the class board don't exist, so the caller must be ready for having no
// drop area.
QWidget *Actors1vsNPreviewFrame::floatDropArea() const
{
    MainViewsCenter *views = MainViewsCenter::instance();
    ClassBoard *board = views ? views->classBoard() : nullptr;
    return board ? board->sliderFrame() : nullptr;
}

void Actors1vsNPreviewFrame::doubleClickedPreview(const PreviewFrame *frame)
{
    ActorsPreviewFrame::doubleClickedPreview(frame);
    if (frame)
        const_cast<PreviewFrame *>(frame)->setHandsUp(false);
}

// Prepares the seat, lets the base class build the window, then dresses that window. Null from the
// base class means nothing floated, and the steps after it are skipped.
FloatPreviewFrame *Actors1vsNPreviewFrame::changePreviewToFloat(const QString &actorId, StreamType streamType)
{
    // The flag is cleared before the base class moves the seat, while the holder can still be
    // looked up in the strip with its old frame.
    if (PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType))
        if (holder->previewFrame())
            holder->previewFrame()->setHandsUp(false);
    FloatPreviewFrame *window = ActorsPreviewFrame::changePreviewToFloat(actorId, streamType);
    if (!window)
        return nullptr;
    // A floating seat has the normal bar, whatever the strip's seats use.
    if (window->seatWidget())
        window->seatWidget()->setEnlarged(false);
    window->setBorderWidth(0);
    // Only the exact text 16:9 selects the wide shape; any other setting falls back to 4:3.
    if (Profile::getValue(QStringLiteral("ui.preview.aspectRatio"), QStringLiteral("4:3")) == "16:9")
        window->setAspectRatio(16, 9);
    else
        window->setAspectRatio(4, 3);
    // The window has a seat widget of its own, so the user's state has to be written to it again.
    showUserState(window->seatWidget(), actorId);
    connect(window, &FloatPreviewFrame::signal_enter, this, &Actors1vsNPreviewFrame::onEnterFloatPreviewFrame);
    connect(window, &FloatPreviewFrame::signal_left, this, &Actors1vsNPreviewFrame::onLeftFloatPreviewFrame);
    connect(window, &FloatPreviewFrame::signal_onDragingMove, this, &Actors1vsNPreviewFrame::onFloatPreviewFrameDraging);
    // Connected straight to floatBar, so that the bar learns of the window's new place when it is
    // adjusted automatically.
    connect(window, &FloatPreviewFrame::signal_onAutoAjustPos, floatBar, &RyPreviewControlFrame::onAttacherRepositioned);
    const User *me = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
    // The last argument is true for a student and also when there is no current user; only a
    // teacher passes false.
    FloatPreviewAutoAdjustMgr::instance()->addFloatSeatInfo(actorId, true, window, !(me && me->isTeacher()));
    return window;
}

void Actors1vsNPreviewFrame::changeFloatToPreview(const QString &actorId, StreamType streamType)
{
    qDebug().noquote() << "upplatform:Actors1vsNPreviewFrame::changeFloatToPreview:" + loggedMessage(actorId);
    ActorsPreviewFrame::changeFloatToPreview(actorId, streamType);
    // The holder is looked up after the move, because it is its frame in the strip that needs the
    // user's state. If no seat came back, nothing is written.
    if (PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType))
        showUserState(holder->previewFrame(), actorId);
}

void Actors1vsNPreviewFrame::seatDownFromPlatform(PreviewVideoHolder *holder)
{
    if (!holder || !holder->previewFrame())
        return;
    // Uses the lookup that may find nothing, unlike showUserState, which creates a missing state:
    // a user without one keeps the bar as it is.
    if (UserState *state = UserManager::instance()->findUserState(holder->actorId()))
        holder->previewFrame()->updateControlBar(state);
}

void Actors1vsNPreviewFrame::showUserState(PreviewFrame *frame, const QString &actorId)
{
    if (frame)
        frame->updateControlBar(UserManager::instance()->getOrCreateUserState(actorId));
}

void Actors1vsNPreviewFrame::onEnterPreviewFrame(PreviewFrame *frame)
{
    followPointer(seatBar, frame, true);
}

void Actors1vsNPreviewFrame::onLeftPreviewFrame(PreviewFrame *frame)
{
    followPointer(seatBar, frame, false);
}

// Windows use floatBar, so the reset of seatBar in adjustPreviewFrameSize doesn't disturb a bar
// that lies over a window.
void Actors1vsNPreviewFrame::onEnterFloatPreviewFrame(PreviewFrame *frame)
{
    followPointer(floatBar, frame, true);
}

void Actors1vsNPreviewFrame::onLeftFloatPreviewFrame(PreviewFrame *frame)
{
    followPointer(floatBar, frame, false);
}

// The bar is let go while the window is being dragged, since it is a separate widget that would
// otherwise stay behind.
void Actors1vsNPreviewFrame::onFloatPreviewFrameDraging(const FloatPreviewFrame *window)
{
    if (window && window->previewHolder())
        floatBar->detach(window->previewHolder());
}

void Actors1vsNPreviewFrame::onFloatPreviewFrameDetachPreview(PreviewVideoHolder *holder)
{
    floatBar->detach(holder);
}

void Actors1vsNPreviewFrame::ondelayDetachFloatPreviewFrame()
{
    floatBar->detachCurrent();
}

void Actors1vsNPreviewFrame::ondelayDetachPreviewFrame()
{
    seatBar->detachCurrent();
}

// Run after changes in the number of seats. seatBar is reset even for an empty strip, as the seat
// it lay over may be the one that went.
void Actors1vsNPreviewFrame::adjustPreviewFrameSize()
{
    seatBar->reset();
    if (previews.isEmpty())
        return;
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        PreviewFrame *frame = holder->previewFrame();
        if (!frame)
            continue;
        // 176 by 99 is 16:9 (11 * 16 by 11 * 9), and the height equals that of the row set in
        // initLayout. If one changes, the other has to follow.
        frame->setFixedSize(176, 99);
        if (seatLayout)
            seatLayout->setAlignment(frame, Qt::AlignVCenter);
    }
    setFixedHeight(99);
}

void Actors1vsNPreviewFrame::onSeatRowResized()
{
    refreshSeatLayouts();
}

// Orders the seats with the teacher in the middle and the sorted roster spread to both sides. Even
// places go to the left, each one further out, and odd places to the right. A sorted roster T, A,
// B, C, D with teacher T gives D, B, T, A, C. Places are counted over the whole roster, so a user
// without a seat still uses one up and the others keep their sides when seats come and go.
void Actors1vsNPreviewFrame::arrangeSeats(PreviewVideoHolder *holder)
{
    UserManager *users = UserManager::instance();
    // A student who has a seat but is missing from the roster is entered first; otherwise the seat
    // would land at the far end with those of users outside the roster.
    if (holder && holder->user() && holder->user()->isStudent() && !users->getStudent(holder->actorId()))
        users->addStudent(holder->actorId(), holder->user()->getName(), QString(), QString());
    // A local list, so sorting it leaves the manager's own order alone.
    QList<User *> roster = users->getUsers();
    // Ids past the int range still sort by their value rather than all as 0.
    std::stable_sort(roster.begin(), roster.end(), [](const User *a, const User *b) {
        const qint64 ka = seatOrderKey(a);
        const qint64 kb = seatOrderKey(b);
        // Equal keys are settled by id, which makes the result independent of the order in which
        // the roster arrives.
        return ka != kb ? ka < kb : a->getId() < b->getId();
    });
    QList<PreviewVideoHolder *> order;
    auto holdersOf = [this](const QString &id) {
        QList<PreviewVideoHolder *> found;
        for (PreviewVideoHolder *candidate : qAsConst(previews))
            if (candidate->user() && candidate->actorId() == id)
                found.append(candidate);
        return found;
    };
    for (int i = 0; i < roster.size(); i += 2) {
        if (roster.at(i)->isTeacher())
            continue;
        // Prepending one at a time turns a user's own seats round: streams listed as a1, a2 stand
        // as a2, a1 on the left. On the right they keep their order.
        for (PreviewVideoHolder *found : holdersOf(roster.at(i)->getId()))
            order.prepend(found);
    }
    // This has to stand between the two roster loops: what is already in the list ends up left of
    // the teacher, what is appended later ends up right.
    for (PreviewVideoHolder *candidate : qAsConst(previews))
        if (candidate->user() && candidate->user()->isTeacher())
            order.append(candidate);
    for (int i = 1; i < roster.size(); i += 2) {
        if (roster.at(i)->isTeacher())
            continue;
        order.append(holdersOf(roster.at(i)->getId()));
    }
    // Seats of users outside the roster (assistants) still get a place, after the others.
    for (PreviewVideoHolder *candidate : qAsConst(previews))
        if (!order.contains(candidate))
            order.append(candidate);
    if (!seatLayout)
        return;
    // addWidget appends at the end, so the frames placed earlier are taken out first to get the
    // new order. removeWidget neither deletes nor hides them.
    for (PreviewFrame *frame : qAsConst(placedFrames))
        seatLayout->removeWidget(frame);
    placedFrames.clear();
    for (PreviewVideoHolder *placed : qAsConst(order)) {
        PreviewFrame *frame = placed->previewFrame();
        // Holders without a frame take no place, and a frame shared by two holders is added once.
        if (!frame || placedFrames.contains(frame))
            continue;
        seatLayout->addWidget(frame);
        placedFrames.append(frame);
    }
}

FloatPreviewFrame *Actors1vsNPreviewFrame::findGatherPreviewFrame(const QString &actorId, StreamType streamType) const
{
    return findWindow(gatherPreviews, sameSeat(actorId, streamType), nullptr);
}

// Moves a seat's holder into a gather window. The window is returned hidden, whether new or found
// again, so showing it is left to the caller.
FloatPreviewFrame *Actors1vsNPreviewFrame::changePreviewToGather(const QString &actorId, StreamType streamType)
{
    PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType);
    if (!holder) {
        qDebug() << "Gather::Actors1vsNPreviewFrame::changePreviewToGather:preview is null";
        return nullptr;
    }
    // Only a fixed seat stays among the seats once gathered, so only it meets its window again here;
    // any other seat asked twice ends above with null, as its holder has left the strip.
    if (FloatPreviewFrame *existing = findGatherPreviewFrame(actorId, streamType)) {
        qDebug() << "Gather::Actors1vsNPreviewFrame::changePreviewToGather:floatFrame already exist,use it";
        existing->previewHolder()->render();
        existing->hide();
        return existing;
    }
    MainWindow *mainWindow = MainWindow::instance();
    FloatPreviewFrame *window = createFloatPreviewFrame(mainWindow, {});
    window->setGatherMode();
    if (window->seatWidget())
        window->seatWidget()->setEnlarged(false);
    window->setAspectRatio(16, 9);
    // Set before showUserState below, which writes this state to the window's seat, so the seat
    // opens with the hand down.
    UserManager::instance()->getOrCreateUserState(actorId)->setHandUp(false);
    connect(window, &FloatPreviewFrame::signal_enter, this, &Actors1vsNPreviewFrame::onEnterFloatPreviewFrame);
    connect(window, &FloatPreviewFrame::signal_left, this, &Actors1vsNPreviewFrame::onLeftFloatPreviewFrame);
    QPoint centre;
    if (mainWindow)
        centre = mainWindow->mapToGlobal(QPoint(mainWindow->width() / 2, mainWindow->height() / 2));
    // Half of 160 by 90 is taken off the centre: a main window centred at 960, 540 puts the corner
    // at 880, 495. mapToGlobal is needed because the window is placed in screen coordinates.
    window->setGeometry(centre.x() - 80, centre.y() - 45, 160, 90);
    window->attachPreview(holder);
    showUserState(window->seatWidget(), actorId);
    window->hide();
    // The holder is not destroyed, because the window goes on using it.
    removeActorPreviewInternal(holder, false);
    // A fixed seat stays in previews and is only marked, which changeGatherToPreview undoes. Any
    // other holder has left the strip and is kept in floatHolders so that it can be taken back.
    if (holder->isAuthorizable())
        holder->setAuthorized(true);
    else
        floatHolders.append(holder);
    gatherPreviews.append(window);
    qDebug().noquote() << "Gather::Actors1vsNPreviewFrame::gatherPreviews::push_back:" + loggedMessage(actorId)
                       << ",floatFrame:" << window;
    return window;
}

// Brings the stream back from a gather window to a seat and closes the window last. A window
// without a holder or user is left for changeGaherToPreviewEnd.
void Actors1vsNPreviewFrame::changeGatherToPreview(FloatPreviewFrame *window)
{
    PreviewVideoHolder *own = window ? window->previewHolder() : nullptr;
    if (!own || !own->user())
        return;
    // All that is needed from the holder is read now, because the steps below may change or move
    // it.
    const QString actorId = own->actorId();
    const User *user = own->user();
    QObject *source = own->videoSource();
    const VideoSourceType sourceType = own->sourceType();
    const StreamType types = own->streamTypes();
    // Remembered so that the failure path can tell a holder that was in the strip all along from
    // one that this call brought back; only the latter may be removed.
    const PreviewVideoHolder *seatedBefore = getActorPreviewByType(actorId, types);
    takeBackKeptHolder(actorId, types);
    // Null here includes the case of a stream that ended while gathered, as addActorPreview
    // refuses a missing source.
    PreviewVideoHolder *holder = addActorPreview(user, source, sourceType, types);
    if (!holder) {
        // The kept holder taken back above has nothing left to show: it goes, not a seat without video.
        PreviewVideoHolder *takenBack = getActorPreviewByType(actorId, types);
        if (takenBack && takenBack != seatedBefore && !takenBack->isAuthorizable())
            removeActorPreviewInternal(takenBack, true);
        destroyGatherPreviewFrame(window);
        qDebug() << "Gather::Actors1vsNPreviewFrame::changeGatherToPreview:previewHolder is null,just delete floatFrame";
        return;
    }
    PreviewFrame *frame = holder->previewFrame();
    if (frame) {
        // A local camera draws into a window it is given, so it is pointed at the strip's frame
        // before the gather window is closed.
        if (sourceType == VideoSourceLocalCamera)
            if (auto *camera = dynamic_cast<ICameraCapture *>(source))
                camera->setPreviewFrame(frame->renderWindow());
        frame->setHandsUp(true);
        if (showSeatAfterGather(actorId))
            frame->show();
    }
    holder->render();
    showUserState(frame, actorId);
    if (holder->isAuthorizable())
        holder->setAuthorized(false);
    destroyGatherPreviewFrame(window);
}

// Sweeps up the gather windows that were not returned one by one. After a full return the list is
// empty and nothing happens.
void Actors1vsNPreviewFrame::changeGaherToPreviewEnd()
{
    // The list holds QPointers, which turn null when a window has been deleted elsewhere.
    for (const QPointer<FloatPreviewFrame> &window : qAsConst(gatherPreviews)) {
        if (!window)
            continue;
        if (PreviewVideoHolder *own = window->previewHolder()) {
            if (own->user()) {
                // The holder may live on after the window, so it must not keep pointing to a frame
                // that goes with it.
                own->setPreviewFrame(nullptr);
                qDebug().noquote() << "error:Gather::destroy abnormal GatherPreviewFrame:userId:" +
                                          loggedMessage(own->actorId())
                                   << ",streamtype:" << int(own->streamTypes());
            }
        }
        window->detachPreview();
        window->close();
        window->deleteLater();
    }
    gatherPreviews.clear();
}

void Actors1vsNPreviewFrame::destroyGatherPreviewFrame(FloatPreviewFrame *window)
{
    qDebug() << "Gather::Actors1vsNPreviewFrame::destroyGatherPreviewFrame:" << window;
    if (!window)
        return;
    PreviewVideoHolder *own = window->previewHolder();
    qDebug().noquote() << "Gather::Actors1vsNPreviewFrame::destroyGatherPreviewFrame:userId:" +
                              loggedMessage(own ? own->actorId() : QString());
    // Taken off the list before it closes, so that findGatherPreviewFrame can't hand out a window
    // on its way out.
    gatherPreviews.removeAll(window);
    closeWindow(window);
}

// The holder is passed by reference: the first call creates it in the caller's variable and adds
// it to previews, and later calls reuse it and only change the user. With a null seat the holder
// has no frame until a later call brings one.
PreviewVideoHolder *Actors1vsNPreviewFrame::seatTeacher(PreviewVideoHolder *&holder, PreviewFrame *seat,
                                                        const User *user)
{
    if (!holder) {
        holder = new PreviewVideoHolder(user, VideoSourceType(0), nullptr, nullptr, StreamTypeNone, true);
        previews.append(holder);
    }
    holder->setUser(user);
    if (!holder->previewFrame() && seat) {
        setupPreviewFrame(seat, holder);
        holder->setPreviewFrame(seat);
    }
    if (seat) {
        seat->hideSeat();
        setSeatBarsVisible(seat, true);
    }
    return holder;
}

// Each call makes a new holder with source type 0, so getPreviewFrameById doesn't find the seat
// until it has a stream. Unlike addActorPreview it sends no signals; a caller that needs listeners
// to know has to tell them.
PreviewVideoHolder *Actors1vsNPreviewFrame::bindFixedSeat(const User *user, PreviewFrame *frame)
{
    auto *holder = new PreviewVideoHolder(user, VideoSourceType(0), nullptr, frame, StreamTypeNone, true);
    attachSeatHolder(holder, frame);
    holder->render();
    previews.append(holder);
    return holder;
}

void Actors1vsNPreviewFrame::attachSeatHolder(PreviewVideoHolder *holder, PreviewFrame *frame)
{
    holder->setPreviewFrame(frame);
    setupPreviewFrame(frame, holder);
    // Without a frame there are no bars to hand over; the holder has been set up by then all the
    // same.
    if (!frame)
        return;
    // A seat given to another user keeps the bars of the first: they follow this holder, else
    // they would show and control the user who had the seat before.
    if (auto *status = frame->findChild<PreviewStatusBar *>(QStringLiteral("previewStatusBar")))
        status->setVideoHolder(holder);
    if (auto *bar = frame->findChild<PreviewControlBar *>(QStringLiteral("simplePreviewControlBar")))
        bar->setPreviewHolder(holder);
}

void Actors1vsNPreviewFrame::showPlaceholder(PreviewFrame *frame, const QString &picture, const QString &text)
{
    if (!frame)
        return;
    frame->setSeatIcon(picture);
    frame->setSeatText(text, 14);
}

namespace {
// Follows the chain from context to device controller and gives null at the first gap, so each
// caller has to test the result.
DeviceController *classDevices()
{
    const ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    return controller ? controller->getDeviceController() : nullptr;
}
} // namespace

// A seat move refreshes the group's microphone state, as the seat strips' own behaviour has it;
// the group's stage summary is not recomputed from here.
void Actors1vsNPreviewFrame::updateGroupDevice(const QString &actorId)
{
    const DeviceController *devices = classDevices();
    // The last value is 0 for a muted user and 1 otherwise; with no device controller the
    // microphone counts as on.
    SmallClassGroupManager::instance()->updateStudentDevice(actorId, StreamTypeAudio,
                                                            devices && devices->isAudioMuted(actorId) ? 0 : 1);
}

// Opens the user's microphone and hands back its former state for restoreMicFromPlatform.
// mutedBefore is written only when there is a device controller, so the caller must give it a
// starting value.
void Actors1vsNPreviewFrame::unmuteForPlatform(const QString &actorId, bool &mutedBefore)
{
    if (DeviceController *devices = classDevices()) {
        // Has to be read before the next line, which overwrites the state.
        mutedBefore = devices->isAudioMuted(actorId);
        devices->muteAudio(false, actorId, true, false);
    }
    updateGroupDevice(actorId);
}

void Actors1vsNPreviewFrame::restoreMicFromPlatform(const QString &actorId, bool mutedBefore)
{
    DeviceController *devices = classDevices();
    // Only a microphone that is still open gets its former state back. Muted before and open now
    // becomes muted again; one that was muted in the meantime stays muted, even if it was open
    // before.
    if (devices && !devices->isAudioMuted(actorId))
        devices->muteAudio(mutedBefore, actorId, true, false);
    updateGroupDevice(actorId);
}

void Actors1vsNPreviewFrame::pullForShown(PreviewVideoHolder *holder, bool shown)
{
    if (!holder || !holder->user())
        return;
    // The cast gives null for a missing source as well as for one that is not a player, and both
    // are left alone.
    auto *player = qobject_cast<PlayerAdapter *>(holder->videoSource());
    if (!player)
        return;
    // The holder's types, which the board gave the player's stream: a stream played through the
    // line manager never has its media set on the player, and a request of none pulls video too.
    // So a hidden seat asks for sound alone, even for a stream without sound.
    player->controlPlay(shown ? holder->streamTypes() : int(StreamTypeAudio));
}
