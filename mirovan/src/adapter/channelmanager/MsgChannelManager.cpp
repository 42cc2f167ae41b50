/*
 * Runs the classroom's signalling connection: picks a carrier at enterRoom, passes outgoing
 * messages to it and turns its signals into class state changes, reports and notifications. Stream
 * messages and class notices sent before login wait in a cache that the login handler empties.
 * Three flags steer nearly everything: mIsLogout turns away events after leaveRoom, mIsLogin says
 * whether messages can go out now, and mHasLogin tells a first login from a reconnect. Much of the
 * slots' work is deferred to a later event loop pass, so state may have changed by the time it
 * runs.
 */
#include "adapter/channelmanager/MsgChannelManager.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"
#include "adapter/channelmanager/channelnative/MsgChannelNative.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/serialization/StateLocalSaver.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "report/modules/ReportNetQuality.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

namespace {

// Half a minute. The timer is started as Qt::CoarseTimer, which may be 5% off, so reports come
// 28.5 to 31.5 seconds apart.
constexpr int kReportIntervalMs = 30000;

// Looked up anew at each call and possibly null; deferred work should ask again rather than keep a
// pointer from before.
ClassEntry *currentClass()
{
    return ClientContext::instance()->getCurrentClass();
}

User *currentUser()
{
    return ClientContext::instance()->getCurrentUser();
}

// Does nothing while there is no run-time state.
void setInRoom(bool inRoom)
{
    if (RunTimeState *state = ClientContext::instance()->getRunTimeState())
        state->setInRoom(inRoom);
}

QString appIdSetting()
{
    return ClientContext::instance()->getConfigValue(QStringLiteral("appId"));
}

} // namespace

MsgChannelManager::MsgChannelManager()
    : mJsChannel(new MsgChannelByJs(this)),
      mChannelSignals(new ChannelSignals(this)),
      mMsgCache(std::make_shared<StremMessageCache>()),
      mOnlineListCommunicator(new OnlineListCommunicator(this))
{
}

MsgChannelManager::~MsgChannelManager() = default;

// Runs the work on a later pass of the event loop, after the carrier's signal has returned. With
// this object as the timer's context, the work is dropped if the manager is destroyed first.
// Lambdas must capture their arguments by value, since the caller's are gone by then.
void MsgChannelManager::defer(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}

// Wires a carrier to the manager and, for the three member-list signals, straight to the online
// list. Unique connections keep a repeated call from delivering a signal twice; they work with
// member functions but not with lambdas, so a new entry here needs a real slot.
void MsgChannelManager::connectChannel(MsgChannelBase *channel)
{
    const auto unique = Qt::UniqueConnection;
    connect(channel, &MsgChannelBase::signal_startConnect, this, &MsgChannelManager::slot_onStartConnect, unique);
    connect(channel, &MsgChannelBase::signal_loginResponse, this, &MsgChannelManager::slot_onLoginResponse, unique);
    connect(channel, &MsgChannelBase::signal_disconnect, this, &MsgChannelManager::slot_onDisconnect, unique);
    connect(channel, &MsgChannelBase::signal_loginFailed, this, &MsgChannelManager::slot_onLoginFailed, unique);
    connect(channel, &MsgChannelBase::signal_onReciveStream, this, &MsgChannelManager::slot_onReciveStream, unique);
    connect(channel, &MsgChannelBase::signal_onMemberChanged, this, &MsgChannelManager::slot_onMemberChanged, unique);
    connect(channel, &MsgChannelBase::signal_onReciveLowQualityMsg, this,
            &MsgChannelManager::slot_onReciveLowQualityMsg, unique);
    connect(channel, &MsgChannelBase::signal_onServerPushMessage, this, &MsgChannelManager::slot_onServerPushMessage,
            unique);
    connect(channel, &MsgChannelBase::signal_onRecordLog, this, &MsgChannelManager::slot_onRecordLog, unique);
    connect(channel, &MsgChannelBase::signal_onPong, this, &MsgChannelManager::slot_onPong, unique);
    connect(channel, &MsgChannelBase::signal_onRecvUnusualNOtify, this, &MsgChannelManager::slot_onRecvUnusualNOtify,
            unique);
    connect(channel, &MsgChannelBase::signal_onKeyMessageSent, this, &MsgChannelManager::slot_onCheckKeyMessageSend,
            unique);
    connect(channel, &MsgChannelBase::signal_onDisplayClassOperate, this,
            &MsgChannelManager::slot_onDisplayClassOperate, unique);
    connect(channel, &MsgChannelBase::signal_onScanQRCodeUpload, this, &MsgChannelManager::slot_onScanQRCodeUpload,
            unique);
    OnlineListCommunicator *list = mOnlineListCommunicator;
    connect(channel, &MsgChannelBase::signal_onRecvOnlineMemberData, list,
            &OnlineListCommunicator::slot_onRecvOnlineMemberData, unique);
    connect(channel, &MsgChannelBase::signal_onRecvMemberStateChange, list,
            &OnlineListCommunicator::slot_onRecvMemberStateChange, unique);
    connect(channel, &MsgChannelBase::signal_onRecvSearchResultData, list,
            &OnlineListCommunicator::slot_onRecvSearchResultData, unique);
}

