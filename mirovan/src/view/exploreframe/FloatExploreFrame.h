#pragma once
// The teacher's floating tool bar of the class page: a frameless window docked against the right
// edge of the class board, a dark column of icon buttons that can widen itself to show one side
// panel (the courseware list or the student ranking), and the cloud-box and chat windows and the
// button popups it places beside itself. The class page creates one per page, sets it up once,
// docks it and shows it once the board is ready.
#include "model/ClassEntry.h"
#include "model/LeaveFrom.h"
#include "view/chatviews/SmallClassChatView.h"
#include "view/common/FrameBase.h"
#include "view/exploreframe/UserToolCasePopup.h"
#include "view/toolcase/ToolCasePopUp.h"
#include "view/virovovuviews/SaveBlackboradPopView.h"

#include <QPointer>

class ChatWebView;
class ClassEntry;
class CloudBoxFrame;
class MoveableFrame;
class QLabel;
class QTimer;
class QToolButton;
class RewardPopViewRight;
class SmallclassChangeLayoutBtn;
class StudentRankFrame;

class FloatExploreFrame : public FrameBase
{
    Q_OBJECT
public:
    static constexpr int barWidth = 54;
    static constexpr int slideTickMs = 15;
    static constexpr int coursewarePanelWidth = 206;
    static constexpr int rankPanelWidth = 350;

    explicit FloatExploreFrame(QWidget *parent);
    ~FloatExploreFrame() override;

    virtual void setup();
    // Re-installs the tool bar as the cloud-box window's event filter.
    virtual void watchCloudBoxWindow();
    virtual void reset();
    // Every variant is compiled with this header, so no empty virtual is kept here to hold the slot order.
    virtual void fadeOutWindows();
    virtual void fadeInWindows();
    virtual int dockedWidth() const { return width(); }

    ChatWebView *imController() const { return m_imController; }
    void setStreamOpened(bool opened) { m_bStreamOpened = opened; }
    bool isStreamOpened() const { return m_bStreamOpened; }
    void checkButton(const QString &objectName, bool checked);
    void hidePopups();
    void setTopSpacerHeight(int height);
    void setLayoutSwitchVisible(bool visible);
    void setLayoutSwitchText(bool sixSeats);
    void setChatWindowOnTop(bool onTop);
    // Keeps the tool bar above other windows (while a full-screen share hides the class) or not;
    // a shown bar stays shown.
    void setFloatFrameOnTop(bool onTop);
    void updateMuteAllButton();
    bool hasChatButton() const;
    bool isStudentRankEnabled() const;
    bool canSignIn() const;
    void updateControlBarVisibility();
    void setScreenSharing(bool sharing);

    SaveBlackboradPopView *saveBoardPopupView() const { return saveBoardPopup; }
    // Read by the class page, the board and tests.
    int panelState() const { return m_panelState; }
    QFrame *barFrame() const { return m_barFrame; }
    QFrame *controlBar() const { return m_controlBar; }
    QFrame *topSpacer() const { return m_topSpacer; }
    QFrame *sidePanel() const { return m_sidePanel; }
    QFrame *rankPanel() const { return m_rankPanel; }
    MoveableFrame *cloudBoxWindow() const { return m_cloudBoxWindow; }
    CloudBoxFrame *cloudBoxFrame() const { return m_cloudBoxFrame; }
    StudentRankFrame *studentRankFrame() const { return m_studentRankFrame; }
    SmallClassChatView *chatWindow() const { return m_chatWindow; }
    QLabel *unreadLabel() const { return m_unreadLabel; }
    RewardPopViewRight *rewardPopup() const { return m_rewardPopup; }
    ToolCasePopUp *toolCasePopup() const { return m_toolCasePopup; }
    UserToolCasePopup *userToolCasePopup() const { return m_userToolCasePopup; }
    SmallclassChangeLayoutBtn *layoutSwitchButton() const { return m_layoutSwitchButton; }
    bool isSlideRunning() const;
    int slideStepPixels() const { return m_slideStep; }

public slots:
    virtual void slot_UnfinishedClassJoin(const ClassEntry *classEntry);
    virtual void slot_ClassLeave(const ClassEntry *classEntry, eLeaveFrom reason);
    virtual void slot_ClassboardReady();
    virtual void showMessageFrame();
    virtual void onRevokeAuthorizeAllUsers();
    virtual void classStatusUpdated(const ClassEntry *classEntry);
    virtual void classStarted(const ClassEntry *classEntry);
    virtual void classEnd(const ClassEntry *classEntry);
    virtual void onResetUnReadMsg();
    // The board's share ended. Public, unlike its fellow button slots, because the teacher board
    // wires its share end to it with a typed connection.
    void onUnShareScreen();

signals:
    // Declared for the tool bar variants with an online test button.
    void signal_onlineTest();
    void signal_shareScreen();
    // The teacher's save-blackboard popup went; the popup is made here, and the dock collapses on this.
    void signal_saveBoardPopupHidden();

protected slots:
    void slotImUnreadMsgChanged(int num);
    void shrinkFrame();
    void enableUserOperate(bool enabled);
    void toggleCloudbox();
    void toggleCoursewareMgr();
    void toggleStudentRank();
    void toggleMuteAllAudio();
    void toggleAuthorizeAll(bool authorize);
    void singleStepMove();
    void onDocNavListHidden();
    void onHideCloudbox();
    void onShareScreen();
    void onSignIn();
    void onChat();
    void slot_saveBlackBoard();
    void onOpenLocalMedia();
    void onRewardPopClosed();
    void toggleAwardPartialUser();
    void closeUnusedWnd();
    void beforeUploadFileSelecting();
    void slot_unmuteActor(QString &id);
    void slot_onClickToolCaseBtn(bool);
    void slot_onHideToolCaseBtn();
    void slot_onClickUserToolCaseBtn(bool);
    void slot_onHideUserToolCaseBtn();
    void onChangeLayoutClicked();
    void slot_ChatBtnClicked();
    void slot_largeClassSignInViewVisible(bool visible);

protected:
    virtual QFrame *setupControlBar();

