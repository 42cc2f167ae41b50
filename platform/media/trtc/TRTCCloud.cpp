/*
 * Implements the TRTC cloud interface on the media engine, with one shared Cloud that turns room,
 * preview, screen and relay calls into engine publishers and players. Settings are stored under
 * m_mutex, and the apply methods send the stored state again whenever it changes. A facade thread
 * runs posted callbacks and a periodic tick, which compares the room's members and reports
 * statistics, volumes and first frames. Callbacks run under their own mutex, after m_mutex has
 * been released. The exported pair creates and destroys the instance, while the TRTCTEST functions
 * script its answers and read its state.
 */
#include "media/trtc/TRTCCloud.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"

#include "media/engine/CallJournal.h"
#include "media/engine/FacadeThread.h"
#include "media/engine/MediaEngine.h"
#include "media/engine/StreamWatch.h"
#include "media/trtc/TRTCCloudJournal.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using mediaengine::Engine;
using mediaengine::RoomMember;

// Names both the call journal and the engine hold, so startFor and stopFor must be given this same
// name.
constexpr const char *kFacade = "trtc";
constexpr int kDefaultStatisticsMs = 2000;
// A CDN relay started out of a room or without a stream key in its URL.
constexpr int kErrPublishCdn = -102079;

template <typename... Args>
void record(const char *name, const Args &...args)
{
    mediaengine::CallJournal::of(kFacade).record(name, args...);
}

// Building a std::string from a null pointer is undefined, so null arguments of the API become
// empty text here.
std::string text(const char *value)
{
    return value ? std::string(value) : std::string();
}

std::uintptr_t viewId(TXView view)
{
    return reinterpret_cast<std::uintptr_t>(view);
}

std::int64_t nowMs()
{
    return mediaengine::FacadeThread::nowMs();
}

using mediaengine::CallbackText;

// Lives on the heap and is owned by the caller until release() deletes it. The returned text
// pointers point into the object and end with it.
class DeviceInfo : public trtc::ITRTCDeviceInfo
{
public:
    DeviceInfo(std::string id, std::string name) : m_id(std::move(id)), m_name(std::move(name)) {}
    const char *getDevicePID() override { return m_id.c_str(); }
    const char *getDeviceName() override { return m_name.c_str(); }
    void release() override { delete this; }

private:
    std::string m_id, m_name;
};

// A snapshot of the device list: devices added later do not appear in it. An index past the end
// gives an empty text, and release() frees the object along with its texts.
class DeviceCollection : public trtc::ITRTCDeviceCollection
{
public:
    explicit DeviceCollection(std::vector<mediaengine::Device> devices) : m_devices(std::move(devices)) {}
    std::uint32_t getCount() override { return std::uint32_t(m_devices.size()); }
    const char *getDeviceName(std::uint32_t i) override { return i < m_devices.size() ? m_devices[i].name.c_str() : ""; }
    const char *getDevicePID(std::uint32_t i) override { return i < m_devices.size() ? m_devices[i].id.c_str() : ""; }
    void release() override { delete this; }

private:
    std::vector<mediaengine::Device> m_devices;
};

// The per-type device calls of the cloud, behind the SDK's device manager.
class DeviceManager : public trtc::ITXDeviceManager
{
public:
    explicit DeviceManager(trtc::ITRTCCloud &cloud) : m_cloud(cloud) {}
    trtc::ITRTCDeviceCollection *getDevicesList(TRTCDeviceType type) override
    {
        // Any type other than camera and microphone is treated as a speaker, here and in
        // setCurrentDevice.
        return type == TRTCDeviceTypeCamera ? m_cloud.getCameraDevicesList()
               : type == TRTCDeviceTypeMic  ? m_cloud.getMicDevicesList()
                                            : m_cloud.getSpeakerDevicesList();
    }
    int setCurrentDevice(TRTCDeviceType type, const char *id) override
    {
        if (type == TRTCDeviceTypeCamera)
            m_cloud.setCurrentCameraDevice(id);
        else if (type == TRTCDeviceTypeMic)
            m_cloud.setCurrentMicDevice(id);
        else
            m_cloud.setCurrentSpeakerDevice(id);
        return 0;
    }
    // Defined after Cloud, because the body needs the complete class to reach currentDevice.
    trtc::ITRTCDeviceInfo *getCurrentDevice(TRTCDeviceType type) override;
    int setCurrentDeviceVolume(TRTCDeviceType type, std::uint32_t volume) override
    {
        // A camera has no volume, so its type changes nothing, and the getter below answers 0 for
        // it.
        if (type == TRTCDeviceTypeMic)
            m_cloud.setAudioCaptureVolume(int(volume));
        else if (type == TRTCDeviceTypeSpeaker)
            m_cloud.setCurrentSpeakerVolume(volume);
        return 0;
    }
    std::uint32_t getCurrentDeviceVolume(TRTCDeviceType type) override
    {
        if (type == TRTCDeviceTypeMic)
            return std::uint32_t(m_cloud.getAudioCaptureVolume());
        return type == TRTCDeviceTypeSpeaker ? m_cloud.getCurrentSpeakerVolume() : 0;
    }

private:
    trtc::ITRTCCloud &m_cloud;
};

// The sources with their pictures, owned by the list until it is released.
class ScreenSourceList : public trtc::ITRTCScreenCaptureSourceList
{
public:
    struct Source
    {
        int type = 0;
        std::intptr_t id = 0;
        std::string name;
    };
    ScreenSourceList(std::vector<Source> sources, const SIZE &thumb, const SIZE &icon) : m_sources(std::move(sources))
    {
        // The odd multiplier maps different low 24 bits of a handle to different colours. Handle 1
        // gives 0x3779B1 in the low bits, so its pixel is 0xFF3779B1. The top byte stays 0xFF,
        // which makes the picture opaque.
        for (const Source &s : m_sources) {
            // A plain picture per source: grey for the screen, a colour from the window's handle.
            const std::uint32_t colour = s.type == TRTCScreenCaptureSourceTypeScreen
                                             ? 0xFF808080u
                                             : 0xFF000000u | std::uint32_t(s.id * 2654435761u & 0xFFFFFF);
            // A negative product would become a huge size_t, so it is cut to 0 and the picture is
            // empty. A 200 by 100 thumbnail has 20000 pixels.
            m_thumbs.emplace_back(size_t(std::max(0, thumb.cx * thumb.cy)), colour);
            m_icons.emplace_back(size_t(std::max(0, icon.cx * icon.cy)), colour);
        }
        m_thumb = thumb;
        m_icon = icon;
    }
    std::uint32_t getCount() override { return std::uint32_t(m_sources.size()); }
    TRTCScreenCaptureSourceEntry getSourceInfo(std::uint32_t i) override
    {
        TRTCScreenCaptureSourceEntry entry;
        // An index past the end returns the default entry instead of reading outside the vectors.
        if (i >= m_sources.size())
            return entry;
        entry.info.type = m_sources[i].type;
        entry.info.sourceId = m_sources[i].id;
        // The name and picture pointers are borrowed from this list, so the caller must copy what
        // it needs before release().
        entry.info.sourceName = m_sources[i].name.c_str();
        // Each pixel is one 32-bit value, so the byte length is the pixel count times 4: 20000
        // pixels are 80000 bytes.
        entry.thumbBGRA = {reinterpret_cast<const char *>(m_thumbs[i].data()), std::uint32_t(m_thumbs[i].size() * 4),
                           std::uint32_t(m_thumb.cx), std::uint32_t(m_thumb.cy)};
        entry.iconBGRA = {reinterpret_cast<const char *>(m_icons[i].data()), std::uint32_t(m_icons[i].size() * 4),
                          std::uint32_t(m_icon.cx), std::uint32_t(m_icon.cy)};
        return entry;
    }
    void release() override { delete this; }

private:
    std::vector<Source> m_sources;
    std::vector<std::vector<std::uint32_t>> m_thumbs, m_icons;
    SIZE m_thumb{}, m_icon{};
};

using StatsListener = mediaengine::StreamWatch;

// The player holds the listener only as a bare pointer. The shared pointer here keeps the listener
// alive, and the player must be released before an entry is dropped.
struct RemoteView
{
    std::shared_ptr<mediaengine::Player> player;
    std::shared_ptr<StatsListener> listener;
    TXView view = nullptr;
};

