// Fuzz target of the engine's reader of the media relay's framing: any bytes from the relay give
// streams, sound, side data and members, or drop the link, never a crash or an allocation the bytes do
// not announce within the limits.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "media/engine/FramePattern.h"

// The reader loop is private: the target drives it directly on one end of a socket pair, without
// a relay or a thread.
#define private public
#include "media/engine/RelayClient.h"
#undef private

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return 0;
    // The inputs stay far below the socket buffer, so the whole write lands before the read.
    const ssize_t written = ::write(ends[1], data, size);
    ::close(ends[1]);
    if (written == ssize_t(size)) {
        mediaengine::RelayClient client;
        client.onStream = [](const std::string &, const mediaengine::FramePtr &frame, int, int) {
            volatile std::size_t total = frame->y.size() + frame->u.size() + frame->v.size();
            (void)total;
        };
        client.onSideData = [](const std::string &, const std::vector<std::uint8_t> &bytes) {
            volatile std::size_t total = bytes.size();
            (void)total;
        };
        client.onAudio = [](const std::string &, std::vector<std::int16_t> samples) {
            volatile std::size_t total = samples.size();
            (void)total;
        };
        client.onMember = [](const std::string &, const std::string &, unsigned, bool) {};
        client.onStreamGone = [](const std::string &) {};
        client.readLoop(ends[0]);
    }
    ::close(ends[0]);
    return 0;
}
