// A program that really crashes, for the crash handling tests.
//   crash_peer dump <folder> <kind>                    the dump filter on <folder>, then <kind>
//   crash_peer guard <reporter> <kind> [options...]    the crash guard with that reporter, then <kind>
//   crash_peer                                         started again by a reporter: writes its
//                                                      arguments and open descriptors to the file
//                                                      $QOR_RESTART_MARKER
// Kinds: segv, abort, fpe, ill, throw, terminate, purecall, thread (segv on another thread),
// displaced (tries to replace the handlers first, then segv), exit (a normal exit), twice (a second
// set-up); segv-a and segv-b (one write through null in crashHere, reached from two call sites),
// segv-other (the same in crashElsewhere), deep (crashHere below 200 frames of recursion), nocfi
// (a write through null in code without call frame information, called from callSiteNoCfi),
// anonymous (the same in code copied to anonymous memory, called from callSiteAnonymous),
// lost-stack (a write through null with the stack pointer moved into unmapped memory).
// Guard options: --silent, --no-dialog; other arguments are ignored.
#include "crash/CrashGuard.h"
#include "crash/DumpFilter.h"

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

// With external linkage, so the compiler cannot know every class that overrides f().
struct PureCallBase;
void callPureFromConstructor(PureCallBase *b);

struct PureCallBase
{
    PureCallBase() { callPureFromConstructor(this); }
    virtual ~PureCallBase() = default;
    virtual void f() = 0;
};

struct PureCallDerived : PureCallBase
{
    void f() override { std::puts("derived"); }
};

// Through a volatile pointer, so the call goes through the vtable of the object being built.
__attribute__((noinline)) void callPureFromConstructor(PureCallBase *b)
{
    PureCallBase *volatile p = b;
    p->f();
}

namespace {

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int *volatile g_nowhere = nullptr;

void writeThroughNull()
{
    // A volatile store the compiler must emit.
    *static_cast<volatile int *>(g_nowhere) = 1;
}

void otherHandler(int)
{
    const char text[] = "other handler ran\n";
    if (::write(STDERR_FILENO, text, sizeof text - 1) < 0) {
    }
    ::_exit(3);
}

void otherAction(int, siginfo_t *, void *)
{
    otherHandler(0);
}

const char *stateName(const struct sigaction &old)
{
    return old.sa_handler == SIG_DFL ? "default" : "other";
}

void printStateAtExit()
{
    if (const crash::CrashExtraBlock *extra = crash::crashExtraBlock())
        say("state-at-exit=" + std::to_string(extra->state));
}

#if defined(__x86_64__)
// Code without call frame information and without a frame pointer: an unwinder has nothing
// but the stack to go on.
asm(".text\n"
    ".globl crash_peer_without_cfi\n"
    ".type crash_peer_without_cfi, @function\n"
    "crash_peer_without_cfi:\n"
    "  sub $24, %rsp\n"
    "  xor %ebp, %ebp\n"
    "  movl $4, 0\n"
    "  add $24, %rsp\n"
    "  ret\n"
    ".size crash_peer_without_cfi, .-crash_peer_without_cfi\n");
extern "C" void crash_peer_without_cfi();
#endif

// The named crashes: functions the tests find in the bug reporter's call stack.
__attribute__((noinline)) void crashHere()
{
    *static_cast<volatile int *>(g_nowhere) = 2;
    std::puts("not reached");
}

__attribute__((noinline)) void crashElsewhere()
{
    *static_cast<volatile int *>(g_nowhere) = 3;
    std::puts("not reached");
}

__attribute__((noinline)) void callSiteA()
{
    crashHere();
    std::puts("a");
}

__attribute__((noinline)) void callSiteB()
{
    std::puts("b");
    crashHere();
    std::puts("b");
}

__attribute__((noinline)) void callSiteNoCfi()
{
#if defined(__x86_64__)
    crash_peer_without_cfi();
#endif
    std::puts("no cfi");
}

// Code in memory that belongs to no file, as a JIT compiler makes it: movl $6, 0 and ret.
__attribute__((noinline)) void callSiteAnonymous()
{
    static const unsigned char code[] = {0xC7, 0x04, 0x25, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0xC3};
    void *memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    std::memcpy(memory, code, sizeof code);
    if (::mprotect(memory, 4096, PROT_READ | PROT_EXEC) != 0)
        return;
    reinterpret_cast<void (*)()>(memory)();
    std::puts("anonymous");
}

// The stack pointer leaves every mapping before the fault; the crash guard runs on its own stack.
__attribute__((noinline)) void crashWithLostStack()
{
#if defined(__x86_64__)
    asm volatile("movq $0x1000, %%rsp\n\tmovl $0, 0" ::: "memory");
#endif
}

volatile int g_depth = 200;

__attribute__((noinline)) int recurse(int level)
{
    // A frame of its own per level: the volatile read after the call keeps the recursion real.
    volatile char pad[64];
    pad[0] = char(level);
    if (level >= g_depth) {
        crashHere();
        return level;
    }
    return recurse(level + 1) + pad[0];
}

// Started again without arguments: what it received.
int writeRestartMarker(int argc)
{
    const char *path = std::getenv("QOR_RESTART_MARKER");
    if (!path)
        return 2;
    // Whether the crashed instance had ended (a zombie at most) before this one started.
    std::string previous = "unknown";
    if (const char *pid = std::getenv("QOR_PREVIOUS_PID")) {
        previous = "1";
        if (FILE *stat = std::fopen(("/proc/" + std::string(pid) + "/stat").c_str(), "re")) {
            char state = 0;
            if (std::fscanf(stat, "%*d (%*[^)]) %c", &state) == 1 && state != 'Z')
                previous = "0";
            std::fclose(stat);
        }
    }
    std::string text = "previousEnded=" + previous + "\nargs=" + std::to_string(argc - 1) + "\nfds=";
    for (int fd = 0; fd < 1024; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0)
            text += std::to_string(fd) + ",";
    }
    text += "\n";
    const std::string part = std::string(path) + ".part";
    if (FILE *f = std::fopen(part.c_str(), "we")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::rename(part.c_str(), path);
    }
    return 0;
}

