/*
 * Implements the SDK's engine interface on the shared mediaengine::Engine, with one publisher for
 * the local member and a player with a StreamWatch for each remote one. Calls store switches under
 * m_mutex, and applyLocked pushes the whole state into the publisher. Notices reach the client's
 * handler through m_thread, either as posted tasks or from tick, which compares the room's members
 * with m_remotes. createAgoraRtcEngine hands out the one shared engine and release destroys it, so
 * interfaces from queryInterface must not be used after that. The AGORATEST functions steer and
 * read the same engine.
 */
#include "media/agora/AgoraRtcEngine.h"

#include "loader/OrdinalTable.h"
#include "media/agora/AgoraRtcEngineJournal.h"
#include "media/engine/CallJournal.h"
#include "media/engine/FacadeThread.h"
#include "media/engine/MediaEngine.h"
#include "media/engine/StreamWatch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace agora::rtc;
using mediaengine::Engine;
using Json = nlohmann::json;

// The name under which this facade starts and stops the shared engine and finds its call journal;
// startFor and stopFor must use the same one.
constexpr const char *kFacade = "agora";
constexpr int kDefaultStatisticsMs = 2000;
constexpr const char *kVersion = "2.9.9999-stand-in";

std::int64_t nowMs()
{
    return mediaengine::FacadeThread::nowMs();
}

// Client strings may be null, and building a std::string from null is undefined, so they pass
// through here and null becomes empty.
std::string text(const char *value)
{
    return value ? std::string(value) : std::string();
}

std::uintptr_t viewId(view_t view)
{
    return reinterpret_cast<std::uintptr_t>(view);
}

using mediaengine::CallbackText;

// snprintf writes at most kDeviceTextSize characters including the terminator, so a longer name
// loses its tail but the buffer is always a finished string.
void copyText(const std::string &value, char out[kDeviceTextSize])
{
    std::snprintf(out, kDeviceTextSize, "%s", value.c_str());
}

// The interface counts volume to 255 and the media engine to 100. Division drops the fraction: 100
// gives 255, 50 gives 127.
int toScale255(int volume100)
{
    return std::clamp(volume100, 0, 100) * 255 / 100;
}

// The way back also rounds down, so a round trip can lose a step: 50 becomes 127, and 127 becomes
// 49. playbackVolume works around this.
int fromScale255(int volume255)
{
    return std::clamp(volume255, 0, 255) * 100 / 255;
}

// Maps packet loss in percent to the SDK's grades, where 1 is best and 6 worst: 0 gives 1, 4 gives
// 2, 5 gives 3, 12 gives 4, 39 gives 5, and 40 or more gives 6.
int qualityOf(std::uint32_t loss)
{
    return loss == 0 ? 1 : loss < 5 ? 2 : loss < 10 ? 3 : loss < 20 ? 4 : loss < 40 ? 5 : 6;
}

// The SDK's log file: every call as the journal has it, but never a token or a key.
class SdkLog
{
public:
    void setFile(const std::string &path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_path = path;
    }
    void write(const std::string &line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing is written until the parameter "rtc.log_file" has named a file.
        if (m_path.empty())
            return;
        // The file is opened for each line and closed again, so lines are on disk at once and a
        // new path takes effect with the next line.
        std::ofstream out(m_path, std::ios::app);
        out << line << '\n';
    }

private:
    std::mutex m_mutex;
    std::string m_path;
};

// One log for the process, not for an engine, so the chosen file stays in use when an engine is
// released and another created.
SdkLog &sdkLog()
{
    static SdkLog log;
    return log;
}

// Writes a call to the journal and, as one line of name and arguments separated by spaces, to the
// SDK log. Booleans print as digits: enableAudioVolumeIndication with 200, 3 and true becomes
// "enableAudioVolumeIndication 200 3 1". Arguments must be streamable, so enums are cast to int
// and strings go through text() by the callers.
template <typename... Args>
void record(const char *name, const Args &...args)
{
    mediaengine::CallJournal::of(kFacade).record(name, args...);
    std::ostringstream line;
    line << name;
    ((line << ' ' << args), ...);
    sdkLog().write(line.str());
}

// A call whose first argument is a secret: in the journal for tests, masked in the SDK log.
template <typename... Args>
void recordWithSecret(const char *name, const char *secret, const Args &...args)
{
    mediaengine::CallJournal::of(kFacade).record(name, text(secret), args...);
    std::ostringstream line;
    line << name << " ***";
    ((line << ' ' << args), ...);
    sdkLog().write(line.str());
}

// Counts the managers and parameter objects that are still unreleased. Counted keeps it, and a
// test reads it through openInterfaces.
std::atomic<int> &openInterfaceCount()
{
    static std::atomic<int> count{0};
    return count;
}

// ---- device collections and managers ----

// The devices of one kind as the SDK lists them, for either collection interface.
template <typename Interface>
class DeviceList : public Interface
{
public:
    // The list is a snapshot: devices plugged in or pulled out later do not shift the indexes of a
    // collection already handed out.
    explicit DeviceList(std::vector<mediaengine::Device> devices) : m_devices(std::move(devices)) {}
    int getCount() override { return int(m_devices.size()); }
    int getDevice(int index, char name[kDeviceTextSize], char id[kDeviceTextSize]) override
    {
        // The buffers are filled only after the checks, so a refused call leaves them as they
        // were. Each must have room for kDeviceTextSize characters.
        if (index < 0 || index >= int(m_devices.size()) || !name || !id)
            return -ERR_INVALID_ARGUMENT;
        copyText(m_devices[std::size_t(index)].name, name);
        copyText(m_devices[std::size_t(index)].id, id);
        return 0;
    }
    int setDevice(const char *id) override
    {
        record("setDevice", text(id));
        return 0;
    }
    // The object frees itself, so it must come from new and must not be touched after this call.
    void release() override { delete this; }

private:
    std::vector<mediaengine::Device> m_devices;
};

using VideoCollection = DeviceList<IVideoDeviceCollection>;

class AudioCollection : public DeviceList<IAudioDeviceCollection>
{
public:
    using DeviceList::DeviceList;
    int setApplicationMute(bool mute) override
    {
        record("IAudioDeviceCollection::setApplicationMute", mute);
        bool muted = false;
        int volume = 0;
        // Mute and volume are set together, so the current volume is read first and written back
        // unchanged.
        Engine::instance().audioState(mediaengine::AudioSession::Application, muted, volume);
        Engine::instance().setAudioState(mediaengine::AudioSession::Application, mute, volume);
        return 0;
    }
    int isApplicationMute(bool &mute) override
    {
        int volume = 0;
        Engine::instance().audioState(mediaengine::AudioSession::Application, mute, volume);
        return 0;
    }
};

// Prefers the device marked as default, then the first one listed. With no device of the kind the
// result is empty, which callers have to expect.
std::string defaultDevice(mediaengine::DeviceKind kind)
{
    const auto devices = Engine::instance().devices(kind);
    for (const auto &device : devices)
        if (device.isDefault)
            return device.id;
    return devices.empty() ? std::string() : devices.front().id;
}

// Asks for the current list each time, so a device that has been unplugged is no longer accepted.
bool hasDevice(mediaengine::DeviceKind kind, const std::string &id)
{
    for (const auto &device : Engine::instance().devices(kind))
        if (device.id == id)
            return true;
    return false;
}

class RtcEngineImpl;

// ---- the engine ----

struct Remote
{
    // The player gets the watch as a raw pointer through setListener, so both are kept in one
    // entry and live equally long.
    std::shared_ptr<mediaengine::Player> player;
    std::shared_ptr<mediaengine::StreamWatch> watch;
    // The MainVideo and MainAudio bits as last seen. diffMembers compares them with the room to
    // find changes.
    unsigned streams = 0;
};

