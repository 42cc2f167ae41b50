/*
 * Serves the calls of the ZEGO media SDK from mediaengine::Engine. Calls that change something are
 * journaled, take the recursive mutex of one process-wide State and drive the publisher of one of
 * two channels or the player of one of 32 slots. InitSDK has to come first: until then channelAt
 * and slotAt give null and there is nothing to drive. In the other direction, listeners take the
 * engine's notices, copy what they need from State and call the client's registered callback after
 * releasing the mutex, while answers to calls go through Engine::post. The TEST functions set
 * results and refusals that the public functions consult.
 */
#include "media/zego/ZegoAVKit.h"

#include "media/engine/CallJournal.h"
#include "media/engine/MediaEngine.h"
#include "media/zego/ZegoAVKitJournal.h"
#include "media/zego/ZegoMediaSideInfo.h"
#include "media/zego/ZegoMixStream.h"
#include "media/zego/ZegoVideoCapture.h"
#include "media/zego/ZegoMixer.h"

#include <libyuv.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

namespace ZEGO {

namespace {

using mediaengine::Engine;

// These size the arrays in State, so channel indices run from 0 to 1 and player indices from 0 to
// 31; validChannel and validPlayer check against the same constants.
constexpr int kChannels = 2;
constexpr int kPlayers = 32;
// The one key for the journal and for the engine's startFor and stopFor; the calls have to agree
// on it.
constexpr const char *kFacade = "zego";

// The public functions call this before their checks, so a call that is then refused still stands
// in the journal with its arguments.
template <typename... Args>
void record(const char *name, const Args &...args)
{
    mediaengine::CallJournal::of(kFacade).record(name, args...);
}

// Building a std::string from null is undefined, so null becomes empty here and callers can cover
// both with one empty() test.
std::string text(const char *value)
{
    return value ? std::string(value) : std::string();
}

// Steady time, because the interval tests on lastQualityAt would go wrong if setting the wall
// clock could move it backwards.
std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A callback pointer that is called only under its mutex, so unregistering waits for a call in
// progress and none follows.
template <typename Callback>
class Registered
{
public:
    // call() holds the same mutex for the whole callback, so once set(nullptr) has returned on
    // another thread the client may destroy its object. The mutex is recursive, so a callback may
    // also replace itself from inside its own call. Whoever calls this must not hold a lock that
    // the running callback needs, or both wait for ever.
    void set(Callback *callback)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_callback = callback;
    }
    // Does nothing while no callback is registered. Notices for one callback come one after the
    // other, even from several threads; the five callbacks have separate mutexes and do not hold
    // each other up.
    template <typename Fn>
    void call(Fn fn)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_callback)
            fn(m_callback);
    }

private:
    std::recursive_mutex m_mutex;
    Callback *m_callback = nullptr;
};

struct Callbacks
{
    Registered<AV::IZegoLiveCallback2> live;
    Registered<AV::IZegoDeviceStateCallback> device;
    Registered<AV::IZegoLiveEventCallback> event;
    Registered<MIXSTREAM::IZegoMixStreamExCallback> mix;
    Registered<MEDIASIDEINFO::IZegoMediaSideCallback> side;
};

Callbacks &callbacks()
{
    static auto *registered = new Callbacks(); // engine threads may call until the process ends
    return *registered;
}

// What tests make the SDK answer.
struct Answers
{
    int initResult = 0;
    unsigned int loginResult = 0;
    unsigned int publishResult = 0;
    unsigned int mixResult = 0;
    unsigned int qualityCycle = 0;
    bool holdLogin = false;
    // Function names exactly as the functions hand them to refused().
    std::set<std::string> refused;
};

class ExternalClient;

// One publish channel: its engine publisher and what the client set on it.
struct Channel
{
    // Set from InitSDK to UninitSDK and null otherwise. Code that runs without the initialized
    // check, such as SetVideoCaptureFactory, has to test it.
    std::shared_ptr<mediaengine::Publisher> publisher;
    std::string streamId;
    bool publishing = false;
    bool previewing = false;
    // Raised by each StartPublish2 that reaches the channel, failing ones included, and sent with
    // the publish notices so that the client can tell attempts apart.
    int seq = 0;
    int encodeWidth = 0, encodeHeight = 0, fps = 15;
    std::int64_t lastQualityAt = 0;
    // Not owned here. It outlives UninitSDK, and the device made by it goes back through its
    // Destroy and not through delete.
    AVE::VideoCaptureFactory *factory = nullptr;
    AVE::VideoCaptureDevice *device = nullptr;
    // The device is given a bare pointer to this object, so it has to live until the device has
    // been stopped.
    std::unique_ptr<ExternalClient> client;
    bool sideInfo = false;
    std::string customTarget;
};

// One player index.
struct PlayerSlot
{
    // Made by slotAt at the first use of the index.
    std::shared_ptr<mediaengine::Player> player;
    std::string streamId;
    bool playing = false;
    bool fileTest = false;
    bool rendered = false;
    // audio, video and view are the client's choices for the index, not for a stream. stopPlayer
    // leaves them alone and PlayStream applies them again, so they last until UninitSDK resets the
    // slot.
    bool audio = true;
    bool video = true;
    void *view = nullptr;
    std::int64_t lastQualityAt = 0;
};

struct State
{
    // Recursive because functions that hold it call others that lock it again, as LoginChannel
    // does with answerLogin. Listeners let go of it before they call the client, since a client
    // waiting there for another thread that needs this mutex would hang.
    std::recursive_mutex mutex;
    bool initialized = false;
    Answers answers;
    // One interval in milliseconds for both kinds of quality report: the play and the publish
    // setter write this same field, so the later call counts for both.
    unsigned int cycle = 6000;
    std::string userId;
    std::string channelId;
    bool loggedIn = false;
    bool loginPending = false;
    // Kept over UninitSDK, as userId is, so a microphone chosen while the SDK is not initialised
    // reaches the main publisher at the next InitSDK.
    std::string microphoneId = "microphone-0";
    std::array<Channel, kChannels> channels;
    std::array<PlayerSlot, kPlayers> players;
    std::map<std::string, std::unique_ptr<Mixer>> mixers;
    // Raised before use, so the first mix gets 1 and 0 stays free for a call that MixStreamEx did
    // not take.
    int mixSeq = 0;
    std::string speakerNotify;
};

// Never deleted, so engine threads can still read it while the process ends and ordinary statics
// are being destroyed.
State &state()
{
    static auto *s = new State();
    return *s;
}

// A test's cycle above 0 wins over the client's: setQualityCycle(50) gives 50 although the
// client's is 6000, and reset() brings 6000 back. The caller holds the mutex.
unsigned int qualityCycle(const State &s)
{
    return s.answers.qualityCycle > 0 ? s.answers.qualityCycle : s.cycle;
}

bool refused(const char *call)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    return state().answers.refused.count(call) > 0;
}

bool validChannel(int index)
{
    return index >= 0 && index < kChannels;
}

bool validPlayer(int index)
{
    return index >= 0 && index < kPlayers;
}

// Frames the external device's client receives: converted to I420 and published on the channel.
class ExternalClient : public AVE::VideoCaptureClient
{
public:
    // Sharing the publisher keeps that object alive for as long as a device can deliver frames to
    // this client.
    explicit ExternalClient(std::shared_ptr<mediaengine::Publisher> publisher) : m_publisher(std::move(publisher)) {}

