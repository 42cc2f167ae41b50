// MainWindow: the join and leave flow of a class.
#include "view/MainWindow.h"

#include "ClientContext.h"
#include "SingleApplication.h"
#include "adapter/business/BusinessService.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/webadapter/WebAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/ConnectStateHandler.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/joinstatehandler/JoinStateHandler.h"
#include "logtext/LoggedMessage.h"
#include "adapter/streamcontext/AudioArrivedUsers.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/serialization/StateLocalSaver.h"
#include "modules/large_group_class/LargeGroupClassService.h"
#include "modules/reward/ClassReward.h"
#include "modules/screenshare/ScreenMask.h"
#include "plugins/GroupManager.h"
#include "plugins/SmallClassGroupService.h"
#include "report/AVQualityReporter.h"
#include "report/ReportFunctions.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/logreporter/LogReporterProxy.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ScreenMetrics.h"
#include "utils/viewutility/ViewUtility.h"
#include "utils/windows/CpuRate.h"
#include "view/ClassRoomPage.h"
#include "view/SchedulePage.h"
#include "view/SingleShootTimer.h"
#include "view/classboard/ClassBoard.h"
#include "view/devicetest/DeviceTestManager.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/dialog/DialogEnterClassRoom.h"
#include "view/memberlist/StudentRankWebView.h"
#include "win32/msg/Messages.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {

ClientContext *context()
{
    return ClientContext::instance();
}

void setJoinState(int state)
{
    if (context())
        context()->setJoinState(state);
}

// Checked once, at the join. The watch over later display changes in onMonitorDisplayChange has
// limits of its own, with a smaller width of 1080.
constexpr int kSmallestJoinWidth = 1280;
constexpr int kSmallestJoinHeight = 640;

} // namespace

void MainWindow::setLocalDataTimeoutMs(int milliseconds)
{
    // Zero and negative values become 1 ms, so the time-out that carries a stuck join on cannot be
    // switched off. The value is read when a join creates its timer; one already running keeps its
    // length.
    localDataTimeoutMs_ = qMax(1, milliseconds);
}

void MainWindow::joinClassRoom(const ClassEntry *classEntry)
{
    joinClassRoom(classEntry, false);
}

// First half of a join: the class is only noted as pending while the local store reads its saved
// data. The store's signal or the time-out, whichever comes first, reaches
// slot_loadClassLocalDataFinished, which goes on to joinClassroomAfterGetLocalData.
void MainWindow::joinClassRoom(const ClassEntry *classEntry, bool rejoin)
{
    if (!instance()) {
        qDebug() << "-- mainWindow is null";
        return;
    }
    // A pending class means that an earlier join still waits for its data. The new call is
    // dropped, not queued; the pointer is cleared when the join goes on or in classRoomLeft.
    if (current_classEntry_) {
        qDebug() << "initClassSaveData:joinClassRoom:is inprocess,just ignore";
        return;
    }
    // A join before the start page has loaded brings the control page's view itself.
    createChannelWebView();
    current_classEntry_ = classEntry;
    rejoin_ = rejoin;
    // deleteLater leaves the old timer alive until the event loop runs again, so it is cancelled
    // first; otherwise it could still end the new wait early.
    if (loadLocalDataTimer_) {
        loadLocalDataTimer_->cancel();
        loadLocalDataTimer_->deleteLater();
    }
    loadLocalDataTimer_ = new SingleShootTimer(localDataTimeoutMs_, QString());
    // A window that goes while the join waits takes its timer along.
    loadLocalDataTimer_->setParent(this);
    // Queued, so that the slot, which retires the timer and goes on with the whole join, runs
    // after the timer's own handler has returned.
    connect(loadLocalDataTimer_, &SingleShootTimer::signal_timeout, this, &MainWindow::slot_loadClassLocalDataTimeOut,
            Qt::QueuedConnection);
    StateLocalSaver *saver = SafeSingletonEx<StateLocalSaver>::instance();
    if (!saver) {
        // No local store in this run: the time-out continues the join.
        qDebug() << "initClassSaveData:joinClassRoom:no local saver";
        return;
    }
    // Removes the connection of an earlier join first, as two of them would run the slot twice for
    // one read.
    disconnect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, this,
               &MainWindow::slot_loadClassLocalDataFinished);
    connect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, this,
            &MainWindow::slot_loadClassLocalDataFinished);
    // Comes after the connect: a read that finishes inside this call would otherwise go unheard
    // and the join would wait for the time-out.
    saver->initClassSaveData();
}

