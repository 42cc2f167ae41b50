#include "sio/Engine.h"

#include "sio/Json.h"

#include <boost/asio/post.hpp>
#include <boost/asio/detail/socket_option.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <iterator>
#include <stdexcept>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/random.h>

namespace sio {

namespace {

// After the websocket opened, the engine.io open packet is due within this time.
constexpr unsigned kHandshakeTimeoutMs = 20000;
// Packets emitted while a namespace is not open wait in its queue up to this number.
constexpr size_t kMaxQueued = 10000;
constexpr size_t kLoggedBytes = 200;
// Spare event body buffers kept for reuse: at most this many, of at most this capacity.
constexpr size_t kMaxSpareBodies = 64;
constexpr size_t kMaxSpareCapacity = 16384;
constexpr size_t kSentBodiesGroup = 16;
// How long the destructor lets a close handshake run before it stops the network thread.
constexpr auto kShutdownGrace = std::chrono::seconds(2);
// The network thread's pause after a turn that handled several frames or calls (runEvents).
constexpr auto kBurstPause = std::chrono::milliseconds(1);

std::string excerpt(const std::string &s)
{
    return s.size() <= kLoggedBytes ? s : s.substr(0, kLoggedBytes) + "...";
}

std::string percentEncode(const std::string &s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The websocket URL of a server address: its host and port (80 or 443 when it has none), the
// engine.io path and the query items. Anything after the port is not used.
bool websocketUrl(const std::string &address, bool tls, const std::map<std::string, std::string> &query,
                  std::string *url, std::string *hostName, std::string *why)
{
    std::string rest = address;
    const size_t scheme = rest.find("://");
    if (scheme != std::string::npos)
        rest = rest.substr(scheme + 3);
    std::string host;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) {
            *why = "unclosed IPv6 address";
            return false;
        }
        host = rest.substr(0, close + 1);
        rest = rest.substr(close + 1);
    } else {
        const size_t end = rest.find_first_of(":/?#");
        host = rest.substr(0, end);
        rest = end == std::string::npos ? std::string() : rest.substr(end);
    }
    if (host.empty() || host.find_first_of(" \t\r\n@\\") != std::string::npos) {
        *why = "no usable host";
        return false;
    }
    std::string port = tls ? "443" : "80";
    if (!rest.empty() && rest[0] == ':') {
        size_t i = 1;
        while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])))
            ++i;
        const std::string digits = rest.substr(1, i - 1);
        if (digits.empty() || digits.size() > 5 || std::stoul(digits) == 0 || std::stoul(digits) > 65535) {
            *why = "bad port";
            return false;
        }
        port = digits;
    }
    *hostName = host.front() == '[' ? host.substr(1, host.size() - 2) : host;
    *url = std::string(tls ? "wss://" : "ws://") + host + ":" + port + "/socket.io/?EIO=4&transport=websocket";
    for (const auto &item : query)
        *url += "&" + percentEncode(item.first) + "=" + percentEncode(item.second);
    return true;
}

// A positive integer member of the engine.io open packet, else the fallback.
unsigned positiveOr(const MessagePtr &open, const char *key, unsigned fallback)
{
    if (!open || open->type() != Message::Type::Object)
        return fallback;
    const auto it = open->object().find(key);
    if (it == open->object().end() || it->second->type() != Message::Type::Integer)
        return fallback;
    const int64_t v = it->second->integer();
    return v <= 0 || v > 3600000 ? fallback : unsigned(v);
}

