#include "CxMMTimer.h"

CxMMTimer::~CxMMTimer()
{
    CxMMTimer::Stop();
}

bool CxMMTimer::Start(UINT period, UINT resolution)
{
    // A running timer is ended first: with its id overwritten nothing could kill it, and it
    // would tick on into this object after it is freed.
    CxMMTimer::Stop();
    m_period = period;
    m_resolution = resolution;
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR &&
        (resolution < caps.wPeriodMin || resolution > caps.wPeriodMax))
        return false;
    if (timeBeginPeriod(resolution) != TIMERR_NOERROR)
        return false;
    m_timerId = timeSetEvent(period, resolution, &CxMMTimer::callback, DWORD_PTR(this), TIME_PERIODIC);
    if (!m_timerId) // Stop ends the period only for a running timer, so a failed start ends it here
        timeEndPeriod(resolution);
    return m_timerId != 0;
}

void CxMMTimer::Stop()
{
    if (m_timerId) {
        timeKillEvent(m_timerId);
        timeEndPeriod(m_resolution);
    }
    m_period = 500;
    m_resolution = 50;
    m_timerId = 0;
}

void CxMMTimer::callback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    reinterpret_cast<CxMMTimer *>(user)->OnTimer();
}
