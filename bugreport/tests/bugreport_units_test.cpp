// The reporter's pieces on their own: command line, template, names, signature, call-instruction
// test and scan, digests, minidump layout.
#include "BugReport.h"
#include "CrashReader.h"
#include "CrashReport.h"
#include "MachineId.h"
#include "StackWalk.h"
#include "crash/MinidumpWriter.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <system_error>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

TEST(BugInfoArguments, AcceptsTheFirstFullBugInfoAndSilenceOnlyBeforeIt)
{
    // The expected values cover the whole result. A rejected command line must give zeros and no
    // silence, not half-parsed fields.
    struct Case {
        const char *name;
        QStringList args;
        bool accepted;
        bool silent;
        std::uint32_t info;
        std::uint64_t pid;
    };
    // The address is hexadecimal and the pid decimal: "10:9" gives 0x10 and 9, and "1234" stays
    // 1234. An argument with three fields does not end the search, so the full one after it is
    // taken. 100000000 in hexadecimal needs 33 bits and is refused instead of being cut to 0.
    const Case cases[] = {
        {"plain", {"/buginfo:00000005:00000000:4000A000:1234"}, true, false, 0x4000A000, 1234},
        {"silent first", {"/silence", "/buginfo:00000005:00000000:4000A000:1234"}, true, true, 0x4000A000, 1234},
        {"prefix counts", {"/silenceplease", "/buginfo:5:0:4000A000:77"}, true, true, 0x4000A000, 77},
        {"silence after", {"/buginfo:00000005:00000000:4000A000:1234", "/silence"}, true, false, 0x4000A000, 1234},
        {"three fields skipped", {"/buginfo:00000005:00000000:4000A000", "/buginfo:6:0:10:9"}, true, false, 0x10, 9},
        {"three fields alone", {"/buginfo:00000005:00000000:4000A000"}, false, false, 0, 0},
        {"no arguments", {}, false, false, 0, 0},
        {"not hexadecimal", {"/buginfo:0000000G:00000000:4000A000:1"}, false, false, 0, 0},
        {"too wide", {"/buginfo:100000000:00000000:4000A000:1"}, false, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BugInfoArguments a = parseBugInfoArguments(c.args);
        EXPECT_EQ(a.accepted, c.accepted);
        EXPECT_EQ(a.silent, c.silent);
        EXPECT_EQ(a.infoAddress, c.info);
        EXPECT_EQ(a.pid, c.pid);
    }
}

TEST(ReportTemplate, TokensExpandAndUnknownOnesDisappear)
{
    const ReportValues values{{"A", "1"}, {"LONG", "text"}};
    // "$$" outside a token gives one dollar sign, so "5$$ off" becomes "5$ off". A token that is
    // not closed swallows the rest of the text: "open $A" ends after the space. Names are
    // case-sensitive, so "$a$" does not find "A" and vanishes like an unknown name.
    const std::pair<const char *, const char *> cases[] = {
        {"x$A$y", "x1y"},       {"$LONG$$A$", "text1"}, {"$NOPE$.", "."},
        {"5$$ off", "5$ off"}, {"open $A", "open "},    {"$a$", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandReportTemplate(QString::fromLatin1(c.first), values), QString::fromLatin1(c.second)) << c.first;

    // 29 lines, each ended by CR LF.
    const QString &t = reportTemplate();
    EXPECT_EQ(t.count(QStringLiteral("\r\n")), 29);
    EXPECT_TRUE(t.startsWith(QStringLiteral("$OSINFO$\r\n$APPCALLNAME$ $VERINFO$  $HASH$\r\n") + QString(40, '-')));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n-----------Memory Infomration------------\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n----------Win32K Information-------------\r\n")));
    // No line break stands between $REGS$ and the next heading, so the register text has to bring
    // its own line end.
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nRegs:\r\n$REGS$Bytes at CS:EIP:\r\n$CODEBYTES$\r\n")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("CrashData:\r\n$EXTRADATA$\r\n") + QString(40, '-') + QStringLiteral("\r\n")));
}

TEST(ReportTexts, NamesOfCodesStatesAndAccessViolations)
{
    EXPECT_EQ(exceptionName(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_EQ(exceptionName(0xC0000006), "EXCEPTION_IN_PAGE_ERRO");
    EXPECT_EQ(exceptionName(0xE0000002), "EXCEPTION_BD_PURE_CALL");
    // A code without a name is shown as its eight hexadecimal digits, without a "0x" in front.
    EXPECT_EQ(exceptionName(0xC0000409), "C0000409");
    EXPECT_EQ(exceptionName(0x40000015), "40000015");
    EXPECT_EQ(processStatusName(1), "PROCESS_STATUS_ON_STARTED");
    EXPECT_EQ(processStatusName(5), "PROCESS_STATUS_ON_EXIT");
    // Names exist for 1 to 5. The values next to both ends, 0 and 6, give the unknown text.
    EXPECT_EQ(processStatusName(0), "PROCESS_STATUS_UNKNOWN");
    EXPECT_EQ(processStatusName(6), "PROCESS_STATUS_UNKNOWN");
    // The length is given because the first byte is zero and would end a C string at once. The
    // expected text keeps the space after the last byte.
    EXPECT_EQ(hexBytesText(QByteArray("\x00\xAB\x7f", 3)), "00 AB 7F ");

    // Zeroed, so exceptionInformation[0] is 0, which means a read, until the test sets it to 1 for
    // a write. The printed address comes from the second argument: the record's own
    // exceptionInformation[1] stays 0 throughout.
    crash::ExceptionRecord32 record{};
    record.exceptionCode = 0xC0000005;
    record.numberParameters = 2;
    EXPECT_EQ(accessViolationText(record, 0x10), "Error: Read address 0x00000010\r\n");
    record.exceptionInformation[0] = 1;
    // Eight digits are the least, not the most: 0x10 is padded to 0x00000010, while this address
    // keeps its twelve digits.
    EXPECT_EQ(accessViolationText(record, 0x7F0012345678ull), "Error: Write address 0x7F0012345678\r\n");
    // With fewer than two parameters the record does not describe an access, so the text is empty
    // even though the code still matches.
    record.numberParameters = 1;
    EXPECT_EQ(accessViolationText(record, 0x10), "");
    record.numberParameters = 2;
    // The parameter count is valid again, so the empty text now comes from the exception code
    // alone.
    record.exceptionCode = 0xC0000094;
    EXPECT_EQ(accessViolationText(record, 0x10), "");

    // The dot in the folder "app.v2" must not count as the start of an extension. Only the last
    // part of the path is cut, and both kinds of slash separate parts.
    EXPECT_EQ(programBaseName("/opt/app.v2/client.exe"), "client");
    EXPECT_EQ(programBaseName("/opt/app.v2/mirovan"), "mirovan");
    EXPECT_EQ(programBaseName("C:\\Program Files\\x.y\\client.exe"), "client");
    // The text is written as UTF-8 after a byte order mark. The literal is split after \xBF
    // because a hexadecimal escape takes all hexadecimal digits that follow, and the 'A' would
    // become part of it.
    EXPECT_TRUE(reportFileBytes(QStringLiteral("A\u00e9")).startsWith("\xEF\xBB\xBF" "A\xC3\xA9"));
}

TEST(CrashSignature, PacksTheVersionAndDigestsTheLowerCasedText)
{
    // The four numbers do not get equal widths: 1 is shifted by 56 bits, 2 by 48 and 3 by 32, and
    // 4 fills the low half. That is 0x0102000300000004, or 72620556876251140.
    EXPECT_EQ(packedVersion("1.2.3.4"), 72620556876251140ull);
    // The exact text that is digested: the packed version in decimal, the address 0x0045ABCD cut
    // to "abcd", the code in hexadecimal, then the pieces. Any change to its form gives the same
    // crash a new signature.
    const QByteArray text = "appver=72620556876251140&eip=abcd&code=c0000005&crash_peer;libc.so.6;";
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(crashSignature("1.2.3.4", 0x0045ABCD, 0xC0000005, "Crash_Peer;libc.so.6;"), expected);
    // Only the low 16 bits of the address take part.
    EXPECT_EQ(crashSignature("1.2.3.4", 0x1111ABCD, 0xC0000005, "crash_peer;libc.so.6;"), expected);
    // One byte further on, the low 16 bits differ, and so must the digest.
    EXPECT_NE(crashSignature("1.2.3.4", 0xABCE, 0xC0000005, "crash_peer;libc.so.6;"), expected);
}

TEST(StackWalk, CallInstructionsOfEveryForm)
{
    struct Case {
        const char *name;
        // The bytes in front of a possible return address. They have to be one whole call
        // instruction, from the first byte to the last.
        std::vector<unsigned char> bytes;
        bool call;
    };
    // After FF, the middle three bits of the next byte choose the operation: D0 is 11 010 000, a
    // call, and E0 is 11 100 000, a jump. The longest form here has a prefix, FF, two addressing
    // bytes and a four-byte displacement, 8 bytes together, which is why a CodeReader delivers 8.
    const Case cases[] = {
        {"E8 rel32", {0xE8, 1, 2, 3, 4}, true},
        {"E8 too short", {0xE8, 1, 2, 3}, false},
        {"FF D0 call rax", {0xFF, 0xD0}, true},
        {"41 FF D0 call r8", {0x41, 0xFF, 0xD0}, true},
        {"FF 15 rip+disp32", {0xFF, 0x15, 1, 2, 3, 4}, true},
        {"FF 14 25 disp32", {0xFF, 0x14, 0x25, 1, 2, 3, 4}, true},
        {"REX FF 14 25 disp32, 8 bytes", {0x48, 0xFF, 0x14, 0x25, 1, 2, 3, 4}, true},
        {"FF 10 call [rax]", {0xFF, 0x10}, true},
        {"FF 14 24 call [rsp]", {0xFF, 0x14, 0x24}, true},
        {"FF 50 08 call [rax+8]", {0xFF, 0x50, 0x08}, true},
        {"FF 54 24 08 call [rsp+8]", {0xFF, 0x54, 0x24, 0x08}, true},
        {"FF 90 disp32", {0xFF, 0x90, 1, 2, 3, 4}, true},
        {"FF 94 24 disp32", {0xFF, 0x94, 0x24, 1, 2, 3, 4}, true},
        {"41 FF 54 24 08 call [r12+8]", {0x41, 0xFF, 0x54, 0x24, 0x08}, true},
        {"FF E0 jmp rax", {0xFF, 0xE0}, false},
        {"FF D0 with a byte too many", {0xFF, 0xD0, 0x90}, false},
        {"one byte", {0xFF}, false},
        {"REX without FF", {0x48, 0x89, 0xC0}, false},
        {"mov", {0x89, 0xC0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isCallBefore(c.bytes.data(), int(c.bytes.size())), c.call) << c.name;
}

TEST(StackWalk, ScanFindsTheFirstSlotHoldingAReturnAddress)
{
    // Code: a call of each form ends right before its return address.
    std::map<std::uint64_t, std::vector<unsigned char>> code = {
        {0x401005, {0x90, 0x90, 0x90, 0xE8, 1, 2, 3, 4}},        // E8 rel32
        {0x402006, {0x90, 0x90, 0xFF, 0x15, 1, 2, 3, 4}},        // FF 15 disp32
        {0x403002, {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xFF, 0xD0}}, // FF D0
        {0x404008, {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x89, 0xC0}}, // no call
    };
    // Stands in for reading the process: it hands out the 8 bytes that end right before the
    // address. False means that no code lies there. The keys are the return addresses themselves,
    // so a value near one is not found.
    const CodeReader readCode = [&](std::uint64_t address, unsigned char before[8]) {
        auto it = code.find(address);
        if (it == code.end())
            return false;
        std::memcpy(before, it->second.data(), 8);
        return true;
    };
    struct Case {
        // The expected result is the address of the stack slot, not the return address stored in
        // it. 0 means that nothing was found.
        const char *name;
        std::vector<std::uint64_t> stack; // from 0x7000
        std::uint64_t found;
    };
    // In the third case the slot at 0x7000 holds a code address with a mov before it, and 0x7008
    // holds no code address. Only 0x403002 in the third slot follows a call, so the answer is
    // 0x7000 + 2 * 8 = 0x7010.
    const Case cases[] = {
        {"E8", {1, 0x401005}, 0x7008},
        {"FF 15", {0x402006}, 0x7000},
        {"FF D0 after a value that is no code", {0x404008, 0xFFFF, 0x403002}, 0x7010},
        {"small values are never code", {0x1000, 0x8, 0x401005}, 0x7010},
        {"nothing", {0x404008, 0x3}, 0},
    };
    for (const Case &c : cases) {
        // Serves the words of this case as memory from 0x7000 on, eight bytes each, and fails
        // outside them.
        const WordReader readWord = [&](std::uint64_t address, std::uint64_t *value) {
            const std::uint64_t i = (address - 0x7000) / 8;
            // Below 0x7000 the subtraction above wraps around to a huge number, so the address
            // itself is checked as well as the index.
            if (address < 0x7000 || i >= c.stack.size())
                return false;
            *value = c.stack[i];
            return true;
        };
        // The start is deliberately not a multiple of 8. The "FF 15" case expects the slot at
        // 0x7000, so the scan has to round 0x7003 down; rounding up would miss it. The end is the
        // address just after the last word.
        EXPECT_EQ(scanForReturnAddress(0x7003, 0x7000 + 8 * c.stack.size(), readWord, readCode), c.found) << c.name;
    }
}

TEST(StackWalk, SignaturePiecesLoseTheirOffsets)
{
    // The "::" and the offset go and the closing ';' stays, so crashes at different offsets in one
    // module share a piece. Text without an offset passes unchanged, and so does an empty piece.
    EXPECT_EQ(reduceSignaturePiece("crash_peer::00002a09;"), "crash_peer;");
    EXPECT_EQ(reduceSignaturePiece("libc.so.6::0002724a;"), "libc.so.6;");
    EXPECT_EQ(reduceSignaturePiece(""), "");
    EXPECT_EQ(reduceSignaturePiece("short;"), "short;");
    // The keep-offset entry is compared with lower-cased pieces, so it never matches.
    EXPECT_EQ(reduceSignaturePiece("bugreport.exe::00001000;"), "bugreport.exe;");
}

TEST(StackWalk, WithoutFrameInformationTheWalkIsAScanFromTheStackPointer)
{
    // A process that was never opened gives the symbol engine nothing to unwind.
    const crash::RemoteProcess none;
    struct Case
    {
        const char *name;
        std::uint64_t stackEnd; // 0: the stack pointer lies in no mapping
        const char *text;
    };
    const Case cases[] = {
        // The program counter is reported only with a return address above it, and none is found.
        {"stack known, nothing on it", 0x9000, ""},
        {"stack unknown", 0, ""},
    };
    for (const Case &c : cases) {
        StackWalkInput input;
        input.process = &none;
        input.context.uc_mcontext.gregs[REG_RIP] = 0x401000;
        input.context.uc_mcontext.gregs[REG_RSP] = 0x8000;
        input.stackStart = 0x8000;
        // The copy holds the 64 bytes from 0x8000 on. They are zeros, and small values do not
        // count as return addresses, so the scan has nothing to find there.
        input.stack = QByteArray(64, '\0');
        input.stackEnd = c.stackEnd;
        const CallStack stack = walkCallStack(input);
        // Both cases expect no text and no pieces: a lone program counter must not become a frame.
        EXPECT_EQ(stack.text, QByteArray(c.text)) << c.name;
        EXPECT_EQ(stack.pieces, QByteArray()) << c.name;
    }
}

namespace {
// Volatile, so the compiler has to carry out the read and the write in each call and cannot drop
// them as without effect.
volatile int g_returnAddressCalls = 0;

// Each call is its own call instruction: the counter keeps two calls from being merged into one.
__attribute__((noinline)) std::uint64_t returnAddressOfThisCall()
{
    g_returnAddressCalls = g_returnAddressCalls + 1;
    // The address right after the call in the caller. It is a true return address in this
    // program's code, so the bytes before it are a call instruction, as the scan demands. If the
    // function were inlined, level 0 would name another function's caller.
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}
} // namespace

// Frames found by scanning this process's own stack copy: each is reported with the four words above
// the return address into its caller, and the last address found, whose caller is not known, is not.
TEST(StackWalk, AFrameIsReportedOnlyOnceTheReturnAddressIntoItsCallerIsFound)
{
    crash::RemoteProcess self;
    // The process opens itself, so the walk reads real code bytes and real mappings, while the
    // stack it sees is made up below.
    ASSERT_TRUE(self.open(::getpid()));
    const std::uint64_t first = returnAddressOfThisCall();
    const std::uint64_t second = returnAddressOfThisCall();
    // If both calls gave the same address, the walk's two frames could not be told apart, and the
    // expectations below would mean nothing.
    ASSERT_NE(first, second);

    StackWalkInput input;
    input.process = &self;
    input.threadId = ::gettid();
    input.modules = crash::moduleList(self.mappings());
    // A program counter in no mapping: nothing to unwind by, so the stack is scanned from its pointer.
    input.context.uc_mcontext.gregs[REG_RIP] = 0x10;
    input.context.uc_mcontext.gregs[REG_RSP] = 0x7000;
    input.stackStart = 0x7000;
    // The stack spans 0x7000 to 0x7040, 64 bytes, exactly the eight words copied into input.stack.
    input.stackEnd = 0x7040;
    // The scan finds first at 0x7000, so the frame at 0x10 is reported with the words 7, second, 1
    // and 2. It goes on to second at 0x7010, so the frame at first is reported with 1, 2, 3 and 4.
    // Nothing after that is a return address, so the frame at second is left out.
    const std::uint64_t words[] = {first, 7, second, 1, 2, 3, 4, 0};
    input.stack = QByteArray(reinterpret_cast<const char *>(words), sizeof words);

    const CallStack stack = walkCallStack(input);
    const QList<QByteArray> lines = stack.text.split('\n');
    ASSERT_EQ(lines.size(), 3) << stack.text.constData(); // two lines and the text after the last CR LF
    // Only the first argument is compared, because the next one is the address in second, which
    // changes with each build and load.
    EXPECT_TRUE(lines.at(0).startsWith("0x00000010<unknown module>: (7,")) << lines.at(0).constData();
    EXPECT_TRUE(lines.at(1).startsWith("0X")) << lines.at(1).constData();
    // This frame lies in this test's own function, so its line carries the symbol name and an
    // offset.
    EXPECT_TRUE(lines.at(1).contains("TestBody()[+")) << lines.at(1).constData();
    EXPECT_TRUE(lines.at(1).contains("(0x1,0x2,0x3,0x4)")) << lines.at(1).constData();
    // The frame in the unknown module adds no piece. The other adds its module name with the
    // offset removed.
    EXPECT_EQ(stack.pieces, "test_bugreport;");
}

// Where frame information ends off the crashed thread's stack (on another stack, or at an unknown
// stack pointer), nothing is scanned: the scan would walk unrelated memory up to the stack's end.
TEST(StackWalk, TheScanStartsOnlyFromAFrameOnTheCrashedThreadsStack)
{
    crash::RemoteProcess self;
    ASSERT_TRUE(self.open(::getpid()));
    const std::uint64_t first = returnAddressOfThisCall();
    const std::uint64_t second = returnAddressOfThisCall();
    ASSERT_NE(first, second);
    // The same words as in the test above, so the case on the stack is known to give two frames.
    // The other two cases change nothing but the stack pointer.
    const std::uint64_t words[] = {first, 7, second, 1, 2, 3, 4, 0};
    struct Case
    {
        const char *name;
        std::uint64_t sp;
        int lines; // CR LF ended lines of the walk
    };
    // 0x1000 lies below the start at 0x7000 and 0x8000 above the end at 0x7040. A scan upwards
    // from 0x1000 would reach the words and report frames, so the count 0 shows that it did not
    // begin.
    const Case cases[] = {
        {"on the stack", 0x7000, 2},
        {"below the stack", 0x1000, 0},
        {"above the stack", 0x8000, 0},
    };
    for (const Case &c : cases) {
        StackWalkInput input;
        input.process = &self;
        input.threadId = ::gettid();
        input.modules = crash::moduleList(self.mappings());
        input.context.uc_mcontext.gregs[REG_RIP] = 0x10;
        input.context.uc_mcontext.gregs[REG_RSP] = greg_t(c.sp);
        input.stackStart = 0x7000;
        input.stackEnd = 0x7040;
        input.stack = QByteArray(reinterpret_cast<const char *>(words), sizeof words);
        const CallStack stack = walkCallStack(input);
        // A reported frame ends with CR LF, so counting these counts the frames.
        EXPECT_EQ(stack.text.count("\r\n"), c.lines) << c.name << ": " << stack.text.constData();
    }
}

TEST(MachineId, DigestsOfBuffersAndFiles)
{
    // A marker text, to show that a failed call leaves its output alone.
    QString text = "untouched";
    EXPECT_FALSE(bufferMd5Text(nullptr, 0, text));
    // The buffer is valid here, so the refusal comes from the negative length alone.
    EXPECT_FALSE(bufferMd5Text("x", -1, text));
    EXPECT_EQ(text, "untouched");
    // Length 0 is valid input, unlike the two calls above, and gives the well-known MD5 of no
    // data.
    ASSERT_TRUE(bufferMd5Text("x", 0, text));
    EXPECT_EQ(text, "d41d8cd98f00b204e9800998ecf8427e");

    QTemporaryDir dir;
    QByteArray content(100000, '\0');
    // The low byte of i * 7 takes all 256 values before it repeats, since 7 is odd. With i = 37
    // the product is 259 and the byte 3.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    ASSERT_TRUE(qortest::writeFile(dir.filePath("file.bin"), content));
    // The result must equal Qt's digest of the same bytes in memory, so leaving out any part of
    // the 100000 bytes would show.
    ASSERT_TRUE(fileMd5Text(dir.filePath("file.bin"), text));
    EXPECT_EQ(text, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    // An empty file is not an error and gives the same digest as an empty buffer. A missing file
    // is one, and leaves the text as it was.
    ASSERT_TRUE(qortest::writeFile(dir.filePath("empty"), QByteArray()));
    ASSERT_TRUE(fileMd5Text(dir.filePath("empty"), text));
    EXPECT_EQ(text, "d41d8cd98f00b204e9800998ecf8427e");
    text = "untouched";
    EXPECT_FALSE(fileMd5Text(dir.filePath("missing"), text));
    EXPECT_EQ(text, "untouched");

    const QString guid = machineGuidText();
    // 32 lower-case hexadecimal digits, without braces or dashes. The value differs between
    // machines, so only its form can be checked.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(guid).hasMatch()) << guid.toStdString();
}

TEST(Minidump, StreamsLieWhereTheDirectorySays)
{
    crash::MinidumpContent content;
    // The process and thread ids differ by one, so a field filled from the wrong one of them is
    // noticed.
    content.processId = 4242;
    content.threadId = 4243;
    content.stackStart = 0x7ffd0000;
    content.stack = QByteArray(64, 'S');
    content.signal = SIGSEGV;
    content.signalCode = SEGV_MAPERR;
    content.faultAddress = 0x10;
    crash::Module module;
    module.base = 0x400000;
    module.size = 0x2000;
    module.path = "/opt/x";
    // Five bytes, so the module's record is 4 + 5 = 9 bytes long, no multiple of 4. The streams
    // still have to start on multiples of 4.
    module.buildId = QByteArray::fromHex("0102030405");
    content.modules = {module};
    content.linuxMaps = "00400000-00402000 r-xp 00000000 08:01 7 /opt/x\n";
    const QByteArray dump = crash::buildMinidump(content);

    // Reads a 32-bit value at any offset. The copy avoids an unaligned access through a cast
    // pointer, and the bytes are taken in this machine's order.
    auto u32 = [&](int at) {
        std::uint32_t v;
        std::memcpy(&v, dump.constData() + at, 4);
        return v;
    };
    // The header is 32 bytes long. Without it the reads below would leave the buffer, so the test
    // stops here.
    ASSERT_GE(dump.size(), 32);
    EXPECT_EQ(u32(0), crash::kMinidumpSignature);
    // The format's version is the low half of this field; the high half is left to the writer and
    // is not compared.
    EXPECT_EQ(u32(4) & 0xFFFF, crash::kMinidumpVersion);
    const std::uint32_t streams = u32(8);
    const std::uint32_t directory = u32(12);
    // Stream type to its size and its offset in the file, in this order: first is the size, second
    // the offset. A directory entry is 12 bytes: type, size, offset.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> located;
    for (std::uint32_t i = 0; i < streams; ++i)
        located[u32(int(directory + 12 * i))] = {u32(int(directory + 12 * i + 4)), u32(int(directory + 12 * i + 8))};
    for (std::uint32_t type : {crash::kSystemInfoStream, crash::kModuleListStream, crash::kThreadListStream,
                               crash::kMemoryListStream, crash::kExceptionStream, crash::kMiscInfoStream,
                               crash::kLinuxMapsStream}) {
        // This must stop the test, because located[type] would otherwise create an empty entry,
        // whose offset 0 points at the header.
        ASSERT_EQ(located.count(type), 1u) << type;
        // Offset plus size is where the stream ends, and that may at most be the end of the file.
        EXPECT_LE(located[type].second + located[type].first, std::uint32_t(dump.size()));
        EXPECT_EQ(located[type].second % 4, 0u);
    }
    // The stream starts with the thread id and four bytes of alignment, so the exception record,
    // with the code as its first field, begins at 8.
    const std::uint32_t exception = located[crash::kExceptionStream].second;
    EXPECT_EQ(u32(int(exception)), 4243u);
    EXPECT_EQ(u32(int(exception + 8)), std::uint32_t(SIGSEGV));
    // The size of the structure and its flags take the first 8 bytes; the process id follows.
    EXPECT_EQ(u32(int(located[crash::kMiscInfoStream].second + 8)), 4242u);
    EXPECT_EQ(dump.mid(int(located[crash::kLinuxMapsStream].second), int(located[crash::kLinuxMapsStream].first)),
              content.linuxMaps);
    // The memory list names the stack, whose bytes lie at its RVA.
    const std::uint32_t memory = located[crash::kMemoryListStream].second;
    EXPECT_EQ(u32(int(memory)), 1u);
    EXPECT_EQ(u32(int(memory + 4)), 0x7ffd0000u);
    EXPECT_EQ(dump.mid(int(u32(int(memory + 16))), 64), content.stack);
    // The module's CodeView record: "BpEL" and the build id.
    const std::uint32_t modules = located[crash::kModuleListStream].second;
    // The 4 skips the module count. Inside the module entry, the size of this record lies at 76
    // and its offset at 80.
    const std::uint32_t cvSize = u32(int(modules + 4 + 76));
    const std::uint32_t cvRva = u32(int(modules + 4 + 80));
    // The signature is a 32-bit number whose letters read "BpEL" from the highest byte down.
    // Stored with the lowest byte first, it appears in the file as "LEpB".
    EXPECT_EQ(dump.mid(int(cvRva), int(cvSize)), QByteArray("LEpB") + module.buildId);
}

TEST(RemoteText, ReadsUpToTheZeroUnitAcrossPagesAndStopsAtTheLimit)
{
    const std::size_t page = 4096;
    // 24 pages are 98304 bytes or 49152 units, more than the limit of 32768. The long read below
    // therefore ends at the limit and not at the end of the memory.
    const std::size_t size = 24 * page;
    // One page more than needed is mapped and then given back. The area is thus followed by a
    // hole, not by some other mapping that happens to be readable.
    auto *area = static_cast<char16_t *>(
        ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    ::munmap(reinterpret_cast<char *>(area) + size, page); // nothing readable after the area
    crash::RemoteProcess self;
    ASSERT_TRUE(self.open(::getpid()));
    auto address = [](const void *p) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(p)); };

    // A text that crosses a page boundary, starting at an odd place within its page.
    char16_t *text = area + page / 2 - 3;
    // A page holds 2048 units and text starts at unit 2045, so "Erw" lies in the first page and
    // the rest in the second. The last two characters lie outside ASCII and show that whole 16-bit
    // units are read.
    const std::u16string hello = u"Erweiterte Info \u00fc\u4e2d";
    std::memcpy(text, hello.data(), hello.size() * 2);
    text[hello.size()] = 0;
    EXPECT_EQ(readRemoteWideText(self, address(text)), QString::fromStdU16String(hello));
    // A null address gives an empty text, with no memory read expected.
    EXPECT_EQ(readRemoteWideText(self, 0), QString());

    // No zero unit: 32,768 units at most, or what is readable up to the end of the mapping.
    for (std::size_t i = 0; i < size / 2; ++i)
        area[i] = u'x';
    EXPECT_EQ(readRemoteWideText(self, address(area)).size(), 32768);
    // 100 units are the last 200 bytes before the hole. A read that asks for more must keep what
    // it could get instead of failing as a whole.
    char16_t *nearEnd = area + size / 2 - 100;
    EXPECT_EQ(readRemoteWideText(self, address(nearEnd)), QString(100, QLatin1Char('x')));
    ::munmap(area, size);
}

TEST(TagText, TheTagNumberFillsAnEmptyTagTextOnly)
{
    struct Case
    {
        // The last of the four cases has both a number and a text, and the text wins. The first
        // has neither and stays empty, so 0 is not written as "0". 4294967295 is the largest
        // number the field can hold.
        std::uint32_t number;
        std::u16string before;
        const char *after;
    } cases[] = {{0, u"", ""}, {7, u"", "7"}, {4294967295u, u"", "4294967295"}, {7, u"given", "given"}};
    // The byte offset of the tag text in the block. The text is 120 bytes long, room for 60 UTF-16
    // units.
    constexpr int kTagText = offsetof(crash::CrashExtraBlock, reserved564);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        CrashRecords records;
        // The block is filled with 0xEE, so a write outside the tag text would replace a byte that
        // is known.
        records.extraBytes = QByteArray(int(sizeof(crash::CrashExtraBlock)), '\xee');
        std::memset(records.extraBytes.data() + kTagText, 0, 120);
        // The number is set through the structure, while the text is copied by offset into the
        // same bytes. fillTagText sees both in the one array.
        reinterpret_cast<crash::CrashExtraBlock *>(records.extraBytes.data())->reserved24 = c.number;
        std::memcpy(records.extraBytes.data() + kTagText, c.before.data(), c.before.size() * 2);
        // Taken before the call, so that everything behind the 120 bytes can be compared
        // afterwards.
        const QByteArray untouched = records.extraBytes.mid(kTagText + 120);
        fillTagText(records);
        EXPECT_EQ(tagText(records), QString::fromLatin1(c.after));
        EXPECT_EQ(records.extraBytes.mid(kTagText + 120), untouched) << "the text offsets after it";
        // The last byte before the field, to catch a write that begins too early.
        EXPECT_EQ(records.extraBytes.at(kTagText - 1), '\xee');
    }
}

TEST(UploadStage, AThreadThatCannotStartIsLoggedAndNotWaitedFor)
{
    std::future<void> ended;
    bool ran = false;
    qortest::LogCapture log;
    // Takes the place of the function that starts the thread, and throws the error a std::thread
    // throws when the system has no resources left. It drops the work it was given, so ran can be
    // changed only if the stage runs by another way.
    const auto cannotStart = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    EXPECT_FALSE(startUploadStage([&] { ran = true; }, &ended, cannotStart));
    // The future stays without a state. The caller can tell from valid() that there is nothing to
    // wait for; waiting on it would be undefined.
    EXPECT_FALSE(ended.valid());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("the upload stage cannot start"));

    // Shared with the detached thread, which may outlive a failed wait.
    const auto ranOnItsThread = std::make_shared<std::atomic<bool>>(false);
    // Without a third argument the default way of starting is used, so this part runs on a real
    // thread.
    EXPECT_TRUE(startUploadStage([ranOnItsThread] { *ranOnItsThread = true; }, &ended));
    // The flag is read only after the future is ready. A timeout ends the test here, and the
    // thread still owns its share of the flag.
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(*ranOnItsThread);
}
