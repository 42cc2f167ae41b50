#pragma once
// The boundary of the signalling library libsendral.so: the channel the host drives and the two
// listener interfaces the host implements. A host binds the two exports by name (dlopen/dlsym).
//
// Every text is NUL-terminated UTF-8. Texts handed to the library are copied before the call
// returns; texts handed to a listener are valid only during the call. The library calls the
// listeners on its network thread (on the calling thread for onStartConnect and for log lines
// of host calls), always with the channel's lock held: a listener returns promptly and never
// waits for another thread that calls into the channel.

// Channel events, fourteen operations in this order: the table every host is built against.
// The library never deletes a listener, so it has no virtual destructor. A host that wants the
// sender of each received message uses the extension in MsgChannelNotifyFrom.h.
class MsgChannelNotify
{
public:
    virtual void onStartConnect() = 0;
    virtual void onConnectSucess() = 0;
    virtual void loginResponse() = 0;
    virtual void disconnect() = 0;
    // 2 the server refused the login, 3 the connection closed or failed, 4 the join
    // acknowledgement came without data.
    virtual void loginFailed(int reason) = 0;
    virtual void onReciveStream(const char *mtype, const char *message) = 0;
    virtual void onReciveLowQualityMsg(const char *mtype, const char *message) = 0;
    virtual void onServerPushMessage(const char *type, const char *message) = 0;
    virtual void onPong(int value) = 0;
    virtual void onRecvUnusualNOtify(const char *text) = 0;
    virtual void onKeyMessageSent(const char *key, const char *value) = 0;
    virtual void onDisplayClassOperate(const char *cmdtype, const char *unixtime) = 0;
    virtual void onScanQRCodeUpload(const char *text) = 0;
    // level "i" or "e"; the text begins with "cpp-".
    virtual void onRecordLog(const char *level, const char *text) = 0;

protected:
    ~MsgChannelNotify() = default;
};

// Room and member events.
class OnlineMembersNotify
{
public:
    virtual void onMemberChanged(int onlinecounts) = 0;
    virtual void onRecvOnlineMemberData(const char *text) = 0;
    virtual void onRecvMemberStateChange(const char *json) = 0;
    virtual void onRecvSearchResult(const char *text) = 0;

protected:
    ~OnlineMembersNotify() = default;
};

// One channel to one room. Destroy it with releaseChannelInterface, never from inside a
// listener call, and after leaveRoom: destruction sends nothing.
class ChannelInterface
{
public:
    virtual ~ChannelInterface() = default;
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
    // 0 normal, 1 an unacknowledged message is older than 8 s, 2 more than 500 messages wait.
    virtual int backlogState() = 0;
    virtual void resendPending() = 0;
    virtual void clearPending() = 0;
    virtual void searchMembers(const char *searchField) = 0;
};

#define SENDRAL_EXPORT __attribute__((visibility("default")))

extern "C" {
// A new idle channel owned by the caller; null only when memory runs out.
SENDRAL_EXPORT ChannelInterface *createChannelInterface();
// Destroys a channel; null is ignored.
SENDRAL_EXPORT void releaseChannelInterface(ChannelInterface *channel);
}

// The exports' types, for binding them with dlsym.
using CreateChannelInterfaceFn = ChannelInterface *(*)();
using ReleaseChannelInterfaceFn = void (*)(ChannelInterface *);
