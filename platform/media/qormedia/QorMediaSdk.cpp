/*
 * Passes the SDK's calls down to the one media engine and turns the engine's notices back into SDK
 * callbacks. Many calls first leave an entry in the "QorMedia" journal. A capture or player object
 * wraps an engine publisher or player and is also its listener: settings go down through the
 * wrapped object, while events and statistics come up, are translated to SDK numbers and records,
 * and reach the registered callback under a mutex. Device notices take a separate path through one
 * relay shared by the whole process. InitMediaSdk has to succeed first, since the create functions
 * return null while the engine is not running.
 */
#include "media/qormedia/QorMediaSdk.h"

#include "media/engine/CallJournal.h"
#include "media/engine/MediaEngine.h"
#include "media/qormedia/QorMediaSdkJournal.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>

namespace QorMediaSdk {

namespace {

using mediaengine::Engine;

// Null becomes an empty string, because building a std::string from a null pointer is undefined
// behaviour. Null and "" therefore look the same to the engine.
std::string text(const char *value)
{
    return value ? std::string(value) : std::string();
}

// Callers record before they act, so a call that is then refused, such as SetVideoSource(3), still
// stands in the journal.
template <typename... Args>
void record(const char *name, const Args &...args)
{
    mediaengine::CallJournal::of("QorMedia").record(name, args...);
}

// The fields both statistics records share, the rest zeroed.
template <typename Record>
Record statisticsOf(const mediaengine::StreamStats &figures)
{
    // Works for both records because it goes by field name: frameRate lands at byte 12 of
    // CaptureStatistics and at byte 60 of PlayMediaStatistics. A field that one record lacks, such
    // as videoSending, has to be set by the caller.
    Record stats;
    std::memset(&stats, 0, sizeof stats);
    stats.audioKbps = figures.audioKbps;
    stats.audioFps = figures.audioFps;
    stats.frameRate = figures.frameRate;
    // The engine gives a single loss figure, so the overall and the recent loss carry the same
    // value.
    stats.lossRate = figures.loss;
    stats.lossRateRecent = figures.loss;
    stats.videoKbps = figures.videoKbps;
    stats.videoFps = figures.videoFps;
    stats.jitter = figures.jitter;
    return stats;
}

void fillDeviceInfo(const mediaengine::Device &device, DeviceInfo *info)
{
    // Clearing the record first also supplies the string terminators: strncpy writes at most 511
    // of the 512 bytes, so the last one stays zero. A 600-byte name arrives as its first 511
    // bytes.
    std::memset(info, 0, sizeof *info);
    std::strncpy(info->id, device.id.c_str(), sizeof info->id - 1);
    std::strncpy(info->name, device.name.c_str(), sizeof info->name - 1);
    info->isDefault = device.isDefault ? 1 : 0;
    // The engine's number goes out unchanged, so the DeviceKind values must stay in step with the
    // kinds listed at DeviceInfo::kind.
    info->kind = static_cast<std::int32_t>(device.kind);
}

// Shared by the three device getters. With two cameras, indexes 0 and 1 return 0 and index 2
// returns -1; on -1 the caller's record is left untouched.
int deviceAt(mediaengine::DeviceKind kind, int index, DeviceInfo *info)
{
    // The list is fetched anew for each call, so an index taken from an earlier count is checked
    // against the devices present now.
    const auto list = Engine::instance().devices(kind);
    if (!info || index < 0 || index >= int(list.size()))
        return -1;
    fillDeviceInfo(list[std::size_t(index)], info);
    return 0;
}

// The two enums are numbered independently, hence a case for each event instead of a cast. The
// switch has no default, which lets the compiler warn about an engine event without a case; at run
// time such an event becomes CAPTURE_EVENT_NONE.
CaptureEvent captureEventOf(mediaengine::CaptureEvent event)
{
    using E = mediaengine::CaptureEvent;
    switch (event) {
    case E::CameraOpened: return CAPTURE_EVENT_CAMERA_OPENED;
    case E::MicrophoneOpened: return CAPTURE_EVENT_MICROPHONE_OPENED;
    case E::PublishStarted: return CAPTURE_EVENT_PUBLISH_STARTED;
    case E::PublishStopped: return CAPTURE_EVENT_PUBLISH_STOPPED;
    case E::CameraClosed: return CAPTURE_EVENT_CAMERA_CLOSED;
    case E::CameraOpenFailed: return CAPTURE_EVENT_CAMERA_OPEN_FAILED;
    case E::MicrophoneOpenFailed: return CAPTURE_EVENT_MICROPHONE_OPEN_FAILED;
    case E::CameraLost: return CAPTURE_EVENT_CAMERA_LOST;
    case E::NetworkLost: return CAPTURE_EVENT_NETWORK_LOST;
    case E::NetworkResumed: return CAPTURE_EVENT_NETWORK_RESUMED;
    case E::OverlayFinished: return CAPTURE_EVENT_OVERLAY_FILE_COMPLETION;
    }
    return CAPTURE_EVENT_NONE;
}

int playStatusOf(mediaengine::PlayerStatus status)
{
    using S = mediaengine::PlayerStatus;
    switch (status) {
    case S::Connecting: return PLAY_STATUS_CONNECTING;
    case S::WaitingForStream: return PLAY_STATUS_WAITING_STREAM;
    case S::Started: return PLAY_STATUS_STARTED;
    case S::VideoRendering: return PLAY_STATUS_VIDEO_RENDERING;
    case S::Buffering: return PLAY_STATUS_BUFFERING;
    case S::Buffered: return PLAY_STATUS_BUFFERED;
    case S::Stopped: return PLAY_STATUS_STOPPED;
    }
    // Reached by a status without a case above; 0 is not a PlayStatus value.
    return 0;
}

// Relays the engine's device notices to the one registered SDK callback.
class DeviceRelay : public mediaengine::DeviceListener
{
public:
    // Takes the same mutex the notices hold while they call out. Once set(nullptr) returns, the
    // old callback is no longer running and can be destroyed. A callback must not call
    // SetDeviceStateCallback itself, since std::mutex cannot be locked twice by one thread.
    void set(IQorDeviceStateCallback *callback)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
    }
    void onDeviceChanged(const mediaengine::Device &device, bool added) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_callback)
            return;
        // The record lives on this stack frame, so a callback that wants to keep the device must
        // copy it.
        DeviceInfo info;
        fillDeviceInfo(device, &info);
        m_callback->OnMediaDeviceStateChanged(&info, added ? DEVICE_ADDED : DEVICE_REMOVED);
    }
    void onAudioStateChanged(mediaengine::AudioSession session, int volume, bool muted) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The session number is passed on by a cast, so AudioSession must keep the kinds listed at
        // IQorDeviceStateCallback::OnAudioStateChanged.
        if (m_callback)
            m_callback->OnAudioStateChanged(0, static_cast<int>(session), volume, muted);
    }

