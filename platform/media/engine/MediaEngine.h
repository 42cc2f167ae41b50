#pragma once
// The stand-in media engine behind every vendor facade: synthetic camera frames (an I420 pattern
// carrying user id, time and frame number), a synthetic microphone with levels, or the machine's
// own cameras, microphones and speakers when its device settings ask for them, streams published
// and played by key inside the process or through the loopback media relay, synthetic
// statistics, and a control interface for tests. Every listener is called on the engine's own
// thread, never on the caller's.
#include "media/engine/FramePattern.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mediaengine {

using WindowId = std::uint64_t;

enum class DeviceKind { Camera = 1, Microphone = 2, Speaker = 3 };

struct Device
{
    std::string id;
    std::string name;
    DeviceKind kind = DeviceKind::Camera;
    bool isDefault = false;
};

// Audio sessions whose volume and mute state the engine keeps.
enum class AudioSession { Application = 1, Speaker = 2, Microphone = 3 };

class DeviceListener
{
public:
    virtual ~DeviceListener() = default;
    virtual void onDeviceChanged(const Device &device, bool added) = 0;
    virtual void onAudioStateChanged(AudioSession session, int volume, bool muted) = 0;
    // A device failed (Control::raiseDeviceError) with the vendor's own error code.
    virtual void onDeviceError(const Device &, int) {}
};

enum class CaptureEvent {
    CameraOpened,
    MicrophoneOpened,
    PublishStarted,
    PublishStopped,
    CameraClosed,
    CameraOpenFailed,
    MicrophoneOpenFailed,
    CameraLost,
    NetworkLost,
    NetworkResumed,
    OverlayFinished,
};

// The figures of one stream, sent or received.
struct StreamStats
{
    float audioKbps = 0;
    float audioFps = 0;
    float frameRate = 0;
    float videoKbps = 0;
    float videoFps = 0;
    std::uint32_t loss = 0;
    int jitter = 0;
};
using PublishStats = StreamStats;

class PublisherListener
{
public:
    virtual ~PublisherListener() = default;
    virtual void onCaptureEvent(CaptureEvent event) = 0;
    // Once a second while publishing.
    virtual void onPublishStats(const PublishStats &stats) = 0;
    // Every captured frame while a preview or a publication runs (raw frame delivery).
    virtual void onLocalFrame(const FramePtr &) {}
    // The system microphone's PCM (16-bit mono at 48 kHz, in 10 ms chunks) while a preview or a
    // publication runs and the capture is not muted; the synthetic microphone sends none.
    virtual void onLocalAudio(const std::vector<std::int16_t> &) {}
};

// Where a publisher's pictures come from.
enum class VideoSource { Camera = 0, External = 1, Screen = 2 };

class Publisher
{
public:
    virtual ~Publisher() = default;
    // The listener must outlive the publisher or be removed (null) first; release() waits for a
    // running notification, so nothing is called after it returns.
    virtual void setListener(PublisherListener *listener) = 0;
    virtual void setUserId(const std::string &userId) = 0;
    virtual void setCamera(const std::string &cameraId) = 0;
    virtual void setMicrophone(const std::string &microphoneId) = 0;
    virtual void enableCamera(bool on) = 0;
    virtual void setVideoSource(VideoSource source) = 0;
    virtual void setScreenRegion(int x, int y, int width, int height) = 0;
    virtual void setCaptureSize(int width, int height, int fps) = 0;
    virtual void setEncodeSize(int width, int height, int fps) = 0;
    virtual void setBitrate(int kbps) = 0;
    virtual void setPreviewWindow(WindowId window) = 0;
    virtual void setMirror(bool mirror) = 0;
    virtual void startPreview() = 0;
    virtual void stopPreview() = 0;
    virtual void setPublishKey(const std::string &key) = 0;
    virtual void startPublish() = 0;
    virtual void stopPublish() = 0;
    virtual void muteVideo(bool mute) = 0;
    virtual void muteAudio(bool mute) = 0;
    virtual void enableSpeakerCapture(bool on) = 0;
    // The microphone heard on the chosen speaker while the capture previews or publishes (the
    // echo tests); a system microphone on a system speaker, the synthetic ones play nothing.
    virtual void setEchoPlayback(bool on) = 0;
    virtual void setLocalPlayback(bool on) = 0;
    // Microphone level 0..100 (0 while muted or without a microphone).
    virtual int captureVolume() const = 0;
    virtual void microphoneState(bool &muted, int &volume) const = 0;
    virtual void setMicrophoneState(bool muted, int volume) = 0;
    // An audio file played with the capture; OverlayFinished follows when it has played.
    virtual int addOverlay(const std::string &path) = 0;
    virtual void removeOverlay(int id) = 0;
    // A picture of the external source (VideoSource::External).
    virtual void pushFrame(const FramePtr &frame) = 0;
    virtual bool isPublishing() const = 0;
    virtual std::string publishKey() const = 0;
    // Stops everything; no listener call happens after it returns.
    virtual void release() = 0;
    // Clockwise rotation of a system camera's pictures (0, 90, 180 or 270 degrees); the
    // synthetic pattern stays upright so that it can be read back.
    virtual void setRotation(int degrees) = 0;
};

