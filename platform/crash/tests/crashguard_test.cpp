/*
 * Runs crash_peer under the crash guard and checks what the reporter was passed, what it read from
 * the crashed process and how that process ended. Most tests go through runCrashPeer with
 * companion_peer as the reporter, whose text record is compared with the constants of the crash
 * records. The test with a hanging reporter drives its own QProcess, because it must act while the
 * crashed process is still waiting. The signal mapping is tested by direct calls, with no child
 * process.
 */
#include "CrashPeerRun.h"
#include "crash/CrashRecords.h"

#include <QRegExp>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Captures 1 to 4 are the event, the process, the info block address and the pid. The first three
// are exactly eight upper-case hex digits, the pid is decimal.
const QRegExp kBugInfo("/buginfo:([0-9A-F]{8}):([0-9A-F]{8}):([0-9A-F]{8}):(\\d+)");

// The peer reads these by position: the mode, the reporter's path, the kind, and options from the
// fourth argument on.
QStringList guardArgs(const QString &reporter, const char *kind, const QStringList &more = {})
{
    return QStringList{"guard", reporter, kind} + more;
}

} // namespace

TEST(CrashGuard, EveryKindOfCrashReachesTheReporterWithBothRecords)
{
    struct Case {
        const char *kind;
        std::uint32_t code;
        std::uint32_t flags;
        int nativeSignal; // 0: no signal behind the crash
        bool otherThread;
    };
    // "abort" and "terminate" share one exception code and differ in the noncontinuable flag and
    // in the signal, which is 0 for the three crashes that the C++ runtime reports.
    const Case cases[] = {
        {"segv", crash::kExceptionAccessViolation, 0, SIGSEGV, false},
        {"abort", crash::kExceptionFatalAppExit, 0, SIGABRT, false},
        {"fpe", crash::kExceptionIntDivideByZero, 0, SIGFPE, false},
        {"ill", crash::kExceptionIllegalInstruction, 0, SIGILL, false},
        {"throw", crash::kExceptionCppException, crash::kExceptionNoncontinuable, 0, false},
        {"terminate", crash::kExceptionFatalAppExit, crash::kExceptionNoncontinuable, 0, false},
        {"purecall", crash::kExceptionPureCall, crash::kExceptionNoncontinuable, 0, false},
        {"thread", crash::kExceptionAccessViolation, 0, SIGSEGV, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // A new folder for each case, so that a record left by an earlier crash cannot pass for
        // this one.
        QTemporaryDir dir;
        const PeerResult run = runCrashPeer(dir, guardArgs(peerPath("companion_peer"), c.kind, {"with space"}));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        const CompanionRecord &r = run.record;
        ASSERT_TRUE(r.exists);

        // "bugreport /buginfo:<event>:<null process>:<info block>:<pid>"
        ASSERT_EQ(r.args.size(), 2) << r.args.join(' ').toStdString();
        EXPECT_EQ(r.args.at(0), "bugreport");
        // A match stores its captures in the QRegExp object, so a copy keeps them apart from the
        // shared pattern.
        QRegExp bugInfo = kBugInfo;
        ASSERT_TRUE(bugInfo.exactMatch(r.args.at(1))) << r.args.at(1).toStdString();
        EXPECT_EQ(bugInfo.cap(2), "00000000");
        // The reporter gets this address as eight hex digits and reads the block there, so the
        // block has to lie in the low 4 GB of the crashed process.
        EXPECT_NE(bugInfo.cap(3), "00000000");
        EXPECT_EQ(bugInfo.cap(4).toLongLong(), run.pid);

        EXPECT_EQ(r.number("info.code"), c.code);
        EXPECT_EQ(r.number("info.flags"), c.flags);
        EXPECT_EQ(r.number("info.crashCount"), 1u);
        EXPECT_EQ(r.number("info.fatal"), 1u);
        EXPECT_GT(r.number("info.uptime"), 0u);
        EXPECT_GT(r.number("info.availableVirtual"), 0u);
        EXPECT_EQ(r.number("info.reserved"), 0u);
        EXPECT_EQ(r.number("native.signal"), qulonglong(c.nativeSignal));
#if defined(__x86_64__)
        EXPECT_EQ(r.number("info.contextFlags"), qulonglong(crash::kContextControl | crash::kContextInteger |
                                                            crash::kContextSegments | crash::kContextFloatingPoint |
                                                            crash::kContextExtendedRegisters));
        // ipMatches compares the low 32 bits of the saved rip with the record's eip; ipSet rules
        // out a match of two zeros.
        EXPECT_EQ(r.value("native.ipSet"), "1");
        EXPECT_EQ(r.value("native.ipMatches"), "1");
        // A pure call leaves its text in the stack the report copies.
        EXPECT_EQ(r.value("stack.pureCallText"), c.code == crash::kExceptionPureCall ? "1" : "0");
#endif
        if (c.code == crash::kExceptionAccessViolation) {
            EXPECT_EQ(r.number("info.parameters"), 2u);
            EXPECT_EQ(r.number("info.parameter0"), 1u); // a write
        }
        EXPECT_EQ(r.number("extra.processId"), qulonglong(run.pid));
        // On Linux the main thread's id equals the process id, so this says that the guard was
        // installed on the main thread. The crashing thread's id below differs from the pid only
        // for the "thread" case.
        EXPECT_EQ(r.number("extra.installThreadId"), qulonglong(run.pid));
        if (c.otherThread)
            EXPECT_NE(r.number("info.threadId"), qulonglong(run.pid));
        else
            EXPECT_EQ(r.number("info.threadId"), qulonglong(run.pid));
    }
}

TEST(CrashGuard, ExtraBlockCarriesTheTextsAndFlagsOfTheInstall)
{
    QTemporaryDir dir;
    const PeerResult run = runCrashPeer(dir, guardArgs(peerPath("companion_peer"), "segv", {"with space"}));
    ASSERT_TRUE(run.finished);
    const CompanionRecord &r = run.record;
    ASSERT_TRUE(r.exists);
    const QString program = peerPath("crash_peer");
    EXPECT_EQ(r.value("extra.applicationName"), "crash_peer");
    EXPECT_EQ(r.value("extra.productTitle"), "Lumivo");
    EXPECT_EQ(r.value("extra.installModulePath"), program);
    EXPECT_EQ(r.value("extra.moduleFileName"), program);
    EXPECT_EQ(r.value("extra.commandLine"),
              program + " guard " + peerPath("companion_peer") + " segv \"with space\"");
    // 840 bytes and the five texts in UTF-16 with their terminators.
    const int units = QStringLiteral("crash_peer").size() + QStringLiteral("Lumivo").size() + 2 * program.size() +
                      r.value("extra.commandLine").size() + 5;
    // Each character is one two-byte unit. The two fixed names take 10 and 6 units and the
    // terminators 5, so 42 bytes come on top of the 840 before the two paths and the command line
    // are counted.
    EXPECT_EQ(r.number("extra.size"), qulonglong(840 + 2 * units));
    EXPECT_EQ(r.number("extra.state"), crash::kStateRunning);
    EXPECT_EQ(r.number("extra.installFlag"), 1u);
    EXPECT_EQ(r.number("extra.firstArgument"), 0x1234u);
    EXPECT_EQ(r.number("extra.one28"), 1u);
    EXPECT_EQ(r.number("extra.one560"), 1u);
    EXPECT_EQ(r.number("extra.one713"), 1u);
}

// The switch goes between "bugreport" and the /buginfo argument, which moves from index 1 to index
// 2.
TEST(CrashGuard, SilentInstallAddsTheSilenceSwitch)
{
    QTemporaryDir dir;
    const PeerResult run = runCrashPeer(dir, guardArgs(peerPath("companion_peer"), "segv", {"--silent"}));
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(run.record.exists);
    ASSERT_EQ(run.record.args.size(), 3);
    EXPECT_EQ(run.record.args.at(0), "bugreport");
    EXPECT_EQ(run.record.args.at(1), "/silence");
    EXPECT_TRUE(QRegExp(kBugInfo).exactMatch(run.record.args.at(2)));
}

TEST(CrashGuard, ProcessEndsWithZeroWhateverTheReporterDoes)
{
    struct Case {
        const char *name;
        QString reporter;
        const char *mode;
        bool recorded;
    };
    // In "exit" mode the companion still writes its record before it ends, so the record's
    // existence shows that the reporter really ran. An empty mode adds no variable to the
    // environment.
    const Case cases[] = {
        {"reporter missing", QStringLiteral("/nonexistent/QorBugReport"), "", false},
        {"reporter ends without signalling", peerPath("companion_peer"), "exit", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const PeerResult run = runCrashPeer(dir, guardArgs(c.reporter, "segv"), QString::fromLatin1(c.mode));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.record.exists, c.recorded);
    }
}

TEST(CrashGuard, AReporterThatNeverAnswersKeepsTheProcessUntilItEnds)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR_COMPANION_RECORD"), dir.filePath(QStringLiteral("record.txt")));
    env.insert(QStringLiteral("QOR_COMPANION_MODE"), QStringLiteral("hang"));
    QProcess peer;
    peer.setProcessEnvironment(env);
    peer.start(peerPath("crash_peer"), guardArgs(peerPath("companion_peer"), "segv"));
    ASSERT_TRUE(peer.waitForStarted(10000));

    // The reporter names itself on the shared output once it has read the records.
    const QRegExp named("reporter=(\\d+)\n");
    QByteArray out;
    // Output can arrive in pieces, so the whole text is searched again after each read. The
    // newline in the pattern keeps a half-received pid, such as 12 of 1234, from matching. The
    // loop also ends when the wait times out or the peer closes.
    while (named.indexIn(QString::fromLatin1(out)) < 0 && peer.waitForReadyRead(30000))
        out += peer.readAllStandardOutput();
    ASSERT_GE(named.indexIn(QString::fromLatin1(out)), 0) << out.constData();
    EXPECT_EQ(peer.state(), QProcess::Running);

    // Only the reporter is killed; the crashed process has to notice that and end with 0. Left
    // alone, the companion would wait about 60 seconds (6000 steps of 10 ms), longer than the 30
    // seconds allowed here, so it cannot end the wait by itself in time.
    ASSERT_EQ(::kill(pid_t(named.cap(1).toLongLong()), SIGKILL), 0);
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0);
}

