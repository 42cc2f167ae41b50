/*
 * Keeps the timers of each window in one object owned by the window's target, and runs them from
 * Qt timers or from a clock moved by hand. SetTimer and KillTimer reach that object only on the
 * window's own thread. On either clock a due timer ends in fire, which calls the timer procedure
 * or delivers WM_TIMER. One mutex guards the clock state and the timer entries; it is released
 * before a handler runs, because the handler may set or kill timers itself.
 */
#include "win32/msg/Timers.h"

#include "win32/msg/Dispatch.h"
#include "win32/msg/WindowTable.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <map>
#include <mutex>
#include <set>

namespace win32 {

using namespace msgdetail;

namespace {

struct ClockState
{
    std::mutex mutex; // guards everything here, and every TimerSet's entries
    bool manual = false;
    // Wider than the DWORD that GetTickCount returns, so due times keep their order across the
    // wrap. From 4294967290 a 10 ms timer is due at 4294967300, and its handler reads tick count
    // 4.
    quint64 manualNow = 0;
    // Not owned: each set enters itself when constructed and leaves when destroyed, both under the
    // mutex, so a set found here while the lock is held still exists.
    std::set<class TimerSet *> sets;
};

ClockState &clock()
{
    static ClockState s;
    return s;
}

// The timers of one window, a child of its window target (on the window's thread).
class TimerSet : public QObject
{
public:
    struct Entry
    {
        UINT interval = 0;
        TIMERPROC proc = nullptr;
        QTimer *timer = nullptr; // real time; null under the manual clock
        quint64 due = 0;         // manual time
    };

    TimerSet(QObject *target, HWND hwnd)
        : QObject(target)
        , m_hwnd(hwnd)
    {
        std::lock_guard<std::mutex> lock(clock().mutex);
        clock().sets.insert(this);
    }
    ~TimerSet() override
    {
        std::lock_guard<std::mutex> lock(clock().mutex);
        clock().sets.erase(this);
    }

    HWND hwnd() const { return m_hwnd; }

    // Starts or replaces a timer. Setting an id that exists reuses its entry, so one id never has
    // two timers running in a window.
    void set(UINT_PTR id, UINT interval, TIMERPROC proc)
    {
        std::unique_lock<std::mutex> lock(clock().mutex);
        Entry &e = m_entries[id];
        e.interval = interval;
        e.proc = proc;
        if (clock().manual) {
            // A timer left from real time must stop here, or it would fire besides the manual one.
            if (e.timer)
                retire(e.timer);
            e.timer = nullptr;
            e.due = clock().manualNow + interval;
            return;
        }
        if (!e.timer) {
            e.timer = new QTimer(this);
            e.timer->setTimerType(Qt::PreciseTimer);
            // Connected once for the life of the QTimer. The lambda holds only the id, so a
            // procedure replaced by a later call is found when the timer fires.
            connect(e.timer, &QTimer::timeout, this, [this, id] { fire(id); });
        }
        e.timer->start(int(interval));
    }

    bool kill(UINT_PTR id)
    {
        std::lock_guard<std::mutex> lock(clock().mutex);
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            return false;
        if (it->second.timer)
            retire(it->second.timer);
        m_entries.erase(it);
        return true;
    }

    // The earliest manual timer due by `until`, under the clock lock.
    bool earliestDue(quint64 until, quint64 *due, UINT_PTR *id) const
    {
        bool found = false;
        for (const auto &e : m_entries) {
            // Entries with a QTimer run in real time and are passed over. The strict comparison
            // lets the lowest id win when two are due together, as the map is ordered by id.
            if (!e.second.timer && e.second.due <= until && (!found || e.second.due < *due)) {
                *due = e.second.due;
                *id = e.first;
                found = true;
            }
        }
        return found;
    }
    // Counts the next period from the due time, not from the end of the advance, so no period is
    // lost: a 10 ms timer set at 1000 and advanced by 35 fires at 1010, 1020 and 1030. The step of
    // at least 1 keeps the loop in advance finite.
    void reschedule(UINT_PTR id) // under the clock lock
    {
        const auto it = m_entries.find(id);
        if (it != m_entries.end())
            it->second.due += qMax<UINT>(it->second.interval, 1);
    }

