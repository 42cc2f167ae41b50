#include "report/ReportContext.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "report/AVQualityReporter.h"
#include "report/LazyInstance.h"
#include "report/modules/PublishStateReporter.h"
#include "report/reportmanager/PlayStateHolder.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include <QMutexLocker>

ReportContext *ReportContext::instance()
{
    return lazyInstance<ReportContext>([] { return new ReportContext(); });
}

void ReportContext::setStreamService(const QString &name)
{
    if (name == m_streamService)
        return;
    m_streamService = name;
    AVQualityReporter::instance()->clearCaches();
}

bool ReportContext::isLargeClass() const
{
    const ClientContext *client = ClientContext::instance();
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    if (!entry)
        return false;
    const int type = entry->getClassType();
    return type == 1 || type == 2 || type == 5 || type == 6;
}

QString ReportContext::holderKey(const QString &sdkType, const QString &streamId)
{
    return sdkType + QLatin1Char('_') + streamId;
}

std::shared_ptr<PlayStateHolder> ReportContext::getPlayStateHolder(const QString &sdkType, const QString &streamId)
{
    const auto found = m_playStateHolders.constFind(holderKey(sdkType, streamId));
    if (found != m_playStateHolders.constEnd())
        return found.value();
    return createPlayStateHolder(sdkType, streamId);
}

std::shared_ptr<PlayStateHolder> ReportContext::createPlayStateHolder(const QString &sdkType,
                                                                      const QString &streamId)
{
    auto holder = std::make_shared<PlayStateHolder>(sdkType, streamId);
    m_playStateHolders.insert(holderKey(sdkType, streamId), holder);
    return holder;
}

std::shared_ptr<PublishStateReporter> ReportContext::getPublishStateReporter(const QString &sdkType,
                                                                             const QString &streamId)
{
    const auto found = m_publishStateReporters.constFind(holderKey(sdkType, streamId));
    if (found != m_publishStateReporters.constEnd())
        return found.value();
    return createPublishStateReporter(sdkType, streamId);
}

std::shared_ptr<PublishStateReporter> ReportContext::createPublishStateReporter(const QString &sdkType,
                                                                                const QString &streamId)
{
    auto reporter = std::make_shared<PublishStateReporter>(sdkType, streamId);
    m_publishStateReporters.insert(holderKey(sdkType, streamId), reporter);
    return reporter;
}

void ReportContext::clearClassState()
{
    m_playStateHolders.clear();
    m_publishStateReporters.clear();
    FrequencyFilter::instance()->clear();
}

QString recordModeText(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("local-obs-record");
    case 2:
        return QStringLiteral("qor-server-record,only-record-document");
    case 3:
        return QStringLiteral("composite-server-record");
    case 4:
        return QStringLiteral("obs-server-record, fullscreen");
    default:
        return QStringLiteral("no-record-mode");
    }
}

void reportPlayerState(const QString &state, const QString &sdkType, const QString &streamId, int value)
{
    const std::shared_ptr<PlayStateHolder> holder = ReportContext::instance()->getPlayStateHolder(sdkType, streamId);
    if (!holder)
        return;
    if (state == QLatin1String("start"))
        holder->onPlayStart();
    else if (state == QLatin1String("stop"))
        holder->onPlayStop();
    else if (state == QLatin1String("update"))
        holder->onPlayUpdate(value);
    else if (state == QLatin1String("error"))
        holder->onPlayError(value);
    else if (state == QLatin1String("started"))
        holder->onPlayStarted();
    else if (state == QLatin1String("buffering"))
        holder->onBuffering(streamId);
    else if (state == QLatin1String("buffered"))
        holder->onBuffered(streamId);
}

void reportStreamBreak(const QString &event, const QString &sdkType, const QString &streamId, qint64 startMs,
                       qint64 durationMs)
{
    static const QMap<QString, QString> kinds = {{QStringLiteral("st_videoBreak"), QStringLiteral("video")},
                                                 {QStringLiteral("st_audioBreak"), QStringLiteral("audio")},
                                                 {QStringLiteral("Play_AudioBreak"), QStringLiteral("audio")},
                                                 {QStringLiteral("Play_VideoBreakEnd"), QStringLiteral("audio")}};
    const std::shared_ptr<PlayStateHolder> holder = ReportContext::instance()->getPlayStateHolder(sdkType, streamId);
    const auto kind = kinds.constFind(event);
    if (holder && kind != kinds.constEnd())
        holder->reportCaton(kind.value(), sdkType, streamId, startMs, durationMs);
}