// Copies the bytes masked with the key, the first of them at the place at of the payload.
void maskInto(char *out, const std::string &in, const uint8_t key[4], size_t at)
{
    uint8_t turned[4];
    for (size_t i = 0; i < 4; ++i)
        turned[i] = key[(at + i) % 4];
    uint32_t word;
    std::memcpy(&word, turned, 4);
    const uint64_t wide = uint64_t(word) | uint64_t(word) << 32;  // the key twice: eight bytes a step
    const size_t size = in.size();
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, in.data() + i, 8);
        chunk ^= wide;
        std::memcpy(out + i, &chunk, 8);
    }
    for (; i + 4 <= size; i += 4) {
        uint32_t chunk;
        std::memcpy(&chunk, in.data() + i, 4);
        chunk ^= word;
        std::memcpy(out + i, &chunk, 4);
    }
    for (; i < size; ++i)
        out[i] = char(in[i] ^ turned[i % 4]);
}

// What is sent and not acknowledged for this long gives the link up, and the reconnection takes
// over: a link that went dead without a word (a cut line) would otherwise be held while the
// kernel's retransmissions back off to half a minute and more, past the network's return. The
// keep-alive probes make an idle link's death show the same way.
constexpr int kDeadLinkMs = 10000;

template <class Connection>
void setNoDelay(Connection &con)
{
    boost::system::error_code ec;
    auto &socket = con->get_raw_socket();
    socket.set_option(boost::asio::ip::tcp::no_delay(true), ec);
#ifdef TCP_USER_TIMEOUT
    socket.set_option(boost::asio::detail::socket_option::integer<IPPROTO_TCP, TCP_USER_TIMEOUT>(kDeadLinkMs), ec);
    socket.set_option(boost::asio::socket_base::keep_alive(true), ec);
    socket.set_option(boost::asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPIDLE>(2), ec);
    socket.set_option(boost::asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPINTVL>(1), ec);
#endif
}

} // namespace

Engine::Engine() : reconnectTimer_(io_), watchdog_(io_)
{
    auto setUp = [this](auto &endpoint) {
        endpoint.clear_access_channels(websocketpp::log::alevel::all);
        endpoint.clear_error_channels(websocketpp::log::elevel::all);
        endpoint.init_asio(&io_);
    };
    setUp(plain_);
    setUp(tls_);
    plain_.set_tcp_post_init_handler([this](websocketpp::connection_hdl hdl) {
        websocketpp::lib::error_code ec;
        if (auto con = plain_.get_con_from_hdl(hdl, ec))
            setNoDelay(con);
    });
    tls_.set_tcp_post_init_handler([this](websocketpp::connection_hdl hdl) {
        websocketpp::lib::error_code ec;
        if (auto con = tls_.get_con_from_hdl(hdl, ec))
            setNoDelay(con);
    });
    // One context per connection: the peer's chain is checked against the system's trusted
    // roots (OpenSSL's default paths, which honour SSL_CERT_FILE) and against the host name.
    tls_.set_tls_init_handler([this](websocketpp::connection_hdl) {
        namespace ssl = boost::asio::ssl;
        auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
        boost::system::error_code ec;
        ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3
                             | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                         ec);
        ctx->set_default_verify_paths(ec);
        if (ec)
            log("sio-tls-no-default-roots:" + ec.message());
        ctx->set_verify_mode(ssl::verify_peer, ec);
        // Called while the connection is being made, on the network thread.
        ctx->set_verify_callback(ssl::host_name_verification(host_), ec);
        return ctx;
    });
}

Engine::~Engine()
{
    shutdown();
}

void Engine::start()
{
    work_.emplace(boost::asio::make_work_guard(io_));
    stopped_ = std::promise<void>();
    thread_ = std::thread([this] {
        for (;;) {
            try {
                runEvents();
                break;
            } catch (const std::exception &e) {
                log(std::string("sio-network-thread-exception:") + e.what());
            } catch (...) {
                log("sio-network-thread-exception");
            }
        }
        stopped_.set_value();
    });
}

void Engine::runEvents()
{
    // Several frames or tasks handled in one turn mean a burst: a short pause before the next
    // wait lets the next ones gather, so that each wake-up, of this thread and by the peer's or
    // the caller's write that made it, carries several. One at a time, as a round trip has
    // them, goes through at once.
    while (io_.run_one() > 0) {
        io_.poll();
        const bool burst = turnWork_ > 1;
        turnWork_ = 0;
        if (burst)
            std::this_thread::sleep_for(kBurstPause);
    }
}

