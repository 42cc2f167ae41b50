#pragma once
// The teacher's class board: starts and ends the class, reminds the teacher when the start time
// has come, follows the users joining, acknowledging, leaving and going offline, puts students on
// and off the stage, chooses the media service a joining student supports, and invites one
// student of a large class to talk (stream talk), watching the link with pings. Joins the
// whiteboard as its owner (seat role 1). Main thread only.
#include "controller/classcontroller/ClassController.h"
#include "modules/reward/ClassReward.h"
#include "plugins/QMT/QMTLessonBoard.h"
#include "view/classboard/ClassBoard.h"
#include "view/startclass/StartClassCenterView.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ClassEntry;
class ConfirmDialog;
class QTimer;
class DocItem;
class ImSessionNoteBoard;
class MutiDocManager;
class ScreenshareManager;
class ShareScreenWidget;
class SeatBoard;
class ResponderController;
class SlideAdapter;
class StreamTalkerMonitor;
class TeacherTimerController;
class QPushButton;
class FloatPreviewFrame;
struct MixStreamConfig;
struct MixStreamFacts;
struct OnlineMemberItem;

class AutoLayoutView;
class CourseWarePreviewFrame;
class TabBarWidget;
class QLabel;
class MicMutePopupView;

// One seat floating over the content area, as the students are to show it.
struct FloatPreviewRecord
{
    QString actorId;
    StreamType streamType = StreamTypeNone;
    // In the drop area's coordinates, null until the first report.
    QRect geometry;
    // The slider frame's size at that report.
    QSize contentSize{-1, -1};
};

class TeacherClassBoard : public ClassBoard, public QMTLessonBoard
{
    Q_OBJECT
public:
    // Results of the start/end toggle, sent with NotificationCenter::signal_toggleClassResult.
    enum ToggleResult {
        ToggleStarted = 1,
        ToggleEnded = 2,
        ToggleNotInRoom = 3,
        ToggleCancelled = 4,
        ToggleFailed = 5,
        ToggleTooEarly = 6,
        ToggleWrongStatus = 8,
    };
    // The to-start reminder looks every two seconds whether the start time is at most this near.
    static constexpr int kToStartHintIntervalMs = 2000;
    static constexpr int kToStartHintLeadSeconds = 9;

    explicit TeacherClassBoard(QWidget *parent);
    ~TeacherClassBoard() override;

    void setup() override;
    void setActorsPreviewFrame(ActorsPreviewFrame *container, bool place) override;
    void setHeaderBar(QWidget *headerBar) override;
    void attacheExploreFrame(ExploreFrame *exploreFrame, FloatExploreFrame *floatExploreFrame) override;
    void reset() override;

    // A class of mode 2, or of mode 4 that is neither a "partial"/"super" small class nor a
    // large group class; the settings are read at each call.
    static bool isStandardGroupClass();
    // The service a joining student with that ";"-separated list can use: the current one when
    // his list is empty or names it, else his first entry the client knows, else empty. Names
    // are compared whole and without case.
    static QString chooseStreamService(const QString &supported, const QString &current);
    static const QStringList &knownStreamServices();
    // Every user the class knows as a student, joined or not.
    static QStringList knownStudentIds();

    // The students whose streams the teacher authorised, with the authorised type.
    QMap<QString, StreamType> authorizedStreams;
    // The link-up students' stream names, mixed into the class's live stream.
    QStringList streamTalkStreamNames;

    // Stage.
    bool seatUp(const QString &userId, bool up);
    bool seatUpStudents(const QStringList &userIds, bool up);
    bool isUserOnStage(const QString &userId) const;
    void showAuthorizedStreamLimitTip(int max);
    static int maxAuthorizedStreams() { return 8; }
    // A large class with link-up that does not use the backup mix: the invited student's stream
    // is mixed into the class's live stream.
    static bool isMixedLinkUpMode();

