#pragma once
// The symbol engine of one process (DbgHelp's SymInitialize, SymFromAddr, SymGetLineFromAddr64
// and the frame unwinding behind StackWalk) over libdw: the process's modules as its maps name
// them, symbols demangled, source lines, and unwinding by DWARF call frame information from a
// register context, with the thread's memory read through the caller. Symbols come from the
// files on this machine only, never from a network service.
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <ucontext.h>

namespace crash {

class SymbolEngine
{
public:
    explicit SymbolEngine(pid_t pid);
    ~SymbolEngine();
    SymbolEngine(const SymbolEngine &) = delete;
    SymbolEngine &operator=(const SymbolEngine &) = delete;

    bool isValid() const;

    struct Symbol
    {
        bool found = false;
        QString name;          // demangled
        std::uint64_t address = 0;
        QString file;          // empty when no source line is known
        int line = 0;
    };
    Symbol symbolAt(std::uint64_t address) const;

    struct Frame
    {
        std::uint64_t pc = 0;
        std::uint64_t sp = 0; // 0 when unknown
    };
    using WordReader = std::function<bool(std::uint64_t address, std::uint64_t *value)>;
    using CodeTest = std::function<bool(std::uint64_t address)>;

    // The frames of thread `tid` from the registers, outermost last, at most maxFrames. A caller
    // whose address fails isCode ends the unwinding (without frame information libdw guesses
    // from the frame pointer). *complete is true when the outermost frame was reached, false
    // when the frame information ended before.
    QVector<Frame> unwind(pid_t tid, const ucontext_t &context, const WordReader &readWord, const CodeTest &isCode,
                          int maxFrames, bool *complete) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace crash
