#pragma once
// Copies of the X screen for the window capture, in place of GDI's screen device context: a
// rectangle of the root window through shared memory (xcb-shm), as 32-bit pixels in bitmap byte
// order (blue, green, red, x) with the rows bottom-up as a device-independent bitmap has them,
// and the current cursor (XFixes) blended in. One object per capturing thread.
#include "dshow/DShow.h"

#include <QSize>

#include <cstdint>

struct xcb_connection_t;

namespace dshow {

class ScreenCapture
{
public:
    ScreenCapture() = default;
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture &) = delete;
    ScreenCapture &operator=(const ScreenCapture &) = delete;

    // Connects to the display of $DISPLAY; false without one.
    bool open();
    bool isOpen() const { return m_connection != nullptr; }
    // The root window's size; empty without a display.
    QSize screenSize() const { return m_screen; }

    // Copies width x height pixels at (x, y) of the screen into `bottomUp` (width * height * 4
    // bytes). Parts outside the screen read black. False when the server refuses.
    bool grab(int x, int y, int width, int height, BYTE *bottomUp);
    // Blends the cursor image into a bottom-up picture of width x height whose top-left pixel is
    // the screen point (originX, originY); the image's top-left corner goes to the pointer's
    // position. False when the cursor cannot be read.
    bool drawCursor(BYTE *bottomUp, int width, int height, int originX, int originY);

private:
    bool ensureSegment(size_t bytes);
    void releaseSegment();

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    QSize m_screen;
    bool m_xfixes = false;
    bool m_shm = false;
    std::uint32_t m_segment = 0;
    int m_shmId = -1;
    BYTE *m_shmData = nullptr;
    size_t m_shmSize = 0;
};

} // namespace dshow
