/*
 * Plays a stream from construction to destruction and notes the user decoded from its picture.
 * Frames reach onRemoteFrame through the listener, which stores the user under a mutex, and a test
 * polls shown() until the name it expects turns up. The result is empty until a first frame has
 * been read.
 */
#pragma once
// For tests: plays one stream key on this process's engine and keeps the user shown in its
// latest readable frame.
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"

#include <memory>
#include <mutex>
#include <string>

namespace zegorecordertest {

class StreamWatch : public mediaengine::PlayerListener
{
public:
    explicit StreamWatch(const std::string &key) : m_player(mediaengine::Engine::instance().createPlayer())
    {
        m_player->setListener(this);
        m_player->setStreamKey(key);
        m_player->play();
    }
    // Released in the destructor body, while the mutex and string that onRemoteFrame uses still
    // exist.
    ~StreamWatch() override { m_player->release(); }
    void onPlayerStatus(mediaengine::PlayerStatus) override {}
    void onPlayerError(int) override {}
    void onPlayStats(const mediaengine::PlayStats &) override {}
    void onRemoteFrame(const mediaengine::FramePtr &frame) override
    {
        const mediaengine::PatternInfo info = mediaengine::decodePattern(*frame);
        std::lock_guard<std::mutex> lock(m_mutex);
        // An unreadable frame leaves the last user in place.
        if (info.valid)
            m_user = info.userId;
    }
    std::string shown()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_user;
    }

private:
    std::shared_ptr<mediaengine::Player> m_player;
    std::mutex m_mutex;
    std::string m_user;
};

} // namespace zegorecordertest
