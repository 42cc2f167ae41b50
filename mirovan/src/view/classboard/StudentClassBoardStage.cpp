// The student board's stage: the teacher coming and going, the remote streams, the teacher's
// floating seats, and the student's own classroom state that starts again with each teacher.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"
#include "utils/json/Json.h"
#include "report/ReportFunctions.h"
#include "view/classboard/BoardContext.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/headview/ClassBoardHeaderBar.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/responder/StudentResponderView.h"
#include "view/responder/StudentResponderController.h"
#include "view/common/FrameBase.h"
#include "view/diceview/DiceDialogManager.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "view/webtools/ClassWebTools.h"
#include "view/replayer/Replayer.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QPushButton>
#include <algorithm>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// This variant gives and takes back the student's own stream through his seat: an authorization of
// StreamTypeNone on selfPreviewHolder withdraws it.
bool partialSmallClass()
{
    return classMode() == 4 && config("smallClassMode") == QLatin1String("partial");
}

// In this variant the student's microphone is muted through the device controller when the teacher
// leaves, and his seat's authorization is not touched there.
bool superSmallClass()
{
    return classMode() == 4 && config("smallClassMode") == QLatin1String("super");
}

// Empty without a signed-in user. resetOwnClassroomState checks for that before it asks for a user
// state.
QString ownId()
{
    const User *user = currentUser();
    return user ? user->getId() : QString();
}

} // namespace

// Tells whether this class calls for the link-up layout, whereas isLinkedUp tells whether a
// link-up is running now. With backupMixStream set to "true" only a student gets the layout; with
// any other value every user of such a class does.
bool StudentClassBoard::needsLinkUpLayout() const
{
    const ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    const User *user = currentUser();
    return classMode() == 3 && entry && entry->needLianMai() &&
           (config("backupMixStream") != QLatin1String("true") || (user && user->isStudent()));
}

bool StudentClassBoard::isLinkedUp() const
{
    return classController() && classController()->isStreamTalking();
}

// Decides whether a joined teacher becomes the class's teacher, and returns true if he is or has
// become so. The known teacher passes at once, and a class without a teacher takes the first who
// comes. A different one passes only if the business service names him, which costs a query on the
// way.
bool StudentClassBoard::acceptTeacher(const QString &teacherId, const char *method)
{
    // Guarded: the status query below lets events run, and a class left or replaced meanwhile is deleted.
    const QPointer<ClassEntry> entry = context() ? context()->getCurrentClass() : nullptr;
    if (!entry || teacherId.isEmpty())
        return false;
    // A copy is kept because the record may be gone after the query, while the log lines below
    // still need the old id.
    const QString classTeacher = entry->getTeacherId();
    if (classTeacher == teacherId)
        return true;
    if (!classTeacher.isEmpty()) {
        // Anybody may call himself a teacher in his join: a new teacher counts only once the
        // business service's class information names him.
        BusinessService *business = context()->getBusinessService();
        const User *user = currentUser();
        const ClassStatusResult info = business ? business->getClassStatus(context()->getAppId(),
                                                                           entry->getClassUniqueId(),
                                                                           user ? user->getToken() : QString())
                                                : ClassStatusResult();
        // Has to come before any further use of entry. The QPointer shows whether the record was
        // deleted, and the comparison whether another class has become current meanwhile.
        if (!entry || !context() || entry != context()->getCurrentClass()) {
            qWarning().noquote() << QLatin1String(method) + ": the class went while its teacher was asked for";
            return false;
        }
        if (info.teacherId != teacherId) {
            qWarning().noquote() << QLatin1String(method) + ": " + loggedMessage(teacherId) +
                                        " is not the class's teacher " + loggedMessage(classTeacher) +
                                        ", not taken as the teacher";
            return false;
        }
    }
    qDebug().noquote() << QLatin1String(method) + ": teacherId changed, new-teacherId=" + loggedMessage(teacherId) +
                              ", old-teacherId=" + loggedMessage(classTeacher);
    // From here on the same teacher passes at the first comparison, so his later joins need no
    // query.
    entry->setTeacherId(teacherId);
    return true;
}

