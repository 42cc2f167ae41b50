#pragma once
// The channel's only way to its socket.io client: every call checks that the client exists,
// runs inside a catch-all block and logs through the channel when the client throws; the
// client's messages reach the channel's handlers as SioMessage views, made and freed here.
#include "SioMessage.h"
#include "sio/Client.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace sendral {

class ChannelImp;

class SioClientUtil
{
public:
    // Handlers are operations of the channel; a null handler removes the binding.
    using EventHandler = void (ChannelImp::*)(const std::string &name, SioMessage *data, bool needAck);
    using AckHandler = void (ChannelImp::*)(SioMessageListItem *args);
    using ClosureAckHandler = void (ChannelImp::*)(SioMessageListItem *args, int32_t index, const std::string &uuid);
    using ErrorHandler = void (ChannelImp::*)(SioMessage *data);
    using SocketHandler = void (ChannelImp::*)(const std::string &nsp);
    using CloseHandler = void (ChannelImp::*)(int reason, int code, const std::string &message);
    using ReconnectHandler = void (ChannelImp::*)(unsigned attempts, unsigned delayMs);
    using Handler = void (ChannelImp::*)();
    using Items = std::map<std::string, std::string>;

    // channel: borrowed, outlives the wrapper; client: null when it could not be created.
    SioClientUtil(ChannelImp *channel, std::unique_ptr<sio::Client> client);
    // Destroys the client, which ends its connection and its network thread.
    virtual ~SioClientUtil();
    // Ends the client's connection and network thread now; no handler runs afterwards.
    void SioShutdown();
    SioClientUtil(const SioClientUtil &) = delete;
    SioClientUtil &operator=(const SioClientUtil &) = delete;

    void SioConnect(const std::string &address, const Items &query, const Items &headers);
    void SioClose();
    void SioClearListeners();
    void SioEmitJson(const std::string &event, const std::string &json, AckHandler ack, const std::string &nsp);
    // json: a record as the channel's records write it, an object without nulls.
    void SioEmitJsonClosure(const std::string &event, const std::string &json, ClosureAckHandler ack, int32_t index,
                            const std::string &uuid, const std::string &nsp);
    void SioOn(const std::string &event, EventHandler handler, const std::string &nsp);
    void SioOnError(ErrorHandler handler, const std::string &nsp);
    void SioOffAll(const std::string &nsp);
    void SioOffError(const std::string &nsp);
    void SioSetClientOpenListener(Handler handler);
    void setClientCloseListener(CloseHandler handler);
    void setClientFailListener(Handler handler);
    void setClientReconnectingListener(Handler handler);
    void setClientReconnectListener(ReconnectHandler handler);
    void setSocketOpenListener(SocketHandler handler);
    void setSocketCloseListener(SocketHandler handler);
    // No pong listener: under engine.io v4 the server pings, so the client has no ping to time.
    void SioSetReconnectAttempts(unsigned attempts);
    void SioSetReconnectDelay(unsigned ms);
    void SioSetTls(bool tls);

    // "" for null; a string's value; an object's JSON text; "" for any other type.
    static std::string SioMessageToText(const SioMessage *message);

private:
    template <class Call>
    void guarded(const char *failure, Call call);
    void logFailure(const std::string &text);

    ChannelImp *const channel_;
    std::unique_ptr<sio::Client> client_;
};

} // namespace sendral
