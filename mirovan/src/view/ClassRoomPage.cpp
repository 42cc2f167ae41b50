#include "view/ClassRoomPage.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/channelmanager/ChannelConfig.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "view/classboard/LargeGroupClassStudentClassBoard.h"
#include "view/exploreframe/LargeGroupClassStudentFloatExploreFrame.h"
#include "view/previewcontainer/LargeGroupClassStudentPreviewFrame.h"
#include "view/classboard/LargeGroupClassTeacherClassBoard.h"
#include "view/exploreframe/LargeGroupClassTeacherFloatExploreFrame.h"
#include "view/previewcontainer/LargeGroupClassTeacherPreviewFrame.h"
#include "view/classboard/SameCityClassStudentBoard.h"
#include "view/classboard/SameCityClassTeacherBoard.h"
#include "plugins/PluginContext.h"
#include "record/RecordManager.h"
#include "record/RecordSurface.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/chatviews/ChatWebView.h"
#include "view/classboard/AssistantClassBoard.h"
#include "view/exploreframe/QMTExploreFrame.h"
#include "view/exploreframe/SmallClassDockExploreFrame.h"
#include "view/exploreframe/LargeClassExploreFrame.h"
#include "view/exploreframe/StudentLargeClassExploreFrame.h"
#include "view/headview/RyClassBoardHeaderBar.h"
#include "view/previewcontainer/Actors1vs1PreviewFrame.h"
#include "view/previewcontainer/ActorsLargeClassPreviewFrame.h"
#include "view/previewcontainer/ActorsQMTPreviewFrame.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewcontainer/ActorsSmallClassMultiPagePreviewFrame.h"
#include "view/previewcontainer/ActorsSmallClassPreviewFrameStudentFlexible.h"

#include <QDebug>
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

const ClassEntry *currentClass()
{
    return context() ? context()->getCurrentClass() : nullptr;
}

// The teacher's tool requests on the hub, each queued to the teacher board's slot of that
// signature, so that the tool case's popup has closed before a tool opens.
struct ToolRelay
{
    const char *signal;
    const char *slot;
};
const ToolRelay kTeacherToolRelays[] = {
    {SIGNAL(signal_addWhiteBoard()), SLOT(newWhiteBoard())},
    {SIGNAL(signal_onlineTest()), SLOT(openOnlineTest())},
    {SIGNAL(signal_startTestFromApp(QString, QString)), SLOT(onOnlineTestStartFromApp(QString, QString))},
    {SIGNAL(signal_OpenNormalRedPacket(int)), SLOT(OpenNormalRedPacket(int))},
    // The roll call is the class web tools' own: they follow the hub's request themselves.
};

// What the teacher's recording captures of this page, handed to the record manager.
class PageRecordSurface final : public RecordSurface
{
public:
    explicit PageRecordSurface(ClassRoomPage *page) : RecordSurface(page), page_(page) {}

    QWidget *recordedWindow() const override { return MainWindow::instance(); }
    QWidget *documentArea() const override
    {
        ClassBoard *board = page_->classBoard();
        if (!board)
            return nullptr;
        if (board->sliderFrame() && board->sliderFrame()->isVisible())
            return board->sliderFrame();
        return board->coreVideoFrame();
    }
    QObject *classBoard() const override { return page_->classBoard(); }

private:
    ClassRoomPage *page_;
};

} // namespace

ClassRoomPage::ClassRoomPage(QWidget *mainWindow)
    : QFrame(mainWindow)
{
    setObjectName(QStringLiteral("ClassRoomPage"));
    qDebug() << "ClassRoomPage is native:" << testAttribute(Qt::WA_NativeWindow);
}

ClassRoomPage::~ClassRoomPage()
{
    if (DefaultImSession *session = DefaultImSession::instance())
        disconnect(session, &ImSession::signal_left, this, &ClassRoomPage::leftImSession);
    qDebug() << "life-cycle:ClassRoomPage::~ClassRoomPage";
}

