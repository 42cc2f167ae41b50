#pragma once
// The picture of a screen region for the screen source: on the X display of a program on the
// xcb platform the region is read from the root window and converted to I420; without one (or
// when the region lies off the screen) there is no picture and the caller keeps the synthetic
// pattern. One connection per grabber; used from one thread at a time.
#include "media/engine/FramePattern.h"

#include <memory>

namespace mediaengine {

class ScreenGrabber
{
public:
    ScreenGrabber();
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber &) = delete;
    ScreenGrabber &operator=(const ScreenGrabber &) = delete;

    bool hasDisplay() const;
    // The region clipped to the root window, with even size; null when nothing of it can be read.
    FramePtr grab(int x, int y, int width, int height);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace mediaengine
