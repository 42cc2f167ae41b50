#pragma once
// The student's class board: follows the teacher (who is in the room, his working space for the
// slide area), raises and lowers the student's hand from the hands-up button, masks the content
// while no video is in the core video, and takes the teacher's class-wide tool commands only from
// the teacher or an assistant. Joins the whiteboard as a member (seat role 2). Main thread only.
#include "controller/upplatformlistmanager/UpplatformListManager.h"
#include "view/classboard/ClassBoard.h"
#include "view/common/widgets/AnimationButton.h"
#include "view/dialog/ConfirmDialog.h"
#include "modules/watermark/WatermarkFrame.h"
#include "view/common/FrameBase.h"

#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QUrl>

#include <memory>

class HandsUpHandler;
class SlideAdapter;
class SpeakingTimeHandler;
class StreamTalkerPingAcker;
class QJsonObject;
class SmallClassGroupWidget;
class StudentTimerController;
class StudentResponderController;
class WebOnlineTestDialog;
class QPushButton;
class QTimer;

class StudentClassBoard : public ClassBoard
{
    Q_OBJECT
public:
    // After the button is let go the hand stays up for this many release ticks.
    static constexpr int kHandsUpReleaseTicks = 3;
    static constexpr int kHandsUpReleaseTickMs = 1000;
    // Entering a running class without its teacher shows that he is away this much later.
    static constexpr int kTeacherAbsentMaskMs = 10000;

    explicit StudentClassBoard(QWidget *parent);
    ~StudentClassBoard() override;

    void setup() override;
    void reset() override;
    void enterFeatureSessions() override;

    // The teacher's slide size, 0 until the teacher announced one.
    int workingspaceWidth = 0;
    int workingspaceHeight = 0;

    // The teacher's user id while the teacher is in the room, else empty.
    QString teacherId() const { return teacherId_; }
    AnimationButton *handsUpButton() const { return handsUpButton_; }
    QLabel *handsUpTip() const { return handsUpTip_; }
    // The teacher-absent wait (kTeacherAbsentMaskMs); tests shorten it. A wait already running
    // starts over with the new length.
    void setTeacherAbsentMaskMs(int milliseconds);
    HandsUpHandler *handsUpHandler() const { return handsUpHandler_; }
    // Whether the sender the server names may command the class: the teacher or an assistant.
    static bool isClassCommandSender(const QString &senderId);

    // Results of the stream-talk invitation prompt.
    enum PromptResult { PromptAgreed = 0, PromptRefused = 1, PromptTimedOut = 2, PromptNotShown = 3 };
    // Seconds the student has to answer an invitation: the setting when above 0, else 10.
    static int streamTalkPromptSeconds();
    // Asks the student to talk; the refusals tell the teacher why ("manual", "timeout", "busy").
    int waitStreamTalkPrompt();
    void closeStreamTalkPrompt();
    ConfirmDialog *streamTalkPrompt() const { return streamTalkPrompt_; }
    int streamTalkPromptCountdown() const { return promptCountdown_; }
    StreamType authorizedStreamType() const { return authorizedStreamType_; }
    // The users the teacher took on stage, over the board's remote streams.
    UpplatformListManager *upplatformListManager() const { return upplatform_.get(); }
    const QList<UpplatformStreamHolder> &streamHolders() const { return streamHolders_; }

    // The documents the teacher opened, by document id, and the one shown in the slider frame.
    QStringList openDocumentIds() const { return documents_.keys(); }
    SlideAdapter *currentDocument() const;
    // An open document by its id; null when the teacher opened none of that id.
    SlideAdapter *document(const QString &docId) const { return documents_.value(docId).data(); }
    // The teacher's last page, step and scroll rate (-1, -1 and 0 before any).
    int lastDocPage() const { return lastPage_; }
    int lastDocStep() const { return lastStep_; }
    double lastDocScrollRate() const { return lastScrollRate_; }
    // The address a student's H5 page opens: the class watermark and its number in the query.
    static QString watermarkedAddress(const QString &address, const QString &watermark, int number);