// A time-out is reported but does not stop the join. It takes the same way as a finished read, so
// the class is entered with whatever the store holds by then.
void MainWindow::slot_loadClassLocalDataTimeOut(QString data)
{
    qDebug().noquote() << "MainWindow::slot_loadClassLocalDataTimeOut" << data;
    reportCommonTip(QStringLiteral("error"), QStringLiteral("load-ClassLocalData-TimeOut"));
    slot_loadClassLocalDataFinished();
}

void MainWindow::slot_loadClassLocalDataFinished()
{
    // Stops listening before anything else, so a read that ends after the time-out does not call
    // in again. A time-out already queued cannot be taken back this way; the test of the pending
    // class catches that one.
    if (StateLocalSaver *saver = SafeSingletonEx<StateLocalSaver>::instance())
        disconnect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, this,
                   &MainWindow::slot_loadClassLocalDataFinished);
    if (!current_classEntry_) {
        qDebug() << "initClassSaveData:slot_loadClassLocalDataFinished:current_classEntry_ is null";
        // The read or the time-out, whichever came first, has taken the join on, or the class was left.
        return;
    }
    if (!instance()) {
        qDebug() << "initClassSaveData:slot_loadClassLocalDataFinished:mainWindow is null";
        return;
    }
    joinClassroomAfterGetLocalData();
}

