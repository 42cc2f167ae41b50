// A second client on the machine's devices (QOR_MEDIA_DEVICES and PULSE_SERVER as the test
// gives them): publishes its camera and microphone under its own stream, plays the other's into
// a window and its sound to the default speaker, and prints "READY", then "BARS" while the
// played picture is GStreamer's test source. Closing standard input ends it.
#include "TestBars.h"

#include <media/engine/MediaEngine.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace mediaengine;

namespace {

std::string defaultOf(DeviceKind kind)
{
    const auto list = Engine::instance().devices(kind);
    for (const Device &d : list)
        if (d.isDefault)
            return d.id;
    return list.empty() ? std::string() : list.front().id;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: engine_device_peer <relay port> <user id> <own stream> <played stream>\n");
        return 2;
    }
    Engine &engine = Engine::instance();
    if (!engine.start() || !engine.connectRelay("127.0.0.1", std::atoi(argv[1]))) {
        std::fprintf(stderr, "engine_device_peer: no relay on port %s\n", argv[1]);
        return 1;
    }
    constexpr WindowId kWindow = 1;
    auto publisher = engine.createPublisher();
    publisher->setUserId(argv[2]);
    publisher->setCamera(defaultOf(DeviceKind::Camera));
    publisher->setMicrophone(defaultOf(DeviceKind::Microphone));
    publisher->setCaptureSize(320, 240, 15);
    publisher->setPublishKey(argv[3]);
    publisher->startPublish();
    auto player = engine.createPlayer();
    player->setStreamKey(argv[4]);
    player->setRenderWindow(kWindow);
    player->play();

    std::printf("READY\n");
    std::fflush(stdout);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (mediatest::showsTestBars(engine.renderedFrame(kWindow))) {
            std::printf("BARS\n");
            std::fflush(stdout);
        }
    });
    watch.start(200);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    const int result = app.exec();
    player->release();
    publisher->release();
    engine.stop();
    return result;
}
