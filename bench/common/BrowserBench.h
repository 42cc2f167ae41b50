#pragma once
// The embedded browser's start in a benchmark (run under testing/xvfb/qor-xvfb): without the
// GPU, the browser's own preparation before the application object, then its start.
#include "modules/cef-web-view/CefManager.h"
#include "modules/cef-web-view/CefWebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace qorbench {

// The application with the browser started; null (and a line on stderr) when it did not start.
inline std::unique_ptr<QApplication> startBrowserApplication(int &argc, char **argv, const char *benchmark)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-gpu --no-zygote");
    CefPrepareApplication();
    auto app = std::make_unique<QApplication>(argc, argv);
    CefWebView::initialize();
    if (!CefManager::instance()->isAvailable()) {
        std::fprintf(stderr, "%s: the browser did not start (run it under testing/xvfb/qor-xvfb)\n", benchmark);
        return nullptr;
    }
    return app;
}

// The page's and the browser's events handled for that long.
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Handles events until `done` holds or the limit ran out; whether it holds.
inline bool waitFor(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        runEventsFor(5);
    return done();
}

} // namespace qorbench
