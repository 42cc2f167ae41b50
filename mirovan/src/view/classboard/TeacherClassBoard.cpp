// The teacher board's life cycle and the start and end of the class.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/imsession/streamsession/StreamTalkerMonitor.h"
#include "adapter/recorderadapter/RecordAdapter.h"
#include "docmanager/DocRecorder.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/ProcessFlag.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/common/ToastTipManager.h"
#include "view/gather/GatherManager.h"
#include "view/MainWindow.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/lessoncoursewaredownloader/LessonCoursewareDownloader.h"
#include "view/sharescreenview/ScreenshareManager.h"
#include "modules/tab-bar/TabBarWidget.h"
#include "utils/windows/hook/OpenFileDialogHookManager.h"
#include "view/sharescreenview/ShareScreenWidget.h"
#include "view/classboard/BoardContext.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/headview/ClassBoardHeaderBar.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/startclass/StartClassCenterView.h"
#include "view/common/autolayout/AutoLayoutView.h"
#include "view/common/FrameBase.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/micmutepopupview/MicMutePopupView.h"
#include "setup/SetupManager.h"
#include "view/pagecontrol/CourseWarePreviewFrame.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "model/SmallClassGroupManager.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "modules/reward/ClassReward.h"
#include "plugins/PluginContext.h"
#include "record/RecordManager.h"
#include "virovovu/VirovovuRoom.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/previewcontainer/SeatBoard.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"
#include "view/webtools/ClassWebTools.h"

#include <QDateTime>
#include <QDebug>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

int statusOf(const ClassEntry *entry)
{
    return entry ? entry->getStatus() : 0;
}

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

QString currentStreamServiceName()
{
    return StreamContextManager::instance()->getStreamService();
}

PluginContext *pluginContext()
{
    return context() ? context()->getPluginContext() : nullptr;
}

// The seat containers' questions, answered by the teacher's board.
class TeacherSeatBoard : public SeatBoard
{
public:
    explicit TeacherSeatBoard(TeacherClassBoard *board)
        : board_(board)
    {
    }
    bool isUserOnStage(const QString &userId) const override { return board_->isUserOnStage(userId); }
    void seatUp(const QString &userId, bool up) override { board_->seatUp(userId, up); }
    void showSeatLimitTip(int limit) override { board_->showAuthorizedStreamLimitTip(limit); }
    void seatupStatusChanged() override { board_->slot_seatupStatusChanged(); }

private:
    TeacherClassBoard *board_;
};

} // namespace

TeacherClassBoard::TeacherClassBoard(QWidget *parent)
    : ClassBoard(parent)
    , seatBoard_(std::make_unique<TeacherSeatBoard>(this))
{
    SeatBoard::setCurrent(seatBoard_.get());
    timer_ = new TeacherTimerController(this);
    SmallClassGroupManager::instance()->setStageQuery(
        this, [this](const QString &userId) { return isUserOnStage(userId); });
}

TeacherClassBoard::~TeacherClassBoard()
{
    // The strip outlives the board a moment: its watcher goes first.
    delete previewWatcher_.data();
    if (SeatBoard::current() == seatBoard_.get())
        SeatBoard::setCurrent(nullptr);
    SmallClassGroupManager::instance()->setStageQuery(nullptr, {});
    resetDocuments();
    delete talkerMonitor_;
    delete autoLayoutView_.data();
    delete slideControlBarContainer_.data();
}

bool TeacherClassBoard::isStandardGroupClass()
{
    const int mode = classMode();
    if (mode == 2)
        return true;
    if (mode != 4)
        return false;
    const QString smallClassMode = config("smallClassMode");
    if (smallClassMode == QLatin1String("partial") || smallClassMode == QLatin1String("super"))
        return false;
    return !context() || context()->getSmallClassMode() != QLatin1String("largeGroupClass");
}

