/*
 * Receives the TRTC callbacks, copies their data into Qt values and emits them through the relay
 * object, so that no SDK pointer has to outlive its callback. The callbacks leave the per-stream
 * tables alone. Those tables belong to the main thread and are used by the second group of
 * methods, firstVideoFrame, networkQuality, statistics and clearTables, which take the copied
 * values. From them come the video availability signals, the quality samples and the stall
 * reports. Stream keys join a user id and a stream kind, and must be built the same way wherever a
 * table is read or written.
 */
#include "adapter/trtcadapter/TRtcEngineEventHandler.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "report/AVQualityReporter.h"

#include <QDateTime>

#include <atomic>

namespace {

// Stands in for the user id in the availability table only. Quality samples of the local user are
// keyed by the real media user id instead.
const QString kLocalStream = QStringLiteral("localStream");

QString textOf(const char *value)
{
    // fromUtf8 makes a deep copy, so the result stays valid after the SDK's buffer is gone. Null
    // becomes an empty string.
    return value ? QString::fromUtf8(value) : QString();
}

const char *orEmpty(const char *value)
{
    // Passing null to a %s format is undefined behaviour, so the log calls take their text through
    // here.
    return value ? value : "";
}

int kindOf(int streamType)
{
    // Sub streams give 4 and any other type gives 1. These numbers end up in the stream keys and
    // in signal_videoAvailable.
    return streamType == TRTCVideoStreamTypeSub ? 4 : 1;
}

QString streamKey(const QString &userId, int kind)
{
    // User "abc" gets "abc_1" for kind 1 and "abc_4" for kind 4. Both values go into one arg call,
    // so a user id that itself contains "%2" is not substituted again.
    return QStringLiteral("%1_%2").arg(userId, QString::number(kind));
}

// Call counters of the whole process, shared by every handler; the device-test ones are
// advanced on SDK threads.
std::atomic<int> statisticsCalls{0};
std::atomic<int> micTestCalls{0};
std::atomic<int> speakerTestCalls{0};

// Counts one call and returns the count it found; a count of `wrapAt` starts again at 1.
int countCall(std::atomic<int> &counter, int wrapAt)
{
    int seen = counter.load();
    // A failed exchange reloads seen with the current value, so the loop retries from there and no
    // call is lost when two threads count at once. With wrapAt 15 the returned counts run 0, 1,
    // ... 15, then 1, 2, ... 15 again; 0 comes back only once per process.
    while (!counter.compare_exchange_weak(seen, seen == wrapAt ? 1 : seen + 1)) {
    }
    return seen;
}

// Logs every 30th call, on the call after each multiple.
bool dueForLog(std::atomic<int> &counter)
{
    // Counts start at 0, so the 31st call is the first to return 30, then the 61st, the 91st and
    // so on.
    return countCall(counter, 30) == 30;
}

} // namespace

TRtcEngineEventHandler::TRtcEngineEventHandler() : m_relay(std::make_unique<TRtcSignalObject>())
{
    // Queued connections can carry these types only once they are registered, so this has to
    // happen before the relay emits its first signal.
    qRegisterMetaType<TRtcUserValue>("TRtcUserValue");
    qRegisterMetaType<QVector<TRtcUserValue>>("QVector<TRtcUserValue>");
    qRegisterMetaType<TRtcStatisticsCopy>("TRtcStatisticsCopy");
}

TRtcEngineEventHandler::~TRtcEngineEventHandler() = default;

void TRtcEngineEventHandler::clearTables()
{
    // Old entries would distort the next room: a stream still marked available would give no
    // signal when it shows up again, and a stale stall counter would be subtracted from a fresh
    // one. The process-wide call counters are not touched.
    m_qualityByUser.clear();
    m_videoByStream.clear();
    m_audioStallByStream.clear();
    m_videoStallByStream.clear();
}

void TRtcEngineEventHandler::setAvailability(const QString &key, const QString &userId, int kind, bool available)
{
    // Only changes are signalled. An unknown key counts as unavailable, so a stream whose first
    // record has frame rate 0 produces neither an entry nor a signal.
    if (m_videoByStream.value(key, false) == available)
        return;
    m_videoByStream.insert(key, available);
    emit m_relay->signal_videoAvailable(userId, kind, available);
}

