#pragma once
// Repeat filter asked by every report function with its filter key.
#include <QString>

class FrequencyFilter
{
public:
    static FrequencyFilter *instance();
    // Every key passes until the report issue brings the repeat rules.
    bool isPassCheck(const QString &key);
};