void TeacherClassBoard::setup()
{
    if (teacherSetupDone_)
        return;
    teacherSetupDone_ = true;
    ClassBoard::setup();
    createCoursewarePreview();
    applySetupVirovovuMode();
    timer_->setHost(MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr, sliderFrame());
    NotificationCenter *hub = NotificationCenter::instance();
    // The network popup's line choice moves the class to that media service.
    connect(hub, &NotificationCenter::signal_changeStreamService, this, &TeacherClassBoard::onChangeStreamSdk);
    connect(hub, &NotificationCenter::signal_startClassFailed, this, &TeacherClassBoard::onStartClassFailed);
    connect(hub, &NotificationCenter::signal_endClassFailed, this, &TeacherClassBoard::onEndClassFailed);
    connect(hub, &NotificationCenter::signal_teacherToggleCamera, this, &TeacherClassBoard::slot_TeacherCammeraToggle);
    connect(hub, &NotificationCenter::signal_kickOtherOff, this, &TeacherClassBoard::onTeacherKickOff);
    connect(hub, &NotificationCenter::signal_enableStreamTalk, this, &TeacherClassBoard::onEnableStreamTalk);
    connect(hub, &NotificationCenter::signal_networkReconnected, this, &TeacherClassBoard::onNetSessionResumed);
    connect(hub, &NotificationCenter::signal_AutoAdjustLayoutStatuChange, this,
            &TeacherClassBoard::slot_AutoAdjustLayoutStatuChange);
    connect(hub, &NotificationCenter::signal_controlUserStream, this, &TeacherClassBoard::controlUserStream);
    connect(hub, &NotificationCenter::signal_diceClicked, this, &TeacherClassBoard::slot_onClickDice,
            Qt::QueuedConnection);
    connect(hub, &NotificationCenter::signal_timerClicked, this, &TeacherClassBoard::slot_onClickTimer,
            Qt::QueuedConnection);
    connect(hub, &NotificationCenter::signal_responderClicked, this, &TeacherClassBoard::slot_onClickResponder,
            Qt::QueuedConnection);
    connectToolRequests();
    connect(hub, &NotificationCenter::signal_docManagerOpenNewDoc, this, &TeacherClassBoard::slot_docManagerOpenNewDoc,
            Qt::UniqueConnection);
    connect(hub, &NotificationCenter::signal_beforeChangeDocPage, this, &TeacherClassBoard::slot_beforeChangeDocPage,
            Qt::DirectConnection);
    connect(hub, &NotificationCenter::signal_saveAllBlackBoard, this, &TeacherClassBoard::slot_saveAllBlackBoard,
            Qt::DirectConnection);
    connect(hub, &NotificationCenter::signal_openOnlineDoc, this,
            [this](QString fileName, QString docName, QStringList backups) { openDoc(fileName, docName, backups); });
    connect(hub, &NotificationCenter::signal_openOnlineNewDoc, this,
            [this](QString fileName, QString docName, QString data) { openNewDoc(fileName, docName, data); });
    if (DefaultImSession *session = DefaultImSession::instance())
        connect(session, &ImSession::signal_onRecivedOnlineDocCmd, this, &TeacherClassBoard::onRecivedOnlineDocCmd,
                Qt::UniqueConnection);
    connect(MutiDocManager::instance(), &MutiDocManager::signal_notifyOpenDocType, this,
            &TeacherClassBoard::slot_notifyOpenDocType, Qt::UniqueConnection);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_mixStreamResult, this,
            &TeacherClassBoard::onMixStreamResult, Qt::UniqueConnection);
    connectCaptureEvents();
    // A test started from another of the teacher's clients closes the one open here.
    if (WebOnlineTest *test = webOnlineTest())
        connect(test, &WebOnlineTest::signal_closeDialog_from_web, this,
                &TeacherClassBoard::onOnlineTestCloseDialogFromApp);
    DocRecorder *documents = DocRecorder::instance();
    connect(documents, &DocRecorder::signal_recordStarted, this, &TeacherClassBoard::onRecordStarted,
            Qt::UniqueConnection);
    connect(documents, &DocRecorder::signal_recordStopped, this, &TeacherClassBoard::onRecordStopped,
            Qt::UniqueConnection);
    connect(documents, &DocRecorder::signal_recordSeverChanged, this, &TeacherClassBoard::onRecordServerChanged,
            Qt::UniqueConnection);
    RecordAdapterSignal *recorders = RecordAdapter::signalObject();
    connect(recorders, &RecordAdapterSignal::signal_recordStarted, this, &TeacherClassBoard::onRecordStarted,
            Qt::UniqueConnection);
    connect(recorders, &RecordAdapterSignal::signal_recordStopped, this, &TeacherClassBoard::onRecordStopped,
            Qt::UniqueConnection);
    connect(recorders, &RecordAdapterSignal::signal_recordSeverChanged, this, &TeacherClassBoard::onRecordServerChanged,
            Qt::UniqueConnection);
    if (OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        connect(members, &OnlineListCommunicator::signal_StudentEnterRoom, this,
                &TeacherClassBoard::slotMemberEnterRoom);
        connect(members, &OnlineListCommunicator::signal_StudentOffline, this, &TeacherClassBoard::slotMemberOffline);
    }
    if (isStandardGroupClass()) {
        disconnect(hub, &NotificationCenter::signal_massClicked, this, &TeacherClassBoard::slot_openGatherMode);
        connect(hub, &NotificationCenter::signal_massClicked, this, &TeacherClassBoard::slot_openGatherMode,
                Qt::QueuedConnection);
        connect(hub, &NotificationCenter::signal_changeNoteBoardMode, this, &TeacherClassBoard::slot_changeNoteBoardMode,
                Qt::UniqueConnection);
        connect(hub, &NotificationCenter::signal_unreadMsgChanged, this, &TeacherClassBoard::slot_unreadMsgChanged,
                Qt::UniqueConnection);
    }
    registerHandsUpBlink();
    // Not empty on a board made again in the same run: the recorder's last reported address carries over.
    if (context())
        recordServerUrl_ = context()->getRuntimeValue(QStringLiteral("recordServerUrl"));
}

QFrame *TeacherClassBoard::createContentFrame()
{
    QFrame *content = ClassBoard::createContentFrame();
    // The courseware mask follows the document area while the screen is shared.
    if (sliderFrame())
        sliderFrame()->installEventFilter(this);
    if (!slideControlBarContainer_) {
        QWidget *host = MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr;
        auto *bars = new FrameBase(host ? host : this);
        bars->setObjectName(QStringLiteral("slideControlBarContainerFrame"));
        bars->setAttribute(Qt::WA_TranslucentBackground);
        bars->setTopLevelWindow(true, false);
        bars->hide();
        slideControlBarContainer_ = bars;
    }
    createSlideRefreshFrame();
    hideClassToolPopups();
    createScrollBarFrame();
    if (isStandardGroupClass()) {
        chatButton_ = createChatButton();
        chatButton_->hide();
        allStepDownButton_ = new QPushButton(content);
        allStepDownButton_->setObjectName(QStringLiteral("allStepDownButton"));
        allStepDownButton_->setStyleSheet(QStringLiteral(
            "QPushButton{background-color: rgba(82,128,251,1);border-radius:14px;color:white;font-size:14px;}"
            "QPushButton:hover{background-color: rgba(109,149,255,1);}"
            "QPushButton:pressed{background-color: rgba(70,109,214,1);}"));
        allStepDownButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        allStepDownButton_->setFixedSize(100, 32);
        allStepDownButton_->setText(uiText("allStepDown"));
        allStepDownButton_->hide();
        const User *user = currentUser();
        if (user && user->isTeacher())
            createTabBar();
        connect(allStepDownButton_.data(), &QPushButton::clicked, this, &TeacherClassBoard::slot_allStepDown);
    }
    return content;
}

void TeacherClassBoard::setHeaderBar(QWidget *headerBar)
{
    ClassBoard::setHeaderBar(headerBar);
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar))
        connect(bar, &ClassBoardHeaderBar::signal_toggleClass, this, &TeacherClassBoard::startClass,
                Qt::UniqueConnection);
}

void TeacherClassBoard::initContentMode()
{
    // Role 1: the teacher draws. The room's initialisation, its failure toast and its signal
    // connections are made in enterVirovovuRoom, right before entering.
    setWhiteboardRoomKind(1);
    ClassBoard::initContentMode();
}

void TeacherClassBoard::attacheExploreFrame(ExploreFrame *exploreFrame, FloatExploreFrame *floatExploreFrame)
{
    ClassBoard::attacheExploreFrame(exploreFrame, floatExploreFrame);
    if (!floatExploreFrame)
        return;
    // The bar's share button starts a share; the board tells the bar when none runs and when
    // every authorisation is withdrawn.
    connect(floatExploreFrame, &FloatExploreFrame::signal_shareScreen, this, &TeacherClassBoard::onShareScreen,
            Qt::UniqueConnection);
    connect(this, &TeacherClassBoard::signal_unShareScreen, floatExploreFrame, &FloatExploreFrame::onUnShareScreen,
            Qt::UniqueConnection);
    connect(this, &TeacherClassBoard::signal_revokeAuthorizeAllUsers, floatExploreFrame,
            &FloatExploreFrame::onRevokeAuthorizeAllUsers, Qt::UniqueConnection);
}

