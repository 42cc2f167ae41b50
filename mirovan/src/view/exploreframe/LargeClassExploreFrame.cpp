/*
 * Runs the large-class side column: a seat area on top, then an optional invite button, and below
 * them two tabs that swap the message side with the member list. setup() builds the widgets once
 * and then connects them to the channels and the notification center. The chat frame is a single
 * widget that moves between this column and a floating chat window, as the class page or screen
 * sharing comes and goes. Unread messages are counted by the chat channel, and the badge on the
 * chat tab is only a display of that count. reset() keeps the column but drops the floating
 * window, which onPageSetupFinished() makes again.
 */
#include "view/exploreframe/LargeClassExploreFrame.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "plugins/LargeClassStudentInfo.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/chatviews/ChatView.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "logtext/LoggedMessage.h"
#include "view/dialog/speedclassshare/SpeedClassShareDialog.h"
#include "view/exploreframe/ImFrame.h"
#include "view/memberlist/MemberListWebView.h"
#include "view/memberlist/TabBtnMemberListView.h"
#include "view/noticeboard/NoticeBoardFrame.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The selector names the object, so the picture stays off the labels and the seat strip inside. It
// works only while createSeatContainer() gives the frame this same object name.
const char kPlaceholderStyle[] = "#containerFrame{background-color:#20222D;image: url(':/bkg/images/bg_large_class_seat.png');"
                                 "background-position:center; width: 50px; height:50px; border:none;}";
const char kTransparentStyle[] = "#containerFrame{background:transparent;}";
const char kTabClickedStyle[] = "QPushButton {color:rgba(82,128,251,255);background-color:transparent;}";
const char kTabSelectedStyle[] = "QPushButton {color:rgba(82,128,251,255);background-color:transparent;};";
const char kTabUnselectedStyle[] = "QPushButton {color:rgb(255,255,255);background-color:transparent;};";
const char kBlockStyle[] = "QLabel { background-color:rgba(82,128,251,255);border-radius:2px;}";

ClientContext *context()
{
    return ClientContext::instance();
}

const ClassEntry *currentClass()
{
    return context() ? context()->getCurrentClass() : nullptr;
}

const User *currentUser()
{
    return context() ? context()->getCurrentUser() : nullptr;
}

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

QLabel *tabBlock(const char *name)
{
    auto *block = new QLabel;
    block->setObjectName(QLatin1String(name));
    block->setFixedSize(20, 4);
    block->setStyleSheet(QLatin1String(kBlockStyle));
    return block;
}

// Without an owner the layout has no parent yet; it gets one when the caller adds it to another
// layout, as createTitleBar() does with its two tab groups.
QVBoxLayout *bareColumn(QWidget *owner = nullptr)
{
    auto *layout = owner ? new QVBoxLayout(owner) : new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
} // namespace

LargeClassExploreFrame::LargeClassExploreFrame(QWidget *parent) : ExploreFrame(parent) {}

LargeClassExploreFrame::~LargeClassExploreFrame()
{
    if (memberTimerId_)
        killTimer(memberTimerId_);
}

