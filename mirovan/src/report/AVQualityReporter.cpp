#include "report/AVQualityReporter.h"

#include <QMutexLocker>

namespace {

// Keeps the newest kMaxSamples of a stream.
template <typename Sample>
void appendCapped(QList<Sample> &samples, const Sample &sample)
{
    samples.append(sample);
    while (samples.size() > AVQualityReporter::kMaxSamples)
        samples.removeFirst();
}

} // namespace

AVQualityReporter *AVQualityReporter::instance()
{
    static AVQualityReporter *const reporter = new AVQualityReporter();
    return reporter;
}

void AVQualityReporter::updateLocalVideoStats(const QString &streamUrl, int quality, int bitrate, int lossRate,
                                              int delay, int fps)
{
    updateRemoteVideoStats(streamUrl, QString(), quality, bitrate, lossRate, delay, fps, QString());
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
    QMutexLocker lock(&m_mutex);
    appendCapped(m_videoStats[streamUrl], stats);
}

QList<AVQualityReporter::VideoStats> AVQualityReporter::videoStats(const QString &streamUrl) const
{
    QMutexLocker lock(&m_mutex);
    return m_videoStats.value(streamUrl);
}

void AVQualityReporter::updatePublishQuality(const QString &streamId, const QualitySample &sample)
{
    QMutexLocker lock(&m_mutex);
    appendCapped(m_qualitySamples[streamId], sample);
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

void AVQualityReporter::updateAudioQuality(const QString &text, const QString &userId, const QString &streamId,
                                           qint64 startMs, qint64 endMs)
{
    QMutexLocker lock(&m_mutex);
    appendCapped(m_stallSamples[streamId], StallSample{QStringLiteral("audio"), text, userId, startMs, endMs});
}

void AVQualityReporter::updateVideoQuality(const QString &text, const QString &userId, const QString &streamId,
                                           qint64 startMs, qint64 endMs)
{
    QMutexLocker lock(&m_mutex);
    appendCapped(m_stallSamples[streamId], StallSample{QStringLiteral("video"), text, userId, startMs, endMs});
}

QList<AVQualityReporter::StallSample> AVQualityReporter::stallSamples(const QString &streamId) const
{
    QMutexLocker lock(&m_mutex);
    return m_stallSamples.value(streamId);
}
