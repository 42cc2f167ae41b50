#pragma once
// The guard's hold on the signal handlers: this layer provides sigaction() and signal() for the
// whole program (symbol interposition; the C library's own functions stay callable through
// dlsym(RTLD_NEXT)). Before installApiHooks they only pass calls on; afterwards a request to set
// another handler for a guarded signal is ignored and reports the default action as the old one.
#include <csignal>

namespace crash {

using SignalHandler = void (*)(int, siginfo_t *, void *);

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
bool isGuardedSignal(int signal);

// Once: from now on only `guardHandler` may be set for the guarded signals.
void installApiHooks(SignalHandler guardHandler);

// The C library's sigaction, for the guard's own settings.
int realSigaction(int signal, const struct sigaction *action, struct sigaction *previous);

} // namespace crash
