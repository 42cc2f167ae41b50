/*
 * Drives publishers and players that meet at a stream key, with one engine thread that moves
 * pictures, sound and events between them about every 10 ms. Calls on a publisher or player change
 * its fields and queue events under the core mutex; EngineCore::tick later copies what is due and
 * hands it to the listeners once that mutex is free. The relay's callbacks enter the streams and
 * room members of other processes into the same maps. Devices are synthetic or the machine's, and
 * the machine's are opened and read on the engine thread outside the core mutex. Nothing reaches
 * publisher or player listeners until Engine::start has run.
 */
#include "media/engine/MediaEngine.h"

#include "media/engine/AudioFileDecoder.h"
#include "media/engine/RelayClient.h"
#include "media/engine/ScreenGrabber.h"
#include "media/engine/SystemDevices.h"
#include "media/engine/WindowPainter.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace mediaengine {

namespace {

// The pause between two passes, so due times are met at the first pass after them: at 15 fps a
// picture is due after 66 ms and goes out up to one pass later.
constexpr int kTickMs = 10;
constexpr int kStatsPeriodMs = 1000;
// How long an overlay sound counts as playing. With a system speaker, tick puts the length of the
// decoded file in its place.
constexpr int kOverlayPlayMs = 1500;

// Due times use the steady clock, so a change of the machine's wall clock neither stalls nor
// hurries them. The time written into pattern frames is wall time and must not be mixed with this
// one.
std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// These ids are repeated elsewhere: EngineCore and resetLocked choose "speaker-0", and
// publishUserStream uses "camera-0". They have to change together.
std::vector<Device> defaultDevices()
{
    return {{"camera-0", "Synthetic Camera", DeviceKind::Camera, true},
            {"microphone-0", "Synthetic Microphone", DeviceKind::Microphone, true},
            {"speaker-0", "Synthetic Speaker", DeviceKind::Speaker, true}};
}

// The synthetic microphone: a level that swings between 10 and 70 over two seconds.
int microphoneLevel(std::int64_t timeMs)
{
    // At 0 ms the level is 40, at 500 ms the sine is 1 and gives 70, at 1500 ms it is -1 and gives
    // 10.
    return 40 + int(std::lround(30.0 * std::sin(double(timeMs % 2000) / 2000.0 * 2.0 * M_PI)));
}

struct AudioLevel
{
    bool muted = false;
    int volume = 80;
    // onSystemState uses this to tell a real change from a level the engine already has.
    bool operator==(const AudioLevel &other) const { return muted == other.muted && volume == other.volume; }
};

// A system camera's capture: the node, the picture size and the rate.
struct CameraAsk
{
    std::string id;
    int width = 0, height = 0, fps = 0;
    // All four fields count: tick compares the capture it has read with what the publisher asks by
    // then, and a difference in size or rate alone makes the reading out of date.
    bool operator==(const CameraAsk &other) const
    {
        return id == other.id && width == other.width && height == other.height && fps == other.fps;
    }
};

constexpr std::size_t kMaxPendingAudioChunks = 50; // half a second of 10 ms chunks

DeviceSettings settingsFromEnvironment()
{
    DeviceSettings settings;
    const char *value = std::getenv("QOR_MEDIA_DEVICES");
    const std::string text = value ? value : "";
    std::size_t start = 0;
    // Splits at commas. "system,test-camera" gives a word at 0 and one at 7; start then becomes
    // 19, past the length of 18, and the loop ends. An unset variable gives one empty word, which
    // matches nothing, and unknown words are ignored.
    while (start <= text.size()) {
        // find gives npos after the last comma; the minimum turns that into the end of the text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string word = text.substr(start, comma - start);
        if (word == "system")
            settings.systemDevices = true;
        else if (word == "test-camera")
            settings.testCamera = true;
        start = comma + 1;
    }
    return settings;
}

bool contains(const std::vector<Device> &list, DeviceKind kind, const std::string &id)
{
    return std::any_of(list.begin(), list.end(), [&](const Device &d) { return d.kind == kind && d.id == id; });
}

} // namespace

// Reduces an address or a bare id to the key both sides share: "live/room_1?x=2" gives "room_1",
// and an id without slash or question mark comes back unchanged. Publishers and players both pass
// through here, so they meet whichever form the client uses.
std::string streamKeyOf(const std::string &idOrUrl)
{
    const auto slash = idOrUrl.find_last_of('/');
    std::string key = slash == std::string::npos ? idOrUrl : idOrUrl.substr(slash + 1);
    const auto query = key.find('?');
    if (query != std::string::npos)
        key.erase(query);
    return key;
}

class PublisherImpl;
class PlayerImpl;

// What the engine knows of one published stream.
struct StreamState
{
    // Null before the first picture and while the video is muted. The frame is shared and
    // constant, so copying a StreamState copies a pointer and no pixels.
    FramePtr latest;
    int fps = 0;
    int bitrate = 0;
    bool hasAudio = false;
    int audioLevel = 0;
    // Set by the relay's onStream. onStreamGone erases just the entries with this mark, so a local
    // publisher's stream without it stays.
    bool remote = false;
};

// The state behind the Engine and Control facades. It also owns the engine thread, the relay
// connection and the machine's devices, so the facades hold nothing themselves and go through
// get().
class EngineCore
{
public:
    static EngineCore &get()
    {
        static EngineCore *core = new EngineCore(); // never deleted: engine threads may outlive statics
        return *core;
    }

    // Guards the fields below that name no lock of their own, and the settings and queues of
    // publishers and players. Listeners are called after it is released, so they may call back
    // into the engine.
    mutable std::mutex mutex;
    std::vector<Device> devices = defaultDevices();
    std::string selectedSpeaker = "speaker-0";
    std::map<AudioSession, AudioLevel> audio;
    // Counts the calls of Engine::setAudioState; changes that come from the system or through
    // Control are not counted.
    std::map<AudioSession, int> audioWrites;
    DeviceListener *deviceListener = nullptr;
    std::vector<DeviceListener *> moreDeviceListeners; // under deviceListenerMutex
    std::mutex deviceListenerMutex;
    std::vector<std::shared_ptr<PublisherImpl>> publishers;
    std::vector<std::shared_ptr<PlayerImpl>> players;
    std::map<std::string, StreamState> streams;
    // The last picture of each window, written by tick and drawIntoWindow and read by
    // renderedFrame. Publishers and players erase their entry when they change window or are
    // released.
    std::map<WindowId, QImage> rendered;
    DeviceSettings settings;
    // What the machine listed last (empty with synthetic devices).
    std::vector<Device> systemList;
    // Stream key to loss percentage and jitter. tick copies the pair into the figures; no picture
    // or sound is dropped for it.
    std::map<std::string, std::pair<std::uint32_t, int>> loss;
    std::map<std::string, bool> buffering;
    // While set, players see no stream at all, publishers send nothing and keep their last
    // published picture, and each publishing one reports the change once.
    bool networkDown = false;
    bool startFails = false;
    std::string logFolder;
    std::string userId;
    std::string room;
    // room -> user -> member
    std::map<std::string, std::map<std::string, RoomMember>> rooms;

    std::thread thread;
    // Atomic because start and stop use its exchange to settle which caller starts or ends the
    // thread, without taking the core mutex.
    std::atomic<bool> running{false};
    std::mutex wakeMutex;
    std::condition_variable wake;

    RelayClient relay;
    // The screen source's reader; engine thread only, made on first use.
    std::unique_ptr<ScreenGrabber> grabber;
    // Tasks posted to the engine thread (Engine::post), run outside the core mutex.
    std::mutex taskMutex;
    std::deque<std::function<void()>> tasks;

    // Queues side data for the players of the key; under the core mutex.
    void queueSideDataLocked(const std::string &key, const std::vector<std::uint8_t> &data);
    // Queues sound for the players of the key; under the core mutex.
    void queueAudioLocked(const std::string &key, const AudioChunk &samples);

    // The machine's devices while the settings ask for them; the pointer is taken under its
    // mutex and used outside, so a notice in progress keeps its object alive.
    std::mutex systemMutex;
    std::shared_ptr<SystemDevices> system;
    std::once_flag environmentRead;
    std::shared_ptr<SystemDevices> systemDevices()
    {
        // Other callers wait here until the settings are applied, so their first device list
        // already has the machine's devices. Code reached from applySettings must use
        // currentSystem() instead: entering the same once_flag again from inside would not return.
        std::call_once(environmentRead, [this] {
            const DeviceSettings fromEnvironment = settingsFromEnvironment();
            if (fromEnvironment.systemDevices)
                applySettings(fromEnvironment);
        });
        return currentSystem();
    }
    std::shared_ptr<SystemDevices> currentSystem()
    {
        std::lock_guard<std::mutex> lock(systemMutex);
        return system;
    }
    void applySettings(const DeviceSettings &settings);
    void resetLocked();
    // Takes the machine's list into the engine's: devices that came and went are announced, and
    // each kind without a system device keeps its synthetic one.
    void mergeSystemDevices();
    std::mutex mergeMutex;
    // Reads the system's volume and mute of the chosen microphone and speaker into the engine.
    void readSystemAudio();
    void onSystemState(DeviceKind kind, const std::string &id, bool muted, int volume);
    // Looks in the machine's own list rather than in devices, which also holds synthetic entries
    // and those added through Control. Under the core mutex.
    bool isSystemDevice(DeviceKind kind, const std::string &id) const { return contains(systemList, kind, id); }
    // Whether the publisher captures a system camera now; under the core mutex.
    bool wantsSystemCamera(const PublisherImpl &p) const;
    // The microphone whose volume the Microphone session is: the newest capture's system
    // microphone, else the system's default; under the core mutex.
    std::string microphoneTargetLocked() const;

