/*
 * Keeps one stream's settings and drives the SDK's publish channel from them. The preview switch,
 * the send switch and the stream id are only stored while stopped, and start() applies them;
 * device, encoding, camera and microphone changes go to the SDK at once. A publish runs when the
 * adapter is started, sending is on and an id is set, whichever of these comes last. The SDK's
 * answer returns through onPublishStateUpdated, which publishes again after some errors.
 * Subclasses can replace the channel and the virtual start and stop steps.
 */
#include "adapter/zegoadapter/ZegoCaptureAdapter.h"

#include "adapter/zegoadapter/ZegoErrors.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"
#include "report/ReportContext.h"
#include "report/modules/PublishStateReporter.h"

#include <media/zego/ZegoAVKit.h>

#include <QDebug>

namespace {

// A device id as the SDK takes it: null for none.
struct DeviceIdArg
{
    // The object owns the UTF-8 bytes that get() points into, so callers keep it as a named local
    // until their SDK calls are done.
    explicit DeviceIdArg(const QString &id) : bytes(id.toUtf8()), empty(id.isEmpty()) {}
    const char *get() const { return empty ? nullptr : bytes.constData(); }
    // An empty id gives the SDK a null pointer but the log the word "null", because a null passed
    // for %s is undefined.
    const char *logged() const { return empty ? "null" : bytes.constData(); }
    QByteArray bytes;
    bool empty;
};

void setMicrophone(const QString &id)
{
    const DeviceIdArg device(id);
    ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Input, device.get());
    // Level notifications are tied to this device id, so the same id must later be passed to
    // stopMicrophoneLevels.
    ZEGO::AV::SetAudioVolumeNotify(ZEGO::AV::AudioDevice_Input, device.get());
    zegoMediaLog("ZEGO set ZEGO::AV::SetAudioDevice, micDev=%s", device.logged());
}

void stopMicrophoneLevels(const QString &id)
{
    const DeviceIdArg device(id);
    ZEGO::AV::StopAudioVolumeNotify(ZEGO::AV::AudioDevice_Input, device.get());
}

} // namespace

ZegoCaptureAdapter::ZegoCaptureAdapter(ZegoStreamContext *context) : m_context(context)
{
}

ZegoCaptureAdapter::~ZegoCaptureAdapter()
{
    stopMicrophoneLevels(m_audioDeviceId);
    // Virtual calls made from here reach this class's versions, not a subclass's. A subclass that
    // needs its own stop steps calls stop() in its own destructor, after which this call returns
    // at once.
    stop();
    if (m_context)
        m_context->forgetCaptureAdapter(this);
}

void ZegoCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    zegoMediaLog("ZEGO ZegoCaptureAdapter::setDeviceId, videoId=%s, audioId=%s", videoDeviceId.toUtf8().constData(),
                 audioDeviceId.toUtf8().constData());
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    qDebug().noquote() << "ZegoCaptureAdapter::setDeviceId: videoDeviceId=" + videoDeviceId
                              + ", audioDeviceId=" + audioDeviceId;
    // Both comparisons are made before the base call takes over the new ids; afterwards there
    // would be no difference left to see.
    const bool videoChanged = videoDeviceId != m_videoDeviceId;
    const bool audioChanged = audioDeviceId != m_audioDeviceId;
    // m_audioDeviceId still holds the old microphone here, the one whose notifications have to
    // end.
    if (audioChanged)
        stopMicrophoneLevels(m_audioDeviceId);
    CaptureAdapter::setDeviceId(videoDeviceId, audioDeviceId);
    if (videoChanged) {
        const DeviceIdArg device(videoDeviceId);
        ZEGO::AV::SetVideoDevice(device.get(), ZEGO::AV::PUBLISH_CHN_MAIN);
        zegoMediaLog("ZEGO set ZEGO::AV::SetVideoDevice, dev=%s", device.logged());
    }
    if (audioChanged) {
        setMicrophone(audioDeviceId);
        // Comes after the switch, so that the mute is refreshed with the new microphone in place.
        if (m_context)
            m_context->refreshMicrophoneMute();
    }
}

void ZegoCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    // Each value is sent only when it changes: going from 800 and 15 to 800 and 20 sends the frame
    // rate alone. The bitrate is stored first because applyVideoBitrate reads the member.
    if (bitrate != m_bitrate) {
        m_bitrate = bitrate;
        applyVideoBitrate();
    }
    if (fps != m_fps) {
        m_fps = fps;
        ZEGO::AV::SetVideoFPS(fps, ZEGO::AV::PUBLISH_CHN_MAIN);
        zegoMediaLog("ZEGO set ZEGO::AV::SetVideoFPS, fps=%d", fps);
    }
}