    // Stream talk (large class).
    void waitStreamTalkAnswer(const QString &userId, bool prompt);
    // The waiting time of an invitation in milliseconds: the setting plus two seconds, else the default.
    static int streamTalkWaitMs(bool prompt);
    void startStreamTalkerMonitor(const QString &userId);
    void stopStreamTalkerMonitor();
    StreamTalkerMonitor *streamTalkerMonitor() const { return talkerMonitor_; }
    // The policies of authorising a student's stream: one at a time (invited in a large class
    // with stream talk), or up to maxAuthorizedStreams relayed ones in a "partial" small class.
    void controlUserStreamForLargeClass(const QString &userId, StreamType streamType);
    void controlUserStreamForSmallClass(const QString &userId, StreamType streamType);
    void withdrawAllAuthorizedStreams();
    int toStartHintToastId() const { return toStartToastId_; }
    StartClassCenterView *startClassCenterView() const { return startClassCenterView_; }
    QString recordServerUrl() const { return recordServerUrl_; }

    // What the seat containers ask of this board; registered as the current one while it lives.
    SeatBoard *seatBoard() const { return seatBoard_.get(); }
    // The document manager while the board is in its class, else null.
    MutiDocManager *docManager() const { return docManager_; }
    // The screen share in progress (null when none runs).
    ScreenshareManager *screenshareManager() const;
    bool isScreenSharing() const { return screenSharing_; }
    // The countdown timer: its dialog is made at the first click or when a running one is restored.
    TeacherTimerController *timerController() const { return timer_; }
    ResponderController *responderController() const;
    // The window that carries the page control bar of PowerPoint and H5 courseware, over the
    // bottom of the document area; see-through while the gather view is open.
    QWidget *slideControlBarContainer() const;

    // Floating seats, in the order they were floated; one record per user and stream type.
    QList<FloatPreviewRecord> floatPreviewRecords;
    FloatPreviewRecord *findFloatPreviewRecord(const QString &userId, StreamType streamType);
    void removeFloatPreviewRecord(const QString &userId, StreamType streamType);
    // 1 arranges the floating seats automatically, 0 leaves them where dropped.
    int floatPreviewLayoutMode() const { return floatLayoutMode_; }
    void sendFloatPreviewLayoutModeMessage(int mode, const QString &targetId);
    void sendFloatPreviewList(const QString &toUserId);
    void sendChangePreviewToFloat(const QString &userId, StreamType streamType, const QString &target);
    void sendChangeFloatToPreview(const QString &userId, StreamType streamType, const QString &target);
    void sendFloatPreviewGeometry(const QString &userId, StreamType streamType, const QRect &geometry,
                                  const QSize &contentSize, const QString &target, int floatCount);
    void hideAutoLayoutView();
    // The blackboard writing's files: one sanitised path part per id, title or name.
    static QString blackboardDocName(const DocItem *item);
    QString blackboardDocFolder(const QString &docId, bool images) const;
    QString blackboardPdfFileName(const QString &folder, const DocItem *item, bool withTime) const;
    // opened, when given, tells whether the file could be read at all.
    static QList<int> readBlackboardIndex(const QString &path, bool *opened = nullptr);
    // The gateway's upload command of a staging folder: its path, "," and the record id the
    // gateway's answer names again.
    static QByteArray blackboardUploadPayload(const QString &stagingFolder, const QString &recordId);
    static bool writeBlackboardIndex(const QString &path, const QList<int> &pages);
    QString blackboardFilesCacheDir() const { return blackboardFilesCacheDir_; }
    // The text of a reward refusal, empty for the codes that show nothing.
    static QString rewardFailureText(int code);
    AutoLayoutView *autoLayoutView() const;
    // Whether floating or flipping the user's seat also authorises his stream.
    bool canAuthorizeUserStream(const QString &userId) const;
    void reportStageChange(const QString &userId, bool onStage);
    bool isTeacherOnStage() const { return teacherOnStage_; }
    // Tells a web courseware page whether it is hidden.
    void notifyWebPageShow(bool flag);

