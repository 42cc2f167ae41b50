#include "crash/CrashGuard.h"

#include "crash/ApiHooks.h"
#include "crash/SignalSafe.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace crash {

namespace {

constexpr std::size_t kModulePathUnits = 259; // MAX_PATH less the terminator
constexpr int kSlotCount = 8;                 // threads that can report at the same time
constexpr int kWaitSliceMs = 50;
constexpr std::size_t kAltStackSize = 64 * 1024;

// One crash's records, in the area below 4 GiB so that 32-bit fields can name them.
struct CrashSlot
{
    CrashInfoBlock info;
    CrashExceptionPointers pointers;
    siginfo_t signalInfo;
    ucontext_t context;
};

std::atomic<bool> g_installed{false};
CrashExtraBlock *g_extra = nullptr;
CrashSlot *g_slots = nullptr;
std::atomic<int> g_slotBusy[kSlotCount];
char g_reporterPath[PATH_MAX];
bool g_silent = false;
std::uint64_t g_processStartUs = 0; // CLOCK_BOOTTIME

__attribute__((tls_model("initial-exec"))) thread_local int t_inHandler = 0;

std::uint32_t address32(const void *p)
{
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(p));
}

std::uint32_t low32(std::uint64_t value)
{
    return std::uint32_t(value & 0xFFFFFFFFu);
}

std::uint64_t boottimeMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
}

// The whole of a small /proc file; empty when it cannot be read.
QByteArray readProcFile(const char *path)
{
    QByteArray bytes;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            bytes.append(buffer, int(n));
    }
    ::close(fd);
    return bytes;
}

// When this process started, from /proc/self/stat (clock ticks since boot, field 22).
std::uint64_t processStartMicroseconds()
{
    const QByteArray stat = readProcFile("/proc/self/stat");
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Fields after the command name start with field 3 (state).
    if (fields.size() < 20)
        return 0;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    const qulonglong start = fields.at(19).toULongLong();
    return ticks > 0 ? std::uint64_t(start) * 1000000u / std::uint64_t(ticks) : 0;
}

// Free address space of the process: its limit (or the user address space) less its size.
std::uint64_t availableVirtualBytes()
{
#if defined(__x86_64__)
    constexpr std::uint64_t kUserSpace = 0x00007FFFFFFFF000ull;
#elif defined(__aarch64__)
    constexpr std::uint64_t kUserSpace = 1ull << 48;
#else
    constexpr std::uint64_t kUserSpace = 0;
#endif
    std::uint64_t limit = kUserSpace;
    rlimit rl{};
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        limit = std::uint64_t(rl.rlim_cur);
    if (limit == 0)
        return 0;
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    std::uint64_t pages = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + std::uint64_t(text[i] - '0');
    const std::uint64_t size = pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
    return size < limit ? limit - size : 0;
}

// Memory whose addresses fit in 32 bits.
void *mapBelow4GiB(std::size_t size)
{
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS;
    if (sizeof(void *) == 4) {
        void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
#ifdef MAP_32BIT
    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, flags | MAP_32BIT, -1, 0);
    if (p != MAP_FAILED)
        return p;
#endif
    for (std::uintptr_t hint = 0x10000000; hint < 0xF0000000; hint += 0x10000000) {
        void *q = ::mmap(reinterpret_cast<void *>(hint), size, PROT_READ | PROT_WRITE, flags, -1, 0);
        if (q == MAP_FAILED)
            continue;
        if (reinterpret_cast<std::uintptr_t>(q) + size <= 0x100000000ull)
            return q;
        ::munmap(q, size);
    }
    return nullptr;
}

void markEnding()
{
    if (g_extra)
        __atomic_store_n(&g_extra->state, kStateEnding, __ATOMIC_SEQ_CST);
}

[[noreturn]] void endProcess()
{
    markEnding();
    ::_exit(0);
}

CrashSlot *claimSlot()
{
    for (int i = 0; i < kSlotCount; ++i) {
        int expected = 0;
        if (g_slotBusy[i].compare_exchange_strong(expected, 1))
            return &g_slots[i];
    }
    return nullptr;
}

void fillInfoBlock(CrashSlot &slot, std::uint32_t code, std::uint32_t flags, const siginfo_t *info,
                   const ucontext_t *context)
{
    std::memset(&slot, 0, sizeof slot);
    if (info)
        std::memcpy(&slot.signalInfo, info, sizeof slot.signalInfo);
    if (context) {
        std::memcpy(&slot.context, context, sizeof slot.context);
#if defined(__x86_64__)
        // The copy's floating-point pointer names the copy's own image, not the signal frame.
        if (context->uc_mcontext.fpregs) {
            std::memcpy(&slot.context.__fpregs_mem, context->uc_mcontext.fpregs, sizeof slot.context.__fpregs_mem);
            slot.context.uc_mcontext.fpregs = &slot.context.__fpregs_mem;
        }
#endif
    }

    CrashInfoBlock &block = slot.info;
    block.threadId = std::uint32_t(::syscall(SYS_gettid));
    block.threadEnvironment = low32(std::uint64_t(::pthread_self()));
    // The handler always ends the process, so no thread has had an earlier crash.
    block.crashCount = 1;
    const std::uint64_t now = boottimeMicroseconds();
    block.uptimeMicroseconds = now >= g_processStartUs ? now - g_processStartUs : 0;
    block.fatal = 1;
    fillExceptionRecord(block.exceptionRecord, code, flags, info, &slot.context);
    fillContext(block.context, slot.context);
    slot.pointers.signalInfo = address32(&slot.signalInfo);
    slot.pointers.context = address32(&slot.context);
    slot.pointers.threadPointer = std::uint64_t(::pthread_self());
    block.exceptionPointers = address32(&slot.pointers);
    block.extraBlock = address32(g_extra);
    block.availableVirtual = availableVirtualBytes();
}

