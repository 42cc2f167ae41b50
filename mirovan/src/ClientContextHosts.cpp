// The client's side of the interfaces through which its lower layers reach what stands above
// them. Each is handed down once, as the library loads: the lower pieces run before any client
// object exists (logging starts first thing in main) and in programs that build no context.
#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/business/BusinessService.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/ConnectStateHandler.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/joinstatehandler/JoinStateHandler.h"
#include "controller/lessoncoursewaredownloader/LessonCoursewareDownloader.h"
#include "docmanager/MutiDocManager.h"
#include "model/ClassEntry.h"
#include "model/ModelHost.h"
#include "model/RemoteDataStore.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "modules/cef-web-adapter/WebSlideHost.h"
#include "modules/performance/PerformanceCenter.h"
#include "plugins/LargeClassStudentInfo.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "report/ReportHost.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/UtilityHost.h"
#include "utils/viewutility/WindowHost.h"
#include "utils/windows/hook/OpenFileDialogHookManager.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindowHost.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/classboard/ClassBoard.h"
#include "view/pagecontrol/RyPageControlBar.h"
#include "virovovu/VirovovuRoom.h"

namespace {

class ClientWebSlideHost final : public WebSlideHost
{
public:
    bool hasClassBoard() const override { return classBoard() != nullptr; }
    QSharedPointer<VirovovuRoom> classBoardRoom() const override
    {
        const ClassBoard *board = classBoard();
        return board ? board->virovovuRoom() : QSharedPointer<VirovovuRoom>();
    }
    void docOpeningEnded() override { MutiDocManager::pendingOpenProcessNext(); }

    QWidget *createStudentPageBar(const QString &docId, SlideAdapter *adapter, QWidget *parent) override
    {
        auto *bar = new RyPageControlBar(docId, parent);
        bar->setup();
        bar->setDisplayEnabled(false);
        bar->hideBar();
        bar->setSlideAdapter(adapter);
        return bar;
    }
    void showPageBar(QWidget *bar) override
    {
        if (auto *pages = qobject_cast<RyPageControlBar *>(bar))
            pages->showBar();
    }
    void hidePageBar(QWidget *bar) override
    {
        if (auto *pages = qobject_cast<RyPageControlBar *>(bar)) {
            pages->setDisplayEnabled(false);
            pages->hideBar();
        }
    }

private:
    static ClassBoard *classBoard()
    {
        const MainViewsCenter *center = MainViewsCenter::instance();
        return center ? center->classBoard() : nullptr;
    }
};

// Never deleted, as the hosts below; the web courseware adapters ask it on the main thread only.
[[maybe_unused]] const bool g_webSlideHostHandedDown = (setWebSlideHost(new ClientWebSlideHost), true);

class ClientUtilityHost final : public UtilityHost
{
public:
    QString serviceUrl(const QString &key) const override { return HostUrlCenter::instance()->getUrl(key); }
    QString alternateServiceUrl(const QString &key) const override
    {
        return HostUrlCenter::instance()->getAlternateUrl(key);
    }
    void changeServiceLine(const QString &key) override { HostUrlCenter::instance()->changeLine(key); }

    SessionFacts sessionFacts() const override
    {
        SessionFacts facts;
        const ClientContext *context = ClientContext::instance();
        if (!context)
            return facts;
        if (const User *user = context->getCurrentUser()) {
            facts.hasUser = true;
            facts.userId = user->getId();
            facts.userMobile = user->getMobile();
        }
        if (const RunTimeState *state = context->getRunTimeState()) {
            facts.hasRunTimeState = true;
            facts.enteredClassIds = state->enteredClassIdsText();
        }
        if (const ClassEntry *entry = context->getCurrentClass())
            facts.classId = entry->getId();
        return facts;
    }

    bool currentClassIsExperienceLesson() const override
    {
        const ClientContext *context = ClientContext::instance();
        const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
        return entry && entry->isExperienceLesson();
    }

    void reportKeyTip(const QString &module, const QString &code, const QString &message,
                      const QString &sdkType) override
    {
        reportKeyTipWithMessage(module, code, message, sdkType);
    }
    void reportUploadTip(const QString &message) override { ::reportUploadTip(message); }

    void announceAbnormalLog(const QString &word) override
    {
        emit NotificationCenter::instance()->signal_abnormal_log_report(word);
    }
    void announcePopWindow(QWidget *window, bool shown) override
    {
        emit NotificationCenter::instance()->signal_showPopWindow(window, shown);
    }
    void connectUploadNotices(OpenFileDialogHookManager *manager) override
    {
        QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_beforeUploadFile, manager,
                         &OpenFileDialogHookManager::onProcessBeforeUpload);
        QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_afterUploadFile, manager,
                         &OpenFileDialogHookManager::onProcessAfterUpload);
    }
};