void ClassRoomPage::setup()
{
    qDebug() << "life-cycle:ClassRoomPage::setup";
    setEnabled(false);
    if (MainWindow *mainWindow = MainWindow::instance())
        mainWindow->create_transparent_layer();
    if (currentUser() && currentUser()->isTeacher())
        RecordManager::instance()->initialize(new PageRecordSurface(this));

    classMode_ = context() ? context()->getClassMode() : 1;
    smallClassMode_ = classMode_ == 4 && context() ? context()->getConfigValue(QStringLiteral("smallClassMode")) : QString();
    const bool largeGroup = classMode_ == 4 && context() &&
                            context()->getSmallClassMode() == QLatin1String("largeGroupClass");
    const bool sameCity = currentClass() && currentClass()->isSameCityClass();

    headerBar_ = new RyClassBoardHeaderBar(this);
    headerBar_->setup();

    classBoard_ = createClassBoard(largeGroup, sameCity);
    classBoard_->setHeaderBar(headerBar_);
    classBoard_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    classBoard_->setup();
    QWidget *content = classBoard_->contentWidget();

    createExploreFrames(largeGroup, content);
    if (exploreFrame_) {
        exploreFrame_->setup();
        connect(exploreFrame_, &ExploreFrame::signal_widthChanged, this, &ClassRoomPage::exploreFrameWidthChanged);
    }
    floatExploreFrame_->setup();

    actorsPreviewFrame_ = createActorsPreviewFrame(largeGroup);
    actorsPreviewFrame_->initLayout();
    actorsPreviewFrame_->setObjectName(QStringLiteral("actorsPreviewFrame"));
    actorsPreviewFrame_->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0);"));
    if (classMode_ == 1 || classMode_ == 3 || classMode_ == 1000) {
        classBoard_->setActorsPreviewFrame(actorsPreviewFrame_, false);
        if (exploreFrame_)
            exploreFrame_->setActorsPreviewFrame(actorsPreviewFrame_);
        else
            qCritical() << "exploreFrame-is-null-in-1vs1-or-largeclass";
    } else {
        classBoard_->setActorsPreviewFrame(actorsPreviewFrame_, true);
    }

    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_classStarted, this, &ClassRoomPage::classStarted);
    connect(hub, &NotificationCenter::signal_classEnd, this, &ClassRoomPage::classEnd);
    connect(hub, &NotificationCenter::signal_classStatusUpdated, this, &ClassRoomPage::onClassStatusUpdated);
    connect(classBoard_, &ClassBoard::signal_ready, this, &ClassRoomPage::classBoardReady);
    connect(classBoard_, &ClassBoard::signal_leave, this, &ClassRoomPage::leave);
    connect(classBoard_, &ClassBoard::signal_unfinishedClassJoin, floatExploreFrame_,
            &FloatExploreFrame::slot_UnfinishedClassJoin);
    connect(classBoard_, &ClassBoard::signal_leave, floatExploreFrame_, &FloatExploreFrame::slot_ClassLeave);
    connect(classBoard_, &ClassBoard::signal_ready, floatExploreFrame_, &FloatExploreFrame::slot_ClassboardReady);
    // The share-screen button and the board's share state are wired by the teacher board's
    // attacheExploreFrame below: the board that runs the share wires whichever bar it is given.
    if (currentUser() && currentUser()->isTeacher())
        connectTeacherTools();

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(headerBar_);
    column->addWidget(classBoard_);

    dockFloatExploreFrame();
    classBoard_->attacheExploreFrame(exploreFrame_, floatExploreFrame_);
    floatExploreFrame_->hide();
    connect(hub, &NotificationCenter::signal_userDeleted, this, &ClassRoomPage::userDeleted);
    if (MainWindow *mainWindow = MainWindow::instance())
        connect(mainWindow, &MainWindow::signal_windowMoved, this, &ClassRoomPage::onWindowMoved);
    // The class's plug-in gets the board once the board is set up and wired.
    if (PluginContext *plugin = context() ? context()->getPluginContext() : nullptr)
        plugin->setClassBoard(classBoard_);
    // The large-class column moves its chat into the floating window only once the page is built.
    if (exploreFrame_)
        exploreFrame_->onPageSetupFinished();
    qDebug() << "ClassRoomPage is native after setup:" << testAttribute(Qt::WA_NativeWindow);
}

