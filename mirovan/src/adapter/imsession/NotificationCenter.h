#pragma once
// Stateless process-wide hub of signals through which the client's subsystems reach each other:
// an emitter calls a signal of the one hub object, receivers connect to it. No slots, no state.
// The signals stand in the order of their meta-object indices.
#include "model/LeaveFrom.h"
#include "model/StreamTypes.h"
#include "win32/Win32Types.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class ClassEntry;
class QEvent;
class QWidget;

// Result of entering a class, announced when the join wait ends.
enum eJoinStateResult {
    JoinStateSuccess = 0,
    JoinStateMediaFailed = 1,
    JoinStateChannelFailed = 2,
    JoinStateVirovovuFailed = 3,
    JoinStateChannelAndVirovovuFailedVirovovuLast = 4,
    JoinStateChannelAndVirovovuFailedChannelLast = 5,
    JoinStateDocRecoverFailed = 6,
};

class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static NotificationCenter *instance();

signals:
    void signal_nativeMessage(PMSG msg);
    void signal_userDeleted(QString userId);
    void signal_controlUserStream(QString userId, StreamType streamType);
    void signal_userStreamAuthorizationAccept(QString userId, StreamType streamType);
    void signal_openOnlineDoc(QString path, QString docName, QStringList backupPathList);
    void signal_openOnlineNewDoc(QString path, QString docName, QString data);
    void signal_startClass(const ClassEntry *);
    void signal_endClass(const ClassEntry *);
    void signal_classStarted(const ClassEntry *);
    void signal_classEnd(const ClassEntry *);
    void signal_startClassFailed(const ClassEntry *, QString hintMsg);
    void signal_endClassFailed(const ClassEntry *, QString hintMsg);
    void signal_classStatusUpdated(const ClassEntry *);
    void signal_startClassReq(const ClassEntry *);
    void signal_endClassReq(const ClassEntry *);
    void signal_lightweight_startClassResponse(QString clsID, bool success, QString msg);
    // (sic) the name receivers connect to
    void sinnal_lightweight_endClassResponse(QString clsID, bool success, QString msg);
    // A help request with its reason number (1 student, 2 teacher, 3 network) and detail text.
    void signal_CallHelpReq(int code, QString msg);
    void signal_enterClassRoomReq(QString clsID, QString uID);
    void signal_leaveClassRoomReq(QString clsID, QString uID);
    void signal_refreshClassRoomReq(QString clsID, QString uID, eLeaveFrom reason);
    void signal_leaveRoom(const ClassEntry *, eLeaveFrom);
    void signal_aboutToleaveRoom(const ClassEntry *, eLeaveFrom);
    void signal_callback_info(QString type, QString content);
    void signal_memberCountChanged(int count);
    void signal_getUserUnspeakStatus(QString uid, QString role);
    void signal_syncUserInfo(QString uid);
    void signal_setStarNum(QString, int num);
    void signal_setSpeakingTime(QString, uint speakingTime);
    void signal_minimize();
    void signal_toggleClassResult(const ClassEntry *, int result);
    void signal_networkReconnected();
    void signal_saveSerializedVirovovuData(QString docId, QString docUrl, QString pageId);
    void signal_studentRankUpdatedUser(QString uid, QString avatar, QString uname, int irewardNum);
    void signal_studentRankUpdatedScore(QString uid, int irewardNum);
    void signal_fetchservertime_success(QDateTime);
    void signal_stop_join_waiting(eJoinStateResult);
    void signal_start_join_waiting();
    void signal_net_disconnect(bool disconnect);
    void signal_enable_user_operate(bool benable);
    // Asks the class board to switch the class from one media service or pull line to another.
    void signal_changeStreamService(QString foreServiceName, QString newServiceName);
    void signal_rejoinStreamChannel();
    void signal_refreshClassroom();
    void signal_vodUrlChanged(QString vodUrl);
    void signal_displayClassOperate(QString type, QString unixtime);
    void signal_systemSuspend();
    void signal_systemResumed();
    void signal_displayChanged(int width, int height);
    void signal_lockDesktop();
    void signal_unlockDesktop();
    void signal_enableVirovovuFrame(bool b);
    void signal_dpiChanged(int dpi);
    void signal_networkStateChanged(bool connected);
    void signal_takeSnapshot(QString provider);
    void signal_scanuploadshot(QString provider);
    void signal_showSmallClassChatView(bool isShow);
    void signal_showSmallClassChatPopViewAndSnapshot(bool isShow);
    void signal_showSmallClassChatViewHideAndSnapshot(bool isShow, void *);
    void signal_ChatBtnClicked();
    void signal_unreadMsgChanged(int);
    void signal_teacherToggleCamera(bool isOpen);
    // The teacher switched the floating seats to the adaptive (true) or free (false) layout.
    void signal_AutoAdjustLayoutStatuChange(bool isAutoAdjust);
    void signal_CenterClassBtnClicked();
    void signal_micmuted(bool ismute, QString ID, QWidget *controlWidget);
    // The id travels by non-constant reference; receivers connected by text use "QString&".
    void signal_unmuteActor(QString &ID);
    void signal_switchLayout();
    void signal_addWhiteBoard();
    void signal_saveBlackBoard();
    void signal_saveAllBlackBoard();
    void signal_openLocalMedia();
    void signal_beforeUploadFile(QString docGUID);
    void signal_afterUploadFile(int status, QString docName, QString docURL, QString docGUID);
    // true when a floating video seat starts being dragged, false when the drag ends.
    void signal_FloatPreviewDragStatus(bool bIsDrag);
    void signal_enableStreamTalk(bool);
    void signal_streamTalkStateChanged(bool);
    void signal_largeClassMask(QString maskKey);
    void signal_classReplayReady(const ClassEntry *);
    void signal_studentKickOff(QString userId);
    void signal_TeacherOffLine();
    void signal_TeacherLeave();
    void signal_TeacherJoin();
    void signal_kickOtherOff(QString userId);
    void signal_remoteCheckDevices(QString userId);
    void signal_DeleteKeyClicked();
    void signal_LargeClassSignIn();
    void signal_LargeClassSignInViewVisible(bool);
    void signal_CloseLargeClassSignInView();
    void signal_NoteState(QString docId, int curPage, int noteState);
    void signal_docManagerOpenNewDoc();
    void signal_beforeChangeDocPage();
    void signal_virovovuInsertRemoteImage(QString url);
    void signal_diceClicked();
    void signal_responderClicked();
    void signal_timerClicked();
    void signal_onlineTest();
    void signal_muteAllAudio();
    void signal_authorizeAll(bool);
    void signal_rewardAll();
    void signal_OpenNormalRedPacket(int);
    void signal_randomRollCall();
    void signal_scanUploadSuccess(QString provider);
    void signal_setUpdateInfo(QString info);
    void signal_setUpdateInfoForMac(QString);
    void signal_startTestFromApp(QString strTestType, QString strRightAnswer);
    void signal_closeGroupManagerDiaglog();
    void signal_xSpaceClicked();
    void signal_massClicked();
    void signal_mustUpdate();
    void signal_cancelCriticalUpdateToQuit();
    void signal_recvForceExitNotify();
    void signal_redPacketClicked();
    void signal_recv_sdk_message(QString message);
    void signal_courseWheelEvent(QEvent *e);
    void signal_changeNoteBoardMode(bool open);
    void signal_showPopWindow(QWidget *widget, bool bshow);
    // Emitted on the log writer's thread; receivers get it queued.
    void signal_abnormal_log_report(QString log);
    void signal_insertImageToVirovovuFromScreenShot(QString filePath);
    void signal_insertImageToImFromScreenShot(QString filename, int width, int height, QString localpath);
    void signal_noteboardbtn();
    void signal_initArea();
    void signal_imImageViewerClick(QString url, QString filename, int width, int heigh);
    void signal_showDeviceTestViewLogin();
    void signal_userLogin(QString userId);
    void signal_userLogOut();

private:
    NotificationCenter() = default;
};