    // Mixed streams: the teacher's pictures composed on the media service while the class runs.
    static bool isMixStreamEnabled();
    void startMixStreams();
    // Coalesces the triggers of one moment into one new layout 100 ms later, in class only.
    void updateMixStreams();
    void doUpdateMixStreams();
    void mixStreams(const QString &primaryStream, const QString &teacherStream, const QStringList &studentStreams,
                    float primaryStreamAspectRatio);
    void mixStreamsForH5(const QString &primaryStream, const QString &teacherStream,
                         const QStringList &studentStreams, float primaryStreamAspectRatio);
    void stopMixStreams();
    bool isMixUpdatePending() const { return mixTimerId_ > 0; }
    // Where the mix requests go: the media layer's mixer unless replaced.
    using MixStreamSink = std::function<bool(const MixStreamConfig &)>;
    void setMixStreamSink(MixStreamSink sink);

    // The page pictures of the H5 courseware in front, over the bottom of the class page, and the
    // button that brings the strip back while it is hidden but holds pictures.
    CourseWarePreviewFrame *coursewarePreviewFrame() const;
    QPushButton *coursewarePreviewButton() const;
    // The window with the front document's refresh button, at the corner of the visible content.
    QWidget *slideRefreshFrame() const;
    // The chat entry of a standard group class, with its unread count in the corner.
    QPushButton *chatButton() const;
    QLabel *unreadLabel() const;
    // The document tabs of a standard group class, one per open page document, keyed by address.
    TabBarWidget *tabBar() const;
    // The unread count as the badge shows it: empty for none, "99+" from 100 on.
    static QString unreadCountText(int count);
    // Tells the students whether the content area shows the documents (not in a large class) and
    // shows the tab bar with them.
    void setSlideVisible(bool visible);
    // A recorded large class replays 16:9 centred on the board, the height a multiple of 9.
    static QRect largeClassReplayGeometry(const QSize &board);
    // A re-joined student of a "partial" small class is authorised again once his stream plays.
    void reauthorizeUserStreamForSmallClass(const QString &userId, StreamType streamType);
    QPushButton *allStepDownButton() const;
    // The base's tool dialogs, then the responder.
    void closeClassToolDialogs() override;
    // The interactive lesson's quiz result page.
    QWidget *openLessonPage(const QString &url, const QSize &size, QMTTeacherClassBoard *lesson) override;

