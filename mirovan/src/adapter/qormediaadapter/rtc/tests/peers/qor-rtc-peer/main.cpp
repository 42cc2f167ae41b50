// A second classroom client for the RTC tests: in its own process it publishes a synthetic
// camera stream through the QorMedia SDK and plays another stream, all through the media relay.
// Prints "READY" once publishing, then "SEEN <user id>" whenever the played picture carries a
// readable pattern; ends when its standard input closes.
// Usage: qor-rtc-peer <relay port> <user id> <own stream id> <stream id to play>
#include "MediaPeer.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = mediapeer::start(argc, argv, "qor-rtc-peer", "<own stream> <played stream>"))
        return failed;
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
    const int result = mediapeer::run(app, kWindow);
    player->Release();
    capture->Release();
    QorMediaSdk::UnInitMediaSdk();
    return result;
}
