#pragma once
// A separately built host's own declaration of the signalling library's boundary, written from
// the interfaces' published description and not taken from the library's header: the channel
// the host drives (virtual destructor first), the fourteen channel events and the four room
// events in their slot order, and the two versions of the extended listener that a host may
// name in its configuration. If the library's tables moved, a host built from this would get wrong calls.

class MsgChannelNotify
{
public:
    virtual void onStartConnect() = 0;
    virtual void onConnectSucess() = 0;
    virtual void loginResponse() = 0;
    virtual void disconnect() = 0;
    virtual void loginFailed(int reason) = 0;
    virtual void onReciveStream(const char *mtype, const char *message) = 0;
    virtual void onReciveLowQualityMsg(const char *mtype, const char *message) = 0;
    virtual void onServerPushMessage(const char *type, const char *message) = 0;
    virtual void onPong(int value) = 0;
    virtual void onRecvUnusualNOtify(const char *text) = 0;
    virtual void onKeyMessageSent(const char *key, const char *value) = 0;
    virtual void onDisplayClassOperate(const char *cmdtype, const char *unixtime) = 0;
    virtual void onScanQRCodeUpload(const char *text) = 0;
    virtual void onRecordLog(const char *level, const char *text) = 0;
};

class OnlineMembersNotify
{
public:
    virtual void onMemberChanged(int onlinecounts) = 0;
    virtual void onRecvOnlineMemberData(const char *text) = 0;
    virtual void onRecvMemberStateChange(const char *json) = 0;
    virtual void onRecvSearchResult(const char *text) = 0;
};

class ChannelInterface
{
public:
    virtual ~ChannelInterface() {}
    virtual void setListener(MsgChannelNotify *listener) = 0;
    virtual void setRoomListener(OnlineMembersNotify *listener) = 0;
    virtual void enterRoom(const char *configJson) = 0;
    virtual void reconnect(const char *address) = 0;
    virtual void leaveRoom() = 0;
    virtual void sendMessage(const char *mtype, const char *message, const char *targetid, bool save,
                             bool nosevercache) = 0;
    virtual void sendNetState(const char *mtype, const char *message, const char *targetid) = 0;
    virtual void sendAward(const char *mtype, const char *message, const char *targetid) = 0;
    virtual void getMembers(int from, int to) = 0;
    virtual int backlogState() = 0;
    virtual void resendPending() = 0;
    virtual void clearPending() = 0;
    virtual void searchMembers(const char *searchField) = 0;
};

// Named with "senderListener": 1 in the configuration text.
class MsgChannelNotifyFrom : public MsgChannelNotify
{
public:
    virtual void onReciveStreamFrom(const char *mtype, const char *message, const char *userid) = 0;
};

// Named with "senderListener": 2: the low-priority path names its sender too.
class MsgChannelNotifyFrom2 : public MsgChannelNotifyFrom
{
public:
    virtual void onReciveLowQualityMsgFrom(const char *mtype, const char *message, const char *userid) = 0;
};

typedef ChannelInterface *(*CreateChannelFn)();
typedef void (*ReleaseChannelFn)(ChannelInterface *);