// Puts away what the former teacher's lesson left open: the responder, the dice and a shared
// screen. The Virovovu mode is switched on only while the class is running (status 2).
void StudentClassBoard::prepareForTeacherJoin()
{
    if (responder_)
        responder_->closeView();
    if (webTools() && webTools()->diceManager())
        webTools()->diceManager()->reset();
    if (getCurrentClassStatus() == 2)
        switchVirovovuMode(true);
    setRemoteScreenShareShown(false);
}

void StudentClassBoard::tellHeaderTeacherPresence(bool joined)
{
    // A header bar of another type gives null here and is left alone.
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar())) {
        if (ClassBoardActionFrame *actions = bar->actionFrame()) {
            if (joined)
                actions->teacherJoined();
            else
                actions->teacherLeft();
        }
    }
}

// Used when the teacher really comes or goes: an open note board then gives way to the course
// area. userJoinedAck calls tellHeaderTeacherPresence alone, and so keeps the note board.
void StudentClassBoard::followTeacherPresence(bool joined)
{
    tellHeaderTeacherPresence(joined);
    if (NoteBoardPanel *notes = noteBoardPanel(); notes && notes->isVisible())
        showCourseArea();
}

// The base class closes its own dialogs first; the responder and the dice are the student board's
// additions.
void StudentClassBoard::closeClassToolDialogs()
{
    ClassBoard::closeClassToolDialogs();
    if (responder_)
        responder_->closeView();
    if (webTools() && webTools()->diceManager())
        webTools()->diceManager()->reset();
}

// Withdraws what only a present teacher can grant or show: tools, the right to operate the
// courseware and a shared screen. noteTeacherLeft resets the student's own devices and test
// separately, through resetOwnClassroomState.
void StudentClassBoard::cleanupAfterTeacherLeft()
{
    if (responder_)
        responder_->closeView();
    if (webTools() && webTools()->diceManager())
        webTools()->diceManager()->reset();
    revokeCoursewareAuthorization();
    setRemoteScreenShareShown(false);
}

// A new teacher starts the classroom afresh. Once he is accepted, the former teacher's link-up,
// streams, seats and documents go, along with the student's own state. Someone who is not the
// teacher, or was not accepted, is returned as an ordinary user without any of this.
User *StudentClassBoard::userJoined(QString info)
{
    User *user = ClassBoard::userJoined(info);
    if (!user || !user->isTeacher())
        return user;
    const QString id = user->getId();
    // The record may be deleted while the teacher is checked: a user that went joined nobody.
    const QPointer<User> joined = user;
    // Returns the guarded pointer, so a user deleted during the check comes back as null and not
    // as a dangling address.
    if (!acceptTeacher(id, "StudentClassBoard::userJoined"))
        return joined;
    if (!joined)
        return nullptr;
    prepareForTeacherJoin();
    teacherId_ = id;
    if (classController())
        classController()->setTeacherJoined(true);
    // The link-up is stopped while both addresses are still known; they are cleared right after.
    if (needsLinkUpLayout() && isLinkedUp())
        stopLianMai(screenStreamUrl_, teacherStreamUrl_);
    screenStreamUrl_.clear();
    teacherStreamUrl_.clear();
    // An empty record makes streamAdded treat the new teacher's next stream in a large class as
    // the first one.
    largeClassStreamRecord_.clear();
    // The class runs on the teacher's media service: on another one the board leaves and
    // joins again on his.
    const int status = getCurrentClassStatus();
    const QString service = Json(info).getString(QStringLiteral("streamService"));
    // Applies only outside the large class, before or during the lesson, and only if the teacher's
    // message names a service that differs from the board's. With the same service or none the
    // join goes on below.
    if (classMode() != 3 && (status == 1 || status == 2) && !service.isEmpty() && context() &&
        service != context()->getStreamService()) {
        reportLineSwitch(context()->getStreamService(), service);
        qDebug().noquote() << "StudentClassBoard::userJoined: change stream service to:" + loggedMessage(service);
        onStreamServiceSync(id, service);
        // The board is on its way to the other service, so none of the resets below are done and
        // no user is reported as joined.
        return nullptr;
    }
    if (ActorsPreviewFrame *seats = actorsPreviewFrame())
        seats->returnAllFloatPreviews();
    // Frees the core seat only if the student's own camera is in it. The last condition keeps two
    // null pointers from counting as a match.
    if (coreVideoHolder() && coreVideoHolder()->sourceType() == VideoSourceLocalCamera &&
        coreVideoHolder()->videoSource() == cameraCapture() && cameraCapture())
        changeCoreVideoToPreview(nullptr);
    if (partialSmallClass())
        removeStudentStreams();
    resetOwnClassroomState();
    clearIsolatedWindowDocs();
    if (getCurrentClassStatus() == 2) {
        setMaskKey(QStringLiteral("onGoing_teacherJoined"));
        unmaskContentFrame();
        // The former document is detached before the pointer is dropped, so the slide does not go
        // on holding an adapter the board no longer knows.
        detachAdapterFromSlide(currentDoc_);
        currentDoc_ = nullptr;
        // The whiteboard went with the teacher: it lies over his documents again.
        if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
            panel->showWhiteBoard();
    }
    followTeacherPresence(true);
    updateHandsUpButton();
    return user;
}

