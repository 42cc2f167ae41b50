/*
 * Plays one live stream through an SDK player and keeps it going across errors. SDK events arrive
 * on a foreign thread: errors and statuses come back as signals to onError and onStatus, while
 * statistics and volume are stored for later polling. setStream and play lead to doPlay, which
 * opens a fresh attempt with cleared counters; retryPlay replays within that attempt. The
 * attempt's generation number makes outdated retry timers harmless, and two mutexes guard the URL
 * and the statistics that both threads touch.
 */
#include "adapter/qormediaadapter/live/KmPlayerAdapter.h"

#include "adapter/qormediaadapter/live/KmRecordFields.h"
#include "adapter/qormediaadapter/live/KmStreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "logtext/LoggedMessage.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QFrame>
#include <QMutexLocker>
#include <QTimer>

#include <cstring>

namespace {

constexpr int kRetryDelayMs = 2000;
const QString &kVendor = ReportModule::km;

} // namespace

// Receives the live player's events on an SDK thread and hands them to the adapter's queued
// signals; only the first-frame notice is handled at once.
class KmPlayerCallback : public QorMediaSdk::ILivePlayerCallback
{
public:
    explicit KmPlayerCallback(KmPlayerAdapter *adapter)
        : m_adapter(adapter)
    {
    }
    void OnPlayError(int code) override
    {
        qDebug().noquote() << "KmPlayerCallback::OnPlayError:" + QString::number(code);
        // The slot is connected to an object living on another thread, so it runs later in that
        // thread's event loop and not inside the SDK's call.
        emit m_adapter->signal_error(code);
    }
    void OnPlayStatus(int status, void *) override
    {
        qDebug().nospace() << "FUN:" << "KmPlayerCallback::OnPlayStatus" << " LINE:" << __LINE__
                           << " status code=" << status;
        emit m_adapter->signal_playerStatusChanged(m_adapter, status);
        // Called here on the SDK thread, so the hub hears of the first picture without waiting for
        // the adapter's event loop; firstVideoFrameDecoded therefore reads the URL under its
        // mutex.
        if (status == QorMediaSdk::LIVE_PLAY_FIRST_VIDEO_FRAME)
            m_adapter->firstVideoFrameDecoded();
    }
    void OnPlayerStaticInfo(QorMediaSdk::PlayMediaStatistics *stats) override
    {
        qDebug().nospace() << "FUN:" << "KmPlayerCallback::OnPlayerStaticInfo" << " LINE:" << __LINE__;
        if (stats)
            m_adapter->storeStatistics(*stats);
    }
    void OnPlayVolume(int volume) override { m_adapter->storeRealTimeVolume(volume); }

private:
    KmPlayerAdapter *m_adapter;
};

KmPlayerAdapter::KmPlayerAdapter(KmStreamContext *owner, int index)
    : m_owner(owner)
    , m_index(index)
{
    std::memset(&m_statistics, 0, sizeof m_statistics);
    connect(this, &KmPlayerAdapter::signal_error, this, &KmPlayerAdapter::onError);
    connect(this, &PlayerAdapter::signal_playerStatusChanged, this, &KmPlayerAdapter::onStatus);
    m_player = QorMediaSdk::CreateLivePlayer(nullptr, 0, 0, 0, 0);
    // The adapter stays usable without a player: the URL and frame are still kept, but play does
    // nothing and isPlaying stays false.
    if (!m_player) {
        qWarning() << "[ERROR] KmPlayerAdapter::KmPlayerAdapter: no live player";
        return;
    }
    m_player->SetPlayerParam(3000);
    m_callback = std::make_unique<KmPlayerCallback>(this);
    m_player->SetPlayerCallback(m_callback.get());
}

KmPlayerAdapter::~KmPlayerAdapter()
{
    // Stopping comes first, while the player still exists, so that the stop is reported and
    // signalled before the release.
    stop();
    // Release returns only when no callback runs any more; the callback goes after it.
    if (m_player)
        m_player->Release();
    m_player = nullptr;
    if (m_owner)
        m_owner->onPlayerAdapterDestroyed(m_index);
}