void LargeClassExploreFrame::setup()
{
    // The flag is set on the last line of this method, so a resize that arrives while the widgets
    // are being built does not yet change the height of the seat area.
    if (isSetup_)
        return;
    qDebug() << "LargeClassExploreFrame::setup";
    setFixedWidth(getExploreFrameWidth());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QVBoxLayout *column = bareColumn(this);
    createSeatContainer();

    const ClassEntry *entry = currentClass();
    // For other classes the button stays null, which is why it is tested again before it is added
    // to the column.
    if (entry && (entry->isSpeedClass() || entry->getCategory() == QLatin1String("1"))) {
        inviteButton_ = new QPushButton(text("inviteStudentButton"), this);
        inviteButton_->setObjectName(QStringLiteral("inviteStudentButton"));
        inviteButton_->setFlat(true);
        inviteButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        inviteButton_->setFixedHeight(40);
        inviteButton_->setCursor(Qt::PointingHandCursor);
        inviteButton_->setStyleSheet(QStringLiteral(
            "QPushButton{background-color: rgba(82,128,251,1);border-radius:1px;color:white;font-size:14px;}"
            "QPushButton:hover{background-color: rgba(109,149,255,1);}QPushButton:pressed{background-color: "
            "rgba(70,109,214,1);}QPushButton:disabled{background-color: rgba(82,128,251,0.5);}"));
        connect(inviteButton_, &QPushButton::clicked, this, &LargeClassExploreFrame::inviteStudentButtonClicked);
    }
    QWidget *tabBar = createTitleBar();

    auto *separator = new QLabel(this);
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background:rgba(59,63,82,255);"));

    messageFrame_ = new QFrame(this);
    messageFrame_->setObjectName(QStringLiteral("messageFrame"));
    messageFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    messageFrame_->setStyleSheet(QStringLiteral("#messageFrame {background-color: rgba(59,63,82,255);}"));
    QVBoxLayout *messages = bareColumn(messageFrame_);
    noticeBoard_ = new NoticeBoardFrame(messageFrame_);
    noticeBoard_->setEditable(true);
    noticeBoard_->updateStyle();
    noticeBoard_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    noticeBoard_->setFixedHeight(120);
    messages->addWidget(noticeBoard_);
    messages->addWidget(createImFrame());
    connect(noticeBoard_, &NoticeBoardFrame::publishNotice, this, &LargeClassExploreFrame::onSendNotice);

    memberListView_ = new MemberListWebView(this);
    memberListView_->setStyleSheet(QStringLiteral("MemberListWebView {background-color: rgba(59,63,82,255);}"));
    memberListView_->initialize();
    // The column starts on the chat side, so the list begins hidden. Its page is not loaded here
    // but in classBoardReady().
    memberListView_->setShown(false);

    column->addWidget(containerFrame_);
    if (inviteButton_)
        column->addWidget(inviteButton_);
    column->addWidget(tabBar);
    column->addWidget(separator);
    column->addWidget(messageFrame_);
    column->addWidget(memberListView_);
    // This has to follow the creation of the notice board, the chat frame and the member list,
    // because all three are ends of the connections made there.
    connectChannels();

    // A class already in status 3 when the column is built gets no choice of tabs: only the chat
    // side is left, as classStatusUpdated() arranges when that status arrives later.
    if (entry && entry->getStatus() == 3) {
        memberTab_->hide();
        chatBlock_->hide();
    }
    createChatWindow();
    isSetup_ = true;
}

void LargeClassExploreFrame::createSeatContainer()
{
    containerFrame_ = new QFrame(this);
    containerFrame_->setObjectName(QStringLiteral("containerFrame"));
    containerFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    containerFrame_->setStyleSheet(QLatin1String(kPlaceholderStyle));
    QVBoxLayout *seats = bareColumn(containerFrame_);
    // Both labels start hidden. They appear only through onPreviewNumChanged(), when a teacher's
    // seats have been shown and are empty again.
    hintLabel_ = new QLabel(text("seatUpPlatformTextStudent"), containerFrame_);
    hintLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hintLabel_->setStyleSheet(QStringLiteral("QLabel{background:transparent; font-size: 14px; color:white; padding-top : "
                                             "17px;}  QToolTip{background-color:white;color:black;}"));
    hintLabel_->setAlignment(Qt::AlignCenter);
    hintLabel_->hide();
    seats->addWidget(hintLabel_, 0, Qt::AlignCenter);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameLabel_ = new QLabel(containerFrame_);
    nameLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameLabel_->setStyleSheet(QStringLiteral("QLabel{background:transparent; font-size: 14px; color:white; padding-left:3px; "
                                             "padding-bottom:3px;}  QToolTip{background-color:white;color:black;}"));
    nameLabel_->setAlignment(Qt::AlignLeft);
    nameLabel_->hide();
    nameRow->addWidget(nameLabel_, 0, Qt::AlignLeft);
    seats->addLayout(nameRow);
}

