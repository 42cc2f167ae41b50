// The reporter's checks of its command line and of the records (through the record holder, which
// starts it on crafted records), and the dialog's answers through posted commands.
#include "ReporterRun.h"

#include "win32/Win32Types.h"
#include "win32/msg/Messages.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// What one run left behind, held by value so that the checks can go on after the ReporterRun it
// came from is gone. The initializer in runRecordHolder fills it by position, so the order of the
// fields matters.
struct HolderResult
{
    // The holder's standard output without surrounding white space. The tests compare it whole, so
    // one extra line from the holder would fail them.
    QString out;
    QString log; // the reporter's own lines
    QStringList files;
    QString report;
};

// Gives the reporter's path and the case name to record_holder, waits for it to end, and then
// collects both output channels, the dump files and the report text. A holder that does not start
// or does not end in time shows in the caller, as an output that differs from the expected one.
HolderResult runRecordHolder(const char *kind)
{
    ReporterRun run;
    QProcess holder;
    // The holder gets the environment of this run, so what it starts works in the same folders
    // that dumpFiles() and report() look into.
    holder.setProcessEnvironment(run.environment());
    holder.start(binPath("record_holder"), {binPath("QorBugReport"), QString::fromLatin1(kind)});
    holder.waitForFinished(60000);
    return {QString::fromUtf8(holder.readAllStandardOutput()).trimmed(), QString::fromUtf8(holder.readAllStandardError()),
            run.dumpFiles(), run.report()};
}

// Reads "name=value" lines into a hash. The cut is at the first '=', so "a=b=c" gives the value
// "b=c". If a name occurs twice, the later line wins.
QHash<QString, QString> markerFields(const QString &path)
{
    QHash<QString, QString> fields;
    for (const QByteArray &line : qortest::readFile(path).split('\n')) {
        const int eq = line.indexOf('=');
        // This skips lines without '=' (-1) and lines with an empty name (0).
        if (eq > 0)
            fields.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return fields;
}

} // namespace

