/*
 * Brings a peer up in steps that stop at the first failure, with 2 for a wrong argument count and
 * 1 for a failed start.
 */
#include "MediaPeer.h"

#include <media/engine/MediaEngine.h>

#include <cstdio>
#include <cstdlib>

namespace mediapeer {

int start(int argc, char **argv, const char *name, const char *usage)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <relay port> <user id> %s\n", name, usage);
        return 2;
    }
    // The relay is not tried when the SDK fails.
    if (!QorMediaSdk::InitMediaSdk() || !mediaengine::Engine::instance().connectRelay("127.0.0.1", std::atoi(argv[1]))) {
        std::fprintf(stderr, "%s: no SDK or no relay\n", name);
        return 1;
    }
    QorMediaSdk::SetUserId(argv[2]);
    return 0;
}

} // namespace mediapeer