    // Sets a flag and deletes nothing, because the channel's unique_ptr owns the object. Taking
    // the mutex waits for a push in progress; after the return no further frame reaches the
    // publisher.
    void Destroy() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_destroyed = true;
    }
    void OnIncomingCapturedData(const char *data, int length, const AVE::VideoCaptureFormat &format,
                                unsigned long long, unsigned int) override
    {
        // Runs on the pusher's thread under its own lock: nothing here waits for the SDK.
        const int width = format.width & ~1, height = format.height & ~1;
        // A stride of 0 or less means rows without padding at 4 bytes a pixel, so a width of 640
        // gives 2560. Width and height were rounded down to even numbers, 641 to 640, since I420
        // shares one chroma sample between two pixels in each direction; the stride stays that of
        // the full row.
        const int stride = format.strides[0] > 0 ? format.strides[0] : format.width * 4;
        // Drops a frame that cannot be read whole. At 640 by 480 with a stride of 2560, fewer than
        // 1228800 bytes would let the conversion run past the buffer.
        if (!data || width <= 0 || height <= 0 || format.pixel_format != AVE::PIXEL_FORMAT_BGRA32
            || length < stride * format.height)
            return;
        auto frame = std::make_shared<mediaengine::I420Frame>();
        frame->width = width;
        frame->height = height;
        frame->y.resize(std::size_t(width) * std::size_t(height));
        frame->u.resize(std::size_t(frame->chromaWidth()) * std::size_t(frame->chromaHeight()));
        frame->v.resize(frame->u.size());
        // libyuv names the format after the 32-bit word, so its ARGB lies in memory as B, G, R, A
        // on a little-endian machine, which is the order of the BGRA frame.
        libyuv::ARGBToI420(reinterpret_cast<const std::uint8_t *>(data), stride, frame->y.data(), width,
                           frame->u.data(), frame->chromaWidth(), frame->v.data(), frame->chromaWidth(), width,
                           height);
        // Locked only after the conversion, so Destroy waits for a push at most and not for the
        // pixel work. A frame still being converted when Destroy runs is dropped by the flag.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_destroyed)
            m_publisher->pushFrame(frame);
    }
    void OnError(const char *) override {}
    void SetFillMode(int mode) override { record("ExternalClient::SetFillMode", mode); }

private:
    std::mutex m_mutex;
    bool m_destroyed = false;
    std::shared_ptr<mediaengine::Publisher> m_publisher;
};

// The task holds copies, since it may run after the caller's strings are gone. StartPublish2
// reports its failures this way; a success comes through ChannelListener at PublishStarted.
void postPublishState(unsigned int code, const std::string &streamId, int seq, int channel)
{
    Engine::instance().post([=] {
        callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) {
            cb->OnPublishStateUpdate(code, streamId.c_str(), seq, AV::ZegoStreamInfo(), channel);
        });
    });
}

void postPlayState(unsigned int code, const std::string &streamId)
{
    // Read without locking here, so the caller must hold the mutex, as PlayStream does.
    const std::string user = state().userId, channel = state().channelId;
    Engine::instance().post([=] {
        callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) {
            cb->OnPlayStateUpdate(user.c_str(), channel.c_str(), code, streamId.c_str());
        });
    });
}

// Scales percent to the range 0 to 255, rounding down: 1 gives 2, 50 gives 127 and 100 gives 255.
// The cap comes first, so a larger input cannot pass 255.
int pktLost(std::uint32_t lossPercent)
{
    return int(std::min<std::uint32_t>(lossPercent, 100) * 255 / 100);
}

// Relays the engine's notices of one publish channel to the live callback.
class ChannelListener : public mediaengine::PublisherListener
{
public:
    explicit ChannelListener(int index) : m_index(index) {}

    void onCaptureEvent(mediaengine::CaptureEvent event) override
    {
        using E = mediaengine::CaptureEvent;
        State &s = state();
        std::string streamId, userId, channelId;
        int seq = 0;
        {
            // The id and seq are read under one lock, so they belong to the same attempt even if
            // another thread starts a new publish before the client is called.
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            streamId = s.channels[std::size_t(m_index)].streamId;
            seq = s.channels[std::size_t(m_index)].seq;
            userId = s.userId;
            channelId = s.channelId;
        }
        switch (event) {
        case E::PublishStarted:
            callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) {
                cb->OnPublishStateUpdate(0, streamId.c_str(), seq, AV::ZegoStreamInfo(), m_index);
            });
            break;
        case E::CameraOpened:
            callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) { cb->OnCaptureVideoFirstFrame(m_index); });
            break;
        // A camera that did not open and one lost later reach the client as the same error, -1 for
        // "camera".
        case E::CameraOpenFailed:
        case E::CameraLost:
            callbacks().device.call([](AV::IZegoDeviceStateCallback *cb) { cb->OnDeviceError("camera", -1); });
            break;
        case E::MicrophoneOpenFailed:
            callbacks().device.call([](AV::IZegoDeviceStateCallback *cb) { cb->OnDeviceError("microphone", -1); });
            break;
        // Only the main channel reports the connection, so a loss noticed by both publishers gives
        // the client one OnDisconnected and not two. NetworkResumed follows the same rule.
        case E::NetworkLost:
            if (m_index == AV::PUBLISH_CHN_MAIN)
                callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) {
                    cb->OnDisconnected(userId.c_str(), channelId.c_str(), 1);
                });
            break;
        case E::NetworkResumed:
            if (m_index == AV::PUBLISH_CHN_MAIN)
                callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) {
                    cb->OnReconnected(userId.c_str(), channelId.c_str());
                });
            break;
        default:
            break;
        }
    }
    void onPublishStats(const mediaengine::PublishStats &stats) override
    {
        State &s = state();
        std::string streamId;
        int seq = 0, width = 0, height = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            Channel &channel = s.channels[std::size_t(m_index)];
            const std::int64_t now = nowMs();
            // Thins the engine's notices to one a cycle. At 6000 ms, notices at 10000, 12000 and
            // 16000 are passed, dropped and passed. The time is stored only for one that passes;
            // otherwise frequent notices would keep pushing the next report away.
            if (now - channel.lastQualityAt < std::int64_t(qualityCycle(s)))
                return;
            channel.lastQualityAt = now;
            streamId = channel.streamId;
            seq = channel.seq;
            width = channel.encodeWidth;
            height = channel.encodeHeight;
        }
        // The engine gives fewer figures than the record has fields, so some serve twice:
        // frameRate for capture and encoder, audioFps for both audio rates. Width and height are
        // the sizes the client asked for, 0 until it does.
        AV::ZegoPublishQuality quality;
        quality.cfps = stats.frameRate;
        quality.vencFps = stats.frameRate;
        quality.fps = stats.videoFps;
        quality.kbps = stats.videoKbps;
        quality.acapFps = stats.audioFps;
        quality.afps = stats.audioFps;
        quality.akbps = stats.audioKbps;
        quality.rtt = stats.jitter;
        quality.pktLostRate = pktLost(stats.loss);
        quality.width = width;
        quality.height = height;
        callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) {
            cb->OnPublishQualityUpdate(streamId.c_str(), quality, seq, m_index);
        });
    }

private:
    int m_index;
};

// Relays the engine's notices of one player index.
class SlotListener : public mediaengine::PlayerListener
{
public:
    explicit SlotListener(int index) : m_index(index) {}

