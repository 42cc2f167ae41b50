#include "StackWalk.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <memory>

namespace {

// Modules whose signature pieces keep their offsets. Pieces are lower-cased before they are
// compared, so this entry never matches; it stays as the list was given.
const char *const kKeepOffsetModules[] = {"BugReport.exe"};

constexpr std::uint64_t kLowestCodeAddress = 0x10000;

struct WalkState
{
    const StackWalkInput *input = nullptr;
    QVector<StackFrame> frames;
    bool threadGiven = false;
};

bool readWord(const StackWalkInput &input, std::uint64_t address, std::uint64_t *value)
{
    if (address >= input.stackStart && address - input.stackStart + 8 <= std::uint64_t(input.stack.size())) {
        std::memcpy(value, input.stack.constData() + (address - input.stackStart), 8);
        return true;
    }
    return input.process && input.process->readExact(address, value, 8);
}

bool readCodeBefore(const StackWalkInput &input, std::uint64_t address, unsigned char before[8])
{
    if (!input.process)
        return false;
    const crash::MemoryMapping *m = input.process->mappingAt(address - 1);
    if (!m || !m->executable || address - 8 < m->start)
        return false;
    return input.process->readExact(address - 8, before, 8);
}

pid_t nextThread(Dwfl *, void *arg, void **threadArg)
{
    auto *state = static_cast<WalkState *>(arg);
    if (state->threadGiven)
        return 0;
    state->threadGiven = true;
    *threadArg = state;
    return state->input->threadId;
}

bool getThread(Dwfl *, pid_t tid, void *arg, void **threadArg)
{
    auto *state = static_cast<WalkState *>(arg);
    *threadArg = state;
    return tid == state->input->threadId;
}

bool memoryRead(Dwfl *, Dwarf_Addr address, Dwarf_Word *result, void *arg)
{
    std::uint64_t value = 0;
    if (!readWord(*static_cast<WalkState *>(arg)->input, address, &value))
        return false;
    *result = value;
    return true;
}

bool setInitialRegisters(Dwfl_Thread *thread, void *arg)
{
#if defined(__x86_64__)
    const greg_t *r = static_cast<WalkState *>(arg)->input->context.uc_mcontext.gregs;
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
    auto *state = static_cast<WalkState *>(arg);
    StackFrame f;
    bool activation = false;
    if (!dwfl_frame_pc(frame, &f.pc, &activation))
        return DWARF_CB_ABORT;
    Dwarf_Word sp = 0;
    if (dwfl_frame_reg(frame, 7, &sp) == 0)
        f.sp = sp;
    // Without frame information for a frame libdw guesses from the frame pointer; a caller that
    // does not lie in code ends the unwinding, and the scan takes over from the last true frame.
    if (!state->frames.isEmpty()) {
        const crash::MemoryMapping *m = state->input->process->mappingAt(f.pc - 1);
        if (!m || !m->executable)
            return DWARF_CB_ABORT;
    }
    state->frames.append(f);
    return state->frames.size() >= kMaxStackFrames ? DWARF_CB_ABORT : DWARF_CB_OK;
}

QString demangled(const char *name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                      &std::free);
    return QString::fromUtf8(status == 0 && plain ? plain.get() : name);
}

QByteArray format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
QByteArray format(const char *pattern, ...)
{
    char buffer[4200];
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return QByteArray(buffer, n < 0 ? 0 : std::min<int>(n, int(sizeof buffer) - 1));
}

} // namespace

bool isCallBefore(const unsigned char *b, int n)
{
    if (n < 2)
        return false;
    // A REX prefix (0x40-0x4F) before FF /2 adds one byte: call r8, call [r9+disp], ...
    if ((b[0] & 0xF0) == 0x40)
        return b[1] == 0xFF && isCallBefore(b + 1, n - 1);
    if (b[0] == 0xE8)
        return n == 5;
    if (b[0] != 0xFF)
        return false;
    const unsigned char modrm = b[1];
    if (((modrm >> 3) & 7) != 2)
        return false;
    const int mod = modrm >> 6;
    const int rm = modrm & 7;
    if (mod == 3)
        return n == 2;
    if (mod == 0 && rm == 5)
        return n == 6; // [rip + disp32]
    const bool sib = rm == 4;
    if (sib) {
        if (n < 3)
            return false;
        if (mod == 0 && (b[2] & 7) == 5)
            return n == 7; // [index*scale + disp32]
    }
    if (mod == 1)
        return n == (sib ? 4 : 3);
    if (mod == 2)
        return n == (sib ? 7 : 6);
    return n == (sib ? 3 : 2);
}

std::uint64_t scanForReturnAddress(std::uint64_t start, std::uint64_t end, const WordReader &readWordAt,
                                   const CodeReader &readCode)
{
    for (std::uint64_t slot = start & ~std::uint64_t(7); slot + 8 <= end; slot += 8) {
        std::uint64_t value = 0;
        if (!readWordAt(slot, &value) || value < kLowestCodeAddress)
            continue;
        unsigned char before[8];
        if (!readCode(value, before))
            continue;
        for (int k = 0; k <= 6; ++k) {
            if (isCallBefore(before + k, 8 - k))
                return slot;
        }
    }
    return 0;
}

QByteArray reduceSignaturePiece(const QByteArray &piece)
{
    // "::", 8 hexadecimal digits and ";".
    constexpr int kOffsetPart = 11;
    if (piece.size() < kOffsetPart)
        return piece;
    const QByteArray name = piece.left(piece.size() - kOffsetPart);
    for (const char *keep : kKeepOffsetModules) {
        if (name == keep)
            return piece;
    }
    return name + ';';
}

