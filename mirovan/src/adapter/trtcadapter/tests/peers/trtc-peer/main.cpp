// The student of the TRTC relay test: a second TRTC client in its own process, in the same room
// through the test's media relay. It enters the room with its camera and microphone on, shows
// the main video of every member that has one in its seat, prints "READY", "SEEN <user id>" for
// what its seat shows, and "JOINED <user>", "LEFT <user>", "MAIN <user> <0|1>" and
// "SUB <user> <0|1>" for the room's notices. Ends when its standard input closes.
// Usage: trtc-peer <relay port> <room> <user id>
#include "MediaPeerLoop.h"

#include <media/engine/MediaEngine.h>
#include <media/trtc/TRTCCloud.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <mutex>
#include <string>

namespace {

constexpr std::uint64_t kSeat = 0x7e57;

class PeerCallback : public trtc::ITRTCCloudCallback
{
public:
    explicit PeerCallback(trtc::ITRTCCloud *cloud) : m_cloud(cloud) {}

    void onRemoteUserEnterRoom(const char *userId) override { print("JOINED", userId); }
    void onRemoteUserLeaveRoom(const char *userId, int) override { print("LEFT", userId); }
    void onUserVideoAvailable(const char *userId, bool available) override
    {
        print("MAIN", userId, available);
        if (available)
            m_cloud->startRemoteView(userId, reinterpret_cast<TXView>(kSeat));
        else
            m_cloud->stopRemoteView(userId);
    }
    void onUserSubStreamAvailable(const char *userId, bool available) override { print("SUB", userId, available); }

private:
    static void print(const char *what, const char *userId, int flag = -1)
    {
        static std::mutex mutex;
        std::lock_guard<std::mutex> lock(mutex);
        if (flag < 0)
            std::printf("%s %s\n", what, userId ? userId : "");
        else
            std::printf("%s %s %d\n", what, userId ? userId : "", flag);
        std::fflush(stdout);
    }
    trtc::ITRTCCloud *m_cloud;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: trtc-peer <relay port> <room> <user id>\n");
        return 2;
    }
    trtc::ITRTCCloud *cloud = getTRTCShareInstance();
    if (!cloud || !mediaengine::Engine::instance().connectRelay("127.0.0.1", std::atoi(argv[1]))) {
        std::fprintf(stderr, "trtc-peer: no engine or no relay\n");
        return 1;
    }
    PeerCallback callback(cloud);
    cloud->addCallback(&callback);
    const QByteArray business =
        QJsonDocument(QJsonObject{{QStringLiteral("strGroupId"), QString::fromLocal8Bit(argv[2])}})
            .toJson(QJsonDocument::Compact);
    TRTCParams params;
    params.sdkAppId = 1400;
    params.userId = argv[3];
    params.roomId = 0xFFFFFFFFu;
    params.businessInfo = business.constData();
    cloud->enterRoom(params, 0);
    cloud->startLocalPreview(nullptr);
    cloud->startLocalAudio();
    cloud->muteLocalAudio(false);
    const int result = mediapeer::run(app, kSeat);
    cloud->removeCallback(&callback);
    cloud->exitRoom();
    destroyTRTCShareInstance();
    return result;
}