    // Returns a copy, so the text stays good during a callback even if StopPlayStream clears the
    // slot meanwhile.
    std::string streamId()
    {
        std::lock_guard<std::recursive_mutex> lock(state().mutex);
        return state().players[std::size_t(m_index)].streamId;
    }
    // User id first, then channel id, read under one lock so that they fit together.
    static std::pair<std::string, std::string> account()
    {
        std::lock_guard<std::recursive_mutex> lock(state().mutex);
        return {state().userId, state().channelId};
    }
    void onPlayerStatus(mediaengine::PlayerStatus status) override
    {
        using S = mediaengine::PlayerStatus;
        const std::string stream = streamId();
        // Named copies: clang captures no structured binding in a lambda before C++20.
        const auto ids = account();
        const auto &user = std::get<0>(ids);
        const auto &channel = std::get<1>(ids);
        switch (status) {
        case S::Started:
            callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) {
                cb->OnPlayStateUpdate(user.c_str(), channel.c_str(), 0, stream.c_str());
            });
            break;
        case S::VideoRendering:
            callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) { cb->OnRenderRemoteVideoFirstFrame(stream.c_str()); });
            break;
        // Each change goes out as two events, 7 and 9 here, 8 and 10 once the stream is buffered
        // again.
        case S::Buffering:
            raiseEvent(7, stream);
            raiseEvent(9, stream);
            break;
        case S::Buffered:
            raiseEvent(8, stream);
            raiseEvent(10, stream);
            break;
        default:
            break;
        }
    }
    void onPlayerError(int code) override
    {
        const std::string stream = streamId();
        // Named copies: clang captures no structured binding in a lambda before C++20.
        const auto ids = account();
        const auto &user = std::get<0>(ids);
        const auto &channel = std::get<1>(ids);
        // Uses the same notice that reports a start with 0. The cast turns a negative code into a
        // large number: -1 arrives as 4294967295.
        callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) {
            cb->OnPlayStateUpdate(user.c_str(), channel.c_str(), unsigned(code), stream.c_str());
        });
    }
    void onPlayStats(const mediaengine::PlayStats &stats) override
    {
        State &s = state();
        std::string stream;
        {
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            PlayerSlot &slot = s.players[std::size_t(m_index)];
            const std::int64_t now = nowMs();
            // The same thinning as in onPublishStats, with a time for each slot, so one stream's
            // report does not hold back another's.
            if (now - slot.lastQualityAt < std::int64_t(qualityCycle(s)))
                return;
            slot.lastQualityAt = now;
            stream = slot.streamId;
        }
        AV::ZegoPlayQuality quality;
        quality.fps = stats.videoFps;
        quality.vdecFps = stats.videoFps;
        quality.vrndFps = stats.frameRate;
        quality.kbps = stats.videoKbps;
        quality.afps = stats.audioFps;
        quality.arndFps = stats.audioFps;
        quality.akbps = stats.audioKbps;
        quality.rtt = stats.jitter;
        quality.pktLostRate = pktLost(stats.loss);
        callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) { cb->OnPlayQualityUpdate(stream.c_str(), quality); });
    }
    void onSideData(const std::vector<std::uint8_t> &data) override
    {
        const std::string stream = streamId();
        // The client gets four type bytes, highest first, and then the data: 3 bytes of data make
        // a block of 7, and a type of 0x01020304 would begin 1, 2, 3, 4. Shifting gives this order
        // on any machine, which copying the integer would not. The block lives only until the
        // callback returns.
        std::vector<unsigned char> block(4 + data.size());
        const unsigned int type = MEDIASIDEINFO::kSideInfoType;
        block[0] = (type >> 24) & 0xff;
        block[1] = (type >> 16) & 0xff;
        block[2] = (type >> 8) & 0xff;
        block[3] = type & 0xff;
        std::copy(data.begin(), data.end(), block.begin() + 4);
        callbacks().side.call([&](MEDIASIDEINFO::IZegoMediaSideCallback *cb) {
            cb->onRecvMediaSideInfo(stream.c_str(), block.data(), int(block.size()));
        });
    }

private:
    void raiseEvent(int event, const std::string &stream)
    {
        // The record sits on the stack and points into the caller's string, so a client that needs
        // either later has to copy it during the call.
        AV::EventInfo info;
        info.uiInfoCount = 1;
        info.arrInfoKey[0] = "StreamID";
        info.arrInfoValue[0] = stream.c_str();
        callbacks().event.call([&](AV::IZegoLiveEventCallback *cb) { cb->OnAVKitEvent(event, &info); });
    }

    int m_index;
};

// Kept outside State and never deleted, since publishers are given bare pointers to them. A
// listener holds nothing but its index, so after an UninitSDK the next InitSDK can use the same
// object again. The same goes for slotListeners.
std::array<std::unique_ptr<ChannelListener>, kChannels> &channelListeners()
{
    static auto *listeners = new std::array<std::unique_ptr<ChannelListener>, kChannels>();
    return *listeners;
}

std::array<std::unique_ptr<SlotListener>, kPlayers> &slotListeners()
{
    static auto *listeners = new std::array<std::unique_ptr<SlotListener>, kPlayers>();
    return *listeners;
}

// The engine's device notices as the SDK's device-state callback.
class DeviceRelay : public mediaengine::DeviceListener
{
public:
    void onDeviceChanged(const mediaengine::Device &device, bool added) override
    {
        AV::DeviceInfo info{};
        // strncpy adds no terminator when the text fills the space. The record starts as zeros and
        // its last byte is left out of the copy, so a long id is cut but still ends.
        std::strncpy(info.szDeviceId, device.id.c_str(), sizeof info.szDeviceId - 1);
        std::strncpy(info.szDeviceName, device.name.c_str(), sizeof info.szDeviceName - 1);
        const AV::DeviceState change = added ? AV::Device_Added : AV::Device_Deleted;
        callbacks().device.call([&](AV::IZegoDeviceStateCallback *cb) {
            if (device.kind == mediaengine::DeviceKind::Camera)
                cb->OnVideoDeviceStateChanged(info, change);
            else
                cb->OnAudioDeviceStateChanged(device.kind == mediaengine::DeviceKind::Microphone
                                                  ? AV::AudioDevice_Input
                                                  : AV::AudioDevice_Output,
                                              info, change);
        });
    }
    void onDeviceError(const mediaengine::Device &device, int code) override
    {
        const char *name = device.kind == mediaengine::DeviceKind::Camera       ? "camera"
                           : device.kind == mediaengine::DeviceKind::Microphone ? "microphone"
                                                                                : "speaker";
        callbacks().device.call([&](AV::IZegoDeviceStateCallback *cb) { cb->OnDeviceError(name, code); });
    }
    void onAudioStateChanged(mediaengine::AudioSession session, int volume, bool muted) override
    {
        std::string id;
        {
            std::lock_guard<std::recursive_mutex> lock(state().mutex);
            id = session == mediaengine::AudioSession::Microphone ? state().microphoneId
                                                                   : Engine::instance().selectedSpeaker();
        }
        const AV::AudioDeviceType type =
            session == mediaengine::AudioSession::Microphone ? AV::AudioDevice_Input : AV::AudioDevice_Output;
        // The speaker and the application's own session both count as output devices; the volume
        // type tells them apart, Volume_Simple standing for the application.
        const AV::VolumeType volumeType =
            session == mediaengine::AudioSession::Application ? AV::Volume_Simple : AV::Volume_EndPoint;
        callbacks().device.call([&](AV::IZegoDeviceStateCallback *cb) {
            cb->OnAudioVolumeChanged(type, id.c_str(), volumeType, unsigned(volume), muted);
        });
    }
};

DeviceRelay &deviceRelay()
{
    static auto *relay = new DeviceRelay();
    return *relay;
}

// Null before InitSDK and for an index out of range, so callers need one test for both. The mutex
// must be held for as long as the pointer is used, because UninitSDK empties the channel under it.
Channel *channelAt(int index)
{
    State &s = state();
    if (!s.initialized || !validChannel(index))
        return nullptr;
    return &s.channels[std::size_t(index)];
}

PlayerSlot *slotAt(int index)
{
    State &s = state();
    if (!s.initialized || !validPlayer(index))
        return nullptr;
    PlayerSlot &slot = s.players[std::size_t(index)];
    // InitSDK makes no players, so the first call that names an index builds one, even if it is
    // only a setter. Callers use slot->player without a test of their own. The mutex must be held,
    // as for channelAt.
    if (!slot.player) {
        slot.player = Engine::instance().createPlayer();
        auto &listener = slotListeners()[std::size_t(index)];
        if (!listener)
            listener = std::make_unique<SlotListener>(index);
        slot.player->setListener(listener.get());
    }
    return &slot;
}

// Size and frame rate go to the engine together, so setting one sends the stored value of the
// other along. Until a size is set, width and height are 0; the rate starts at 15.
void applyEncodeSize(Channel &channel)
{
    channel.publisher->setEncodeSize(channel.encodeWidth, channel.encodeHeight, channel.fps);
}

// Starts the external device of a channel that publishes from a factory; the SDK's order.
void startExternalDevice(Channel &channel)
{
    // A device that already runs is kept, so publishing again without StopPublish goes on with the
    // same one.
    if (!channel.factory || channel.device)
        return;
    channel.device = channel.factory->Create("");
    // A factory that gives no device does not fail the publish; it just goes on without frames
    // from outside.
    if (!channel.device)
        return;
    // The client has to exist before the device starts, since frames may arrive from the device's
    // thread as soon as it runs.
    channel.client = std::make_unique<ExternalClient>(channel.publisher);
    channel.device->AllocateAndStart(channel.client.get());
    channel.device->StartCapture();
}

