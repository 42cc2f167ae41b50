/*
 * Plays live streams through the shared media engine behind the ITXLivePlayer interface. The two C
 * functions pair each player with a startFor and stopFor on the engine under one facade name,
 * which also keys the call journal that tests read back. Calls on a player go down to its engine
 * player, while status and errors come back through the listener side and leave as numbered events
 * to the registered callback.
 */
#include "media/trtc/TXLivePlayer.h"
#include "media/trtc/TRTCCloudJournal.h"

#include "media/engine/CallJournal.h"
#include "media/engine/MediaEngine.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using mediaengine::Engine;

constexpr const char *kPlayerFacade = "trtc-player";

// Holds its own copy of the device list, so the returned text pointers last until release(), which
// deletes the object. An index past the end gives an empty string.
class SpeakerCollection : public trtc::ITRTCDeviceCollection
{
public:
    explicit SpeakerCollection(std::vector<mediaengine::Device> devices) : m_devices(std::move(devices)) {}
    std::uint32_t getCount() override { return std::uint32_t(m_devices.size()); }
    const char *getDeviceName(std::uint32_t i) override { return i < m_devices.size() ? m_devices[i].name.c_str() : ""; }
    const char *getDevicePID(std::uint32_t i) override { return i < m_devices.size() ? m_devices[i].id.c_str() : ""; }
    void release() override { delete this; }

private:
    std::vector<mediaengine::Device> m_devices;
};

class LivePlayer : public ITXLivePlayer, public mediaengine::PlayerListener
{
public:
    LivePlayer() : m_player(Engine::instance().createPlayer()) { m_player->setListener(this); }
    ~LivePlayer() override
    {
        // Detach first: the engine's player is shared and may outlive this object, which it must
        // no longer call.
        m_player->setListener(nullptr);
        m_player->release();
    }

    void setCallback(ITXLivePlayerCallback *callback, void *userData) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
        m_userData = userData;
    }
    void setConfig(const char *json) override { mediaengine::CallJournal::of(kPlayerFacade).record("setConfig", json ? json : ""); }
    void setRenderFrame(TXView view) override
    {
        m_player->setRenderWindow(mediaengine::WindowId(reinterpret_cast<std::uintptr_t>(view)));
    }
    int startPlay(const char *url, TXLivePlayType) override
    {
        std::string key = mediaengine::streamKeyOf(url ? url : "");
        // A key "room1.flv" becomes "room1"; a key that is just ".flv" stays whole, as the length
        // must exceed 4.
        if (key.size() > 4 && key.compare(key.size() - 4, 4, ".flv") == 0)
            key.resize(key.size() - 4);
        if (key.empty())
            return -1;
        m_player->setStreamKey(key);
        m_player->play();
        return 0;
    }
    void stopPlay() override { m_player->stop(); }
    bool isPlaying() override { return m_player->isPlaying(); }
    void setVolume(int volume) override
    {
        mediaengine::CallJournal::of(kPlayerFacade).record("setVolume", volume);
        // Scales 0..65535 to 0..100, rounding down: 32768 gives 50, 65534 gives 99. The journal
        // keeps the unclamped value.
        m_player->setVolume(int(std::clamp(volume, 0, 65535) * 100 / 65535));
    }
    trtc::ITRTCDeviceCollection *getSpeakerDevicesList() override
    {
        return new SpeakerCollection(Engine::instance().devices(mediaengine::DeviceKind::Speaker));
    }
    void setSpeakerDevice(unsigned int index) override
    {
        mediaengine::CallJournal::of(kPlayerFacade).record("setSpeakerDevice", index);
        // The index applies to the list as it is now, not to a collection handed out earlier.
        const auto speakers = Engine::instance().devices(mediaengine::DeviceKind::Speaker);
        if (index < speakers.size())
            Engine::instance().selectSpeaker(speakers[index].id);
    }

    // m_begun pairs the events: a repeated Started sends nothing, waiting before the first start
    // is silent, and a stream that returns after 2006 sends 2004 again. Stopped only resets the
    // flag.
    void onPlayerStatus(mediaengine::PlayerStatus status) override
    {
        if (status == mediaengine::PlayerStatus::Started && !m_begun) {
            m_begun = true;
            event(2004);
        } else if (status == mediaengine::PlayerStatus::WaitingForStream && m_begun) {
            // The stream went away under a playing player: its end.
            m_begun = false;
            event(2006);
        } else if (status == mediaengine::PlayerStatus::Stopped) {
            m_begun = false;
        }
    }
    void onPlayerError(int) override { event(-2301); }
    void onPlayStats(const mediaengine::PlayStats &) override {}

private:
    void event(int id)
    {
        // Held through the callback, so setCallback returns only after a running event ends; a
        // callback must not call setCallback itself.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback)
            m_callback->onEventCallback(id, 0, nullptr, nullptr, m_userData);
    }

    std::shared_ptr<mediaengine::Player> m_player;
    std::mutex m_mutex;
    ITXLivePlayerCallback *m_callback = nullptr;
    void *m_userData = nullptr;
    bool m_begun = false;
};

} // namespace

extern "C" {

ITXLivePlayer *createTXLivePlayer()
{
    // The engine must run before the constructor asks it for a player.
    if (!Engine::instance().startFor(kPlayerFacade))
        return nullptr;
    return new LivePlayer;
}

void destroyTXLivePlayer(ITXLivePlayer **player)
{
    if (!player || !*player)
        return;
    // The pointer must come from createTXLivePlayer, and the player goes before its hold on the
    // engine does.
    delete static_cast<LivePlayer *>(*player);
    *player = nullptr;
    Engine::instance().stopFor(kPlayerFacade);
}

} // extern "C"

namespace TRTCTEST {

std::vector<std::string> playerJournal()
{
    return mediaengine::CallJournal::of(kPlayerFacade).entries();
}

} // namespace TRTCTEST
