#include "adapter/agoraadapter/AgoraScreenCaptureAdapter.h"

#include "adapter/agoraadapter/AgoraStreamContext.h"
#include "adapter/trtcadapter/TRtcCaptureAdapter.h"

#include <media/agora/AgoraRtcEngine.h>

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QScreen>
#include <QWidget>

using namespace agora::rtc;

const char *const AgoraScreenCaptureAdapter::kErrorTexts[5] = {
    "CaptureErrorUnexpected", "CaptureErrorTargetUnspecified", "CaptureErrorTargetInvalid",
    "CaptureErrorCaptureFunctionFailed", "Unknown"};

AgoraScreenCaptureAdapter::AgoraScreenCaptureAdapter(AgoraStreamContext *context) : AgoraCaptureAdapter(context) {}

AgoraScreenCaptureAdapter::~AgoraScreenCaptureAdapter()
{
    stop();
}

QRect AgoraScreenCaptureAdapter::mainWindowScreen()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("MainWindow"))
            return QApplication::desktop()->screenGeometry(widget);
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void AgoraScreenCaptureAdapter::updateParameters(const QSize &area)
{
    IRtcEngine *rtc = engine();
    if (!rtc)
        return;
    // The capture area fitted into the encoded size, the same rule as the other engines'.
    const QSize fitted = TRtcCaptureAdapter::fitInto(area, m_encodedResolution);
    ScreenCaptureParameters params;
    params.dimensions.width = fitted.width();
    params.dimensions.height = fitted.height();
    params.frameRate = m_fps;
    params.bitrate = 0;
    rtc->updateScreenCaptureParameters(params);
}

void AgoraScreenCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate == m_bitrate && fps == m_fps)
        return;
    CaptureAdapter::setEncodedParameters(bitrate, fps);
    updateParameters(m_captureContent.screenSize);
}

void AgoraScreenCaptureAdapter::enableAudio(bool enable)
{
    AgoraCaptureAdapter::enableAudio(enable);
    if (m_mixSpeaker && !m_stopped)
        applyMix(m_mixSpeaker);
}

void AgoraScreenCaptureAdapter::applyMix(bool mix)
{
    setEngineParameters(mix ? QStringLiteral("{\"che.audio.loopback.recording\":true}")
                            : QStringLiteral("{\"che.audio.loopback.recording\":false}"));
    if (mix && !m_audioEnabled) {
        // Only the computer's sound goes out: the microphone's signal is muted, the stream is not.
        setEngineParameters(QStringLiteral("{\"che.audio.record.signal.mute\":true}"));
        muteLocalAudio(false);
    } else {
        setEngineParameters(QStringLiteral("{\"che.audio.record.signal.mute\":false}"));
        muteLocalAudio(!m_audioEnabled);
    }
}

bool AgoraScreenCaptureAdapter::startCaptureScreen()
{
    IRtcEngine *rtc = engine();
    muteLocalVideo(false);
    applyMix(m_mixSpeaker);
    const QSize fitted = TRtcCaptureAdapter::fitInto(m_captureContent.screenSize, m_encodedResolution);
    ScreenCaptureParameters params;
    params.dimensions.width = fitted.width();
    params.dimensions.height = fitted.height();
    params.frameRate = m_fps;
    params.bitrate = 0;
    const QRect screen = mainWindowScreen();
    Rectangle screenRect;
    screenRect.x = screen.x();
    screenRect.y = screen.y();
    screenRect.width = screen.width();
    screenRect.height = screen.height();
    Rectangle region;
    region.x = m_captureContent.screenPosition.x();
    region.y = m_captureContent.screenPosition.y();
    region.width = m_captureContent.screenSize.width();
    region.height = m_captureContent.screenSize.height();
    const int result = rtc ? rtc->startScreenCaptureByScreenRect(screenRect, region, params) : -ERR_NOT_INITIALIZED;
    qDebug() << "AgoraScreenCaptureAdapter::_startCaputerScreen ret:" << result;
    if (result != 0)
        emit signal_screenCaptureError(4, QLatin1String(kErrorTexts[3]));
    return result == 0;
}

void AgoraScreenCaptureAdapter::start()
{
    qDebug() << "AgoraScreenCaptureAdapter::start()";
    if (!m_stopped)
        return;
    enableLocalVideo(true);
    if (m_sending) {
        const bool started = startCaptureScreen();
        qDebug() << "--startCaptureScreen: ret=" << started;
    } else {
        muteLocalAudio(true);
        muteLocalVideo(true);
    }
    m_stopped = false;
}

void AgoraScreenCaptureAdapter::stop()
{
    qDebug() << "AgoraScreenCaptureAdapter::stop";
    if (m_stopped)
        return;
    IRtcEngine *rtc = engine();
    const int result = rtc ? rtc->stopScreenCapture() : -ERR_NOT_INITIALIZED;
    qDebug() << "--stoScreenCapture:ret=" << result;
    muteLocalAudio(true);
    muteLocalVideo(true);
    enableLocalVideo(false);
    setEngineParameters(QStringLiteral("{\"che.audio.loopback.recording\":false}"));
    setEngineParameters(QStringLiteral("{\"che.audio.record.signal.mute\":false}"));
    m_stopped = true;
}

void AgoraScreenCaptureAdapter::reset()
{
    AgoraCaptureAdapter::reset();
    if (m_stopped)
        IScreenCapture::reset();
}

void AgoraScreenCaptureAdapter::enableSendStream(bool send)
{
    qDebug() << "AgoraScreenCaptureAdapter::enableSendStream:" << send;
    if (send == m_sending)
        return;
    m_sending = send;
    if (m_stopped)
        return;
    if (send) {
        const bool started = startCaptureScreen();
        qDebug() << "--startCaptureScreen:" << started;
        return;
    }
    muteLocalAudio(true);
    if (IRtcEngine *rtc = engine())
        rtc->stopScreenCapture();
    muteLocalVideo(true);
}

bool AgoraScreenCaptureAdapter::setCaptureContent(const _CaptureContent &content)
{
    if (content == m_captureContent)
        return true;
    m_captureContent = content;
    return false;
}

void AgoraScreenCaptureAdapter::updateCaptureScreen(const QPoint &position, const QSize &size)
{
    if (position == m_captureContent.screenPosition && size == m_captureContent.screenSize)
        return;
    qDebug().noquote() << QStringLiteral("AgoraScreenCaptureAdapter::updateCaptureScreen x:%1 y:%2 w:%3 h:%4")
                              .arg(position.x())
                              .arg(position.y())
                              .arg(size.width())
                              .arg(size.height());
    m_captureContent.screenPosition = position;
    m_captureContent.screenSize = size;
    if (m_stopped)
        return;
    updateParameters(size);
    if (IRtcEngine *rtc = engine()) {
        Rectangle region;
        region.x = position.x();
        region.y = position.y();
        region.width = size.width();
        region.height = size.height();
        rtc->updateScreenCaptureRegion(region);
    }
}

void AgoraScreenCaptureAdapter::enableSystemAudioMix(bool enable, int)
{
    if (enable == m_mixSpeaker)
        return;
    m_mixSpeaker = enable;
    applyMix(enable);
}