void Engine::shutdown()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        listeners_ = Listeners();
    }
    for (const auto &s : allSockets()) {
        s->offAll();
        s->offError();
    }
    std::future<void> stopped = stopped_.get_future();
    // After the tasks already queued; without work left (the close handshake done, the timers
    // cancelled) the thread ends.
    run([this] {
        close();
        work_.reset();
    });
    if (stopped.wait_for(kShutdownGrace) != std::future_status::ready)
        io_.stop();
    thread_.join();
}

void Engine::run(std::function<void()> task)
{
    if (onNetworkThread()) {
        task();
        return;
    }
    queue(Task{std::move(task), nullptr, Socket::Outgoing()});
}

void Engine::queue(Task task)
{
    // Tasks from other threads queue in order; one posted drain runs all that came meanwhile,
    // so a burst of emits reaches the websocket together and leaves in few writes.
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(taskMutex_);
        tasks_.push_back(std::move(task));
        post = !drainPosted_;
        drainPosted_ = true;
    }
    if (post)
        boost::asio::post(io_, [this] { drainTasks(); });
}

void Engine::drainTasks()
{
    {
        std::lock_guard<std::mutex> lock(taskMutex_);
        batch_.swap(tasks_);
        drainPosted_ = false;
    }
    turnWork_ += batch_.size();
    for (auto &task : batch_) {
        // One failing task must not cost the ones queued behind it.
        try {
            if (task.socket)
                sendOn(task.socket, std::move(task.out));
            else
                task.call();
        } catch (const std::exception &e) {
            log(std::string("sio-task-exception:") + e.what());
        } catch (...) {
            log("sio-task-exception");
        }
    }
    batch_.clear();
    returnSentBodies();
}

void Engine::returnSentBodies()
{
    if (sentBodies_.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(taskMutex_);
        while (!sentBodies_.empty() && spareBodies_.size() < kMaxSpareBodies) {
            spareBodies_.push_back(std::move(sentBodies_.back()));
            sentBodies_.pop_back();
        }
    }
    sentBodies_.clear();
}

std::string Engine::spareBody()
{
    std::lock_guard<std::mutex> lock(taskMutex_);
    if (spareBodies_.empty())
        return std::string();
    std::string body = std::move(spareBodies_.back());
    spareBodies_.pop_back();
    return body;
}

template <class F, class... Args>
void Engine::notify(F Listeners::*member, Args &&...args)
{
    F listener;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        listener = listeners_.*member;
    }
    if (!listener)
        return;
    try {
        listener(std::forward<Args>(args)...);
    } catch (const std::exception &e) {
        log(std::string("sio-listener-exception:") + e.what());
    } catch (...) {
        log("sio-listener-exception");
    }
}

void Engine::log(const std::string &text)
{
    Client::LogListener listener;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        listener = listeners_.log;
    }
    if (!listener)
        return;
    try {
        listener(text);
    } catch (...) {
        // A failing log line is not worth more than the line itself.
    }
}

void Engine::clearConListeners()
{
    std::lock_guard<std::mutex> lock(listenerMutex_);
    listeners_.open = nullptr;
    listeners_.close = nullptr;
    listeners_.fail = nullptr;
    listeners_.reconnecting = nullptr;
    listeners_.reconnect = nullptr;
}

void Engine::clearSocketListeners()
{
    std::lock_guard<std::mutex> lock(listenerMutex_);
    listeners_.socketOpen = nullptr;
    listeners_.socketClose = nullptr;
}

void Engine::setReconnectDelay(unsigned ms)
{
    delay_ = ms;
    if (delayMax_ < ms)
        delayMax_ = ms;
}

