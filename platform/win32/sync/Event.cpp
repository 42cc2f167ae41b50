/*
 * Builds an auto-reset event on an eventfd counter: set() adds one, consume() reads the counter
 * back to zero, and wait() alternates consume() with poll() until it gets the signal or time runs
 * out. A read clears the whole count, so several set() calls before a wait release one wait, not
 * several.
 */
#include "win32/sync/Event.h"

#include <QDebug>
#include <QDeadlineTimer>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace win32 {

// Non-blocking, so consume() returns at once on an unset event and wait() leaves the blocking to
// poll().
Event::Event()
    : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        qWarning() << "Event::Event: eventfd failed:" << std::strerror(errno);
}

Event::~Event()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Event::set()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool Event::consume()
{
    std::uint64_t value = 0;
    ssize_t n;
    do {
        n = ::read(m_fd, &value, sizeof value);
    } while (n < 0 && errno == EINTR);
    return n == sizeof value && value > 0;
}

DWORD Event::wait(DWORD timeoutMs)
{
    if (m_fd < 0)
        return WAIT_FAILED;
    QDeadlineTimer deadline(timeoutMs == INFINITE ? qint64(-1) : qint64(timeoutMs), Qt::PreciseTimer);
    for (;;) {
        // Tried before the time is checked, so a set event succeeds even with a timeout of 0. When
        // poll() reports a signal that another waiter consumes first, the loop waits on for the
        // time left.
        if (consume())
            return WAIT_OBJECT_0;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return WAIT_TIMEOUT;
        pollfd p{m_fd, POLLIN, 0};
        // poll() takes an int, so a long wait is cut into slices of at most 2^30 ms and the loop
        // resumes it.
        const int rc = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30)));
        if (rc < 0 && errno != EINTR)
            return WAIT_FAILED;
    }
}

} // namespace win32