// Handles the teacher who was already in the room when the student joined. Nothing of a former
// teacher has to be cleared, so streams, documents and the student's own state are left as they
// are.
User *StudentClassBoard::userJoinedAck(QString info)
{
    User *user = ClassBoard::userJoinedAck(info);
    if (!user || !user->isTeacher())
        return user;
    const QString id = user->getId();
    // As in userJoined: the record may be deleted while the teacher is checked.
    const QPointer<User> joined = user;
    // Covers both outcomes in one: a teacher who was not accepted is returned as an ordinary user,
    // and a deleted record as null.
    if (!acceptTeacher(id, "StudentClassBoard::userJoinedAck") || !joined)
        return joined;
    teacherId_ = id;
    // Only the mask for the missing teacher is replaced. A mask put up for another reason stays.
    if (getCurrentClassStatus() == 2 && maskKey() == QLatin1String("teacherOutofClassRoom")) {
        setMaskKey(QStringLiteral("onGoing_teacherJoined"));
        unmaskContentFrame();
    }
    // The answer to our own join: a note board the teacher already opened stays beside the course.
    tellHeaderTeacherPresence(true);
    if (classController())
        classController()->setTeacherJoined(true);
    if (getCurrentClassStatus() == 2)
        switchVirovovuMode(true);
    updateHandsUpButton();
    return user;
}

QString StudentClassBoard::userLeft(QString info)
{
    qDebug().noquote() << "StudentClassBoard::userLeft:" + loggedMessage(info);
    const QString userId = Json(info).getString(QStringLiteral("actorId"));
    // The stream session forgets a leaver's streams without telling: his players would stay.
    removeUserStreams(userId);
    // teacherId_ is empty while no teacher is present, so without the first test a message lacking
    // an actor id would count as the teacher leaving.
    if (!userId.isEmpty() && userId == teacherId_)
        noteTeacherLeft(userId);
    return userId;
}

