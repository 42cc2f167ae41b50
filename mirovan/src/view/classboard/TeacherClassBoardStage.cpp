// The teacher board's users and stage: joins, acknowledgements, leaves, members going on- and
// offline, the media service a joining student needs, seats on stage and stream talk.
#include "view/classboard/TeacherClassBoard.h"

#include "plugins/PluginContext.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/imsession/streamsession/StreamTalkerMonitor.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/SmallClassGroupManager.h"
#include "view/randomrollcall/RandomRollCallView.h"
#include "virovovu/VirovovuRoom.h"
#include "modules/authorize/AuthorizeImSession.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "modules/reward/ClassReward.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/AVQualityReporter.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/classboard/BoardContext.h"
#include "view/common/autolayout/AutoLayoutView.h"
#include "view/micmutepopupview/MicMutePopupView.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/PreviewFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "view/webtools/ClassWebTools.h"

#include <QDebug>
#include <QPushButton>
#include <QTimer>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// False for a missing class, so userJoined, which returns on false, may use currentClass() without
// checking it again.
bool classInProgressOrWaiting(const ClassEntry *entry)
{
    return entry && (entry->getStatus() == 1 || entry->getStatus() == 2);
}

bool isSuperSmallClass()
{
    return classMode() == 4 && config("smallClassMode") == QLatin1String("super");
}

// A positive whole number of seconds from a setting, else 0.
int positiveSeconds(const char *key)
{
    bool ok = false;
    const int seconds = config(key).toInt(&ok);
    // "10" gives 10, while "-5", "abc" and "1.5" give 0, which streamTalkWaitMs reads as not set.
    return ok && seconds > 0 ? seconds : 0;
}

// Counted on the user states: the member list's copy of the hands exists only with its page and
// is cleared by this same switch-off, which may reach it first.
int raisedHandCount()
{
    const UserManager *users = UserManager::instance();
    int count = 0;
    for (const QString &id : TeacherClassBoard::knownStudentIds()) {
        const UserState *state = users->findUserState(id);
        count += state && state->isHandUp() ? 1 : 0;
    }
    return count;
}

} // namespace

QStringList TeacherClassBoard::knownStudentIds()
{
    const UserManager *users = UserManager::instance();
    QStringList ids;
    for (const QString &id : users->getUserIds()) {
        if (const User *user = users->getUserById(id); user && user->isStudent())
            ids.append(id);
    }
    return ids;
}

// Built once and returned by reference, which stays valid as the list is static. The names are in
// lower case, the spelling chooseStreamService brings its answer to.
const QStringList &TeacherClassBoard::knownStreamServices()
{
    static const QStringList services = QStringLiteral("zego;agora;rtc;km;trtc").split(QLatin1Char(';'));
    return services;
}

// Returns the current service if the student supports it or sent no list, otherwise the first of
// his entries that this client knows, and an empty string if there is none. For "TRTC;zego" with
// "rtc" current, no entry equals "rtc", and "TRTC" is known, so the answer is "trtc"; the order of
// the student's list decides, not that of knownStreamServices.
QString TeacherClassBoard::chooseStreamService(const QString &supported, const QString &current)
{
    const QStringList entries = supported.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Whole entries, not a substring: "trtc" in the list does not mean the student plays "rtc".
    if (entries.isEmpty() || entries.contains(current, Qt::CaseInsensitive))
        return current;
    for (const QString &entry : entries) {
        // In the client's own spelling: the media-service change compares names exactly.
        if (knownStreamServices().contains(entry.trimmed(), Qt::CaseInsensitive))
            return entry.trimmed().toLower();
    }
    return QString();
}

// True means the join may go on, which includes a student with whom no service is shared: a toast
// tells of it and he joins all the same. False is returned only after a change of service has been
// started, and stops the callers before they send the newcomer the board's state.
bool TeacherClassBoard::checkJoinedUserStreamService(const QString &message)
{
    const int mode = classMode();
    if (mode != 1 && mode != 2 && mode != 4)
        return true;
    Json json(message);
    const QString current = context() ? context()->getStreamService() : QString();
    const QString choice = chooseStreamService(json.getString(QStringLiteral("supportStreamServices")), current);
    if (choice.isEmpty()) {
        showToast(AutoCloseToast, QStringLiteral("studentStreamServiceNotSupported"), 3000);
        return true;
    }
    if (choice.compare(current, Qt::CaseInsensitive) == 0)
        return true;
    qDebug().noquote() << "TeacherClassBoard::checkJoinedUserStreamService: moving the class to " + choice;
    // Through the base, which marks the change as under way so that further joins wait for it.
    doChangeStreamSdk(current, choice, true);
    return false;
}

void TeacherClassBoard::requestChangeStreamSdk(const QString &serviceName, bool force)
{
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    // The service comes from context(), so a service found here also proves the context that the
    // request below uses.
    BusinessService *service = context() ? context()->getBusinessService() : nullptr;
    if (!entry || !user || !service) {
        // No answer will come to end the change: later changes must not wait for it.
        if (classController())
            classController()->setChangingStreamService(false);
        return;
    }
    if (MainWindow *window = MainWindow::instance())
        window->maskScreen(true, UISettings::instance()->getString(QStringLiteral("chaningStreamServiceHint")));
    // The answer may come at once (no business server): the mask is up before it.
    service->changeStreamService(context()->getAppId(), user->getId(), entry->getId(),
                                 QString::number(entry->getClassType()), serviceName, force, user->getToken());
}

// The two rights are withdrawn separately, and only if held, so a user without them causes no
// message. The flag is changed before its notify call, so that the call reports the new state.
void TeacherClassBoard::revokeUserAuthorization(const QString &userId)
{
    UserState *state = UserManager::instance()->findUserState(userId);
    if (!state)
        return;
    if (state->isAuthorized()) {
        state->setAuthorized(false, true, true);
        state->notifyAuthorized();
    }
    if (state->isCoursewareAuthorized()) {
        state->setCoursewareAuthorized(false);
        state->notifyCoursewareAuthorized();
        setAuthorizeCoursware(userId, false);
    }
}