class ClientReportHost final : public ReportHost
{
public:
    bool currentDeviceNames(DeviceNames &names) const override
    {
        const ClientContext *context = ClientContext::instance();
        ClassController *controller = context ? context->getClassController() : nullptr;
        DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
        if (!devices)
            return false;
        names.camera = devices->cameraName(devices->currentCameraId());
        names.microphone = devices->microphoneName(devices->currentMicrophoneId());
        names.speaker = devices->speakerName(devices->currentSpeakerId());
        return true;
    }
};

// The business answers about a class as the class record reads them: both kinds name the action,
// the class and its status; a status answer also gives the class's actual start and end.
template <class Result>
ModelHost::ClassAnswer classAnswerOf(const Result &result)
{
    ModelHost::ClassAnswer answer;
    answer.code = result.code;
    answer.message = result.message;
    answer.time = result.time;
    answer.action = result.action;
    answer.appId = result.appId;
    answer.roomId = result.roomId;
    answer.status = result.status;
    return answer;
}

ModelHost::ClassAnswer statusAnswerOf(const ClassStatusResult &result)
{
    ModelHost::ClassAnswer answer = classAnswerOf(result);
    answer.actualStartTime = result.actualStartTime;
    answer.endTime = result.endTime;
    return answer;
}

class ClientModelHost final : public ModelHost
{
public:
    void announceClass(ClassNotice notice, const ClassEntry *entry, const QString &message) override
    {
        NotificationCenter *center = NotificationCenter::instance();
        switch (notice) {
        case ClassNotice::Started:
            emit center->signal_classStarted(entry);
            break;
        case ClassNotice::Ended:
            emit center->signal_classEnd(entry);
            break;
        case ClassNotice::StartFailed:
            emit center->signal_startClassFailed(entry, message);
            break;
        case ClassNotice::EndFailed:
            emit center->signal_endClassFailed(entry, message);
            break;
        case ClassNotice::StatusUpdated:
            emit center->signal_classStatusUpdated(entry);
            break;
        case ClassNotice::StartRequested:
            emit center->signal_startClassReq(entry);
            break;
        case ClassNotice::EndRequested:
            emit center->signal_endClassReq(entry);
            break;
        }
    }
    void announceTeacher(TeacherNotice notice) override
    {
        NotificationCenter *center = NotificationCenter::instance();
        switch (notice) {
        case TeacherNotice::Joined:
            emit center->signal_TeacherJoin();
            break;
        case TeacherNotice::Left:
            emit center->signal_TeacherLeave();
            break;
        case TeacherNotice::WentOffline:
            emit center->signal_TeacherOffLine();
            break;
        }
    }
    void announceRankScore(const QString &userId, int score) override
    {
        emit NotificationCenter::instance()->signal_studentRankUpdatedScore(userId, score);
    }
    void connectLightWeightResponse(ClassEntry *entry, bool start) override
    {
        NotificationCenter *center = NotificationCenter::instance();
        if (start)
            QObject::connect(center, &NotificationCenter::signal_lightweight_startClassResponse, entry,
                             &ClassEntry::onLightWeightStartClassResponse, Qt::UniqueConnection);
        else
            QObject::connect(center, &NotificationCenter::sinnal_lightweight_endClassResponse, entry,
                             &ClassEntry::onLightWeightEndClassResponse, Qt::UniqueConnection);
    }
    QMetaObject::Connection connectUserLogin(QObject *receiver, std::function<void(QString)> slot) override
    {
        return QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_userLogin, receiver,
                                std::move(slot), Qt::QueuedConnection);
    }
    QMetaObject::Connection connectUserLogOut(QObject *receiver, std::function<void()> slot) override
    {
        return QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_userLogOut, receiver,
                                std::move(slot), Qt::QueuedConnection);
    }

    void reportWrongClassState(bool starting, const QString &message) override
    {
        reportKeyTipWithMessage(ReportModule::common, starting ? ErrorCode::common2 : ErrorCode::common3, message,
                                QString());
    }
    void reportClassOperate(bool starting, const QString &message) override
    {
        ::reportClassOperate(starting, message);
    }
    void reportClassOperateResult(bool starting, int status, const QString &message) override
    {
        ::reportClassOperateResult(starting, status, message);
    }
    void reportVirovovuAuthorized(bool authorized) override { ::reportVirovovuAuthorized(authorized); }
    void reportVirovovuAuthResult(bool authorized, const QString &guestId, int status) override
    {
        ::reportVirovovuAuthResult(authorized, guestId, status);
    }
    void reportCommonTip(const QString &itype, const QString &message) override
    {
        ::reportCommonTip(itype, message);
    }

    int currentRecordMode() const override
    {
        const ClientContext *context = ClientContext::instance();
        const ClassController *controller = context ? context->getClassController() : nullptr;
        return controller ? controller->getRecordMode() : 0;
    }
    bool hasDeviceControl() const override { return DeviceController::ofCurrentClass() != nullptr; }
    bool isAudioMuted(const QString &userId) const override
    {
        const DeviceController *devices = DeviceController::ofCurrentClass();
        return devices && devices->isAudioMuted(userId);
    }
    void experienceLessonStatusChanged(const ClassEntry *entry) override
    {
        const ClientContext *context = ClientContext::instance();
        if (ChatWebView *chat = context ? context->chatWebView() : nullptr)
            chat->experienceLessonStatusChanged(entry);
    }

    void sendUserState(const QString &userId, const QString &states, const QString &receiver) override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->sendUserState(userId, states, receiver);
    }
    void syncNoteState(int page, bool noteState, const QString &userId) override
    {
        if (DefaultOnlineDocSession *docSession = DefaultOnlineDocSession::instance())
            docSession->syncNoteState(QString(), QString(), QString(), page, noteState, userId);
    }
    void sendSmallClassGroupInfo(bool first) override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->sendSmallClassGroupInfo(first);
    }
    bool connectUserStates(UserManager *manager) override
    {
        DefaultImSession *session = DefaultImSession::instance();
        if (!session)
            return false;
        QObject::connect(session, &ImSession::signal_onReceivedUserState, manager, &UserManager::onUserStatesUpdated);
        return true;
    }
    void connectRewardChanges(QObject *receiver, std::function<void(QString, int, int)> slot) override
    {
        const ClientContext *context = ClientContext::instance();
        if (BusinessService *service = context ? context->getBusinessService() : nullptr)
            QObject::connect(service, &BusinessService::signal_classRewardCountChanged, receiver,
                             [slot](const QString &userId, int all, int user) { slot(userId, all, user); });
    }
    void disconnectBusinessService(QObject *receiver) override
    {
        const ClientContext *context = ClientContext::instance();
        if (BusinessService *service = context ? context->getBusinessService() : nullptr)
            QObject::disconnect(service, nullptr, receiver, nullptr);
    }
    QObject *businessService() const override { return currentBusinessService(); }
    QStringList requestInnerInstId(const QString &token, int timeoutSeconds) override
    {
        BusinessService *service = currentBusinessService();
        return service ? service->requestInnerInstId(token, timeoutSeconds) : QStringList();
    }
    ClassAnswer startClass(const QString &appId, const QString &userId, const QString &roomId, int recordMode,
                           const QString &token) override
    {
        BusinessService *service = currentBusinessService();
        return service ? classAnswerOf(service->startClass(appId, userId, roomId, recordMode, token)) : ClassAnswer();
    }
    ClassAnswer endClass(const QString &appId, const QString &userId, const QString &roomId,
                         const QString &token) override
    {
        BusinessService *service = currentBusinessService();
        return service ? classAnswerOf(service->endClass(appId, userId, roomId, token)) : ClassAnswer();
    }
    void connectClassAnswers(ClassEntry *entry) override
    {
        BusinessService *service = currentBusinessService();
        if (!service)
            return;
        const auto action = [entry](const ClassStatusResult &result) {
            entry->classActionReturned(statusAnswerOf(result));
        };
        const auto status = [entry](const ClassStatusResult &result) {
            entry->classStatusReturned(statusAnswerOf(result));
        };
        QObject::connect(service, &BusinessService::signal_endClassResult, entry, action);
        QObject::connect(service, &BusinessService::signal_startClassResult, entry, action);
        QObject::connect(service, &BusinessService::signal_classStatusResult, entry, status);
    }
    void getRemoteRawData(int dataType, int institutionId, const QString &lessonId) override
    {
        if (BusinessService *service = currentBusinessService())
            service->getRemoteRawData(dataType, institutionId, lessonId);
    }
    void setRemoteRawData(int dataType, int institutionId, const QString &lessonId, const QString &userId,
                          const QString &value) override
    {
        if (BusinessService *service = currentBusinessService())
            service->setRemoteRawData(dataType, institutionId, lessonId, userId, value);
    }
    void connectRemoteRawData(RemoteDataStore *store) override
    {
        BusinessService *service = currentBusinessService();
        if (!service)
            return;
        QObject::connect(service, &BusinessService::signal_getRemoteRawDataOK, store,
                         &RemoteDataStore::slot_getRemoteRawDataOK);
        QObject::connect(service, &BusinessService::signal_getRemoteRawDataFailed, store,
                         &RemoteDataStore::slot_getRemoteRawDataFailed);
        QObject::connect(service, &BusinessService::signal_setRemoteRawDataOK, store,
                         &RemoteDataStore::slot_setRemoteRawDataOK);
        QObject::connect(service, &BusinessService::signal_setRemoteRawDataFailed, store,
                         &RemoteDataStore::slot_setRemoteRawDataFailed);
    }

