/*
 * Holds the video seats of a class and moves streams between a seat and a floating window.
 * addActorPreview finds or makes a PreviewVideoHolder, gives it a widget with bars and sorts it
 * into the row; a drag leads through slot_dragPreview to changePreviewToFloat, and
 * changeFloatToPreview is the way back. A holder for which isAuthorizable() is true is a fixed
 * seat: it stays in previews and is only emptied, while another holder waits in floatHolders as
 * long as its window floats. Containers derived from this one vary the layout, the bars and the
 * drop area through virtual methods, and a null seatLayout is tolerated throughout.
 */
#include "view/previewcontainer/ActorsPreviewFrame.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/classboard/ClassBoard.h"
#include "view/common/ToastTipManager.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/previewcontainer/SeatBoard.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/SimplePreviewControlBar.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QBoxLayout>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <algorithm>

namespace {

ClassController *classController()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassController() : nullptr;
}

User *currentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

ClassEntry *currentClass()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

// Without a context the mode is 0, which matches none of the modes compared in this code, so the
// default branches apply.
int classMode()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassMode() : 0;
}

bool largeClassForbidsTeacherVideo()
{
    ClientContext *context = ClientContext::instance();
    return classMode() == 3 && context && context->getConfigValue(QStringLiteral("forbidMaxTeacherVideo")) == "true";
}

ClassBoard *currentBoard()
{
    MainViewsCenter *views = MainViewsCenter::instance();
    return views ? views->classBoard() : nullptr;
}

bool isGatherMode()
{
    ClassController *controller = classController();
    return controller && controller->isGatherOpen();
}

// The cast gives null for a missing source or one that is not a capture, such as a remote player,
// and the call then does nothing.
void setCaptureEncoding(QObject *source, int bitrate, int fps, const QSize &resolution)
{
    if (auto *capture = qobject_cast<CaptureAdapter *>(source)) {
        capture->setEncodedParameters(bitrate, fps);
        capture->setEncodedResolution(resolution);
    }
}

} // namespace

ActorsPreviewFrame::ActorsPreviewFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("actorsFrame"));
    setAttribute(Qt::WA_TranslucentBackground);
}

ActorsPreviewFrame::~ActorsPreviewFrame()
{
    qDeleteAll(previews);
}

void ActorsPreviewFrame::setStudents(const QList<User *> &students)
{
    qDebug() << "ActorsPreviewFrame::setStudents:" << students.size();
}

PreviewVideoHolder *ActorsPreviewFrame::addActorPreview(const User *user, QObject *source, VideoSourceType sourceType,
                                                        StreamType streamType)
{
    if (!user || !source || int(sourceType) == 4)
        return nullptr;
    // A new holder is made only when the user has no seat for this stream type and no seat is
    // without a user. This lookup is also what finds a holder that takeBackKeptHolder has just put
    // back.
    PreviewVideoHolder *holder = getSeatForUser(user, streamType);
    if (!holder) {
        holder = new PreviewVideoHolder(user, sourceType, source, nullptr, streamType, false);
        previews.append(holder);
    } else if (holder->isAuthorizable()) {
        holder->setAuthorized(false);
    }
    // A holder coming back from a floating window lost its widget when it left the row and gets a
    // new one here, while a fixed seat still has its own. The unique connections keep a widget
    // that createPreviewFrame might hand out twice from reporting each enter and leave twice.
    if (!holder->previewFrame()) {
        PreviewFrame *frame = createPreviewFrame();
        holder->setPreviewFrame(frame);
        setupPreviewFrame(frame, holder);
        connect(frame, &PreviewFrame::signal_enter, this, &ActorsPreviewFrame::onEnterPreviewFrame,
                Qt::UniqueConnection);
        connect(frame, &PreviewFrame::signal_left, this, &ActorsPreviewFrame::onLeftPreviewFrame,
                Qt::UniqueConnection);
    }
    arrangeSeats(holder);
    return holder;
}

void ActorsPreviewFrame::removeActorPreviewByHolder(const PreviewVideoHolder *holder)
{
    removeActorPreviewInternal(holder, true);
}

void ActorsPreviewFrame::removeActorPreview(const QString &actorId, StreamType streamType)
{
    qDebug().noquote() << "ActorsPreviewFrame::removeActorPreview:" + loggedMessage(actorId) << int(streamType);
    for (int i = 0; i < previews.size(); ++i) {
        PreviewVideoHolder *holder = previews.at(i);
        if (!holder->user() || holder->actorId() != actorId || holder->streamTypes() != streamType)
            continue;
        // Only a seat that is not fixed disappears with its stream. Its widget pointer is read
        // before the holder is reset, and the loop ends after the first match, so changing the
        // list inside it does no harm.
        if (!holder->isAuthorizable()) {
            PreviewFrame *frame = holder->previewFrame();
            holder->reset();
            if (frame) {
                if (seatLayout)
                    seatLayout->removeWidget(frame);
                frame->hide();
                frame->deleteLater();
            }
            previews.removeAt(i);
            // Deferred: the board may still read the holder in the call that removed the stream.
            holder->deleteLater();
        } else {
            emptyFixedSeat(holder, true);
        }
        break;
    }
    // These two run whether or not a seat matched, because the holder of a floating stream may no
    // longer be among the seats.
    removeFloatPreview(actorId, streamType);
    removeGatherActorPreview(actorId, streamType);
}