CallStack walkCallStack(const StackWalkInput &input)
{
    CallStack result;
    WalkState state;
    state.input = &input;

    // Symbols come from the files on this machine only, never from a network service.
    ::unsetenv("DEBUGINFOD_URLS");
    static char *debuginfoPath = nullptr;
    Dwfl_Callbacks callbacks{};
    callbacks.find_elf = dwfl_linux_proc_find_elf;
    callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
    callbacks.debuginfo_path = &debuginfoPath;
    std::unique_ptr<Dwfl, decltype(&dwfl_end)> dwfl(dwfl_begin(&callbacks), &dwfl_end);
    if (!dwfl || !input.process)
        return result;
    dwfl_report_begin(dwfl.get());
    dwfl_linux_proc_report(dwfl.get(), input.process->pid());
    dwfl_report_end(dwfl.get(), nullptr, nullptr);

    static const Dwfl_Thread_Callbacks threadCallbacks = {nextThread, getThread, memoryRead, setInitialRegisters,
                                                          nullptr, nullptr};
    bool cfiEndedEarly = true;
    if (dwfl_attach_state(dwfl.get(), nullptr, input.process->pid(), &threadCallbacks, &state)) {
        const int rc = dwfl_getthread_frames(dwfl.get(), input.threadId, onFrame, &state);
        cfiEndedEarly = rc != 0 && state.frames.size() < kMaxStackFrames;
    }
#if defined(__x86_64__)
    if (state.frames.isEmpty()) {
        const greg_t *r = input.context.uc_mcontext.gregs;
        state.frames.append(StackFrame{std::uint64_t(r[REG_RIP]), std::uint64_t(r[REG_RSP]), false});
    }
#endif

    // Where the frame information ends before the stack does, the scan goes on.
    if (cfiEndedEarly && state.frames.last().sp != 0) {
        const WordReader words = [&](std::uint64_t a, std::uint64_t *v) { return readWord(input, a, v); };
        const CodeReader code = [&](std::uint64_t a, unsigned char b[8]) { return readCodeBefore(input, a, b); };
        std::uint64_t from = state.frames.last().sp;
        while (state.frames.size() < kMaxStackFrames) {
            const std::uint64_t slot = scanForReturnAddress(from, input.stackEnd, words, code);
            if (slot == 0)
                break;
            std::uint64_t pc = 0;
            readWord(input, slot, &pc);
            state.frames.append(StackFrame{pc, slot + 8, true});
            from = slot + 8;
        }
    }

    int reported = 0;
    for (int i = 0; i < state.frames.size(); ++i) {
        const StackFrame &frame = state.frames.at(i);
        if (frame.pc == 0)
            continue;
        // A caller's address is a return address: the call itself lies one byte before.
        const std::uint64_t lookup = i == 0 ? frame.pc : frame.pc - 1;
        QByteArray line;
        QByteArray piece;
        if (const crash::Module *module = crash::moduleAt(input.modules, lookup)) {
            const QByteArray name = module->fileName().toLocal8Bit();
            line = format("0x%08llX[%llX] %s: ", (unsigned long long)module->base,
                          (unsigned long long)(frame.pc - module->base), name.constData());
            piece = format("%s::%08llx;", name.constData(), (unsigned long long)(frame.pc - module->base));
        } else {
            line = format("0x%08llX<unknown module>: ", (unsigned long long)frame.pc);
        }
        // The four stack words above the return address, where arguments beyond the registers lie.
        std::uint64_t words[4] = {};
        const std::uint64_t argumentsAt = i + 1 < state.frames.size() ? state.frames.at(i + 1).sp : 0;
        for (int w = 0; w < 4 && argumentsAt; ++w)
            readWord(input, argumentsAt + 8 * std::uint64_t(w), &words[w]);

        QString function;
        Dwfl_Module *dm = dwfl_addrmodule(dwfl.get(), lookup);
        GElf_Off offset = 0;
        GElf_Sym symbol{};
        const char *symbolName = dm ? dwfl_module_addrinfo(dm, lookup, &offset, &symbol, nullptr, nullptr, nullptr)
                                    : nullptr;
        if (symbolName) {
            function = demangled(symbolName);
            const QByteArray shown = function.toLocal8Bit().left(4000);
            line += format("%s[+%llX](0x%llx,0x%llx,0x%llx,0x%llx)", shown.constData(),
                           (unsigned long long)(frame.pc - (lookup - offset)), (unsigned long long)words[0],
                           (unsigned long long)words[1], (unsigned long long)words[2],
                           (unsigned long long)words[3]);
            int lineNumber = 0;
            const char *file = nullptr;
            if (Dwfl_Line *source = dwfl_module_getsrc(dm, lookup))
                file = dwfl_lineinfo(source, nullptr, &lineNumber, nullptr, nullptr, nullptr);
            if (file)
                line += format(" : %s(%d)", file, lineNumber);
            line += "\r\n";
        } else {
            line += format("(%lld,%lld,%lld,%lld)\r\n", (long long)words[0], (long long)words[1],
                           (long long)words[2], (long long)words[3]);
        }
        if (frame.scanned && line.size() > 2)
            line[1] = 'X';
        result.text += line;
        if (reported < kSignatureFrames)
            result.pieces += reduceSignaturePiece(piece.toLower());
        result.frames.append(frame);
        result.functions.append(function);
        ++reported;
    }
    return result;
}
