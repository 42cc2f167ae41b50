/*
 * Carries the SDK's live capture and live player interfaces on the media engine. Each object wraps
 * one engine publisher or player: the client's calls go down to it, and its reports come back
 * through the listener methods, which turn them into the SDK's codes and records before they reach
 * the client's callback. A mutex in each object guards the callback pointers and the latest
 * statistics, because reports and client calls may overlap. Objects can be created only while the
 * engine runs, and they end with Release, which lets go of the engine's object and then deletes
 * the wrapper.
 */
#include "media/qormedia/QorMediaLive.h"

#include "media/engine/MediaEngine.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace QorMediaSdk {

namespace {

using mediaengine::Engine;

// Building a std::string from a null pointer is undefined, so null becomes the empty string here.
// SetMicrophone(nullptr) thus ends up at the default microphone.
std::string text(const char *value)
{
    return value ? std::string(value) : std::string();
}

// The statistics records are read by byte position; the live meanings are listed in the header.
template <typename Record>
void putFloat(Record &record, std::size_t offset, float value)
{
    // Copied byte by byte because an offset need not suit a float's alignment or match the
    // record's declared field. Nothing is checked here: the caller keeps offset + 4 within the
    // record. The same holds for putUint.
    std::memcpy(reinterpret_cast<std::uint8_t *>(&record) + offset, &value, sizeof value);
}

template <typename Record>
void putUint(Record &record, std::size_t offset, std::uint32_t value)
{
    std::memcpy(reinterpret_cast<std::uint8_t *>(&record) + offset, &value, sizeof value);
}

// Takes the device marked as default, or the first in the list if none is marked. With no
// microphone at all the result is empty.
std::string defaultMicrophone()
{
    const auto microphones = Engine::instance().devices(mediaengine::DeviceKind::Microphone);
    for (const auto &device : microphones)
        if (device.isDefault)
            return device.id;
    return microphones.empty() ? std::string() : microphones.front().id;
}

// A camera that fails to open and one that is lost later give the same code, so the client cannot
// tell them apart. The switch has no default, which lets a compiler warn when the engine gains an
// event; a value outside the list gives 0.
int liveEventOf(mediaengine::CaptureEvent event)
{
    using E = mediaengine::CaptureEvent;
    switch (event) {
    case E::CameraOpened: return LIVE_EVENT_CAMERA_OPENED;
    case E::MicrophoneOpened: return LIVE_EVENT_MICROPHONE_OPENED;
    case E::PublishStarted: return LIVE_EVENT_PUBLISH_STARTED;
    case E::PublishStopped: return LIVE_EVENT_PUBLISH_STOPPED;
    case E::CameraClosed: return LIVE_EVENT_CAMERA_CLOSED;
    case E::CameraOpenFailed:
    case E::CameraLost: return LIVE_EVENT_CAMERA_OPEN_FAILED;
    case E::MicrophoneOpenFailed: return LIVE_EVENT_MICROPHONE_OPEN_FAILED;
    case E::NetworkLost: return LIVE_EVENT_NETWORK_ERROR;
    case E::NetworkResumed: return LIVE_EVENT_NETWORK_RESUMED;
    case E::OverlayFinished: return LIVE_EVENT_OVERLAY_FILE_COMPLETION;
    }
    return 0;
}

// A player still waiting for its stream is reported as LIVE_PLAY_END_OF_STREAM, so that code can
// also come before anything has played. LIVE_PLAY_CONNECTED comes with Started, and the first
// picture has a code of its own.
int livePlayStatusOf(mediaengine::PlayerStatus status)
{
    using S = mediaengine::PlayerStatus;
    switch (status) {
    case S::Connecting: return LIVE_PLAY_CONNECTING;
    case S::WaitingForStream: return LIVE_PLAY_END_OF_STREAM;
    case S::Started: return LIVE_PLAY_CONNECTED;
    case S::VideoRendering: return LIVE_PLAY_FIRST_VIDEO_FRAME;
    case S::Buffering: return LIVE_PLAY_BUFFERING;
    case S::Buffered: return LIVE_PLAY_BUFFERED;
    case S::Stopped: return LIVE_PLAY_STOPPED;
    }
    return 0;
}

// The publisher's video source is not set directly by the client but worked out from two flags,
// screen and virtual camera, so each method that changes one of them calls applySource afterwards.
class LiveCapture : public ILiveCapture, public mediaengine::PublisherListener
{
public:
    LiveCapture() : m_publisher(Engine::instance().createPublisher())
    {
        // The user's id is read once, when the capture is created.
        m_publisher->setUserId(Engine::instance().userId());
        m_publisher->setListener(this);
        // Until the first report arrives, GetStatistics returns a record of zeros.
        std::memset(&m_statistics, 0, sizeof m_statistics);
    }

