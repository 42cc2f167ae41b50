/*
 * Turns capture switches into TRTC calls for the local user and works out encoder sizes and
 * settings. The send state is copied from the session at construction, then follows the session's
 * signal into the subclass's enableSendStream. SDK calls go through engine(), which gives null
 * once the context is gone, so each mute checks it first.
 */
#include "adapter/trtcadapter/TRtcCaptureAdapter.h"

#include "ClientContext.h"
#include "adapter/AdapterHost.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/trtcadapter/TRtcCameraCaptureAdapter.h"
#include "adapter/trtcadapter/TRtcScreenCaptureAdapter.h"
#include "adapter/trtcadapter/TRtcStreamContext.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "report/ReportContext.h"
#include "report/modules/PublishStateReporter.h"

#include <media/trtc/TRTCCloud.h>

namespace {

struct ResolutionRow
{
    int width;
    int height;
    int resolution;
};

// First row the size fits in; the last row takes every larger size.
const ResolutionRow kWideRows[] = {{160, 90, 100},   {256, 144, 102},  {320, 180, 104},
                                   {480, 270, 106},  {640, 360, 108},  {960, 540, 110},
                                   {1280, 720, 112}, {1920, 1080, 114}, {INT_MAX, INT_MAX, 112}};
const ResolutionRow kStandardRows[] = {{160, 120, 50}, {240, 180, 52}, {280, 210, 54}, {320, 240, 56},
                                       {400, 300, 58}, {480, 360, 60}, {640, 480, 62}, {INT_MAX, INT_MAX, 64}};

template <std::size_t N>
int lookUp(const ResolutionRow (&rows)[N], const QSize &size)
{
    // Rows must stay in ascending order, as the first fit wins: 1000x500 is too wide for 960x540
    // and gets the 1280x720 row, 112.
    for (const ResolutionRow &row : rows)
        if (size.width() <= row.width && size.height() <= row.height)
            return row.resolution;
    return rows[N - 1].resolution;
}

} // namespace

TRtcCaptureAdapter::TRtcCaptureAdapter(TRtcStreamContext *context) : m_context(context)
{
    if (StreamSession *session = StreamSession::instance()) {
        // Copied straight into the field, because enableSendStream is pure virtual here and the
        // subclass is not built yet.
        m_sending = session->isSendEnabled();
        connect(session, &StreamSession::signal_enableSendStream, this, &TRtcCaptureAdapter::enableSendStream);
    }
}

TRtcCaptureAdapter::~TRtcCaptureAdapter()
{
    // The subclass part is already destroyed here, so the context may use this pointer only as the
    // base type.
    if (m_context)
        m_context->releaseCaptureAdapter(this);
}

void TRtcCaptureAdapter::reset()
{
    // A running capture keeps its settings; stop must come first for a reset to have effect.
    if (!m_stopped)
        return;
    CaptureAdapter::reset();
    m_sending = false;
}

QString TRtcCaptureAdapter::getPublishUrl()
{
    const AdapterHost &host = adapterHost();
    if (!host.hasClassControl())
        return QString();
    // The runtime type picks the stream id, so a further subclass gets an empty string until it is
    // added here.
    if (qobject_cast<TRtcCameraCaptureAdapter *>(this))
        return host.cameraStreamId();
    if (qobject_cast<TRtcScreenCaptureAdapter *>(this))
        return host.screenStreamId();
    return QString();
}

std::shared_ptr<PublishStateReporter> TRtcCaptureAdapter::publishStateReporter()
{
    // Without a stream of this adapter there is nothing published to report.
    const QString stream = getPublishUrl();
    if (stream.isEmpty())
        return nullptr;
    return ReportContext::instance()->getPublishStateReporter(QStringLiteral("trtc"), stream);
}

trtc::ITRTCCloud *TRtcCaptureAdapter::engine() const
{
    return m_context ? m_context->engine() : nullptr;
}

void TRtcCaptureAdapter::muteLocalVideo(bool mute)
{
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->muteLocalVideo(mute);
    zegoMediaLog("TRTC set muteLocalVideo, mute=%d", int(mute));
}

void TRtcCaptureAdapter::muteLocalAudio(bool mute)
{
    // The log line below is written even when there is no engine to call.
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->muteLocalAudio(mute);
    zegoMediaLog("TRTC set muteLocalAudio, mute=%d", int(mute));
}

int TRtcCaptureAdapter::resolutionOf(const QSize &size, bool wide)
{
    return wide ? lookUp(kWideRows, size) : lookUp(kStandardRows, size);
}

QSize TRtcCaptureAdapter::fitInto(const QSize &source, const QSize &encoded)
{
    int width = source.width(), height = source.height();
    // Only height is compared, with 10% tolerance. For 1280x720, a 1920x1200 source becomes
    // 1152x720, while 1366x768 stays, since 768 is under 792.
    if (float(height) > float(encoded.height()) * 1.1f) {
        const int divisor = height <= 0 ? 1 : height;
        width = int(qint64(width) * encoded.height() / divisor);
        height = encoded.height();
    }
    return QSize(width - width % 2, height - height % 2);
}

TRTCVideoEncParam TRtcCaptureAdapter::encoderParam(int resolution) const
{
    TRTCVideoEncParam param;
    param.videoResolution = resolution;
    param.resMode = 0;
    param.videoFps = std::uint32_t(qMax(0, m_fps));
    // The stored rate is divided by 1000, so 1500000 gives 1500; qMax keeps a negative from
    // becoming a huge unsigned value.
    param.videoBitrate = std::uint32_t(qMax(0, m_bitrate / 1000));
    param.minVideoBitrate = 0;
    param.enableAdjustRes = true;
    return param;
}
