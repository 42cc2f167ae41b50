/*
 * Publishes a screen share on the SDK's auxiliary channel from one of two sources: the desktop
 * capture library or an external window provider. Pictures of both end in pushToDevice(), which
 * feeds the SDK's external capture device. start() runs the source, sets the encode size,
 * publishes and clears m_stopped last; stop() ends publishing before the source. Library errors
 * cross from its thread by signal and lead to a delayed, limited restart, which waits while the
 * desktop is locked. The source can be swapped during a share without touching the publishing.
 */
#include "adapter/zegoadapter/ZegoScreenCaptureAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"
#include "adapter/zegoadapter/ZegoExternalCaptureFactory.h"
#include "adapter/zegoadapter/ZegoMediaLog.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"
#include "report/ReportContext.h"
#include "report/modules/PublishStateReporter.h"
#include "utils/standardpath/StandardPath.h"

#include <media/zego/ZegoAVKit.h>
#include <media/zego/ZegoScreenCapture.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// Channel of the share's picture: bitrate, frame rate, encode size and publish target are all set
// here, while camera and microphone belong to the main channel.
constexpr int kAux = ZEGO::AV::PUBLISH_CHN_AUX;

// Hands one picture to the external device's client, all under the factory's mutex.
void pushToDevice(const char *data, unsigned int length, const AVE::VideoCaptureFormat &format,
                  unsigned long long time, unsigned int scale)
{
    ZegoExternalCaptureFactory *factory = ZegoStreamContext::externalCaptureFactory();
    if (!factory)
        return;
    // Held from the look-up of the device until its client has taken the picture, so code that
    // changes the device under the same mutex cannot do so in between. Without a device or client
    // the picture is dropped.
    std::lock_guard<std::mutex> lock(factory->mutex());
    ZegoExternalCaptureDevice *device = factory->device();
    AVE::VideoCaptureClient *client = device ? device->client() : nullptr;
    if (client)
        client->OnIncomingCapturedData(data, int(length), format, time, scale);
}

// The library's thread.
void onLibraryFrame(const char *data, unsigned int length, const zego_screencapture_video_frame_format *libraryFormat,
                    unsigned long long time, unsigned int scale, void *)
{
    if (!libraryFormat)
        return;
    AVE::VideoCaptureFormat format;
    format.width = libraryFormat->width;
    format.height = libraryFormat->height;
    // Only the first plane's stride is carried over.
    format.strides[0] = libraryFormat->strides[0];
    format.rotation = libraryFormat->rotation;
    // The number is taken over as it is, which relies on both libraries numbering their pixel
    // formats alike.
    format.pixel_format = AVE::VideoPixelFormat(libraryFormat->video_pixel_format);
    pushToDevice(data, length, format, time, scale);
}

// The library's thread: only a signal, queued to the adapter on the main thread.
void onLibraryError(int error, void *user)
{
    qDebug() << "zego_screencapture_capture_error_notify error:" << error;
    // The user pointer is the adapter that initCaptureLibrary() registered.
    if (auto *adapter = static_cast<ZegoScreenCaptureAdapter *>(user))
        emit adapter->signal_screenCaptureError(error, ZegoScreenCaptureAdapter::errorText(error));
}

} // namespace

ZegoScreenCaptureAdapter::ZegoScreenCaptureAdapter(ZegoStreamContext *context) : ZegoCaptureAdapter(context)
{
}

ZegoScreenCaptureAdapter::~ZegoScreenCaptureAdapter()
{
    // Stopped while whole: the base destructor's stop would leave the library or provider running.
    stop();
    m_excludedWindows.clear();
}

QString ZegoScreenCaptureAdapter::errorText(int code)
{
    static const char *const kTexts[] = {"CaptureErrorUnexpected", "CaptureErrorTargetUnspecified",
                                         "CaptureErrorTargetInvalid", "CaptureErrorCaptureFunctionFailed"};
    // Codes start at 1 and the table at 0, so code 3 gives the third text,
    // CaptureErrorTargetInvalid; 0 and 5 give Unknown.
    if (code >= 1 && code <= 4)
        return QLatin1String(kTexts[code - 1]);
    return QStringLiteral("Unknown");
}