PreviewFrame *ActorsPreviewFrame::getPreviewFrameById(const QString &actorId)
{
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->user() && holder->actorId() == actorId)
            return holder->previewFrame();
    return nullptr;
}

void ActorsPreviewFrame::reset()
{
    for (PreviewVideoHolder *holder : qAsConst(floatHolders)) {
        // A holder that is also in previews is left to the last loop; deleting it here would
        // delete it twice.
        if (previews.contains(holder))
            continue;
        holder->reset();
        delete holder;
    }
    floatHolders.clear();
    for (const QPointer<FloatPreviewFrame> &window : qAsConst(floatPreviews)) {
        if (!window)
            continue;
        qDebug() << "Clean Leaked FloatPreviewFrame";
        closeWindow(window);
    }
    floatPreviews.clear();
    for (const QPointer<FloatPreviewFrame> &window : qAsConst(gatherPreviews)) {
        if (!window)
            continue;
        qDebug() << "Clean Leaked gatherPreviews";
        closeWindow(window);
    }
    gatherPreviews.clear();
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        PreviewFrame *frame = holder->previewFrame();
        holder->reset();
        // The widget of a fixed seat outlives the reset and only its holder is deleted. Other
        // widgets were made for their holder and go with it.
        if (!holder->isAuthorizable() && frame) {
            if (seatLayout)
                seatLayout->removeWidget(frame);
            delete frame;
        }
        delete holder;
    }
    previews.clear();
    focusing = false;
    ondelayDetachPreviewFrame();
}

FloatPreviewFrame *ActorsPreviewFrame::changePreviewToFloat(const QString &actorId, StreamType streamType)
{
    ClassController *controller = classController();
    MainWindow *mainWindow = MainWindow::instance();
    // The tip is shown and null returned before anything has changed, so the seat stays as it is.
    // Callers must test the result, as slot_dragPreview does.
    if (controller && controller->isScreenSharing()) {
        popTipDialogWithKey(QStringLiteral("ShareScreenOnPlatformTipsText"), true, mainWindow);
        return nullptr;
    }
    PreviewVideoHolder *holder = getActorPreviewByType(actorId, streamType);
    if (!holder)
        return nullptr;
    QList<QWidget *> dropTargets;
    const int mode = classMode();
    MainViewsCenter *views = MainViewsCenter::instance();
    ClassRoomPage *page = views ? views->classRoomPage() : nullptr;
    // Modes 2 and 4 offer the seat container as a drop target, other modes the explore column if
    // the page has one. The area from floatDropArea() is added last, and it is the only target
    // that onFloatDrop reports.
    if (mode == 2 || mode == 4) {
        // The page's container is this one; without a page (a container shown alone) too.
        ActorsPreviewFrame *container = page && page->actorsPreviewFrame() ? page->actorsPreviewFrame() : this;
        container->setProperty("objName", QStringLiteral("ActorsPreviewFrame"));
        dropTargets.append(container);
    } else if (ExploreFrame *column = page ? page->exploreFrame() : nullptr) {
        column->setProperty("objName", QStringLiteral("ExploreFrame"));
        dropTargets.append(column);
    }
    if (QWidget *area = floatDropArea())
        dropTargets.append(area);

    int width = 240;
    int height = 180;
    const User *me = currentUser();
    const bool teacher = me && me->isTeacher();
    ClassBoard *board = currentBoard();
    if (mode == 4 && teacher && board && board->sliderFrame()) {
        // A teacher's window in mode 4 is scaled to the board: a slider frame 800 high gives a
        // height of 280 and a width of 497. Multiplying before dividing keeps the integer rounding
        // small.
        height = board->sliderFrame()->height() * 7 / 20;
        width = height * 16 / 9;
    }
    FloatPreviewFrame *window = createFloatPreviewFrame(mainWindow, dropTargets);
    floatPreviews.append(window);
    window->resize(width, height);
    // A teacher's window opens centred on the pointer, which fits a drag. Only teachers get
    // through slot_dragPreview, so for others the pointer says nothing and the middle of the main
    // window is used.
    QPoint centre = QCursor::pos();
    if (!teacher && mainWindow)
        centre = mainWindow->mapToGlobal(QPoint(mainWindow->width() / 2, mainWindow->height() / 2));
    window->move(centre.x() - width / 2, centre.y() - height / 2);
    // The window must take the preview before the seat is given up, because the removal detaches
    // the source of a fixed seat and clears its stream type. Passing false keeps a holder that is
    // not fixed alive.
    window->attachPreview(holder);
    removeActorPreviewInternal(holder, false);
    // The removal has taken this holder out of previews without deleting it, so floatHolders now
    // keeps it until the stream returns or its window is removed. A fixed seat is still in
    // previews and is only marked as authorized.
    if (!holder->isAuthorizable())
        floatHolders.append(holder);
    else
        holder->setAuthorized(true);
    PreviewVideoHolder *own = window->previewHolder();
    // Only the viewer's own capture is encoded here, so only that one is switched to the values
    // for a floating window. changeFloatToPreview sets the seat values again.
    if (me && me->getId() == actorId && controller && own && own->videoSource())
        setCaptureEncoding(own->videoSource(), controller->getPreviewCaptureBitrate(),
                           controller->getPreviewCaptureFps(), controller->getPreviewResolution());
    // The hook is called here after a window was added, in spite of its name, so an override must
    // cope with a set that has grown.
    onFloatPreviewRemoved();
    return window;
}