// One message serves both directions: granting sends the user's id, withdrawing an empty one. When
// flag is false targetId is therefore just logged, and the courseware is taken back from whoever
// holds it.
void TeacherClassBoard::setAuthorizeCoursware(QString targetId, bool flag)
{
    qDebug() << "TeacherClassBoard::setAuthorizeCoursware" << "targetId" << targetId << "flag" << flag;
    if (AuthorizeImSession *session = authorizeSession())
        session->sendAuthorize(flag ? targetId : QString());
}

// Plays a "handup" message with result 0 into the session's own signal, as if it had been
// received, so the hand goes down through the code that handles real messages. Nothing is changed
// here directly; without a session the hand stays as it is.
void TeacherClassBoard::lowerHand(const QString &userId)
{
    const QString states = JsonObjectWriter()
                               .add(QStringLiteral("cmd"), QStringLiteral("handup"))
                               .add(QStringLiteral("needAck"), 0)
                               .add(QStringLiteral("result"), 0)
                               .toString();
    // Applied as the teacher's own change: a hand goes down only by its user or the teacher.
    const User *own = currentUser();
    if (DefaultImSession *session = DefaultImSession::instance())
        emit session->signal_onReceivedUserState(userId, states, own ? own->getId() : QString());
}

// The base registers the user; what follows brings him up to the board's present state, with
// documents, colours, rewards, authorisations, seat layout, countdown and notes. The calls that
// take his id are addressed to him. It stops after registering when the class is neither waiting
// nor running, or when his arrival makes the class change its stream service.
User *TeacherClassBoard::userJoined(QString info)
{
    User *user = ClassBoard::userJoined(info);
    if (!user || !classInProgressOrWaiting(currentClass()))
        return user;
    if (user->isStudent() && !checkJoinedUserStreamService(info))
        return user;
    if (classMode() == 4)
        SmallClassGroupManager::instance()->sendGroupInfo(false);
    const QString uid = user->getId();
    ClassController *controller = classController();
    // Mode 1000 is left out of the whiteboard and reward steps but still gets the open documents,
    // which mode 3 does not.
    const bool whiteboardSync = classMode() != 3 && classMode() != 1000;
    if (classMode() != 3 && docManager()) {
        // The newcomer opens what is open here; each document then asks for its state.
        for (DocContainer *doc : docManager()->docList()) {
            if (doc && doc->item())
                doc->item()->notifyOpened(uid);
        }
    }
    if (whiteboardSync && virovovuRoom())
        virovovuRoom()->sendUserColor(uid);
    if (whiteboardSync && currentClass()->getStatus() == 2) {
        if (ClassReward *reward = context() ? context()->getClassReward() : nullptr)
            reward->requestUserReward(uid);
        // The newcomer starts without authorisation, and the states of the others are sent to him.
        // His own state is created if missing, while the others' are merely looked up, so that no
        // blank state is made for a user who had none.
        UserManager *users = UserManager::instance();
        for (const QString &id : users->getUserIds()) {
            if (id == uid) {
                if (UserState *state = users->getOrCreateUserState(id))
                    state->setAuthorized(false, true, true);
            } else if (UserState *state = users->findUserState(id)) {
                state->sendSyncState(uid);
            }
        }
        sendFloatPreviewLayoutModeMessage(floatPreviewLayoutMode(), uid);
    }
    if (classMode() == 4 && config("smallClassMode") == QLatin1String("partial") && authorizedStreams.contains(uid))
        reauthorizeUserStreamForSmallClass(uid, authorizedStreams.value(uid));
    // The newcomer hears the teacher's microphone on the shared screen's stream.
    if (isScreenSharing() && controller && controller->getDeviceController()) {
        if (StreamSession *session = StreamSession::instance())
            session->updatePlayerStreamDeviceStatus(
                currentUser() ? currentUser()->getId() : QString(), controller->getScreenStreamId(), StreamTypeAudio,
                StreamDeviceStatus(controller->getDeviceController()->microphoneStatus(QString())));
    }
    if (classMode() != 3 && controller)
        controller->onUserJoin(user->getType(), uid, user->getName());
    muteInSuperSmallClass(uid);
    if (PluginContext *plugin = context() ? context()->getPluginContext() : nullptr)
        plugin->onUserJoined(user);
    if (UserState *state = UserManager::instance()->getOrCreateUserState(uid)) {
        state->setJoined(true);
        state->setOnline(true);
    }
    revokeUserAuthorization(uid);
    // The newcomer sees the running countdown.
    if (timerController())
        timerController()->onUserJoined(uid);
    if (isStandardGroupClass())
        sendFloatPreviewList(uid);
    updateRollCallStudent(uid, true);
    if (noteBoardPanel() && !noteBoardPanel()->isHidden())
        slot_syncNote(uid);
    return user;
}

// Needs a player of the student on this side. If his stream has not arrived, nothing is sent and
// authorizedStreams keeps his entry, so postStreamAdded can accept him when it does. The false
// stands where controlUserStreamForLargeClass passes prompt: he is not asked again.
void TeacherClassBoard::reauthorizeUserStreamForSmallClass(const QString &userId, StreamType streamType)
{
    qDebug().noquote() << "TeacherClassBoard::reauthorizeUserStreamForSmallClass:userId=" + loggedMessage(userId) +
                              ", streamType=" + QString::number(streamType);
    // A re-joined student gets his authorisation back once his stream plays here.
    for (const PlayerEntry *entry : players()) {
        if (entry->user && entry->user->getId() == userId) {
            if (StreamSession *session = StreamSession::instance())
                session->authorizeStream(userId, streamType, false, QString());
            emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept(userId, streamType);
            return;
        }
    }
}

// Callers need not ask for the class type: outside a super small class nothing happens. It runs on
// a join, its acknowledgement and a leave, so a student who comes back is muted already.
void TeacherClassBoard::muteInSuperSmallClass(const QString &userId)
{
    // A "super" small class keeps every student muted until he is put on stage.
    ClassController *controller = classController();
    if (isSuperSmallClass() && controller && controller->getDeviceController())
        controller->getDeviceController()->muteAudio(true, userId, false, false);
}

