#pragma once
// A thread that runs one reactor (epoll: ACE_Dev_Poll_Reactor) and takes work from other threads
// as (kind, data) notifications, coalesced into one reactor wake-up.
#include "TTaskLog.h"

#include <ace/Task.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

class ACE_Reactor;

namespace parlo {

class TNotifyDataDeq
{
public:
    void push(int kind, void *data);
    bool pop(int &kind, void *&data);
    std::deque<std::pair<int, void *>> takeAll();

private:
    std::mutex m_mutex;
    std::deque<std::pair<int, void *>> m_items;
};

class TReactorTask : public ACE_Task_Base, public TNotifyDataDeq, public TTaskLog
{
public:
    TReactorTask();
    ~TReactorTask() override;

    // Starts the thread; returns once its reactor runs (0), or -1.
    int start();
    // Ends the event loop and waits for the thread.
    void stop();
    // Any thread: queue (kind, data) and wake the reactor (always when `force`). -1 when the
    // thread does not run.
    int post(int kind, void *data, bool force);
    ACE_Reactor *reactor() const { return m_reactor; }

protected:
    virtual const char *taskName() const { return "reactor_task"; }
    virtual void onNotify(int kind, void *data) = 0;
    // Drops what is still queued when the thread ends.
    virtual void onDrop(int kind, void *data) = 0;

private:
    int svc() override;
    int handle_exception(ACE_HANDLE) override;

    ACE_Reactor *m_reactor = nullptr;
    std::mutex m_stateMutex;
    std::condition_variable m_started;
    bool m_running = false;
    bool m_failed = false;
    bool m_notifyPending = false;
    std::mutex m_notifyMutex;
};

} // namespace parlo