ClassBoard *ClassRoomPage::createClassBoard(bool largeGroup, bool sameCity)
{
    const User *user = currentUser();
    if (user && user->isTeacher()) {
        qDebug() << "ClassRoomPage::setup:new TeacherClassBoard";
        if (largeGroup && sameCity)
            return new SameCityClassTeacherBoard(this);
        if (largeGroup)
            return new LargeGroupClassTeacherClassBoard(this);
        return new TeacherClassBoard(this);
    }
    if (user && user->isStudent()) {
        qDebug() << "ClassRoomPage::setup:new StudentClassBoard";
        if (largeGroup && sameCity)
            return new SameCityClassStudentBoard(this);
        if (largeGroup)
            return new LargeGroupClassStudentClassBoard(this);
        return new StudentClassBoard(this);
    }
    qDebug() << "ClassRoomPage::setup:new AssistantClassBoard";
    return new AssistantClassBoard(this);
}

void ClassRoomPage::createExploreFrames(bool largeGroup, QWidget *content)
{
    const User *user = currentUser();
    switch (classMode_) {
    case 1:
        exploreFrame_ = new ExploreFrame(content);
        exploreFrame_->hide();
        floatExploreFrame_ = new FloatExploreFrame(content);
        return;
    case 3:
        if (user && user->isStudent())
            exploreFrame_ = new StudentLargeClassExploreFrame(content);
        else
            exploreFrame_ = new LargeClassExploreFrame(content);
        floatExploreFrame_ = new FloatExploreFrame(content);
        return;
    case 1000:
        exploreFrame_ = new QMTExploreFrame(content);
        floatExploreFrame_ = new FloatExploreFrame(content);
        return;
    case 2:
    case 4:
        if (largeGroup) {
            if (user && user->isTeacher())
                floatExploreFrame_ = new LargeGroupClassTeacherFloatExploreFrame(content);
            else
                floatExploreFrame_ = new LargeGroupClassStudentFloatExploreFrame(content);
        } else {
            floatExploreFrame_ = new SmallClassDockExploreFrame(content);
        }
        return;
    default:
        exploreFrame_ = new ExploreFrame(content);
        floatExploreFrame_ = new FloatExploreFrame(content);
        return;
    }
}

ActorsPreviewFrame *ClassRoomPage::createActorsPreviewFrame(bool largeGroup)
{
    const User *user = currentUser();
    const bool teacher = user && user->isTeacher();
    const bool assistant = user && user->isAssistant();
    if (classMode_ == 1)
        return new Actors1vs1PreviewFrame;
    if (classMode_ == 3)
        return new ActorsLargeClassPreviewFrame;
    if (classMode_ == 1000)
        return new ActorsQMTPreviewFrame;
    if (largeGroup && teacher)
        return new LargeGroupClassTeacherPreviewFrame;
    if (largeGroup)
        return new LargeGroupClassStudentPreviewFrame;
    if (classMode_ != 4)
        return new Actors1vsNPreviewFrame;
    if (!teacher && !assistant)
        return new ActorsSmallClassPreviewFrameStudentFlexible;
    if (smallClassMode_ == QLatin1String("super"))
        return new ActorsSmallClassMultiPagePreviewFrame;
    return new ActorsSmall32ClassPreviewFrameFlexible;
}

void ClassRoomPage::connectTeacherTools()
{
    NotificationCenter *hub = NotificationCenter::instance();
    const QMetaObject *board = classBoard_->metaObject();
    for (const ToolRelay &relay : kTeacherToolRelays) {
        // SLOT() prefixes the signature with its method code.
        const QByteArray slot = QMetaObject::normalizedSignature(relay.slot + 1);
        if (board->indexOfSlot(slot.constData()) < 0) {
            qWarning().noquote() << "ClassRoomPage::setup: the board has no slot" << slot << "for"
                                 << QByteArray(relay.signal + 1);
            continue;
        }
        connect(hub, relay.signal, classBoard_, relay.slot, Qt::QueuedConnection);
    }
}