    // Life cycle: everybody on the stage reported leaving it (the primary view and the floating
    // seats), at the class's end and at reset.
    void reportAllOffStage();
    // While the large class's backup mix gets its time to take over, a lost recording server is
    // only noted; the check's end toasts it when it is still lost. One check at a time.
    static constexpr int kBackupMixCheckMs = 30000;
    static constexpr int kHandsUpBlinkMs = 300;
    void startBackupMixTimer();
    void stopBackupMixTimer();
    bool isBackupMixTimerRunning() const { return backupMixTimerId_ != -1; }
    int backupMixTimerId() const { return backupMixTimerId_; }
    bool hasPendingRtmpFailure() const { return pendingRtmpFailure_; }
    // The slider frame's size as made: the "coreSlideFrameWidth" dimension, 4:3.
    QSize slideFrameSize() const { return QSize(slideWidth_, slideHeight_); }

signals:
    void signal_unShareScreen();
    void signal_revokeAuthorizeAllUsers();
    void signal_updateRecordType(int type);

public slots:
    virtual void startClass();
    // Documents: every opening goes through the document manager.
    void openDoc(QString fileName, QString docName = QString(), QStringList backupList = QStringList());
    void openNewDoc(QString fileName, QString docName = QString(), QString data = QString());
    void slot_notifyOpenDocType(int type);
    void onDocOpened(DocItem *item);
    void newWhiteBoard();
    void newDefaultWhiteBoard();
    void recoverOpenDefaultDoc();
    void slot_onClickDice();
    void slot_onClickTimer();
    // The tool case's quiz and red-envelope pages, and a quiz started from the teacher's app.
    void openOnlineTest();
    void onOnlineTestStartFromApp(QString strTestType, QString strRightAnswer);
    void onOnlineTestCloseDialogFromApp(int testId, QString args);
    void OpenNormalRedPacket(int redType);
    void onSharedScreenCancelled();
    // The older share front end: the area its frame marks, and the computer's sound.
    void onSharedScreenUpdated(int x, int y, int width, int height);
    void onSetAudioSpeakerCapture(bool capture, bool tootip = false);
    void captureSharedScreen();
    QRect shareArea() const { return shareArea_; }
    // Which share front end the class uses, set when the board joins.
    void applyScreenShareOptions();
    // The picture over the courseware while the screen is shared.
    void showShareScreenOnCourseware();
    void hideShareScreenOnCourseware();
    // The front document's page, scroll and click reports, sent to the class.
    void slidePageFlipped(QString docID, int pageindex, int stepIndex);
    void slidePageScrolled(QString docID, int pageindex, double rate);
    void onSlideMouseMove(int type, QPoint point, QSize rect);
    // The students' document commands, with the sender the server names.
    void onRecivedOnlineDocCmd(const QString &msg, const QString &version, const QString &senderId);
    bool onGotoDocPage(QString docID, int pageIndex, int stepIndex);
    void slot_changeNoteBoardMode(bool open);
    void onStartClassFailed(const ClassEntry *entry, QString hintMsg = QString());
    void onEndClassFailed(const ClassEntry *entry, QString hintMsg = QString());
    void postClassStarted(const ClassEntry *entry);
    void postClassEnd(const ClassEntry *entry);
    void onRecordStarted(RecordMode mode);
    void onRecordStopped(RecordMode mode);
    // The recorders' failures and server changes, connected when the board is set up and joins.
    // A desktop failure 6 tells the teacher only once the recorder runs on its backup.
    void onDesktopRecordFailed(int code, QString errorMsg) override;
    void onDesktopRecordFailed(int code, QString errorMsg, bool onBackup);
    void onDocAreaRecordFailed(int code, QString errorMsg) override;
    void onRecordServerChanged(QString url);
    void joinClassRoom(QString roomId) override;
    void classStarted(const ClassEntry *classEntry) override;
    void classEnd(const ClassEntry *classEntry) override;
    void slotMemberEnterRoom(OnlineMemberItem member);
    void slotMemberOffline(QString uid, bool isLogout);
    void onNetSessionResumed();
    void slot_TeacherCammeraToggle(bool bisOpen);
    // A display change leaves the class as on every board; the teacher adds nothing to it.
    void onDisplayChanged(int width, int height) override;
    void onStreamServiceChangeNotify(QString serviceName, QString fromActorId);
    void onRejectStreamTalk(QString actorId, QString actorName, QString reason);
    void stopCurrentStreamTalkToUser(QString userId);
    void onPingStreamTalkerTimeout(QString userId);
    void onTeacherKickOff(QString userId);
    // A StreamType of 0 withdraws.
    void controlUserStream(QString userId, StreamType streamType);
    // Hands the courseware to that student, or (flag false) to nobody, whatever the id.
    void setAuthorizeCoursware(QString targetId, bool flag);

    // The teacher's gather button.
    void slot_openGatherMode();

    // The primary view and the floating seats.
    void flipPreviewToPrimary(const PreviewVideoHolder *preview);
    void slot_changePreviewToFloat(const PreviewVideoHolder *holder, QString userId, StreamType streamType);
    void slot_changeFloatToPreview(QString userId, StreamType streamType);
    void slot_floatPreviewGeometryChanged(QString userId, StreamType streamType, QRect geometry);
    void requestStreamGeometry(QString userId, StreamType streamType, QString streamUrl, QString from = QString());
    void slot_AutoAdjustLayoutStatuChange(bool bisAutoAdjust);
    void showAutoLayoutView();

    // A student's request for the tools' state; answered to the sender the server names.
    void onRecievedSyncStateRequest(const QString &msg, const QString &version, const QString &senderId);
    void handleSyncStateCommand(const QString &msg, const QString &senderId);
    void onRecievedResponderCmd(const QString &msg, const QString &version, const QString &senderId);
    void slot_onClickResponder();
    // The students show the teacher's note board in the same mode, size and place; an empty
    // target is everybody. Only in class, with the note board made.
    void slot_syncNoteBoardMode(QString targetID = QString());
    void slot_syncNoteBoardPanel(QString targetID = QString());
    void slot_syncNote(QString targetID = QString());
    // The front courseware page's command, to one student or everybody.
    void slot_jspenetratecmd(QString docid, int ipageid, int istepid, QString strcmd, QString strstudenid);