// Null is accepted, so enterRoom can call this before any carrier was chosen. The online list is a
// receiver of its own and needs the second disconnect; without it, a carrier no longer in use
// would still feed the list.
void MsgChannelManager::disconnectChannel(MsgChannelBase *channel)
{
    if (!channel)
        return;
    disconnect(channel, nullptr, this, nullptr);
    disconnect(channel, nullptr, mOnlineListCommunicator, nullptr);
}

// An id of 0 means no timer is running. It must be cleared along with the kill, because
// slot_onLoginResponse starts a timer only when it finds 0.
void MsgChannelManager::stopReportTimer()
{
    if (mTimerId != 0) {
        killTimer(mTimerId);
        mTimerId = 0;
    }
}

// Milliseconds by the wall clock since enterRoom or leaveRoom last set the start, or 0 when it was
// never set. A disconnect does not restart it: a login 2 seconds after entering gives 2000, and a
// reconnect 5 minutes after entering gives 300000.
qint64 MsgChannelManager::elapsedSinceLoginStart() const
{
    return mLoginStartTime.isValid() ? mLoginStartTime.msecsTo(QDateTime::currentDateTime()) : 0;
}

// Chooses the carrier from "imSdkType" at every entry: exactly "0" takes the script carrier, any
// other value, an empty one included, the native one. The native carrier is created on first use
// and kept for later entries.
void MsgChannelManager::enterRoom()
{
    qInfo().noquote() << "channellog:control enterRoom";
    const QString sdkType = ClientContext::instance()->getConfigValue(QStringLiteral("imSdkType"));
    if (sdkType == QLatin1String("0")) {
        disconnectChannel(mCurChannel);
        mCurChannel = mJsChannel;
        qInfo().noquote() << "channellog:imSdkType:0,JS channel";
        if (isVerboseLogEnabled())
            showToast(AutoCloseToast, QStringLiteral("Use JS channel"), 10000);
        reportChannelLog(QStringLiteral("use-js-channel"), QString());
    } else {
        if (!mNativeChannel)
            mNativeChannel = new MsgChannelNative(this);
        disconnectChannel(mCurChannel);
        mCurChannel = mNativeChannel;
        qInfo().noquote() << "channellog:imSdkType:1,CPP channel";
        if (isVerboseLogEnabled())
            showToast(AutoCloseToast, QStringLiteral("Use CPP channel"), 10000);
        reportChannelLog(QStringLiteral("use-cpp-channel"), QString());
    }
    // Connected before the carrier starts, so that nothing it emits during its own enterRoom is
    // lost.
    connectChannel(mCurChannel);

    // These flags have to be reset before the carrier's enterRoom: with mIsLogout still true from
    // the last leaveRoom, slot_onLoginResponse would discard the new login. Clearing mHasLogin
    // makes the next login count as a first one.
    mIsLogout = false;
    mHasLogin = false;
    mIsLogin = false;
    mLoginStartTime = QDateTime::currentDateTime();
    stopReportTimer();

    mCurChannel->enterRoom();
    reportChannelJoin(1);
    adapterHost().channelJoinStarted();
}