void Engine::connect(const std::string &address, const std::map<std::string, std::string> &query,
                     const std::map<std::string, std::string> &headers, bool tls)
{
    run([this, address, query, headers, tls] {
        ++generation_;
        reconnectPending_ = false;
        reconnectTimer_.cancel();
        abandonConnection();
        address_ = address;
        query_ = query;
        headers_ = headers;
        useTls_ = tls;
        made_ = 0;
        openConnection();
    });
}

void Engine::close()
{
    // The namespaces leave the map at once: one asked for after this call is a new one, bound
    // and connected afresh by the next connect.
    std::vector<std::shared_ptr<Socket>> closing;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        for (const auto &entry : sockets_)
            closing.push_back(entry.second);
        sockets_.clear();
    }
    run([this, closing] {
        reconnectPending_ = false;
        reconnectTimer_.cancel();
        for (const auto &s : closing) {
            if (s->connected_ && handshaken_)
                sendFrame(encodeControl(Packet::Type::Disconnect, s->nsp_));
            s->connected_ = false;
            s->connectSent_ = false;
            s->closed_ = true;
            s->acks_.clear();
            s->queue_.clear();
        }
        handshaken_ = false;
        watchdog_.cancel();
        if (state_ == State::Open) {
            state_ = State::Closing;
            withConnection([](auto &con) {
                websocketpp::lib::error_code ec;
                con->close(websocketpp::close::status::normal, "", ec);
                if (ec)
                    con->terminate(ec);
            });
        } else if (state_ == State::Opening) {
            state_ = State::Closing;
            withConnection([](auto &con) { con->terminate(websocketpp::lib::error_code()); });
        }
    });
}

std::shared_ptr<Socket> Engine::socket(const std::string &nsp)
{
    const std::string name = nsp.empty() ? std::string("/") : nsp[0] == '/' ? nsp : "/" + nsp;
    for (unsigned char c : name) {
        if (c == ',' || c < 0x20)
            throw std::invalid_argument("namespace cannot be carried in a packet: " + excerpt(nsp));
    }
    std::shared_ptr<Socket> s;
    bool created = false;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        auto &slot = sockets_[name];
        if (!slot) {
            slot.reset(new Socket(weak_from_this(), name));
            created = true;
        }
        s = slot;
    }
    if (created)
        run([this, s] { connectSocket(s); });
    return s;
}

void Engine::emit(const std::shared_ptr<Socket> &socket, std::string body, Socket::AckHandler ack)
{
    if (onNetworkThread())
        sendOn(socket, Socket::Outgoing{std::move(body), std::move(ack)});
    else
        queue(Task{nullptr, socket, Socket::Outgoing{std::move(body), std::move(ack)}});
}

void Engine::openConnection()
{
    std::string url;
    std::string why;
    state_ = State::Opening;
    if (!websocketUrl(address_, useTls_, query_, &url, &host_, &why)) {
        onFail(generation_, "bad address " + excerpt(address_) + ": " + why);
        return;
    }
    if (useTls_)
        openOn(tls_, url);
    else
        openOn(plain_, url);
}