void ActorsPreviewFrame::changeFloatToPreview(const QString &actorId, StreamType streamType)
{
    FloatPreviewFrame *window = findWindow(floatPreviews, sameSeat(actorId, streamType), nullptr);
    if (!window)
        return;
    FloatPreviewAutoAdjustMgr::instance()->removeFloatSeatInfo(actorId);
    // Everything needed from the window's holder is read now, because closing the window detaches
    // its preview.
    PreviewVideoHolder *own = window->previewHolder();
    const User *user = own->user();
    QObject *source = own->videoSource();
    const VideoSourceType sourceType = own->sourceType();
    const StreamType types = own->streamTypes();
    // This must come before addActorPreview: once the kept holder is back in previews the lookup
    // finds it, where otherwise a second holder would be made for the same stream.
    takeBackKeptHolder(actorId, types);
    PreviewVideoHolder *holder = addActorPreview(user, source, sourceType, types);
    // The seat container may refuse the stream. The window is closed all the same, and the rest of
    // the return, including the onFloatPreviewRemoved() call, is skipped.
    if (!holder) {
        qDebug() << "upplatform:ActorsPreviewFrame::changeFloatToPreview:previewHolder is null:" << window;
        floatPreviews.removeAll(window);
        closeWindow(window);
        return;
    }
    PreviewFrame *frame = holder->previewFrame();
    // A local camera draws into a window it has been given, so it has to be pointed at the seat's
    // render window before render() is called below.
    if (sourceType == VideoSourceLocalCamera && frame)
        if (auto *camera = dynamic_cast<ICameraCapture *>(source))
            camera->setPreviewFrame(frame->renderWindow());
    const User *me = currentUser();
    ClassController *controller = classController();
    if (me && me->getId() == actorId && controller)
        setCaptureEncoding(source, controller->getSeatCaptureBitrate(), controller->getSeatFps(),
                           controller->getSeatResolution());
    if (frame) {
        frame->setHandsUp(true);
        if (showSeatAfterGather(actorId))
            frame->setVisible(true);
        holder->render();
    }
    if (holder->isAuthorizable())
        holder->setAuthorized(false);
    floatPreviews.removeAll(window);
    qDebug() << "upplatform:ActorsPreviewFrame::changeFloatToPreview:remove floatPreview:" << window;
    closeWindow(window);
    onFloatPreviewRemoved();
}

void ActorsPreviewFrame::takeBackKeptHolder(const QString &actorId, StreamType types)
{
    for (int i = 0; i < floatHolders.size(); ++i) {
        PreviewVideoHolder *kept = floatHolders.at(i);
        // A fixed seat is matched by the actor alone, because emptying it cleared its stream type;
        // any other holder must match the type as well, so that a second stream of the same actor
        // is not taken by mistake.
        if (kept->actorId() != actorId)
            continue;
        // A fixed seat never left the seats; another holder goes back among them.
        if (!kept->isAuthorizable() && kept->streamTypes() != types)
            continue;
        if (!kept->isAuthorizable())
            previews.append(kept);
        floatHolders.removeAt(i);
        return;
    }
}

// Each seat's own layout is updated first, and only then is a remote player told to look at its
// render window again, so that it meets the new size.
void ActorsPreviewFrame::refreshSeatLayouts()
{
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        if (holder->previewFrame())
            holder->previewFrame()->updateLayout();
        if (holder->sourceType() == VideoSourceRemotePlayer)
            if (auto *player = qobject_cast<PlayerAdapter *>(holder->videoSource()))
                player->updateRenderWindow();
    }
}

void ActorsPreviewFrame::followPointer(RyPreviewControlFrame *bar, PreviewFrame *frame, bool entered)
{
    PreviewVideoHolder *holder = getActorPreview(frame);
    if (!bar || !holder)
        return;
    // Leaving always detaches the bar, but entering attaches it only to a seat with a source, so
    // an empty seat shows no hover bar.
    if (!entered)
        bar->detach(holder);
    else if (holder->videoSource())
        bar->attach(holder);
}

QWidget *ActorsPreviewFrame::makeSimpleControlBar(PreviewVideoHolder *holder, QWidget *parent, int height)
{
    if (!holder)
        return nullptr;
    auto *bar = new SimplePreviewControlBar(parent, holder);
    bar->setupUi();
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setObjectName(QStringLiteral("simplePreviewControlBar"));
    bar->setFixedHeight(height);
    return bar;
}

bool ActorsPreviewFrame::hasFloatPreview() const
{
    return !floatPreviews.isEmpty();
}