    // The student's buttons beside the content: chat (with its unread count), save blackboard.
    QPushButton *chatButton() const { return chatButton_; }
    QLabel *unreadLabel() const { return unreadLabel_; }
    QPushButton *saveBlackboardButton() const { return saveBlackboardButton_; }
    QPushButton *rankButton() const { return rankButton_; }
    QWidget *groupWidget() const;
    // The group ranking page of a small class; the token travels as a query item.
    QUrl rankPageAddress() const;
    FrameBase *slideRefreshFrame() const { return slideRefreshFrame_; }
    // The mask the board shows, by its UI text key.
    QString currentMaskKey() const { return maskKey(); }

    // The large class: the teacher's last "addStream" and the two addresses taken from it.
    QString largeClassStreamRecord() const { return largeClassStreamRecord_; }
    QString screenStreamUrl() const { return screenStreamUrl_; }
    QString teacherStreamUrl() const { return teacherStreamUrl_; }
    bool isLinkedUp() const;
    StreamTalkerPingAcker *streamTalkerPingAcker() const { return pingAcker_; }
    PreviewVideoHolder *linkUpSeat() const { return linkUpSeat_; }
    // The 16:9 area of the large class, its explore column and the teacher's name under his seat.
    FrameBase *largeClassControlFrame() const { return largeClassControlFrame_; }
    QLabel *teacherNameLabel() const { return teacherNameLabel_; }
    WatermarkFrame *watermarkFrame() const { return watermarkFrame_; }
    bool isChangingLine() const { return lineChanging_; }
    // A teacher's floating seat (x, y, w of his cw x ch reference) on this reference size; a null
    // rectangle when his reference size is below 1.
    static QRect floatSeatRect(const QSize &reference, int cw, int ch, int x, int y, int w, bool wide);
    // The largest 16:9 rectangle with a height that is a multiple of 9, centred in the size.
    static QRect largeClassArea(const QSize &board);

    // The whiteboard permissions: bit 1 courseware, bit 2 drawing.
    enum VirovovuStatus { DocGranted = 1, DrawGranted = 2, BothGranted = 3, DocWithdrawn = -2, DrawWithdrawn = -3 };
    int virovovuStatus() const { return virovovuStatus_; }
    void setVirovovuStatus(int status);

    // The red-packet interaction page, preloaded hidden in a same-city class.
    WebOnlineTestDialog *interactionDialog() const;
    int interactionMode() const { return interactionMode_; }
    int interactionId() const { return interactionId_; }
    // The page commands a "startRP" gives this student: a stop and a start for each entry of the
    // diamond list that names him; none for another packet kind.
    static QStringList redPacketStartCommands(const QJsonObject &command, const QString &userId,
                                              const QString &userName, const QString &avatar);
    StudentResponderController *responderController() const;
    StudentTimerController *timerController() const { return timer_; }
    ConfirmDialog *signInDialog() const { return signInDialog_; }
    // The running online test shown in the quiz window; -1 when none.
    int currentTestId() const { return currentTestId_; }
    // A student's quiz strip address in a large class, the question type percent-encoded.
    static QString largeClassTestUrl(const QString &base, const QString &questionType);
    // The student's note board of a width x height place for the teacher's pw x ph panel: the
    // drawing areas below the 45-pixel headers share the teacher's aspect.
    static QSize noteBoardFit(int width, int height, int pw, int ph);
    // The teacher's note canvas the note board was laid out for, 0 x 0 before any.
    QSize noteCanvasSize() const { return QSize(noteCanvasWidth_, noteCanvasHeight_); }
    // The student's own tool views close with the class's tool dialogs.
    void closeClassToolDialogs() override;
    // The course area with or without the note board: the core video's window and the
    // whiteboard follow the new layout.
    void showCourseArea() override;
    void showCourseAreaAndNoteArea() override;

public slots:
    void exitClassRoom(eLeaveFrom leaveMode = eLeaveFrom(0)) override;
    void classStarted(const ClassEntry *classEntry) override;
    void classEnd(const ClassEntry *classEntry) override;
    void updateWorkingspace(int width, int height);
    void handsUpBtnPress();
    void handsUpBtnRelease();
    void onHandsUpReleaseTimeout();
    void onHandsUpUpdated(bool raised);
    void onOnlineTestStarted(int testId, QString url, QString args);
    void onOnlineTestStoped(int testId, QString args);
    void onOnlineTestCloseDialog(int testId, QString args);
    void onOnlineTestDelayCloseDialog(int testId, QString args);
    void openOnlineTestFor1vN(int testId, QString url, QString args);
    void openOnlineTestForLargeClass(int testId, QString url, QString args);
    void onOnlineTestStopedForLargeClass(int testId);
    // The class-wide tool commands as the session delivers them, with their sender.
    void onReceivedToolCommand(const QString &api, const QString &command, const QString &version,
                               const QString &senderId);
    void onUserStreamAuthorizedFromStreamSession(QString userId, StreamType streamType, bool prompt);
    void onControlUserStream(QString userId, StreamType streamType);
    void userAuthorizedStream(QString userId, StreamType streamType, bool prompt);
    // The teacher's document commands, taken only from the teacher or an assistant.
    void onRecivedOnlineDocCmd(const QString &msg, const QString &version, const QString &senderId);
    bool onOpenDoc(QString docID, uint type, QString url, QString name = QString(),
                   QStringList backupUrls = QStringList());
    bool onRemoveDoc(QString docID);
    bool onGotoDocPage(QString docID, int pageIndex, int stepIndex);
    bool onScrollPage(QString docID, int pageIndex, double rate);
    void onLineDocumentMouseEvent(int type, int x, int y, int width, int height, QString uid, QString name,
                                  bool isself);
    void onSlideMouseMove(int type, QPoint point, QSize rect);
    void slot_btnRefresh();
    // The end of a courseware reload: the refresh shade goes before its own time-out.
    void load_loadend();
    void slot_jspenetratecmd(QString docid, int ipageid, int istepid, QString strcmd, QString strstudenid);
    // A page turn the student's own courseware bar reports: ignored, the teacher's turns lead.
    void slot_gotoPage(QString strid, int pageIndex, int stepIndex);
    void slot_receivejspenetratecmd(QString strdocid, int ipageid, int istepid, QString strcmd) override;
    // Gather mode covers the courseware page: the page hears that it is hidden, then shown again.
    void slot_gatherOpen() override;
    void slot_gatherClose() override;

