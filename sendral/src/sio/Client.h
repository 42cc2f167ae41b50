#pragma once
// A small socket.io v5 client over engine.io v4 and a websocket (plain or TLS, chosen per
// connection): namespaces, events, acknowledgements, automatic reconnection, emit of a JSON
// text and the connection listeners the signalling channel uses. One network thread per client
// runs every listener, handler and acknowledgement.
//
// Under engine.io v4 the server sends the pings and the client answers them, so the client has
// no ping of its own to time: a latency figure comes from the application (a "pong" event).
#include "sio/AckTable.h"
#include "sio/Message.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sio {

class Engine;

// An event received on a namespace, valid during its handler's call: its arguments are read
// where the packet holds them, without a list of their own.
struct Event
{
    struct Args
    {
        const MessagePtr *first = nullptr;
        const MessagePtr *last = nullptr;
        bool empty() const { return first == last; }
        size_t size() const { return size_t(last - first); }
        const MessagePtr &front() const { return *first; }
        const MessagePtr *begin() const { return first; }
        const MessagePtr *end() const { return last; }
    };
    std::string name;
    Args args;
    bool needAck = false;  // the sender asked for an acknowledgement
};

// One namespace of the client. Handlers may be bound and removed from any thread; they run on
// the network thread.
class Socket : public std::enable_shared_from_this<Socket>
{
public:
    using EventHandler = std::function<void(const Event &)>;
    using AckHandler = std::function<void(const MessageList &args)>;
    using ErrorHandler = std::function<void(const MessagePtr &data)>;

    // An empty handler removes the binding.
    void on(const std::string &event, EventHandler handler);
    void offAll();
    void onError(ErrorHandler handler);
    void offError();
    // Emits the event with jsonText as its one argument (see eventBody); held until the
    // namespace is open. The acknowledgement handler, when given, gets the answer's arguments.
    void emitJson(const std::string &event, const std::string &jsonText, AckHandler ack = {});
    // The same for jsonText written as an object without nulls (see recordEventBody): the
    // channel's records, one a message sent, are not read again.
    void emitRecord(const std::string &event, const std::string &jsonText, AckHandler ack = {});

private:
    friend class Engine;
    Socket(std::weak_ptr<Engine> engine, std::string nsp);

    // Shared, so that the handler of each received event is taken without a copy of it.
    using SharedHandler = std::shared_ptr<const EventHandler>;
    SharedHandler handler(const std::string &event) const;
    ErrorHandler errorHandler() const;

    using BodyWriter = std::string (*)(const std::string &, const std::string &, bool *, std::string);
    void emitBody(BodyWriter writer, const std::string &event, const std::string &jsonText, AckHandler ack);

    const std::weak_ptr<Engine> engine_;
    const std::string nsp_;
    mutable std::mutex mutex_;
    std::map<std::string, SharedHandler> handlers_;
    ErrorHandler errorHandler_;

    // Network-thread state, kept by the engine.
    struct Outgoing
    {
        std::string body;
        AckHandler ack;
    };
    bool connectSent_ = false;
    bool connected_ = false;
    bool closed_ = false;
    std::vector<Outgoing> queue_;
    AckTable<AckHandler> acks_;
    int64_t nextId_ = 0;
};

class Client
{
public:
    // Reasons of the close listener.
    enum CloseReason {
        CloseNormal = 0,  // the server closed with code 1000, or the client itself was closing
        CloseDrop = 1,    // after CloseAbnormal, when no reconnection attempt is left
        CloseAbnormal = 2 // any other close; reported before the reconnection decision
    };
    using Listener = std::function<void()>;
    using CloseListener = std::function<void(int reason, int code, const std::string &message)>;
    using ReconnectListener = std::function<void(unsigned attemptsMade, unsigned delayMs)>;
    using SocketListener = std::function<void(const std::string &nsp)>;
    using LogListener = std::function<void(const std::string &text)>;

    Client();
    // Ends the connection and the network thread; no listener runs afterwards.
    ~Client();
    // The same before destruction: the client stays, idle, and every call does nothing more.
    void shutdown();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // TLS (certificate chain checked against the system's roots and the host name) or a plain
    // websocket for the next connect.
    void setTls(bool tls);
    // Connects to the host and port of address at "/socket.io/?EIO=4&transport=websocket" with
    // the query items appended; a live connection is dropped first.
    void connect(const std::string &address, const std::map<std::string, std::string> &query = {},
                 const std::map<std::string, std::string> &headers = {});
    // Closes every namespace and the connection; no reconnection follows. The namespace close
    // listener does not hear of namespaces closed this way; the close listener hears of the
    // connection's end (reason CloseNormal) unless a connect came first.
    void close();
    // The namespace nsp ("" is "/"), created and connected on first use. Throws
    // std::invalid_argument for a name that cannot be carried in a packet.
    std::shared_ptr<Socket> socket(const std::string &nsp);

    void setOpenListener(Listener l);
    void setCloseListener(CloseListener l);
    void setFailListener(Listener l);
    void setReconnectingListener(Listener l);
    void setReconnectListener(ReconnectListener l);
    void setSocketOpenListener(SocketListener l);
    void setSocketCloseListener(SocketListener l);
    // Problems of the protocol (malformed packets, failures) as text.
    void setLogListener(LogListener l);
    // The connection listeners above, the log listener aside.
    void clearConListeners();
    // The namespace open and close listeners.
    void clearSocketListeners();

    void setReconnectAttempts(unsigned attempts);
    // The first delay between attempts; it grows by half at each further attempt, up to a
    // maximum of 25 s, which is raised to the delay when smaller.
    void setReconnectDelay(unsigned ms);

private:
    std::shared_ptr<Engine> engine_;
    std::atomic<bool> tls_{false};
};

} // namespace sio