// A second call, or one before any enterRoom, returns at once. The carrier is reset before it is
// disconnected, and mIsLogout then stops a login response that is already queued by defer.
void MsgChannelManager::leaveRoom()
{
    if (mIsLogout || !mCurChannel)
        return;
    qInfo().noquote() << "channellog:leaveRoom and logout";
    mOnlineListCommunicator->reset();
    mCurChannel->reset();
    disconnectChannel(mCurChannel);
    mIsLogout = true;
    mHasLogin = false;
    mIsLogin = false;
    mLoginStartTime = QDateTime::currentDateTime();
    stopReportTimer();
    // Messages still waiting belong to the room being left; kept, they would be sent at the next
    // login, possibly into another class.
    mMsgCache->clear();
    // Set directly, because the disconnected carrier can no longer bring this about through
    // slot_onDisconnect.
    setInRoom(false);
}

// Sends at once when logged in, else caches the message for the next login. Empty messages, and
// those of an experience lesson, are dropped. Stream messages carry save "0", so the service does
// not keep them for later joiners.
void MsgChannelManager::sendStreamMsg(const QString &message, const QString &targetUserId, bool noServerCache)
{
    if (!mCurChannel || message.isEmpty() || isCurrentExperienceLesson())
        return;
    if (mIsLogin) {
        sendByChannel(QStringLiteral("stream"), message, targetUserId, QStringLiteral("0"), noServerCache);
        return;
    }
    // A message marked noServerCache is dropped before login instead of being cached here.
    if (noServerCache)
        return;
    mMsgCache->cacheMessage({QStringLiteral("stream"), message, targetUserId, QStringLiteral("0")});
}

// Does not look at mIsLogin: callers decide between sending and caching before they come here.
void MsgChannelManager::sendByChannel(const QString &type, const QString &message, const QString &targetUserId,
                                      const QString &save, bool noServerCache)
{
    if (!mCurChannel || isCurrentExperienceLesson())
        return;
    mCurChannel->sendStreamByChannel(type, message, targetUserId, save, noServerCache);
}

// These messages are dropped while logged out and never cached, unlike those of sendStreamMsg.
void MsgChannelManager::sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId)
{
    if (!mCurChannel || !mIsLogin || isCurrentExperienceLesson())
        return;
    mCurChannel->sendLowQualityMsg(type, message, targetUserId);
}

void MsgChannelManager::sendClassReward(const QString &roomId, const QString &message)
{
    Q_UNUSED(roomId) // the carrier's room is the class's
    if (!mCurChannel || isCurrentExperienceLesson())
        return;
    mCurChannel->sendRewardByChannel(QStringLiteral("award_new"), message, QString());
}

// The member names must match those slot_onReciveStream reads on the receiving side. Class type
// and name belong to "start" alone; makeClassEndMsg leaves them to their defaults.
QString MsgChannelManager::classNoticeText(const QString &cmdtype, const QString &appid, const QString &roomId,
                                           const QString &userId, const QString &classType, const QString &className)
{
    QVariantMap map;
    Json::insertString(map, QStringLiteral("appid"), appid);
    Json::insertString(map, QStringLiteral("roomId"), roomId);
    Json::insertString(map, QStringLiteral("userId"), userId);
    Json::insertString(map, QStringLiteral("cmdtype"), cmdtype);
    if (cmdtype == QLatin1String("start")) {
        Json::insertString(map, QStringLiteral("classType"), classType);
        Json::insertString(map, QStringLiteral("className"), className);
    }
    return Json::mapToString(map);
}

