#pragma once
// A periodic multimedia timer whose ticks call OnTimer on the timer's own thread. Stop waits
// for a tick that is running, so the tick's objects may be freed after it.
#include "dshow/DShow.h"

class CxMMTimer
{
public:
    CxMMTimer() = default;
    virtual ~CxMMTimer();
    virtual bool Start(UINT period, UINT resolution);
    virtual void Stop();
    virtual int OnTimer() { return -1; }

protected:
    UINT m_resolution = 50;
    UINT m_timerId = 0;
    UINT m_period = 500;

private:
    static void callback(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
};