// Methods ending in "Locked" expect the caller to hold m_mutex, which guards the state;
// m_callbackMutex guards the handler pointer. m_mutex is not recursive, so code here copies what
// it needs, lets the mutex go and then calls notify: a handler that calls back into the engine
// would otherwise block on it.
class RtcEngineImpl : public IRtcEngine, public mediaengine::DeviceListener
{
public:
    // Returns the slot by reference so that creation and release can change it. Reads and writes
    // need sharedMutex.
    static RtcEngineImpl *&shared()
    {
        static RtcEngineImpl *engine = nullptr;
        return engine;
    }
    static std::mutex &sharedMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // The engine is held for this facade already (createAgoraRtcEngine).
    RtcEngineImpl()
    {
        Engine::instance().addDeviceListener(this);
        m_thread.start();
    }
    ~RtcEngineImpl() override
    {
        // The order matters. Device notices end first, then clearing the handler waits for a
        // callback in progress, then the channel, tests and publisher are released. The thread is
        // stopped with neither mutex held, because a tick still under way needs them. The shared
        // engine goes last, since the steps before it still use it.
        Engine::instance().removeDeviceListener(this);
        {
            std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
            m_handler = nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            leaveLocked();
            stopTestsLocked();
            if (m_main)
                m_main->release();
            m_main.reset();
        }
        m_thread.stop();
        Engine::instance().stopFor(kFacade);
    }

    void post(std::function<void()> task) { m_thread.post(std::move(task)); }
    // Calls the handler under the callback mutex, so a release waits for a call in progress.
    template <typename Fn>
    void notify(Fn &&fn)
    {
        // Recursive, because a handler may call something that takes this mutex again on the same
        // thread, such as initialize or release.
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        // With no handler the notice is dropped, not kept for later.
        if (m_handler)
            fn(m_handler);
    }

    // ---- IRtcEngine ----
    void release(bool sync) override;

    int initialize(const RtcEngineContext &context) override
    {
        // The journal notes only whether an id was given, never the id itself.
        record("initialize", text(context.appId).empty() ? "no-app-id" : "app-id", context.eventHandler != nullptr);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A result set by a test is used once: it is cleared, then returned before anything
        // changes, so the next call runs normally. Joining, leaving and starting a screen capture
        // follow the same pattern.
        const int injected = m_initializeResult;
        m_initializeResult = 0;
        if (injected != 0)
            return injected;
        if (text(context.appId).empty())
            return -ERR_INVALID_APP_ID;
        {
            // notify reads the handler without m_mutex, so it has to be replaced under the
            // callback mutex.
            std::lock_guard<std::recursive_mutex> callbackLock(m_callbackMutex);
            m_handler = context.eventHandler;
        }
        m_appId = text(context.appId);
        m_initialized = true;
        return 0;
    }
    const char *getVersion(int *build) override
    {
        if (build)
            *build = 9999;
        return kVersion;
    }
    int queryInterface(INTERFACE_ID_TYPE iid, void **inter) override;
    int setChannelProfile(CHANNEL_PROFILE_TYPE profile) override
    {
        record("setChannelProfile", int(profile));
        return 0;
    }
    int enableVideo() override
    {
        record("enableVideo");
        std::lock_guard<std::mutex> lock(m_mutex);
        // Until this is called the member is audio only: localVideoOn stays false, and others see
        // the video as muted.
        m_videoModule = true;
        applyLocked();
        return 0;
    }
    int disableVideo() override
    {
        record("disableVideo");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_videoModule = false;
        applyLocked();
        return 0;
    }

