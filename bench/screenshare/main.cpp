// Measures what one frame of a full-screen share costs the capture thread: reading a 1920 x 1080
// region from the X root window and converting it to I420. Beside it, in the same run, the
// synthetic pattern frame of the same size that the screen source makes without a display, and
// the frame interval of a 15 fps capture, which the grab must stay well under. "--quick" runs
// a few frames.
#include <media/engine/FramePattern.h>
#include <media/engine/ScreenGrabber.h>

#include "../common/ScreenCard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

double msPerFrame(int frames, const std::function<bool()> &frame)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        if (!frame())
            return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6 / frames;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int frames = quick ? 5 : 120;

    const auto card = qorbench::showScreenCard();

    mediaengine::ScreenGrabber grabber;
    if (!grabber.hasDisplay()) {
        std::printf("screenshare: no X display to read\n");
        return 1;
    }
    const double grab = msPerFrame(frames, [&grabber] { return grabber.grab(0, 0, 1920, 1080) != nullptr; });
    if (grab < 0) {
        std::printf("screenshare: the region grab failed\n");
        return 1;
    }
    std::uint32_t n = 0;
    const double pattern = msPerFrame(frames, [&n] {
        return mediaengine::makePatternFrame("t1", ++n, 0, 1920, 1080) != nullptr;
    });
    const double interval = 1000.0 / 15;
    std::printf("screenshare grab+convert 1920x1080: %.2f ms/frame\n", grab);
    std::printf("baseline pattern frame 1920x1080:   %.2f ms/frame (grab/pattern %.2f)\n", pattern,
                pattern > 0 ? grab / pattern : 0.0);
    std::printf("baseline 15 fps frame interval:     %.2f ms (grab/interval %.2f)\n", interval, grab / interval);
    return 0;
}