void TeacherClassBoard::setCurrentClass(const ClassEntry *classEntry)
{
    ClassBoard::setCurrentClass(classEntry);
    ClassReward *reward = currentClass() && context() ? context()->getClassReward() : nullptr;
    if (!reward || reward == classReward_)
        return;
    if (auto *old = qobject_cast<ClassReward *>(classReward_.data())) {
        disconnect(old, &ClassReward::onRewardFired, this, &TeacherClassBoard::playClassReward);
        disconnect(old, &ClassReward::onSendRewardFailed, this, &TeacherClassBoard::onSendClassRewardFailed);
    }
    classReward_ = reward;
    connect(reward, &ClassReward::onRewardFired, this, &TeacherClassBoard::playClassReward);
    connect(reward, &ClassReward::onSendRewardFailed, this, &TeacherClassBoard::onSendClassRewardFailed);
}

void TeacherClassBoard::playClassReward(QList<QString> target_userIds, int count, QString animationId)
{
    if (isScreenSharing()) {
        // The class windows are hidden while sharing: the reward plays on the share's seat strip,
        // which takes the ids and the count only (the older share front end has none: nothing plays).
        if (screenshare_)
            screenshare_->playRewardAnimation(target_userIds, count);
        return;
    }
    hideAutoLayoutView();
    if (rewardPlayers())
        rewardPlayers()->play(target_userIds, count, animationId, false);
}

void TeacherClassBoard::playClassRewardList(const QList<QString> &userIds, const int &count)
{
    if (userIds.isEmpty())
        return;
    // The list and count are not kept as the last reward given: nothing in the board reads them.
    ClientContext *context = ClientContext::instance();
    if (!context->getCurrentClass() || !context->getCurrentUser() || !context->getClassReward())
        return;
    const int result = context->getClassReward()->sendReward(userIds, count, true);
    if (result != 0)
        qCritical().noquote() << "--[ERROR] onClickClassRewardButton:" << result;
}

QString TeacherClassBoard::rewardFailureText(int code)
{
    switch (code) {
    case ClassReward::RewardTooFrequent:
        return uiText("classreward_too_frequency");
    case ClassReward::RewardMaxReached:
        return uiText("classreward_max_reward");
    case ClassReward::RewardNotSupported:
        return uiText("classreward_not_supported");
    case ClassReward::RewardNetError:
        return uiText("classreward_neterror");
    default:
        return QString();
    }
}

void TeacherClassBoard::onSendClassRewardFailed(ClassReward::ClassRewardErrorCode code)
{
    const QString text = rewardFailureText(code);
    const ClassEntry *entry = currentClass();
    if (entry && !entry->hasInstitution() && code != ClassReward::RewardTooFrequent)
        qCritical().noquote() << "onSendClassRewardFailed: code=" + QString::number(code) + ", msg=" + text;
    if (text.isEmpty())
        return;
    // The refusal may come from inside a network reply's signal: the modal tip waits for a turn of
    // the event loop of its own, so that the reply is done with before the tip's loop runs.
    QTimer::singleShot(0, this, [this, text] {
        // Gone with the board when its page is deleted while the tip is open.
        QPointer<ConfirmDialog> dialog = ConfirmDialog::create(this, ConfirmDialog::TipKind, true);
        centerWidgetOnParent(dialog, this);
        dialog->setText(text);
        NotificationCenter *hub = NotificationCenter::instance();
        emit hub->signal_showPopWindow(dialog, true);
        dialog->exec();
        if (!dialog)
            return;
        emit hub->signal_showPopWindow(dialog, false);
        dialog->deleteLater();
    });
}

void TeacherClassBoard::slot_onClickDice()
{
    if (webTools())
        webTools()->onClickDice();
}

void TeacherClassBoard::slot_openGatherMode()
{
    RunTimeState *runTime = context() ? context()->getRunTimeState() : nullptr;
    if (!runTime || !runTime->isInRoom()) {
        showToast(AutoCloseToast, QStringLiteral("netdisconnectcannotgather"), 5000);
        return;
    }
    if (contentMode() == 1 && !isScreenSharing()) {
        showToast(AutoCloseToast, QStringLiteral("muststepdownfirst"), 5000);
        return;
    }
    resetToNormalState();
    if (!gatherManager())
        createGatherManager();
    QTimer::singleShot(1, this, [this] {
        if (GatherManager *gather = gatherManager())
            gather->open();
    });
    notifyWebPageShow(true);
}

void TeacherClassBoard::slot_gatherClose()
{
    notifyWebPageShow(false);
}

void TeacherClassBoard::hideClassToolPopups()
{
    if (slideRefreshFrame_)
        slideRefreshFrame_->hide();
    showShadowMask(false);
}

void TeacherClassBoard::tempHideContentOnGatherOpen()
{
    ClassBoard::tempHideContentOnGatherOpen();
    if (startClassCenterView_) {
        startClassCenterView_->tempHideBtn();
        qInfo() << "temphide:hide startClassCenterView";
    }
    // The bar windows stay shown, as hiding them would lose the document's bars; they only let
    // the gather view through.
    if (slideRefreshFrame_ && slideRefreshFrame_->isVisible()) {
        slideRefreshFrame_->setWindowOpacity(0.01);
        qInfo() << "temphide:hide slideRefreshFrame";
    }
    if (slideControlBarContainer_ && slideControlBarContainer_->isVisible()) {
        slideControlBarContainer_->setWindowOpacity(0.01);
        qInfo() << "temphide:hide slideControlBarContainerFrame";
    }
}

void TeacherClassBoard::recoverDisplayContentOnGatherStop()
{
    ClassBoard::recoverDisplayContentOnGatherStop();
    if (startClassCenterView_) {
        startClassCenterView_->recoverBtnFromTempHide();
        qInfo() << "temphide:recoverDisplay startClassCenterView";
    }
    if (slideRefreshFrame_) {
        slideRefreshFrame_->setWindowOpacity(1);
        qInfo() << "temphide:recoverDisplay slideRefreshFrame";
    }
    if (slideControlBarContainer_) {
        slideControlBarContainer_->setWindowOpacity(1);
        qInfo() << "temphide:recoverDisplay slideControlBarContainerFrame";
    }
}

QWidget *TeacherClassBoard::slideControlBarContainer() const
{
    return slideControlBarContainer_;
}

void TeacherClassBoard::setSlideControlBarShown(bool shown)
{
    if (slideControlBarContainer_)
        slideControlBarContainer_->setVisible(shown);
    if (shown)
        adjustSlidePageControlBarPos();
    // The refresh button goes with the page bar: both serve decks and H5 courseware.
    if (shown)
        setRefreshFrameShown(true);
    else
        hideClassToolPopups();
}