    int joinChannel(const char *token, const char *channelId, const char *info, uid_t uid) override
    {
        // Recorded before the checks, so refused joins are in the journal as well.
        recordWithSecret("joinChannel", token, text(channelId), text(info), uid);
        const std::string channel = text(channelId);
        std::int64_t started = nowMs();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const int injected = m_joinResult;
            m_joinResult = 0;
            if (injected != 0)
                return injected;
            // The order of the checks decides which error a caller sees: not initialized comes
            // before a missing channel or token, and that before being in a channel already.
            // Changing channels takes a leaveChannel in between.
            if (!m_initialized)
                return -ERR_NOT_INITIALIZED;
            if (channel.empty() || text(token).empty())
                return -ERR_INVALID_ARGUMENT;
            if (!m_channel.empty())
                return -ERR_REFUSED;
            // Set before applyLocked below, which announces the member only when m_channel is
            // filled.
            m_channel = channel;
            // As the SDK does, uid 0 asks the engine for one; the join notice names it.
            if (uid == 0)
                uid = assignedUid();
            m_uid = uid;
            m_uidText = std::to_string(uid);
            Engine::instance().setUserId(m_uidText);
            Engine::instance().setRoom(channel);
            // The publisher must exist before its user and key are set, and the key must be set
            // before publishing starts. applyLocked follows, so the stored switches reach the
            // publisher and the room learns which streams are sent.
            mainLocked();
            m_main->setUserId(m_uidText);
            m_main->setPublishKey(streamKey(channel, m_uidText));
            m_main->startPublish();
            applyLocked();
            // A preview may have used up the first-frame notice already; arming it again gives the
            // join one of its own.
            m_mainWatch->rearmFirstFrame();
        }
        // The task runs later on m_thread, so it takes copies of the channel and uid. The client's
        // strings may be gone by then.
        post([this, channel, uid, started] {
            const CallbackText channelText(channel);
            // At least 1 is reported, even when the notice follows within the same millisecond.
            const int elapsed = int(std::max<std::int64_t>(1, nowMs() - started));
            notify([&](IRtcEngineEventHandler *h) { h->onJoinChannelSuccess(channelText.get(), uid, elapsed); });
        });
        return 0;
    }
    int leaveChannel() override
    {
        record("leaveChannel");
        bool held = false, wasIn = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const int injected = m_leaveResult;
            m_leaveResult = 0;
            if (injected != 0)
                return injected;
            // Read before leaveLocked empties m_channel. Leaving while outside a channel succeeds
            // but sends no notice.
            wasIn = !m_channel.empty();
            leaveLocked();
            held = m_holdLeave;
        }
        // When a test holds the leave, the channel is left all the same and only the notice waits
        // for releaseLeave.
        if (wasIn && !held)
            post([this] { sendLeft(); });
        return 0;
    }
    void sendLeft()
    {
        RtcStats stats;
        notify([&](IRtcEngineEventHandler *h) { h->onLeaveChannel(stats); });
    }
    int setVideoEncoderConfiguration(const VideoEncoderConfiguration &c) override
    {
        record("setVideoEncoderConfiguration", c.dimensions.width, c.dimensions.height, int(c.frameRate),
               c.minFrameRate, c.bitrate, c.minBitrate, int(c.orientationMode), int(c.degradationPreference),
               int(c.mirrorMode));
        std::lock_guard<std::mutex> lock(m_mutex);
        // Kept even when there is no publisher yet; applyLocked hands it over once mainLocked has
        // made one.
        m_encoder = c;
        applyLocked();
        return 0;
    }
    int setupLocalVideo(const VideoCanvas &canvas) override
    {
        record("setupLocalVideo", viewId(canvas.view), canvas.renderMode, canvas.uid);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_localView = canvas.view;
        applyLocked();
        return 0;
    }
    int setupRemoteVideo(const VideoCanvas &canvas) override
    {
        record("setupRemoteVideo", viewId(canvas.view), canvas.renderMode, canvas.uid);
        std::lock_guard<std::mutex> lock(m_mutex);
        // 0 stands for the local user, who has setupLocalVideo instead.
        if (canvas.uid == 0)
            return -ERR_INVALID_ARGUMENT;
        // The view may be set before the member is seen: diffMembers gives it to the player it
        // creates later.
        m_remoteViews[canvas.uid] = canvas.view;
        auto it = m_remotes.find(canvas.uid);
        if (it != m_remotes.end())
            it->second.player->setRenderWindow(mediaengine::WindowId(viewId(canvas.view)));
        return 0;
    }
    int startPreview() override
    {
        record("startPreview");
        std::lock_guard<std::mutex> lock(m_mutex);
        // A preview needs no channel, so the publisher is made here if joining has not made it
        // yet.
        mainLocked();
        // Armed only when the preview goes from off to on, so a repeated call brings no second
        // first-frame notice.
        if (!m_previewOn)
            m_mainWatch->rearmFirstFrame();
        m_previewOn = true;
        applyLocked();
        return 0;
    }
    int stopPreview() override
    {
        record("stopPreview");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_previewOn = false;
        applyLocked();
        return 0;
    }
    int enableAudioVolumeIndication(int interval, int smooth, bool reportVad) override
    {
        record("enableAudioVolumeIndication", interval, smooth, reportVad);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Zero and negative intervals both become 0, which tick reads as switched off.
        m_volumeInterval = interval > 0 ? interval : 0;
        return 0;
    }
    // Outside a channel: the recording device is heard on the playback device, through a
    // capture of its own.
    int startEchoTest() override
    {
        record("startEchoTest");
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_channel.empty())
            return -ERR_REFUSED;
        // A second start reuses the running capture and sets it up again with the current
        // microphone.
        if (!m_echoTest)
            m_echoTest = Engine::instance().createPublisher();
        m_echoTest->setMicrophone(m_mic);
        m_echoTest->enableCamera(false);
        m_echoTest->setEchoPlayback(true);
        m_echoTest->startPreview();
        return 0;
    }
    int stopEchoTest() override
    {
        record("stopEchoTest");
        std::lock_guard<std::mutex> lock(m_mutex);
        // Unlike the device tests, stopping an echo test that is not running is an error.
        if (!m_echoTest)
            return -ERR_REFUSED;
        m_echoTest->release();
        m_echoTest.reset();
        return 0;
    }
    int startScreenCaptureByScreenRect(const Rectangle &screen, const Rectangle &region,
                                       const ScreenCaptureParameters &p) override
    {
        record("startScreenCaptureByScreenRect", screen.x, screen.y, screen.width, screen.height, region.x, region.y,
               region.width, region.height, p.dimensions.width, p.dimensions.height, p.frameRate, p.bitrate,
               p.captureMouseCursor);
        std::lock_guard<std::mutex> lock(m_mutex);
        const int injected = m_screenResult;
        m_screenResult = 0;
        if (injected != 0)
            return injected;
        // An empty region is refused before anything is stored, so a capture already running keeps
        // its old region.
        if (region.width <= 0 || region.height <= 0)
            return -ERR_INVALID_ARGUMENT;
        // While this is set, applyLocked takes the screen as the video source in place of the
        // camera; stopScreenCapture brings the camera back.
        m_screenOn = true;
        m_region = region;
        m_screenParams = p;
        applyLocked();
        return 0;
    }
    int stopScreenCapture() override
    {
        record("stopScreenCapture");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenOn = false;
        applyLocked();
        return 0;
    }
    int updateScreenCaptureParameters(const ScreenCaptureParameters &p) override
    {
        record("updateScreenCaptureParameters", p.dimensions.width, p.dimensions.height, p.frameRate, p.bitrate);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenParams = p;
        applyLocked();
        return 0;
    }
    int updateScreenCaptureRegion(const Rectangle &r) override
    {
        record("updateScreenCaptureRegion", r.x, r.y, r.width, r.height);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (r.width <= 0 || r.height <= 0)
            return -ERR_INVALID_ARGUMENT;
        m_region = r;
        applyLocked();
        return 0;
    }
    int startRecordingService(const char *key, int mode) override
    {
        // The key is masked in the SDK log as a join token is.
        recordWithSecret("startRecordingService", key, mode);
        return 0;
    }
    int stopRecordingService() override
    {
        record("stopRecordingService");
        return 0;
    }

    // ---- parameters (IRtcEngineParameter) ----
    int setParameter(const std::string &key, const Json &value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Values are kept as JSON text, so getParameter gives back the same kind that was set:
        // true is stored as true, the string x as "x" with its quotes.
        m_parameters[key] = value.dump();
        // A known key acts only when the value has the kind it expects. Keys that match no branch
        // are just remembered, and the call still succeeds.
        if (key == "rtc.log_file" && value.is_string())
            sdkLog().setFile(value.get<std::string>());
        else if (key == "rtc.audio.mute_me" && value.is_boolean())
            m_audioMuted = value.get<bool>();
        else if (key == "rtc.video.mute_me" && value.is_boolean())
            m_videoMuted = value.get<bool>();
        else if (key == "che.video.local.send" && value.is_boolean())
            m_localSend = value.get<bool>();
        else if (key == "rtc.video.capture" && value.is_boolean())
            m_localCapture = value.get<bool>();
        else if (key == "che.video.localViewMirrorSetting" && value.is_string())
            m_mirror = value.get<std::string>() == "forceMirror";
        else if (key == "che.audio.record.signal.mute" && value.is_boolean())
            m_micSignalMuted = value.get<bool>();
        else if (key == "che.audio.loopback.recording" && value.is_boolean())
            m_loopback = value.get<bool>();
        else if (key == "che.audio.output.volume" && value.is_number()) {
            // Kept on the 0 to 255 scale for players made later and applied now to those that
            // exist: 255 plays at 100, 127 at 49.
            m_outputVolume = std::clamp(value.get<int>(), 0, 255);
            for (auto &remote : m_remotes)
                remote.second.player->setVolume(fromScale255(m_outputVolume));
        } else if (key == "rtc.audio.mute_peer" || key == "rtc.video.mute_peer") {
            // Expects an object such as {"uid": 7, "mute": true}. A negative or quoted uid is
            // refused.
            if (!value.is_object() || !value.contains("uid") || !value["uid"].is_number_unsigned()
                || !value.contains("mute") || !value["mute"].is_boolean())
                return -ERR_INVALID_ARGUMENT;
            const uid_t uid = value["uid"].get<uid_t>();
            const bool mute = value["mute"].get<bool>();
            (key == "rtc.audio.mute_peer" ? m_peerAudioMuted : m_peerVideoMuted)[uid] = mute;
            // The choice is stored by uid even for a member who is not there yet, and is applied
            // when diffMembers creates the player.
            applyRemoteLocked(uid);
        }
        applyLocked();
        return 0;
    }
    int getParameter(const std::string &key, Json &value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Answered with 0 at once, whether or not the key was ever set.
        if (key == "rtc.addref_media_engine") {
            value = 0;
            return 0;
        }
        auto it = m_parameters.find(key);
        // A key that was never set is an error here; there are no default values.
        if (it == m_parameters.end())
            return -ERR_NOT_READY;
        value = Json::parse(it->second);
        return 0;
    }
    std::string parameterText(const std::string &key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_parameters.find(key);
        return it == m_parameters.end() ? std::string() : it->second;
    }

    // ---- devices (for the managers) ----
    int setCamera(const char *id)
    {
        // Null asks for the default camera. Without any camera that is an empty id, which the next
        // check refuses.
        const std::string camera = id ? text(id) : defaultDevice(mediaengine::DeviceKind::Camera);
        if (!hasDevice(mediaengine::DeviceKind::Camera, camera))
            return -ERR_INVALID_ARGUMENT;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_camera = camera;
        // A running capture switches at once; without one, the id waits in m_camera for the next
        // publisher.
        if (m_main)
            m_main->setCamera(m_camera);
        if (m_cameraTest)
            m_cameraTest->setCamera(m_camera);
        return 0;
    }
    std::string camera()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_camera;
    }
    int setMicrophone(const char *id)
    {
        const std::string mic = id ? text(id) : defaultDevice(mediaengine::DeviceKind::Microphone);
        if (!hasDevice(mediaengine::DeviceKind::Microphone, mic))
            return -ERR_INVALID_ARGUMENT;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mic = mic;
        // The publisher, the microphone test and the echo test are separate captures, so each has
        // to be told.
        if (m_main)
            m_main->setMicrophone(m_mic);
        if (m_micTest)
            m_micTest->setMicrophone(m_mic);
        if (m_echoTest)
            m_echoTest->setMicrophone(m_mic);
        return 0;
    }
    std::string microphone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mic;
    }
    // Reading back a volume should give what was set. Setting 128 stores 50 in the engine; 50
    // still equals fromScale255(128), so 128 is returned and not 127. If something else moved the
    // engine to 30, the two differ and 76 is returned.
    int playbackVolume()
    {
        bool muted = false;
        int volume = 0;
        Engine::instance().audioState(mediaengine::AudioSession::Speaker, muted, volume);
        std::lock_guard<std::mutex> lock(m_mutex);
        // The engine keeps 0..100: our own last setting keeps its finer value.
        return volume == fromScale255(m_playbackVolume) ? m_playbackVolume : toScale255(volume);
    }
    void setPlaybackVolume(int volume255)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_playbackVolume = std::clamp(volume255, 0, 255);
        }
        bool muted = false;
        int old = 0;
        // Read only for the mute state, which is written back so that a volume change does not
        // unmute the speaker.
        Engine::instance().audioState(mediaengine::AudioSession::Speaker, muted, old);
        Engine::instance().setAudioState(mediaengine::AudioSession::Speaker, muted, fromScale255(volume255));
    }
    void startCameraTest(view_t view)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The test has its own publisher, so it neither needs a channel nor disturbs the main one.
        // A repeated start moves the running test to the new view.
        if (!m_cameraTest)
            m_cameraTest = Engine::instance().createPublisher();
        m_cameraTest->setCamera(m_camera);
        m_cameraTest->setPreviewWindow(mediaengine::WindowId(viewId(view)));
        m_cameraTest->enableCamera(true);
        m_cameraTest->startPreview();
    }
    void stopCameraTest()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cameraTest)
            m_cameraTest->release();
        m_cameraTest.reset();
    }
    void startMicTest(int interval)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_micTest)
            m_micTest = Engine::instance().createPublisher();
        m_micTest->setMicrophone(m_mic);
        m_micTest->enableCamera(false);
        m_micTest->startPreview();
        // At least 1 ms, and the first level is due one interval from now. The levels are sent
        // from tick, so they cannot come more often than it runs.
        m_micTestInterval = std::max(1, interval);
        m_micTestDue = nowMs() + m_micTestInterval;
    }
    void stopMicTest()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_micTest)
            m_micTest->release();
        m_micTest.reset();
    }
    // The file plays on the chosen playback device through a capture of its own, as the
    // engine plays a capture's sound overlay.
    void startSpeakerTest(const std::string &path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A new start ends the previous test and takes a fresh publisher, so the old file is not
        // left playing beside the new one.
        if (m_speakerTest)
            m_speakerTest->release();
        m_speakerTest = Engine::instance().createPublisher();
        m_speakerTest->enableCamera(false);
        m_speakerTest->addOverlay(path);
        m_speakerTest->startPreview();
    }
    void stopSpeakerTest()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_speakerTest)
            m_speakerTest->release();
        m_speakerTest.reset();
    }

    // ---- DeviceListener (engine thread) ----
    void onDeviceChanged(const mediaengine::Device &device, bool added) override
    {
        // Copied, because the posted task runs after this call has returned and the reference may
        // no longer hold.
        const std::string id = device.id;
        const int type = device.kind == mediaengine::DeviceKind::Camera       ? VIDEO_CAPTURE_DEVICE
                         : device.kind == mediaengine::DeviceKind::Microphone ? AUDIO_RECORDING_DEVICE
                                                                              : AUDIO_PLAYOUT_DEVICE;
        const int state = added ? MEDIA_DEVICE_STATE_ACTIVE : MEDIA_DEVICE_STATE_UNPLUGGED;
        post([this, id, type, state] {
            const CallbackText idText(id);
            notify([&](IRtcEngineEventHandler *h) {
                if (type == VIDEO_CAPTURE_DEVICE)
                    h->onVideoDeviceStateChanged(idText.get(), type, state);
                else
                    h->onAudioDeviceStateChanged(idText.get(), type, state);
            });
        });
    }
    void onDeviceError(const mediaengine::Device &device, int code) override
    {
        const std::string message = "device error: " + device.id;
        post([this, code, message] {
            const CallbackText m(message);
            notify([&](IRtcEngineEventHandler *h) { h->onError(code, m.get()); });
        });
    }
    void onAudioStateChanged(mediaengine::AudioSession session, int volume, bool muted) override
    {
        const MEDIA_DEVICE_TYPE type = session == mediaengine::AudioSession::Microphone ? AUDIO_RECORDING_DEVICE
                                       : session == mediaengine::AudioSession::Speaker  ? AUDIO_PLAYOUT_DEVICE
                                                                                        : AUDIO_APPLICATION_PLAYOUT_DEVICE;
        // The engine reports 0 to 100 and the handler expects 0 to 255, so 50 arrives as 127.
        post([this, type, volume, muted] {
            notify([&](IRtcEngineEventHandler *h) { h->onAudioDeviceVolumeChanged(type, toScale255(volume), muted); });
        });
    }

    // ---- test control (under m_mutex) ----
    mutable std::mutex m_mutex;
    // These fields are public for the AGORATEST functions, which must take m_mutex to use them.
    // The four results hold for one call each, and 0 means that nothing is injected.
    int m_initializeResult = 0, m_joinResult = 0, m_leaveResult = 0, m_screenResult = 0;
    // Unlike the results, this stays in force until releaseLeave or reset clears it.
    bool m_holdLeave = false;
    // In milliseconds; 0 or less means kDefaultStatisticsMs.
    int m_statisticsCycle = 0;
    // Empty means outside a channel, and that is how the whole class tells.
    std::string m_channel;
    uid_t m_uid = 0;
    std::shared_ptr<mediaengine::Publisher> m_echoTest; // the running echo test's capture