void TeacherClassBoard::updateRollCallStudent(const QString &userId, bool joined)
{
    if (RandomRollCallView *rollCall = webTools() ? webTools()->rollCallView() : nullptr)
        rollCall->updateStudentStatus(userId, joined);
}

// Calls the base's userJoined and not this class's own, so the documents and the other users'
// states are not sent to someone who merely answered. Unlike a join, it goes on when the class is
// neither waiting nor running, and then skips just the check of the stream service.
User *TeacherClassBoard::userJoinedAck(QString info)
{
    // The acknowledgement registers the user as a join does.
    User *user = ClassBoard::userJoined(info);
    if (!user)
        return user;
    if (user->isStudent() && classInProgressOrWaiting(currentClass()) && !checkJoinedUserStreamService(info))
        return user;
    const QString uid = user->getId();
    const bool whiteboardSync = classMode() != 3 && classMode() != 1000;
    if (whiteboardSync && virovovuRoom())
        virovovuRoom()->sendUserColor(uid);
    if (whiteboardSync && currentClass() && currentClass()->getStatus() == 2) {
        if (ClassReward *reward = context() ? context()->getClassReward() : nullptr)
            reward->requestUserReward(uid);
        if (UserState *state = UserManager::instance()->getOrCreateUserState(uid)) {
            auto *controller = qobject_cast<TeacherClassController *>(classController());
            if (controller && controller->isAllAuthorized())
                state->setAuthorized(true, true, true);
            else
                state->sendAuthorizeSync(uid);
        }
    }
    if (user->isStudent() && classController())
        classController()->onUserJoinAck(user->getType(), uid, user->getName());
    muteInSuperSmallClass(uid);
    if (UserState *state = UserManager::instance()->getOrCreateUserState(uid)) {
        state->setOnline(true);
        state->setJoined(true);
    }
    revokeUserAuthorization(uid);
    updateRollCallStudent(uid, true);
    return user;
}

QString TeacherClassBoard::userLeft(QString info)
{
    ClassBoard::userLeft(info);
    const QString uid = Json(info).getString(QStringLiteral("actorId"));
    qDebug().noquote() << "TeacherClassBoard::userLeft:" + loggedMessage(uid);
    // The withdrawal comes before removeUserStreams: in a "partial" small class it looks up the
    // user's player and does nothing without one.
    if (authorizedStreams.contains(uid))
        controlUserStream(uid, StreamTypeNone);
    // The stream session forgets a leaver's streams without telling: his players would stay.
    removeUserStreams(uid);
    muteInSuperSmallClass(uid);
    if (UserState *state = UserManager::instance()->findUserState(uid)) {
        state->setJoined(false);
        state->setOnline(false);
    }
    revokeUserAuthorization(uid);
    updateRollCallStudent(uid, false);
    return uid;
}

// Being online and having joined are separate flags. A student who had joined and lost his
// connection gets the class state again here; one who has not joined yet is just marked online and
// gets the state from userJoined. Someone the user manager does not know is ignored.
void TeacherClassBoard::slotMemberEnterRoom(OnlineMemberItem member)
{
    UserManager *users = UserManager::instance();
    const User *user = users->getUserById(member.userId);
    if (!user)
        return;
    UserState *state = users->getOrCreateUserState(member.userId);
    if (state)
        state->setOnline(true);
    revokeUserAuthorization(member.userId);
    const int mode = classMode();
    if ((mode == 2 || mode == 4) && user->isStudent() && state && state->isJoined()) {
        qDebug().noquote() << "TeacherClassBoard::slotMemberEnterRoom online " + loggedMessage(member.userId);
        if (currentClass() && currentClass()->getStatus() == 2) {
            state->sendSyncState(QString());
            // The student back online learns the teacher's device states and his own video mute.
            announceOwnDeviceStates();
            DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr;
            if (StreamSession *session = StreamSession::instance(); session && devices)
                session->muteRemoteVideo(member.userId, devices->isVideoMuted(member.userId));
            // The stored authorisation again, acknowledged, so the student's client is in step.
            state->setAuthorized(state->lastAuthorized(), true, true);
        }
    }
}

// During a share only the microphone is announced, on the screen's stream, as that is the stream
// carrying the teacher's sound then. Otherwise the camera's stream gets both states. controller
// needs no check of its own, since devices is null without it.
void TeacherClassBoard::announceOwnDeviceStates()
{
    StreamSession *session = StreamSession::instance();
    ClassController *controller = classController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    const User *me = currentUser();
    if (!session || !devices || !me)
        return;
    const auto microphone = StreamDeviceStatus(devices->microphoneStatus(QString()));
    if (isScreenSharing()) {
        session->updatePlayerStreamDeviceStatus(me->getId(), controller->getScreenStreamId(), StreamTypeAudio,
                                                microphone);
        return;
    }
    const QString camera = controller->getCameraStreamId();
    session->updateStreamDeviceStatus(camera, StreamTypeVideo, StreamDeviceStatus(devices->cameraStatus(QString())));
    session->updateStreamDeviceStatus(camera, StreamTypeAudio, microphone);
}

// The joined flag is left set, unlike in userLeft: slotMemberEnterRoom tells by it that the
// student is coming back and needs the class state again. isLogout makes no difference except in
// the log.
void TeacherClassBoard::slotMemberOffline(QString uid, bool isLogout)
{
    UserManager *users = UserManager::instance();
    if (UserState *state = users->findUserState(uid))
        state->setOnline(false);
    revokeUserAuthorization(uid);
    if (const User *user = users->getUserById(uid); user && user->isStudent())
        lowerHand(uid);
    qDebug().noquote() << "TeacherClassBoard::slotMemberOffline offline " + loggedMessage(uid) << isLogout;
}

void TeacherClassBoard::onDisplayChanged(int width, int height)
{
    ClassBoard::onDisplayChanged(width, height);
}