    void SetCaptureCallback(ICaptureCallback *callback, void *user) override
    {
        // The listener methods hold the same lock while they call the client. When this returns,
        // no call to the former callback is still running and none will follow.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
        m_callbackUser = user;
    }
    int SetCamera(const char *cameraId) override
    {
        const std::string id = text(cameraId);
        m_virtualCamera = id == kVirtualCamera;
        // The virtual camera is no device of the engine, so its id is not passed on. Its pictures
        // come through PushVideoFrame, and applySource switches the publisher to take them.
        if (!m_virtualCamera)
            m_publisher->setCamera(id);
        applySource();
        return 0;
    }
    int SetMicrophone(const char *microphoneId) override
    {
        const std::string id = text(microphoneId);
        // The default is looked up at the time of the call; a default that changes later is not
        // followed from here.
        m_publisher->setMicrophone(id.empty() ? defaultMicrophone() : id);
        return 0;
    }
    int EnableCamera(bool enable) override { m_publisher->enableCamera(enable); return 0; }
    int SetCaptureSize(int width, int height, int fps) override
    {
        m_publisher->setCaptureSize(width, height, fps);
        return 0;
    }
    int SetVideoEncodeParam(int width, int height, int fps) override
    {
        m_publisher->setEncodeSize(width, height, fps);
        return 0;
    }
    int SetVideoBitrate(int kbps) override
    {
        // Kept here as well because onPublishStats reports it as the target rate.
        m_bitrate = kbps;
        m_publisher->setBitrate(kbps);
        return 0;
    }
    int SetVideoSource(int source) override
    {
        // Other values are refused before anything changes, so the source in use stays.
        if (source != LIVE_SOURCE_CAMERA && source != LIVE_SOURCE_SCREEN)
            return -1;
        m_screenSource = source == LIVE_SOURCE_SCREEN;
        applySource();
        return 0;
    }
    int SetScreenRegion(int x, int y, int width, int height, int) override
    {
        m_publisher->setScreenRegion(x, y, width, height);
        return 0;
    }
    int EnableSpeakerCapture(bool enable, const char *) override
    {
        m_publisher->enableSpeakerCapture(enable);
        return 0;
    }
    int SetPreviewWindow(WindowHandle window) override { m_publisher->setPreviewWindow(window); return 0; }
    int StartPreview() override
    {
        // Cleared before the preview starts, because the microphone's event that reports the
        // virtual camera as opened may follow at once. Each preview can so report it anew.
        m_virtualCameraOpened = false;
        m_publisher->startPreview();
        return 0;
    }
    int StopPreview(int) override { m_publisher->stopPreview(); return 0; }
    int SetPublishUrl(const char *url) override { m_publisher->setPublishKey(text(url)); return 0; }
    int StartPublish() override { m_publisher->startPublish(); return 0; }
    int StopPublish() override { m_publisher->stopPublish(); return 0; }
    // The engine has no connection of its own to drop: ending the push is the same.
    int DisconnectPublish() override { m_publisher->stopPublish(); return 0; }
    int MuteVideo(const char *, bool mute) override { m_publisher->muteVideo(mute); return 0; }
    int MuteAudio(bool mute) override { m_publisher->muteAudio(mute); return 0; }
    int EnablePushMode(bool) override { return 0; }
    int EnableBeauty(bool) override { return 0; }
    int SetBeautyLevel(float) override { return 0; }
    int SetMediaCallback(IMediaCallBack *callback, int kind, void *user) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mediaCallback = callback;
        m_mediaKind = kind;
        m_mediaUser = user;
        return 0;
    }
    int PushVideoFrame(const MediaFrame &frame) override
    {
        // Only I420 with a positive size and all three planes is taken; anything else gives -1 and
        // nothing is pushed.
        if (frame.videoFormat != MEDIA_FORMAT_I420 || frame.width <= 0 || frame.height <= 0 || !frame.planes[0]
            || !frame.planes[1] || !frame.planes[2])
            return -1;
        // The picture is copied, so the client may reuse its buffers when the call returns. Width
        // and height are set first because the chroma sizes follow from them: 640 x 480 has chroma
        // planes of 320 x 240.
        auto picture = std::make_shared<mediaengine::I420Frame>();
        picture->width = frame.width;
        picture->height = frame.height;
        copyPlane(picture->y, frame.planes[0], frame.strides[0], frame.width, frame.height);
        copyPlane(picture->u, frame.planes[1], frame.strides[1], picture->chromaWidth(), picture->chromaHeight());
        copyPlane(picture->v, frame.planes[2], frame.strides[2], picture->chromaWidth(), picture->chromaHeight());
        m_publisher->pushFrame(picture);
        return 0;
    }
    int GetCaptureVolume() override { return m_publisher->captureVolume(); }
    int GetStatistics(CaptureStatistics *statistics) override
    {
        if (!statistics)
            return -1;
        // Copied under the lock, so that all figures come from one report.
        std::lock_guard<std::mutex> lock(m_mutex);
        *statistics = m_statistics;
        return 0;
    }
    int GetMicrophoneState(bool &mute, int &volume) override
    {
        m_publisher->microphoneState(mute, volume);
        return 0;
    }
    int SetMicrophoneState(bool mute, int volume) override
    {
        m_publisher->setMicrophoneState(mute, volume);
        return 0;
    }
    void Release() override
    {
        // The publisher knows this object as its listener, so it is released before the object is
        // deleted. The client must not use the pointer afterwards.
        m_publisher->release();
        delete this;
    }