// Limits the height to that of the set encode resolution, with a tenth of tolerance, and scales
// the width along. With a height of 1080 the limit is about 1188: an area of 1920x1180 is kept,
// one of 1920x1200 becomes 1728x1080. Only the height decides, so a very wide area keeps its
// width.
QSize ZegoScreenCaptureAdapter::encodeSizeFor(const QSize &area) const
{
    const int capHeight = m_encodedResolution.height();
    int width = area.width();
    int height = area.height();
    if (double(area.height()) > double(capHeight) * double(1.1f)) {
        height = capHeight;
        // Multiplied in 64 bits, so a large area cannot overflow before the division.
        width = int(qint64(area.width()) * capHeight / std::max(1, area.height()));
    }
    // An odd side loses one pixel, so 1367x769 becomes 1366x768.
    return QSize(width - width % 2, height - height % 2);
}

// True when the share takes over the main channel: the camera goes off there and the sound is
// published in its place. A missing client counts as the old kind of share, a missing context as
// no large class. start(), startPublish() and stop() each ask afresh, so the answer must hold for
// a whole share if the camera is to be restored.
bool ZegoScreenCaptureAdapter::replacesCamera() const
{
    ClientContext *client = ClientContext::instance();
    const bool newShare = client && client->isNewScreenShare();
    return !newShare && !(m_context && m_context->isForLargeClass());
}

void ZegoScreenCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate != m_bitrate) {
        m_bitrate = bitrate;
        ZEGO::AV::SetVideoBitrate(bitrate, kAux);
        zegoMediaLog("ZEGO set ZEGO::AV::SetVideoBitrate, bitrate=%d, channel=PUBLISH_CHN_AUX", bitrate);
    }
    // The capture library gets this rate only when startCaptureScreen() runs; during a share just
    // the encoder changes.
    if (fps != m_fps) {
        m_fps = fps;
        ZEGO::AV::SetVideoFPS(fps, kAux);
        zegoMediaLog("ZEGO set ZEGO::AV::SetVideoFPS, fps=%d, channel=PUBLISH_CHN_AUX", fps);
    }
}

void ZegoScreenCaptureAdapter::setEncodedResolution(const QSize &size)
{
    if (size == m_encodedResolution)
        return;
    // Also the height limit for encodeSizeFor(), so it shapes the sizes that start() and
    // updateCaptureScreen() send later.
    m_encodedResolution = size;
    ZEGO::AV::SetVideoEncodeResolution(size.width(), size.height(), kAux);
    zegoMediaLog("ZEGO set ZEGO::AV::SetVideoEncodeResolution, width=%d, height=%d, channel=PUBLISH_CHN_AUX",
                 size.width(), size.height());
}

bool ZegoScreenCaptureAdapter::setCaptureContent(const _CaptureContent &content)
{
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::setCaptureContent, x=%d, y=%d, w=%d, h=%d",
                 content.screenPosition.x(), content.screenPosition.y(), content.screenSize.width(),
                 content.screenSize.height());
    qDebug() << "ZegoScreenCaptureAdapter::setCaptureContent:screenPosition=" << content.screenPosition
             << ",screenSize=" << content.screenSize;
    // True means that nothing changed, false that new content was stored. Neither reaches the
    // capture library here; startCaptureScreen() sends the stored area.
    if (content == m_captureContent)
        return true;
    m_captureContent = content;
    return false;
}

void ZegoScreenCaptureAdapter::updateCaptureScreen(const QPoint &position, const QSize &size)
{
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::setCaptureContent, x=%d, y=%d, w=%d, h=%d", position.x(),
                 position.y(), size.width(), size.height());
    qDebug() << "ZegoScreenCaptureAdapter::updateCaptureScreen x:" << position.x() << " y:" << position.y()
             << " w:" << size.width() << " h:" << size.height();
    if (position == m_captureContent.screenPosition && size == m_captureContent.screenSize)
        return;
    // Compared before the new size is stored below. A mere move keeps the encode size and only
    // shifts the captured area.
    if (size != m_captureContent.screenSize) {
        const QSize encoded = encodeSizeFor(size);
        ZEGO::AV::SetVideoEncodeResolution(encoded.width(), encoded.height(), kAux);
        zegoMediaLog("ZEGO set ZEGO::AV::SetVideoEncodeResolution, width=%d, height=%d, channel=PUBLISH_CHN_AUX",
                     encoded.width(), encoded.height());
    }
    m_captureContent.screenPosition = position;
    m_captureContent.screenSize = size;
    // The library is told only while it is the running source; otherwise the stored area waits for
    // the next desktop start.
    if (!m_stopped && !m_externalScreenProvider)
        zego_screencapture_set_target_rect(nullptr, position.x(), position.y(), size.width(), size.height());
}

