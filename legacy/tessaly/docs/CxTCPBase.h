#pragma once
// The file transfer's TCP side: a bounded connect, and a set of non-blocking sockets watched by
// a polling thread that calls onReadable and onWritable outside the set's lock.
#include "CxLogBase.h"

#include "win32/net/Winsock.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaly {

struct SocketEntry
{
    enum Flags { Readable = 1, Writable = 2, ReadableOnce = 4, WritableOnce = 8 };
    win32::SOCKET socket = win32::INVALID_SOCKET;
    int flags = 0;
    std::string pending; // outgoing bytes not taken by the socket yet
};

class CxTCPBase : public virtual CxLogBase
{
public:
    ~CxTCPBase() override;

    // A connected blocking socket with 64 KiB buffers, or INVALID_SOCKET (logged, closed).
    win32::SOCKET connectTo(std::uint32_t address, std::uint16_t port);
    void addSocket(SocketEntry *entry);
    void removeSocket(SocketEntry *entry);
    // Starts the polling thread when it is not running.
    void startPolling();
    // Ends it (bounded by its 50 ms waits) and empties the set.
    void stopPolling();

    virtual int onReadable(SocketEntry *entry);
    virtual int onWritable(SocketEntry *entry);
    virtual int onOther(SocketEntry *entry, int value);

private:
    void poll();

    std::mutex m_setLock;
    std::vector<SocketEntry *> m_set;
    std::atomic<bool> m_polling{false};
    std::thread m_thread;
};

} // namespace tessaly