enum class PlayerStatus { Connecting, WaitingForStream, Started, VideoRendering, Buffering, Buffered, Stopped };

using PlayStats = StreamStats;

class PlayerListener
{
public:
    virtual ~PlayerListener() = default;
    virtual void onPlayerStatus(PlayerStatus status) = 0;
    virtual void onPlayerError(int code) = 0;
    // Once a second while the stream arrives.
    virtual void onPlayStats(const PlayStats &stats) = 0;
    virtual void onRemoteFrame(const FramePtr &) {}
    // Side data the stream's publisher sent (Engine::sendSideData), in sending order.
    virtual void onSideData(const std::vector<std::uint8_t> &) {}
};

class Player
{
public:
    virtual ~Player() = default;
    virtual void setListener(PlayerListener *listener) = 0;
    virtual void setStreamKey(const std::string &key) = 0;
    virtual void setRenderWindow(WindowId window) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void muteVideo(bool mute) = 0;
    virtual void muteAudio(bool mute) = 0;
    virtual void setVolume(int volume) = 0;
    // The played stream's audio level 0..100 scaled by the volume; 0 while not playing.
    virtual int playVolume() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void release() = 0;
};

// Stream keys: a stream id, or a URL whose last path part is the stream id ("rtmp://h/app/u1_1"
// plays what "u1_1" publishes).
std::string streamKeyOf(const std::string &idOrUrl);

// Which of a room member's streams are on.
enum RoomStream : unsigned { MainVideo = 1, MainAudio = 2, SubVideo = 4, SubAudio = 8 };

struct RoomMember
{
    std::string userId;
    unsigned streams = 0; // RoomStream bits
    bool remote = false;  // announced by another process through the relay
};

// Where devices come from: the synthetic ones (the default), or the machine's own: cameras
// (V4L2 through GStreamer), microphones and speakers (PulseAudio), each kind keeping its synthetic
// device while the machine has none of it. testCamera lists GStreamer's test source among the
// cameras. Read from QOR_MEDIA_DEVICES ("system", "system,test-camera") when the engine loads.
struct DeviceSettings
{
    bool systemDevices = false;
    bool testCamera = false;
};

class Engine
{
public:
    static Engine &instance();

    // Starts the engine thread; false when the control interface makes starting fail.
    bool start();
    void stop();
    bool isRunning() const;
    // Starts and stops on behalf of one facade: the engine runs while any facade holds it, so
    // one vendor's stop leaves another vendor of the same process running. A facade counts
    // once, however often it starts (see EngineUsers.cpp).
    bool startFor(const std::string &facade);
    void stopFor(const std::string &facade);
    // Runs the task on the engine thread at its next tick (the way an SDK answers a call later);
    // dropped when the engine stops first.
    void post(std::function<void()> task);
    // Sends side data along the publication of the key: every player of that stream, in this
    // process and through the relay, gets it once (PlayerListener::onSideData).
    void sendSideData(const std::string &publishKey, const std::vector<std::uint8_t> &data);
    void setLogFolder(const std::string &folder);
    std::string logFolder() const;
    // The account's user id, drawn into the frames of new publications.
    void setUserId(const std::string &userId);
    std::string userId() const;
    // The media room the process is in (informational; streams are not scoped by room).
    void setRoom(const std::string &roomId);
    std::string room() const;