void ZegoCaptureAdapter::setEncodedResolution(const QSize &size)
{
    if (size == m_encodedResolution)
        return;
    m_encodedResolution = size;
    qDebug() << "Zego setEncodeResolution,width:" << size.width() << ",heigh:" << size.height();
    ZEGO::AV::SetVideoEncodeResolution(size.width(), size.height(), ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::SetVideoEncodeResolution, width=%d, height=%d", size.width(), size.height());
}

bool ZegoCaptureAdapter::addPublishStream(const QString &streamId)
{
    // Adding the current stream again succeeds without interrupting it.
    if (streamId == m_publishStreamId)
        return true;
    // Ids must fit the SDK's 512-byte text members: a longer one is refused rather than cut.
    if (streamId.toUtf8().size() > ZegoStreamContext::kMaxIdBytes) {
        qWarning().noquote() << "[ERROR] ZegoCaptureAdapter::addPublishStream: stream id over "
                                    + QString::number(ZegoStreamContext::kMaxIdBytes) + " bytes refused: " + streamId;
        return false;
    }
    // While stopped or not sending, the id is only remembered, and start() or
    // enableSendStream(true) publishes it later. An empty id ends the running publish and starts
    // none.
    m_publishStreamId = streamId;
    if (!m_stopped && m_sending) {
        // Its own channel: the screen's stream change must not stop the camera's main channel.
        ZEGO::AV::StopPublish(0, nullptr, publishChannel());
        if (!streamId.isEmpty())
            startPublish();
    }
    return true;
}

void ZegoCaptureAdapter::removePublishStream(const QString &streamId)
{
    // With "a" publishing, removing "b" changes nothing, since the stored id stays set; removing
    // "a" clears it and the publish stops.
    if (streamId == m_publishStreamId)
        m_publishStreamId.clear();
    if (m_publishStreamId.isEmpty() && !m_stopped)
        stopPublish();
}

void ZegoCaptureAdapter::clearPublishStreams()
{
    m_publishStreamId.clear();
    if (!m_stopped)
        stopPublish();
}

void ZegoCaptureAdapter::enablePreview(bool enable)
{
    if (enable == m_previewEnabled)
        return;
    // Stored before the stopped test, so that a choice made while stopped takes effect in start().
    m_previewEnabled = enable;
    if (m_stopped)
        return;
    if (enable) {
        startPreview();
    } else {
        emit signal_captureStop();
        ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
        zegoMediaLog("ZEGO set ZEGO::AV::StopPreview");
    }
}

void ZegoCaptureAdapter::enableVideo(bool enable)
{
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    if (!enable)
        emit signal_captureStop();
    // Sent even while stopped; start() sends the stored value again.
    ZEGO::AV::EnableCamera(enable, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableCamera, enable=%d", int(enable));
}

void ZegoCaptureAdapter::enableAudio(bool enable)
{
    if (enable == m_audioEnabled)
        return;
    qDebug() << "ZegoCaptureAdapter::enableAudio:" << enable;
    m_audioEnabled = enable;
    ZEGO::AV::EnableMic(enable);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableMic, enable=%d", int(enable));
}

void ZegoCaptureAdapter::enableSendStream(bool send)
{
    if (send == m_sending)
        return;
    // The id is kept when sending goes off, so switching it on again resumes the same stream, and
    // the preview is left alone.
    m_sending = send;
    if (m_stopped)
        return;
    if (send)
        startPublish();
    else
        stopPublish();
}

bool ZegoCaptureAdapter::isPublishingStream(const QString &streamId)
{
    // Compares with the stored id only, so the answer does not depend on being started or sending.
    // The empty test keeps "no stream" from matching an empty argument.
    return !streamId.isEmpty() && streamId == m_publishStreamId;
}

void ZegoCaptureAdapter::start()
{
    if (!m_stopped)
        return;
    if (m_previewEnabled)
        startPreview();
    qDebug() << "micsound:ZegoCaptureAdapter::start:audioenabled:" << m_audioEnabled;
    if (!m_videoEnabled)
        emit signal_captureStop();
    ZEGO::AV::EnableCamera(m_videoEnabled, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableCamera, enable=%d", int(m_videoEnabled));
    ZEGO::AV::EnableMic(m_audioEnabled);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableMic, enable=%d", int(m_audioEnabled));
    if (!m_publishStreamId.isEmpty() && m_sending) {
        // A fresh start gets the full number of retries, whatever the last run used up.
        m_retryCount = 0;
        startPublish();
    }
    m_stopped = false;
}

void ZegoCaptureAdapter::stop()
{
    // Makes repeated stops harmless, such as release() followed by the destructor. The stream id
    // survives a stop, so the next start() publishes it again.
    if (m_stopped)
        return;
    emit signal_captureStop();
    ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    stopPublish();
    m_stopped = true;
}

bool ZegoCaptureAdapter::isStopped()
{
    return m_stopped;
}

void ZegoCaptureAdapter::release()
{
    stop();
}

void ZegoCaptureAdapter::reset()
{
    // Settings are cleared only while stopped, so they never vanish under a running channel.
    if (!m_stopped)
        return;
    CaptureAdapter::reset();
    m_publishStreamId.clear();
}

void ZegoCaptureAdapter::startPreview()
{
    qDebug() << "ZegoCaptureAdapter::startPreview";
    ZEGO::AV::SetAudioBitrate(25000);
    ZEGO::AV::SetCapturePipelineScaleMode(1);
    ZEGO::AV::StartPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::StartPreview");
}

void ZegoCaptureAdapter::startPublish()
{
    qDebug().noquote() << "ZegoCaptureAdapter::startPublish:" + m_publishStreamId;
    const QByteArray id = m_publishStreamId.toUtf8();
    if (m_context && m_context->isForLargeClass() && !m_context->streamServerUrl().isEmpty()) {
        // A server URL U and the stream id s1 give the target U/s1.
        const QByteArray target = (m_context->streamServerUrl() + QLatin1Char('/') + m_publishStreamId).toUtf8();
        ZEGO::AV::SetCustomPublishTarget(target.constData(), ZEGO::AV::PUBLISH_CHN_MAIN);
        zegoMediaLog("ZEGO set ZEGO::AV::SetCustomPublishTarget, rtmp=%s", target.constData());
    } else {
        // Clears a target left by an earlier publish, which would otherwise still apply to this
        // one.
        ZEGO::AV::SetCustomPublishTarget(nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    }
    qDebug() << "ZegoCaptureAdapter::startPublish  ZEGO::AV::StartPublish2";
    ZEGO::AV::StartPublish2(id.constData(), id.constData(), 0, nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::StartPublish2, streamId=%s", id.constData());
    reportPublishStarted();
}

void ZegoCaptureAdapter::stopPublish()
{
    qDebug() << "ZegoCaptureAdapter::stopPublish";
    ZEGO::AV::SetCustomPublishTarget(nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO::AV::StopPublish(0, nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::StopPublish");
    reportPublishStopped();
}

void ZegoCaptureAdapter::reportPublishStarted()
{
    // Remembered at each start, retries included, so that the stop report names the same stream
    // even after the id has changed.
    m_reportedStream = m_publishStreamId;
    if (const auto reporter = ReportContext::instance()->getPublishStateReporter(QStringLiteral("zego"), m_publishStreamId))
        reporter->startPublish();
}

void ZegoCaptureAdapter::reportPublishStopped()
{
    // The started stream, not the stored id: a removal clears the id first, and its stop would
    // go unreported and silence the stream's next start report.
    if (const auto reporter = ReportContext::instance()->getPublishStateReporter(QStringLiteral("zego"), m_reportedStream))
        reporter->stopPublish();
}

void ZegoCaptureAdapter::applyVideoBitrate()
{
    ZEGO::AV::SetVideoBitrate(m_bitrate, ZEGO::AV::PUBLISH_CHN_MAIN);
    zegoMediaLog("ZEGO set ZEGO::AV::SetVideoBitrate, bitrate=%d", m_bitrate);
}

void ZegoCaptureAdapter::onPublishStateUpdated(const QString &streamId, int state, int index)
{
    // Only this adapter's own stream on its own channel counts: another stream's successes would
    // reset the count, and its errors republish this one, so the retries would never end.
    if (streamId != m_publishStreamId || index != publishChannel())
        return;
    if (state == 0) {
        m_retryCount = 0;
        return;
    }
    // Neither success nor error here: the retry count stays as it is.
    if (state == 1)
        return;
    qDebug().noquote() << "ZegoCaptureAdapter::onPublishStateUpdated error, errorCode=" + QString::number(state)
                              + "error msg=" + zegoErrorText(state);
    if (!isRetryableZegoError(state))
        return;
    // An error can arrive after a stop, after sending went off, or with no stream set, where an
    // empty id matches the empty stored one; none of these may start a publish.
    if (m_stopped || m_publishStreamId.isEmpty() || !m_sending)
        return;
    // With a limit of 5, the first five errors in a row raise the count from 0 to 5 and publish
    // again at once; the sixth only logs. A success or a new start() sets the count back to 0.
    if (m_retryCount < kMaxPublishRetries) {
        ++m_retryCount;
        qDebug() << "ZegoCaptureAdapter::onPublishStateUpdated error, try count=" << m_retryCount;
        startPublish();
    } else {
        qDebug() << "ZegoCaptureAdapter::onPublishStateUpdated error, reach max try count, stop try";
    }
}