    // The teacher's floating seats, mirrored.
    void onReceivedChangePreviewToFloat(QString userId, StreamType streamType);
    void onReceivedFloatPreviewGeometryChanged(QString userId, StreamType streamType, QRect rect);
    void onReceivedChangeFloatToPreview(QString userId, StreamType streamType);

    void slot_studentChatBtnPressed();
    void slot_unreadMsgChanged(int count);
    void slot_studentSaveBlackboardBtnPressed();
    void slot_updateGroupInfo();
    void slot_showGroupToast();
    void slot_studentRankButtonClicked();
    void slot_saveBlackBoard() override;
    void setSaveBlackboardButtonVisible(bool visible);
    void adjustBtnsSizePos();

    void showTeacherOutofClassRoomMask();
    void onNetSessionResumed();
    void slot_onTeacherOffline();

    // Whiteboard permissions and the teacher's remote view commands.
    void onSetVirovovuColor(QRgb color);
    void onSetSlideVisible(bool visible);
    void slot_authorizedCourswareChanged(QString studentid, bool bauthorize);
    void showAuthorizeCoursware(bool) {}

    // The large-class link-up and playback.
    void onStreamTalkerPingTimeout(QString userId);
    void onChangeStreamCDN(QString foreCdnUrl, QString cdnUrl);
    void onLargeClassPlayError(int errorCode);
    void onLargeClassPlayStatus(int statusCode, int currentLineIndex);
    void onFirstVideoFrameDecoded(QString streamUrl);
    void onLargeClassStreamRepushed(QString streamUrl);
    void onTeacherOffline();
    void onTeacherOnline();
    void onTeacherIdChanged();

    // The roll-call and red-packet sessions' start, close, award and stop are slots of the board's
    // ClassWebTools, which connects them and holds their windows; the board keeps no copy of them.
    // Red packets: the red-envelope tool and the interaction page.
    void onReceivedRedPacketCmd(QString strCommand, QString strVersion);
    void onRedReadyHandle();
    void onForciblyStopRPInteraction();

    // The teacher's timer, mirrored by the timer controller.
    void onRecievedTimerCmd(const QString &msg, const QString &version);