    bool hasDevice(DeviceKind kind, const std::string &id) const
    {
        return std::any_of(devices.begin(), devices.end(),
                           [&](const Device &d) { return d.kind == kind && d.id == id; });
    }

    // The listener mutex stays held during the calls, so once a listener has been removed or
    // replaced no call to it is still running. A listener must therefore not add, remove or
    // replace listeners from inside a notice.
    void notifyDevice(const Device &device, bool added)
    {
        std::lock_guard<std::mutex> lock(deviceListenerMutex);
        if (deviceListener)
            deviceListener->onDeviceChanged(device, added);
        for (DeviceListener *listener : moreDeviceListeners)
            listener->onDeviceChanged(device, added);
    }

    void notifyDeviceError(const Device &device, int code)
    {
        std::lock_guard<std::mutex> lock(deviceListenerMutex);
        if (deviceListener)
            deviceListener->onDeviceError(device, code);
        for (DeviceListener *listener : moreDeviceListeners)
            listener->onDeviceError(device, code);
    }

    void notifyAudio(AudioSession session, int volume, bool muted)
    {
        std::lock_guard<std::mutex> lock(deviceListenerMutex);
        if (deviceListener)
            deviceListener->onAudioStateChanged(session, volume, muted);
        for (DeviceListener *listener : moreDeviceListeners)
            listener->onAudioStateChanged(session, volume, muted);
    }

    void run();
    void tick(std::int64_t now);

private:
    // Wires the relay's callbacks to the shared maps. They take the core mutex, and startPublish
    // calls the relay with that mutex held, so the relay must not run a callback from inside such
    // a call.
    EngineCore()
    {
        // The three sessions are entered here because resetLocked resets the entries it finds and
        // adds none.
        audio[AudioSession::Application] = {};
        audio[AudioSession::Speaker] = {};
        audio[AudioSession::Microphone] = {};
        relay.onStream = [this](const std::string &key, const FramePtr &frame, int fps, int level) {
            std::lock_guard<std::mutex> lock(mutex);
            StreamState &state = streams[key];
            state.remote = true;
            state.latest = frame;
            state.fps = fps;
            // A negative level stands for a stream without sound; tick sends -1 for that case.
            state.hasAudio = level >= 0;
            state.audioLevel = std::max(0, level);
        };
        relay.onAudio = [this](const std::string &key, std::vector<std::int16_t> samples) {
            std::lock_guard<std::mutex> lock(mutex);
            queueAudioLocked(key, samples);
        };
        relay.onSideData = [this](const std::string &key, const std::vector<std::uint8_t> &data) {
            std::lock_guard<std::mutex> lock(mutex);
            queueSideDataLocked(key, data);
        };
        // A member already entered by this process is left alone. Otherwise a present one is added
        // or replaced, and an absent one is erased if it is known.
        relay.onMember = [this](const std::string &room, const std::string &userId, unsigned streams, bool present) {
            std::lock_guard<std::mutex> lock(mutex);
            auto &members = rooms[room];
            auto it = members.find(userId);
            if (it != members.end() && !it->second.remote)
                return; // this process's own member is the one that counts
            if (present)
                members[userId] = RoomMember{userId, streams, true};
            else if (it != members.end())
                members.erase(it);
        };
        relay.onStreamGone = [this](const std::string &key) {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = streams.find(key);
            if (it != streams.end() && it->second.remote)
                streams.erase(it);
        };
    }
};

// Work produced under a lock and delivered outside it.
template <typename Listener>
class Notifier
{
public:
    // Waits for a notification in progress, so the former listener is not called any more once
    // this returns.
    void setListener(Listener *listener)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listener = listener;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stays set for good: a listener set after the release gets no call either.
        m_released = true;
        m_listener = nullptr;
    }
    template <typename Fn>
    void notify(Fn fn)
    {
        // Called on the engine thread only; release() waits for a running notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_listener && !m_released)
            fn(m_listener);
    }

private:
    std::mutex m_mutex;
    Listener *m_listener = nullptr;
    bool m_released = false;
};

// What a publisher and a player share: the listener's notifier, the core, and settings that
// are dropped once the object is released.
template <typename Interface, typename Listener>
class EngineObject : public Interface
{
public:
    bool released = false; // under the core mutex
    Notifier<Listener> notifier;
    EngineCore &core = EngineCore::get();

    void setListener(Listener *listener) override { notifier.setListener(listener); }

    // Runs fn under the core mutex, or not at all once the object is released, so late calls of a
    // client change nothing. fn must not call a method that takes the same mutex, which is not
    // recursive.
    template <typename Fn>
    void locked(Fn fn)
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        if (!released)
            fn();
    }

protected:
    // Marks the object released and takes it from the core's list; under the core mutex.
    template <typename List>
    void detachLocked(List &list)
    {
        // Drops the list's reference. The caller needs one of its own during the call, and a tick
        // in progress keeps the object alive through its work lists.
        released = true;
        list.erase(std::remove_if(list.begin(), list.end(), [this](const auto &p) { return p.get() == this; }),
                   list.end());
    }
};

class PublisherImpl : public EngineObject<Publisher, PublisherListener>
{
public:
    // Settings (under the core mutex).
    std::string userId;
    std::string cameraId;
    std::string microphoneId;
    bool cameraEnabled = true;
    VideoSource source = VideoSource::Camera;
    int regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
    int captureWidth = 640, captureHeight = 480, captureFps = 15;
    // Zero means not set: the capture value of the same name applies instead, each of the three by
    // itself.
    int encodeWidth = 0, encodeHeight = 0, encodeFps = 0;
    int bitrate = 0;
    WindowId previewWindow = 0;
    bool mirror = false;
    int rotation = 0;
    bool previewing = false;
    bool publishing = false;
    std::string key;
    bool videoMuted = false;
    bool audioMuted = false;
    bool micMuted = false;
    int micVolume = 80;
    bool echoPlayback = false;
    int overlayId = 0;
    std::string overlayPath;
    // Steady-clock time at which OverlayFinished is reported; 0 means that no overlay is playing.
    std::int64_t overlayDueAt = 0;
    // The picture for the External source. It goes out again at every frame time until another one
    // is pushed, and nothing goes out before the first.
    FramePtr pushed;

    // Engine-thread state.
    bool cameraOpen = false;
    // Like cameraOpen, this says that the result of opening was reported, good or bad, and not
    // that the device works. It keeps tick from queuing the event on every pass.
    bool micOpen = false;
    bool networkLost = false;
    // Counts the pictures made from a camera or a pattern. tick sets it back to 0 when the camera
    // is lost, so the loss is reported once and not on each pass.
    std::uint32_t frameNumber = 0;
    std::int64_t nextFrameAt = 0;
    std::int64_t nextStatsAt = 0;
    std::deque<CaptureEvent> pending;
    int systemLevel = -1; // the system microphone's level; -1 with the synthetic one
    bool systemCameraFailed = false;
    // Compared by pointer with the capture's latest picture, so the same one is not published
    // twice.
    FramePtr lastCameraFrame;

    // The system camera and microphone in use, opened and closed on the engine thread and
    // closed for good by release(); under deviceMutex.
    std::mutex deviceMutex;
    bool devicesClosed = false;
    std::unique_ptr<CameraCapture> camera;
    std::unique_ptr<PulseRecorder> recorder;
    std::string recorderSource;
    std::unique_ptr<PulsePlayback> overlaySound; // the speaker test's file on the chosen speaker
    int overlaySoundId = 0;
    std::unique_ptr<PulsePlayback> echoSound; // the microphone played back on the chosen speaker

