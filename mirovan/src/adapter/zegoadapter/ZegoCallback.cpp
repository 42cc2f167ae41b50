#include "adapter/zegoadapter/ZegoCallback.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "logtext/LoggedMessage.h"
#include "report/AVQualityReporter.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QTextCodec>

#include <cmath>

namespace {

constexpr qint64 kAudioStallMs = 200;
constexpr qint64 kVideoStallMs = 500;

QString textOf(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

const char *orEmpty(const char *value)
{
    return value ? value : "";
}

// Stream, user and channel ids come with other clients' announcements: logged cut and escaped,
// never raw, in both logs.
QString loggedText(const char *value)
{
    return loggedMessage(textOf(value));
}

QByteArray loggedId(const char *value)
{
    return loggedText(value).toUtf8();
}

// "{"k1": v1, "k2": v2}" with the keys in the given order.
QString qosJson(const char *const keys[5], const int values[5])
{
    QStringList pairs;
    for (int i = 0; i < 5; ++i)
        pairs << QStringLiteral("\"%1\": %2").arg(QLatin1String(keys[i])).arg(values[i]);
    return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The figures both quality records carry, as a sample of the stream.
template <typename Quality>
AVQualitySampleNew sampleOf(const QString &stream, const QString &userId, const Quality &quality)
{
    AVQualitySampleNew sample;
    sample.streamId = stream;
    sample.streamUserId = userId;
    sample.quality = ZegoCallback::grade(quality.rtt, quality.pktLostRate);
    sample.delay = quality.rtt;
    sample.lostRate = ZegoCallback::lostRatePercent(quality.pktLostRate);
    sample.videoFps = int(quality.fps);
    sample.videoKbps = int(quality.kbps);
    sample.audioFps = int(quality.afps);
    sample.audioKbps = int(quality.akbps);
    sample.width = quality.width;
    sample.height = quality.height;
    return sample;
}

// "{"k1": v1, ...}" of the sample's grade, rounded video kbps, lost rate, delay and rounded fps.
template <typename Quality>
QString qosJsonOf(const char *const keys[5], const AVQualitySampleNew &sample, const Quality &quality)
{
    const int values[5] = {sample.quality, int(std::lround(quality.kbps)), sample.lostRate, sample.delay,
                           int(std::lround(quality.fps))};
    return qosJson(keys, values);
}

// Fills the mute flags of the user on the main thread, then records the sample: the device
// controller's flags are main-thread state, not safe to read on the SDK's thread.
void recordQualityOnMainThread(QObject *context, AVQualitySampleNew sample, bool withMutes,
                               bool publish)
{
    QMetaObject::invokeMethod(
        context,
        [sample, withMutes, publish]() mutable {
            if (withMutes) {
                const AdapterHost &devices = adapterHost();
                sample.audioMuted = devices.isAudioMuted(sample.streamUserId);
                sample.videoMuted = devices.isVideoMuted(sample.streamUserId);
            }
            if (publish)
                AVQualityReporter::instance()->updatePublishQuality(sample.streamId, sample);
            else
                AVQualityReporter::instance()->updatePlayQuality(sample.streamId, sample);
        },
        Qt::QueuedConnection);
}

} // namespace

ZegoCallback::ZegoCallback() : m_signals(new ZegoSignalObject())
{
}

ZegoCallback::~ZegoCallback()
{
    delete m_signals;
}

StreamQuality ZegoCallback::grade(int rtt, int lost)
{
    if (lost <= 0 && rtt <= 30)
        return 1;
    if (lost <= 3 && rtt <= 60)
        return 2;
    if (lost < 10 && rtt < 200)
        return 3;
    return 4;
}

int ZegoCallback::lostRatePercent(int lost)
{
    return int(std::lround(double(lost) * 100.0 / 255.0));
}

QString ZegoCallback::decodeSideInfo(const unsigned char *data, int length, unsigned int *type)
{
    *type = 0;
    if (!data || length < 4)
        return QString();
    *type = (unsigned(data[0]) << 24) | (unsigned(data[1]) << 16) | (unsigned(data[2]) << 8) | unsigned(data[3]);
    return QTextCodec::codecForName("UTF-8")->toUnicode(reinterpret_cast<const char *>(data) + 4, length - 4);
}

void ZegoCallback::clearVideoAvailable()
{
    QMutexLocker lock(&m_mutex);
    m_videoAvailable.clear();
}

void ZegoCallback::OnLoginChannel(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode)
{
    zegoMediaLog("ZEGO callback OnLoginChannel, pszUserID=%s, pszChannelID=%s, uiErrorCode=%d", loggedId(pszUserID).constData(),
                 loggedId(pszChannelID).constData(), int(uiErrorCode));
    clearVideoAvailable();
    emit m_signals->signal_loginChannel(textOf(pszChannelID), int(uiErrorCode));
}

void ZegoCallback::OnLogoutChannel(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode)
{
    zegoMediaLog("ZEGO callback OnLogoutChannel, pszUserID=%s, pszChannelID=%s, uiErrorCode=%d", loggedId(pszUserID).constData(),
                 loggedId(pszChannelID).constData(), int(uiErrorCode));
    clearVideoAvailable();
    emit m_signals->signal_logoutChannel(textOf(pszChannelID), int(uiErrorCode));
}

void ZegoCallback::OnDisconnected(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode)
{
    zegoMediaLog("ZEGO callback OnDisconnected, pszUserID=%s, pszChannelID=%s, uiErrorCode=%u", loggedId(pszUserID).constData(),
                 loggedId(pszChannelID).constData(), uiErrorCode);
    qDebug().noquote() << "ZegoCallback::OnDisconnected: userId=" + loggedText(pszUserID) + ",channelId="
                              + loggedText(pszChannelID) + ",errorCode=" + QString::number(uiErrorCode);
    emit m_signals->signal_disconnect();
}

void ZegoCallback::OnReconnected(const char *pszUserID, const char *pszChannelID)
{
    zegoMediaLog("ZEGO callback OnReconnected, pszUserID=%s, pszChannelID=%s", loggedId(pszUserID).constData(),
                 loggedId(pszChannelID).constData());
    qDebug().noquote() << "ZegoCallback::OnReconnected: userId=" + loggedText(pszUserID) + ",channelId="
                              + loggedText(pszChannelID);
    emit m_signals->signal_reconnect();
}

void ZegoCallback::OnPublishStateUpdate(unsigned int eState, const char *pszStreamID, int seq,
                                        const ZEGO::AV::ZegoStreamInfo &info, int channelIndex)
{
    zegoMediaLog("ZEGO callback OnPublishStateUpdate, eState=%u, pszStreamID=%s, seq=%d", eState, loggedId(pszStreamID).constData(),
                 seq);
    QString line = QStringLiteral("ZegoCallback::OnPublishStateUpdate: state=%1, streamId=%2").arg(eState).arg(
        loggedText(pszStreamID));
    for (unsigned int i = 0; info.rtmpUrls && i < info.rtmpUrlCount; ++i)
        line += QStringLiteral(", publishUrl=") + loggedText(info.rtmpUrls[i]);
    qDebug().noquote() << line;
    emit m_signals->signal_publishStateUpdated(textOf(pszStreamID), int(eState), channelIndex);
}

void ZegoCallback::OnPlayStateUpdate(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode,
                                     const char *pszStreamID)
{
    zegoMediaLog("ZEGO callback OnPlayStateUpdate, pszUserID=%s, pszChannelID=%s, uiErrorCode=%u, pszStreamID=%s",
                 loggedId(pszUserID).constData(), loggedId(pszChannelID).constData(), uiErrorCode, loggedId(pszStreamID).constData());
    qDebug().noquote() << "ZegoCallback::OnPlayStateUpdate: streamId=" + loggedText(pszStreamID)
                              + ",errorCode=" + QString::number(uiErrorCode);
    emit m_signals->signal_playStateUpdated(textOf(pszChannelID), textOf(pszStreamID), int(uiErrorCode));
}

void ZegoCallback::OnPublishQualityUpdate(const char *pszStreamID, const ZEGO::AV::ZegoPublishQuality &quality, int seq,
                                          int channelIndex)
{
    zegoMediaLog("ZEGO callback OnPublishQualityUpdate, pszStreamID=%s, seq=%d, idx=%d, vcapfps=%d, vencfps=%d, "
                 "vfps=%d, vkbps=%d, acapfps=%d, afps=%d, akbps=%d, width=%d, height=%d",
                 loggedId(pszStreamID).constData(), seq, channelIndex, int(quality.cfps), int(quality.vencFps), int(quality.fps),
                 int(quality.kbps), int(quality.acapFps), int(quality.afps), int(quality.akbps), quality.width,
                 quality.height);
    static const char *const kKeys[5] = {"upQuality", "upBitrate", "upLostRate", "upDelay", "upFps"};
    const QString stream = textOf(pszStreamID);
    const AVQualitySampleNew sample = sampleOf(stream, QString(), quality);
    recordQualityOnMainThread(m_signals, sample, channelIndex == ZEGO::AV::PUBLISH_CHN_MAIN, true);
    emit m_signals->signal_publishQosUpdated(stream, qosJsonOf(kKeys, sample, quality), channelIndex);
    emit m_signals->signal_publishQualityUpdated(stream, sample.quality, channelIndex);
}

void ZegoCallback::OnPlayQualityUpdate(const char *pszStreamID, const ZEGO::AV::ZegoPlayQuality &quality)
{
    zegoMediaLog("ZEGO callback OnPlayQulityUpdate, pszStreamID=%s, vfps=%d, vrenderfps=%d, vkbps=%d, afps=%d, "
                 "arenderfps=%d, akbps=%d, width=%d, height=%d",
                 loggedId(pszStreamID).constData(), int(quality.fps), int(quality.vrndFps), int(quality.kbps), int(quality.afps),
                 int(quality.arndFps), int(quality.akbps), quality.width, quality.height);
    const QString stream = textOf(pszStreamID);
    const bool available = quality.fps > 0;
    bool changed = false;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_videoAvailable.find(stream);
        if (it == m_videoAvailable.end()) {
            m_videoAvailable.insert(stream, available);
        } else if (it.value() != available) {
            it.value() = available;
            changed = true;
        }
    }
    if (changed)
        emit m_signals->signal_videoAvailable(stream, available);
    static const char *const kKeys[5] = {"downQuality", "downBitrate", "downLostRate", "downDelay", "downFps"};
    const AVQualitySampleNew sample =
        sampleOf(stream, StreamContext::getUserIdFromStreamId(stream), quality);
    recordQualityOnMainThread(m_signals, sample, true, false);
    emit m_signals->signal_playQosUpdated(stream, qosJsonOf(kKeys, sample, quality));
}

void ZegoCallback::OnVideoSizeChanged(const char *pStreamID, int width, int height)
{
    zegoMediaLog("ZEGO callback OnVideoSizeChanged, pStreamID=%s, width=%d, height=%d", loggedId(pStreamID).constData(), width,
                 height);
}

void ZegoCallback::OnRemoteCameraStatusUpdate(const char *pStreamID, int status, int reason)
{
    zegoMediaLog("ZEGO callback OnRemoteCameraStatusUpdate, pStreamID=%s, status=%d, reason=%d", loggedId(pStreamID).constData(),
                 status, reason);
}

void ZegoCallback::OnRemoteMicStatusUpdate(const char *pStreamID, int status, int reason)
{
    zegoMediaLog("ZEGO callback OnRemoteMicStatusUpdate, pStreamID=%s, status=%d, reason=%d", loggedId(pStreamID).constData(),
                 status, reason);
}

void ZegoCallback::OnRecvRemoteAudioFirstFrame(const char *pStreamID)
{
    zegoMediaLog("ZEGO callback OnRecvRemoteAudioFirstFrame, pStreamID=%s", loggedId(pStreamID).constData());
    qInfo().noquote() << "ZegoCallback::OnRecvRemoteAudioFirstFrame:" + loggedText(pStreamID);
}

void ZegoCallback::OnRecvRemoteVideoFirstFrame(const char *pStreamID)
{
    zegoMediaLog("ZEGO callback OnRecvRemoteVideoFirstFrame, pStreamID=%s", loggedId(pStreamID).constData());
    qInfo().noquote() << "ZegoCallback::OnRecvRemoteVideoFirstFrame:" + loggedText(pStreamID);
}

void ZegoCallback::OnRenderRemoteVideoFirstFrame(const char *pStreamID)
{
    zegoMediaLog("ZEGO callback OnRenderRemoteVideoFirstFrame, pStreamID=%s", loggedId(pStreamID).constData());
    const QString stream = textOf(pStreamID);
    {
        QMutexLocker lock(&m_mutex);
        m_videoAvailable.insert(stream, true);
    }
    emit m_signals->signal_videoAvailable(stream, true);
}

void ZegoCallback::OnCaptureVideoFirstFrame(int channelIndex)
{
    zegoMediaLog("ZEGO callback OnCaptureVideoFirstFrame, idx=%d", channelIndex);
    if (channelIndex == ZEGO::AV::PUBLISH_CHN_MAIN)
        emit m_signals->signal_videoAvailable(QString(), true); // the local camera
}

void ZegoCallback::OnCaptureAudioFirstFrame()
{
    zegoMediaLog("ZEGO callback OnCaptureAudioFirstFrame");
}

void ZegoCallback::OnAVEngineStart()
{
    zegoMediaLog("ZEGO callback OnAVEngineStart");
}

void ZegoCallback::OnAVEngineStop()
{
    zegoMediaLog("ZEGO callback OnAVEngineStop");
}

void ZegoCallback::OnInitSDK(int nError)
{
    zegoMediaLog("ZEGO callback OnInitSDK, error=%d", nError);
    qDebug() << "ZegoCallback::OnInitSDK:" << nError;
    clearVideoAvailable();
    emit m_signals->signal_sdkInited(nError);
}

void ZegoCallback::OnRenderSnapshot(void *, int channelIndex)
{
    zegoMediaLog("ZEGO callback OnRenderSnapshot, nChannelIdx=%d", channelIndex);
}

void ZegoCallback::OnAudioDeviceStateChanged(ZEGO::AV::AudioDeviceType deviceType,
                                             const ZEGO::AV::DeviceInfo &deviceInfo, ZEGO::AV::DeviceState state)
{
    zegoMediaLog("ZEGO callback OnAudioDeviceStateChanged, deviceType=%d, id=%s, name=%s, state=%d", int(deviceType),
                 deviceInfo.szDeviceId, deviceInfo.szDeviceName, int(state));
    qDebug().noquote() << QStringLiteral("ZegoCallback::OnAudioDeviceStateChanged: type=%1, id=%2, state=%3")
                              .arg(QString::number(int(deviceType)),
                                   textOf(deviceInfo.szDeviceId),
                                   QString::number(int(state)));
    emit m_signals->signal_deviceChanged(int(deviceType), textOf(deviceInfo.szDeviceId), state);
}

void ZegoCallback::OnVideoDeviceStateChanged(const ZEGO::AV::DeviceInfo &deviceInfo, ZEGO::AV::DeviceState state)
{
    zegoMediaLog("ZEGO callback OnVideoDeviceStateChanged, id=%s, name=%s, state=%d", deviceInfo.szDeviceId,
                 deviceInfo.szDeviceName, int(state));
    qDebug().noquote() << QStringLiteral("ZegoCallback::OnVideoDeviceStateChanged: type=camera, id=%1, state=%2")
                              .arg(textOf(deviceInfo.szDeviceId), QString::number(int(state)));
    emit m_signals->signal_deviceChanged(2, textOf(deviceInfo.szDeviceId), state);
}

void ZegoCallback::OnAudioVolumeChanged(ZEGO::AV::AudioDeviceType deviceType, const char *deviceId,
                                        ZEGO::AV::VolumeType volumeType, unsigned int volume, bool mute)
{
    zegoMediaLog("ZEGO callback OnAudioVolumeChanged, deviceType=%d, pszDeviceId=%s, volumeType=%d, volume=%u, "
                 "mute=%d",
                 int(deviceType), orEmpty(deviceId), int(volumeType), volume, int(mute));
    emit m_signals->signal_deviceVolumeChanged(deviceType, textOf(deviceId), volumeType, volume, mute);
}

void ZegoCallback::OnDeviceError(const char *deviceName, int errorCode)
{
    zegoMediaLog("ZEGO callback OnDeviceError, name=%s, errorCode=%d", orEmpty(deviceName), errorCode);
    qDebug().noquote() << "ZegoCallback::OnDeviceError: deviceName=" + textOf(deviceName)
                              + ",errorCode=" + QString::number(errorCode);
    emit m_signals->signal_deviceError(textOf(deviceName), errorCode);
}

void ZegoCallback::OnMixStreamEx(const ZEGO::MIXSTREAM::ZegoMixStreamResultEx &result, const char *mixStreamID,
                                 int seq)
{
    zegoMediaLog("ZEGO callback OnMixStreamEx, mixStreamID=%s, seq=%d", loggedId(mixStreamID).constData(), seq);
    qDebug().noquote() << "ZegoMixStreamCallback::OnMixStream: errorCode=" + QString::number(result.uiErrorCode);
    QStringList failed;
    for (int i = 0; result.ppStreamIDs && i < result.nStreamInfoCount; ++i)
        failed << textOf(result.ppStreamIDs[i]);
    emit m_signals->signal_mixStreamResult(int(result.uiErrorCode), failed);
}

void ZegoCallback::onRecvMediaSideInfo(const char *pszStreamID, const unsigned char *buf, int dataLen)
{
    unsigned int type = 0;
    const QString message = decodeSideInfo(buf, dataLen, &type);
    const QString stream = textOf(pszStreamID);
    qInfo().noquote() << "zego-channel:recv:" + loggedMessage(stream) + "," + QString::number(type) + ","
                             + loggedMessage(message) + ",datalen:" + QString::number(dataLen);
    emit m_signals->signal_recvMediaSideInfo(stream, message);
}

void ZegoCallback::endStall(QMap<QString, qint64> &starts, const QString &streamId, qint64 now, qint64 thresholdMs,
                            bool audio)
{
    qint64 start = 0;
    {
        QMutexLocker lock(&m_mutex);
        // An end consumes its start: one without a recorded start would count from the epoch, and
        // a repeated end would report the same stall again, stretched to now.
        start = starts.take(streamId);
    }
    if (start <= 0 || now - start <= thresholdMs)
        return;
    const QString userId = StreamContext::getUserIdFromStreamId(streamId);
    // On the main thread, which owns the device controller's mute flags.
    QMetaObject::invokeMethod(
        m_signals,
        [audio, userId, streamId, start, now] {
            const AdapterHost &devices = adapterHost();
            AVQualityReporter *reporter = AVQualityReporter::instance();
            if (audio && !devices.isAudioMuted(userId))
                reporter->updateAudioQuality(QString(), userId, streamId, start, now);
            else if (!audio && !devices.isVideoMuted(userId))
                reporter->updateVideoQuality(QString(), userId, streamId, start, now);
        },
        Qt::QueuedConnection);
}

void ZegoCallback::OnAVKitEvent(int event, ZEGO::AV::EventInfo *info)
{
    if (!info || event < 7 || event > 10)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const unsigned int count = std::min(info->uiInfoCount, 10u);
    for (unsigned int i = 0; i < count; ++i) {
        if (!info->arrInfoKey[i] || qstrcmp(info->arrInfoKey[i], "StreamID") != 0)
            continue;
        const QString stream = textOf(info->arrInfoValue[i]);
        switch (event) {
        case 9: {
            QMutexLocker lock(&m_mutex);
            m_audioStallStarts.insert(stream, now);
            break;
        }
        case 7: {
            QMutexLocker lock(&m_mutex);
            m_videoStallStarts.insert(stream, now);
            break;
        }
        case 10:
            endStall(m_audioStallStarts, stream, now, kAudioStallMs, true);
            break;
        case 8:
            endStall(m_videoStallStarts, stream, now, kVideoStallMs, false);
            break;
        }
    }
}