    // Blackboard writing: a page is cached before it is left; save-all makes the document's PDF.
    void slot_docManagerOpenNewDoc();
    void slot_beforeChangeDocPage();
    void slot_saveAllBlackBoard();
    void slot_saveBlackBoard() override;
    void slot_BlackboardwritingCommandDone(QByteArray bytes, bool ok);
    // The blackboard cache folder of the class for a document name (the file name is not used);
    // it becomes the board's cache folder, empty when it cannot be made.
    void createBlackboardWritingCacheDir(QString fileName, QString docName);

    // The class reward fired by the reward controller, and its refusals.
    void playClassReward(QList<QString> target_userIds, int count, QString animationId);
    // The reward-all pop view's request: count rewards to every listed user.
    void playClassRewardList(const QList<QString> &userIds, const int &count);
    void onSendClassRewardFailed(ClassReward::ClassRewardErrorCode code);
    void slot_gatherClose() override;

    void onMixStreamResult(int code, QStringList errorStreams);
    void slot_largeClassUpdateMixStreams();

    // A courseware page command of the authorised student, for the front document's page.
    void slot_receivejspenetratecmd(QString strdocid, int ipageid, int istepid, QString strcmd) override;
    // A student's playback position, answering the teacher's progress request: one tip lists them.
    void handleAVDocProgressFeedbackCommand(const QString &msg, const QString &senderId);
    // A student's H5 courseware message for the teacher's copy of that page.
    void handleDocSendMessageCommand(const QString &msg, const QString &senderId);
    // A student asks for the state of one document he opened: it goes to him alone.
    void handleRequestDocSyncCommand(const QString &msg, const QString &senderId);
    // The drawing of one whiteboard page, kept by the local persistence.
    void saveVirovovuSerializedData(QString docId, QString docUrl, QString pageId);
    void onCoursewarePreviewsLoaded();
    void slot_setCurrentTab(QString filePath);
    void slot_tabClose(QString filePath);
    void slot_unreadMsgChanged(int num);
    // Hides the audio and video players and tells the students to close theirs; the documents stay open.
    void closeIsolatedDocs();
    void webpptOpenedResult(bool result);
    // The floating bars over the content, placed again when the content is laid out.
    void adjustSlidePageControlBarPos();
    void adjustCenterStartclassBtnSizePos();
    void adjustallStepDownButtonSizePos();
    void adjustChatBtnPos();
    // Every floating seat back to the strip; the all-step-down button shows while any floats.
    void slot_allStepDown();
    void slot_seatupStatusChanged() override;
    void slot_micmuted(bool ismute, QString ID, QWidget *controlWidget);
    // A "partial" small class relays the authorised students' device states, from their owner.
    void streamDeviceStatusUpdated(QString streamInfo, QString senderId = QString());
    void onKmCaptureAdapterNetworkError();
    void onKmCaptureAdapterNetworkResume();
    void slot_changeLocalVideoRenderMode();
    // A red-envelope command that passed the web quiz object's sender checks.
    void onReceivedRedPacketCmd(const QString &msg, const QString &version);
    // The link-up window's place, to the linked student alone, and the mix after it.
    void onLianPreviewGeometryChanged(const FloatPreviewFrame *frame, QRect geometry);
    // The whiteboard panel's drawing switched on or off: the teacher's content stays as it is.
    void onVirovovuStatusChanged(bool enabled);
    // The stream that carries the content after a flip to the documents, announced to the class;
    // its stream type bits (none when no stream carries it).
    StreamType announceContentStreams();

protected slots:
    void onShareScreen() override;
    void unshareScreen() override;
    void onEnableStreamTalk(bool enable) override;
    void pendingStreamTalkTimeout(QString userId) override;
    User *userJoined(QString info) override;
    User *userJoinedAck(QString info) override;
    QString userLeft(QString info) override;
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void enteredStreamRoom(QString roomId) override;
    void streamContextInitialized() override;
    void onNetworkStateChanged(bool connected) override;
    void contentFrameResized() override;
    void streamAdded(QString streamInfo) override;
    void postStreamAdded(PlayerEntry *entry) override;
    void postStreamRemoved(PlayerEntry *entry) override;
    void postStreamChanged(PlayerEntry *entry) override;
    void prevExitClassRoom() override;
    // Also after an ended class, whose leave has no preparation.
    void postExitClassRoom() override;
    // A camera or microphone turned on or off changes the mixed picture.
    void onStreamDeviceStatusChanged(QString userId, StreamType type, StreamDeviceStatus status) override;
    void changeCoreVideoToPreview(PreviewVideoHolder *holder = nullptr) override;
    void doubleClickedPreview(const PreviewFrame *frame) override;
    void streamRemoved(QString streamInfo) override;
    void resetToNormalState() override;
    void restoreChildWindow() override;
    void resizeWhiteboard() override;
    void resizeReplayFrame() override;
    void adjustCurrentDocSizePos() override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void initContentMode() override;
    void flipContentToVideo() override;
    void flipContentToSlide() override;
    void adjustCapture() override;
    void onCoreVideoCleared() override;
    QObject *currentDocAdapter() override;
    QFrame *createContentFrame() override;
    void connectRecordSignals() override;
    void setCurrentClass(const ClassEntry *classEntry) override;
    void adjustScreenCapture() override;
    void hideClassToolPopups() override;
    void onScreenCaptureError(int errorCode, QString message) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The start button stays in place but see-through while the gather view covers the board.
    void tempHideContentOnGatherOpen() override;
    void recoverDisplayContentOnGatherStop() override;
    // Asks the business server to move the class to that media service, masking the window.
    void requestChangeStreamSdk(const QString &serviceName, bool force) override;
    // The stream session's, the media layer's and the set-up's signals this board follows.
    void connectStreamEvents();
    // The recording capture's server lost and found, and the set-up's render mode.
    void connectCaptureEvents();
    void connectRedPacketCommands();
    void connectToolReports();
    void reportTimerClick();
    void reportDiceClick();
    void reportRandomRollCall();
    static bool isInClassRoom();
    void setRecordingMarkInClass(bool recording);
    // The link-up window sits on the document area's top-left corner, a quarter of its width.
    void adjustFloatPreviewFramePos() override;