    void setUserId(const std::string &id) override { locked([&] { userId = id; }); }
    // Clearing cameraOpen makes the next tick report an open event for the new camera, even during
    // a running preview.
    void setCamera(const std::string &id) override { locked([&] { cameraId = id; cameraOpen = false; }); }
    void setMicrophone(const std::string &id) override { locked([&] { microphoneId = id; micOpen = false; }); }
    void enableCamera(bool on) override { locked([&] { cameraEnabled = on; }); }
    void setVideoSource(VideoSource s) override { locked([&] { source = s; }); }
    void setScreenRegion(int x, int y, int width, int height) override
    {
        locked([&] {
            regionX = x;
            regionY = y;
            regionWidth = width;
            regionHeight = height;
        });
    }
    void setCaptureSize(int width, int height, int fps) override
    {
        locked([&] {
            captureWidth = width;
            captureHeight = height;
            captureFps = fps;
        });
    }
    void setEncodeSize(int width, int height, int fps) override
    {
        locked([&] {
            encodeWidth = width;
            encodeHeight = height;
            encodeFps = fps;
        });
    }
    void setBitrate(int kbps) override { locked([&] { bitrate = kbps; }); }
    void setPreviewWindow(WindowId window) override
    {
        locked([&] {
            // Without this, renderedFrame would go on returning the last preview picture for the
            // window that was left.
            if (previewWindow && previewWindow != window)
                core.rendered.erase(previewWindow);
            previewWindow = window;
        });
    }
    void setMirror(bool on) override { locked([&] { mirror = on; }); }
    void setRotation(int degrees) override { locked([&] { rotation = degrees; }); }
    void startPreview() override
    {
        locked([&] {
            previewing = true;
            // An overlay stays set after its sound has ended, until removeOverlay. So each start
            // of the preview plays it from the beginning again.
            if (overlayId > 0)
                overlayDueAt = nowMs() + kOverlayPlayMs;
        });
    }
    void stopPreview() override
    {
        locked([&] {
            previewing = false;
            // Stopping the preview ends the overlay without an OverlayFinished event, as tick
            // reports one just for a due time above 0.
            overlayDueAt = 0;
            closeIfIdle();
        });
    }
    void setPublishKey(const std::string &k) override { locked([&] { key = streamKeyOf(k); }); }
    void startPublish() override
    {
        locked([&] {
            // A second call, or one before setPublishKey, does nothing, so no second
            // PublishStarted is queued.
            if (key.empty() || publishing)
                return;
            publishing = true;
            // Begins with an empty state, so players of the key do not receive the last picture of
            // an earlier stream.
            StreamState &state = core.streams[key];
            state = StreamState();
            pending.push_back(CaptureEvent::PublishStarted);
            core.relay.announce(key);
        });
    }
    void stopPublish() override
    {
        locked([&] {
            if (!publishing)
                return;
            // Has to come before closeIfIdle, which tests the publishing flag this clears.
            // PublishStopped is queued ahead of CameraClosed for the same reason of order.
            withdraw();
            pending.push_back(CaptureEvent::PublishStopped);
            closeIfIdle();
        });
    }
    void muteVideo(bool mute) override { locked([&] { videoMuted = mute; }); }
    void muteAudio(bool mute) override { locked([&] { audioMuted = mute; }); }
    void enableSpeakerCapture(bool) override {}
    void setEchoPlayback(bool on) override { locked([&] { echoPlayback = on; }); }
    void setLocalPlayback(bool) override {}
    int captureVolume() const override
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        return levelLocked(nowMs());
    }
    void microphoneState(bool &muted, int &volume) const override
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        muted = micMuted;
        volume = micVolume;
    }
    // The publisher's own mute and volume, apart from the Microphone session of the engine. The
    // volume scales the synthetic level alone; the mute also holds back the sound of a system
    // microphone.
    void setMicrophoneState(bool muted, int volume) override
    {
        locked([&] {
            micMuted = muted;
            micVolume = std::clamp(volume, 0, 100);
        });
    }
    // A publisher has one overlay at a time and a new one takes the place of the old. Without
    // preview or publishing it waits for startPreview. Valid ids begin at 1, and a released
    // publisher returns 0.
    int addOverlay(const std::string &path) override
    {
        int id = 0;
        locked([&] {
            overlayId = ++s_overlayIds;
            overlayPath = path;
            id = overlayId;
            if (previewing || publishing)
                overlayDueAt = nowMs() + kOverlayPlayMs;
        });
        return id;
    }
    void removeOverlay(int id) override
    {
        locked([&] {
            // An id that was replaced meanwhile is ignored, so removing an old overlay does not
            // stop the present one.
            if (id == overlayId) {
                overlayId = 0;
                overlayDueAt = 0;
            }
        });
    }
    void pushFrame(const FramePtr &frame) override { locked([&] { pushed = frame; }); }
    bool isPublishing() const override
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        return publishing;
    }
    std::string publishKey() const override
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        return key;
    }
    void release() override
    {
        {
            std::lock_guard<std::mutex> lock(core.mutex);
            if (released)
                return;
            if (publishing)
                withdraw();
            previewing = false;
            if (previewWindow)
                core.rendered.erase(previewWindow);
            detachLocked(core.publishers);
        }
        // Done after the core mutex is free: this waits for a running callback, and that callback
        // may itself be waiting for the core mutex in a call such as isPublishing.
        notifier.release();
        std::lock_guard<std::mutex> lock(deviceMutex);
        // A tick in progress may still hold this publisher. It checks the flag under the same
        // mutex, so it cannot open a device again after the resets below.
        devicesClosed = true;
        camera.reset();
        recorder.reset();
        overlaySound.reset();
        echoSound.reset();
    }

    // Under the core mutex.
    int levelLocked(std::int64_t now) const
    {
        // Silence unless a listed microphone is in use by a preview or a stream and neither of the
        // two mutes is on.
        if (audioMuted || micMuted || microphoneId.empty() || !core.hasDevice(DeviceKind::Microphone, microphoneId)
            || !(previewing || publishing))
            return 0;
        if (systemLevel >= 0)
            return systemLevel; // the system mixer's volume is already in the samples
        // The default volume of 80 leaves the synthetic level as it is: a level of 70 gives 70 at
        // volume 80, 35 at 40 and 87 at 100.
        return std::min(100, microphoneLevel(now) * micVolume / 80);
    }
    // Ends the stream here and at the relay; under the core mutex. It queues no event, so
    // stopPublish adds PublishStopped itself and release goes without.
    void withdraw()
    {
        publishing = false;
        // The stream goes with its last publisher: another one of the key still sends it.
        if (std::any_of(core.publishers.begin(), core.publishers.end(),
                        [&](const auto &p) { return p.get() != this && p->publishing && p->key == key; }))
            return;
        core.streams.erase(key);
        core.relay.withdraw(key);
    }
    // Queues CameraClosed once, when neither preview nor publishing is left. Both open marks are
    // cleared, so the next start reports camera and microphone anew. Under the core mutex, and
    // after the caller has changed its flag.
    void closeIfIdle()
    {
        if (!previewing && !publishing && cameraOpen) {
            cameraOpen = false;
            micOpen = false;
            pending.push_back(CaptureEvent::CameraClosed);
        }
    }
    // At least 1 in any case, since tick divides 1000 by it.
    int fps() const { return encodeFps > 0 ? encodeFps : std::max(1, captureFps); }
    // The capture a system camera runs for this publisher: the encode size where one is set.
    CameraAsk cameraAsk() const
    {
        return {cameraId, encodeWidth > 0 ? encodeWidth : captureWidth,
                encodeHeight > 0 ? encodeHeight : captureHeight, fps()};
    }

    // Shared by all publishers, so an overlay id is unique in the process.
    static std::atomic<int> s_overlayIds;
};

std::atomic<int> PublisherImpl::s_overlayIds{0};

class PlayerImpl : public EngineObject<Player, PlayerListener>
{
public:
    std::string key;
    WindowId window = 0;
    bool playing = false;
    bool videoMuted = false;
    bool audioMuted = false;
    int volume = 100;

    // Engine-thread state.
    enum class Phase { Idle, Connecting, Waiting, Started, Rendering, Buffering } phase = Phase::Idle;
    // The picture handed over last, compared by pointer so that each is drawn once. Clearing it
    // makes the next tick hand over the current picture again.
    FramePtr lastFrame;
    std::int64_t nextStatsAt = 0;
    std::deque<PlayerStatus> pendingStatus;
    std::deque<int> pendingErrors;
    std::deque<std::vector<std::uint8_t>> pendingSide;
    std::deque<AudioChunk> pendingAudio;

    // The sound's way to the chosen system speaker; under deviceMutex.
    std::mutex deviceMutex;
    bool devicesClosed = false;
    std::unique_ptr<PulsePlayback> playback;

    void setStreamKey(const std::string &k) override
    {
        locked([&] {
            // A playing player goes back to Connecting, from where tick reports Started or
            // WaitingForStream for the new key.
            key = streamKeyOf(k);
            lastFrame.reset();
            if (playing)
                phase = Phase::Connecting;
        });
    }
    void setRenderWindow(WindowId w) override
    {
        locked([&] {
            if (window && window != w)
                core.rendered.erase(window);
            window = w;
            lastFrame.reset(); // draw the current picture into the new window
        });
    }
    void play() override
    {
        locked([&] {
            if (playing)
                return;
            playing = true;
            phase = Phase::Connecting;
            pendingStatus.push_back(PlayerStatus::Connecting);
            core.relay.subscribe(key);
        });
    }
    void stop() override
    {
        locked([&] {
            if (!playing)
                return;
            playing = false;
            phase = Phase::Idle;
            lastFrame.reset();
            // Queued behind what is still waiting, so a Connecting from just before arrives first
            // and then Stopped. tick delivers the queue of a stopped player too.
            pendingStatus.push_back(PlayerStatus::Stopped);
        });
    }
    void muteVideo(bool mute) override { locked([&] { videoMuted = mute; }); }
    void muteAudio(bool mute) override { locked([&] { audioMuted = mute; }); }
    void setVolume(int v) override { locked([&] { volume = std::clamp(v, 0, 100); }); }
    int playVolume() const override
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        if (!playing || audioMuted || core.networkDown)
            return 0;
        auto it = core.streams.find(key);
        if (it == core.streams.end() || !it->second.hasAudio)
            return 0;
        // The player's volume is a percentage of the stream's level: level 70 at volume 50 gives
        // 35.
        return it->second.audioLevel * volume / 100;
    }
    bool isPlaying() const override
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        return playing;
    }
    void release() override
    {
        {
            std::lock_guard<std::mutex> lock(core.mutex);
            if (released)
                return;
            playing = false;
            if (window)
                core.rendered.erase(window);
            detachLocked(core.players);
        }
        // Same order as in PublisherImpl::release: the wait for a running callback must not happen
        // under the core mutex, which that callback may need.
        notifier.release();
        std::lock_guard<std::mutex> lock(deviceMutex);
        devicesClosed = true;
        playback.reset();
    }
};

bool EngineCore::wantsSystemCamera(const PublisherImpl &p) const
{
    // Asked twice in each tick, before the capture is read and again when its picture is used.
    // Both places need the same rule, or a picture would be read and not used.
    return (p.previewing || p.publishing) && p.source == VideoSource::Camera && p.cameraEnabled
           && isSystemDevice(DeviceKind::Camera, p.cameraId);
}

void EngineCore::queueSideDataLocked(const std::string &key, const std::vector<std::uint8_t> &data)
{
    // A player that is stopped at this moment misses the data; it is not kept for a later play().
    for (const auto &pl : players)
        if (pl->playing && pl->key == key)
            pl->pendingSide.push_back(data);
}

