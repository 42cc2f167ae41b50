/*
 * Wraps the SDK's live player in one process-wide object that plays a presenter's stream and
 * reports its progress to windows. init() hooks the event callback and sets the cache; windows
 * register per message id, and onEventCallback() posts to them under m_registryLock. Calls to the
 * player are skipped when it could not be created. speakerDevices() fills m_speakers, which
 * selectSpeaker() then searches, so the list has to be requested before a speaker is chosen.
 */
#include "TRTCLivePlayer.h"

#include "app/CGlobalContext.h"
#include "common/TextHelpers.h"

#include "mfc/WinFormat.h"
#include "win/WinUser.h"

namespace tessaly {

namespace {

std::mutex instanceLock;
TRTCLivePlayer *thePlayer = nullptr;

} // namespace

TRTCLivePlayer *TRTCLivePlayer::instance()
{
    // Tested under the lock only: an unlocked first test of a plain pointer races with its creation.
    std::lock_guard<std::mutex> lock(instanceLock);
    if (!thePlayer)
        thePlayer = new TRTCLivePlayer;
    return thePlayer;
}

void TRTCLivePlayer::destroyInstance()
{
    std::lock_guard<std::mutex> lock(instanceLock);
    // Pointers from instance() are dead after this; a later instance() makes a new player that
    // needs init() again.
    delete thePlayer;
    thePlayer = nullptr;
}

TRTCLivePlayer::TRTCLivePlayer() : m_player(createTXLivePlayer()) {}

TRTCLivePlayer::~TRTCLivePlayer()
{
    // The listener goes first: an event on an SDK thread must not reach a wrapper being deleted.
    if (m_player)
        m_player->setCallback(nullptr, nullptr);
    destroyTXLivePlayer(&m_player);
}

void TRTCLivePlayer::init()
{
    if (!m_player)
        return;
    m_player->setCallback(this, nullptr);
    // The equal minimum and maximum hold the cache time at 1.0 although automatic adjustment is
    // on.
    m_player->setConfig("{\"AutoAdjustCacheTime\":true,\"MinAutoAdjustCacheTime\":1.0,\"MaxAutoAdjustCacheTime\":1.0}");
}

void TRTCLivePlayer::registerMessage(UINT id, HWND window)
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    const auto range = m_registry.equal_range(id);
    // A second entry for the same pair would make the window receive the event twice.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == window)
            return;
    m_registry.emplace(id, window);
}

void TRTCLivePlayer::clearMessages()
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    m_registry.clear();
}

void TRTCLivePlayer::setRenderWindow(TXView window)
{
    if (m_player)
        m_player->setRenderFrame(window);
}

void TRTCLivePlayer::startPlay(const char *url, TXLivePlayType type)
{
    if (m_player && url)
        m_player->startPlay(url, type);
}

void TRTCLivePlayer::stopPlay()
{
    if (m_player)
        m_player->stopPlay();
}

bool TRTCLivePlayer::isPlaying()
{
    return m_player && m_player->isPlaying();
}

void TRTCLivePlayer::setVolume(std::uint32_t percent)
{
    // Scales percent to the range 0 to 65535: 50 gives 3276750 / 100 = 32767. Values above 100 are
    // not clamped.
    if (m_player)
        m_player->setVolume(int(percent * 65535u / 100u));
}

// Refills m_speakers in place, so an earlier result changes with it. Unlike TRTCCloudCore's lists
// there is no fallback to the current device, and none may be marked.
const std::vector<MediaDeviceInfo> &TRTCLivePlayer::speakerDevices()
{
    const CString choice = CGlobalContext::instance()->speakerId();
    m_speakers.clear();
    if (!m_player)
        return m_speakers;
    if (trtc::ITRTCDeviceCollection *collection = m_player->getSpeakerDevicesList()) {
        for (std::uint32_t i = 0; i < collection->getCount(); ++i) {
            MediaDeviceInfo info;
            info.name = CString(utf8ToWide(collection->getDeviceName(i)).c_str());
            info.kind = L"speaker";
            info.id = CString(utf8ToWide(collection->getDevicePID(i)).c_str());
            info.index = int(i);
            info.selected = info.name == choice;
            m_speakers.push_back(info);
        }
        collection->release();
    }
    return m_speakers;
}

void TRTCLivePlayer::selectSpeaker(const CString &name)
{
    // The flags move only when the name differs from the stored choice, which speakerDevices() has
    // already marked. A name that is not listed clears them all.
    if (name != CGlobalContext::instance()->speakerId()) {
        for (MediaDeviceInfo &d : m_speakers)
            d.selected = false;
        for (MediaDeviceInfo &d : m_speakers) {
            if (d.name == name) {
                d.selected = true;
                break;
            }
        }
    }
    // The player takes a position rather than an id, and index 0 is used when the name is not in
    // the list.
    unsigned index = 0;
    for (const MediaDeviceInfo &d : m_speakers) {
        if (d.name == name) {
            index = unsigned(d.index);
            break;
        }
    }
    if (m_player)
        m_player->setSpeakerDevice(index);
}

std::string TRTCLivePlayer::flvUrl(const CString &liveHost, std::uint32_t appId, std::uint32_t roomId,
                                   std::uint32_t presenterId)
{
    return "http://" + wideToUtf8(liveHost.str()) + "/live/" + streamId(appId, roomId, presenterId) + ".flv";
}

std::string TRTCLivePlayer::streamId(std::uint32_t appId, std::uint32_t roomId, std::uint32_t presenterId)
{
    // App 5, room 12 and presenter 7 give 5_12_7_main. The casts make the arguments match the
    // format, as a 32-bit id need not be an unsigned long.
    return mfc::formatWindows("%d_%lu_%lu_%s", int(appId), (unsigned long)roomId, (unsigned long)presenterId, "main");
}

void TRTCLivePlayer::onEventCallback(int eventId, int, const char **, const char **, void *)
{
    const UINT message = eventId == 2004    ? WM_USER_LIVE_PLAY_BEGIN
                         : eventId == 2006  ? WM_USER_LIVE_PLAY_END
                         : eventId == -2301 ? WM_USER_LIVE_PLAY_DISCONNECT
                                            : 0;
    // Event ids other than the three above map to 0 and are dropped.
    if (!message)
        return;
    std::lock_guard<std::mutex> lock(m_registryLock);
    const auto range = m_registry.equal_range(message);
    for (auto it = range.first; it != range.second; ++it)
        PostMessage(it->second, message, 0, 0);
}

} // namespace tessaly
