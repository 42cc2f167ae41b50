/*
 * Runs each message's window procedure on the window's own thread. A Job wraps one delivery and
 * travels by two routes: a queued Qt event that owns it and, when a sender waits for an answer, a
 * weak reference in the receiving thread's inbox. Whichever route comes first runs it through
 * deliverNow, and the other finds it started. waitReadable empties the inbox when told to handle
 * sent messages, so two threads that send to each other can both answer while they wait.
 */
#include "win32/msg/Dispatch.h"

#include "win32/msg/Timers.h"
#include "win32/msg/WindowTable.h"
#include "win32/sync/Event.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <unordered_map>

namespace win32::msgdetail {

namespace {

class Job
{
public:
    Job(const Delivery &delivery, Completion completion)
        : m_delivery(delivery)
        , m_completion(std::move(completion))
    {
    }
    // A job dropped unrun (its window went, with its queued events) still answers its sender.
    ~Job()
    {
        if (!m_started.load() && m_completion)
            m_completion(ERROR_INVALID_WINDOW_HANDLE, 0);
    }

    void run()
    {
        // The queued event and the inbox can both lead here; the exchange lets the first through
        // and turns the other away.
        if (m_started.exchange(true))
            return;
        LRESULT result = 0;
        const DWORD status = deliverNow(m_delivery, &result);
        if (m_completion)
            m_completion(status, result);
    }
    // Keeps the destructor silent when the caller reports the failure by its return value.
    void cancel() { m_started.store(true); }
    bool started() const { return m_started.load(); }

private:
    Delivery m_delivery;
    Completion m_completion;
    std::atomic<bool> m_started{false};
};

// Sent messages per receiving thread, and the event that wakes the thread while it waits.
struct Inbox
{
    // Weak, because the queued event must stay the owner: when Qt discards it with its window, the
    // job dies and its destructor answers the sender.
    std::deque<std::weak_ptr<Job>> jobs;
    std::shared_ptr<Event> wake;
};

std::mutex g_inboxMutex;
std::unordered_map<QThread *, Inbox> g_inboxes;

void addToInbox(QThread *thread, const std::shared_ptr<Job> &job)
{
    std::lock_guard<std::mutex> lock(g_inboxMutex);
    Inbox &inbox = g_inboxes[thread];
    auto &jobs = inbox.jobs;
    // A thread that never waits never drains its inbox, so finished and dropped jobs are weeded
    // out here.
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                              [](const std::weak_ptr<Job> &w) {
                                  const auto j = w.lock();
                                  return !j || j->started();
                              }),
               jobs.end());
    jobs.push_back(job);
    if (inbox.wake)
        inbox.wake->set();
}

void runInbox(QThread *thread)
{
    std::deque<std::weak_ptr<Job>> jobs;
    {
        std::lock_guard<std::mutex> lock(g_inboxMutex);
        // Jobs run after the lock is released, since a procedure may send in turn and come back to
        // this mutex.
        jobs.swap(g_inboxes[thread].jobs);
    }
    for (const auto &w : jobs) {
        if (const auto job = w.lock())
            job->run();
    }
}

std::shared_ptr<Event> wakeEventOf(QThread *thread)
{
    std::lock_guard<std::mutex> lock(g_inboxMutex);
    Inbox &inbox = g_inboxes[thread];
    if (!inbox.wake)
        inbox.wake = std::make_shared<Event>();
    return inbox.wake;
}

thread_local qint64 t_senderPid = 0;

} // namespace

qint64 currentSenderPid()
{
    return t_senderPid;
}

DWORD deliverNow(const Delivery &d, LRESULT *result)
{
    WindowTarget *target = nullptr;
    WindowTable::instance().withTarget(d.hwnd, [&](WindowTarget *t) {
        if (t->thread() == QThread::currentThread())
            target = t;
    });
    if (!target)
        return ERROR_INVALID_WINDOW_HANDLE;
    // The receiver gets its own copy of the bytes, as a window of another process would.
    QByteArray bytes = d.bytes;
    COPYDATASTRUCT data{d.dwData, DWORD(bytes.size()), bytes.isEmpty() ? nullptr : bytes.data()};
    MSG msg{d.hwnd, d.message, d.wParam, d.copyData ? reinterpret_cast<LPARAM>(&data) : d.lParam, GetTickCount(), {0, 0}};
    LRESULT value = 0;
    // Deliveries nest when a procedure waits in a send: while handling a message from 500 it may
    // run one from 700, after which 500 must show again.
    const qint64 outer = t_senderPid;
    t_senderPid = d.senderPid > 0 ? d.senderPid : qint64(::getpid());
    *result = target->windowProc(&msg, &value) ? value : 0;
    t_senderPid = outer;
    return ERROR_SUCCESS;
}

DWORD queueDelivery(const Delivery &delivery, Completion completion)
{
    // Read now, as the completion is moved away below.
    const bool sent = bool(completion);
    const auto job = std::make_shared<Job>(delivery, std::move(completion));
    QThread *thread = nullptr;
    const bool found = WindowTable::instance().withTarget(delivery.hwnd, [&](WindowTarget *target) {
        thread = target->thread();
        QMetaObject::invokeMethod(target, [job] { job->run(); }, Qt::QueuedConnection);
    });
    if (!found) {
        job->cancel();
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    if (sent)
        addToInbox(thread, job);
    return ERROR_SUCCESS;
}

bool waitReadable(int fd, const QDeadlineTimer &deadline, bool handleSentMessages)
{
    QThread *self = QThread::currentThread();
    const std::shared_ptr<Event> wake = handleSentMessages ? wakeEventOf(self) : nullptr;
    // Messages queued before this thread first waited have not woken it: take them at once.
    bool first = true;
    for (;;) {
        // The event is cleared before the inbox is emptied, so a job added later sets it again and
        // ends the poll.
        if (wake && (wake->consume() || first))
            runInbox(self);
        first = false;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake ? wake->descriptor() : -1, POLLIN, 0}};
        const qint64 left = deadline.remainingTime();
        // A negative remainder means no deadline. Longer waits are cut to 2^30 ms, about 12 days,
        // to fit poll's int, so a zero result ends the wait only if the deadline has really
        // passed.
        const int rc = ::poll(fds, 2, left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30)));
        if (rc < 0 && errno != EINTR)
            return false;
        if (rc > 0 && fds[0].revents != 0)
            return true;
        if (rc == 0 && deadline.hasExpired())
            return false;
    }
}

} // namespace win32::msgdetail