// Starts the reporter on the records and waits until it signals the event or ends.
void runReporter(int event, const CrashInfoBlock &block)
{
    // Pointers as %p writes them for 32-bit Windows: every address named here is below 4 GiB.
    char bugInfo[200];
    char *end = appendText(bugInfo, "/buginfo:");
    end = appendHex(end, std::uint32_t(event), 8);
    *end++ = ':';
    end = appendHex(end, 0, 8); // no process handle: the reporter opens the process by its id
    *end++ = ':';
    end = appendHex(end, address32(&block), 8);
    *end++ = ':';
    end = appendDecimal(end, std::uint64_t(::getpid()));
    *end = '\0';
    char program[] = "bugreport";
    char silence[] = "/silence";
    char *argv[4] = {program, nullptr, nullptr, nullptr};
    int argc = 1;
    if (g_silent)
        argv[argc++] = silence;
    argv[argc++] = bugInfo;

    // The reporter starts with no signal blocked and the default action for the guarded ones.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t guarded;
    sigemptyset(&guarded);
    for (int s : kGuardedSignals)
        sigaddset(&guarded, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &guarded);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t reporter = 0;
    const int started = ::posix_spawn(&reporter, g_reporterPath, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return;
    // Where ptrace is restricted to ancestors, the reporter may still read this process.
    ::prctl(PR_SET_PTRACER, reporter, 0, 0, 0);

    // No time limit: a reporter that neither signals nor ends keeps this process waiting.
    const int reporterFd = int(::syscall(SYS_pidfd_open, reporter, 0));
    if (reporterFd >= 0) {
        pollfd p[2] = {{event, POLLIN, 0}, {reporterFd, POLLIN, 0}};
        while (::poll(p, 2, -1) < 0 && errno == EINTR) {
        }
        ::close(reporterFd);
        return;
    }
    // Without pidfds the reporter's end is seen by polling for it between waits on the event.
    for (;;) {
        pollfd p{event, POLLIN, 0};
        if (::poll(&p, 1, kWaitSliceMs) > 0 && (p.revents & POLLIN))
            return;
        int status = 0;
        const pid_t done = ::waitpid(reporter, &status, WNOHANG);
        if (done == reporter || (done < 0 && errno == ECHILD))
            return;
    }
}

[[noreturn]] void handleCrash(std::uint32_t code, std::uint32_t flags, const siginfo_t *info,
                              const ucontext_t *context)
{
    // A crash inside the handler ends the process at once.
    if (t_inHandler == 1)
        endProcess();
    t_inHandler = 1;

    CrashSlot *slot = claimSlot();
    if (!slot) {
        // Every slot reports already; the first report to finish ends the process.
        for (;;)
            ::pause();
    }
    // Without a signal the context is taken here: this frame and its callers stay on the stack
    // while the reporter reads it, a helper's frame would already be overwritten.
    ucontext_t own;
    if (!context) {
        ::getcontext(&own);
        context = &own;
    }
    fillInfoBlock(*slot, code, flags, info, context);

    // An inheritable manual-reset event: the reporter writes to it once it has what it needs.
    const int event = ::eventfd(0, 0);
    if (event >= 0 && ::access(g_reporterPath, X_OK) == 0)
        runReporter(event, slot->info);
    if (event >= 0)
        ::close(event);
    t_inHandler = 0;
    endProcess();
}

void crashTopLevelFilter(int signal, siginfo_t *info, void *context)
{
    handleCrash(exceptionCodeForSignal(signal, info ? info->si_code : 0), 0, info,
                static_cast<const ucontext_t *>(context));
}

void onTerminate()
{
    handleCrash(std::current_exception() ? kExceptionCppException : kExceptionFatalAppExit, kExceptionNoncontinuable,
                nullptr, nullptr);
}

void installAlternateStack()
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return; // the thread has one already
    void *memory = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    ::sigaltstack(&stack, nullptr);
}

std::size_t unitsWithTerminator(const std::u16string &text)
{
    return text.size() + 1;
}

