/*
 * Polls the rendered picture on a timer and watches standard input from the same event loop, so
 * one thread serves both.
 */
#include "MediaPeerLoop.h"

#include <media/engine/MediaEngine.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace mediapeer {

int run(QCoreApplication &app, std::uint64_t window)
{
    std::printf("READY\n");
    // Output to a pipe is buffered, so a waiting parent would not see the line without the flush.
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
        // Zero means the input was closed; bytes that do arrive are read and dropped.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace mediapeer
