#pragma once
// An unnamed auto-reset event (CreateEvent with bManualReset FALSE): set() wakes one wait, which
// resets it. An eventfd, so a wait can also sit in poll() beside other descriptors.
#include "win32/Win32Types.h"

namespace win32 {

class Event
{
public:
    Event();
    ~Event();
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    bool isValid() const { return m_fd >= 0; }
    void set();
    // WAIT_OBJECT_0 when the event was set (and is now reset), WAIT_TIMEOUT after timeoutMs
    // (INFINITE waits for ever), WAIT_FAILED on an invalid event.
    DWORD wait(DWORD timeoutMs);
    // Resets the event; true when it was set.
    bool consume();
    int descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace win32