void TeacherClassBoard::adjustSlidePageControlBarPos()
{
    if (!slideControlBarContainer_)
        return;
    constexpr int kBarWidth = 220;
    constexpr int kBarHeight = 30;
    const int mode = classMode();
    int x = width();
    if (mode != 2 && mode != 4)
        x -= 321;
    QPoint origin = mapToGlobal(QPoint((x - kBarWidth) / 2, height() - 35));
    NoteBoardPanel *notes = noteBoardPanel();
    if (isStandardGroupClass() && notes) {
        // Beside an open note board the bar stays under the course area.
        QWidget *course = sliderFrame();
        if (noteAreaShown_ && course)
            origin.setX(course->mapToGlobal(QPoint((course->width() - kBarWidth) / 2, 0)).x());
        else
            origin.setX(mapToGlobal(QPoint((width() - kBarWidth) / 2, 0)).x());
    }
    slideControlBarContainer_->setGeometry(origin.x(), origin.y(), kBarWidth, kBarHeight);
}

void TeacherClassBoard::flipContentToVideo()
{
    const bool slidesShown = contentMode() != 1;
    setSlideControlBarShown(false);
    if (docManager()) {
        // The front document is a child of the slider frame and hides with it; hidden apart, the
        // frame would come back empty. Its page picture is taken before the video covers it.
        if (slidesShown)
            docManager()->snapshotForeground();
        // The players float over the content: they go with the documents. Hiding one may close
        // its document, so each is looked up afresh.
        QStringList media;
        for (DocContainer *container : docManager()->docList()) {
            if (container->item() && container->item()->isMediaDoc())
                media << container->item()->docId();
        }
        for (const QString &docId : qAsConst(media)) {
            DocContainer *container = docManager() ? docManager()->findDoc(docId) : nullptr;
            if (container && container->item())
                container->item()->hide();
        }
    }
    if (coursewarePreview_)
        coursewarePreview_->hide();
    if (slidesShown) {
        if (SlideAdapter *adapter = docManager() ? docManager()->currentAdapter() : nullptr)
            adapter->setAttached(false);
        setSlideVisible(false);
    }
    // The whiteboard tools draw on the documents only.
    if (QWidget *tools = virovovuFrame(); tools && tools->isVisible())
        tools->hide();
    ClassBoard::flipContentToVideo();
    followContentView(false);
}

void TeacherClassBoard::flipContentToSlide()
{
    const bool videoShown = contentMode() != 2;
    const DocContainer *container = docManager() ? docManager()->currentContainer() : nullptr;
    const DocItem *front = container ? container->item() : nullptr;
    // Only decks and H5 courseware have pages to turn: a whiteboard page or a picture gets no page bar.
    const bool courseware = front && (front->docType() == 1 || front->docType() == 5);
    // A minimised large class keeps its page bar windows away; the restore brings them back.
    const MainWindow *window = MainWindow::instance();
    const bool minimisedLargeClass = classMode() == 3 && window && window->isMinimized();
    if (courseware && minimisedLargeClass)
        qDebug() << "TeacherClassBoard::flipContentToSlide: main window minimised, page bars wait for the restore";
    else
        setSlideControlBarShown(courseware);
    if (videoShown) {
        if (SlideAdapter *adapter = docManager() ? docManager()->currentAdapter() : nullptr)
            adapter->setAttached(true);
        setSlideVisible(true);
        returnPrimaryViewToContent();
    }
    // Before the whiteboard room is entered the tools wait for it: they would draw into no room.
    const QSharedPointer<VirovovuRoom> room = virovovuRoom();
    if (QWidget *tools = virovovuFrame(); tools && tools->isHidden() && room && room->isEntered())
        tools->show();
    ClassBoard::flipContentToSlide();
    // Once the base has shown the slider frame: the capture rectangle and the document's fit take its geometry.
    if (videoShown)
        fitContentAfterFlip();
    followContentView(true);
}

void TeacherClassBoard::slot_onClickTimer()
{
    qDebug() << "TeacherClassBoard::slot_onClickTimer";
    RunTimeState *runTime = context() ? context()->getRunTimeState() : nullptr;
    if (!runTime || !runTime->isInRoom()) {
        showToast(AutoCloseToast, QStringLiteral("memberlistoffline"), 5000);
        return;
    }
    timer_->open();
}

void TeacherClassBoard::joinClassRoom(QString roomId)
{
    if (classController())
        classController()->setTeacherJoined(true);
    ClassBoard::joinClassRoom(roomId);
    if (floatExploreFrame())
        floatExploreFrame()->updateMuteAllButton();
    if (PluginContext *plugin = pluginContext())
        plugin->onJoinClassRoom(const_cast<ClassEntry *>(currentClass()));
    emit signal_revokeAuthorizeAllUsers();
    const ClassEntry *entry = currentClass();
    if (classMode() == 3 && statusOf(entry) == 3 && entry->getRecordMode() == 4 && exploreFrame())
        exploreFrame()->hide();
    if (classMode() == 3)
        startCoursewareDownload();
    applyScreenShareOptions();
    // A large class shows the teacher's own picture as the set-up chose.
    if (classMode() == 3 && SetupManager::instance())
        StreamContext::setPreviewViewMode(SetupManager::instance()->localRenderMode());
}

void TeacherClassBoard::applyScreenShareOptions()
{
    ClientContext *client = context();
    if (!client)
        return;
    const ClassEntry *entry = currentClass();
    // A large group class keeps the older share frame.
    bool newShare = !(classMode() == 4 && entry && entry->getClassType() == 9);
    const QString service = currentStreamServiceName();
    bool sdkShare = service == QLatin1String("zego") || service == QLatin1String("trtc");
    if (config("newScreenshare") == QLatin1String("0"))
        newShare = sdkShare = false;
    client->setNewScreenShare(newShare);
    client->setSdkScreenShare(sdkShare);
}

void TeacherClassBoard::streamContextInitialized()
{
    ClassBoard::streamContextInitialized();
    if (StreamSession *session = StreamSession::instance()) {
        connect(session, &StreamSession::signal_rejectTalk, this, &TeacherClassBoard::onRejectStreamTalk,
                Qt::UniqueConnection);
        connect(session, &StreamSession::signal_notifyChangeStreamService, this,
                &TeacherClassBoard::onStreamServiceChangeNotify, Qt::UniqueConnection);
        connect(session, &StreamSession::signal_requestStreamGeometry, this, &TeacherClassBoard::requestStreamGeometry,
                Qt::UniqueConnection);
    }
    connectStreamEvents();
}

