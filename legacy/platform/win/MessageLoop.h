#pragma once
// The thread's message loop as the legacy programs run it: RunMessageLoop handles messages until
// WM_QUIT and returns its exit code; as on Windows, WM_QUIT is taken once the messages waiting in
// the queue have been handled. A modal loop (a dialog's) ends on its own end() or on WM_QUIT, which it leaves for the
// loop outside it, so one PostQuitMessage ends every loop of the thread.
#include "win/WinDef.h"

#include <QEventLoop>

// Queues WM_QUIT for the calling thread.
void PostQuitMessage(int exitCode);

namespace legacy {

// Runs until WM_QUIT (or at once when one is waiting); its exit code.
int RunMessageLoop();

class ModalLoop
{
public:
    // Runs until end() or WM_QUIT; true when end() ended it.
    bool run();
    // Ends the running loop after the current message (or the next run at once).
    void end();

private:
    QEventLoop m_loop;
    bool m_ended = false;
    bool m_running = false;
};

// Whether WM_QUIT ended the thread's innermost loop and is still to reach the outer ones.
bool quitPending();

} // namespace legacy