// Switching the mix off also sets the microphone back to m_audioEnabled, which is why stop() can
// call this whether or not the mix was on. The second argument is not used.
void ZegoScreenCaptureAdapter::enableSystemAudioMix(bool enable, int)
{
    ZEGO::AV::EnableMixSystemPlayout(enable);
    zegoMediaLog("ZEGO set ZEGO::AV::EnableMixSystemPlayout, enable=%d", int(enable));
    ZEGO::AV::MixSysPlayoutWithProperty(enable, 1);
    zegoMediaLog("ZEGO set ZEGO::AV::MixSysPlayoutWithProperty, enable=%d", int(enable));
    if (enable && !m_audioDeviceId.isEmpty()) {
        const QByteArray id = m_audioDeviceId.toUtf8();
        const int volume = ZEGO::AV::GetMicDeviceVolume(id.constData());
        ZEGO::AV::SetMicDeviceVolume(id.constData(), volume);
        zegoMediaLog("ZEGO set ZEGO::AV::SetMicDeviceVolume, volume=%d", volume);
    } else if (!enable) {
        ZEGO::AV::EnableMic(m_audioEnabled);
        zegoMediaLog("ZEGO set ZEGO::AV::EnableMic, enable=%d", int(m_audioEnabled));
    }
}

void ZegoScreenCaptureAdapter::setExternalScreenProvider(WindowSnapShotProvider *provider)
{
    // %p rather than %x: a pointer is 64 bits here and %x would print a cut or undefined value.
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::setExternalScreenProvider, provider=%p", static_cast<void *>(provider));
    // The same source again: restarting it would stop and start what already runs.
    if (provider == m_externalScreenProvider)
        return;
    // Only the source is swapped: m_stopped and the publishing stay as they are, so the stream
    // goes on under the same id.
    const bool running = !m_stopped;
    if (running) {
        // The source that runs now is stopped, a provider as well as the desktop capture.
        if (m_externalScreenProvider)
            stopProvider();
        else
            stopDefaultScreenCapture();
    }
    // Comes after the old source has stopped, because stopProvider() works on the provider held at
    // that moment, and before the new one starts for the same reason.
    IScreenCapture::setExternalScreenProvider(provider);
    if (!running)
        return;
    if (provider)
        startProvider();
    else
        startDefaultScreenCapture();
}

void ZegoScreenCaptureAdapter::addExcludedWindow(quintptr window)
{
    const std::uint64_t windows[] = {std::uint64_t(window)};
    // The last argument tells adding from removing: 1 here, 0 in removeExcludedWindow(). The list
    // mirrors what the library was told, so that clearExcludedWindows() can take it back; a window
    // added twice is listed twice.
    zego_screencapture_set_excluded_windows(windows, 1, 1);
    m_excludedWindows.append(window);
}

void ZegoScreenCaptureAdapter::addExcludedWindows(const QList<quintptr> &windows)
{
    for (quintptr window : windows)
        addExcludedWindow(window);
}

void ZegoScreenCaptureAdapter::removeExcludedWindow(quintptr window)
{
    const std::uint64_t windows[] = {std::uint64_t(window)};
    zego_screencapture_set_excluded_windows(windows, 1, 0);
    m_excludedWindows.removeOne(window);
}

void ZegoScreenCaptureAdapter::clearExcludedWindows()
{
    // Loops over a copy, since removeExcludedWindow() takes entries out of the member list on the
    // way.
    const QList<quintptr> windows = m_excludedWindows;
    for (quintptr window : windows)
        removeExcludedWindow(window);
    m_excludedWindows.clear();
}

void ZegoScreenCaptureAdapter::reset()
{
    ZegoCaptureAdapter::reset();
    // The screen side is reset only while no share runs, so a running one keeps its area and
    // source.
    if (m_stopped)
        IScreenCapture::reset();
}