// For a context that goes away before its players. With the owner cleared, the destructor does not
// call back into it, and with the player null it has nothing left to release.
void KmPlayerAdapter::detachFromContext()
{
    stop();
    if (m_player)
        m_player->Release();
    m_player = nullptr;
    m_owner = nullptr;
}

void KmPlayerAdapter::setStream(const QString &streamUrl, int streamType)
{
    if (streamUrl.isEmpty())
        return;
    if (!m_stream.isEmpty()) {
        // Both URLs must hold exactly one "?". Going from "live/a?k=1" to "live/a?k=2" ends here
        // with playback untouched and m_stream still holding k=1.
        const QStringList newParts = streamUrl.split(QLatin1Char('?'));
        const QStringList oldParts = m_stream.split(QLatin1Char('?'));
        if (newParts.size() == 2 && oldParts.size() == 2 && newParts.first() == oldParts.first()) {
            // Only the query changed: the same stream keeps playing.
            qDebug().noquote() << "KmPlayerAdapter::setStream: new stream:" + loggedMessage(newParts.first())
                    + " old stream:" + loggedMessage(oldParts.first());
            return;
        }
        // Unlike the other engines' players, the same URL plays again: the CDN line manager
        // retries its only line by giving it anew.
        if (streamUrl == m_stream)
            qDebug().noquote() << "KmPlayerAdapter::setStream: line not changed:" + loggedMessage(streamUrl)
                    + ",streamType=" + QString::number(streamType);
    }
    {
        // The write is locked because firstVideoFrameDecoded copies the URL on the SDK thread.
        QMutexLocker lock(&m_urlMutex);
        m_stream = streamUrl;
    }
    m_streamMedia = streamType;
    // An idle player just keeps the URL for the next play. A playing one is restarted without
    // stop(), so m_playing stays true throughout and listeners get a stop signal followed by a
    // start.
    if (m_player && m_playing) {
        qDebug().noquote() << "KmPlayerAdapter::setStream: restart play:" + loggedMessage(streamUrl)
                + ",streamType=" + QString::number(streamType);
        m_player->Stop();
        emit signal_playerStop(this);
        doPlay();
    }
}

void KmPlayerAdapter::setVideoFrame(QFrame *frame)
{
    if (frame == m_videoFrame)
        return;
    m_videoFrame = frame;
    if (!m_player)
        return;
    if (!frame) {
        m_player->SetRenderWindow(0, 0, 0, 0, 0);
        return;
    }
    bindWindow();
}

void KmPlayerAdapter::bindWindow()
{
    // The widget's size is in logical pixels and the SDK is given physical ones: 640x360 at a
    // ratio of 1.5 becomes 960x540.
    const double ratio = getDevicePixelRatio();
    m_player->SetRenderWindow(m_videoFrame->winId(), 0, 0, int(m_videoFrame->width() * ratio),
                              int(m_videoFrame->height() * ratio));
}

void KmPlayerAdapter::play()
{
    if (!m_player || m_stream.isEmpty() || m_playing)
        return;
    // Set before doPlay, whose start signal may lead a listener to ask isPlaying.
    m_playing = true;
    doPlay();
}

void KmPlayerAdapter::stop()
{
    // Makes repeated calls harmless; the destructor relies on this after detachFromContext has
    // already stopped the player.
    if (!m_playing)
        return;
    if (m_player)
        m_player->Stop();
    m_playing = false;
    // Outdates a retry timer that is still pending, so it cannot revive a stopped stream.
    ++m_playGeneration;
    reportPlayerState(QStringLiteral("stop"), kVendor, m_stream, 0);
    emit signal_playerStop(this);
}

// Pausing is ignored and isPaused stays false; to halt the stream a caller has to use stop.
void KmPlayerAdapter::pause(bool)
{
}

bool KmPlayerAdapter::isPlaying()
{
    return m_player && m_playing;
}

bool KmPlayerAdapter::isPaused()
{
    return false;
}

int KmPlayerAdapter::getExtraStatus()
{
    return 0;
}

void KmPlayerAdapter::updateRenderWindow()
{
    // Also a frame whose native window went: winId() gives it a new one, so the SDK does not
    // keep drawing into the destroyed window.
    if (m_player && m_videoFrame)
        bindWindow();
}