void TeacherClassBoard::enteredStreamRoom(QString roomId)
{
    ClassBoard::enteredStreamRoom(roomId);
    const int status = statusOf(currentClass());
    if (status == 1) {
        if (!startClassCenterView_) {
            QWidget *owner = MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr;
            // A large class centres the button over its document area, the others over the window.
            QWidget *anchor = classMode() == 3 ? sliderFrame() : owner;
            startClassCenterView_ = new StartClassCenterView(anchor, owner);
            startClassCenterView_->setup();
        }
        startClassCenterView_->showStartClassBtn();
    }
    const ClassEntry *entry = currentClass();
    if (status == 2 && classMode() == 3 && entry && entry->needLianMai()) {
        const User *user = currentUser();
        StreamSession *session = StreamSession::instance();
        if (session && (config("backupMixStream") != QLatin1String("true") || (user && user->isStudent())))
            session->enableTalk(false, QString());
    }
    if (status == 1 || status == 2) {
        // A timer that ran when the class was last left comes back as it was.
        QTimer::singleShot(1, timer_, &TeacherTimerController::restore);
    }
    if (classMode() == 4) {
        SmallClassGroupManager::instance()->sendGroupInfo(false);
        if (webTools())
            webTools()->restoreRedPacket();
    }
}

void TeacherClassBoard::classStatusUpdated(const ClassEntry *classEntry)
{
    qDebug() << "TeacherClassBoard::classStatusUpdated";
    ClassBoard::classStatusUpdated(classEntry);
    if (classEntry && classEntry == currentClass()) {
        if (PluginContext *plugin = pluginContext())
            plugin->onClassStatusUpdated(const_cast<ClassEntry *>(classEntry));
        if (chatButton_) {
            const int status = statusOf(classEntry);
            chatButton_->setVisible(status == 1 || status == 2);
            if (chatButton_->isVisible()) {
                adjustChatBtnPos();
                chatButton_->raise();
            }
        }
    }
}

void TeacherClassBoard::resizeEvent(QResizeEvent *event)
{
    if (isVerboseLogEnabled())
        qDebug() << "resize-hint:TeacherClassBoard::resizeEvent:geometry:" << geometry();
    ClassBoard::resizeEvent(event);
}

void TeacherClassBoard::adjustCurrentDocSizePos()
{
    qDebug() << "resize-hint:TeacherClassBoard::adjustCurrentDocSizePos";
    if (SlideAdapter *adapter = docManager_ ? docManager_->currentAdapter() : nullptr)
        adapter->updateLayout(false);
}

void TeacherClassBoard::contentFrameResized()
{
    if (isVerboseLogEnabled())
        qDebug() << "resize-hint:TeacherClassBoard::contentFrameResized";
    ClassBoard::contentFrameResized();
    adjustSlidePageControlBarPos();
    adjustCenterStartclassBtnSizePos();
    adjustallStepDownButtonSizePos();
    adjustChatBtnPos();
    // The recorded area may have moved or changed its size.
    if (RecordManager *recorder = RecordManager::instance())
        recorder->updateRecord();
}

void TeacherClassBoard::adjustCenterStartclassBtnSizePos()
{
    if (startClassCenterView_)
        startClassCenterView_->adjustDisplayPos();
}

void TeacherClassBoard::adjustallStepDownButtonSizePos()
{
    if (!allStepDownButton_ || !actorsPreviewFrame())
        return;
    allStepDownButton_->move(width() - allStepDownButton_->width() - 25, actorsPreviewFrame()->height() + 5);
}

void TeacherClassBoard::startToStartHintTimer()
{
    closeToStartHint();
    if (toStartTimerId_ != 0)
        killTimer(toStartTimerId_);
    toStartTimerId_ = startTimer(kToStartHintIntervalMs, Qt::CoarseTimer);
}

void TeacherClassBoard::closeToStartHint()
{
    if (toStartToastId_ > 0)
        closeToast(toStartToastId_);
    toStartToastId_ = -1;
}

void TeacherClassBoard::timerEvent(QTimerEvent *event)
{
    ClassBoard::timerEvent(event);
    if (handleBackupMixTimer(event))
        return;
    if (mixTimerId_ > 0 && event->timerId() == mixTimerId_) {
        // Outside the class the timer keeps ticking: the first tick in class mixes.
        if (getCurrentClassStatus() == 2)
            doUpdateMixStreams();
        return;
    }
    if (event->timerId() != toStartTimerId_ || toStartTimerId_ == 0)
        return;
    const ClassEntry *entry = currentClass();
    if (toStartToastId_ > 0 || statusOf(entry) != 1)
        return;
    // The start time moved onto the local clock where the server's clock is known: a client
    // whose clock is off still reminds on time.
    const qint64 secondsToStart = QDateTime::currentDateTime().secsTo(entry->getLocalStartTime().isValid()
                                                                          ? entry->getLocalStartTime()
                                                                          : entry->startTime());
    if (secondsToStart > kToStartHintLeadSeconds)
        return;
    const QString key = QStringLiteral("toStartClassHint");
    ToastTipManager *toasts = ToastTipManager::instance();
    toStartToastId_ = toasts->makeToast(ManualToast, key, 0, toasts->manualToastAction(key, QString()));
}

void TeacherClassBoard::sendToggleResult(const ClassEntry *entry, int result)
{
    qDebug() << "TeacherClassBoard::toggleClassResult:" << result;
    emit NotificationCenter::instance()->signal_toggleClassResult(entry, result);
}

bool TeacherClassBoard::confirmToggleClass(bool start)
{
    // Gone with the board when its page is deleted while the question is open: no answer then.
    QPointer<ConfirmDialog> dialog = ConfirmDialog::create(this, ConfirmDialog::InquiryKind, true);
    dialog->setText(uiText(start ? "confirmstartclassboxhint" : "endclassboxhint"));
    if (classMode() != 3 && statusOf(currentClass()) == 1)
        dialog->setOkButtonText(uiText("confirmstartClass"));
    // A dialog refused by another open modal one waits for it, so its answer is the teacher's.
    const bool shown = dialog->execWaiting();
    const bool confirmed = shown && dialog->isOk();
    delete dialog;
    return confirmed;
}

void TeacherClassBoard::showToggleClassFailure(bool start, const QString &message)
{
    if (!currentClass())
        return;
    popTipBox(!message.isEmpty() ? message : uiText(start ? "startclassfailed" : "endclassfailed"));
}

void TeacherClassBoard::popTipBox(const QString &text)
{
    // The text may be the server's answer to a light-weight class.
    qDebug().noquote() << "TeacherClassBoard::popTipBox:" + loggedMessage(text);
    popTipDialog(text, true, this);
}

