// The student's whiteboard permissions (drawing and courseware, both the teacher's to give), the
// choice between the video and the slide view, and what the board shows right after joining.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "docmanager/MutiDocManager.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "utils/utility/Utility.h"
#include "view/classboard/BoardContext.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/headview/ClassBoardHeaderBar.h"
#include "view/common/FrameBase.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuRoom.h"

#include <QDebug>

using boardcontext::classMode;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// Without a current user this is false, so the rules below treat that case like an ordinary
// student.
bool isAssistant()
{
    const User *user = currentUser();
    return user && user->isAssistant();
}

// Can be null; the callers test it before reading a permission.
const UserState *ownState()
{
    return UserManager::instance()->getCurrentUserState();
}

} // namespace

// Not the opposite of virovovuIsDrawMode: with just one of the panel's two flags on, both methods
// return false. A board without a panel counts as being in document mode.
bool StudentClassBoard::virovovuIsDocMode() const
{
    const auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
    return !panel || (!panel->isVirovovuOn() && !panel->isVirovovuModeOn());
}

bool StudentClassBoard::virovovuIsDrawMode() const
{
    const auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
    return panel && panel->isVirovovuOn() && panel->isVirovovuModeOn();
}

void StudentClassBoard::logVirovovuFlags(const char *method) const
{
    const auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
    qDebug() << method << "isVirovovuEnabled = " << (panel && panel->isVirovovuOn())
             << "getVirovovuEnabled = " << (panel && panel->isVirovovuModeOn())
             << "virovovuIsDocMode =" << virovovuIsDocMode() << "virovovuIsDrawMode =" << virovovuIsDrawMode();
}

// Keeps the granted permissions as bits. A non-negative status is ORed in, a negative one is a
// mask that clears bits: 1 over a stored 2 gives 3, and -2 over a stored 3 gives 2. The handler is
// then chosen by the status passed in, not by the combined value, because it has to react to what
// has just changed.
void StudentClassBoard::setVirovovuStatus(int status)
{
    int next = status < 0 ? (status & virovovuStatus_) : (status | virovovuStatus_);
    // A grant or withdrawal that changes no bit stops here, so a repeated one does not throw the
    // student out of the mode chosen since.
    if (next == virovovuStatus_) {
        qDebug() << "StudentClassBoard::setVirovovuStatus" << "virovovustatus no change";
        return;
    }
    if (next < 0) {
        qDebug() << "virovovustatus lower 0 error";
        next = 0;
    }
    // Stored before the handlers run: the withdrawal handlers read it to see whether another
    // permission is left.
    virovovuStatus_ = next;
    switch (status) {
    case DocGranted:
        setVirovovuDoc();
        break;
    case DrawGranted:
        setVirovovuDraw();
        break;
    case BothGranted:
        setVirovovuDraw();
        setVirovovuDoc();
        qDebug() << "DrawAndDoc error";
        break;
    case DrawWithdrawn:
        setVirovovuUnDraw();
        break;
    case DocWithdrawn:
        setVirovovuUnDoc();
        break;
    // Any other value that changed the bits drops both permissions, including the bits stored just
    // above.
    default:
        resetVirovovuStatus();
        break;
    }
}

// Puts the student into document mode. Drawing is blocked on the panel but its authorisation is
// not taken away, so a drawing permission held at the same time survives. The bar shows only at
// class status 2 and with at least one permission in the user's state, which must therefore be up
// to date before this is called.
void StudentClassBoard::setVirovovuDoc()
{
    VirovovuFrame *bar = virovovuToolBar();
    const UserState *state = ownState();
    if (!bar || !state)
        return;
    logVirovovuFlags("StudentClassBoard::setVirovovuDoc");
    bar->setVisible((state->isAuthorized() || state->isCoursewareAuthorized()) && getCurrentClassStatus() == 2);
    bar->setDocEnabled(true);
    bar->setDocChecked(true);
    switchVirovovuMode(false);
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
        panel->setDrawBlocked(true);
}

