#include "view/classboard/ClassBoard.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/classboard/ClassBoardContentLayoutPolicy.h"
#include "view/common/ShadowMask.h"
#include "view/common/ToastTipManager.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/headview/ClassBoardHeaderBar.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewcontainer/PreviewVideoHolder.h"
#include "virovovu/VirovovuRoom.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

ClientContext *context()
{
    return ClientContext::instance();
}

User *currentUser()
{
    return context() ? context()->getCurrentUser() : nullptr;
}

int classMode()
{
    return context() ? context()->getClassMode() : 1;
}

} // namespace

ClassBoard::ClassBoard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ClassBoard"));
    coreVideoHolder_ = new VideoHolder(this, true);
    virovovuRoom_ = QSharedPointer<VirovovuRoom>::create();
    if (MainWindow *window = MainWindow::instance()) {
        connect(window, &MainWindow::signal_windowMoved, this, &ClassBoard::windowMoved);
    }
    if (context()) {
        lastPlaybackChannel_ = context()->getRuntimeValue(QStringLiteral("lastPlaybackChannelUrl"));
        classController_ = context()->getClassController();
    }
    qDebug() << "classboard is native:" << testAttribute(Qt::WA_NativeWindow);
}

ClassBoard::~ClassBoard()
{
    destroying_ = true;
    qDebug() << "life-cycle:ClassBoard::~ClassBoard";
    clearPlayerEntries();
    if (whiteboardPanel_)
        whiteboardPanel_->deleteLater();
    if (shadowMask_)
        shadowMask_->deleteLater();
}

void ClassBoard::setHeaderBar(QWidget *headerBar)
{
    headerBar_ = headerBar;
    auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar);
    actionFrame_ = bar ? bar->actionFrame() : nullptr;
    if (actionFrame_)
        connect(actionFrame_.data(), &ClassBoardActionFrame::signal_help, this, &ClassBoard::help, Qt::QueuedConnection);
}

void ClassBoard::setup()
{
    if (setupDone_)
        return;
    qDebug() << "life-cycle:ClassBoard::setup";
    if (DefaultImSession *session = DefaultImSession::instance()) {
        connect(session, &ImSession::signal_joined, this, &ClassBoard::joinClassRoom);
        connect(session, &ImSession::signal_userJoined, this, &ClassBoard::userJoined);
        connect(session, &ImSession::signal_userJoinedAck, this, &ClassBoard::userJoinedAck);
        connect(session, &ImSession::signal_userLeft, this, &ClassBoard::userLeft);
    }
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_classStarted, this, &ClassBoard::classStarted);
    connect(hub, &NotificationCenter::signal_classEnd, this, &ClassBoard::classEnd);
    connect(hub, &NotificationCenter::signal_leaveRoom, this, &ClassBoard::classToLeave);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed, this,
            &ClassBoard::streamContextInitialized);

    createContentFrame();
    const int mode = classMode();
    ClassBoardContentLayoutPolicy *policy = nullptr;
    if (mode == 3 || mode == 1)
        policy = new FixedApsect4x3ClassBoardContentLayoutPolicy(this);
    else if (mode == 2 || mode == 4)
        policy = new FixedApsectSmallGroupClassBoardContentLayoutPolicy(this);
    else
        policy = new FitAspectClassBoardContentLayoutPolicy(this);
    layoutPolicy_ = policy;

    if (mode == 3)
        ToastTipManager::instance()->attach(this, 20, 0);
    else if (MainWindow *window = MainWindow::instance())
        ToastTipManager::instance()->attach(window->hostWidget(), 20, 0);

    if (StreamContext::isInitialized())
        streamContextInitialized();
    maskContentFrame(QStringLiteral("welcomeToClassRoom"), true);
    ajustClassBoradContentSizeAndPos();
    setupDone_ = true;
    if (DefaultImSession::instance())
        DefaultImSession::instance()->open(QString());
    ChannelWithBypassAgent::instance()->attach();
}

void ClassBoard::initContentMode()
{
    const int mode = classMode();
    virovovuLayoutMode_ = (mode == 2 || mode == 4) ? 2 : mode == 3 ? 3 : 1;
}

// ---- content area ----

QFrame *ClassBoard::createContentFrame()
{
    createCoreVideoFrame();
    createSliderFrame();
    mainLayout_ = new QVBoxLayout(this);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    mainLayout_->setSpacing(0);
    mainLayout_->addStretch(1);
    contentRowLayout_ = new QHBoxLayout;
    contentRowLayout_->setContentsMargins(0, 0, 0, 0);
    contentRowLayout_->setSpacing(0);
    contentRowLayout_->addStretch(1);
    contentRowLayout_->addWidget(sliderFrame_);
    contentRowLayout_->addWidget(coreVideoFrame_);
    contentRowLayout_->addStretch(1);
    mainLayout_->addLayout(contentRowLayout_);
    mainLayout_->addStretch(1);
    qDebug() << "coreVideoFrame is native:" << coreVideoFrame_->testAttribute(Qt::WA_NativeWindow);
    contentMode_ = 1;
    if (!shadowMask_ && MainWindow::instance()) {
        shadowMask_ = new ShadowMask(MainWindow::instance());
        shadowMask_->hide();
    }
    return this;
}