// Second half of a join: clears the pending state, takes the power hold, checks class, user,
// display and stream context in that order, then picks the join that suits the lesson. The class
// joined is the context's current one; the pending pointer only shows that a join was asked for.
void MainWindow::joinClassroomAfterGetLocalData()
{
    // The pending class stands for the current one, which is what the join works on.
    const bool pending = current_classEntry_ != nullptr;
    // Read out before the members are reset. The reset comes ahead of the checks so that, however
    // this join ends, the next joinClassRoom is not turned away as already in process.
    const bool rejoin = rejoin_;
    current_classEntry_ = nullptr;
    rejoin_ = false;
    if (loadLocalDataTimer_) {
        loadLocalDataTimer_->cancel();
        loadLocalDataTimer_->deleteLater();
        loadLocalDataTimer_ = nullptr;
    }

    // ES_CONTINUOUS keeps the request in force until the next call, so sleep and display
    // switch-off are held back until releasePowerHold passes ES_CONTINUOUS alone.
    win32::SetThreadExecutionState(win32::ES_CONTINUOUS | win32::ES_SYSTEM_REQUIRED | win32::ES_DISPLAY_REQUIRED);
    // A handle still held from an earlier join is kept: registering again would leak it.
    if (!powerNotify_)
        powerNotify_ = win32::RegisterPowerSettingNotification(win32::hwndOf(this), win32::GUID_LIDSWITCH_STATE_CHANGE,
                                                               win32::DEVICE_NOTIFY_WINDOW_HANDLE);
    ClientContext *ctx = context();
    if (ctx) {
        ctx->setEnteredClassRoom(true);
        ctx->setTeacherOnlineState(false, QString());
    }
    // Every stop below releases the power hold again: only a class keeps the machine awake.
    const User *user = ctx ? ctx->getCurrentUser() : nullptr;
    // Null in three cases: no join was pending, there is no context, or the context has no current
    // class. All three take the stop below, which is why ctx is tested again there.
    const ClassEntry *entry = pending && ctx ? ctx->getCurrentClass() : nullptr;
    if (!entry) {
        qDebug() << "--error: you don't set class";
        releasePowerHold();
        popTipDialogWithKey(QStringLiteral("streamInitFailed"), true, this);
        setJoinState(0);
        reportJoinClassroomResult(2, QStringLiteral("classempty"));
        isOnJoin_ = false;
        if (ctx)
            ctx->setJoining(false);
        return;
    }
    if (!user) {
        qDebug() << "--error: you don't set user";
        releasePowerHold();
        popTipDialogWithKey(QStringLiteral("joinfaileduserempty"), true, this);
        setJoinState(0);
        reportJoinClassroomResult(3, QStringLiteral("userempty"));
        isOnJoin_ = false;
        if (ctx)
            ctx->setJoining(false);
        return;
    }
    // Called only once class and user are known, so the stops above leave the recorded entry time
    // as it was.
    slotEnterClassRoomStart();
    const QRect screen = ScreenMetrics::screenGeometry(this);
    // One side too small is enough to stop: 1280 by 640 passes, 1920 by 600 does not.
    if (screen.width() < kSmallestJoinWidth || screen.height() < kSmallestJoinHeight) {
        releasePowerHold();
        popTipDialogWithKey(QStringLiteral("displayResolutionNotEnough"), true, this);
        // A re-entry marks its join before it asks for it: a join that stops here is over.
        isOnJoin_ = false;
        // Ended as a failed join: a class or join mark left behind would turn away every later join
        // from the start page, also once the display has been made large enough.
        setJoinState(0);
        // ctx needs no test from here on: an entry was found, and that takes a context.
        ctx->setJoining(false);
        ctx->clearCurentClass();
        return;
    }
    StreamContextManager *streams = StreamContextManager::instance();
    // Has to be read before updateStreamContext, which may change the service; comparing the two
    // names afterwards is how a change is noticed.
    const QString serviceBefore = streams->getStreamService();
    const QString serviceNow = streams->updateStreamContext(rejoin);
    if (!StreamContext::isInitialized()) {
        qDebug() << "-- streamcontext initialize failed";
        releasePowerHold();
        // As for the display: a re-entry's mark would otherwise outlive this join.
        isOnJoin_ = false;
        return;
    }
    if (ClassController *controller = ctx->getClassController()) {
        if (DeviceController *devices = controller->getDeviceController()) {
            // A first join has the devices checked again for an experience lesson or after a
            // change of stream service. A rejoin keeps the earlier result and, if the devices had
            // been checked, skips the test.
            if (!rejoin && (entry->isExperienceLesson() || serviceBefore != serviceNow))
                devices->setDevicesChecked(false);
            if (rejoin && devices->isDevicesChecked())
                devices->setDeviceTestSkipped(true);
        }
    }
    // While this is set reenterClass turns later launches away. onClassRoomReady clears it when
    // the page is ready, and leaveClassRoom when the class is left.
    isOnJoin_ = true;
    // The order of the tests counts. An experience or command lesson joins from the data it
    // already has even if its institution id is 0; of the remaining classes, those with id 0 ask
    // the business service first.
    if (entry->isExperienceLesson()) {
        reportKeyTipParams(QStringLiteral("common"), QStringLiteral("43"), QStringLiteral("join_exproom"),
                           {{QStringLiteral("lessson_type"), entry->getCategory()}}, 1,
                           QStringLiteral("experience_lesson_type"));
        joinClassRoomForLightWeight(entry, user);
    } else if (entry->isCommandLesson()) {
        joinClassRoomForLightWeight(entry, user);
    } else if (entry->getInstitutionId() == 0) {
        joinClassRoomForNormal(entry, user);
    } else {
        joinClassRoomForLightWeight(entry, user);
    }
}

