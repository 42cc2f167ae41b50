#pragma once
// A window that keeps the messages posted to it, and a wait that runs the event loop meanwhile.
#include "win32/msg/MessageWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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

} // namespace tessalytest
