/*
 * Builds a minidump file in memory from the collected crash data and writes it to a descriptor.
 * The packed structs mirror the file's records, and DumpBuffer appends each piece and returns its
 * offset, by which the records refer to one another. buildMinidump reserves the header and the
 * stream directory first, adds the streams one after another and fills the header last, when the
 * buffer no longer grows. Data that a record points to is appended before the record gets its
 * final value. writeMinidump then passes the finished bytes to writeAll.
 */
#include "crash/MinidumpWriter.h"

#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

namespace crash {

namespace {

#pragma pack(push, 4)
// Locates a piece of the file: its length, then its offset from the start of the file. The size
// comes first, which matters in the brace initialisers below.
struct LocationDescriptor
{
    std::uint32_t dataSize;
    std::uint32_t rva;
};

// Pairs an address in the crashed process with the place in the file where the bytes from that
// address are stored.
struct MemoryDescriptor
{
    std::uint64_t startOfMemoryRange;
    LocationDescriptor memory;
};
static_assert(sizeof(MemoryDescriptor) == 16, "MINIDUMP_MEMORY_DESCRIPTOR");

struct Header
{
    std::uint32_t signature;
    std::uint32_t version;
    std::uint32_t numberOfStreams;
    std::uint32_t streamDirectoryRva;
    std::uint32_t checkSum;
    std::uint32_t timeDateStamp;
    std::uint64_t flags;
};
static_assert(sizeof(Header) == 32, "MINIDUMP_HEADER");

struct Directory
{
    std::uint32_t streamType;
    LocationDescriptor location;
};

struct SystemInfo
{
    std::uint16_t processorArchitecture;
    std::uint16_t processorLevel;
    std::uint16_t processorRevision;
    std::uint8_t numberOfProcessors;
    std::uint8_t productType;
    std::uint32_t majorVersion;
    std::uint32_t minorVersion;
    std::uint32_t buildNumber;
    std::uint32_t platformId;
    std::uint32_t csdVersionRva;
    std::uint16_t suiteMask;
    std::uint16_t reserved2;
    std::uint32_t vendorId[3];
    std::uint32_t versionInformation;
    std::uint32_t featureInformation;
    std::uint32_t amdExtendedCpuFeatures;
};
static_assert(sizeof(SystemInfo) == 56, "MINIDUMP_SYSTEM_INFO");

// Versions are packed as two 16-bit numbers per field, the more significant one in the upper half.
struct FixedFileInfo
{
    std::uint32_t signature;
    std::uint32_t strucVersion;
    std::uint32_t fileVersionMS;
    std::uint32_t fileVersionLS;
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMS;
    std::uint32_t fileDateLS;
};

struct ModuleRecord
{
    std::uint64_t baseOfImage;
    std::uint32_t sizeOfImage;
    std::uint32_t checkSum;
    std::uint32_t timeDateStamp;
    std::uint32_t moduleNameRva;
    FixedFileInfo versionInfo;
    LocationDescriptor cvRecord;
    LocationDescriptor miscRecord;
    std::uint64_t reserved0;
    std::uint64_t reserved1;
};
// Depends on the 4-byte packing: with 8-byte alignment reserved0 would move from offset 92 to 96
// and the record would grow to 112 bytes.
static_assert(sizeof(ModuleRecord) == 108, "MINIDUMP_MODULE");

struct ThreadRecord
{
    std::uint32_t threadId;
    std::uint32_t suspendCount;
    std::uint32_t priorityClass;
    std::uint32_t priority;
    std::uint64_t teb;
    MemoryDescriptor stack;
    LocationDescriptor threadContext;
};
static_assert(sizeof(ThreadRecord) == 48, "MINIDUMP_THREAD");

// Holds the exception with 64-bit addresses; threadContext points to registers stored elsewhere in
// the file.
struct ExceptionRecord
{
    std::uint32_t threadId;
    std::uint32_t alignment;
    std::uint32_t exceptionCode;
    std::uint32_t exceptionFlags;
    std::uint64_t exceptionRecord;
    std::uint64_t exceptionAddress;
    std::uint32_t numberParameters;
    std::uint32_t unusedAlignment;
    std::uint64_t exceptionInformation[15];
    LocationDescriptor threadContext;
};
static_assert(sizeof(ExceptionRecord) == 168, "MINIDUMP_EXCEPTION_STREAM");

struct MiscInfo
{
    std::uint32_t sizeOfInfo;
    std::uint32_t flags1;
    std::uint32_t processId;
    std::uint32_t processCreateTime;
    std::uint32_t processUserTime;
    std::uint32_t processKernelTime;
};
static_assert(sizeof(MiscInfo) == 24, "MINIDUMP_MISC_INFO");

// CONTEXT of AMD64 Windows.
struct ContextAmd64
{
    std::uint64_t pHome[6];
    std::uint32_t contextFlags;
    std::uint32_t mxCsr;
    std::uint16_t segCs, segDs, segEs, segFs, segGs, segSs;
    std::uint32_t eFlags;
    std::uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
    std::uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
    std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    std::uint64_t rip;
    std::uint8_t fltSave[512]; // the FXSAVE image
    std::uint8_t vectorRegister[26 * 16];
    std::uint64_t vectorControl;
    std::uint64_t debugControl;
    std::uint64_t lastBranchToRip;
    std::uint64_t lastBranchFromRip;
    std::uint64_t lastExceptionToRip;
    std::uint64_t lastExceptionFromRip;
};
#pragma pack(pop)
static_assert(sizeof(ContextAmd64) == 1232, "CONTEXT (AMD64)");
static_assert(offsetof(ContextAmd64, rip) == 248, "CONTEXT (AMD64) layout");
static_assert(offsetof(ContextAmd64, fltSave) == 256, "CONTEXT (AMD64) layout");

// Tells a reader that processId is valid; the three time fields are left at 0 and not announced.
constexpr std::uint32_t kMiscProcessId = 1;
// Each flag contains the architecture bit, so any combination of them still marks the context as
// AMD64.
constexpr std::uint32_t kContextControl = kContextAmd64 | 0x1;
constexpr std::uint32_t kContextInteger = kContextAmd64 | 0x2;
constexpr std::uint32_t kContextSegments = kContextAmd64 | 0x4;
constexpr std::uint32_t kContextFloatingPoint = kContextAmd64 | 0x8;

// The file as it grows: every piece appended at a 4-byte aligned offset (its RVA).
class DumpBuffer
{
public:
    // Copies the object's raw bytes, so T must be plain data without pointers or owned memory.
    template <typename T> std::uint32_t append(const T &value) { return appendBytes(&value, sizeof value); }
    // Pads before the new piece, not after it: with 33 bytes in the buffer, three zeros are added
    // and the piece starts at 36, which is returned. The end can therefore be unaligned until the
    // next append.
    std::uint32_t appendBytes(const void *bytes, std::size_t size)
    {
        while (m_bytes.size() % 4)
            m_bytes.append('\0');
        const auto rva = std::uint32_t(m_bytes.size());
        m_bytes.append(static_cast<const char *>(bytes), int(size));
        return rva;
    }
    // A MINIDUMP_STRING: the byte length, the UTF-16 units and a terminating unit.
    std::uint32_t appendString(const QString &text)
    {
        // The length counts bytes and leaves out the terminating unit: "ab" stores 4, and the
        // whole string takes 4 + 4 + 2 = 10 bytes.
        const std::uint32_t length = std::uint32_t(text.size() * 2);
        const std::uint32_t rva = append(length);
        m_bytes.append(reinterpret_cast<const char *>(text.utf16()), int(length));
        m_bytes.append("\0\0", 2);
        return rva;
    }
    // The pointer holds only until the next append, which may move the buffer. Keep the offset and
    // call this again instead of storing the pointer. The offset is not checked.
    template <typename T> T *at(std::uint32_t rva) { return reinterpret_cast<T *>(m_bytes.data() + rva); }
    std::uint32_t size() const { return std::uint32_t(m_bytes.size()); }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Fills the groups of registers that contextFlags announces and leaves the rest 0. On other
// machines the whole context stays zero, flags included.
ContextAmd64 amd64Context(const ucontext_t &context, bool hasFloatingPoint)
{
    ContextAmd64 out{};
#if defined(__x86_64__)
    const greg_t *r = context.uc_mcontext.gregs;
    out.contextFlags = kContextControl | kContextInteger | kContextSegments;
    out.rax = std::uint64_t(r[REG_RAX]);
    out.rcx = std::uint64_t(r[REG_RCX]);
    out.rdx = std::uint64_t(r[REG_RDX]);
    out.rbx = std::uint64_t(r[REG_RBX]);
    out.rsp = std::uint64_t(r[REG_RSP]);
    out.rbp = std::uint64_t(r[REG_RBP]);
    out.rsi = std::uint64_t(r[REG_RSI]);
    out.rdi = std::uint64_t(r[REG_RDI]);
    out.r8 = std::uint64_t(r[REG_R8]);
    out.r9 = std::uint64_t(r[REG_R9]);
    out.r10 = std::uint64_t(r[REG_R10]);
    out.r11 = std::uint64_t(r[REG_R11]);
    out.r12 = std::uint64_t(r[REG_R12]);
    out.r13 = std::uint64_t(r[REG_R13]);
    out.r14 = std::uint64_t(r[REG_R14]);
    out.r15 = std::uint64_t(r[REG_R15]);
    out.rip = std::uint64_t(r[REG_RIP]);
    out.eFlags = std::uint32_t(r[REG_EFL]);
    const auto segments = std::uint64_t(r[REG_CSGSFS]);
    // The four selectors share one 64-bit value, lowest first: 0x002B000000000033 gives cs 0x33
    // and ss 0x2B. ds and es are not in it and stay 0.
    out.segCs = std::uint16_t(segments & 0xFFFF);
    out.segGs = std::uint16_t((segments >> 16) & 0xFFFF);
    out.segFs = std::uint16_t((segments >> 32) & 0xFFFF);
    out.segSs = std::uint16_t((segments >> 48) & 0xFFFF);
    if (hasFloatingPoint) {
        static_assert(sizeof(context.__fpregs_mem) == sizeof(out.fltSave), "the FXSAVE image is 512 bytes");
        // Reads the image embedded in the context and does not follow the fpregs pointer, so a
        // caller passing true must have filled __fpregs_mem.
        std::memcpy(out.fltSave, &context.__fpregs_mem, sizeof out.fltSave);
        out.mxCsr = context.__fpregs_mem.mxcsr;
        out.contextFlags |= kContextFloatingPoint;
    }
#else
    (void)context;
    (void)hasFloatingPoint;
#endif
    return out;
}

// Appends the system's description text to the dump as a side effect, so it must run before the
// returned record is appended.
SystemInfo systemInfo(DumpBuffer &dump)
{
    SystemInfo info{};
    info.processorArchitecture = kProcessorArchitectureAmd64;
    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    // The field has one byte; a failed query or a count of 255 or more is stored as 1.
    info.numberOfProcessors = std::uint8_t(cpus > 0 && cpus < 255 ? cpus : 1);
    info.platformId = kPlatformLinux;
    utsname names{};
    QString release;
    if (::uname(&names) == 0) {
        release = QString::fromUtf8(names.release);
        // "5.15.0-91-generic" is cut at the first "-" and gives 5, 15 and 0. A missing or
        // non-numeric part becomes 0.
        const QStringList parts = release.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
        info.majorVersion = parts.value(0).toUInt();
        info.minorVersion = parts.value(1).toUInt();
        info.buildNumber = parts.value(2).toUInt();
        // The arg overload with several texts replaces all markers in one pass, so a "%1" inside a
        // system name is not replaced in turn.
        release = QStringLiteral("%1 %2 %3 %4")
                      .arg(QString::fromUtf8(names.sysname), release, QString::fromUtf8(names.version),
                           QString::fromUtf8(names.machine));
    }
    // When uname fails, the text is empty and the version numbers stay 0.
    info.csdVersionRva = dump.appendString(release);
    return info;
}

} // namespace

QByteArray buildMinidump(const MinidumpContent &content)
{
    // Must equal the number of addStream calls below; one call more would write past the reserved
    // directory.
    constexpr std::uint32_t kStreams = 7;
    DumpBuffer dump;
    // Appended first so that the header lands at offset 0, where readers look for it.
    const std::uint32_t headerRva = dump.append(Header{});
    Directory directory[kStreams]{};
    const std::uint32_t directoryRva = dump.appendBytes(directory, sizeof directory);
    int stream = 0;
    auto addStream = [&](std::uint32_t type, std::uint32_t rva, std::uint32_t size) {
        // Looks the directory up on each call, because appends in between may have moved the
        // buffer. The argument order is offset, size, while the descriptor stores size, offset.
        dump.at<Directory>(directoryRva)[stream++] = Directory{type, {size, rva}};
    };

    SystemInfo system = systemInfo(dump);
    addStream(kSystemInfoStream, dump.append(system), sizeof system);

    // The module list, then each module's name and CodeView record.
    const auto moduleCount = std::uint32_t(content.modules.size());
    // The count and the empty records are appended with nothing in between, since a reader expects
    // them side by side. Two modules make a stream of 4 + 2 * 108 = 220 bytes. Names and build ids
    // follow behind the list.
    const std::uint32_t moduleListRva = dump.append(moduleCount);
    for (int i = 0; i < content.modules.size(); ++i)
        dump.append(ModuleRecord{});
    addStream(kModuleListStream, moduleListRva, 4 + moduleCount * sizeof(ModuleRecord));
    for (int i = 0; i < content.modules.size(); ++i) {
        const Module &m = content.modules.at(i);
        // Completed as a local copy, because appending the name and the build id may move the
        // buffer. It is stored at the end of the loop: module 2 goes to the list's offset + 4 +
        // 216.
        ModuleRecord record{};
        record.baseOfImage = m.base;
        record.sizeOfImage = std::uint32_t(m.size);
        record.moduleNameRva = dump.appendString(m.path);
        record.versionInfo.signature = 0xFEEF04BD;
        record.versionInfo.strucVersion = 0x00010000;
        const QStringList v = m.version.split(QLatin1Char('.'));
        if (v.size() == 4) {
            record.versionInfo.fileVersionMS = (v[0].toUInt() << 16) | (v[1].toUInt() & 0xFFFF);
            record.versionInfo.fileVersionLS = (v[2].toUInt() << 16) | (v[3].toUInt() & 0xFFFF);
            record.versionInfo.productVersionMS = record.versionInfo.fileVersionMS;
            record.versionInfo.productVersionLS = record.versionInfo.fileVersionLS;
        }
        // A module without a build id keeps a zero size and offset here.
        if (!m.buildId.isEmpty()) {
            QByteArray cv(4, '\0');
            // The record is the 4-byte signature followed by the raw id, so a 20-byte id makes 24
            // bytes.
            std::memcpy(cv.data(), &kCvSignatureElfBuildId, 4);
            cv += m.buildId;
            record.cvRecord = {std::uint32_t(cv.size()), dump.appendBytes(cv.constData(), std::size_t(cv.size()))};
        }
        *dump.at<ModuleRecord>(moduleListRva + 4 + std::uint32_t(i) * sizeof(ModuleRecord)) = record;
    }

    // Every thread with its context and its stack, which the memory list names again; the
    // crashing thread comes first.
    const ContextAmd64 context = amd64Context(content.context, content.hasFloatingPoint);
    // Stored once; the crashing thread's record and the exception record both point to this copy.
    const LocationDescriptor contextLocation{sizeof context, dump.append(context)};
    // Appends the stack bytes at once and returns their descriptor, so it must not be called while
    // a list is being appended.
    auto stackOf = [&dump](std::uint64_t start, const QByteArray &bytes) {
        return MemoryDescriptor{start, LocationDescriptor{std::uint32_t(bytes.size()),
                                                          dump.appendBytes(bytes.constData(), std::size_t(bytes.size()))}};
    };
    QVector<ThreadRecord> threads;
    ThreadRecord crashed{};
    crashed.threadId = content.threadId;
    crashed.teb = content.threadPointer;
    crashed.stack = stackOf(content.stackStart, content.stack);
    crashed.threadContext = contextLocation;
    threads.append(crashed);
    for (const ThreadStack &other : content.otherThreads) {
        ThreadRecord thread{};
        thread.threadId = other.threadId;
        // Other threads get no floating point state, and their teb stays 0.
        const ContextAmd64 registers = amd64Context(other.context, false);
        thread.threadContext = LocationDescriptor{sizeof registers, dump.append(registers)};
        thread.stack = stackOf(other.stackStart, other.stack);
        threads.append(thread);
    }
    // Contexts and stacks are already in the file by now, so the count and the 48-byte records
    // stay contiguous: three threads give 4 + 144 = 148 bytes.
    const std::uint32_t threadListRva = dump.append(std::uint32_t(threads.size()));
    for (const ThreadRecord &thread : threads)
        dump.append(thread);
    addStream(kThreadListStream, threadListRva, 4 + std::uint32_t(threads.size()) * sizeof(ThreadRecord));

    // Repeats the descriptors only, 16 bytes each; the stack bytes are not stored a second time.
    const std::uint32_t memoryListRva = dump.append(std::uint32_t(threads.size()));
    for (const ThreadRecord &thread : threads)
        dump.append(thread.stack);
    addStream(kMemoryListStream, memoryListRva, 4 + std::uint32_t(threads.size()) * sizeof(MemoryDescriptor));

    ExceptionRecord exception{};
    exception.threadId = content.threadId;
    // The signal number and its si_code take the places of the Windows code and flags. No
    // parameters are given, so their count stays 0.
    exception.exceptionCode = std::uint32_t(content.signal);
    exception.exceptionFlags = std::uint32_t(content.signalCode);
    exception.exceptionAddress = content.faultAddress;
    exception.threadContext = contextLocation;
    addStream(kExceptionStream, dump.append(exception), sizeof exception);

    MiscInfo misc{};
    misc.sizeOfInfo = sizeof misc;
    misc.flags1 = kMiscProcessId;
    misc.processId = content.processId;
    addStream(kMiscInfoStream, dump.append(misc), sizeof misc);

    // The maps text is stored as raw bytes without a length prefix or a terminating zero; its size
    // stands in the directory alone.
    addStream(kLinuxMapsStream, dump.appendBytes(content.linuxMaps.constData(), std::size_t(content.linuxMaps.size())),
              std::uint32_t(content.linuxMaps.size()));

    // Nothing is appended after this, so the pointer stays valid. The checksum and the flags keep
    // their 0.
    Header *header = dump.at<Header>(headerRva);
    header->signature = kMinidumpSignature;
    header->version = kMinidumpVersion;
    header->numberOfStreams = kStreams;
    header->streamDirectoryRva = directoryRva;
    header->timeDateStamp = content.timeStamp;
    return dump.bytes();
}

int writeMinidump(int fd, const MinidumpContent &content)
{
    // The whole dump is built in memory before the first byte is written. The result is 0 or an
    // errno value.
    return writeAll(fd, buildMinidump(content));
}

// Repeats write until all bytes are out, since one call may take only a part. On failure the bytes
// already written stay in the file.
int writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        // A signal that interrupted the call before any byte was written is no failure; the same
        // range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and would repeat forever, so it is returned as EIO.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

} // namespace crash