QWidget *LargeClassExploreFrame::createTitleBar()
{
    auto *bar = new QFrame(this);
    bar->setStyleSheet(QStringLiteral("background-color:rgba(59,63,82,255);"));
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setFixedHeight(40);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QVBoxLayout *chatGroup = bareColumn();
    chatTab_ = new QPushButton(text("chatTitleTab"), bar);
    chatTab_->setObjectName(QStringLiteral("lg_cls_exp_frm_chat_tab_title"));
    chatTab_->setStyleSheet(QStringLiteral("QPushButton {color:rgba(82,128,251,255); background-color:transparent;};"));
    chatTab_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The layout sits inside the button, so the badge lies over the tab's own text. The stretches
    // split the free width 65 to 25: on a tab 114 pixels wide with a 24-pixel badge, 65 pixels
    // stay free on the left and 25 on the right.
    auto *badgeRow = new QHBoxLayout(chatTab_);
    badgeRow->setSpacing(0);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addStretch(65);
    unreadBadge_ = new QLabel(chatTab_);
    unreadBadge_->setObjectName(QStringLiteral("unreadChatMsgLabel"));
    unreadBadge_->setMinimumWidth(24);
    unreadBadge_->setFixedHeight(16);
    unreadBadge_->setStyleSheet(QStringLiteral("#unreadChatMsgLabel { border-radius:8px; background-color: "
                                               "#ff4d44;color:white;font-size:10px;padding-left:2px;padding-right:2px;}"));
    unreadBadge_->setAlignment(Qt::AlignCenter);
    unreadBadge_->hide();
    badgeRow->addWidget(unreadBadge_, 0, Qt::AlignHCenter | Qt::AlignTop);
    badgeRow->addStretch(25);
    chatGroup->addWidget(chatTab_);
    chatBlock_ = tabBlock("lg_cls_exp_frm_chat_tab_block");
    chatGroup->addWidget(chatBlock_, 0, Qt::AlignCenter);
    connect(chatTab_, &QPushButton::clicked, this, &LargeClassExploreFrame::slotTabTitleClicked);

    QVBoxLayout *memberGroup = bareColumn();
    memberTab_ = new TabBtnMemberListView(bar);
    memberTab_->setObjectName(QStringLiteral("lg_cls_exp_frm_member_tab_title"));
    memberTab_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    memberTab_->setup();
    memberTab_->setStyleSheet(QLatin1String(kTabSelectedStyle));
    memberGroup->addWidget(memberTab_);
    memberBlock_ = tabBlock("lg_cls_exp_frm_member_tab_block");
    memberBlock_->hide();
    memberGroup->addWidget(memberBlock_, 0, Qt::AlignCenter);
    connect(memberTab_, &TabBtnMemberListView::sigMemberlistTabClicked, this, &LargeClassExploreFrame::slotTabTitleClicked);
    connect(UserManager::instance(), &UserManager::signal_userStateUpdated, this,
            &LargeClassExploreFrame::onUserHandupNotify);

    row->addLayout(chatGroup);
    row->addLayout(memberGroup);
    return bar;
}

void LargeClassExploreFrame::connectChannels()
{
    if (OnlineListCommunicator *list = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        connect(list, &OnlineListCommunicator::recvOnlineMembers, memberListView_, &MemberListWebView::slotRecvOnlineMembers);
        // Connections written with SIGNAL and SLOT are matched by their text at run time. Changing
        // a name or a parameter type on either side still compiles; the connection then fails with
        // just a warning in the log.
        connect(list, SIGNAL(signal_StudentEnterRoom(OnlineMemberItem)), memberListView_,
                SLOT(slotMemberEnterRoom(OnlineMemberItem)));
        connect(list, SIGNAL(signal_StudentOffline(QString, bool)), memberListView_, SLOT(slotMemberOffline(QString, bool)));
        connect(list, &OnlineListCommunicator::signal_recvOnlineMembersList, memberListView_,
                &MemberListWebView::onRecvOnlineMembersList);
        connect(list, &OnlineListCommunicator::signal_recvSearchResult, memberListView_,
                &MemberListWebView::slot_onRecvSearchResult);
        connect(list, SIGNAL(sigUnspeakList(QString)), memberListView_, SLOT(slotUnspeakList(QString)));
        connect(list, SIGNAL(sigUnspeakOpResult(QString, QString, int)), memberListView_,
                SLOT(slotUnspeakOpResult(QString, QString, int)));
        connect(list, SIGNAL(sigUnspeakNotify(QString, QString)), memberListView_, SLOT(slotUnspeakNotify(QString, QString)));
    }
    if (ChatWebView *chat = chatWebView()) {
        if (ChatwebChannel *channel = chat->channel().data()) {
            connect(channel, &ChatwebChannel::sigImUnreadMsgNumChanged, this, &LargeClassExploreFrame::slotImUnreadMsgChanged);
            connect(channel, SIGNAL(chatLogInSuccess()), memberListView_, SLOT(slotChatLogInSuccess()));
            connect(channel, SIGNAL(chatDisconnect()), memberListView_, SLOT(slotChatDisconnect()));
            connect(channel, &ChatwebChannel::recivedNotice, noticeBoard_, &NoticeBoardFrame::onRecvNotice);
            connect(channel, &ChatwebChannel::chatLogInSuccess, noticeBoard_, &NoticeBoardFrame::onEnablePublish);
            connect(channel, &ChatwebChannel::chatDisconnect, noticeBoard_, &NoticeBoardFrame::onDisablePublish);
            connect(channel, &ChatwebChannel::signal_PublishNoticeResult, noticeBoard_,
                    &NoticeBoardFrame::slot_onPublishNoticeResult);
        }
    }
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_memberCountChanged, this, &LargeClassExploreFrame::onMemeberChanged);
    connect(center, &NotificationCenter::signal_classStatusUpdated, this, &LargeClassExploreFrame::classStatusUpdated);
    connect(center, &NotificationCenter::signal_classEnd, this, &LargeClassExploreFrame::classEnd);
    connect(center, &NotificationCenter::signal_classReplayReady, this, &LargeClassExploreFrame::classReplayReady);
    // The role is read at this moment, so a user who becomes an assistant afterwards does not get
    // the mask signal through this connection.
    if (const User *user = currentUser(); user && user->isAssistant())
        connect(center, &NotificationCenter::signal_largeClassMask, this, &LargeClassExploreFrame::onLargeClassMaskChanged);
    connect(center, &NotificationCenter::signal_ChatBtnClicked, this, &LargeClassExploreFrame::slot_chatBtnClicked);
}