// Takes the document tool away. With no permission left the whiteboard mode is left altogether;
// with drawing left, a student who was in document mode is moved to the pen, and one who was
// already drawing is not disturbed.
void StudentClassBoard::setVirovovuUnDoc()
{
    VirovovuFrame *bar = virovovuToolBar();
    const UserState *state = ownState();
    if (!bar || !state)
        return;
    logVirovovuFlags("StudentClassBoard::setVirovovuUnDoc");
    qDebug() << "getPenType = " << (virovovuRoom() ? virovovuRoom()->getPenType() : 0);
    // Read before anything below changes the panel's flags, from which the mode is worked out.
    const bool wasDocMode = virovovuIsDocMode();
    bar->setVisible((state->isAuthorized() || state->isCoursewareAuthorized()) && getCurrentClassStatus() == 2);
    bar->setDocChecked(false);
    bar->setDocEnabled(false);
    if (virovovuStatus_ == 0) {
        exitVirovovuMode();
        return;
    }
    if (!wasDocMode)
        return;
    // A grant while the whiteboard room is away or refilling waits for the room's return.
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
        panel->setDrawAuthorized(!whiteboardLocked());
    switchVirovovuMode(true);
    bar->setPenChecked(true);
    // Selected last, after the switch to drawing, together with the checked pen button so that the
    // bar and the room agree.
    if (virovovuRoom())
        virovovuRoom()->setPenType(2);
}

// Enables the tools and moves the student to the pen at once, even out of document mode. The bar's
// visibility does not look at the permission here, as the call itself is the grant; the user's
// state only has to exist. Assistants do not get the bar.
void StudentClassBoard::setVirovovuDraw()
{
    VirovovuFrame *bar = virovovuToolBar();
    if (!bar || !ownState())
        return;
    bar->setVisible(getCurrentClassStatus() == 2 && !isAssistant());
    bar->setToolsEnabled(true);
    if (virovovuRoom() && virovovuRoom()->getPenType() == 12)
        bar->setPenChecked(true);
    // A grant while the whiteboard room is away or refilling waits for the room's return.
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
        panel->setDrawAuthorized(!whiteboardLocked());
    switchVirovovuMode(true);
    bar->setPenChecked(true);
}

// Counterpart of setVirovovuUnDoc: the bar stays only for a courseware permission, and a student
// who was drawing ends with drawing blocked and the document button checked. One who was in
// document mode already keeps everything else as it is.
void StudentClassBoard::setVirovovuUnDraw()
{
    VirovovuFrame *bar = virovovuToolBar();
    const UserState *state = ownState();
    if (!bar || !state)
        return;
    const bool wasDocMode = virovovuIsDocMode();
    bar->setVisible(state->isCoursewareAuthorized() && getCurrentClassStatus() == 2 && !isAssistant());
    bar->setToolsEnabled(false);
    auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
    if (panel)
        panel->setDrawAuthorized(false);
    // The last permission is gone, so there is no document mode to fall back to.
    if (virovovuStatus_ == 0) {
        exitVirovovuMode();
        return;
    }
    if (wasDocMode)
        return;
    if (panel)
        panel->setDrawBlocked(true);
    bar->setDocChecked(true);
}

void StudentClassBoard::resetVirovovuStatus()
{
    // Cleared first, so that both handlers see that no permission is left and leave the whiteboard
    // mode instead of switching to the other tool.
    virovovuStatus_ = 0;
    setVirovovuUnDraw();
    setVirovovuUnDoc();
}

// Called by the withdrawal handlers once virovovuStatus_ is 0. The room and the panel are handled
// separately because either can be absent.
void StudentClassBoard::exitVirovovuMode()
{
    if (virovovuRoom())
        virovovuRoom()->enableDraw(false);
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel())) {
        panel->setVirovovuMode(true);
        panel->setVirovovuStatus(false);
    }
}

// Runs for the state of any user in class: the core video and the seats take each one, while the
// tools react only to the student's own. Only the drawing bit is set here; courseware arrives
// through slot_authorizedCourswareChanged. Outside class status 2 the whole update is ignored.
void StudentClassBoard::updateUserState(const UserState *state)
{
    qDebug() << "StudentClassBoard::updateUserState";
    if (getCurrentClassStatus() != 2)
        return;
    // Not the base's version: its tool bar rule would undo a courseware grant even when the drawing
    // permission did not change, which the bit set below leaves alone.
    coreVideoFrame()->updateUserState(state);
    if (ActorsPreviewFrame *seats = actorsPreviewFrame())
        seats->updateUserState(state);
    const User *user = currentUser();
    if (virovovuToolBar() && contentMode() == 2 && state && user && state->getId() == user->getId())
        setVirovovuStatus(state->isAuthorized() ? DrawGranted : DrawWithdrawn);
}