void KmPlayerAdapter::setFillMode(int mode)
{
    if (!m_player)
        return;
    // The two numberings run opposite ways: mode 0 is the SDK's 1 and mode 1 its 0. Other modes
    // leave the scaling as it is.
    if (mode == 0)
        m_player->SetScaleMode(1);
    else if (mode == 1)
        m_player->SetScaleMode(0);
}

int KmPlayerAdapter::getPlaybackStatistic()
{
    if (!m_player)
        return 0;
    // Asks the player directly and leaves the stored record alone, so this call changes neither
    // the stall count nor the error state. The sum loses its fraction: 812.5 and 31.75 give 844.
    QorMediaSdk::PlayMediaStatistics record;
    std::memset(&record, 0, sizeof record);
    m_player->GetStatistics(&record);
    return int(floatAt(record, 4) + floatAt(record, 64));
}

void KmPlayerAdapter::setVolume(int volume)
{
    qDebug().noquote() << "KmPlayerAdapter.setVolume:" + QString::number(volume);
    if (m_player)
        m_player->SetVolume(volume);
}

int KmPlayerAdapter::getRealTimeVolume()
{
    // The stored volume outlives playback, so a stopped player answers 0 instead of the last
    // level.
    return m_playing ? m_realTimeVolume.load() : 0;
}

void KmPlayerAdapter::doPlay()
{
    {
        // storeStatistics writes the same record from the SDK thread.
        QMutexLocker lock(&m_statisticsMutex);
        std::memset(&m_statistics, 0, sizeof m_statistics);
    }
    m_bufferingCount = 0;
    m_bufferingAtPoll = 0;
    m_stallCount = 0;
    // A new attempt gets the full number of retries, and the raised generation below drops timers
    // left from the previous one.
    m_retries = 0;
    ++m_playGeneration;
    qDebug().noquote() << "KmPlayerAdapter::doPlay:" + loggedMessage(m_stream);
    if (!m_player)
        return;
    m_player->SetUrl(m_stream.toUtf8().constData());
    m_player->Play();
    reportPlayerState(QStringLiteral("start"), kVendor, m_stream, 0);
    emit signal_playerStart(this);
}

void KmPlayerAdapter::onError(int errorCode)
{
    m_lastErrorCode = errorCode;
    StreamContextSignal *hub = StreamContextSignal::instance();
    // Code 1000 is the all-clear, not a failure. It also comes from onStatus at the first picture
    // and from statistics while data flows, and it leaves before the error signal and report
    // below.
    if (errorCode == 1000) {
        // The stream delivers: later failures may be retried afresh.
        m_retries = 0;
        emit hub->signal_playErrorOfLargeClass(0);
        return;
    }
    qDebug().nospace() << "FUN:" << "KmPlayerAdapter::onError" << " LINE:" << __LINE__ << " errorCode=" << errorCode;
    emit signal_playerError(this, errorCode, QString());
    // The listed codes are passed to the hub as a kind of failure and are not retried here. Only
    // the remaining ones lead to a replay.
    switch (errorCode) {
    case 1001:
    case 1007:
        emit hub->signal_playErrorOfLargeClass(1);
        break;
    case 1002:
        emit hub->signal_playErrorOfLargeClass(3);
        break;
    case 1006:
        emit hub->signal_playErrorOfLargeClass(2);
        break;
    default:
        if (m_playing) {
            // Failures use up the retries until an all-clear or a new doPlay restores them. When
            // they run out the player is left as it is, with m_playing still true.
            if (m_retries < kMaxRetries) {
                ++m_retries;
                // The timer remembers the generation it was set in: set at 4, it does nothing if a
                // stop has since made it 5. Passing this as the context also cancels it when the
                // adapter is deleted.
                QTimer::singleShot(kRetryDelayMs, this, [this, generation = m_playGeneration] {
                    if (generation == m_playGeneration)
                        retryPlay();
                });
            } else {
                qWarning() << "[ERROR] KmPlayerAdapter::onError: no more replays of" << m_stream << "after"
                           << kMaxRetries << "attempts";
            }
        }
        break;
    }
    reportPlayerState(QStringLiteral("error"), kVendor, m_stream, errorCode);
}