ChatView *LargeClassExploreFrame::chatWindow() const
{
    return chatWindow_;
}

void LargeClassExploreFrame::createChatWindow()
{
    if (chatWindow_)
        return;
    chatWindow_ = new ChatView(this);
    chatWindow_->hide();
    // The filter lets eventFilter() notice when the window is hidden, which is the point where its
    // messages count as read.
    chatWindow_->installEventFilter(this);
}

// Puts the column back to its state before a class without taking it apart: the widgets, their
// connections and the set-up flag all stay, so setup() will not run again. The pointer checks let
// it run on a column that was never set up.
void LargeClassExploreFrame::reset()
{
    ExploreFrame::reset();
    LargeClassStudentInfo::instance()->setMemberCount(0);
    if (hintLabel_)
        hintLabel_->hide();
    if (nameLabel_)
        nameLabel_->hide();
    seatsShown_ = false;
    if (seatStrip_)
        seatStrip_->hide();
    if (noticeBoard_)
        noticeBoard_->clearNotice();
    if (containerFrame_)
        containerFrame_->setStyleSheet(QLatin1String(kPlaceholderStyle));
    if (memberTimerId_) {
        killTimer(memberTimerId_);
        memberTimerId_ = 0;
    }
    pendingMemberCount_ = 0;
    if (memberListView_)
        memberListView_->unload();
    selectChatTab();
    // The chat frame goes back before its window goes, so the chat keeps working and the next
    // page set-up gives it a new window.
    takeImFrameBack();
    // With the flag cleared, a screen share that stops after the reset does not move the chat
    // again.
    chatMovedForShare_ = false;
    if (chatWindow_) {
        // The filter comes off first, so a hide event from the dying window can no longer reset
        // the unread count.
        chatWindow_->removeEventFilter(this);
        chatWindow_->deleteLater();
        chatWindow_ = nullptr;
    }
}

void LargeClassExploreFrame::setActorsPreviewFrame(QWidget *container)
{
    if (!container || !containerFrame_)
        return;
    // The base keeps the strip and lets the column follow the strip's width.
    ExploreFrame::setActorsPreviewFrame(container);
    // Taking the strip out of the column's layout does nothing if it is not there. Adding it to
    // the seat area's layout below also makes it a child of that area.
    layout()->removeWidget(container);
    seatStrip_ = container;
    container->hide();
    hintLabel_->hide();
    nameLabel_->hide();
    containerFrame_->layout()->addWidget(container);
    if (const User *user = currentUser())
        nameLabel_->setText(user->getName());
    // The strip arrives as a plain QWidget, so its signal is looked up by name first; a strip
    // without it is accepted and simply never reports a number. The text has to be in Qt's
    // normalised form, without spaces, to be found.
    if (container->metaObject()->indexOfSignal("signal_previewNumChanged(int)") >= 0)
        connect(container, SIGNAL(signal_previewNumChanged(int)), this, SLOT(onPreviewNumChanged(int)));
}

int LargeClassExploreFrame::unreadCount() const
{
    ChatWebView *chat = chatWebView();
    ChatwebChannel *channel = chat ? chat->channel().data() : nullptr;
    return channel ? channel->getUnreadMsgNum() : 0;
}

// Sends the channel's count as it stands at the time of the call, so the order against
// resetUnread() matters: a report made before the reset carries the old number, one made after it
// carries what the reset left.
void LargeClassExploreFrame::reportUnread(bool shown)
{
    ChatWebView *chat = chatWebView();
    if (ChatwebChannel *channel = chat ? chat->channel().data() : nullptr)
        channel->onSendUnreadMessage(channel->getUnreadMsgNum(), shown);
}

