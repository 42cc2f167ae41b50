#include "report/AVQualityReporter.h"

#include <QMutexLocker>

AVQualityReporter *AVQualityReporter::instance()
{
    static AVQualityReporter *const reporter = new AVQualityReporter();
    return reporter;
}

void AVQualityReporter::updateLocalVideoStats(const QString &streamUrl, int quality, int bitrate, int lossRate,
                                              int delay, int fps)
{
    VideoStats stats;
    stats.quality = quality;
    stats.bitrate = bitrate;
    stats.lossRate = lossRate;
    stats.delay = delay;
    stats.fps = fps;
    append(streamUrl, stats);
}

void AVQualityReporter::updateRemoteVideoStats(const QString &streamUrl, const QString &userId, int quality,
                                               int bitrate, int lossRate, int delay, int fps, const QString &service)
{
    VideoStats stats;
    stats.userId = userId;
    stats.service = service;
    stats.quality = quality;
    stats.bitrate = bitrate;
    stats.lossRate = lossRate;
    stats.delay = delay;
    stats.fps = fps;
    append(streamUrl, stats);
}

QList<AVQualityReporter::VideoStats> AVQualityReporter::videoStats(const QString &streamUrl) const
{
    QMutexLocker lock(&m_mutex);
    return m_videoStats.value(streamUrl);
}

void AVQualityReporter::append(const QString &streamUrl, const VideoStats &stats)
{
    QMutexLocker lock(&m_mutex);
    QList<VideoStats> &samples = m_videoStats[streamUrl];
    samples.append(stats);
    while (samples.size() > kMaxSamples)
        samples.removeFirst();
}

void AVQualityReporter::updatePublishQuality(const QString &streamId, const QualitySample &sample)
{
    QMutexLocker lock(&m_mutex);
    QList<QualitySample> &samples = m_qualitySamples[streamId];
    samples.append(sample);
    while (samples.size() > kMaxSamples)
        samples.removeFirst();
}

void AVQualityReporter::updatePlayQuality(const QString &streamId, const QString &userId, const QualitySample &sample)
{
    QualitySample played = sample;
    played.userId = userId;
    updatePublishQuality(streamId, played);
}

QList<AVQualityReporter::QualitySample> AVQualityReporter::qualitySamples(const QString &streamId) const
{
    QMutexLocker lock(&m_mutex);
    return m_qualitySamples.value(streamId);
}
