/*
 * Copies a rectangle of the X screen into a bottom-up picture of 4 bytes a pixel and can blend the
 * mouse cursor over it. open must succeed first; it connects and notes which of the two optional
 * extensions answer. grab tries shared memory and falls back to a plain image request, so a
 * missing extension does not stop it. drawCursor reads the pixels it blends with, so it comes
 * after grab, on the same buffer and with the same size.
 */
#include "dshow/ScreenCapture.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dshow {

ScreenCapture::~ScreenCapture()
{
    // Detaching the segment is a request to the server, so it has to come before the disconnect.
    releaseSegment();
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool ScreenCapture::open()
{
    if (m_connection)
        return true;
    if (!std::getenv("DISPLAY"))
        return false;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    // xcb reports a failed connection through the error call, and even a failed one must be
    // disconnected to free it.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    // Steps to the screen the display name selected; rem reaches 0 when the server has no such
    // screen.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return false;
    }
    // Members are set only after the last failure return, so a failed open leaves m_connection
    // null and can be repeated.
    m_connection = c;
    m_root = it.data->root;
    m_screen = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
    if (xcb_shm_query_version_reply_t *r = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr)) {
        m_shm = true;
        std::free(r);
    }
    // The extension expects its version to be negotiated before other requests, so this query is
    // more than a test for its presence.
    if (xcb_xfixes_query_version_reply_t *r =
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr)) {
        m_xfixes = true;
        std::free(r);
    }
    return true;
}

bool ScreenCapture::ensureSegment(size_t bytes)
{
    // A segment that is large enough is reused, so repeated grabs of one size allocate only once.
    if (m_shmData && m_shmSize >= bytes)
        return true;
    releaseSegment();
    m_shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_shmId < 0)
        return false;
    void *data = shmat(m_shmId, nullptr, 0);
    // Marked for removal at once: the segment goes when both sides detach, also after a crash.
    shmctl(m_shmId, IPC_RMID, nullptr);
    if (data == reinterpret_cast<void *>(-1)) {
        m_shmId = -1;
        return false;
    }
    m_shmData = static_cast<BYTE *>(data);
    m_shmSize = bytes;
    m_segment = xcb_generate_id(m_connection);
    // The checked request waits for the server's answer. An error, as from a server on another
    // machine, undoes the local attachment and returns false, and grab uses the plain request.
    xcb_generic_error_t *error =
        xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, m_segment, std::uint32_t(m_shmId), 1));
    if (error) {
        std::free(error);
        shmdt(m_shmData);
        m_shmData = nullptr;
        m_shmSize = 0;
        m_segment = 0;
        return false;
    }
    return true;
}

// Copes with a half-built segment: each side is detached only if it was attached, and the fields
// return to their empty values.
void ScreenCapture::releaseSegment()
{
    if (m_segment && m_connection)
        xcb_shm_detach(m_connection, m_segment);
    m_segment = 0;
    if (m_shmData)
        shmdt(m_shmData);
    m_shmData = nullptr;
    m_shmSize = 0;
    m_shmId = -1;
}

bool ScreenCapture::grab(int x, int y, int width, int height, BYTE *bottomUp)
{
    if (!m_connection || width <= 0 || height <= 0 || !bottomUp)
        return false;
    const size_t rowBytes = size_t(width) * 4;
    // Whatever lies off the screen stays zero. A rectangle wholly outside it still succeeds, as an
    // all-zero picture.
    std::memset(bottomUp, 0, rowBytes * size_t(height));
    // The part of the rectangle that lies on the screen.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, m_screen.width()), y1 = std::min(y + height, m_screen.height());
    if (x1 <= x0 || y1 <= y0)
        return true;
    const int w = x1 - x0, h = y1 - y0;
    const BYTE *pixels = nullptr;
    xcb_get_image_reply_t *plain = nullptr;
    xcb_shm_get_image_reply_t *shmReply = nullptr;
    if (m_shm && ensureSegment(size_t(w) * size_t(h) * 4)) {
        shmReply = xcb_shm_get_image_reply(
            m_connection,
            xcb_shm_get_image(m_connection, m_root, std::int16_t(x0), std::int16_t(y0), std::uint16_t(w),
                              std::uint16_t(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            nullptr);
        if (shmReply)
            pixels = m_shmData;
    }
    if (!pixels) {
        plain = xcb_get_image_reply(m_connection,
                                    xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(x0),
                                                  std::int16_t(y0), std::uint16_t(w), std::uint16_t(h), ~0u),
                                    nullptr);
        // A screen with fewer than 4 bytes a pixel returns less data; refusing it keeps the copy
        // below from reading past the reply.
        if (!plain || xcb_get_image_data_length(plain) < w * h * 4) {
            std::free(plain);
            return false;
        }
        pixels = xcb_get_image_data(plain);
    }
    for (int row = 0; row < h; ++row) {
        const int target = (y0 - y) + row;             // row in the top-down picture
        // With x = -100, y = -50 and height 480, screen row 0 is row 50 of the picture, so it goes
        // to buffer row 480 - 1 - 50 = 429, starting 100 pixels in.
        BYTE *dst = bottomUp + size_t(height - 1 - target) * rowBytes + size_t(x0 - x) * 4;
        std::memcpy(dst, pixels + size_t(row) * size_t(w) * 4, size_t(w) * 4);
    }
    // The plain reply owns the memory pixels may point to, so it is freed only after the copy. One
    // or both pointers are null here, which free accepts.
    std::free(shmReply);
    std::free(plain);
    return true;
}

bool ScreenCapture::drawCursor(BYTE *bottomUp, int width, int height, int originX, int originY)
{
    if (!m_connection || !m_xfixes || !bottomUp)
        return false;
    xcb_xfixes_get_cursor_image_reply_t *c =
        xcb_xfixes_get_cursor_image_reply(m_connection, xcb_xfixes_get_cursor_image(m_connection), nullptr);
    if (!c)
        return false;
    const std::uint32_t *image = xcb_xfixes_get_cursor_image_cursor_image(c);
    const int left = c->x - originX, top = c->y - originY;
    for (int row = 0; row < c->height; ++row) {
        const int y = top + row;
        // Rows and columns outside the picture are skipped one by one, so a cursor across the edge
        // is drawn in part.
        if (y < 0 || y >= height)
            continue;
        BYTE *line = bottomUp + size_t(height - 1 - y) * size_t(width) * 4;
        for (int col = 0; col < c->width; ++col) {
            const int x = left + col;
            if (x < 0 || x >= width)
                continue;
            const std::uint32_t p = image[row * c->width + col]; // premultiplied ARGB
            const unsigned a = p >> 24;
            if (!a)
                continue;
            BYTE *d = line + size_t(x) * 4;
            const unsigned src[3] = {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
            // The colour already contains its alpha, so only the background is scaled. With a =
            // 128, a source of 100 over 200 gives 100 + 200 * 127 / 255 = 199. The fourth byte of
            // the pixel is left alone.
            for (int k = 0; k < 3; ++k)
                d[k] = BYTE(std::min(255u, src[k] + d[k] * (255 - a) / 255));
        }
    }
    std::free(c);
    return true;
}

} // namespace dshow
