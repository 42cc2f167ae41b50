#pragma once
// A recorder table for the windows' tests that notes what the window asked of the recorder
// instead of recording: the record it was started with and the sound switches.
#include "windows/RecorderCalls.h"

#include <cstring>
#include <vector>

namespace recorderwatch {

struct Watched
{
    int created = 0;
    bool createFails = false;
    int destroyed = 0;
    int started = 0;
    int startResult = 1;
    _RecParam param;
    std::vector<int> speaker;
    std::vector<int> mic;
};
inline Watched watched;
inline int token = 0;

inline tessaly::RecorderCalls calls()
{
    tessaly::RecorderCalls c;
    c.create = [] {
        ++watched.created;
        return watched.createFails ? nullptr : static_cast<void *>(&token);
    };
    // As the library answers: -1 without a handle.
    c.start = [](void *handle, int, _RecParam &param) {
        ++watched.started;
        if (!handle)
            return -1;
        watched.param = param;
        return watched.startResult;
    };
    c.destroy = [](void *&handle) { ++watched.destroyed; handle = nullptr; };
    c.recSpeakerAudio = [](void *, int on) { watched.speaker.push_back(on); return 1; };
    c.recMicAudio = [](void *, int on) { watched.mic.push_back(on); return 1; };
    return c;
}

// A fresh note and the watching table in place of the library's exports.
inline void install()
{
    watched = Watched{};
    static const tessaly::RecorderCalls table = calls();
    tessaly::RecorderCalls::replace(&table);
}

template <typename T>
T fieldAt(const _RecParam &param, std::size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char *>(&param) + offset, sizeof value);
    return value;
}

} // namespace recorderwatch