// Takes the device out of the channel, then stops it with no lock of the SDK held: its client's
// frames may be arriving meanwhile.
void stopExternalDevice(State &s, int index, std::unique_lock<std::recursive_mutex> &lock)
{
    // The caller must hold the lock exactly once: the mutex is recursive, so under a second hold
    // unlock() would not free it. The channel is emptied before the lock is opened, so another
    // thread coming in during the gap finds no device and does not stop it a second time.
    Channel &channel = s.channels[std::size_t(index)];
    AVE::VideoCaptureDevice *device = channel.device;
    AVE::VideoCaptureFactory *factory = channel.factory;
    // Held in a local so that it outlives the stop calls below; the device may still deliver
    // frames to it until they have returned.
    std::unique_ptr<ExternalClient> client = std::move(channel.client);
    channel.device = nullptr;
    if (!device)
        return;
    lock.unlock();
    device->StopCapture();
    device->StopAndDeAllocate();
    if (factory)
        factory->Destroy(device);
    // The caller gets its lock back, but State may have changed in the gap, so what it read before
    // the call can be out of date.
    lock.lock();
}

void stopPlayer(PlayerSlot &slot)
{
    if (slot.player)
        slot.player->stop();
    // Takes the slot out of StopPlayStream's search and makes GetRemoteSoundLevel answer 0. The
    // player itself stays for the next stream on this index.
    slot.playing = false;
    slot.fileTest = false;
    slot.streamId.clear();
}

} // namespace

namespace AV {

bool SetBusinessType(int type)
{
    record("SetBusinessType", type);
    return !refused("SetBusinessType");
}

bool SetLogLevel(int level, const char *logFolder, unsigned long long maxFileSize, const char *)
{
    record("SetLogLevel", level, logFolder, maxFileSize);
    if (refused("SetLogLevel"))
        return false;
    Engine::instance().setLogFolder(text(logFolder));
    return true;
}

// This and GetSDKVersion2 return string literals, which live as long as the program; the caller
// frees nothing.
const char *GetSDKVersion()
{
    return "stand-in-1.0";
}

const char *GetSDKVersion2()
{
    return "stand-in-engine";
}

bool InitSDK(unsigned int appId, const unsigned char *appSignature, int signatureSize)
{
    record("InitSDK", appId, signatureSize);
    // Turned away before State is touched, so a bad call leaves an earlier initialisation as it
    // was.
    if (!appSignature || signatureSize != 32)
        return false;
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A repeated call succeeds but brings no further OnInitSDK.
    if (s.initialized)
        return true;
    if (!Engine::instance().startFor(kFacade))
        return false;
    s.initialized = true;
    for (int i = 0; i < kChannels; ++i) {
        Channel &channel = s.channels[std::size_t(i)];
        channel.publisher = Engine::instance().createPublisher();
        auto &listener = channelListeners()[std::size_t(i)];
        if (!listener)
            listener = std::make_unique<ChannelListener>(i);
        channel.publisher->setListener(listener.get());
        // The main channel gets the microphone, the other an empty id. For the picture, a factory
        // installed before InitSDK wins; without one the main channel takes the camera and the
        // other expects frames from outside.
        channel.publisher->setMicrophone(i == PUBLISH_CHN_MAIN ? s.microphoneId : std::string());
        channel.publisher->setVideoSource(channel.factory ? mediaengine::VideoSource::External
                                          : i == PUBLISH_CHN_MAIN ? mediaengine::VideoSource::Camera
                                                                  : mediaengine::VideoSource::External);
        channel.publisher->setCamera("camera-0");
        applyEncodeSize(channel);
    }
    Engine::instance().addDeviceListener(&deviceRelay());
    // An injected result reaches the client only through OnInitSDK: the call still returns true
    // and the SDK counts as initialised. The value is copied now, so a later setInitResult does
    // not change this answer.
    const int result = s.answers.initResult;
    Engine::instance().post([result] {
        callbacks().live.call([&](IZegoLiveCallback2 *cb) { cb->OnInitSDK(result); });
    });
    return true;
}

bool UninitSDK()
{
    record("UninitSDK");
    if (refused("UninitSDK"))
        return false;
    State &s = state();
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    if (!s.initialized)
        return false;
    // The devices stop first, while their publishers still exist. stopExternalDevice opens the
    // lock for a running device, which works only because it is held just once here.
    for (int i = 0; i < kChannels; ++i)
        stopExternalDevice(s, i, lock);
    std::map<std::string, std::unique_ptr<Mixer>> mixers;
    mixers.swap(s.mixers);
    // The engine's objects move into locals and the slots are reset under the lock. From the
    // unlock on, other threads find an SDK that is not initialised, although the objects are still
    // to be released.
    std::vector<std::shared_ptr<mediaengine::Publisher>> publishers;
    std::vector<std::shared_ptr<mediaengine::Player>> players;
    for (Channel &channel : s.channels) {
        publishers.push_back(std::move(channel.publisher));
        AVE::VideoCaptureFactory *const factory = channel.factory; // installed until removed
        channel = Channel();
        channel.factory = factory;
    }
    for (PlayerSlot &slot : s.players) {
        if (slot.player)
            players.push_back(std::move(slot.player));
        slot = PlayerSlot();
    }
    // userId, microphoneId, the quality cycle and the tests' answers are not reset and hold for
    // the next InitSDK.
    s.initialized = false;
    s.loggedIn = false;
    s.loginPending = false;
    s.channelId.clear();
    lock.unlock();
    // Released outside the lock: a release waits for the notice in progress, which may need it.
    mixers.clear();
    for (auto &publisher : publishers)
        if (publisher)
            publisher->release();
    for (auto &player : players)
        player->release();
    Engine::instance().removeDeviceListener(&deviceRelay());
    Engine::instance().stopFor(kFacade);
    return true;
}

void SetUseTestEnv(bool useTestEnv)
{
    record("SetUseTestEnv", useTestEnv);
}

bool SetConfig(const char *config)
{
    record("SetConfig", config ? config : "null");
    // A setting has to contain an equals sign: "a=1" is accepted, "a" and null are not. The text
    // goes to the journal only.
    return config && std::strchr(config, '=') && !refused("SetConfig");
}

void SetLatencyMode(int mode)
{
    record("SetLatencyMode", mode);
}

void SetAudioChannelCount(int count)
{
    record("SetAudioChannelCount", count);
}

// Journaled without further effect, as are the neighbouring functions that just record and return;
// tests see such calls through TEST::journal().
bool SetVideoCodecId(int codecId, int channelIndex)
{
    record("SetVideoCodecId", codecId, channelIndex);
    return true;
}

void EnableAGC(bool enable)
{
    record("EnableAGC", enable);
}

void EnableNoiseSuppress(bool enable)
{
    record("EnableNoiseSuppress", enable);
}

void SetPlayQualityMoniterCycle(unsigned int cycleMs)
{
    record("SetPlayQualityMoniterCycle", cycleMs);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().cycle = cycleMs;
}

void SetPublishQualityMoniterCycle(unsigned int cycleMs)
{
    record("SetPublishQualityMoniterCycle", cycleMs);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().cycle = cycleMs;
}

bool SetCallback2(IZegoLiveCallback2 *callback)
{
    // Written as a word, since a pointer's value would differ from run to run and could not be
    // compared.
    record("SetCallback2", callback ? "set" : "null");
    // A refusal holds for registering only. Null gets through, so a client can still withdraw its
    // callback before destroying it.
    if (callback && refused("SetCallback2"))
        return false;
    callbacks().live.set(callback);
    return true;
}

bool SetDeviceStateCallback(IZegoDeviceStateCallback *callback)
{
    record("SetDeviceStateCallback", callback ? "set" : "null");
    callbacks().device.set(callback);
    return true;
}

bool SetLiveEventCallback(IZegoLiveEventCallback *callback)
{
    record("SetLiveEventCallback", callback ? "set" : "null");
    callbacks().event.set(callback);
    return true;
}

namespace {

void answerLogin()
{
    State &s = state();
    std::string user, channel;
    unsigned int code = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // Called at once by LoginChannel or later by TEST::releaseLogin. A login that was logged
        // out while held is no longer pending and so gets no answer, and none is answered twice.
        if (!s.loginPending)
            return;
        s.loginPending = false;
        code = s.answers.loginResult;
        s.loggedIn = code == 0;
        if (!s.loggedIn)
            s.channelId.clear();
        user = s.userId;
        channel = s.channelId.empty() ? std::string() : s.channelId;
    }
    // Posted and not called directly, because LoginChannel still holds the mutex around this
    // function.
    Engine::instance().post([user, channel, code] {
        callbacks().live.call([&](IZegoLiveCallback2 *cb) { cb->OnLoginChannel(user.c_str(), channel.c_str(), code); });
    });
}

} // namespace