void LargeClassExploreFrame::resetUnread()
{
    ChatWebView *chat = chatWebView();
    if (ChatwebChannel *channel = chat ? chat->channel().data() : nullptr)
        channel->resetUnreadMsgNum();
}

// Reads the count back from the text on the badge. "7" gives 7, "99+" is cut to "99" and gives
// 100, the lowest number it can stand for, and an empty badge gives 0.
int LargeClassExploreFrame::badgeCount() const
{
    if (!unreadBadge_)
        return 0;
    const QString shown = unreadBadge_->text();
    // A full badge ("99+") stands for more than 99 messages; read as a number it would say none.
    if (shown.endsWith(QLatin1Char('+')))
        return shown.chopped(1).toInt() + 1;
    return shown.toInt();
}

void LargeClassExploreFrame::clearBadge()
{
    if (!unreadBadge_)
        return;
    unreadBadge_->clear();
    unreadBadge_->hide();
}

void LargeClassExploreFrame::onPageSetupFinished()
{
    // A column that was never set up has no message frame to take the chat from.
    if (!isSetup_)
        return;
    // After a reset() the window is gone, so it is made again before the chat moves into it. The
    // number still on the tab's badge is then passed on, as the tab is no longer where the chat is
    // seen.
    createChatWindow();
    moveImFrameToChatWindow();
    emit NotificationCenter::instance()->signal_unreadMsgChanged(badgeCount());
    reportUnread(false);
}

// Returns true only when the chat really changed place. onShareScreenStarted() depends on this: if
// the chat was already in the window, stopping the share must leave it there.
bool LargeClassExploreFrame::moveImFrameToChatWindow()
{
    ImFrame *im = imFrame();
    if (!im || !chatWindow_ || chatWindow_->contentWidget() == im)
        return false;
    if (messageFrame_ && messageFrame_->layout())
        messageFrame_->layout()->removeWidget(im);
    chatWindow_->setContentWidget(im);
    return true;
}

void LargeClassExploreFrame::onShareScreenStarted()
{
    // While the class page is away the chat is reached through its floating window only.
    if (moveImFrameToChatWindow())
        chatMovedForShare_ = true;
}

void LargeClassExploreFrame::onShareScreenStopped()
{
    // Only what the share start moved goes back.
    if (chatMovedForShare_)
        takeImFrameBack();
    chatMovedForShare_ = false;
}

void LargeClassExploreFrame::takeImFrameBack()
{
    ImFrame *im = imFrame();
    // Nothing happens unless the window holds the chat at this moment, so the page reset, the end
    // of a share and reset() may each call this without knowing who came first.
    if (!chatWindow_ || !im || chatWindow_->contentWidget() != im)
        return;
    chatWindow_->removeContentWidget();
    if (messageFrame_ && messageFrame_->layout()) {
        im->setParent(messageFrame_);
        messageFrame_->layout()->addWidget(im);
        // Changing a widget's parent hides it in Qt, so it has to be shown again. It is added at
        // the end of the layout, which puts it back under the notice board.
        im->show();
    }
}

void LargeClassExploreFrame::onPageReset()
{
    if (!isSetup_)
        return;
    takeImFrameBack();
    if (chatWindow_)
        chatWindow_->hide();
    // With the chat tab selected the chat is on view again in the column, so its messages count as
    // read. With the member tab selected the count and the badge stay, since the user still cannot
    // see the chat.
    if (memberTab_ && !memberTab_->isSelected() && unreadBadge_) {
        resetUnread();
        reportUnread(true);
        clearBadge();
    }
}

void LargeClassExploreFrame::classBoardReady()
{
    ExploreFrame::classBoardReady();
    if (memberListView_)
        memberListView_->loadPage(memberListAddress());
}

