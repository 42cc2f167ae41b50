/*
 * Runs one ACE reactor on its own thread and hands it work queued by other threads. start() waits
 * until svc() has published the reactor or failed; post() then queues an item and wakes the loop,
 * and handle_exception() drains the queue through onNotify(). One mutex guards the reactor pointer
 * and run state, another the pending flag that merges wake-ups. stop() ends the loop, after which
 * svc() passes leftovers to onDrop() and deletes the reactor.
 */
#include "TReactorTask.h"

#include <ace/Dev_Poll_Reactor.h>
#include <ace/Reactor.h>

#include <pthread.h>

namespace parlo {

void TNotifyDataDeq::push(int kind, void *data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.emplace_back(kind, data);
}

bool TNotifyDataDeq::pop(int &kind, void *&data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_items.empty())
        return false;
    kind = m_items.front().first;
    data = m_items.front().second;
    m_items.pop_front();
    return true;
}

std::deque<std::pair<int, void *>> TNotifyDataDeq::takeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<std::pair<int, void *>> items;
    items.swap(m_items);
    return items;
}

TReactorTask::TReactorTask() = default;

TReactorTask::~TReactorTask() = default;

int TReactorTask::start()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Cleared before the thread exists: clearing it later could erase a failure already
        // reported and leave the wait below without end.
        m_failed = false;
    }
    if (activate(THR_NEW_LWP | THR_JOINABLE, 1) != 0)
        return -1;
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_started.wait(lock, [this] { return m_running || m_failed; });
    return m_running ? 0 : -1;
}

void TReactorTask::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_reactor)
            m_reactor->end_reactor_event_loop();
    }
    // Joined with the state mutex free, because svc() locks it again before it can finish.
    wait();
}

int TReactorTask::post(int kind, void *data, bool force)
{
    // Held to the end, so svc() can neither clear m_running between the check and the push nor
    // delete the reactor before notify().
    std::lock_guard<std::mutex> state(m_stateMutex);
    if (!m_reactor || !m_running)
        return -1;
    push(kind, data);
    {
        std::lock_guard<std::mutex> lock(m_notifyMutex);
        if (!force && m_notifyPending)
            return 0;
        m_notifyPending = true;
    }
    m_reactor->notify(this, ACE_Event_Handler::EXCEPT_MASK);
    return 0;
}

int TReactorTask::handle_exception(ACE_HANDLE)
{
    {
        std::lock_guard<std::mutex> lock(m_notifyMutex);
        // Cleared before draining: an item pushed after the last pop then finds the flag false and
        // sends its own wake-up.
        m_notifyPending = false;
    }
    int kind = 0;
    void *data = nullptr;
    while (pop(kind, data))
        onNotify(kind, data);
    return 0;
}

int TReactorTask::svc()
{
    auto *impl = new ACE_Dev_Poll_Reactor;
    if (!impl->initialized()) {
        // No event loop could run: start reports the failure instead of waiting on this thread.
        delete impl;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_failed = true;
        }
        m_started.notify_all();
        return -1;
    }
    auto *reactor = new ACE_Reactor(impl, true);
    pthread_setname_np(pthread_self(), taskName());
    openLog(taskName());
    reactor->owner(ACE_Thread::self());
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_reactor = reactor;
        m_running = true;
    }
    m_started.notify_all();
    reactor->run_reactor_event_loop();
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // From here post() returns -1, so takeAll() below collects the last items.
        m_running = false;
    }
    // What was posted and never handled is dropped, each with its reference.
    for (const auto &item : takeAll())
        onDrop(item.first, item.second);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_reactor = nullptr;
    }
    delete reactor;
    closeLog();
    return 0;
}

} // namespace parlo