// Goes to the whole room (empty target) with save "1", so members who join later still learn that
// the class started or ended. Before login the notice is cached with the same values.
void MsgChannelManager::sendClassNotice(const QString &cmdtype, const QString &text)
{
    if (!mCurChannel || isCurrentExperienceLesson())
        return;
    if (mIsLogin)
        sendByChannel(QStringLiteral("class"), text, QString(), QStringLiteral("1"), false);
    else
        mMsgCache->cacheMessage({QStringLiteral("class"), text, QString(), QStringLiteral("1")});
    // The sender's own display is told whether the notice was sent or cached, with the local clock
    // in milliseconds. The time is taken now, not when the deferred work runs.
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    defer([cmdtype, now] { emit NotificationCenter::instance()->signal_displayClassOperate(cmdtype, now); });
}

// Start and end notices share sendClassNotice, so both are cached before login and both raise
// signal_displayClassOperate, also when resendKeyMessage repeats them.
void MsgChannelManager::makeClassStartMsg(const QString &appid, const QString &roomId, const QString &classType,
                                          const QString &className, const QString &userId)
{
    sendClassNotice(QStringLiteral("start"),
                    classNoticeText(QStringLiteral("start"), appid, roomId, userId, classType, className));
}

void MsgChannelManager::makeClassEndMsg(const QString &appid, const QString &roomId, const QString &userId)
{
    sendClassNotice(QStringLiteral("end"), classNoticeText(QStringLiteral("end"), appid, roomId, userId));
}

// The answer does not come back here: connectChannel leads signal_onRecvOnlineMemberData directly
// to the online list.
void MsgChannelManager::sendOnlineMembeListReq(int start, int end)
{
    qInfo().noquote() << QStringLiteral("channellog::sendOnlineMembeListReq:start:%1,end:%2").arg(start).arg(end);
    if (!mCurChannel || isCurrentExperienceLesson())
        return;
    mCurChannel->sendOnlineMembeListReq(start, end);
}

// Results reach the online list through signal_onRecvSearchResultData.
void MsgChannelManager::sendLargeClassMemberSearchReq(const QString &searchText)
{
    qInfo().noquote() << "channellog::sendLargeClassMemberSearchReq:" + loggedMessage(searchText);
    if (!mCurChannel || isCurrentExperienceLesson())
        return;
    mCurChannel->sendLargeClassMemberSearchReq(searchText);
}

void MsgChannelManager::sendCachedMsgs()
{
    qInfo().noquote() << "channellog:MsgChannelManager::sendCachedMsgs";
    mMsgCache->sendAll();
}

void MsgChannelManager::slot_onStartConnect()
{
    qInfo().noquote() << "channellog:slot_onStartConnect";
}

// Handles first logins and reconnects alike; mHasLogin tells them apart.
void MsgChannelManager::slot_onLoginResponse()
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:control loginResponse already logout";
        return;
    }
    qInfo().noquote() << "channellog:control loginResponse";
    defer([this] {
        // Checked again because leaveRoom may have run between the signal and this deferred step.
        if (mIsLogout)
            return;
        setInRoom(true);
        mOnlineListCommunicator->setLoginState(true);
        const qint64 elapsed = elapsedSinceLoginStart();
        // The first report argument is 2 for a reconnect and 1 for a first login. mHasLogin is set
        // at the very end, so this branch still sees the state from before this login.
        if (mHasLogin) {
            reportChannelJoinResult(2, 0, int(elapsed), int(elapsed), QStringLiteral("success"));
            emit NotificationCenter::instance()->signal_networkReconnected();
        } else {
            reportChannelJoinResult(1, 0, int(elapsed), int(elapsed), QStringLiteral("success"));
        }
        // The backlog is handed over before mIsLogin turns true and before streamLogInSuccess goes
        // out, so messages that receivers send in answer to that signal come after it.
        sendCachedMsgs();
        mIsLogin = true;
        emit mChannelSignals->streamLogInSuccess();
        // A timer left running through a disconnect is reused; starting another would overwrite
        // its id and leave it beyond the reach of stopReportTimer.
        if (mTimerId == 0)
            mTimerId = startTimer(kReportIntervalMs, Qt::CoarseTimer);
        adapterHost().channelJoinFinished(true);
        adapterHost().channelReconnected();
        mHasLogin = true;
    });
}

