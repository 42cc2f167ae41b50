// The real bug reporter on real crashes of crash_peer: the files in the dump folder, the report's
// call stack and signature, the minidump as debuggers read it.
#include "ReporterRun.h"

#include "win32/deviceid/CSeqIDGen.h"
#include "CrashReport.h"

#include <QCryptographicHash>

#include <QRegularExpression>

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs a tool to its end and returns what it printed, with the error output mixed in so that a
// failed expectation shows the tool's own complaint. The exit code is not looked at: callers judge
// by the text alone. A tool that cannot start gives an empty string, and one still running after
// 60 seconds is killed and gives what it had printed so far.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, args);
    if (!tool.waitForFinished(60000))
        tool.kill();
    return QString::fromUtf8(tool.readAll());
}

} // namespace

// Each kind of crash gets a ReporterRun of its own, and so an empty dump folder: the file count
// and names below belong to that one crash.
TEST(BugReportCrash, EveryKindLeavesADumpAndASignedReportNamingItsCode)
{
    struct Case {
        const char *kind;
        const char *type;
        const char *function; // a frame of the call stack
    };
    // The punctuation in the third column is part of the match. " abort[" needs the whole symbol
    // name, so a longer name that ends in "abort" does not pass, while "crashBy(" leaves the
    // parameter list open.
    const Case cases[] = {
        {"segv-a", "EXCEPTION_ACCESS_VIOLATION", "crashHere()"},
        {"segv-other", "EXCEPTION_ACCESS_VIOLATION", "crashElsewhere()"},
        {"thread", "EXCEPTION_ACCESS_VIOLATION", "writeThroughNull()"},
        {"abort", "40000015", " abort["},
        {"purecall", "EXCEPTION_BD_PURE_CALL", " __cxa_pure_virtual["},
        {"fpe", "EXCEPTION_INT_DIVIDE_BY_ZERO", "crashBy("},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ReporterRun run;
        // crash() returns only after the reporter has logged its last line as well. The peer's
        // exit alone would not do, since the reporter can outlive it and still be writing the
        // files read below.
        ASSERT_TRUE(run.crash(QString::fromLatin1(c.kind))) << run.log().toStdString();
        const QStringList files = run.dumpFiles();
        ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
        // One stem: the program's name and three hexadecimal numbers.
        const QRegularExpression name(QStringLiteral("^crash_peer([0-9a-f]+)\\.(dmp|txt)$"));
        // dumpFiles() sorts by name, and two names with one stem differ only in the extension, so
        // the .dmp comes at 0 and the .txt at 1.
        const QRegularExpressionMatch dump = name.match(files.at(0));
        const QRegularExpressionMatch text = name.match(files.at(1));
        ASSERT_TRUE(dump.hasMatch() && text.hasMatch()) << files.join(' ').toStdString();
        EXPECT_EQ(dump.captured(1), text.captured(1));
        for (const char *extension : {".txt", ".dmp"}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(run.fileWith(extension)).constData(), &st), 0);
            // The mask drops the file type bits of st_mode. What remains must be read and write
            // for the owner and nothing for others, as both files carry contents of the crashed
            // process.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }

        const QByteArray bytes = run.reportBytes();
        // report() cuts off the first three bytes unconditionally. Without the UTF-8 mark it would
        // swallow the first three characters of the text, so the mark is checked on the raw bytes.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_FALSE(bytes.contains('\0'));
        const QString report = run.report();
        // The line ends on both sides make this a match of the whole line: a longer type name that
        // merely contains the expected one fails.
        EXPECT_TRUE(report.contains(QStringLiteral("\r\nType: %1\r\n").arg(QLatin1String(c.type))))
            << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Lumivo 1.2.3.4  ")));
        const QString stack = run.callStackLines().join(QStringLiteral("\r\n"));
        EXPECT_TRUE(stack.contains(QLatin1String(c.function))) << stack.toStdString();
        EXPECT_FALSE(run.signature().isEmpty());
        EXPECT_TRUE(report.contains(QStringLiteral("\r\nGen Dump Error:  0\r\nGen FullDump Error:  0\r\n")));
        // Nothing may follow the version, not even a line end, so a report cut short or continued
        // fails here.
        EXPECT_TRUE(report.endsWith(QStringLiteral("\r\nversion:  1.2.3.4")));
    }
}