void EngineCore::queueAudioLocked(const std::string &key, const AudioChunk &samples)
{
    for (const auto &pl : players) {
        if (!pl->playing || pl->key != key)
            continue;
        pl->pendingAudio.push_back(samples);
        // With 50 chunks waiting, the next one pushes out the oldest. If the engine thread falls
        // behind, sound is lost but the delay does not grow.
        while (pl->pendingAudio.size() > kMaxPendingAudioChunks)
            pl->pendingAudio.pop_front();
    }
}

std::string EngineCore::microphoneTargetLocked() const
{
    // createPublisher appends, so going backwards meets the newest first. Whether that publisher
    // previews or publishes is not asked.
    for (auto it = publishers.rbegin(); it != publishers.rend(); ++it)
        if (isSystemDevice(DeviceKind::Microphone, (*it)->microphoneId))
            return (*it)->microphoneId;
    for (const Device &d : systemList)
        if (d.kind == DeviceKind::Microphone && d.isDefault)
            return d.id;
    return std::string();
}

void EngineCore::applySettings(const DeviceSettings &next)
{
    std::shared_ptr<SystemDevices> old;
    {
        std::lock_guard<std::mutex> lock(systemMutex);
        // Taken out under the mutex but closed without it: the callbacks take systemMutex through
        // mergeSystemDevices, and close() waits for the threads they run on.
        old = std::move(system);
    }
    if (old)
        old->close(); // joins its threads here: a notice in progress may hold the last reference
    old.reset();
    {
        std::lock_guard<std::mutex> lock(mutex);
        settings = next;
    }
    if (next.systemDevices) {
        auto fresh = std::make_shared<SystemDevices>(next.testCamera);
        // Both callbacks are set before open(), so a notice sent as soon as the devices open finds
        // them in place.
        fresh->onChanged = [this] { mergeSystemDevices(); };
        fresh->onStateChanged = [this](DeviceKind kind, const std::string &id, bool muted, int volume) {
            onSystemState(kind, id, muted, volume);
        };
        // The object is installed even when open() fails. readSystemAudio asks hasAudio() before
        // it uses the sound server.
        if (!fresh->open())
            qInfo("media engine: no PulseAudio server, the synthetic microphone and speaker stay");
        std::lock_guard<std::mutex> lock(systemMutex);
        system = std::move(fresh);
    }
    // Runs with systemMutex free, since it takes that mutex itself. When the system devices were
    // switched off it finds no list, removes the machine's devices and brings the synthetic ones
    // back.
    mergeSystemDevices();
}

void EngineCore::mergeSystemDevices()
{
    std::lock_guard<std::mutex> serial(mergeMutex); // one listing at a time, the newest last
    const std::shared_ptr<SystemDevices> devicesNow = currentSystem();
    const std::vector<Device> fresh = devicesNow ? devicesNow->list() : std::vector<Device>();
    std::vector<std::pair<Device, bool>> notices;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Compares with the machine's former list and not with devices, so an entry that came from
        // Control::addDevice is not taken for one that went away.
        for (const Device &d : systemList) {
            if (contains(fresh, d.kind, d.id))
                continue;
            devices.erase(std::remove_if(devices.begin(), devices.end(),
                                         [&](const Device &x) { return x.kind == d.kind && x.id == d.id; }),
                          devices.end());
            notices.emplace_back(d, false);
        }
        for (const Device &d : fresh) {
            auto it = std::find_if(devices.begin(), devices.end(),
                                   [&](const Device &x) { return x.kind == d.kind && x.id == d.id; });
            if (it != devices.end()) {
                *it = d; // a new name or default flag
            } else {
                devices.push_back(d);
                notices.emplace_back(d, true);
            }
        }
        // Settles each kind by itself. When the first system microphone appears, "microphone-0" is
        // removed and announced as gone; when the last one disappears it returns at the front of
        // the list. Cameras and speakers are not touched by that.
        for (const Device &synthetic : defaultDevices()) {
            const bool machineHasKind = std::any_of(fresh.begin(), fresh.end(),
                                                    [&](const Device &d) { return d.kind == synthetic.kind; });
            const bool listed = contains(devices, synthetic.kind, synthetic.id);
            if (machineHasKind && listed) {
                devices.erase(std::remove_if(devices.begin(), devices.end(),
                                             [&](const Device &x) { return x.kind == synthetic.kind && x.id == synthetic.id; }),
                              devices.end());
                notices.emplace_back(synthetic, false);
            } else if (!machineHasKind && !listed) {
                devices.insert(devices.begin(), synthetic);
                notices.emplace_back(synthetic, true);
            }
        }
        systemList = fresh;
        // The chosen speaker went away: the first one listed is taken, unless one is marked as the
        // default.
        if (!hasDevice(DeviceKind::Speaker, selectedSpeaker)) {
            selectedSpeaker.clear();
            for (const Device &d : devices)
                if (d.kind == DeviceKind::Speaker && (selectedSpeaker.empty() || d.isDefault))
                    selectedSpeaker = d.id;
        }
    }
    // Needs the new systemList and speaker from above. It runs ahead of the notices, so a listener
    // that asks for the audio state gets that of the new devices.
    readSystemAudio();
    // Sent without the core mutex but still under mergeMutex, which keeps the notices in the order
    // of the listings. A listener must therefore not set off another merge, for example through
    // setDeviceSettings.
    for (const auto &[device, added] : notices)
        notifyDevice(device, added);
}

void EngineCore::readSystemAudio()
{
    const std::shared_ptr<SystemDevices> devicesNow = currentSystem();
    if (!devicesNow || !devicesNow->hasAudio())
        return;
    std::string microphone, speaker;
    {
        std::lock_guard<std::mutex> lock(mutex);
        microphone = microphoneTargetLocked();
        speaker = isSystemDevice(DeviceKind::Speaker, selectedSpeaker) ? selectedSpeaker : std::string();
    }
    AudioLevel micLevel, speakerLevel;
    // Asked without the core mutex, so a slow answer holds up no other call. A session whose
    // device is missing or gives no answer keeps its old level.
    const bool hasMic = !microphone.empty()
                        && devicesNow->pulse().state(PulseAudioDevices::Kind::Source, microphone, micLevel.muted, micLevel.volume);
    const bool hasSpeaker = !speaker.empty()
                            && devicesNow->pulse().state(PulseAudioDevices::Kind::Sink, speaker, speakerLevel.muted,
                                                         speakerLevel.volume);
    std::lock_guard<std::mutex> lock(mutex);
    if (hasMic)
        audio[AudioSession::Microphone] = micLevel;
    if (hasSpeaker)
        audio[AudioSession::Speaker] = speakerLevel;
}

void EngineCore::onSystemState(DeviceKind kind, const std::string &id, bool muted, int volume)
{
    const AudioSession session = kind == DeviceKind::Microphone ? AudioSession::Microphone : AudioSession::Speaker;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Each session follows a single device, so a change on any other is dropped below.
        const std::string target = kind == DeviceKind::Microphone ? microphoneTargetLocked() : selectedSpeaker;
        // setAudioState stores its level before it passes it to the mixer. The mixer's echo
        // therefore finds equal values and ends here, instead of reaching listeners a second time.
        const AudioLevel now{muted, volume};
        if (id != target || audio[session] == now)
            return; // another device, or the client's own write coming back
        audio[session] = now;
    }
    notifyAudio(session, volume, muted);
}

void EngineCore::run()
{
    while (running) {
        std::deque<std::function<void()>> due;
        {
            std::lock_guard<std::mutex> lock(taskMutex);
            // Swapped out so the tasks run without taskMutex: a task may post another one, which
            // then waits for the next pass.
            due.swap(tasks);
        }
        for (auto &task : due)
            task();
        tick(nowMs());
        // stop() clears running and then wakes this wait. Should the wake-up come just before the
        // wait begins, the thread still ends within one period.
        std::unique_lock<std::mutex> lock(wakeMutex);
        wake.wait_for(lock, std::chrono::milliseconds(kTickMs), [this] { return !running; });
    }
}