bool TeacherClassBoard::confirmForClass(const QPointer<const ClassEntry> &entry, bool start)
{
    const QPointer<TeacherClassBoard> self = this;
    const bool confirmed = confirmToggleClass(start);
    // The board went with its page while the teacher was asked: nothing is left to answer.
    if (!self)
        return false;
    if (!confirmed) {
        SensorsReportManager::instance()->track(start ? QStringLiteral("PC_Start_Cancel_Click")
                                                      : QStringLiteral("PC_End_Cancel_Click"));
        sendToggleResult(entry, ToggleCancelled);
        return false;
    }
    // The dialog ran a nested event loop: the class may have gone meanwhile; the header bar disabled
    // its button before asking, so it comes back with a failure.
    if (!entry || entry != currentClass()) {
        qWarning() << "TeacherClassBoard::startClass: the class went while the toggle was confirmed";
        sendToggleResult(entry, ToggleFailed);
        return false;
    }
    return true;
}

void TeacherClassBoard::startClass()
{
    qDebug() << "TeacherClassBoard::toggle-startEndClass";
    const QPointer<const ClassEntry> entry = currentClass();
    if (!entry) {
        // The header bar disabled its button before asking: it comes back with a failure.
        qDebug() << "-- class is null";
        sendToggleResult(nullptr, ToggleFailed);
        return;
    }
    const int status = entry->getStatus();
    RunTimeState *runTime = context() ? context()->getRunTimeState() : nullptr;
    if (!runTime || !runTime->isInRoom()) {
        reportCommonTip(QStringLiteral("TeacherClassBoard"), QStringLiteral("start class but not ready"));
        popTipDialogWithKey(status == 2 ? QStringLiteral("cannotend") : QStringLiteral("cannotstart"), true, this);
        sendToggleResult(entry, ToggleNotInRoom);
        return;
    }
    auto *mutableEntry = const_cast<ClassEntry *>(entry.data());
    SensorsReportManager *analytics = SensorsReportManager::instance();
    if (status == 2) {
        if (!confirmForClass(entry, false))
            return;
        qDebug() << "TeacherClassBoard::endclass";
        analytics->track(QStringLiteral("PC_End_Determine_Click"));
        int err = 0;
        pendingLightEnd_ = entry;
        const bool ended = mutableEntry->end(err);
        // An end announced during the call (an experience lesson, the server's own status) was
        // answered by classEnd: a second result would tell the buttons twice.
        if (!pendingLightEnd_)
            return;
        if (ended && entry && entry->getStatus() == 2) {
            // A light-weight end is only asked for, the class still runs: "ended" now would report a
            // later refusal as success.
            return;
        }
        pendingLightEnd_ = nullptr;
        if (ended && entry) {
            sendToggleResult(entry, ToggleEnded);
        } else {
            showToggleClassFailure(false, QString());
            sendToggleResult(entry, ToggleFailed);
        }
        return;
    }
    if (status != 1) {
        qCritical() << "TeacherClassBoard-startClass-state-wrong";
        sendToggleResult(entry, ToggleWrongStatus);
        return;
    }
    if (!confirmForClass(entry, true))
        return;
    qDebug() << "TeacherClassBoard::startClass";
    analytics->trackWithProperties(QStringLiteral("PC_Start_Determine_Click"),
                                   {{QStringLiteral("sdk"), currentStreamServiceName()}});
    int err = 0;
    pendingLightStart_ = entry;
    const ClassEntry::StartClassResult result = mutableEntry->start(err);
    if (!entry || entry != currentClass()) {
        // The header bar disabled its button before asking: it comes back with a failure.
        pendingLightStart_ = nullptr;
        qWarning() << "TeacherClassBoard::startClass: the class went during its start";
        sendToggleResult(entry, ToggleFailed);
        return;
    }
    // A start announced during the call (every successful one but a light-weight class's) was
    // answered by classStarted: a second result would tell the buttons twice.
    if (!pendingLightStart_)
        return;
    if (result == ClassEntry::StartClassOk && err == 1) {
        // A light-weight start is only asked for: "started" now would report a later refusal as success;
        // classStarted or onStartClassFailed sends the result.
        return;
    }
    pendingLightStart_ = nullptr;
    if (result == ClassEntry::StartClassDateRefused) {
        popTipBox(uiText("coursestilearly"));
        sendToggleResult(entry, ToggleTooEarly);
        return;
    }
    if (result != ClassEntry::StartClassOk) {
        showToggleClassFailure(true, QString());
        sendToggleResult(entry, ToggleFailed);
        return;
    }
    announceClassStarted(entry);
}

void TeacherClassBoard::announceClassStarted(const ClassEntry *entry)
{
    if (startClassCenterView_) {
        // The board's own header bar, not the slot's sender: a light-weight start's answer comes
        // later from the hub.
        auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar());
        startClassCenterView_->showAnimation(bar ? bar->startButtonPosition() : QPoint(0, 0));
    } else {
        qDebug() << "StartClassCenterView: startclass sucess but startClassCenterView is null";
    }
    showToast(AutoCloseToast, QStringLiteral("classStartedTip"), 3000);
    sendToggleResult(entry, ToggleStarted);
}

void TeacherClassBoard::onStartClassFailed(const ClassEntry *entry, QString hintMsg)
{
    if (!currentClass() || entry != currentClass())
        return;
    qCritical() << "TeacherClassBoard::onStartClassFailed: light class failed to start class";
    pendingLightStart_ = nullptr;
    showToggleClassFailure(true, hintMsg);
    sendToggleResult(entry, ToggleFailed);
}

void TeacherClassBoard::onEndClassFailed(const ClassEntry *entry, QString hintMsg)
{
    if (!currentClass() || entry != currentClass())
        return;
    qCritical() << "TeacherClassBoard::onEndClassFailed: light class failed to end class";
    pendingLightEnd_ = nullptr;
    showToggleClassFailure(false, hintMsg);
    sendToggleResult(entry, ToggleFailed);
}

void TeacherClassBoard::classStarted(const ClassEntry *classEntry)
{
    closeToStartHint();
    ClassBoard::classStarted(classEntry);
    if (classMode() == 3 && isCaptureStarted())
        startMixStreams();
    // Only for the board's class: the plug-in's start work acts on this board's lesson whatever entry it gets.
    if (classEntry && classEntry == currentClass()) {
        if (PluginContext *plugin = pluginContext())
            plugin->onClassStarted(const_cast<ClassEntry *>(classEntry));
    }
    postClassStarted(classEntry);
    slot_syncNote(QString());
    if (pendingLightStart_ && pendingLightStart_ == classEntry) {
        // The later answer of a light-weight start.
        pendingLightStart_ = nullptr;
        announceClassStarted(classEntry);
    }
}

