/*
 * Simulates a desktop grabber behind a C interface. The setters store the target and frame rate in
 * one process-wide Library object; a thread begun by start_capture copies them each round, draws a
 * pattern picture of that size and passes it to the registered handler. Settings and handlers have
 * separate mutexes, so a slow handler does not block the setters. Stopping joins the thread, so
 * neither it nor uninit may be called from inside the frame handler. Apart from the test controls,
 * the exported calls are also written to the call journal.
 */
#include "media/zego/ZegoScreenCapture.h"

#include "media/engine/CallJournal.h"
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"

#include "win32/msg/Messages.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

template <typename... Args>
void record(const char *name, const Args &...args)
{
    mediaengine::CallJournal::of("zego").record(name, args...);
}

// The library's state; the handlers are called only under handlerMutex, so unregistering
// waits for a call in progress.
struct Library
{
    // Guards the settings from fps down to starts; the handlers below have their own mutex.
    std::mutex mutex;
    int fps = 15;
    int x = 0, y = 0, width = 0, height = 0;
    // The captured window (0: a screen region); its frames show "window-<handle>" as their user.
    std::uint64_t window = 0;
    std::set<std::uint64_t> excluded;
    int starts = 0;

    std::mutex handlerMutex;
    zego_screencapture_captured_frame_available_notify_func frameHandler = nullptr;
    void *frameUser = nullptr;
    zego_screencapture_capture_error_notify_func errorHandler = nullptr;
    void *errorUser = nullptr;

    // Joinable from a start until the matching stop. The flag below decides who may start or join
    // it.
    std::thread thread;
    std::atomic<bool> capturing{false};
    std::mutex wakeMutex;
    std::condition_variable wake;

    void run();
    void stop();
};

// Created on first use and never destroyed, so its mutexes stay valid until the process ends,
// whatever the order of static destruction.
Library &library()
{
    static auto *lib = new Library();
    return *lib;
}

// The capture thread's loop. Settings are copied once a round, so a change made while capturing
// shows from the next frame on, and the settings mutex is free again before the handler runs.
void Library::run()
{
    std::uint32_t frameNumber = 0;
    while (capturing) {
        int w = 0, h = 0, rate = 15;
        std::uint64_t target = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // I420 needs even sizes: 401x300 is captured as 400x300.
            w = width & ~1;
            h = height & ~1;
            // At least 1, because the wait below divides by it.
            rate = std::max(1, fps);
            target = window;
        }
        // Smaller targets give no frame, but the loop goes on. With the initial size of 0x0
        // nothing is delivered until a target is set.
        if (w >= 64 && h >= 64) {
            const std::string shown =
                target ? "window-" + std::to_string(target) : mediaengine::Engine::instance().userId();
            const mediaengine::FramePtr frame =
                mediaengine::makePatternFrame(shown, ++frameNumber, QDateTime::currentMSecsSinceEpoch(), w, h);
            const QImage image = mediaengine::toImage(*frame).convertToFormat(QImage::Format_ARGB32);
            zego_screencapture_video_frame_format format{};
            format.width = image.width();
            format.height = image.height();
            format.strides[0] = int(image.bytesPerLine());
            format.video_pixel_format = 4;
            // Held during the call, so the handler must not register handlers itself: the mutex is
            // not recursive.
            std::lock_guard<std::mutex> lock(handlerMutex);
            // The pixels belong to a local image and are gone after the call; a handler that needs
            // them later must copy them. At 400x300 the stride is 1600 and the length 480000
            // bytes.
            if (frameHandler)
                frameHandler(reinterpret_cast<const char *>(image.constBits()), unsigned(image.sizeInBytes()), &format,
                             (unsigned long long)QDateTime::currentMSecsSinceEpoch(), 1000, frameUser);
        }
        std::unique_lock<std::mutex> lock(wakeMutex);
        // One frame period in whole milliseconds, 66 at 15 frames a second. The predicate ends the
        // wait early once stop has cleared the flag.
        wake.wait_for(lock, std::chrono::milliseconds(1000 / rate), [this] { return !capturing; });
    }
}

// The exchange lets one caller through to the join; without a running capture it does nothing.
// After the join no further frame is delivered.
void Library::stop()
{
    if (!capturing.exchange(false))
        return;
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

} // namespace

void zego_screencapture_set_log_level(int level, const char *folder)
{
    record("zego_screencapture_set_log_level", level, folder);
}

void zego_screencapture_init()
{
    record("zego_screencapture_init");
    std::lock_guard<std::mutex> lock(library().mutex);
    // Only the start count is reset. Target, rate, handlers and exclusions stay as earlier calls
    // left them.
    library().starts = 0;
}

void zego_screencapture_uninit()
{
    record("zego_screencapture_uninit");
    // Ends the capture thread but keeps the handlers registered, so callers clear them with a null
    // handler.
    library().stop();
}

void zego_screencapture_reg_captured_frame_available_notify(
    zego_screencapture_captured_frame_available_notify_func handler, void *user_data)
{
    record("zego_screencapture_reg_captured_frame_available_notify", handler ? "set" : "null");
    // Handler and user data change together under the lock. Once this returns, the previous pair
    // is no longer in use and its user data may be freed.
    std::lock_guard<std::mutex> lock(library().handlerMutex);
    library().frameHandler = handler;
    library().frameUser = user_data;
}

