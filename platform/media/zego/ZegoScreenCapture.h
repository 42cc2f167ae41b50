#pragma once
// The ZEGO screen capture library (libZegoScreenCapture.so): on its own thread it grabs the
// target rectangle of the desktop (here: the engine's screen pattern at that size) and hands each
// frame, 32-bit BGRA, to the registered handler; errors go to the error handler on that thread.
// Excluded windows are only recorded.
#include <cstdint>

#define ZEGOSCREENCAPTURE_API extern "C" __attribute__((visibility("default")))

struct zego_screencapture_video_frame_format
{
    int width;
    int height;
    int strides[4];
    int rotation;
    int video_pixel_format; // 4: 32-bit BGRA
};

typedef void (*zego_screencapture_captured_frame_available_notify_func)(
    const char *data, unsigned int length, const zego_screencapture_video_frame_format *format,
    unsigned long long reference_time, unsigned int reference_time_scale, void *user_data);
// Codes from 1: 1 unexpected, 2 no target, 3 invalid target, 4 capture failed.
typedef void (*zego_screencapture_capture_error_notify_func)(int error, void *user_data);

ZEGOSCREENCAPTURE_API void zego_screencapture_set_log_level(int level, const char *folder);
ZEGOSCREENCAPTURE_API void zego_screencapture_init();
ZEGOSCREENCAPTURE_API void zego_screencapture_uninit();
ZEGOSCREENCAPTURE_API void zego_screencapture_reg_captured_frame_available_notify(
    zego_screencapture_captured_frame_available_notify_func handler, void *user_data);
ZEGOSCREENCAPTURE_API void zego_screencapture_reg_capture_error_notify(
    zego_screencapture_capture_error_notify_func handler, void *user_data);
ZEGOSCREENCAPTURE_API void zego_screencapture_enable_click_animation(int enable);
ZEGOSCREENCAPTURE_API void zego_screencapture_set_fps(int fps);
// Non-zero when taken; a window that does not exist is refused (0). Null clears the window target.
// The stand-in shows a captured window as the pattern of the user "window-<handle>".
ZEGOSCREENCAPTURE_API int zego_screencapture_set_target_window(void *window);
// How a target window is captured; non-zero when taken.
ZEGOSCREENCAPTURE_API int zego_screencapture_set_target_window_mode(int mode);
// The name of the screen showing the window (owned by the library), null when there is none.
// Every window lies on the primary screen, "screen0".
ZEGOSCREENCAPTURE_API const char *zego_screencapture_get_window_screen(void *window);
// Captures the whole named screen; 0 for a name that is no screen.
ZEGOSCREENCAPTURE_API int zego_screencapture_set_target_screen(const char *screen);
// Whether a captured window is brought to the front.
ZEGOSCREENCAPTURE_API void zego_screencapture_activate_window_when_capturing(int activate);
ZEGOSCREENCAPTURE_API void zego_screencapture_set_target_rect(void *screen, int x, int y, int width, int height);
ZEGOSCREENCAPTURE_API void zego_screencapture_set_cursor_visible(int visible);
ZEGOSCREENCAPTURE_API int zego_screencapture_start_capture();
ZEGOSCREENCAPTURE_API void zego_screencapture_stop_capture();
// add 1 adds the windows to the exclusion, 0 removes them.
ZEGOSCREENCAPTURE_API void zego_screencapture_set_excluded_windows(const std::uint64_t *windows, int count, int add);

// ---- test control ----
// The windows excluded now.
ZEGOSCREENCAPTURE_API int zego_screencapture_test_excluded_count();
// Reports the error code to the error handler from the library's thread.
ZEGOSCREENCAPTURE_API void zego_screencapture_test_raise_error(int error);
// Number of start_capture calls since init.
ZEGOSCREENCAPTURE_API int zego_screencapture_test_start_count();
