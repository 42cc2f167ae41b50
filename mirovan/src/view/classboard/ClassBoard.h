#pragma once
// The controller and central widget of one class on screen. It builds the content area (slider
// frame and core video in one centred row, the seat strip above it in some class modes, the
// explore frame docked at the right in others), joins the signalling room and then the media room
// through the current stream context, publishes the local camera and screen, shows every remote
// stream in a seat, the core video or the floating seat, follows the class from waiting to start,
// end and leave, and holds the class's whiteboard room. The role boards build on it. Created by
// the classroom page, destroyed with it; main thread only.
#include "adapter/imsession/NotificationCenter.h"
#include "docmanager/DocBoard.h"
#include "model/StreamTypes.h"
#include "modules/performance/NetworkQuality.h"
#include "model/ClassEntry.h"
#include "model/LeaveFrom.h"
#include "view/classboard/ClassEndTips.h"
#include "view/common/frames/ScrollBarFrame.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "view/previewframe/PreviewFrame.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPixmap>
#include <QSharedPointer>
#include <QUrl>

#include <memory>

class CaptureAdapter;
class WindowSnapShotProvider;
class ClassBoardActionFrame;
class ScrollBarFrame;
class ClassBoardContentLayoutPolicy;
class ClassBoardHeaderBar;
class ClassController;
class ClassRewardPlayers;
class NoteBoardPanel;
class ClassWebTools;
class ExploreFrame;
class FloatExploreFrame;
class PlayerAdapter;
class PreviewFrame;
class PreviewVideoHolder;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ShadowMask;
class User;
class UserState;
class VideoHolder;
class VirovovuFrame;
class VirovovuRoom;
class WebOnlineTest;
class WebOnlineTestDialog;
class WebOnlineTestPopup;
class ActorsPreviewFrame;
class AuthorizeImSession;
class ClassRoomGatherHost;
class GatherManager;
class CourswareJsPenetrateImSession;
class TakeSnapshootView;
namespace ReplayerSpace {
class Replayer;
}

using StreamPlayMode = int;

// One remote stream the board plays.
struct PlayerEntry
{
    QString roomId;
    User *user = nullptr;
    QString streamUrl;
    QPointer<PlayerAdapter> player; // owned by the entry
    StreamType streamType = StreamTypeNone;
    StreamPlayMode playMode = 0;
};

class ClassBoard : public QFrame, public DocBoard
{
    Q_OBJECT
public:
    // The pending leave reason while no leave is in progress.
    static constexpr int kNoLeave = LeaveFromNone;

    explicit ClassBoard(QWidget *parent);
    ~ClassBoard() override;

    virtual void setup();
    virtual void setHeaderBar(QWidget *headerBar);
    QWidget *headerBar() const { return headerBar_; }
    virtual void setActorsPreviewFrame(ActorsPreviewFrame *container, bool place);
    ActorsPreviewFrame *actorsPreviewFrame() const { return actorsPreviewFrame_; }
    virtual void attacheExploreFrame(ExploreFrame *exploreFrame, FloatExploreFrame *floatExploreFrame);
    ExploreFrame *exploreFrame() const { return exploreFrame_; }
    FloatExploreFrame *floatExploreFrame() const { return floatExploreFrame_; }
    virtual void reset();
    virtual void showFullScreen();
    virtual void showNormal();

