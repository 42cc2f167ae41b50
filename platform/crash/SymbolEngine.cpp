/*
 * Finds symbols and source lines in a process and unwinds its threads through elfutils' libdwfl.
 * The constructor reports the process's modules once, and both lookups and unwinding work on that
 * report. For unwinding, libdwfl calls back into the functions here, which take registers from the
 * caller's saved context and stack words from the caller's reader, so the threads need not be
 * stopped with ptrace. All of them share one UnwindState, so unwindings on the same engine must
 * not overlap.
 */
#include "crash/SymbolEngine.h"

#include <cstdlib>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>

namespace crash {

namespace {

// What the thread callbacks of one unwinding work on.
struct UnwindState
{
    pid_t tid = 0;
    const ucontext_t *context = nullptr;
    const SymbolEngine::WordReader *readWord = nullptr;
    const SymbolEngine::CodeTest *isCode = nullptr;
    int maxFrames = 0;
    bool threadGiven = false;
    QVector<SymbolEngine::Frame> frames;
};

// Lists exactly one thread, the one being unwound: the first call hands out its id, the next
// returns 0 to end the list.
pid_t nextThread(Dwfl *, void *arg, void **threadArg)
{
    auto *state = static_cast<UnwindState *>(arg);
    if (state->threadGiven)
        return 0;
    state->threadGiven = true;
    *threadArg = state;
    return state->tid;
}

bool getThread(Dwfl *, pid_t tid, void *arg, void **threadArg)
{
    auto *state = static_cast<UnwindState *>(arg);
    *threadArg = state;
    return tid == state->tid;
}

// A word the reader cannot supply is reported as a failure, so libdwfl does not go on with an
// invented value.
bool memoryRead(Dwfl *, Dwarf_Addr address, Dwarf_Word *result, void *arg)
{
    std::uint64_t value = 0;
    if (!(*static_cast<UnwindState *>(arg)->readWord)(address, &value))
        return false;
    *result = value;
    return true;
}

// The position in the table is the DWARF register number, so the order matters: rdx is 1 and rcx
// is 2, and onFrame() asks for number 7 to get rsp. On other architectures the refusal makes the
// unwinding fail without frames.
bool setInitialRegisters(Dwfl_Thread *thread, void *arg)
{
#if defined(__x86_64__)
    const greg_t *r = static_cast<UnwindState *>(arg)->context->uc_mcontext.gregs;
    // DWARF's x86-64 register numbers: rax, rdx, rcx, rbx, rsi, rdi, rbp, rsp, r8-r15, the
    // return address column (rip).
    const Dwarf_Word registers[17] = {
        Dwarf_Word(r[REG_RAX]), Dwarf_Word(r[REG_RDX]), Dwarf_Word(r[REG_RCX]), Dwarf_Word(r[REG_RBX]),
        Dwarf_Word(r[REG_RSI]), Dwarf_Word(r[REG_RDI]), Dwarf_Word(r[REG_RBP]), Dwarf_Word(r[REG_RSP]),
        Dwarf_Word(r[REG_R8]),  Dwarf_Word(r[REG_R9]),  Dwarf_Word(r[REG_R10]), Dwarf_Word(r[REG_R11]),
        Dwarf_Word(r[REG_R12]), Dwarf_Word(r[REG_R13]), Dwarf_Word(r[REG_R14]), Dwarf_Word(r[REG_R15]),
        Dwarf_Word(r[REG_RIP])};
    return dwfl_thread_state_registers(thread, 0, 17, registers);
#else
    (void)thread;
    (void)arg;
    return false;
#endif
}

int onFrame(Dwfl_Frame *frame, void *arg)
{
    auto *state = static_cast<UnwindState *>(arg);
    SymbolEngine::Frame f;
    if (!dwfl_frame_pc(frame, &f.pc, nullptr))
        return DWARF_CB_ABORT;
    Dwarf_Word sp = 0;
    // The frame is still kept when its stack pointer cannot be recovered; f.sp then has its
    // default value.
    if (dwfl_frame_reg(frame, 7, &sp) == 0)
        f.sp = sp;
    // A caller's pc is a return address, just behind the call, so pc - 1 lies inside the call
    // itself even when that is the last instruction of its function. The first frame is exempt
    // because its pc is the thread's own and may be bad, as after a jump through a null pointer.
    if (!state->frames.isEmpty() && !(*state->isCode)(f.pc - 1))
        return DWARF_CB_ABORT;
    state->frames.append(f);
    return state->frames.size() >= state->maxFrames ? DWARF_CB_ABORT : DWARF_CB_OK;
}

const Dwfl_Thread_Callbacks kThreadCallbacks = {nextThread, getThread, memoryRead, setInitialRegisters, nullptr,
                                               nullptr};

QString demangled(const char *name)
{
    int status = 0;
    // __cxa_demangle() allocates its result with malloc, hence free as the deleter. It fails for
    // names that are not mangled, such as plain C functions, and those are returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                      &std::free);
    return QString::fromUtf8(status == 0 && plain ? plain.get() : name);
}

} // namespace

// libdwfl keeps pointers to the callbacks, the debuginfo path and the state, so they live here at
// fixed addresses until dwfl_end().
struct SymbolEngine::Private
{
    UnwindState state; // what libdw's thread callbacks read, the same object for every unwinding
    pid_t pid = 0;
    char *debuginfoPath = nullptr;
    Dwfl_Callbacks callbacks{};
    Dwfl *dwfl = nullptr;
};

// Clearing the variable, for this whole process, keeps the debuginfo search from asking debuginfod
// servers over the network. If the modules cannot be reported the session is dropped, isValid() is
// false, and lookups and unwindings come back empty.
SymbolEngine::SymbolEngine(pid_t pid) : d(std::make_unique<Private>())
{
    ::unsetenv("DEBUGINFOD_URLS");
    d->pid = pid;
    d->callbacks.find_elf = dwfl_linux_proc_find_elf;
    d->callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
    d->callbacks.debuginfo_path = &d->debuginfoPath;
    d->dwfl = dwfl_begin(&d->callbacks);
    if (!d->dwfl)
        return;
    dwfl_report_begin(d->dwfl);
    const int rc = dwfl_linux_proc_report(d->dwfl, pid);
    dwfl_report_end(d->dwfl, nullptr, nullptr);
    if (rc != 0) {
        dwfl_end(d->dwfl);
        d->dwfl = nullptr;
    }
}

SymbolEngine::~SymbolEngine()
{
    if (d->dwfl)
        dwfl_end(d->dwfl);
}

bool SymbolEngine::isValid() const
{
    return d->dwfl != nullptr;
}

SymbolEngine::Symbol SymbolEngine::symbolAt(std::uint64_t address) const
{
    Symbol symbol;
    Dwfl_Module *module = d->dwfl ? dwfl_addrmodule(d->dwfl, address) : nullptr;
    if (!module)
        return symbol;
    GElf_Off offset = 0;
    GElf_Sym elfSymbol{};
    const char *name = dwfl_module_addrinfo(module, address, &offset, &elfSymbol, nullptr, nullptr, nullptr);
    if (!name)
        return symbol;
    symbol.found = true;
    symbol.name = demangled(name);
    // The offset is the distance from the symbol's start: address 0x401136 with offset 0x16 gives
    // 0x401120.
    symbol.address = address - offset;
    // Source lines need debug information; without it the symbol still counts as found.
    if (Dwfl_Line *source = dwfl_module_getsrc(module, address)) {
        int line = 0;
        if (const char *file = dwfl_lineinfo(source, nullptr, &line, nullptr, nullptr, nullptr)) {
            symbol.file = QString::fromUtf8(file);
            symbol.line = line;
        }
    }
    return symbol;
}

QVector<SymbolEngine::Frame> SymbolEngine::unwind(pid_t tid, const ucontext_t &context, const WordReader &readWord,
                                                  const CodeTest &isCode, int maxFrames, bool *complete) const
{
    // The thread callbacks are attached once, with the address of this object, so later unwindings
    // must refill it in place rather than use a local one.
    UnwindState &state = d->state;
    state = UnwindState();
    state.tid = tid;
    state.context = &context;
    state.readWord = &readWord;
    state.isCode = &isCode;
    state.maxFrames = maxFrames;
    int rc = -1;
    // dwfl_pid() is positive once a state is attached, and attaching a second time would fail.
    if (d->dwfl && (dwfl_pid(d->dwfl) > 0 || dwfl_attach_state(d->dwfl, nullptr, d->pid, &kThreadCallbacks, &state)))
        rc = dwfl_getthread_frames(d->dwfl, tid, onFrame, &state);
    // Reaching maxFrames makes onFrame() abort, so rc is not 0 although nothing went wrong; the
    // frame count tells that case from a broken chain.
    if (complete)
        *complete = rc == 0 || state.frames.size() >= maxFrames;
    QVector<Frame> frames = state.frames;
    // Drops the pointers to the caller's context and functions, which may not outlive this call.
    state = UnwindState();
    return frames;
}

} // namespace crash
