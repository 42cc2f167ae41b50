#pragma once
// Collects the statistics the media adapters deliver for each published and received stream
// and, every 30 s, sends them as quality beacons on "common.gif", one per stream and direction,
// the period's samples joined with "-"; stalls go out as "Caton" reports. Which streams are
// collected follows the user's role and the class type. Fed from any thread, judged and reported
// on the main thread; one recursive lock guards everything.
#include "report/AVQualityMsg.h"

#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

// The older five-figure sample (the Agora adapter and the "km" stream context).
struct AVQualitySample
{
    QString streamId;
    QString streamUserId;
    int quality = 0;
    int bitrate = 0;
    int lostRate = 0;
    int delay = 0;
    int fps = 0;
    QString sdkType;
};

// The eleven-figure sample of the TRTC, ZEGO and "rtc" adapters.
struct AVQualitySampleNew
{
    QString streamId;
    QString streamUserId;
    int quality = 0;
    int delay = 0;
    int lostRate = 0;
    int videoFps = 0;
    int videoKbps = 0;
    int audioFps = 0;
    int audioKbps = 0;
    bool audioMuted = false; // reported as audio_state "0"
    bool videoMuted = false; // reported as video_state "0"
    int width = 0;
    int height = 0;
};

class AVQualityReporter
{
public:
    static AVQualityReporter *instance();

    static constexpr int kMaxSamples = 95;

    // Feeding: any thread; a call from another one is queued to the main thread, which owns the
    // current user and class. Nothing without both.
    void updateLocalVideoStats(const QString &streamId, int quality, int bitrate, int lostRate, int delay, int fps);
    void updateRemoteVideoStats(const AVQualitySample &sample);
    void updatePublishQuality(const QString &streamId, const AVQualitySampleNew &sample);
    void updatePlayQuality(const QString &streamId, const AVQualitySampleNew &sample);
    void updateAudioQuality(const QString &downUserId, const QString &upUserId, const QString &streamId,
                            qint64 startMs, qint64 endMs);
    void updateVideoQuality(const QString &downUserId, const QString &upUserId, const QString &streamId,
                            qint64 startMs, qint64 endMs);
    void setTeacherStreamId(const QString &streamId);
    void setTalkStreamId(const QString &streamId);
    QString talkStreamId();

    // Reporting: main thread. The 30 s timer, leaving the class, and a new media service.
    void reportQuality();
    void onLeaveClassRoom();
    void clearCaches();

    // What is held now, for the adapters' tests.
    QList<AVQualitySampleNew> upSamples(const QString &streamId);
    QList<AVQualitySampleNew> downSamples(const QString &streamId);
    QList<AVQualitySample> remoteSamples(const QString &streamId);
    QList<AVQualitySample> localSamples();
    QList<CatonRecord> stalls(const QString &streamId);

private:
    AVQualityReporter() = default;

    void reportUpQualityOld();
    void reportDownQualityOld();
    void reportUpQuality();
    void reportDownQuality();
    void reportCaton();
    void reportNew(QMap<QString, QList<AVQualitySampleNew>> &samples, const QString &type);
    void addStall(const QString &type, const QString &downUserId, const QString &upUserId, const QString &streamId,
                  qint64 startMs, qint64 endMs);

    QRecursiveMutex m_mutex;
    QMap<QString, QList<AVQualitySample>> m_remoteSamples;
    QList<AVQualitySample> m_localSamples;
    QString m_teacherStreamId;
    QString m_talkStreamId;
    QMap<QString, QList<AVQualitySampleNew>> m_upSamples;
    QMap<QString, QList<AVQualitySampleNew>> m_downSamples;
    QMap<QString, QList<CatonRecord>> m_audioStalls;
    QMap<QString, QList<CatonRecord>> m_videoStalls;
};
