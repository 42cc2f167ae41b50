#pragma once
// The process-wide owner of the classroom signalling channel: picks the carrier of a class by
// the "imSdkType" setting ("0" the hidden web page, anything else the signalling library),
// enters and leaves the room through it, sends classroom messages or holds them until the
// login, sends and checks the class start and end notices, and turns carrier events into the
// client-wide signals. Main thread only.
#include "adapter/channelmanager/ChannelSignals.h"
#include "adapter/channelmanager/StreamMessageCache.h"
#include "utils/SafeSingleton.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class MsgChannelBase;
class MsgChannelByJs;
class MsgChannelNative;
class OnlineListCommunicator;

class MsgChannelManager : public QObject, public SafeSingleton<MsgChannelManager>
{
    Q_OBJECT
public:
    MsgChannelByJs *getJsChannel() const { return mJsChannel; }
    ChannelSignals *getChannelSignals() const { return mChannelSignals; }
    OnlineListCommunicator *getOnlineListCommunicator() const { return mOnlineListCommunicator; }

    void enterRoom();
    void leaveRoom();

    // One classroom message to the room (empty target) or one user; cached until the login
    // unless noServerCache is set (then it is dropped while not logged in).
    void sendStreamMsg(const QString &message, const QString &targetUserId = QString(), bool noServerCache = false);
    void sendByChannel(const QString &type, const QString &message, const QString &targetUserId,
                       const QString &save, bool noServerCache);
    void sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId);
    void sendClassReward(const QString &roomId, const QString &message);

    // The class notices of type "class", kept by the service for later joiners.
    void makeClassStartMsg(const QString &appid, const QString &roomId, const QString &classType,
                           const QString &className, const QString &userId);
    void makeClassEndMsg(const QString &appid, const QString &roomId, const QString &userId);
    // The JSON text of a notice; classType and className are left out for "end".
    static QString classNoticeText(const QString &cmdtype, const QString &appid, const QString &roomId,
                                   const QString &userId, const QString &classType = QString(),
                                   const QString &className = QString());

    void sendOnlineMembeListReq(int start, int end);
    void sendLargeClassMemberSearchReq(const QString &searchText);
    void sendCachedMsgs();

    bool isLogin() const { return mIsLogin; }
    MsgChannelBase *currentChannel() const { return mCurChannel; }
    int cachedMessageCount() const { return mMsgCache->size(); }

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void slot_onStartConnect();
    void slot_onLoginResponse();
    void slot_onDisconnect();
    void slot_onLoginFailed(QString logmsg);
    void slot_onReciveStream(QString type, QString message, QString senderId, bool senderNamed);
    void slot_onMemberChanged(int num);
    void slot_onReciveLowQualityMsg(QString type, QString message, QString senderId);
    void slot_onServerPushMessage(QString type, QString message);
    void slot_onRecordLog(QString level, QString msg);
    void slot_onPong(QString time);
    void slot_onRecvUnusualNOtify(QString msg);
    void slot_onCheckKeyMessageSend(QString msgName, QString sent);
    void slot_onDisplayClassOperate(QString type, QString unixtime);
    void slot_onScanQRCodeUpload(QString json);

private:
    friend class SafeSingleton<MsgChannelManager>;
    MsgChannelManager();
    ~MsgChannelManager() override;

    void connectChannel(MsgChannelBase *channel);
    void disconnectChannel(MsgChannelBase *channel);
    // Runs the work on the next turn of the event loop, dropped when the manager is gone.
    void defer(std::function<void()> work);
    void stopReportTimer();
    // Sends a notice while logged in and caches it until the next login otherwise.
    void sendClassNotice(const QString &cmdtype, const QString &text);
    qint64 elapsedSinceLoginStart() const;
    void onClassStarted(const QString &roomId, const QString &appid, const QString &userId);
    void onClassEnd(const QString &roomId, const QString &appid, const QString &userId);
    // The class, app and sender checks shared by both notices.
    bool classNoticeApplies(const QString &roomId, const QString &appid, const QString &userId) const;
    // Resends a key notice the service reports as missing from the room's history.
    void resendKeyMessage(const QString &msgName);

    QString mLastAward;
    int mTimerId = 0;
    QDateTime mLoginStartTime;
    bool mIsLogout = true;
    bool mIsLogin = false;
    bool mHasLogin = false;
    MsgChannelByJs *mJsChannel = nullptr;
    MsgChannelNative *mNativeChannel = nullptr;
    MsgChannelBase *mCurChannel = nullptr;
    ChannelSignals *mChannelSignals = nullptr;
    std::shared_ptr<StremMessageCache> mMsgCache;
    OnlineListCommunicator *mOnlineListCommunicator = nullptr;
};