private:
    // Sender and receivers must build the same text: uid 7 in channel "room" publishes as
    // "agora-room-7", and diffMembers plays that key.
    static std::string streamKey(const std::string &channel, const std::string &uid)
    {
        return "agora-" + channel + "-" + uid;
    }
    // A uid no other member of the process's rooms is likely to hold: the SDK picks at random too.
    static uid_t assignedUid()
    {
        static std::mt19937 generator{std::random_device{}()};
        // The range leaves out 0, which asks for a uid, and gives ten digits, the longest text
        // isUid accepts.
        std::uniform_int_distribution<uid_t> pick(1000000000u, 0xFFFFFFFFu);
        return pick(generator);
    }
    // Accepts the decimal text of a 32-bit number: 4294967295 passes, 4294967296 does not. The
    // length is checked first, so stoull cannot overflow and throw. Room members with another kind
    // of id are passed over by diffMembers.
    static bool isUid(const std::string &id)
    {
        if (id.empty() || id.size() > 10 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        return std::stoull(id) <= 0xFFFFFFFFull;
    }

    // Makes the publisher on first need; it then lives until the engine is destroyed, through any
    // number of joins and leaves. Callers run applyLocked afterwards, since only the devices are
    // set here.
    void mainLocked()
    {
        if (m_main)
            return;
        m_main = Engine::instance().createPublisher();
        m_mainWatch = std::make_shared<mediaengine::StreamWatch>();
        // A raw pointer, so m_mainWatch has to live as long as the publisher does.
        m_main->setListener(m_mainWatch.get());
        m_main->setCamera(m_camera);
        m_main->setMicrophone(m_mic);
    }

    // Whether others receive video: the module is on, there is a camera or screen source, and
    // neither the mute nor the local send switch holds it back.
    bool localVideoOn() const
    {
        return m_videoModule && (m_localCapture || m_screenOn) && !m_videoMuted && m_localSend;
    }
    bool localAudioOn() const { return !m_audioMuted; }

    // Puts the switches into the local publisher and announces the member's streams.
    void applyLocked()
    {
        // Without a publisher the switches simply wait in the members. Otherwise the whole state
        // is written each time, so a setter needs only to store its value and call this.
        if (!m_main)
            return;
        m_main->setMirror(m_mirror);
        m_main->setMicrophoneState(m_micSignalMuted, 80);
        if (m_screenOn) {
            m_main->setVideoSource(mediaengine::VideoSource::Screen);
            m_main->setScreenRegion(m_region.x, m_region.y, m_region.width, m_region.height);
            // A frame rate of 0 or less in the screen parameters is raised to 1.
            m_main->setEncodeSize(m_screenParams.dimensions.width, m_screenParams.dimensions.height,
                                  std::max(1, m_screenParams.frameRate));
            m_main->enableCamera(true);
        } else {
            m_main->setVideoSource(mediaengine::VideoSource::Camera);
            m_main->setEncodeSize(m_encoder.dimensions.width, m_encoder.dimensions.height, int(m_encoder.frameRate));
            m_main->enableCamera(m_videoModule && m_localCapture);
        }
        // Taken from the encoder settings for camera and screen alike. A value of 0 or less is not
        // passed on, so the publisher keeps the bitrate it had.
        if (m_encoder.bitrate > 0)
            m_main->setBitrate(m_encoder.bitrate);
        m_main->setPreviewWindow(mediaengine::WindowId(viewId(m_localView)));
        // The preview stops when local capture is switched off, but m_previewOn remembers the wish
        // and brings it back with the capture.
        if (m_previewOn && m_localCapture)
            m_main->startPreview();
        else
            m_main->stopPreview();
        // Muting affects what is sent and not what is captured, so a muted member can still see
        // the own preview.
        m_main->muteVideo(!localVideoOn());
        m_main->muteAudio(!localAudioOn());
        if (m_channel.empty())
            return;
        // The room learns of a mute through the missing bit: with audio only, MainAudio alone is
        // announced, and the other side reports the video as muted.
        unsigned streams = 0;
        if (localVideoOn())
            streams |= mediaengine::MainVideo;
        if (localAudioOn())
            streams |= mediaengine::MainAudio;
        Engine::instance().setRoomMember(m_channel, m_uidText, streams);
    }

    void applyRemoteLocked(uid_t uid)
    {
        auto it = m_remotes.find(uid);
        if (it == m_remotes.end())
            return;
        // Indexing the map adds false for a uid without an entry, so members are heard and seen by
        // default.
        it->second.player->muteAudio(m_peerAudioMuted[uid]);
        it->second.player->muteVideo(m_peerVideoMuted[uid]);
    }

    void leaveLocked()
    {
        if (m_channel.empty())
            return;
        // Channel and uid are needed here and are cleared further down.
        Engine::instance().removeRoomMember(m_channel, m_uidText);
        for (auto &remote : m_remotes)
            remote.second.player->release();
        // Emptying the map here also means that the next diffMembers reports no one as offline:
        // leaving is not reported as the others going.
        m_remotes.clear();
        if (m_main)
            m_main->stopPublish();
        m_channel.clear();
        m_uidText.clear();
        m_uid = 0;
        // Mutes and views belong to the channel that was left; a member with the same uid in the
        // next one starts without them.
        m_peerAudioMuted.clear();
        m_peerVideoMuted.clear();
        m_remoteViews.clear();
    }

    void stopTestsLocked()
    {
        if (m_cameraTest)
            m_cameraTest->release();
        m_cameraTest.reset();
        if (m_micTest)
            m_micTest->release();
        m_micTest.reset();
        if (m_speakerTest)
            m_speakerTest->release();
        m_speakerTest.reset();
        if (m_echoTest)
            m_echoTest->release();
        m_echoTest.reset();
    }

    void tick(std::int64_t now)
    {
        // Members come first, so onUserJoined reaches the handler before that member's first frame
        // and figures.
        diffMembers();
        sendFirstFrames();
        int cycle = 0, volumeInterval = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            cycle = m_statisticsCycle > 0 ? m_statisticsCycle : kDefaultStatisticsMs;
            volumeInterval = m_volumeInterval;
        }
        if (m_statisticsDue.due(now, cycle))
            sendStatistics();
        if (volumeInterval > 0 && m_volumeDue.due(now, volumeInterval))
            sendVolumes();
        sendTestLevels(now);
    }

    // Members that came, changed their streams or went since the last tick.
    void diffMembers()
    {
        // Collected under m_mutex and sent after it is let go. before and after are stream bits.
        struct Change
        {
            uid_t uid;
            bool joined, left;
            unsigned before, after;
        };
        std::vector<Change> changes;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::map<uid_t, unsigned> now;
            // The own member is in the room's list too and is skipped by its id.
            if (!m_channel.empty())
                for (const auto &member : Engine::instance().roomMembers(m_channel))
                    if (member.userId != m_uidText && isUid(member.userId))
                        now[uid_t(std::stoul(member.userId))] = member.streams;
            for (const auto &[uid, streams] : now) {
                auto it = m_remotes.find(uid);
                if (it == m_remotes.end()) {
                    Remote remote;
                    remote.player = Engine::instance().createPlayer();
                    remote.watch = std::make_shared<mediaengine::StreamWatch>();
                    // The watch is attached before play, so the first frame cannot slip past it.
                    remote.player->setListener(remote.watch.get());
                    remote.player->setStreamKey(streamKey(m_channel, std::to_string(uid)));
                    auto view = m_remoteViews.find(uid);
                    if (view != m_remoteViews.end())
                        remote.player->setRenderWindow(mediaengine::WindowId(viewId(view->second)));
                    remote.player->setVolume(fromScale255(m_outputVolume));
                    remote.player->play();
                    remote.streams = streams;
                    m_remotes[uid] = remote;
                    // Runs after the entry is stored, because applyRemoteLocked looks the uid up
                    // in m_remotes. It applies mutes chosen before the member came.
                    applyRemoteLocked(uid);
                    changes.push_back({uid, true, false, 0, streams});
                } else if (it->second.streams != streams) {
                    changes.push_back({uid, false, false, it->second.streams, streams});
                    it->second.streams = streams;
                }
            }
            for (auto it = m_remotes.begin(); it != m_remotes.end();) {
                // What is left in m_remotes but not in the room has gone. erase returns the next
                // position, so the loop steps forward only for entries it keeps.
                if (now.count(it->first)) {
                    ++it;
                    continue;
                }
                it->second.player->release();
                changes.push_back({it->first, false, true, it->second.streams, 0});
                it = m_remotes.erase(it);
            }
        }
        for (const Change &c : changes)
            notify([&](IRtcEngineEventHandler *h) {
                if (c.left) {
                    h->onUserOffline(c.uid, USER_OFFLINE_QUIT);
                    return;
                }
                if (c.joined)
                    h->onUserJoined(c.uid, 0);
                // A new member that sends nothing is announced as muted, as the SDK does.
                const unsigned changed = c.joined ? ~c.after : c.before ^ c.after;
                // A newcomer sending audio only has the video bit set in ~after, so just
                // onUserMuteVideo(uid, true) follows the join. For a known member going from both
                // streams to audio, before ^ after is the video bit, with the same result.
                if (changed & mediaengine::MainVideo)
                    h->onUserMuteVideo(c.uid, !(c.after & mediaengine::MainVideo));
                if (changed & mediaengine::MainAudio)
                    h->onUserMuteAudio(c.uid, !(c.after & mediaengine::MainAudio));
            });
    }

    void sendFirstFrames()
    {
        std::vector<std::pair<uid_t, std::pair<int, int>>> remotes;
        bool local = false, cameraReady = false;
        int localWidth = 0, localHeight = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_mainWatch) {
                cameraReady = m_mainWatch->takeCameraOpened();
                // While neither preview nor sending is on, the frame is not taken, so its notice
                // is still to come when one of them is switched on.
                if (m_previewOn || localVideoOn())
                    local = m_mainWatch->takeFirstFrame(localWidth, localHeight);
            }
            for (auto &remote : m_remotes) {
                int width = 0, height = 0;
                if (remote.second.watch->takeFirstFrame(width, height))
                    remotes.push_back({remote.first, {width, height}});
            }
        }
        if (cameraReady)
            notify([](IRtcEngineEventHandler *h) { h->onCameraReady(); });
        if (local)
            notify([&](IRtcEngineEventHandler *h) { h->onFirstLocalVideoFrame(localWidth, localHeight, 0); });
        for (const auto &remote : remotes)
            notify([&](IRtcEngineEventHandler *h) {
                h->onFirstRemoteVideoDecoded(remote.first, remote.second.first, remote.second.second, 0);
            });
    }

    void sendStatistics()
    {
        struct RemoteFigures
        {
            uid_t uid;
            mediaengine::StreamStats stats;
            int width, height;
            bool audio;
        };
        std::vector<RemoteFigures> remotes;
        mediaengine::StreamStats local;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // No figures are sent outside a channel, though a preview may be running.
            if (m_channel.empty())
                return;
            if (m_mainWatch)
                local = m_mainWatch->stats();
            for (const auto &remote : m_remotes) {
                // The figures are copied, so the callbacks below do not touch m_remotes without
                // its mutex.
                RemoteFigures figures{remote.first, remote.second.watch->stats(), 0, 0,
                                      (remote.second.streams & mediaengine::MainAudio) != 0};
                remote.second.watch->lastFrameSize(figures.width, figures.height);
                remotes.push_back(figures);
            }
        }
        // The member with the worst loss decides the own downlink grade: losses of 3 and 12 give
        // 4.
        std::uint32_t downLoss = 0;
        for (const auto &r : remotes)
            downLoss = std::max(downLoss, r.stats.loss);
        const int tx = qualityOf(local.loss), rx = qualityOf(downLoss);
        LocalVideoStats localStats;
        localStats.sentBitrate = int(local.videoKbps);
        localStats.sentFrameRate = int(local.frameRate);
        // Limited to 100 before the narrowing cast, which could otherwise wrap a large value to a
        // small one.
        localStats.txPacketLossRate = static_cast<unsigned short>(std::min<std::uint32_t>(local.loss, 100));
        notify([&](IRtcEngineEventHandler *h) {
            h->onLastmileQuality(tx);
            // Uid 0 stands for the local user; the members follow under their own uids.
            h->onNetworkQuality(0, tx, rx);
            h->onLocalVideoStats(localStats);
            for (const auto &r : remotes) {
                h->onNetworkQuality(r.uid, qualityOf(r.stats.loss), qualityOf(r.stats.loss));
                // A member who sends no audio gets no audio quality notice.
                if (r.audio)
                    h->onAudioQuality(r.uid, qualityOf(r.stats.loss), static_cast<unsigned short>(std::max(0, r.stats.jitter)),
                                      static_cast<unsigned short>(std::min<std::uint32_t>(r.stats.loss, 100)));
                RemoteVideoStats stats;
                stats.uid = r.uid;
                stats.width = r.width;
                stats.height = r.height;
                stats.receivedBitrate = int(r.stats.videoKbps);
                stats.decoderOutputFrameRate = int(r.stats.frameRate);
                stats.rendererOutputFrameRate = int(r.stats.frameRate);
                h->onRemoteVideoStats(stats);
            }
            RtcStats rtc;
            // The local member is not in the list, hence the one added.
            rtc.userCount = unsigned(remotes.size() + 1);
            h->onRtcStats(rtc);
        });
    }

    void sendVolumes()
    {
        std::vector<AudioVolumeInfo> speakers;
        int total = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_channel.empty())
                return;
            // The local user is listed under uid 0, and not at all while muted.
            if (m_main && localAudioOn()) {
                total = toScale255(m_main->captureVolume());
                speakers.push_back({0, unsigned(total)});
            }
            for (const auto &remote : m_remotes)
                speakers.push_back({remote.first, unsigned(toScale255(remote.second.player->playVolume()))});
        }
        notify([&](IRtcEngineEventHandler *h) {
            h->onAudioVolumeIndication(speakers.data(), unsigned(speakers.size()), total);
        });
        // The array is valid only during the callback, and its entries are overwritten as soon as
        // the handler returns.
        std::fill(speakers.begin(), speakers.end(), AudioVolumeInfo{0xFFFFFFFFu, 0});
    }

    // The microphone test's levels come as the local user's volume indication.
    void sendTestLevels(std::int64_t now)
    {
        // Marks that no level is due. 0 cannot serve for this, because it is a real level:
        // silence.
        int level = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_micTest && now >= m_micTestDue) {
                // Counted from now and not from the missed time, so a late tick sends one level
                // and not several to catch up.
                m_micTestDue = now + m_micTestInterval;
                level = toScale255(m_micTest->captureVolume());
            }
        }
        if (level < 0)
            return;
        AudioVolumeInfo local{0, unsigned(level)};
        notify([&](IRtcEngineEventHandler *h) { h->onAudioVolumeIndication(&local, 1, level); });
    }

    std::recursive_mutex m_callbackMutex;
    IRtcEngineEventHandler *m_handler = nullptr;

    bool m_initialized = false;
    std::string m_appId, m_uidText;
    // Read while the object is built, which is why the shared engine must be started before.
    // Without a device the id is empty until one is set.
    std::string m_camera = defaultDevice(mediaengine::DeviceKind::Camera);
    std::string m_mic = defaultDevice(mediaengine::DeviceKind::Microphone);
    std::shared_ptr<mediaengine::Publisher> m_main, m_cameraTest, m_micTest, m_speakerTest;
    std::shared_ptr<mediaengine::StreamWatch> m_mainWatch;
    std::map<uid_t, Remote> m_remotes;
    std::map<uid_t, view_t> m_remoteViews;
    std::map<uid_t, bool> m_peerAudioMuted, m_peerVideoMuted;
    std::map<std::string, std::string> m_parameters;
    VideoEncoderConfiguration m_encoder;
    ScreenCaptureParameters m_screenParams;
    Rectangle m_region;
    view_t m_localView = nullptr;
    // Sending and capturing are on from the start, but the video module is off, so no video goes
    // out before enableVideo.
    bool m_videoModule = false, m_localCapture = true, m_videoMuted = false, m_localSend = true;
    bool m_audioMuted = false, m_micSignalMuted = false, m_loopback = false, m_mirror = false;
    bool m_previewOn = false, m_screenOn = false;
    int m_volumeInterval = 0, m_outputVolume = 255, m_playbackVolume = 255;
    int m_micTestInterval = 500;
    std::int64_t m_micTestDue = 0;
    mediaengine::Periodic m_statisticsDue{kDefaultStatisticsMs};
    mediaengine::Periodic m_volumeDue{0};
    // Last, so it starts once the rest is ready.
    mediaengine::FacadeThread m_thread{[this](std::int64_t now) { tick(now); }};
};