QFrame *ClassBoard::createCoreVideoFrame()
{
    coreVideoFrame_ = new QFrame(this);
    coreVideoFrame_->setObjectName(QStringLiteral("coreVideoFrame"));
    coreVideoFrame_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return coreVideoFrame_;
}

QFrame *ClassBoard::createSliderFrame()
{
    sliderFrame_ = new QFrame(this);
    sliderFrame_->setObjectName(QStringLiteral("sliderFrame"));
    sliderFrame_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    sliderFrame_->hide();
    qDebug() << "sliderFrame is native:" << sliderFrame_->testAttribute(Qt::WA_NativeWindow);
    return sliderFrame_;
}

PreviewFrame *ClassBoard::createCoreVideoPreviewFrame()
{
    if (!corePreviewFrame_) {
        corePreviewFrame_ = new MainWindowPreviewFrame(coreVideoFrame_, true, false);
        corePreviewFrame_->setObjectName(QStringLiteral("coreVideoPreviewFrame"));
    }
    placeCoreVideoPreviewFrame();
    corePreviewFrame_->show();
    return corePreviewFrame_;
}

void ClassBoard::placeCoreVideoPreviewFrame()
{
    if (corePreviewFrame_)
        corePreviewFrame_->setGeometry(coreVideoFrame_->rect());
}

void ClassBoard::clearCoreVideoFrame()
{
    if (!corePreviewFrame_)
        return;
    corePreviewFrame_->hide();
    corePreviewFrame_->deleteLater();
    corePreviewFrame_ = nullptr;
}

void ClassBoard::setActorsPreviewFrame(ActorsPreviewFrame *container, bool place)
{
    actorsPreviewFrame_ = container;
    if (!place || !container || !mainLayout_)
        return;
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    seatStripLayout_ = new QHBoxLayout;
    seatStripLayout_->setObjectName(QStringLiteral("mActorsPreviewFrameLayout"));
    seatStripLayout_->setContentsMargins(0, 6, 0, 6);
    mainLayout_->insertLayout(0, seatStripLayout_);
    seatStripLayout_->addWidget(container, 0, Qt::AlignTop);
    container->installEventFilter(this);
}

void ClassBoard::attacheExploreFrame(ExploreFrame *exploreFrame, FloatExploreFrame *floatExploreFrame)
{
    qInfo() << "mainlayout:ClassBoard::attacheExploreFrame";
    if (exploreFrame) {
        dockFixedExploreFrame(exploreFrame);
        qInfo() << "mainlayout:ClassBoard::attacheExploreFrame:dockFixedExploreFrame";
    }
    exploreFrame_ = exploreFrame;
    floatExploreFrame_ = floatExploreFrame;
}

void ClassBoard::dockFixedExploreFrame(QWidget *exploreFrame)
{
    if (!contentRowLayout_)
        return;
    auto *line = new QLabel(this);
    line->setObjectName(QStringLiteral("classBoardSeparatorLine"));
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,0.1)"));
    contentRowLayout_->addWidget(line);
    contentRowLayout_->addWidget(exploreFrame);
    if (classMode() == 3)
        ToastTipManager::instance()->setHorizontalOffset(-exploreFrame->width() / 2);
}

void ClassBoard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ajustClassBoradContentSizeAndPos();
    emit signal_sizeChanged();
}

void ClassBoard::ajustClassBoradContentSizeAndPos()
{
    qDebug() << "resize-hint:ClassBoard::ajustClassBoradContentSizeAndPos()";
    const User *user = currentUser();
    if (layoutPolicy_ && !(user && user->isStudent() && classMode() == 3))
        layoutPolicy_->setupLayout(true);
    QTimer::singleShot(1, this, &ClassBoard::contentFrameResized);
}

void ClassBoard::contentFrameResized()
{
    if (!currentClass_)
        return;
    qDebug() << "resize-hint:ClassBoard::contentFrameResized";
    resizeSlideFrame();
    resizeCoreVideoFrame();
    resizeMaskFrame();
    adjustCurrentDocSizePos();
}

void ClassBoard::resizeSlideFrame()
{
    if (!ready_)
        return;
    if (sliderFrame_->isVisible() && isLargeClassScreenCaptureActive() && !remoteScreenShareShown_) {
        auto *screen = dynamic_cast<IScreenCapture *>(screenCapture_.data());
        if (screen && !screenCapture_->isStopped())
            screen->updateCaptureScreen(sliderFrame_->mapToGlobal(QPoint(0, 0)), sliderFrame_->size());
    }
}

