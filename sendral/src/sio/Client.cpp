#include "sio/Client.h"

#include "sio/Engine.h"
#include "sio/Packet.h"

namespace sio {

Socket::Socket(std::weak_ptr<Engine> engine, std::string nsp) : engine_(std::move(engine)), nsp_(std::move(nsp)) {}

void Socket::on(const std::string &event, EventHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (handler)
        handlers_[event] = std::make_shared<const EventHandler>(std::move(handler));
    else
        handlers_.erase(event);
}

void Socket::offAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.clear();
}

void Socket::onError(ErrorHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    errorHandler_ = std::move(handler);
}

void Socket::offError()
{
    std::lock_guard<std::mutex> lock(mutex_);
    errorHandler_ = nullptr;
}

void Socket::emitJson(const std::string &event, const std::string &jsonText, AckHandler ack)
{
    emitBody(&eventBody, event, jsonText, std::move(ack));
}

void Socket::emitRecord(const std::string &event, const std::string &jsonText, AckHandler ack)
{
    emitBody(&recordEventBody, event, jsonText, std::move(ack));
}

void Socket::emitBody(BodyWriter writer, const std::string &event, const std::string &jsonText, AckHandler ack)
{
    const std::shared_ptr<Engine> engine = engine_.lock();
    if (!engine)
        return;
    bool object = false;
    std::string body = writer(event, jsonText, &object, engine->spareBody());
    if (!object)
        engine->log("sio-emit-argument-is-not-an-object:" + event);
    engine->emit(shared_from_this(), std::move(body), std::move(ack));
}

Socket::SharedHandler Socket::handler(const std::string &event) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = handlers_.find(event);
    return it == handlers_.end() ? nullptr : it->second;
}

Socket::ErrorHandler Socket::errorHandler() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return errorHandler_;
}

Client::Client() : engine_(std::make_shared<Engine>())
{
    engine_->start();
}

Client::~Client()
{
    engine_->shutdown();
}

void Client::shutdown()
{
    engine_->shutdown();
}

void Client::setTls(bool tls)
{
    tls_ = tls;
}

void Client::connect(const std::string &address, const std::map<std::string, std::string> &query,
                     const std::map<std::string, std::string> &headers)
{
    engine_->connect(address, query, headers, tls_);
}

void Client::close()
{
    engine_->close();
}

std::shared_ptr<Socket> Client::socket(const std::string &nsp)
{
    return engine_->socket(nsp);
}

void Client::setOpenListener(Listener l)
{
    engine_->setListener(&Engine::Listeners::open, std::move(l));
}

void Client::setCloseListener(CloseListener l)
{
    engine_->setListener(&Engine::Listeners::close, std::move(l));
}

void Client::setFailListener(Listener l)
{
    engine_->setListener(&Engine::Listeners::fail, std::move(l));
}

void Client::setReconnectingListener(Listener l)
{
    engine_->setListener(&Engine::Listeners::reconnecting, std::move(l));
}

void Client::setReconnectListener(ReconnectListener l)
{
    engine_->setListener(&Engine::Listeners::reconnect, std::move(l));
}

void Client::setSocketOpenListener(SocketListener l)
{
    engine_->setListener(&Engine::Listeners::socketOpen, std::move(l));
}

void Client::setSocketCloseListener(SocketListener l)
{
    engine_->setListener(&Engine::Listeners::socketClose, std::move(l));
}

void Client::setLogListener(LogListener l)
{
    engine_->setListener(&Engine::Listeners::log, std::move(l));
}

void Client::clearConListeners()
{
    engine_->clearConListeners();
}

void Client::clearSocketListeners()
{
    engine_->clearSocketListeners();
}

void Client::setReconnectAttempts(unsigned attempts)
{
    engine_->setReconnectAttempts(attempts);
}

void Client::setReconnectDelay(unsigned ms)
{
    engine_->setReconnectDelay(ms);
}

} // namespace sio
