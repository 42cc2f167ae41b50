/*
 * Plays local media files for a caller that polls for progress. Each operation in the OverlayPlay
 * table is a free function that casts the table back to its OverlayPlayer and, except for open,
 * looks up a play id in a mutex-guarded map. Opening starts an engine player and hands out the id
 * that the other operations need. The engine reports to a listener that sets two atomic flags, and
 * query combines these with the player's times. A play that has ended stays in the map until it is
 * closed or the whole player is released.
 */
#include "media/qormedia/QorOverlayPlay.h"

#include "media/engine/CallJournal.h"
#include "media/engine/MediaFilePlayer.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace QorMediaSdk {

namespace {

template <typename... Args>
void record(const char *name, const Args &...args)
{
    mediaengine::CallJournal::of("QorMedia").record(name, args...);
}

// One played file: the engine player and what the status query reads.
struct Play : mediaengine::MediaFileListener
{
    Play() : player(this) {}
    // Playback stops while the flags and the overrides still exist, because the player reports to
    // this object.
    ~Play() override { player.stop(); }
    void onStarted() override { started = true; }
    void onFrame(const std::uint8_t *, int, int) override {}
    void onEnded() override { ended = true; }
    // A failure also reads as ended, so a caller polling for the end is not left waiting.
    void onError(int) override { ended = true; }
    void onSeekDone(int, long) override {}

    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    mediaengine::MediaFilePlayer player;
};

struct OverlayPlayer : OverlayPlay
{
    std::mutex mutex;
    std::map<int, std::unique_ptr<Play>> plays;
    // Ids count up and are not reused after a close, so an old id finds nothing instead of another
    // file.
    int nextId = 1;

    Play *find(int id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = plays.find(id);
        return it == plays.end() ? nullptr : it->second.get();
    }
};

OverlayPlayer *self(OverlayPlay *play)
{
    return static_cast<OverlayPlayer *>(play);
}

int openPlay(OverlayPlay *play, const OverlayInfo *parameters)
{
    if (!play || !parameters)
        return -1;
    // A path that fills the whole array without a terminator gives a length equal to the array
    // size, which is refused below.
    const std::size_t length = strnlen(parameters->path, sizeof parameters->path);
    record("OverlayPlay::Open", std::string(parameters->path, length));
    if (length == 0 || length >= sizeof parameters->path)
        return -1;
    const std::string path(parameters->path, length);
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    std::fclose(file);
    OverlayPlayer *player = self(play);
    auto item = std::make_unique<Play>();
    item->player.start(path);
    std::lock_guard<std::mutex> lock(player->mutex);
    const int id = player->nextId++;
    player->plays[id] = std::move(item);
    return id;
}

int closePlay(OverlayPlay *play, int id)
{
    record("OverlayPlay::Close", id);
    // Declared outside the locked block so that the Play is destroyed, and its player stopped,
    // after the mutex is released.
    std::unique_ptr<Play> gone;
    {
        std::lock_guard<std::mutex> lock(self(play)->mutex);
        auto it = self(play)->plays.find(id);
        if (it == self(play)->plays.end())
            return -1;
        gone = std::move(it->second);
        self(play)->plays.erase(it);
    }
    return 0;
}

int seekPlay(OverlayPlay *play, int id, float fraction)
{
    record("OverlayPlay::Seek", id, fraction);
    Play *item = self(play)->find(id);
    if (!item)
        return -1;
    // A fraction of 0.25 in an 8000 ms file seeks to 2000 ms.
    item->player.seek(long(fraction * float(item->player.durationMs())));
    return 0;
}

int updatePlay(OverlayPlay *play, int id, const OverlayInfo *parameters)
{
    record("OverlayPlay::Update", id, parameters ? parameters->factor : 0.0f);
    return self(play)->find(id) ? 0 : -1;
}

int pausePlay(OverlayPlay *play, int id)
{
    record("OverlayPlay::Pause", id);
    Play *item = self(play)->find(id);
    if (!item)
        return -1;
    item->player.pause();
    return 0;
}

int resumePlay(OverlayPlay *play, int id)
{
    record("OverlayPlay::Resume", id);
    Play *item = self(play)->find(id);
    if (!item)
        return -1;
    item->player.resume();
    return 0;
}

int queryPlay(OverlayPlay *play, int id, OverlayPlayStatus *status)
{
    Play *item = self(play)->find(id);
    if (!item || !status)
        return -1;
    std::memset(status, 0, sizeof *status);
    status->duration = float(item->player.durationMs()) / 1000.0f;
    status->position = float(item->player.positionMs()) / 1000.0f;
    status->ended = item->ended ? 1 : 0;
    status->started = item->started ? 1 : 0;
    return 0;
}

} // namespace

OverlayPlay *CreateOverlayPlay()
{
    record("CreateOverlayPlay");
    auto *player = new OverlayPlayer();
    player->open = openPlay;
    player->close = closePlay;
    player->seek = seekPlay;
    player->update = updatePlay;
    player->pause = pausePlay;
    player->resume = resumePlay;
    player->query = queryPlay;
    return player;
}

void ReleaseOverlayPlay(OverlayPlay *play)
{
    record("ReleaseOverlayPlay");
    // OverlayPlay has no virtual destructor, so the delete must go through the derived type, which
    // also destroys the remaining plays.
    delete self(play);
}

} // namespace QorMediaSdk