    void fire(UINT_PTR id)
    {
        TIMERPROC proc = nullptr;
        {
            std::lock_guard<std::mutex> lock(clock().mutex);
            const auto it = m_entries.find(id);
            if (it == m_entries.end())
                return; // killed since
            // Copied so that the lock can go before the call: the mutex is not recursive, and a
            // handler that calls SetTimer, KillTimer or GetTickCount takes it again.
            proc = it->second.proc;
        }
        if (!WindowTable::instance().threadOf(m_hwnd))
            return; // the window was destroyed before its object went
        if (proc) {
            proc(m_hwnd, WM_TIMER, id, GetTickCount());
            return;
        }
        Delivery d;
        d.hwnd = m_hwnd;
        d.message = WM_TIMER;
        d.wParam = WPARAM(id);
        LRESULT unused = 0;
        deliverNow(d, &unused);
    }

private:
    // A timer may be stopped from inside its own timeout: it goes when control is back.
    static void retire(QTimer *timer)
    {
        timer->stop();
        timer->deleteLater();
    }

    HWND m_hwnd;
    std::map<UINT_PTR, Entry> m_entries;
};

// The window's timer set when the window belongs to the calling thread.
TimerSet *timerSetOf(HWND hwnd, bool create)
{
    TimerSet *set = nullptr;
    WindowTable::instance().withTarget(hwnd, [&](WindowTarget *target) {
        // A QObject child must be created on its parent's thread, so other threads get null here
        // and SetTimer reports failure.
        if (target->thread() != QThread::currentThread())
            return;
        for (QObject *child : target->children()) {
            // TimerSet has no Q_OBJECT macro, so qobject_cast cannot pick it out.
            if (auto *s = dynamic_cast<TimerSet *>(child))
                set = s;
        }
        if (!set && create)
            set = new TimerSet(target, hwnd); // owned by the window target
    });
    return set;
}

} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    TimerSet *set = hwnd ? timerSetOf(hwnd, true) : nullptr;
    if (!set) {
        qWarning() << "win32::SetTimer: no window of this thread:" << hwnd;
        return 0;
    }
    // The upper bound keeps the later conversion to int from going negative: 0 becomes 10, and
    // 0xFFFFFFFF becomes 0x7FFFFFFF.
    const UINT interval = qBound<UINT>(USER_TIMER_MINIMUM, elapseMs, 0x7FFFFFFF);
    set->set(id, interval, proc);
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    TimerSet *set = hwnd ? timerSetOf(hwnd, false) : nullptr;
    return set && set->kill(id);
}

DWORD GetTickCount()
{
    ClockState &c = clock();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.manual)
            return DWORD(c.manualNow);
    }
    return DWORD(QDeadlineTimer::current().deadline());
}

ManualTickClock::ManualTickClock(DWORD start)
{
    std::lock_guard<std::mutex> lock(clock().mutex);
    if (clock().manual)
        qWarning() << "win32::ManualTickClock: a manual clock is already installed";
    clock().manual = true;
    clock().manualNow = start;
}

// Timers set under the manual clock have no QTimer behind them, so they stay silent afterwards
// until SetTimer starts them again.
ManualTickClock::~ManualTickClock()
{
    std::lock_guard<std::mutex> lock(clock().mutex);
    clock().manual = false;
}

DWORD ManualTickClock::now() const
{
    return GetTickCount();
}

void ManualTickClock::advance(DWORD ms)
{
    ClockState &c = clock();
    std::unique_lock<std::mutex> lock(c.mutex);
    const quint64 until = c.manualNow + ms;
    for (;;) {
        TimerSet *next = nullptr;
        quint64 due = 0;
        UINT_PTR id = 0;
        for (TimerSet *s : c.sets) {
            quint64 d = 0;
            UINT_PTR i = 0;
            if (s->earliestDue(until, &d, &i) && (!next || d < due)) {
                next = s;
                due = d;
                id = i;
            }
        }
        if (!next)
            break;
        c.manualNow = qMax(c.manualNow, due);
        // Before the handler runs, so that a handler which restarts or kills its own timer has the
        // last word.
        next->reschedule(id);
        if (next->thread() != QThread::currentThread()) {
            // Queued while the lock keeps the set alive; it may be gone when the event runs.
            QPointer<TimerSet> guard(next);
            QMetaObject::invokeMethod(next, [guard, id] {
                if (guard)
                    guard->fire(id);
            }, Qt::QueuedConnection);
            continue;
        }
        lock.unlock();
        next->fire(id);
        // The search starts afresh after each handler, which may have added or removed timers or
        // whole windows.
        lock.lock();
    }
    c.manualNow = until;
}

} // namespace win32