template <class Endpoint>
void Engine::openOn(Endpoint &endpoint, const std::string &url)
{
    websocketpp::lib::error_code ec;
    auto con = endpoint.get_connection(url, ec);
    if (ec || !con) {
        onFail(generation_, "bad address " + excerpt(url) + ": " + ec.message());
        return;
    }
    try {
        for (const auto &header : headers_)
            con->append_header(header.first, header.second);
    } catch (const std::exception &e) {
        onFail(generation_, std::string("bad header: ") + e.what());
        return;
    }
    const uint64_t gen = generation_;
    con->set_open_handler([this, gen](websocketpp::connection_hdl) { onOpen(gen); });
    con->set_fail_handler([this, gen, &endpoint](websocketpp::connection_hdl h) {
        websocketpp::lib::error_code e;
        auto c = endpoint.get_con_from_hdl(h, e);
        onFail(gen, c ? c->get_ec().message() : e.message());
    });
    con->set_close_handler([this, gen, &endpoint](websocketpp::connection_hdl h) {
        websocketpp::lib::error_code e;
        auto c = endpoint.get_con_from_hdl(h, e);
        if (!c) {
            onClose(gen, websocketpp::close::status::abnormal_close, e.message());
            return;
        }
        std::string message = c->get_remote_close_reason();
        if (message.empty() && c->get_ec())
            message = c->get_ec().message();
        // The server's code, not the one our acknowledgement echoed: a close frame without a
        // code (1005) is answered with 1000, yet the server ended a session nobody asked to end.
        // Without a close frame it is 1006.
        onClose(gen, c->get_remote_close_code(), message);
    });
    con->set_message_handler([this, gen](websocketpp::connection_hdl, typename Endpoint::message_ptr msg) {
        onFrame(gen, msg->get_opcode() == websocketpp::frame::opcode::text, std::move(msg->get_raw_payload()));
    });
    hdl_ = con->get_handle();
    hdlTls_ = std::is_same<Endpoint, TlsEndpoint>::value;
    endpoint.connect(con);
}

template <class Fn>
void Engine::withConnection(Fn fn)
{
    websocketpp::lib::error_code ec;
    if (hdlTls_) {
        if (auto con = tls_.get_con_from_hdl(hdl_, ec))
            fn(con);
    } else {
        if (auto con = plain_.get_con_from_hdl(hdl_, ec))
            fn(con);
    }
}

void Engine::sendFrame(const std::string &head, const std::string &body)
{
    websocketpp::utf8_validator::validator check;
    const auto *bytes = reinterpret_cast<const uint8_t *>(head.data());
    if (!check.decode(bytes, bytes + head.size()) || !check.complete()) {
        const auto invalid = websocketpp::processor::error::make_error_code(websocketpp::processor::error::invalid_payload);
        log("sio-send-failed:" + invalid.message());
        return;
    }
    websocketpp::lib::error_code ec;
    if (hdlTls_) {
        if (auto con = tls_.get_con_from_hdl(hdl_, ec))
            sendPrepared(con, head, body);
    } else {
        if (auto con = plain_.get_con_from_hdl(hdl_, ec))
            sendPrepared(con, head, body);
    }
    if (ec)
        log("sio-send-failed:" + ec.message());
}