    void onCaptureEvent(mediaengine::CaptureEvent event) override
    {
        using E = mediaengine::CaptureEvent;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Leaving here, before the exchange below, keeps the virtual camera's opening unreported
        // as long as there is no callback to tell.
        if (!m_callback)
            return;
        // The virtual camera opens with the capture; the engine only opens real cameras.
        if ((event == E::MicrophoneOpened || event == E::MicrophoneOpenFailed) && m_virtualCamera && !m_screenSource
            && !m_virtualCameraOpened.exchange(true))
            m_callback->OnCaptureEvent(static_cast<CaptureEvent>(LIVE_EVENT_CAMERA_OPENED), 0, nullptr, m_callbackUser);
        // With a virtual camera the client hears LIVE_EVENT_CAMERA_OPENED first and then the
        // microphone's own event, even if the microphone failed. The lock is held during both
        // calls and is not recursive, so the callback must not call a method of this object that
        // takes it.
        m_callback->OnCaptureEvent(static_cast<CaptureEvent>(liveEventOf(event)), 0, nullptr, m_callbackUser);
    }
    void onPublishStats(const mediaengine::PublishStats &figures) override
    {
        CaptureStatistics stats;
        std::memset(&stats, 0, sizeof stats);
        const int bitrate = m_bitrate.load();
        // Without a positive bitrate from the client the target is given as 500:
        // SetVideoBitrate(800) reports 800, and 0 or no call reports 500.
        const float target = float(bitrate > 0 ? bitrate : 500);
        putFloat(stats, 4, figures.audioKbps);
        // The audio rate goes to two positions, 4 and 8, and the loss below to 24 and 92.
        // Positions not written here stay zero.
        putFloat(stats, 8, figures.audioKbps);
        putFloat(stats, 72, figures.videoKbps);
        putFloat(stats, 76, target);
        putFloat(stats, 80, figures.frameRate);
        putUint(stats, 24, figures.loss);
        putUint(stats, 92, figures.loss);
        // The record is filled before the lock is taken, which then covers only the copy.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statistics = stats;
    }
    void onLocalFrame(const mediaengine::FramePtr &frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A virtual camera counts as a camera here. Frames go out only while the present source is
        // of the kind the client named in SetMediaCallback.
        const int kind = m_screenSource ? MEDIA_SOURCE_SCREEN : MEDIA_SOURCE_CAMERA;
        if (!m_mediaCallback || !frame || m_mediaKind != kind)
            return;
        MediaFrame record;
        std::memset(&record, 0, sizeof record);
        record.sourceKind = kind;
        record.videoFormat = MEDIA_FORMAT_I420;
        record.width = frame->width;
        record.height = frame->height;
        // The planes point into the engine's frame and are not copied, so a client that needs the
        // picture after its callback returns has to copy it.
        record.planes[0] = frame->y.data();
        record.planes[1] = frame->u.data();
        record.planes[2] = frame->v.data();
        record.strides[0] = frame->width;
        record.strides[1] = frame->chromaWidth();
        record.strides[2] = frame->chromaWidth();
        m_mediaCallback->OnMediaCallBack(record, m_mediaUser);
    }

private:
    // Private, so that clients cannot delete the object themselves and have to go through Release.
    ~LiveCapture() override = default;

    // Leaves out the padding at the end of each row. With a width of 640 and a stride of 704, row
    // 2 is read from byte 1408 and written to byte 1280.
    static void copyPlane(std::vector<std::uint8_t> &plane, const std::uint8_t *from, int stride, int width, int height)
    {
        plane.resize(std::size_t(width) * std::size_t(height));
        for (int row = 0; row < height; ++row)
            std::memcpy(plane.data() + std::size_t(row) * std::size_t(width), from + std::size_t(row) * std::size_t(stride),
                        std::size_t(width));
    }