    // The content frame is the board itself.
    QWidget *contentWidget() const { return const_cast<ClassBoard *>(this); }
    int contentMode() const override { return contentMode_; }
    QFrame *sliderFrame() const { return sliderFrame_; }
    CoreVideoFrame *coreVideoFrame() const { return coreVideoFrame_; }
    VideoHolder *coreVideoHolder() const { return coreVideoHolder_; }
    PreviewVideoHolder *selfPreviewHolder() const { return selfPreviewHolder_; }
    QSharedPointer<VirovovuRoom> virovovuRoom() const { return virovovuRoom_; }
    QWidget *getWhiteBoardPanel() const { return whiteboardPanel_; }
    // The whiteboard tool bar, null in classes without a whiteboard.
    QWidget *virovovuFrame() const;
    VirovovuFrame *virovovuToolBar() const;
    // The web-page tools (dice, sign-in, roll call, red packet, QR-code upload, watermark).
    ClassWebTools *webTools() const;
    // The class's online test; the session's test and red-packet commands reach it.
    WebOnlineTest *webOnlineTest() const { return onlineTest_; }
    // The note board beside the course area, null until the class first asks for it.
    NoteBoardPanel *noteBoardPanel() const;
    // The full-screen reward animations.
    ClassRewardPlayers *rewardPlayers() const { return rewardPlayers_; }
    // The online test's strip and window the role boards open; the board closes them.
    void setOnlineTestPopup(WebOnlineTestPopup *popup);
    void setOnlineTestDialog(WebOnlineTestDialog *dialog);
    WebOnlineTestPopup *onlineTestPopup() const;
    WebOnlineTestDialog *onlineTestDialog() const;
    void closeOnlineTestPopup();
    // silent: the class is not told that the window closed.
    void closeOnlineTestDialog(bool silent);
    // A tool dialog of the role board, closed when the class ends and at a reset.
    void addClassToolDialog(QWidget *dialog);
    // A widget the role board adds to the content; hidden when the class ends, deleted with the board.
    void setAuxiliaryWidget(QWidget *widget);
    QWidget *auxiliaryWidget() const;
    // Closes the tool dialogs (the web tools' QR-code dialog among them) and hides the note
    // board and the auxiliary widget.
    virtual void closeClassToolDialogs();
    // The note board opened beside the course with the whiteboard tools on its page; closed
    // again, the tools back on the course's page.
    virtual void showCourseAreaAndNoteArea();
    virtual void showCourseArea();
    QWidget *contentMask() const { return contentMask_; }
    // The text the content mask shows; empty while no mask is shown.
    QString maskTitle() const;
    ClassEndTips *classEndTips() const { return classEndTips_; }
    CaptureAdapter *cameraCapture() const { return cameraCapture_; }
    CaptureAdapter *screenCapture() const { return screenCapture_; }
    const QList<PlayerEntry *> &players() const { return players_; }
    // The first entry of that user, out of the list; the caller owns it.
    PlayerEntry *takePlayerEntryOfUser(const QString &userId);
    const ClassEntry *currentClass() const { return currentClass_; }

    void startPerformanceMonitor();
    void endPerformanceMonitor();
    void showNetworkQualityHint();
    // Invokable: the document's refresh bar reaches it by name through its parents.
    Q_INVOKABLE void showShadowMask(bool show);
    void fitShadowMask();
    void setSeatStripMargins(int left, int top, int right, int bottom);
    QFrame *visibleContentFrame() const;

    // The device dialog in its modal run, and the prompt of a remote device check in its own.
    QDialog *deviceSettingsDialog() const { return deviceSettingsDialog_; }
    QDialog *remoteCheckPrompt() const { return remoteCheckPrompt_; }
    void setDeviceSettingsDialog(QDialog *dialog) { deviceSettingsDialog_ = dialog; }

    bool isReady() const { return ready_; }
    bool isCaptureStarted() const { return captureStarted_; }
    // A large class's screen capture copies the document area from this source while no screen
    // is shared; made by the first adjustment that needs it, kept with the board.
    WindowSnapShotProvider *backupSnapshotProvider() const;
    // The reason of the leave in progress, kNoLeave while none is.
    int leaveReason() const { return pendingLeaveReason_; }
    int virovovuRoomKind() const { return virovovuRoomKind_; }
    int virovovuLayoutMode() const { return virovovuLayoutMode_; }

    void ready();
    void setCameraCaptureParameters(bool main);
    void setScreenCaptureParameters();
    void showSelfPreviewVideo();
    void publishLocalStream(StreamPlayMode playMode);
    void ajustClassBoradContentSizeAndPos();
    bool revokeCoursewareAuthorization();

    PlayerEntry *findPlayerEntry(const QString &streamUrl) const;
    PlayerEntry *findPlayerEntryByPlayer(const QObject *player) const;
    bool coreVideoHasSource() const;
    bool coreVideoShowsUser(const QString &userId) const;
    // The primary view when it shows that user in a seat, else null.
    CoreVideoFrame *findCoreVideoHolder(const QString &userId) const;
    void publishCameraStream();
    void publishScreenStream();
    QSize screenCaptureSize() const;
    QSize cameraCaptureSize() const;
    QSize seatCaptureSize(const QSize &viewSize) const;
    bool hasNoClass() const;
    void stopCaptures();
    // Reports a student going on or off the stage ("student_stage_info"); other users are not reported.
    void reportStudentStageInfo(const QString &userId, bool onStage);

