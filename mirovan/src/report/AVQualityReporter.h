#pragma once
// Collects the audio and video quality samples of the media engines for the quality reports;
// engines call it from the main thread and from their SDK threads.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

class AVQualityReporter
{
public:
    // Created on first use, never deleted.
    static AVQualityReporter *instance();

    struct VideoStats
    {
        QString userId;
        QString service;
        int quality = 0;
        int bitrate = 0;
        int lossRate = 0;
        int delay = 0;
        int fps = 0;
    };

    void updateLocalVideoStats(const QString &streamUrl, int quality, int bitrate, int lossRate, int delay, int fps);
    void updateRemoteVideoStats(const QString &streamUrl, const QString &userId, int quality, int bitrate,
                                int lossRate, int delay, int fps, const QString &service);
    // The samples kept for a stream, oldest first (at most kMaxSamples).
    QList<VideoStats> videoStats(const QString &streamUrl) const;

    static constexpr int kMaxSamples = 95;

    // One quality sample of a published or played stream.
    struct QualitySample
    {
        QString streamId;
        QString userId;
        int grade = 0; // 1 to 4
        int delay = 0;
        int lostRate = 0;
        int videoFps = 0;
        int videoKbps = 0;
        int audioFps = 0;
        int audioKbps = 0;
        bool audioMuted = false;
        bool videoMuted = false;
        int width = 0;
        int height = 0;
    };
    void updatePublishQuality(const QString &streamId, const QualitySample &sample);
    void updatePlayQuality(const QString &streamId, const QString &userId, const QualitySample &sample);
    // The samples kept for a stream, oldest first (at most kMaxSamples).
    QList<QualitySample> qualitySamples(const QString &streamId) const;

    // One stall of a played stream: "audio" or "video", from start to end (ms since the epoch).
    struct StallSample
    {
        QString kind;
        QString text;
        QString userId;
        qint64 startMs = 0;
        qint64 endMs = 0;
    };
    void updateAudioQuality(const QString &text, const QString &userId, const QString &streamId, qint64 startMs,
                            qint64 endMs);
    void updateVideoQuality(const QString &text, const QString &userId, const QString &streamId, qint64 startMs,
                            qint64 endMs);
    // The stalls kept for a stream, oldest first (at most kMaxSamples).
    QList<StallSample> stallSamples(const QString &streamId) const;

private:
    AVQualityReporter() = default;

    mutable QMutex m_mutex;
    QHash<QString, QList<VideoStats>> m_videoStats;
    QHash<QString, QList<QualitySample>> m_qualitySamples;
    QHash<QString, QList<StallSample>> m_stallSamples;
};
