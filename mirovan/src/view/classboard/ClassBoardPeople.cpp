// The class board's reactions to people and to the local devices: user states, the teacher
// muting the local microphone or camera, class rewards with their animation, the snapshot tool,
// the stream quality and the whiteboard's drawing mode.
#include "view/classboard/ClassBoard.h"

#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/reward/ClassReward.h"
#include "report/ClickEvents.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "report/modules/ReportNetQuality.h"
#include "view/MainWindow.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/common/ToastTipManager.h"
#include "view/memberlist/StudentRankWebView.h"
#include "view/snapshootview/TakeSnapshootView.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "view/webtools/ClassWebTools.h"
#include "virovovu/VirovovuRoom.h"

#include <QDebug>
#include <QEvent>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

// No class reads as status 0, so the handlers here that require status 2 need no separate check
// for a missing class.
int ClassBoard::getCurrentClassStatus() const
{
    return currentClass_ ? currentClass_->getStatus() : 0;
}

TakeSnapshootView *ClassBoard::snapshotTool() const
{
    return snapshotTool_;
}

// To be called once: the connections are not unique, so a second call would run each handler twice
// per signal. The user manager and the session must exist by then, as a missing one is skipped and
// not tried again here.
void ClassBoard::connectPeopleSignals()
{
    if (UserManager *users = UserManager::instance())
        connect(users, &UserManager::signal_userStateUpdated, this, &ClassBoard::updateUserState);
    if (DefaultImSession *session = DefaultImSession::instance())
        connect(session, &ImSession::signal_classRewardCountChanged, this, &ClassBoard::playClassRewards);
    // Queued, so the snapshot and scan tools open from the event loop after the emitter has
    // returned, not inside its call.
    connect(NotificationCenter::instance(), &NotificationCenter::signal_takeSnapshot, this,
            &ClassBoard::slot_takeSnapShoot, Qt::QueuedConnection);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_scanuploadshot, this,
            &ClassBoard::slot_scanUpload, Qt::QueuedConnection);
}

// Passes any user's state on to the seat views, then applies the local user's own state to the
// whiteboard: who may see the drawing frame and who holds the pen. Nothing happens outside class
// status 2.
void ClassBoard::updateUserState(const UserState *state)
{
    if (getCurrentClassStatus() != 2)
        return;
    coreVideoFrame_->updateUserState(state);
    if (actorsPreviewFrame_)
        actorsPreviewFrame_->updateUserState(state);
    const User *user = currentUser();
    auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data());
    QWidget *frame = virovovuFrame();
    // Past this point the state is the local user's and the board is in content mode 2; other
    // people's states must not change the local pen.
    if (!frame || contentMode_ != 2 || !state || !user || state->getId() != user->getId())
        return;
    // An authorized student or teacher sees the frame, an assistant does not even when authorized.
    frame->setVisible(state->isAuthorized() && getCurrentClassStatus() == 2 && !user->isAssistant());
    // A whiteboard locked while it reconnects or pulls its strokes takes no pen yet; unlocking
    // grants it from the current state.
    if (panel)
        panel->setDrawAuthorized(state->isAuthorized() && !whiteboardLocked());
}