TEST(BugReportCrash, ReportNamesTheCrashingLineTheFaultAndTheMachine)
{
    ReporterRun run;
    ASSERT_TRUE(run.crash(QStringLiteral("segv-a"))) << run.log().toStdString();
    const QString report = run.report();
    // Frame 0 is the crashing function with its source line; its callers follow, not scanned.
    const QStringList lines = run.callStackLines();
    ASSERT_GE(lines.size(), 3);
    // The parts in order: address, a hexadecimal number in brackets, module, symbol with its
    // offset, four argument words, then source file and line. The ".*" before the file name leaves
    // the build folder open.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0x[0-9A-F]{8,}\\[[0-9A-F]+\\] crash_peer: "
                                                  "\\(anonymous namespace\\)::crashHere\\(\\)\\[\\+[0-9A-F]+\\]"
                                                  "\\(0x[0-9a-f]+,0x[0-9a-f]+,0x[0-9a-f]+,0x[0-9a-f]+\\) : "
                                                  ".*crash_peer/main\\.cpp\\(\\d+\\)$"))
                    .match(lines.at(0))
                    .hasMatch())
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QLatin1String("callSiteA()"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).contains(QLatin1String("crashBy("))) << lines.at(2).toStdString();
    // The case of the x matters: "0x" marks a frame found by unwinding, "0X" one found by the
    // stack scan. The three innermost frames must all be unwound.
    for (const QString &line : lines.mid(0, 3))
        EXPECT_TRUE(line.startsWith(QLatin1String("0x")));

    EXPECT_TRUE(report.contains(QStringLiteral("\r\nError: Write address 0x00000000\r\n\r\nCallStack:")));
    EXPECT_TRUE(report.contains(QStringLiteral("Thread Crash Times: 1\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("Process Status: PROCESS_STATUS_ON_STARTED\r\n")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Bytes at CS:EIP:\r\n([0-9A-F]{2} ){32}\r\n")).match(report).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Bytes at teb:\r\n([0-9A-F]{2} ){40}\r\n")).match(report).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\n\\[[0-9A-F]{8,},[0-9A-F]{6,}\\] ") +
                                   QRegularExpression::escape(binPath("crash_peer")) +
                                   QStringLiteral(" \\[,\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d GMT\\]\r\n"))
                    .match(report)
                    .hasMatch());
    // Without the multiline option "^" matches only at the very start of the text, so this line
    // must be the report's first.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^.* \\[Build \\d+\\.\\d+\\.\\d+\\]\r\n")).match(report).hasMatch());
    // Descriptors and threads stand where the GDI and USER object counts stood.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\nGDI Objects: \\d+\\(Peak: \\d+\\)\r\n"
                                                  "User Objects: 1\\(Peak: 1\\)\r\n\r\n\r\n-{40}\r\n"))
                    .match(report)
                    .hasMatch());
    // The test asks for the id in its own process and compares it with the reporter's, so both
    // must arrive at the same value on one machine.
    char guid[33] = {};
    ASSERT_EQ(getDeviceGuid(guid, sizeof guid), 1);
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nguid:  %1\r\n").arg(QLatin1String(guid))));
}

// The signature takes the crashing address as it is (its low 16 bits), so runs group where the
// modules lie at the same addresses.
TEST(BugReportCrash, SignatureFollowsTheCrashingCodeNotTheCallSite)
{
    QStringList signatures;
    for (const char *kind : {"segv-a", "segv-b", "segv-a", "segv-other"}) {
        ReporterRun run;
        // The fixed layout is needed for the comparison. Address randomisation moves modules by
        // whole pages of 4096 bytes, so a crash at an address ending in 1234 could end in 5234 in
        // the next run; the low 16 bits would differ, and the signatures with them.
        ASSERT_TRUE(run.crash(QString::fromLatin1(kind), true)) << run.log().toStdString();
        signatures << run.signature();
    }
    EXPECT_EQ(signatures.at(0), signatures.at(1)); // another call site of the same function
    EXPECT_EQ(signatures.at(0), signatures.at(2)); // another run
    EXPECT_NE(signatures.at(0), signatures.at(3)); // another function
}