private:
    std::mutex m_mutex;
    IQorDeviceStateCallback *m_callback = nullptr;
};

DeviceRelay &deviceRelay()
{
    // Allocated once and never deleted, so no static destructor can take it away from an engine
    // thread at exit.
    static DeviceRelay *relay = new DeviceRelay(); // the engine may call it until the process ends
    return *relay;
}

// One RTC capture: the SDK interface on one side, the listener of its engine publisher on the
// other. m_mutex guards m_callback, which the main thread sets and the engine's threads read. The
// callback runs with the mutex held, so it must call neither SetCaptureCallback nor Release, which
// would destroy the locked mutex.
class RtcCapture : public IRtcCapture, public mediaengine::PublisherListener
{
public:
    RtcCapture() : m_publisher(Engine::instance().createPublisher())
    {
        // The user id is read once, here, so SetUserId belongs before CreateRtcCapture.
        m_publisher->setUserId(Engine::instance().userId());
        // Events may arrive from here on, before SetCaptureCallback has been called; the null
        // checks in the handlers drop them.
        m_publisher->setListener(this);
    }

    // The user pointer is not kept; onCaptureEvent passes null in its place.
    void SetCaptureCallback(ICaptureCallback *callback, void *) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
    }
    int SetCamera(const char *cameraId) override { record("SetCamera", cameraId); m_publisher->setCamera(text(cameraId)); return 0; }
    int SetMicrophone(const char *id) override { record("SetMicrophone", id); m_publisher->setMicrophone(text(id)); return 0; }
    int EnableCamera(bool enable) override { record("EnableCamera", enable); m_publisher->enableCamera(enable); return 0; }
    int SetCaptureSize(int width, int height, int fps) override
    {
        record("SetCaptureSize", width, height, fps);
        m_publisher->setCaptureSize(width, height, fps);
        return 0;
    }
    int SetVideoEncodeParam(int width, int height, int fps) override
    {
        record("SetVideoEncodeParam", width, height, fps);
        m_publisher->setEncodeSize(width, height, fps);
        return 0;
    }
    int SetVideoBitrate(int kbps) override { record("SetVideoBitrate", kbps); m_publisher->setBitrate(kbps); return 0; }
    int SetVideoSource(int source) override
    {
        record("SetVideoSource", source);
        // The range check makes the cast below valid: 0 to 2 pass, while -1 or 3 returns -1 and
        // leaves the source as it was. The cast needs the engine's VideoSource to number its
        // sources as VideoSourceKind does.
        if (source < VIDEO_SOURCE_CAMERA || source > VIDEO_SOURCE_SCREEN)
            return -1;
        m_publisher->setVideoSource(static_cast<mediaengine::VideoSource>(source));
        return 0;
    }
    // The fps value goes to the journal; the engine gets the region alone.
    int SetScreenRegion(int x, int y, int width, int height, int fps) override
    {
        record("SetScreenRegion", x, y, width, height, fps);
        m_publisher->setScreenRegion(x, y, width, height);
        return 0;
    }
    int EnableSpeakerCapture(bool enable, int mode) override { record("EnableSpeakerCapture", enable, mode); m_publisher->enableSpeakerCapture(enable); return 0; }
    int SetPreviewWindow(WindowHandle window) override { record("SetPreviewWindow", window); m_publisher->setPreviewWindow(window); return 0; }
    int StartPreview() override { record("StartPreview"); m_publisher->startPreview(); return 0; }
    int StopPreview(int flags) override { record("StopPreview", flags); m_publisher->stopPreview(); return 0; }
    // In the RTC mode the text is a stream id, handed to the engine as the publish key.
    int SetPublishUrl(const char *streamId) override { record("SetPublishUrl", streamId); m_publisher->setPublishKey(text(streamId)); return 0; }
    int StartPublish() override { record("StartPublish"); m_publisher->startPublish(); return 0; }
    int StopPublish() override { record("StopPublish"); m_publisher->stopPublish(); return 0; }
    int MuteVideo(bool mute) override { record("MuteVideo", mute); m_publisher->muteVideo(mute); return 0; }
    int MuteAudio(bool mute) override { record("MuteAudio", mute); m_publisher->muteAudio(mute); return 0; }
    // The engine's switch means playback on, the SDK's means muted, so the value is inverted:
    // MuteEchoPlayback(true) calls setEchoPlayback(false). MuteLocalPlayback does the same.
    int MuteEchoPlayback(bool mute) override { record("MuteEchoPlayback", mute); m_publisher->setEchoPlayback(!mute); return 0; }
    int MuteLocalPlayback(bool mute) override { record("MuteLocalPlayback", mute); m_publisher->setLocalPlayback(!mute); return 0; }
    int SetMirrorMode(int mode) override
    {
        record("SetMirrorMode", mode);
        // 0 none; 1 preview and stream; 2 stream only; 3 preview only. The engine mirrors previews.
        m_publisher->setMirror(mode == 1 || mode == 3);
        return 0;
    }
    int GetCaptureVolume() override { return m_publisher->captureVolume(); }
    int GetMicrophoneState(bool &mute, int &volume) override
    {
        m_publisher->microphoneState(mute, volume);
        return 0;
    }
    int SetMicrophoneState(bool mute, int volume) override
    {
        record("SetMicrophoneState", mute, volume);
        m_publisher->setMicrophoneState(mute, volume);
        return 0;
    }
    int AddOverlay(const OverlayInfo *overlay) override
    {
        if (!overlay)
            return -1;
        // strnlen stops at the end of the array, so a path that fills all 4120 bytes without a
        // terminator is not read past its field.
        const std::string path(overlay->path, strnlen(overlay->path, sizeof overlay->path));
        return m_publisher->addOverlay(path);
    }
    int RemoveOverlay(int id) override { record("RemoveOverlay", id); m_publisher->removeOverlay(id); return 0; }
    // The publisher is released before the object goes, because it holds this object as its
    // listener. The pointer is invalid once the call returns.
    void Release() override
    {
        record("Release");
        m_publisher->release();
        delete this;
    }

    void onCaptureEvent(mediaengine::CaptureEvent event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback)
            m_callback->OnCaptureEvent(captureEventOf(event), 0, nullptr, nullptr);
    }
    void onPublishStats(const mediaengine::PublishStats &figures) override
    {
        CaptureStatistics stats = statisticsOf<CaptureStatistics>(figures);
        // Readers take a value above 0 as video being sent, and the frame rate serves for that: 25
        // fps gives 25, no video gives 0.
        stats.videoSending = figures.videoFps;
        // The record is filled before locking, which keeps the mutex for the pointer and the call.
        // The callback gets the address of a local and must copy what it keeps.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback)
            m_callback->OnCaptureStatistics(&stats);
    }

