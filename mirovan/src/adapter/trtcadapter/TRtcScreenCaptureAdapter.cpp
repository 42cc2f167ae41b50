/*
 * Shares a rectangle of the desktop as the TRTC sub stream, optionally with system sound. Starting
 * and moving the share both end in selectTarget(), which reapplies the sound mix, finds the
 * monitor, sets the encoder and hands the region to the engine. The region, bitrate and mix choice
 * are kept in members, so they can be set before a start and survive a pause in sending. m_stopped
 * records whether a share is wanted, while m_sending decides whether it may run; a pause in
 * sending halts the engine's capture but leaves m_stopped false.
 */
#include "adapter/trtcadapter/TRtcScreenCaptureAdapter.h"

#include "ClientContext.h"
#include "adapter/trtcadapter/TRtcStreamContext.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"

#include <media/trtc/TRTCCloud.h>

#include <QGuiApplication>
#include <QScreen>

std::function<QList<QRect>()> TRtcScreenCaptureAdapter::monitorSource;

QList<QRect> TRtcScreenCaptureAdapter::monitors()
{
    if (monitorSource)
        return monitorSource();
    QList<QRect> rects;
    // The order matters, because sourceNumber() turns a position in this list into the SDK's
    // source id.
    for (QScreen *screen : QGuiApplication::screens())
        rects << screen->geometry();
    return rects;
}

int TRtcScreenCaptureAdapter::sourceNumber(const QRect &area, const QList<QRect> &monitors)
{
    // The centre decides for an area that spans two monitors. With 1920x1080 monitors at x 0 and x
    // 1920, an 800x600 area at (2000,100) has its centre at (2399,399) and gives 2. Where monitors
    // overlap, the first match wins.
    const QPoint centre = area.center();
    for (int i = 0; i < monitors.size(); ++i)
        if (monitors.at(i).contains(centre))
            return i + 1;
    return 0;
}

bool TRtcScreenCaptureAdapter::usesWideResolution()
{
    ClientContext *client = ClientContext::instance();
    if (!client)
        return false;
    const int mode = client->getClassMode();
    if (mode == 2)
        return true;
    // Modes other than 2 and 4 are not wide. Mode 4 is wide unless one of the three small-class
    // values below applies, so "partial" gives false.
    if (mode != 4)
        return false;
    const QString small = client->getConfigValue(QStringLiteral("smallClassMode"));
    return small != QLatin1String("partial") && small != QLatin1String("super")
           && client->getSmallClassMode() != QLatin1String("largeGroupClass");
}

TRtcScreenCaptureAdapter::TRtcScreenCaptureAdapter(TRtcStreamContext *context) : TRtcCaptureAdapter(context) {}

TRtcScreenCaptureAdapter::~TRtcScreenCaptureAdapter()
{
    // Called from this destructor because virtual calls still reach this class's overrides here;
    // from the base destructor they no longer would.
    release();
}

void TRtcScreenCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate == m_bitrate && fps == m_fps)
        return;
    m_bitrate = bitrate;
    m_fps = fps;
    // A stopped capture just stores the values; the next start applies them through
    // selectTarget().
    if (!m_stopped)
        applyEncoderParameters();
}

void TRtcScreenCaptureAdapter::enablePreview(bool enable)
{
    mediaLogError("TRTC TRtcScreenCaptureAdapter::enablePreview, enabled=%d", int(enable));
}

void TRtcScreenCaptureAdapter::enableVideo(bool enable)
{
    zegoMediaLog("TRTC TRtcCaptureAdapter::enableVideo, enabled=%d, stopped=%d", int(enable), int(m_stopped));
    // Disabling ends a running share, but enabling starts nothing here; start() or
    // updateCaptureScreen() does that.
    if (!enable && !m_stopped)
        stop();
}

void TRtcScreenCaptureAdapter::enableAudio(bool)
{
    if (m_mixSpeaker && !m_stopped)
        applyMix(true);
}

void TRtcScreenCaptureAdapter::startCapture()
{
    // Starts with neither a preview window nor encoder settings, so selectTarget() has to follow
    // to supply the region and the encoding.
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->startScreenCapture(nullptr, TRTCVideoStreamTypeSub, nullptr);
    zegoMediaLog("TRTC set startScreenCapture");
    selectTarget();
}

void TRtcScreenCaptureAdapter::start()
{
    zegoMediaLog("TRTC TRtcScreenCaptureAdapter::start, stopped=%d, sendStreamEnabled=%d", int(m_stopped),
                 int(m_sending));
    // With sending off the call is dropped and m_stopped stays true, so turning sending on later
    // does not start the share by itself.
    if (!m_stopped || !m_sending)
        return;
    startCapture();
    m_stopped = false;
}

void TRtcScreenCaptureAdapter::stop()
{
    zegoMediaLog("TRTC TRtcScreenCaptureAdapter::stop, stopped=%d", int(m_stopped));
    if (m_stopped)
        return;
    // The exclusions end with the share, so callers must add their windows again for the next one.
    clearExcludedWindows();
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->stopScreenCapture();
    zegoMediaLog("TRTC set stopScreenCapture");
    // Ends the loopback but leaves m_mixSpeaker as it was, so the next start brings the sound
    // back.
    applyMix(false);
    m_stopped = true;
}