TEST(BugReportRun, CommandLineAndRecordsDecideBetweenAReportAndExitTwoWithNothingLeft)
{
    struct Case {
        const char *kind;
        const char *expected;
        bool files;
        const char *logged; // the reason a refusal gives
    };
    // The size cases lie in pairs on the limits: 1048576 is refused and 1048575 accepted, and 839
    // is refused just like the much smaller 100. A changed limit must move these rows too.
    const Case cases[] = {
        {"valid", "exit=0 event=1", true, "bugreport: done"},
        {"silent", "exit=0 event=1", true, "bugreport: done"},
        {"three-fields", "exit=2 event=0", false, "no usable /buginfo: argument"},
        {"zero-address", "exit=2 event=0", false, "the crash info block's address is 0"},
        {"size=1048576", "exit=2 event=0", false, "the extra block's size 1048576 is out of range"},
        {"size=1048575", "exit=0 event=1", true, "bugreport: done"},
        {"short-block", "exit=2 event=0", false, "the extra block cannot be read whole"},
        {"size=839", "exit=2 event=0", false, "the extra block's size 839 is out of range"},
        {"size=100", "exit=2 event=0", false, "the extra block's size 100 is out of range"},
        {"offset-at-size", "exit=2 event=0", false, "lies at or beyond the size"},
        {"offset-below-size", "exit=0 event=1", true, "bugreport: done"},
        {"no-terminator", "exit=0 event=1", true, "bugreport: done"},
        {"not-parent", "exit=2 event=0", false, "is not the parent"},
        {"not-event", "exit=2 event=0", false, "is no event"},
        {"other-program", "exit=2 event=0", false, "the records name another program"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const HolderResult r = runRecordHolder(c.kind);
        EXPECT_EQ(r.out, QLatin1String(c.expected));
        // An accepted record leaves exactly two files, and a refused one must leave none, not even
        // a half-finished one.
        EXPECT_EQ(r.files.size(), c.files ? 2 : 0) << r.files.join(' ').toStdString();
        // The log may hold more lines than the reason, and some reasons are only the middle of a
        // line, so this is a search and no comparison.
        EXPECT_TRUE(r.log.contains(QLatin1String(c.logged))) << r.log.toStdString();
    }
}

TEST(BugReportRun, ExtendedInfoTextAppearsOnlyWhenTheRecordNamesOne)
{
    // The expected text includes the headings around the section, so its place and blank lines are
    // checked as well as its content.
    const HolderResult with = runRecordHolder("extinfo");
    EXPECT_EQ(with.out, "exit=0 event=1");
    EXPECT_TRUE(with.report.contains("\r\nExtended Info:\r\nheld by record_holder\r\n\r\nModules:\r\n"))
        << with.report.toStdString();
    const HolderResult without = runRecordHolder("valid");
    EXPECT_TRUE(without.report.contains("\r\n(failed to read)\r\n\r\n\r\nModules:\r\n")) << without.report.toStdString();
    EXPECT_FALSE(without.report.contains("Extended Info:"));
    // Without a context the call stack is empty, and the report is written all the same.
    EXPECT_TRUE(without.report.contains("\r\nCallStack:\r\n\r\nRegs:\r\n"));
}

TEST(BugReportRun, SilentRunShowsNoDialogAndStillWritesBothFiles)
{
    ReporterRun run;
    auto peer = run.start(QStringLiteral("segv-a"), {QStringLiteral("--silent")});
    // The crashed process goes on only once the event is set or the reporter ended.
    ASSERT_TRUE(peer->waitForFinished(60000));
    // A set event can release the crashed process while the reporter is still running. Files and
    // log are final only after the reporter's own end.
    ASSERT_TRUE(run.waitForReporterEnd());
    EXPECT_EQ(run.dumpFiles().size(), 2);
    EXPECT_FALSE(run.log().contains(QLatin1String("starting again")));
    EXPECT_FALSE(QFile::exists(run.markerPath()));
}

TEST(BugReportRun, OnlyRestartAndOkStartTheProgramAgainAfterTheCrashedOneEnded)
{
    struct Case {
        const char *name;
        // The control id as it travels in the low word of WM_COMMAND's WPARAM. The two buttons and
        // the two standard ids are separate ways to the same two outcomes.
        int id;
        bool restarts;
    };
    const Case cases[] = {
        {"restart button", 1001, true},
        {"close button", 1002, false},
        {"IDOK", IDOK, true},
        {"IDCANCEL", IDCANCEL, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReporterRun run;
        // FindWindow and PostMessage below run in this test process, so it needs the run's
        // directory in its own environment too. The variable is removed again before the next case
        // sets its own.
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(run.runtimeDir()));
        auto peer = run.start(QStringLiteral("segv-a"));
        HWND dialog = 0;
        // The condition stores the handle as it tests it, so dialog is usable as soon as the wait
        // succeeds.
        ASSERT_TRUE(qortest::waitUntil(
            [&] { return (dialog = win32::FindWindow(QStringLiteral("#32770"), QStringLiteral("错误报告"))) != 0; },
            30000))
            << run.log().toStdString();
        // The files lie in the folder while the dialog is up, and the crashed process waits.
        EXPECT_EQ(run.dumpFiles().size(), 2);
        EXPECT_EQ(peer->state(), QProcess::Running);
        // The high word holds the notification and the low word the id. BN_CLICKED is 0, so the
        // restart button's WPARAM is simply 1001. The message is posted, so the call does not wait
        // for the dialog to handle it.
        ASSERT_EQ(win32::PostMessage(dialog, WM_COMMAND, WPARAM((BN_CLICKED << 16) | unsigned(c.id)), 0),
                  ERROR_SUCCESS);
        EXPECT_TRUE(peer->waitForFinished(30000));
        ASSERT_TRUE(run.waitForReporterEnd()) << run.log().toStdString();
        EXPECT_EQ(run.log().contains(QLatin1String("starting again")), c.restarts);
        if (c.restarts) {
            // The log line tells of the start, while the marker comes from the started program
            // itself and may appear later, so it is waited for.
            ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(run.markerPath()); }, 30000));
            const QHash<QString, QString> marker = markerFields(run.markerPath());
            EXPECT_EQ(marker.value("args"), "0");
            // Exactly the three standard descriptors. One more descriptor inherited from the
            // reporter would lengthen this text and fail the check.
            EXPECT_EQ(marker.value("fds"), "0,1,2,");
            EXPECT_EQ(marker.value("previousEnded"), "1");
        } else {
            // This runs after the reporter has ended, so a marker cannot still be on its way from
            // it.
            EXPECT_FALSE(QFile::exists(run.markerPath()));
        }
        qunsetenv("QOR_RUNTIME_DIR");
    }
}
