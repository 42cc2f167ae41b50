#pragma once
// One published stream's life as key events, each once per transition: start and stop of
// publishing, the SDK's publish-started notice (frozen when it repeats) and publish errors.
// ReportContext keeps one per (service, stream); main thread.
#include "report/utils/frequencyfileter/LoopPeriodFilter.h"

#include <QString>

class PublishStateReporter
{
public:
    PublishStateReporter(const QString &sdkType, const QString &streamId);

    void startPublish();
    void stopPublish();
    void reportPublishStarted();
    void onPublishError(int code);
    void reset();

private:
    bool m_publishing = false;
    QString m_sdkType;
    QString m_streamId;
    LoopPeriodFilterMap m_filters;
};