// Asks the business service to admit the user and copies the reply into the current class.
// Acceptance goes on to setupPageAndJoin, a missing reply leaves the class, and any other code, or
// an acceptance whose class has gone meanwhile, ends the program.
void MainWindow::joinClassRoomForNormal(const ClassEntry *classEntry, const User *user)
{
    ClientContext *ctx = context();
    JoinRoomInfo info;
    info.appId = ctx->getAppId();
    info.classEntryId = classEntry->getClassUniqueId();
    info.roomId = classEntry->getRoomId();
    info.roomName = classEntry->getTitle();
    info.roomType = classEntry->getType();
    info.userId = user->getId();
    info.userType = user->getType();
    // Without an am/pm mark Qt reads hh as the 24-hour clock, so two in the afternoon is sent as
    // 14:00:00.
    info.startTime = classEntry->startTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    info.endTime = classEntry->getEndTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    info.token = user->getToken();
    // The window may be gone when the service call returns, so no member may be touched before
    // self has been tested.
    QPointer<MainWindow> self(this);
    const ClassStatusResult result = ctx->getBusinessService()->joinClassRoom(info, 10);
    if (!self || !instance())
        return;
    // Fetched again after the call instead of using classEntry, which is const and need not be the
    // current class any more.
    ClassEntry *entry = ctx->getCurrentClass();
    if (result.code == ResultAccepted && entry) {
        qDebug().noquote() << "--API: joinClassRoom BSRC_OK: classId=" + loggedMessage(result.id);
        entry->setId(result.id);
        entry->setRoomId(result.roomId);
        entry->setType(result.type);
        QString category = result.category;
        // Category 7 together with a warnLogCount of 99 is treated as category 9. This comes
        // before the entry and the context are given the category, so that the two agree.
        if (category == QLatin1String("7") && result.warnLogCount == QLatin1String("99"))
            category = QStringLiteral("9");
        entry->setCategory(category);
        ctx->setClassMode(category);
        entry->setTeacherName(result.teacherName);
        entry->setTeacherId(result.teacherId);
        entry->setStatus(result.status);
        entry->setInitialStatus(result.status);
        entry->setActualStartTime(result.actualStartTime);
        // Both times come from the reply, so a wrong local clock does no harm here. Started at
        // 10:00:00 with a reply time of 10:05:30 gives 330; a start still ahead gives a negative
        // number, and an invalid time gives 0.
        entry->setElapsedSeconds(int(result.actualStartTime.secsTo(result.time)));
        entry->setActualEndTime(result.actualEndTime);
        entry->setLocalStartTime(result.startTime, result.time);
        entry->setLocalEndTime(result.endTime, result.time);
        int recordMode = result.recordMode;
        // In class mode 3 a class that has not ended gets record mode 4, whatever the reply says.
        // setClassMode has to run before this test, or the mode of the previous class would
        // decide.
        if (entry->isNotEnded() && ctx->getClassMode() == 3)
            recordMode = 4;
        entry->setRecordMode(recordMode);
        entry->setCommand(result.command);
        if (UserManager *users = UserManager::instance()) {
            QVariantList students;
            for (const QVariantMap &student : result.students)
                students.append(student);
            users->setStudents(students, entry->getType() == QLatin1String("7") ? 1 : 0);
        }
        qDebug().noquote() << "--API: joinClassRoom: category=" + loggedMessage(entry->getCategory())
                           << "actual start" << entry->getActualStartTime().toString(Qt::ISODate) << "actual end"
                           << entry->getActualEndTime().toString(Qt::ISODate) << "status" << entry->getStatus()
                           << "record mode" << entry->getRecordMode() << "students" << result.students.size()
                           << "elapsed" << entry->getElapsedSeconds();
        if (ClassReward *reward = ctx->getClassReward())
            reward->getRewardFromServer();
        setupPageAndJoin();
        return;
    }
    // No reply ends the join, not the program directly: exitClassRoom takes the usual way out,
    // which also gives back the power hold. The marks are cleared first, so nothing still counts
    // as joining during the leave.
    if (result.code == ResultNoReply) {
        maskScreen(false, QString());
        popTipDialogWithKey(QStringLiteral("networkTimeout"), true, this);
        setJoinState(0);
        reportJoinClassroomResult(1, QStringLiteral("APItimeout"));
        isOnJoin_ = false;
        exitClassRoom(LeaveFromJoinFailed);
        return;
    }
    qDebug().noquote() << "--API: joinClassRoom error," << "error code:" << result.code
                       << ",error msg:" + loggedMessage(result.message);
    reportJoinClassroomResult(1, QStringLiteral("APIerror"));
    popTipDialogWithKey(QStringLiteral("joinfailed"), true, this);
    // The class never started: the power hold goes with the failed join.
    releasePowerHold();
    // This join has not reached classRoomJoined, so isInClassRoom_ is not set and exitApp shuts
    // down at once instead of leaving a class first.
    exitApp();
}