void StudentClassBoard::slot_authorizedCourswareChanged(QString studentid, bool bauthorize)
{
    qDebug() << "StudentClassBoard::slot_authorizedCourswareChanged" << studentid << bauthorize;
    const User *user = currentUser();
    if (!user || studentid != user->getId())
        return;
    // The user's state is written before the status is set, because the handlers decide from that
    // state whether the tool bar shows.
    if (UserState *state = UserManager::instance()->getOrCreateUserState(studentid))
        state->setCoursewareAuthorized(bauthorize);
    setVirovovuStatus(bauthorize ? DocGranted : DocWithdrawn);
}

void StudentClassBoard::onSetVirovovuColor(QRgb color)
{
    qDebug() << "StudentClassBoard::onSetVirovovuColor:,pen color:" << color;
    if (VirovovuFrame *bar = virovovuToolBar())
        bar->setVirovovuColor(color);
}

void StudentClassBoard::onSetSlideVisible(bool visible)
{
    if (visible)
        flipContentToSlide();
    else
        flipContentToVideo();
}

// Attaches the document and settles the tool bar before the base class flips the content. At class
// status 1 the bar shows without any permission; later it needs drawing or courseware, and an
// assistant's bar is left alone.
void StudentClassBoard::flipContentToSlide()
{
    qDebug() << "StudentClassBoard::flipContentToSlide";
    ClassController *controller = classController();
    const bool documentArea = controller && controller->canSyncDocs();
    if (documentArea && currentDoc_) {
        currentDoc_->setAttached(true);
        const int type = currentDoc_->getDocType();
        if ((type == 1 || type == 5) && slideRefreshFrame_)
            slideRefreshFrame_->show();
    }
    if (VirovovuFrame *bar = virovovuToolBar()) {
        const UserState *state = ownState();
        if (getCurrentClassStatus() == 1)
            bar->show();
        else if (!isAssistant()) {
            // With neither permission the reset clears the bits and, through the handlers, hides
            // the bar. If the user's state is null the handlers return early and only the bits are
            // cleared.
            if (state && (state->isAuthorized() || state->isCoursewareAuthorized()))
                bar->show();
            else
                resetVirovovuStatus();
        }
    }
    ClassBoard::flipContentToSlide();
}

// Hides the tools but keeps virovovuStatus_ and the permissions, so flipContentToSlide can bring
// the bar back from the user's state.
void StudentClassBoard::flipContentToVideo()
{
    qDebug() << "StudentClassBoard::flipContentToVideo";
    ClassController *controller = classController();
    // The document is detached only while the slide frame is really showing, so a second flip to
    // video skips this part.
    if (controller && controller->canSyncDocs() && sliderFrame() && sliderFrame()->isVisible()) {
        if (currentDoc_)
            currentDoc_->setAttached(false);
        // The base shows the core video; its floating window first takes the frame's place again.
        coreVideoFrame()->updateWindowGeometry();
    }
    if (VirovovuFrame *bar = virovovuToolBar(); bar && bar->isVisible())
        bar->hide();
    hideClassToolPopups();
    ClassBoard::flipContentToVideo();
}

// Only drawing counts here: with a courseware permission alone the bar is hidden.
void StudentClassBoard::updateVirovovuFrameVisible()
{
    VirovovuFrame *bar = virovovuToolBar();
    if (!bar)
        return;
    const UserState *state = ownState();
    bar->setVisible(!isAssistant() && state && state->isAuthorized() && contentMode() == 2);
}

// Shows the board's separate windows again under the current rules, not as they were before. A
// missing user is treated as not being a teacher. In class the bar needs the drawing permission, a
// known teacher and a core video without a source.
void StudentClassBoard::restoreChildWindow()
{
    const User *user = currentUser();
    if (!(user && user->isTeacher())) {
        // qAsConst makes the loop use const iterators, so a shared Qt container is not copied by
        // detaching.
        for (const QSharedPointer<SlideAdapter> &adapter : qAsConst(documents_)) {
            const int type = adapter->getDocType();
            if (type == 7 || type == 8)
                adapter->show();
        }
    }
    if (VirovovuFrame *bar = virovovuToolBar()) {
        const UserState *state = ownState();
        if (getCurrentClassStatus() == 1)
            bar->setVisible(!isAssistant());
        else
            bar->setVisible(!isAssistant() && state && state->isAuthorized() && getCurrentClassStatus() == 2 &&
                            !teacherId_.isEmpty() && !coreVideoHasSource());
    }
    if (contentMode() != 2 && slideRefreshFrame_)
        slideRefreshFrame_->show();
}