void MsgChannelManager::slot_onDisconnect()
{
    qInfo().noquote() << "channellog:slot_onDisconnect";
    // Cleared at once and not in the deferred part, so a stream message sent in between is cached
    // instead of going to a lost connection. mHasLogin stays true, which makes the next login a
    // reconnect.
    mIsLogin = false;
    defer([this] {
        mOnlineListCommunicator->setLoginState(false);
        setInRoom(false);
        if (mIsLogout) {
            qInfo().noquote() << "channellog:slot_onDisconnect already logout";
            return;
        }
        // A connection lost before the first login is not reported as a disconnect, though host
        // and receivers are still told.
        if (mHasLogin)
            reportChannelDisconnect();
        adapterHost().channelDisconnected();
        emit mChannelSignals->streamDisconnect();
    });
}

// Reports the failure as a first login (1) or a reconnect (2), with 1 as the result where success
// reports 0.
void MsgChannelManager::slot_onLoginFailed(QString logmsg)
{
    qWarning().noquote() << "channellog:loginFailed:" + loggedMessage(logmsg);
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onLoginFailed already logout";
        return;
    }
    mIsLogin = false;
    defer([this, logmsg] {
        const qint64 elapsed = elapsedSinceLoginStart();
        reportChannelJoinResult(mHasLogin ? 2 : 1, 1, int(elapsed), int(elapsed), logmsg);
        // The join is declared failed and the "imserverUrl" line changed only if this room has
        // never been logged in to. A failed reconnect leaves the line alone.
        if (!mHasLogin) {
            adapterHost().channelJoinFinished(false);
            HostUrlCenter::instance()->changeLine(QStringLiteral("imserverUrl"));
            HostUrlCenter::instance()->setLineIndex(QStringLiteral("imserverUrl"), true);
        }
        setInRoom(false);
        StateLocalSaver::saveDataBindUser(QStringLiteral("key_use_https_channel"), QStringLiteral("false"), true);
    });
}

// Sorts incoming messages: any type but "class" goes on unread together with its sender, for the
// receivers to judge. Class notices are parsed and checked here, and this happens at once, without
// defer.
void MsgChannelManager::slot_onReciveStream(QString type, QString message, QString senderId, bool senderNamed)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onReciveStream already logout";
        return;
    }
    if (type.isEmpty() || message.isEmpty())
        return;
    if (type != QLatin1String("class")) {
        emit mChannelSignals->streamComming(message, senderId);
        return;
    }
    Json json(message);
    const QString cmdtype = json.getString(QStringLiteral("cmdtype"));
    const QString appid = json.getString(QStringLiteral("appid"));
    const QString roomId = json.getString(QStringLiteral("roomId"));
    const QString userId = json.getString(QStringLiteral("userId"));
    // The notice's "userId" is only what its body claims; the service names the real sender. A
    // carrier that cannot learn senders leaves the class and teacher checks alone to decide.
    if (senderNamed && userId != senderId) {
        qWarning().noquote() << "channellog::class notice naming " + loggedMessage(userId) + " came from " + loggedMessage(senderId) +
                                    ", dropped";
        return;
    }
    // The reception report follows whether or not the notice was applied, so it also covers
    // notices that classNoticeApplies turned down. Other command types are ignored.
    if (cmdtype == QLatin1String("start")) {
        onClassStarted(roomId, appid, userId);
        reportChannelRecvKey(ReportEvent::startClassReceived, userId, QStringLiteral("user is:") + userId);
    } else if (cmdtype == QLatin1String("end")) {
        onClassEnd(roomId, appid, userId);
        reportChannelRecvKey(ReportEvent::endClassReceived, userId, QStringLiteral("user is:") + userId);
    }
}