    // The large class's roll call: the student answers within the teacher's seconds.
    void onLargeClassSignIn(const QString &cmd, const QString &ver);
    void onLargeClassSignOut(const QString &cmd, const QString &ver);

signals:
    // A tool command of the teacher or an assistant that passed the sender check; the tools take it.
    void signal_toolCommand(QString api, QString command, QString version);

protected slots:
    void streamAdded(QString info) override;
    void streamRemoved(QString info) override;
    void updateUserState(const UserState *state) override;
    void windowStateChanged(Qt::WindowStates states) override;
    void contentFrameResized() override;
    void resizeMaskFrame() override;
    void resizeWhiteboard() override;
    void resizeReplayFrame() override;
    void adjustCurrentDocSizePos() override;
    void restoreChildWindow() override;
    void changePreviewToCoreVideo(const PreviewVideoHolder *holder) override;
    void onDesktopRecordFailed(int code, QString message) override;
    void onDocAreaRecordFailed(int code, QString message) override;
    void postExitClassRoom() override;
    void doReplay(QStringList urls) override;
    void onStreamDeviceStatusChanged(QString userId, StreamType type, StreamDeviceStatus status) override;
    void onEnableStreamTalk(bool enable) override;
    void pendingStreamTalkTimeout(QString userId) override;
    User *userJoined(QString info) override;
    User *userJoinedAck(QString info) override;
    QString userLeft(QString info) override;
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void onNetworkStateChanged(bool connected) override;
    void streamContextInitialized() override;
    void postStreamAdded(PlayerEntry *entry) override;
    void postStreamRemoved(PlayerEntry *entry) override;
    void windowMoved() override;
    // The whiteboard tool bar takes the size of the new mode.
    void switchVirovovuMode(bool on) override;

protected:
    void initContentMode() override;
    void connectRecordSignals() override;
    void flipContentToSlide() override;
    void flipContentToVideo() override;
    void maskContentFrame(const QString &textKey, bool flag) override;
    void unmaskContentFrame() override;
    void hideClassToolPopups() override;
    // The large class places the explore frame in its own layout: it is not docked.
    void dockFixedExploreFrame(QWidget *exploreFrame) override;
    void adjustFloatPreviewFramePos() override;
    virtual void showWelcomeMask();
    // No switchMainstreamToCoreVideo here: only the same-city board shows the main stream, and its
    // own override flips the content around the base operation.
    void tempHideContentOnGatherOpen() override;
    void recoverDisplayContentOnGatherStop() override;
    void onShareScreen() override;
    void unshareScreen() override;
    virtual QPushButton *createIconButton(const QString &name, QSize size, const QString &icon,
                                          const QString &hoverIcon, const QString &toolTip);
    void onCoreVideoCleared() override;
    QObject *currentDocAdapter() override;
    QFrame *createContentFrame() override;
    void updateHandsUpButton();
    void placeHandsUpButton();
    // Stops the hands-up animation and hides the button and its tip.
    void hideHandsUpButton();
    void resizeEvent(QResizeEvent *event) override;
    // The large-class control frame, a window of its own, shows and hides with the board.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void authorizeOwnStreamInPartialClass(const QString &userId, StreamType streamType);
    void userAuthorizedStreamForLargeClass(const QString &userId, StreamType streamType, bool prompt);
    // Whether a seat of the user asks the teacher where it goes: the on-stage students here.
    virtual bool followsSeatGeometry(const QString &userId) const;
    void stopLianMai(const QString &screenStreamUrl, const QString &teacherStreamUrl);
    void startStreamTalkerPingAcker(const QString &userId);
    void stopStreamTalkerPingAcker();
    // The teacher came or went: the student's own state starts again.
    void prepareForTeacherJoin();
    void cleanupAfterTeacherLeft();
    void resetOwnClassroomState();
    void clearIsolatedWindowDocs();
    void removeStudentStreams();
    // The large-class layout: the 16:9 area, and the core video beside or over the explore column.
    void resizeLargeClassLayout();
    void changeToLianMaiLargeClassView();
    void changeToNormalLargeClassView();
    void resetLargeClassLineState();
    void updateWatermark();
    void updateVirovovuFrameVisible();
    void redPacketDialogSetup();
    void fitInteractionDialog();

private:
    QString promptCancelText() const;
    SlideAdapter *createDoc(const QString &docID, uint type, const QString &url, const QString &name,
                            const QStringList &backupUrls);
    void attachAdatperToSlide(SlideAdapter *adapter);
    void detachAdapterFromSlide(SlideAdapter *adapter);
    // Class end and reset: every document goes.
    void clearDocuments();
    // The teacher's note board: its mode and size, and its scroll position.
    void handleSyncNoteModeCommand(const QString &text);
    void handleSyncNotePosCommand(const QString &text);