// The counterpart of userJoined for the teacher. The student's state is reset and the teacher's id
// cleared first, then the stage is emptied and masked, then the devices and seats are put back.
// The header hears of it last, when the board is already in its state without a teacher.
void StudentClassBoard::noteTeacherLeft(const QString &)
{
    if (context() && context()->getCurrentClass() && context()->getCurrentClass()->isSameCityClass())
        resetMainPlayerStatus(true);
    cleanupAfterTeacherLeft();
    resetOwnClassroomState();
    // With the id empty, onTeacherOnline does nothing and postStreamAdded asks nobody for a seat's
    // geometry.
    teacherId_.clear();
    if (classController())
        classController()->setTeacherJoined(false);
    clearIsolatedWindowDocs();
    if (handsUpButton_)
        handsUpButton_->hide();
    if (handsUpTip_)
        handsUpTip_->hide();
    if (getCurrentClassStatus() == 2) {
        // Hidden here and shown again by userJoined when the next teacher comes during the lesson.
        if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
            panel->hideWhiteBoard();
        detachAdapterFromSlide(currentDoc_);
        currentDoc_ = nullptr;
        flipContentToSlide();
        // onTeacherOffline uses the same key, so userJoinedAck lifts the mask in either case.
        maskContentFrame(QStringLiteral("teacherOutofClassRoom"), false);
        if (CoreVideoFrame *core = qobject_cast<CoreVideoFrame *>(coreVideoFrame()))
            core->setOverlayVisible(false);
    }
    DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr;
    // Each class variant takes back what the student was sending by its own means. The large class
    // has no such step and only drops its play error toasts, which would otherwise wait for a play
    // code 0.
    if (partialSmallClass()) {
        if (PreviewVideoHolder *own = selfPreviewHolder())
            own->onStreamAuthorizationAccept(ownId(), StreamTypeNone);
    } else if (superSmallClass()) {
        if (devices)
            devices->muteAudio(true, QString(), true, false);
    } else if (classMode() == 3) {
        setToastShown(QStringLiteral("largeClassPlayError_Network"), false);
        setToastShown(QStringLiteral("largeClassPlayError_NoStream"), false);
    }
    // The student's own seat goes back by its actor and stream types, then every seat that still
    // floats is returned.
    if (PreviewVideoHolder *own = selfPreviewHolder())
        onReceivedChangeFloatToPreview(own->actorId(), own->streamTypes());
    if (ActorsPreviewFrame *seats = actorsPreviewFrame())
        seats->returnAllFloatPreviews();
    followTeacherPresence(false);
}

// Runs both when a teacher joins and when he leaves, so every part has to be harmless if there is
// nothing to reset. The devices and the user state are touched only while the class status is
// below 3; an authorized stream, a test and a document are ended at any status.
void StudentClassBoard::resetOwnClassroomState()
{
    const QString id = ownId();
    DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr;
    const ClassEntry *entry = currentClass();
    if (entry && entry->getStatus() < 3) {
        if (superSmallClass() && devices) {
            devices->onAudioMuted(id, true, false);
        } else if (partialSmallClass()) {
            // In the partial small class sound is switched off in two places, at the device and in
            // the camera capture that feeds the student's stream.
            if (devices)
                devices->enableMicrophone(false);
            if (cameraCapture())
                cameraCapture()->enableAudio(false);
        }
        if (devices)
            devices->onVideoMuted(id, false);
        // The check for an empty id matters because getOrCreateUserState would otherwise be asked
        // for a state that belongs to nobody.
        if (UserState *state = id.isEmpty() ? nullptr : UserManager::instance()->getOrCreateUserState(id)) {
            // The class hears a lowered hand only when it was up.
            if (state->isHandUp())
                state->setHandUp(false);
            state->reset();
            // Passed on after the reset, so the board shows the values the state has now.
            updateUserState(state);
        }
    }
    // StreamTypeNone means that nothing is authorized, and the whole step is skipped then. Setting
    // it at the end keeps a second run from stopping the camera again.
    if (authorizedStreamType_ != StreamTypeNone) {
        // Outside the partial small class the camera stops before its stream is taken out of the
        // session. In the partial class the student's seat withdraws the stream itself.
        if (!partialSmallClass()) {
            if (cameraCapture())
                cameraCapture()->stop();
            if (StreamSession *session = StreamSession::instance(); session && classController())
                session->removeStream(classController()->getCameraStreamId());
        } else if (PreviewVideoHolder *own = selfPreviewHolder()) {
            own->onStreamAuthorizationAccept(id, StreamTypeNone);
        }
        authorizedStreamType_ = StreamTypeNone;
    }
    if (currentTestId_ != -1) {
        // Empty args are not a stop by the teacher, so in class modes 2 and 4 this call leaves the
        // dialog open. That is why both windows are closed explicitly below and the id is set back
        // here.
        onOnlineTestStoped(currentTestId_, QString());
        closeOnlineTestPopup();
        closeOnlineTestDialog(false);
        currentTestId_ = -1;
    }
    if (currentDoc_ && currentDoc_->getDocType() == 10) {
        // Copied before the document is closed, since the entry in documents_ is removed by this
        // id after the pointer has been dropped.
        const QString docId = currentDoc_->docId();
        detachAdapterFromSlide(currentDoc_);
        currentDoc_->close();
        currentDoc_ = nullptr;
        documents_.remove(docId);
    }
}

