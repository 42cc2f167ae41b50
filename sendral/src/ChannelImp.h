#pragma once
// The channel behind ChannelInterface: one connection to the signalling server's namespace
// "/control" for one room, with the login, the acknowledged "stream" messages (kept while not
// joined, resent after a rejoin, watched for back-log), the cache replay after a rejoin and the
// room events, all reported to the host's two listeners.
#include "ChannelRecords.h"
#include "RecentUuids.h"
#include "SioClientUtil.h"
#include "sendral/ChannelInterface.h"
#include "sendral/MsgChannelNotifyFrom2.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sendral {

class ChannelImp : public ChannelInterface
{
public:
    // Microseconds since 1970-01-01 UTC.
    using Clock = std::function<int64_t()>;
    static int64_t systemClock();

    explicit ChannelImp(Clock clock = systemClock);
    ~ChannelImp() override;
    ChannelImp(const ChannelImp &) = delete;
    ChannelImp &operator=(const ChannelImp &) = delete;

    void setListener(MsgChannelNotify *listener) override;
    void setRoomListener(OnlineMembersNotify *listener) override;
    void enterRoom(const char *configJson) override;
    void reconnect(const char *address) override;
    void leaveRoom() override;
    void sendMessage(const char *mtype, const char *message, const char *targetid, bool save,
                     bool nosevercache) override;
    void sendNetState(const char *mtype, const char *message, const char *targetid) override;
    void sendAward(const char *mtype, const char *message, const char *targetid) override;
    void getMembers(int from, int to) override;
    int backlogState() override;
    void resendPending() override;
    void clearPending() override;
    void searchMembers(const char *searchField) override;

    // A log line through the listener: level "i" or "e"; "cpp-" goes in front of the text.
    void log(const char *level, const std::string &text);
    // The same of a text in pieces, joined in one go.
    void log(const char *level, std::initializer_list<std::string_view> pieces);

private:
    struct SendEntry
    {
        std::unique_ptr<StreamSendMsg> message;
        int64_t sendTime = 0;
        bool acked = false;
    };
    // A handler of a server event and the namespace it is bound on.
    struct Binding
    {
        const char *event;
        SioClientUtil::EventHandler handler;
        const char *nsp;
    };
    static const Binding kBindings[];

    // Steps the handlers share. The listener calls run under the lock, and only while that
    // listener is set; a record that does not parse is logged as "<where>-parse-result-error-<text>".
    template <typename Call>
    void toListener(Call call);
    template <typename Call>
    void toRoomListener(Call call);
    // A received classroom message to the listener: with its sender when the configuration
    // named the extended listener, else through onReciveStream. Called with the lock held.
    void deliverStream(const std::string &mtype, const std::string &message, const std::string &userid);
    // A received "netstate" message likewise: with its sender for the second listener version.
    void deliverLowQuality(const std::string &mtype, const std::string &message, const std::string &userid);
    template <typename Record>
    bool parseLogged(Record &record, const std::string &text, const char *where);
    // False, with nullLog logged as an error, when a pushed event carries no data.
    bool pushedData(const SioMessage *data, const char *nullLog);
    // A pushed event's text to one method of one listener.
    template <typename Notify>
    void passText(SioMessage *data, const char *nullLog, Notify *ChannelImp::*listener,
                  void (Notify::*method)(const char *));

    // Connection and login.
    void connect();
    void unbindAll();
    void bindListeners();
    void bindEvents();
    bool useTls() const;
    void reset();
    void sendAuthenMsg();
    void emitJoinRoom();
    void requestHistory();
    void controlDisconnect();

    void onSioClientOpen();
    void onSioClientClose(int reason, int code, const std::string &message);
    void onSioClientFail();
    void onSioClientReconnecting();
    void onSioClientReconnect(unsigned attempts, unsigned delayMs);
    void onSioClientSocketOpen(const std::string &nsp);
    void onSioClientSocketClose(const std::string &nsp);
    void onSioClientSocketError(SioMessage *data);
    void onJoinRoomAck(SioMessageListItem *args);
    void onHistoryMessageAck(SioMessageListItem *args);

