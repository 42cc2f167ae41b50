/*
 * Keeps a few flags about one stream and turns player callbacks into tips, dropping those that
 * repeat what is already known. Starts, first frames and stops are held to one report by m_playing
 * and m_playSucceeded, while status changes and errors go through one shared burst filter.
 * Buffering is timed from onBuffering to onBuffered. reportCaton works from its arguments alone
 * and neither reads nor changes the playback state.
 */
#include "report/reportmanager/PlayStateHolder.h"

#include "ClientContext.h"
#include "model/User.h"
#include "report/AVQualityMsg.h"
#include "report/ReportClock.h"
#include "report/ReportFunctions.h"

#include <QDebug>

namespace {

QString utf8Text(const QString &text)
{
    // The round trip leaves valid text as it is and replaces unpaired surrogates, which UTF-8
    // cannot carry.
    return QString::fromUtf8(text.toUtf8());
}

} // namespace

PlayStateHolder::PlayStateHolder(const QString &sdkType, const QString &streamId)
    : m_filter(std::make_shared<BurstFilter>()), m_sdkType(sdkType), m_streamId(streamId)
{
    m_filter->setWindow(10000);
    m_filter->setFreezeCount(8);
    m_filter->setFreezeDuration(60000);
}

bool PlayStateHolder::filterPasses()
{
    // Status changes and errors ask the same filter, so they share its verdict; without a filter
    // everything passes.
    return !m_filter || m_filter->isPass();
}

void PlayStateHolder::onPlayStart()
{
    if (m_playing)
        return;
    const QString stream = utf8Text(m_streamId);
    reportAvEventTip(QStringLiteral("1026"), QStringLiteral("start_pull"), {{QStringLiteral("stream_id"), stream}},
                     m_sdkType, QStringLiteral("play_") + stream);
    m_playing = true;
    // A new pull may report its first frame again; the flag otherwise stays set, even across
    // onPlayStop.
    m_playSucceeded = false;
}

void PlayStateHolder::onPlayStarted()
{
    if (m_playSucceeded)
        return;
    const QString stream = utf8Text(m_streamId);
    reportAvEventTip(QStringLiteral("1015"), QStringLiteral("on_play_start"), {{QStringLiteral("stream_id"), stream}},
                     m_sdkType, QStringLiteral("play_success_") + stream);
    m_playSucceeded = true;
}

void PlayStateHolder::onPlayUpdate(int status)
{
    if (status == m_lastStatus)
        return;
    // Stored before the filter is asked, so a change the filter holds back counts as seen: if
    // status 3 is dropped, a second 3 is not reported either, and only a different status tries
    // again.
    m_lastStatus = status;
    if (!filterPasses())
        return;
    reportCommonTip(QStringLiteral("media"),
                    QStringLiteral("%1-PlaystatusChange-%2-%3").arg(m_sdkType).arg(status).arg(utf8Text(m_streamId)));
}

void PlayStateHolder::onPlayError(int code)
{
    // Code 0 is taken as no error and returns before the filter is asked.
    if (code == 0)
        return;
    if (!filterPasses()) {
        qDebug().noquote() << "reportPlayState:PlayStateHolder::onPlayError:to frequncy:" + QString::number(code);
        return;
    }
    const QString stream = utf8Text(m_streamId);
    reportAvEventTip(QStringLiteral("1028"), QStringLiteral("fail_pull"),
                     {{QStringLiteral("stream_id"), stream}, {QStringLiteral("orig_code"), QString::number(code)}},
                     m_sdkType, QStringLiteral("%1-PlayError-%2-%3").arg(m_sdkType).arg(code).arg(stream));
}

void PlayStateHolder::onPlayStop()
{
    // A stop without a reported start sends nothing, which also makes a second stop silent.
    if (m_playing) {
        const QString stream = utf8Text(m_streamId);
        reportAvEventTip(QStringLiteral("1027"), QStringLiteral("stop_pull"), {{QStringLiteral("stream_id"), stream}},
                         m_sdkType, QStringLiteral("stop_play_") + stream);
    }
    m_playing = false;
}

void PlayStateHolder::onBuffering(const QString &url)
{
    reportAvEventTip(QStringLiteral("1022"), QStringLiteral("buffernull"), {{QStringLiteral("buffer_url"), utf8Text(url)}},
                     m_sdkType, QStringLiteral("buffer_null"));
    // Each call reports and restarts the clock, so after two calls in a row the buffering time
    // counts from the later one.
    m_bufferingSince = ReportClock::now();
}

void PlayStateHolder::onBuffered(const QString &url)
{
    // Only the first onBuffered after an onBuffering has a start time to measure from. Buffering
    // from 10000 to 12500 reports a "buffertime" of 2500; the value then returns to -1 and further
    // calls are ignored.
    if (m_bufferingSince < 0)
        return;
    reportAvEventTip(QStringLiteral("1023"), QStringLiteral("bufferplay"),
                     {{QStringLiteral("buffer_url"), utf8Text(url)},
                      {QStringLiteral("buffertime"), QString::number(ReportClock::now() - m_bufferingSince)}},
                     m_sdkType, QStringLiteral("buffer_play"));
    m_bufferingSince = -1;
}

void PlayStateHolder::reportCaton(const QString &type, const QString &sdkType, const QString &streamId,
                                  qint64 startMs, qint64 durationMs)
{
    // Any type other than these two exact, lower-case words is dropped without a report.
    const bool video = type == QLatin1String("video");
    if (!video && type != QLatin1String("audio"))
        return;
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    // The end is derived, not measured: a start of 5000 with a duration of 800 ends at 5800. Both
    // times go out twice, as text and as raw milliseconds.
    const qint64 endMs = startMs + durationMs;
    const ReportParams params = {{QStringLiteral("sdk_type"), sdkType},
                                 {QStringLiteral("caton_type"), type},
                                 {QStringLiteral("caton_time_start"), RemoteAVCatonMsg::timeText(startMs)},
                                 {QStringLiteral("caton_time_end"), RemoteAVCatonMsg::timeText(endMs)},
                                 {QStringLiteral("caton_start_ts"), QString::number(startMs)},
                                 {QStringLiteral("caton_end_ts"), QString::number(endMs)},
                                 {QStringLiteral("caton_time"), QString::number(durationMs)},
                                 {QStringLiteral("streamid"), streamId},
                                 {QStringLiteral("streamupuid"), streamId},
                                 {QStringLiteral("streamdownuid"), user ? user->getId() : QString()},
                                 {QStringLiteral("type"), QStringLiteral("Caton")}};
    reportExtraParamTip(QStringLiteral("common"), video ? QStringLiteral("videoBreakEnd") : QStringLiteral("audioBreakEnd"),
                        QString(), QString(), params,
                        video ? QStringLiteral("videobreakend") : QStringLiteral("audiobreakend"), 0, QString());
}

void PlayStateHolder::reset()
{
    // Sends no stop report, even in mid-play. Clearing m_playing lets the next onPlayStart report,
    // but the stream id is gone, so later tips carry an empty one.
    m_playing = false;
    m_playSucceeded = false;
    m_streamId.clear();
}