void StudentClassBoard::removeStudentStreams()
{
    // The addresses are collected first, because removing a stream while players() is being walked
    // could invalidate the loop.
    QStringList urls;
    for (const PlayerEntry *entry : players())
        if (entry->user && entry->user->isStudent())
            urls << entry->streamUrl;
    for (const QString &url : qAsConst(urls))
        doRemoveStream(url);
}

// ---- streams ----

void StudentClassBoard::streamAdded(QString info)
{
    // Only the teacher's stream in a large class takes the long way; everything else goes to the
    // base class. The first message adds the CDN stream. Later ones for the same lesson update the
    // main stream's name and, while linked up, swap the core seat between the teacher's camera and
    // his shared screen.
    Json json(info);
    const QString actorType = json.getString(QStringLiteral("actorType"));
    if (classMode() != 3 || actorType != QLatin1String("teacher")) {
        ClassBoard::streamAdded(info);
        if (actorType == QLatin1String("teacher") && context())
            context()->setNewScreenShare(json.getInt(QStringLiteral("newScreenShare")) != 0);
        return;
    }
    // The large class: the teacher's CDN stream, and the real-time ones while linked up.
    const QString streamUrl = json.getString(QStringLiteral("streamUrl"));
    const QString teacherStream = json.getString(QStringLiteral("teacherStreamUrl"));
    const QString screenStream = json.getString(QStringLiteral("screenStreamUrl"));
    // Read before the record is overwritten at the end, as it decides about the mask there too.
    const bool first = largeClassStreamRecord_.isEmpty();
    ClassController *controller = classController();
    if (first) {
        if (controller)
            controller->setMainStreamName(streamUrl);
        ClassBoard::streamAdded(info);
    } else if (isLinkedUp()) {
        const QString actorId = json.getString(QStringLiteral("actorId"));
        // The message names a camera stream but no screen: the camera seat moves to the core, and
        // a screen stream still known from before is removed.
        if (!teacherStream.isEmpty() && screenStream.isEmpty()) {
            if (PreviewVideoHolder *seat = actorsPreviewFrame() ? actorsPreviewFrame()->getActorPreviewByType(
                                                                      actorId, StreamTypeVideoAudio)
                                                                : nullptr)
                changePreviewToCoreVideo(seat);
            if (!screenStreamUrl_.isEmpty())
                doRemoveStream(screenStreamUrl_);
            if (controller)
                controller->setMainStreamName(teacherStream);
        } else if (!screenStream.isEmpty() && screenStreamUrl_.isEmpty()) {
            changeCoreVideoToPreview(nullptr);
            doAddStream(json.getString(QStringLiteral("roomId")), actorId, json.getString(QStringLiteral("actorName")),
                        actorType, screenStream, StreamTypeImage, 1, json.getString(QStringLiteral("streamService")));
            if (controller)
                controller->setMainStreamName(screenStream);
        }
    } else if (controller) {
        controller->setMainStreamName(streamUrl);
    }
    // While linked up the name stays hidden, as changeToLianMaiLargeClassView left it.
    if (!isLinkedUp() && teacherNameLabel_) {
        teacherNameLabel_->setText(json.getString(QStringLiteral("actorName")));
        teacherNameLabel_->show();
    }
    // Stored only now, because the branches above compare the message with the former addresses.
    screenStreamUrl_ = screenStream;
    teacherStreamUrl_ = teacherStream;
    if (first) {
        // The key for a stream that has no picture yet. The first decoded frame or a play code 0
        // replaces it.
        setMaskKey(QStringLiteral("largeClassStreamAdded"));
        unmaskContentFrame();
    }
    largeClassStreamRecord_ = info;
}

