#pragma once
// The process-wide wrapper of the SDK's live player: plays the presenter's FLV stream into a
// window, sets the volume and the output speaker, and posts three player events to the windows
// registered for them.
#include "TRTCCloudCore.h"

#include "media/trtc/TXLivePlayer.h"

#include <map>
#include <mutex>
#include <vector>

namespace tessaly {

enum LivePlayMessage : UINT {
    WM_USER_LIVE_PLAY_BEGIN = 1095,
    WM_USER_LIVE_PLAY_END = 1096,
    WM_USER_LIVE_PLAY_DISCONNECT = 1097,
};

class TRTCLivePlayer : public ITXLivePlayerCallback
{
public:
    static TRTCLivePlayer *instance();
    static void destroyInstance();

    void init();
    void registerMessage(UINT id, HWND window);
    void clearMessages();
    void setRenderWindow(TXView window);
    void startPlay(const char *url, TXLivePlayType type);
    void stopPlay();
    bool isPlaying();
    // percent * 65535 / 100 in unsigned 32-bit integers.
    void setVolume(std::uint32_t percent);
    const std::vector<MediaDeviceInfo> &speakerDevices();
    void selectSpeaker(const CString &name);

    // "http://<host>/live/<stream id>.flv", the stream id "%d_%lu_%lu_%s" of the application
    // id, the room, the presenter and "main".
    static std::string flvUrl(const CString &liveHost, std::uint32_t appId, std::uint32_t roomId,
                              std::uint32_t presenterId);
    static std::string streamId(std::uint32_t appId, std::uint32_t roomId, std::uint32_t presenterId);

    void onEventCallback(int eventId, int paramCount, const char **paramKeys, const char **paramValues,
                         void *userData) override;

    ~TRTCLivePlayer() override;

private:
    TRTCLivePlayer();

    ITXLivePlayer *m_player = nullptr;
    std::vector<MediaDeviceInfo> m_speakers;
    std::mutex m_registryLock;
    std::multimap<UINT, HWND> m_registry;
};

} // namespace tessaly