    // Asks the teacher to confirm the start or the end; false when he did not.
    virtual bool confirmToggleClass(bool start);
    // The confirmation for the class still on the board; sends the result when not.
    bool confirmForClass(const QPointer<const ClassEntry> &entry, bool start);
    void showToggleClassFailure(bool start, const QString &message);
    void popTipBox(const QString &text);
    void sendToggleResult(const ClassEntry *entry, int result);
    // The start's animation into the header bar, the started tip and result 1.
    void announceClassStarted(const ClassEntry *entry);
    // Whether the entry is the board's class; logs why not.
    bool isBoardClass(const ClassEntry *entry, const char *nullLine, const char *idLine) const;
    // The join may be handled now; false while the class is moved to a service the student has.
    bool checkJoinedUserStreamService(const QString &message);
    void revokeUserAuthorization(const QString &userId);
    void startToStartHintTimer();
    void closeToStartHint();
    void removeUserPlayer(const QString &userId);
    // The teacher's camera and microphone states to the class (the microphone on the screen
    // stream while sharing).
    void announceOwnDeviceStates();
    void lowerHand(const QString &userId);

private:
    void openSmallClassOnlineTest();
    // A quiz window over the class, a strip along the board's bottom edge until the page sizes it.
    WebOnlineTestDialog *createQuizDialog();
    void resetDocuments();
    void resetScreenShare();
    void killMixTimer();
    void saveBlackBoardToCache(bool saveAll);
    void composeBlackboardPage(const QString &fileName, int page, QPixmap &picture,
                               const QSharedPointer<QPixmap> &strokes);
    bool isCurrentPageHaveStroke() const;
    // The folder for the document's PDFs, asked once per document; false when not to save.
    QString chooseSaveFolder(const QString &docId, bool *ok);
    void saveAllBlackBoardHelper();
    void writeBlackboardPdf();
    void showSaveBlackBoardWritingRetryDlg();
    void connectToolRequests();
    void showWelcomeMask();
    // A large class in progress: the one kind of class whose streams the teacher mixes.
    bool largeClassRunning() const;
    // A large class in progress whose media room is entered: what the mix triggers need.
    bool mixesInMediaRoom() const;
    void closeResponder();
    bool canSyncNote() const;
    void sendMix(const MixStreamConfig &config);
    MixStreamFacts mixFacts(const QString &primaryStream, const QString &teacherStream,
                            const QStringList &studentStreams, float ratio, bool h5) const;
    FloatPreviewFrame *streamTalkPreviewFrame() const;

