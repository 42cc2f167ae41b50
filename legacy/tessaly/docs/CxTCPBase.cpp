/*
 * Opens connections with a time limit and runs one thread that waits on the registered sockets and
 * calls the virtual handlers. The set of entry pointers is shared between that thread and the
 * callers under m_setLock, and the atomic m_polling flag ends the loop. Each pass copies the
 * wanted events under the lock, waits without it, then takes it again to sort out what happened
 * before calling the handlers.
 */
#include "CxTCPBase.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace tessaly {

// By this point the derived part is gone, so a class that overrides the handlers has to call
// stopPolling in its own destructor.
CxTCPBase::~CxTCPBase()
{
    stopPolling();
}

win32::SOCKET CxTCPBase::connectTo(std::uint32_t address, std::uint16_t port)
{
    const win32::SOCKET s = win32::tcpSocket();
    if (s == win32::INVALID_SOCKET) {
        log(L"Err: socket = %d\r\n", win32::WSAGetLastError());
        return s;
    }
    win32::setBufferSizes(s, 65536);
    int step = 0;
    // A failure at step 4 is logged but does not reject the connection by itself; the writability
    // check below decides.
    const bool connected = win32::connectWithTimeout(s, address, port, 2030, &step) == 0;
    if (step == 1 || step == 4)
        log(L"Err: EnableNoneBlock to: %d, ecode = %d\r\n", int(s), win32::WSAGetLastError());
    // One that cannot be made non-blocking is not connected at all: a blocking connect has no time limit.
    if ((!connected && step != 4) || win32::selectWritable(s, 0) <= 0) {
        const unsigned char *a = reinterpret_cast<const unsigned char *>(&address);
        log(L"Warn: connect to: <%d.%d.%d.%d, %d> failed = %d\r\n", a[0], a[1], a[2], a[3], int(port),
            win32::WSAGetLastError());
        win32::closesocket(s);
        return win32::INVALID_SOCKET;
    }
    return s;
}

// An entry with the same socket handle is replaced, so a handle is watched once. Only the pointer
// is kept: the caller owns the entry and keeps it alive while it is in the set.
void CxTCPBase::addSocket(SocketEntry *entry)
{
    std::lock_guard<std::mutex> lock(m_setLock);
    m_set.erase(std::remove_if(m_set.begin(), m_set.end(),
                               [entry](SocketEntry *e) { return e->socket == entry->socket; }),
                m_set.end());
    m_set.push_back(entry);
}

void CxTCPBase::removeSocket(SocketEntry *entry)
{
    std::lock_guard<std::mutex> lock(m_setLock);
    m_set.erase(std::remove(m_set.begin(), m_set.end(), entry), m_set.end());
}

void CxTCPBase::startPolling()
{
    if (m_polling.exchange(true))
        return;
    // A thread that stopped polling from inside a handler has not been joined yet, and assigning
    // over a joinable std::thread would end the program.
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::thread([this] { poll(); });
}

void CxTCPBase::stopPolling()
{
    m_polling = false;
    // A handler may call this on the polling thread, which cannot join itself; its loop then ends
    // after the current pass.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_setLock);
    m_set.clear();
}

void CxTCPBase::poll()
{
    while (m_polling) {
        std::vector<pollfd> fds;
        std::vector<SocketEntry *> entries;
        {
            std::lock_guard<std::mutex> lock(m_setLock);
            for (SocketEntry *e : m_set) {
                short events = 0;
                if (e->flags & (SocketEntry::Readable | SocketEntry::ReadableOnce))
                    events |= POLLIN;
                if (e->flags & (SocketEntry::Writable | SocketEntry::WritableOnce))
                    events |= POLLOUT;
                // An entry without interests is left out, and a pass takes 64 at most. Both
                // vectors grow together, so index i means the same socket in each.
                if (events && fds.size() < 64) {
                    fds.push_back(pollfd{e->socket, events, 0});
                    entries.push_back(e);
                }
            }
        }
        if (fds.empty()) {
            // Without this pause an empty set would keep the loop spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // A timeout and an error are treated alike: the next pass rebuilds the list and looks at
        // the flag again.
        if (::poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        std::vector<SocketEntry *> readable;
        std::vector<SocketEntry *> writable;
        {
            std::lock_guard<std::mutex> lock(m_setLock);
            for (size_t i = 0; i < fds.size(); ++i) {
                // An entry removed meanwhile is not called.
                if (std::find(m_set.begin(), m_set.end(), entries[i]) == m_set.end())
                    continue;
                // A once-interest ends only with the event it waited for: a readable pass must not
                // drop the wait for room, or data held back by a full socket is never sent.
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    // poll reports a hang-up or error unasked, so an entry waiting only for room
                    // can get onReadable too.
                    readable.push_back(entries[i]);
                    entries[i]->flags &= ~SocketEntry::ReadableOnce;
                }
                if (fds[i].revents & POLLOUT) {
                    writable.push_back(entries[i]);
                    entries[i]->flags &= ~SocketEntry::WritableOnce;
                }
            }
        }
        // The handlers run unlocked because they may call addSocket or removeSocket, which take
        // the same non-recursive mutex. The once-flags are already cleared, so a handler can set
        // one again to wait for the next event.
        for (SocketEntry *e : readable)
            onReadable(e);
        for (SocketEntry *e : writable)
            onWritable(e);
    }
}

// The default handlers do nothing, and poll ignores what a handler returns.
int CxTCPBase::onReadable(SocketEntry *)
{
    return -1;
}

int CxTCPBase::onWritable(SocketEntry *)
{
    return -1;
}

int CxTCPBase::onOther(SocketEntry *, int)
{
    return -1;
}

} // namespace tessaly
