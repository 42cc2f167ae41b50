#pragma once
// Our own minidump writer (MiniDumpWriteDump, MiniDumpNormal): every thread with its AMD64
// context and stack (the crashing one first), the module list with each file's build id, the
// exception, the process id and the process's memory map, in the file format debuggers read
// (lldb among them).
// Nothing else of the process: no command line, environment or auxiliary vector.
#include "crash/ModuleList.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <ucontext.h>

namespace crash {

// A thread beside the crashing one: the registers that could be read of it (at least its stack
// and program counters) and the copy of its stack.
struct ThreadStack
{
    std::uint32_t threadId = 0;
    ucontext_t context{};
    std::uint64_t stackStart = 0;
    QByteArray stack;
};

struct MinidumpContent
{
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    std::uint64_t threadPointer = 0; // the thread's environment block in the dump
    ucontext_t context{};            // the crash's registers; uc_mcontext.fpregs is not used
    bool hasFloatingPoint = false;   // context.__fpregs_mem holds the FXSAVE image
    std::uint64_t stackStart = 0;
    QByteArray stack; // the copy of the thread's stack from stackStart
    int signal = 0;   // the exception stream carries the signal and its si_code
    int signalCode = 0;
    std::uint64_t faultAddress = 0;
    QVector<ThreadStack> otherThreads;
    QVector<Module> modules;
    QByteArray linuxMaps; // /proc/PID/maps
    std::uint32_t timeStamp = 0;
};

constexpr std::uint32_t kMinidumpSignature = 0x504D444D; // "MDMP"
constexpr std::uint32_t kMinidumpVersion = 0xA793;
constexpr std::uint32_t kThreadListStream = 3;
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;
constexpr std::uint32_t kSystemInfoStream = 7;
constexpr std::uint32_t kMiscInfoStream = 15;
constexpr std::uint32_t kLinuxMapsStream = 0x47670009;
constexpr std::uint16_t kProcessorArchitectureAmd64 = 9;
constexpr std::uint32_t kPlatformLinux = 0x8201;
constexpr std::uint32_t kCvSignatureElfBuildId = 0x4270454C; // "BpEL"
constexpr std::uint32_t kContextAmd64 = 0x00100000;

// The whole dump file.
QByteArray buildMinidump(const MinidumpContent &content);

// Writes it to an open file; 0, or the errno of the failed write.
int writeMinidump(int fd, const MinidumpContent &content);

// Writes all the bytes, going on after interrupted and partial writes; 0, or the errno.
int writeAll(int fd, const QByteArray &bytes);

} // namespace crash