    std::unique_ptr<SeatBoard> seatBoard_;
    MutiDocManager *docManager_ = nullptr;
    int whiteboardCounter_ = 0;
    // A student's page turn is being applied: the flip it causes is not sent back.
    bool pageChangeFromStudent_ = false;
    bool replayingMouseEvent_ = false;
    bool onlyOneStudentNoticePending_ = true;
    TeacherTimerController *timer_ = nullptr; // a child of the board
    QPointer<ScreenshareManager> screenshare_;
    QPointer<ShareScreenWidget> shareWidget_;
    QRect shareArea_;
    bool screenSharing_ = false;
    bool quizOpening_ = false; // a quiz from the app is open; another start meanwhile is dropped
    QPointer<QObject> classReward_;

    bool teacherSetupDone_ = false;
    int toStartTimerId_ = 0;
    int toStartToastId_ = -1;
    QPointer<StartClassCenterView> startClassCenterView_;
    QPointer<QPushButton> allStepDownButton_;
    StreamTalkerMonitor *talkerMonitor_ = nullptr; // owned
    // A light-weight class answers its start or end later; the result is sent then.
    QPointer<const ClassEntry> pendingLightStart_;
    QPointer<const ClassEntry> pendingLightEnd_;
    QString recordServerUrl_;
    int cameraOffCount_ = 0;
    bool teacherOnStage_ = false;
    int mixTimerId_ = 0;
    QString blackboardFilesCacheDir_;
    int savingToastId_ = -1;
    QString chosenFolder_;
    QString savingDocId_;
    QMap<QString, QString> saveFolders_;
    bool alreadySaved_ = false;
    QPointer<ResponderController> responder_; // a child of the board
    int floatLayoutMode_ = 0;
    bool changingToPrimary_ = false;
    QPointer<AutoLayoutView> autoLayoutView_; // top level, deletes itself on close
    QPointer<QWidget> slideControlBarContainer_; // a child of the main window's host widget
    void setSlideControlBarShown(bool shown);
    MixStreamSink mixSink_;
    // The note board's tool session: a student's state request is answered with the panel's
    // mode and place. Registered while the class is entered.
    void attachNoteBoardSession();
    QPointer<ImSessionNoteBoard> noteBoardSession_; // a child of the board
    QPointer<ConfirmDialog> avProgressDialog_; // the open progress tip, deleted when closed
    QMap<QString, QString> avProgressLines_; // by student, while that tip is open
    // The authorised student's last page turn, whose report is not sent back.
    struct StudentTurn
    {
        QString docId;
        int page = -1;
        int step = -1;
    };
    StudentTurn studentTurn_;

    void createCoursewarePreview();
    void resetCoursewarePreview();
    void createSlideRefreshFrame();
    QPushButton *createChatButton();
    void createTabBar();
    void rebuildTabs();
    void setRefreshFrameShown(bool shown);
    // The lesson's media files are fetched ahead in a large class that has not ended.
    void startCoursewareDownload();
    QPointer<CourseWarePreviewFrame> coursewarePreview_; // a window on the main window's host widget
    QPointer<QPushButton> previewButton_;
    QPointer<QObject> previewWatcher_;
    QPointer<QWidget> slideRefreshFrame_;
    QPointer<QPushButton> chatButton_;
    QPointer<QLabel> unreadLabel_;
    QPointer<TabBarWidget> tabBar_;