    // The same-city main stream: the teacher's class as a live stream over the core video.
    bool isMainStreamEnabled() const { return mainStreamEnabled_; }
    bool isMainStreamShown() const { return mainStreamShown_; }
    // Whether a participant's shared screen is shown; the student clears it when the teacher comes or goes.
    bool isRemoteScreenShareShown() const { return remoteScreenShareShown_; }
    void setRemoteScreenShareShown(bool shown) { remoteScreenShareShown_ = shown; }
    PlayerAdapter *mainStreamPlayer() const { return mainPlayer_; }
    QWidget *mainStreamBackground() const { return mainBackground_; }
    QWidget *mainStreamCanvas() const { return mainCanvas_; }
    QString liveStreamUrl() const { return liveStreamUrl_; }
    // The last address the live-stream service gave, asking it again in the background.
    QString onGetLiveStreamUrl();
    void resetMainPlayerStatus(bool);

    // The web dialogs' addresses; the logs show them without the token.
    QUrl assessmentAddress() const;
    QUrl helpAddress(const QString &base) const;
    static QString withoutToken(const QUrl &address);
    // A base ending in "/" and one digit ends in "/" and the number instead.
    static QString adjustedPageBase(const QString &base, int number);
    // The class category as a number: 0 when it is none, 4 without a class or category.
    int classCategoryNumber() const;

    // Blackboard saving: kinds 102 one picture, 101 a zip of the pictures.
    static constexpr int kSinglePicture = 102;
    static constexpr int kZipOfPictures = 101;
    void saveBlackboard(bool save);
    QString chooseCoursePicturePath(int type);
    void saveBlackboardHelper(const QString &path, int type, QPixmap &page, const QSharedPointer<QPixmap> &strokes);
    // An existing file that may not be written, or has no write permission at all.
    static bool isReadOnlyTarget(const QString &path);

    // Lesson replay of an ended class: the class-over mask, the address request 3 s later and
    // the replay view over the content area.
    void prepareReplay();
    void showClassOver();
    bool isReplayExpected() const;
    void createReplayer();
    ReplayerSpace::Replayer *replayer() const;
    QStringList replayUrls() const { return replayUrls_; }
    bool isReplayPostponed() const { return replayPostponed_; }
    // The status of the board's class, 0 without one.
    int getCurrentClassStatus() const;
    GatherManager *gatherManager() const;
    AuthorizeImSession *authorizeSession() const { return authorizeSession_; }
    CourswareJsPenetrateImSession *jsPenetrateSession() const { return jsPenetrateSession_; }
    TakeSnapshootView *snapshotTool() const;

    // A "width*height" setting: valid with exactly two parts, both numbers above 0.
    static QSize sizeSetting(const QString &text);
    bool hasSeatStripLayout() const { return seatStripLayout_ != nullptr; }
    QHBoxLayout *seatStripLayout() const { return seatStripLayout_; }
    ClassBoardContentLayoutPolicy *contentLayoutPolicy() const { return layoutPolicy_; }

    // Sizes the content layout policy wrote last.
    int fullScreenVideoWidth = 0;
    int fullScreenVideoHeight = 0;
    int fullScreenSlideWidth = 0;
    int fullScreenSlideHeight = 0;