void ClassRoomPage::classBoardReady()
{
    qDebug() << "ClassRoomPage::classBoardReady";
    setEnabled(true);
    // The chat view comes with the explore frames; its page is loaded now that the class is on.
    ChatWebView *chat = exploreFrame_ ? exploreFrame_->imController()
                                      : floatExploreFrame_ ? floatExploreFrame_->imController() : nullptr;
    // At the address table's own scheme, not forced to http: the address helper's own definition
    // only appends the suffix, and an https page keeps the token-bearing chat login on https.
    if (chat)
        chat->initPage(getImPageUrl());
    else if (exploreFrame_)
        qCritical() << "exploreFrame-is-not-null-but-imController-is-null";
    else
        qCritical() << "floatexploreFrame-is-not-null-but-imController-is-null";
    if (exploreFrame_)
        exploreFrame_->classBoardReady();
    const ClassEntry *entry = currentClass();
    if (!entry || entry->getStatus() != 3) {
        if (actorsPreviewFrame_ && UserManager::instance())
            actorsPreviewFrame_->setStudents(UserManager::instance()->getUsers());
        if (floatExploreFrame_)
            floatExploreFrame_->show();
    }
    ready_ = true;
    emit signal_classRoomReady();
}

void ClassRoomPage::classStarted(const ClassEntry *)
{
    qDebug() << "ClassRoomPage::classStarted";
    if (DefaultImSession *session = DefaultImSession::instance())
        session->classStarted(true);
}

void ClassRoomPage::classEnd(const ClassEntry *)
{
    qDebug() << "ClassRoomPage::classEnd";
    if ((classMode_ == 1 || classMode_ == 1000) && exploreFrame_)
        exploreFrame_->hide();
    if (DefaultImSession *session = DefaultImSession::instance())
        session->classStarted(false);
}

void ClassRoomPage::onClassStatusUpdated(const ClassEntry *classEntry)
{
    const int status = classEntry ? classEntry->getStatus() : 0;
    if (status == 2)
        classStarted(classEntry);
    if ((classMode_ == 1 || classMode_ == 1000) && exploreFrame_) {
        if (status == 3 || status == 4)
            exploreFrame_->hide();
        else if (exploreFrame_->isHidden())
            exploreFrame_->show();
    }
}

void ClassRoomPage::userDeleted(QString userId)
{
    qDebug().noquote() << "ClassRoomPage::userDeleted: " + loggedMessage(userId);
    if (const User *user = currentUser(); user && user->getId() == userId && classBoard_)
        classBoard_->exitClassRoom(LeaveFromUserDeleted);
}

void ClassRoomPage::exploreFrameWidthChanged()
{
    if (layout())
        layout()->activate();
}

void ClassRoomPage::onWindowMoved()
{
    dockFloatExploreFrame();
}

void ClassRoomPage::leave(const ClassEntry *classEntry, eLeaveFrom reason)
{
    qDebug() << "ClassRoomPage::leave:" << int(reason);
    if (MainViewsCenter *views = MainViewsCenter::instance())
        views->detachViews();
    leaveReason_ = reason;
    const User *user = currentUser();
    if (user && classEntry) {
        if (BusinessService *service = context()->getBusinessService())
            service->leaveClassRoom(context()->getAppId(), user->getId(), classEntry->getClassUniqueId());
        if (classEntry->hasInstitution()) {
            NotificationCenter *hub = NotificationCenter::instance();
            if (isRejoinReason(reason) && reason != LeaveFromDisplayChanged)
                emit hub->signal_refreshClassRoomReq(classEntry->getId(), user->getId(), reason);
            else
                emit hub->signal_leaveClassRoomReq(classEntry->getId(), user->getId());
        }
    }
    DefaultImSession *session = DefaultImSession::instance();
    if (!session) {
        // No signalling room to leave: the page still finishes the leave.
        QTimer::singleShot(1, this, &ClassRoomPage::leftImSession);
        return;
    }
    connect(session, &ImSession::signal_left, this, &ClassRoomPage::leftImSession, Qt::UniqueConnection);
    QTimer::singleShot(1, session, &DefaultImSession::leave);
}