void TRtcEngineEventHandler::firstVideoFrame(const QString &userId, int streamType)
{
    const int kind = kindOf(streamType);
    // An empty user id means the local user. Its sub stream is ignored, as it is in statistics,
    // and the signal keeps the empty id.
    if (userId.isEmpty()) {
        if (streamType == TRTCVideoStreamTypeSub)
            return;
        m_videoByStream.insert(streamKey(kLocalStream, kind), true);
        emit m_relay->signal_videoAvailable(QString(), kind, true);
        return;
    }
    // Stored and signalled without comparing, so a first frame is announced even if the table
    // already says available. The next statistics record with a nonzero frame rate then finds true
    // and stays silent.
    m_videoByStream.insert(streamKey(userId, kind), true);
    emit m_relay->signal_videoAvailable(userId, kind, true);
}

void TRtcEngineEventHandler::networkQuality(const TRtcUserValue &local, const QVector<TRtcUserValue> &remote)
{
    // The local entry arrives with an empty user id, so it is filed under the media user id, where
    // statistics looks it up. Users missing from a report keep their last value.
    m_qualityByUser.insert(getMediaUserId(), local.value);
    for (const TRtcUserValue &entry : remote)
        m_qualityByUser.insert(entry.userId, entry.value);
}

void TRtcEngineEventHandler::reportStalls(const TRtcStreamStats &record, const QString &key)
{
    const AdapterHost &devices = adapterHost();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString self = getMediaUserId();
    // One row for audio and one for video, so both counters go through the same steps with their
    // own table and mute check.
    const struct
    {
        QHash<QString, qint64> *table;
        quint32 counter;
        bool audio;
    } kinds[] = {{&m_audioStallByStream, record.audioBlockMs, true}, {&m_videoStallByStream, record.videoBlockMs, false}};
    for (const auto &kind : kinds) {
        // The SDK's counters are running totals, so the stall since the last look is the
        // difference: 1000 stored and 1600 now gives 600 ms, reported as the span from now - 600
        // to now if it lies strictly between the two limits. A stream not seen before is compared
        // with 0. If a counter restarts lower, the unsigned difference wraps to a huge number
        // instead of going negative, which only the upper limit can stop.
        const quint32 diff = kind.counter - quint32(kind.table->value(key, 0));
        if (diff > kMinStallMs && diff < kMaxStallMs) {
            const bool muted = kind.audio ? devices.isAudioMuted(record.userId) : devices.isVideoMuted(record.userId);
            if (!muted) {
                if (kind.audio)
                    AVQualityReporter::instance()->updateAudioQuality(self, record.userId, key, now - diff, now);
                else
                    AVQualityReporter::instance()->updateVideoQuality(self, record.userId, key, now - diff, now);
            }
        }
        // Stored even when nothing was reported, so time stalled while muted is dropped and does
        // not turn up in the first difference after unmuting.
        kind.table->insert(key, kind.counter);
    }
}

