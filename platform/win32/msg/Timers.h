#pragma once
// Window timers: SetTimer and KillTimer on a window of the calling thread, delivered as WM_TIMER
// (wParam the timer id, lParam the timer procedure) to the window procedure on that thread, or to
// the timer procedure when one is given. GetTickCount is the millisecond clock of the messages'
// time and of the timers; a test replaces it with a ManualTickClock and moves time by hand.
#include "win32/Win32Types.h"

namespace win32 {

using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR id, DWORD tickCount);

constexpr UINT USER_TIMER_MINIMUM = 10;

// Starts, or restarts with the new period, the window's timer `id`. The window must belong to
// the calling thread, as on Windows. Returns the id (1 for id 0), 0 when the handle is no window
// of this thread. Periods below USER_TIMER_MINIMUM are raised to it.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);

// Stops the timer; FALSE when the window of this thread has no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Milliseconds since an arbitrary start, wrapping at 2^32 (the monotonic clock, or the manual
// clock while one is installed).
DWORD GetTickCount();

// While it lives, GetTickCount reads it and timers set meanwhile fire only from advance(), each
// period that passes in order of time; a timer's own thread runs it (at once when that is the
// calling thread, else queued there). One at a time per process; create it before the timers.
class ManualTickClock
{
public:
    explicit ManualTickClock(DWORD start = 1000);
    ~ManualTickClock();
    ManualTickClock(const ManualTickClock &) = delete;
    ManualTickClock &operator=(const ManualTickClock &) = delete;

    DWORD now() const;
    void advance(DWORD ms);
};

} // namespace win32