// The user's own seat for this stream type wins over a free one. Only if there is none does the
// first holder without a user count, and null tells addActorPreview to make a new holder.
PreviewVideoHolder *ActorsPreviewFrame::getSeatForUser(const User *user, StreamType streamType) const
{
    if (!user)
        return nullptr;
    if (PreviewVideoHolder *holder = getActorPreviewByType(user->getId(), streamType))
        return holder;
    for (PreviewVideoHolder *holder : previews)
        if (!holder->user())
            return holder;
    return nullptr;
}

PreviewVideoHolder *ActorsPreviewFrame::getActorPreviewByType(const QString &actorId, StreamType streamType) const
{
    for (PreviewVideoHolder *holder : previews)
        if (holder->user() && holder->actorId() == actorId && holder->streamTypes() == streamType)
            return holder;
    return nullptr;
}

// Ignores the stream type and gives the first seat in row order, so for an actor with two streams
// getActorPreviewByType is the precise lookup.
PreviewVideoHolder *ActorsPreviewFrame::getActorPreviewById(const QString &actorId) const
{
    for (PreviewVideoHolder *holder : previews)
        if (holder->user() && holder->actorId() == actorId)
            return holder;
    return nullptr;
}

// Searches the floating windows only; a stream that sits on a seat gives null here.
PreviewVideoHolder *ActorsPreviewFrame::findActorPreview(const QString &actorId, StreamType streamType) const
{
    FloatPreviewFrame *window = findWindow(floatPreviews, sameSeat(actorId, streamType), nullptr);
    return window ? window->previewHolder() : nullptr;
}

std::function<bool(const PreviewVideoHolder *)> ActorsPreviewFrame::sameSeat(const QString &actorId,
                                                                            StreamType streamType)
{
    // The id is captured by value because the predicate is used after this method has returned.
    return [actorId, streamType](const PreviewVideoHolder *own) {
        return own->user() && own->actorId() == actorId && own->streamTypes() == streamType;
    };
}

// Gives the first live window whose holder matches. Windows already destroyed and windows without
// a holder are passed over, so a predicate never gets a null holder. A non-null deadLog also logs
// each destroyed window that is met on the way.
FloatPreviewFrame *ActorsPreviewFrame::findWindow(const QList<QPointer<FloatPreviewFrame>> &windows,
                                                  const std::function<bool(const PreviewVideoHolder *)> &matches,
                                                  const char *deadLog)
{
    for (const QPointer<FloatPreviewFrame> &window : windows) {
        if (!window) {
            if (deadLog)
                qDebug() << deadLog;
            continue;
        }
        PreviewVideoHolder *own = window->previewHolder();
        if (own && matches(own))
            return window;
    }
    return nullptr;
}

// Looks among the seats first, then the floating windows, and among the gather windows only while
// gathering is open. The hover handlers can therefore pass the widget of a seat or of a window.
PreviewVideoHolder *ActorsPreviewFrame::getActorPreview(const PreviewFrame *frame) const
{
    if (!frame)
        return nullptr;
    for (PreviewVideoHolder *holder : previews)
        if (holder->previewFrame() == frame)
            return holder;
    const auto showsFrame = [frame](const PreviewVideoHolder *own) { return own->previewFrame() == frame; };
    FloatPreviewFrame *window = findWindow(floatPreviews, showsFrame, nullptr);
    if (!window && isGatherMode())
        window = findWindow(gatherPreviews, showsFrame, "gatherPreviews is null");
    return window ? window->previewHolder() : nullptr;
}

FloatPreviewFrame *ActorsPreviewFrame::getFloatPreviewFrame(const PreviewVideoHolder *holder) const
{
    for (const QPointer<FloatPreviewFrame> &window : floatPreviews)
        if (window && window->previewHolder() == holder)
            return window;
    return nullptr;
}

FloatPreviewFrame *ActorsPreviewFrame::getFloatPreviewFrameByID(const QString &actorId) const
{
    // The stream type is not compared, so the first window of the actor is returned. Capturing the
    // id by reference is enough because the predicate is used only within this call.
    const auto ofUser = [&actorId](const PreviewVideoHolder *own) { return own->actorId() == actorId; };
    FloatPreviewFrame *window = findWindow(floatPreviews, ofUser, nullptr);
    if (!window && isGatherMode())
        window = findWindow(gatherPreviews, ofUser, "gather previewframe is null");
    return window;
}

void ActorsPreviewFrame::collectFloatPreviewIds(QStringList &ids) const
{
    for (const QPointer<FloatPreviewFrame> &window : floatPreviews)
        if (window && window->previewHolder())
            ids.append(window->previewHolder()->actorId());
}