QString LargeClassExploreFrame::memberListAddress() const
{
    ClientContext *ctx = context();
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    const bool student = user && user->isStudent();
    // Interactive mode needs class mode 3 and a class for which needLianMai() holds. If
    // backupMixStream is "true" as well, only students keep it: in the same class a teacher gets
    // the common list and a student the interactive one.
    const bool interactive = ctx->getClassMode() == 3 && entry && entry->needLianMai() &&
                             (ctx->getConfigValue(QStringLiteral("backupMixStream")) != QLatin1String("true") || student);
    QString url = ctx->getConfigValue(QStringLiteral("userListPageUrl"));
    url += interactive ? QStringLiteral("?classtype=interactive") : QStringLiteral("?classtype=common");
    url += ctx->getLanguage() == QLatin1String("en") ? QStringLiteral("&language=en") : QStringLiteral("&language=ch");
    // Without a class the status is sent as 1. An assistant using "en" in a common class of status
    // 2 gets "?classtype=common&language=en&classstatus=2&watcher=1&pcnewarch=1" after the
    // configured address.
    url += QStringLiteral("&classstatus=%1").arg(entry ? entry->getStatus() : 1);
    url += user && user->isAssistant() ? QStringLiteral("&watcher=1") : QStringLiteral("&watcher=0");
    url += QStringLiteral("&pcnewarch=1");
    return url;
}

void LargeClassExploreFrame::applyUserRole()
{
    if (!noticeBoard_)
        return;
    const User *user = currentUser();
    // setup() leaves the board editable for everyone; this narrows it to users who are not
    // students. With no user known, it is not editable.
    noticeBoard_->setEditable(user && !user->isStudent());
}

void LargeClassExploreFrame::resizeEvent(QResizeEvent *event)
{
    ExploreFrame::resizeEvent(event);
    // Keeps the seat area at four to three, with the fraction cut off: a column 340 pixels wide
    // gives a height of 255, and so does one of 341.
    if (containerFrame_ && isSetup_)
        containerFrame_->setFixedHeight(int(width() * 0.75));
}

bool LargeClassExploreFrame::eventFilter(QObject *watched, QEvent *event)
{
    // However the window came to be hidden, its messages count as read. The reset comes before the
    // report so the new count is sent, and the event still goes on to the base class.
    if (chatWindow_ && watched == chatWindow_ && event->type() == QEvent::Hide) {
        resetUnread();
        reportUnread(false);
    }
    return ExploreFrame::eventFilter(watched, event);
}

void LargeClassExploreFrame::onSendNotice(QString msg)
{
    ChatWebView *chat = chatWebView();
    if (ChatwebChannel *channel = chat ? chat->channel().data() : nullptr)
        channel->sendNoticeMsg(msg);
}

void LargeClassExploreFrame::onLargeClassMaskChanged(QString maskKey)
{
    // An empty key means no mask, so the area turns transparent; any other key brings the
    // placeholder picture back.
    if (containerFrame_)
        containerFrame_->setStyleSheet(QLatin1String(maskKey.isEmpty() ? kTransparentStyle : kPlaceholderStyle));
}

void LargeClassExploreFrame::showMessageFrame()
{
    if (chatTab_ && memberTab_)
        showChatSide(kTabUnselectedStyle);
}

// Shows the message side and hides the list, so that one of the two fills the column. It uses both
// tabs, both blocks and both sides unchecked; callers test the tabs first, and setup() creates the
// rest along with them.
void LargeClassExploreFrame::showChatSide(const char *chatTabStyle)
{
    messageFrame_->show();
    memberListView_->setShown(false);
    chatTab_->setStyleSheet(QLatin1String(chatTabStyle));
    memberTab_->setSelected(false);
    chatBlock_->show();
    memberBlock_->hide();
}

void LargeClassExploreFrame::showMemberTab()
{
    messageFrame_->hide();
    // The view's own show: it keeps the offline mask over the list while the chat is down.
    memberListView_->setShown(true);
    chatTab_->setStyleSheet(QLatin1String(kTabUnselectedStyle));
    memberTab_->setSelected(true);
    // Opening the list takes the raised-hand dot away, and onUserHandupNotify() keeps it off for
    // as long as this tab is selected.
    memberTab_->setRedDotVisible(false);
    chatBlock_->hide();
    memberBlock_->show();
}

void LargeClassExploreFrame::slotTabTitleClicked(bool)
{
    qDebug() << "LargeClassExploreFrame::slotTabTitleClicked";
    if (!chatTab_ || !memberTab_)
        return;
    // The tab is told by the signal's sender, so calling this slot directly, without a signal from
    // one of the tabs, changes nothing.
    if (sender() == chatTab_) {
        qDebug() << "slotTabTitleClicked chatbutton selected";
        showChatSide(kTabClickedStyle);
        // The report goes first so that it carries the count the user had when opening the chat.
        // The zero passed next resets the channel's count and clears the badge.
        reportUnread(true);
        slotImUnreadMsgChanged(0);
    } else if (sender() == memberTab_) {
        qDebug() << "slotTabTitleClicked memberlistbutton selected";
        showMemberTab();
        reportUnread(false);
    }
}