// The large class's state is dropped only when the removed stream is the recorded CDN stream.
// Real-time streams that come and go during a link-up leave it alone.
void StudentClassBoard::streamRemoved(QString info)
{
    ClassBoard::streamRemoved(info);
    if (classMode() != 3 || largeClassStreamRecord_.isEmpty())
        return;
    const QString url = Json(info).getString(QStringLiteral("streamUrl"));
    // Without the test for an empty address, a message and a record that both lack one would
    // match.
    if (url.isEmpty() || url != Json(largeClassStreamRecord_).getString(QStringLiteral("streamUrl")))
        return;
    // Needs both addresses, so it runs before they are cleared.
    if (isLinkedUp())
        stopLianMai(screenStreamUrl_, teacherStreamUrl_);
    largeClassStreamRecord_.clear();
    screenStreamUrl_.clear();
    teacherStreamUrl_.clear();
    if (classController())
        classController()->setMainStreamName(QString());
    resetLargeClassLineState();
}

void StudentClassBoard::postStreamAdded(PlayerEntry *entry)
{
    ClassBoard::postStreamAdded(entry);
    // An entry with play mode 0 is not listed in streamHolders_ and gets neither geometry nor
    // authorization.
    if (!entry || entry->playMode == 0)
        return;
    // Kept in step with the players by address: postStreamRemoved takes out every holder with the
    // same streamUrl.
    streamHolders_.append({entry->user, entry->streamUrl, entry->streamType, VideoSourceRemotePlayer});
    if (entry->user && entry->user->isTeacher() && getCurrentClassStatus() == 2)
        unmaskContentFrame();
    // A seat of a student the teacher has on stage takes the place the teacher gives it.
    const QString userId = entry->user ? entry->user->getId() : QString();
    // The place is asked of the teacher, so it needs his id as well as the user's. It applies to
    // play mode 2 outside the large class, and only to users on the platform.
    if (entry->playMode == 2 && classMode() != 3 && !teacherId_.isEmpty() && !userId.isEmpty() &&
        followsSeatGeometry(userId)) {
        if (StreamSession *session = StreamSession::instance())
            session->requestStreamGeometry(userId, entry->streamType, entry->streamUrl, teacherId_);
    }
    // In the partial small class another student's visible stream counts as authorized. Both
    // lookups are tried, and each seat they find is told.
    if (partialSmallClass() && entry->user && entry->user->isStudent()) {
        if (ActorsPreviewFrame *seats = actorsPreviewFrame()) {
            if (PreviewVideoHolder *holder = seats->findActorPreview(userId, entry->streamType))
                holder->onStreamAuthorizationAccept(userId, entry->streamType);
            if (PreviewVideoHolder *holder = seats->getActorPreviewByType(userId, entry->streamType))
                holder->onStreamAuthorizationAccept(userId, entry->streamType);
        }
    }
}

bool StudentClassBoard::followsSeatGeometry(const QString &userId) const
{
    return upplatform_->isUpPlatform(userId);
}

void StudentClassBoard::postStreamRemoved(PlayerEntry *entry)
{
    if (entry) {
        // The address is copied and the board's own list updated before the base class gets the
        // entry, so nothing here reads the entry afterwards.
        const QString url = entry->streamUrl;
        streamHolders_.erase(std::remove_if(streamHolders_.begin(), streamHolders_.end(),
                                            [&url](const UpplatformStreamHolder &holder) { return holder.streamUrl == url; }),
                             streamHolders_.end());
    }
    ClassBoard::postStreamRemoved(entry);
}

