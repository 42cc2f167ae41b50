#pragma once
// Plays one RTMP stream of the live mode through the SDK's live player, which draws straight
// into the native window of the seat's frame. Play events arrive on SDK threads and are handled
// here on the main thread; failed plays are retried a bounded number of times.
#include "adapter/captureadapter/PlayerAdapter.h"
#include "media/qormedia/QorMediaLive.h"

#include <QMutex>

#include <atomic>
#include <memory>

class KmStreamContext;
class KmPlayerCallback;

class KmPlayerAdapter : public PlayerAdapter
{
    Q_OBJECT
public:
    // A player of the owner's player table at index (0..31).
    KmPlayerAdapter(KmStreamContext *owner, int index);
    ~KmPlayerAdapter() override;

    void setStream(const QString &streamUrl, int streamType) override;
    void setVideoFrame(QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool pause) override;
    bool isPlaying() override;
    bool isPaused() override;
    int getExtraStatus() override;
    void updateRenderWindow() override;
    void setFillMode(int mode) override;
    int getPlaybackStatistic() override;

    int index() const { return m_index; }
    // The context's teardown: the player stops and lets go of the SDK; its owner still deletes it.
    void detachFromContext();
    // The QoS tick: the last statistics record (zeroed while not playing); a record showing data
    // counts as the stream delivering (error code 1000), else as a stall.
    QorMediaSdk::PlayMediaStatistics statistics();
    // Buffering events since the previous call.
    qint64 bufferingSincePoll();
    int lastErrorCode() const { return m_lastErrorCode; }
    // QoS ticks without data since the last play.
    int stallCount() const { return m_stallCount; }

    // Called by the SDK callback (SDK thread).
    void storeStatistics(const QorMediaSdk::PlayMediaStatistics &record);
    void storeRealTimeVolume(int volume) { m_realTimeVolume = volume; }
    void firstVideoFrameDecoded();

    // The most replays after errors before the adapter gives up until the next play.
    static constexpr int kMaxRetries = 5;

signals:
    void signal_error(int errorCode);

public slots:
    void setVolume(int volume);
    int getRealTimeVolume();
    void onError(int errorCode);
    void onStatus(const PlayerAdapter *player, int status_code);
    void retryPlay();
    void doPlay();

private:
    void bindWindow();

    KmStreamContext *m_owner;
    const int m_index;
    QorMediaSdk::ILivePlayer *m_player = nullptr;
    std::unique_ptr<KmPlayerCallback> m_callback;
    bool m_playing = false;
    // Written by the SDK thread, read by the QoS tick.
    QMutex m_statisticsMutex;
    QorMediaSdk::PlayMediaStatistics m_statistics;
    qint64 m_bufferingCount = 0;
    qint64 m_bufferingAtPoll = 0;
    int m_lastErrorCode = 1000;
    std::atomic<int> m_realTimeVolume{0};
    int m_stallCount = 0;
    int m_retries = 0;
    // Counts the starts and stops: a replay scheduled before the latest of them is dropped.
    int m_playGeneration = 0;
    // The URL as the SDK thread reads it for the first-frame notice.
    mutable QMutex m_urlMutex;
};
