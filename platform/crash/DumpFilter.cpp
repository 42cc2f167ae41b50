/*
 * Installs a handler for the guarded signals that writes a text dump into a fixed folder and then
 * ends the process. The install functions store the folder, and for the two special forms a
 * program name or a notify function, in fixed globals, because the handler reads its settings from
 * there. The handler picks one of three file name forms, writes the signal, registers, backtrace
 * and memory map in that order, and reports the outcome on stderr and to the notify function if
 * one is set.
 */
#include "crash/DumpFilter.h"

#include "crash/ApiHooks.h"
#include "crash/SignalSafe.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace crash {

namespace {

// Counts the terminating zero, so a folder may have at most 259 bytes.
constexpr std::size_t kFolderCapacity = 260;
// Counts the terminating zero, so a program name may have at most 63 bytes.
constexpr std::size_t kProgramCapacity = 64;
char g_folder[kFolderCapacity];
// A program's own dump names ("Nimbara_<program>_<seconds>.dmp") when set.
char g_program[kProgramCapacity];
// The time-named form and its notice, when set.
bool g_timeNamed = false;
DumpNotify g_notify = nullptr;
// Static, because the kernel uses this memory for as long as the handler stays installed. A
// separate stack lets the handler run even when the thread's own stack has overflowed.
char g_altStack[64 * 1024];

struct NamedRegister
{
    const char *name;
    int index;
};

#if defined(__x86_64__)
const NamedRegister kRegisters[] = {
    {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},
    {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP}, {"r8", REG_R8},   {"r9", REG_R9},
    {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14},
    {"r15", REG_R15}, {"rip", REG_RIP}, {"eflags", REG_EFL}, {"csgsfs", REG_CSGSFS}, {"err", REG_ERR},
    {"trapno", REG_TRAPNO}, {"oldmask", REG_OLDMASK}, {"cr2", REG_CR2},
};
#endif

void writeRegisters(int fd, const void *context)
{
    writeText(fd, "registers:\n");
#if defined(__x86_64__)
    // Without a context the section consists of its heading only.
    if (!context)
        return;
    const greg_t *gregs = static_cast<const ucontext_t *>(context)->uc_mcontext.gregs;
    for (const NamedRegister &r : kRegisters) {
        char line[64];
        char *end = appendText(line, r.name);
        end = appendText(end, "=0x");
        end = appendHex(end, std::uint64_t(gregs[r.index]), 16);
        *end++ = '\n';
        // The line has no terminating zero; its length comes from the end pointer that each append
        // moves on.
        writeAll(fd, line, std::size_t(end - line));
    }
#else
    (void)context;
#endif
}

// Runs on the crashing thread and does not return: it leaves through _exit, which skips atexit
// functions and static destructors. The exit code follows the shell's convention, so SIGSEGV (11)
// ends with 139.
void onFatalSignal(int sig, siginfo_t *info, void *context)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // Holds the longest folder and program name, with 64 bytes left for the fixed text, the digits
    // and the terminating zero.
    char path[kFolderCapacity + kProgramCapacity + 64];
    // The time-named form wins over a program name, and the full date form is used when neither is
    // set.
    const bool named = g_timeNamed
        ? formatTimeDumpFileName(path, sizeof path, g_folder, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                 local.tm_min, local.tm_sec)
        : g_program[0]
        ? formatProgramDumpFileName(path, sizeof path, g_folder, g_program, std::int64_t(now.tv_sec))
        : formatDumpFileName(path, sizeof path, g_folder, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour, local.tm_min, local.tm_sec, int(now.tv_nsec / 1000000));
    // A name that does not fit writes no file and sends no notice; the process still ends below.
    if (named) {
        // An existing file of the same name is emptied and reused. A file created here can be read
        // and written by its owner only.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            char message[sizeof path + 32];
            // Taken before the calls below, which may change errno.
            const int error = errno;
            std::snprintf(message, sizeof message, "Create File %s Failed %d\n", path, error);
            writeText(STDERR_FILENO, message);
            if (g_notify)
                g_notify(path, 0, error);
        } else {
            char header[160];
            std::snprintf(header, sizeof header, "signal=%d code=%d address=%p pid=%d tid=%ld\n", sig,
                          info ? info->si_code : 0, info ? info->si_addr : nullptr, int(::getpid()),
                          long(::syscall(SYS_gettid)));
            bool written = writeText(fd, header);
            writeRegisters(fd, context);
            // The write stands before "&& written" so that this heading is attempted even when the
            // header line failed. The registers and the backtrace lines do not count towards the
            // result.
            written = writeText(fd, "backtrace:\n") && written;
            void *frames[64];
            const int count = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, count, fd);
            written = writeText(fd, "maps:\n") && copyFileTo("/proc/self/maps", fd) && written;
            // Read before close, which may set errno itself.
            const int error = written ? 0 : errno;
            ::close(fd);
            if (g_notify)
                g_notify(path, written ? 2 : 1, error);
            if (written) {
                writeText(STDERR_FILENO, "Create Dump File Success!\n");
            } else {
                char message[64];
                std::snprintf(message, sizeof message, "MiniDumpWriteDump Failed: %d\n", error);
                writeText(STDERR_FILENO, message);
            }
        }
    }
    // Like the Windows filter's "execute handler": the process ends here.
    ::_exit(128 + sig);
}

} // namespace