    void noteTeacherLeft(const QString &userId);
    // A joining teacher other than the class's counts once the class information names him.
    // method names the caller in the log lines.
    bool acceptTeacher(const QString &teacherId, const char *method);
    void createStudentButtons(QFrame *content);
    void updateGroupButtons();
    // The class runs with its teacher: the mask goes; false otherwise.
    bool followRunningClass();
    // The whiteboard permissions' effects on the tool bar, panel and room.
    void setVirovovuDoc();
    void setVirovovuUnDoc();
    void setVirovovuDraw();
    void setVirovovuUnDraw();
    void resetVirovovuStatus();
    void exitVirovovuMode();
    bool virovovuIsDocMode() const;
    bool virovovuIsDrawMode() const;
    void logVirovovuFlags(const char *method) const;
    bool needsLinkUpLayout() const;
    QPoint controlFramePos() const;
    void placeReplayOverControlFrame();
    void sendInteractionCommand(const QString &command);
    void runSignInPrompt();
    void handleFloatCommand(const QJsonObject &command, const QString &cmd);
    void handleDocGeometryCommand(const QJsonObject &command, const QString &cmd);
    // Leaving the class takes the primary view's user and the student's own seat off the stage.
    void reportOffStageAtReset();
    // The header's buttons follow the teacher's presence.
    void tellHeaderTeacherPresence(bool joined);
    // The teacher came or went: the header's buttons follow, and an open note board closes.
    void followTeacherPresence(bool joined);

    QString teacherId_;
    QPointer<AnimationButton> handsUpButton_;
    QPointer<QLabel> handsUpTip_;
    HandsUpHandler *handsUpHandler_ = nullptr; // a child of the board
    QTimer *handsUpReleaseTimer_ = nullptr;    // a child of the board
    int handsUpCountdown_ = 0;
    StreamType authorizedStreamType_ = StreamTypeNone;
    QPointer<ConfirmDialog> streamTalkPrompt_;
    int promptTimerId_ = 0;
    int promptCountdown_ = 0;
    QList<UpplatformStreamHolder> streamHolders_;
    QPointer<QPushButton> chatButton_;
    QPointer<QLabel> unreadLabel_;
    QPointer<QPushButton> saveBlackboardButton_;
    QPointer<QPushButton> rankButton_;
    QPointer<SmallClassGroupWidget> groupWidget_;
    QPointer<FrameBase> slideRefreshFrame_;
    SpeakingTimeHandler *speakingTime_ = nullptr; // a child of the board
    bool studentSetupDone_ = false;
    QString largeClassStreamRecord_;
    QString screenStreamUrl_;
    QString teacherStreamUrl_;
    StreamTalkerPingAcker *pingAcker_ = nullptr; // a child of the board
    QPointer<PreviewVideoHolder> linkUpSeat_;
    QPointer<FrameBase> largeClassControlFrame_;
    QPointer<QLabel> teacherNameLabel_;
    QPointer<WatermarkFrame> watermarkFrame_;
    bool lineChanging_ = false;
    int lineToastId_ = 0;
    int loadingToastId_ = 0;
    int virovovuStatus_ = 0;
    QPointer<WebOnlineTestDialog> interactionDialog_;
    int interactionMode_ = 2;
    int interactionId_ = 0;
    int currentTestId_ = -1;
    QPointer<StudentResponderController> responder_;
    int teacherAbsentTimerId_ = 0;
    int teacherAbsentMaskMs_ = kTeacherAbsentMaskMs;
    StudentTimerController *timer_ = nullptr; // a child of the board
    QString signInCommand_;
    QPointer<ConfirmDialog> signInDialog_;
    QMap<QString, QSharedPointer<SlideAdapter>> documents_;
    QPointer<SlideAdapter> currentDoc_;
    int lastPage_ = -1;
    int lastStep_ = -1;
    double lastScrollRate_ = 0;
    bool replayingMouseEvent_ = false;
    int noteCanvasWidth_ = 0;
    int noteCanvasHeight_ = 0;
    // Borrows streamHolders_, so it goes first.
    std::unique_ptr<UpplatformListManager> upplatform_;
};
