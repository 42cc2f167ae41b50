/*
 * Turns a Linux signal's native data into the 32-bit Windows layouts of the crash records. A table
 * maps the signal and its si_code to an exception code, which a caller can then pass to
 * fillExceptionRecord together with the signal info and context. fillContext copies the registers
 * on its own and needs no code. The functions share no changing state, allocate nothing and write
 * only to the record they are given. Addresses and registers keep their low 32 bits.
 */
#include "crash/CrashRecords.h"

#include <cstring>

namespace crash {

namespace {

struct SignalCode
{
    int signal;
    int code; // si_code; 0 matches any
    std::uint32_t exceptionCode;
};

// First match wins: the specific si_code rows stand before their signal's catch-all row.
const SignalCode kSignalCodes[] = {
    {SIGSEGV, 0, kExceptionAccessViolation},
    {SIGBUS, BUS_ADRALN, kExceptionDatatypeMisalignment},
    {SIGBUS, 0, kExceptionInPageError},
    {SIGILL, ILL_PRVOPC, kExceptionPrivilegedInstruction},
    {SIGILL, ILL_PRVREG, kExceptionPrivilegedInstruction},
    {SIGILL, 0, kExceptionIllegalInstruction},
    {SIGFPE, FPE_INTDIV, kExceptionIntDivideByZero},
    {SIGFPE, FPE_INTOVF, kExceptionIntOverflow},
    {SIGFPE, FPE_FLTDIV, kExceptionFltDivideByZero},
    {SIGFPE, FPE_FLTOVF, kExceptionFltOverflow},
    {SIGFPE, FPE_FLTUND, kExceptionFltUnderflow},
    {SIGFPE, FPE_FLTRES, kExceptionFltInexactResult},
    {SIGFPE, FPE_FLTSUB, kExceptionArrayBoundsExceeded},
    {SIGFPE, 0, kExceptionFltInvalidOperation},
    {SIGABRT, 0, kExceptionFatalAppExit},
};

std::uint32_t low32(std::uint64_t value)
{
    return std::uint32_t(value & 0xFFFFFFFFu);
}

// The three machines name the program counter differently in ucontext_t; a null context or another
// machine gives 0.
std::uint64_t instructionPointer(const ucontext_t *context)
{
#if defined(__x86_64__)
    return context ? std::uint64_t(context->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__i386__)
    return context ? std::uint64_t(context->uc_mcontext.gregs[REG_EIP]) : 0;
#elif defined(__aarch64__)
    return context ? std::uint64_t(context->uc_mcontext.pc) : 0;
#else
    (void)context;
    return 0;
#endif
}

// Windows' read/write flag of an access violation: 0 read, 1 write, 8 execution.
std::uint32_t accessKind(const ucontext_t *context)
{
#if defined(__x86_64__) || defined(__i386__)
    if (!context)
        return 0;
    // REG_ERR holds the processor's page fault error code: bit 0x10 marks an instruction fetch,
    // bit 0x2 a write. So 0x14 gives 8, 0x6 gives 1 and 0x4 gives 0.
    const auto error = std::uint64_t(context->uc_mcontext.gregs[REG_ERR]);
    if (error & 0x10)
        return 8;
    return (error & 0x2) ? 1 : 0;
#else
    (void)context;
    return 0;
#endif
}

} // namespace

std::uint32_t exceptionCodeForSignal(int signal, int code)
{
    for (const SignalCode &row : kSignalCodes) {
        // SIGBUS with BUS_ADRALN stops at its own row and gives 0x80000002; with another si_code
        // it passes on to the 0 row and gives 0xC0000006.
        if (row.signal == signal && (row.code == 0 || row.code == code))
            return row.exceptionCode;
    }
    return 0;
}

void fillExceptionRecord(ExceptionRecord32 &record, std::uint32_t code, std::uint32_t flags, const siginfo_t *info,
                         const ucontext_t *context)
{
    // Clearing first leaves the nested record address, the parameter count and unused parameters
    // at 0 for codes that set none.
    std::memset(&record, 0, sizeof record);
    record.exceptionCode = code;
    record.exceptionFlags = flags;
    record.exceptionAddress = low32(instructionPointer(context));
    // Only these two codes carry parameters: the kind of access, then the address from si_addr.
    if (info && (code == kExceptionAccessViolation || code == kExceptionInPageError)) {
        record.numberParameters = 2;
        record.exceptionInformation[0] = accessKind(context);
        // An address such as 0x7F0012345678 is stored as 0x12345678.
        record.exceptionInformation[1] = low32(reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
}

void fillContext(Context32 &out, const ucontext_t &context)
{
    std::memset(&out, 0, sizeof out);
#if defined(__x86_64__)
    const greg_t *r = context.uc_mcontext.gregs;
    // The signal context has no ds, es or debug registers, so those fields stay 0.
    out.contextFlags = kContextControl | kContextInteger | kContextSegments;
    out.edi = low32(std::uint64_t(r[REG_RDI]));
    out.esi = low32(std::uint64_t(r[REG_RSI]));
    out.ebx = low32(std::uint64_t(r[REG_RBX]));
    out.edx = low32(std::uint64_t(r[REG_RDX]));
    out.ecx = low32(std::uint64_t(r[REG_RCX]));
    out.eax = low32(std::uint64_t(r[REG_RAX]));
    out.ebp = low32(std::uint64_t(r[REG_RBP]));
    out.eip = low32(std::uint64_t(r[REG_RIP]));
    out.eFlags = low32(std::uint64_t(r[REG_EFL]));
    out.esp = low32(std::uint64_t(r[REG_RSP]));
    // cs, gs, fs and ss in 16-bit parts, lowest first.
    const auto segments = std::uint64_t(r[REG_CSGSFS]);
    // A value of 0x002B000000000033 gives cs 0x33, gs 0, fs 0 and ss 0x2B.
    out.segCs = std::uint32_t(segments & 0xFFFF);
    out.segGs = std::uint32_t((segments >> 16) & 0xFFFF);
    out.segFs = std::uint32_t((segments >> 32) & 0xFFFF);
    out.segSs = std::uint32_t((segments >> 48) & 0xFFFF);
    // Without a floating point image both areas stay zero and their flags stay clear.
    if (const auto *fx = context.uc_mcontext.fpregs) {
        static_assert(sizeof(*fx) == sizeof(out.extendedRegisters), "the FXSAVE image is 512 bytes");
        std::memcpy(out.extendedRegisters, fx, sizeof out.extendedRegisters);
        FloatingSaveArea32 &fp = out.floatSave;
        fp.controlWord = fx->cwd;
        fp.statusWord = fx->swd;
        fp.tagWord = fx->ftw;
        fp.errorOffset = low32(fx->rip);
        fp.dataOffset = low32(fx->rdp);
        // The eight x87 registers, 10 bytes each (FXSAVE keeps them in 16-byte slots).
        for (int i = 0; i < 8; ++i)
            std::memcpy(fp.registerArea + 10 * i, &fx->_st[i], 10);
        out.contextFlags |= kContextFloatingPoint | kContextExtendedRegisters;
    }
#else
    // No x86 registers to copy; the native record reached through the exception pointers
    // carries this machine's.
    (void)context;
#endif
}

} // namespace crash
