// The signal hub: its fixed table of signals in meta-object order, and emitting without receivers.
#include "adapter/imsession/NotificationCenter.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

namespace {

QString signature(int index)
{
    const QMetaObject *meta = NotificationCenter::instance()->metaObject();
    return QString::fromLatin1(meta->method(meta->methodOffset() + index).methodSignature());
}

TEST(NotificationCenter, HoldsExactlyTheSignalsOfItsTableAndNoSlots)
{
    const QMetaObject *meta = NotificationCenter::instance()->metaObject();
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 124);
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Signal) << meta->method(i).methodSignature().constData();

    // Receivers connect by signature text: the indices and spellings they rely on.
    const QPair<int, const char *> table[] = {
        {0, "signal_nativeMessage(PMSG)"},
        {2, "signal_controlUserStream(QString,StreamType)"},
        {6, "signal_startClass(const ClassEntry*)"},
        {16, "sinnal_lightweight_endClassResponse(QString,bool,QString)"},
        {20, "signal_refreshClassRoomReq(QString,QString,eLeaveFrom)"},
        {35, "signal_fetchservertime_success(QDateTime)"},
        {36, "signal_stop_join_waiting(eJoinStateResult)"},
        {57, "signal_showSmallClassChatViewHideAndSnapshot(bool,void*)"},
        {64, "signal_unmuteActor(QString&)"},
        {111, "signal_recv_sdk_message(QString)"},
        {115, "signal_abnormal_log_report(QString)"},
        {122, "signal_userLogin(QString)"},
        {123, "signal_userLogOut()"},
    };
    for (const auto &entry : table)
        EXPECT_EQ(signature(entry.first), QString::fromLatin1(entry.second)) << entry.first;
}