void TRtcEngineEventHandler::statistics(const TRtcStatisticsCopy &statis)
{
    // Availability is checked on every call, ahead of the thinning below, so a frame rate that
    // falls to 0 or recovers is signalled with the next statistics.
    for (const TRtcStreamStats &record : statis.local) {
        if (record.streamType == TRTCVideoStreamTypeSub)
            continue;
        setAvailability(streamKey(kLocalStream, 1), QString(), 1, record.frameRate != 0);
    }
    for (const TRtcStreamStats &record : statis.remote) {
        const int kind = kindOf(record.streamType);
        setAvailability(streamKey(record.userId, kind), record.userId, kind, record.frameRate != 0);
    }
    const int call = countCall(statisticsCalls, 15);
    // Counts 0, 3, 6, 9, 12 and 15 pass, and after 15 the count goes on at 1, so samples are taken
    // on the first call and on every third one after it.
    if (call % 3 == 0) {
        const QString self = getMediaUserId();
        const AdapterHost &devices = adapterHost();
        for (const TRtcStreamStats &record : statis.local) {
            const QString key = streamKey(self, kindOf(record.streamType));
            AVQualitySampleNew sample;
            sample.streamId = key;
            sample.streamUserId = self;
            // 0 until networkQuality has stored a value for this user.
            sample.quality = m_qualityByUser.value(self, 0);
            sample.delay = statis.rtt;
            // Loss and delay are figures for the whole connection, so all local streams share
            // upLoss and all remote ones share downLoss.
            sample.lostRate = statis.upLoss;
            sample.videoFps = record.frameRate;
            sample.videoKbps = record.videoBitrate;
            sample.audioFps = record.audioSampleRate;
            sample.audioKbps = record.audioBitrate;
            sample.audioMuted = devices.isAudioMuted(self);
            sample.videoMuted = devices.isVideoMuted(self);
            sample.width = record.width;
            sample.height = record.height;
            AVQualityReporter::instance()->updatePublishQuality(key, sample);
        }
        for (const TRtcStreamStats &record : statis.remote) {
            const QString key = streamKey(record.userId, kindOf(record.streamType));
            AVQualitySampleNew sample;
            sample.streamId = key;
            sample.streamUserId = record.userId;
            sample.quality = m_qualityByUser.value(record.userId, 0);
            sample.delay = statis.rtt;
            sample.lostRate = statis.downLoss;
            sample.videoFps = record.frameRate;
            sample.videoKbps = record.videoBitrate;
            sample.audioFps = record.audioSampleRate;
            sample.audioKbps = record.audioBitrate;
            sample.width = record.width;
            sample.height = record.height;
            AVQualityReporter::instance()->updatePlayQuality(key, sample);
        }
        // Runs only on sampled calls, so each difference covers the stall time gathered over three
        // statistics callbacks.
        for (const TRtcStreamStats &record : statis.remote)
            reportStalls(record, streamKey(record.userId, kindOf(record.streamType)));
    }
    // First true on the 16th call, then on every 15th. As 15 is a multiple of 3, the full log
    // always falls on a call that was also sampled.
    if (call == 15) {
        zegoMediaLog("TRTC callback onStatistics start, upLoss=%d, downLoss=%d, appCup=%d, systemCpu=%d, rtt=%d",
                     statis.upLoss, statis.downLoss, statis.appCpu, statis.systemCpu, statis.rtt);
        for (const TRtcStreamStats &r : statis.local)
            zegoMediaLog("Local, streamType=%d, width=%d, height=%d, frameRate=%d, videoBitrate=%d, "
                         "audioSampleRate=%d, audioBitrate=%d",
                         r.streamType, r.width, r.height, r.frameRate, r.videoBitrate, r.audioSampleRate,
                         r.audioBitrate);
        for (const TRtcStreamStats &r : statis.remote)
            zegoMediaLog("Remote, userId=%s, streamType=%d, finalLoss=%d, width=%d, height=%d, frameRate=%d, "
                         "videoBitrate=%d, audioSampleRate=%d, audioBitrate=%d",
                         r.userId.toUtf8().constData(), r.streamType, r.finalLoss, r.width, r.height, r.frameRate,
                         r.videoBitrate, r.audioSampleRate, r.audioBitrate);
        zegoMediaLog("TRTC callback onStatistics stop ====");
    }
}

void TRtcEngineEventHandler::onError(TXLiteAVError errCode, const char *errMsg, void *)
{
    // The log uses the raw pointer, which is valid during the callback; the signal gets its own
    // copy of the text.
    zegoMediaLog("TRTC callback onError, errCode=%d, errMsg=%s", int(errCode), orEmpty(errMsg));
    emit m_relay->signal_onError(int(errCode), textOf(errMsg));
}

void TRtcEngineEventHandler::onWarning(TXLiteAVWarning warningCode, const char *warningMsg, void *)
{
    zegoMediaLog("TRTC callback onWarning, warningCode=%d, warningMsg=%s", int(warningCode), orEmpty(warningMsg));
    emit m_relay->signal_onWarning(int(warningCode), textOf(warningMsg));
}

// Room entry and exit empty the tables on the main thread, which owns them: the context's
// onLogInRoom and onLogOutRoom do it when these results reach it.
void TRtcEngineEventHandler::onEnterRoom(int result)
{
    zegoMediaLog("TRTC callback onEnterRoom, result=%d", result);
    emit m_relay->signal_onEnterRoom(result);
}

void TRtcEngineEventHandler::onExitRoom(int reason)
{
    zegoMediaLog("TRTC callback onExitRoom, reason=%d", reason);
    emit m_relay->signal_onExitRoom(reason);
}

void TRtcEngineEventHandler::onRemoteUserEnterRoom(const char *userId)
{
    zegoMediaLog("TRTC callback onRemoteUserEnterRoom, userId=%s", orEmpty(userId));
    emit m_relay->signal_onRemoteUserEnterRoom(textOf(userId));
}

void TRtcEngineEventHandler::onRemoteUserLeaveRoom(const char *userId, int reason)
{
    zegoMediaLog("TRTC callback onRemoteUserLeaveRoom, userid=%s, reason=%d", orEmpty(userId), reason);
    emit m_relay->signal_onRemoteUserLeaveRoom(textOf(userId), reason);
}

void TRtcEngineEventHandler::onUserVideoAvailable(const char *userId, bool available)
{
    // Passes on the SDK's own announcement under a separate signal. It does not change the
    // availability table, which follows first frames and frame rates.
    zegoMediaLog("TRTC callback onUserVideoAvailable, userId=%s, available=%d", orEmpty(userId), int(available));
    emit m_relay->signal_onUserVideoAvailable(textOf(userId), available);
}