// Writes the header and the five texts behind it.
void fillExtraBlock(CrashExtraBlock &block, std::uint32_t size, const GuardSetup &setup,
                    const std::u16string &moduleFile)
{
    std::memset(&block, 0, size);
    block.size = size;
    block.processId = std::uint32_t(::getpid());
    block.installThreadId = std::uint32_t(::syscall(SYS_gettid));
    block.one28 = 1;
    block.processEnvironment = low32(reinterpret_cast<std::uintptr_t>(environ));
    block.one560 = 1;
    block.installValue1 = setup.installValue1;
    block.installValue2 = setup.installValue2;
    block.installFlag = setup.flag != 0 ? 1 : 0;
    block.one713 = 1;
    block.firstArgument = setup.firstArgument;
    block.state = kStateRunning;

    const std::u16string *texts[] = {&setup.applicationName, &setup.productTitle, &setup.installModulePath,
                                     &setup.commandLine, &moduleFile};
    std::uint32_t *offsets[] = {&block.applicationNameOffset, &block.productTitleOffset,
                                &block.installModulePathOffset, &block.commandLineOffset,
                                &block.moduleFileNameOffset};
    auto *bytes = reinterpret_cast<unsigned char *>(&block);
    std::uint32_t offset = sizeof(CrashExtraBlock);
    for (int i = 0; i < 5; ++i) {
        *offsets[i] = offset;
        // Zero-filled above, so the terminating unit is there already.
        std::memcpy(bytes + offset, texts[i]->data(), texts[i]->size() * sizeof(char16_t));
        offset += std::uint32_t(unitsWithTerminator(*texts[i]) * sizeof(char16_t));
    }
}

} // namespace

bool crashGuardSetup(const GuardSetup &setup)
{
    if (g_installed.load())
        return false;
    if (setup.reporterPath.empty() || setup.reporterPath.size() >= sizeof g_reporterPath)
        return false;

    const std::u16string moduleFile = moduleFileName();
    std::size_t size = sizeof(CrashExtraBlock);
    for (const std::u16string *text : {&setup.applicationName, &setup.productTitle, &setup.installModulePath,
                                       &setup.commandLine, &moduleFile})
        size += unitsWithTerminator(*text) * sizeof(char16_t);
    if (size > 0xFFFFFFFFu)
        return false;
    const std::size_t extraSpace = (size + 63) & ~std::size_t(63);
    const std::size_t areaSize = extraSpace + sizeof(CrashSlot) * kSlotCount;
    void *area = mapBelow4GiB(areaSize);
    if (!area)
        return false;

    bool expected = false;
    if (!g_installed.compare_exchange_strong(expected, true)) {
        ::munmap(area, areaSize);
        return false;
    }
    std::memcpy(g_reporterPath, setup.reporterPath.c_str(), setup.reporterPath.size() + 1);
    g_silent = setup.silent;
    g_processStartUs = processStartMicroseconds();

    installApiHooks(crashTopLevelFilter);
    auto *extra = static_cast<CrashExtraBlock *>(area);
    fillExtraBlock(*extra, std::uint32_t(size), setup, moduleFile);
    g_slots = reinterpret_cast<CrashSlot *>(static_cast<unsigned char *>(area) + extraSpace);
    g_extra = extra;
    // The state word turns 5 when the process ends through exit().
    std::atexit(markEnding);

    installAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = crashTopLevelFilter;
    // SA_NODEFER lets a crash inside the handler reach it again, which then ends the process.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int s : kGuardedSignals)
        realSigaction(s, &action, nullptr);
    std::set_terminate(onTerminate);
    // No invalid-parameter handler: the C library has none, its checked functions abort (SIGABRT).
    return true;
}

bool isCrashGuardInstalled()
{
    return g_installed.load() && g_extra != nullptr;
}

const CrashExtraBlock *crashExtraBlock()
{
    return g_extra;
}

std::u16string moduleFileName()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::u16string();
    std::u16string path = QFile::decodeName(QByteArray(buffer, int(n))).toStdU16String();
    if (path.size() > kModulePathUnits)
        path.resize(kModulePathUnits);
    return path;
}

std::u16string processCommandLine()
{
    QString line;
    QList<QByteArray> arguments = readProcFile("/proc/self/cmdline").split('\0');
    // Every argument ends with a zero byte, which leaves one empty piece behind the last.
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    for (const QByteArray &bytes : arguments) {
        QString argument = QFile::decodeName(bytes);
        if (argument.isEmpty() || argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('\t')) ||
            argument.contains(QLatin1Char('"')))
            argument = QLatin1Char('"') + argument.replace(QLatin1Char('"'), QLatin1String("\\\"")) +
                       QLatin1Char('"');
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += argument;
    }
    return line.toStdU16String();
}

void onPureCall()
{
    // The text stays in this frame, which the reporter copies with the crashing thread's stack.
    static constexpr char16_t kText[] = u"Purecall handled.\r\n";
    char16_t text[4096];
    std::memcpy(text, kText, sizeof kText);
    asm volatile("" : : "r"(text) : "memory");
    handleCrash(kExceptionPureCall, kExceptionNoncontinuable, nullptr, nullptr);
}

} // namespace crash

// The C++ runtime calls this for a pure virtual call; without the guard it does what the
// runtime's own does.
extern "C" void __cxa_pure_virtual()
{
    if (crash::isCrashGuardInstalled())
        crash::onPureCall();
    crash::writeText(STDERR_FILENO, "pure virtual method called\n");
    std::terminate();
}