    void onAuthenticated(const std::string &name, SioMessage *data, bool needAck);
    void onUnauthenticated(const std::string &name, SioMessage *data, bool needAck);
    void onConnectListerners(const std::string &name, SioMessage *data, bool needAck);
    void onReconnectingListerners(const std::string &name, SioMessage *data, bool needAck);
    void onConnectingListerners(const std::string &name, SioMessage *data, bool needAck);
    void onConnectFailedListerners(const std::string &name, SioMessage *data, bool needAck);
    void onErrorListerners(const std::string &name, SioMessage *data, bool needAck);
    void onReconnectListerners(const std::string &name, SioMessage *data, bool needAck);
    void onReconnectFailedListerners(const std::string &name, SioMessage *data, bool needAck);

    // Stream messages.
    std::string makeUuid(int32_t index) const;
    void emitStream(std::unique_ptr<StreamSendMsg> message);
    void onStreamAck(SioMessageListItem *args, int32_t index, const std::string &uuid);
    void markAcked(const std::string &uuid);
    void pruneAcked();
    void requestCacheMessage();
    void onCacheMessageAck(SioMessageListItem *args);
    void finishCacheWait();
    void onRecvStreamListerners(const std::string &name, SioMessage *data, bool needAck);
    void cacheRecvMsg(const std::string &text);
    void dealStreamMsg(const StreamRecvMsg &record);
    bool isRepeatMsg(const std::string &uuid);

    // Room events and member queries.
    void logQueryAck(SioMessageListItem *args, const char *where, const char *failed, const char *succeeded);
    void reportMemberState(const MemberStateMsg &state, bool countsKnown, int onlinecounts);
    // A member gone from the room ("logout") or whose connection was lost ("offline").
    void memberLeft(const char *online, const MemberLeaveInfo &member, bool countsKnown);
    void onGetOnlineMemberAck(SioMessageListItem *args);
    void onGetSearchMembersAck(SioMessageListItem *args);
    void onJoinRoomListerners(const std::string &name, SioMessage *data, bool needAck);
    void onLeaveRoomListerners(const std::string &name, SioMessage *data, bool needAck);
    void OfflineListerners(const std::string &name, SioMessage *data, bool needAck);
    void OnlineCountsListerners(const std::string &name, SioMessage *data, bool needAck);
    void onMembersListener(const std::string &name, SioMessage *data, bool needAck);
    void onMemberListListerners(const std::string &name, SioMessage *data, bool needAck);
    void onSearchMemberResultListerners(const std::string &name, SioMessage *data, bool needAck);
    void onRecvNetstateListerners(const std::string &name, SioMessage *data, bool needAck);
    void onAwardListerners(const std::string &name, SioMessage *data, bool needAck);
    void onForceExitListerners(const std::string &name, SioMessage *data, bool needAck);
    void onRoomExpiredListerners(const std::string &name, SioMessage *data, bool needAck);
    void onUnusalListerners(const std::string &name, SioMessage *data, bool needAck);
    void onScanQRCodeUpload(const std::string &name, SioMessage *data, bool needAck);
    void onPongListerners(const std::string &name, SioMessage *data, bool needAck);

    const Clock clock_;
    mutable std::recursive_mutex mutex_;
    MsgChannelNotify *listener_ = nullptr;         // borrowed
    OnlineMembersNotify *roomListener_ = nullptr;  // borrowed
    std::unique_ptr<ChannelLoginConfig> config_;

    bool isInit_ = false;
    bool isJoined_ = false;
    bool hasJoined_ = false;
    bool waitingCache_ = false;
    int32_t sendIndex_ = 0;
    std::string lastRecvUuid_;
    std::string lastAckUuid_;
    std::list<SendEntry> checkList_;
    // Acknowledged entries taken off checkList_, freed by the next emit: on the thread that made
    // them, not the network thread (see emitStream).
    std::list<SendEntry> ackedList_;
    std::list<SendEntry> sendCache_;
    std::vector<StreamRecvMsg> replayCacheList_;
    std::vector<StreamRecvMsg> replayNormalList_;
    // Uuids received, with their arrival times.
    RecentUuids recvUuids_;
    const int64_t ackLimit_ = 8000000;
    std::unique_ptr<SioClientUtil> client_;
};

} // namespace sendral