// Rewards are fetched anew, and mix, courseware, countdown and notes are announced again, since
// either side may have missed changes while the session was down. The courseware goes back to
// nobody instead of to its last holder.
void TeacherClassBoard::onNetSessionResumed()
{
    qDebug() << "TeacherClassBoard::onNetSessionResumed";
    if (ClassReward *reward = context() ? context()->getClassReward() : nullptr)
        reward->getRewardFromServer();
    if (largeClassRunning())
        updateMixStreams();
    // Whoever held the courseware may have missed the hand-overs while the session was down.
    if (AuthorizeImSession *session = authorizeSession())
        session->sendAuthorize(QString());
    timer_->syncToAll();
    if (isStandardGroupClass() && getCurrentClassStatus() == 2 && noteBoardPanel() && !noteBoardPanel()->isHidden())
        slot_syncNote(QString());
}

// Counts the switch-offs made while teacherOnStage_ is set; switching on does not lower the count,
// so off, on, off makes 2.
void TeacherClassBoard::slot_TeacherCammeraToggle(bool bisOpen)
{
    if (!bisOpen && teacherOnStage_)
        ++cameraOffCount_;
}

// A service that is already in use here gets no acknowledgement and starts no change, which ends
// the exchange once both sides agree. Otherwise the acknowledgement goes to the sender before the
// class's own change is requested.
void TeacherClassBoard::onStreamServiceChangeNotify(QString serviceName, QString fromActorId)
{
    qDebug().noquote() << "TeacherClassBoard::onStreamServiceChangeNotify:" + loggedMessage(serviceName) + "," +
                              loggedMessage(fromActorId);
    const QString current = context() ? context()->getStreamService() : QString();
    if (serviceName == current) {
        qDebug() << "-- has changed to the notified stream service";
        return;
    }
    if (StreamSession *session = StreamSession::instance())
        session->notifyChangeStreamServiceAck(serviceName, fromActorId);
    // The class moves too: asked of the business server, which the base follows on its answer.
    onChangeStreamSdk(current, serviceName);
}

bool TeacherClassBoard::isUserOnStage(const QString &userId) const
{
    // On stage: a floating seat of the user, or the primary view showing him with video and audio;
    // another user's picture there does not put this one on stage.
    if (const ActorsPreviewFrame *seats = actorsPreviewFrame();
        seats && seats->findActorPreview(userId, StreamTypeVideoAudio))
        return true;
    const VideoHolder *core = coreVideoHolder();
    // A primary view that carries just his sound or just his picture does not count: with
    // StreamTypeAudio alone this is false even though the view belongs to him.
    return core && core->streamTypes() == StreamTypeVideoAudio && coreVideoShowsUser(userId);
}

// Both directions return true when the user is already where he was asked to go, so a repeated
// request counts as a success.
bool TeacherClassBoard::seatUp(const QString &userId, bool up)
{
    return up ? seatUpToPlatform(userId) : seatDownFromPlatform(userId);
}

// The order of the checks matters: a user already on stage is accepted before the seat limit is
// asked, so a full stage does not turn away someone who is on it. Nothing in the layout is changed
// until the checks have passed.
bool TeacherClassBoard::seatUpToPlatform(const QString &userId)
{
    UserManager *users = UserManager::instance();
    const User *user = users->getUserById(userId);
    const UserState *state = users->findUserState(userId);
    // A student without a state counts as offline. Other users, and ids the user manager does not
    // know, pass this check; an unknown id can still fail below for want of a seat.
    if (user && user->isStudent() && (!state || !state->isOnline())) {
        // An offline student has no seat to take on stage: false, as no floating seat was made.
        qDebug().noquote() << "upplatform:TeacherClassBoard::seatUp: offline " + loggedMessage(userId);
        return false;
    }
    if (isUserOnStage(userId))
        return true;
    ActorsPreviewFrame *seats = actorsPreviewFrame();
    PreviewVideoHolder *holder = seats ? seats->getActorPreview(seats->getPreviewFrameById(userId)) : nullptr;
    if (!holder)
        return false;
    // The container shows the limit tip itself.
    if (classMode() == 4 && !seats->canSeatUpToPlatform(holder->user(), false))
        return false;
    // With six seats taken in the six-seat layout, a seventh student has no place: the tip is
    // shown and the layout changed to sixteen before his seat floats. With five taken the layout
    // stays, and so it does in other seat containers, for which the cast gives null.
    auto *seats32 = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(seats);
    if (seats32 && seats->platformSeatCount(true) >= 6 && seats32->isSixSeatLayout()) {
        popTipDialogWithKey(QStringLiteral("changeTo16SeatsLayout"), true, MainWindow::instance());
        seats32->forceSixteenSeatLayout();
    }
    if (autoLayoutView_)
        autoLayoutView_->slot_AutoLayoutClick();
    bool floated = false;
    if (FloatPreviewFrame *window = seats->changePreviewToFloat(userId, StreamTypeVideoAudio)) {
        // Dropped at once on the content area: the container then tells the board it floats.
        window->dropOnStage();
        floated = true;
        // The window was not dragged here by hand, so a mouse grab it may have taken must be
        // released, or it would go on receiving the mouse input meant for other views.
        if (window->isMouseGrabbed())
            window->setMouseGrabbed(false);
    }
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("4"), QStringLiteral("toggle_mic_student"),
                       {{QStringLiteral("studentid"), userId}}, 0, QStringLiteral("toggle_mic_student"));
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Onstage_Click"), {{QStringLiteral("onstage_type"), QStringLiteral("onstage_student_list")}});
    return floated;
}

