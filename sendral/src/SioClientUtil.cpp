#include "SioClientUtil.h"

#include "ChannelImp.h"

namespace sendral {

namespace {

// Calls the handler with the acknowledgement's arguments as a list, freed afterwards.
template <class Call>
void withList(const sio::MessageList &args, Call call)
{
    // The usual one argument of an acknowledgement, in a node on the stack: no two allocations
    // for each answer.
    if (args.size() == 1) {
        SioMessage message(args.front());
        SioMessageListItem item{&message, nullptr};
        call(&item);
        return;
    }
    SioMessageListItem *list = makeSioMessageList(args);
    try {
        call(list);
    } catch (...) {
        SioMessage().freeList(list);
        throw;
    }
    SioMessage().freeList(list);
}

} // namespace

SioClientUtil::SioClientUtil(ChannelImp *channel, std::unique_ptr<sio::Client> client)
    : channel_(channel), client_(std::move(client))
{
    if (client_) {
        client_->setLogListener([this](const std::string &text) { channel_->log("e", text); });
    }
}

SioClientUtil::~SioClientUtil() = default;

void SioClientUtil::SioShutdown()
{
    if (client_)
        client_->shutdown();
}

template <class Call>
void SioClientUtil::guarded(const char *failure, Call call)
{
    if (!client_)
        return;
    try {
        call(*client_);
    } catch (...) {
        logFailure(failure);
    }
}

void SioClientUtil::logFailure(const std::string &text)
{
    try {
        channel_->log("e", text);
    } catch (...) {
        // Nothing is left to report a failing log line to.
    }
}

void SioClientUtil::SioConnect(const std::string &address, const Items &query, const Items &headers)
{
    guarded("SioConnect-catch-exception", [&](sio::Client &c) { c.connect(address, query, headers); });
}

void SioClientUtil::SioClose()
{
    guarded("SioClose-catch-exception", [](sio::Client &c) { c.close(); });
}

void SioClientUtil::SioClearListeners()
{
    guarded("SioClearListeners-catch-exception", [](sio::Client &c) {
        c.clearConListeners();
        c.clearSocketListeners();
    });
}

void SioClientUtil::SioEmitJson(const std::string &event, const std::string &json, AckHandler ack,
                                const std::string &nsp)
{
    guarded("SioEmitJson-catch-exception", [&](sio::Client &c) {
        sio::Socket::AckHandler handler;
        if (ack) {
            ChannelImp *channel = channel_;
            handler = [channel, ack](const sio::MessageList &args) {
                withList(args, [&](SioMessageListItem *list) { (channel->*ack)(list); });
            };
        }
        c.socket(nsp)->emitJson(event, json, std::move(handler));
    });
}

void SioClientUtil::SioEmitJsonClosure(const std::string &event, const std::string &json, ClosureAckHandler ack,
                                       int32_t index, const std::string &uuid, const std::string &nsp)
{
    guarded("SioEmitJsonClosure-catch-exception", [&](sio::Client &c) {
        sio::Socket::AckHandler handler;
        if (ack) {
            ChannelImp *channel = channel_;
            handler = [channel, ack, index, uuid](const sio::MessageList &args) {
                withList(args, [&](SioMessageListItem *list) { (channel->*ack)(list, index, uuid); });
            };
        }
        c.socket(nsp)->emitRecord(event, json, std::move(handler));
    });
}

void SioClientUtil::SioOn(const std::string &event, EventHandler handler, const std::string &nsp)
{
    if (!client_)
        return;
    try {
        sio::Socket::EventHandler bound;
        if (handler) {
            ChannelImp *channel = channel_;
            bound = [channel, handler](const sio::Event &e) {
                SioMessage data(e.args.empty() ? nullptr : e.args.front());
                (channel->*handler)(e.name, &data, e.needAck);
            };
        }
        client_->socket(nsp)->on(event, std::move(bound));
    } catch (...) {
        logFailure("SioOn-catch-exception-" + event);
    }
}

void SioClientUtil::SioOnError(ErrorHandler handler, const std::string &nsp)
{
    guarded("SioOnError-catch-exception", [&](sio::Client &c) {
        sio::Socket::ErrorHandler bound;
        if (handler) {
            ChannelImp *channel = channel_;
            bound = [channel, handler](const sio::MessagePtr &m) {
                SioMessage data(m);
                (channel->*handler)(&data);
            };
        }
        c.socket(nsp)->onError(std::move(bound));
    });
}

void SioClientUtil::SioOffAll(const std::string &nsp)
{
    guarded("SioOffAll-catch-exception", [&](sio::Client &c) { c.socket(nsp)->offAll(); });
}

void SioClientUtil::SioOffError(const std::string &nsp)
{
    guarded("SioOffError-catch-exception", [&](sio::Client &c) { c.socket(nsp)->offError(); });
}

void SioClientUtil::SioSetClientOpenListener(Handler handler)
{
    guarded("SioSetClientOpenListener-catch-exception", [&](sio::Client &c) {
        ChannelImp *channel = channel_;
        c.setOpenListener(handler ? sio::Client::Listener([channel, handler] { (channel->*handler)(); })
                                  : sio::Client::Listener());
    });
}

void SioClientUtil::setClientCloseListener(CloseHandler handler)
{
    guarded("setClientCloseListener-catch-exception", [&](sio::Client &c) {
        ChannelImp *channel = channel_;
        c.setCloseListener(handler ? sio::Client::CloseListener([channel, handler](int reason, int code,
                                                                                    const std::string &message) {
            (channel->*handler)(reason, code, message);
        })
                                   : sio::Client::CloseListener());
    });
}

void SioClientUtil::setClientFailListener(Handler handler)
{
    guarded("setClientFailListener-catch-exception", [&](sio::Client &c) {
        ChannelImp *channel = channel_;
        c.setFailListener(handler ? sio::Client::Listener([channel, handler] { (channel->*handler)(); })
                                  : sio::Client::Listener());
    });
}

void SioClientUtil::setClientReconnectingListener(Handler handler)
{
    guarded("setClientReconnectingListener-catch-exception", [&](sio::Client &c) {
        ChannelImp *channel = channel_;
        c.setReconnectingListener(handler ? sio::Client::Listener([channel, handler] { (channel->*handler)(); })
                                          : sio::Client::Listener());
    });
}

void SioClientUtil::setClientReconnectListener(ReconnectHandler handler)
{
    guarded("setClientReconnectListener-catch-exception", [&](sio::Client &c) {
        ChannelImp *channel = channel_;
        c.setReconnectListener(handler ? sio::Client::ReconnectListener([channel, handler](unsigned a, unsigned d) {
            (channel->*handler)(a, d);
        })
                                       : sio::Client::ReconnectListener());
    });
}

void SioClientUtil::setSocketOpenListener(SocketHandler handler)
{
    guarded("setSocketOpenListener-catch-exception", [&](sio::Client &c) {
        ChannelImp *channel = channel_;
        c.setSocketOpenListener(handler ? sio::Client::SocketListener([channel, handler](const std::string &nsp) {
            (channel->*handler)(nsp);
        })
                                        : sio::Client::SocketListener());
    });
}

void SioClientUtil::setSocketCloseListener(SocketHandler handler)
{
    guarded("setSocketCloseListener-catch-exception", [&](sio::Client &c) {
        ChannelImp *channel = channel_;
        c.setSocketCloseListener(handler ? sio::Client::SocketListener([channel, handler](const std::string &nsp) {
            (channel->*handler)(nsp);
        })
                                         : sio::Client::SocketListener());
    });
}

void SioClientUtil::SioSetReconnectAttempts(unsigned attempts)
{
    guarded("SioSetReconnectAttempts-catch-exception", [&](sio::Client &c) { c.setReconnectAttempts(attempts); });
}

void SioClientUtil::SioSetReconnectDelay(unsigned ms)
{
    guarded("SioSetReconnectDelay-catch-exception", [&](sio::Client &c) { c.setReconnectDelay(ms); });
}

void SioClientUtil::SioSetTls(bool tls)
{
    if (client_)
        client_->setTls(tls);
}

std::string SioClientUtil::SioMessageToText(const SioMessage *message)
{
    if (!message)
        return std::string();
    try {
        if (message->isString() || message->isObject())
            return message->getString();
    } catch (...) {
        // Unreadable text reads as "".
    }
    return std::string();
}

} // namespace sendral