int crashBy(const std::string &kind)
{
    if (kind == "segv-a") {
        callSiteA();
    } else if (kind == "segv-b") {
        callSiteB();
    } else if (kind == "segv-other") {
        crashElsewhere();
    } else if (kind == "anonymous") {
        callSiteAnonymous();
    } else if (kind == "nocfi") {
        callSiteNoCfi();
    } else if (kind == "lost-stack") {
        crashWithLostStack();
    } else if (kind == "deep") {
        std::printf("%d\n", recurse(0));
    } else if (kind == "segv" || kind == "displaced") {
        writeThroughNull();
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "fpe") {
        volatile int zero = 0;
        volatile int one = 1;
        say(std::to_string(one / zero));
    } else if (kind == "ill") {
        __builtin_trap();
    } else if (kind == "throw") {
        throw std::runtime_error("nobody catches this");
    } else if (kind == "terminate") {
        std::terminate();
    } else if (kind == "purecall") {
        PureCallDerived d;
    } else if (kind == "thread") {
        std::thread t(writeThroughNull);
        t.join();
    } else {
        return 2;
    }
    return 4; // not reached
}

int runGuard(int argc, char **argv)
{
    const std::string kind = argv[3];
    crash::GuardSetup setup;
    setup.applicationName = u"crash_peer";
    setup.productTitle = u"Lumivo";
    setup.firstArgument = 0x1234;
    setup.installModulePath = crash::moduleFileName();
    setup.commandLine = crash::processCommandLine();
    setup.flag = 1;
    setup.reporterPath = argv[2];
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent") == 0)
            setup.silent = true;
        else if (std::strcmp(argv[i], "--no-dialog") == 0)
            setup.flag = 0;
    }
    // A restarted instance tells whether this one had ended before it started.
    ::setenv("QOR_PREVIOUS_PID", std::to_string(::getpid()).c_str(), 1);
    if (kind == "exit")
        std::atexit(printStateAtExit); // runs after the guard's own exit handler
    if (!crash::crashGuardSetup(setup))
        return 2;

    if (kind == "exit") {
        say("state=" + std::to_string(crash::crashExtraBlock()->state));
        return 0;
    }
    if (kind == "twice") {
        say(std::string("second=") + (crash::crashGuardSetup(setup) ? "1" : "0"));
        return 0;
    }
    if (kind == "displaced") {
        struct sigaction action {};
        action.sa_sigaction = otherAction;
        action.sa_flags = SA_SIGINFO;
        struct sigaction old {};
        old.sa_handler = otherHandler;
        const int rc = ::sigaction(SIGSEGV, &action, &old);
        const bool signalRefused = ::signal(SIGSEGV, otherHandler) == SIG_DFL;
        struct sigaction unrelated {};
        unrelated.sa_handler = otherHandler;
        const int usr1 = ::sigaction(SIGUSR1, &unrelated, nullptr);
        struct sigaction usr1Now {};
        ::sigaction(SIGUSR1, nullptr, &usr1Now);
        say("sigaction=" + std::to_string(rc) + " old=" + stateName(old) +
            " signal=" + (signalRefused ? "default" : "other") + " usr1=" + std::to_string(usr1) +
            (usr1Now.sa_handler == otherHandler ? " usr1set" : " usr1lost"));
    }
    return crashBy(kind);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1)
        return writeRestartMarker(argc);
    if (argc >= 4 && std::strcmp(argv[1], "dump") == 0) {
        if (!crash::installTopLevelDumpFilter(argv[2]))
            return 2;
        return crashBy(argv[3]);
    }
    // programdump <folder> <program> <kind>: dumps under the program's own name.
    if (argc >= 5 && std::strcmp(argv[1], "programdump") == 0) {
        if (!crash::installProgramDumpFilter(argv[2], argv[3]))
            return 2;
        return crashBy(argv[4]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "guard") == 0)
        return runGuard(argc, argv);
    return 2;
}
