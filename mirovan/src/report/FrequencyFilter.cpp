/*
 * Answers whether a report key may pass now, statelessly or through a table its caller owns.
 */
#include "report/FrequencyFilter.h"

FrequencyFilter *FrequencyFilter::instance()
{
    static FrequencyFilter filter;
    return &filter;
}

bool FrequencyFilter::isPassCheck(const QString &key)
{
    return !key.isEmpty();
}

bool FrequencyFilter::passLoopPeriod(LoopPeriodFilterMap &filters, const QString &key, int periodMs, int repeatLimit,
                                     qint64 freezeMs)
{
    auto found = filters.find(key);
    // The limits passed in count only when the key is new; a known key keeps those it was stored
    // with.
    if (found != filters.end())
        return found->isPass();
    LoopPeriodFilter filter;
    filter.period = periodMs;
    filter.repeatLimit = repeatLimit;
    filter.freezeMs = freezeMs;
    filters.insert(key, filter);
    return true;
}