bool LoginChannel(const char *userId, const char *userName, const char *channelId, int role)
{
    record("LoginChannel", userId, userName, channelId, role);
    if (refused("LoginChannel"))
        return false;
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A second login is turned away while one is pending. A client that is already logged in may
    // log in again and stays logged in until the new answer decides.
    if (!s.initialized || text(channelId).empty() || s.loginPending)
        return false;
    s.userId = text(userId);
    s.channelId = text(channelId);
    s.loginPending = true;
    Engine::instance().setRoom(s.channelId);
    Engine::instance().setUserId(s.userId); // drawn into the screen library's pictures
    for (Channel &channel : s.channels)
        channel.publisher->setUserId(s.userId);
    // When held, the call returns true and the login stays open until releaseLogin. The injected
    // result is read at that moment, not now.
    if (!s.answers.holdLogin)
        answerLogin();
    return true;
}

bool LogoutChannel()
{
    record("LogoutChannel");
    if (refused("LogoutChannel"))
        return false;
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A login still waiting for its answer can be logged out too.
    if (!s.initialized || (!s.loggedIn && !s.loginPending))
        return false;
    // Copied before channelId is cleared, since the notice names the channel that was left.
    const std::string user = s.userId, channel = s.channelId;
    s.loggedIn = false;
    s.loginPending = false;
    s.channelId.clear();
    Engine::instance().post([user, channel] {
        callbacks().live.call([&](IZegoLiveCallback2 *cb) { cb->OnLogoutChannel(user.c_str(), channel.c_str(), 0); });
    });
    return true;
}