void ZegoScreenCaptureAdapter::start()
{
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::start, stop=%d, externalScreenProvider=%d, streamId=%s, "
                 "sendStreamEnabled=%d",
                 int(m_stopped), int(m_externalScreenProvider != nullptr), m_publishStreamId.toUtf8().constData(),
                 int(m_sending));
    qDebug() << "ZegoScreenCaptureAdapter::start() stopped:" << m_stopped;
    if (!m_stopped)
        return;
    // A new share starts with all its restarts and no old error; otherwise the next unlock would
    // restart the capture for an error of the share before.
    m_lastError = 0;
    m_desktopUnlocked = true;
    m_restartCount = 0;
    if (m_externalScreenProvider)
        startProvider();
    else
        startDefaultScreenCapture();
    // The camera gives up the main channel before startPublish() uses it for the sound.
    if (replacesCamera()) {
        ZEGO::AV::EnableCamera(false, ZEGO::AV::PUBLISH_CHN_MAIN);
        zegoMediaLog("ZEGO set ZEGO::AV::EnableCamera, enable=0, channel=PUBLISH_CHN_MAIN");
    }
    // Worked out from the current area on each start, as setCaptureContent() may have changed it
    // without telling the encoder.
    const QSize encoded = encodeSizeFor(m_captureContent.screenSize);
    ZEGO::AV::SetVideoEncodeResolution(encoded.width(), encoded.height(), kAux);
    zegoMediaLog("ZEGO set ZEGO::AV::SetVideoEncodeResolution, width=%d, height=%d, channel=PUBLISH_CHN_AUX",
                 encoded.width(), encoded.height());
    // Without a stream id, or with sending switched off, the source runs but nothing is published.
    if (!m_publishStreamId.isEmpty() && m_sending) {
        // A new share gets its own publish retries, as a camera start does; one whose retries ran
        // out before would otherwise never be retried again.
        m_retryCount = 0;
        startPublish();
    }
    // Set last: until then the provider's pictures are ignored by
    // onExternalScreenProviderDataAvailable().
    m_stopped = false;
}

void ZegoScreenCaptureAdapter::stop()
{
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::stop, stop=%d, externalScreenProvider=%d, streamId=%s",
                 int(m_stopped), int(m_externalScreenProvider != nullptr), m_publishStreamId.toUtf8().constData());
    qDebug() << "ZegoScreenCaptureAdapter::stop() stopped:" << m_stopped;
    // Makes a second stop harmless, such as the destructor's after an explicit one.
    if (m_stopped)
        return;
    if (replacesCamera()) {
        // Goes back to the stored camera setting rather than simply on, so a camera that was off
        // stays off.
        ZEGO::AV::EnableCamera(m_videoEnabled, ZEGO::AV::PUBLISH_CHN_MAIN);
        zegoMediaLog("ZEGO set ZEGO::AV::EnableCamera, enable=%d, channel=PUBLISH_CHN_MAIN", int(m_videoEnabled));
    }
    enableSystemAudioMix(false, 0);
    // Publishing ends while the source still runs, so the stream is not left without pictures
    // first.
    stopPublish();
    if (m_externalScreenProvider)
        stopProvider();
    else
        stopDefaultScreenCapture();
    m_stopped = true;
    m_lastError = 0;
}