// One pass in four stages. Screen regions and devices are read without the core mutex; then, under
// it, every publisher and player moves on and what is due is copied into work lists; then relay
// and speakers get their data; last the listeners are called. Publishers are handled before
// players, so a picture published now reaches local players in the same pass. The work lists hold
// shared pointers, so an object released meanwhile stays valid until the pass ends.
void EngineCore::tick(std::int64_t now)
{
    // What one publisher's listener gets from this pass, copied so that it can be delivered
    // without the core mutex.
    struct PublisherWork
    {
        std::shared_ptr<PublisherImpl> publisher;
        std::vector<CaptureEvent> events;
        FramePtr frame;
        std::vector<AudioChunk> audio;
        bool stats = false;
        PublishStats figures;
    };
    struct PlayerWork
    {
        std::shared_ptr<PlayerImpl> player;
        std::vector<PlayerStatus> statuses;
        std::vector<int> errors;
        std::vector<std::vector<std::uint8_t>> side;
        FramePtr frame;
        std::vector<AudioChunk> audio;
        // The value at the time of the copy; the speaker stage further down runs without the core
        // mutex and cannot read the player's own flag.
        bool playing = false;
        bool stats = false;
        PlayStats figures;
    };
    std::vector<PublisherWork> publisherWork;
    std::vector<PlayerWork> playerWork;
    std::vector<std::pair<std::string, StreamState>> outgoing;
    std::vector<std::pair<std::string, AudioChunk>> outgoingAudio;
    std::string speakerNow;

    // Screen regions are read before the core mutex is taken: a full-screen read takes
    // milliseconds, and every other call waits on that mutex.
    std::map<PublisherImpl *, FramePtr> screenFrames;
    {
        struct Region { std::shared_ptr<PublisherImpl> publisher; int x, y, w, h; };
        std::vector<Region> due;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto &p : publishers) {
                // The time test is the one used for the picture below, so the screen is not read
                // on passes that send nothing. At 15 fps that saves most of them.
                if (p->source == VideoSource::Screen && (p->previewing || p->publishing) && now >= p->nextFrameAt
                    && p->regionWidth > 0 && p->regionHeight > 0)
                    due.push_back({p, p->regionX, p->regionY, p->regionWidth, p->regionHeight});
            }
        }
        if (!due.empty() && !grabber)
            grabber = std::make_unique<ScreenGrabber>();
        for (const Region &r : due) {
            // A failed read leaves no entry, and the publisher shows the pattern frame for that
            // turn.
            if (FramePtr frame = grabber->grab(r.x, r.y, r.w, r.h))
                screenFrames[r.publisher.get()] = std::move(frame);
        }
    }

    // System cameras and microphones are opened, read and closed outside the core mutex too:
    // starting one takes a while.
    struct DeviceInput
    {
        CameraAsk camera; // the capture read, no id without one
        bool cameraFailed = false;
        FramePtr frame;
        // True whenever a system microphone is asked for, even if it did not open. The level is
        // then 0, and the synthetic level does not step in for it.
        bool microphone = false;
        int level = 0;
        std::vector<AudioChunk> samples;
        int overlayMs = 0; // the speaker test's file started playing for this long
    };
    std::map<PublisherImpl *, DeviceInput> deviceInput;
    bool microphoneChanged = false;
    {
        // The wishes of a publisher, copied under the core mutex so that devices can be handled
        // without it.
        struct Want
        {
            std::shared_ptr<PublisherImpl> publisher;
            CameraAsk camera;
            std::string microphone;
            int overlayId;
            std::string overlayPath, speaker;
            std::string echoSpeaker; // where the microphone is played back, if anywhere
        };
        std::vector<Want> wants;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto &p : publishers) {
                const bool active = p->previewing || p->publishing;
                // Every publisher gets an entry, also one that wants nothing: the loop below
                // closes the devices that are no longer asked for.
                Want want{p, {}, {}, 0, {}, {}, {}};
                // overlayDueAt above 0 means that the sound counts as playing. Without a system
                // speaker nothing is decoded, and the time set by addOverlay or startPreview
                // stands.
                if (p->overlayId > 0 && p->overlayDueAt > 0 && isSystemDevice(DeviceKind::Speaker, selectedSpeaker)) {
                    want.overlayId = p->overlayId;
                    want.overlayPath = p->overlayPath;
                    want.speaker = selectedSpeaker;
                }
                if (wantsSystemCamera(*p))
                    want.camera = p->cameraAsk();
                if (active && isSystemDevice(DeviceKind::Microphone, p->microphoneId)) {
                    want.microphone = p->microphoneId;
                    if (p->echoPlayback && !p->micMuted && isSystemDevice(DeviceKind::Speaker, selectedSpeaker))
                        want.echoSpeaker = selectedSpeaker;
                }
                wants.push_back(std::move(want));
            }
        }
        for (Want &want : wants) {
            PublisherImpl &p = *want.publisher;
            std::lock_guard<std::mutex> lock(p.deviceMutex);
            // release() has closed the devices since the list was copied, so nothing may be opened
            // for this publisher again.
            if (p.devicesClosed)
                continue;
            DeviceInput input;
            const CameraAsk &ask = want.camera;
            if (ask.id.empty()) {
                p.camera.reset();
            } else {
                if (!p.camera || !p.camera->matches(ask.id, ask.width, ask.height, ask.fps)) {
                    p.camera.reset(); // one capture of a node at a time
                    p.camera = std::make_unique<CameraCapture>(ask.id, ask.width, ask.height, ask.fps);
                }
                // Kept next to the picture, so the later stage can see whether the publisher still
                // asks for this same capture.
                input.camera = ask;
                input.cameraFailed = !p.camera->isOpen();
                input.frame = p.camera->latest();
            }
            // Covers two cases: no microphone is wanted any more, or a different one is. The
            // second goes on to open a new recorder below.
            if (want.microphone.empty() || want.microphone != p.recorderSource) {
                p.recorder.reset();
                p.recorderSource.clear();
            }
            if (!want.microphone.empty()) {
                if (!p.recorder) {
                    p.recorder = std::make_unique<PulseRecorder>(want.microphone);
                    p.recorderSource = want.microphone;
                    // Just noted here; the volumes are read after the loop, when no publisher's
                    // deviceMutex is held.
                    microphoneChanged = true;
                }
                input.microphone = true;
                input.level = p.recorder->isOpen() ? p.recorder->level() : 0;
                input.samples = p.recorder->take();
            }
            // The echo stops as soon as it is switched off, the microphone is muted or the
            // publisher is idle, since the wish is then empty.
            if (want.echoSpeaker.empty()) {
                p.echoSound.reset();
            } else {
                if (!p.echoSound || p.echoSound->sink() != want.echoSpeaker)
                    p.echoSound = std::make_unique<PulsePlayback>(want.echoSpeaker, "echo");
                for (const AudioChunk &chunk : input.samples)
                    p.echoSound->write(chunk);
            }
            // The id already playing matches neither branch and simply plays on. Id 0 clears the
            // remembered id, so the same overlay can be played again after a new startPreview.
            if (want.overlayId == 0) {
                p.overlaySound.reset();
                p.overlaySoundId = 0;
            } else if (want.overlayId != p.overlaySoundId) {
                p.overlaySoundId = want.overlayId;
                // Decoded and written whole, once for each start. An empty result counts as 1 ms,
                // so the overlay ends on a following pass and does not wait out kOverlayPlayMs.
                const std::vector<std::int16_t> sound = decodeAudioFile(want.overlayPath);
                p.overlaySound = std::make_unique<PulsePlayback>(want.speaker, "speaker test", sound.size());
                // Writes full chunks; the last one is cut at the end of the sound.
                for (std::size_t at = 0; at < sound.size(); at += kAudioChunkSamples)
                    p.overlaySound->write(AudioChunk(sound.begin() + long(at),
                                                     sound.begin() + long(std::min(sound.size(), at + kAudioChunkSamples))));
                // Its end is when the speaker has played it, with the server's own buffer.
                input.overlayMs = sound.empty() ? 1 : int(sound.size() * 1000 / kAudioRate) + 150;
            }
            deviceInput[&p] = std::move(input);
        }
    }
    if (microphoneChanged)
        readSystemAudio(); // the microphone session follows the capture's microphone

    {
        std::lock_guard<std::mutex> lock(mutex);
        // Pattern frames carry wall time, which means the same in another process; now is good for
        // due times in this one.
        const std::int64_t wallMs = QDateTime::currentMSecsSinceEpoch();
        for (const auto &p : publishers) {
            PublisherWork work;
            work.publisher = p;
            const bool active = p->previewing || p->publishing;
            const auto input = deviceInput.find(p.get());
            const DeviceInput *system = input != deviceInput.end() ? &input->second : nullptr;
            // With -1, levelLocked goes back to the synthetic level.
            p->systemLevel = system && system->microphone ? system->level : -1;
            // An overlay removed while its file was being decoded has a due time of 0 by now and
            // must not be started again by this line.
            if (system && system->overlayMs > 0 && p->overlayDueAt > 0)
                p->overlayDueAt = now + system->overlayMs;
            // Reported once for each start or change of the microphone. A failure counts as
            // reported too, so it is not repeated on the next pass.
            if (active && !p->microphoneId.empty() && !p->micOpen) {
                p->micOpen = true;
                p->pending.push_back(hasDevice(DeviceKind::Microphone, p->microphoneId)
                                         ? CaptureEvent::MicrophoneOpened
                                         : CaptureEvent::MicrophoneOpenFailed);
            }
            bool video = false;
            // A system camera goes by the capture read above for what the publisher asks now: a
            // preview started or changed since then waits for the next pass, rather than
            // showing a test pattern or an open event before its capture tried to open.
            const bool systemCamera = wantsSystemCamera(*p);
            // The ask is built again and compared, because a setter may have changed it since the
            // device stage let the core mutex go.
            const bool cameraRead = systemCamera && system && system->camera == p->cameraAsk();
            // Screen and External pictures need no camera, so the enabled flag and the camera
            // events do not concern them.
            if (p->source != VideoSource::Camera) {
                video = active;
            } else if (!systemCamera || cameraRead) {
                p->systemCameraFailed = cameraRead && system->cameraFailed;
                const bool wanted = active && p->cameraEnabled && !p->cameraId.empty();
                // A device that is listed without being the machine's, such as one added through
                // Control, counts as present and shows the pattern frame.
                const bool present = hasDevice(DeviceKind::Camera, p->cameraId) && !p->systemCameraFailed;
                if (wanted && !p->cameraOpen) {
                    p->cameraOpen = true;
                    p->pending.push_back(present ? CaptureEvent::CameraOpened : CaptureEvent::CameraOpenFailed);
                } else if (wanted && p->cameraOpen && !present && p->frameNumber > 0) {
                    // The camera went away under a running capture.
                    p->pending.push_back(CaptureEvent::CameraLost);
                    p->frameNumber = 0;
                }
                video = wanted && present;
            }
            // networkLost remembers what was last reported, so each change gives one event. A
            // stream started while the network is down reports NetworkLost on its first pass.
            if (p->publishing && networkDown != p->networkLost) {
                p->networkLost = networkDown;
                p->pending.push_back(networkDown ? CaptureEvent::NetworkLost : CaptureEvent::NetworkResumed);
            }
            if (p->overlayDueAt > 0 && now >= p->overlayDueAt) {
                p->overlayDueAt = 0;
                p->pending.push_back(CaptureEvent::OverlayFinished);
            }
            // A system camera keeps its own pace (GStreamer's rate): each new picture goes at once.
            if (video && (cameraRead ? system->frame != p->lastCameraFrame : now >= p->nextFrameAt)) {
                // Counted from now and not from the former due time, so a late pass is not
                // followed by a burst of pictures.
                p->nextFrameAt = now + 1000 / p->fps();
                const auto grabbed = screenFrames.find(p.get());
                // The sources in order: the pushed picture, the screen region just read, the
                // system camera, and the pattern frame for what is left, which includes a screen
                // that could not be read.
                if (p->source == VideoSource::External) {
                    work.frame = p->pushed;
                } else if (grabbed != screenFrames.end()) {
                    work.frame = grabbed->second;
                } else if (cameraRead) {
                    ++p->frameNumber; // counted, so a camera that goes away reports CameraLost
                    p->lastCameraFrame = system->frame;
                    work.frame = rotatedFrame(system->frame, p->rotation);
                } else {
                    // Encode 320 x 240 over capture 640 x 480 gives a 320 x 240 picture. A screen
                    // region of 800 x 600 sets the size as long as no encode width is given.
                    int w = p->encodeWidth > 0 ? p->encodeWidth : p->captureWidth;
                    int h = p->encodeHeight > 0 ? p->encodeHeight : p->captureHeight;
                    if (p->source == VideoSource::Screen && p->regionWidth > 0 && p->regionHeight > 0
                        && p->encodeWidth <= 0) {
                        w = p->regionWidth;
                        h = p->regionHeight;
                    }
                    // Covers sizes that a client has set to zero or less; a pattern needs a real
                    // size.
                    if (w <= 0 || h <= 0) {
                        w = 640;
                        h = 480;
                    }
                    // The name in the pattern header: the publisher's own user id, else the
                    // engine's, else the stream key.
                    const std::string user = p->userId.empty() ? (userId.empty() ? p->key : userId) : p->userId;
                    work.frame = makePatternFrame(user, ++p->frameNumber, wallMs, w, h);
                }
                // The mirror touches the preview alone; work.frame goes to the stream as it was
                // captured.
                if (work.frame && p->previewing && p->previewWindow) {
                    rendered[p->previewWindow] = toImage(*work.frame, p->mirror);
                    paintIntoWindow(p->previewWindow, rendered[p->previewWindow]);
                }
            }
            // The publisher's listener hears the microphone in a mere preview too, and while the
            // network is down. The sending below asks for more.
            if (active && system && !p->audioMuted && !p->micMuted)
                work.audio = system->samples;
            if (p->publishing && system && !system->samples.empty() && !p->audioMuted && !p->micMuted && !networkDown) {
                for (const AudioChunk &chunk : system->samples) {
                    // Players of this process get the sound straight from here; the relay carries
                    // it to the others after the mutex is released.
                    queueAudioLocked(p->key, chunk);
                    if (relay.isConnected())
                        outgoingAudio.emplace_back(p->key, chunk);
                }
            }
            if (p->publishing) {
                StreamState &state = streams[p->key];
                state.fps = p->fps();
                state.bitrate = p->bitrate;
                state.hasAudio = !p->audioMuted && !p->microphoneId.empty();
                state.audioLevel = p->levelLocked(now);
                // A pass without a new picture leaves the last one in place, so a player that
                // joins between two pictures has something to show at once.
                if (work.frame && !p->videoMuted && !networkDown)
                    state.latest = work.frame;
                // Without this, a player that joins during the mute would still get the last
                // picture.
                if (p->videoMuted)
                    state.latest.reset();
                // Goes at the pace of the pictures. With the video muted the state has no picture
                // but still carries rate and sound level.
                if (relay.isConnected() && work.frame && !networkDown)
                    outgoing.emplace_back(p->key, state);
                if (now >= p->nextStatsAt) {
                    p->nextStatsAt = now + kStatsPeriodMs;
                    work.stats = true;
                    const auto faults = loss.find(p->key);
                    // These figures follow from the settings and are not measured: fixed values
                    // while there is sound, and 500 kbps of video where no bitrate was set.
                    work.figures.audioKbps = state.hasAudio ? 32.0f : 0.0f;
                    work.figures.audioFps = state.hasAudio ? 50.0f : 0.0f;
                    const bool sending = video && !p->videoMuted && !networkDown;
                    work.figures.frameRate = sending ? float(p->fps()) : 0.0f;
                    work.figures.videoKbps = sending ? float(p->bitrate > 0 ? p->bitrate : 500) : 0.0f;
                    work.figures.videoFps = work.figures.frameRate;
                    work.figures.loss = faults != loss.end() ? faults->second.first : 0;
                    work.figures.jitter = faults != loss.end() ? faults->second.second : 0;
                }
            }
            // The events gathered by calls since the last pass come first, then those this pass
            // has added, in the order they were queued.
            work.events.assign(p->pending.begin(), p->pending.end());
            p->pending.clear();
            publisherWork.push_back(std::move(work));
        }

        for (const auto &pl : players) {
            PlayerWork work;
            work.player = pl;
            if (pl->playing) {
                // While the network is down every stream counts as absent, so players go to
                // Waiting although the entries are still there.
                auto it = networkDown ? streams.end() : streams.find(pl->key);
                const bool present = it != streams.end();
                // count is asked first because operator[] would add an entry for every key that is
                // played.
                const bool buffered = buffering.count(pl->key) && buffering[pl->key];
                using Phase = PlayerImpl::Phase;
                if (!present) {
                    // Reported once, from whichever phase the player was in: a stream that ends
                    // during Rendering leads here as well.
                    if (pl->phase != Phase::Waiting) {
                        pl->phase = Phase::Waiting;
                        pl->pendingStatus.push_back(PlayerStatus::WaitingForStream);
                    }
                } else {
                    // The steps below follow in the same pass. A player in Connecting whose stream
                    // already has a picture queues Started and VideoRendering at once.
                    if (pl->phase == Phase::Connecting || pl->phase == Phase::Waiting) {
                        pl->phase = Phase::Started;
                        pl->pendingStatus.push_back(PlayerStatus::Started);
                    }
                    if (buffered && pl->phase != Phase::Buffering) {
                        pl->phase = Phase::Buffering;
                        pl->pendingStatus.push_back(PlayerStatus::Buffering);
                    } else if (!buffered && pl->phase == Phase::Buffering) {
                        // The end of buffering leads straight to Rendering, so the next picture
                        // brings no VideoRendering event.
                        pl->phase = Phase::Rendering;
                        pl->pendingStatus.push_back(PlayerStatus::Buffered);
                    }
                    const FramePtr frame = it->second.latest;
                    // Buffering and mute leave lastFrame as it is, so the newest picture is drawn
                    // as soon as they end, even if no other has come since.
                    if (pl->phase != Phase::Buffering && frame && frame != pl->lastFrame && !pl->videoMuted) {
                        pl->lastFrame = frame;
                        work.frame = frame;
                        if (pl->window) {
                            rendered[pl->window] = toImage(*frame);
                            paintIntoWindow(pl->window, rendered[pl->window]);
                        }
                        // Phase Started lasts until the first picture, which makes VideoRendering
                        // a single event for each start.
                        if (pl->phase == Phase::Started) {
                            pl->phase = Phase::Rendering;
                            pl->pendingStatus.push_back(PlayerStatus::VideoRendering);
                        }
                    }
                    if (now >= pl->nextStatsAt) {
                        pl->nextStatsAt = now + kStatsPeriodMs;
                        work.stats = true;
                        const StreamState &state = it->second;
                        const auto faults = loss.find(pl->key);
                        // The same test as for drawing: during buffering or mute the figures
                        // report no video, although the stream goes on.
                        const bool videoIn = state.latest && !pl->videoMuted && pl->phase != Phase::Buffering;
                        work.figures.audioKbps = state.hasAudio ? 32.0f : 0.0f;
                        work.figures.audioFps = state.hasAudio ? 50.0f : 0.0f;
                        work.figures.frameRate = videoIn ? float(state.fps) : 0.0f;
                        work.figures.videoKbps = videoIn ? float(state.bitrate > 0 ? state.bitrate : 500) : 0.0f;
                        work.figures.videoFps = work.figures.frameRate;
                        work.figures.loss = faults != loss.end() ? faults->second.first : 0;
                        work.figures.jitter = faults != loss.end() ? faults->second.second : 0;
                    }
                }
            }
            // Outside the test for playing, so Stopped and injected errors reach the listener of a
            // player that no longer plays.
            work.statuses.assign(pl->pendingStatus.begin(), pl->pendingStatus.end());
            pl->pendingStatus.clear();
            work.errors.assign(pl->pendingErrors.begin(), pl->pendingErrors.end());
            pl->pendingErrors.clear();
            work.side.assign(pl->pendingSide.begin(), pl->pendingSide.end());
            pl->pendingSide.clear();
            if (pl->playing && !pl->audioMuted && !networkDown) {
                for (AudioChunk &chunk : pl->pendingAudio) {
                    // Scales in int: a sample of 10000 at volume 50 becomes 5000. The volume is at
                    // most 100, so the result fits 16 bits again.
                    if (pl->volume != 100)
                        for (std::int16_t &sample : chunk)
                            sample = std::int16_t(int(sample) * pl->volume / 100);
                    work.audio.push_back(std::move(chunk));
                }
            }
            // The sound of a muted or stopped player is dropped here rather than kept, or it would
            // be heard late once the mute ends.
            pl->pendingAudio.clear();
            work.playing = pl->playing;
            playerWork.push_back(std::move(work));
        }
        speakerNow = isSystemDevice(DeviceKind::Speaker, selectedSpeaker) ? selectedSpeaker : std::string();
    }

    // Sent with the core mutex free, so a slow connection does not hold up callers of the engine.
    for (const auto &[key, state] : outgoing)
        relay.sendFrame(key, state.latest, state.fps, state.hasAudio ? state.audioLevel : -1);
    for (const auto &[key, samples] : outgoingAudio)
        relay.sendAudio(key, samples);
    // Remote sound goes to the chosen system speaker; the synthetic speaker plays nothing.
    for (auto &work : playerWork) {
        PlayerImpl &pl = *work.player;
        // Held while writing, so release() waits for the write and closes the playback afterwards.
        std::lock_guard<std::mutex> lock(pl.deviceMutex);
        if (pl.devicesClosed)
            continue;
        // Closes the way to the speaker when the player stops or the choice is no system speaker.
        // A pass that merely brings no sound keeps it open.
        if (speakerNow.empty() || !work.playing) {
            pl.playback.reset();
            continue;
        }
        if (work.audio.empty())
            continue;
        // A newly chosen speaker takes effect here, with the first sound after the choice.
        if (!pl.playback || pl.playback->sink() != speakerNow)
            pl.playback = std::make_unique<PulsePlayback>(speakerNow);
        for (AudioChunk &chunk : work.audio)
            pl.playback->write(std::move(chunk));
    }

    for (const auto &work : publisherWork) {
        work.publisher->notifier.notify([&](PublisherListener *l) {
            // Events go before the picture, so a listener hears that the camera opened before it
            // gets the first frame.
            for (CaptureEvent e : work.events)
                l->onCaptureEvent(e);
            if (work.frame)
                l->onLocalFrame(work.frame);
            for (const AudioChunk &chunk : work.audio)
                l->onLocalAudio(chunk);
            if (work.stats)
                l->onPublishStats(work.figures);
        });
    }
    for (const auto &work : playerWork) {
        work.player->notifier.notify([&](PlayerListener *l) {
            // Statuses come first, so Started and VideoRendering are known when the picture
            // arrives. Sound is not passed on here; it went to the speaker above.
            for (PlayerStatus s : work.statuses)
                l->onPlayerStatus(s);
            for (int code : work.errors)
                l->onPlayerError(code);
            if (work.frame)
                l->onRemoteFrame(work.frame);
            for (const auto &data : work.side)
                l->onSideData(data);
            if (work.stats)
                l->onPlayStats(work.figures);
        });
    }
}