// Joins without asking the business service: the entry is used as it stands, with only record mode
// and elapsed time filled in where needed. The user plays no part.
void MainWindow::joinClassRoomForLightWeight(const ClassEntry *classEntry, const User *)
{
    ClassEntry *entry = context()->getCurrentClass();
    if (classEntry && entry) {
        if (context()->getClassMode() == 3)
            entry->setRecordMode(4);
        // There is no reply with a time of its own here, so the local clock has to do: a class
        // that began ten minutes ago gets 600. An elapsed time already above 0 is kept.
        if (entry->getStatus() == 2 && entry->getElapsedSeconds() <= 0)
            entry->setElapsedSeconds(int(entry->getActualStartTime().secsTo(QDateTime::currentDateTime())));
    }
    setupPageAndJoin();
}

void MainWindow::setupPageAndJoin()
{
    setupClassRoomPage();
    setJoinState(2);
    // Gives the event loop a turn between building the page and showing it. The timer is bound to
    // this window and lapses if the window is destroyed.
    QTimer::singleShot(1, this, &MainWindow::classRoomJoined);
}

// Last step of both joins: shows the page, fetches the group where one is needed and logs in to
// the signalling. As it runs from a timer, class and page are looked up and tested again.
void MainWindow::classRoomJoined()
{
    ClientContext *ctx = context();
    const ClassEntry *entry = ctx ? ctx->getCurrentClass() : nullptr;
    qDebug().noquote() << "MainWindow::classRoomJoined: classId=" +
                              loggedMessage(entry ? entry->getClassUniqueId() : QString());
    // Comes before session->join below, so that the address is in the configuration by the time of
    // the login. An experience lesson does not log in and needs none.
    if (entry && !entry->isExperienceLesson())
        getChannelServerAddress();
    if (!instance()) {
        qCritical() << "MainWindow-classRoomJoined,mainWindow is null";
        return;
    }
    if (!classRoomPage_) {
        qCritical() << "MainWindow-classRoomJoined,classRoomPage is null";
        return;
    }
    const QString fullScreen = ctx->getRuntimeValue(QStringLiteral("classRoomFullScreen"));
    // A normal window needs both settings: classRoomFullScreen filled with something other than
    // true, and enableNormalWindow set to true. With "false" and "true" the page opens as a
    // window; with "false" and no second value it still fills the screen.
    if (fullScreen.isEmpty() || fullScreen == QLatin1String("true") ||
        ctx->getConfigValue(QStringLiteral("enableNormalWindow")) != QLatin1String("true"))
        classRoomPage_->showFullScreen();
    else
        classRoomPage_->showNormal();
    // A page that is ready already may not send its signal again, so the step is then called
    // directly. The unique connection keeps a second pass over the same page from running it
    // twice.
    if (classRoomPage_->isReady())
        onClassRoomReady();
    else
        connect(classRoomPage_, &ClassRoomPage::signal_classRoomReady, this, &MainWindow::onClassRoomReady,
                Qt::UniqueConnection);
    // Emptied for every class, so that the group of the previous one is not carried into this
    // login.
    ctx->setGroupId(QString());
    ctx->setGroupName(QString());
    ctx->setGroupFlag(QString());
    const User *user = ctx->getCurrentUser();
    // A large group class's student learns his group before the signalling login carries it.
    if (entry && user && user->isStudent() && ctx->getClassMode() == 4 &&
        ctx->getSmallClassMode() == QLatin1String("largeGroupClass")) {
        const GroupInfoResult group =
            LargeGroupClassService::instance()->getGroupInfo(entry->getClassUniqueId(), user->getToken());
        ctx->setGroupId(group.group_id);
        ctx->setGroupName(group.group_name);
        ctx->setGroupFlag(group.flag);
        if (group.flag == QLatin1String("0"))
            showFindPartnerDialog();
        emit GroupManager::instance()->signal_onUpdateGroupName(group.group_name);
    }
    DefaultImSession *session = DefaultImSession::instance();
    if (entry && session) {
        // An experience lesson has no login whose answer could report the join, so signal_joined
        // is emitted here directly with the class id.
        if (entry->isExperienceLesson())
            emit session->signal_joined(entry->getClassUniqueId());
        else if (user)
            session->join(user->getId(), user->getName(), user->getType(), ctx->getAppId(),
                          entry->getClassUniqueId());
    }
    // From now on exitApp leaves the class first and shuts down only when leaveClassRoom calls it
    // again.
    isInClassRoom_ = true;
}