    // The screen takes precedence over both cameras. The virtual camera's flag is kept meanwhile,
    // so going back to LIVE_SOURCE_CAMERA finds the same camera again.
    void applySource()
    {
        using mediaengine::VideoSource;
        m_publisher->setVideoSource(m_screenSource ? VideoSource::Screen
                                                   : (m_virtualCamera ? VideoSource::External : VideoSource::Camera));
    }

    std::shared_ptr<mediaengine::Publisher> m_publisher;
    // Guards the two callbacks with their user data, the media kind and the statistics. The flags
    // and the bitrate below are atomic because their setters do not take it.
    std::mutex m_mutex;
    ICaptureCallback *m_callback = nullptr;
    void *m_callbackUser = nullptr;
    IMediaCallBack *m_mediaCallback = nullptr;
    int m_mediaKind = 0;
    void *m_mediaUser = nullptr;
    CaptureStatistics m_statistics;
    std::atomic<bool> m_virtualCamera{false};
    std::atomic<bool> m_screenSource{false};
    std::atomic<bool> m_virtualCameraOpened{false};
    std::atomic<int> m_bitrate{0};
};

class LivePlayer : public ILivePlayer, public mediaengine::PlayerListener
{
public:
    LivePlayer() : m_player(Engine::instance().createPlayer())
    {
        m_player->setListener(this);
        std::memset(&m_statistics, 0, sizeof m_statistics);
    }

    // The engine keeps no play buffer of its own.
    int SetPlayerParam(int) override { return 0; }
    void SetPlayerCallback(ILivePlayerCallback *callback) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
    }
    // Only the window is used; the four numbers after it have no effect.
    int SetRenderWindow(WindowHandle window, int, int, int, int) override
    {
        m_player->setRenderWindow(window);
        return 0;
    }
    int SetUrl(const char *url) override { m_player->setStreamKey(text(url)); return 0; }
    int Play() override { m_player->play(); return 0; }
    int Stop() override { m_player->stop(); return 0; }
    // Frames keep their own size; scaling is the window's business.
    int SetScaleMode(int) override { return 0; }
    int SetVolume(int volume) override { m_player->setVolume(volume); return 0; }
    int GetStatistics(PlayMediaStatistics *statistics) override
    {
        if (!statistics)
            return -1;
        std::lock_guard<std::mutex> lock(m_mutex);
        *statistics = m_statistics;
        return 0;
    }
    void Release() override
    {
        // As with the capture, the engine's player goes first because it has this object as its
        // listener.
        m_player->release();
        delete this;
    }

    void onPlayerStatus(mediaengine::PlayerStatus status) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback)
            m_callback->OnPlayStatus(livePlayStatusOf(status), nullptr);
    }
    void onPlayerError(int code) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback)
            m_callback->OnPlayError(code);
    }
    void onPlayStats(const mediaengine::PlayStats &figures) override
    {
        PlayMediaStatistics stats;
        std::memset(&stats, 0, sizeof stats);
        // The first figure is the sum of both rates: 48 for audio and 452 for video give 500.
        putFloat(stats, 0, figures.audioKbps + figures.videoKbps);
        putFloat(stats, 4, figures.audioKbps);
        putFloat(stats, 60, figures.frameRate);
        putFloat(stats, 64, figures.videoKbps);
        putUint(stats, 24, figures.loss);
        putUint(stats, 84, figures.loss);
        // Asked before the lock is taken, so this object's mutex is not held during a call into
        // the player.
        const int volume = m_player->playVolume();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statistics = stats;
        if (m_callback) {
            // The client gets the address of a local record, which is valid only until its
            // callback returns. The volume follows with each report, whether it has changed or
            // not.
            m_callback->OnPlayerStaticInfo(&stats);
            m_callback->OnPlayVolume(volume);
        }
    }

private:
    ~LivePlayer() override = default;

    std::shared_ptr<mediaengine::Player> m_player;
    std::mutex m_mutex;
    ILivePlayerCallback *m_callback = nullptr;
    PlayMediaStatistics m_statistics;
};

} // namespace

// Gives null while the engine is not running, so the caller has to check. Otherwise the caller
// owns the object and ends it with Release.
ILiveCapture *CreateLiveCapture()
{
    if (!Engine::instance().isRunning())
        return nullptr;
    return new LiveCapture();
}

// The arguments are not used; the window is set later through SetRenderWindow. Null and ownership
// are as for CreateLiveCapture.
ILivePlayer *CreateLivePlayer(void *, int, int, int, int)
{
    if (!Engine::instance().isRunning())
        return nullptr;
    return new LivePlayer();
}

} // namespace QorMediaSdk