void ZegoScreenCaptureAdapter::startPublish()
{
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::startPublish");
    const QByteArray id = m_publishStreamId.toUtf8();
    // A large class with a server address publishes to that address, a slash and the stream id, so
    // s1 goes to the address followed by /s1. In other cases the target is cleared, or one set
    // earlier would still apply.
    if (m_context && m_context->isForLargeClass() && !m_context->streamServerUrl().isEmpty()) {
        const QByteArray target = (m_context->streamServerUrl() + QLatin1Char('/') + m_publishStreamId).toUtf8();
        ZEGO::AV::SetCustomPublishTarget(target.constData(), kAux);
        zegoMediaLog("ZEGO set ZEGO::AV::SetCustomPublishTarget, rtmpurl=%s, channel=PUBLISH_CHN_AUX",
                     target.constData());
    } else {
        ZEGO::AV::SetCustomPublishTarget(nullptr, kAux);
        zegoMediaLog("ZEGO set ZEGO::AV::SetCustomPublishTarget, rtmpurl=null, channel=PUBLISH_CHN_AUX");
    }
    ZEGO::AV::StartPublish2(id.constData(), id.constData(), 0, nullptr, kAux);
    zegoMediaLog("ZEGO set ZEGO::AV::StartPublish2, streamid=%s, channel=PUBLISH_CHN_AUX", id.constData());
    // The auxiliary channel carries the picture; the sound goes out on the main one under a name
    // of its own, audio_s1 for the stream s1. Players of an image stream rely on this prefix when
    // they stop.
    if (replacesCamera()) {
        const QByteArray audio = QByteArrayLiteral("audio_") + id;
        ZEGO::AV::EnableMic(m_audioEnabled);
        zegoMediaLog("ZEGO set ZEGO::AV::EnableMic, enable=%d", int(m_audioEnabled));
        ZEGO::AV::StartPublish2(audio.constData(), audio.constData(), 0, nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
        zegoMediaLog("ZEGO set ZEGO::AV::StartPublish2, streamid=%s, channel=PUBLISH_CHN_MAIN", audio.constData());
    }
    reportPublishStarted();
}

void ZegoScreenCaptureAdapter::stopPublish()
{
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::stopPublish");
    // The custom target is taken away with the stream, so it cannot carry over to another publish
    // on this channel. The stream id is kept for the next start().
    ZEGO::AV::SetCustomPublishTarget(nullptr, kAux);
    zegoMediaLog("ZEGO set ZEGO::AV::SetCustomPublishTarget, rtmpurl=null, channel=PUBLISH_CHN_AUX");
    ZEGO::AV::StopPublish(0, nullptr, kAux);
    zegoMediaLog("ZEGO set ZEGO::AV::StopPublish, channel=PUBLISH_CHN_AUX");
    reportPublishStopped();
}

// Needs a provider to be set. Connected before the start so that the first picture is not missed;
// the unique connection keeps a repeated call from handling each picture twice.
void ZegoScreenCaptureAdapter::startProvider()
{
    connect(m_externalScreenProvider, &WindowSnapShotProvider::signal_imageAvailable, this,
            &ZegoScreenCaptureAdapter::onExternalScreenProviderDataAvailable, Qt::UniqueConnection);
    m_externalScreenProvider->start();
}

void ZegoScreenCaptureAdapter::stopProvider()
{
    // Disconnected before the stop, so pictures the provider signals while stopping are no longer
    // handled.
    disconnect(m_externalScreenProvider, &WindowSnapShotProvider::signal_imageAvailable, this,
               &ZegoScreenCaptureAdapter::onExternalScreenProviderDataAvailable);
    m_externalScreenProvider->stop();
}

void ZegoScreenCaptureAdapter::startDefaultScreenCapture()
{
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::startDefaultScreenCapture");
    // The library must be initialised with its callbacks in place before the capture starts, or
    // early pictures and errors would be lost.
    initCaptureLibrary();
    qDebug() << "--startCaptureScreen:" << startCaptureScreen();
}

void ZegoScreenCaptureAdapter::stopDefaultScreenCapture()
{
    zegoMediaLog("ZEGO ZegoScreenCaptureAdapter::stopDefaultScreenCapture");
    // Done while the library is still initialised. The list is empty afterwards, so windows to be
    // left out must be added again for the next desktop capture, also after a swap to a provider
    // and back.
    clearExcludedWindows();
    zego_screencapture_stop_capture();
    uninitCaptureLibrary();
}

void ZegoScreenCaptureAdapter::initCaptureLibrary()
{
    qDebug() << "ZegoScreenCaptureAdapter::_init";
    const QByteArray folder = (getDataLocationPath() + QStringLiteral("/zegolog/")).toUtf8();
    zego_screencapture_set_log_level(4, folder.constData());
    // Needs no user pointer, since pictures go to the context's shared factory; the error callback
    // below gets this adapter.
    zego_screencapture_reg_captured_frame_available_notify(&onLibraryFrame, nullptr);
    zego_screencapture_reg_capture_error_notify(&onLibraryError, this);
    zego_screencapture_enable_click_animation(1);
    zego_screencapture_init();
    // Connections of an earlier initialisation go first, or each error and each unlock would be
    // handled twice.
    for (const QMetaObject::Connection &connection : qAsConst(m_libraryConnections))
        disconnect(connection);
    m_libraryConnections.clear();
    // Sender and receiver are the same object, but Qt compares the emitting thread with the
    // receiver's: a signal from the library's thread is queued to the adapter's own.
    m_libraryConnections << connect(this, &CaptureAdapter::signal_screenCaptureError, this,
                                    &ZegoScreenCaptureAdapter::onScreenCaptureError);
    m_libraryConnections << connect(NotificationCenter::instance(), &NotificationCenter::signal_unlockDesktop, this,
                                    &ZegoScreenCaptureAdapter::onUnlockDesktop);
    m_libraryConnections << connect(NotificationCenter::instance(), &NotificationCenter::signal_lockDesktop, this,
                                    &ZegoScreenCaptureAdapter::onLockDesktop);
}

void ZegoScreenCaptureAdapter::uninitCaptureLibrary()
{
    qDebug() << "ZegoScreenCaptureAdapter::_uninit";
    // The callbacks are withdrawn before the library is released, so it keeps no pointer to this
    // adapter.
    zego_screencapture_reg_captured_frame_available_notify(nullptr, nullptr);
    zego_screencapture_reg_capture_error_notify(nullptr, nullptr);
    zego_screencapture_uninit();
    for (const QMetaObject::Connection &connection : qAsConst(m_libraryConnections))
        disconnect(connection);
    m_libraryConnections.clear();
}

bool ZegoScreenCaptureAdapter::startCaptureScreen()
{
    qDebug() << "ZegoScreenCaptureAdapter::_startCaputerScreen";
    // Rate and area are set before the capture starts, the cursor after it. The null window makes
    // the rectangle apply to the desktop.
    zego_screencapture_set_fps(m_fps);
    zego_screencapture_set_target_window(nullptr);
    zego_screencapture_set_target_rect(nullptr, m_captureContent.screenPosition.x(),
                                       m_captureContent.screenPosition.y(), m_captureContent.screenSize.width(),
                                       m_captureContent.screenSize.height());
    zego_screencapture_start_capture();
    zego_screencapture_set_cursor_visible(1);
    // Says nothing about success: failures of the library arrive later through onLibraryError().
    return true;
}

// Sends neither area nor rate again and leaves the library initialised with its callbacks.
void ZegoScreenCaptureAdapter::restartCapture()
{
    zego_screencapture_stop_capture();
    zego_screencapture_start_capture();
}

void ZegoScreenCaptureAdapter::onScreenCaptureError(int error, const QString &errorString)
{
    zegoMediaLog("ZEGO callback onScreenCaptureError, err=%d, errStr=%s", error, errorString.toUtf8().constData());
    // Kept after a timed restart too, so onUnlockDesktop() knows that something went wrong since
    // the start or the last unlock.
    m_lastError = error;
    // The conditions are checked when the delay is over, not when the error comes, so a stop, a
    // swap or a lock in between still counts. With this object as context, Qt drops the call if
    // the adapter is destroyed first.
    QTimer::singleShot(kRestartDelayMs, this, [this] {
        // Only while the desktop is still the source: once a provider took over, the library is
        // released, and a restart would leave a desktop capture running that no stop ends.
        if (m_stopped || m_externalScreenProvider || !m_desktopUnlocked || m_restartCount >= kMaxRestarts)
            return;
        // Counted over all errors since the start or the last unlock; a restart that works does
        // not give the count back.
        ++m_restartCount;
        restartCapture();
    });
}

void ZegoScreenCaptureAdapter::onLockDesktop()
{
    // Delayed restarts that come due while locked do nothing and use up no attempt;
    // onUnlockDesktop() makes up for them.
    m_desktopUnlocked = false;
}

void ZegoScreenCaptureAdapter::onUnlockDesktop()
{
    m_desktopUnlocked = true;
    m_restartCount = 0;
    // Restarts at once if an error was noted, and clears it so that the next unlock does not
    // restart again. No check for a provider is needed, because uninitCaptureLibrary() cuts this
    // connection when the desktop stops being the source.
    if (!m_stopped && m_lastError > 0) {
        m_lastError = 0;
        restartCapture();
    }
}

void ZegoScreenCaptureAdapter::onExternalScreenProviderDataAvailable()
{
    // A picture may still come while start() has not finished or after the share has ended; it is
    // dropped.
    if (!m_externalScreenProvider || m_stopped)
        return;
    uchar *data = nullptr;
    int width = 0;
    int height = 0;
    // A failed grab or an empty picture just skips this frame; the next signal tries again.
    if (!m_externalScreenProvider->captureImage(data, width, height) || !data || width <= 0 || height <= 0)
        return;
    AVE::VideoCaptureFormat format;
    format.width = width;
    format.height = height;
    // Four bytes per pixel and no padding between rows: 1920x1080 has a stride of 7680 and a
    // length of 8294400 bytes.
    format.strides[0] = 4 * width;
    format.pixel_format = AVE::PIXEL_FORMAT_BGRA32;
    // Milliseconds of the monotonic clock, as the tick count since boot: a wall-clock step would
    // hand the encoder time stamps that run backwards.
    QElapsedTimer clock;
    // Started anew for each picture only to read the present moment; the time passed on counts
    // from the clock's fixed reference, not from this start.
    clock.start();
    // The final 1000 is the time scale, a thousand units to the second, and matches the
    // milliseconds before it.
    pushToDevice(reinterpret_cast<const char *>(data), unsigned(width * height * 4), format,
                 (unsigned long long)clock.msecsSinceReference(), 1000);
}
