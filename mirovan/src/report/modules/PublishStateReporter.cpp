/*
 * Turns the publishing steps of one stream into key events that carry its SDK type and stream id.
 * m_publishing pairs start with stop, so repeated calls are silent: start, start, stop gives one
 * 1018 and one 1020. The SDK's own notice is held back by a filter and does not depend on that
 * flag.
 */
#include "report/modules/PublishStateReporter.h"

#include "report/ReportFunctions.h"

PublishStateReporter::PublishStateReporter(const QString &sdkType, const QString &streamId)
    : m_sdkType(sdkType), m_streamId(streamId)
{
}

void PublishStateReporter::startPublish()
{
    if (m_publishing)
        return;
    m_publishing = true;
    reportAvEventTip(QStringLiteral("1018"), QStringLiteral("start_publish"), {{QStringLiteral("stream_id"), m_streamId}},
                     m_sdkType, QStringLiteral("startpublish-") + m_streamId);
}

void PublishStateReporter::stopPublish()
{
    if (!m_publishing)
        return;
    m_publishing = false;
    reportAvEventTip(QStringLiteral("1020"), QStringLiteral("stop_publish"), {{QStringLiteral("stream_id"), m_streamId}},
                     m_sdkType, QStringLiteral("stoppublish-") + m_streamId);
}

void PublishStateReporter::reportPublishStarted()
{
    // The filter is asked on every notice and the event is sent only when it lets the notice pass.
    if (!m_filters.isPass(QStringLiteral("onStartPublish"), 30000, 3, 60000))
        return;
    reportKeyEvent(QStringLiteral("av_event"), QStringLiteral("1019"), QStringLiteral("on_publish_start"), m_sdkType,
                   QString::fromUtf8(m_streamId.toUtf8()));
}

// Leaves m_publishing as it is, so the stopPublish() that follows an error is still reported. Each
// call sends an event, with the code in both the parameters and the text.
void PublishStateReporter::onPublishError(int code)
{
    reportAvEventTip(QStringLiteral("1029"), QStringLiteral("fail_publish"),
                     {{QStringLiteral("stream_id"), m_streamId}, {QStringLiteral("orig_code"), QString::number(code)}},
                     m_sdkType, QStringLiteral("publish-error-%1-%2").arg(code).arg(m_streamId));
}

void PublishStateReporter::reset()
{
    m_publishing = false;
    m_sdkType.clear();
    m_streamId.clear();
    m_filters.clear();
}
