#include "crash/ApiHooks.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>

namespace crash {

namespace {

using SigactionFunction = int (*)(int, const struct sigaction *, struct sigaction *);
using SignalFunction = sighandler_t (*)(int, sighandler_t);

std::atomic<SignalHandler> g_guardHandler{nullptr};
std::atomic<SigactionFunction> g_sigaction{nullptr};
std::atomic<SignalFunction> g_signal{nullptr};

// Looked up on first use: shared libraries may set handlers before this program's own
// initialisers run.
template <typename Function>
Function next(std::atomic<Function> &slot, const char *name)
{
    Function f = slot.load(std::memory_order_acquire);
    if (!f) {
        f = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
        slot.store(f, std::memory_order_release);
    }
    return f;
}

// And once more while this library loads, before the program has other threads: a child forked
// while another thread loads a library must not look them up (the loader's lock stays held in
// the child), and a process start sets SIGPIPE in the child before it runs the program.
const bool g_resolvedAtLoad = [] {
    next(g_sigaction, "sigaction");
    next(g_signal, "signal");
    return true;
}();

bool refused(int signal, SignalHandler wanted)
{
    const SignalHandler guard = g_guardHandler.load(std::memory_order_acquire);
    return guard && isGuardedSignal(signal) && wanted != guard;
}

} // namespace

bool isGuardedSignal(int signal)
{
    for (int s : kGuardedSignals) {
        if (s == signal)
            return true;
    }
    return false;
}

void installApiHooks(SignalHandler guardHandler)
{
    // Resolve both now, while nothing has crashed.
    next(g_sigaction, "sigaction");
    next(g_signal, "signal");
    SignalHandler expected = nullptr;
    g_guardHandler.compare_exchange_strong(expected, guardHandler);
}

int realSigaction(int signal, const struct sigaction *action, struct sigaction *previous)
{
    const SigactionFunction f = next(g_sigaction, "sigaction");
    if (!f) {
        errno = ENOSYS;
        return -1;
    }
    return f(signal, action, previous);
}

} // namespace crash

// The program's sigaction and signal. Queries and other signals pass through unchanged.
// A raw rt_sigaction system call is not seen here: only the library calls are replaced, as the
// guard replaces only the filter-setting function, and a system call cannot be interposed.
extern "C" int sigaction(int signal, const struct sigaction *action, struct sigaction *previous) noexcept
{
    if (action && crash::refused(signal, (action->sa_flags & SA_SIGINFO) ? action->sa_sigaction : nullptr)) {
        // Refused quietly, as the guard's filter setter does: an error would make a library that
        // checks the result stop or give up its own set-up, while its handler is never called anyway.
        if (previous) {
            std::memset(previous, 0, sizeof *previous);
            previous->sa_handler = SIG_DFL;
        }
        return 0;
    }
    return crash::realSigaction(signal, action, previous);
}

extern "C" sighandler_t signal(int signal, sighandler_t handler) noexcept
{
    if (crash::refused(signal, nullptr))
        return SIG_DFL;
    const auto f = crash::next(crash::g_signal, "signal");
    if (!f) {
        errno = ENOSYS;
        return SIG_ERR;
    }
    return f(signal, handler);
}