TEST(BugReportCrash, SignatureIsMadeOfTheFirstThirteenFramesModules)
{
    ReporterRun run;
    ASSERT_TRUE(run.crash(QStringLiteral("deep"))) << run.log().toStdString();
    const QStringList lines = run.callStackLines();
    ASSERT_EQ(lines.size(), 50); // the walk's limit; the recursion is deeper
    // Either case of the x is accepted, as scanned frames count towards the signature too. The
    // second group, the text up to the first colon, is the module name.
    const QRegularExpression frame(QStringLiteral("^0[xX][0-9A-F]+\\[([0-9A-F]+)\\] ([^:]+): "));
    QByteArray pieces;
    for (const QString &line : lines.mid(0, 13)) {
        const QRegularExpressionMatch m = frame.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        // Each frame adds its module name in lower case and a semicolon, repeats included: two
        // frames in crash_peer give "crash_peer;crash_peer;".
        pieces += m.captured(2).toLower().toUtf8() + ';';
    }
    // The low 16 bits of the crash record's EIP, as the report's registers show it.
    const QRegularExpressionMatch regs = QRegularExpression(QStringLiteral("EIP=([0-9A-Fa-f]+)")).match(run.report());
    ASSERT_TRUE(regs.hasMatch());
    // An EIP of 555555551234 gives 1234. The number is then written without leading zeros, so low
    // bits of 0042 become "42".
    const unsigned eip = unsigned(regs.captured(1).toULongLong(nullptr, 16) & 0xFFFF);
    const QByteArray text = "appver=" + QByteArray("72620556876251140") +
                            "&eip=" + QByteArray::number(eip, 16) + "&code=c0000005&" + pieces;
    // The hash covers every byte, so field order, separators and letter case must all agree with
    // the reporter's. toHex() gives 32 lower-case digits, the form signature() looks for.
    EXPECT_EQ(run.signature(), QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex()));
}

TEST(BugReportCrash, WhereFrameInformationEndsTheStackIsScanned)
{
    ReporterRun run;
    ASSERT_TRUE(run.crash(QStringLiteral("nocfi"))) << run.log().toStdString();
    const QStringList lines = run.callStackLines();
    ASSERT_GE(lines.size(), 2);
    // Frame 0 comes straight from the crash's registers and needs no unwinding, so it is not
    // marked as scanned even in a function without frame information. Only the step to its caller
    // depends on the scan.
    EXPECT_TRUE(lines.at(0).startsWith(QLatin1String("0x"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(0).contains(QLatin1String("crash_peer_without_cfi")));
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("0X"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QLatin1String("callSiteNoCfi()")));
}

// Without the crashed thread's stack there is nothing to walk: the call stack and the signature's
// pieces are empty, the report itself is still written and signed.
TEST(BugReportCrash, StackPointerOutsideEveryMappingGivesAnEmptyCallStack)
{
    ReporterRun run;
    ASSERT_TRUE(run.crash(QStringLiteral("lost-stack"))) << run.log().toStdString();
    // callStackLines() is also empty when the report or its heading is missing. The heading is
    // checked first so that the empty list below really means a section without frames.
    ASSERT_TRUE(run.report().contains(QLatin1String("CallStack:\r\n"))) << run.report().toStdString();
    EXPECT_TRUE(run.callStackLines().isEmpty()) << run.callStackLines().join('\n').toStdString();
    const QRegularExpressionMatch regs = QRegularExpression(QStringLiteral("EIP=([0-9A-Fa-f]+)")).match(run.report());
    ASSERT_TRUE(regs.hasMatch());
    const unsigned eip = unsigned(regs.captured(1).toULongLong(nullptr, 16) & 0xFFFF);
    // The same text as for a full stack, with nothing after the last "&": the separator stays
    // although no piece follows.
    const QByteArray text = "appver=" + QByteArray("72620556876251140") +
                            "&eip=" + QByteArray::number(eip, 16) + "&code=c0000005&";
    EXPECT_EQ(run.signature(), QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex()));
}

TEST(BugReportCrash, CodeOutsideEveryModuleIsNamedUnknownAndItsCallerFoundByScanning)
{
    ReporterRun run;
    ASSERT_TRUE(run.crash(QStringLiteral("anonymous"))) << run.log().toStdString();
    const QStringList lines = run.callStackLines();
    ASSERT_GE(lines.size(), 2);
    // Code outside the modules has no module offset, symbol or source line to print, and its four
    // argument words appear as signed decimal numbers instead of hexadecimal ones.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0x[0-9A-F]{8,}<unknown module>: \\(-?\\d+,-?\\d+,-?\\d+,-?\\d+\\)$"))
                    .match(lines.at(0))
                    .hasMatch())
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QLatin1String("callSiteAnonymous()"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("0X")));
}

