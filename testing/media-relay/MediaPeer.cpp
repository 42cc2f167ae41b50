#include "MediaPeer.h"

#include <media/engine/MediaEngine.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace mediapeer {

int start(int argc, char **argv, const char *name, const char *usage)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <relay port> <user id> %s\n", name, usage);
        return 2;
    }
    if (!QorMediaSdk::InitMediaSdk() || !mediaengine::Engine::instance().connectRelay("127.0.0.1", std::atoi(argv[1]))) {
        std::fprintf(stderr, "%s: no SDK or no relay\n", name);
        return 1;
    }
    QorMediaSdk::SetUserId(argv[2]);
    return 0;
}

int run(QCoreApplication &app, QorMediaSdk::WindowHandle window)
{
    std::printf("READY\n");
    std::fflush(stdout);

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [window] {
        const mediaengine::PatternInfo info =
            mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(window));
        if (info.valid) {
            std::printf("SEEN %s\n", info.userId.c_str());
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
    return app.exec();
}

} // namespace mediapeer