void LargeClassExploreFrame::selectChatTab()
{
    if (!chatTab_ || !memberTab_)
        return;
    showChatSide(kTabSelectedStyle);
    memberTab_->setText(text("memberListTitleTab").arg(0));
}

void LargeClassExploreFrame::setShowMemberCount()
{
    if (memberTab_)
        memberTab_->setText(text("memberListTitleTab").arg(LargeClassStudentInfo::instance()->memberCount()));
}

void LargeClassExploreFrame::onMemeberChanged(int num)
{
    // Limits how often the tab text changes. The first change is shown at once and starts the
    // timer; further ones only store their number until it fires. Three changes within one period
    // therefore set the text twice: at the first change and at the end of the period.
    if (!memberTimerId_) {
        memberTimerId_ = startTimer(kMemberCountPeriodMs, Qt::CoarseTimer);
        setShowMemberCount();
    }
    pendingMemberCount_ = num;
}

void LargeClassExploreFrame::timerEvent(QTimerEvent *event)
{
    // Qt never gives out 0 as a timer number, so 0 stands for "not running". Timers of the base
    // class are passed on to it.
    if (event->timerId() != memberTimerId_ || !memberTimerId_) {
        ExploreFrame::timerEvent(event);
        return;
    }
    // With a negative number the text is left alone and the timer keeps running, to look again
    // after the next period. Otherwise the text takes the count held by LargeClassStudentInfo, not
    // the stored number, and the timer stops so the next change shows at once.
    if (pendingMemberCount_ < 0)
        return;
    setShowMemberCount();
    killTimer(memberTimerId_);
    memberTimerId_ = 0;
}

void LargeClassExploreFrame::onPreviewNumChanged(int num)
{
    qDebug() << "LargeClassExploreFrame::onPreviewNumChanged:" << num;
    if (!containerFrame_)
        return;
    if (num > 0) {
        hintLabel_->hide();
        nameLabel_->hide();
        if (seatStrip_)
            seatStrip_->show();
        containerFrame_->setStyleSheet(QLatin1String(kTransparentStyle));
        // Remembers until reset() that the seats have been in use. The hint below needs this, so
        // before the first seat is taken a teacher sees just the placeholder picture.
        seatsShown_ = true;
        return;
    }
    if (seatStrip_)
        seatStrip_->hide();
    containerFrame_->setStyleSheet(QLatin1String(kPlaceholderStyle));
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    if (seatsShown_ && entry && entry->getStatus() == 2 && user && user->isTeacher()) {
        hintLabel_->show();
        nameLabel_->show();
    }
}

void LargeClassExploreFrame::onUserHandupNotify(const UserState *state)
{
    if (!state || !memberTab_)
        return;
    qDebug().noquote() << "LargeClassExploreFrame::onUserHandupNotify:userId=" + state->getId() + ",handup="
                       << state->isHandUp();
    if (state->getId().isEmpty())
        return;
    // The dot stands for any raised hand, not just this user's: if one student lowers a hand while
    // another's is still up, the dot stays.
    const bool handUp = state->isHandUp() || UserManager::instance()->isAnyHandUp();
    memberTab_->setRedDotVisible(handUp && !memberTab_->isSelected());
}

void LargeClassExploreFrame::slotImUnreadMsgChanged(int num)
{
    if (!chatWebView()) {
        qDebug() << "LargeClassExploreFrame::slotImUnreadMsgChanged:imController is null";
        return;
    }
    // A missing badge is treated as a count of zero. That leads to the early return below, before
    // the badge is used.
    if (num < 0 || !unreadBadge_)
        num = 0;
    // During a share the chat is in the floating window. If that is open, new messages are read as
    // they come; if not, the number goes out through the notification center.
    if (MainWindow *window = MainWindow::instance(); window && window->isSharingScreen()) {
        if (chatWindow_ && chatWindow_->isVisible())
            resetUnread();
        else
            emit NotificationCenter::instance()->signal_unreadMsgChanged(num);
    }
    // The selected tab is told by its block's own state: while the column itself is hidden (the
    // page not shown yet or put away) no block reads visible, and the chat tab would get a badge.
    if ((chatBlock_ && !chatBlock_->isHidden()) || num < 1) {
        resetUnread();
        clearBadge();
        return;
    }
    // The cut is at 100: 99 is shown as "99", while 100 and everything above it become "99+",
    // which badgeCount() knows how to read.
    unreadBadge_->setText(num < 100 ? QString::number(num) : QStringLiteral("%1+").arg(99));
    unreadBadge_->show();
}