// The frame as websocketpp would prepare it (FIN, text, masked, the shortest length form),
// built in one pass: head and body are masked four bytes at a time as they are copied.
template <class Connection>
void Engine::sendPrepared(Connection &con, const std::string &head, const std::string &body)
{
    const size_t size = head.size() + body.size();
    auto msg = con->get_message(websocketpp::frame::opcode::text, size);
    if (!msg) {
        log("sio-send-failed:no outgoing message buffer");
        return;
    }
    uint8_t key[4];
    const uint32_t random = maskKey();
    std::memcpy(key, &random, 4);

    std::string header;
    header += char(0x80 | websocketpp::frame::opcode::text);
    if (size < 126) {
        header += char(0x80 | size);
    } else if (size <= 0xFFFF) {
        header += char(0x80 | 126);
        for (int shift = 8; shift >= 0; shift -= 8)
            header += char((size >> shift) & 0xFF);
    } else {
        header += char(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            header += char((uint64_t(size) >> shift) & 0xFF);
    }
    header.append(reinterpret_cast<const char *>(key), 4);
    msg->set_header(header);

    std::string &payload = msg->get_raw_payload();
    payload.resize(size);
    maskInto(&payload[0], head, key, 0);
    maskInto(&payload[0] + head.size(), body, key, head.size());
    msg->set_prepared(true);

    const websocketpp::lib::error_code ec = con->send(msg);
    if (ec)
        log("sio-send-failed:" + ec.message());
}

uint32_t Engine::maskKey()
{
    if (maskKeysLeft_ == 0) {
        // 256 bytes, which getrandom hands over whole once the kernel's pool is ready.
        const ssize_t got = getrandom(maskKeys_, sizeof maskKeys_, 0);
        if (got != ssize_t(sizeof maskKeys_))
            return maskSource_();
        maskKeysLeft_ = std::size(maskKeys_);
    }
    return maskKeys_[--maskKeysLeft_];
}

// A connection replaced by a new connect: closed without telling anybody, its callbacks are
// ignored by their generation.
void Engine::abandonConnection()
{
    if (state_ == State::Open) {
        withConnection([](auto &con) {
            websocketpp::lib::error_code ec;
            con->close(websocketpp::close::status::normal, "", ec);
            if (ec)
                con->terminate(ec);
        });
    } else if (state_ == State::Opening) {
        withConnection([](auto &con) { con->terminate(websocketpp::lib::error_code()); });
    }
    if (state_ != State::Idle)
        transportDown();
    state_ = State::Idle;
}

void Engine::transportDown()
{
    handshaken_ = false;
    watchdog_.cancel();
    decoder_.reset();
    for (const auto &s : allSockets()) {
        s->connected_ = false;
        s->connectSent_ = false;
        s->acks_.clear();
    }
}

void Engine::onOpen(uint64_t generation)
{
    if (generation != generation_)
        return;
    state_ = State::Open;
    lastActivity_ = std::chrono::steady_clock::now();
    armWatchdog(kHandshakeTimeoutMs);
}

void Engine::onFail(uint64_t generation, const std::string &why)
{
    if (generation != generation_)
        return;
    const bool wasClosing = state_ == State::Closing;
    state_ = State::Idle;
    transportDown();
    if (wasClosing)
        return;
    log("sio-connect-failed:" + why);
    if (made_ < attempts_)
        scheduleReconnect();
    else
        notify(&Listeners::fail);
}

void Engine::onClose(uint64_t generation, int code, const std::string &message)
{
    if (generation != generation_)
        return;
    const bool wasClosing = state_ == State::Closing;
    state_ = State::Idle;
    transportDown();
    if (code == websocketpp::close::status::normal || wasClosing) {
        notify(&Listeners::close, int(Client::CloseNormal), code, message);
        return;
    }
    notify(&Listeners::close, int(Client::CloseAbnormal), code, message);
    if (generation != generation_)
        return;  // a listener connected anew
    if (made_ < attempts_)
        scheduleReconnect();
    else
        notify(&Listeners::close, int(Client::CloseDrop), code, message);
}

void Engine::onFrame(uint64_t generation, bool text, std::string payload)
{
    if (generation != generation_ || state_ != State::Open)
        return;
    ++turnWork_;
    lastActivity_ = std::chrono::steady_clock::now();
    if (!text) {
        if (!decoder_.pending()) {
            log("sio-binary-frame-without-packet");
            return;
        }
        const PacketDecoder::Status status = decoder_.addBinary(std::move(payload));
        if (status == PacketDecoder::Status::Complete)
            onPacket(decoder_.take());
        else if (status == PacketDecoder::Status::Error)
            log("sio-bad-packet:" + decoder_.error());
        return;
    }
    if (payload.empty()) {
        log("sio-empty-frame");
        return;
    }
    if (decoder_.pending()) {
        log("sio-binary-packet-incomplete");
        decoder_.reset();
    }
    switch (EnginePacket(payload[0])) {
    case EnginePacket::Open:
        onEngineOpen(payload.substr(1));
        return;
    case EnginePacket::Close:
        // The server ends the session: the same as a dropped connection.
        log("sio-engine-close-packet");
        withConnection([](auto &con) { con->terminate(websocketpp::lib::error_code()); });
        return;
    case EnginePacket::Ping:
        payload[0] = char(EnginePacket::Pong);
        sendFrame(payload);
        return;
    case EnginePacket::Pong:
    case EnginePacket::Upgrade:
    case EnginePacket::Noop:
        return;
    case EnginePacket::Message:
        break;
    default:
        log("sio-unknown-engine-packet:" + excerpt(payload));
        return;
    }
    if (!handshaken_) {
        log("sio-message-before-open:" + excerpt(payload));
        return;
    }
    const PacketDecoder::Status status = decoder_.decodeText(std::string_view(payload).substr(1));
    if (status == PacketDecoder::Status::Complete)
        onPacket(decoder_.take());
    else if (status == PacketDecoder::Status::Error)
        log("sio-bad-packet:" + decoder_.error() + ":" + excerpt(payload));
}

void Engine::onEngineOpen(const std::string &json)
{
    MessagePtr open;
    std::string why;
    if (!parseJson(json, &open, &why) || open->type() != Message::Type::Object)
        log("sio-bad-open-packet:" + excerpt(json));
    pingInterval_ = positiveOr(open, "pingInterval", 25000);
    pingTimeout_ = positiveOr(open, "pingTimeout", 20000);
    handshaken_ = true;
    made_ = 0;
    armWatchdog(pingInterval_ + pingTimeout_);
    const uint64_t gen = generation_;
    notify(&Listeners::open);
    if (gen != generation_)
        return;
    for (const auto &s : allSockets())
        connectSocket(s);
}

void Engine::onPacket(Packet packet)
{
    const std::shared_ptr<Socket> s = findSocket(packet.nsp);
    if (!s) {
        log("sio-packet-for-unknown-namespace:" + excerpt(packet.nsp));
        return;
    }
    switch (packet.type) {
    case Packet::Type::Connect: {
        if (s->connected_ || s->closed_)
            return;
        s->connected_ = true;
        notify(&Listeners::socketOpen, s->nsp_);
        std::vector<Socket::Outgoing> queued;
        queued.swap(s->queue_);
        for (auto &out : queued) {
            if (s->connected_ && handshaken_)
                write(*s, std::move(out));
            else
                s->queue_.push_back(std::move(out));
        }
        return;
    }
    case Packet::Type::Disconnect: {
        s->connected_ = false;
        s->connectSent_ = false;
        s->closed_ = true;
        s->acks_.clear();
        s->queue_.clear();
        {
            std::lock_guard<std::mutex> lock(socketMutex_);
            auto it = sockets_.find(s->nsp_);
            if (it != sockets_.end() && it->second == s)
                sockets_.erase(it);
        }
        notify(&Listeners::socketClose, s->nsp_);
        return;
    }
    case Packet::Type::Event:
    case Packet::Type::BinaryEvent: {
        if (!packet.data || packet.data->type() != Message::Type::Array || packet.data->array().empty()
            || packet.data->array().front()->type() != Message::Type::String) {
            log("sio-event-without-name:" + s->nsp_);
            return;
        }
        const MessageList &items = packet.data->array();
        const Event::Args args{items.data() + 1, items.data() + items.size()};
        Event event{items.front()->string(), args, packet.id >= 0};
        const Socket::SharedHandler handler = s->handler(event.name);
        if (!handler)
            return;
        try {
            (*handler)(event);
        } catch (const std::exception &e) {
            log("sio-handler-exception:" + event.name + ":" + e.what());
        } catch (...) {
            log("sio-handler-exception:" + event.name);
        }
        return;
    }
    case Packet::Type::Ack:
    case Packet::Type::BinaryAck: {
        const Socket::AckHandler ack = packet.id >= 0 ? s->acks_.take(packet.id) : Socket::AckHandler();
        if (!ack) {
            log("sio-ack-without-request:" + std::to_string(packet.id));
            return;
        }
        // Read where the packet holds them, without a copy of the list.
        static const MessageList none;
        const MessageList &args =
            packet.data && packet.data->type() == Message::Type::Array ? packet.data->array() : none;
        try {
            ack(args);
        } catch (const std::exception &e) {
            log(std::string("sio-ack-handler-exception:") + e.what());
        } catch (...) {
            log("sio-ack-handler-exception");
        }
        return;
    }
    case Packet::Type::ConnectError: {
        const Socket::ErrorHandler handler = s->errorHandler();
        if (!handler)
            return;
        try {
            handler(packet.data ? packet.data : Message::makeNull());
        } catch (...) {
            log("sio-error-handler-exception:" + s->nsp_);
        }
        return;
    }
    }
}

void Engine::armWatchdog(unsigned ms)
{
    watchdog_.expires_after(std::chrono::milliseconds(ms));
    watchdog_.async_wait([this, gen = generation_, ms](const boost::system::error_code &ec) {
        if (ec || gen != generation_ || state_ != State::Open)
            return;
        const auto quiet = std::chrono::steady_clock::now() - lastActivity_;
        const auto limit = std::chrono::milliseconds(ms);
        if (quiet < limit) {
            armWatchdog(unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(limit - quiet).count()) + 1);
            return;
        }
        log(handshaken_ ? "sio-heartbeat-timeout" : "sio-handshake-timeout");
        withConnection([](auto &con) { con->terminate(websocketpp::lib::error_code()); });
    });
}