bool SetPreviewView(void *view, int channelIndex)
{
    record("SetPreviewView", reinterpret_cast<std::uintptr_t>(view), channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    // The pointer is a window id in disguise: it is converted through uintptr_t and never
    // dereferenced.
    channel->publisher->setPreviewWindow(mediaengine::WindowId(reinterpret_cast<std::uintptr_t>(view)));
    return true;
}

bool SetPreviewViewMode(ZegoVideoViewMode mode, int channelIndex)
{
    record("SetPreviewViewMode", int(mode), channelIndex);
    return true;
}

bool StartPreview(int channelIndex)
{
    record("StartPreview", channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    channel->previewing = true;
    channel->publisher->startPreview();
    return true;
}

bool StopPreview(int channelIndex)
{
    record("StopPreview", channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    channel->previewing = false;
    channel->publisher->stopPreview();
    return true;
}

bool SetCustomPublishTarget(const char *target, int channelIndex)
{
    record("SetCustomPublishTarget", target ? target : "null", channelIndex);
    if (!validChannel(channelIndex))
        return false;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    // Can be set before InitSDK, as the array exists without the engine, and takes effect at the
    // next StartPublish2. Null or empty text returns to publishing under the stream id.
    state().channels[std::size_t(channelIndex)].customTarget = text(target);
    return true;
}

bool StartPublish2(const char *title, const char *streamId, int flag, const char *params, int channelIndex)
{
    record("StartPublish2", title, streamId, flag, params ? params : "", channelIndex);
    if (refused("StartPublish2"))
        return false;
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    const std::string id = text(streamId);
    // The id and seq are taken over before the checks, so a failed attempt is reported under its
    // own number. A publish already running is stopped even if the new one then fails.
    channel->streamId = id;
    ++channel->seq;
    if (channel->publishing) {
        channel->publisher->stopPublish();
        channel->publishing = false;
    }
    // Three causes in order: an injected code, no login, an empty id; the first that applies is
    // reported. The built-in codes are the first of classes 1 and 6, so IsNotLoginError and
    // IsPublishBadNameError recognise them.
    unsigned int code = s.answers.publishResult;
    if (code == 0 && !s.loggedIn)
        code = BASE::kErrorClassBase + BASE::kErrorClassSize; // not logged in
    if (code == 0 && id.empty())
        code = BASE::kErrorClassBase + 6 * BASE::kErrorClassSize; // bad name
    if (code != 0) {
        postPublishState(code, id, channel->seq, channelIndex);
        // True means only that the call was taken; the failure itself arrives as a publish state.
        return true;
    }
    // A custom target replaces the stream id as the engine's key, while the notices to the client
    // keep the stream id.
    channel->publisher->setPublishKey(channel->customTarget.empty() ? id : channel->customTarget);
    startExternalDevice(*channel);
    channel->publisher->startPublish();
    channel->publishing = true;
    return true;
}

bool StopPublish(int flag, const char *msg, int channelIndex)
{
    record("StopPublish", flag, msg ? msg : "null", channelIndex);
    if (refused("StopPublish"))
        return false;
    State &s = state();
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    channel->publishing = false;
    channel->publisher->stopPublish();
    // Comes last because it opens the lock; the channel pointer is not used after it.
    stopExternalDevice(s, channelIndex, lock);
    return true;
}

bool SetVideoEncodeResolution(int width, int height, int channelIndex)
{
    record("SetVideoEncodeResolution", width, height, channelIndex);
    if (refused("SetVideoEncodeResolution"))
        return false;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    channel->encodeWidth = width;
    channel->encodeHeight = height;
    applyEncodeSize(*channel);
    return true;
}

bool SetVideoCaptureResolution(int width, int height, int channelIndex)
{
    record("SetVideoCaptureResolution", width, height, channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    // The rate sent along is the one stored now; SetVideoFPS passes its own value on through
    // applyEncodeSize only.
    channel->publisher->setCaptureSize(width, height, channel->fps);
    return true;
}

bool SetVideoFPS(int fps, int channelIndex)
{
    record("SetVideoFPS", fps, channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel || fps <= 0)
        return false;
    channel->fps = fps;
    applyEncodeSize(*channel);
    return true;
}

bool SetVideoBitrate(int bitrate, int channelIndex)
{
    record("SetVideoBitrate", bitrate, channelIndex);
    if (refused("SetVideoBitrate"))
        return false;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    // Whole kbit, rounded down: 600000 gives 600 and 999 gives 0. A negative rate counts as 0.
    channel->publisher->setBitrate(std::max(0, bitrate) / 1000); // bits to the engine's kbit
    return true;
}

bool SetAudioBitrate(int bitrate)
{
    record("SetAudioBitrate", bitrate);
    return true;
}

bool SetCapturePipelineScaleMode(int mode)
{
    record("SetCapturePipelineScaleMode", mode);
    return true;
}

bool EnableCamera(bool enable, int channelIndex)
{
    record("EnableCamera", enable, channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    channel->publisher->enableCamera(enable);
    channel->publisher->muteVideo(!enable);
    return true;
}

bool EnableMic(bool enable)
{
    record("EnableMic", enable);
    if (refused("EnableMic"))
        return false;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(PUBLISH_CHN_MAIN);
    if (!channel)
        return false;
    // Mutes the sound in the published stream and leaves the microphone's own mute state, which
    // SetMicDeviceMute changes, as it is.
    channel->publisher->muteAudio(!enable);
    return true;
}

bool EnablePreviewMirror(bool enable, int channelIndex)
{
    record("EnablePreviewMirror", enable, channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    channel->publisher->setMirror(enable);
    return true;
}

bool SetVideoMirrorMode(int mode, int channelIndex)
{
    record("SetVideoMirrorMode", mode, channelIndex);
    return validChannel(channelIndex);
}

bool EnableMixSystemPlayout(bool enable)
{
    record("EnableMixSystemPlayout", enable);
    return true;
}

bool MixSysPlayoutWithProperty(bool enable, int property)
{
    record("MixSysPlayoutWithProperty", enable, property);
    return true;
}

bool PlayStream(const char *streamId, int playerIndex, ZegoStreamExtraPlayInfo *)
{
    record("PlayStream", streamId, playerIndex);
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const std::string id = text(streamId);
    PlayerSlot *slot = slotAt(playerIndex);
    if (!slot || id.empty())
        return false;
    // Frees the index whatever it was playing. This clears the slot's id too, so the new one can
    // be stored only afterwards.
    stopPlayer(*slot);
    slot->streamId = id;
    slot->playing = true;
    // rfind from position 0 is a test for the beginning of the text. A file needs no login, so it
    // is answered before that check.
    if (id.rfind("file://", 0) == 0) {
        // A local file: it plays on the speaker at once.
        slot->fileTest = true;
        postPlayState(0, id);
        return true;
    }
    // The failure goes out as a play state, the first code of class 1, and the call returns true.
    // The slot stays marked as playing, so StopPlayStream finds and clears it.
    if (!s.loggedIn) {
        postPlayState(BASE::kErrorClassBase + BASE::kErrorClassSize, id);
        return true;
    }
    // The choices stored for the index are applied before play(), so a slot muted earlier starts
    // out muted.
    slot->player->setStreamKey(id);
    slot->player->setRenderWindow(mediaengine::WindowId(reinterpret_cast<std::uintptr_t>(slot->view)));
    slot->player->muteAudio(!slot->audio);
    slot->player->muteVideo(!slot->video);
    slot->player->play();
    return true;
}

bool StopPlayStream(const char *streamId)
{
    record("StopPlayStream", streamId);
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const std::string id = text(streamId);
    bool found = false;
    for (PlayerSlot &slot : s.players) {
        // The same stream may play at several indices, so the search goes on after a match. The
        // playing flag is needed as well: a stopped slot has an empty id, which a null streamId
        // would otherwise match.
        if (slot.playing && slot.streamId == id) {
            stopPlayer(slot);
            found = true;
        }
    }
    return found;
}

bool SetView(void *view, int playerIndex)
{
    record("SetView", reinterpret_cast<std::uintptr_t>(view), playerIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    PlayerSlot *slot = slotAt(playerIndex);
    if (!slot)
        return false;
    slot->view = view;
    slot->player->setRenderWindow(mediaengine::WindowId(reinterpret_cast<std::uintptr_t>(view)));
    return true;
}

bool SetViewMode(ZegoVideoViewMode mode, int playerIndex)
{
    record("SetViewMode", int(mode), playerIndex);
    return validPlayer(playerIndex);
}

bool ActivateAudioPlayStream(int playerIndex, bool active)
{
    record("ActivateAudioPlayStream", playerIndex, active);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    PlayerSlot *slot = slotAt(playerIndex);
    if (!slot)
        return false;
    slot->audio = active;
    slot->player->muteAudio(!active);
    return true;
}

bool ActivateVideoPlayStream(int playerIndex, bool active, int layer)
{
    record("ActivateVideoPlayStream", playerIndex, active, layer);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    PlayerSlot *slot = slotAt(playerIndex);
    if (!slot)
        return false;
    slot->video = active;
    slot->player->muteVideo(!active);
    return true;
}

bool SetPlayVolume(int volume, int playerIndex)
{
    record("SetPlayVolume", volume, playerIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    State &s = state();
    if (!s.initialized)
        return false;
    // A negative index means all players. slotAt builds those that do not exist yet, so the volume
    // also reaches indices not played so far, and one such call leaves 32 players standing.
    for (int i = 0; i < kPlayers; ++i)
        if (playerIndex < 0 || i == playerIndex)
            if (PlayerSlot *slot = slotAt(i))
                slot->player->setVolume(volume);
    return true;
}

float GetRemoteSoundLevel(int playerIndex)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    State &s = state();
    if (!s.initialized || !validPlayer(playerIndex))
        return 0;
    // Read from the array directly, because slotAt would build a player just to ask it for its
    // level.
    const PlayerSlot &slot = s.players[std::size_t(playerIndex)];
    if (!slot.playing || !slot.player)
        return 0;
    return float(slot.player->playVolume());
}

namespace {

DeviceInfo *listOf(mediaengine::DeviceKind kind, int &count)
{
    const auto devices = Engine::instance().devices(kind);
    count = int(devices.size());
    // Zeroed, so texts cut by strncpy still end. At least one element is allocated: without
    // devices the caller gets a list that is not null and a count of 0. The caller owns it and
    // returns it through FreeDeviceList, whose delete[] matches this new[].
    auto *list = new DeviceInfo[std::max<std::size_t>(1, devices.size())]();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        std::strncpy(list[i].szDeviceId, devices[i].id.c_str(), sizeof list[i].szDeviceId - 1);
        std::strncpy(list[i].szDeviceName, devices[i].name.c_str(), sizeof list[i].szDeviceName - 1);
    }
    return list;
}

mediaengine::AudioSession speakerSession()
{
    return mediaengine::AudioSession::Speaker;
}

// The engine takes mute and volume as a pair, so the setters below fetch the other half through
// this function or audioVolume and pass it back unchanged.
bool audioMuted(mediaengine::AudioSession session)
{
    bool muted = false;
    int volume = 0;
    Engine::instance().audioState(session, muted, volume);
    return muted;
}

int audioVolume(mediaengine::AudioSession session)
{
    bool muted = false;
    int volume = 0;
    Engine::instance().audioState(session, muted, volume);
    return volume;
}

} // namespace

DeviceInfo *GetAudioDeviceList(AudioDeviceType type, int &count)
{
    return listOf(type == AudioDevice_Input ? mediaengine::DeviceKind::Microphone : mediaengine::DeviceKind::Speaker,
                  count);
}

DeviceInfo *GetVideoDeviceList(int &count)
{
    return listOf(mediaengine::DeviceKind::Camera, count);
}

void FreeDeviceList(DeviceInfo *list)
{
    delete[] list;
}

bool SetVideoDevice(const char *deviceId, int channelIndex)
{
    record("SetVideoDevice", deviceId ? deviceId : "null", channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(channelIndex);
    if (!channel)
        return false;
    // Null chooses camera-0, the same id InitSDK starts with.
    channel->publisher->setCamera(deviceId ? text(deviceId) : std::string("camera-0"));
    return true;
}

bool SetAudioDevice(AudioDeviceType type, const char *deviceId)
{
    record("SetAudioDevice", int(type), deviceId ? deviceId : "null");
    if (refused("SetAudioDevice"))
        return false;
    State &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (type == AudioDevice_Output)
        return Engine::instance().selectSpeaker(deviceId ? text(deviceId) : std::string("speaker-0"));
    s.microphoneId = deviceId ? text(deviceId) : std::string("microphone-0");
    if (Channel *channel = channelAt(PUBLISH_CHN_MAIN))
        channel->publisher->setMicrophone(s.microphoneId);
    return true;
}

void GetDefaultAudioDeviceId(AudioDeviceType type, char *deviceId, unsigned int *length)
{
    if (!deviceId || !length || *length == 0)
        return;
    const auto kind = type == AudioDevice_Input ? mediaengine::DeviceKind::Microphone : mediaengine::DeviceKind::Speaker;
    std::string id;
    // Takes the first device and lets one marked as default replace it: of A and B with B the
    // default, A is taken and then B. With no default the first one stays; with no device the id
    // is empty.
    for (const auto &device : Engine::instance().devices(kind))
        if (device.isDefault || id.empty())
            id = device.id;
    // length comes in as the size of the buffer and goes out as the characters written, without
    // the terminator. An id of 12 characters in a buffer of 8 is cut to 7, and length becomes 7.
    const unsigned int written = std::min<unsigned int>(unsigned(id.size()), *length - 1);
    std::memcpy(deviceId, id.data(), written);
    deviceId[written] = '\0';
    *length = written;
}

bool SetAudioVolumeNotify(AudioDeviceType type, const char *deviceId)
{
    record("SetAudioVolumeNotify", int(type), deviceId ? deviceId : "null");
    return true;
}

bool StopAudioVolumeNotify(AudioDeviceType type, const char *deviceId)
{
    record("StopAudioVolumeNotify", int(type), deviceId ? deviceId : "null");
    return true;
}

int GetSpeakerDeviceVolume(const char *)
{
    return audioVolume(speakerSession());
}

void SetSpeakerDeviceVolume(const char *deviceId, int volume)
{
    record("SetSpeakerDeviceVolume", deviceId, volume);
    Engine::instance().setAudioState(speakerSession(), audioMuted(speakerSession()), volume);
}

bool GetSpeakerDeviceMute(const char *)
{
    return audioMuted(speakerSession());
}

void SetSpeakerDeviceMute(const char *deviceId, bool mute)
{
    record("SetSpeakerDeviceMute", deviceId ? deviceId : "null", mute);
    Engine::instance().setAudioState(speakerSession(), mute, audioVolume(speakerSession()));
}

bool GetSpeakerSimpleMute(const char *)
{
    // "Simple" is the application's own session and not the device, as with Volume_Simple in
    // onAudioStateChanged.
    return audioMuted(mediaengine::AudioSession::Application);
}

void SetSpeakerSimpleMute(const char *deviceId, bool mute)
{
    record("SetSpeakerSimpleMute", deviceId ? deviceId : "null", mute);
    Engine::instance().setAudioState(mediaengine::AudioSession::Application, mute,
                                     audioVolume(mediaengine::AudioSession::Application));
}

bool GetMicDeviceMute(const char *)
{
    return audioMuted(mediaengine::AudioSession::Microphone);
}

void SetMicDeviceMute(const char *deviceId, bool mute)
{
    record("SetMicDeviceMute", deviceId ? deviceId : "null", mute);
    const int volume = audioVolume(mediaengine::AudioSession::Microphone);
    Engine::instance().setAudioState(mediaengine::AudioSession::Microphone, mute, volume);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    // The main publisher is told as well as the engine's session; before InitSDK there is none and
    // only the session changes.
    if (Channel *channel = channelAt(PUBLISH_CHN_MAIN))
        channel->publisher->setMicrophoneState(mute, volume);
}

int GetMicDeviceVolume(const char *)
{
    return audioVolume(mediaengine::AudioSession::Microphone);
}

void SetMicDeviceVolume(const char *deviceId, int volume)
{
    record("SetMicDeviceVolume", deviceId ? deviceId : "null", volume);
    const bool muted = audioMuted(mediaengine::AudioSession::Microphone);
    Engine::instance().setAudioState(mediaengine::AudioSession::Microphone, muted, volume);
}

// The captured sound played back on the chosen speaker (ear monitoring) while the main channel
// previews or publishes; a new initialisation starts without it.
bool EnableLoopback(bool enable)
{
    record("EnableLoopback", enable);
    if (refused("EnableLoopback"))
        return false;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(PUBLISH_CHN_MAIN);
    if (!channel)
        return false;
    channel->publisher->setEchoPlayback(enable);
    return true;
}

float GetCaptureSoundLevel()
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Channel *channel = channelAt(PUBLISH_CHN_MAIN);
    return channel ? float(channel->publisher->captureVolume()) : 0.0f;
}

} // namespace AV

namespace AUDIOAUX {

bool EnableAux(bool enable)
{
    record("EnableAux", enable);
    return true;
}

} // namespace AUDIOAUX

namespace BASE {

namespace {

// The position in this table is the class number. The Is...Error functions carry the same numbers
// as literals, so names must not be reordered and a new one belongs at the end.
constexpr const char *kClassNames[] = {"InitSDK",         "NotLogin",       "MediaServerNetWork", "LogicServerNetWork",
                                       "MixStreamNotExist", "PlayStreamNotExist", "PublishBadName",  "PublishStop",
                                       "PlayForbid",      "DNSResolve",     "NetworkUnreach",     "HttpProtocol",
                                       "ReqFrequencyLimit", "LiveRoom",     "ManualKickout",      "RoomSession"};
constexpr unsigned int kClassCount = sizeof kClassNames / sizeof kClassNames[0];

bool inClass(unsigned int error, unsigned int index)
{
    // The classes are ranges of equal size laid side by side, with the upper end left out. The
    // first code of class 7 is therefore no longer in class 6, and a code lies in one class at
    // most.
    const unsigned int first = kErrorClassBase + index * kErrorClassSize;
    return error >= first && error < first + kErrorClassSize;
}

} // namespace

void getErrorMsg(unsigned int errorCode, char *buffer, unsigned int bufferSize)
{
    if (!buffer || bufferSize == 0)
        return;
    // The general text is set first and replaced when a class matches, so a code outside the 16
    // classes keeps its plain number.
    std::string message = errorCode == 0 ? "success" : "error " + std::to_string(errorCode);
    for (unsigned int i = 0; i < kClassCount; ++i)
        if (inClass(errorCode, i))
            message = std::string(kClassNames[i]) + " error " + std::to_string(errorCode);
    // strncpy may leave the text without an end, so the last byte is set by hand. "success" needs
    // a buffer of 8 to come through whole.
    std::strncpy(buffer, message.c_str(), bufferSize - 1);
    buffer[bufferSize - 1] = '\0';
}

bool IsInitSDKError(unsigned int error) { return inClass(error, 0); }
bool IsNotLoginError(unsigned int error) { return inClass(error, 1); }
bool IsMediaServerNetWorkError(unsigned int error) { return inClass(error, 2); }
bool IsLogicServerNetWrokError(unsigned int error) { return inClass(error, 3); }
bool IsMixStreamNotExistError(unsigned int error) { return inClass(error, 4); }
bool IsPlayStreamNotExistError(unsigned int error) { return inClass(error, 5); }
bool IsPublishBadNameError(unsigned int error) { return inClass(error, 6); }
bool IsPublishStopError(unsigned int error) { return inClass(error, 7); }
bool IsPlayForbidError(unsigned int error) { return inClass(error, 8); }
bool IsDNSResolveError(unsigned int error) { return inClass(error, 9); }
bool IsNetworkUnreachError(unsigned int error) { return inClass(error, 10); }
bool IsHttpProtocolError(unsigned int error) { return inClass(error, 11); }
bool IsReqFrequencyLimitError(unsigned int error) { return inClass(error, 12); }
bool IsLiveRoomError(unsigned int error) { return inClass(error, 13); }
bool IsManualKickoutError(unsigned int error) { return inClass(error, 14); }
bool IsRoomSessionError(unsigned int error) { return inClass(error, 15); }

} // namespace BASE

namespace MEDIASIDEINFO {

void SetMediaSideFlags(bool start, bool onlyAudioPublish, int mediaInfoType, int seiSendType, int channelIndex)
{
    record("SetMediaSideFlags", start, onlyAudioPublish, mediaInfoType, seiSendType, channelIndex);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    // Only start has an effect, as the switch that SendMediaSideInfo asks. It can be set before
    // InitSDK, and UninitSDK turns it off again.
    if (validChannel(channelIndex))
        state().channels[std::size_t(channelIndex)].sideInfo = start;
}

void SetMediaSideCallback(IZegoMediaSideCallback *callback)
{
    record("SetMediaSideCallback", callback ? "set" : "null");
    callbacks().side.set(callback);
}

void SendMediaSideInfo(const unsigned char *data, int dataLen, bool packet, int channelIndex)
{
    record("SendMediaSideInfo", dataLen, packet, channelIndex);
    std::string key;
    {
        std::lock_guard<std::recursive_mutex> lock(state().mutex);
        Channel *channel = channelAt(channelIndex);
        // Unless the channel is publishing with side info switched on and there is data, the call
        // ends here without any notice.
        if (!channel || !channel->sideInfo || !channel->publishing || !data || dataLen <= 0)
            return;
        key = channel->streamId;
    }
    // Sent after the lock is released, under the key copied above. The bytes go into a vector of
    // their own, so the caller may reuse its buffer.
    Engine::instance().sendSideData(key, std::vector<std::uint8_t>(data, data + dataLen));
}

} // namespace MEDIASIDEINFO

namespace VCAP {

bool SetVideoCaptureFactory(AVE::VideoCaptureFactory *factory, int channelIndex)
{
    record("SetVideoCaptureFactory", factory ? "set" : "null", channelIndex);
    State &s = state();
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    if (!validChannel(channelIndex))
        return false;
    // Done while channel.factory still names the factory that made the device, since
    // stopExternalDevice returns the device there.
    if (!factory)
        stopExternalDevice(s, channelIndex, lock);
    Channel &channel = s.channels[std::size_t(channelIndex)];
    channel.factory = factory;
    // Without a publisher the factory is only remembered; InitSDK then chooses the source by the
    // same rule.
    if (channel.publisher)
        channel.publisher->setVideoSource(factory ? mediaengine::VideoSource::External
                                                  : channelIndex == AV::PUBLISH_CHN_MAIN
                                                        ? mediaengine::VideoSource::Camera
                                                        : mediaengine::VideoSource::External);
    return true;
}

} // namespace VCAP

namespace MIXSTREAM {

bool SetMixStreamExCallback(IZegoMixStreamExCallback *callback)
{
    record("SetMixStreamExCallback", callback ? "set" : "null");
    callbacks().mix.set(callback);
    return true;
}

int MixStreamEx(const char *mixStreamID, const ZegoMixStreamConfig &config)
{
    const std::string task = text(mixStreamID);
    // The first output is the one mixed to; without outputs the task's own name is the target.
    const std::string target =
        config.pOutputList && config.nOutputStreamCount > 0 ? std::string(config.pOutputList[0].target) : task;
    // After the size: the rest of the record as the mixer takes it, the background image or "-",
    // the output's URL flag, then each input as "id:top,left,bottom,right,level id,content,volume".
    std::string inputsText;
    // Inputs are joined by a space. Stream s1 with top 0, left 0, bottom 240, right 320, level id
    // 1, content 0 and volume 100 is written "s1:0,0,240,320,1,0,100".
    for (int i = 0; config.pInputStreamList && i < config.nInputStreamCount; ++i) {
        const ZegoMixStreamInput &in = config.pInputStreamList[i];
        std::ostringstream item;
        item << (i ? " " : "") << in.szStreamID << ':' << in.top << ',' << in.left << ',' << in.bottom << ','
             << in.right << ',' << in.soundLevelID << ',' << in.contentControl << ',' << in.volume;
        inputsText += item.str();
    }
    const bool outputIsUrl = config.pOutputList && config.nOutputStreamCount > 0 && config.pOutputList[0].isUrl;
    record("MixStreamEx", task, target, config.nInputStreamCount, config.nOutputWidth, config.nOutputHeight,
           config.nOutputFps, config.nOutputBitrate, config.nOutputQuality, config.nOutputAudioConfig,
           config.bWithSoundLevel, config.nOutputBackgroundColor,
           config.pOutputBackgroundImage ? std::string(config.pOutputBackgroundImage) : std::string("-"),
           int(outputIsUrl), inputsText);
    State &s = state();
    std::unique_ptr<Mixer> old;
    int seq = 0;
    unsigned int code = 0;
    std::vector<std::string> inputs;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.initialized || task.empty())
            return 0;
        auto found = s.mixers.find(task);
        // A call for a known task replaces its mixer, and a call without inputs makes no new one,
        // which ends the mix. The old mixer is moved out so that it can be destroyed after the
        // unlock.
        if (found != s.mixers.end()) {
            old = std::move(found->second);
            s.mixers.erase(found);
        }
        seq = ++s.mixSeq;
        code = s.answers.mixResult;
        if (config.nInputStreamCount > 0 && config.pInputStreamList) {
            std::vector<Mixer::Input> list;
            for (int i = 0; i < config.nInputStreamCount; ++i) {
                const ZegoMixStreamInput &in = config.pInputStreamList[i];
                // The mixer takes left before top, unlike the journal text above.
                list.push_back({in.szStreamID, in.left, in.top, in.right, in.bottom});
                inputs.push_back(in.szStreamID);
            }
            s.mixers[task] = std::make_unique<Mixer>(mediaengine::streamKeyOf(target), config.nOutputWidth,
                                                     config.nOutputHeight, config.nOutputBackgroundColor, list);
        }
    }
    old.reset(); // outside the lock: its release waits for a frame in progress
    Engine::instance().post([task, seq, code, inputs] {
        // The pointers lead into inputs, which the task holds by value, so they are good until the
        // callback returns. A code other than 0 names all inputs as failed; with 0 the list is
        // null and its count 0.
        std::vector<const char *> failed;
        if (code != 0)
            for (const std::string &id : inputs)
                failed.push_back(id.c_str());
        ZegoMixStreamResultEx result;
        result.uiErrorCode = code;
        result.nStreamInfoCount = int(failed.size());
        result.ppStreamIDs = failed.empty() ? nullptr : failed.data();
        callbacks().mix.call([&](IZegoMixStreamExCallback *cb) { cb->OnMixStreamEx(result, task.c_str(), seq); });
    });
    // OnMixStreamEx carries the same number, which lets the client match the answer to its call.
    return seq;
}

} // namespace MIXSTREAM

namespace TEST {

std::vector<std::string> journal()
{
    return mediaengine::CallJournal::of(kFacade).entries();
}

void clearJournal()
{
    mediaengine::CallJournal::of(kFacade).clear();
}

// The injected results are read at different times: this one in InitSDK, the publish and mix
// results in StartPublish2 and MixStreamEx, the login result when the login is answered.
void setInitResult(int code)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().answers.initResult = code;
}

void setLoginResult(unsigned int code)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().answers.loginResult = code;
}

void setPublishResult(unsigned int code)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().answers.publishResult = code;
}

void setMixResult(unsigned int code)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().answers.mixResult = code;
}

