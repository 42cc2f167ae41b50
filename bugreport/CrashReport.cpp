/*
 * Turns the copied crash records, along with what /proc, the module files and the crashed
 * process's memory still give, into the text of the report. generateCrashReport fills a table of
 * named values through the small formatters here, and expandReportTemplate puts them into a fixed
 * template with CR LF line ends. The signature and the trailer are built apart from it, because
 * the trailer carries the dump's error number, and handleCrash appends both before reportFileBytes
 * encodes the whole. The crashed process must still exist while the report is generated, since its
 * memory, status and descriptors are read live. A source that cannot be read leaves an empty or
 * substitute value in its field, and the report goes on.
 */
#include "CrashReport.h"

#include "MachineId.h"
#include "win32/sysinfo/FileVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <sys/utsname.h>

namespace {

QString line(int count, char c)
{
    return QString(count, QLatin1Char(c));
}

// One row of the table that exceptionName searches; `name` points at a string literal, so nothing
// here is owned or freed.
struct CodeName
{
    std::uint32_t code;
    const char *name;
};

// The codes are distinct, so the order of the rows does not matter to the search. The names go
// into the report exactly as spelled here.
const CodeName kExceptionNames[] = {
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0x80000001, "EXCEPTION_GUARD_PAGE"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERRO"},
    {0xC0000008, "EXCEPTION_INVALID_HANDLE"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
    {0xE0000001, "EXCEPTION_BD_INVALID_PARAMETER"},
    {0xE0000002, "EXCEPTION_BD_PURE_CALL"},
};

// Indexed by status minus 1, so the order is fixed: status 1 gives the first name and 5 the last.
// A further status needs its name at the end and a higher upper bound in processStatusName.
const char *const kProcessStatusNames[] = {"PROCESS_STATUS_ON_STARTED", "PROCESS_STATUS_INIT",
                                           "PROCESS_STATUS_IN_MESSAGE_LOOP", "PROCESS_STATUS_UNINIT",
                                           "PROCESS_STATUS_ON_EXIT"};

// Pointers are printed at their full width: 16 upper-case hexadecimal digits.
QString pointerText(std::uint64_t value)
{
    return QStringLiteral("%1").arg(qulonglong(value), 16, 16, QLatin1Char('0')).toUpper();
}

// Eight digits are the minimum, not a cut: 0x1234 gives "00001234", while a value above 32 bits
// keeps all its digits.
QString hex8(std::uint64_t value)
{
    return QStringLiteral("%1").arg(qulonglong(value), 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray readProcFile(pid_t pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    // A process that has gone and an empty file look the same to the caller; statusValue then
    // finds no row and gives -1.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number after "<key>:" in /proc/PID/status; -1 when absent.
long long statusValue(const QByteArray &status, const char *key)
{
    for (const QByteArray &row : status.split('\n')) {
        // The colon is part of the comparison, so a key does not match a longer one that starts
        // with it. Only rows holding a bare number suit this: one with a unit, such as "8192 kB",
        // fails to convert and gives 0, not -1.
        if (row.startsWith(QByteArray(key) + ':'))
            return row.mid(int(std::strlen(key)) + 1).trimmed().toLongLong();
    }
    return -1;
}

QString osProductName()
{
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &row : file.readAll().split('\n')) {
        if (row.startsWith("PRETTY_NAME=")) {
            QByteArray value = row.mid(12).trimmed();
            // A lone quote is both the first and the last character, so without the size test it
            // would be taken for a pair.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            // A value too long for 100 UTF-16 units with the terminator counts as missing.
            const QString name = QString::fromUtf8(value);
            return name.size() < 100 ? name : QString();
        }
    }
    return QString();
}

// Prefers the full 64-bit program counter of the native context; the info block's eip has room for
// 32 bits only. generateReportAndDump chooses in the same order, so the report's address and the
// signature's agree.
std::uint64_t instructionPointer(const CrashRecords &r)
{
#if defined(__x86_64__)
    if (r.hasContext)
        return std::uint64_t(r.context.uc_mcontext.gregs[REG_RIP]);
#endif
    return r.info.context.eip;
}

// The labels keep their 32-bit names even where the values are the 64-bit registers, so EAX then
// shows RAX in 16 digits. Without a native context the info block's registers are printed in 8
// digits. Both forms end with CR LF, which the template relies on.
QString registersText(const CrashRecords &r)
{
#if defined(__x86_64__)
    if (r.hasContext) {
        const greg_t *g = r.context.uc_mcontext.gregs;
        auto p = [g](int reg) { return pointerText(std::uint64_t(g[reg])); };
        return QStringLiteral("EAX=%1, EBX=%2, ECX=%3, EDX=%4\r\nESI=%5, EDI=%6, EBP=%7, ESP=%8, EIP=%9\r\n")
            .arg(p(REG_RAX), p(REG_RBX), p(REG_RCX), p(REG_RDX), p(REG_RSI), p(REG_RDI), p(REG_RBP), p(REG_RSP),
                 p(REG_RIP));
    }
#endif
    const crash::Context32 &c = r.info.context;
    return QStringLiteral("EAX=%1, EBX=%2, ECX=%3, EDX=%4\r\nESI=%5, EDI=%6, EBP=%7, ESP=%8, EIP=%9\r\n")
        .arg(hex8(c.eax), hex8(c.ebx), hex8(c.ecx), hex8(c.edx), hex8(c.esi), hex8(c.edi), hex8(c.ebp),
             hex8(c.esp), hex8(c.eip));
}

// All or nothing: if the whole range cannot be read, no partial bytes are shown. Address 0 stands
// for "not known", as with a thread pointer that was never copied from the crashed process.
QString bytesAt(const crash::RemoteProcess &process, std::uint64_t address, int count)
{
    QByteArray bytes(count, '\0');
    if (address == 0 || !process.readExact(address, bytes.data(), std::size_t(count)))
        return QStringLiteral("(failed to read)");
    return hexBytesText(bytes);
}

} // namespace

// Built once, on the first call. The token names must match the keys set in generateCrashReport,
// case included, since an unknown key expands to nothing. "$REGS$" is followed directly by text
// because its value brings its own line end; a field left empty still leaves its blank line.
const QString &reportTemplate()
{
    static const QString text = QStringList{
        QStringLiteral("$OSINFO$"),
        QStringLiteral("$APPCALLNAME$ $VERINFO$  $HASH$"),
        line(40, '-'),
        QStringLiteral("Process Type: $PROCESSTYPE$"),
        QStringLiteral("Process Status: $PROCESSSTATUS$"),
        QStringLiteral("Process Live Time: $LIVETIME$"),
        QStringLiteral("Thread Crash Times: $CRASHTIMES$"),
        line(11, '-') + QStringLiteral("Memory Infomration") + line(12, '-'),
        QStringLiteral("Available Virtual Memory: $AVAILVIRTUALMEM$"),
        line(40, '-'),
        line(10, '-') + QStringLiteral("Win32K Information") + line(13, '-'),
        QStringLiteral("$Win32KInformation$"),
        line(40, '-'),
        QStringLiteral("Type: $TYPE$"),
        QStringLiteral("Address: $ADDR$"),
        QStringLiteral("$ERRSTR$"),
        QStringLiteral("CallStack:"),
        QStringLiteral("$CALLSTACK$"),
        QStringLiteral("Regs:"),
        QStringLiteral("$REGS$Bytes at CS:EIP:"),
        QStringLiteral("$CODEBYTES$"),
        QStringLiteral("$TIDINFO$"),
        QStringLiteral("$FSMEMINFO$"),
        QStringLiteral("$EXTINFO$"),
        QStringLiteral("Modules:"),
        QStringLiteral("$MODULES$"),
        QStringLiteral("CrashData:"),
        QStringLiteral("$EXTRADATA$"),
        line(40, '-'),
    }.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return text;
}

// One pass over the template: text between two '$' is a key, and "$$" gives a single '$'. With X
// set to 1, "a$X$b$$" becomes "a1b$". Inserted values are not scanned again, so a '$' in a path or
// in the extended info stays plain text. A token without its closing '$' is dropped.
QString expandReportTemplate(const QString &templ, const ReportValues &values)
{
    QString out;
    QString key;
    bool inToken = false;
    for (const QChar c : templ) {
        if (!inToken) {
            if (c == QLatin1Char('$'))
                inToken = true;
            else
                out += c;
        } else if (c == QLatin1Char('$')) {
            if (key.isEmpty())
                out += c;
            else
                out += values.value(key);
            key.clear();
            inToken = false;
        } else {
            key += c;
        }
    }
    return out;
}

QString exceptionName(std::uint32_t code)
{
    for (const CodeName &row : kExceptionNames) {
        if (row.code == code)
            return QString::fromLatin1(row.name);
    }
    return hex8(code);
}

QString processStatusName(std::uint32_t status)
{
    // The lower bound matters as much as the upper: status 0 would wrap to a huge index.
    if (status >= 1 && status <= 5)
        return QString::fromLatin1(kProcessStatusNames[status - 1]);
    return QStringLiteral("PROCESS_STATUS_UNKNOWN");
}

QString hexBytesText(const QByteArray &bytes)
{
    QString out;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended: 0xA0 gives "A0
    // ", not "FFFFFFA0 ". Each byte brings a trailing blank, the last one too.
    for (const char b : bytes)
        out += QStringLiteral("%1 ").arg(unsigned(static_cast<unsigned char>(b)), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

// Empty for other exceptions, and for records with fewer than two parameters. The first parameter
// tells the kind of access: 0 is a read, anything else is printed as a write. The address comes
// from the caller, which may know it at full width from the signal.
QString accessViolationText(const crash::ExceptionRecord32 &record, std::uint64_t faultAddress)
{
    if (record.exceptionCode != crash::kExceptionAccessViolation || record.numberParameters < 2)
        return QString();
    const QString address = QStringLiteral("%1").arg(qulonglong(faultAddress), 8, 16, QLatin1Char('0')).toUpper();
    return (record.exceptionInformation[0] == 0 ? QStringLiteral("Error: Read address 0x")
                                                : QStringLiteral("Error: Write address 0x")) +
           address + QStringLiteral("\r\n");
}

QString osInfoText()
{
    const QString name = osProductName();
    utsname names{};
    if (::uname(&names) != 0)
        return name;
    // Only the part before the first '-' counts, and missing or non-numeric pieces become 0:
    // "5.15.0-91-generic" gives 5.15.0, and "6.1" gives 6.1.0.
    const QStringList v = QString::fromUtf8(names.release).section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
    const int major = v.value(0).toInt();
    const QString build = QStringLiteral("[Build %1.%2.%3]").arg(major).arg(v.value(1).toInt()).arg(v.value(2).toInt());
    // No service pack text on this system: the field stays empty between its blanks.
    return major > 4 ? name + QStringLiteral("  ") + build : name + QLatin1Char(' ') + build;
}

QString fileVersionText(const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    // The file is opened only to test that it can be read; its contents are not used here. A path
    // that names no regular file leaves the module's version brackets empty.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    const QDateTime modified = info.lastModified().toUTC();
    return win32::fileVersion(path) + modified.toString(QStringLiteral(",yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" GMT");
}

QString moduleListText(const QVector<crash::Module> &modules)
{
    QString out;
    for (const crash::Module &m : modules) {
        // The order of the calls matters: toUpper runs before the path is inserted, so the
        // hexadecimal digits change but the path keeps its case. Path and version go in together
        // in one call, so a "%4" inside a path is not taken for a placeholder.
        out += QStringLiteral("[%1,%2] %3 [%4]\r\n")
                   .arg(qulonglong(m.base), 8, 16, QLatin1Char('0'))
                   .arg(qulonglong(m.size), 6, 16, QLatin1Char('0'))
                   .toUpper()
                   .arg(m.path, fileVersionText(m.path));
    }
    return out;
}

// Fills the object counts with what /proc offers: open descriptors for GDI objects, the size of
// the descriptor table for their peak, and the thread count for both user object figures.
QString win32kInfoText(pid_t pid)
{
    const QByteArray status = readProcFile(pid, "status");
    // QDir::System is needed for descriptors that lead to sockets, pipes and devices, which the
    // listing would otherwise leave out.
    const int descriptors = int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries |
                                                                                         QDir::NoDotAndDotDot |
                                                                                         QDir::System)
                                    .size());
    const long long peak = statusValue(status, "FDSize");
    const long long threads = statusValue(status, "Threads");
    // The window tree names windows of the class "KLBrowser.exe", which no program here has.
    return QStringLiteral("GDI Objects: %1(Peak: %2)\r\nUser Objects: %3(Peak: %3)\r\n\r\n")
        .arg(descriptors)
        .arg(peak < 0 ? descriptors : peak)
        .arg(threads < 0 ? 0 : threads);
}

// Cuts at the last separator of either kind, then at the last dot only: "C:\dir\tool.x.exe" gives
// "tool.x". A name whose only dot comes first gives an empty text. reportFileStem builds the names
// of the crash's files from this.
QString programBaseName(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

std::uint64_t packedVersion(const QString &version)
{
    const QStringList v = version.split(QLatin1Char('.'));
    if (v.size() != 4)
        return 0;
    return (std::uint64_t(v[0].toUShort()) << 56) + (std::uint64_t(v[1].toUShort()) << 48) +
           (std::uint64_t(v[2].toUShort()) << 32) + std::uint64_t(v[3].toUInt());
}

// Digest of one lower-cased line made of version, address, code and call stack pieces. Only the
// low 16 bits of the address take part, without padding: 0x401234 gives "eip=1234" and 0x400012
// gives "eip=12". Changing a name, the order or the case in this line changes the signature of
// every crash.
QString crashSignature(const QString &version, std::uint64_t eip, std::uint32_t code,
                       const QByteArray &pieces)
{
    QByteArray text = "AppVer=" + QByteArray::number(qulonglong(packedVersion(version))) + "&eip=" +
                      QByteArray::number(unsigned(eip & 0xFFFF), 16) + "&code=" +
                      QByteArray::number(code, 16) + '&' + pieces;
    text = text.toLower();
    // A digest that fails leaves the value empty.
    QString digits;
    bufferMd5Text(text.constData(), text.size(), digits);
    return digits;
}

// `input.records` and `input.process` must not be null, and the extra block must already have been
// filled by readCrashRecords, as extra() reads straight from its bytes. Some values, such as
// APPNAME and APPVer, have no token in the template and reach only a caller that passes
// `valuesOut`.
QString generateCrashReport(const ReportInput &input, ReportValues *valuesOut)
{
    const CrashRecords &r = *input.records;
    const crash::CrashExtraBlock &extra = r.extra();
    const crash::CrashInfoBlock &info = r.info;
    ReportValues v;
    v[QStringLiteral("OSINFO")] = osInfoText();
    v[QStringLiteral("APPNAME")] = r.text(ApplicationName);
    v[QStringLiteral("APPVer")] = QString();
    v[QStringLiteral("APPCALLNAME")] = r.text(ProductTitle);
    const QStringList version = input.reporterVersion.split(QLatin1Char('.'));
    // Always four numbers, whatever the text holds: "1.2" is printed as 1.2.0.0.
    v[QStringLiteral("VERINFO")] = QStringLiteral("%1.%2.%3.%4")
                                       .arg(version.value(0).toULong())
                                       .arg(version.value(1).toULong())
                                       .arg(version.value(2).toULong())
                                       .arg(version.value(3).toULong());
    QString hash;
    fileMd5Text(r.text(ExecutablePath), hash);
    v[QStringLiteral("HASH")] = hash;
    // Shown as signed, so 0xFFFFFFFF reads -1; the trailer prints its type the same way.
    v[QStringLiteral("PROCESSTYPE")] = QString::number(qint32(extra.firstArgument));
    v[QStringLiteral("PROCESSSTATUS")] = processStatusName(extra.state);
    v[QStringLiteral("LIVETIME")] = QString::number(qulonglong(info.uptimeMicroseconds));
    v[QStringLiteral("CRASHTIMES")] = QString::number(info.crashCount);
    v[QStringLiteral("AVAILVIRTUALMEM")] = QString::number(qulonglong(info.availableVirtual));
    v[QStringLiteral("Win32KInformation")] = win32kInfoText(input.process->pid());
    v[QStringLiteral("TYPE")] = exceptionName(info.exceptionRecord.exceptionCode);
    const std::uint64_t ip = instructionPointer(r);
    v[QStringLiteral("ADDR")] = pointerText(ip);
    // The signal's address has the full pointer width, so it goes before the 32-bit parameter of
    // the exception record. accessViolationText decides whether either is shown.
    const std::uint64_t fault = r.hasSignalInfo ? std::uint64_t(reinterpret_cast<std::uintptr_t>(r.signalInfo.si_addr))
                                                : info.exceptionRecord.exceptionInformation[1];
    v[QStringLiteral("ERRSTR")] = accessViolationText(info.exceptionRecord, fault);
    v[QStringLiteral("CALLSTACK")] = QString::fromLocal8Bit(input.callStack.text);
    v[QStringLiteral("REGS")] = registersText(r);
    v[QStringLiteral("CODEBYTES")] = bytesAt(*input.process, ip, 32);
    v[QStringLiteral("TIDINFO")] =
        QStringLiteral("pid=%1 init_tid=%2 crashtid=%3").arg(extra.processId).arg(extra.installThreadId).arg(info.threadId);
    // Exactly 40 bytes: the stack protector's canary follows at fs:0x28.
    v[QStringLiteral("FSMEMINFO")] =
        QStringLiteral("Bytes at teb:\r\n%1\r\n").arg(bytesAt(*input.process, r.threadPointer, 40));
    v[QStringLiteral("EXTINFO")] =
        r.extendedInfo.isEmpty() ? QString() : QStringLiteral("Extended Info:\r\n%1\r\n").arg(r.extendedInfo);
    v[QStringLiteral("MODULES")] = moduleListText(input.modules);
    v[QStringLiteral("EXTRADATA")] = QString();
    if (valuesOut)
        *valuesOut = v;
    return expandReportTemplate(reportTemplate(), v);
}

// Starts with a line end because the signature before it has none, and leaves its own last line
// open. Each piece has its own placeholders, so a '%' in one value cannot disturb another.
QString reportTrailer(const TrailerValues &t)
{
    return QStringLiteral("\r\nProcess Info:  pid=%1   type=%2").arg(qint32(t.processId)).arg(qint32(t.processType)) +
           QStringLiteral("\r\nGen Dump Error:  %1").arg(t.dumpError) +
           QStringLiteral("\r\nGen FullDump Error:  %1").arg(t.fullDumpError) +
           QStringLiteral("\r\nguid:  %1").arg(t.guid) + QStringLiteral("\r\nversion:  %1").arg(t.version);
}

QByteArray reportFileBytes(const QString &text)
{
    // The mark belongs at the start of the file, so this takes the complete text once; encoding a
    // report in parts would put further marks inside it.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