void TRtcScreenCaptureAdapter::reset()
{
    TRtcCaptureAdapter::reset();
    if (m_stopped)
        IScreenCapture::reset();
}

void TRtcScreenCaptureAdapter::enableSendStream(bool send)
{
    zegoMediaLog("TRTC TRtcCaptureAdapter::enableSendStream, enabled=%d, sendStreamEnabled=%d", int(send),
                 int(m_sending));
    if (send == m_sending)
        return;
    m_sending = send;
    if (m_stopped)
        return;
    muteLocalAudio(!(send && m_audioEnabled));
    // m_stopped stays false when the capture is halted here. That is how a later
    // enableSendStream(true) knows to restart it, with the remembered region.
    if (!(send && m_videoEnabled)) {
        if (trtc::ITRTCCloud *cloud = engine())
            cloud->stopScreenCapture();
        zegoMediaLog("TRTC set stopScreenCapture");
    } else {
        startCapture();
    }
}

bool TRtcScreenCaptureAdapter::setCaptureContent(const _CaptureContent &content)
{
    // Returns true when the content is unchanged and false when new content was stored; the engine
    // is not told here.
    if (content == m_captureContent)
        return true;
    m_captureContent = content;
    return false;
}

void TRtcScreenCaptureAdapter::updateCaptureScreen(const QPoint &position, const QSize &size)
{
    if (position == m_captureContent.screenPosition && size == m_captureContent.screenSize)
        return;
    zegoMediaLog("TRTC TRtcScreenCaptureAdapter::updateCaptureScreen, stopped=%d, x=%d, y=%d, width=%d, height=%d",
                 int(m_stopped), position.x(), position.y(), size.width(), size.height());
    m_captureContent.screenPosition = position;
    m_captureContent.screenSize = size;
    // The first region starts the share, provided sending is on; later ones retarget the running
    // capture without a restart.
    if (m_stopped)
        start();
    else
        selectTarget();
}

void TRtcScreenCaptureAdapter::enableSystemAudioMix(bool enable, int)
{
    if (enable == m_mixSpeaker)
        return;
    m_mixSpeaker = enable;
    applyMix(enable);
}

void TRtcScreenCaptureAdapter::addExcludedWindow(quintptr window)
{
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->addExcludedShareWindow(reinterpret_cast<TXView>(window));
    m_excludedWindows.append(window);
}

void TRtcScreenCaptureAdapter::addExcludedWindows(const QList<quintptr> &windows)
{
    for (quintptr window : windows)
        addExcludedWindow(window);
}

void TRtcScreenCaptureAdapter::removeExcludedWindow(quintptr window)
{
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->removeExcludedShareWindow(reinterpret_cast<TXView>(window));
    m_excludedWindows.removeOne(window);
}

void TRtcScreenCaptureAdapter::clearExcludedWindows()
{
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->removeAllExcludedShareWindow();
    m_excludedWindows.clear();
}

void TRtcScreenCaptureAdapter::applyMix(bool mix)
{
    // The context is told of the mix state even when there is no engine to apply it to.
    if (m_context)
        m_context->setMixSpeaker(mix);
    trtc::ITRTCCloud *cloud = engine();
    if (mix) {
        if (cloud) {
            cloud->startSystemAudioLoopback(nullptr);
            cloud->setSystemAudioLoopbackVolume(90);
        }
        zegoMediaLog("TRTC set startSystemAudioLoopback");
    } else {
        if (cloud)
            cloud->stopSystemAudioLoopback();
        zegoMediaLog("TRTC set stopSystemAudioLoopback");
    }
}

void TRtcScreenCaptureAdapter::selectTarget()
{
    applyMix(m_mixSpeaker);
    const QRect area(m_captureContent.screenPosition, m_captureContent.screenSize);
    RECT rect;
    rect.left = area.x();
    rect.top = area.y();
    // Right and bottom are exclusive edges here. For x 100 and width 800 this gives 900, whereas
    // QRect::right() would give 899 and lose a column.
    rect.right = area.x() + area.width();
    rect.bottom = area.y() + area.height();
    TRTCScreenCaptureSourceInfo source;
    source.type = TRTCScreenCaptureSourceTypeScreen;
    // Becomes 0 when the area's centre lies on no monitor.
    source.sourceId = sourceNumber(area, monitors());
    applyEncoderParameters();
    TRTCScreenCaptureProperty property;
    property.enableCaptureMouse = true;
    property.enableHighLight = false;
    property.enableHighPerformance = true;
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->selectScreenCaptureTarget(source, rect, property);
    zegoMediaLog("TRTC set selectScreenCaptureTarget");
}

void TRtcScreenCaptureAdapter::applyEncoderParameters()
{
    // The encoded size depends on the region's shape, which is why selectTarget() runs this again
    // after a move or resize.
    const QSize fitted = fitInto(m_captureContent.screenSize, m_encodedResolution);
    const TRTCVideoEncParam param = encoderParam(resolutionOf(fitted, usesWideResolution()));
    if (trtc::ITRTCCloud *cloud = engine())
        cloud->setSubStreamEncoderParam(param);
    zegoMediaLog("TRTC set setSubStreamEncoderParam, videoBitrate=%d kbps, videoFps=%d, videoResolution=%d",
                 int(param.videoBitrate), int(param.videoFps), param.videoResolution);
}
