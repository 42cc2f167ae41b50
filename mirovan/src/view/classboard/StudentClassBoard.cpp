// The student board's life: set-up, its buttons, masks, class status, reconnection, reset and the
// hands-up button.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/imsession/streamsession/StreamTalkerPingAcker.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/speakingtimehandler/HandsUpHandler.h"
#include "controller/speakingtimehandler/SpeakingTimeHandler.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "modules/cef-web-adapter/StudentWebPPTAdapter.h"
#include "modules/reward/ClassReward.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "report/ReportConstants.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "view/webtools/ClassWebTools.h"
#include "virovovu/VirovovuRoom.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/classboard/ClassBoardContentLayoutPolicy.h"
#include "view/common/FrameBase.h"
#include "view/common/ToastTipManager.h"
#include "view/common/widgets/AnimationButton.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/responder/StudentResponderView.h"
#include "view/responder/StudentResponderController.h"
#include "view/timer/StudentTimerController.h"
#include "adapter/business/HostUrlCenter.h"
#include "model/SmallClassGroupManager.h"
#include "plugins/SmallClassGroupWidget.h"
#include "view/dialog/webuidialog/WebUIDialog.h"
#include "view/timer/StudentTimerDialog.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"
#include "utils/utility/Utility.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

const char kHandsUpAnimation[] = ":/gif/images/handsup_animation.pnga";

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

QString handsUpText()
{
    return uiText("handsUpTip");
}

// Read from the user's shared state and not from the handler, so it also answers when no handler
// exists yet. No state counts as a lowered hand.
bool ownHandRaised()
{
    const UserState *state = UserManager::instance()->getCurrentUserState();
    return state && state->isHandUp();
}

bool currentUserIsStudent()
{
    const User *user = currentUser();
    return user && user->isStudent();
}

} // namespace

StudentClassBoard::StudentClassBoard(QWidget *parent)
    : ClassBoard(parent)
    , upplatform_(std::make_unique<UpplatformListManager>(streamHolders_))
{
    // Showing the board must not take the keyboard focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Connected here and not in setup(), so the test's start and stop are heard from the moment
    // the board exists.
    if (WebOnlineTest *test = webOnlineTest()) {
        connect(test, &WebOnlineTest::signal_ForciblyStopRPInteraction, this,
                &StudentClassBoard::onForciblyStopRPInteraction);
        connect(test, &WebOnlineTest::signal_startTest, this, &StudentClassBoard::onOnlineTestStarted);
        connect(test, &WebOnlineTest::signal_stopTest, this, &StudentClassBoard::onOnlineTestStoped);
        connect(test, &WebOnlineTest::signal_closeDialog, this, &StudentClassBoard::onOnlineTestCloseDialog);
        connect(test, &WebOnlineTest::signal_delayCloseDialog, this, &StudentClassBoard::onOnlineTestDelayCloseDialog);
    }
}

void StudentClassBoard::setup()
{
    // Set-up runs once in the board's life. Most connections below are plain ones, so a second run
    // would call their slots twice for each signal, and it would also make a second timer
    // controller and a second speaking time handler.
    if (studentSetupDone_)
        return;
    // Set before the base's set-up, so a call that comes back here during it returns at once.
    studentSetupDone_ = true;
    ClassBoard::setup();
    const int mode = classMode();
    if (mode == 3) {
        largeClassControlFrame_ = new FrameBase(this);
        largeClassControlFrame_->setObjectName(QStringLiteral("largeClassControlFrame"));
        // A see-through window of its own over the video: as a child widget it covered the
        // teacher's native video window with the board's background.
        largeClassControlFrame_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        largeClassControlFrame_->setAttribute(Qt::WA_TranslucentBackground);
        largeClassControlFrame_->setAttribute(Qt::WA_ShowWithoutActivating);
        updateWatermark();
    }
    // A red packet covers the document, or the video where that is shown instead.
    if (webTools())
        webTools()->setRedPacketAreas({sliderFrame(), coreVideoFrame()});
    speakingTime_ = new SpeakingTimeHandler(this);
    timer_ = new StudentTimerController(this);
    // Without a main window the board itself is the host, so the timer still has a widget to stand
    // on.
    timer_->setHost(MainWindow::instance() ? MainWindow::instance()->hostWidget() : this, sliderFrame());
    if (DefaultImSession *session = DefaultImSession::instance()) {
        connect(session, &ImSession::signal_workingSpace, this, &StudentClassBoard::updateWorkingspace);
        // The class-wide tools: each command is checked against the sender the server names.
        const auto forward = [this](const char *api) {
            // The lambda keeps the bare pointer for as long as the connection lives. That holds
            // for the string literals passed below; the buffer of a temporary string would be gone
            // by the first command.
            return [this, api](const QString &command, const QString &version, const QString &senderId) {
                onReceivedToolCommand(QLatin1String(api), command, version, senderId);
            };
        };
        connect(session, &ImSession::signal_onRecievedResponderCmd, this, forward("responder"));
        connect(session, &ImSession::signal_onRecievedDiceCmd, this, forward("dice"));
        connect(session, &ImSession::signal_onRecievedOnlineReadCmd, this, forward("onlineRead"));
        connect(session, &ImSession::signal_onRecivedOnlineTestCmd, this, forward("onlineTest"));
        connect(session, &ImSession::signal_onRecievedRedPacketCmd, this, forward("redPacket"));
        connect(session, &ImSession::signal_onRecivedOnlineDocCmd, this, &StudentClassBoard::onRecivedOnlineDocCmd);
        connect(session, &ImSession::signal_onRecievedTimerCmd, this, &StudentClassBoard::onRecievedTimerCmd);
        connect(session, &ImSession::signal_largeClassSignIn, this, &StudentClassBoard::onLargeClassSignIn);
        connect(session, &ImSession::signal_largeClassSignOut, this, &StudentClassBoard::onLargeClassSignOut);
        connect(session, &ImSession::signal_onSetVirovovuColor, this, &StudentClassBoard::onSetVirovovuColor);
        connect(session, &ImSession::signal_onSetSlideVisible, this, &StudentClassBoard::onSetSlideVisible);
    }
    if (WebOnlineTest *test = webOnlineTest())
        connect(test, &WebOnlineTest::signal_ReadyNty, this, &StudentClassBoard::onRedReadyHandle);
    NotificationCenter *hub = NotificationCenter::instance();
    // The stream service can be changed in mode 3 alone, and the group toast belongs to mode 4.
    // Boards of the other modes make neither connection.
    if (mode == 3)
        connect(hub, &NotificationCenter::signal_changeStreamService, this, &StudentClassBoard::onChangeStreamCDN);
    if (mode == 4)
        connect(SmallClassGroupManager::instance(), &SmallClassGroupManager::signal_showGroupToast, this,
                &StudentClassBoard::slot_showGroupToast);
    connect(hub, &NotificationCenter::signal_controlUserStream, this, &StudentClassBoard::onControlUserStream);
    connect(hub, &NotificationCenter::signal_TeacherOffLine, this, &StudentClassBoard::onTeacherOffline);
    connect(hub, &NotificationCenter::signal_TeacherJoin, this, &StudentClassBoard::onTeacherOnline);
    connect(hub, &NotificationCenter::signal_unreadMsgChanged, this, &StudentClassBoard::slot_unreadMsgChanged);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_playErrorOfLargeClass, this,
            &StudentClassBoard::onLargeClassPlayError);
    if (LargeClassLineManager *lines = LargeClassLineManager::instance())
        connect(lines, &LargeClassLineManager::signal_playStatus, this, &StudentClassBoard::onLargeClassPlayStatus);
    if (context() && context()->getCurrentClass() && context()->getCurrentClass()->isSameCityClass())
        redPacketDialogSetup();
    if (const User *user = currentUser()) {
        // The state is created if it is missing, so a right to the courseware given later is still
        // heard. The connection is unique because the state belongs to the user manager and not to
        // this board.
        if (UserState *state = UserManager::instance()->getOrCreateUserState(user->getId()))
            connect(state, &UserState::signal_userAuthorizedCoursware, this,
                    &StudentClassBoard::slot_authorizedCourswareChanged, Qt::UniqueConnection);
    }
}

