// The presenter of the live player test: a TRTC client in its own process that enters the room,
// turns its camera on and publishes it under the live stream id, through the test's media relay.
// Prints "READY"; ends when its standard input closes.
// Usage: presenter-peer <relay port> <room id> <user id> <stream id>
#include "MediaPeerLoop.h"

#include <media/engine/MediaEngine.h>
#include <media/trtc/TRTCCloud.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: presenter-peer <relay port> <room id> <user id> <stream id>\n");
        return 2;
    }
    trtc::ITRTCCloud *cloud = getTRTCShareInstance();
    if (!cloud || !mediaengine::Engine::instance().connectRelay("127.0.0.1", std::atoi(argv[1]))) {
        std::fprintf(stderr, "presenter-peer: no engine or no relay\n");
        return 1;
    }
    TRTCParams params;
    params.sdkAppId = 1400732961u;
    params.userId = argv[3];
    params.userSig = "sig";
    params.roomId = std::uint32_t(std::strtoul(argv[2], nullptr, 10));
    params.role = 20;
    cloud->enterRoom(params, 1);
    cloud->startLocalPreview(nullptr);
    cloud->startLocalAudio();
    cloud->startPublishing(argv[4], TRTCVideoStreamTypeBig);
    const int result = mediapeer::run(app, 0);
    cloud->stopPublishing();
    cloud->exitRoom();
    destroyTRTCShareInstance();
    return result;
}