void ActorsPreviewFrame::removeGatherActorPreview(const QString &actorId, StreamType streamType)
{
    qDebug().noquote() << "Gather::ActorsPreviewFrame::removeGatherActorPreview:actorId:" + loggedMessage(actorId)
                       << ",streamType:" << int(streamType);
    for (int i = 0; i < gatherPreviews.size(); ++i) {
        FloatPreviewFrame *window = gatherPreviews.at(i);
        PreviewVideoHolder *own = window ? window->previewHolder() : nullptr;
        // The stream type is only logged and not compared: the actor's first gather window goes
        // whichever stream was removed.
        if (!own || !own->user() || own->actorId() != actorId)
            continue;
        gatherPreviews.removeAt(i);
        closeWindow(window);
        qDebug().noquote() << "Gather::ActorsPreviewFrame::removeGatherActorPreview:gather frame delete actorId:" +
                                  loggedMessage(actorId);
        return;
    }
    qDebug().noquote() << "Gather::ActorsPreviewFrame::removeGatherActorPreview:actorId:" + loggedMessage(actorId) +
                              " not found";
}

void ActorsPreviewFrame::updateUserState(const UserState *state)
{
    if (!state)
        return;
    // updateControlBar takes a pointer that is not const, hence the cast. Seats and floating
    // windows are updated, gather windows are not.
    auto *mutableState = const_cast<UserState *>(state);
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->previewFrame() && holder->actorId() == state->getId())
            holder->previewFrame()->updateControlBar(mutableState);
    for (const QPointer<FloatPreviewFrame> &window : qAsConst(floatPreviews)) {
        PreviewVideoHolder *own = window ? window->previewHolder() : nullptr;
        if (own && own->previewFrame() && own->actorId() == state->getId())
            own->previewFrame()->updateControlBar(mutableState);
    }
}

// The bars are found by object name, so these names must stay equal to those set in
// setupPreviewFrame and makeSimpleControlBar. The status bar always follows the flag. The control
// bar follows it only without a class, in an experience lesson or with class type 0; otherwise its
// visibility is left as it was.
void ActorsPreviewFrame::setSeatBarsVisible(PreviewFrame *frame, bool visible)
{
    if (!frame)
        return;
    if (auto *bar = frame->findChild<QWidget *>(QStringLiteral("previewStatusBar")))
        bar->setVisible(visible);
    ClassEntry *entry = currentClass();
    if (!entry || entry->isExperienceLesson() || entry->getClassType() == 0)
        if (auto *bar = frame->findChild<QWidget *>(QStringLiteral("simplePreviewControlBar")))
            bar->setVisible(visible);
}

void ActorsPreviewFrame::applyFloatPreviewGeometry(const QString &actorId, StreamType streamType, QRect geometry)
{
    FloatPreviewFrame *window = findWindow(floatPreviews, sameSeat(actorId, streamType), nullptr);
    QWidget *area = floatDropArea();
    if (window && area)
        window->placeOnWidget(area, geometry);
}

void ActorsPreviewFrame::returnAllFloatPreviews()
{
    // Works on a copy, because each return takes its window out of floatPreviews. Going through
    // the double-click handler also emits signal_changeFloatToPreview for each window.
    const QList<QPointer<FloatPreviewFrame>> windows = floatPreviews;
    for (const QPointer<FloatPreviewFrame> &window : windows)
        if (window)
            onDoubleClickFloatPreviewFrame(window);
    onFloatPreviewRemoved();
}

// Counts the streams that use up platform places, leaving out the viewer's own. With three live
// windows, one of them the viewer's own camera with sound, the count is 2; a primary view showing
// somebody else makes it 3. A window of the viewer with another stream type still counts.
int ActorsPreviewFrame::platformSeatCount(bool withPrimaryView) const
{
    int count = 0;
    const User *me = currentUser();
    for (const QPointer<FloatPreviewFrame> &window : floatPreviews) {
        if (!window)
            continue;
        ++count;
        PreviewVideoHolder *own = window->previewHolder();
        if (me && own && own->actorId() == me->getId() && own->streamTypes() == StreamTypeVideoAudio)
            --count;
    }
    ClassBoard *board = currentBoard();
    if (withPrimaryView && board && board->coreVideoHolder() && board->coreVideoHolder()->videoSource()) {
        ++count;
        if (me && board->coreVideoHolder()->actorId() == me->getId())
            --count;
    }
    return count;
}

// Teachers pass without being counted. For others the count must be below the limit: with a limit
// of 6, five streams let one more in, while six show the tip and give false. A drag counts the
// primary view, a double click does not.
bool ActorsPreviewFrame::canSeatUpToPlatform(const User *user, bool excludePrimaryView)
{
    if (user && user->isTeacher())
        return true;
    const int count = platformSeatCount(!excludePrimaryView);
    if (maxAuthorizedStreams() <= count) {
        if (SeatBoard *board = SeatBoard::current())
            board->showSeatLimitTip(maxAuthorizedStreams());
        return false;
    }
    return true;
}

namespace {

// A QPointer turns null when its window is destroyed, and such entries are dropped. The plain
// pointers in the result have no such guard, so they should be used at once and not stored.
QList<FloatPreviewFrame *> live(const QList<QPointer<FloatPreviewFrame>> &windows)
{
    QList<FloatPreviewFrame *> list;
    for (const QPointer<FloatPreviewFrame> &window : windows)
        if (window)
            list.append(window);
    return list;
}

} // namespace

QList<FloatPreviewFrame *> ActorsPreviewFrame::floatWindows() const
{
    return live(floatPreviews);
}