// One field of the core, read or written under its mutex.
template <typename T>
T readLocked(T EngineCore::*field)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    // The copy for the caller is made before the guard lets the mutex go.
    return core.*field;
}

template <typename T>
void writeLocked(T EngineCore::*field, const T &value)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    core.*field = value;
}

Engine &Engine::instance()
{
    static Engine *engine = new Engine(); // never deleted, see EngineCore
    return *engine;
}

Engine::Engine() = default;
Engine::~Engine() = default;

bool Engine::start()
{
    EngineCore &core = EngineCore::get();
    // Asked before the running flag, so with this fault set start() returns false on a running
    // engine too, which keeps running.
    if (readLocked(&EngineCore::startFails))
        return false;
    // Of several callers, the one that turns the flag from false to true starts the thread. The
    // others get true at once, possibly before the first tick.
    if (core.running.exchange(true))
        return true;
    // Comes before the thread, so the first tick already sees the devices that were asked for.
    core.systemDevices(); // the settings of the environment, once
    core.thread = std::thread([&core] { core.run(); });
    if (const char *relay = std::getenv("QOR_MEDIA_RELAY")) {
        const std::string address(relay);
        // Splits at the last colon: "relay:7000" gives host "relay" and port 7000. A value without
        // a colon is ignored, and a failed connection does not make start() fail.
        const auto colon = address.rfind(':');
        if (colon != std::string::npos)
            core.relay.connect(address.substr(0, colon), std::atoi(address.c_str() + colon + 1));
    }
    return true;
}

