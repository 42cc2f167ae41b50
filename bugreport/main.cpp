// QorBugReport: started by a crashed program's crash guard with "/buginfo:"; see BugReport.h.
#include "BugReport.h"

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Nothing this process holds reaches the programs it starts, the crashed one's event included.
    constexpr unsigned kCloseRangeCloexec = 1u << 2;
    ::syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec);
    // This process outlives the crashed one, and with it often the reader of the output it
    // inherited: a log line written there must fail, not end the reporter before its restart.
    ::signal(SIGPIPE, SIG_IGN);
    return runBugReport(argc, argv);
}