void Engine::scheduleReconnect()
{
    const unsigned delay = nextDelay();
    const uint64_t gen = generation_;
    notify(&Listeners::reconnect, made_, delay);
    if (gen != generation_)
        return;
    reconnectPending_ = true;
    reconnectTimer_.expires_after(std::chrono::milliseconds(delay));
    reconnectTimer_.async_wait([this, gen](const boost::system::error_code &ec) {
        if (ec || gen != generation_ || !reconnectPending_)
            return;
        reconnectPending_ = false;
        ++made_;
        notify(&Listeners::reconnecting);
        if (gen != generation_)
            return;
        openConnection();
    });
}

unsigned Engine::nextDelay() const
{
    const double grown = double(delay_) * std::pow(1.5, double(std::min(made_, 32u)));
    return unsigned(std::min(grown, double(delayMax_.load())));
}

void Engine::connectSocket(const std::shared_ptr<Socket> &s)
{
    if (!handshaken_ || s->closed_ || s->connectSent_)
        return;
    s->connectSent_ = true;
    sendFrame(encodeControl(Packet::Type::Connect, s->nsp_));
}

void Engine::sendOn(const std::shared_ptr<Socket> &s, Socket::Outgoing out)
{
    if (s->closed_) {
        log("sio-emit-on-closed-namespace:" + s->nsp_);
        return;
    }
    if (handshaken_ && s->connected_) {
        write(*s, std::move(out));
        return;
    }
    if (s->queue_.size() >= kMaxQueued) {
        log("sio-emit-queue-full:" + s->nsp_);
        return;
    }
    s->queue_.push_back(std::move(out));
}

void Engine::write(Socket &s, Socket::Outgoing out)
{
    int64_t id = -1;
    if (out.ack) {
        id = s.nextId_++;
        s.acks_.add(id, std::move(out.ack));
    }
    sendFrame(encodeEventHead(s.nsp_, id), out.body);
    if (out.body.capacity() <= kMaxSpareCapacity)
        sentBodies_.push_back(std::move(out.body));
    // Handed back in small groups, so that a long drain keeps the emitting side supplied.
    if (sentBodies_.size() >= kSentBodiesGroup)
        returnSentBodies();
}

std::shared_ptr<Socket> Engine::findSocket(const std::string &nsp)
{
    std::lock_guard<std::mutex> lock(socketMutex_);
    const auto it = sockets_.find(nsp);
    return it == sockets_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Socket>> Engine::allSockets()
{
    std::lock_guard<std::mutex> lock(socketMutex_);
    std::vector<std::shared_ptr<Socket>> all;
    all.reserve(sockets_.size());
    for (const auto &entry : sockets_)
        all.push_back(entry.second);
    return all;
}

} // namespace sio