// The companion writes its record first, then sends SIGSEGV with tgkill to the thread id it read
// from the info block. The event is never set, so the second crash has to end the process, still
// with exit code 0.
TEST(CrashGuard, CrashWhileReportingEndsTheProcessAtOnce)
{
    QTemporaryDir dir;
    // The reporter crashes the reporting thread again and never signals.
    const PeerResult run = runCrashPeer(dir, guardArgs(peerPath("companion_peer"), "segv"), "recrash", 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.record.exists);
}

TEST(CrashGuard, OtherCodeCannotReplaceTheHandlers)
{
    QTemporaryDir dir;
    const PeerResult run = runCrashPeer(dir, guardArgs(peerPath("companion_peer"), "displaced"));
    ASSERT_TRUE(run.finished);
    // Both attempts were told "no previous handler" and changed nothing; unguarded signals are
    // set as asked.
    EXPECT_TRUE(run.out.contains("sigaction=0 old=default signal=default usr1=0 usr1set")) << run.out.constData();
    // The other handler would print this text and exit with 3, so the missing text and the code 0
    // show that the guard handled the crash.
    EXPECT_FALSE(run.err.contains("other handler ran"));
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.record.exists);
    EXPECT_EQ(run.record.number("info.code"), crash::kExceptionAccessViolation);
}

