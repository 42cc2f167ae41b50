#include "win/MessageLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace legacy {

namespace {

struct ThreadLoops
{
    std::vector<QEventLoop *> stack; // innermost last
    bool quit = false;
    int exitCode = 0;
};

thread_local ThreadLoops t_loops;

// Ends the innermost loop once the messages queued before now have been handled.
void queueQuitDelivery()
{
    QTimer::singleShot(0, [] {
        ThreadLoops &t = t_loops;
        if (t.quit && !t.stack.empty())
            t.stack.back()->exit(0);
    });
}

int runLoop(QEventLoop &loop)
{
    ThreadLoops &t = t_loops;
    t.stack.push_back(&loop);
    loop.exec();
    t.stack.pop_back();
    return 0;
}

} // namespace

bool quitPending()
{
    return t_loops.quit;
}

int RunMessageLoop()
{
    ThreadLoops &t = t_loops;
    if (!t.quit) {
        QEventLoop loop;
        runLoop(loop);
    }
    // This loop takes WM_QUIT: the loop that called it goes on.
    t.quit = false;
    return t.exitCode;
}

bool ModalLoop::run()
{
    if (m_running)
        return false;
    if (!m_ended && !t_loops.quit) {
        m_running = true;
        runLoop(m_loop);
        m_running = false;
    }
    // WM_QUIT stays for the loops outside this one.
    if (t_loops.quit)
        queueQuitDelivery();
    const bool ended = m_ended;
    m_ended = false;
    return ended;
}

void ModalLoop::end()
{
    m_ended = true;
    if (m_running)
        m_loop.exit(0);
}

} // namespace legacy

void PostQuitMessage(int exitCode)
{
    legacy::ThreadLoops &t = legacy::t_loops;
    t.quit = true;
    t.exitCode = exitCode;
    legacy::queueQuitDelivery();
}