private:
    static BusinessService *currentBusinessService()
    {
        const ClientContext *context = ClientContext::instance();
        return context ? context->getBusinessService() : nullptr;
    }
};

class ClientAdapterHost final : public AdapterHost
{
public:
    bool hasClassControl() const override { return classController() != nullptr; }
    QString cameraStreamId() const override
    {
        const ClassController *controller = classController();
        return controller ? controller->getCameraStreamId() : QString();
    }
    QString screenStreamId() const override
    {
        const ClassController *controller = classController();
        return controller ? controller->getScreenStreamId() : QString();
    }
    QString mixScreenStreamName() const override
    {
        const ClassController *controller = classController();
        return controller ? controller->mixScreenStreamName() : QString();
    }
    QString mixCameraStreamName() const override
    {
        const ClassController *controller = classController();
        return controller ? controller->mixCameraStreamName() : QString();
    }
    int cameraRotation() const override
    {
        const ClassController *controller = classController();
        return controller ? controller->getCameraRotation() : 0;
    }
    bool isStreamTalking() const override
    {
        const ClassController *controller = classController();
        return controller && controller->isStreamTalking();
    }
    bool hasDeviceControl() const override { return deviceController() != nullptr; }
    bool isAudioMuted(const QString &userId) const override
    {
        const DeviceController *devices = deviceController();
        return devices && devices->isAudioMuted(userId);
    }
    bool isVideoMuted(const QString &userId) const override
    {
        const DeviceController *devices = deviceController();
        return devices && devices->isVideoMuted(userId);
    }