QList<FloatPreviewFrame *> ActorsPreviewFrame::gatherWindows() const
{
    return live(gatherPreviews);
}

// Double click and drag are connected here, enter and leave in addActorPreview. An override that
// builds its own widget therefore has to connect the first two itself.
PreviewFrame *ActorsPreviewFrame::createPreviewFrame()
{
    auto *frame = new MainWindowPreviewFrame(this, false, false);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    frame->setFixedWidth(width());
    frame->setFixedHeight(aspectHeight(width()));
    connect(frame, &PreviewFrame::signal_doubleClicked, this, &ActorsPreviewFrame::doubleClickedPreview);
    connect(frame, &PreviewFrame::signal_onDragingStart, this, &ActorsPreviewFrame::slot_dragPreview);
    return frame;
}

void ActorsPreviewFrame::setupPreviewFrame(PreviewFrame *frame, PreviewVideoHolder *holder)
{
    if (!frame)
        return;
    QWidget *content = frame->foregroundFrame() ? static_cast<QWidget *>(frame->foregroundFrame()) : frame;
    // The named content frame marks a widget that already has its bars. It is not built again; the
    // bars, which emptyFixedSeat may have hidden, are only shown.
    if (content->findChild<QFrame *>(QStringLiteral("qFrameContent"))) {
        setSeatBarsVisible(frame, true);
        return;
    }
    auto *contentFrame = new QFrame(content);
    contentFrame->setObjectName(QStringLiteral("qFrameContent"));
    contentFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *contentLayout = new QVBoxLayout(contentFrame);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    auto *outer = qobject_cast<QBoxLayout *>(content->layout());
    if (!outer) {
        outer = new QVBoxLayout(content);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
    }
    outer->addWidget(contentFrame);
    // The bars are made inside the seat's content frame: re-parenting them later would evaluate
    // every style sheet inside them again.
    QWidget *statusBar = createStatusBar(holder, contentFrame);
    // Without a status bar the method ends here, so createControlBar is not called either.
    if (!statusBar)
        return;
    statusBar->setObjectName(QStringLiteral("previewStatusBar"));
    contentLayout->addWidget(statusBar, 0, Qt::AlignTop);
    const int mode = classMode();
    if (mode == 1 || mode == 4)
        contentLayout->setContentsMargins(0, 0, 0, 0);
    else
        contentLayout->setContentsMargins(0, 2, 0, 0);
    // The stretch takes up the free height between the bars and so holds the control bar at the
    // bottom edge.
    contentLayout->addStretch(1);
    if (QWidget *controlBar = createControlBar(holder, contentFrame)) {
        // The seat's control-bar mode is its enlarged flag, which the seat widget hands its bars.
        if (auto *bar = qobject_cast<PreviewControlBar *>(controlBar))
            bar->setEnlarged(frame->isEnlarged());
        contentLayout->addWidget(controlBar, 0, Qt::AlignBottom);
    }
}

FloatPreviewFrame *ActorsPreviewFrame::createFloatPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets)
{
    auto *window = new FloatPreviewFrame(parent, dropTargets);
    connect(window, &FloatPreviewFrame::signal_doubleClickFloatFrame, this,
            &ActorsPreviewFrame::onDoubleClickFloatPreviewFrame);
    connect(window, &FloatPreviewFrame::signal_onDrop, this, &ActorsPreviewFrame::onFloatDrop);
    connect(window, &FloatPreviewFrame::signal_onGeometryChanged, this, &ActorsPreviewFrame::onFloatGeometryChanged);
    return window;
}

// Handles three cases: a holder outside the row is treated as a floating stream, a fixed seat is
// emptied but kept, and any other seat loses its widget and its place in the row. With
// destroyPreview false the holder of that last kind survives without an owner, and the caller must
// keep it, as changePreviewToFloat does.
void ActorsPreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *constHolder, bool destroyPreview)
{
    auto *holder = const_cast<PreviewVideoHolder *>(constHolder);
    if (!holder)
        return;
    const int index = previews.indexOf(holder);
    if (index < 0) {
        if (holder->user())
            removeFloatPreview(holder->actorId(), holder->streamTypes());
        return;
    }
    if (holder->isAuthorizable()) {
        qDebug() << "upplatform:removeActorPreviewInternal:fix seat:" << holder << ",user:" << holder->actorId();
        emptyFixedSeat(holder, holder->user() && holder->user()->isStudent());
        return;
    }
    qDebug() << "upplatform:removeActorPreviewInternal:not fix seat";
    PreviewFrame *frame = holder->previewFrame();
    // The holder forgets its widget first, so that it does not point to a deleted one if it lives
    // on in floatHolders. The widget is hidden at once because deleteLater acts only when the
    // event loop runs again.
    holder->setPreviewFrame(nullptr);
    if (frame) {
        if (seatLayout)
            seatLayout->removeWidget(frame);
        frame->hide();
        frame->deleteLater();
    }
    previews.removeAt(index);
    if (destroyPreview) {
        qDebug() << "upplatform:removeActorPreviewInternal:destroyPreview";
        holder->reset();
        // The board may still read the holder in the call that removed it.
        holder->deleteLater();
    }
}

