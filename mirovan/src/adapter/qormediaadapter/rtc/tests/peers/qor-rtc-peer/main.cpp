// A second classroom client for the RTC tests: in its own process it publishes a synthetic
// camera stream through the QorMedia SDK and plays another stream, all through the media relay.
// Prints "READY" once publishing, then "SEEN <user id>" whenever the played picture carries a
// readable pattern; ends when its standard input closes.
// Usage: qor-rtc-peer <relay port> <user id> <own stream id> <stream id to play>
#include <media/engine/MediaEngine.h>
#include <media/qormedia/QorMediaSdk.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: qor-rtc-peer <relay port> <user id> <own stream> <played stream>\n");
        return 2;
    }
    if (!QorMediaSdk::InitMediaSdk() || !mediaengine::Engine::instance().connectRelay("127.0.0.1", std::atoi(argv[1]))) {
        std::fprintf(stderr, "qor-rtc-peer: no SDK or no relay\n");
        return 1;
    }
    QorMediaSdk::SetUserId(argv[2]);
    QorMediaSdk::IRtcCapture *capture = QorMediaSdk::CreateRtcCapture();
    capture->SetCamera("camera-0");
    capture->SetMicrophone("microphone-0");
    capture->SetCaptureSize(320, 240, 15);
    capture->SetPublishUrl(argv[3]);
    capture->StartPublish();
    constexpr QorMediaSdk::WindowHandle kWindow = 0x7ee7;
    QorMediaSdk::IRtcPlayer *player = QorMediaSdk::CreateRtcPlayer(nullptr, 0, 0, 0, 0);
    player->SetRenderWindow(kWindow);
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
