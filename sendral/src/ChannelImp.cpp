#include "ChannelImp.h"

#include "logtext/LoggedMessage.h"
#include "sio/ByteScan.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <limits>

namespace sendral {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

const std::string kControl = "/control";

// Texts of this size or more are not logged.
constexpr size_t kLogLimit = 10240;
// The log line buffer keeps at most this room between lines.
constexpr size_t kKeptLogLine = 16384;
// Back-log state 2 beyond this many waiting messages.
constexpr size_t kBacklogCount = 500;
// recvUuids is pruned of entries older than kRepeatAge once it holds kRepeatPrune entries.
constexpr size_t kRepeatPrune = 3000;
constexpr int64_t kRepeatAge = 300LL * 1000 * 1000;

// The "netstate" counter of the whole process.
std::atomic<int32_t> netStateIndex{0};

std::string orEmpty(const char *text)
{
    return text ? std::string(text) : std::string();
}

// The first argument of an acknowledgement as text, "" without one.
std::string firstText(const SioMessageListItem *args)
{
    return args ? SioClientUtil::SioMessageToText(args->message) : std::string();
}

// True when loggedMessage would give the text back unchanged: short and without a control
// character; found sixteen bytes at a time, as most log lines are.
bool loggedAsItStands(const std::string &text)
{
    const char *end = text.data() + text.size();
    return text.size() < logtext::kWholeBelow
        && sio::findByte<sio::kControl | sio::kDelete>(text.data(), end) == end;
}

// The "code" of an acknowledgement whose first argument is an object with an integer code in
// the int32 range, read from the message itself; false for any other, which is read from its
// text.
bool integerAckCode(const SioMessageListItem *args, int32_t *code)
{
    const sio::Message *m = args && args->message ? args->message->message().get() : nullptr;
    if (!m || m->type() != sio::Message::Type::Object)
        return false;
    const auto it = m->object().find("code");
    if (it == m->object().end() || it->second->type() != sio::Message::Type::Integer)
        return false;
    const int64_t value = it->second->integer();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    *code = int32_t(value);
    return true;
}

bool hasData(const SioMessage *data)
{
    return data && !data->isNull();
}

// A number as "%f" prints it, whatever the process's locale.
std::string sixDecimals(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

// The leading decimal integer of a text (white space skipped, an optional sign); false when the
// text does not begin with one or it does not fit an int32.
bool leadingInt(const std::string &text, int *value)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t first = i;
    int64_t n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        n = n * 10 + (text[i++] - '0');
        if (n > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (i == first)
        return false;
    n = negative ? -n : n;
    if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min())
        return false;
    *value = int(n);
    return true;
}

std::unique_ptr<sio::Client> makeClient()
{
    try {
        return std::make_unique<sio::Client>();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// Server events in the order of binding.
const ChannelImp::Binding ChannelImp::kBindings[] = {
    {"authenticated", &ChannelImp::onAuthenticated, "/control"},
    {"unauthenticated", &ChannelImp::onUnauthenticated, "/control"},
    {"join_room", &ChannelImp::onJoinRoomListerners, "/control"},
    {"members", &ChannelImp::onMembersListener, "/control"},
    {"search_list", &ChannelImp::onSearchMemberResultListerners, "/control"},
    {"leave_oom", &ChannelImp::onLeaveRoomListerners, "/control"},
    {"pong", &ChannelImp::onPongListerners, "/control"},
    {"stream", &ChannelImp::onRecvStreamListerners, "/control"},
    {"netstate", &ChannelImp::onRecvNetstateListerners, "/control"},
    {"award", &ChannelImp::onAwardListerners, "/control"},
    {"force_exit", &ChannelImp::onForceExitListerners, "/control"},
    {"room_expired", &ChannelImp::onRoomExpiredListerners, "/control"},
    {"supervisor", nullptr, "/control"},  // known and ignored
    {"online_counts", &ChannelImp::OnlineCountsListerners, "/control"},
    {"listeners", &ChannelImp::onMemberListListerners, "/control"},
    {"offline", &ChannelImp::OfflineListerners, "/control"},
    {"unusal", &ChannelImp::onUnusalListerners, "/control"},
    {"externaluploadpicture", &ChannelImp::onScanQRCodeUpload, "/control"},
    {"connect", &ChannelImp::onConnectListerners, "/control"},
    {"reconnecting", &ChannelImp::onReconnectingListerners, "/control"},
    {"connecting", &ChannelImp::onConnectingListerners, ""},
    {"connect_failed", &ChannelImp::onConnectFailedListerners, ""},
    {"error", &ChannelImp::onErrorListerners, ""},
    {"reconnect", &ChannelImp::onReconnectListerners, ""},
    {"reconnect_failed", &ChannelImp::onReconnectFailedListerners, ""},
};

int64_t ChannelImp::systemClock()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

ChannelImp::ChannelImp(Clock clock) : clock_(std::move(clock))
{
    client_ = std::make_unique<SioClientUtil>(this, makeClient());
}

ChannelImp::~ChannelImp()
{
    // The client's network thread ends first, while everything its handlers touch is whole.
    client_->SioShutdown();
}

void ChannelImp::log(const char *level, const std::string &text)
{
    log(level, {text});
}

void ChannelImp::log(const char *level, std::initializer_list<std::string_view> pieces)
{
    // Most messages log a line or two: each thread writes them in a buffer of its own, kept from
    // line to line, rather than in one allocated for each, and outside the channel's lock. A line
    // logged from inside the listener's call, while that buffer is in use, has one of its own.
    thread_local std::string keptLine;
    thread_local bool keptInUse = false;
    size_t size = 4;
    for (const std::string_view piece : pieces)
        size += piece.size();
    std::string own;
    const bool kept = !keptInUse;
    std::string &line = kept ? keptLine : own;
    line.clear();
    line.reserve(size);
    line.append("cpp-");
    for (const std::string_view piece : pieces)
        line.append(piece);
    // Most lines carry what the server or a member sent: cut and escaped, one line each. Most
    // stand as they are and go without a copy.
    const bool plain = loggedAsItStands(line);
    const std::string escaped = plain ? std::string() : loggedMessage(line);
    struct InUse
    {
        bool kept;
        ~InUse()
        {
            if (!kept)
                return;
            keptInUse = false;
            if (keptLine.capacity() > kKeptLogLine)
                std::string().swap(keptLine);
        }
    } inUse{kept};
    if (kept)
        keptInUse = true;
    Lock lock(mutex_);
    if (listener_)
        listener_->onRecordLog(level, plain ? line.c_str() : escaped.c_str());
}

template <typename Call>
void ChannelImp::toListener(Call call)
{
    Lock lock(mutex_);
    if (listener_)
        call(*listener_);
}

void ChannelImp::deliverStream(const std::string &mtype, const std::string &message, const std::string &userid)
{
    if (!listener_)
        return;
    // The host promised this type with the configuration key; a plain listener has no such slot.
    if (config_ && config_->senderListener >= kSenderListenerVersion)
        static_cast<MsgChannelNotifyFrom *>(listener_)->onReciveStreamFrom(mtype.c_str(), message.c_str(),
                                                                            userid.c_str());
    else
        listener_->onReciveStream(mtype.c_str(), message.c_str());
}

void ChannelImp::deliverLowQuality(const std::string &mtype, const std::string &message, const std::string &userid)
{
    if (!listener_)
        return;
    // Only the second version has the slot; the first keeps the plain call.
    if (config_ && config_->senderListener == kSenderListenerVersion2)
        static_cast<MsgChannelNotifyFrom2 *>(listener_)->onReciveLowQualityMsgFrom(mtype.c_str(), message.c_str(),
                                                                                    userid.c_str());
    else
        listener_->onReciveLowQualityMsg(mtype.c_str(), message.c_str());
}

template <typename Call>
void ChannelImp::toRoomListener(Call call)
{
    Lock lock(mutex_);
    if (roomListener_)
        call(*roomListener_);
}

template <typename Record>
bool ChannelImp::parseLogged(Record &record, const std::string &text, const char *where)
{
    if (record.fromJson(text))
        return true;
    log("e", {where, "-parse-result-error-", loggedMessage(text)});
    return false;
}

void ChannelImp::setListener(MsgChannelNotify *listener)
{
    if (!listener)
        return;
    Lock lock(mutex_);
    listener_ = listener;
}

void ChannelImp::setRoomListener(OnlineMembersNotify *listener)
{
    if (!listener)
        return;
    Lock lock(mutex_);
    roomListener_ = listener;
}

// ---- Connection, login and room join ----

void ChannelImp::enterRoom(const char *configJson)
{
    if (!configJson) {
        log("e", "enterRoom-param-is-null");
        return;
    }
    // Always a fresh record: nothing of an earlier user (a token above all) survives a
    // configuration that leaves it out.
    auto config = std::make_unique<ChannelLoginConfig>();
    if (!config->fromJson(configJson)) {
        log("e", "enterRoom-parse-json-error");
        return;
    }
    if (config->senderListener != 0 && config->senderListener != kSenderListenerVersion
        && config->senderListener != kSenderListenerVersion2) {
        log("e", "enterRoom-unknown-senderListener-" + std::to_string(config->senderListener));
        config->senderListener = 0;
    }
    bool wasInit = false;
    {
        Lock lock(mutex_);
        wasInit = isInit_;
    }
    if (wasInit) {
        log("i", "enterRoom-already-init-reset-first");
        reset();
    }
    {
        Lock lock(mutex_);
        config_ = std::move(config);
        isInit_ = true;
    }
    connect();
}

bool ChannelImp::useTls() const
{
    return config_ && config_->address.find("https:") != std::string::npos;
}

void ChannelImp::connect()
{
    std::string address;
    bool tls = false;
    {
        Lock lock(mutex_);
        tls = useTls();
        address = config_ ? config_->address : std::string();
    }
    unbindAll();
    bindListeners();
    bindEvents();
    toListener([](MsgChannelNotify &l) { l.onStartConnect(); });
    client_->SioSetReconnectAttempts(2);
    client_->SioSetReconnectDelay(3000);
    client_->SioSetTls(tls);
    client_->SioConnect(address, {}, {});
}

void ChannelImp::unbindAll()
{
    client_->SioOffAll(kControl);
    client_->SioOffError(kControl);
    client_->SioSetClientOpenListener(nullptr);
    client_->setClientCloseListener(nullptr);
    client_->setClientFailListener(nullptr);
    client_->setClientReconnectingListener(nullptr);
    client_->setClientReconnectListener(nullptr);
    client_->setSocketOpenListener(nullptr);
    client_->setSocketCloseListener(nullptr);
    client_->SioClearListeners();
}

void ChannelImp::bindListeners()
{
    client_->SioSetClientOpenListener(&ChannelImp::onSioClientOpen);
    client_->setClientCloseListener(&ChannelImp::onSioClientClose);
    client_->setClientFailListener(&ChannelImp::onSioClientFail);
    client_->setClientReconnectingListener(&ChannelImp::onSioClientReconnecting);
    client_->setClientReconnectListener(&ChannelImp::onSioClientReconnect);
    client_->setSocketOpenListener(&ChannelImp::onSioClientSocketOpen);
    client_->setSocketCloseListener(&ChannelImp::onSioClientSocketClose);
}

void ChannelImp::bindEvents()
{
    client_->SioOnError(&ChannelImp::onSioClientSocketError, kControl);
    for (const Binding &b : kBindings)
        client_->SioOn(b.event, b.handler, b.nsp);
}

void ChannelImp::reset()
{
    {
        Lock lock(mutex_);
        isInit_ = false;
        hasJoined_ = false;
        waitingCache_ = false;
        isJoined_ = false;
    }
    clearPending();
    Lock lock(mutex_);
    replayCacheList_.clear();
    replayNormalList_.clear();
    recvUuids_.clear();
    sendIndex_ = 0;
    lastRecvUuid_.clear();
    lastAckUuid_.clear();
}

void ChannelImp::onSioClientOpen()
{
    client_->SioSetReconnectAttempts(100000000);
    client_->SioSetReconnectDelay(5000);
}

void ChannelImp::onSioClientSocketOpen(const std::string &nsp)
{
    log("i", "onSioClientSocketOpen:" + nsp);
    if (nsp != kControl)
        return;
    bindEvents();
    toListener([](MsgChannelNotify &l) { l.onConnectSucess(); });
    sendAuthenMsg();
}

void ChannelImp::sendAuthenMsg()
{
    AuthenticateReq req;
    {
        Lock lock(mutex_);
        if (config_) {
            req.token = config_->user.token;
            req.code = config_->user.code;
            req.instid = config_->room.institutionid;
            req.userid = config_->user.userid;
            req.room = config_->room.roomid;
        }
    }
    // The code logs a user in as the token does: neither goes in the log.
    log("i", "sendAuthenMsg:" + req.toLogJson());
    client_->SioEmitJson("authenticate", req.toJson(), nullptr, kControl);
}

void ChannelImp::onAuthenticated(const std::string &, SioMessage *, bool)
{
    log("i", "authorize sucess,start join");
    emitJoinRoom();
}

void ChannelImp::onUnauthenticated(const std::string &, SioMessage *, bool)
{
    toListener([](MsgChannelNotify &l) { l.loginFailed(2); });
}

void ChannelImp::emitJoinRoom()
{
    JoinRoomReq req;
    {
        Lock lock(mutex_);
        if (config_) {
            req.username = config_->user.username;
            req.userid = config_->user.userid;
            req.role = config_->user.role;
            req.instid = config_->room.institutionid;
            req.room = config_->room.roomid;
            req.groupId = config_->room.groupId.empty() ? std::string()
                                                         : config_->room.roomid + "_" + config_->room.groupId;
            req.groupName = config_->room.groupName;
            req.classmode = config_->room.classmode;
            req.playmode = config_->room.playmode;
        }
        req.device = 1;
    }
    const std::string json = req.toJson();
    log("i", "emit join:" + json);
    {
        Lock lock(mutex_);
        waitingCache_ = hasJoined_;
    }
    client_->SioEmitJson("join_room", json, &ChannelImp::onJoinRoomAck, kControl);
}

void ChannelImp::onJoinRoomAck(SioMessageListItem *args)
{
    if (!args) {
        log("e", "join-room-call-back-is-null");
        toListener([](MsgChannelNotify &l) { l.loginFailed(4); });
        // No cache request follows a join without an answer: release the held messages.
        finishCacheWait();
        return;
    }
    const std::string text = firstText(args);
    JoinAckResult result;
    if (!parseLogged(result, text, "onJoinRoomAck")) {
        // As above: an unreadable answer brings no cache request either.
        finishCacheWait();
        return;
    }
    log("i", "join room ack:" + text);
    if (result.code != 0) {
        // No cache request follows a failed join: the held messages must not wait for one.
        finishCacheWait();
        return;
    }
    bool rejoin = false;
    {
        // One step under the lock: a message the host sends between the two would go out
        // ahead of the older ones still waiting, and then once more with them.
        Lock lock(mutex_);
        // An answer that comes after leaveRoom on the host's thread is for a channel gone idle:
        // joining it would send later messages at once into a closed connection.
        if (!isInit_) {
            log("i", "join room ack after leaveRoom, dropped");
            return;
        }
        isJoined_ = true;
        rejoin = hasJoined_;
        if (rejoin)
            resendPending();
    }
    if (rejoin)
        requestCacheMessage();
    else
        requestHistory();
    Lock lock(mutex_);
    if (!isInit_) {
        log("i", "join room ack after leaveRoom, dropped");
        return;
    }
    hasJoined_ = true;
    isJoined_ = true;
    if (listener_) {
        listener_->loginResponse();
        if (roomListener_)
            roomListener_->onMemberChanged(result.onlinecounts);
    }
}

void ChannelImp::requestHistory()
{
    client_->SioEmitJson("history_message", TraceReq().toJson(), &ChannelImp::onHistoryMessageAck, kControl);
}

void ChannelImp::onHistoryMessageAck(SioMessageListItem *args)
{
    if (!args) {
        log("e", "history message call back error");
        return;
    }
    HistoryResult result;
    if (!parseLogged(result, firstText(args), "onHistoryMessageAck"))
        return;
    if (result.code != 0 || result.message.empty()) {
        log("e", "history message call back failed");
        return;
    }
    std::string started = "false";
    std::string ended = "false";
    log("i", "get history_message success");
    Lock lock(mutex_);
    for (const HistoryItem &item : result.history_list) {
        if (item.mtype == "class") {
            if (item.cmdtype == "start")
                started = "true";
            else if (item.cmdtype == "end")
                ended = "true";
        }
        if (listener_)
            listener_->onDisplayClassOperate(item.cmdtype.c_str(), sixDecimals(item.unixtime).c_str());
    }
    const std::string role = config_ ? config_->user.role : std::string();
    if (role == "2") {
        for (auto it = result.history_list.rbegin(); it != result.history_list.rend(); ++it) {
            if (it->mtype == "class")
                deliverStream(it->mtype, it->message, it->userid);
        }
    } else if (role == "1" && listener_) {
        listener_->onKeyMessageSent("startClass", started.c_str());
        listener_->onKeyMessageSent("endClass", ended.c_str());
    }
}

void ChannelImp::onSioClientClose(int reason, int code, const std::string &message)
{
    log("i", "channel close:" + std::to_string(reason) + ",close code:" + std::to_string(code) + ",msg:" + message);
    if (reason == sio::Client::CloseAbnormal) {
        {
            Lock lock(mutex_);
            isJoined_ = false;
        }
        controlDisconnect();
    } else if (reason == sio::Client::CloseDrop) {
        Lock lock(mutex_);
        isJoined_ = false;
        if (listener_)
            listener_->loginFailed(3);
    } else {
        Lock lock(mutex_);
        if (isJoined_) {
            if (listener_)
                listener_->loginFailed(3);
            log("i", "abnormal-onSioClientClose");
        }
        isJoined_ = false;
    }
}

void ChannelImp::controlDisconnect()
{
    log("i", "control disconnect");
    Lock lock(mutex_);
    if (!isInit_) {
        log("e", "recv disconnect event, not init yet!");
        return;
    }
    isJoined_ = false;
    if (hasJoined_ && listener_)
        listener_->disconnect();
}

void ChannelImp::onSioClientFail()
{
    log("e", "Client-failed");
    toListener([](MsgChannelNotify &l) { l.loginFailed(3); });
}

void ChannelImp::onSioClientReconnecting()
{
    log("i", "ChannelImp::onSioClientReconnecting");
}

void ChannelImp::onSioClientReconnect(unsigned attempts, unsigned delayMs)
{
    log("i", "ChannelImp::onSioClientReconnecting:nAttempts:" + std::to_string(attempts)
                 + ",delay:" + std::to_string(delayMs));
}

void ChannelImp::onSioClientSocketClose(const std::string &nsp)
{
    log("i", "onSioClientSocketClose:" + nsp);
    Lock lock(mutex_);
    if (listener_ && nsp == kControl) {
        log("e", "onSioClientSocketClose-loginFailed");
        listener_->loginFailed(3);
    }
}

void ChannelImp::onSioClientSocketError(SioMessage *data)
{
    log("i", "ChannelImp::onSioClientSocketError:" + SioClientUtil::SioMessageToText(data));
}

void ChannelImp::onConnectListerners(const std::string &, SioMessage *, bool)
{
    log("i", "onConnectListerners");
}

void ChannelImp::onReconnectingListerners(const std::string &, SioMessage *, bool)
{
    log("i", "reconnecting");
}

void ChannelImp::onConnectingListerners(const std::string &, SioMessage *, bool)
{
    log("i", "connecting");
}

void ChannelImp::onConnectFailedListerners(const std::string &, SioMessage *, bool)
{
    log("e", "connect-failed");
}

void ChannelImp::onErrorListerners(const std::string &, SioMessage *data, bool)
{
    log("e", "error-" + SioClientUtil::SioMessageToText(data));
}

void ChannelImp::onReconnectListerners(const std::string &, SioMessage *, bool)
{
    log("i", "reconnect");
}

void ChannelImp::onReconnectFailedListerners(const std::string &, SioMessage *, bool)
{
    log("i", "reconnect-failed");
}

void ChannelImp::leaveRoom()
{
    bool joined = false;
    {
        Lock lock(mutex_);
        if (!isInit_) {
            log("i", "leaveRoom but not init yet");
            return;
        }
        joined = isJoined_;
    }
    if (joined)
        client_->SioEmitJson("leave_oom", "{}", nullptr, kControl);
    unbindAll();
    log("i", "SioClose");
    client_->SioClose();
    reset();
}

void ChannelImp::reconnect(const char *address)
{
    log("i", "reconnect by master");
    std::string target;
    bool tls = false;
    bool joined = false;
    {
        Lock lock(mutex_);
        if (!isInit_ || !config_) {
            log("e", "reconnect-but-not-call-enterRoom-yet");
            return;
        }
        if (address)
            config_->address = address;
        target = config_->address;
        tls = useTls();
        joined = isJoined_;
    }
    unbindAll();
    if (joined)
        client_->SioClose();
    {
        Lock lock(mutex_);
        isJoined_ = false;
    }
    bindListeners();
    bindEvents();
    client_->SioSetReconnectAttempts(2);
    client_->SioSetReconnectDelay(3000);
    client_->SioSetTls(tls);
    client_->SioConnect(target, {}, {});
}

// ---- Acknowledged stream messages ----

std::string ChannelImp::makeUuid(int32_t index) const
{
    // "<index>_<room>_<user>_<role>_<time>", written in one buffer.
    char digits[24];
    const auto number = [&digits](int64_t value) {
        return std::string_view(digits, size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
    };
    std::string uuid;
    uuid.reserve(64);
    uuid.append(number(index)).append(1, '_');
    {
        Lock lock(mutex_);
        // Before the first enterRoom there is no configuration: the id is built from empty texts.
        if (config_)
            uuid.append(config_->room.roomid).append(1, '_').append(config_->user.userid).append(1, '_')
                .append(config_->user.role).append(1, '_');
        else
            uuid.append("___");
    }
    return uuid.append(number(clock_()));
}

void ChannelImp::sendMessage(const char *mtype, const char *message, const char *targetid, bool save,
                             bool nosevercache)
{
    const int32_t index = ++sendIndex_;
    auto msg = std::make_unique<StreamSendMsg>();
    msg->index = index;
    msg->uuid = makeUuid(index);
    msg->mtype = orEmpty(mtype);
    msg->targetid = orEmpty(targetid);
    msg->message = orEmpty(message);
    msg->save = save ? 1 : 0;
    msg->nosevercache = nosevercache ? 1 : 0;
    emitStream(std::move(msg));
}

void ChannelImp::emitStream(std::unique_ptr<StreamSendMsg> message)
{
    // Written before the lock is taken: the record is this call's own, and the network thread
    // waits for the lock with every acknowledgement.
    const std::string json = message->toJson();
    Lock lock(mutex_);
    // The acknowledged entries are freed here, where they were made: freed on the network thread
    // each went back to this thread's heap arena under its lock, and left this thread's next
    // allocations to the arena's slow paths.
    ackedList_.clear();
    if (!isJoined_) {
        sendCache_.push_back(SendEntry{std::move(message), 0, false});
        return;
    }
    const int32_t index = message->index;
    const std::string uuid = message->uuid;
    checkList_.push_back(SendEntry{std::move(message), clock_(), false});
    client_->SioEmitJsonClosure("stream", json, &ChannelImp::onStreamAck, index, uuid, kControl);
    if (json.size() < kLogLimit)
        log("i", {"send:", json, ",uuid:", uuid});
}

void ChannelImp::onStreamAck(SioMessageListItem *args, int32_t index, const std::string &uuid)
{
    if (!args) {
        log("e", "streamAck-param-is-empty");
        return;
    }
    // The usual answer, {"code":0,...}, is read where it lies rather than through its text.
    AckResult result;
    if (!integerAckCode(args, &result.code) && !parseLogged(result, firstText(args), "onStreamAck"))
        return;
    if (result.code != 0) {
        log("e", "streamAck-error-" + std::to_string(index));
        return;
    }
    // One taking of the lock, which the sending thread holds most of the time in a burst.
    Lock lock(mutex_);
    markAcked(uuid);
    lastAckUuid_ = uuid;
    log("i", "recv send ack :" + std::to_string(index));
}

void ChannelImp::markAcked(const std::string &uuid)
{
    Lock lock(mutex_);
    if (!uuid.empty()) {
        for (SendEntry &entry : checkList_) {
            if (entry.message->uuid == uuid) {
                entry.acked = true;
                break;
            }
        }
    }
    pruneAcked();
}

void ChannelImp::pruneAcked()
{
    Lock lock(mutex_);
    while (!checkList_.empty() && checkList_.front().acked)
        ackedList_.splice(ackedList_.end(), checkList_, checkList_.begin());
}

int ChannelImp::backlogState()
{
    Lock lock(mutex_);
    const int64_t now = clock_();
    size_t remaining = checkList_.size();
    for (const SendEntry &entry : checkList_) {
        if (!entry.acked) {
            if (remaining > kBacklogCount)
                return 2;
            if (now - entry.sendTime > ackLimit_)
                return 1;
        }
        --remaining;
    }
    return 0;
}

void ChannelImp::resendPending()
{
    Lock lock(mutex_);
    pruneAcked();
    std::list<SendEntry> waiting;
    std::list<SendEntry> kept;
    waiting.swap(checkList_);
    kept.swap(sendCache_);
    for (SendEntry &entry : waiting) {
        const int32_t index = entry.message->index;
        const std::string uuid = entry.message->uuid;
        emitStream(std::move(entry.message));
        log("i", "resend checklist:" + std::to_string(index) + "," + uuid);
    }
    for (SendEntry &entry : kept) {
        const int32_t index = entry.message->index;
        const std::string uuid = entry.message->uuid;
        emitStream(std::move(entry.message));
        log("i", "resend cache:" + std::to_string(index) + "," + uuid);
    }
}

void ChannelImp::clearPending()
{
    Lock lock(mutex_);
    checkList_.clear();
    ackedList_.clear();
    sendCache_.clear();
}

void ChannelImp::requestCacheMessage()
{
    UuidReq req;
    {
        Lock lock(mutex_);
        req.uuid = lastRecvUuid_.empty() ? lastAckUuid_ : lastRecvUuid_;
    }
    log("i", "request cache message uuid:" + req.uuid);
    client_->SioEmitJson("cache_message", req.toJson(), &ChannelImp::onCacheMessageAck, kControl);
}

void ChannelImp::onCacheMessageAck(SioMessageListItem *args)
{
    if (!args) {
        log("e", "onCacheMessageAck param is invalid");
        finishCacheWait();
        return;
    }
    log("i", "receive cache_message finish");
    AckResult result;
    if (parseLogged(result, firstText(args), "onCacheMessageAck") && result.code != 0)
        log("e", "onCacheMessageAck-failed");
    // However the wait ends, a refused or unreadable acknowledgement too, what was held goes out
    // now, replayed ones first, each list in arrival order: held for a later acknowledgement
    // that may never come, they would be lost, and overtaken by the live ones meanwhile.
    finishCacheWait();
}

void ChannelImp::finishCacheWait()
{
    Lock lock(mutex_);
    if (!waitingCache_)
        return;
    waitingCache_ = false;
    std::vector<StreamRecvMsg> cached;
    std::vector<StreamRecvMsg> normal;
    cached.swap(replayCacheList_);
    normal.swap(replayNormalList_);
    for (const StreamRecvMsg &m : cached)
        dealStreamMsg(m);
    for (const StreamRecvMsg &m : normal)
        dealStreamMsg(m);
}

void ChannelImp::onRecvStreamListerners(const std::string &, SioMessage *data, bool)
{
    if (!hasData(data))
        return;
    // The record as the server sends it, a JSON text, is read where the message holds it.
    std::string objectText;
    if (!data->isString())
        objectText = SioClientUtil::SioMessageToText(data);
    const std::string &text = data->isString() ? data->message()->string() : objectText;
    if (text.empty()) {
        log("e", "onRecvStream-error-msg-is-null");
        return;
    }
    StreamRecvMsg record;
    parseLogged(record, text, "onRecvStreamListerners");
    {
        Lock lock(mutex_);
        if (waitingCache_) {
            cacheRecvMsg(text);
            return;
        }
    }
    if (text.find("requestStreamGeometry") == std::string::npos
        && text.find("updateStreamDeviceStatus") == std::string::npos && text.size() < kLogLimit)
        log("i", {"recv msg:", text});
    dealStreamMsg(record);
}

void ChannelImp::cacheRecvMsg(const std::string &text)
{
    StreamRecvMsg record;
    if (!parseLogged(record, text, "cacheRecvMsg"))
        return;
    const std::string where = std::to_string(record.index) + "," + record.uuid;
    Lock lock(mutex_);
    if (record.cache == 1) {
        replayCacheList_.push_back(std::move(record));
        log("i", "cache replay:recv cache msg:" + where);
    } else {
        replayNormalList_.push_back(std::move(record));
        log("i", "cache replay:recv normal msg:" + where);
    }
}

void ChannelImp::dealStreamMsg(const StreamRecvMsg &record)
{
    if (isRepeatMsg(record.uuid)) {
        log("i", "recv repeat msg:" + record.uuid);
        return;
    }
    {
        // Only a delivered message moves the point from which a rejoin asks for the missed ones.
        Lock lock(mutex_);
        if (listener_) {
            deliverStream(record.mtype, record.message, record.userid);
            lastRecvUuid_ = record.uuid;
        }
    }
    if (record.mtype != "class")
        return;
    try {
        ClassOpMsg op;
        if (!parseLogged(op, record.message, "dealStreamMsg"))
            return;
        if (record.unixtime.empty()) {
            log("e", "class-msg-without-unixtime");
            return;
        }
        toListener([&](MsgChannelNotify &l) {
            l.onDisplayClassOperate(op.cmdtype.c_str(), record.unixtime.c_str());
        });
    } catch (...) {
        log("e", "dealStreamMsg-catch-exception");
    }
}

bool ChannelImp::isRepeatMsg(const std::string &uuid)
{
    Lock lock(mutex_);
    if (recvUuids_.contains(uuid))
        return true;
    const int64_t now = clock_();
    recvUuids_.add(uuid, now);
    if (recvUuids_.size() >= kRepeatPrune)
        // Pruned from the oldest arrival, one look per message rather than a walk of them all:
        // after the clock steps back, old entries behind a newer one wait until it goes.
        recvUuids_.dropBefore(now - kRepeatAge);
    return false;
}

// ---- Room events and member queries ----

void ChannelImp::sendNetState(const char *mtype, const char *message, const char *targetid)
{
    NetStateMsg msg;
    msg.index = ++netStateIndex;
    msg.uuid = makeUuid(msg.index);
    msg.mtype = orEmpty(mtype);
    msg.targetid = orEmpty(targetid);
    msg.message = orEmpty(message);
    client_->SioEmitJson("netstate", msg.toJson(), nullptr, kControl);
}

void ChannelImp::sendAward(const char *mtype, const char *message, const char *targetid)
{
    AwardNewMsg msg;
    msg.mtype = orEmpty(mtype);
    msg.targetid = orEmpty(targetid);
    msg.message = orEmpty(message);
    client_->SioEmitJson("award_new", msg.toJson(), nullptr, kControl);
}

void ChannelImp::getMembers(int from, int to)
{
    MembersReq req;
    req.from = from;
    req.to = to;
    client_->SioEmitJson("members", req.toJson(), &ChannelImp::onGetOnlineMemberAck, kControl);
}

void ChannelImp::searchMembers(const char *searchField)
{
    SearchReq req;
    req.searchField = orEmpty(searchField);
    client_->SioEmitJson("search_list", req.toJson(), &ChannelImp::onGetSearchMembersAck, kControl);
}

void ChannelImp::logQueryAck(SioMessageListItem *args, const char *where, const char *failed,
                             const char *succeeded)
{
    if (!args)
        return;
    AckResult result;
    if (!parseLogged(result, firstText(args), where))
        return;
    if (result.code != 0)
        log("e", failed);
    else
        log("i", succeeded);
}

void ChannelImp::onGetOnlineMemberAck(SioMessageListItem *args)
{
    logQueryAck(args, "onGetOnlineMemberAck", "get-online-list-failed", "get online list sucess");
}

void ChannelImp::onGetSearchMembersAck(SioMessageListItem *args)
{
    logQueryAck(args, "onGetSearchMembersAck", "getSearchMembers-failed", "getSearchMembers sucess");
}

bool ChannelImp::pushedData(const SioMessage *data, const char *nullLog)
{
    if (hasData(data))
        return true;
    log("e", nullLog);
    return false;
}

template <typename Notify>
void ChannelImp::passText(SioMessage *data, const char *nullLog, Notify *ChannelImp::*listener,
                          void (Notify::*method)(const char *))
{
    if (!pushedData(data, nullLog))
        return;
    const std::string text = SioClientUtil::SioMessageToText(data);
    Lock lock(mutex_);
    if (Notify *target = this->*listener)
        (target->*method)(text.c_str());
}

void ChannelImp::reportMemberState(const MemberStateMsg &state, bool countsKnown, int onlinecounts)
{
    toRoomListener([&](OnlineMembersNotify &room) {
        room.onRecvMemberStateChange(state.toJson().c_str());
        if (countsKnown)
            room.onMemberChanged(onlinecounts);
    });
}

void ChannelImp::memberLeft(const char *online, const MemberLeaveInfo &member, bool countsKnown)
{
    MemberStateMsg state;
    state.online = online;
    state.userid = member.userid;
    state.role = MemberStateMsg::roleName(member.role);
    reportMemberState(state, countsKnown, member.onlinecounts);
}

void ChannelImp::onJoinRoomListerners(const std::string &, SioMessage *data, bool)
{
    MemberInfo member;
    if (!parseLogged(member, SioClientUtil::SioMessageToText(data), "onJoinRoomListerners"))
        return;
    MemberStateMsg state;
    state.online = "login";
    state.username = member.username;
    state.userid = member.userid;
    state.role = MemberStateMsg::roleName(member.role);
    state.avatar = member.avatar;
    state.device = member.device;
    reportMemberState(state, member.onlinecounts != 0, member.onlinecounts);
}

void ChannelImp::onLeaveRoomListerners(const std::string &, SioMessage *data, bool)
{
    if (!pushedData(data, "onLeaveRoomListerners-data-is-null"))
        return;
    const std::string text = SioClientUtil::SioMessageToText(data);
    if (text.empty()) {
        log("e", "onLeaveRoomListerners-data-is-empty-may-be-not-string-type");
        return;
    }
    MemberLeaveInfo member;
    if (parseLogged(member, text, "onLeaveRoomListerners"))
        memberLeft("logout", member, member.onlinecounts >= 0);
}

void ChannelImp::OfflineListerners(const std::string &, SioMessage *data, bool)
{
    MemberLeaveInfo member;
    if (pushedData(data, "OfflineListerners-error-msg-is-null")
        && parseLogged(member, SioClientUtil::SioMessageToText(data), "OfflineListerners"))
        memberLeft("offline", member, member.onlinecounts != 0);
}

void ChannelImp::OnlineCountsListerners(const std::string &, SioMessage *data, bool)
{
    // Without data the empty text still goes to the parser, which logs its own error.
    pushedData(data, "OnlineCountsListerners-error-msg-is-null");
    OnlineCountsMsg counts;
    if (!parseLogged(counts, SioClientUtil::SioMessageToText(data), "OnlineCountsListerners"))
        return;
    try {
        toRoomListener([&](OnlineMembersNotify &room) { room.onMemberChanged(counts.onlinecounts); });
    } catch (...) {
        log("e", "OnlineCountsListerners-Exception");
    }
}

void ChannelImp::onMembersListener(const std::string &, SioMessage *data, bool)
{
    if (!pushedData(data, "onMembersListener-data-is-null"))
        return;
    try {
        const std::string text = SioClientUtil::SioMessageToText(data);
        toRoomListener([&](OnlineMembersNotify &room) { room.onRecvOnlineMemberData(text.c_str()); });
    } catch (...) {
        log("e", "onMembersListener-catch-exception");
    }
}

void ChannelImp::onMemberListListerners(const std::string &, SioMessage *data, bool)
{
    passText(data, "onMemberListListerners-error-msg-is-null", &ChannelImp::roomListener_,
             &OnlineMembersNotify::onRecvOnlineMemberData);
}

void ChannelImp::onSearchMemberResultListerners(const std::string &, SioMessage *data, bool)
{
    passText(data, "onSearchMemberResultListerners-error-msg-is-null", &ChannelImp::roomListener_,
             &OnlineMembersNotify::onRecvSearchResult);
}

void ChannelImp::onRecvNetstateListerners(const std::string &, SioMessage *data, bool)
{
    if (!hasData(data))
        return;
    StreamRecvMsg record;
    // A record that does not parse still goes out, with what it has.
    parseLogged(record, SioClientUtil::SioMessageToText(data), "onRecvNetstateListerners");
    Lock lock(mutex_);
    deliverLowQuality(record.mtype, record.message, record.userid);
}

void ChannelImp::onAwardListerners(const std::string &, SioMessage *data, bool)
{
    // As above: no data is logged, then fails to parse as the empty text.
    pushedData(data, "onAwardListerners-error-msg-is-null");
    AwardMsg award;
    if (parseLogged(award, SioClientUtil::SioMessageToText(data), "onAwardListerners"))
        toListener([&](MsgChannelNotify &l) { l.onServerPushMessage("award", award.message.c_str()); });
}

void ChannelImp::onForceExitListerners(const std::string &, SioMessage *data, bool)
{
    if (pushedData(data, "onForceExitListerners-error-msg-is-null"))
        toListener([](MsgChannelNotify &l) { l.onServerPushMessage("force_exit", ""); });
}

void ChannelImp::onRoomExpiredListerners(const std::string &, SioMessage *data, bool)
{
    if (pushedData(data, "onRoomExpiredListerners-error-msg-is-null"))
        toListener([](MsgChannelNotify &l) { l.onServerPushMessage("room_expired", ""); });
}

void ChannelImp::onUnusalListerners(const std::string &, SioMessage *data, bool)
{
    passText(data, "onUnusalListerners-error-msg-is-null", &ChannelImp::listener_,
             &MsgChannelNotify::onRecvUnusualNOtify);
}

void ChannelImp::onScanQRCodeUpload(const std::string &, SioMessage *data, bool)
{
    passText(data, "onScanQRCodeUpload-error-msg-is-null", &ChannelImp::listener_,
             &MsgChannelNotify::onScanQRCodeUpload);
}

void ChannelImp::onPongListerners(const std::string &, SioMessage *data, bool)
{
    if (!hasData(data))
        return;
    // An integer value, or a text that begins with one; anything else is ignored. A server that
    // sends the figure as a number means the same value as its decimal text.
    int value = 0;
    if (data->isInt()) {
        const int64_t n = data->getInt();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            return;
        value = int(n);
    } else if (!leadingInt(SioClientUtil::SioMessageToText(data), &value)) {
        return;
    }
    toListener([value](MsgChannelNotify &l) { l.onPong(value); });
}

} // namespace sendral