private:
    // Private, so that outside code has to end the object through Release().
    ~RtcCapture() override = default;

    std::shared_ptr<mediaengine::Publisher> m_publisher;
    std::mutex m_mutex;
    ICaptureCallback *m_callback = nullptr;
};

// The playing counterpart of RtcCapture, with the same locking: the callback runs under m_mutex
// and must call neither SetPlayerCallback nor Release.
class RtcPlayer : public IRtcPlayer, public mediaengine::PlayerListener
{
public:
    RtcPlayer() : m_player(Engine::instance().createPlayer()) { m_player->setListener(this); }

    void SetPlayerCallback(IPlayerCallback *callback) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
    }
    // The engine keeps frames at their own size; scaling is the window's business.
    int SetScaleMode(int mode) override { record("SetScaleMode", mode); return 0; }
    int EnablePlayerOption(bool enable) override { record("EnablePlayerOption", enable); return 0; }
    int SetRenderWindow(WindowHandle window) override { record("SetRenderWindow", window); m_player->setRenderWindow(window); return 0; }
    // The text is used as a stream key, the counterpart of the publish key set by
    // RtcCapture::SetPublishUrl.
    int SetUrl(const char *url) override { record("SetUrl", url); m_player->setStreamKey(text(url)); return 0; }
    int Play() override { record("Play"); m_player->play(); return 0; }
    int Stop() override { record("Stop"); m_player->stop(); return 0; }
    int MuteVideo(bool mute) override { record("MuteVideo", mute); m_player->muteVideo(mute); return 0; }
    int MuteAudio(bool mute) override { record("MuteAudio", mute); m_player->muteAudio(mute); return 0; }
    int SetVolume(int volume) override { record("SetVolume", volume); m_player->setVolume(volume); return 0; }
    int GetPlayVolume() override { return m_player->playVolume(); }
    void Release() override
    {
        record("Release");
        m_player->release();
        delete this;
    }

    void onPlayerStatus(mediaengine::PlayerStatus status) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The status goes out as a PlayStatus number, with no data attached.
        if (m_callback)
            m_callback->OnPlayStatus(playStatusOf(status), nullptr);
    }
    void onPlayerError(int code) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback)
            m_callback->OnPlayError(code);
    }
    void onPlayStats(const mediaengine::PlayStats &figures) override
    {
        PlayMediaStatistics stats = statisticsOf<PlayMediaStatistics>(figures);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback)
            m_callback->OnPlayerStaticInfo(&stats);
    }