void TRtcEngineEventHandler::onUserSubStreamAvailable(const char *userId, bool available)
{
    zegoMediaLog("TRTC callback onUserSubStreamAvailable, userId=%s, available=%d", orEmpty(userId), int(available));
    emit m_relay->signal_onUserSubStreamAvailable(textOf(userId), available);
}

void TRtcEngineEventHandler::onUserAudioAvailable(const char *userId, bool available)
{
    zegoMediaLog("TRTC callback onUserAudioAvailable, userId=%s, available=%d", orEmpty(userId), int(available));
    emit m_relay->signal_onUserAudioAvailable(textOf(userId), available);
}

void TRtcEngineEventHandler::onFirstVideoFrame(const char *userId, TRTCVideoStreamType streamType, int width, int height)
{
    zegoMediaLog("TRTC callback onFirstVideoFrame, userId=%s, steamType=%d, width=%d, height=%d", orEmpty(userId),
                 int(streamType), width, height);
    // Sends the SDK's raw stream type; firstVideoFrame does the conversion to a kind.
    emit m_relay->signal_onFirstVideoFrame(textOf(userId), int(streamType), width, height);
}

void TRtcEngineEventHandler::onFirstAudioFrame(const char *userId)
{
    zegoMediaLog("TRTC callback onFirstAudioFrame, userId=%s", orEmpty(userId));
    emit m_relay->signal_onFirstAudioFrame(textOf(userId));
}

void TRtcEngineEventHandler::onSendFirstLocalVideoFrame(TRTCVideoStreamType streamType)
{
    // Logged only; no signal tells the rest of the client.
    zegoMediaLog("TRTC callback onSendFirstLocalVideoFrame, streamType=%d", int(streamType));
}

void TRtcEngineEventHandler::onSendFirstLocalAudioFrame()
{
    zegoMediaLog("TRTC callback onSendFirstLocalAudioFrame");
}

void TRtcEngineEventHandler::onNetworkQuality(TRTCQualityInfo localQuality, TRTCQualityInfo *remoteQuality,
                                              std::uint32_t remoteQualityCount)
{
    QVector<TRtcUserValue> remote;
    // The pointer is tested in the loop condition, so a null array with a nonzero count gives an
    // empty list.
    for (std::uint32_t i = 0; remoteQuality && i < remoteQualityCount; ++i)
        remote.append({textOf(remoteQuality[i].userId), remoteQuality[i].quality});
    emit m_relay->signal_onNetworkQuality({QString(), localQuality.quality}, remote);
}

void TRtcEngineEventHandler::onStatistics(const TRTCStatistics &statis)
{
    // The arrays are reached through SDK pointers, so each record is copied field by field before
    // the signal, which may be delivered after this callback has returned.
    TRtcStatisticsCopy copy;
    copy.upLoss = int(statis.upLoss);
    copy.downLoss = int(statis.downLoss);
    copy.appCpu = int(statis.appCpu);
    copy.systemCpu = int(statis.systemCpu);
    copy.rtt = int(statis.rtt);
    for (std::uint32_t i = 0; statis.localStatisticsArray && i < statis.localStatisticsArraySize; ++i) {
        const TRTCLocalStatistics &l = statis.localStatisticsArray[i];
        // The user id stays empty for local records; statistics fills in the media user id itself.
        TRtcStreamStats record;
        record.streamType = int(l.streamType);
        record.width = int(l.width);
        record.height = int(l.height);
        record.frameRate = int(l.frameRate);
        record.videoBitrate = int(l.videoBitrate);
        record.audioSampleRate = int(l.audioSampleRate);
        record.audioBitrate = int(l.audioBitrate);
        copy.local.append(record);
    }
    for (std::uint32_t i = 0; statis.remoteStatisticsArray && i < statis.remoteStatisticsArraySize; ++i) {
        const TRTCRemoteStatistics &r = statis.remoteStatisticsArray[i];
        TRtcStreamStats record;
        record.userId = textOf(r.userId);
        record.streamType = int(r.streamType);
        record.finalLoss = int(r.finalLoss);
        record.width = int(r.width);
        record.height = int(r.height);
        record.frameRate = int(r.frameRate);
        record.videoBitrate = int(r.videoBitrate);
        record.audioSampleRate = int(r.audioSampleRate);
        record.audioBitrate = int(r.audioBitrate);
        // Kept as running totals. reportStalls needs them unchanged to take differences.
        record.audioBlockMs = r.audioTotalBlockTime;
        record.videoBlockMs = r.videoTotalBlockTime;
        copy.remote.append(record);
    }
    emit m_relay->signal_onStatistics(copy);
}

