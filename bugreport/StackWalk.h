#pragma once
// The call stack of the crashed thread, walked from outside the crashed process: unwound by the
// symbol engine's call frame information (x86-64 code keeps no frame-pointer chain), and where
// that information ends, a scan of the stack for values that follow a call instruction (such
// frames are marked "0X"). Gives the report's "CallStack:" lines and the crash signature's pieces.
#include "crash/ModuleList.h"
#include "crash/RemoteProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <ucontext.h>

struct StackWalkInput
{
    const crash::RemoteProcess *process = nullptr;
    pid_t threadId = 0;
    ucontext_t context{};       // the crash's registers
    std::uint64_t stackStart = 0;
    QByteArray stack;           // the copy of the thread's stack from stackStart
    std::uint64_t stackEnd = 0; // end of the thread's stack mapping
    QVector<crash::Module> modules;
};

struct StackFrame
{
    std::uint64_t pc = 0;
    std::uint64_t sp = 0;
    bool scanned = false;
};

struct CallStack
{
    QByteArray text;   // one line a frame, each ended by CR LF
    QByteArray pieces; // the signature pieces of the first 13 frames
    QVector<StackFrame> frames;
    QStringList functions; // the symbol of each frame, empty when unknown
};

constexpr int kMaxStackFrames = 50;
constexpr int kSignatureFrames = 13;

CallStack walkCallStack(const StackWalkInput &input);

// The base of the crashed process's module that holds the address, 0 outside every module.
std::uint64_t loadModuleSymbols(const StackWalkInput &input, std::uint64_t address);

// Whether the n bytes at b are one call instruction of exactly that length (E8 rel32, or FF /2
// in any addressing form, with or without a REX prefix).
bool isCallBefore(const unsigned char *b, int n);

// Reads one 8-byte word of the thread's memory; false when it cannot.
using WordReader = std::function<bool(std::uint64_t address, std::uint64_t *value)>;
// Whether the 8 bytes before an address can be read and whether it lies in executable code.
using CodeReader = std::function<bool(std::uint64_t address, unsigned char before[8])>;

// The first 8-byte slot at or above start (and below end) whose value is a return address: a
// value of at least 0x10000 in code, preceded by a call; 0 when there is none.
std::uint64_t scanForReturnAddress(std::uint64_t start, std::uint64_t end, const WordReader &readWord,
                                   const CodeReader &readCode);

// "name::offset;" becomes "name;" (the offset is left out unless the module keeps offsets).
QByteArray reduceSignaturePiece(const QByteArray &piece);
