#pragma once
// Follows the playback of one received stream (pull start, first frame, status changes,
// errors, buffering, stalls, stop) and reports each transition once as an "av_event" tip.
// ReportContext keeps one per (service, stream); main thread.
#include "report/utils/frequencyfileter/BurstFilter.h"

#include <QString>

#include <memory>

class PlayStateHolder
{
public:
    PlayStateHolder(const QString &sdkType, const QString &streamId);

    void onPlayStart();
    void onPlayStarted();
    void onPlayUpdate(int status);
    void onPlayError(int code);
    void onPlayStop();
    void onBuffering(const QString &url);
    void onBuffered(const QString &url);
    // type "video" or "audio"; a stall of durationMs from startMs (ms since the epoch).
    void reportCaton(const QString &type, const QString &sdkType, const QString &streamId, qint64 startMs,
                     qint64 durationMs);
    void reset();

private:
    bool filterPasses();

    std::shared_ptr<BurstFilter> m_filter;
    qint64 m_bufferingSince = -1; // -1: not buffering
    QString m_sdkType;
    bool m_playing = false;
    bool m_playSucceeded = false;
    int m_lastStatus = -1;
    QString m_streamId;
};
