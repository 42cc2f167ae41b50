#pragma once
// Freezes one kind of event that repeats at short intervals: events closer than the period
// count as repeats; at the freeze count the kind freezes, and the first event after the freeze
// duration passes again. Owners keep one per report key in a LoopPeriodFilterMap; one owner,
// one thread, no lock.
#include <QMap>
#include <QString>

class LoopPeriodFilter
{
public:
    bool isPass();
    void judgeFrozen();
    void judgeUnFrozen();
    void reset();

    void setPeriod(int ms) { m_period = ms; }
    void setFreezeCount(int count) { m_freezeCount = count; }
    void setFreezeDuration(qint64 ms) { m_freezeDuration = ms; }

private:
    int m_period = 10000;
    int m_freezeCount = 3;
    int m_repeatCount = 0;
    qint64 m_freezeDuration = 60000;
    qint64 m_frozenAt = 0;
    qint64 m_lastEvent = 0; // 0: none
    bool m_frozen = false;
};

class LoopPeriodFilterMap
{
public:
    // A new key gets a filter with these limits and passes unjudged; a known key passes as its
    // filter judges.
    bool isPass(const QString &key, int periodMs, int freezeCount, qint64 freezeMs);
    void clear() { m_filters.clear(); }

private:
    QMap<QString, LoopPeriodFilter> m_filters;
};