void StudentClassBoard::enterFeatureSessions()
{
    ClassBoard::enterFeatureSessions();
    // Starting again drops and renews its connections, so a board entered again listens once.
    upplatform_->start();
}

void StudentClassBoard::streamContextInitialized()
{
    ClassBoard::streamContextInitialized();
    // Set up here rather than at set-up: the stream session it listens to comes with the stream context.
    upplatform_->start();
    // This runs after the stream context is ready and may run again for a later one. Unique
    // connections keep a second run from calling each slot twice. Without a session the three
    // connections are left out, while the one to StreamContextSignal below is made in any case.
    if (StreamSession *session = StreamSession::instance()) {
        connect(session, &StreamSession::signal_streamAuthorized, this,
                &StudentClassBoard::onUserStreamAuthorizedFromStreamSession, Qt::UniqueConnection);
        connect(session, &StreamSession::signal_enableTalk, this, &StudentClassBoard::onEnableStreamTalk,
                Qt::UniqueConnection);
        connect(session, &StreamSession::signal_streamRepushed, this, &StudentClassBoard::onLargeClassStreamRepushed,
                Qt::UniqueConnection);
    }
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_firstVideoFrameDecoded, this,
            &StudentClassBoard::onFirstVideoFrameDecoded, Qt::UniqueConnection);
}

bool StudentClassBoard::isClassCommandSender(const QString &senderId)
{
    // An empty id is turned down before the user manager is asked, so a message without a sender
    // never counts as a command of the class.
    return !senderId.isEmpty() && UserManager::instance()->isTeacherOrAssistant(senderId);
}

void StudentClassBoard::onReceivedToolCommand(const QString &api, const QString &command, const QString &version,
                                              const QString &senderId)
{
    // Checked before the signal below goes out, so a command from someone who is neither teacher
    // nor assistant reaches neither the listeners nor the handling here. The sender id is passed
    // through loggedMessage() because it comes from the network.
    if (!isClassCommandSender(senderId)) {
        qWarning().noquote() << "StudentClassBoard::onReceivedToolCommand: \"" + api + "\" not from the teacher, dropped: sender=" +
                                    loggedMessage(senderId);
        return;
    }
    // Goes out for each accepted tool, before this board's own handling and before the responder's
    // version check, so a listener must check the version itself. "dice", "onlineRead" and
    // "onlineTest" have no branch below and end with this signal.
    emit signal_toolCommand(api, command, version);
    if (api == QLatin1String("redPacket")) {
        onReceivedRedPacketCmd(command, version);
    } else if (api == QLatin1String("responder")) {
        qDebug().noquote() << "StudentClassBoard::onRecievedResponderCmd:" + loggedMessage(command);
        if (version != QLatin1String("1.0")) {
            qDebug() << "--responder command protocal version not match";
            return;
        }
        // The controller is made with the first valid command and then kept, so a later command
        // finds the state the earlier ones left. postExitClassRoom() closes its view.
        if (!responder_) {
            responder_ = new StudentResponderController(this);
            if (MainWindow *window = MainWindow::instance())
                responder_->setParentWidget(window->hostWidget());
        }
        responder_->processResponderCmd(command, senderId);
    }
}

// ---- content frame and buttons ----