// Takes the user off from either place he can be in, a floating seat or the primary view, by
// sending that view's double-click signal, so he goes back by the same path as when the teacher
// double-clicks. A user who is not on stage counts as done.
bool TeacherClassBoard::seatDownFromPlatform(const QString &userId)
{
    if (!isUserOnStage(userId))
        return true;
    ActorsPreviewFrame *seats = actorsPreviewFrame();
    const PreviewVideoHolder *floating = seats ? seats->findActorPreview(userId, StreamTypeVideoAudio) : nullptr;
    if (floating && floating->previewFrame()) {
        // The floating seat's own double click takes it back to the strip.
        qDebug() << "upplatform:TeacherClassBoard::seatUp:preview signal_doubleClicked";
        PreviewFrame *frame = floating->previewFrame();
        emit frame->signal_doubleClicked(frame);
        SensorsReportManager::instance()->trackWithProperties(
            QStringLiteral("PC_Offstage_Click"),
            {{QStringLiteral("offstage_type"), QStringLiteral("offstage_student_list")}});
        return true;
    }
    const VideoHolder *core = coreVideoHolder();
    if (core && core->actorId() == userId) {
        qDebug() << "upplatform:TeacherClassBoard::seatUp:coreview signal_doubleClicked";
        // The primary view's double click, as if the teacher double-clicked it.
        if (CoreVideoFrame *frame = coreVideoFrame(); frame && frame->previewFrame())
            emit frame->signal_doubleClicked(frame->previewFrame());
        return true;
    }
    return false;
}

// Sharing the screen bars going up but not coming down. The result is true if at least one of the
// users ended where he was asked to go.
bool TeacherClassBoard::seatUpStudents(const QStringList &userIds, bool up)
{
    if (up && isScreenSharing()) {
        popTipDialogWithKey(QStringLiteral("ShareScreenOnPlatformTipsText"), true, MainWindow::instance());
        return false;
    }
    ActorsPreviewFrame *seats = actorsPreviewFrame();
    UserManager *users = UserManager::instance();
    bool any = false;
    for (const QString &id : userIds) {
        // The students before the one who reaches the limit stay on stage; only the small
        // class's containers have a limit.
        if (up && seats && classMode() == 4 && !seats->canSeatUpToPlatform(users->getUserById(id), false))
            break;
        // seatUp has to stand first: with any on the left, the || would skip the call for the
        // students after the first success.
        any = seatUp(id, up) || any;
    }
    return any;
}

void TeacherClassBoard::slot_allStepDown()
{
    qDebug() << "TeacherClassBoard::slot_allStepDown click";
    ActorsPreviewFrame *seats = actorsPreviewFrame();
    if (!seats)
        return;
    seats->returnAllFloatPreviews();
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("71"), QStringLiteral("offstage_all_info"), {}, 0,
                       QStringLiteral("offstage_all_info"));
    SensorsReportManager::instance()->track(QStringLiteral("PC_Offstage_All_Click"));
}

QPushButton *TeacherClassBoard::allStepDownButton() const
{
    return allStepDownButton_;
}

void TeacherClassBoard::slot_seatupStatusChanged()
{
    if (allStepDownButton_ && actorsPreviewFrame())
        allStepDownButton_->setVisible(actorsPreviewFrame()->hasFloatPreview());
}

// One popup is shared by the seats: it is made on the first call, whichever way that goes, and
// showFor ties it to the control and user at hand.
void TeacherClassBoard::slot_micmuted(bool ismute, QString ID, QWidget *controlWidget)
{
    if (!micMutePopup_) {
        micMutePopup_ = new MicMutePopupView(MainWindow::instance());
        micMutePopup_->initView();
    }
    if (!ismute) {
        micMutePopup_->hide();
        return;
    }
    micMutePopup_->show();
    micMutePopup_->raise();
    micMutePopup_->showFor(controlWidget, ID);
}

// A max of 0 means that the board's own limit goes into the text, as in the call from
// controlUserStreamForSmallClass; another value is shown as given.
void TeacherClassBoard::showAuthorizedStreamLimitTip(int max)
{
    const QString text = UISettings::instance()->getString(QStringLiteral("outofAuthorizeStreamNum"));
    popTipDialog(text.arg(max != 0 ? max : maxAuthorizedStreams()), true, this);
}

// Two seconds are added to a configured time: 10 gives 12000 ms. Without a usable setting the wait
// is 12000 ms if the student is asked first and 3000 ms if he is connected directly.
int TeacherClassBoard::streamTalkWaitMs(bool prompt)
{
    const int configured = positiveSeconds(prompt ? "lianMaiPromptTime" : "lianMaiConnectingTime");
    const int seconds = configured > 0 ? configured + 2 : (prompt ? 12 : 3);
    return seconds * 1000;
}

void TeacherClassBoard::onEnableStreamTalk(bool enable)
{
    qDebug() << "TeacherClassBoard::onEnableStreamTalk:" << enable;
    ClassController *controller = classController();
    if (!controller || controller->isStreamTalkEnabled() == enable)
        return;
    if (StreamSession *session = StreamSession::instance())
        session->enableTalk(enable, QString());
    controller->setStreamTalkEnabled(enable);
    // A missing setting reads as 0 and then nothing is withdrawn, as the hand count plus 1 is at
    // least 1. With a limit of 3, two raised hands give 3 <= 3 and the links are withdrawn; three
    // give 4 and they stay.
    const int stopLimit = config("large_stop_connect_student").toInt();
    if (!enable && raisedHandCount() + 1 <= stopLimit)
        withdrawAllAuthorizedStreams();
}

// The tracker is given the time streamTalkWaitMs works out. It is stopped by postStreamAdded when
// the student's stream arrives, by onRejectStreamTalk when he declines and by
// stopCurrentStreamTalkToUser when he is withdrawn.
void TeacherClassBoard::waitStreamTalkAnswer(const QString &userId, bool prompt)
{
    showToast(AutoCloseToast,
              prompt ? QStringLiteral("waitAcceptStreamTalkInvite") : QStringLiteral("connectingStreamTalk"), 3000);
    startStreamTalkTracker(userId, streamTalkWaitMs(prompt));
}

void TeacherClassBoard::withdrawAllAuthorizedStreams()
{
    while (!authorizedStreams.isEmpty()) {
        const QString id = authorizedStreams.firstKey();
        controlUserStreamForLargeClass(id, StreamTypeNone);
        // Gone even when the withdrawal could do nothing (no class any more).
        authorizedStreams.remove(id);
    }
}