    bool seatUpToPlatform(const QString &userId);
    bool seatDownFromPlatform(const QString &userId);
    void muteInSuperSmallClass(const QString &userId);
    // At a share's start: the large class's live picture and a student's primary view go back.
    void announceShareContentStreams();
    // At a share's end: the restarted camera's state where the service does not report it.
    void announceOwnCameraStatusAfterShare();
    void closeToolViewsForShare();
    // The linked student's seat floats in the link-up window while he talks.
    void showStreamTalkPlayer(const PlayerEntry *entry);
    void hideStreamTalkPlayer(const QString &userId);
    bool isStreamTalkWindow(const QString &userId) const;
    void updateRollCallStudent(const QString &userId, bool joined);
    QPointer<MicMutePopupView> micMutePopup_; // a child of the main window
    // Gives the note board its size and area beside the course area; false when there is no room.
    bool sizeNoteBoardPanel();

    void startBackupMixCheckOnEntering();
    // The whiteboard's drawing mode before the class is entered, and the one the class opens on.
    void applySetupVirovovuMode();
    bool handleBackupMixTimer(QTimerEvent *event);
    void registerHandsUpBlink();
    void stopHandsUpBlink();
    void saveWhiteboardBeforeLeaving();
    // While the class runs, the current whiteboard page is saved whenever it changed, so that a
    // client that ends without leaving comes back with what was drawn until then.
    void startWhiteboardAutosave();
    void autosaveWhiteboard();
    QTimer *whiteboardAutosave_ = nullptr; // a child of the board
    // The page last looked at ("document id/page id") and its bytes then.
    QString autosavedPlace_;
    QByteArray autosavedPage_;
    void reannouncePrimaryPlayerOnLeaving();
    void removeMediaDocsOnLeaving();
    void announceMixedStreamAgain();
    // Whether the floating seat window may show over a restored main window.
    bool floatExploreFrameWanted() const;
    int backupMixTimerId_ = -1;
    bool pendingRtmpFailure_ = false;
    int slideWidth_ = 0;
    int slideHeight_ = 0;

    // The page scroll bar's frame along the document area's right edge, handed to the whiteboard panel.
    void createScrollBarFrame();
    void placeScrollBarFrame();
    // Shown for the front document's scrollable pages (PDF, Word, question pages), else hidden.
    void updateScrollBarFrame(SlideAdapter *adapter);
    // After a flip between the video and the slide view: the page scroll bar follows the view.
    void followContentView(bool slides);
    // The flip to the documents sends the primary view's video back and announces the content.
    void returnPrimaryViewToContent();

protected:
    void enterFeatureSessions() override;
    QFrame *createSliderFrame() override;

public:
    // The documents' size as the layout gives it, announced as the teacher's working space.
    QSize documentAreaSize() const;
    // The whiteboard mode the teacher enters the class with ("ui.virovovu.defaultMode").
    bool enteringWhiteboardMode() const;
    bool isNoteAreaShown() const { return noteAreaShown_; }
    // The teacher's note area beside the course area, told to the class; the content re-laid.
    void showCourseAreaAndNoteArea() override;
    void showCourseArea() override;

private:
    // Hands the staging folder of a saved blackboard writing to the action gateway.
    void sendBlackboardWritingToStorage(const QString &stagingFolder, const QString &recordId);
    // The join waits for the class's documents: the store is keyed by the class and locked for
    // the teacher until they are back (recoverOpenDefaultDoc).
    void startDocumentRecovery();
    void applyEnteringWhiteboardMode();
    void createAutoLayoutViewOnce();
    void showContentCaptureOnCoreVideo(StreamType bits);
    // After the flip to the documents: the capture rectangle, the document's fit, the captures.
    void fitContentAfterFlip();
    NoteBoardPanel *ensureTeacherNoteBoardPanel();
    void relayContentBesideNotes();
    bool noteAreaShown_ = false;
};