// Watches the seat strip and the content area and reacts before they handle the event themselves.
// The base filter returns false, so the watched widget still receives every event.
bool ClassBoard::eventFilter(QObject *watched, QEvent *event)
{
    // The seat strip above the content changes the room the content has.
    if (actorsPreviewFrame_ && watched == actorsPreviewFrame_ && event->type() == QEvent::Resize) {
        qDebug() << "resize-hint:ClassBoard eventFilter: actorsPreviewFrame resize";
        ajustClassBoradContentSizeAndPos();
    }
    // A release over the strip may land on the core seat's overlay button.
    if (actorsPreviewFrame_ && watched == actorsPreviewFrame_ && event->type() == QEvent::MouseButtonRelease)
        coreVideoFrame_->forwardMouseRelease(event);
    // An assistant's screen share in the core video keeps its window over the moved core area.
    if (actorsPreviewFrame_ && watched == actorsPreviewFrame_ && event->type() == QEvent::Resize && coreVideoFrame_ &&
        classController_ && classController_->isScreenSharing()) {
        // Comes after the content was laid out anew for this same resize, so the share window is
        // placed by the core area's new position.
        if (const User *user = currentUser(); user && user->isAssistant())
            coreVideoFrame_->updateWindowGeometry();
    }
    // The layout may move or size the content area after the board's own resize was handled: the
    // whiteboard panel follows the area itself.
    if ((watched == sliderFrame_ || watched == coreVideoFrame_) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        resizeWhiteboard();
    return QFrame::eventFilter(watched, event);
}

// Brings the capture streams in line with the microphone and tells a student why it changed. The
// argument is only logged; the state applied is the one the device controller holds.
void ClassBoard::onAudioMuted(bool muted)
{
    qDebug() << "ClassBoard::onAudioMuted:" << muted;
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    if (!devices)
        return;
    const bool microphoneOn = devices->isMicrophoneOn();
    // Before the class reaches status 2 the change is left alone, unless the configuration lets
    // the stream session run from joining on.
    if (config("streamSessionEnabledAfterJoinClass") != QLatin1String("true") && getCurrentClassStatus() != 2)
        return;
    if (cameraCapture_)
        cameraCapture_->enableAudio(microphoneOn);
    if (screenCapture_)
        screenCapture_->enableAudio(microphoneOn);
    const User *user = currentUser();
    if (!user || !user->isStudent())
        return;
    // The toast key joins two facts, the microphone's state and whether the muting applies to
    // everyone: off for all gives allusermicclose, on for this student alone gives
    // micopenbyteacher.
    const bool forAll = devices->isAudioMutedForAll(user->getId());
    const char *key = microphoneOn ? (forAll ? "allusermicopen" : "micopenbyteacher")
                                   : (forAll ? "allusermicclose" : "micclosebyteacher");
    boardcontext::autoToast(key);
}

// Here too the argument is only logged and the camera state comes from the device controller.
// Unlike the audio case there is no class status test and no toast.
void ClassBoard::onVideoMuted(bool muted)
{
    qDebug() << "ClassBoard::onVideoMuted:" << muted;
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    if (cameraCapture_ && devices)
        cameraCapture_->enableVideo(devices->isCameraOn());
}

// Handles a reward push in two ways: students and assistants see the animation, while a teacher's
// client updates the star counts and sends on those it gave. The hash holds each user's count, the
// list names the users to animate. An award of 0 passes, a negative one is dropped.
void ClassBoard::playClassRewards(QHash<QString, int> userIds_rcnt, QList<QString> userIds, int award_number,
                                  QString animationId)
{
    const User *user = currentUser();
    if (userIds_rcnt.isEmpty() || award_number < 0 || !user)
        return;
    if (user->isStudent() || user->isAssistant()) {
        // Kept for reportStudentRewardNum, which reads both fields at the end of this branch.
        awardNumber_ = award_number;
        rewardedUserIds_ = userIds;
        // The animations cover the main window.
        rewardPlayers_->setHost(MainWindow::instance());
        // The group view is refreshed only when the local user belongs to a group.
        if (SmallClassGroupManager *groups = SmallClassGroupManager::instance();
            groups && groups->groupOfUser(user->getId()))
            emit groups->signal_updateGroup();
        const bool selfIncluded = userIds.contains(user->getId());
        rewardPlayers_->play(userIds, award_number, animationId, selfIncluded);
        reportStudentRewardNum();
        return;
    }
    // In class modes 3 and 1000 the teacher's client neither stores nor sends counts.
    if (!user->isTeacher() || classMode() == 3 || classMode() == 1000)
        return;
    UserManager *users = UserManager::instance();
    ClassReward *given = boardcontext::context() ? boardcontext::context()->getClassReward() : nullptr;
    for (auto it = userIds_rcnt.cbegin(); it != userIds_rcnt.cend(); ++it) {
        if (it.key() == user->getId())
            continue;
        UserState *state = users->getOrCreateUserState(it.key());
        if (!state)
            continue;
        // The count is stored for each user whose state is found, whether or not it is sent on. If
        // the push holds A with 5 and B with 7 and this teacher gave only A's, both states change
        // but only A's goes out.
        state->setStarCountKnown(true);
        state->setStarCount(it.value());
        // The push names no sender: the teacher re-sends as his own only the counts he gave.
        if (!given || !given->takeGiven(it.key(), it.value())) {
            qWarning().noquote() << "ClassBoard::playClassRewards: a count for " + it.key() +
                                        " this client did not give, not sent again";
            continue;
        }
        state->sendStarSync(QString());
    }
}

// Reports a reward from the receiving side: only a student who is among those last rewarded sends
// it, so the others in the class add no entries. The number is that of the award, not the
// student's total.
void ClassBoard::reportStudentRewardNum()
{
    const User *user = currentUser();
    if (!user || !user->isStudent() || !rewardedUserIds_.contains(user->getId()))
        return;
    reportExtraParamTip(QStringLiteral("common"), QStringLiteral("key_tip"), QStringLiteral("49"),
                        QStringLiteral("reward_receive"),
                        {{QStringLiteral("student_id"), user->getId()},
                         {QStringLiteral("diamonds_num"), QString::number(awardNumber_)}},
                        QStringLiteral("student_reward_changed"), 0, QString());
}

// Reports a student going on or off the stage; an id the user manager does not know, or one that
// is not a student's, is passed over.
void ClassBoard::reportStudentStageInfo(const QString &userId, bool onStage)
{
    const User *user = UserManager::instance()->getUserById(userId);
    if (!user || !user->isStudent())
        return;
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("60"), QStringLiteral("student_stage_info"),
                       {{QStringLiteral("guestid"), userId},
                        {QStringLiteral("stageinfo"), onStage ? QStringLiteral("onstage") : QStringLiteral("offstage")}},
                       0, QStringLiteral("student_stage_info"));
}

