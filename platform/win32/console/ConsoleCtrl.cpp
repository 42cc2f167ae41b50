/*
 * Carries SIGINT and SIGTERM out of signal context into a Qt event loop. onSignal writes the
 * signal number to a non-blocking pipe, and a QSocketNotifier on the read end calls the handler as
 * ordinary code, free of the limits on signal handlers. The pipe and the signalled flag belong to
 * the whole process; a later call replaces the notifier but keeps the pipe.
 */
#include "win32/console/ConsoleCtrl.h"

#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace win32 {
namespace {

int noticePipe[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

void onSignal(int sig)
{
    // The flag is never cleared and covers both signals, so SIGTERM after SIGINT counts as the
    // second one. The raised signal stays blocked until this handler returns, then takes its
    // default action.
    if (signalled) {
        std::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    signalled = sig;
    const char byte = char(sig);
    const ssize_t written = ::write(noticePipe[1], &byte, 1);
    (void)written; // nothing is safe to do about a full pipe here; one byte is all it needs
}

bool install(int sig)
{
    struct sigaction current = {};
    if (::sigaction(sig, nullptr, &current) != 0)
        return false;
    if (sig == SIGINT && current.sa_handler == SIG_IGN)
        return true;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(sig, &action, nullptr) == 0;
}

} // namespace

bool SetConsoleCtrlHandler(QObject *context, ConsoleCtrlHandler handler)
{
    static QPointer<QSocketNotifier> notifier;
    // The pipe must exist before install() runs, since onSignal writes to it.
    if (noticePipe[0] < 0 && ::pipe2(noticePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning().noquote() << "SetConsoleCtrlHandler: no notice pipe:" << qt_error_string(errno);
        return false;
    }
    // The QPointer is null when the old context has already deleted its notifier, so nothing is
    // deleted twice.
    delete notifier;
    notifier = new QSocketNotifier(noticePipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        char byte = 0;
        int sig = 0;
        // Empties the pipe, or the notifier would fire again at once; the last signal read wins.
        while (::read(noticePipe[0], &byte, 1) == 1)
            sig = byte;
        if (sig == 0)
            return;
        qInfo().noquote() << "SetConsoleCtrlHandler: signal" << sig << "asks the program to end";
        handler(sig == SIGINT ? CTRL_C_EVENT : CTRL_LOGOFF_EVENT);
    });
    if (!install(SIGINT) || !install(SIGTERM)) {
        qWarning().noquote() << "SetConsoleCtrlHandler: signal handlers not set:" << qt_error_string(errno);
        return false;
    }
    return true;
}

} // namespace win32