QFrame *StudentClassBoard::createContentFrame()
{
    // The base's frame must exist first, since the hand, rank and save buttons become its
    // children.
    QFrame *content = ClassBoard::createContentFrame();
    createStudentButtons(content);
    // Parented to the main window's host and not to the board, so deleting the board does not
    // delete it by itself. That is why it is tied to the board's destroyed signal further down.
    slideRefreshFrame_ = new FrameBase(MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr);
    slideRefreshFrame_->setObjectName(QStringLiteral("slideRefreshFrame"));
    slideRefreshFrame_->setAttribute(Qt::WA_TranslucentBackground);
    slideRefreshFrame_->setWindowFlags(slideRefreshFrame_->windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    hideClassToolPopups();
    QPushButton *refresh = createIconButton(QStringLiteral("refreshSlide"), QSize(20, 20),
                                            QStringLiteral("sliderefresh"), QStringLiteral("sliderefresh"),
                                            uiText("refreshSlide"));
    // createIconButton() makes its button a child of the board; moved here, it shows and hides
    // with the refresh frame.
    refresh->setParent(slideRefreshFrame_);
    connect(refresh, &QPushButton::clicked, this, &StudentClassBoard::slot_btnRefresh);
    auto *row = new QHBoxLayout(slideRefreshFrame_);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(0);
    row->addWidget(refresh);
    row->addStretch(1);
    // The refresh frame is a window of its own: it goes with the board.
    connect(this, &QObject::destroyed, slideRefreshFrame_.data(), &QObject::deleteLater);
    return content;
}

void StudentClassBoard::createStudentButtons(QFrame *content)
{
    const int mode = classMode();
    // True in mode 2, and in mode 4 unless the small class is a "largeGroupClass". In mode 4
    // without a context it is false, since the small class mode cannot be asked.
    const bool groupClass =
        mode == 2 || (mode == 4 && context() && context()->getSmallClassMode() != QLatin1String("largeGroupClass"));
    const User *user = currentUser();
    const bool student = user && user->isStudent();
    // Elsewhere the button and its tip stay null, which is why the methods that use them check
    // them first. Both start hidden: updateHandsUpButton() shows the button, and a press shows the
    // tip.
    if (groupClass && student) {
        handsUpButton_ = new AnimationButton(content);
        handsUpButton_->setObjectName(QStringLiteral("HandsUpButton"));
        handsUpButton_->setFixedSize(50, 50);
        handsUpButton_->setToolTip(uiText("studenthand"));
        handsUpButton_->setStyleSheet(QStringLiteral("QPushButton{image: url(':/icon/images/icon_handsup_normal.png'); "
                                                     "border:none;} QToolTip{background-color:white;color:black;}"));
        handsUpButton_->hide();
        connect(handsUpButton_.data(), &QPushButton::pressed, this, &StudentClassBoard::handsUpBtnPress);
        connect(handsUpButton_.data(), &QPushButton::released, this, &StudentClassBoard::handsUpBtnRelease);
        handsUpTip_ = new QLabel(handsUpText(), content);
        handsUpTip_->setFixedSize(90, 32);
        handsUpTip_->setAlignment(Qt::AlignCenter);
        handsUpTip_->setStyleSheet(QStringLiteral(
            "QLabel{background-color:rgba(0,0,0,153);color:#ffffff;font-size:14px;border-radius:6px;}"));
        handsUpTip_->hide();
    }
    // The rank button and the group widget go by mode and role alone. Whether they show is decided
    // later, by updateGroupButtons() and slot_updateGroupInfo().
    if (mode == 4 && student) {
        rankButton_ = new QPushButton(content);
        rankButton_->setObjectName(QStringLiteral("student_rank_button"));
        rankButton_->setFlat(true);
        rankButton_->setFocusPolicy(Qt::NoFocus);
        rankButton_->setFixedSize(55, 55);
        rankButton_->setToolTip(uiText("smallClassLeaderboard"));
        rankButton_->setStyleSheet(QStringLiteral(
            "QPushButton{border:none;border-image:url(':/icon/images/student_ranking_list_btn_normal.png');}"
            "QPushButton:hover{border-image:url(':/icon/images/student_ranking_list_btn_hover.png');}"));
        rankButton_->hide();
        connect(rankButton_.data(), &QPushButton::clicked, this, &StudentClassBoard::slot_studentRankButtonClicked);
        connect(SmallClassGroupManager::instance(), &SmallClassGroupManager::signal_updateGroup, this,
                &StudentClassBoard::slot_updateGroupInfo);
        groupWidget_ = new SmallClassGroupWidget(content);
        groupWidget_->hide();
    }
    if ((mode == 2 || mode == 4) && user && (user->isStudent() || user->isAssistant())) {
        // A child of the board itself, unlike the other buttons, which are children of the content
        // frame. Assistants get it too, while the rest are for students.
        chatButton_ = new QPushButton(this);
        chatButton_->setObjectName(QStringLiteral("studentChatButton"));
        chatButton_->setFlat(true);
        chatButton_->setFixedSize(55, 55);
        chatButton_->setToolTip(uiText("studentChat"));
        chatButton_->setStyleSheet(QStringLiteral(
            "QPushButton{border:none;background-image:url(':/icon/images/student_chat_btn_nomarl.png');}"
            "QPushButton:hover{background-image:url(':/icon/images/student_chat_btn_hover.png');}"
            "QPushButton:pressed{background-image:url(':/icon/images/student_chat_btn_nomarl.png');}"));
        // Holds the unread count in the button's top right corner, so the label needs no placing
        // when its text grows.
        auto *corner = new QHBoxLayout(chatButton_);
        corner->setContentsMargins(0, 0, 0, 0);
        corner->setSpacing(0);
        corner->setAlignment(Qt::AlignTop | Qt::AlignRight);
        unreadLabel_ = new QLabel(chatButton_);
        // The style sheet below picks the label by this name; a changed name would lose the red
        // background.
        unreadLabel_->setObjectName(QStringLiteral("unreadChatMsgLabel"));
        unreadLabel_->setFixedHeight(16);
        // With a height of 16 and a corner radius of 8, a single digit gives a circle, and longer
        // text such as "99+" stretches it into a pill.
        unreadLabel_->setMinimumWidth(16);
        unreadLabel_->setAlignment(Qt::AlignCenter);
        unreadLabel_->setStyleSheet(QStringLiteral(
            "#unreadChatMsgLabel { border:none; border-radius:8px; background-color: #ff4d44; color:white;"
            "font-size:10px;padding-left:2px;padding-right:2px;}"));
        unreadLabel_->hide();
        corner->addWidget(unreadLabel_);
        chatButton_->hide();
        connect(chatButton_.data(), &QPushButton::clicked, this, &StudentClassBoard::slot_studentChatBtnPressed);
    }
    if ((mode == 2 || mode == 4) && student) {
        saveBlackboardButton_ = new QPushButton(content);
        saveBlackboardButton_->setObjectName(QStringLiteral("studentSaveBlackBoardButton"));
        saveBlackboardButton_->setFlat(true);
        saveBlackboardButton_->setFixedSize(55, 55);
        saveBlackboardButton_->setToolTip(uiText("studentSaveBlackBoard"));
        saveBlackboardButton_->setStyleSheet(QStringLiteral(
            "QPushButton{border:none;background-image:url(':/icon/images/student_save_blackborad_btn_normal.png');}"
            "QPushButton:hover{background-image:url(':/icon/images/student_save_blackborad_btn_hover.png');}"));
        saveBlackboardButton_->hide();
        connect(saveBlackboardButton_.data(), &QPushButton::clicked, this,
                &StudentClassBoard::slot_studentSaveBlackboardBtnPressed);
    }
}

QPushButton *StudentClassBoard::createIconButton(const QString &name, QSize size, const QString &icon,
                                                 const QString &hoverIcon, const QString &toolTip)
{
    auto *button = new QPushButton(this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(size);
    button->setToolTip(toolTip);
    // Both file names go in with one arg() call, which replaces %1 and %2 in a single pass, so a
    // percent sign inside the first name is not taken for a place marker.
    button->setStyleSheet(QStringLiteral("QPushButton {background-color: transparent; border: none; image: "
                                         "url(':/icon/ry_images/%1');} QPushButton:hover{image: "
                                         "url(':/icon/ry_images/%2')} QToolTip{background-color:white;color:black;}")
                              .arg(icon, hoverIcon));
    return button;
}

void StudentClassBoard::hideClassToolPopups()
{
    // Before the refresh frame exists, the shadow mask is left as it is too. createContentFrame()
    // calls this right after making the frame, so it starts hidden.
    if (!slideRefreshFrame_)
        return;
    slideRefreshFrame_->hide();
    // The base's shadow mask lies on the main window, not on the board.
    showShadowMask(false);
}

void StudentClassBoard::adjustBtnsSizePos()
{
    // A tool column docked at the right edge takes the mouse over its whole height: the buttons
    // go left of it.
    int cw = width();
    // QRect::right() is x plus width minus 1: on a board 1200 wide, a dock that touches the edge
    // has right() = 1199, hence the comparison with width() - 1. With such a dock at x = 1140, the
    // buttons are placed as if the board were 1140 wide.
    if (const QWidget *dock = floatExploreFrame(); dock && dock->isVisible() && dock->geometry().right() >= width() - 1)
        cw = dock->x();
    const int ch = height();
    if (handsUpButton_) {
        const int w = handsUpButton_->width();
        const int h = handsUpButton_->height();
        // With cw = 1200 and ch = 800, the button of 50 by 50 stands at (1110, 720). The tip of 90
        // by 32 stands at (1016, 729), 4 pixels to its left and with its middle at the same
        // height, 745.
        handsUpButton_->move(cw - w - 40, ch - h - 30);
        if (handsUpTip_)
            handsUpTip_->move(cw - w - 40 - handsUpTip_->width() - 4,
                              ch - h + (h - handsUpTip_->height()) / 2 - 30);
    }
    // The column goes upwards from the hand: at ch = 800 the chat button spans 655 to 710, the
    // save button 590 to 645 and the rank button 520 to 575. The offsets count on buttons 55 high,
    // so a new size means new offsets.
    if (chatButton_)
        chatButton_->move(cw - chatButton_->width() - 40, ch - chatButton_->height() - 90);
    if (saveBlackboardButton_)
        saveBlackboardButton_->move(cw - saveBlackboardButton_->width() - 40, ch - saveBlackboardButton_->height() - 155);
    if (rankButton_)
        rankButton_->move(cw - rankButton_->width() - 40, ch - rankButton_->height() - 225);
    // Placed from the top, 170 pixels down, so a low window brings it closer to the button column.
    if (groupWidget_)
        groupWidget_->move(cw - groupWidget_->width() - 10, 170);
}

QWidget *StudentClassBoard::groupWidget() const
{
    return groupWidget_;
}

void StudentClassBoard::updateGroupButtons()
{
    // Goes by the class and not by the student: with status 2 and some group present, both show,
    // even if this student is in none. slot_updateGroupInfo() goes by the student's own group
    // instead.
    const bool shown = getCurrentClassStatus() == 2 && SmallClassGroupManager::instance()->hasGroups();
    if (rankButton_) {
        rankButton_->setVisible(shown);
        if (shown)
            rankButton_->raise();
    }
    if (groupWidget_)
        groupWidget_->setVisible(shown);
}

void StudentClassBoard::slot_updateGroupInfo()
{
    const User *user = currentUser();
    const SmallClassGroup *group = user ? SmallClassGroupManager::instance()->groupOfUser(user->getId()) : nullptr;
    if (!groupWidget_)
        return;
    // Hidden as soon as the student belongs to no group, and filled again only for a member. No
    // user counts as no group.
    groupWidget_->setVisible(group != nullptr);
    if (group)
        groupWidget_->slot_updateGroupInfo();
}

void StudentClassBoard::slot_showGroupToast()
{
    const User *user = currentUser();
    const SmallClassGroup *group = user ? SmallClassGroupManager::instance()->groupOfUser(user->getId()) : nullptr;
    if (group)
        showToast(AutoCloseToast, uiText("joinGroup").arg(group->groupName), 3000);
}

QUrl StudentClassBoard::rankPageAddress() const
{
    // Language part and page are appended with no slash between, so the configured base has to end
    // with one.
    QString base = HostUrlCenter::instance()->getUrl(QStringLiteral("startPageUrl"));
    // "en" in any letter case, as the board's own rank button has it.
    if (context() && context()->getLanguage().compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        base += QStringLiteral("en/");
    // Appended to the base as text, as the large group class's rank page is, so a base that routes
    // behind a "#" gets the page and its items there; the values are percent-encoded, so that
    // neither the class id nor the token can alter the address.
    const User *user = currentUser();
    return QUrl(base + QStringLiteral("embedded/grouprank?deviceName=pc&lessonId=") +
                    percentEncodeText(currentClass() ? currentClass()->getClassUniqueId() : QString()) +
                QStringLiteral("&token=") + percentEncodeText(user ? user->getToken() : QString()));
}

void StudentClassBoard::slot_studentRankButtonClicked()
{
    // A minimized window is restored first, because the dialog is placed by the size of its host.
    MainWindow *window = MainWindow::instance();
    if (window && window->isMinimized())
        window->restore();
    QWidget *host = window ? window->hostWidget() : this;
    auto *dialog = new WebUIDialog(this, true);
    dialog->setObjectName(QStringLiteral("studentRankDialog"));
    // Placed by the main window's host, as the board's own rank button has it.
    dialog->setGeometry(host->width() - 520, host->height() - 550, 420, 590);
    dialog->setShowCloseButton(true);
    // Shows the page itself; its modal run deletes the dialog when it closes.
    dialog->loadPage(rankPageAddress().toString(QUrl::FullyEncoded), QStringLiteral("groupUrl"));
}

void StudentClassBoard::switchVirovovuMode(bool on)
{
    ClassBoard::switchVirovovuMode(on);
    // After the base has switched, as the frame's size may depend on the mode that is now on.
    resizeVirovovuFrame();
}

void StudentClassBoard::windowMoved()
{
    ClassBoard::windowMoved();
    // The control frame is a window of its own: it follows the video when the main window moves.
    if (classMode() == 3 && largeClassControlFrame_ && isVisible())
        resizeLargeClassLayout();
}

void StudentClassBoard::showEvent(QShowEvent *event)
{
    ClassBoard::showEvent(event);
    // hideEvent() hides the control frame with the board, so it has to be laid out anew when the
    // board shows again.
    if (classMode() == 3 && largeClassControlFrame_)
        resizeLargeClassLayout();
}

void StudentClassBoard::hideEvent(QHideEvent *event)
{
    ClassBoard::hideEvent(event);
    // A window of its own does not hide with the board.
    if (largeClassControlFrame_)
        largeClassControlFrame_->hide();
}

void StudentClassBoard::resizeEvent(QResizeEvent *event)
{
    qDebug() << "resize-hint:StudentClassBoard::resizeEvent";
    ClassBoard::resizeEvent(event);
    placeHandsUpButton();
}

void StudentClassBoard::hideHandsUpButton()
{
    // The timer is stopped first, or its next tick would go on counting for a hidden button. Just
    // the display ends here: the raised hand itself is left to the handler, which reset() and
    // exitClassRoom() lower on their own.
    if (handsUpReleaseTimer_)
        handsUpReleaseTimer_->stop();
    if (handsUpButton_) {
        handsUpButton_->stopPnga();
        handsUpButton_->hide();
    }
    if (handsUpTip_)
        handsUpTip_->hide();
}

void StudentClassBoard::placeHandsUpButton()
{
    adjustBtnsSizePos();
}

void StudentClassBoard::updateHandsUpButton()
{
    if (!handsUpButton_)
        return;
    // Needs status 2 and a teacher who is present. unmaskContentFrame() shows the button on the
    // same terms, so a change to the rule belongs in both places.
    const bool shown = getCurrentClassStatus() == 2 && !teacherId_.isEmpty();
    handsUpButton_->setVisible(shown);
    if (shown) {
        placeHandsUpButton();
        handsUpButton_->raise();
    }
}

void StudentClassBoard::contentFrameResized()
{
    qDebug() << "resize-hint:StudentClassBoard::contentFrameResized";
    // The base fits its own frames first; the buttons, the large class's layout and the red packet
    // are then placed on the new size.
    ClassBoard::contentFrameResized();
    adjustBtnsSizePos();
    if (classMode() == 3)
        resizeLargeClassLayout();
    if (webTools())
        webTools()->fitRedPacket();
}

void StudentClassBoard::resizeWhiteboard()
{
    ClassBoard::resizeWhiteboard();
    // A reload shade still showing follows the content it covers.
    fitShadowMask();
    if (!slideRefreshFrame_)
        return;
    // The refresh button sits at the corner of the visible content; the frame covers only the
    // button so that the courseware under it keeps its clicks.
    QFrame *view = sliderFrame()->isVisible() ? sliderFrame() : coreVideoFrame();
    if (view) {
        // Shrunk to its contents before it is moved: a button of 20 with margins of 5 asks for a
        // square of 30.
        slideRefreshFrame_->adjustSize();
        // The frame is a window of its own, so its place is given in screen coordinates, taken
        // from the top left corner of the content.
        slideRefreshFrame_->move(view->mapToGlobal(QPoint(0, 0)));
    }
    // The courseware's own page bars ride on the refresh frame: placed again on its new size.
    for (const QSharedPointer<SlideAdapter> &document : qAsConst(documents_)) {
        // Other kinds of documents give a null cast and are passed over, as is an entry without a
        // document.
        if (auto *courseware = qobject_cast<StudentWebPPTAdapter *>(document.data()))
            courseware->slot_sizechang();
    }
}

void StudentClassBoard::updateWorkingspace(int width, int height)
{
    qDebug().noquote() << QStringLiteral("StudentClassBoard::updateWorkingsapce: width=%1,height=%2").arg(width).arg(height);
    // An unchanged size returns before the policy and the layout are touched, so a repeated
    // message costs nothing.
    if (width == workingspaceWidth && height == workingspaceHeight)
        return;
    // reset() puts both back to 0, so the first size of the next class counts as a change even
    // when it equals the last one.
    workingspaceWidth = width;
    workingspaceHeight = height;
    if (ClassBoardContentLayoutPolicy *policy = contentLayoutPolicy())
        policy->updateWorkingspace(width, height);
    // Comes after the policy has the new size, which this layout may ask for.
    ajustClassBoradContentSizeAndPos();
}

// ---- masks ----

void StudentClassBoard::maskContentFrame(const QString &textKey, bool flag)
{
    // Stored before the mask is made, because unmaskContentFrame() reads this key to decide
    // whether the mask may go.
    setMaskKey(textKey);
    if (classMode() == 3)
        createMaskFrame(textKey, flag);
    else
        ClassBoard::maskContentFrame(textKey, flag);
    // The refresh frame is a window of its own and would otherwise stay on top of the mask.
    hideClassToolPopups();
    // The new mask lies over the content. With status 2 the hand button is brought above it, and
    // in any other status it is hidden, since there is no running class to hear it.
    if (handsUpButton_) {
        if (getCurrentClassStatus() == 2)
            handsUpButton_->raise();
        else
            handsUpButton_->hide();
    }
    // Brought above the mask so that they can still be clicked while it shows. Raising does not
    // show a hidden button, so one that is not wanted stays away. The casts give the list one
    // common type.
    for (QWidget *button : {static_cast<QWidget *>(chatButton_.data()), static_cast<QWidget *>(saveBlackboardButton_.data()),
                            static_cast<QWidget *>(rankButton_.data())})
        if (button)
            button->raise();
    // Last, so that an open tip lies above the mask and above the buttons just raised.
    ToastTipManager::instance()->raiseTips();
}

void StudentClassBoard::unmaskContentFrame()
{
    // In mode 3 a call here mostly swaps the text: the mask goes only for the two keys tested
    // below. followRunningClass(), for example, sets "onGoing_teacherJoined" first, which in mode
    // 3 keeps the mask under that key and in other modes takes it away. Whoever wants the large
    // class's mask gone must set one of the two keys before calling.
    const QString key = maskKey();
    if (classMode() == 3 && key != QLatin1String("firstVideoFrameDecoded") && key != QLatin1String("loadingReplayVideo")) {
        // The large class keeps its mask until the teacher's picture shows.
        if (key.isEmpty())
            setMaskKey(QStringLiteral("waitingForLargeClass"));
        createMaskFrame(maskKey(), false);
        return;
    }
    if (classMode() == 3)
        emit NotificationCenter::instance()->signal_largeClassMask(QString());
    ClassBoard::unmaskContentFrame();
    if (handsUpButton_ && getCurrentClassStatus() == 2 && !teacherId_.isEmpty())
        handsUpButton_->show();
}

void StudentClassBoard::showTeacherOutofClassRoomMask()
{
    // Asked again at this moment because the call comes from a timer: the teacher may have come
    // back, or the class ended, during the wait.
    if (getCurrentClassStatus() != 2 || !teacherId_.isEmpty())
        return;
    maskContentFrame(QStringLiteral("teacherOutofClassRoom"), false);
}

void StudentClassBoard::showWelcomeMask()
{
    // Status 3 gets no welcome.
    if (getCurrentClassStatus() != 3)
        maskContentFrame(QStringLiteral("welcomeToClassRoom"), true);
}

void StudentClassBoard::onCoreVideoCleared()
{
    showWelcomeMask();
}

// ---- class status ----

bool StudentClassBoard::followRunningClass()
{
    // Read once, so the speaking time and the test below go by the same status.
    const int status = getCurrentClassStatus();
    // The speaking time counts only while the class runs.
    if (speakingTime_) {
        if (status == 2)
            speakingTime_->start();
        else
            speakingTime_->stop();
    }
    // Comes after the speaking time on purpose: that follows the class alone and also runs while
    // the teacher is away.
    if (status != 2 || teacherId_.isEmpty())
        return false;
    // The key has to be in place before the call below, which reads it.
    setMaskKey(QStringLiteral("onGoing_teacherJoined"));
    unmaskContentFrame();
    updateVirovovuFrameVisible();
    return true;
}

void StudentClassBoard::classStatusUpdated(const ClassEntry *classEntry)
{
    ClassBoard::classStatusUpdated(classEntry);
    const int status = getCurrentClassStatus();
    followRunningClass();
    if (chatButton_) {
        // isVisible() is also false while a parent is hidden, so the button is raised only when it
        // is really on the screen. Statuses 1 and 2 allow chat and saving, while the hand button
        // below needs status 2 and a teacher.
        chatButton_->setVisible(status == 1 || status == 2);
        if (chatButton_->isVisible())
            chatButton_->raise();
    }
    setSaveBlackboardButtonVisible(status == 1 || status == 2);
    updateGroupButtons();
    updateHandsUpButton();
    ajustClassBoradContentSizeAndPos();
}

void StudentClassBoard::classStarted(const ClassEntry *classEntry)
{
    ClassBoard::classStarted(classEntry);
    // followRunningClass() stands first in the test because it must run even when there is no
    // whiteboard room. When a class starts with its teacher present, drawing is turned off in the
    // room, and the panel is set to the same state so that it does not offer tools that do
    // nothing.
    if (followRunningClass() && virovovuRoom()) {
        virovovuRoom()->enableDraw(false);
        if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
            panel->setVirovovuStatus(false);
    }
    updateHandsUpButton();
    ajustClassBoradContentSizeAndPos();
}

void StudentClassBoard::classEnd(const ClassEntry *classEntry)
{
    ClassBoard::classEnd(classEntry);
    if (interactionDialog_)
        interactionDialog_->hide();
    // A dialog left open, such as a prompt of this class, must not outlive it.
    if (MainWindow *window = MainWindow::instance())
        window->closeModalDialog();
    ToastTipManager::instance()->clearTips();
    // Looked up by its object name, as this method holds no pointer to it. A renamed button would
    // stay visible after the class.
    if (QWidget *change = findChild<QWidget *>(QStringLiteral("changeChannelButton")))
        change->hide();
    if (chatButton_)
        chatButton_->hide();
    if (rankButton_)
        rankButton_->hide();
    if (groupWidget_)
        groupWidget_->hide();
    // With status 3 the documents are dropped. Otherwise they are kept and just the current one is
    // taken off the slide. This needs currentDoc_, so the pointer is cleared afterwards.
    if (classEntry && classEntry->getStatus() == 3)
        clearDocuments();
    else
        detachAdapterFromSlide(currentDoc_);
    currentDoc_ = nullptr;
    // A stream right given in this class does not carry over into what follows.
    authorizedStreamType_ = StreamTypeNone;
    setSaveBlackboardButtonVisible(false);
    closeOnlineTestPopup();
    // Ends a running link-up while both stream addresses are still known; reset() clears them.
    if (needsLinkUpLayout() && isLinkedUp())
        stopLianMai(screenStreamUrl_, teacherStreamUrl_);
    // The ended entry may not be the one the board reads its status from yet.
    if (!classEntry || classEntry->getStatus() != 2) {
        hideHandsUpButton();
    } else {
        updateHandsUpButton();
    }
    // Last, so the layout is worked out with the buttons hidden and the documents gone.
    contentFrameResized();
}

void StudentClassBoard::slot_onTeacherOffline()
{
    qDebug() << "StudentClassBoard::slot_onTeacherOffline";
    cleanupAfterTeacherLeft();
}

void StudentClassBoard::onNetSessionResumed()
{
    qDebug() << "StudentClassBoard::onNetSessionResumed";
    // Rewards given during the outage were not heard, so the count is asked from the server again.
    if (ClassReward *reward = context() ? context()->getClassReward() : nullptr)
        reward->getRewardFromServer();
    // Back online: the class hears the raised hand again. Only a raised one: re-applying a lowered
    // hand would report a cancelled hand-up that never happened.
    if (handsUpHandler_ && handsUpHandler_->isRaised() && ownHandRaised())
        handsUpHandler_->setHandsUp(true);
    // Work on the class below goes ahead only if the context and the board mean the same entry and
    // it names a teacher. In the middle of a change of class the two can differ.
    ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    if (!entry || entry != currentClass() || entry->getTeacherId().isEmpty())
        return;
    // Outside the large class the timer is the one thing left to catch up here, and it asks for
    // its state anew.
    if (classMode() != 3) {
        // An ended class has no timer left to follow.
        const int status = entry->getStatus();
        if (timer_ && (status == 1 || status == 2))
            timer_->requestSync();
        return;
    }
    // The start may have been announced while the connection was down. With status 1 the server is
    // therefore asked, and a 2 in its answer is treated as the start that was missed.
    if (entry->getStatus() == 1) {
        qDebug() << "--current class is waiting, get class status";
        BusinessService *business = context()->getBusinessService();
        const User *user = currentUser();
        if (!business)
            return;
        const QPointer<StudentClassBoard> self = this;
        const QPointer<ClassEntry> asked = entry;
        const ClassStatusResult result = business->getClassStatus(context()->getAppId(), entry->getClassUniqueId(),
                                                                  user ? user->getToken() : QString());
        // The question lets events through: the board or its class may be gone, and a start the
        // classroom announced meanwhile is not announced twice.
        if (!self || !asked || asked != currentClass() || asked->getStatus() != 1)
            return;
        if (result.status == 2) {
            qDebug() << "--current class is ongoing, emit class started";
            // Set before the signal, so that a listener who asks the entry already finds it
            // running.
            entry->setStatus(2);
            emit NotificationCenter::instance()->signal_classStarted(entry);
        }
    } else if (entry->getStatus() == 2) {
        // A class that is already running needs no question to the server; the channel is joined
        // again so that its messages come in.
        qDebug() << "--current class is ongoing, rejoin im channel";
        if (DefaultImSession *session = DefaultImSession::instance())
            session->rejoin(entry->getTeacherId());
    }
}

void StudentClassBoard::windowStateChanged(Qt::WindowStates states)
{
    ClassBoard::windowStateChanged(states);
    // Acts when the window becomes maximized. Other changes of state end here, after the base has
    // seen them.
    if (!(states & Qt::WindowMaximized))
        return;
    if (timer_ && timer_->dialog())
        timer_->dialog()->show();
    if (getCurrentClassStatus() == 2) {
        updateVirovovuFrameVisible();
        if (WebOnlineTestPopup *popup = onlineTestPopup())
            popup->show();
    }
}

void StudentClassBoard::setTeacherAbsentMaskMs(int milliseconds)
{
    // Kept at 1 or more: startTimer(0) would fire on each pass of the event loop.
    teacherAbsentMaskMs_ = qMax(1, milliseconds);
    // A wait already under way starts over with the full new length; the time passed so far is not
    // counted.
    if (teacherAbsentTimerId_ != 0) {
        killTimer(teacherAbsentTimerId_);
        teacherAbsentTimerId_ = startTimer(teacherAbsentMaskMs_);
    }
}

// Serves two timers, told apart by their ids. Id 0 stands for no timer, so each test checks for it
// as well.
void StudentClassBoard::timerEvent(QTimerEvent *event)
{
    ClassBoard::timerEvent(event);
    if (event->timerId() == teacherAbsentTimerId_ && teacherAbsentTimerId_ != 0) {
        // Qt's timers repeat, so it is stopped at its first tick to make it a single wait. The id
        // goes back to 0, which setTeacherAbsentMaskMs() and reset() take as not running.
        killTimer(teacherAbsentTimerId_);
        teacherAbsentTimerId_ = 0;
        showTeacherOutofClassRoomMask();
        return;
    }
    if (event->timerId() != promptTimerId_ || promptTimerId_ == 0)
        return;
    // Starting from 3, the first two ticks renew the button's text for 2 and 1, and the third
    // cancels the prompt and stops the timer. If the prompt is already gone, the count still runs
    // down and stops by itself.
    --promptCountdown_;
    if (promptCountdown_ < 1) {
        if (streamTalkPrompt_)
            streamTalkPrompt_->clickCancel();
        killTimer(promptTimerId_);
        promptTimerId_ = 0;
    } else if (streamTalkPrompt_) {
        streamTalkPrompt_->setCancelButtonText(promptCancelText());
    }
}

// ---- leave and reset ----

void StudentClassBoard::exitClassRoom(eLeaveFrom leaveMode)
{
    // A student who leaves puts his hand down while the class can still hear it.
    if (ownHandRaised()) {
        // The handler exists only after a first press of the button. If the hand was raised some
        // other way, the state is lowered directly.
        if (handsUpHandler_)
            handsUpHandler_->setHandsUp(false);
        else if (UserState *state = UserManager::instance()->getCurrentUserState())
            state->setHandUp(false);
    }
    // Runs after the hand is down, since leaving may end the session that carries the message.
    ClassBoard::exitClassRoom(leaveMode);
}

void StudentClassBoard::postExitClassRoom()
{
    if (responder_)
        responder_->closeView();
    // A hand the leave already lowered is not announced again.
    if (handsUpHandler_ && ownHandRaised())
        handsUpHandler_->reset();
    ClassBoard::postExitClassRoom();
}

void StudentClassBoard::reportOffStageAtReset()
{
    // Two people can be on stage here: the one in the core video, if it has a source, and the
    // student himself among the previews.
    if (coreVideoHolder() && coreVideoHolder()->videoSource())
        reportStudentStageInfo(coreVideoHolder()->actorId(), false);
    const User *user = currentUser();
    ActorsPreviewFrame *container = actorsPreviewFrame();
    if (!user || !container)
        return;
    for (const PreviewVideoHolder *holder : container->holders()) {
        // One report is enough, so the search ends at the first preview that shows this user.
        if (holder && holder->actorId() == user->getId()) {
            reportStudentStageInfo(user->getId(), false);
            return;
        }
    }
}

// Brings the board back to the state before a class while keeping what setup() made, such as the
// timer and speaking time handlers. Steps that tell others something come first, while the class's
// data is still there, and clearing the fields comes after the base's reset. A new field that
// belongs to one class has to be cleared here too.
void StudentClassBoard::reset()
{
    // First, because it reads the video holders, which the steps below may empty.
    reportOffStageAtReset();
    // Undone by the start() in enterFeatureSessions() and streamContextInitialized() when the
    // board enters the next class.
    upplatform_->stop();
    lastPage_ = -1;
    lastStep_ = -1;
    lastScrollRate_ = 0;
    hideClassToolPopups();
    if (interactionDialog_)
        interactionDialog_->hide();
    // The hand goes down before the class is left, and is not raised again.
    if (handsUpHandler_) {
        if (ownHandRaised())
            handsUpHandler_->setHandsUp(false);
        handsUpHandler_->reset();
        // Deleted later and not at once, as a signal of the handler may still be running. The
        // pointer is cleared, so the next press makes a new handler.
        handsUpHandler_->deleteLater();
        handsUpHandler_ = nullptr;
    }
    if (teacherAbsentTimerId_ != 0) {
        killTimer(teacherAbsentTimerId_);
        teacherAbsentTimerId_ = 0;
    }
    if (timer_)
        timer_->closeDialog();
    // The cancel ends the dialog's exec() in runSignInPrompt(). That method then finds the pointer
    // null, deletes the dialog itself and sends no answer, so the dialog must not be deleted here.
    if (signInDialog_) {
        signInDialog_->clickCancel();
        signInDialog_ = nullptr;
    }
    ClassBoard::reset();
    closeStreamTalkPrompt();
    stopStreamTalkerPingAcker();
    clearDocuments();
    streamHolders_.clear();
    authorizedStreamType_ = StreamTypeNone;
    // No teacher is present from here on, so the rule in updateHandsUpButton() keeps the button
    // hidden until one joins.
    teacherId_.clear();
    replayingMouseEvent_ = false;
    workingspaceWidth = 0;
    workingspaceHeight = 0;
    currentTestId_ = -1;
    // Stops the release timer too, which outlives the handler deleted above.
    hideHandsUpButton();
    if (rankButton_)
        rankButton_->hide();
    if (UserState *state = UserManager::instance()->getCurrentUserState())
        state->reset();
    if (speakingTime_)
        speakingTime_->reset();
    if (needsLinkUpLayout())
        changeToNormalLargeClassView();
    largeClassStreamRecord_.clear();
    screenStreamUrl_.clear();
    teacherStreamUrl_.clear();
    linkUpSeat_ = nullptr;
    if (classMode() == 3)
        resetLargeClassLineState();
    virovovuStatus_ = 0;
    noteCanvasWidth_ = 0;
    noteCanvasHeight_ = 0;
}

// ---- hands up ----

void StudentClassBoard::handsUpBtnPress()
{
    // Made on the first press and again on the first one after reset(). The connection is made
    // along with it, so it too exists once for each handler.
    if (!handsUpHandler_) {
        handsUpHandler_ = new HandsUpHandler(0, this);
        connect(handsUpHandler_, &HandsUpHandler::signal_handsUp, this, &StudentClassBoard::onHandsUpUpdated);
    }
    // Kept across resets: only the handler is made anew for the next class.
    if (!handsUpReleaseTimer_) {
        handsUpReleaseTimer_ = new QTimer(this);
        handsUpReleaseTimer_->setInterval(kHandsUpReleaseTickMs);
        connect(handsUpReleaseTimer_, &QTimer::timeout, this, &StudentClassBoard::onHandsUpReleaseTimeout);
    }
    if (handsUpTip_)
        handsUpTip_->setText(handsUpText());
    handsUpCountdown_ = 0;
    // A new press ends a countdown still running from the last release, so the hand stays up
    // without a break. The tip's text has lost its number above for the same reason.
    handsUpReleaseTimer_->stop();
    handsUpHandler_->press();
    // Asked after press() because the handler may refuse to raise the hand; animation and tip then
    // do not start.
    if (handsUpHandler_->isRaised()) {
        if (handsUpButton_)
            handsUpButton_->playPnga(QLatin1String(kHandsUpAnimation));
        if (handsUpTip_) {
            handsUpTip_->show();
            handsUpTip_->raise();
        }
    }
}

void StudentClassBoard::handsUpBtnRelease()
{
    // The timer is made by the first press, so without one there is nothing to count down. This
    // matters because onHandsUpUpdated() calls here as well.
    if (!handsUpReleaseTimer_)
        return;
    handsUpReleaseTimer_->start();
    // With a count of 3, for example, the tip shows (3) now, then (2) and (1), and the third tick
    // lowers the hand.
    handsUpCountdown_ = kHandsUpReleaseTicks;
    if (handsUpTip_)
        handsUpTip_->setText(handsUpText() + QStringLiteral(" (%1)").arg(handsUpCountdown_));
}

void StudentClassBoard::onHandsUpReleaseTimeout()
{
    --handsUpCountdown_;
    if (handsUpCountdown_ > 0) {
        if (handsUpTip_)
            handsUpTip_->setText(handsUpText() + QStringLiteral(" (%1)").arg(handsUpCountdown_));
        return;
    }
    // If the handler keeps the hand raised, this returns with the timer still running. The count
    // is then at 0 or below, so each further tick tries the release again until it succeeds.
    if (handsUpHandler_) {
        handsUpHandler_->release();
        if (handsUpHandler_->isRaised())
            return;
    }
    if (handsUpButton_)
        handsUpButton_->stopPnga();
    if (handsUpTip_) {
        handsUpTip_->hide();
        handsUpTip_->setText(handsUpText());
    }
    // Stopped at the very end: if release() reaches onHandsUpUpdated() on its way,
    // handsUpBtnRelease() has started the timer once more, and this stops that run as well.
    if (handsUpReleaseTimer_)
        handsUpReleaseTimer_->stop();
}

void StudentClassBoard::onHandsUpUpdated(bool raised)
{
    qDebug() << "StudentClassBoard::onHandsUpUpdated:" << raised;
    // With the button hidden, as after the end of a class, the change is neither shown nor
    // reported.
    if (!handsUpButton_ || !handsUpButton_->isVisible())
        return;
    updateUserState(UserManager::instance()->getCurrentUserState());
    if (raised) {
        reportUserOpt(QStringLiteral("common"), QStringLiteral("55"), QStringLiteral("student_handup"), {},
                      QStringLiteral("handup"));
    } else {
        // The hand may have been lowered by something other than the button, with animation and
        // tip still showing. The countdown started here takes them down.
        handsUpBtnRelease();
        reportUserOpt(ReportModule::common, UserOptCode::common63, QStringLiteral("cancel_hand_up"), {},
                      QStringLiteral("cancel_hand_up"));
    }
}

// ---- the student's own buttons ----

void StudentClassBoard::slot_studentChatBtnPressed()
{
    emit NotificationCenter::instance()->signal_ChatBtnClicked();
}

void StudentClassBoard::slot_unreadMsgChanged(int count)
{
    if (!unreadLabel_)
        return;
    // A negative count is treated as none, which empties and hides the label.
    count = std::max(count, 0);
    if (count == 0) {
        unreadLabel_->setText(QString());
        unreadLabel_->hide();
        return;
    }
    // 99 is shown as "99", and 100 and above as "99+", which keeps the label narrow enough for the
    // button's corner.
    unreadLabel_->setText(count < 100 ? QString::number(count) : QStringLiteral("%1+").arg(99));
    unreadLabel_->show();
}

void StudentClassBoard::setSaveBlackboardButtonVisible(bool visible)
{
    // The button is made for students alone; the role is asked again here because the current user
    // can change after the button was made.
    if (!saveBlackboardButton_ || !currentUserIsStudent())
        return;
    saveBlackboardButton_->setVisible(visible);
    if (visible) {
        // Placed anew before it is raised, as a dock may have come or gone while the button was
        // hidden.
        adjustBtnsSizePos();
        saveBlackboardButton_->raise();
    }
}

void StudentClassBoard::slot_saveBlackBoard()
{
    // Without a document there is nothing to save, so the student gets a tip instead.
    if (!currentDoc_) {
        boardcontext::autoToast("coursewareNotVisible");
        return;
    }
    saveBlackboard(true);
}

void StudentClassBoard::slot_studentSaveBlackboardBtnPressed()
{
    // The click is reported below in either case, even when no document was open and nothing was
    // saved.
    slot_saveBlackBoard();
    reportUserOpt(QStringLiteral("common"), QStringLiteral("81"), QStringLiteral("Save_single_board"), {},
                  QStringLiteral("Save_single_board"));
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Save_Single_Click"),
                                                          {{QStringLiteral("save_type"), QStringLiteral("save_type_single")}});
}

void StudentClassBoard::onDesktopRecordFailed(int code, QString message)
{
    ClassBoard::onDesktopRecordFailed(code, message);
    // The base deals with the failure first; the student then sees the message as it was passed
    // in.
    popTipDialog(message, true);
}

void StudentClassBoard::onDocAreaRecordFailed(int code, QString message)
{
    ClassBoard::onDocAreaRecordFailed(code, message);
    popTipDialog(message, true);
}

void StudentClassBoard::onRecievedTimerCmd(const QString &msg, const QString &version)
{
    qDebug().noquote() << "StudentClassBoard::onRecievedTimerCmd:" + loggedMessage(msg);
    // The timer controller comes from setup(), and a command that arrives earlier is dropped.
    if (timer_)
        timer_->processTimerCmd(msg, version);
}

// ---- the large class's roll call ----

void StudentClassBoard::onLargeClassSignIn(const QString &cmd, const QString &)
{
    qDebug().noquote() << "StudentClassBoard::onLargeClassSignIn cmdinfo = " + loggedMessage(cmd);
    // The signal reaches the board whatever the role, but only a student has to answer a roll
    // call.
    if (!currentUserIsStudent()) {
        qDebug() << "StudentClassBoard::onLargeClassSignIn is teacher";
        return;
    }
    // Kept in a field because the prompt runs later, from the event loop. If a second command
    // comes before that, the newer one is used.
    signInCommand_ = cmd;
    // A newer roll call replaces the open one, which then ends without an answer.
    if (ConfirmDialog *open = signInDialog_) {
        signInDialog_ = nullptr;
        open->clickCancel();
    }
    // The prompt blocks in exec(), so it is started from the event loop; the session's signal can
    // return first and further messages are not held up behind it.
    QTimer::singleShot(0, this, &StudentClassBoard::runSignInPrompt);
    qDebug() << "StudentClassBoard::onLargeClassSignIn finish";
}

void StudentClassBoard::runSignInPrompt()
{
    Json command(signInCommand_);
    // Any other command shows no prompt, though an open one has already been closed by then.
    if (command.getString(QStringLiteral("cmd")) != QLatin1String("start"))
        return;
    const int seconds = command.getInt(QStringLiteral("duration"));
    // The prompt goes with the board when its page is deleted while it is open.
    const QPointer<StudentClassBoard> self = this;
    ConfirmDialog *dialog = ConfirmDialog::create(this, ConfirmDialog::TipKind, true);
    signInDialog_ = dialog;
    dialog->startAutoExit(seconds);
    // The first tick at once: the prompt shows the seconds left and ends with the teacher's count.
    // Without a second to count, the tick would close the prompt before it shows and stop the
    // count that closes it; the count's first tick closes it then.
    if (seconds > 0)
        dialog->slot_onTimerAutoExit();
    dialog->setOkButtonText(uiText("largeclassStudentSignInDlgBtnOK"));
    dialog->exec();
    // exec() runs an event loop of its own in which the board can be deleted. Past this point its
    // fields are used, so the check has to come first.
    if (!self)
        return;
    // Read before the dialog is deleted, which happens on both ways below.
    const bool answered = dialog->isOk();
    if (!signInDialog_) {
        // A sign-out or a newer roll call took it away meanwhile.
        qDebug() << "StudentClassBoard::onLargeClassSignIn m_largeclassSignInDlg null";
        delete dialog;
        return;
    }
    // Cleared before the deletion, so the field does not point to a dialog that is gone.
    signInDialog_ = nullptr;
    delete dialog;
    const User *user = currentUser();
    const ClassEntry *entry = currentClass();
    BusinessService *business = context() ? context()->getBusinessService() : nullptr;
    // The user may have logged out or the class may have been left while the prompt was open; no
    // answer is sent then.
    if (!user || !entry || !business) {
        qDebug() << "StudentClassBoard::onLargeClassSignIn CurrentUser = " << (user != nullptr)
                 << "CurrentClass = " << (entry != nullptr);
        return;
    }
    const int institution = context()->getInstitutionId();
    const QString institutionId = institution ? QString::number(institution) : QStringLiteral("0");
    // The id from the command ties the answer to this one roll call.
    const QString key = command.getString(QStringLiteral("id"));
    // A click signs the student in and shows whether that worked. A prompt that ran out or was
    // cancelled is sent as a timeout, and its result goes to the log alone.
    if (answered) {
        const bool ok = business->largeClassUserSignIn(user->getId(), entry->getTeacherId(), entry->getClassUniqueId(),
                                                       institutionId, key, user->getToken());
        boardcontext::autoToast(ok ? "largeclassStudentSignInSuccess" : "largeclassStudentAnswerError");
        qDebug() << "StudentClassBoard::onLargeClassSignIn clicked button";
    } else {
        const bool ok = business->largeClassUserSignInTimeout(user->getId(), entry->getTeacherId(),
                                                              entry->getClassUniqueId(), institutionId, key,
                                                              user->getToken());
        qDebug() << "StudentClassBoard::onLargeClassSignIn not clicked button:" << ok;
    }
}

void StudentClassBoard::onLargeClassSignOut(const QString &cmd, const QString &)
{
    qDebug().noquote() << "StudentClassBoard::onLargeClassSignOut cmdinfo = " + loggedMessage(cmd);
    if (ConfirmDialog *open = signInDialog_) {
        // Cleared before the cancel, so that runSignInPrompt() sees that the prompt was taken away
        // and sends neither a sign-in nor a timeout.
        signInDialog_ = nullptr;
        open->clickCancel();
    }
}