// Two locks divide the state. m_mutex guards the settings, publishers and views, and methods
// ending in Locked expect it to be held already. m_callbackMutex guards the callback list and is
// held while callbacks run. Results are therefore collected under the first lock and delivered
// under the second.
class Cloud : public trtc::ITRTCCloud, public mediaengine::DeviceListener
{
public:
    // Returns a reference to the pointer itself so that the create and destroy functions can
    // replace it. Access it with sharedMutex held.
    static Cloud *&shared()
    {
        static Cloud *cloud = nullptr;
        return cloud;
    }
    static std::mutex &sharedMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // The engine is held for this facade already (getTRTCShareInstance).
    Cloud()
    {
        Engine::instance().addDeviceListener(this);
        // All members are built by the time the constructor body runs, including those declared
        // after m_thread, so the first tick finds their initial values.
        m_thread.start();
    }
    ~Cloud() override
    {
        // Unregistered first, so device notices do not arrive while the object is being taken
        // apart.
        Engine::instance().removeDeviceListener(this);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            leaveRoomLocked();
            stopTestsLocked();
        }
        // Stopped with m_mutex free, because a tick still running may be waiting for it. The
        // members declared after m_thread are destroyed before it, so the ticks have to be over by
        // then.
        m_thread.stop();
        // The engine hold is given up last, since releasing the publishers and players above still
        // needs the engine.
        Engine::instance().stopFor(kFacade);
    }

    // ---- answers and faults (TRTCTEST) ----
    void post(std::function<void()> task) { m_thread.post(std::move(task)); }
    // Calls every registered callback under the callback mutex, so removing one waits for a call.
    template <typename Fn>
    void each(Fn &&fn)
    {
        // m_mutex is not held here, so a callback may call methods such as muteLocalVideo, which
        // take it themselves.
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        for (trtc::ITRTCCloudCallback *callback : m_callbacks)
            fn(callback);
    }
    std::string room() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_room;
    }

    // ---- ITRTCCloud ----
    void addCallback(trtc::ITRTCCloudCallback *callback) override
    {
        record("addCallback");
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        // Null and repeated registrations are ignored, so a callback added twice is still called
        // once per event and one removal is enough.
        if (callback && std::find(m_callbacks.begin(), m_callbacks.end(), callback) == m_callbacks.end())
            m_callbacks.push_back(callback);
    }
    void removeCallback(trtc::ITRTCCloudCallback *callback) override
    {
        record("removeCallback");
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callback), m_callbacks.end());
    }
    const char *getSDKVersion() override { return "7.9.9999-stand-in"; }
    void setLogDirPath(const char *path) override
    {
        record("setLogDirPath", path);
        Engine::instance().setLogFolder(text(path));
    }
    void setLogLevel(int level) override { record("setLogLevel", level); }
    void setConsoleEnabled(bool enabled) override { record("setConsoleEnabled", enabled); }
    void setLogCompressEnabled(bool enabled) override { record("setLogCompressEnabled", enabled); }
    void setSystemVolumeType(int type) override { record("setSystemVolumeType", type); }
    void setAudioQuality(int quality) override { record("setAudioQuality", quality); }
    // Parses the JSON call and keeps its parameters as "key=value" texts under the api name, for
    // the tests to read. Parameters {"b":2,"a":1} become "a=1" and "b=2", because QJsonObject
    // iterates in key order.
    void callExperimentalAPI(const char *json) override
    {
        record("callExperimentalAPI", json);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json ? json : ""), &error);
        const QJsonObject call = doc.object();
        const QString api = call.value(QStringLiteral("api")).toString();
        // A call that does not parse, or lacks a name or a params object, is logged and leaves the
        // stored parameters as they were. An empty params object is accepted.
        if (error.error != QJsonParseError::NoError || api.isEmpty() || !call.value(QStringLiteral("params")).isObject()) {
            qWarning("TRTC callExperimentalAPI: not an api call: %s", json ? json : "(null)");
            return;
        }
        const QJsonObject params = call.value(QStringLiteral("params")).toObject();
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> &taken = m_experimental[api.toStdString()];
        // A repeated call replaces the earlier parameters of the same api instead of adding to
        // them.
        taken.clear();
        for (auto it = params.begin(); it != params.end(); ++it)
            taken.push_back(it.key().toStdString() + "=" + it.value().toVariant().toString().toStdString());
        // This call is the one place where the sub stream gets an explicit encode size. A missing
        // key reads as 0, which configureScreenLocked takes as not set.
        if (api == QLatin1String("setVideoEncodeParamEx") && params.value(QStringLiteral("streamType")).toInt() == TRTCVideoStreamTypeSub) {
            m_subEncodeWidth = params.value(QStringLiteral("videoWidth")).toInt();
            m_subEncodeHeight = params.value(QStringLiteral("videoHeight")).toInt();
            m_subFps = params.value(QStringLiteral("videoFps")).toInt();
            m_subBitrate = params.value(QStringLiteral("videoBitrate")).toInt();
            applySubLocked();
        }
    }
    void setNetworkQosParam(const TRTCNetworkQosParam &p) override
    {
        record("setNetworkQosParam", p.preference, p.controlMode);
    }

    // Checks the request, leaves any current room, builds the main publisher from the stored
    // settings, announces the user and reports the outcome through a posted onEnterRoom.
    void enterRoom(const TRTCParams &params, int scene) override
    {
        record("enterRoom", params.sdkAppId, params.userId, params.roomId, params.role, params.privilegeFlags,
               params.businessInfo, scene, params.streamId);
        const std::string user = text(params.userId);
        // The room of an all-ones number is the business information's "strGroupId".
        std::string roomName;
        // Room 7 becomes "7". Room 4294967295 with {"strGroupId":"class7"} becomes "class7", and
        // if that text is missing or not a string the name stays empty and the entry is refused
        // below.
        if (params.roomId == 0xFFFFFFFFu) {
            const QJsonDocument info = QJsonDocument::fromJson(QByteArray(params.businessInfo ? params.businessInfo : ""));
            const QJsonValue group = info.object().value(QStringLiteral("strGroupId"));
            if (group.isString())
                roomName = group.toString().toStdString();
        } else {
            roomName = std::to_string(params.roomId);
        }
        int result = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A scripted result is used once: it is taken and cleared under the same lock, so the
            // next entry goes ahead normally.
            result = m_enterResult;
            m_enterResult = 0;
        }
        // A refusal returns before leaveRoomLocked, so a room that is already entered stays as it
        // is. Only a negative scripted result refuses; a positive one is ignored.
        if (roomName.empty() || user.empty() || result < 0) {
            const int code = result < 0 ? result : int(ERR_ROOM_ENTER_FAIL);
            post([this, code] { each([&](trtc::ITRTCCloudCallback *cb) { cb->onEnterRoom(code); }); });
            return;
        }
        const std::int64_t started = nowMs();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Entering without an exitRoom first replaces the old room. No onExitRoom is sent for
            // it.
            leaveRoomLocked();
            m_room = roomName;
            m_userId = user;
            // The engine learns the user and room before the publisher is created, so the
            // publisher never exists under the previous identity.
            Engine::instance().setUserId(user);
            Engine::instance().setRoom(roomName);
            m_main = Engine::instance().createPublisher();
            // A new listener for each entry, so the figures and the first-frame mark of the last
            // room do not carry over.
            m_mainStats = std::make_shared<StatsListener>();
            m_main->setListener(m_mainStats.get());
            m_main->setUserId(user);
            m_main->setCamera(m_camera);
            m_main->setMicrophone(m_mic);
            m_main->setPublishKey(streamKey(roomName, user, false));
            // Sends the preview, mute and encoder settings made before the entry, which had no
            // publisher to go to until now.
            applyMainLocked();
            m_main->startPublish();
            // Comes after the settings are applied, so other members learn of the user when the
            // publisher is already started.
            announceLocked();
        }
        post([this, started] {
            // Success is reported as the elapsed time in milliseconds. The minimum of 1 keeps an
            // entry within the same millisecond from being reported as 0.
            const int elapsed = int(std::max<std::int64_t>(1, nowMs() - started));
            each([&](trtc::ITRTCCloudCallback *cb) { cb->onEnterRoom(elapsed); });
        });
    }
    // Leaves the room at once and posts onExitRoom, even if no room was entered. While a test
    // holds the exit, only the callback is held back, and releaseExit sends it later.
    void exitRoom() override
    {
        record("exitRoom");
        bool held = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            leaveRoomLocked();
            held = m_holdExit;
        }
        if (!held)
            post([this] { each([](trtc::ITRTCCloudCallback *cb) { cb->onExitRoom(0); }); });
    }
    void setDefaultStreamRecvMode(bool audio, bool video) override { record("setDefaultStreamRecvMode", audio, video); }

    void startLocalPreview(TXView view) override
    {
        record("startLocalPreview", viewId(view));
        std::lock_guard<std::mutex> lock(m_mutex);
        // Rearmed only when the preview goes from off to on, so calling again with another view
        // does not bring a second first-frame notice.
        if (!m_previewOn && m_mainStats)
            m_mainStats->rearmFirstFrame();
        m_previewOn = true;
        m_previewView = view;
        applyMainLocked();
        announceLocked();
    }
    // Changes the window only. The preview flag stays as it is, so a view set while the preview is
    // off is used when it starts.
    void updateLocalView(TXView view) override
    {
        record("updateLocalView", viewId(view));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_previewView = view;
        applyMainLocked();
    }
    void stopLocalPreview() override
    {
        record("stopLocalPreview");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_previewOn = false;
        applyMainLocked();
        announceLocked();
    }
    void muteLocalVideo(bool mute) override { setLocal(&Cloud::m_videoMuted, "muteLocalVideo", mute); }
    // Being on and being muted are separate flags, so a mute survives stopping and starting the
    // audio. Sound is sent only when mainAudioOn finds it on and not muted.
    void startLocalAudio() override { setLocal(&Cloud::m_audioOn, "startLocalAudio", true); }
    void stopLocalAudio() override { setLocal(&Cloud::m_audioOn, "stopLocalAudio", false); }
    void muteLocalAudio(bool mute) override { setLocal(&Cloud::m_audioMuted, "muteLocalAudio", mute); }
    void setAudioCaptureVolume(int volume) override
    {
        record("setAudioCaptureVolume", volume);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A volume of 130 is kept as 100 and -5 as 0, and the getter returns the kept value.
        m_captureVolume = std::clamp(volume, 0, 100);
    }
    int getAudioCaptureVolume() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_captureVolume;
    }
    void setVideoEncoderParam(const TRTCVideoEncParam &p) override
    {
        record("setVideoEncoderParam", p.videoResolution, p.resMode, p.videoFps, p.videoBitrate, p.minVideoBitrate,
               p.enableAdjustRes);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Zero leaves the publisher's own value in place, because applyMainLocked passes on only
        // positive rates and bitrates.
        m_mainBitrate = int(p.videoBitrate);
        m_mainFps = int(p.videoFps);
        applyMainLocked();
    }
    void setLocalViewMirror(bool mirror) override
    {
        record("setLocalViewMirror", mirror);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mirror = mirror;
        applyMainLocked();
    }
    void setVideoEncoderMirror(bool mirror) override { record("setVideoEncoderMirror", mirror); }
    void setLocalViewRotation(int rotation) override { record("setLocalViewRotation", rotation); }
    void setVideoEncoderRotation(int rotation) override
    {
        record("setVideoEncoderRotation", rotation);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rotation = rotation; // TRTC's rotation codes count quarter turns
        applyMainLocked();
    }

    void startRemoteView(const char *userId, TXView view) override { startView("startRemoteView", userId, view, false); }
    void stopRemoteView(const char *userId) override { stopView("stopRemoteView", userId, false); }
    void startRemoteSubStreamView(const char *userId, TXView view) override
    {
        startView("startRemoteSubStreamView", userId, view, true);
    }
    void stopRemoteSubStreamView(const char *userId) override { stopView("stopRemoteSubStreamView", userId, true); }
    void updateRemoteView(const char *userId, TRTCVideoStreamType type, TXView view) override
    {
        record("updateRemoteView", userId, int(type), viewId(view));
        std::lock_guard<std::mutex> lock(m_mutex);
        // Views are keyed by user and stream kind, so a user's camera and shared screen can be
        // shown at the same time in different windows.
        auto it = m_views.find({text(userId), type == TRTCVideoStreamTypeSub});
        if (it == m_views.end())
            return;
        it->second.view = view;
        // Only the window changes, and the player keeps running. A view that was never started is
        // not created here.
        it->second.player->setRenderWindow(mediaengine::WindowId(viewId(view)));
    }
    void setRemoteViewFillMode(const char *userId, TRTCVideoFillMode mode) override
    {
        record("setRemoteViewFillMode", userId, int(mode));
    }
    void setRemoteSubStreamViewFillMode(const char *userId, TRTCVideoFillMode mode) override
    {
        record("setRemoteSubStreamViewFillMode", userId, int(mode));
    }
    void muteRemoteAudio(const char *userId, bool mute) override
    {
        record("muteRemoteAudio", userId, mute);
        muteRemote(text(userId), mute, true);
    }
    void muteRemoteVideoStream(const char *userId, bool mute) override
    {
        record("muteRemoteVideoStream", userId, mute);
        muteRemote(text(userId), mute, false);
    }
    void enableAudioVolumeEvaluation(std::uint32_t interval) override
    {
        record("enableAudioVolumeEvaluation", interval);
        std::lock_guard<std::mutex> lock(m_mutex);
        // An interval of 0 turns the volume reports off, because tick sends them only for a
        // positive one.
        m_volumeInterval = int(interval);
    }

    trtc::ITXDeviceManager *getDeviceManager() override { return &m_deviceManager; }
    void setLogCallback(trtc::ITRTCLogCallback *callback) override
    {
        record("setLogCallback", callback ? 1 : 0);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_logCallback = callback;
    }
    void stopAllRemoteView() override
    {
        record("stopAllRemoteView");
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each player is released before the map is cleared, since clearing also destroys the
        // listeners that the players point to.
        for (auto &view : m_views)
            view.second.player->release();
        m_views.clear();
    }
    void setBeautyStyle(int style, std::uint32_t beauty, std::uint32_t whiteness, std::uint32_t ruddiness) override
    {
        record("setBeautyStyle", style, beauty, whiteness, ruddiness);
    }
    void switchRole(int role) override { record("switchRole", role); }
    void muteAllRemoteAudio(bool mute) override
    {
        record("muteAllRemoteAudio", mute);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Reaches the players that exist now. A view started later gets a new player that this
        // call has not touched.
        for (auto &view : m_views)
            view.second.player->muteAudio(mute);
    }
    void setRemoteRenderParams(const char *userId, TRTCVideoStreamType type, const TRTCRenderParams &p) override
    {
        record("setRemoteRenderParams", userId, int(type), p.rotation, p.fillMode, p.mirrorType);
    }
    void startPublishing(const char *streamId, TRTCVideoStreamType type) override
    {
        record("startPublishing", streamId, int(type));
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without a room or a stream id the call does nothing. This path has no result callback.
        if (m_room.empty() || text(streamId).empty())
            return;
        m_cdnKey = text(streamId);
        // The old relay is dropped because applyCdnLocked gives the key only to a newly created
        // publisher. applySubLocked then builds the new one.
        if (m_cdn)
            m_cdn->release();
        m_cdn.reset();
        applySubLocked();
    }
    void stopPublishing() override
    {
        record("stopPublishing");
        std::lock_guard<std::mutex> lock(m_mutex);
        stopCdnLocked();
    }
    trtc::ITRTCScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumb, const SIZE &icon) override
    {
        record("getScreenCaptureSources", thumb.cx, thumb.cy, icon.cx, icon.cy);
        // The screen comes first with id 0, followed by the windows that have a title.
        std::vector<ScreenSourceList::Source> sources{{TRTCScreenCaptureSourceTypeScreen, 0, "Screen1"}};
        // A lambda without captures can serve as the plain function pointer EnumWindows needs, so
        // the vector's address travels through the LPARAM.
        win32::EnumWindows(
            [](HWND hwnd, LPARAM list) {
                const QString title = win32::windowText(hwnd);
                if (!title.isEmpty())
                    reinterpret_cast<std::vector<ScreenSourceList::Source> *>(list)->push_back(
                        {TRTCScreenCaptureSourceTypeWindow, std::intptr_t(hwnd), title.toStdString()});
                // TRUE keeps the enumeration going. FALSE would end it after this window.
                return BOOL(TRUE);
            },
            LPARAM(&sources));
        return new ScreenSourceList(std::move(sources), thumb, icon);
    }
    // The chosen device of a kind (the first one while none was chosen).
    std::pair<std::string, std::string> currentDevice(TRTCDeviceType type)
    {
        std::string id;
        mediaengine::DeviceKind kind = mediaengine::DeviceKind::Speaker;
        if (type == TRTCDeviceTypeCamera) {
            std::lock_guard<std::mutex> lock(m_mutex);
            id = m_camera;
            kind = mediaengine::DeviceKind::Camera;
        } else if (type == TRTCDeviceTypeMic) {
            std::lock_guard<std::mutex> lock(m_mutex);
            id = m_mic;
            kind = mediaengine::DeviceKind::Microphone;
        } else {
            // The engine has its own speaker selection, so no copy of it is kept here and m_mutex
            // is not needed.
            id = Engine::instance().selectedSpeaker();
        }
        // The chosen id is copied first and the lock dropped, so m_mutex is not held while the
        // engine lists its devices.
        const auto devices = Engine::instance().devices(kind);
        for (const auto &device : devices)
            if (device.id == id)
                return {device.id, device.name};
        // Also reached when the chosen device is no longer listed. Without any device of the kind,
        // both texts are empty.
        return devices.empty() ? std::pair<std::string, std::string>() : std::make_pair(devices[0].id, devices[0].name);
    }

    trtc::ITRTCDeviceCollection *getCameraDevicesList() override
    {
        return new DeviceCollection(Engine::instance().devices(mediaengine::DeviceKind::Camera));
    }
    trtc::ITRTCDeviceCollection *getMicDevicesList() override
    {
        return new DeviceCollection(Engine::instance().devices(mediaengine::DeviceKind::Microphone));
    }
    trtc::ITRTCDeviceCollection *getSpeakerDevicesList() override
    {
        return new DeviceCollection(Engine::instance().devices(mediaengine::DeviceKind::Speaker));
    }
    void setCurrentCameraDevice(const char *id) override
    {
        record("setCurrentCameraDevice", id);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Kept even without a room, since enterRoom gives the stored camera to its new publisher.
        m_camera = text(id);
        if (m_main)
            m_main->setCamera(m_camera);
    }
    void setCurrentMicDevice(const char *id) override
    {
        record("setCurrentMicDevice", id);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mic = text(id);
        if (m_main)
            m_main->setMicrophone(m_mic);
    }
    void setCurrentSpeakerDevice(const char *id) override
    {
        record("setCurrentSpeakerDevice", id);
        Engine::instance().selectSpeaker(text(id));
    }
    trtc::ITRTCDeviceInfo *getCurrentSpeakerDevice() override
    {
        const std::string id = Engine::instance().selectedSpeaker();
        std::string name;
        for (const auto &device : Engine::instance().devices(mediaengine::DeviceKind::Speaker))
            if (device.id == id)
                name = device.name;
        // A selected speaker that is not in the list keeps its id but gets an empty name. Unlike
        // currentDevice, this does not fall back to the first device.
        return new DeviceInfo(id, name);
    }
    void setCurrentSpeakerVolume(std::uint32_t volume) override
    {
        record("setCurrentSpeakerVolume", volume);
        bool muted = false;
        int old = 0;
        // The engine sets mute and volume together, so the current mute state is read first and
        // passed back unchanged.
        Engine::instance().audioState(mediaengine::AudioSession::Speaker, muted, old);
        // The limit is applied before the conversion to int, so a very large unsigned value
        // becomes 100 and not a negative number.
        Engine::instance().setAudioState(mediaengine::AudioSession::Speaker, muted, int(std::min<std::uint32_t>(volume, 100)));
    }
    std::uint32_t getCurrentSpeakerVolume() override { return std::uint32_t(audio(mediaengine::AudioSession::Speaker).second); }
    void setCurrentSpeakerDeviceMute(bool mute) override
    {
        record("setCurrentSpeakerDeviceMute", mute);
        Engine::instance().setAudioState(mediaengine::AudioSession::Speaker, mute, audio(mediaengine::AudioSession::Speaker).second);
    }
    bool getCurrentSpeakerDeviceMute() override { return audio(mediaengine::AudioSession::Speaker).first; }
    void setCurrentMicDeviceMute(bool mute) override
    {
        record("setCurrentMicDeviceMute", mute);
        Engine::instance().setAudioState(mediaengine::AudioSession::Microphone, mute,
                                         audio(mediaengine::AudioSession::Microphone).second);
    }
    bool getCurrentMicDeviceMute() override { return audio(mediaengine::AudioSession::Microphone).first; }
    void startCameraDeviceTest(TXView view) override
    {
        record("startCameraDeviceTest", viewId(view));
        std::lock_guard<std::mutex> lock(m_mutex);
        // Starting again while a test runs reuses the publisher and only moves it to the new
        // window and the current camera.
        if (!m_cameraTest)
            m_cameraTest = Engine::instance().createPublisher();
        m_cameraTest->setCamera(m_camera);
        // The test uses a publisher of its own, so it works outside a room and leaves the preview
        // settings of the main stream alone.
        m_cameraTest->setPreviewWindow(mediaengine::WindowId(viewId(view)));
        m_cameraTest->enableCamera(true);
        m_cameraTest->startPreview();
    }
    void stopCameraDeviceTest() override
    {
        record("stopCameraDeviceTest");
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cameraTest)
            m_cameraTest->release();
        m_cameraTest.reset();
    }
    void startMicDeviceTest(std::uint32_t interval) override
    {
        record("startMicDeviceTest", interval);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_micTest)
            m_micTest = Engine::instance().createPublisher();
        m_micTest->setMicrophone(m_mic);
        // Only the microphone is wanted, so the camera is switched off before the preview starts.
        m_micTest->enableCamera(false);
        m_micTest->startPreview();
        // At least 1 ms, so an interval of 0, or one that turns negative as an int, still moves
        // the due time forward.
        m_micTestInterval = std::max(1, int(interval));
        m_micTestDue = nowMs() + m_micTestInterval;
    }
    void stopMicDeviceTest() override
    {
        record("stopMicDeviceTest");
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_micTest)
            m_micTest->release();
        m_micTest.reset();
    }
    void startSpeakerDeviceTest(const char *path) override
    {
        record("startSpeakerDeviceTest", path);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_speakerTest = true;
        // The first level is reported 300 ms from now, and sendTestLevels keeps the same spacing
        // afterwards.
        m_speakerTestDue = nowMs() + 300;
    }
    void stopSpeakerDeviceTest() override
    {
        record("stopSpeakerDeviceTest");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_speakerTest = false;
    }

    void startScreenCapture(TXView view, TRTCVideoStreamType type, TRTCVideoEncParam *params) override
    {
        record("startScreenCapture", viewId(view), int(type), params != nullptr);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenOn = true;
        // Must come before announceLocked, which reports a shared screen only if m_sub already
        // exists. stopScreenCapture needs the same order to withdraw it.
        applySubLocked();
        announceLocked();
    }
    void stopScreenCapture() override
    {
        record("stopScreenCapture");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenOn = false;
        applySubLocked();
        announceLocked();
    }
    // Turns the chosen source into a rectangle of the screen and hands it to the publishers that
    // carry the shared picture.
    void selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const RECT &r,
                                   const TRTCScreenCaptureProperty &p) override
    {
        record("selectScreenCaptureTarget", source.type, source.sourceId, r.left, r.top, r.right, r.bottom,
               p.enableCaptureMouse, p.enableHighLight, p.enableHighPerformance);
        // A window's region is given in the window's own coordinates (all of it when empty), the
        // grabber reads the screen: the region moves to where the window is now.
        RECT region = r;
        POINT origin{0, 0};
        const HWND window = HWND(source.sourceId);
        // A region from 10,10 to 110,60 in a window whose client area starts at 200,300 becomes
        // 210,310 to 310,360. If the window is gone the conversion fails and the region stays as
        // given.
        if (source.type == TRTCScreenCaptureSourceTypeWindow && window && win32::ClientToScreen(window, &origin)) {
            // The client rectangle starts at 0,0, so after the shift below it covers exactly the
            // window's client area.
            if (region.right <= region.left || region.bottom <= region.top)
                win32::GetClientRect(window, &region);
            region.left += origin.x;
            region.right += origin.x;
            region.top += origin.y;
            region.bottom += origin.y;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenRect = region;
        // Zero stands for a screen source. configureScreenLocked uses this number to choose the
        // name shown in the picture.
        m_screenWindow = source.type == TRTCScreenCaptureSourceTypeWindow ? source.sourceId : 0;
        applySubLocked();
    }
    void setSubStreamEncoderParam(const TRTCVideoEncParam &p) override
    {
        record("setSubStreamEncoderParam", p.videoResolution, p.resMode, p.videoFps, p.videoBitrate,
               p.minVideoBitrate, p.enableAdjustRes);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only rate and bitrate are taken from here. The size comes from setVideoEncodeParamEx or,
        // without that, from the captured region.
        m_subFps = int(p.videoFps);
        m_subBitrate = int(p.videoBitrate);
        applySubLocked();
    }
    void addExcludedShareWindow(TXView window) override { record("addExcludedShareWindow", viewId(window)); }
    void removeExcludedShareWindow(TXView window) override { record("removeExcludedShareWindow", viewId(window)); }
    void removeAllExcludedShareWindow() override { record("removeAllExcludedShareWindow"); }
    void startSystemAudioLoopback(const char *path) override { record("startSystemAudioLoopback", path); }
    void stopSystemAudioLoopback() override { record("stopSystemAudioLoopback"); }
    void setSystemAudioLoopbackVolume(std::uint32_t volume) override { record("setSystemAudioLoopbackVolume", volume); }
    // Starts a relay of the current picture under the key found in the URL and reports the result
    // in a posted callback, whether it was accepted or refused.
    void startPublishCDNStream(const TRTCPublishCDNParam &p) override
    {
        record("startPublishCDNStream", p.appId, p.bizId, p.url);
        const std::string url = text(p.url);
        int code = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A scripted answer is used once and takes precedence over the checks below. Any code
            // other than 0 refuses the call.
            code = m_cdnResult;
            m_cdnResult = 0;
            if (code == 0 && (m_room.empty() || mediaengine::streamKeyOf(url).empty()))
                code = kErrPublishCdn;
            // A refused call changes nothing, so a relay that is already running keeps its key and
            // goes on.
            if (code == 0) {
                m_cdnKey = mediaengine::streamKeyOf(url);
                if (m_cdn)
                    m_cdn->release();
                m_cdn.reset();
                applySubLocked();
            }
        }
        post([this, code] {
            // Built inside the task, so the text exists for the whole time the callbacks run.
            const CallbackText message(code == 0 ? "" : "publish cdn stream refused");
            each([&](trtc::ITRTCCloudCallback *cb) { cb->onStartPublishCDNStream(code, message.get()); });
        });
    }
    void stopPublishCDNStream() override
    {
        record("stopPublishCDNStream");
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            stopCdnLocked();
        }
        // Answers 0 even when no relay was running, so a caller waiting for the callback gets one.
        post([this] {
            const CallbackText message("");
            each([&](trtc::ITRTCCloudCallback *cb) { cb->onStopPublishCDNStream(0, message.get()); });
        });
    }

    // ---- DeviceListener (engine thread) ----
    void onDeviceChanged(const mediaengine::Device &device, bool added) override
    {
        const TRTCDeviceType type = device.kind == mediaengine::DeviceKind::Camera       ? TRTCDeviceTypeCamera
                                    : device.kind == mediaengine::DeviceKind::Microphone ? TRTCDeviceTypeMic
                                                                                         : TRTCDeviceTypeSpeaker;
        // The posted task runs after this method has returned, so it takes copies instead of the
        // reference to the device.
        const std::string id = device.id;
        post([this, id, type, added] {
            CallbackText idText(id);
            each([&](trtc::ITRTCCloudCallback *cb) {
                cb->onDeviceChange(idText.get(), type, added ? TRTCDeviceStateAdd : TRTCDeviceStateRemove);
            });
        });
    }
    void onDeviceError(const mediaengine::Device &device, int code) override
    {
        const std::string message = "device error: " + device.id;
        post([this, code, message] {
            const CallbackText m(message);
            each([&](trtc::ITRTCCloudCallback *cb) { cb->onError(TXLiteAVError(code), m.get(), nullptr); });
        });
    }
    void onAudioStateChanged(mediaengine::AudioSession session, int volume, bool muted) override
    {
        post([this, session, volume, muted] {
            each([&](trtc::ITRTCCloudCallback *cb) {
                // Sessions other than microphone and speaker have no matching notice and are
                // dropped.
                if (session == mediaengine::AudioSession::Microphone)
                    cb->onAudioDeviceCaptureVolumeChanged(std::uint32_t(volume), muted);
                else if (session == mediaengine::AudioSession::Speaker)
                    cb->onAudioDevicePlayoutVolumeChanged(std::uint32_t(volume), muted);
            });
        });
    }

    // These members are public so that the TRTCTEST functions can script and read them. Those
    // functions take m_mutex first, because the API and the tick use the same values.
    int m_enterResult = 0;
    int m_cdnResult = 0;
    // An empty key means that no relay is wanted, and applyCdnLocked then creates none.
    std::string m_cdnKey;
    std::map<std::string, std::vector<std::string>> m_experimental;
    // While set, exitRoom leaves the room without posting its callback.
    bool m_holdExit = false;
    // Milliseconds between statistics reports. Zero or less selects the default of 2000.
    int m_statisticsCycle = 0;
    // Mutable so that the const room() can lock it.
    mutable std::mutex m_mutex;

