// The facades that hold the engine: it starts with the first and stops after the last, so the
// vendors of one process (a ZEGO context with its QorMedia RTMP context) do not stop each other.
#include "media/engine/MediaEngine.h"

#include <mutex>
#include <set>

namespace mediaengine {

namespace {

std::mutex &usersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<std::string> &users()
{
    static std::set<std::string> *holders = new std::set<std::string>(); // outlives engine threads
    return *holders;
}

std::set<std::string> &failing()
{
    static std::set<std::string> *facades = new std::set<std::string>();
    return *facades;
}

} // namespace

void Control::setStartFailsFor(const std::string &facade, bool fails)
{
    std::lock_guard<std::mutex> lock(usersMutex());
    if (fails)
        failing().insert(facade);
    else
        failing().erase(facade);
}

bool Engine::startFor(const std::string &facade)
{
    std::lock_guard<std::mutex> lock(usersMutex());
    if (failing().count(facade) || !start())
        return false;
    users().insert(facade);
    return true;
}

void Engine::stopFor(const std::string &facade)
{
    std::lock_guard<std::mutex> lock(usersMutex());
    if (users().erase(facade) == 0 || !users().empty())
        return;
    stop();
}

} // namespace mediaengine