void TRtcEngineEventHandler::onConnectionLost()
{
    // The three connection callbacks only log and forward; no table is cleared when the connection
    // drops, so known streams keep their state through a reconnect.
    zegoMediaLog("TRTC callback onConnectionLost");
    emit m_relay->signal_onConnectionLost();
}

void TRtcEngineEventHandler::onTryToReconnect()
{
    zegoMediaLog("TRTC callback onTryToReconnect");
    emit m_relay->signal_onTryToReconnect();
}

void TRtcEngineEventHandler::onConnectionRecovery()
{
    zegoMediaLog("TRTC callback onConnectionRecovery");
    emit m_relay->signal_onConnectionRecovery();
}

void TRtcEngineEventHandler::onCameraDidReady()
{
    zegoMediaLog("TRTC callback onCameraDidReady");
    emit m_relay->signal_onCameraDidReady();
}

void TRtcEngineEventHandler::onMicDidReady()
{
    zegoMediaLog("TRTC callback onMicDidReady");
    emit m_relay->signal_onMicDidReady();
}

void TRtcEngineEventHandler::onUserVoiceVolume(TRTCVolumeInfo *userVolumes, std::uint32_t userVolumesCount,
                                               std::uint32_t totalVolume)
{
    QVector<TRtcUserValue> volumes;
    // As with network quality, a null array gives an empty list, and the total volume is still
    // sent.
    for (std::uint32_t i = 0; userVolumes && i < userVolumesCount; ++i)
        volumes.append({textOf(userVolumes[i].userId), int(userVolumes[i].volume)});
    emit m_relay->signal_onUserVoiceVolume(volumes, int(totalVolume));
}

void TRtcEngineEventHandler::onDeviceChange(const char *deviceId, TRTCDeviceType type, TRTCDeviceState state)
{
    zegoMediaLog("TRTC callback onDeviceChange, deviceId=%s, type=%d, state=%d", orEmpty(deviceId), int(type),
                 int(state));
    emit m_relay->signal_onDeviceChange(textOf(deviceId), int(type), int(state));
}

void TRtcEngineEventHandler::onTestMicVolume(std::uint32_t volume)
{
    // Only the log is thinned; every volume value is still signalled. Microphone and speaker tests
    // have separate counters, so one does not shift the other's log rhythm.
    if (dueForLog(micTestCalls))
        zegoMediaLog("TRTC callback onTestMicVolume, volume=%d", int(volume));
    emit m_relay->signal_onTestMicVolume(int(volume));
}

void TRtcEngineEventHandler::onTestSpeakerVolume(std::uint32_t volume)
{
    if (dueForLog(speakerTestCalls))
        zegoMediaLog("TRTC callback onTestSpeakerVolume, volume=%d", int(volume));
    emit m_relay->signal_onTestSpeakerVolume(int(volume));
}

void TRtcEngineEventHandler::onAudioDeviceCaptureVolumeChanged(std::uint32_t volume, bool muted)
{
    // Forwarded without a log line, as is the playout volume below.
    emit m_relay->signal_onAudioDeviceCaptureVolumeChanged(int(volume), muted);
}

void TRtcEngineEventHandler::onAudioDevicePlayoutVolumeChanged(std::uint32_t volume, bool muted)
{
    emit m_relay->signal_onAudioDevicePlayoutVolumeChanged(int(volume), muted);
}

void TRtcEngineEventHandler::onScreenCaptureCovered()
{
    // This and the other screen capture callbacks below end in the log, so a change of sharing
    // state cannot be picked up from the relay.
    zegoMediaLog("TRTC callback onScreenCaptureCovered");
}

void TRtcEngineEventHandler::onScreenCaptureStarted()
{
    zegoMediaLog("TRTC callback onScreenCaptureStarted");
}

void TRtcEngineEventHandler::onScreenCapturePaused(int reason)
{
    zegoMediaLog("TRTC callback onScreenCapturePaused, reason=%d", reason);
}

void TRtcEngineEventHandler::onScreenCaptureResumed(int reason)
{
    zegoMediaLog("TRTC callback onScreenCaptureResumed, reason=%d", reason);
}

// The spelling is that of the SDK's callback; a corrected name would no longer override it.
void TRtcEngineEventHandler::onScreenCaptureStoped(int reason)
{
    zegoMediaLog("TRTC callback onScreenCaptureStoped, reason=%d", reason);
}