void MainWindow::onClassRoomReady()
{
    qDebug() << "MainWindow::onClassRoomReady";
    checkDiskSpace();
    isOnJoin_ = false;
    // The join is over: the start page may take the next one once this class is left.
    if (ClientContext *joining = context())
        joining->setJoining(false);
    // Looked up only now because checkDiskSpace may have shown a modal warning, during which the
    // class can be left and cleared.
    const ClientContext *ctx = context();
    const ClassEntry *entry = ctx ? ctx->getCurrentClass() : nullptr;
    if (entry && ctx->getClassMode() == 4 && !entry->isSameCityClass() && entry->getClassType() != 9 &&
        entry->getInstitutionId() <= 0)
        SmallClassGroupService::instance()->getGroupInfo();
}

// The time noted here is the one slotLeavedClassRoom measures from. Without a run-time state
// neither the time is kept nor the log proxy started.
void MainWindow::slotEnterClassRoomStart()
{
    if (RunTimeState *state = context() ? context()->getRunTimeState() : nullptr) {
        state->setEnterClassRoomTime(QDateTime::currentDateTime());
        LogReporterProxy::instance()->startProxy();
    }
}

void MainWindow::slotLeavedClassRoom()
{
    if (RunTimeState *state = context() ? context()->getRunTimeState() : nullptr) {
        // 600000 ms are ten minutes; the event is sent only for a longer stay, not for one of
        // exactly that length.
        if (state->msecsSinceEnterClassRoom() > 600000)
            LogReporterProxy::instance()->sendEvent(1);
    }
}

void MainWindow::StreamContextInitialFailed()
{
    QPointer<MainWindow> self(this);
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(this, ConfirmDialog::TipKind, true);
    dialog->setText(UISettings::instance()->getString(QStringLiteral("streamInitFailed")));
    dialog->execWaiting();
    // The window, and the dialog with it, may have gone during the modal run: then nothing is left to leave.
    if (self) {
        if (dialog)
            dialog->deleteLater();
        // deleteLater only schedules the deletion, so the pointer is still valid during this call;
        // the callback does not use it in any case.
        streamContextFailedDialgCallback(dialog, 0, self);
    }
    // Reported in both cases, also when the window has gone during the dialog.
    reportKeyEventWithLevel(QStringLiteral("av_init_ret"), QStringLiteral("1000"), QStringLiteral("av_init_ret"), 1,
                            QStringLiteral("StreamContextInitialFailed"), QString());
}

void MainWindow::streamContextFailedDialgCallback(ConfirmDialog *, int, void *userData)
{
    qDebug() << "MainWindow::streamContextFailedDialgCallback";
    // The pointer counts only if it is the main window of the moment; a call for any other window
    // does nothing.
    if (auto *window = static_cast<MainWindow *>(userData); window && window == instance())
        window->exitClassRoom(LeaveFromJoinFailed);
}

void MainWindow::slot_directJoinFromWeb()
{
    ClientContext *ctx = context();
    if (!ctx)
        return;
    // This mark outlasts the join: postLeaveClassRoom reads it after the class and ends the
    // program instead of going back to the start page.
    ctx->setDirectJoinFromWeb(true);
    if (ClassEntry *entry = ctx->getCurrentClass()) {
        switchPage(ClassRoom);
        joinClassRoom(entry, false);
    }
}

// Hands the leave to the innermost part that exists: the board, else the page, else this window.
// Only the last case goes straight to leaveClassRoom; a leave through the page comes back by way
// of classRoomLeft.
void MainWindow::exitClassRoom(eLeaveFrom reason)
{
    if (classRoomPage_ && classRoomPage_->classBoard()) {
        classRoomPage_->classBoard()->exitClassRoom(reason);
        return;
    }
    if (classRoomPage_) {
        classRoomPage_->leave(context() ? context()->getCurrentClass() : nullptr, reason);
        return;
    }
    leaveClassRoom(reason);
}