void StudentClassBoard::changePreviewToCoreVideo(const PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    // The popups are hidden before the core seat changes. A null holder changes nothing and leaves
    // them open.
    hideClassToolPopups();
    ClassBoard::changePreviewToCoreVideo(holder);
}

// ---- floating seats ----

void StudentClassBoard::onReceivedChangePreviewToFloat(QString userId, StreamType streamType)
{
    // The teacher's wish is dropped if the board has no seats at the moment; it is not stored for
    // later.
    if (ActorsPreviewFrame *seats = actorsPreviewFrame())
        seats->changePreviewToFloat(userId, streamType);
}

void StudentClassBoard::onReceivedChangeFloatToPreview(QString userId, StreamType streamType)
{
    if (ActorsPreviewFrame *seats = actorsPreviewFrame())
        seats->changeFloatToPreview(userId, streamType);
}

void StudentClassBoard::onReceivedFloatPreviewGeometryChanged(QString userId, StreamType streamType, QRect rect)
{
    if (ActorsPreviewFrame *seats = actorsPreviewFrame())
        seats->applyFloatPreviewGeometry(userId, streamType, rect);
    // In a class with the link-up layout the floating frame is placed relative to the core video
    // as well, using the same rectangle.
    if (needsLinkUpLayout()) {
        if (auto *floating = findChild<FloatPreviewFrame *>())
            floating->placeOnWidget(coreVideoFrame(), rect);
    }
}

// ---- gather mode and screen sharing ----

void StudentClassBoard::tempHideContentOnGatherOpen()
{
    ClassBoard::tempHideContentOnGatherOpen();
    if (slideRefreshFrame_ && slideRefreshFrame_->isVisible()) {
        // Made almost transparent and not hidden, so it still counts as visible and recovery only
        // has to set the opacity back.
        slideRefreshFrame_->setWindowOpacity(0.01);
        qDebug() << "temphide:hide slideRefreshFrame";
    }
}

void StudentClassBoard::recoverDisplayContentOnGatherStop()
{
    ClassBoard::recoverDisplayContentOnGatherStop();
    // Does not ask whether the frame is visible: one that was hidden after the gathering opened
    // would otherwise come back almost transparent.
    if (slideRefreshFrame_) {
        slideRefreshFrame_->setWindowOpacity(1);
        qDebug() << "temphide:recoverDisplay slideRefreshFrame";
    }
}

// Only a web courseware page is told that it is out of sight. Another kind of document, or none,
// makes the cast null and nothing happens. unshareScreen reverses this, and the two gather slots
// do the same for gather mode.
void StudentClassBoard::onShareScreen()
{
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(currentDoc_.data()))
        page->notifyWebPageShow(false);
}

void StudentClassBoard::unshareScreen()
{
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(currentDoc_.data()))
        page->notifyWebPageShow(true);
}

void StudentClassBoard::slot_gatherOpen()
{
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(currentDoc_.data()))
        page->notifyWebPageShow(false);
}

void StudentClassBoard::slot_gatherClose()
{
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(currentDoc_.data()))
        page->notifyWebPageShow(true);
}

void StudentClassBoard::doReplay(QStringList urls)
{
    ClassBoard::doReplay(urls);
    // The base class may have brought the replayer up over the board, so a visible chat button is
    // raised again to stay within reach.
    if (replayer() && chatButton_ && chatButton_->isVisible())
        chatButton_->raise();
}

void StudentClassBoard::onStreamDeviceStatusChanged(QString userId, StreamType type, StreamDeviceStatus status)
{
    qDebug().noquote() << QStringLiteral("StudentClassBoard::onStreamDeviceStatusChanged:userId:%1,streamType:%2,status:%3")
                              .arg(loggedMessage(userId), QString::number(type), QString::number(status));
    ClassBoard::onStreamDeviceStatusChanged(userId, type, status);
}