    // The frame carrying the front document's page scroll bar; null on boards without one.
    ScrollBarFrame *scrollBarFrame() const { return scrollBarFrame_; }

public slots:
    virtual void joinClassRoom(QString roomId);
    virtual void exitClassRoom(eLeaveFrom leaveMode = eLeaveFrom(0));
    void reportExperienceLessonDuration();
    virtual void slot_seatupStatusChanged() {}
    virtual void classStarted(const ClassEntry *classEntry);
    virtual void classEnd(const ClassEntry *classEntry);
    virtual void classToLeave(const ClassEntry *classEntry, eLeaveFrom mode);
    void reportStudentRewardNum();
    void slot_takeSnapShoot(QString provider);
    void slot_scanUpload(QString provider);

signals:
    void signal_ready();
    void signal_unfinishedClassJoin(const ClassEntry *classEntry);
    void signal_leave(const ClassEntry *classEntry, eLeaveFrom reason);
    void signal_authorizeDocOperationResult(QString userid, int code, bool result);
    void signal_awardOnStudent(QString userid);
    void signal_playbackChannelChanged(QStringList channels);
    void signal_sizeChanged();

protected slots:
    // Device checks and device state while a class runs.
    void testDevices();
    void checkDevices();
    virtual void showDeviceTestDialog(bool inClassRoomTest = true);
    void reportImplicitDeviceTestResults();
    virtual void onStreamDeviceStateChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState state);
    virtual void onStreamDeviceStatusChanged(QString userId, StreamType type, StreamDeviceStatus status);
    void onMicrophoneMuteChanged(bool muted);
    void onSpeakerMuteChanged(bool muted);
    void onAppAudioMuteChanged(bool muted);
    void onRemoteDeviceCheckRequest(QString userId, QString userType);
    void onRemoteDeviceCheckClosed(QString userId);
    void onSpeakerDeviceChanged();
    // Media-service switch: every road ends in changeStreamSdk, a leave the main window rejoins.
    virtual void changeStreamSdk(QString service);
    void onChangeStreamSdk(const QString &from, const QString &to);
    void doChangeStreamSdk(const QString &from, const QString &to, bool asked);
    void onChangeStreamSdkAPISuccessed(const QString &service);
    void onChangeStreamSdkAPIFailed(int code, const QString &message);
    void onStreamServiceSync(const QString &actorId, const QString &streamService);
    void onStreamServiceChanged(const QString &actorId, const QString &streamService);
    void cpuHighHint(int rate);
    void memoryHighHint(int size);
    void networkQualityHint(NetworkQuality quality);
    void voiceWatch(bool bEnabled);
    void voiceWatchWithControl(bool bEnabled, bool withControl);
    virtual void onDesktopRecordFailed(int code, QString message);
    virtual void onDocAreaRecordFailed(int code, QString message);
    void onAvLogInTimeout(eJoinStateResult result);
    virtual void help();
    virtual void exceptToCapture(int code, QString message);
    virtual void onScreenCaptureError(int errorCode, QString message);
    virtual void onOpenLocalMedia();
    virtual void changePreviewToCoreVideo(const PreviewVideoHolder *holder);
    virtual void changeCoreVideoToPreview(PreviewVideoHolder *holder = nullptr);
    virtual void windowMoved();
    virtual void joinStreamRoom();
    virtual void enteredStreamRoom(QString roomId);
    virtual void streamAdded(QString streamInfo);
    virtual void streamResumed(QString streamInfo);
    virtual void streamRemoved(QString streamInfo);
    virtual void streamChanged(QString streamInfo);
    virtual void postStreamAdded(PlayerEntry *entry);
    virtual void postStreamRemoved(PlayerEntry *entry);
    virtual void postStreamChanged(PlayerEntry *entry);
    virtual bool changeCaptureByStream(QString streamUrl, StreamPlayMode playMode);
    virtual User *userJoined(QString info);
    virtual QString userLeft(QString info);
    virtual User *userJoinedAck(QString info);
    virtual void doRemoveStream(QString url);
    virtual void doAddStream(QString roomId, QString actorId, QString actorName, QString actorType, QString streamUrl,
                             StreamType streamType, StreamPlayMode playMode, QString streamService);
    virtual void doChangeStream(QString streamUrl, StreamType streamType, StreamPlayMode playMode);
    virtual void onEndStreamSession();
    virtual void onInputDeviceChanged();
    virtual void streamContextInitialized();
    virtual void prevExitClassRoom();
    virtual void postExitClassRoom();
    virtual void checkClassRoomStatus();
    virtual void classStatusUpdated(const ClassEntry *classEntry);
    virtual void onEnableStreamTalk(bool enable) = 0;
    virtual void contentFrameResized();
    virtual void resizeMaskFrame();
    virtual void resizeSlideFrame();
    virtual void resizeCoreVideoFrame();
    // The whiteboard panel over the document area and the tool bar beside the content.
    virtual void resizeWhiteboard();
    virtual void resizeVirovovuFrame();
    virtual void adjustCurrentDocSizePos() {}
    virtual void reAdjustToastTips();
    virtual void reAdjustFloatPreviewFrame();
    // The current document's scroll bar beside the document area, or the core video.
    virtual void reAdjustPPTScrollBarFrame();
    virtual void doubleClickedPreview(const PreviewFrame *) {}
    virtual void addScreenSharePlayer(PlayerEntry *entry);
    virtual void restoreChildWindow() {}
    virtual void slot_saveBlackBoard() {}
    virtual void pendingStreamTalkTimeout(QString userId) = 0;
    virtual void resetToNormalState() {}
    virtual void slot_onVirovovuEnterRoom(int result);
    virtual void onMainPlayerTimeout();
    void popAssessmentDialog();
    virtual void refreshClassroom();
    virtual void onSystemSuspend();
    virtual void onSystemResumed();
    virtual void onNetworkStateChanged(bool connected);
    virtual void onDisplayChanged(int width, int height);
    virtual void onStreamFatalError();
    void onCaptureVolumeIndication(int volume);
    virtual void windowStateChanged(Qt::WindowStates states);
    void onPullStaticStrokesBegin();
    void onPullStaticStrokesEnd();
    void onVirovovuDisconnect();
    void onVirovovuReconnect();
    void popCallHelpDialog();
    void replayVideoReady();
    void replayVideoSuccessFromServerVideo(QString classId, QString playUrl);
    void replayVideoFailedFromServerVideo(QString msg);
    void onReplayVideoExpired();
    virtual void doReplay(QStringList urls);
    void noReplayVideo(const ClassEntry *entry);
    void onReplayLoaded(QString classId);
    virtual void resizeReplayFrame();
    virtual void resizeClassEndTipsFrame();
    void playbackChannelChanged(QString vodUrl);
    virtual void updateUserState(const UserState *state);
    void onAudioMuted(bool muted);
    void onVideoMuted(bool muted);
    virtual void playClassRewards(QHash<QString, int> userIds_rcnt, QList<QString> userIds, int award_number,
                                  QString animationId);
    // The last class reward, read by name by the reward views.
    QList<QString> getStudentRewardListId() const { return rewardedUserIds_; }
    int getRewardNumberList() const { return awardNumber_; }
    void streamQualityChanged(StreamQuality quality);
    // The student resizes his whiteboard tool bar after the switch.
    virtual void switchVirovovuMode(bool on);
    // The role boards hand the command to the open document; nothing here.
    virtual void slot_receivejspenetratecmd(QString, int, int, QString) {}
    // Gather mode opened or closed; the teacher board reacts.
    virtual void slot_gatherOpen() {}
    virtual void slot_gatherClose() {}

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

    virtual void initMainStreamPlayer();
    virtual void switchMainstreamToCoreVideo(bool show);
    // The player of the main stream; the live-stream context makes it.
    virtual PlayerAdapter *createMainStreamPlayerAdapter();
    void setMainStreamEnabled(bool enabled) { mainStreamEnabled_ = enabled; }

    // The teacher and assistant boards ask the business service or the teacher.
    virtual void requestChangeStreamSdk(const QString &, bool) {}
    virtual void enterFeatureSessions();
    void createFeatureImSessions();
    void registerFeatureImSessions();
    void unregisterFeatureImSessions();
    void createGatherManager();
    // The board's own content while the gather view covers it; the role boards hide and restore.
    virtual void tempHideContentOnGatherOpen();
    virtual void recoverDisplayContentOnGatherStop();
    virtual QWidget *getDocumentHost() { return nullptr; }
    virtual void onShareScreen() {}
    virtual void unshareScreen() {}
    virtual void afterClassStarted() {}
    virtual void initContentMode();
    virtual QFrame *createContentFrame();
    virtual CoreVideoFrame *createCoreVideoFrame();
    virtual QFrame *createSliderFrame();
    virtual void dockFixedExploreFrame(QWidget *exploreFrame);
    virtual void adjustFloatPreviewFramePos() {}
    virtual void adjustCapture();
    virtual void adjustCameraCaptureResolution();
    virtual void adjustScreenCapture();
    // The backup line's source: the document area mixed at 960x720.
    WindowSnapShotProvider *setupBackupMixStreamForLargeClass();
    virtual bool isLargeClassScreenCaptureActive() const;
    virtual bool needScreenCapture() const;
    virtual void flipContentToVideo();
    virtual void flipContentToSlide();
    virtual void onCoreVideoCleared() = 0;
    virtual void setCurrentClass(const ClassEntry *classEntry);
    virtual void connectRecordSignals();
    virtual void maskContentFrame(const QString &textKey, bool classInfo);
    virtual void createMaskFrame(const QString &textKey, bool);
    virtual void unmaskContentFrame();
    virtual QObject *currentDocAdapter() = 0;
    virtual void hideClassToolPopups() {}
    virtual void notifyWebPageShow() {}
    // Takes the role's note board (a plain one when null) once, hands it the whiteboard room and
    // puts it, hidden, into the content row after a 15-pixel spacing.
    virtual NoteBoardPanel *createNoteBoardPanel(NoteBoardPanel *panel = nullptr);

    void setupSeatCameraCapture();
    // A student takes the teacher's video options once the signalling session runs.
    void followTeacherSettings();
    void enterVirovovuRoom();
    void showClassEndTips();
    void connectSystemSignals();
    void disconnectSystemSignals();
    // The client's join state: 1 joining, 0 rejected, 2 joined, 3 leaving.
    static void setJoinState(int state);
    bool outOfClassWithNewWhiteboard() const;
    // The whiteboard tool bar and the own drawing right while the whiteboard server is away or
    // refilling the board; unlocking enables the tool bar only, the caller gives the right back.
    void lockWhiteboard(bool locked);
    // Until the whiteboard room is back, no path gives the drawing right again.
    bool whiteboardLocked() const { return virovovuToastId_ > 0 || pullingStrokes_; }
    int networkOfflineToastId_ = -1;
    bool streamFatalErrorShown_ = false;
    int lastVolume_ = -1;
    int virovovuToastId_ = 0;
    bool pullingStrokes_ = false;
    // Milliseconds since the epoch of the last help request that passed the guard.
    qint64 lastHelpRequestTime_ = 0;
    void clearPlayerEntries();
    // Removes every stream of a user, as when the user leaves the class.
    void removeUserStreams(const QString &userId);
    void preExitReset();
    void setWhiteboardRoomKind(int kind) { virovovuRoomKind_ = kind; }
    ClassController *classController() const { return classController_; }
    // Shows or withdraws the toast keyed by a UI text key.
    void setToastShown(const QString &key, bool shown);
    // The UI text key of the content mask; the role boards keep it in step with their masks.
    QString maskKey() const { return maskKey_; }
    void setMaskKey(const QString &key) { maskKey_ = key; }

    // The one pending stream-talk invitation of a user: its time-out reaches
    // pendingStreamTalkTimeout. Starting one drops the previous one.
    void startStreamTalkTracker(const QString &userId, int timeoutMs);
    // Drops the tracker when it is that user's; an empty id drops any.
    void stopStreamTalkTracker(const QString &userId);
    bool hasStreamTalkTracker(const QString &userId) const;

    // The core video's seat frame and its life.
    PreviewFrame *coreVideoPreviewFrame() const { return coreVideoFrame_ ? coreVideoFrame_->previewFrame() : nullptr; }
    PreviewFrame *createCoreVideoPreviewFrame();
    void clearCoreVideoFrame();

    bool destroying_ = false;
    void setScrollBarFrame(ScrollBarFrame *frame) { scrollBarFrame_ = frame; }