// The same conditions as in onShareScreen's refusal, apart from the running talk. For a teacher
// with backupMixStream "true" it is false, and the stream methods below then skip the link-up
// steps.
bool TeacherClassBoard::isMixedLinkUpMode()
{
    const ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    const User *user = currentUser();
    return classMode() == 3 && entry && entry->needLianMai() &&
           (config("backupMixStream") != QLatin1String("true") || (user && user->isStudent()));
}

// The check comes before the base gets the stream, so a student who was withdrawn while his stream
// was on its way gets no player here. The session is told StreamTypeNone for him, and the signal
// lets listeners drop his link state.
void TeacherClassBoard::streamAdded(QString streamInfo)
{
    if (isMixedLinkUpMode()) {
        const QString actorId = Json(streamInfo).getString(QStringLiteral("actorId"));
        if (!authorizedStreams.contains(actorId)) {
            qDebug() << "TeacherClassBoard::streamAdded: reject the user stream because it's lianmai is cancelled";
            if (StreamSession *session = StreamSession::instance())
                session->authorizeStream(actorId, StreamTypeNone, false, QString());
            emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept(actorId, StreamTypeNone);
            return;
        }
    }
    ClassBoard::streamAdded(streamInfo);
}

// The base handles the entry first. Entries in play mode 0 or without a user stop there; for the
// rest authorizedStreams decides: a listed student's stream is relayed or linked up, depending on
// the class, and his invitation closed, while an unlisted one is reported as not authorised.
void TeacherClassBoard::postStreamAdded(PlayerEntry *entry)
{
    if (!entry)
        return;
    ClassBoard::postStreamAdded(entry);
    if (entry->playMode == 0 || !entry->user)
        return;
    qDebug().noquote() << "TeacherClassBoard::postStreamAdded:" + loggedMessage(entry->streamUrl);
    const QString uid = entry->user->getId();
    const bool partial = classMode() == 4 && config("smallClassMode") == QLatin1String("partial");
    StreamSession *session = StreamSession::instance();
    NotificationCenter *hub = NotificationCenter::instance();
    if (authorizedStreams.contains(uid)) {
        if (partial) {
            if (session)
                session->addPlayerStream(entry->streamUrl, entry->streamType, entry->playMode, uid,
                                         entry->user->getName(), entry->user->getType());
        } else if (isMixedLinkUpMode()) {
            // Only the linked student's stream enters the mix; no other added stream changes it.
            streamTalkStreamNames = QStringList{entry->streamUrl};
            updateMixStreams();
            // While this is set onShareScreen refuses to start a share in this mode;
            // stopCurrentStreamTalkToUser clears it.
            if (classController())
                classController()->setStreamTalking(true);
            startStreamTalkerMonitor(uid);
            // The teacher sees the linked student in the link-up window on the document area.
            showStreamTalkPlayer(entry);
        }
        // The invitation is answered.
        stopStreamTalkTracker(uid);
        emit hub->signal_userStreamAuthorizationAccept(uid, entry->streamType);
    } else {
        if (partial && session)
            session->removeStream(entry->streamUrl);
        emit hub->signal_userStreamAuthorizationAccept(uid, StreamTypeNone);
    }
    // A seat that floated before its stream came back floats again on the student's side.
    if (const FloatPreviewRecord *record = findFloatPreviewRecord(uid, entry->streamType)) {
        // Copied, since the sends below could change the list of records and leave the pointer
        // dangling. The layout mode goes before the seat and its geometry, so the student's client
        // has it when they arrive.
        const FloatPreviewRecord copy = *record;
        sendFloatPreviewLayoutModeMessage(floatPreviewLayoutMode(), uid);
        sendChangePreviewToFloat(uid, copy.streamType, uid);
        sendFloatPreviewGeometry(uid, copy.streamType, copy.geometry, copy.contentSize, uid, 0);
    }
}

void TeacherClassBoard::postStreamChanged(PlayerEntry *entry)
{
    if (!entry)
        return;
    ClassBoard::postStreamChanged(entry);
    qDebug().noquote() << "TeacherClassBoard::postStreamChanged:" + loggedMessage(entry->streamUrl);
    // A "partial" small class relays the authorised students' streams: their changes too.
    const bool partial = classMode() == 4 && config("smallClassMode") == QLatin1String("partial");
    if (!partial || !entry->user || !authorizedStreams.contains(entry->user->getId()))
        return;
    if (StreamSession *session = StreamSession::instance())
        session->changePlayerStream(entry->streamUrl, entry->streamType, entry->playMode, entry->user->getId(),
                                    entry->user->getName(), entry->user->getType(), true);
}

void TeacherClassBoard::postStreamRemoved(PlayerEntry *entry)
{
    if (!entry)
        return;
    qDebug().noquote() << "TeacherClassBoard::postStreamRemoved:" + loggedMessage(entry->streamUrl);
    const bool partial = classMode() == 4 && config("smallClassMode") == QLatin1String("partial");
    if (partial) {
        if (StreamSession *session = StreamSession::instance())
            session->removeStream(entry->streamUrl);
    }
    // Taken before the base's call, after which entry may no longer exist.
    const QString uid = entry->user ? entry->user->getId() : QString();
    ClassBoard::postStreamRemoved(entry);
    if (uid.isEmpty() || !authorizedStreams.contains(uid))
        return;
    if (isMixedLinkUpMode()) {
        // The withdrawal drops the user's player: only once this entry has gone.
        QTimer::singleShot(0, this, [this, uid] {
            // Checked again because he may have been withdrawn before the timer fires. Without the
            // check a withdrawal of someone not listed would reach stopStreamTalkerMonitor and end
            // the watch over a student linked up meanwhile.
            if (authorizedStreams.contains(uid))
                controlUserStreamForLargeClass(uid, StreamTypeNone);
        });
    } else {
        authorizedStreams.remove(uid);
        emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept(uid, StreamTypeNone);
    }
}