TEST(BugReportCrash, DumpHoldsEveryThreadAndTheCrashingStackEndsBelowItsControlBlock)
{
    for (const char *kind : {"thread", "segv-a"}) {
        SCOPED_TRACE(kind);
        ReporterRun run;
        ASSERT_TRUE(run.crash(QString::fromLatin1(kind))) << run.log().toStdString();
        const QByteArray dump = qortest::readFile(run.fileWith(".dmp"));
        // Reads a field at a byte offset from the start of the dump. The copy avoids an unaligned
        // access, since offsets in the file promise no alignment for the wider u64 reads.
        auto u32 = [&](std::uint32_t at) {
            std::uint32_t v = 0;
            std::memcpy(&v, dump.constData() + at, 4);
            return v;
        };
        auto u64 = [&](std::uint32_t at) {
            std::uint64_t v = 0;
            std::memcpy(&v, dump.constData() + at, 8);
            return v;
        };
        ASSERT_GT(dump.size(), 32);
        std::uint32_t threads = 0;
        // The header holds the number of streams at 8 and the offset of their directory at 12. A
        // directory entry is 12 bytes: type, size, offset of the data. With the directory at 32,
        // the second entry starts at 44 and its data offset is read at 52.
        for (std::uint32_t i = 0; i < u32(8); ++i) {
            if (u32(u32(12) + 12 * i) == 3) // the thread list
                threads = u32(u32(12) + 12 * i + 8);
        }
        ASSERT_NE(threads, 0u);
        // Every thread of the process: the crashing one first, then the others, each with its
        // stack and its stack and program counters.
        ASSERT_EQ(u32(threads), std::strcmp(kind, "thread") == 0 ? 2u : 1u);
        for (std::uint32_t i = 1; i < u32(threads); ++i) {
            // The list is a 4-byte count followed by records of 48 bytes, so record 1 starts 52
            // bytes in. Within a record the thread id is at 0, the thread pointer at 16, the
            // stack's address at 24, its size at 32 and the offset of the registers at 44.
            const std::uint32_t record = threads + 4 + 48 * i;
            EXPECT_NE(u32(record), u32(threads + 4));
            EXPECT_GT(u32(record + 32), 0u) << "stack bytes of thread " << i;
            const std::uint32_t context = u32(record + 44);
            EXPECT_EQ(u64(context + 0x98), u64(record + 24)) << "the stack starts at its stack pointer";
            EXPECT_NE(u64(context + 0xF8), 0u) << "program counter of thread " << i;
        }
        const std::uint64_t threadPointer = u64(threads + 4 + 16);
        const std::uint64_t stackStart = u64(threads + 4 + 24);
        const std::uint64_t stackSize = u32(threads + 4 + 32);
        EXPECT_NE(threadPointer, 0u);
        EXPECT_GT(stackSize, 0u);
        // The end is exclusive: for a copy from 7000 to 8000 a thread pointer of 8000 passes and
        // 7F40 fails. Below the start is fine as well, since a control block need not lie in the
        // stack's mapping at all.
        EXPECT_TRUE(threadPointer >= stackStart + stackSize || threadPointer < stackStart);
    }
}

TEST(BugReportCrash, DebuggerReadsTheMinidumpWithItsSymbolisedBacktrace)
{
    ReporterRun run;
    ASSERT_TRUE(run.crash(QStringLiteral("segv-a"))) << run.log().toStdString();
    const QString dump = run.fileWith(".dmp");
    ASSERT_FALSE(dump.isEmpty());
    // Batch mode makes the debugger quit after the two commands instead of waiting for input, and
    // skipping the init file keeps a user's settings from changing the output compared below.
    const QString backtrace = runTool(QStringLiteral("lldb-14"), {QStringLiteral("--batch"), QStringLiteral("--no-lldbinit"),
                                                              QStringLiteral("-o"), QStringLiteral("target create --core ") + dump,
                                                              QStringLiteral("-o"), QStringLiteral("bt")});
    EXPECT_TRUE(backtrace.contains(QLatin1String("stop reason = signal SIGSEGV"))) << backtrace.toStdString();
    EXPECT_TRUE(backtrace.contains(QLatin1String("frame #0: "))) << backtrace.toStdString();
    EXPECT_TRUE(backtrace.contains(QLatin1String("crash_peer`(anonymous namespace)::crashHere()")));
    EXPECT_TRUE(backtrace.contains(QLatin1String("crash_peer`(anonymous namespace)::callSiteA()")));

    const QString yaml = runTool(QStringLiteral("obj2yaml-14"), {dump});
    for (const char *stream : {"SystemInfo", "ModuleList", "ThreadList", "MemoryList", "Exception", "MiscInfo",
                               "LinuxMaps"})
        EXPECT_TRUE(yaml.contains(QStringLiteral("Type:            %1").arg(QLatin1String(stream))))
            << stream << yaml.left(2000).toStdString();
    EXPECT_TRUE(yaml.contains(QLatin1String("Platform ID:     Linux")));
    // The stack copy carries no command line or environment.
    const QByteArray bytes = qortest::readFile(dump);
    // Linux puts the arguments and environment strings at the top of the main thread's stack, so a
    // copy reaching too far up would include them. The temporary folder is the value of TMPDIR and
    // the other string is a variable's name; both are set for this run, so either would show such
    // a copy.
    EXPECT_FALSE(bytes.contains(QFile::encodeName(run.tempDir())));
    EXPECT_FALSE(bytes.contains("QOR_RESTART_MARKER"));
}
