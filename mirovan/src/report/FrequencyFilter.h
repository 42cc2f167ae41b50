#pragma once
// Repeat filter asked by every report function with its filter key.
#include "report/LoopPeriodFilter.h"

#include <QString>

class FrequencyFilter
{
public:
    static FrequencyFilter *instance();
    // Every key passes until the report issue brings the repeat rules.
    bool isPassCheck(const QString &key);
    // The caller's repeat-and-freeze table: a new key gets a record with these limits and
    // passes unjudged; a known key passes as its record judges.
    static bool passLoopPeriod(LoopPeriodFilterMap &filters, const QString &key, int periodMs, int repeatLimit,
                               qint64 freezeMs);
};
