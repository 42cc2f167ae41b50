#pragma once
// A media file or address played by the stand-in engine on a thread of its own: libavformat
// reads it (http with byte ranges through FFmpeg), video is decoded and handed out as BGRA32
// pictures at the pace of their time stamps, audio only paces the clock. Seek, pause, the end
// and errors are reported to the listener on the player's thread; a stop ends a blocked read.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mediaengine {

class MediaFileListener
{
public:
    virtual ~MediaFileListener() = default;
    virtual void onStarted() = 0;
    // One picture, rows of width * 4 bytes; valid only during the call.
    virtual void onFrame(const std::uint8_t *bgra, int width, int height) = 0;
    virtual void onEnded() = 0;
    // An FFmpeg error code (negative).
    virtual void onError(int code) = 0;
    virtual void onSeekDone(int code, long positionMs) = 0;
};

class MediaFilePlayer
{
public:
    explicit MediaFilePlayer(MediaFileListener *listener);
    ~MediaFilePlayer();
    MediaFilePlayer(const MediaFilePlayer &) = delete;
    MediaFilePlayer &operator=(const MediaFilePlayer &) = delete;

    // Starts playing from the beginning; a running play stops first.
    void start(const std::string &url);
    void pause();
    void resume();
    // Waits for the player's thread; no report follows.
    void stop();
    void seek(long positionMs);
    // The native window the pictures are drawn into (Engine::renderedFrame); 0 for none.
    void setWindow(std::uint64_t window);
    long durationMs() const { return duration_; }
    long positionMs() const { return position_; }
    bool isPlaying() const { return running_ && !paused_; }

private:
    void run(std::string url);

    MediaFileListener *listener_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::atomic<long> seekTarget_{-1};
    std::atomic<long> duration_{0};
    std::atomic<long> position_{0};
    std::atomic<std::uint64_t> window_{0};
};

} // namespace mediaengine