void Engine::stop()
{
    EngineCore &core = EngineCore::get();
    // Without a running engine there is no thread to join, so a second stop does nothing.
    if (!core.running.exchange(false))
        return;
    core.wake.notify_all();
    // A task or listener may call stop() on the engine thread, which cannot join itself. It is
    // detached instead, and its loop ends after the current pass because running is false.
    if (core.thread.get_id() == std::this_thread::get_id())
        core.thread.detach();
    else
        core.thread.join();
    core.relay.disconnect();
    std::lock_guard<std::mutex> lock(core.taskMutex);
    // Tasks that were posted but not yet run are dropped and do not carry over to the next start.
    core.tasks.clear();
}

bool Engine::isRunning() const
{
    return EngineCore::get().running;
}

void Engine::post(std::function<void()> task)
{
    EngineCore &core = EngineCore::get();
    // A task posted to a stopped engine is dropped, not kept for a later start.
    if (!core.running)
        return;
    std::lock_guard<std::mutex> lock(core.taskMutex);
    core.tasks.push_back(std::move(task));
}

void Engine::sendSideData(const std::string &publishKey, const std::vector<std::uint8_t> &data)
{
    EngineCore &core = EngineCore::get();
    const std::string key = streamKeyOf(publishKey);
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        // Data goes out just for a stream that is being published in this process; for any other
        // key the call does nothing.
        const bool published = std::any_of(core.publishers.begin(), core.publishers.end(),
                                           [&](const auto &p) { return p->publishing && p->key == key; });
        if (!published)
            return;
        // Players here get it on a coming tick; those of other processes through the relay below,
        // which is called without the core mutex.
        core.queueSideDataLocked(key, data);
    }
    core.relay.sendSideData(key, data);
}

void Engine::setLogFolder(const std::string &folder)
{
    writeLocked(&EngineCore::logFolder, folder);
}

std::string Engine::logFolder() const
{
    return readLocked(&EngineCore::logFolder);
}

void Engine::setUserId(const std::string &userId)
{
    writeLocked(&EngineCore::userId, userId);
}

std::string Engine::userId() const
{
    return readLocked(&EngineCore::userId);
}

void Engine::setRoom(const std::string &roomId)
{
    writeLocked(&EngineCore::room, roomId);
}

std::string Engine::room() const
{
    return readLocked(&EngineCore::room);
}

void Engine::setRoomMember(const std::string &room, const std::string &userId, unsigned streams)
{
    EngineCore &core = EngineCore::get();
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        // Marks the member as this process's own, also where the relay had entered the same user
        // before. From then on onMember leaves the entry alone.
        core.rooms[room][userId] = RoomMember{userId, streams, false};
    }
    core.relay.announceMember(room, userId, streams);
}

void Engine::removeRoomMember(const std::string &room, const std::string &userId)
{
    EngineCore &core = EngineCore::get();
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        auto found = core.rooms.find(room);
        if (found == core.rooms.end())
            return;
        auto it = found->second.find(userId);
        // A member that came over the relay stays: it is removed when the relay reports it gone.
        // The relay is told below just of members that were entered here.
        if (it == found->second.end() || it->second.remote)
            return;
        found->second.erase(it);
    }
    core.relay.withdrawMember(room, userId);
}

std::vector<RoomMember> Engine::roomMembers(const std::string &room) const
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    std::vector<RoomMember> members;
    // Uses find, so that asking about an unknown room does not create it. The members come out
    // sorted by user id, the order of the map.
    auto found = core.rooms.find(room);
    if (found != core.rooms.end())
        for (const auto &member : found->second)
            members.push_back(member.second);
    return members;
}

void Engine::setDeviceSettings(const DeviceSettings &settings)
{
    EngineCore &core = EngineCore::get();
    core.systemDevices(); // the environment's settings first, so they never come after these
    core.applySettings(settings);
}

DeviceSettings Engine::deviceSettings() const
{
    EngineCore &core = EngineCore::get();
    core.systemDevices();
    return readLocked(&EngineCore::settings);
}

std::vector<Device> Engine::devices(DeviceKind kind) const
{
    EngineCore &core = EngineCore::get();
    core.systemDevices();
    // The list is a copy made under the mutex; later changes reach the client as notices.
    std::lock_guard<std::mutex> lock(core.mutex);
    std::vector<Device> list;
    for (const Device &d : core.devices)
        if (d.kind == kind)
            list.push_back(d);
    return list;
}

// Replaces the single main listener; those of addDeviceListener are kept apart. The lock waits for
// a notice in progress, so the former listener may be deleted once this returns. It must not be
// called from within a notice.
void Engine::setDeviceListener(DeviceListener *listener)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.deviceListenerMutex);
    core.deviceListener = listener;
}

void Engine::addDeviceListener(DeviceListener *listener)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.deviceListenerMutex);
    // A listener added twice still gets each notice once, and a single remove takes it out.
    if (std::find(core.moreDeviceListeners.begin(), core.moreDeviceListeners.end(), listener)
        == core.moreDeviceListeners.end())
        core.moreDeviceListeners.push_back(listener);
}

void Engine::removeDeviceListener(DeviceListener *listener)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.deviceListenerMutex);
    core.moreDeviceListeners.erase(
        std::remove(core.moreDeviceListeners.begin(), core.moreDeviceListeners.end(), listener),
        core.moreDeviceListeners.end());
}

bool Engine::selectSpeaker(const std::string &speakerId)
{
    EngineCore &core = EngineCore::get();
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        // An unknown id leaves the former choice in place. Players and overlays pick up a new one
        // on their next tick.
        if (!core.hasDevice(DeviceKind::Speaker, speakerId))
            return false;
        core.selectedSpeaker = speakerId;
    }
    core.readSystemAudio(); // the speaker session is the chosen speaker's volume now
    return true;
}

