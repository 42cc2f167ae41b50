/*
 * Reads a rectangle of the X root window and returns it as an I420 frame. The constructor opens
 * one xcb connection and keeps the root window's id, size and depth; each grab() then clips
 * against that stored size, fetches the pixels from the X server and converts them with libyuv.
 * When no connection was made, grab() gives null, so callers need no check of their own
 * beforehand.
 */
#include "media/engine/ScreenGrabber.h"

#include <QGuiApplication>
#include <libyuv/convert.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace mediaengine {

struct ScreenGrabber::Connection
{
    xcb_connection_t *xcb = nullptr;
    xcb_window_t root = 0;
    int rootWidth = 0;
    int rootHeight = 0;
    int depth = 0;
};

ScreenGrabber::ScreenGrabber()
{
    // Only the X display the program shows its windows on is read: a program on the offscreen
    // platform keeps the pattern even where DISPLAY is set.
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    int screenNumber = 0;
    xcb_connection_t *xcb = xcb_connect(display, &screenNumber);
    // xcb_connect() reports failure through an object in an error state, which still has to go to
    // xcb_disconnect() to be freed.
    if (!xcb || xcb_connection_has_error(xcb)) {
        if (xcb)
            xcb_disconnect(xcb);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    // Steps to the screen that DISPLAY names: for ":0.1" screenNumber is 1 and the loop advances
    // once. rem is 0 when the server has fewer screens.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(xcb);
        return;
    }
    connection_ = std::make_unique<Connection>();
    connection_->xcb = xcb;
    connection_->root = it.data->root;
    connection_->rootWidth = it.data->width_in_pixels;
    connection_->rootHeight = it.data->height_in_pixels;
    connection_->depth = it.data->root_depth;
}

ScreenGrabber::~ScreenGrabber()
{
    if (connection_)
        xcb_disconnect(connection_->xcb);
}

bool ScreenGrabber::hasDisplay() const
{
    return connection_ != nullptr;
}

FramePtr ScreenGrabber::grab(int x, int y, int width, int height)
{
    // 24- and 32-bit roots give 4 bytes a pixel in Z format (B, G, R, X).
    if (!connection_ || (connection_->depth != 24 && connection_->depth != 32))
        return nullptr;
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(connection_->rootWidth, x + width);
    const int bottom = std::min(connection_->rootHeight, y + height);
    // Clears the lowest bit because the chroma planes have half the size. On a 1920-wide root, x =
    // 1801 and width = 200 give right = 1920, a span of 119 and w = 118.
    const int w = (right - left) & ~1;
    const int h = (bottom - top) & ~1;
    if (w <= 0 || h <= 0)
        return nullptr;

    xcb_get_image_cookie_t cookie = xcb_get_image(connection_->xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->root,
                                                  std::int16_t(left), std::int16_t(top), std::uint16_t(w),
                                                  std::uint16_t(h), ~0u);
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(connection_->xcb, cookie, &error);
    std::free(error);
    if (!reply)
        return nullptr;
    const int length = xcb_get_image_data_length(reply);
    const std::uint8_t *data = xcb_get_image_data(reply);
    FramePtr result;
    // With a reply shorter than four bytes a pixel the conversion would read past its end, so the
    // result stays null.
    if (length >= w * h * 4) {
        auto frame = std::make_shared<I420Frame>();
        frame->width = w;
        frame->height = h;
        frame->y.resize(std::size_t(w) * h);
        frame->u.resize(std::size_t(frame->chromaWidth()) * frame->chromaHeight());
        frame->v.resize(frame->u.size());
        // libyuv's "ARGB" is B, G, R, A in memory: the X server's little-endian layout.
        if (libyuv::ARGBToI420(data, w * 4, frame->y.data(), w, frame->u.data(), frame->chromaWidth(),
                               frame->v.data(), frame->chromaWidth(), w, h)
            == 0)
            result = std::move(frame);
    }
    std::free(reply);
    return result;
}

} // namespace mediaengine