void ClassBoard::resizeCoreVideoFrame()
{
    if (!ready_ || coreVideoFrame_->isHidden())
        return;
    placeCoreVideoPreviewFrame();
    if (coreVideoHolder_->videoSourceType() == VideoSourceRemotePlayer) {
        if (auto *player = qobject_cast<PlayerAdapter *>(coreVideoHolder_->videoSource()))
            player->updateRenderWindow();
    }
}

void ClassBoard::resizeMaskFrame()
{
    if (!contentMask_)
        return;
    int top = 0;
    if (seatStripLayout_ && actorsPreviewFrame_ && actorsPreviewFrame_->height() > 0)
        top = actorsPreviewFrame_->height() + 10;
    contentMask_->setGeometry(0, top, width(), height() - top);
}

void ClassBoard::windowMoved()
{
    if (isLargeClassScreenCaptureActive() && screenCapture_ && !screenCapture_->isStopped() &&
        !remoteScreenShareShown_) {
        if (auto *screen = dynamic_cast<IScreenCapture *>(screenCapture_.data()))
            screen->updateCaptureScreen(sliderFrame_->mapToGlobal(QPoint(0, 0)), sliderFrame_->size());
    }
}

// ---- masks and flips ----

void ClassBoard::maskContentFrame(const QString &textKey, bool welcome)
{
    if (!contentMask_) {
        contentMask_ = new QLabel(this);
        contentMask_->setObjectName(QStringLiteral("contentMask"));
        contentMask_->setAlignment(Qt::AlignCenter);
        contentMask_->setStyleSheet(QStringLiteral("#contentMask {background-color: #3B3F52; color: white;}"));
    }
    contentMask_->setProperty("maskKey", textKey);
    contentMask_->setProperty("welcome", welcome);
    contentMask_->setText(UISettings::instance()->getString(textKey));
    resizeMaskFrame();
    contentMask_->show();
    contentMask_->raise();
}

void ClassBoard::unmaskContentFrame()
{
    if (contentMask_)
        contentMask_->hide();
}

void ClassBoard::flipContentToVideo()
{
    contentMode_ = 1;
    sliderFrame_->hide();
    coreVideoFrame_->show();
}

void ClassBoard::flipContentToSlide()
{
    contentMode_ = 2;
    coreVideoFrame_->hide();
    sliderFrame_->show();
}

// ---- reset ----

void ClassBoard::reset()
{
    qDebug() << "ClassBoard::reset";
    stopCaptures();
    clearPlayerEntries();
    coreVideoHolder_->reset();
    clearCoreVideoFrame();
    if (actorsPreviewFrame_)
        actorsPreviewFrame_->reset();
    selfPreviewHolder_ = nullptr;
    captureStarted_ = false;
    ready_ = false;
    classJoined_ = false;
    secondJoined_ = false;
    firstMediaRoomEntry_ = true;
    remoteScreenShareShown_ = false;
    pendingLeaveReason_ = LeaveFromNone;
    currentClass_ = nullptr;
    virovovuRoom_->uninitialize();
    virovovuRoom_ = QSharedPointer<VirovovuRoom>::create();
    setEnabled(true);
    maskContentFrame(QStringLiteral("welcomeToClassRoom"), true);
}

void ClassBoard::showFullScreen()
{
    qDebug() << "ClassBoard::showFullScreen";
    ajustClassBoradContentSizeAndPos();
}

void ClassBoard::showNormal()
{
    qDebug() << "ClassBoard::showNormal";
    ajustClassBoradContentSizeAndPos();
}

// ---- helpers ----

bool ClassBoard::hasNoClass() const
{
    return !context() || !context()->getCurrentClass() || !currentClass_;
}

void ClassBoard::setToastShown(const QString &key, bool shown)
{
    ToastTipManager *toasts = ToastTipManager::instance();
    if (!shown) {
        toasts->closeToastByKey(key);
        return;
    }
    if (!toasts->findToast(key))
        toasts->makeToast(ManualToast, key, 0, toasts->manualToastAction(key, QString()));
}

QSize ClassBoard::sizeSetting(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() != 2)
        return QSize();
    bool okW = false, okH = false;
    const int w = parts.at(0).trimmed().toInt(&okW);
    const int h = parts.at(1).trimmed().toInt(&okH);
    return okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
}

QString ClassBoard::chosenCameraId() const
{
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    QString id = devices ? devices->getCurrentCameraId() : QString();
    if (id.isEmpty()) {
        const QHash<QString, QString> cameras = StreamContext::getCameraDevices();
        if (!cameras.isEmpty())
            id = cameras.keys().first();
    }
    return id;
}

QString ClassBoard::chosenMicrophoneId() const
{
    const QHash<QString, QString> microphones = StreamContext::getMicDevices();
    return microphones.isEmpty() ? QString() : microphones.keys().first();
}

bool ClassBoard::revokeCoursewareAuthorization()
{
    // Courseware authorisation comes with the user states of the teacher's tools.
    return false;
}