// Accepts a notice only for the current class and app id, from its teacher, and not from the
// current user. A true result also guarantees that current class and user exist, which
// onClassStarted and onClassEnd rely on without checking again.
bool MsgChannelManager::classNoticeApplies(const QString &roomId, const QString &appid, const QString &userId) const
{
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    if (!entry || entry->getClassUniqueId() != roomId || appIdSetting() != appid || !user || user->getId() == userId)
        return false;
    // Only the class's teacher starts and ends it.
    if (userId.isEmpty() || userId != entry->getTeacherId()) {
        qWarning().noquote() << "channellog::class notice not from the teacher, dropped:" + loggedMessage(userId);
        return false;
    }
    return true;
}

void MsgChannelManager::onClassStarted(const QString &roomId, const QString &appid, const QString &userId)
{
    qInfo().noquote() << "MsgChannelManager::onClassStarted:roomId=" + loggedMessage(roomId) + ",appId=" +
                             loggedMessage(appid) + ",curuserId=" + loggedMessage(userId);
    if (!classNoticeApplies(roomId, appid, userId))
        return;
    qInfo().noquote() << "-- classStartedFromIm pass";
    ClassEntry *entry = currentClass();
    // Status only moves forward. From 1 it becomes 2 and the start is announced; a repeated notice
    // finds 2 and does nothing, and a class already at 3 is not reopened.
    if (entry->getStatus() < 2) {
        entry->setStatus(2);
        emit NotificationCenter::instance()->signal_classStarted(entry);
    }
}

void MsgChannelManager::onClassEnd(const QString &roomId, const QString &appid, const QString &userId)
{
    qInfo().noquote() << "MsgChannelManager::onClassEnd:roomId=" + loggedMessage(roomId) + ",appId=" + loggedMessage(appid) +
                             ",userId=" + loggedMessage(userId);
    if (!classNoticeApplies(roomId, appid, userId))
        return;
    ClassEntry *entry = currentClass();
    // A repeated end notice stops here, so the end is announced once. Any status below 3 is
    // accepted, even if no start notice was seen.
    if (entry->getStatus() >= 3)
        return;
    entry->setStatus(3);
    // A student's client takes the arrival time of the notice, by its own clock, as the actual
    // end. It is stored before signal_classEnd, so receivers can already read it.
    if (currentUser()->isStudent()) {
        const QDateTime now = QDateTime::currentDateTime();
        entry->setActualEndTime(now);
        qInfo().noquote() << "-- student class acc end time is " + now.toString(Qt::ISODate);
    }
    emit NotificationCenter::instance()->signal_classEnd(entry);
}

void MsgChannelManager::slot_onMemberChanged(int num)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onMemberChanged already logout";
        return;
    }
    qInfo().noquote() << "channellog:onMemberChanged:" + QString::number(num);
    defer([num] { emit NotificationCenter::instance()->signal_memberCountChanged(num); });
}

// Low-quality messages join the ordinary stream through the same streamComming signal, but just
// these two types; others are dropped without a log line.
void MsgChannelManager::slot_onReciveLowQualityMsg(QString type, QString message, QString senderId)
{
    if (mIsLogout)
        return;
    // With the sender the service names, where the carrier has one: a student's answer to the
    // teacher's pings counts only from that student.
    defer([this, type, message, senderId] {
        if (type == QLatin1String("netquality") || type == QLatin1String("streamtalker"))
            emit mChannelSignals->streamComming(message, senderId);
    });
}

