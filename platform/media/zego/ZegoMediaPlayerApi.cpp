#include "media/zego/ZegoMediaPlayerApi.h"

#include "media/engine/CallJournal.h"
#include "media/engine/MediaFilePlayer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ZEGO {
namespace MEDIAPLAYER {

namespace {

template <typename... Args>
void record(const char *name, const Args &...args)
{
    mediaengine::CallJournal::of("zego").record(name, args...);
}

// One slot: its engine player and the callbacks, which the player's thread reads under the lock
// (so unregistering waits for a report in progress).
class Slot : public mediaengine::MediaFileListener
{
public:
    explicit Slot(int index) : index_(index), player_(this) {}
    ~Slot() override { player_.stop(); }

    mediaengine::MediaFilePlayer &player() { return player_; }
    void setEvents(IZegoMediaPlayerEventWithIndexCallback *events)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_ = events;
    }
    void setFrames(IZegoMediaPlayerVideoDataWithIndexCallback *frames, ZegoMediaPlayerVideoPixelFormat format)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_ = frames;
        format_ = format;
    }

    void onStarted() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_)
            events_->OnPlayStart(index_);
    }
    void onFrame(const std::uint8_t *bgra, int width, int height) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!frames_)
            return;
        ZegoMediaPlayerVideoDataFormat format;
        format.width = width;
        format.height = height;
        format.strides[0] = width * 4;
        format.pixelFormat = PIXEL_FORMAT_BGRA32;
        int length = width * height * 4;
        const char *data = reinterpret_cast<const char *>(bgra);
        if (format_ == PIXEL_FORMAT_BGRA32)
            frames_->OnPlayVideoData(data, length, format, index_);
        else
            frames_->OnPlayVideoData2(&data, &length, format, index_);
    }
    void onEnded() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_) {
            events_->OnReadEOF(index_);
            events_->OnPlayEnd(index_);
        }
    }
    void onError(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_)
            events_->OnPlayError(code, index_);
    }
    void onSeekDone(int code, long positionMs) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_)
            events_->OnSeekComplete(code, positionMs, index_);
    }

private:
    int index_;
    std::mutex mutex_;
    IZegoMediaPlayerEventWithIndexCallback *events_ = nullptr;
    IZegoMediaPlayerVideoDataWithIndexCallback *frames_ = nullptr;
    ZegoMediaPlayerVideoPixelFormat format_ = PIXEL_FORMAT_BGRA32;
    mediaengine::MediaFilePlayer player_;
};

std::mutex s_slotsMutex;
std::array<std::unique_ptr<Slot>, 4> s_slots;

Slot *slot(int index)
{
    if (index < 0 || index >= int(s_slots.size()))
        return nullptr;
    std::lock_guard<std::mutex> lock(s_slotsMutex);
    return s_slots[std::size_t(index)].get();
}

} // namespace

void InitWithType(int type, int index)
{
    record("MediaPlayer::InitWithType", type, index);
    if (index < 0 || index >= int(s_slots.size()))
        return;
    std::lock_guard<std::mutex> lock(s_slotsMutex);
    if (!s_slots[std::size_t(index)])
        s_slots[std::size_t(index)] = std::make_unique<Slot>(index);
}

void Uninit(int index)
{
    record("MediaPlayer::Uninit", index);
    if (index < 0 || index >= int(s_slots.size()))
        return;
    std::unique_ptr<Slot> gone;
    {
        std::lock_guard<std::mutex> lock(s_slotsMutex);
        gone = std::move(s_slots[std::size_t(index)]);
    }
}

void SetEventWithIndexCallback(IZegoMediaPlayerEventWithIndexCallback *callback, int index)
{
    record("MediaPlayer::SetEventWithIndexCallback", callback ? "callback" : "null", index);
    if (Slot *s = slot(index))
        s->setEvents(callback);
}

void SetVideoDataWithIndexCallback(IZegoMediaPlayerVideoDataWithIndexCallback *callback,
                                   ZegoMediaPlayerVideoPixelFormat format, int index)
{
    record("MediaPlayer::SetVideoDataWithIndexCallback", callback ? "callback" : "null", int(format), index);
    if (Slot *s = slot(index))
        s->setFrames(callback, format);
}

void SetView(void *view, int index)
{
    record("MediaPlayer::SetView", view ? "view" : "null", index);
    if (Slot *s = slot(index))
        s->player().setWindow(std::uint64_t(reinterpret_cast<std::uintptr_t>(view)));
}

void Start(const char *path, bool repeat, int index)
{
    record("MediaPlayer::Start", path ? path : "", repeat, index);
    if (Slot *s = slot(index); s && path)
        s->player().start(path);
}

void Pause(int index)
{
    record("MediaPlayer::Pause", index);
    if (Slot *s = slot(index))
        s->player().pause();
}

void Resume(int index)
{
    record("MediaPlayer::Resume", index);
    if (Slot *s = slot(index))
        s->player().resume();
}

void Stop(int index)
{
    record("MediaPlayer::Stop", index);
    if (Slot *s = slot(index))
        s->player().stop();
}

void SeekTo(long timestampMs, int index)
{
    record("MediaPlayer::SeekTo", timestampMs, index);
    if (Slot *s = slot(index))
        s->player().seek(timestampMs);
}

void SetVolume(int volume, int index)
{
    record("MediaPlayer::SetVolume", volume, index);
}

long GetDuration(int index)
{
    Slot *s = slot(index);
    return s ? s->player().durationMs() : 0;
}

long GetCurrentDuration(int index)
{
    Slot *s = slot(index);
    return s ? s->player().positionMs() : 0;
}

} // namespace MEDIAPLAYER
} // namespace ZEGO
