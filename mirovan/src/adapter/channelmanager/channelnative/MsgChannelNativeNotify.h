#pragma once
// The two listeners the signalling library calls on its network thread. They only log and
// emit the carrier's signals, which reach the main thread queued; they never call the library.
// The channel listener is the extended one (second version): the carrier names it in its
// configuration, so every received message, low-priority ones too, comes with the sender the
// server names.
#include <sendral/MsgChannelNotifyFrom2.h>

#include <QObject>

class MsgChannelNative;

class MsgChannelNofify : public QObject, public MsgChannelNotifyFrom2
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Set once, before the library can call back.
    void setChannel(MsgChannelNative *channel) { mChannel = channel; }

    void onStartConnect() override;
    void onConnectSucess() override;
    void loginResponse() override;
    void disconnect() override;
    void loginFailed(int reason) override;
    void onReciveStream(const char *mtype, const char *message) override;
    void onReciveStreamFrom(const char *mtype, const char *message, const char *userid) override;
    void onReciveLowQualityMsg(const char *mtype, const char *message) override;
    void onReciveLowQualityMsgFrom(const char *mtype, const char *message, const char *userid) override;
    void onServerPushMessage(const char *type, const char *message) override;
    void onPong(int value) override;
    void onRecvUnusualNOtify(const char *text) override;
    void onKeyMessageSent(const char *key, const char *value) override;
    void onDisplayClassOperate(const char *cmdtype, const char *unixtime) override;
    void onScanQRCodeUpload(const char *text) override;
    void onRecordLog(const char *level, const char *text) override;

private:
    MsgChannelNative *mChannel = nullptr;
};

class MsgChannelMemebersNofify : public QObject, public OnlineMembersNotify
{
    Q_OBJECT
public:
    using QObject::QObject;
    void setChannel(MsgChannelNative *channel) { mChannel = channel; }

    void onMemberChanged(int onlinecounts) override;
    void onRecvOnlineMemberData(const char *text) override;
    void onRecvMemberStateChange(const char *json) override;
    void onRecvSearchResult(const char *text) override;

private:
    MsgChannelNative *mChannel = nullptr;
};