// Every signal at its index, with the argument types receivers connect to by text and the
// parameter names its declaration gives (an empty name where it leaves one out).
TEST(NotificationCenter, EverySignalKeepsItsIndexArgumentsAndParameterNames)
{
    struct Declared
    {
        int index;
        const char *signature;
        const char *parameterNames;
    };
    const Declared table[] = {
        {0, "signal_nativeMessage(PMSG)", "msg"},
        {1, "signal_userDeleted(QString)", "userId"},
        {2, "signal_controlUserStream(QString,StreamType)", "userId,streamType"},
        {3, "signal_userStreamAuthorizationAccept(QString,StreamType)", "userId,streamType"},
        {4, "signal_openOnlineDoc(QString,QString,QStringList)", "path,docName,backupPathList"},
        {5, "signal_openOnlineNewDoc(QString,QString,QString)", "path,docName,data"},
        {6, "signal_startClass(const ClassEntry*)", ""},
        {7, "signal_endClass(const ClassEntry*)", ""},
        {8, "signal_classStarted(const ClassEntry*)", ""},
        {9, "signal_classEnd(const ClassEntry*)", ""},
        {10, "signal_startClassFailed(const ClassEntry*,QString)", ",hintMsg"},
        {11, "signal_endClassFailed(const ClassEntry*,QString)", ",hintMsg"},
        {12, "signal_classStatusUpdated(const ClassEntry*)", ""},
        {13, "signal_startClassReq(const ClassEntry*)", ""},
        {14, "signal_endClassReq(const ClassEntry*)", ""},
        {15, "signal_lightweight_startClassResponse(QString,bool,QString)", "clsID,success,msg"},
        {16, "sinnal_lightweight_endClassResponse(QString,bool,QString)", "clsID,success,msg"},
        {17, "signal_CallHelpReq(int,QString)", "code,msg"},
        {18, "signal_enterClassRoomReq(QString,QString)", "clsID,uID"},
        {19, "signal_leaveClassRoomReq(QString,QString)", "clsID,uID"},
        {20, "signal_refreshClassRoomReq(QString,QString,eLeaveFrom)", "clsID,uID,reason"},
        {21, "signal_leaveRoom(const ClassEntry*,eLeaveFrom)", ","},
        {22, "signal_aboutToleaveRoom(const ClassEntry*,eLeaveFrom)", ","},
        {23, "signal_callback_info(QString,QString)", "type,content"},
        {24, "signal_memberCountChanged(int)", "count"},
        {25, "signal_getUserUnspeakStatus(QString,QString)", "uid,role"},
        {26, "signal_syncUserInfo(QString)", "uid"},
        {27, "signal_setStarNum(QString,int)", ",num"},
        {28, "signal_setSpeakingTime(QString,uint)", ",speakingTime"},
        {29, "signal_minimize()", ""},
        {30, "signal_toggleClassResult(const ClassEntry*,int)", ",result"},
        {31, "signal_networkReconnected()", ""},
        {32, "signal_saveSerializedVirovovuData(QString,QString,QString)", "docId,docUrl,pageId"},
        {33, "signal_studentRankUpdatedUser(QString,QString,QString,int)", "uid,avatar,uname,irewardNum"},
        {34, "signal_studentRankUpdatedScore(QString,int)", "uid,irewardNum"},
        {35, "signal_fetchservertime_success(QDateTime)", ""},
        {36, "signal_stop_join_waiting(eJoinStateResult)", ""},
        {37, "signal_start_join_waiting()", ""},
        {38, "signal_net_disconnect(bool)", "disconnect"},
        {39, "signal_enable_user_operate(bool)", "benable"},
        {40, "signal_changeStreamService(QString,QString)", "foreServiceName,newServiceName"},
        {41, "signal_rejoinStreamChannel()", ""},
        {42, "signal_refreshClassroom()", ""},
        {43, "signal_vodUrlChanged(QString)", "vodUrl"},
        {44, "signal_displayClassOperate(QString,QString)", "type,unixtime"},
        {45, "signal_systemSuspend()", ""},
        {46, "signal_systemResumed()", ""},
        {47, "signal_displayChanged(int,int)", "width,height"},
        {48, "signal_lockDesktop()", ""},
        {49, "signal_unlockDesktop()", ""},
        {50, "signal_enableVirovovuFrame(bool)", "b"},
        {51, "signal_dpiChanged(int)", "dpi"},
        {52, "signal_networkStateChanged(bool)", "connected"},
        {53, "signal_takeSnapshot(QString)", "provider"},
        {54, "signal_scanuploadshot(QString)", "provider"},
        {55, "signal_showSmallClassChatView(bool)", "isShow"},
        {56, "signal_showSmallClassChatPopViewAndSnapshot(bool)", "isShow"},
        {57, "signal_showSmallClassChatViewHideAndSnapshot(bool,void*)", "isShow,"},
        {58, "signal_ChatBtnClicked()", ""},
        {59, "signal_unreadMsgChanged(int)", ""},
        {60, "signal_teacherToggleCamera(bool)", "isOpen"},
        {61, "signal_AutoAdjustLayoutStatuChange(bool)", "isAutoAdjust"},
        {62, "signal_CenterClassBtnClicked()", ""},
        {63, "signal_micmuted(bool,QString,QWidget*)", "ismute,ID,controlWidget"},
        {64, "signal_unmuteActor(QString&)", "ID"},
        {65, "signal_switchLayout()", ""},
        {66, "signal_addWhiteBoard()", ""},
        {67, "signal_saveBlackBoard()", ""},
        {68, "signal_saveAllBlackBoard()", ""},
        {69, "signal_openLocalMedia()", ""},
        {70, "signal_beforeUploadFile(QString)", "docGUID"},
        {71, "signal_afterUploadFile(int,QString,QString,QString)", "status,docName,docURL,docGUID"},
        {72, "signal_FloatPreviewDragStatus(bool)", "bIsDrag"},
        {73, "signal_enableStreamTalk(bool)", ""},
        {74, "signal_streamTalkStateChanged(bool)", ""},
        {75, "signal_largeClassMask(QString)", "maskKey"},
        {76, "signal_classReplayReady(const ClassEntry*)", ""},
        {77, "signal_studentKickOff(QString)", "userId"},
        {78, "signal_TeacherOffLine()", ""},
        {79, "signal_TeacherLeave()", ""},
        {80, "signal_TeacherJoin()", ""},
        {81, "signal_kickOtherOff(QString)", "userId"},
        {82, "signal_remoteCheckDevices(QString)", "userId"},
        {83, "signal_DeleteKeyClicked()", ""},
        {84, "signal_LargeClassSignIn()", ""},
        {85, "signal_LargeClassSignInViewVisible(bool)", ""},
        {86, "signal_CloseLargeClassSignInView()", ""},
        {87, "signal_NoteState(QString,int,int)", "docId,curPage,noteState"},
        {88, "signal_docManagerOpenNewDoc()", ""},
        {89, "signal_beforeChangeDocPage()", ""},
        {90, "signal_virovovuInsertRemoteImage(QString)", "url"},
        {91, "signal_diceClicked()", ""},
        {92, "signal_responderClicked()", ""},
        {93, "signal_timerClicked()", ""},
        {94, "signal_onlineTest()", ""},
        {95, "signal_muteAllAudio()", ""},
        {96, "signal_authorizeAll(bool)", ""},
        {97, "signal_rewardAll()", ""},
        {98, "signal_OpenNormalRedPacket(int)", ""},
        {99, "signal_randomRollCall()", ""},
        {100, "signal_scanUploadSuccess(QString)", "provider"},
        {101, "signal_setUpdateInfo(QString)", "info"},
        {102, "signal_setUpdateInfoForMac(QString)", ""},
        {103, "signal_startTestFromApp(QString,QString)", "strTestType,strRightAnswer"},
        {104, "signal_closeGroupManagerDiaglog()", ""},
        {105, "signal_xSpaceClicked()", ""},
        {106, "signal_massClicked()", ""},
        {107, "signal_mustUpdate()", ""},
        {108, "signal_cancelCriticalUpdateToQuit()", ""},
        {109, "signal_recvForceExitNotify()", ""},
        {110, "signal_redPacketClicked()", ""},
        {111, "signal_recv_sdk_message(QString)", "message"},
        {112, "signal_courseWheelEvent(QEvent*)", "e"},
        {113, "signal_changeNoteBoardMode(bool)", "open"},
        {114, "signal_showPopWindow(QWidget*,bool)", "widget,bshow"},
        {115, "signal_abnormal_log_report(QString)", "log"},
        {116, "signal_insertImageToVirovovuFromScreenShot(QString)", "filePath"},
        {117, "signal_insertImageToImFromScreenShot(QString,int,int,QString)", "filename,width,height,localpath"},
        {118, "signal_noteboardbtn()", ""},
        {119, "signal_initArea()", ""},
        {120, "signal_imImageViewerClick(QString,QString,int,int)", "url,filename,width,heigh"},
        {121, "signal_showDeviceTestViewLogin()", ""},
        {122, "signal_userLogin(QString)", "userId"},
        {123, "signal_userLogOut()", ""},
    };
    const QMetaObject *meta = NotificationCenter::instance()->metaObject();
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), int(sizeof(table) / sizeof(table[0])));
    for (const Declared &entry : table) {
        const QMetaMethod method = meta->method(meta->methodOffset() + entry.index);
        EXPECT_EQ(QString::fromLatin1(method.methodSignature()), QString::fromLatin1(entry.signature)) << entry.index;
        EXPECT_EQ(QString::fromLatin1(method.parameterNames().join(',')), QString::fromLatin1(entry.parameterNames))
            << entry.signature;
    }
}