// Asking for the type a student already holds takes it back, so the same call serves as grant and
// as withdrawal; StreamTypeNone asks for the withdrawal outright.
void TeacherClassBoard::controlUserStream(QString userId, StreamType streamType)
{
    qDebug().noquote() << "TeacherClassBoard::controlUserStream:userId=" + loggedMessage(userId) +
                              ",streamType=" + QString::number(streamType);
    if (userId.isEmpty())
        return;
    if (classMode() == 4 && config("smallClassMode") == QLatin1String("partial"))
        controlUserStreamForSmallClass(userId, streamType);
    else
        controlUserStreamForLargeClass(userId, streamType);
}

// Keeps one student at a time. Asking for his type again or for StreamTypeNone withdraws him;
// another type for the same student is a new grant that overwrites his entry; a grant to another
// student displaces him. A student holding StreamTypeVideoAudio for whom StreamTypeAudio is asked
// is thus authorised again with audio alone.
void TeacherClassBoard::controlUserStreamForLargeClass(const QString &userId, StreamType streamType)
{
    // A copy: the caller's text may belong to the tracker or monitor deleted below.
    const QString id = userId;
    const ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    if (!currentUser() || !entry)
        return;
    StreamSession *session = StreamSession::instance();
    NotificationCenter *hub = NotificationCenter::instance();
    // Granting needs a running class without a screen share; a withdrawal is let through in either
    // case. The refusal during a share signals StreamTypeNone, so that views which already showed
    // the grant can go back.
    if (streamType != StreamTypeNone) {
        if (entry->getStatus() != 2) {
            popTipDialogWithKey(QStringLiteral("cannotauthorizeaudio"), true, this);
            return;
        }
        if (classController() && classController()->isScreenSharing()) {
            emit hub->signal_userStreamAuthorizationAccept(id, StreamTypeNone);
            showToast(AutoCloseToast, QStringLiteral("forbidLianMaiOnShareScreen"), 3000);
            return;
        }
    }
    const auto held = authorizedStreams.constFind(id);
    if (held != authorizedStreams.constEnd() && (streamType == held.value() || streamType == StreamTypeNone)) {
        qDebug() << "-- unauthorize stream";
        if (session)
            session->authorizeStream(id, StreamTypeNone, false, QString());
        // The entry goes before the player is dropped, so that nothing reached from there finds
        // the student still authorised and withdraws him again. held is invalid from here on.
        authorizedStreams.remove(id);
        stopCurrentStreamTalkToUser(id);
        return;
    }
    if (held == authorizedStreams.constEnd() && !authorizedStreams.isEmpty() && streamType != StreamTypeNone) {
        // One student at a time: the one before goes first.
        const QString other = authorizedStreams.firstKey();
        qDebug().noquote() << "-- unauthorize user's stream:" + loggedMessage(other);
        if (session)
            session->authorizeStream(other, StreamTypeNone, false, QString());
        authorizedStreams.remove(other);
        stopCurrentStreamTalkToUser(other);
    }
    // He was not held, so there is no entry to remove; only a monitor that may still be running is
    // stopped.
    if (streamType == StreamTypeNone) {
        stopStreamTalkerMonitor();
        return;
    }
    qDebug() << "-- authorize stream";
    if (!classController() || !classController()->isStreamTalkEnabled())
        return;
    // The hand-up message writes the user's state; the member list's model only mirrors it while its page lives.
    const UserState *state = UserManager::instance()->findUserState(id);
    // A student who raised his hand has already asked, so he is connected without a question and,
    // by default, given 3 seconds; one invited by the teacher is asked first and given 12.
    const bool prompt = !(state && state->isHandUp()) && config("testLianMai") != QLatin1String("true");
    if (session)
        session->authorizeStream(id, streamType, prompt, QString());
    // Entered on the invitation and not on the answer: in a link-up class streamAdded lets in just
    // the students listed here, and pendingStreamTalkTimeout looks here to see whether he is still
    // wanted.
    authorizedStreams.insert(id, streamType);
    waitStreamTalkAnswer(id, prompt);
}

// The student's stream already plays here, and authorising him means relaying it to the class.
// Without a player nothing is done, not even a withdrawal. Several students may be held, up to
// maxAuthorizedStreams().
void TeacherClassBoard::controlUserStreamForSmallClass(const QString &userId, StreamType streamType)
{
    PlayerEntry *entry = nullptr;
    for (PlayerEntry *candidate : players()) {
        if (candidate->user && candidate->user->getId() == userId) {
            entry = candidate;
            break;
        }
    }
    if (!entry)
        return;
    StreamSession *session = StreamSession::instance();
    NotificationCenter *hub = NotificationCenter::instance();
    const auto held = authorizedStreams.constFind(userId);
    if (held != authorizedStreams.constEnd() && (streamType == held.value() || streamType == StreamTypeNone)) {
        qDebug() << "-- unauthorize stream";
        if (session) {
            session->removeStream(entry->streamUrl);
            session->authorizeStream(userId, StreamTypeNone, false, QString());
        }
        authorizedStreams.remove(userId);
        emit hub->signal_userStreamAuthorizationAccept(userId, StreamTypeNone);
        // A floating seat of a student who may no longer publish goes back to the strip.
        if (actorsPreviewFrame() && findFloatPreviewRecord(userId, StreamTypeVideoAudio)) {
            actorsPreviewFrame()->changeFloatToPreview(userId, StreamTypeVideoAudio);
            slot_changeFloatToPreview(userId, StreamTypeVideoAudio);
        }
        return;
    }
    // The limit applies to newcomers: a student already held may change his type even when the
    // places are full. The refusal also signals StreamTypeNone, since the view that asked may
    // already show him as authorised.
    if (held == authorizedStreams.constEnd() && authorizedStreams.size() >= maxAuthorizedStreams() &&
        streamType != StreamTypeNone) {
        showAuthorizedStreamLimitTip(0);
        emit hub->signal_userStreamAuthorizationAccept(userId, StreamTypeNone);
        return;
    }
    if (streamType == StreamTypeNone)
        return;
    qDebug() << "-- authorize stream";
    if (session) {
        // The stream is added first, then its device states, so the class knows the stream the
        // states belong to. The play mode is 3 for sound alone and 2 otherwise.
        session->addPlayerStream(entry->streamUrl, entry->streamType, streamType == StreamTypeAudio ? 3 : 2, userId,
                                 entry->user->getName(), entry->user->getType());
        if (DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr) {
            session->updatePlayerStreamDeviceStatus(userId, entry->streamUrl, StreamTypeVideo,
                                                    StreamDeviceStatus(devices->cameraStatus(userId)));
            session->updatePlayerStreamDeviceStatus(userId, entry->streamUrl, StreamTypeAudio,
                                                    StreamDeviceStatus(devices->microphoneStatus(userId)));
        }
        session->authorizeStream(userId, streamType, false, QString());
    }
    authorizedStreams.insert(userId, streamType);
    emit hub->signal_userStreamAuthorizationAccept(userId, streamType);
}