void KmPlayerAdapter::retryPlay()
{
    if (!m_playing || !m_player)
        return;
    qDebug() << "KmPlayerAdapter::retryPlay";
    // Does not go through doPlay, which would set m_retries back to 0 and let a dead stream be
    // replayed without end.
    m_stallCount = 0;
    m_player->Stop();
    emit signal_playerStop(this);
    m_player->Play();
    emit signal_playerStart(this);
}

void KmPlayerAdapter::onStatus(const PlayerAdapter *player, int status_code)
{
    if (player != this)
        return;
    qDebug().nospace() << "FUN:" << "KmPlayerAdapter::onStatus" << " LINE:" << __LINE__
                       << " status code=" << status_code;
    switch (status_code) {
    case QorMediaSdk::LIVE_PLAY_END_OF_STREAM:
    case 2006:
        qDebug() << "KmPlayerCallback::OnPlayStatus: endOfStream" << status_code;
        // The end of the stream is treated as error 1006, which the hub gets as 2 and which starts
        // no retry. The slot runs at once on this thread, so the error is reported before the
        // update below.
        emit signal_error(1006);
        reportPlayerState(QStringLiteral("update"), kVendor, m_stream, status_code);
        break;
    case QorMediaSdk::LIVE_PLAY_BUFFERING:
        // Only counts up during an attempt; bufferingSincePoll works out the difference between
        // two polls.
        ++m_bufferingCount;
        reportPlayerState(QStringLiteral("buffering"), kVendor, m_stream, 0);
        break;
    case QorMediaSdk::LIVE_PLAY_BUFFERED:
        reportPlayerState(QStringLiteral("buffered"), kVendor, m_stream, 0);
        break;
    case QorMediaSdk::LIVE_PLAY_FIRST_VIDEO_FRAME:
        reportPlayerState(QStringLiteral("started"), kVendor, m_stream, 0);
        // A picture shows the stream delivers: an earlier "no stream" goes now, not at the next
        // statistics poll while the video already plays.
        onError(1000);
        break;
    default:
        reportPlayerState(QStringLiteral("update"), kVendor, m_stream, status_code);
        break;
    }
}

void KmPlayerAdapter::firstVideoFrameDecoded()
{
    qDebug() << "KmPlayerAdapter::firstVideoFrameDecoded";
    QString url;
    {
        // Only the copy is made under the lock; the signal goes out afterwards, so its receivers
        // do not run while setStream is kept waiting.
        QMutexLocker lock(&m_urlMutex);
        url = m_stream;
    }
    if (!url.isEmpty())
        emit StreamContextSignal::instance()->signal_firstVideoFrameDecoded(url);
}

void KmPlayerAdapter::storeStatistics(const QorMediaSdk::PlayMediaStatistics &record)
{
    QMutexLocker lock(&m_statisticsMutex);
    m_statistics = record;
}

QorMediaSdk::PlayMediaStatistics KmPlayerAdapter::statistics()
{
    QMutexLocker lock(&m_statisticsMutex);
    // Clears the record as well, so figures from the last playback do not turn up again later.
    if (!m_player || !m_playing) {
        std::memset(&m_statistics, 0, sizeof m_statistics);
        return m_statistics;
    }
    const QorMediaSdk::PlayMediaStatistics record = m_statistics;
    // Released before onError, whose hub signal may bring a receiver back into this method; the
    // mutex is not recursive and would deadlock.
    lock.unlock();
    // Either field above zero counts as a delivering stream, which clears the error and restores
    // the retries. Otherwise this poll counts as a stall, so the polling rate decides how fast
    // m_stallCount grows.
    if (floatAt(record, 0) > 0 || floatAt(record, 60) > 0)
        onError(1000);
    else
        ++m_stallCount;
    return record;
}

qint64 KmPlayerAdapter::bufferingSincePoll()
{
    if (!m_player || !m_playing) {
        m_bufferingCount = 0;
        m_bufferingAtPoll = 0;
        return 0;
    }
    // With 3 bufferings at the last poll and 5 now this gives 2, and an immediate second call
    // gives 0. A reading uses up the difference, so two pollers would take counts from each other.
    const qint64 since = m_bufferingCount - m_bufferingAtPoll;
    m_bufferingAtPoll = m_bufferingCount;
    return since;
}
