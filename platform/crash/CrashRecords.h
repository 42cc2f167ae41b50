#pragma once
// The two records the crash guard hands to the bug reporter, in the byte layout the reporter
// reads from the crashed process: little-endian, fixed-width fields, 32-bit Windows layouts for
// the exception record and the thread context. How 64-bit values fit: README.md beside this file.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ucontext.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the crash records are little-endian");

namespace crash {

// Exception codes the records carry (Windows values).
constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005;
constexpr std::uint32_t kExceptionInPageError = 0xC0000006;
constexpr std::uint32_t kExceptionDatatypeMisalignment = 0x80000002;
constexpr std::uint32_t kExceptionIllegalInstruction = 0xC000001D;
constexpr std::uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
constexpr std::uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
constexpr std::uint32_t kExceptionFltDenormalOperand = 0xC000008D;
constexpr std::uint32_t kExceptionFltDivideByZero = 0xC000008E;
constexpr std::uint32_t kExceptionFltInexactResult = 0xC000008F;
constexpr std::uint32_t kExceptionFltInvalidOperation = 0xC0000090;
constexpr std::uint32_t kExceptionFltOverflow = 0xC0000091;
constexpr std::uint32_t kExceptionFltUnderflow = 0xC0000093;
constexpr std::uint32_t kExceptionIntDivideByZero = 0xC0000094;
constexpr std::uint32_t kExceptionIntOverflow = 0xC0000095;
constexpr std::uint32_t kExceptionFatalAppExit = 0x40000015;     // abort()
constexpr std::uint32_t kExceptionCppException = 0xE06D7363;     // an uncaught C++ exception
constexpr std::uint32_t kExceptionPureCall = 0xE0000002;         // a pure virtual call

constexpr std::uint32_t kExceptionNoncontinuable = 1; // ExceptionFlags

// The exception code for a fatal signal and its si_code; 0 for a signal the guard does not take.
std::uint32_t exceptionCodeForSignal(int signal, int code);

// EXCEPTION_RECORD of 32-bit Windows.
struct ExceptionRecord32
{
    std::uint32_t exceptionCode;
    std::uint32_t exceptionFlags;
    std::uint32_t exceptionRecord; // a nested record's address; always 0
    std::uint32_t exceptionAddress;
    std::uint32_t numberParameters;
    std::uint32_t exceptionInformation[15];
};
static_assert(sizeof(ExceptionRecord32) == 80, "EXCEPTION_RECORD (32-bit) is 80 bytes");

// FLOATING_SAVE_AREA of 32-bit Windows.
struct FloatingSaveArea32
{
    std::uint32_t controlWord;
    std::uint32_t statusWord;
    std::uint32_t tagWord;
    std::uint32_t errorOffset;
    std::uint32_t errorSelector;
    std::uint32_t dataOffset;
    std::uint32_t dataSelector;
    std::uint8_t registerArea[80];
    std::uint32_t cr0NpxState;
};
static_assert(sizeof(FloatingSaveArea32) == 112, "FLOATING_SAVE_AREA is 112 bytes");

// CONTEXT of 32-bit x86 Windows.
struct Context32
{
    std::uint32_t contextFlags;
    std::uint32_t dr0, dr1, dr2, dr3, dr6, dr7;
    FloatingSaveArea32 floatSave;
    std::uint32_t segGs, segFs, segEs, segDs;
    std::uint32_t edi, esi, ebx, edx, ecx, eax;
    std::uint32_t ebp, eip, segCs, eFlags, esp, segSs;
    std::uint8_t extendedRegisters[512]; // the FXSAVE image
};
static_assert(sizeof(Context32) == 716, "CONTEXT (x86) is 716 bytes");
static_assert(offsetof(Context32, extendedRegisters) == 204, "CONTEXT (x86) layout");

constexpr std::uint32_t kContextI386 = 0x00010000;
constexpr std::uint32_t kContextControl = kContextI386 | 0x01;
constexpr std::uint32_t kContextInteger = kContextI386 | 0x02;
constexpr std::uint32_t kContextSegments = kContextI386 | 0x04;
constexpr std::uint32_t kContextFloatingPoint = kContextI386 | 0x08;
constexpr std::uint32_t kContextExtendedRegisters = kContextI386 | 0x20;

#pragma pack(push, 4)
// The record of one crash, filled by the crashing thread; the command line names its address.
struct CrashInfoBlock
{
    std::uint32_t threadId;
    std::uint32_t threadEnvironment; // low 32 bits of the thread pointer
    std::uint32_t crashCount;        // 1 for the thread's first crash
    std::uint64_t uptimeMicroseconds;
    std::uint32_t fatal;             // 1
    ExceptionRecord32 exceptionRecord;
    Context32 context;
    std::uint32_t exceptionPointers; // address of the CrashExceptionPointers
    std::uint32_t extraBlock;        // address of the CrashExtraBlock
    std::uint32_t extendedInfoText;  // address of a text for the report; the guard writes 0
    std::uint64_t availableVirtual;  // bytes of address space still free; 0 when unknown
};
#pragma pack(pop)
static_assert(sizeof(CrashInfoBlock) == 840, "CrashInfoBlock is 840 bytes");
static_assert(offsetof(CrashInfoBlock, uptimeMicroseconds) == 12, "CrashInfoBlock layout");
static_assert(offsetof(CrashInfoBlock, exceptionRecord) == 24, "CrashInfoBlock layout");
static_assert(offsetof(CrashInfoBlock, context) == 104, "CrashInfoBlock layout");
static_assert(offsetof(CrashInfoBlock, exceptionPointers) == 820, "CrashInfoBlock layout");
static_assert(offsetof(CrashInfoBlock, availableVirtual) == 832, "CrashInfoBlock layout");

// What the exception pointers name on Linux: the native records of the crash, full width.
struct CrashExceptionPointers
{
    std::uint32_t signalInfo;    // address of a siginfo_t copy
    std::uint32_t context;       // address of a ucontext_t copy (its fpregs point at its own copy)
    std::uint64_t threadPointer; // the crashing thread's full thread pointer (pthread_self)
};
static_assert(sizeof(CrashExceptionPointers) == 16, "two 32-bit addresses and the thread pointer");
static_assert(offsetof(CrashExceptionPointers, threadPointer) == 8, "CrashExceptionPointers layout");

// The process's record, written once when the guard is installed; the five UTF-16 texts follow
// the 840-byte header, each with its terminating zero unit.
struct CrashExtraBlock
{
    std::uint32_t size; // the whole block, texts included
    std::uint32_t reserved4[3];
    std::uint32_t processId;
    std::uint32_t installThreadId;
    std::uint32_t reserved24;
    std::uint32_t one28;              // 1
    std::uint32_t processEnvironment; // low 32 bits of the environment's address
    std::uint8_t reserved36[524];
    std::uint32_t one560; // 1
    std::uint8_t reserved564[120];
    std::uint32_t applicationNameOffset;
    std::uint32_t productTitleOffset;
    std::uint32_t installModulePathOffset;
    std::uint32_t commandLineOffset;
    std::uint32_t moduleFileNameOffset;
    std::uint16_t installValue1; // the install call's two 16-bit values (0)
    std::uint16_t installValue2;
    std::uint32_t reserved708;
    std::uint8_t installFlag; // 1 when the install flag was non-zero
    std::uint8_t one713;      // 1
    std::uint16_t reserved714;
    std::uint32_t firstArgument; // the install call's first value
    std::uint32_t state;         // kStateRunning, then kStateEnding
    std::uint8_t reserved724[116];
};
static_assert(sizeof(CrashExtraBlock) == 840, "the CrashExtraBlock header is 840 bytes");
static_assert(offsetof(CrashExtraBlock, processId) == 16, "CrashExtraBlock layout");
static_assert(offsetof(CrashExtraBlock, processEnvironment) == 32, "CrashExtraBlock layout");
static_assert(offsetof(CrashExtraBlock, one560) == 560, "CrashExtraBlock layout");
static_assert(offsetof(CrashExtraBlock, applicationNameOffset) == 684, "CrashExtraBlock layout");
static_assert(offsetof(CrashExtraBlock, moduleFileNameOffset) == 700, "CrashExtraBlock layout");
static_assert(offsetof(CrashExtraBlock, installValue1) == 704, "CrashExtraBlock layout");
static_assert(offsetof(CrashExtraBlock, installFlag) == 712, "CrashExtraBlock layout");
static_assert(offsetof(CrashExtraBlock, firstArgument) == 716, "CrashExtraBlock layout");
static_assert(offsetof(CrashExtraBlock, state) == 720, "CrashExtraBlock layout");

constexpr std::uint32_t kStateRunning = 1;
constexpr std::uint32_t kStateEnding = 5;

// The 32-bit copies of a signal's native records, as the info block holds them.
void fillExceptionRecord(ExceptionRecord32 &record, std::uint32_t code, std::uint32_t flags, const siginfo_t *info,
                         const ucontext_t *context);
void fillContext(Context32 &out, const ucontext_t &context);

} // namespace crash