// Starts the rank data, then announces the known users one by one, each with the star count held
// in its state.
void ClassBoard::refreshStudentRankList()
{
    StudentRankDatas::instance()->start();
    UserManager *users = UserManager::instance();
    // The loop runs over its own list, so a slot that adds or removes users in the manager does
    // not disturb the iteration.
    const QList<User *> roster = users->getUsers();
    for (const User *user : roster) {
        const UserState *state = users->getOrCreateUserState(user->getId());
        // The signal carries the avatar before the name.
        emit NotificationCenter::instance()->signal_studentRankUpdatedUser(user->getId(), user->getAvatar(),
                                                                           user->getName(), state->getStarCount());
    }
}

// The tool is made on the first request and belongs to the board; later requests reuse it and only
// change the provider.
void ClassBoard::slot_takeSnapShoot(QString provider)
{
    qDebug() << "ClassBoard::slot_takeSnapShoot";
    if (!snapshotTool_)
        snapshotTool_ = new TakeSnapshootView(this);
    snapshotTool_->setProvider(provider);
}

// Opens the scan upload for the given provider. The click is tracked first, so it counts even when
// there are no web tools to open.
void ClassBoard::slot_scanUpload(QString provider)
{
    qDebug().noquote() << "ClassBoard::slot_scanUpload:" << provider;
    SensorsReportManager::instance()->track(ClickEvent::PC_Scancodeupload_Click);
    if (!webTools_)
        return;
    // The parent stays null while a remote screen share is shown. Otherwise it is the board itself
    // in class mode 3, and the main window's host widget in other modes, or null without a main
    // window.
    QWidget *parent = nullptr;
    if (!remoteScreenShareShown_) {
        MainWindow *window = MainWindow::instance();
        parent = classMode() == 3 ? this : (window ? window->hostWidget() : nullptr);
    }
    webTools_->scanUpload(provider, parent);
}

// Without a logged-in user the quality is not recorded.
void ClassBoard::streamQualityChanged(StreamQuality quality)
{
    if (currentUser())
        ReportNetQuality::instance()->setStreamQuality(quality);
}

// Switches drawing in the room and the mode of the panel together. Either may be absent, and the
// other is still switched.
void ClassBoard::switchVirovovuMode(bool on)
{
    if (virovovuRoom_)
        virovovuRoom_->enableDraw(on);
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data())) {
        panel->setVirovovuMode(on);
        panel->setVirovovuStatus(on);
    }
}
