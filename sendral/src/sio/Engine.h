#pragma once
// The network side of sio::Client: the websocket connection (websocketpp over Boost.Asio),
// engine.io v4 framing and heartbeat, socket.io namespaces and acknowledgements, and the
// reconnection policy, all on one network thread. Calls from other threads are posted to it;
// calls made on it (from inside a listener or handler) run at once.
#include "sio/Client.h"
#include "sio/Packet.h"
#include "sio/WebsocketConfig.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <websocketpp/client.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace sio {

class Engine : public std::enable_shared_from_this<Engine>
{
public:
    struct Listeners
    {
        Client::Listener open;
        Client::CloseListener close;
        Client::Listener fail;
        Client::Listener reconnecting;
        Client::ReconnectListener reconnect;
        Client::SocketListener socketOpen;
        Client::SocketListener socketClose;
        Client::LogListener log;
    };

    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Starts the network thread.
    void start();
    // Drops every listener and handler, closes, and ends the network thread.
    void shutdown();

    void connect(const std::string &address, const std::map<std::string, std::string> &query,
                 const std::map<std::string, std::string> &headers, bool tls);
    void close();
    std::shared_ptr<Socket> socket(const std::string &nsp);
    void emit(const std::shared_ptr<Socket> &socket, std::string body, Socket::AckHandler ack);
    // The buffer of an event body already sent, for the next body (empty when none is spare).
    // Bodies are written on the emitting thread and sent on the network thread; handing their
    // buffers back keeps the network thread from freeing memory of the emitting thread's heap
    // arena, whose lock both threads would otherwise contend for with every message.
    std::string spareBody();

    template <class F>
    void setListener(F Listeners::*member, F listener)
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        listeners_.*member = std::move(listener);
    }
    void clearConListeners();
    void clearSocketListeners();
    void log(const std::string &text);

    void setReconnectAttempts(unsigned attempts) { attempts_ = attempts; }
    void setReconnectDelay(unsigned ms);

private:
    using PlainEndpoint = websocketpp::client<PlainWebsocketConfig>;
    using TlsEndpoint = websocketpp::client<TlsWebsocketConfig>;
    enum class State { Idle, Opening, Open, Closing };

    // A call queued for the network thread. An emit is held as its parts rather than wrapped in
    // a function, so that queueing one allocates nothing on the emitting thread for the network
    // thread to free.
    struct Task
    {
        std::function<void()> call;      // any call but an emit
        std::shared_ptr<Socket> socket;  // an emit's namespace
        Socket::Outgoing out;            // and what it sends
    };

    // Runs the task on the network thread: at once when called there, else queued in order.
    void run(std::function<void()> task);
    void queue(Task task);
    void drainTasks();
    // Sent body buffers to spareBodies_ while it has room; the others are freed.
    void returnSentBodies();
    bool onNetworkThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    template <class F, class... Args>
    void notify(F Listeners::*member, Args &&...args);

    void runEvents();
    void openConnection();
    template <class Endpoint>
    void openOn(Endpoint &endpoint, const std::string &url);
    template <class Fn>
    void withConnection(Fn fn);
    // A text frame of a head and a body: the body is known to be UTF-8 already (an event's
    // JSON, written or checked as JSON), so only the head is checked.
    void sendFrame(const std::string &head, const std::string &body = std::string());
    template <class Connection>
    void sendPrepared(Connection &con, const std::string &head, const std::string &body);
    void abandonConnection();
    void transportDown();

    void onOpen(uint64_t generation);
    void onFail(uint64_t generation, const std::string &why);
    void onClose(uint64_t generation, int code, const std::string &message);
    void onFrame(uint64_t generation, bool text, std::string payload);
    void onEngineOpen(const std::string &json);
    void onPacket(Packet packet);
    void armWatchdog(unsigned ms);
    void scheduleReconnect();
    unsigned nextDelay() const;

    void connectSocket(const std::shared_ptr<Socket> &s);
    void sendOn(const std::shared_ptr<Socket> &s, Socket::Outgoing out);
    void write(Socket &s, Socket::Outgoing out);
    std::shared_ptr<Socket> findSocket(const std::string &nsp);
    std::vector<std::shared_ptr<Socket>> allSockets();

    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    PlainEndpoint plain_;
    TlsEndpoint tls_;
    std::thread thread_;
    std::promise<void> stopped_;  // set when the network thread ends

    std::mutex taskMutex_;
    std::vector<Task> tasks_;
    // The tasks being run, on the network thread; swapped with tasks_ so that both keep their
    // room from one drain to the next.
    std::vector<Task> batch_;
    std::vector<std::string> spareBodies_;  // under taskMutex_
    std::vector<std::string> sentBodies_;   // network thread: handed to spareBodies_ in groups
    bool drainPosted_ = false;
    size_t turnWork_ = 0;  // network thread: frames read and tasks run since it last waited

    std::mutex listenerMutex_;
    Listeners listeners_;
    std::mutex socketMutex_;
    std::map<std::string, std::shared_ptr<Socket>> sockets_;

    std::atomic<unsigned> attempts_{0xFFFFFFFFu};
    std::atomic<unsigned> delay_{5000};
    std::atomic<unsigned> delayMax_{25000};

    // Network-thread state.
    State state_ = State::Idle;
    uint64_t generation_ = 0;  // callbacks of a connection left behind are ignored
    websocketpp::connection_hdl hdl_;
    bool hdlTls_ = false;
    bool useTls_ = false;
    std::string address_;
    std::string host_;  // of the connection being made, for the certificate check
    std::map<std::string, std::string> query_;
    std::map<std::string, std::string> headers_;
    bool handshaken_ = false;  // the engine.io open packet arrived
    unsigned pingInterval_ = 25000;
    unsigned pingTimeout_ = 20000;
    std::chrono::steady_clock::time_point lastActivity_;
    unsigned made_ = 0;  // reconnection attempts since the last open
    bool reconnectPending_ = false;
    boost::asio::steady_timer reconnectTimer_;
    boost::asio::steady_timer watchdog_;
    PacketDecoder decoder_;
    // The frames' masking keys: from the kernel's random source, drawn a block at a time (one
    // draw a frame cost more than the rest of a small frame's sending); std::random_device, as
    // websocketpp takes them, where that source fails.
    uint32_t maskKey();
    uint32_t maskKeys_[64];
    size_t maskKeysLeft_ = 0;
    std::random_device maskSource_;
};

} // namespace sio