void MsgChannelManager::slot_onServerPushMessage(QString type, QString message)
{
    qInfo().noquote() << "channellog:onServerPushMessage,type:" + loggedMessage(type) + ",message:" + loggedMessage(message);
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onServerPushMessage already logout";
        return;
    }
    defer([this, type, message] {
        NotificationCenter *hub = NotificationCenter::instance();
        if (type == QLatin1String("award")) {
            // Compared with the last award only: the pushes A, A, B, A are passed on as A, B, A.
            if (message.isEmpty() || message == mLastAward)
                return;
            mLastAward = message;
            emit mChannelSignals->controlMessageReceived(2, message);
        } else if (type == QLatin1String("force_exit")) {
            // From here on stream messages are cached rather than sent, even before the receivers
            // of the two signals act.
            mIsLogin = false;
            qInfo().noquote() << "channellog:receive re-enter room notify";
            emit hub->signal_recvForceExitNotify();
            emit hub->signal_leaveRoom(currentClass(), LeaveFromForceExit);
            reportKeyTip(ReportModule::common, KeyTipCode::common1, QStringLiteral("force_exit"));
        } else if (type == QLatin1String("room_expired")) {
            qInfo().noquote() << "channellog:Room Expired";
            emit hub->signal_leaveRoom(currentClass(), LeaveFromRoomExpired);
        } else if (type == QLatin1String("kick_off")) {
            qInfo().noquote() << "channellog: kick other off:" + loggedMessage(message);
            const QString uid = Json(message).getString(QStringLiteral("uid"));
            // The id is parsed beforehand and captured by value. This timer has no context object,
            // so unlike deferred work it fires even if the manager is gone.
            QTimer::singleShot(1, [uid] { emit NotificationCenter::instance()->signal_kickOtherOff(uid); });
        }
    });
}

void MsgChannelManager::slot_onRecordLog(QString level, QString msg)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onRecordLog already logout";
        return;
    }
    qInfo().noquote() << "channellog:" + loggedMessage(level) + ":" + loggedMessage(msg);
    // Level "e" gets a second entry at critical level, cut to the first 200 characters of the
    // message.
    defer([level, msg] {
        if (level == QLatin1String("e"))
            qCritical().noquote() << "channel-error-happen-" + loggedMessage(msg.left(200));
    });
}

// The latency arrives as decimal text. "35" adds a 35 ms sample to both receivers, while an empty
// text or "12.5" fails to parse and adds none.
void MsgChannelManager::slot_onPong(QString time)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onPong already logout";
        return;
    }
    qInfo().noquote() << "SocketIO (Ping-Pong) Latency: " + loggedMessage(time) + "ms";
    defer([time] {
        bool ok = false;
        const int ms = time.toInt(&ok, 10);
        if (!ok)
            return;
        // The receivers' own names for a latency sample: the quality report's and the watch's.
        ReportNetQuality::instance()->addChannelDelay(ms);
        adapterHost().addChannelDelaySample(ms);
    });
}

void MsgChannelManager::slot_onRecvUnusualNOtify(QString msg)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onRecvUnusualNOtify already logout";
        return;
    }
    qInfo().noquote() << "channellog:onRecvUnusualNOtify:" + loggedMessage(msg);
    Json json(msg);
    if (json.getString(QStringLiteral("mtype")) != QLatin1String("user_delete"))
        return;
    // The "message" member is itself JSON held in a string and needs a second parse: an inner text
    // of {"userid":"7"} gives user 7.
    const QString userId = Json(json.getString(QStringLiteral("message"))).getString(QStringLiteral("userid"));
    qInfo().noquote() << "channellog:user is deleted:" + loggedMessage(userId);
    emit NotificationCenter::instance()->signal_userDeleted(userId);
}