// Exit handlers run in reverse order of registration. The peer registers its printer before the
// set-up, so it prints the state after the guard's handler has changed it from 1 to 5. Without a
// crash no reporter starts and no record appears.
TEST(CrashGuard, StateWordTurnsFiveWhenTheProcessExits)
{
    QTemporaryDir dir;
    const PeerResult run = runCrashPeer(dir, guardArgs(peerPath("companion_peer"), "exit"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("state=1\n")) << run.out.constData();
    EXPECT_TRUE(run.out.contains("state-at-exit=5\n"));
    EXPECT_FALSE(run.record.exists);
}

// The peer prints the result of the second call, 0 for false. If the first call had failed, it
// would have ended with 2 and printed nothing.
TEST(CrashGuard, SecondSetUpChangesNothing)
{
    QTemporaryDir dir;
    const PeerResult run = runCrashPeer(dir, guardArgs(peerPath("companion_peer"), "twice"));
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.out.contains("second=0")) << run.out.constData();
}

TEST(CrashRecords, SignalsMapToTheWindowsExceptionCodes)
{
    struct Case {
        int signal;
        int code;
        std::uint32_t expected;
    };
    // SIGSEGV gives an access violation even when another process sent it (SI_USER), while SIGBUS,
    // SIGILL and SIGFPE are told apart by the signal code. A signal that is no crash, such as
    // SIGTERM, gives 0.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, crash::kExceptionAccessViolation},
        {SIGSEGV, SEGV_ACCERR, crash::kExceptionAccessViolation},
        {SIGSEGV, SI_USER, crash::kExceptionAccessViolation},
        {SIGBUS, BUS_ADRALN, crash::kExceptionDatatypeMisalignment},
        {SIGBUS, BUS_ADRERR, crash::kExceptionInPageError},
        {SIGILL, ILL_ILLOPC, crash::kExceptionIllegalInstruction},
        {SIGILL, ILL_PRVOPC, crash::kExceptionPrivilegedInstruction},
        {SIGFPE, FPE_INTDIV, crash::kExceptionIntDivideByZero},
        {SIGFPE, FPE_INTOVF, crash::kExceptionIntOverflow},
        {SIGFPE, FPE_FLTDIV, crash::kExceptionFltDivideByZero},
        {SIGFPE, FPE_FLTINV, crash::kExceptionFltInvalidOperation},
        {SIGABRT, SI_TKILL, crash::kExceptionFatalAppExit},
        {SIGTERM, SI_USER, 0},
    };
    for (const Case &c : cases) {
        // One number names the failing case: SIGSEGV (11) with code 1 shows as 1101, SIGABRT (6)
        // with SI_TKILL (-6) as 594.
        SCOPED_TRACE(c.signal * 100 + c.code);
        EXPECT_EQ(crash::exceptionCodeForSignal(c.signal, c.code), c.expected);
    }
}