// May be called repeatedly, and one leave does so: clearing the state twice changes nothing, and
// the handle is set to null so that it is unregistered once. The execution state belongs to the
// calling thread, so this must run on the thread that took the hold.
void MainWindow::releasePowerHold()
{
    win32::SetThreadExecutionState(win32::ES_CONTINUOUS);
    if (powerNotify_) {
        win32::UnregisterPowerSettingNotification(powerNotify_);
        powerNotify_ = nullptr;
    }
}

void MainWindow::classRoomLeft(eLeaveFrom leaveReason)
{
    // Forgets a join that still waits for its data, so a late read or time-out finds nothing
    // pending and does not enter a class again.
    current_classEntry_ = nullptr;
    rejoin_ = false;
    qDebug() << "life-cycle:MainWindow::classRoomLeft:" << int(leaveReason);
    qInfo() << "life-cycle:MainWindow::classRoomLeft: children" << children();
    releasePowerHold();
    // Put off so that the caller can return first: leaveClassRoom may destroy the class page,
    // which must not happen while the page's own code is still running.
    QTimer::singleShot(1, this, [this, leaveReason] { leaveClassRoom(leaveReason); });
}

// Resets everything tied to the class, then picks one way on: the class of a later launch, the end
// of the program, a rejoin, or what postLeaveClassRoom decides. The tests run in that order, so a
// pending re-entry goes before an exit.
void MainWindow::leaveClassRoom(eLeaveFrom reason)
{
    qDebug() << "MainWindow::leaveClassRoom:" << int(reason);
    // A leave without a page never came through classRoomLeft.
    releasePowerHold();
    StudentRankDatas::instance()->stop();
    WebAdapter::restoreNetworkAccessibility();
    if (isSharingScreen_)
        unshareScreen();
    setJoinState(0);
    ReportContext::instance()->clearClassState();
    AVQualityReporter::instance()->onLeaveClassRoom();
    audioArrivedUsers().clear();
    JoinStateHandler::instance()->reset();
    ConnectStateHandler::instance()->reset();
    // The page may outlive this leave; if it became ready later, it would otherwise run the ready
    // step for a class already left.
    if (classRoomPage_)
        disconnect(classRoomPage_, &ClassRoomPage::signal_classRoomReady, this, &MainWindow::onClassRoomReady);
    // These must be down before the calls below: reenterClass returns at once while a join or
    // leave is marked, and exitApp would start another leave while isInClassRoom_ is set.
    isOnJoin_ = false;
    isOnLeave_ = false;
    isInClassRoom_ = false;

    ClientContext *ctx = context();
    if (ctx)
        ctx->setJoining(false);
    int finalReason = reason;
    // A rejoin needs the current class afterwards, so it is kept for those reasons. Otherwise it
    // is cleared, and the test for an experience lesson has to come before that.
    if (!isRejoinReason(reason) && ctx) {
        if (ctx->getCurrentClass() && ctx->getCurrentClass()->isExperienceLesson())
            finalReason = LeaveFromExperienceLesson;
        ctx->clearCurentClass();
    }
    if (isReenterPending_) {
        qDebug() << "-- reenter new class";
        const User *user = ctx ? ctx->getCurrentUser() : nullptr;
        // For an assistant the mark stays up, which makes reenterClass skip its own leave step; it
        // then takes the mark down itself. For others the step is skipped because no current class
        // is left.
        if (!user || !user->isAssistant())
            isReenterPending_ = false;
        reenterClass();
        return;
    }
    // The reason as given: an experience lesson whose window was closed ends the program too.
    if (isExiting_ || reason == LeaveFromExit) {
        exitApp();
        return;
    }
    if (finalReason == LeaveFromDisplayChanged || finalReason == LeaveFromExperienceLesson) {
        destroyClassRoomPage();
        if (finalReason == LeaveFromDisplayChanged) {
            setFixedSize(1080, 650);
            const QRect screen = ScreenMetrics::screenGeometry(this);
            // Centres the window on its own screen, wherever that lies on the desktop. On a 1920
            // by 1080 screen at the origin the corner lands at (420, 215).
            move(screen.x() + (screen.width() - 1080) / 2, screen.y() + (screen.height() - 650) / 2);
        }
    }
    if (isRejoinReason(finalReason))
        QTimer::singleShot(1, this, &MainWindow::reJoinCurrentClassRoom);
    else
        postLeaveClassRoom();
}