// Repeats a start or end notice that did not get through. Any value of sent other than "true"
// counts as a failure, and only a teacher's client resends.
void MsgChannelManager::slot_onCheckKeyMessageSend(QString msgName, QString sent)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onCheckKeyMessageSend already logout";
        return;
    }
    defer([this, msgName, sent] {
        if (sent == QLatin1String("true"))
            return;
        const ClassEntry *entry = currentClass();
        const User *user = currentUser();
        if (!entry || !user || !user->isTeacher())
            return;
        // The status is read when the deferred step runs, so an outdated notice is not repeated: a
        // failed "startClass" is resent at status 2, but no longer once the class has reached 3.
        if ((msgName == QLatin1String("startClass") && entry->getStatus() == 2) ||
            (msgName == QLatin1String("endClass") && entry->getStatus() == 3))
            resendKeyMessage(msgName);
    });
}

// Class and user must exist, as slot_onCheckKeyMessageSend has checked. Any name other than
// "startClass" is treated as the end. The notice is rebuilt from current data, with the class mode
// as class type.
void MsgChannelManager::resendKeyMessage(const QString &msgName)
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context->getCurrentClass();
    const QString userId = context->getCurrentUser()->getId();
    if (msgName == QLatin1String("startClass"))
        makeClassStartMsg(appIdSetting(), entry->getClassUniqueId(), QString::number(context->getClassMode()),
                          entry->getTitle(), userId);
    else
        makeClassEndMsg(appIdSetting(), entry->getClassUniqueId(), userId);
}

// Uses the time the carrier delivers, where sendClassNotice takes the local clock.
void MsgChannelManager::slot_onDisplayClassOperate(QString type, QString unixtime)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onDisplayClassOperate already logout";
        return;
    }
    defer([type, unixtime] { emit NotificationCenter::instance()->signal_displayClassOperate(type, unixtime); });
}

// Puts an uploaded picture on the whiteboard if the notice names the current room and user, the
// expected provider and a web address. A notice that fails one of these tests is dropped.
void MsgChannelManager::slot_onScanQRCodeUpload(QString json)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:slot_onScanQRCodeUpload already logout";
        return;
    }
    qInfo().noquote() << "MsgChannelManager::onScanQRCodeUpload:" + loggedMessage(json);
    const User *user = currentUser();
    const ClassEntry *entry = currentClass();
    if (!user || !entry) {
        qInfo().noquote() << "MsgChannelManager::onScanQRCodeUpload:user is null or class is null";
        return;
    }
    Json data(json);
    const QString provider = data.getString(QStringLiteral("provider"));
    const QString userId = data.getString(QStringLiteral("userid"));
    const QString url = data.getString(QStringLiteral("url"));
    const QString roomId = data.getString(QStringLiteral("roomid"));
    if (roomId != entry->getClassUniqueId() || userId != user->getId()) {
        qInfo().noquote() << "MsgChannelManager::onScanQRCodeUpload:info is not right:curuser:" + user->getId() +
                                 ",curroomid:" + entry->getClassUniqueId();
        return;
    }
    if (provider != QLatin1String("dablo"))
        return;
    // The address comes from the network and is loaded into the whiteboard: web addresses only.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Strict parsing rejects malformed addresses instead of repairing them. An address with the
    // scheme "file" fails the scheme test, and one without a host fails the last.
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        qWarning().noquote() << "MsgChannelManager::onScanQRCodeUpload:not a web address, dropped:" + loggedMessage(url);
        return;
    }
    // The address goes on as the text received, not as rebuilt by QUrl. Success is announced
    // before the picture is inserted.
    defer([provider, url] {
        NotificationCenter *hub = NotificationCenter::instance();
        emit hub->signal_scanUploadSuccess(provider);
        emit hub->signal_virovovuInsertRemoteImage(url);
    });
}

// The timer keeps running through a disconnect, but reports pause until mIsLogin is true again.
// The id test ignores other timers of this object.
void MsgChannelManager::timerEvent(QTimerEvent *event)
{
    if (mIsLogout) {
        qInfo().noquote() << "channellog:timerEvent already logout";
        stopReportTimer();
        return;
    }
    if (event->timerId() == mTimerId && mIsLogin)
        ReportNetQuality::instance()->report();
}