QWidget *ActorsPreviewFrame::floatDropArea() const
{
    return currentBoard();
}

// Worked out at each sort rather than stored on the User: nothing else reads the key, and the
// seats hold their users read-only.
qint64 ActorsPreviewFrame::seatOrderKey(const User *user)
{
    // Numbers are compared as numbers: a teacher, an empty seat and the ids 205 and 31 come out as
    // teacher, 31, 205, empty seat. An id that is not a number gets 0 and so stands after the
    // teacher and before students with positive ids.
    if (!user)
        return std::numeric_limits<qint64>::max();
    if (user->isTeacher())
        return -1;
    bool ok = false;
    const qint64 key = user->getId().toLongLong(&ok);
    return ok ? key : 0;
}

bool ActorsPreviewFrame::seatOrderLess(const PreviewVideoHolder *a, const PreviewVideoHolder *b)
{
    const qint64 ka = seatOrderKey(a->user());
    const qint64 kb = seatOrderKey(b->user());
    if (ka != kb)
        return ka < kb;
    // Settles equal keys, for example two ids that are not numbers, by their text.
    return a->actorId() < b->actorId();
}

void ActorsPreviewFrame::arrangeSeats(PreviewVideoHolder *)
{
    // Two streams of one user compare as equal, and the stable sort keeps them in the order in
    // which they stood. Inserting a widget that is already in the layout moves it, so the row ends
    // up in the order of previews.
    std::stable_sort(previews.begin(), previews.end(), seatOrderLess);
    if (!seatLayout)
        return;
    for (int i = 0; i < previews.size(); ++i)
        if (PreviewFrame *frame = previews.at(i)->previewFrame())
            seatLayout->insertWidget(i, frame);
}

void ActorsPreviewFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->previewFrame())
            holder->previewFrame()->updateLayout();
}

// Takes the window out of use but not out of floatPreviews or gatherPreviews, which is left to the
// caller. The deletion is deferred because the call can come from the window's own double-click
// signal, and the window must still exist when that signal returns.
void ActorsPreviewFrame::closeWindow(FloatPreviewFrame *window)
{
    if (!window)
        return;
    if (PreviewVideoHolder *own = window->previewHolder())
        own->setPreviewFrame(nullptr);
    window->detachPreview();
    window->close();
    window->deleteLater();
}

void ActorsPreviewFrame::removeFloatPreview(const QString &actorId, StreamType streamType)
{
    for (int i = 0; i < floatPreviews.size(); ++i) {
        FloatPreviewFrame *window = floatPreviews.at(i);
        PreviewVideoHolder *own = window ? window->previewHolder() : nullptr;
        if (!own || !own->user() || own->actorId() != actorId || own->streamTypes() != streamType)
            continue;
        // The entry leaves the list before the window is closed, so code that runs during the
        // closing no longer finds it there. The hook further down runs only if a window was found.
        floatPreviews.removeAt(i);
        closeWindow(window);
        for (int k = 0; k < floatHolders.size(); ++k) {
            PreviewVideoHolder *kept = floatHolders.at(k);
            if (kept->actorId() == actorId && kept->streamTypes() == streamType) {
                floatHolders.removeAt(k);
                // The kept holder has no seat any more and nobody else owns it.
                if (!previews.contains(kept)) {
                    kept->reset();
                    kept->deleteLater();
                }
                break;
            }
        }
        onFloatPreviewRemoved();
        return;
    }
}

void ActorsPreviewFrame::emptyFixedSeat(PreviewVideoHolder *holder, bool rebindUser)
{
    // The id is copied first because the steps below change the holder. With rebindUser the seat
    // stays with the same person, looked up again in the UserManager; without it the user is not
    // touched. The widget remains, showing the empty seat with its bars hidden.
    const QString actorId = holder->actorId();
    holder->detachSource();
    holder->setVideoSource(VideoSourceType(0), nullptr);
    holder->setStreamTypes(StreamTypeNone);
    if (rebindUser)
        holder->setUser(UserManager::instance()->getUserById(actorId));
    if (PreviewFrame *frame = holder->previewFrame()) {
        frame->reset();
        frame->showSeat();
        setSeatBarsVisible(frame, false);
    }
}

// Any setting other than 16:9 counts as 4:3. The result is cut to a whole number: a width of 250
// gives 187 at 4:3, and 320 gives 180 at 16:9.
int ActorsPreviewFrame::aspectHeight(int width)
{
    if (Profile::getValue(QStringLiteral("ui.preview.aspectRatio"), QStringLiteral("4:3")) == "16:9")
        return int(width * 0.5625);
    return int(width * 0.75);
}

