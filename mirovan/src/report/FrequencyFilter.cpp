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
