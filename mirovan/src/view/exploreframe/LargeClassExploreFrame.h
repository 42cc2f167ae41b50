#pragma once
// The explore column of a large class for teachers and assistants: the seat container (the
// seat strip, or a placeholder picture while no seat is shown), an optional button that invites
// students, a chat tab and a member tab, the message frame (notice board and chat) and the member
// list page. It keeps the tab titles, the unread badge and the member tab's hands-up mark, moves
// the chat into a floating chat window while the class page is shown and follows the class
// status. Students get StudentLargeClassExploreFrame.
#include "view/exploreframe/ExploreFrame.h"

#include <QPointer>
#include <QSize>

class ChatView;
class MemberListWebView;
class NoticeBoardFrame;
class QLabel;
class QPushButton;
class TabBtnMemberListView;
class UserState;

class LargeClassExploreFrame : public ExploreFrame
{
    Q_OBJECT
public:
    // The member tab's title is refreshed at most once per this period.
    static constexpr int kMemberCountPeriodMs = 5000;

    explicit LargeClassExploreFrame(QWidget *parent);
    ~LargeClassExploreFrame() override;

    void setup() override;
    void reset() override;
    void setActorsPreviewFrame(QWidget *container) override;
    void onPageSetupFinished() override;
    void onPageReset() override;
    void applyUserRole() override;
    // The teacher's own screen share: the chat goes into its floating window and, when the
    // share start put it there, comes back at the end.
    void onShareScreenStarted() override;
    void onShareScreenStopped() override;
    QWidget *createTitleBar() override;

    // The invitation page of the current class and the dialog size it is shown in; an empty
    // address without a class.
    static QString inviteAddress(QSize *dialogSize = nullptr);

    QFrame *seatContainer() const { return containerFrame_; }
    QFrame *messageFrame() const { return messageFrame_; }
    QPushButton *chatTab() const { return chatTab_; }
    TabBtnMemberListView *memberTab() const { return memberTab_; }
    QLabel *chatTabBlock() const { return chatBlock_; }
    QLabel *memberTabBlock() const { return memberBlock_; }
    QLabel *unreadBadge() const { return unreadBadge_; }
    QLabel *hintLabel() const { return hintLabel_; }
    QLabel *nameLabel() const { return nameLabel_; }
    QPushButton *inviteButton() const { return inviteButton_; }
    NoticeBoardFrame *noticeBoard() const { return noticeBoard_; }
    MemberListWebView *memberListView() const { return memberListView_; }
    ChatView *chatWindow() const;

public slots:
    void classBoardReady() override;
    void classEnd(const ClassEntry *entry) override;
    void classStatusUpdated(const ClassEntry *entry) override;
    virtual void showMessageFrame();
    virtual void classReplayReady(const ClassEntry *entry);
    void inviteStudentButtonClicked();
    void slot_chatBtnClicked();

private slots:
    void slotImUnreadMsgChanged(int num);
    void onMemeberChanged(int num);
    void onPreviewNumChanged(int num);
    void onSendNotice(QString msg);
    void slotTabTitleClicked(bool checked);
    void onUserHandupNotify(const UserState *state);
    void onLargeClassMaskChanged(QString maskKey);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createSeatContainer();
    void connectChannels();
    void selectChatTab();
    // The message frame instead of the member list, the chat tab in the given look.
    void showChatSide(const char *chatTabStyle);
    void showMemberTab();
    void setShowMemberCount();
    void clearBadge();
    // The number the unread badge shows, 0 when it is empty.
    int badgeCount() const;
    // The chat frame back from the floating window into the message frame.
    void takeImFrameBack();
    // The chat frame out of the message frame into the floating window; false when it was there.
    bool moveImFrameToChatWindow();
    void createChatWindow();
    int unreadCount() const;
    void reportUnread(bool shown);
    void resetUnread();
    QString memberListAddress() const;

    bool isSetup_ = false;
    MemberListWebView *memberListView_ = nullptr;
    QFrame *containerFrame_ = nullptr;
    QFrame *messageFrame_ = nullptr;
    NoticeBoardFrame *noticeBoard_ = nullptr;
    QPointer<QWidget> seatStrip_;
    QLabel *hintLabel_ = nullptr;
    QLabel *nameLabel_ = nullptr;
    int pendingMemberCount_ = 0;
    int memberTimerId_ = 0;
    QLabel *unreadBadge_ = nullptr;
    QPointer<ChatView> chatWindow_;
    bool seatsShown_ = false;
    bool chatMovedForShare_ = false;
    QPushButton *inviteButton_ = nullptr;
    QPushButton *chatTab_ = nullptr;
    TabBtnMemberListView *memberTab_ = nullptr;
    QLabel *chatBlock_ = nullptr;
    QLabel *memberBlock_ = nullptr;
};