void ActorsPreviewFrame::doubleClickedPreview(const PreviewFrame *frame)
{
    ClassEntry *entry = currentClass();
    // A missing class does not stop a double click, only a class whose status is not 2.
    // slot_dragPreview is stricter and needs a class.
    if (entry && entry->getStatus() != 2)
        return;
    if (Profile::getValue(QStringLiteral("ui.preview.primaryable"), QStringLiteral("true")) != "true")
        return;
    if (largeClassForbidsTeacherVideo())
        return;
    PreviewVideoHolder *holder = nullptr;
    for (PreviewVideoHolder *candidate : qAsConst(previews))
        if (candidate->previewFrame() == frame)
            holder = candidate;
    if (!holder)
        return;
    if (holder->videoSource()) {
        const User *me = currentUser();
        if (classMode() == 4 && me && me->isTeacher() && !canSeatUpToPlatform(holder->user(), true))
            return;
        // The flag is true only while the signal is being delivered, so directly connected slots,
        // and whatever they call in this container, can tell that a focus change is under way.
        focusing = true;
        emit signal_focusPreview(holder);
        focusing = false;
        SensorsReportManager::instance()->trackWithProperties(
            QStringLiteral("PC_Onstage_Click"), {{QStringLiteral("onstage_type"), QStringLiteral("onstage_double_click")}});
        return;
    }
    // Reached only by a seat without a source, which has nothing to bring into focus. It acts on
    // the seat board instead, and only if the board has the user on stage.
    SeatBoard *board = SeatBoard::current();
    if (board && board->isUserOnStage(holder->actorId()))
        board->seatUp(holder->actorId(), false);
}

void ActorsPreviewFrame::onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame)
{
    qDebug() << "upplatform:ActorsPreviewFrame::onDoubleClickFloatPreviewFrame:" << frame;
    if (!frame || !frame->previewHolder())
        return;
    // Both values are copied before the change, because changeFloatToPreview closes the window
    // they come from. The signal goes out last, when the return has been tried.
    const QString actorId = frame->previewHolder()->actorId();
    const StreamType types = frame->previewHolder()->streamTypes();
    changeFloatToPreview(actorId, types);
    emit signal_changeFloatToPreview(actorId, types);
}

void ActorsPreviewFrame::onFloatDrop(QWidget *dropTarget, const FloatPreviewFrame *frame, bool firstDrop)
{
    qDebug() << "upplatform:ActorsPreviewFrame::onFloatDrop:" << frame;
    // Only the first drop on the float area is reported as a change to floating. Drops on the
    // other targets and repeated drops end here.
    if (!frame || dropTarget != floatDropArea() || !firstDrop || !frame->previewHolder())
        return;
    if (isDebugLogEnabled)
        qDebug() << "upplatform:ActorsPreviewFrame::onFloatDrop:emit signal_changePreviewToFloat";
    PreviewVideoHolder *own = frame->previewHolder();
    emit signal_changePreviewToFloat(own, own->actorId(), own->streamTypes());
}

void ActorsPreviewFrame::onFloatGeometryChanged(const FloatPreviewFrame *frame, QRect geometry)
{
    QWidget *area = floatDropArea();
    if (!frame || !frame->previewHolder() || !area)
        return;
    // Listeners get the position relative to the drop area, the area that
    // applyFloatPreviewGeometry places windows on. With the area at 100, 50 on the screen, a
    // window at 340, 170 is reported at 240, 120, its size unchanged.
    const QPoint corner = area->mapFromGlobal(geometry.topLeft());
    emit signal_floatPreviewGeometryChanged(frame->previewHolder()->actorId(), frame->previewHolder()->streamTypes(),
                                            QRect(corner, geometry.size()));
}

void ActorsPreviewFrame::slot_dragPreview(const PreviewFrame *frame)
{
    if (isDebugLogEnabled)
        qDebug() << "upplatform:ActorsPreviewFrame::slot_dragPreview:" << frame;
    const User *me = currentUser();
    ClassEntry *entry = currentClass();
    // Dragging is for a teacher in a class with status 2. The checks that follow all come before
    // changePreviewToFloat, so a refused drag leaves the seat as it was.
    if (!me || !me->isTeacher() || !entry || entry->getStatus() != 2)
        return;
    if (Profile::getValue(QStringLiteral("ui.preview.draggable"), QStringLiteral("true")) == "false")
        return;
    if (largeClassForbidsTeacherVideo())
        return;
    PreviewVideoHolder *holder = nullptr;
    for (PreviewVideoHolder *candidate : qAsConst(previews))
        if (candidate->previewFrame() == frame)
            holder = candidate;
    if (!holder) {
        qDebug() << "upplatform:ActorsPreviewFrame::slot_dragPreview:previewHolder is null";
        return;
    }
    if (!holder->videoSource())
        return;
    const int mode = classMode();
    // Mode 3 asks for a working video device, and mode 4 for a free place on the platform with the
    // primary view counted. The second check may show the limit tip.
    if (mode == 3 && holder->videoDeviceStatus() != StreamDeviceStatusNormal)
        return;
    if (mode == 4 && !canSeatUpToPlatform(holder->user(), false))
        return;
    // The button may already be up by the time the window exists. The window would then wait for a
    // release that has passed, so it is put into its end state at once.
    FloatPreviewFrame *window = changePreviewToFloat(holder->actorId(), holder->streamTypes());
    if (isDebugLogEnabled)
        qDebug() << "upplatform:ActorsPreviewFrame::slot_dragPreview:create floatpreview:" << window;
    // Qt's button state stands in for the system's asynchronous key state here.
    if (window && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        window->toEndState();
}