bool formatDumpFileName(char *out, std::size_t size, const char *folder, int year, int month, int day, int hour,
                        int minute, int second, int millisecond)
{
    // The milliseconds are not padded: 5 March 2024, 07:08:09 and 5 ms gives
    // "2024-03-05_07-08-09_5.dmp".
    const int n = std::snprintf(out, size, "%s/%04d-%02d-%02d_%02d-%02d-%02d_%d.dmp", folder, year, month, day, hour,
                                minute, second, millisecond);
    // snprintf returns the length it needed without the terminating zero, so n equal to size
    // already means a cut name. With size 30, a name of 29 characters fits and one of 30 does not.
    return n > 0 && std::size_t(n) < size;
}

bool formatProgramDumpFileName(char *out, std::size_t size, const char *folder, const char *program,
                               std::int64_t secondsSinceEpoch)
{
    const int n = std::snprintf(out, size, "%s/Nimbara_%s_%lld.dmp", folder, program, (long long)secondsSinceEpoch);
    return n > 0 && std::size_t(n) < size;
}

bool formatTimeDumpFileName(char *out, std::size_t size, const char *folder, int month, int day, int hour,
                            int minute, int second)
{
    const int n = std::snprintf(out, size, "%s/%02d-%02d %02d-%02d-%02d.dmp", folder, month, day, hour, minute, second);
    return n > 0 && std::size_t(n) < size;
}

bool installTimeNamedDumpFilter(const std::string &folder, DumpNotify notify)
{
    // A refused folder returns here and leaves the notify function and the name form unchanged.
    if (!installTopLevelDumpFilter(folder))
        return false;
    g_notify = notify;
    g_timeNamed = true;
    return true;
}

bool installProgramDumpFilter(const std::string &folder, const std::string &program)
{
    // An empty name would select the default form in the handler, which tests the first byte, and
    // a "/" would move the file to another folder.
    if (program.empty() || program.size() >= kProgramCapacity || program.find('/') != std::string::npos)
        return false;
    if (!installTopLevelDumpFilter(folder))
        return false;
    // The extra byte is the terminating zero.
    std::memcpy(g_program, program.c_str(), program.size() + 1);
    return true;
}

bool installTopLevelDumpFilter(const std::string &folder)
{
    if (folder.empty() || folder.size() >= kFolderCapacity)
        return false;
    std::memcpy(g_folder, folder.c_str(), folder.size() + 1);

    // backtrace() loads libgcc on first use; do it now, not inside the handler.
    void *warm[1];
    ::backtrace(warm, 1);

    // sigaltstack applies to the calling thread alone; a thread without an alternate stack of its
    // own runs the handler on its normal stack.
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_RESETHAND restores the signal's default action on entry, so the same fault inside the
    // handler ends the process instead of starting the handler again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kGuardedSignals)
        ::sigaction(sig, &action, nullptr);
    return true;
}

} // namespace crash