bool TeacherClassBoard::isBoardClass(const ClassEntry *entry, const char *nullLine, const char *idLine) const
{
    if (!entry) {
        qDebug() << nullLine;
        return false;
    }
    qDebug().noquote() << QLatin1String(idLine) + loggedMessage(entry->getClassUniqueId());
    if (entry == currentClass())
        return true;
    qDebug().noquote() << "--class has changed, current class is:" +
                              (currentClass() ? loggedMessage(currentClass()->getClassUniqueId()) : QStringLiteral("null"));
    return false;
}

void TeacherClassBoard::postClassStarted(const ClassEntry *entry)
{
    qDebug() << "TeacherClassBoard::postClassStarted:";
    if (!isBoardClass(entry, "--classentry is null", "--classId="))
        return;
    if (entry->getInitialStatus() != 1)
        return;
    reportClassOperateResult(true, 0, QStringLiteral("success"));
    const User *user = currentUser();
    MsgChannelManager::instance()->makeClassStartMsg(context()->getAppId(), entry->getClassUniqueId(),
                                                     QString::number(classMode()), entry->getTitle(),
                                                     user ? user->getId() : QString());
}

void TeacherClassBoard::classEnd(const ClassEntry *classEntry)
{
    qDebug() << "TeacherClassBoard::classEnd";
    if (chatButton_)
        chatButton_->hide();
    emit NotificationCenter::instance()->signal_CloseLargeClassSignInView();
    reportAllOffStage();
    if (leaveReason() != kNoLeave || !context() || !context()->getCurrentClass() || !currentClass())
        return;
    unshareScreen();
    ClassBoard::classEnd(classEntry);
    if (getCurrentClassStatus() == 3)
        resetDocuments();
    closeOnlineTestPopup();
    // An ended class keeps no countdown, here or on the students' clients.
    timer_->closeTimer();
    if (PluginContext *plugin = pluginContext())
        plugin->onClassEnd(const_cast<ClassEntry *>(classEntry));
    postClassEnd(classEntry);
    // Whatever the class kind, nothing is pushed for an ended class.
    stopMixStreams();
    if (classMode() == 3 && classController() && classController()->isStreamTalkEnabled()) {
        withdrawAllAuthorizedStreams();
        classController()->setStreamTalkEnabled(false);
        if (StreamSession *session = StreamSession::instance())
            session->enableTalk(false, QString());
    }
    // Nothing more of the lesson is fetched for an ended class.
    if (classMode() == 3)
        LessonCoursewareDownloader::instance()->stop(true);
    if (pendingLightEnd_ && pendingLightEnd_ == classEntry) {
        pendingLightEnd_ = nullptr;
        sendToggleResult(classEntry, ToggleEnded);
    }
}

void TeacherClassBoard::postClassEnd(const ClassEntry *entry)
{
    qDebug() << "TeacherClassBoard::postEndClass:";
    if (!isBoardClass(entry, "classentry is null", "classId="))
        return;
    for (auto it = authorizedStreams.cbegin(); it != authorizedStreams.cend(); ++it)
        emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept(it.key(), StreamTypeNone);
    reportClassOperateResult(false, 0, QStringLiteral("success"));
    const User *user = currentUser();
    MsgChannelManager::instance()->makeClassEndMsg(context()->getAppId(), entry->getClassUniqueId(),
                                                   user ? user->getId() : QString());
}

void TeacherClassBoard::onRecordStarted(RecordMode)
{
    qDebug() << "TeacherClassBoard::onRecordStarted";
    if (statusOf(currentClass()) == 2) {
        if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar()))
            bar->setRecording(true);
    }
    setToastShown(QStringLiteral("obs_failedToConnectRTMPServer"), false);
}

void TeacherClassBoard::onRecordStopped(RecordMode)
{
    qDebug() << "TeacherClassBoard::onRecordStopped";
    if (statusOf(currentClass()) == 2) {
        if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar()))
            bar->setRecording(false);
    }
}

void TeacherClassBoard::onDesktopRecordFailed(int code, QString errorMsg)
{
    onDesktopRecordFailed(code, errorMsg, RecordAdapter::isBackup());
}

void TeacherClassBoard::onDesktopRecordFailed(int code, QString errorMsg, bool onBackup)
{
    qDebug().noquote() << "TeacherClassBoard::onDesktopRecordFailed:" + QString::number(code) + ",errorMsg:" +
                              loggedMessage(errorMsg);
    if (code == 4) {
        setToastShown(QStringLiteral("obs_failedToConnectRTMPServer"), true);
    } else if (code == 6 && onBackup) {
        // Gone with the board when its page is deleted while the tip is open.
        QPointer<ConfirmDialog> dialog = ConfirmDialog::create(this, ConfirmDialog::TipKind, true);
        centerWidgetOnParent(dialog, this);
        dialog->setText(uiText("recordFailRemind"));
        NotificationCenter *hub = NotificationCenter::instance();
        emit hub->signal_showPopWindow(dialog, true);
        dialog->exec();
        if (!dialog)
            return;
        dialog->deleteLater();
        emit hub->signal_showPopWindow(dialog, false);
    }
}

void TeacherClassBoard::onDocAreaRecordFailed(int code, QString)
{
    if (code == 1)
        setToastShown(QStringLiteral("obs_failedToConnectRTMPServer"), true);
    else if (code == 2)
        setToastShown(QStringLiteral("km_failedToOpenMicrophoneOrSpeaker"), true);
}

void TeacherClassBoard::onRecordServerChanged(QString url)
{
    qDebug().noquote() << "TeacherClassBoard::onRecordServerChanged:" + loggedMessage(url);
    recordServerUrl_ = url;
    if (context())
        context()->setRuntimeValue(QStringLiteral("recordServerUrl"), url);
    reportKeyEventResult(QStringLiteral("record_server_changed"), QString(), url, 0);
}

void TeacherClassBoard::onTeacherKickOff(QString userId)
{
    qDebug().noquote() << "TeacherClassBoard::onTeacherKickOff:" + loggedMessage(userId);
    const User *own = currentUser();
    if (!own || userId != own->getId())
        return;
    // Our other login was put out of the class: the class's mixed stream is ours to announce again.
    if (largeClassRunning()) {
        updateMixStreams();
        announceMixedStreamAgain();
    }
}