// ---- interfaces handed out by queryInterface ----

class Counted
{
protected:
    // A base for the objects whose lifetime a test wants to follow: the count rises when one is
    // made and falls when release deletes it.
    Counted() { ++openInterfaceCount(); }
    ~Counted() { --openInterfaceCount(); }
};

class Parameters : public IRtcEngineParameter, private Counted
{
public:
    // The engine is neither owned nor kept alive by this object.
    explicit Parameters(RtcEngineImpl *engine) : m_engine(engine) {}
    void release() override { delete this; }
    // The typed setters differ only in the JSON kind they produce, and that kind matters: setInt
    // with 1 on "rtc.audio.mute_me" stores a number, which does not mute, while setBool with true
    // does.
    int setBool(const char *key, bool value) override { return set("setBool", key, Json(value)); }
    int setInt(const char *key, int value) override { return set("setInt", key, Json(value)); }
    int setUInt(const char *key, unsigned int value) override { return set("setUInt", key, Json(value)); }
    int setNumber(const char *key, double value) override { return set("setNumber", key, Json(value)); }
    int setString(const char *key, const char *value) override { return set("setString", key, Json(text(value))); }
    int setObject(const char *key, const char *json) override
    {
        // With the last argument false, bad JSON gives a discarded value and no exception, so
        // nothing is thrown into the client.
        const Json value = Json::parse(text(json), nullptr, false);
        if (value.is_discarded()) {
            record("setObject", text(key), "invalid");
            return -ERR_INVALID_ARGUMENT;
        }
        return set("setObject", key, value);
    }
    int getBool(const char *key, bool &value) override
    {
        Json json;
        const int result = m_engine->getParameter(text(key), json);
        // An error from the engine is passed on, and a value of another kind is an invalid
        // argument. Either way the caller's variable is left alone.
        if (result != 0 || !json.is_boolean())
            return result != 0 ? result : -ERR_INVALID_ARGUMENT;
        value = json.get<bool>();
        return 0;
    }
    int getInt(const char *key, int &value) override
    {
        record("getInt", text(key));
        Json json;
        const int result = m_engine->getParameter(text(key), json);
        // Any number is accepted, and a fraction is dropped: a stored 2.7 reads as 2.
        if (result != 0 || !json.is_number())
            return result != 0 ? result : -ERR_INVALID_ARGUMENT;
        value = json.get<int>();
        return 0;
    }
    // A JSON object of one or more keys, applied in order.
    int setParameters(const char *json) override
    {
        const Json object = Json::parse(text(json), nullptr, false);
        if (object.is_discarded() || !object.is_object()) {
            record("setParameters", "invalid");
            return -ERR_INVALID_ARGUMENT;
        }
        record("setParameters", object.dump());
        int result = 0;
        // A key that fails does not stop the rest, and the last error is returned. nlohmann::json
        // keeps an object's keys sorted, so the order is by name and not as written.
        for (auto it = object.begin(); it != object.end(); ++it) {
            const int one = m_engine->setParameter(it.key(), it.value());
            if (one != 0)
                result = one;
        }
        return result;
    }

private:
    int set(const char *how, const char *key, const Json &value)
    {
        // Refused before it is recorded, so a call without a key leaves no journal entry.
        if (!key || !*key)
            return -ERR_INVALID_ARGUMENT;
        record(how, text(key), value.dump());
        return m_engine->setParameter(key, value);
    }
    RtcEngineImpl *m_engine;
};