private:
    // Publisher and viewer build the same key independently, which is how they meet. User
    // "teacher" in room 7 publishes as "trtc-7-teacher-main" and shares the screen as
    // "trtc-7-teacher-sub".
    static std::string streamKey(const std::string &room, const std::string &user, bool sub)
    {
        return "trtc-" + room + "-" + user + (sub ? "-sub" : "-main");
    }
    static std::pair<bool, int> audio(mediaengine::AudioSession session)
    {
        bool muted = false;
        int volume = 0;
        Engine::instance().audioState(session, muted, volume);
        return {muted, volume};
    }

    // Common body of the local on and mute switches: journals the call, stores the flag through
    // the member pointer, then updates both the publisher and the entry that other members see.
    void setLocal(bool Cloud::*field, const char *name, bool value)
    {
        // The start and stop calls take no argument in the API, so they are journaled by name
        // only. The mute calls are journaled with their value.
        if (std::strcmp(name, "startLocalAudio") == 0 || std::strcmp(name, "stopLocalAudio") == 0)
            record(name);
        else
            record(name, value);
        std::lock_guard<std::mutex> lock(m_mutex);
        this->*field = value;
        applyMainLocked();
        announceLocked();
    }

    bool mainVideoOn() const { return m_previewOn && !m_videoMuted; }
    bool mainAudioOn() const { return m_audioOn && !m_audioMuted; }

    // Sends the whole stored state to the main publisher, so a setter only has to store its value
    // and call this. It must be called with m_mutex held.
    void applyMainLocked()
    {
        // Outside a room there is no publisher. The values stay stored and enterRoom applies them.
        if (!m_main)
            return;
        m_main->setMirror(m_mirror);
        // The mask keeps the code within 0 to 3, so code 3 turns the picture by 270 degrees and
        // code 5 counts as 1, which is 90 degrees.
        m_main->setRotation(90 * (m_rotation & 3));
        m_main->setPreviewWindow(mediaengine::WindowId(viewId(m_previewView)));
        m_main->enableCamera(m_previewOn);
        // The encoded size is fixed at 640 by 360, the same size that sendStatistics reports for
        // the main stream.
        if (m_mainFps > 0)
            m_main->setEncodeSize(640, 360, m_mainFps);
        if (m_mainBitrate > 0)
            m_main->setBitrate(m_mainBitrate);
        // Video is muted both when the preview is off and when it is on but muted, so nothing is
        // sent that announceLocked does not announce.
        m_main->muteVideo(!mainVideoOn());
        m_main->muteAudio(!mainAudioOn());
        if (m_previewOn)
            m_main->startPreview();
        else
            m_main->stopPreview();
    }

    void stopCdnLocked()
    {
        if (m_cdn)
            m_cdn->release();
        m_cdn.reset();
        // The key has to go too. If it stayed, the next applyCdnLocked would create the relay
        // again.
        m_cdnKey.clear();
    }

    // The CDN relay carries the shared screen while it is captured, else the camera picture.
    void applyCdnLocked()
    {
        // Needs both a room and a key, so calls made for the shared screen alone pass through here
        // without creating a relay.
        if (m_room.empty() || m_cdnKey.empty())
            return;
        // Identity, key and publish start are given once at creation. The settings below are sent
        // each time, so the relay follows a change of source or camera.
        if (!m_cdn) {
            m_cdn = Engine::instance().createPublisher();
            m_cdn->setUserId(m_userId);
            m_cdn->setMicrophone(m_mic);
            m_cdn->setPublishKey(m_cdnKey);
            m_cdn->startPublish();
        }
        m_cdn->setVideoSource(m_screenOn ? mediaengine::VideoSource::Screen : mediaengine::VideoSource::Camera);
        m_cdn->setCamera(m_camera);
        m_cdn->enableCamera(true);
        m_cdn->muteAudio(!mainAudioOn());
        configureScreenLocked(*m_cdn);
    }

    void configureScreenLocked(mediaengine::Publisher &publisher)
    {
        // The picture names its target, so a player tells a window record from a screen record.
        publisher.setUserId(m_screenOn && m_screenWindow ? "window-" + std::to_string(m_screenWindow) : m_userId);
        // An empty or reversed rectangle gives no positive size, and the publisher then keeps its
        // own region.
        const int width = int(m_screenRect.right - m_screenRect.left), height = int(m_screenRect.bottom - m_screenRect.top);
        if (width > 0 && height > 0)
            publisher.setScreenRegion(int(m_screenRect.left), int(m_screenRect.top), width, height);
        // An explicit encode size wins over the region's size, and both need a frame rate. A
        // region of 800 by 600 at 10 frames with no explicit size is encoded as 800 by 600.
        if (m_subFps > 0 && m_subEncodeWidth > 0 && m_subEncodeHeight > 0)
            publisher.setEncodeSize(m_subEncodeWidth, m_subEncodeHeight, m_subFps);
        else if (m_subFps > 0 && width > 0 && height > 0)
            publisher.setEncodeSize(width, height, m_subFps);
        if (m_subBitrate > 0)
            publisher.setBitrate(m_subBitrate);
    }

    // Brings the relay and the screen publisher in line with the stored state. The screen
    // publisher exists only while a room is entered and the screen is captured, so this method
    // creates it, updates it or releases it.
    void applySubLocked()
    {
        // Done before the early return below, because the relay also has to switch back to the
        // camera when the screen capture ends.
        applyCdnLocked();
        if (m_room.empty() || !m_screenOn) {
            if (m_sub)
                m_sub->release();
            m_sub.reset();
            return;
        }
        if (!m_sub) {
            m_sub = Engine::instance().createPublisher();
            // A new listener with each new publisher, so the figures of an earlier share are not
            // reported for this one.
            m_subStats = std::make_shared<StatsListener>();
            m_sub->setListener(m_subStats.get());
            m_sub->setUserId(m_userId);
            m_sub->setVideoSource(mediaengine::VideoSource::Screen);
            m_sub->setPublishKey(streamKey(m_room, m_userId, true));
            // The user's sound goes out with the main stream, so the screen stream is sent without
            // any.
            m_sub->muteAudio(true);
            m_sub->startPublish();
        }
        configureScreenLocked(*m_sub);
    }

    // Publishes which streams this user offers as a set of bits in the engine's room table. The
    // tick of another member compares these bits and turns changes into notices.
    void announceLocked()
    {
        if (m_room.empty())
            return;
        unsigned streams = 0;
        if (mainVideoOn())
            streams |= mediaengine::MainVideo;
        if (mainAudioOn())
            streams |= mediaengine::MainAudio;
        // Judged by the publisher and not by m_screenOn, so applySubLocked has to run before this
        // method.
        if (m_sub)
            streams |= mediaengine::SubVideo;
        Engine::instance().setRoomMember(m_room, m_userId, streams);
    }

    // Withdraws the user and releases everything tied to the room. Calling it outside a room does
    // nothing, so the destructor and enterRoom can both call it without checking. The preview,
    // mute and device settings stay, and the next entry applies them again.
    void leaveRoomLocked()
    {
        if (m_room.empty())
            return;
        // Has to come before m_room is cleared, because the entry is found by room and user.
        Engine::instance().removeRoomMember(m_room, m_userId);
        for (auto &view : m_views)
            view.second.player->release();
        m_views.clear();
        if (m_main)
            m_main->release();
        m_main.reset();
        if (m_sub)
            m_sub->release();
        m_sub.reset();
        // Clears the relay's key as well, so a relay does not start again by itself in the next
        // room.
        stopCdnLocked();
        m_room.clear();
        // An empty list makes the next room report each of its members as new, including those
        // known from this room.
        m_known.clear();
        m_leftRoom = true;
    }

    void stopTestsLocked()
    {
        if (m_cameraTest)
            m_cameraTest->release();
        m_cameraTest.reset();
        if (m_micTest)
            m_micTest->release();
        m_micTest.reset();
        m_speakerTest = false;
    }

    void startView(const char *name, const char *userId, TXView view, bool sub)
    {
        record(name, userId, viewId(view));
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stream key contains the room's name, so no view can be built before a room is
        // entered.
        if (m_room.empty())
            return;
        // Creates the entry on first use. A second call for the same user and stream finds the
        // existing player and only gives it the new window.
        RemoteView &remote = m_views[{text(userId), sub}];
        if (!remote.player) {
            remote.player = Engine::instance().createPlayer();
            remote.listener = std::make_shared<StatsListener>();
            remote.player->setListener(remote.listener.get());
            // Must match the key under which the remote user publishes, so both sides use
            // streamKey.
            remote.player->setStreamKey(streamKey(m_room, text(userId), sub));
        }
        remote.view = view;
        remote.player->setRenderWindow(mediaengine::WindowId(viewId(view)));
        remote.player->play();
    }

    void stopView(const char *name, const char *userId, bool sub)
    {
        record(name, userId);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_views.find({text(userId), sub});
        if (it == m_views.end())
            return;
        // Released before the erase, which destroys the listener that the player reports to.
        it->second.player->release();
        m_views.erase(it);
    }

    void muteRemote(const std::string &user, bool mute, bool audio)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Applies to both the camera view and the screen view of the user. With no view open there
        // is nothing to mute, and the request is not kept for later.
        for (auto &view : m_views)
            if (view.first.first == user) {
                if (audio)
                    view.second.player->muteAudio(mute);
                else
                    view.second.player->muteVideo(mute);
            }
    }

    // Runs on the facade thread at each of its rounds. The list of timers is read under the lock,
    // and the reports are sent without it.
    void tick(std::int64_t now)
    {
        // Members come first, so within one tick a user's arrival is reported before a first frame
        // from that user.
        diffMembers();
        int cycle = 0, volumeInterval = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Copied under the lock, since a test may change the cycle and a client the volume
            // interval at any time.
            cycle = m_statisticsCycle > 0 ? m_statisticsCycle : kDefaultStatisticsMs;
            volumeInterval = m_volumeInterval;
        }
        if (m_statisticsDue.due(now, cycle))
            sendStatistics();
        if (volumeInterval > 0 && m_volumeDue.due(now, volumeInterval))
            sendVolumes();
        sendTestLevels(now);
        sendFirstFrames();
    }

    // The first decoded picture of each remote view and of the local camera, as the SDK's
    // first-frame notice (an empty user id for the local one).
    void sendFirstFrames()
    {
        struct First
        {
            std::string userId;
            TRTCVideoStreamType type;
            int width, height;
        };
        // The first frames are collected under the lock and reported after it, so a callback can
        // start or stop views without a deadlock.
        std::vector<First> firsts;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            int width = 0, height = 0;
            // takeFirstFrame comes last in the condition on purpose: while the local video is off
            // it is not called, and the mark is kept until the video is on again.
            if (m_main && m_mainStats && mainVideoOn() && m_mainStats->takeFirstFrame(width, height))
                firsts.push_back({std::string(), TRTCVideoStreamTypeBig, width, height});
            for (auto &view : m_views)
                if (view.second.listener->takeFirstFrame(width, height))
                    firsts.push_back({view.first.first, view.first.second ? TRTCVideoStreamTypeSub : TRTCVideoStreamTypeBig,
                                      width, height});
        }
        for (const First &first : firsts) {
            const CallbackText userText(first.userId);
            each([&](trtc::ITRTCCloudCallback *cb) {
                cb->onFirstVideoFrame(userText.get(), first.type, first.width, first.height);
            });
        }
    }

    // What changed in the room since the last tick, as the SDK's member and availability notices.
    void diffMembers()
    {
        std::string room, self;
        std::map<std::string, unsigned> known;
        {
            // Works on copies, so the lock is free while the engine is asked and the callbacks
            // run.
            std::lock_guard<std::mutex> lock(m_mutex);
            room = m_room;
            self = m_userId;
            known = m_known;
        }
        std::map<std::string, unsigned> now;
        // Outside a room the new list is empty. leaveRoomLocked has emptied m_known as well, so
        // leaving a room oneself reports nobody as gone.
        if (!room.empty())
            for (const RoomMember &member : Engine::instance().roomMembers(room))
                if (member.userId != self)
                    now[member.userId] = member.streams;
        if (now == known)
            return;
        // Named, not bound: clang captures no structured binding in a lambda before C++20.
        for (const auto &entry : now) {
            const auto &user = entry.first;
            const auto streams = entry.second;
            auto before = known.find(user);
            // A newcomer counts as having had no streams, so each stream already running is
            // reported as available right after the entry notice.
            const unsigned old = before == known.end() ? 0 : before->second;
            const CallbackText userText(user);
            each([&](trtc::ITRTCCloudCallback *cb) {
                if (before == known.end())
                    cb->onRemoteUserEnterRoom(userText.get());
                // The exclusive or leaves just the bits that changed. A member going from video
                // alone to video and audio gets one audio notice and no video notice.
                if ((old ^ streams) & mediaengine::MainVideo)
                    cb->onUserVideoAvailable(userText.get(), streams & mediaengine::MainVideo);
                if ((old ^ streams) & mediaengine::SubVideo)
                    cb->onUserSubStreamAvailable(userText.get(), streams & mediaengine::SubVideo);
                if ((old ^ streams) & mediaengine::MainAudio)
                    cb->onUserAudioAvailable(userText.get(), streams & mediaengine::MainAudio);
            });
        }
        for (const auto &entry : known) {
            const auto &user = entry.first;
            const auto streams = entry.second;
            if (now.count(user))
                continue;
            const CallbackText userText(user);
            each([&](trtc::ITRTCCloudCallback *cb) {
                // Streams are withdrawn before the user leaves, so a client can close its views
                // while it still knows the user.
                if (streams & mediaengine::MainVideo)
                    cb->onUserVideoAvailable(userText.get(), false);
                if (streams & mediaengine::SubVideo)
                    cb->onUserSubStreamAvailable(userText.get(), false);
                cb->onRemoteUserLeaveRoom(userText.get(), 0);
            });
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The callbacks ran without m_mutex and may have changed the room. The list is then not
        // stored, because it would describe the members of the wrong room.
        if (m_room == room)
            m_known = now;
    }

    // Grades loss from 1, the best, to 6. A loss of 0 gives 1, 4 gives 2, 5 gives 3, 19 gives 4,
    // 39 gives 5, and 40 or more gives 6.
    static int qualityOf(std::uint32_t loss)
    {
        return loss == 0 ? 1 : loss < 5 ? 2 : loss < 10 ? 3 : loss < 20 ? 4 : loss < 40 ? 5 : 6;
    }

    // Takes the figures of all streams under the lock, then attaches the user ids and sends
    // quality and statistics to each callback. Outside a room nothing is sent.
    void sendStatistics()
    {
        std::vector<TRTCLocalStatistics> local;
        std::vector<TRTCRemoteStatistics> remote;
        std::vector<std::string> remoteUsers;
        std::uint32_t upLoss = 0, downLoss = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_room.empty())
                return;
            if (m_main && m_mainStats) {
                const auto s = m_mainStats->stats();
                TRTCLocalStatistics l;
                l.width = 640;
                l.height = 360;
                // Rates are reported as 0 while the stream is off, even if the listener still
                // holds earlier figures.
                l.frameRate = mainVideoOn() ? std::uint32_t(s.frameRate) : 0;
                l.videoBitrate = std::uint32_t(s.videoKbps);
                l.audioSampleRate = mainAudioOn() ? 48000 : 0;
                l.audioBitrate = std::uint32_t(s.audioKbps);
                local.push_back(l);
                upLoss = s.loss;
            }
            if (m_sub && m_subStats) {
                const auto s = m_subStats->stats();
                TRTCLocalStatistics l;
                // The sub stream reports the size of the captured region, not the encode size set
                // for it.
                l.width = std::uint32_t(m_screenRect.right - m_screenRect.left);
                l.height = std::uint32_t(m_screenRect.bottom - m_screenRect.top);
                l.frameRate = std::uint32_t(s.frameRate);
                l.videoBitrate = std::uint32_t(s.videoKbps);
                l.streamType = TRTCVideoStreamTypeSub;
                local.push_back(l);
            }
            for (const auto &view : m_views) {
                const auto s = view.second.listener->stats();
                TRTCRemoteStatistics r;
                r.finalLoss = s.loss;
                r.frameRate = std::uint32_t(s.frameRate);
                r.videoBitrate = std::uint32_t(s.videoKbps);
                r.audioSampleRate = s.audioKbps > 0 ? 48000 : 0;
                r.audioBitrate = std::uint32_t(s.audioKbps);
                r.audioTotalBlockTime = view.second.listener->blockedMs();
                // The listener measures one blocked time per stream, so sound and picture report
                // the same value.
                r.videoTotalBlockTime = r.audioTotalBlockTime;
                r.streamType = view.first.second ? TRTCVideoStreamTypeSub : TRTCVideoStreamTypeBig;
                remote.push_back(r);
                // remoteUsers runs parallel to remote, so index i means the same view in both. The
                // id pointers are filled in after the lock is released.
                remoteUsers.push_back(view.first.first);
                // The downlink figure is the worst loss among the views, not an average: 0, 3 and
                // 12 give 12.
                downLoss = std::max(downLoss, s.loss);
            }
        }
        // The texts live in this frame until the callbacks return, then are spoilt.
        std::vector<std::unique_ptr<CallbackText>> texts;
        for (std::size_t i = 0; i < remote.size(); ++i) {
            // Each text sits behind its own pointer, so the vector can grow without moving texts
            // whose addresses are already stored in the records.
            texts.push_back(std::make_unique<CallbackText>(remoteUsers[i]));
            remote[i].userId = texts.back()->get();
        }
        // Built after the user ids are set above, because each entry copies the pointer from its
        // record.
        std::vector<TRTCQualityInfo> qualities;
        for (const auto &r : remote)
            qualities.push_back({r.userId, qualityOf(r.finalLoss)});
        // The local user is reported with an empty id, and its grade comes from the main stream's
        // uplink loss.
        TRTCQualityInfo localQuality{"", qualityOf(upLoss)};
        TRTCStatistics statistics;
        statistics.upLoss = upLoss;
        statistics.downLoss = downLoss;
        statistics.rtt = 20;
        statistics.localStatisticsArray = local.data();
        statistics.localStatisticsArraySize = std::uint32_t(local.size());
        statistics.remoteStatisticsArray = remote.data();
        statistics.remoteStatisticsArraySize = std::uint32_t(remote.size());
        each([&](trtc::ITRTCCloudCallback *cb) {
            cb->onNetworkQuality(localQuality, qualities.data(), std::uint32_t(qualities.size()));
            cb->onStatistics(statistics);
        });
        // The arrays are valid only during the callbacks. Their contents are overwritten once all
        // callbacks have returned.
        std::fill(qualities.begin(), qualities.end(), TRTCQualityInfo{"#", -1});
        std::fill(remote.begin(), remote.end(), TRTCRemoteStatistics{});
    }

    void sendVolumes()
    {
        std::vector<std::string> users;
        std::vector<std::uint32_t> volumes;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_room.empty())
                return;
            if (m_main && mainAudioOn()) {
                // The empty text stands for the local user, who is listed only while the sound is
                // really being sent.
                users.emplace_back();
                volumes.push_back(std::uint32_t(m_main->captureVolume()));
            }
            for (const auto &view : m_views)
                if (!view.first.second) {
                    users.push_back(view.first.first);
                    volumes.push_back(std::uint32_t(view.second.player->playVolume()));
                }
        }
        std::vector<std::unique_ptr<CallbackText>> texts;
        std::vector<TRTCVolumeInfo> infos;
        std::uint32_t total = 0;
        for (std::size_t i = 0; i < users.size(); ++i) {
            texts.push_back(std::make_unique<CallbackText>(users[i]));
            infos.push_back({texts.back()->get(), volumes[i]});
            // The total is the loudest single volume, not a sum: 30 and 50 give 50.
            total = std::max(total, volumes[i]);
        }
        each([&](trtc::ITRTCCloudCallback *cb) { cb->onUserVoiceVolume(infos.data(), std::uint32_t(infos.size()), total); });
        std::fill(infos.begin(), infos.end(), TRTCVolumeInfo{"#", 0});
    }

    void sendTestLevels(std::int64_t now)
    {
        // Minus one marks a level that is not due, so a silent microphone with level 0 is still
        // reported.
        int micLevel = -1, speakerLevel = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_micTest && now >= m_micTestDue) {
                // Counted from now and not from the missed due time, so a late tick leads to one
                // report instead of several in a row.
                m_micTestDue = now + m_micTestInterval;
                micLevel = m_micTest->captureVolume();
            }
            if (m_speakerTest && now >= m_speakerTestDue) {
                m_speakerTestDue = now + 300;
                // The speaker test reports a constant level for as long as it runs.
                speakerLevel = 50;
            }
        }
        if (micLevel >= 0)
            each([&](trtc::ITRTCCloudCallback *cb) { cb->onTestMicVolume(std::uint32_t(micLevel)); });
        if (speakerLevel >= 0)
            each([&](trtc::ITRTCCloudCallback *cb) { cb->onTestSpeakerVolume(std::uint32_t(speakerLevel)); });
    }

    std::recursive_mutex m_callbackMutex;
    std::vector<trtc::ITRTCCloudCallback *> m_callbacks;
    mediaengine::Periodic m_statisticsDue{kDefaultStatisticsMs};
    mediaengine::Periodic m_volumeDue{0};
    // Last, so it starts once the rest is ready.
    mediaengine::FacadeThread m_thread{[this](std::int64_t now) { tick(now); }};

    // The first camera and microphone are preset, so a room can be entered before any device has
    // been chosen.
    std::string m_room, m_userId, m_camera = "camera-0", m_mic = "microphone-0";
    // Null means not in use. m_main lives as long as a room is entered, m_sub also needs the
    // screen capture and m_cdn a relay key. The two test publishers do not depend on a room.
    std::shared_ptr<mediaengine::Publisher> m_main, m_sub, m_cdn, m_cameraTest, m_micTest;
    // The publishers hold these only as bare pointers, so each listener is kept here for as long
    // as its publisher may report.
    std::shared_ptr<StatsListener> m_mainStats, m_subStats;
    // Keyed by user id and a flag that is true for the shared screen and false for the camera
    // stream.
    std::map<std::pair<std::string, bool>, RemoteView> m_views;
    // The members and stream bits last reported to the callbacks. diffMembers compares the
    // engine's list with it.
    std::map<std::string, unsigned> m_known;
    // What the client asked for. These flags are not reset on leaving a room, so the next entry
    // starts with the same preview and mutes.
    bool m_previewOn = false, m_videoMuted = false, m_audioOn = false, m_audioMuted = false, m_mirror = false;
    int m_rotation = 0; // TRTC rotation code of the encoder
    bool m_screenOn = false, m_leftRoom = false;
    TXView m_previewView = nullptr;
    RECT m_screenRect;
    std::intptr_t m_screenWindow = 0;
    // Zero means not set for the rates and bitrates, and the publisher then keeps its own value.
    int m_mainFps = 0, m_mainBitrate = 0, m_subFps = 0, m_subBitrate = 0, m_captureVolume = 100;
    // Used only when both are positive and a sub stream rate is set too.
    int m_subEncodeWidth = 0, m_subEncodeHeight = 0;
    int m_volumeInterval = 0, m_micTestInterval = 300;
    std::int64_t m_micTestDue = 0, m_speakerTestDue = 0;
    bool m_speakerTest = false;
    trtc::ITRTCLogCallback *m_logCallback = nullptr;
    DeviceManager m_deviceManager{*this};
};

