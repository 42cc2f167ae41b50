// libqor_crash_trigger.so, loaded with LD_PRELOAD into a program under test: once the program has
// put a handler on SIGSEGV (its crash guard), and QOR_CRASH_AFTER_MS later, a thread of its own
// writes through a null pointer in qorCrashTriggerFire, so the program crashes the same way every
// time. LD_PRELOAD is taken out of the environment at load, so programs started from then on
// (the bug reporter, a restarted program) run without it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace {

int *volatile g_nowhere = nullptr;

bool crashHandlerInPlace()
{
    struct sigaction current {};
    return ::sigaction(SIGSEGV, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
           current.sa_handler != SIG_IGN;
}

} // namespace

extern "C" __attribute__((noinline, visibility("default"))) void qorCrashTriggerFire()
{
    *static_cast<volatile int *>(g_nowhere) = 0x51;
    std::abort(); // not reached
}

namespace {

void *waitAndFire(void *arg)
{
    const long delayMs = reinterpret_cast<long>(arg);
    for (int i = 0; i < 60000 && !crashHandlerInPlace(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    qorCrashTriggerFire();
    return nullptr;
}

__attribute__((constructor)) void startTrigger()
{
    ::unsetenv("LD_PRELOAD");
    const char *after = std::getenv("QOR_CRASH_AFTER_MS");
    if (!after)
        return;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, waitAndFire, reinterpret_cast<void *>(std::atol(after))) == 0)
        pthread_detach(thread);
}

} // namespace
