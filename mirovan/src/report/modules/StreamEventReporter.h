#pragma once
// The disconnect, reconnect and device-error reports of a media engine context, each kept from
// repeating by its own loop-period filter (30 s period, 3 repeats, 60 s freeze). The context
// holds one through a shared pointer, made the first time it reports.
#include "report/utils/frequencyfileter/LoopPeriodFilter.h"

#include <QString>

class StreamEventReporter
{
public:
    void onDisconnect();
    void onReconnect();
    void onDeviceError(const QString &code, const QString &message);

private:
    // The SDK type of the reports; nothing sets it, so they carry the current stream service.
    QString sdkType() const;

    LoopPeriodFilterMap m_filters;
    QString m_sdkType;
};