// The cast holds because the manager is created only as a member of Cloud, with that object as its
// cloud. The caller owns the returned object and frees it with release().
trtc::ITRTCDeviceInfo *DeviceManager::getCurrentDevice(TRTCDeviceType type)
{
    const auto current = static_cast<Cloud &>(m_cloud).currentDevice(type);
    return new DeviceInfo(current.first, current.second);
}

// Gives the current instance, or null when there is none, and never creates one. The lock covers
// only the lookup, so the instance must not be destroyed while a caller still uses the pointer.
Cloud *cloud()
{
    std::lock_guard<std::mutex> lock(Cloud::sharedMutex());
    return Cloud::shared();
}

} // namespace

extern "C" {

// Creates the instance on the first call and returns the same one afterwards. The lock is held
// throughout, so two threads calling at once cannot create two.
trtc::ITRTCCloud *getTRTCShareInstance()
{
    std::lock_guard<std::mutex> lock(Cloud::sharedMutex());
    if (!Cloud::shared()) {
        // The constructor already uses the engine, so it has to be running first. A failed start
        // leaves no instance behind, and the next call tries again.
        if (!Engine::instance().startFor(kFacade))
            return nullptr;
        Cloud::shared() = new Cloud();
    }
    return Cloud::shared();
}

void destroyTRTCShareInstance()
{
    Cloud *gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(Cloud::sharedMutex());
        // The pointer is taken out under the lock but deleted after it. The destructor stops the
        // callback thread, and a callback that asks for the shared instance needs this mutex.
        gone = Cloud::shared();
        Cloud::shared() = nullptr;
    }
    delete gone;
}

} // extern "C"