// Decides the first view after joining. Before class (status 1), with the whiteboard allowed and
// needed, it opens a slide to draw on and returns; otherwise it picks slide or video, shows the
// welcome mask and starts the wait for the teacher.
void StudentClassBoard::connectRecordSignals()
{
    ClassBoard::connectRecordSignals();
    NotificationCenter *hub = NotificationCenter::instance();
    // Disconnecting first leaves exactly one connection however often this runs; Qt would
    // otherwise call the slot once for each connect.
    disconnect(hub, &NotificationCenter::signal_networkReconnected, this, &StudentClassBoard::onNetSessionResumed);
    connect(hub, &NotificationCenter::signal_networkReconnected, this, &StudentClassBoard::onNetSessionResumed);
    ClassController *controller = classController();
    const int status = getCurrentClassStatus();
    // A profile without this key counts as enabled, so the setting is needed only to switch the
    // feature off.
    if (Profile::getValue(QStringLiteral("control.studentVirovovuBeforeClass"), QStringLiteral("enabled")) ==
            QLatin1String("enabled") &&
        controller && controller->needJoinVirovovu() && status == 1) {
        // The whiteboard offered before class: the lesson's slide, else a blank page.
        flipContentToSlide();
        // Drawing is switched on without a grant: before class no permission is asked for, and
        // virovovuStatus_ stays unchanged.
        switchVirovovuMode(true);
        if (VirovovuFrame *bar = virovovuToolBar()) {
            bar->show();
            bar->setEnabled(true);
        }
        const ClassEntry *entry = currentClass();
        QString address = entry ? entry->getLessonSlideUrl() : QString();
        if (address.isEmpty())
            address = QStringLiteral("default.blank");
        const int type = DocType::fromFileName(address);
        const User *user = currentUser();
        // The user's id is appended to the document key, so two students opening the same slide
        // before class get different document ids.
        const QString id = MutiDocManager::makeDocKey(type, address) + (user ? user->getId() : QString());
        // The document is opened before the panel is pointed at its first page, index 0, under the
        // same id.
        onOpenDoc(id, uint(type), address);
        if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel())) {
            panel->setCurrentDoc(id, 0);
            panel->showPage(id, 0);
        }
        return;
    }
    // The slide view needs both document sync and a running class (status 2); a missing controller
    // leads to the video.
    if (controller && controller->canSyncDocs() && status == 2)
        flipContentToSlide();
    else
        flipContentToVideo();
    showWelcomeMask();
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar())) {
        if (ClassBoardActionFrame *actions = bar->actionFrame())
            actions->activateClassButtons();
    }
    // An earlier timer is stopped first, so joining again restarts the wait instead of leaving two
    // timers running.
    if (status == 2) {
        if (teacherAbsentTimerId_ != 0)
            killTimer(teacherAbsentTimerId_);
        teacherAbsentTimerId_ = startTimer(teacherAbsentMaskMs_);
    }
    if (teacherNameLabel_ && currentClass())
        teacherNameLabel_->setText(currentClass()->getTeacherName());
}

// The outage test comes before the base class handles the change, and a negative
// networkOfflineToastId_ stands for no outage noted yet. Drawing is withdrawn along with
// courseware, and both flags are cleared before the two notify calls, so a listener reached by the
// first already finds both gone.
void StudentClassBoard::onNetworkStateChanged(bool connected)
{
    // The first loss of the network withdraws the courseware permission, once per outage.
    if (!connected && networkOfflineToastId_ < 0) {
        if (UserState *state = UserManager::instance()->getCurrentUserState()) {
            state->setAuthorized(false, true, true);
            state->setCoursewareAuthorized(false);
            state->notifyCoursewareAuthorized();
            state->notifyAuthorized();
        }
    }
    ClassBoard::onNetworkStateChanged(connected);
}

void StudentClassBoard::initContentMode()
{
    // Role 2: the student enters the whiteboard room without drawing. The room's initialisation, its
    // failure toast and its signal connections are made in enterVirovovuRoom, right before entering.
    setWhiteboardRoomKind(2);
    ClassBoard::initContentMode();
}