std::string Engine::selectedSpeaker() const
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    return core.selectedSpeaker;
}

void Engine::audioState(AudioSession session, bool &muted, int &volume) const
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    const AudioLevel level = core.audio[session];
    muted = level.muted;
    volume = level.volume;
}

// Stores the level, passes it to the system mixer where the session belongs to a system device,
// then tells the listeners. They run on another thread, but this call waits for them, so the
// caller must not hold a lock that its listener takes.
void Engine::setAudioState(AudioSession session, bool muted, int volume)
{
    EngineCore &core = EngineCore::get();
    std::string systemTarget;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        core.audio[session] = {muted, std::clamp(volume, 0, 100)};
        ++core.audioWrites[session];
        // The target stays empty when the session has no system device; the level is then kept in
        // the engine alone.
        if (session == AudioSession::Microphone)
            systemTarget = core.microphoneTargetLocked();
        else if (session == AudioSession::Speaker && core.isSystemDevice(DeviceKind::Speaker, core.selectedSpeaker))
            systemTarget = core.selectedSpeaker;
    }
    // The microphone's and speaker's volumes are the system mixer's; the application's stays ours.
    if (!systemTarget.empty())
        if (const auto system = core.currentSystem())
            system->pulse().setState(session == AudioSession::Microphone ? PulseAudioDevices::Kind::Source
                                                                         : PulseAudioDevices::Kind::Sink,
                                     systemTarget, muted, volume);
    // The notice comes from the engine's side, as a system mixer would send it.
    std::thread([&core, session, muted, volume] { core.notifyAudio(session, std::clamp(volume, 0, 100), muted); })
        .join();
}

std::shared_ptr<Publisher> Engine::createPublisher()
{
    EngineCore &core = EngineCore::get();
    auto publisher = std::make_shared<PublisherImpl>();
    std::lock_guard<std::mutex> lock(core.mutex);
    // The core holds a reference as well, so dropping the returned pointer does not end the
    // publisher; release() does. New ones go to the end, which microphoneTargetLocked relies on.
    core.publishers.push_back(publisher);
    return publisher;
}

std::shared_ptr<Player> Engine::createPlayer()
{
    EngineCore &core = EngineCore::get();
    auto player = std::make_shared<PlayerImpl>();
    std::lock_guard<std::mutex> lock(core.mutex);
    // As with publishers, the core's reference keeps the player going until release().
    core.players.push_back(player);
    return player;
}

// Stores the picture for renderedFrame and paints nothing itself. A null picture removes the
// entry.
void Engine::drawIntoWindow(WindowId window, const QImage &picture)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    if (picture.isNull())
        core.rendered.erase(window);
    else
        core.rendered[window] = picture;
}

QImage Engine::renderedFrame(WindowId window) const
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    auto it = core.rendered.find(window);
    return it == core.rendered.end() ? QImage() : it->second;
}

std::vector<std::string> Engine::publishedStreams() const
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    std::vector<std::string> keys;
    // Includes the streams that came over the relay, as they share the map with the local ones.
    for (const auto &[key, state] : core.streams)
        keys.push_back(key);
    return keys;
}

bool Engine::connectRelay(const std::string &host, int port)
{
    return EngineCore::get().relay.connect(host, port);
}

void Engine::disconnectRelay()
{
    EngineCore::get().relay.disconnect();
}

bool Engine::isRelayConnected() const
{
    return EngineCore::get().relay.isConnected();
}

void Control::setStartFails(bool fails)
{
    writeLocked(&EngineCore::startFails, fails);
}

void Control::addDevice(DeviceKind kind, const std::string &id, const std::string &name)
{
    EngineCore &core = EngineCore::get();
    // A device added here is never marked as the default.
    Device device{id, name, kind, false};
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        // A device of the same kind and id is already listed, so nothing changes and no notice
        // goes out.
        if (core.hasDevice(kind, id))
            return;
        core.devices.push_back(device);
    }
    // The notice comes from a thread other than the caller's and has been delivered when this
    // returns. So the caller must not hold a lock that its listener needs.
    std::thread([&core, device] { core.notifyDevice(device, true); }).join();
}

// A publisher that captures from the removed camera finds it absent on its next tick and reports
// CameraLost.
void Control::removeDevice(DeviceKind kind, const std::string &id)
{
    EngineCore &core = EngineCore::get();
    Device removed;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        auto it = std::find_if(core.devices.begin(), core.devices.end(),
                               [&](const Device &d) { return d.kind == kind && d.id == id; });
        if (it == core.devices.end())
            return;
        // Copied before the erase, which ends the entry; the notice needs its name and default
        // flag.
        removed = *it;
        core.devices.erase(it);
    }
    std::thread([&core, removed] { core.notifyDevice(removed, false); }).join();
}

void Control::injectCaptureEvent(const std::string &publishKey, CaptureEvent event)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    for (const auto &p : core.publishers)
        if (publishKey.empty() || p->key == publishKey)
            p->pending.push_back(event);
}

void Control::injectPlayerError(const std::string &streamKey, int code)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    for (const auto &p : core.players)
        if (streamKey.empty() || p->key == streamKey)
            p->pendingErrors.push_back(code);
}

void Control::setBuffering(const std::string &streamKey, bool on)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    // Switching off stores false and keeps the entry, so tick has to test the value and not just
    // whether the key exists.
    core.buffering[streamKey] = on;
}

void Control::setStreamLoss(const std::string &streamKey, std::uint32_t lossPercent, int jitter)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    core.loss[streamKey] = {lossPercent, jitter};
}

void Control::setNetworkDown(bool down)
{
    writeLocked(&EngineCore::networkDown, down);
}

// Publishes the synthetic camera as if for another user: user id "u7" gives stream key "u7_1". No
// microphone is set, so the stream has no sound. The caller ends it with release().
std::shared_ptr<Publisher> Control::publishUserStream(const std::string &userId, int width, int height)
{
    auto publisher = Engine::instance().createPublisher();
    publisher->setUserId(userId);
    publisher->setCamera("camera-0");
    publisher->setCaptureSize(width, height, 15);
    publisher->setPublishKey(userId + "_1");
    publisher->startPublish();
    return publisher;
}

void Control::raiseDeviceError(DeviceKind kind, const std::string &deviceId, int code)
{
    EngineCore &core = EngineCore::get();
    // The record for a device that is not listed: kind and id with an empty name. The loop below
    // puts a listed device's full record in its place.
    Device device{deviceId, std::string(), kind, false};
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        for (const Device &known : core.devices)
            if (known.kind == kind && known.id == deviceId)
                device = known;
        for (const auto &p : core.publishers) {
            // An empty id means every publisher. They hear of the failure on their next tick, the
            // device listeners before this call returns; a speaker error reaches those listeners
            // alone.
            if (kind == DeviceKind::Camera && (deviceId.empty() || p->cameraId == deviceId))
                p->pending.push_back(CaptureEvent::CameraOpenFailed);
            else if (kind == DeviceKind::Microphone && (deviceId.empty() || p->microphoneId == deviceId))
                p->pending.push_back(CaptureEvent::MicrophoneOpenFailed);
        }
    }
    // From the engine's side, as a system would send it.
    std::thread([&core, device, code] { core.notifyDeviceError(device, code); }).join();
}

// Acts like a change made in the system's own mixer: it is not counted in audioWrites and not
// written to a system device. Listeners are told even when the values are the same as before.
void Control::changeAudioFromOutside(AudioSession session, bool muted, int volume)
{
    EngineCore &core = EngineCore::get();
    volume = std::clamp(volume, 0, 100);
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        core.audio[session] = {muted, volume};
    }
    std::thread([&core, session, muted, volume] { core.notifyAudio(session, volume, muted); }).join();
}

int Control::audioStateWrites(AudioSession session)
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    // Uses find, so a query adds no entry; a session that was not written since the last reset
    // gives 0.
    const auto it = core.audioWrites.find(session);
    return it == core.audioWrites.end() ? 0 : it->second;
}

std::vector<Control::OverlayPlayback> Control::overlaysPlaying()
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    std::vector<OverlayPlayback> playing;
    for (const auto &p : core.publishers)
        if (p->overlayId > 0 && p->overlayDueAt > 0)
            playing.push_back({p->overlayPath, core.selectedSpeaker});
    return playing;
}

void Control::finishOverlays()
{
    EngineCore &core = EngineCore::get();
    std::lock_guard<std::mutex> lock(core.mutex);
    // Overlays that are not playing keep their 0; setting 1 there would report an end that had no
    // beginning.
    for (const auto &p : core.publishers)
        if (p->overlayDueAt > 0)
            p->overlayDueAt = 1; // due: the next tick reports the end
}

void Control::reset()
{
    EngineCore &core = EngineCore::get();
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        core.resetLocked();
    }
    // After the core mutex is released, because the merge takes it again and calls the listeners.
    core.mergeSystemDevices(); // the machine's devices, when the settings ask for them
}

// Puts devices, faults, rooms and audio levels back to their first state. Publishers, players,
// streams, rendered pictures, listeners and the device settings stay, so a test has to release its
// own objects.
void EngineCore::resetLocked()
{
    EngineCore &core = *this;
    // With this list empty, the merge that follows treats the machine's devices as new, adds them
    // to the synthetic defaults and announces them again.
    core.systemList.clear();
    core.audioWrites.clear();
    core.devices = defaultDevices();
    core.selectedSpeaker = "speaker-0";
    core.loss.clear();
    core.buffering.clear();
    core.networkDown = false;
    core.startFails = false;
    core.rooms.clear();
    // Brings every session back to volume 80 and not muted, in the engine alone; no listener is
    // told.
    for (auto &[session, level] : core.audio)
        level = AudioLevel();
}

} // namespace mediaengine