    // Media rooms for the vendors whose SDK announces who is in a room and which streams each
    // member sends: a member is set (entered or updated) and removed by its own process, and
    // every process sees the room's members, its own and those the relay announces.
    void setRoomMember(const std::string &room, const std::string &userId, unsigned streams);
    void removeRoomMember(const std::string &room, const std::string &userId);
    std::vector<RoomMember> roomMembers(const std::string &room) const;

    // Applies at once: system devices are opened (or closed) and listed, with hot-plug notices.
    void setDeviceSettings(const DeviceSettings &settings);
    DeviceSettings deviceSettings() const;
    std::vector<Device> devices(DeviceKind kind) const;
    void setDeviceListener(DeviceListener *listener);
    // Further device listeners beside the one set above, one per facade; removing waits for a
    // notice in progress.
    void addDeviceListener(DeviceListener *listener);
    void removeDeviceListener(DeviceListener *listener);
    bool selectSpeaker(const std::string &speakerId);
    std::string selectedSpeaker() const;
    void audioState(AudioSession session, bool &muted, int &volume) const;
    void setAudioState(AudioSession session, bool muted, int volume);

    std::shared_ptr<Publisher> createPublisher();
    std::shared_ptr<Player> createPlayer();

    // The picture last drawn into a native window (preview or played video); null when none.
    QImage renderedFrame(WindowId window) const;
    // Draws a picture into a native window, as the media-file player does; a null picture
    // clears the window.
    void drawIntoWindow(WindowId window, const QImage &picture);

    // Streams published anywhere the engine can see (this process and the relay).
    std::vector<std::string> publishedStreams() const;

    // Relay of streams between processes ("127.0.0.1", port); also taken from the environment
    // variable QOR_MEDIA_RELAY ("host:port") when the engine starts.
    bool connectRelay(const std::string &host, int port);
    void disconnectRelay();
    bool isRelayConnected() const;

private:
    Engine();
    ~Engine();
    friend class Control;
    friend class EngineCore;
};

// Faults and devices for tests.
class Control
{
public:
    static void setStartFails(bool fails);
    // Only this facade's start (Engine::startFor) fails; the others start as usual.
    static void setStartFailsFor(const std::string &facade, bool fails);
    static void addDevice(DeviceKind kind, const std::string &id, const std::string &name);
    static void removeDevice(DeviceKind kind, const std::string &id);
    // Sends the event to the publishers of the key (empty: every publisher).
    static void injectCaptureEvent(const std::string &publishKey, CaptureEvent event);
    // Sends the error to the players of the stream (empty: every player).
    static void injectPlayerError(const std::string &streamKey, int code);
    static void setBuffering(const std::string &streamKey, bool buffering);
    // Loss percentage and jitter reported for the stream, by its publisher and its players.
    static void setStreamLoss(const std::string &streamKey, std::uint32_t loss, int jitter);
    // Network loss: publishers report NetworkLost and players stop receiving until restored.
    static void setNetworkDown(bool down);
    // A camera stream of another client: the user's pattern at the size under "<user>_1",
    // published until the returned publisher is released.
    static std::shared_ptr<Publisher> publishUserStream(const std::string &userId, int width, int height);
    // A device fault as the system reports it: captures using the camera or microphone (every
    // capture for an empty id) report CameraOpenFailed or MicrophoneOpenFailed, and the device
    // listeners hear onDeviceError with the code, which each facade gives its SDK's error.
    static void raiseDeviceError(DeviceKind kind, const std::string &deviceId, int code);
    // A volume or mute change made outside the client (the system mixer, another program): the
    // state changes and the device listeners hear it, but it is no write of the client.
    static void changeAudioFromOutside(AudioSession session, bool muted, int volume);
    // How often the client set the session's state (Engine::setAudioState) since the last reset.
    static int audioStateWrites(AudioSession session);
    // The sounds captures play now (the speaker test's overlay): the file and the speaker.
    struct OverlayPlayback
    {
        std::string path;
        std::string speaker;
    };
    static std::vector<OverlayPlayback> overlaysPlaying();
    // Every playing sound ends now: its capture reports OverlayFinished.
    static void finishOverlays();
    // Back to the state at load: default devices, no faults.
    static void reset();
};

} // namespace mediaengine
