#pragma once
// The carrier over the signalling library sendral: hands it the native login configuration,
// passes the sends on, turns its listener calls into carrier signals on the main thread,
// watches the acknowledgement backlog, and retries a failed first login on the secure address
// and then on the other address line.
#include "adapter/channelmanager/MsgChannelBase.h"

#include <sendral/ChannelInterface.h>

class MsgChannelNofify;
class MsgChannelMemebersNofify;

class MsgChannelNative : public MsgChannelBase
{
    Q_OBJECT
public:
    // Failed attempts before any login that are retried.
    static constexpr int kMaxLoginRetries = 3;
    static constexpr int kReconnectDelayMs = 2000;
    static constexpr int kWatchdogIntervalMs = 10000;

    // Where channel objects come from: the library's exports unless a test puts its own in.
    struct Library
    {
        CreateChannelInterfaceFn create = nullptr;
        ReleaseChannelInterfaceFn release = nullptr;
    };
    static void setLibrary(Library library);

    explicit MsgChannelNative(QObject *parent);
    ~MsgChannelNative() override;

    void enterRoom() override;
    void reset() override;
    bool sendStreamByChannel(const QString type, const QString &message, const QString &targetUserId,
                             const QString save, bool noServerCache) override;
    bool sendRewardByChannel(const QString type, const QString &message, const QString &extra) override;
    void sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId) override;
    void sendOnlineMembeListReq(int start, int end) override;
    void sendLargeClassMemberSearchReq(const QString &searchText) override;

    bool usesSecureAddress() const { return mUseHttps; }
    // The backlog watchdog's period (kWatchdogIntervalMs); tests shorten it. Taken at the next login.
    void setWatchdogIntervalMs(int milliseconds);

signals:
    void signal_innerLoginResponse();
    void signal_innerDisconnect();
    void signal_innerLoginFailed(int code);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void slot_onInnerLoginResponse();
    void slot_onInnerDisconnect();
    void slot_onInnerLoginFailed(int code);

private:
    void connectInnerSignals();
    void disconnectInnerSignals();
    void stopWatchdog();
    void scheduleReconnect();

    Library mLibrary;
    ChannelInterface *mChannelInner = nullptr;
    MsgChannelNofify *mNotify = nullptr;
    MsgChannelMemebersNofify *mMembersNotify = nullptr;
    int mWatchdogTimerId = 0;
    int mWatchdogIntervalMs = kWatchdogIntervalMs;
    bool mLeft = false;
    bool mLoggedInOnce = false;
    int mFailedCount = 0;
    bool mUseHttps = false;
    int mVisit = 0; // counts enterRoom and reset, so a reconnection of an earlier visit is dropped
};