void LargeClassExploreFrame::slot_chatBtnClicked()
{
    if (!chatWindow_ || !chatWindow_->isHidden())
        return;
    // The count is reported but not reset here; that happens in eventFilter() when the window is
    // hidden again.
    reportUnread(true);
    clearBadge();
    if (MainWindow *window = MainWindow::instance()) {
        // The window's lower right corner is placed 70 pixels left of and 20 above that of the
        // main window. For a main window of 1280 by 800 at the screen's origin the corner is
        // (1210, 780), so a chat window of 360 by 500 starts at (850, 280).
        const QPoint corner = window->mapToGlobal(QPoint(window->width(), window->height())) - QPoint(70, 20);
        chatWindow_->move(corner - QPoint(chatWindow_->width(), chatWindow_->height()));
    }
    chatWindow_->show();
    emit NotificationCenter::instance()->signal_showPopWindow(chatWindow_, true);
}

// Returns an empty string, and leaves the size untouched, when there is no current class. The size
// is optional and depends on which of the two pages is chosen.
QString LargeClassExploreFrame::inviteAddress(QSize *dialogSize)
{
    const ClassEntry *entry = currentClass();
    if (!entry)
        return QString();
    const QString base = context()->getConfigValue(QStringLiteral("startPageUrl"));
    if (entry->isSpeedClass()) {
        if (dialogSize)
            *dialogSize = QSize(320, 220);
        return QStringLiteral("%1speedClass/share?command=%2&lesson_id=%3")
            .arg(base, entry->command(), entry->getClassUniqueId());
    }
    if (dialogSize)
        *dialogSize = QSize(420, 320);
    // The title is free text, so it is encoded to keep a character such as "&" from ending the
    // parameter: "A&B" becomes "A%26B". All four values go into one arg() call, since in a chain
    // of calls the "%26" could be taken for a place marker.
    return QStringLiteral("%1speedClass/share-web?command=%2&lesson_id=%3&lesson_title=%4")
        .arg(base, entry->command(), entry->getClassUniqueId(),
             QString::fromLatin1(QUrl::toPercentEncoding(entry->getTitle())));
}

void LargeClassExploreFrame::inviteStudentButtonClicked()
{
    QSize size;
    const QString url = inviteAddress(&size);
    if (url.isEmpty()) {
        qWarning() << "classEntry is NULL";
        return;
    }
    qDebug().noquote() << "LargeClassExploreFrame::inviteStudentButtonClicked:" << loggedMessage(url);
    auto *dialog = new SpeedClassShareDialog(this);
    // Each click makes a new dialog, and this attribute makes it delete itself when closed, so no
    // pointer to it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(size);
    dialog->setDialogOption(true);
    if (MainWindow *window = MainWindow::instance())
        dialog->move(window->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    dialog->openUrl(url, QString());
}

void LargeClassExploreFrame::classStatusUpdated(const ClassEntry *entry)
{
    ExploreFrame::classStatusUpdated(entry);
    if (!entry || !isSetup_)
        return;
    const int status = entry->getStatus();
    // Statuses 3 and 4 both take the seat strip away and show the notice board; only 3 goes on to
    // reduce the column to its chat side.
    if (status == 3 || status == 4) {
        if (seatStrip_)
            seatStrip_->hide();
        noticeBoard_->show();
    }
    if (status != 3)
        return;
    // In record mode 4 the seat area keeps its place, which classReplayReady() relies on when it
    // makes that area transparent.
    if (entry->getRecordMode() != 4)
        containerFrame_->hide();
    messageFrame_->show();
    memberListView_->hide();
    memberTab_->hide();
    chatBlock_->hide();
    memberBlock_->hide();
    chatTab_->setStyleSheet(QLatin1String(kTabUnselectedStyle));
}

void LargeClassExploreFrame::classEnd(const ClassEntry *entry)
{
    ExploreFrame::classEnd(entry);
    classStatusUpdated(entry);
    if (!containerFrame_)
        return;
    // Comes after the status update, so the placeholder is the last style set, and a hint left
    // over from empty seats does not stay on top of it.
    containerFrame_->setStyleSheet(QLatin1String(kPlaceholderStyle));
    hintLabel_->hide();
    nameLabel_->hide();
}

void LargeClassExploreFrame::classReplayReady(const ClassEntry *entry)
{
    if (!entry || !containerFrame_)
        return;
    if (entry->getRecordMode() == 4)
        containerFrame_->setStyleSheet(QLatin1String(kTransparentStyle));
    else
        containerFrame_->hide();
}