private:
    ~RtcPlayer() override = default;

    std::shared_ptr<mediaengine::Player> m_player;
    std::mutex m_mutex;
    IPlayerCallback *m_callback = nullptr;
};

} // namespace

bool InitMediaSdk()
{
    record("InitMediaSdk");
    // On failure the relay is not attached and the caller gets false. The name is the one
    // UnInitMediaSdk gives to stopFor.
    if (!Engine::instance().startFor("QorMedia"))
        return false;
    Engine::instance().setDeviceListener(&deviceRelay());
    return true;
}

void UnInitMediaSdk()
{
    record("UnInitMediaSdk");
    // The callback stays registered in the relay; its owner has to call
    // SetDeviceStateCallback(nullptr) before destroying it.
    Engine::instance().stopFor("QorMedia");
}

void SetMediaSdkLogPath(const char *folder)
{
    Engine::instance().setLogFolder(text(folder));
}

// The id is accepted and dropped without a journal entry; 0 reports success. SetUserName does
// likewise.
int SetAppId(const char *)
{
    return 0;
}

int SetUserId(const char *userId)
{
    record("SetUserId", userId);
    Engine::instance().setUserId(text(userId));
    return 0;
}

int SetUserName(const char *)
{
    return 0;
}

int SetConfId(const char *roomId)
{
    record("SetConfId", roomId);
    Engine::instance().setRoom(text(roomId));
    return 0;
}

