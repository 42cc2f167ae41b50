#pragma once
// A window that keeps the messages posted to it, and a wait that runs the event loop meanwhile.
#include "win32/msg/MessageWindow.h"
#include "win32/msg/Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace tessalytest {

struct Recorder
{
    std::vector<MSG> messages;
    win32::MessageWindow window{"TestRecorder", "", [this](MSG *msg, LRESULT *) {
                                    messages.push_back(*msg);
                                    return true;
                                }};
    int count(UINT message) const
    {
        int n = 0;
        for (const MSG &m : messages)
            n += m.message == message;
        return n;
    }
    // Waits until every message posted before the call has arrived: a marker posted now is
    // queued behind them. The marker is not kept.
    bool settle();
};

// Runs the event loop until `done` or the time-out; the final value of `done`.
inline bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

inline bool Recorder::settle()
{
    constexpr UINT kMarker = WM_USER + 0x7f00;
    if (win32::PostMessage(window.hwnd(), kMarker, 0, 0) != ERROR_SUCCESS)
        return false;
    const bool arrived = waitFor([this] { return count(kMarker) > 0; });
    messages.erase(std::remove_if(messages.begin(), messages.end(), [](const MSG &m) { return m.message == kMarker; }),
                   messages.end());
    return arrived;
}

} // namespace tessalytest