void ClassRoomPage::leftImSession()
{
    qDebug() << "ClassRoomPage::leftImSession";
    if (DefaultImSession *session = DefaultImSession::instance())
        disconnect(session, &ImSession::signal_left, this, &ClassRoomPage::leftImSession);
    reset();
    if (UserManager *users = UserManager::instance())
        users->clearExceptCurrentUser();
    if (leaveReason_ == LeaveFromForceExit) {
        leaveReason_ = LeaveFromNormal;
        QTimer::singleShot(1, Qt::PreciseTimer, this, [this] {
            const QPointer<ClassRoomPage> self = this;
            popTipDialog(UISettings::instance()->getString(QStringLiteral("forcelogout")), true, this);
            // The page was deleted while its tip was open: nothing is left to leave.
            if (self)
                emit signal_leaveClassRoom(eLeaveFrom(leaveReason_));
        });
    } else {
        emit signal_leaveClassRoom(eLeaveFrom(leaveReason_));
    }
    qDebug() << "-- ClassRoomPage Left";
}

void ClassRoomPage::reset()
{
    qDebug() << "ClassRoomPage::reset";
    if (context())
        context()->setTeacherOnlineState(false, QString());
    if (classBoard_)
        classBoard_->reset();
    if (exploreFrame_) {
        exploreFrame_->reset();
        // The large-class column takes its chat window back here, as it relies on the page's reset.
        exploreFrame_->onPageReset();
        if (classMode_ == 1)
            exploreFrame_->hide();
    }
    if (floatExploreFrame_) {
        floatExploreFrame_->reset();
        floatExploreFrame_->hide();
    }
    if (actorsPreviewFrame_)
        actorsPreviewFrame_->reset();
    ready_ = false;
}

void ClassRoomPage::dockFloatExploreFrame()
{
    if (!floatExploreFrame_ || !classBoard_ || !classBoard_->contentWidget())
        return;
    QWidget *content = classBoard_->contentWidget();
    floatExploreFrame_->setFixedHeight(content->height());
    int x = content->width() - floatExploreFrame_->width();
    if (exploreFrame_)
        x = x - exploreFrame_->width() - 1;
    const QPoint point = content->mapToGlobal(QPoint(x, 0));
    floatExploreFrame_->setGeometry(QRect(point, QSize(floatExploreFrame_->width(), floatExploreFrame_->height())));
    qDebug() << "set geometry of  floatExploreFrame" << point << floatExploreFrame_->width()
             << floatExploreFrame_->height();
}

void ClassRoomPage::showFullScreen()
{
    qDebug() << "ClassRoomPage::showFullScreen";
    if (MainWindow *mainWindow = MainWindow::instance())
        mainWindow->showFullScreen();
    if (exploreFrame_)
        exploreFrame_->showFullScreen();
    dockFloatExploreFrame();
    if (actorsPreviewFrame_)
        actorsPreviewFrame_->showFullScreen();
    if (classBoard_)
        classBoard_->showFullScreen();
    if (context())
        context()->setRuntimeValue(QStringLiteral("classRoomFullScreen"), QStringLiteral("true"));
}

void ClassRoomPage::showNormal()
{
    qDebug() << "ClassRoomPage::showNormal";
    if (MainWindow *mainWindow = MainWindow::instance())
        mainWindow->showNormal();
    if (exploreFrame_)
        exploreFrame_->showNormal();
    if (actorsPreviewFrame_)
        actorsPreviewFrame_->showNormal();
    if (classBoard_)
        classBoard_->showNormal();
    if (context())
        context()->setRuntimeValue(QStringLiteral("classRoomFullScreen"), QStringLiteral("false"));
}

void ClassRoomPage::setStreamOpened(bool opened)
{
    if (floatExploreFrame_)
        floatExploreFrame_->setStreamOpened(opened);
}

void ClassRoomPage::setFloatExploreFrameEnabled(bool enabled)
{
    if (floatExploreFrame_)
        floatExploreFrame_->setEnabled(enabled);
}