int GetCameraDeviceCount()
{
    return int(Engine::instance().devices(mediaengine::DeviceKind::Camera).size());
}

int GetMicrophoneCount()
{
    return int(Engine::instance().devices(mediaengine::DeviceKind::Microphone).size());
}

int GetSpeakerDeviceCount()
{
    return int(Engine::instance().devices(mediaengine::DeviceKind::Speaker).size());
}

int GetCameraDevice(int index, DeviceInfo *info)
{
    return deviceAt(mediaengine::DeviceKind::Camera, index, info);
}

int GetMicrophone(int index, DeviceInfo *info)
{
    return deviceAt(mediaengine::DeviceKind::Microphone, index, info);
}

int GetSpeakerDevice(int index, DeviceInfo *info)
{
    return deviceAt(mediaengine::DeviceKind::Speaker, index, info);
}

int SetSpeakerDevice(const char *speakerId)
{
    record("SetSpeakerDevice", speakerId);
    // The one device setting here that can report a refusal: -1 when the engine does not select
    // the speaker.
    return Engine::instance().selectSpeaker(text(speakerId)) ? 0 : -1;
}

int GetSpeakerVolume(bool &mute, int &volume)
{
    Engine::instance().audioState(mediaengine::AudioSession::Speaker, mute, volume);
    return 0;
}

int SetSpeakerVolume(bool mute, int volume)
{
    record("SetSpeakerVolume", mute, volume);
    Engine::instance().setAudioState(mediaengine::AudioSession::Speaker, mute, volume);
    return 0;
}

int GetCurrentAppSessionVolume(bool &mute, int &volume)
{
    Engine::instance().audioState(mediaengine::AudioSession::Application, mute, volume);
    return 0;
}

// Sets the volume of the application's own session, not that of the speaker, and leaves no journal
// entry.
int SetCurrentAppSessionVolume(bool mute, int volume)
{
    Engine::instance().setAudioState(mediaengine::AudioSession::Application, mute, volume);
    return 0;
}

void SetDeviceStateCallback(IQorDeviceStateCallback *callback)
{
    // Works before InitMediaSdk too, because the relay keeps the pointer until the engine is given
    // the relay.
    deviceRelay().set(callback);
}

std::vector<std::string> journal()
{
    return mediaengine::CallJournal::of("QorMedia").entries();
}

void clearJournal()
{
    mediaengine::CallJournal::of("QorMedia").clear();
}

IRtcCapture *CreateRtcCapture()
{
    // The check comes before the journal entry, so "CreateRtcCapture" is recorded just when an
    // object is made. The caller owns the result and ends it with Release().
    if (!Engine::instance().isRunning())
        return nullptr;
    record("CreateRtcCapture");
    return new RtcCapture();
}

// The parent and the rectangle are ignored; the picture's window comes from SetRenderWindow.
IRtcPlayer *CreateRtcPlayer(void *, int, int, int, int)
{
    if (!Engine::instance().isRunning())
        return nullptr;
    record("CreateRtcPlayer");
    return new RtcPlayer();
}

} // namespace QorMediaSdk