private:
    void connectDeviceSignals();
    void createWhiteboardToolBar();
    // Hands the tool bar and the note board the current whiteboard room (a new one after each reset).
    void bindWhiteboardRoom();
    // Shows the keyed mute toast with its unmute button, or withdraws it.
    void setMuteToastShown(const QString &actionKey, const QString &textKey, bool shown, const char *unmuteSlot);
    // With verbose logging: the screen places of the document and core video frames after a topic's layout.
    void logContentFramePlaces(const char *topic) const;
    QPointer<QDialog> deviceSettingsDialog_;
    bool performanceMonitored_ = false;
    int networkQualityToastId_ = -1;
    QPointer<QDialog> remoteCheckPrompt_;
    void onLiveStreamUrlFetched(const QString &address);
    void connectStreamSession();
    // The device controller's current choice, else the engine's first device of that kind.
    QString chosenCameraId() const;
    QString chosenMicrophoneId() const;

    QPointer<QWidget> headerBar_;
    QPointer<ClassBoardActionFrame> actionFrame_;
    bool setupDone_ = false;
    ClassController *classController_ = nullptr;
    QVBoxLayout *mainLayout_ = nullptr;
    QHBoxLayout *contentRowLayout_ = nullptr;
    CoreVideoFrame *coreVideoFrame_ = nullptr;
    QFrame *sliderFrame_ = nullptr;
    QPointer<QWidget> whiteboardPanel_;
    QPointer<VirovovuFrame> virovovuFrame_;
    QPointer<ClassWebTools> webTools_;
    QPointer<NoteBoardPanel> noteBoard_;
    WebOnlineTest *onlineTest_ = nullptr;          // a child of the board
    ClassRewardPlayers *rewardPlayers_ = nullptr;  // a child of the board
    QPointer<ActorsPreviewFrame> actorsPreviewFrame_;
    QPointer<ExploreFrame> exploreFrame_;
    QPointer<FloatExploreFrame> floatExploreFrame_;
    QPointer<CaptureAdapter> cameraCapture_;
    QPointer<CaptureAdapter> screenCapture_;
    QPointer<WindowSnapShotProvider> backupSnapshot_; // a child of the board
    QPointer<ShadowMask> shadowMask_;
    VideoHolder *coreVideoHolder_ = nullptr;
    QPointer<PreviewVideoHolder> selfPreviewHolder_;
    QList<PlayerEntry *> players_;
    QPointer<const ClassEntry> currentClass_;
    int contentMode_ = 0;
    bool ready_ = false;
    bool captureStarted_ = false;
    bool classJoined_ = false;
    bool secondJoined_ = false;
    QPointer<QFrame> contentMask_;
    QString maskKey_;
    QPointer<ClassEndTips> classEndTips_;
    bool remoteScreenShareShown_ = false;
    QHBoxLayout *seatStripLayout_ = nullptr;
    ClassBoardContentLayoutPolicy *layoutPolicy_ = nullptr; // a child of the board
    int virovovuRoomKind_ = 0;
    int virovovuLayoutMode_ = 1;
    QSharedPointer<VirovovuRoom> virovovuRoom_;
    int pendingLeaveReason_ = kNoLeave;
    // Set while the leave in progress waits for the media room to be left before it is announced.
    bool leaveAwaitsMediaRoom_ = false;
    bool firstMediaRoomEntry_ = true;
    bool streamSessionConnected_ = false;
    bool systemSignalsConnected_ = false;
    bool waitsForStreamContext_ = false;
    QString lastPlaybackChannel_;
    QPointer<ReplayerSpace::Replayer> replayer_; // a child of the board
    QList<QString> rewardedUserIds_;
    int awardNumber_ = 0;
    QPointer<TakeSnapshootView> snapshotTool_; // a child of the board
    QPointer<WebOnlineTestPopup> onlineTestPopup_;
    QPointer<WebOnlineTestDialog> onlineTestDialog_;
    QList<QPointer<QWidget>> toolDialogs_;
    QPointer<QWidget> auxiliaryWidget_;
    // The H5 page's picture of a save; the page prints later, when the board may be gone.
    void printPageForSave(QObject *adapter, const QString &path, int type, const QSharedPointer<QPixmap> &strokes);
    void connectPeopleSignals();
    // Closes the device dialog and ends the remote device check run with that member.
    void endDeviceCheckWith(const QString &userId);
    // The ranking panel's list, from every user the class knows.
    void refreshStudentRankList();
    // Children of the board; registered with the classroom session while a class is held.
    AuthorizeImSession *authorizeSession_ = nullptr;
    CourswareJsPenetrateImSession *jsPenetrateSession_ = nullptr;
    // Made at set-up, without parent; it leaves before the board and goes with it.
    QPointer<GatherManager> gatherManager_;
    std::unique_ptr<ClassRoomGatherHost> gatherHost_;
    QString replayClassId_;
    QStringList replayUrls_;
    bool replayPostponed_ = false;
    qint64 replayStartTime_ = 0;
    int replayToastId_ = 0;
    bool classEndedInRoom_ = false;
    // The large-class file of the class on a base address.
    QString largeClassReplayUrl(const QString &base) const;
    QElapsedTimer experienceLessonClock_;
    bool mainStreamEnabled_ = false;
    bool mainStreamShown_ = false;
    QPointer<PlayerAdapter> mainPlayer_;
    QPointer<QWidget> mainCanvas_;
    QPointer<QWidget> mainBackground_;
    int mainStreamTimerId_ = 0;
    int hasBitCnt_ = 0;
    int noBitCnt_ = 0;
    bool mainPlaying_ = false;
    QString liveStreamUrl_;
    class LiveStreamUrlFetcher *liveStreamFetcher_ = nullptr; // a child of the board
    QList<int> toastIds_;
    class StreamTalkTracker *streamTalkTracker_ = nullptr; // a child of the board
    QString streamTalkTrackerUser_;
    QPointer<ScrollBarFrame> scrollBarFrame_; // a child of the board
};