    void channelJoinStarted() override { JoinStateHandler::instance()->startChannelJoin(); }
    void channelJoinFinished(bool joined) override { JoinStateHandler::instance()->channelJoinFinished(joined); }
    void channelReconnected() override { ConnectStateHandler::instance()->onChannelReconnect(); }
    void channelDisconnected() override { ConnectStateHandler::instance()->onChannelDisconnect(); }

    BigFileDownloader *coursewareDownloadOf(const QString &url) const override
    {
        LessonCoursewareDownloader *preloader = LessonCoursewareDownloader::instance();
        return preloader->currentUrl() == url ? preloader->downloader() : nullptr;
    }

    QString currentStreamService() const override
    {
        const StreamContextManager *manager = StreamContextManager::instance();
        return manager ? manager->getStreamService() : QString();
    }
    void addChannelDelaySample(int ms) override { PerformanceCenter::instance()->addDelaySample(ms); }
    // The large-class member model names the server's online count its member count.
    void setOnlineStudentCount(int count) override { LargeClassStudentInfo::instance()->setMemberCount(count); }
    void chatUnspeakOperate(const QString &targetId, const QString &unspeak) override
    {
        const ClientContext *context = ClientContext::instance();
        ChatWebView *view = context ? context->chatWebView() : nullptr;
        if (!view)
            return;
        if (QSharedPointer<ChatwebChannel> channel = view->channel())
            channel->unspeakOperate(targetId, unspeak);
    }

private:
    static ClassController *classController()
    {
        const ClientContext *context = ClientContext::instance();
        return context ? context->getClassController() : nullptr;
    }
    static DeviceController *deviceController()
    {
        ClassController *controller = classController();
        return controller ? controller->getDeviceController() : nullptr;
    }
};

// Never deleted: the log writer and the report thread may still call them while the process ends.
[[maybe_unused]] const bool g_utilityHostHandedDown = (setUtilityHost(new ClientUtilityHost), true);
[[maybe_unused]] const bool g_reportHostHandedDown = (setReportHost(new ClientReportHost), true);
[[maybe_unused]] const bool g_modelHostHandedDown = (setModelHost(new ClientModelHost), true);
[[maybe_unused]] const bool g_adapterHostHandedDown = (setAdapterHost(new ClientAdapterHost), true);
[[maybe_unused]] const bool g_windowHostHandedDown = (setWindowHost(mainWindowHost()), true);

} // namespace