// Prepares the context for the same class, removes the old page and joins again with the rejoin
// flag set. If no class is left or the context refuses, it falls back to postLeaveClassRoom.
void MainWindow::reJoinCurrentClassRoom()
{
    if (!instance())
        return;
    maskScreen(false, QString());
    ClientContext *ctx = context();
    if (!ctx || !ctx->getCurrentClass()) {
        qDebug() << "--current class is null";
        postLeaveClassRoom();
        return;
    }
    if (!ctx->reJoinCurrentClassRoom()) {
        qDebug() << "--failed to rejoin current classroom";
        setJoinState(0);
        popTipDialogWithKey(QStringLiteral("joinfailedclassreason"), true, nullptr);
        postLeaveClassRoom();
        return;
    }
    destroyClassRoomPage();
    // One turn of the event loop lies between the old page and the new join. The class is looked
    // up again then, as it may have been cleared meanwhile.
    QTimer::singleShot(1, this, [this] {
        DeviceTestManager::instance()->setreJoinCurrent(true);
        if (ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr)
            joinClassRoom(entry, true);
    });
}

// Chooses what follows a class: the end of the program without a user or after a direct join from
// the web, otherwise by startMode. A mode not named here changes no page. The ways that end the
// program return before slotLeavedClassRoom.
void MainWindow::postLeaveClassRoom()
{
    ClientContext *ctx = context();
    if (!ctx || !ctx->getCurrentUser() || ctx->isDirectJoinFromWeb()) {
        qDebug() << "--exit app for assistant client";
        exitApp();
        return;
    }
    const QString startMode = ctx->getConfigValue(QStringLiteral("startMode"));
    if (startMode == QLatin1String("isolated") || startMode == QLatin1String("web")) {
        qDebug() << "--leaveClassRoom:isolated or web mode";
        // The start page is brought up before the class page is destroyed, so the page in use is
        // not the one taken away.
        switchPage(StartPage);
        destroyClassRoomPage();
        GroupManager::instance()->reset();
    } else if (startMode == QLatin1String("testisolated")) {
        {
            // Without a parent, as at start-up: the dialog is described as opened by both its callers with none.
            DialogEnterClassRoom dialog(nullptr);
            // The result is not read here; canEnterClassRoom tells whether there is a class to
            // join. The inner scope destroys the dialog before that join starts.
            dialog.exec();
        }
        // The class as well: a dialog closed without OK leaves the app id and user of the last
        // entry but no class, and a join of none would leave the window on a dead page.
        if (ctx->canEnterClassRoom()) {
            joinClassRoom(ctx->getCurrentClass(), false);
        } else {
            exitApp();
            return;
        }
    }
    slotLeavedClassRoom();
}

// Within a class this runs twice: the first call marks the exit and starts the leave, then
// leaveClassRoom sees the mark and calls again with isInClassRoom_ cleared. Only that second call
// shuts down.
void MainWindow::exitApp()
{
    if (!instance())
        return;
    qDebug() << "MainWindow::exitApp";
    isExiting_ = true;
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("46"), QStringLiteral("app_terminate"), {}, 1,
                       QStringLiteral("lmv_closed"));
    if (isInClassRoom_) {
        exitClassRoom(LeaveFromExit);
        return;
    }
    SingleApplication::instance()->closeServer();
    CpuRate::instance()->stop();
    if (screenMask_->isVisible())
        screenMask_->close();
    if (schedulePage_) {
        SchedulePage *page = schedulePage_;
        // Set to null before the close, so code that runs during the close no longer finds the
        // page.
        schedulePage_ = nullptr;
        page->close();
    }
    close();
    forgetInstance();
    // Bound to the application and not to this window, so the program still ends if the window is
    // destroyed within that second.
    QTimer::singleShot(1000, qApp, &QCoreApplication::quit);
}
