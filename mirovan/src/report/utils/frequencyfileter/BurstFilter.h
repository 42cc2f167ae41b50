#pragma once
// Freezes an event kind after too many occurrences inside a window; the first event after the
// freeze duration passes again. Owned through a shared pointer by one user on one thread.
#include <QList>

class BurstFilter
{
public:
    bool isPass();
    void reset();

    void setWindow(qint64 ms) { m_window = ms; }
    void setFreezeCount(int count) { m_freezeCount = count; }
    void setFreezeDuration(qint64 ms) { m_freezeDuration = ms; }

private:
    QList<qint64> m_times; // oldest first
    qint64 m_window = 30000;
    qint64 m_freezeDuration = 0;
    qint64 m_frozenAt = 0;
    bool m_frozen = false;
    int m_freezeCount = 10;
};