void setQualityCycle(unsigned int cycleMs)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().answers.qualityCycle = cycleMs;
}

// Read by LoginChannel, so it has to be set before that call. Turning it off does not answer a
// login already held; releaseLogin does.
void holdLogin(bool hold)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().answers.holdLogin = hold;
}

void releaseLogin()
{
    AV::answerLogin();
}

void raiseDeviceError(const char *deviceName, int code)
{
    // Copied, since the task may run after the caller's string is gone.
    const std::string name = text(deviceName);
    Engine::instance().post([name, code] {
        callbacks().device.call([&](AV::IZegoDeviceStateCallback *cb) { cb->OnDeviceError(name.c_str(), code); });
    });
}

// Sends empty ids, unlike a loss relayed by ChannelListener, but the same reason 1. State is not
// touched, so the SDK still counts as logged in.
void raiseDisconnected()
{
    Engine::instance().post([] {
        callbacks().live.call([](AV::IZegoLiveCallback2 *cb) { cb->OnDisconnected("", "", 1); });
    });
}

void raiseReconnected()
{
    Engine::instance().post([] {
        callbacks().live.call([](AV::IZegoLiveCallback2 *cb) { cb->OnReconnected("", ""); });
    });
}

void raisePublishState(unsigned int code, int channelIndex)
{
    if (!validChannel(channelIndex))
        return;
    std::string streamId;
    int seq = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(state().mutex);
        // Takes the id and seq of the latest StartPublish2, so the notice looks like one for the
        // current attempt. The channel's publishing flag does not change.
        streamId = state().channels[std::size_t(channelIndex)].streamId;
        seq = state().channels[std::size_t(channelIndex)].seq;
    }
    postPublishState(code, streamId, seq, channelIndex);
}