class AudioDevices : public IAudioDeviceManager, private Counted
{
public:
    explicit AudioDevices(RtcEngineImpl *engine) : m_engine(engine) {}
    IAudioDeviceCollection *enumeratePlaybackDevices() override
    {
        // The caller owns the collection and frees it with release.
        return new AudioCollection(Engine::instance().devices(mediaengine::DeviceKind::Speaker));
    }
    IAudioDeviceCollection *enumerateRecordingDevices() override
    {
        return new AudioCollection(Engine::instance().devices(mediaengine::DeviceKind::Microphone));
    }
    int setPlaybackDevice(const char *id) override
    {
        record("setPlaybackDevice", text(id));
        // Null selects the default speaker. The speaker belongs to the shared engine, so it is set
        // there and not in m_engine.
        const std::string speaker = id ? text(id) : defaultDevice(mediaengine::DeviceKind::Speaker);
        return Engine::instance().selectSpeaker(speaker) ? 0 : -ERR_INVALID_ARGUMENT;
    }
    int getPlaybackDevice(char id[kDeviceTextSize]) override
    {
        if (!id)
            return -ERR_INVALID_ARGUMENT;
        copyText(Engine::instance().selectedSpeaker(), id);
        return 0;
    }
    int setRecordingDevice(const char *id) override
    {
        record("setRecordingDevice", text(id));
        return m_engine->setMicrophone(id);
    }
    int getRecordingDevice(char id[kDeviceTextSize]) override
    {
        if (!id)
            return -ERR_INVALID_ARGUMENT;
        copyText(m_engine->microphone(), id);
        return 0;
    }
    int setPlaybackDeviceVolume(int volume) override
    {
        record("setPlaybackDeviceVolume", volume);
        m_engine->setPlaybackVolume(volume);
        return 0;
    }
    int getPlaybackDeviceVolume(int *volume) override
    {
        if (!volume)
            return -ERR_INVALID_ARGUMENT;
        *volume = m_engine->playbackVolume();
        return 0;
    }
    int setRecordingDeviceVolume(int volume) override
    {
        record("setRecordingDeviceVolume", volume);
        setSession(mediaengine::AudioSession::Microphone, nullptr, &volume);
        return 0;
    }
    int getRecordingDeviceVolume(int *volume) override
    {
        if (!volume)
            return -ERR_INVALID_ARGUMENT;
        bool muted = false;
        // The engine's 0 to 100 value lands in the caller's variable first and is then scaled in
        // place.
        Engine::instance().audioState(mediaengine::AudioSession::Microphone, muted, *volume);
        *volume = toScale255(*volume);
        return 0;
    }
    int setPlaybackDeviceMute(bool mute) override
    {
        record("setPlaybackDeviceMute", mute);
        setSession(mediaengine::AudioSession::Speaker, &mute, nullptr);
        return 0;
    }
    int getPlaybackDeviceMute(bool *mute) override { return muted(mediaengine::AudioSession::Speaker, mute); }
    int setRecordingDeviceMute(bool mute) override
    {
        record("setRecordingDeviceMute", mute);
        setSession(mediaengine::AudioSession::Microphone, &mute, nullptr);
        return 0;
    }
    int getRecordingDeviceMute(bool *mute) override { return muted(mediaengine::AudioSession::Microphone, mute); }
    int startPlaybackDeviceTest(const char *path) override
    {
        record("startPlaybackDeviceTest", text(path));
        if (text(path).empty())
            return -ERR_INVALID_ARGUMENT;
        m_engine->startSpeakerTest(text(path));
        return 0;
    }
    int stopPlaybackDeviceTest() override
    {
        record("stopPlaybackDeviceTest");
        m_engine->stopSpeakerTest();
        return 0;
    }
    int startRecordingDeviceTest(int interval) override
    {
        record("startRecordingDeviceTest", interval);
        m_engine->startMicTest(interval);
        return 0;
    }
    int stopRecordingDeviceTest() override
    {
        record("stopRecordingDeviceTest");
        m_engine->stopMicTest();
        return 0;
    }
    void release() override { delete this; }

private:
    // A null pointer means "leave as it is". The engine takes mute and volume together, so the
    // missing half is read first: a recording volume of 128 sets 50 and keeps the mute state.
    static void setSession(mediaengine::AudioSession session, const bool *mute, const int *volume255)
    {
        bool muted = false;
        int volume = 0;
        Engine::instance().audioState(session, muted, volume);
        Engine::instance().setAudioState(session, mute ? *mute : muted, volume255 ? fromScale255(*volume255) : volume);
    }
    static int muted(mediaengine::AudioSession session, bool *mute)
    {
        if (!mute)
            return -ERR_INVALID_ARGUMENT;
        int volume = 0;
        Engine::instance().audioState(session, *mute, volume);
        return 0;
    }
    RtcEngineImpl *m_engine;
};

