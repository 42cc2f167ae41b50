#include "StackWalk.h"

#include "crash/SymbolEngine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Modules whose signature pieces keep their offsets. Pieces are lower-cased before they are
// compared, so this entry never matches; it stays as the list was given.
const char *const kKeepOffsetModules[] = {"BugReport.exe"};

constexpr std::uint64_t kLowestCodeAddress = 0x10000;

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
    // Any mapping would do for an allocation, but only executable memory holds a call: a data
    // word that happens to follow call-like bytes is no return address.
    if (!m || !m->executable || address - 8 < m->start)
        return false;
    return input.process->readExact(address - 8, before, 8);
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

namespace {

// The next frame where frame information has ended: the first return address found by scanning
// the stack upwards from `from`, as a scanned frame; false when none is left.
bool nextStackFrame(const StackWalkInput &input, const WordReader &words, const CodeReader &code, std::uint64_t from,
                    StackFrame *frame)
{
    const std::uint64_t slot = scanForReturnAddress(from, input.stackEnd, words, code);
    if (slot == 0)
        return false;
    std::uint64_t pc = 0;
    readWord(input, slot, &pc);
    *frame = StackFrame{pc, slot + 8, true};
    return true;
}

struct FrameText
{
    QByteArray line;  // the call-stack line, CR LF included
    QByteArray piece; // "module::offset;" for the signature, empty outside every module
    QString function; // empty without a symbol
};

// Frame i of the walk as its call-stack line: module and offset, the symbol with its offset and
// the four stack words above the return address, the source line when known.
FrameText formatStackFrame(const StackWalkInput &input, const crash::SymbolEngine &symbols,
                           const QVector<StackFrame> &frames, int i)
{
    const StackFrame &frame = frames.at(i);
    FrameText out;
    // A caller's address is a return address: the call itself lies one byte before.
    const std::uint64_t lookup = i == 0 ? frame.pc : frame.pc - 1;
    if (loadModuleSymbols(input, lookup) != 0) {
        const crash::Module *module = crash::moduleAt(input.modules, lookup);
        const QByteArray name = module->fileName().toLocal8Bit();
        out.line = format("0x%08llX[%llX] %s: ", (unsigned long long)module->base,
                          (unsigned long long)(frame.pc - module->base), name.constData());
        out.piece = format("%s::%08llx;", name.constData(), (unsigned long long)(frame.pc - module->base)).left(259);
    } else {
        out.line = format("0x%08llX<unknown module>: ", (unsigned long long)frame.pc);
    }
    // The four stack words above the return address, where arguments beyond the registers lie.
    std::uint64_t args[4] = {};
    const std::uint64_t argumentsAt = i + 1 < frames.size() ? frames.at(i + 1).sp : 0;
    for (int w = 0; w < 4 && argumentsAt; ++w)
        readWord(input, argumentsAt + 8 * std::uint64_t(w), &args[w]);

    const crash::SymbolEngine::Symbol symbol = symbols.symbolAt(lookup);
    if (symbol.found) {
        const QByteArray shown = symbol.name.toLocal8Bit().left(4000);
        out.line += format("%s[+%llX](0x%llx,0x%llx,0x%llx,0x%llx)", shown.constData(),
                           (unsigned long long)(frame.pc - symbol.address), (unsigned long long)args[0],
                           (unsigned long long)args[1], (unsigned long long)args[2], (unsigned long long)args[3]);
        if (!symbol.file.isEmpty())
            out.line += format(" : %s(%d)", symbol.file.toLocal8Bit().constData(), symbol.line);
        out.line += "\r\n";
    } else {
        out.line += format("(%lld,%lld,%lld,%lld)\r\n", (long long)args[0], (long long)args[1], (long long)args[2],
                           (long long)args[3]);
    }
    if (frame.scanned && out.line.size() > 2)
        out.line[1] = 'X';
    out.function = symbol.name;
    return out;
}

} // namespace

std::uint64_t loadModuleSymbols(const StackWalkInput &input, std::uint64_t address)
{
    // The symbol engine reads a module's symbols on its first lookup there; what is left here is
    // finding the module, by the crashed process's mappings read at the crash.
    const crash::Module *module = crash::moduleAt(input.modules, address);
    return module ? module->base : 0;
}

CallStack walkCallStack(const StackWalkInput &input)
{
    CallStack result;
    // A stack pointer in no mapping leaves the thread's stack unknown: nothing is walked.
    if (!input.process || input.stackEnd == 0)
        return result;
    const crash::SymbolEngine symbols(input.process->pid());
    const WordReader words = [&](std::uint64_t a, std::uint64_t *v) { return readWord(input, a, v); };
    const CodeReader code = [&](std::uint64_t a, unsigned char b[8]) { return readCodeBefore(input, a, b); };
    const crash::SymbolEngine::CodeTest isCode = [&](std::uint64_t a) {
        const crash::MemoryMapping *m = input.process->mappingAt(a);
        return m && m->executable;
    };

    // A frame is reported once the return address into its caller was found (as the next frame),
    // so the walk looks one frame beyond the 50 it may report.
    constexpr int kWalkedFrames = kMaxStackFrames + 1;
    QVector<StackFrame> frames;
    bool complete = false;
    // Unwound frames are not held to the crashed stack's bounds: call frame information stays exact
    // across a signal frame onto another stack, and a caller outside code ends the unwinding.
    for (const crash::SymbolEngine::Frame &f :
         symbols.unwind(input.threadId, input.context, words, isCode, kWalkedFrames, &complete))
        frames.append(StackFrame{f.pc, f.sp, false});
#if defined(__x86_64__)
    // No frame information at all: the walk is a scan from the stack pointer, its first frame
    // marked as scanned too.
    if (frames.isEmpty()) {
        const greg_t *r = input.context.uc_mcontext.gregs;
        frames.append(StackFrame{std::uint64_t(r[REG_RIP]), std::uint64_t(r[REG_RSP]), true});
    }
#endif
    if (frames.isEmpty())
        return result;

    // Where the frame information ends before the stack does, the scan goes on, but only from a
    // frame on the crashed thread's stack: from anywhere else it would cross unrelated memory.
    const std::uint64_t scanFrom = frames.last().sp;
    if (!complete && scanFrom >= input.stackStart && scanFrom <= input.stackEnd) {
        StackFrame next;
        while (frames.size() < kWalkedFrames && nextStackFrame(input, words, code, frames.last().sp, &next))
            frames.append(next);
    }

    int reported = 0;
    const int steps = std::min<int>(int(frames.size()) - 1, kMaxStackFrames);
    for (int i = 0; i < steps; ++i) {
        if (frames.at(i).pc == 0)
            continue;
        const FrameText text = formatStackFrame(input, symbols, frames, i);
        result.text += text.line;
        if (reported < kSignatureFrames)
            result.pieces += reduceSignaturePiece(text.piece.toLower());
        result.frames.append(frames.at(i));
        result.functions.append(text.function);
        ++reported;
    }
    return result;
}
