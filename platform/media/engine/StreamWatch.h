#pragma once
// What a facade keeps of one engine publisher or player for its own reports: the figures last
// reported, the time spent buffering, the first picture (its size, once) and the last picture's
// size. The engine thread only stores here; the facade's thread reads and announces, so the
// engine never waits for a facade that releases players under its own lock.
#include "media/engine/MediaEngine.h"

#include <chrono>
#include <cstdint>
#include <mutex>

namespace mediaengine {

class StreamWatch : public PublisherListener, public PlayerListener
{
public:
    void onCaptureEvent(CaptureEvent event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (event == CaptureEvent::CameraOpened)
            m_cameraOpened = true;
    }
    void onPublishStats(const PublishStats &stats) override { store(stats); }
    void onLocalFrame(const FramePtr &frame) override { picture(frame); }
    void onPlayerStatus(PlayerStatus status) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::int64_t now = nowMs();
        if (status == PlayerStatus::Buffering && m_bufferingSince < 0)
            m_bufferingSince = now;
        else if (status == PlayerStatus::Buffered && m_bufferingSince >= 0) {
            m_blockedMs += now - m_bufferingSince;
            m_bufferingSince = -1;
        }
    }
    void onPlayerError(int) override {}
    void onPlayStats(const PlayStats &stats) override { store(stats); }
    void onRemoteFrame(const FramePtr &frame) override { picture(frame); }

    StreamStats stats() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stats;
    }
    std::uint32_t blockedMs() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::uint32_t(m_blockedMs + (m_bufferingSince >= 0 ? nowMs() - m_bufferingSince : 0));
    }
    // The size of a first picture not yet announced, once; false when there is none.
    bool takeFirstFrame(int &width, int &height)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_first != FirstSeen)
            return false;
        m_first = FirstAnnounced;
        width = m_firstWidth;
        height = m_firstHeight;
        return true;
    }
    // Looks for a first picture again (a preview started anew).
    void rearmFirstFrame()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_first = FirstAwaited;
    }
    // Whether the camera opened since the last call.
    bool takeCameraOpened()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool opened = m_cameraOpened;
        m_cameraOpened = false;
        return opened;
    }
    void lastFrameSize(int &width, int &height) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        width = m_lastWidth;
        height = m_lastHeight;
    }

private:
    static std::int64_t nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void store(const StreamStats &stats)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stats = stats;
    }
    void picture(const FramePtr &frame)
    {
        if (!frame)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastWidth = frame->width;
        m_lastHeight = frame->height;
        if (m_first != FirstAwaited)
            return;
        m_first = FirstSeen;
        m_firstWidth = frame->width;
        m_firstHeight = frame->height;
    }

    enum FirstState { FirstAwaited, FirstSeen, FirstAnnounced };
    mutable std::mutex m_mutex;
    StreamStats m_stats;
    std::int64_t m_bufferingSince = -1;
    std::int64_t m_blockedMs = 0;
    FirstState m_first = FirstAwaited;
    int m_firstWidth = 0, m_firstHeight = 0;
    int m_lastWidth = 0, m_lastHeight = 0;
    bool m_cameraOpened = false;
};

} // namespace mediaengine