class VideoDevices : public IVideoDeviceManager, private Counted
{
public:
    explicit VideoDevices(RtcEngineImpl *engine) : m_engine(engine) {}
    IVideoDeviceCollection *enumerateVideoDevices() override
    {
        return new VideoCollection(Engine::instance().devices(mediaengine::DeviceKind::Camera));
    }
    int setDevice(const char *id) override
    {
        record("IVideoDeviceManager::setDevice", text(id));
        return m_engine->setCamera(id);
    }
    int getDevice(char id[kDeviceTextSize]) override
    {
        if (!id)
            return -ERR_INVALID_ARGUMENT;
        copyText(m_engine->camera(), id);
        return 0;
    }
    int startDeviceTest(view_t view) override
    {
        record("IVideoDeviceManager::startDeviceTest", viewId(view));
        m_engine->startCameraTest(view);
        return 0;
    }
    int stopDeviceTest() override
    {
        record("IVideoDeviceManager::stopDeviceTest");
        m_engine->stopCameraTest();
        return 0;
    }
    void release() override { delete this; }

private:
    RtcEngineImpl *m_engine;
};

int RtcEngineImpl::queryInterface(INTERFACE_ID_TYPE iid, void **inter)
{
    if (!inter)
        return -ERR_INVALID_ARGUMENT;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The null result and the error go together, so a caller that looks only at the pointer
        // notices as well.
        if (!m_initialized) {
            *inter = nullptr;
            return -ERR_NOT_INITIALIZED;
        }
    }
    switch (iid) {
    // The caller gets a void pointer and turns it back into the interface, so it must hold exactly
    // the interface's address. The casts see to that in classes with several bases, and a new case
    // needs one too.
    case AGORA_IID_AUDIO_DEVICE_MANAGER:
        *inter = static_cast<IAudioDeviceManager *>(new AudioDevices(this));
        return 0;
    case AGORA_IID_VIDEO_DEVICE_MANAGER:
        *inter = static_cast<IVideoDeviceManager *>(new VideoDevices(this));
        return 0;
    case AGORA_IID_RTC_ENGINE_PARAMETER:
        *inter = static_cast<IRtcEngineParameter *>(new Parameters(this));
        return 0;
    }
    *inter = nullptr;
    return -ERR_INVALID_ARGUMENT;
}

