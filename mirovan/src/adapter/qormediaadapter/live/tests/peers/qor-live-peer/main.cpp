// A second classroom client for the live-mode tests: in its own process it pushes a synthetic
// camera stream to an RTMP URL through the QorMedia SDK's live capture and pulls another URL with
// the live player, all through the media relay. Prints "READY" once pushing, then
// "SEEN <user id>" whenever the played picture carries a readable pattern; ends when its
// standard input closes.
// Usage: qor-live-peer <relay port> <user id> <own stream URL> <stream URL to play>
#include <media/engine/MediaEngine.h>
#include <media/qormedia/QorMediaLive.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: qor-live-peer <relay port> <user id> <own url> <played url>\n");
        return 2;
    }
    if (!QorMediaSdk::InitMediaSdk() || !mediaengine::Engine::instance().connectRelay("127.0.0.1", std::atoi(argv[1]))) {
        std::fprintf(stderr, "qor-live-peer: no SDK or no relay\n");
        return 1;
    }
    QorMediaSdk::SetUserId(argv[2]);
    QorMediaSdk::ILiveCapture *capture = QorMediaSdk::CreateLiveCapture();
    capture->SetCamera("camera-0");
    capture->EnableCamera(true);
    capture->SetMicrophone(nullptr);
    capture->SetVideoEncodeParam(320, 240, 15);
    capture->SetPublishUrl(argv[3]);
    capture->StartPreview();
    capture->StartPublish();
    constexpr QorMediaSdk::WindowHandle kWindow = 0x1ee7;
    QorMediaSdk::ILivePlayer *player = QorMediaSdk::CreateLivePlayer(nullptr, 0, 0, 0, 0);
    player->SetRenderWindow(kWindow, 0, 0, 320, 240);
    player->SetUrl(argv[4]);
    player->Play();
    std::printf("READY\n");
    std::fflush(stdout);

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const mediaengine::PatternInfo info =
            mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(kWindow));
        if (info.valid) {
            std::printf("SEEN %s\n", info.userId.c_str());
            std::fflush(stdout);
        }
    });
    watch.start(200);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    const int result = app.exec();
    player->Release();
    capture->Release();
    QorMediaSdk::UnInitMediaSdk();
    return result;
}
