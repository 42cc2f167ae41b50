// How long a crashed program stays frozen while the bug reporter works: crash_peer crashes 200
// frames deep and starts this program as its reporter, which runs the reporter's steps (read the
// records and the stack, walk the call stack, write the minidump, write the report) and sets the
// event. Printed beside the baseline of the same run: one process_vm_readv of that stack written
// to a file.
//   bench_bugreport [rounds]
#include "BugReport.h"
#include "CrashReader.h"
#include "CrashReport.h"
#include "StackWalk.h"
#include "crash/MinidumpWriter.h"
#include "crash/ModuleList.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// If the file cannot be opened, nothing is written and the caller is not told. For result.txt this
// shows up in main, which then fails to open it and ends with 1.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// As the reporter: each step timed; one line "read walk dump report baseline" into the result file.
int actAsReporter(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The arguments come from the crashing program: the process to read, the address of its crash
    // records and the event to set at the end.
    const BugInfoArguments args = parseBugInfoArguments(arguments);
    // main puts this folder into the environment of the crashed program. It is where both
    // processes expect result.txt.
    const QString folder = qEnvironmentVariable("QOR_BENCH_FOLDER");
    crash::RemoteProcess process;
    if (!args.accepted || !process.open(pid_t(args.pid)))
        return 2;

    // The clock starts once the process is open, so this program's start and the parsing of its
    // arguments are in none of the step times.
    auto t = Clock::now();
    CrashRecords records;
    if (!readCrashRecords(process, args.infoAddress, records, nullptr) || !records.hasContext)
        return 2;
    // Listing the modules counts as part of the read step. The walk, the minidump and the report
    // all use this one list.
    QVector<crash::Module> modules = crash::moduleList(process.mappings());
    StackWalkInput walk;
    walk.process = &process;
    walk.threadId = pid_t(records.info.threadId);
    walk.context = records.context;
    walk.modules = modules;
    // The stack pointer at the moment of the crash, from the saved x86-64 registers. The copy of
    // the stack is made from it.
    const auto sp = std::uint64_t(records.context.uc_mcontext.gregs[REG_RSP]);
    // Fills the range and the bytes in walk. The call stack walk and the minidump work on this
    // copy, and the baseline reads the same range again, so all of them handle the same amount of
    // stack.
    copyThreadStack(process, sp, records.threadPointer, &walk.stackStart, &walk.stackEnd, &walk.stack);
    const double readMs = msSince(t);

    // The clock is restarted before each step, so the step times do not overlap and main can add
    // them up.
    t = Clock::now();
    const CallStack stack = walkCallStack(walk);
    const double walkMs = msSince(t);

    t = Clock::now();
    crash::MinidumpContent content;
    content.processId = records.extra().processId;
    content.threadId = records.info.threadId;
    content.context = records.context;
    content.hasFloatingPoint = true;
    content.stackStart = walk.stackStart;
    content.stack = walk.stack;
    content.modules = modules;
    content.linuxMaps = process.mapsText();
    // Building the dump and writing it to disk are both inside the dump time.
    writeAll(folder + QStringLiteral("/bench.dmp"), crash::buildMinidump(content));
    const double dumpMs = msSince(t);

    t = Clock::now();
    ReportInput report;
    report.records = &records;
    report.process = &process;
    report.modules = modules;
    report.callStack = stack;
    report.reporterVersion = QStringLiteral("2.3.0.0");
    // The signature needs the pieces found by the walk, so the walk has to come before the report.
    const QString text = generateCrashReport(report) + QStringLiteral("Crash Signature: ") +
                         crashSignature(report.reporterVersion, 0, records.exceptionCode(), stack.pieces);
    writeAll(folder + QStringLiteral("/bench.txt"), reportFileBytes(text));
    const double reportMs = msSince(t);

    // Baseline: the same stack bytes in one read, written to a file.
    t = Clock::now();
    QByteArray bytes(walk.stack.size(), '\0');
    iovec local{bytes.data(), std::size_t(bytes.size())};
    // This address belongs to the crashed process. It is only handed to the kernel and must not be
    // dereferenced here.
    iovec remote{reinterpret_cast<void *>(std::uintptr_t(walk.stackStart)), std::size_t(bytes.size())};
    ::process_vm_readv(pid_t(args.pid), &local, 1, &remote, 1, 0);
    writeAll(folder + QStringLiteral("/bench.stack"), bytes);
    const double baselineMs = msSince(t);

    // Seven fields separated by spaces: five times in milliseconds, then the number of frames and
    // the stack size in bytes. main picks them by position and rejects any other count, so both
    // ends must change together.
    writeAll(folder + QStringLiteral("/result.txt"),
             QByteArray::number(readMs) + ' ' + QByteArray::number(walkMs) + ' ' + QByteArray::number(dumpMs) + ' ' +
                 QByteArray::number(reportMs) + ' ' + QByteArray::number(baselineMs) + ' ' +
                 QByteArray::number(stack.frames.size()) + ' ' + QByteArray::number(walk.stack.size()) + '\n');
    const std::uint64_t one = 1;
    // Comes after the result file is written, because main reads that file as soon as the crashed
    // program has ended. The exit code is 0 only if all eight bytes were written.
    return ::write(int(args.event), &one, sizeof one) == sizeof one ? 0 : 1;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// for 10 rounds that is index 5, the sixth smallest. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // Nine is the length of the prefix, so whatever follows the colon is ignored here. This
        // one executable plays both roles, and the check must come before the rounds argument is
        // read, or the reporter would start a benchmark of its own.
        if (std::strncmp(argv[i], "/buginfo:", 9) == 0)
            return actAsReporter(argc, argv);
    }
    QCoreApplication app(argc, argv);
    // Without an argument there are 10 rounds. Text that is not a number becomes 0 in atoi and is
    // raised to 1, as are negative values.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString self = QCoreApplication::applicationFilePath();
    const QString peer = QCoreApplication::applicationDirPath() + QStringLiteral("/crash_peer");
    std::vector<double> read, walk, dump, report, total, baseline;
    int frames = 0;
    int stackBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        // A new folder for each round, so a result left by an earlier round cannot be read as this
        // one's.
        QTemporaryDir folder;
        QProcess crashed;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QOR_BENCH_FOLDER"), folder.path());
        crashed.setProcessEnvironment(env);
        crashed.start(peer, {QStringLiteral("guard"), self, QStringLiteral("deep"), QStringLiteral("--silent")});
        // A crashed program that does not start or does not end within 60 seconds stops the whole
        // benchmark, with no figures printed.
        if (!crashed.waitForFinished(60000))
            return 1;
        QFile result(folder.filePath(QStringLiteral("result.txt")));
        if (!result.open(QIODevice::ReadOnly))
            return 1;
        const QList<QByteArray> f = result.readAll().trimmed().split(' ');
        if (f.size() != 7)
            return 1;
        read.push_back(f[0].toDouble());
        walk.push_back(f[1].toDouble());
        dump.push_back(f[2].toDouble());
        report.push_back(f[3].toDouble());
        baseline.push_back(f[4].toDouble());
        // The four reporter steps only; the baseline f[4] stays out.
        total.push_back(f[0].toDouble() + f[1].toDouble() + f[2].toDouble() + f[3].toDouble());
        // Overwritten in each round, so the heading prints the frames and bytes of the last round,
        // not a median.
        frames = f[5].toInt();
        stackBytes = f[6].toInt();
    }
    // The whole hand-over with the real reporter (its start included), against the same crash
    // without a reporter.
    std::vector<double> real, without;
    const QString reporter = QCoreApplication::applicationDirPath() + QStringLiteral("/QorBugReport");
    for (int r = 0; r < rounds; ++r) {
        // The second path stands for a reporter that cannot be started. Both variants run in every
        // round, so slow changes in machine load affect them alike.
        for (const QString &program : {reporter, QStringLiteral("/nonexistent/QorBugReport")}) {
            QTemporaryDir folder;
            QProcess crashed;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // What the run puts into the temporary directory lands in this folder and is removed
            // with it.
            env.insert(QStringLiteral("TMPDIR"), folder.path());
            crashed.setProcessEnvironment(env);
            // This time covers the whole life of the crashed program, its start and its way down
            // to the crash included. Both variants share that part, so it largely drops out of the
            // difference printed at the end.
            const auto t = Clock::now();
            crashed.start(peer, {QStringLiteral("guard"), program, QStringLiteral("deep"), QStringLiteral("--silent")});
            if (!crashed.waitForFinished(60000))
                return 1;
            (program == reporter ? real : without).push_back(msSince(t));
        }
    }
    const double base = median(baseline);
    std::printf("bug reporter, crash 200 frames deep (%d frames walked, %d stack bytes), median of %d rounds:\n",
                frames, stackBytes, rounds);
    std::printf("  read records and stack  %8.3f ms\n", median(read));
    std::printf("  walk the call stack     %8.3f ms\n", median(walk));
    std::printf("  write the minidump      %8.3f ms\n", median(dump));
    std::printf("  write the report        %8.3f ms\n", median(report));
    // The median of the sums per round, which need not equal the sum of the four medians above.
    std::printf("  frozen until the event  %8.3f ms\n", median(total));
    std::printf("  baseline: one process_vm_readv of the stack to a file %8.3f ms\n", base);
    std::printf("  ratio frozen / baseline %8.1f\n", base > 0 ? median(total) / base : 0.0);
    // The last figure is the difference of two medians: 120 ms with the reporter and 45 ms without
    // give 75 ms. Noise can push it below zero when the two are close.
    std::printf("  with QorBugReport itself: crashed run %8.3f ms, the same run without a reporter %8.3f ms,"
                " frozen %8.3f ms\n",
                median(real), median(without), median(real) - median(without));
    return 0;
}