void TeacherClassBoard::onNetworkStateChanged(bool connected)
{
    // Only the first report of a lost network: later ones while still offline change nothing.
    if (!connected && networkOfflineToastId_ < 0) {
        // The students cannot lower their hands while we are away: lower them here.
        for (const QString &id : knownStudentIds())
            lowerHand(id);
        // Nobody keeps the courseware while the teacher cannot follow it.
        UserManager *users = UserManager::instance();
        for (const QString &id : users->getUserIds()) {
            UserState *state = users->findUserState(id);
            if (state && state->isCoursewareAuthorized()) {
                state->setCoursewareAuthorized(false);
                state->notifyCoursewareAuthorized();
                break;
            }
        }
    }
    ClassBoard::onNetworkStateChanged(connected);
}

void TeacherClassBoard::prevExitClassRoom()
{
    ClassBoard::prevExitClassRoom();
    // In every class kind: a seat's stream schedules a mix in any class in progress, and none
    // may go on pushing after the teacher left.
    stopMixStreams();
    const ClassEntry *entry = currentClass();
    if (whiteboardAutosave_)
        whiteboardAutosave_->stop();
    if (statusOf(entry) == 1 || statusOf(entry) == 2) {
        saveWhiteboardBeforeLeaving();
        if (noteBoardPanel())
            noteBoardPanel()->saveCurrentPage();
        unshareScreen();
    }
    const int mode = classMode();
    StreamSession *session = StreamSession::instance();
    if (statusOf(entry) == 2) {
        reannouncePrimaryPlayerOnLeaving();
        removeMediaDocsOnLeaving();
        if (mode == 3) {
            const User *user = currentUser();
            if (entry->needLianMai() &&
                (config("backupMixStream") != QLatin1String("true") || (user && user->isStudent())) && session)
                session->enableTalk(false, QString());
            withdrawAllAuthorizedStreams();
        } else {
            // The students' rights end with the teacher's leave.
            UserManager *users = UserManager::instance();
            const User *own = currentUser();
            const bool whiteboardSync = mode != 1000;
            for (const QString &id : users->getUserIds()) {
                if (own && id == own->getId())
                    continue;
                if (UserState *state = users->findUserState(id)) {
                    state->reset();
                    if (whiteboardSync)
                        state->sendAuthorizeSync(QString());
                }
            }
        }
        if (classController() && classController()->getRecordMode() == 4) {
            if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar()))
                bar->setRecording(false);
        }
    }
    // The file being fetched finishes; the rest wait for the next join.
    if (mode == 3)
        LessonCoursewareDownloader::instance()->stop(false);
    if (mode == 4 && config("smallClassMode") == QLatin1String("super") && classController() &&
        classController()->getDeviceController())
        classController()->getDeviceController()->muteAllAudio(true);
}

void TeacherClassBoard::postExitClassRoom()
{
    closeResponder();
    ClassBoard::postExitClassRoom();
}

void TeacherClassBoard::onCoreVideoCleared()
{
    qDebug() << "TeacherClassBoard::onCoreVideoCleared";
    // The primary view is empty again: the document in front comes back.
    if (docManager_)
        docManager_->reopenForeground();
}

void TeacherClassBoard::startCoursewareDownload()
{
    // Uploads from the open-file dialog leave links to local media the overlay player plays.
    OpenFileDialogHookManager::instance();
    const int status = statusOf(currentClass());
    if (status == 1 || status == 2)
        LessonCoursewareDownloader::instance()->start();
}

void TeacherClassBoard::resetToNormalState()
{
    if (isScreenSharing())
        unshareScreen();
    if (ActorsPreviewFrame *seats = actorsPreviewFrame())
        seats->returnAllFloatPreviews();
    if (classMode() != 3)
        closeIsolatedDocs();
    closeOnlineTestPopup();
    closeOnlineTestDialog(false);
}

bool TeacherClassBoard::floatExploreFrameWanted() const
{
    const int mode = classMode();
    const int status = getCurrentClassStatus();
    if ((isScreenSharing() && mode != 3) || (status != 1 && status != 2))
        return false;
    const VideoHolder *core = coreVideoHolder();
    if (!core || !core->videoSource())
        return true;
    // In a large class only the teacher's own camera in the primary view keeps the bar away.
    return mode == 3 && core->videoSource() != cameraCapture();
}

void TeacherClassBoard::restoreChildWindow()
{
    if (FloatExploreFrame *bar = floatExploreFrame())
        bar->setVisible(floatExploreFrameWanted());
    if (!(context() && context()->isNewScreenShare()) && isScreenSharing() && shareWidget_ &&
        !shareWidget_->isVisible())
        shareWidget_->showNormal();
    if (classMode() == 3 && contentMode() == 2) {
        if (slideControlBarContainer_)
            slideControlBarContainer_->show();
        setRefreshFrameShown(true);
    }
}

void TeacherClassBoard::reset()
{
    resetCoursewarePreview();
    reportAllOffStage();
    ClassBoard::reset();
    resetDocuments();
    resetScreenShare();
    emit NotificationCenter::instance()->signal_CloseLargeClassSignInView();
    stopHandsUpBlink();
    stopBackupMixTimer();
    stopStreamTalkerMonitor();
    streamTalkStreamNames.clear();
    authorizedStreams.clear();
    replayingMouseEvent_ = false;
    pendingLightStart_ = nullptr;
    pendingLightEnd_ = nullptr;
    if (toStartTimerId_ != 0) {
        killTimer(toStartTimerId_);
        toStartTimerId_ = 0;
    }
    closeToStartHint();
    if (classController()) {
        classController()->setScreenSharing(false);
        classController()->setMixSpeaker(true);
    }
    delete micMutePopup_.data();
    if (isStandardGroupClass())
        disconnect(NotificationCenter::instance(), &NotificationCenter::signal_massClicked, this,
                   &TeacherClassBoard::slot_openGatherMode);
    if (startClassCenterView_) {
        startClassCenterView_->reset();
        startClassCenterView_->deleteLater();
        startClassCenterView_ = nullptr;
    }
    if (allStepDownButton_)
        allStepDownButton_->hide();
    if (slideControlBarContainer_)
        slideControlBarContainer_->hide();
    hideClassToolPopups();
    if (scrollBarFrame())
        scrollBarFrame()->hide();
    // A class entered again asks for each document's save folder anew.
    saveFolders_.clear();
    if (DiceDialogManager *dice = webTools() ? webTools()->diceManager() : nullptr)
        dice->reset();
    if (tabBar_ && tabBar_->isVisible())
        tabBar_->hide();
    cameraOffCount_ = 0;
    teacherOnStage_ = false;
    killMixTimer();
    closeResponder();
    floatPreviewRecords.clear();
    changingToPrimary_ = false;
    if (autoLayoutView_) {
        autoLayoutView_->hide();
        autoLayoutView_->deleteLater();
    }
}