void raisePublishTargetState(int code, const char *streamId, int seq)
{
    const std::string stream = text(streamId);
    Engine::instance().post([code, stream, seq] {
        callbacks().live.call(
            [&](AV::IZegoLiveCallback2 *cb) { cb->OnUpdatePublishTargetState(code, stream.c_str(), seq); });
    });
}

void raiseRelayCDNState(const char *streamId, const char *url, int relayState, int detail)
{
    const std::string stream = text(streamId), target = text(url);
    Engine::instance().post([stream, target, relayState, detail] {
        // Built inside the task because the client is given its address, which is good only during
        // the call.
        AV::ZegoStreamRelayCDNInfo info{};
        std::strncpy(info.rtmpURL, target.c_str(), sizeof info.rtmpURL - 1);
        info.state = relayState;
        info.detail = detail;
        info.stateTime = (unsigned long long)nowMs();
        callbacks().live.call([&](AV::IZegoLiveCallback2 *cb) { cb->OnRelayCDNStateUpdate(stream.c_str(), &info, 1); });
    });
}

// Holds until reset(). Only functions that ask refused() under their own name react: StopPublish
// does, InitSDK does not. UninitSDK can be refused as well, so a test that refuses it needs
// reset() before it can shut the SDK down.
void refuse(const char *call)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().answers.refused.insert(text(call));
}

// Drops injected results, the hold on logins and the refusals. The journal, the callbacks and a
// login already pending stay as they are.
void reset()
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().answers = Answers();
}

} // namespace TEST

} // namespace ZEGO

// C linkage keeps the exported name free of C++ decoration. record lies in an unnamed namespace
// inside ZEGO, so it can be named this way only within this source file.
extern "C" void zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel(int source)
{
    ZEGO::record("zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel", source);
}
