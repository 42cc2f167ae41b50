// The student of the Agora relay test: a second Agora client in its own process, in the same
// channel through the test's media relay, with a numeric uid. It joins with its camera and
// microphone on, shows in its seat the video of the last member whose first frame it decoded,
// prints "READY", "SEEN <uid>" for what its seat shows, and "JOINED <uid>", "LEFT <uid>",
// "DECODED <uid>", "VIDEO <uid> <0|1>" and "SIZE <uid> <w>x<h>" (the received picture's size
// when it changes) for the channel's notices. Ends when its standard input closes.
// Usage: agora-peer <relay port> <channel> <uid>
#include "MediaPeerLoop.h"

#include <media/agora/AgoraRtcEngine.h>
#include <media/engine/MediaEngine.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

using namespace agora::rtc;

constexpr std::uint64_t kSeat = 0xa9a9;

void print(const std::string &line)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class PeerHandler : public IRtcEngineEventHandler
{
public:
    IRtcEngine *engine = nullptr;

    void onUserJoined(uid_t uid, int) override { print("JOINED " + std::to_string(uid)); }
    void onUserOffline(uid_t uid, USER_OFFLINE_REASON_TYPE) override { print("LEFT " + std::to_string(uid)); }
    void onUserMuteVideo(uid_t uid, bool muted) override
    {
        print("VIDEO " + std::to_string(uid) + (muted ? " 0" : " 1"));
    }
    void onFirstRemoteVideoDecoded(uid_t uid, int, int, int) override
    {
        print("DECODED " + std::to_string(uid));
        VideoCanvas canvas;
        canvas.view = reinterpret_cast<view_t>(kSeat);
        canvas.uid = uid;
        engine->setupRemoteVideo(canvas);
    }
    void onRemoteVideoStats(const RemoteVideoStats &stats) override
    {
        if (stats.width <= 0 || stats.decoderOutputFrameRate <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto size = std::make_pair(stats.width, stats.height);
        if (m_sizes[stats.uid] == size)
            return;
        m_sizes[stats.uid] = size;
        print("SIZE " + std::to_string(stats.uid) + " " + std::to_string(stats.width) + "x"
              + std::to_string(stats.height));
    }

private:
    std::mutex m_mutex;
    std::map<uid_t, std::pair<int, int>> m_sizes;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: agora-peer <relay port> <channel> <uid>\n");
        return 2;
    }
    IRtcEngine *engine = createAgoraRtcEngine();
    if (!engine || !mediaengine::Engine::instance().connectRelay("127.0.0.1", std::atoi(argv[1]))) {
        std::fprintf(stderr, "agora-peer: no engine or no relay\n");
        return 1;
    }
    PeerHandler handler;
    handler.engine = engine;
    RtcEngineContext context;
    context.eventHandler = &handler;
    context.appId = "peer-app";
    if (engine->initialize(context) != 0) {
        std::fprintf(stderr, "agora-peer: initialize failed\n");
        return 1;
    }
    engine->enableVideo();
    engine->startPreview();
    const uid_t uid = uid_t(std::strtoul(argv[3], nullptr, 10));
    if (engine->joinChannel("peer-app", argv[2], "", uid) != 0) {
        std::fprintf(stderr, "agora-peer: join refused\n");
        return 1;
    }
    const int result = mediapeer::run(app, kSeat);
    engine->leaveChannel();
    engine->release(true);
    return result;
}