void zego_screencapture_reg_capture_error_notify(zego_screencapture_capture_error_notify_func handler,
                                                 void *user_data)
{
    record("zego_screencapture_reg_capture_error_notify", handler ? "set" : "null");
    std::lock_guard<std::mutex> lock(library().handlerMutex);
    library().errorHandler = handler;
    library().errorUser = user_data;
}

void zego_screencapture_enable_click_animation(int enable)
{
    record("zego_screencapture_enable_click_animation", enable);
}

void zego_screencapture_set_fps(int fps)
{
    record("zego_screencapture_set_fps", fps);
    std::lock_guard<std::mutex> lock(library().mutex);
    library().fps = fps;
}

namespace {

// Both returned for a window and compared with the name given to set_target_screen, so one call's
// answer is valid input for the other.
constexpr const char *kPrimaryScreen = "screen0";
// The stand-in cannot measure another process's window: a window target is captured at this size.
constexpr int kWindowTargetWidth = 640, kWindowTargetHeight = 480;

// Falls back to 1280x720 when there is no GUI application or no screen, so a console process can
// still capture.
QSize primaryScreenSize()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        return QGuiApplication::primaryScreen()->geometry().size();
    return QSize(1280, 720);
}

// Size and window are written under one lock, so the capture thread never pairs a new window with
// an old size. Callers must not hold the mutex.
void setTarget(int width, int height, std::uint64_t window)
{
    std::lock_guard<std::mutex> lock(library().mutex);
    library().x = 0;
    library().y = 0;
    library().width = width;
    library().height = height;
    library().window = window;
}

} // namespace

int zego_screencapture_set_target_window(void *window)
{
    record("zego_screencapture_set_target_window", reinterpret_cast<std::uintptr_t>(window));
    const auto handle = std::uint64_t(reinterpret_cast<std::uintptr_t>(window));
    // Clearing the window keeps the size: after a window target, capture goes on at 640x480 with
    // the engine user's pattern.
    if (!window) {
        std::lock_guard<std::mutex> lock(library().mutex);
        library().window = 0;
        return 1;
    }
    // Refused before anything is stored, so the former target stays in force.
    if (!win32::IsWindow(HWND(handle)))
        return 0;
    setTarget(kWindowTargetWidth, kWindowTargetHeight, handle);
    return 1;
}

int zego_screencapture_set_target_window_mode(int mode)
{
    record("zego_screencapture_set_target_window_mode", mode);
    return 1;
}

const char *zego_screencapture_get_window_screen(void *window)
{
    record("zego_screencapture_get_window_screen", reinterpret_cast<std::uintptr_t>(window));
    if (!window || !win32::IsWindow(HWND(reinterpret_cast<std::uintptr_t>(window))))
        return nullptr;
    return kPrimaryScreen;
}

int zego_screencapture_set_target_screen(const char *screen)
{
    record("zego_screencapture_set_target_screen", screen ? screen : "null");
    // Compared by content; a null or unknown name leaves the target as it was.
    if (!screen || std::string(screen) != kPrimaryScreen)
        return 0;
    const QSize size = primaryScreenSize();
    setTarget(size.width(), size.height(), 0);
    return 1;
}

void zego_screencapture_activate_window_when_capturing(int activate)
{
    record("zego_screencapture_activate_window_when_capturing", activate);
}

void zego_screencapture_set_target_rect(void *, int x, int y, int width, int height)
{
    record("zego_screencapture_set_target_rect", x, y, width, height);
    std::lock_guard<std::mutex> lock(library().mutex);
    library().x = x;
    library().y = y;
    library().width = width;
    library().height = height;
    // A rectangle replaces a window target; otherwise the frames would go on showing the window's
    // pattern.
    library().window = 0;
}

void zego_screencapture_set_cursor_visible(int visible)
{
    record("zego_screencapture_set_cursor_visible", visible);
}

int zego_screencapture_start_capture()
{
    record("zego_screencapture_start_capture");
    Library &lib = library();
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        // Counted before the running check, so a start during a capture counts too.
        ++lib.starts;
    }
    // A second start reports success without a new thread; assigning over a joinable std::thread
    // would end the process.
    if (lib.capturing.exchange(true))
        return 0;
    lib.thread = std::thread([&lib] { lib.run(); });
    return 0;
}

void zego_screencapture_stop_capture()
{
    record("zego_screencapture_stop_capture");
    library().stop();
}

void zego_screencapture_set_excluded_windows(const std::uint64_t *windows, int count, int add)
{
    record("zego_screencapture_set_excluded_windows", count, add);
    std::lock_guard<std::mutex> lock(library().mutex);
    // A null list changes nothing. The handles form a set, so adding 5 twice counts once and
    // removing an absent one has no effect.
    for (int i = 0; windows && i < count; ++i) {
        if (add)
            library().excluded.insert(windows[i]);
        else
            library().excluded.erase(windows[i]);
    }
}

int zego_screencapture_test_excluded_count()
{
    std::lock_guard<std::mutex> lock(library().mutex);
    return int(library().excluded.size());
}

void zego_screencapture_test_raise_error(int error)
{
    // The handler runs on a thread made for this call. The join means the report is complete on
    // return, whether or not a capture is running.
    std::thread([error] {
        Library &lib = library();
        std::lock_guard<std::mutex> lock(lib.handlerMutex);
        if (lib.errorHandler)
            lib.errorHandler(error, lib.errorUser);
    }).join();
}

int zego_screencapture_test_start_count()
{
    std::lock_guard<std::mutex> lock(library().mutex);
    return library().starts;
}