// A student withdrawn in the meantime is no longer listed and the timeout is ignored. Otherwise
// the invitation is withdrawn as if the teacher had cancelled it, and the toast follows.
void TeacherClassBoard::pendingStreamTalkTimeout(QString userId)
{
    qDebug().noquote() << "TeacherClassBoard::pendingStreamTalkTimeout:" + loggedMessage(userId);
    if (!authorizedStreams.contains(userId))
        return;
    const QString id = userId;
    controlUserStreamForLargeClass(id, StreamTypeNone);
    showToast(AutoCloseToast, QStringLiteral("pendingStreamTalkTimeout"), 3000);
}

void TeacherClassBoard::onRejectStreamTalk(QString actorId, QString actorName, QString reason)
{
    qDebug().noquote() << "TeacherClassBoard::onRejectStreamTalk:actorId=" + loggedMessage(actorId) + ",actorName=" +
                              loggedMessage(actorName) + ", reason=" + loggedMessage(reason);
    // Asked before stopStreamTalkTracker below, which ends the wait this looks for. The toast is
    // for an invitation still waiting; a refusal that comes later is reported and signalled
    // without one.
    const bool invited = hasStreamTalkTracker(actorId);
    if (classController() && classController()->isStreamTalkEnabled() && invited) {
        QString key = QStringLiteral("streamTalkInviteIsRejected");
        if (reason == QLatin1String("notSupport"))
            key = QStringLiteral("streamTalkInviteIsDeviceError");
        else if (reason == QLatin1String("timeout"))
            key = QStringLiteral("streamTalkInviteIsTimeout");
        showToast(AutoCloseToast, key, 3000);
    }
    reportCommonTip(QStringLiteral("lianmai"), QStringLiteral("lianmai-reject-%1-%2").arg(actorId, reason));
    stopStreamTalkTracker(actorId);
    // The entry stays: the next control request withdraws it from the student's client too.
    emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept(actorId, StreamTypeNone);
}

void TeacherClassBoard::startStreamTalkerMonitor(const QString &userId)
{
    stopStreamTalkerMonitor();
    talkerMonitor_ = new StreamTalkerMonitor(userId);
    connect(talkerMonitor_, &StreamTalkerCountdown::signal_pingTimeout, this,
            &TeacherClassBoard::onPingStreamTalkerTimeout);
    talkerMonitor_->start();
}

void TeacherClassBoard::stopStreamTalkerMonitor()
{
    if (!talkerMonitor_)
        return;
    // The monitor may be the sender of the signal being handled.
    talkerMonitor_->deleteLater();
    talkerMonitor_ = nullptr;
}

// If the student has been withdrawn already there is no toast, though the timeout is still
// reported, and the call at the end has just the monitor to stop.
void TeacherClassBoard::onPingStreamTalkerTimeout(QString userId)
{
    qDebug().noquote() << "TeacherClassBoard::onPingStreamTalkerTimeout:" + loggedMessage(userId);
    if (authorizedStreams.contains(userId))
        showToast(AutoCloseToast, QStringLiteral("lianMaiPingStudentTimeout"), 3000);
    reportKeyTipParams(QStringLiteral("media"), QStringLiteral("1012"), QStringLiteral("end_lianmaiStu"),
                       {{QStringLiteral("guestid"), userId}, {QStringLiteral("reason"), QStringLiteral("3")}}, 0,
                       QStringLiteral("timeout_end_lianmaiStu:%1").arg(userId));
    controlUserStream(userId, StreamTypeNone);
}

// The order counts: the stream name is cleared before updateMixStreams, so the new mix is made
// without the student, and the link-up window is hidden before removeUserPlayer deletes the player
// it was showing.
void TeacherClassBoard::stopCurrentStreamTalkToUser(QString userId)
{
    qDebug().noquote() << "TeacherClassBoard::stopCurrentStreamTalkToUser:" + loggedMessage(userId);
    if (!UserManager::instance()->getUserById(userId)) {
        qDebug() << "--user is null";
        return;
    }
    stopStreamTalkTracker(userId);
    streamTalkStreamNames.clear();
    // The link-up is over: the screen share and the student's next invitation no longer wait for it.
    if (classController())
        classController()->setStreamTalking(false);
    updateMixStreams();
    hideStreamTalkPlayer(userId);
    removeUserPlayer(userId);
    stopStreamTalkerMonitor();
    AVQualityReporter::instance()->setTalkStreamId(QString());
}

// takePlayerEntryOfUser hands the entry over, so it and its player are deleted here. The player is
// stopped first and may already be null, in which case just the entry is left to delete.
void TeacherClassBoard::removeUserPlayer(const QString &userId)
{
    // Dropped here only: the stream-removal path would withdraw the user once more.
    if (PlayerEntry *entry = takePlayerEntryOfUser(userId)) {
        if (entry->player) {
            entry->player->stop();
            delete entry->player.data();
        }
        delete entry;
    }
}