// The mutex covers only the reading of the slot. The caller must make sure that nobody releases
// the engine while the pointer is in use.
RtcEngineImpl *engine()
{
    std::lock_guard<std::mutex> lock(RtcEngineImpl::sharedMutex());
    return RtcEngineImpl::shared();
}

void RtcEngineImpl::release(bool sync)
{
    record("release", sync);
    {
        std::lock_guard<std::mutex> lock(sharedMutex());
        // The slot is emptied before the object is deleted, so no one can fetch an engine that is
        // being destroyed, and the next create call makes a new one.
        if (shared() == this)
            shared() = nullptr;
    }
    // Runs after sharedMutex is let go, as the destructor waits for a callback in progress. The
    // object is gone when this returns, whatever sync says.
    delete this;
}

} // namespace

extern "C" {

const char *getAgoraRtcEngineVersion(int *build)
{
    if (build)
        *build = 9999;
    return kVersion;
}

IRtcEngine *createAgoraRtcEngine()
{
    std::lock_guard<std::mutex> lock(RtcEngineImpl::sharedMutex());
    // Further calls return the same engine without counting, so a single release ends it for every
    // holder.
    if (!RtcEngineImpl::shared()) {
        // A failed start stores nothing, so a later call tries again. A successful one is paired
        // with stopFor in the destructor.
        if (!Engine::instance().startFor(kFacade))
            return nullptr;
        RtcEngineImpl::shared() = new RtcEngineImpl();
    }
    return RtcEngineImpl::shared();
}

} // extern "C"

namespace {

// The position is the contract: ordinal 1 is the version, ordinal 2 the factory. New exports go at
// the end, and the count in the table below must grow with them.
const loader::ExportedFunction kOrdinals[] = {
    reinterpret_cast<loader::ExportedFunction>(&getAgoraRtcEngineVersion),
    reinterpret_cast<loader::ExportedFunction>(&createAgoraRtcEngine),
};

} // namespace

// The exports by number, as the client reaches the engine factory.
extern "C" AGORA_API const loader::OrdinalTable qor_ordinal_exports = {2, kOrdinals};

namespace AGORATEST {

std::vector<std::string> journal()
{
    return mediaengine::CallJournal::of(kFacade).entries();
}

void clearJournal()
{
    mediaengine::CallJournal::of(kFacade).clear();
}

// Gives the stored JSON text, so a string comes with its quotes. No engine and a key never set
// both give an empty string.
std::string parameter(const std::string &key)
{
    RtcEngineImpl *e = engine();
    return e ? e->parameterText(key) : std::string();
}

int openInterfaces()
{
    return openInterfaceCount();
}

// Writes one of the engine's public test fields under its mutex. Without an engine the value is
// dropped, so tests set it after creating one.
template <typename T>
void setField(T RtcEngineImpl::*field, const T &value)
{
    if (RtcEngineImpl *e = engine()) {
        std::lock_guard<std::mutex> lock(e->m_mutex);
        e->*field = value;
    }
}

void setInitializeResult(int result)
{
    setField(&RtcEngineImpl::m_initializeResult, result);
}

void setJoinResult(int result)
{
    setField(&RtcEngineImpl::m_joinResult, result);
}

void setLeaveResult(int result)
{
    setField(&RtcEngineImpl::m_leaveResult, result);
}

void setScreenCaptureResult(int result)
{
    setField(&RtcEngineImpl::m_screenResult, result);
}

void holdLeave(bool hold)
{
    setField(&RtcEngineImpl::m_holdLeave, hold);
}

void releaseLeave()
{
    if (RtcEngineImpl *e = engine()) {
        // The hold is cleared first, so later leaves send their notice themselves; then the
        // withheld one is posted.
        setField(&RtcEngineImpl::m_holdLeave, false);
        e->post([e] { e->sendLeft(); });
    }
}

void raiseError(int code, const char *message)
{
    // Copied here, because the posted task runs after the caller's text may have gone.
    const std::string msg = text(message);
    if (RtcEngineImpl *e = engine())
        e->post([e, code, msg] {
            const CallbackText m(msg);
            e->notify([&](IRtcEngineEventHandler *h) { h->onError(code, m.get()); });
        });
}

void raiseWarning(int code, const char *message)
{
    const std::string msg = text(message);
    if (RtcEngineImpl *e = engine())
        e->post([e, code, msg] {
            const CallbackText m(msg);
            e->notify([&](IRtcEngineEventHandler *h) { h->onWarning(code, m.get()); });
        });
}

void raiseConnectionLost()
{
    if (RtcEngineImpl *e = engine())
        e->post([e] { e->notify([](IRtcEngineEventHandler *h) { h->onConnectionLost(); }); });
}

void setStatisticsCycle(int cycleMs)
{
    setField(&RtcEngineImpl::m_statisticsCycle, cycleMs);
}

std::string currentChannel()
{
    RtcEngineImpl *e = engine();
    if (!e)
        return std::string();
    std::lock_guard<std::mutex> lock(e->m_mutex);
    return e->m_channel;
}

unsigned int currentUid()
{
    RtcEngineImpl *e = engine();
    if (!e)
        return 0;
    std::lock_guard<std::mutex> lock(e->m_mutex);
    // For a join with uid 0 this is the uid that was picked. It is 0 again after leaving.
    return e->m_uid;
}

bool echoTestRunning()
{
    RtcEngineImpl *e = engine();
    if (!e)
        return false;
    std::lock_guard<std::mutex> lock(e->m_mutex);
    return e->m_echoTest != nullptr;
}

void reset()
{
    // Works without an engine too. Only the journal and the injected settings are reset: the
    // channel, parameters and running tests stay as they are.
    clearJournal();
    if (RtcEngineImpl *e = engine()) {
        std::lock_guard<std::mutex> lock(e->m_mutex);
        e->m_initializeResult = 0;
        e->m_joinResult = 0;
        e->m_leaveResult = 0;
        e->m_screenResult = 0;
        e->m_holdLeave = false;
        e->m_statisticsCycle = 0;
    }
}

} // namespace AGORATEST
