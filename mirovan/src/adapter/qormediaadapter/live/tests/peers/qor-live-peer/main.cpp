// A second classroom client for the live-mode tests: in its own process it pushes a synthetic
// camera stream to an RTMP URL through the QorMedia SDK's live capture and pulls another URL with
// the live player, all through the media relay. Prints "READY" once pushing, then
// "SEEN <user id>" whenever the played picture carries a readable pattern; ends when its
// standard input closes.
// Usage: qor-live-peer <relay port> <user id> <own stream URL> <stream URL to play>
#include "MediaPeer.h"

#include <media/qormedia/QorMediaLive.h>

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = mediapeer::start(argc, argv, "qor-live-peer", "<own url> <played url>"))
        return failed;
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
    const int result = mediapeer::run(app, kWindow);
    player->Release();
    capture->Release();
    QorMediaSdk::UnInitMediaSdk();
    return result;
}