    QToolButton *createToolButton(const QString &objectName, const QString &iconName, const QString &textKey,
                                  bool checkable);
    void restyleToolButton(const QString &objectName, const QString &iconName, const QString &textKey,
                           bool checkable);
    // Fixes the window's width to barFrame's and docks it on the class page.
    void dockToBoard();
    // The start of a tool-case button's click: false when the click only closes the open popup.
    bool startToolCaseClick(const QString &button);
    // Sizes the popup, shows it left of the anchor button and marks a tool case open.
    void showToolCasePopup(BasePopupView *popup, int width, int height, const QString &anchor, int offsetX,
                           int offsetY);
    // Students and trial lessons save at once; a teacher asks for the save popup.
    void requestSaveBoard();
    // The message button's unread badge of a bar a class kind builds itself.
    void setUnreadLabel(QLabel *label) { m_unreadLabel = label; }

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QFrame *m_barFrame = nullptr;
    QFrame *m_controlBar = nullptr;
    // Guarded, not plain: the save popup deletes itself when closed.
    QPointer<SaveBlackboradPopView> saveBoardPopup;
    QPointer<ToolCasePopUp> m_toolCasePopup;
    bool toolCasePopupShown = false;

private:
    int resizeBarFrame(int panelWidth);
    void startSlide(int delta, int duration);
    void finishSlide();
    // Stops the slide's timer and enables the bar and its column again.
    void stopSlide();
    void collapsePanels();
    void attachDocNavList();
    void createChatWindow();
    void createCloudBoxWindow();
    void popStreamOpenedTip();
    // The student group windows the fade hooks reach.
    QList<QWidget *> studentGroupWindows() const;
    // The anchor's rectangle, mapped from global into the tool bar's parent, lies inside it.
    bool insideParent(const QWidget *window) const;

    bool isSetup = false;
    QFrame *m_sidePanel = nullptr;
    MoveableFrame *m_cloudBoxWindow = nullptr;
    QFrame *m_rankPanel = nullptr;
    ChatWebView *m_imController = nullptr;
    CloudBoxFrame *m_cloudBoxFrame = nullptr;
    StudentRankFrame *m_studentRankFrame = nullptr;
    QPointer<QWidget> m_docNavList;
    QTimer *m_slideTimer = nullptr;
    int m_slideDuration = 150;
    int m_panelState = 0;
    int m_slideRemaining = 0;
    int m_slideStep = 0;
    QLabel *m_unreadLabel = nullptr;
    RewardPopViewRight *m_rewardPopup = nullptr;
    QFrame *m_topSpacer = nullptr;
    bool keepOpenOnDeactivate = false;
    bool chatWindowPlaced = false;
    QPointer<UserToolCasePopup> m_userToolCasePopup;
    bool signInShown = false;
    bool m_bStreamOpened = false;
    SmallclassChangeLayoutBtn *m_layoutSwitchButton = nullptr;
    // Guarded, not plain: the chat window belongs to the host widget, which deletes it on its own schedule.
    QPointer<SmallClassChatView> m_chatWindow;
    bool cloudBoxFirstShow = true;
    bool rankPageLoaded = false;
};