// The log writer's thread may reach the hub first (each test runs in its own process under
// ctest, so here it does): the hub still lives in the main thread.
TEST(NotificationCenter, BelongsToTheMainThreadWhicheverThreadCreatesIt)
{
    NotificationCenter *fromWriter = nullptr;
    std::thread writer([&fromWriter] { fromWriter = NotificationCenter::instance(); });
    writer.join();
    ASSERT_NE(fromWriter, nullptr);
    EXPECT_EQ(fromWriter, NotificationCenter::instance());
    EXPECT_EQ(fromWriter->thread(), QCoreApplication::instance()->thread());
}

TEST(NotificationCenter, SignalsWithoutReceiversAndQueuedDelivery)
{
    NotificationCenter *center = NotificationCenter::instance();
    EXPECT_EQ(center, NotificationCenter::instance());
    emit center->signal_rejoinStreamChannel();
    QString id = QStringLiteral("u1");
    emit center->signal_unmuteActor(id);

    QSignalSpy spy(center, &NotificationCenter::signal_leaveRoom);
    emit center->signal_leaveRoom(nullptr, LeaveFromSessionResume);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(1).value<eLeaveFrom>(), LeaveFromSessionResume);

    // The log writer's signal crosses threads: its text arrives queued.
    QString received;
    QObject receiver;
    QObject::connect(center, &NotificationCenter::signal_abnormal_log_report, &receiver,
                     [&](const QString &word) { received = word; }, Qt::QueuedConnection);
    emit center->signal_abnormal_log_report(QStringLiteral("log-write-not-enough-length"));
    EXPECT_TRUE(received.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(received, "log-write-not-enough-length");
}

} // namespace