namespace TRTCTEST {

std::vector<std::string> journal()
{
    return mediaengine::CallJournal::of(kFacade).entries();
}

void clearJournal()
{
    mediaengine::CallJournal::of(kFacade).clear();
}

// Sets the answer for the next enterRoom only. A negative value refuses that entry, while 0 or a
// positive value lets it through. Without an instance nothing is stored.
void setEnterResult(int result)
{
    if (Cloud *c = cloud()) {
        std::lock_guard<std::mutex> lock(c->m_mutex);
        c->m_enterResult = result;
    }
}

void holdExit(bool hold)
{
    if (Cloud *c = cloud()) {
        std::lock_guard<std::mutex> lock(c->m_mutex);
        c->m_holdExit = hold;
    }
}

// Ends the hold and sends one onExitRoom, whether or not an exitRoom call was waiting for it.
void releaseExit()
{
    if (Cloud *c = cloud()) {
        {
            std::lock_guard<std::mutex> lock(c->m_mutex);
            c->m_holdExit = false;
        }
        // Posted after the lock is released, like the callback of an ordinary exitRoom, so it
        // arrives on the facade thread.
        c->post([c] { c->each([](trtc::ITRTCCloudCallback *cb) { cb->onExitRoom(0); }); });
    }
}

void raiseError(int code, const char *message)
{
    // Copied before posting, because the caller's pointer need not outlive this call while the
    // task runs later.
    const std::string msg = text(message);
    if (Cloud *c = cloud())
        c->post([c, code, msg] {
            const CallbackText m(msg);
            c->each([&](trtc::ITRTCCloudCallback *cb) { cb->onError(TXLiteAVError(code), m.get(), nullptr); });
        });
}

void raiseWarning(int code, const char *message)
{
    const std::string msg = text(message);
    if (Cloud *c = cloud())
        c->post([c, code, msg] {
            const CallbackText m(msg);
            c->each([&](trtc::ITRTCCloudCallback *cb) { cb->onWarning(TXLiteAVWarning(code), m.get(), nullptr); });
        });
}

void raiseConnectionLost()
{
    if (Cloud *c = cloud())
        c->post([c] { c->each([](trtc::ITRTCCloudCallback *cb) { cb->onConnectionLost(); }); });
}

// Applies from the next tick on, which reads the value each time. Zero or less returns to the
// default cycle.
void setStatisticsCycle(int cycleMs)
{
    if (Cloud *c = cloud()) {
        std::lock_guard<std::mutex> lock(c->m_mutex);
        c->m_statisticsCycle = cycleMs;
    }
}

// Answers only the next startPublishCDNStream. A code other than 0 refuses it without touching a
// running relay.
void setPublishCDNResult(int code)
{
    if (Cloud *c = cloud()) {
        std::lock_guard<std::mutex> lock(c->m_mutex);
        c->m_cdnResult = code;
    }
}

// The key of the relay in effect, from either startPublishing or startPublishCDNStream. It is
// empty after a stop and after leaving the room.
std::string cdnStream()
{
    Cloud *c = cloud();
    if (!c)
        return {};
    std::lock_guard<std::mutex> lock(c->m_mutex);
    return c->m_cdnKey;
}

// Gives a copy of the parameters from the last accepted call. An api that was never called and one
// called with no parameters both give an empty list.
std::vector<std::string> experimental(const std::string &api)
{
    Cloud *c = cloud();
    if (!c)
        return {};
    std::lock_guard<std::mutex> lock(c->m_mutex);
    auto it = c->m_experimental.find(api);
    return it == c->m_experimental.end() ? std::vector<std::string>() : it->second;
}

std::string currentRoom()
{
    Cloud *c = cloud();
    return c ? c->room() : std::string();
}

// Clears the journal and the scripted answers between tests. The instance, its room, its views and
// its registered callbacks stay as they are, so a test that needs a new instance has to destroy
// the old one.
void reset()
{
    clearJournal();
    if (Cloud *c = cloud()) {
        std::lock_guard<std::mutex> lock(c->m_mutex);
        c->m_enterResult = 0;
        c->m_cdnResult = 0;
        c->m_experimental.clear();
        c->m_holdExit = false;
        c->m_statisticsCycle = 0;
    }
}

} // namespace TRTCTEST
