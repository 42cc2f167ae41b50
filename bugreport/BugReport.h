#pragma once
// The bug reporter's run: checks its command line and the crashed process, copies the crash
// records, writes the minidump and the report into the dump folder, shows the error dialog when
// it may, releases the crashed process through its event and restarts the program on request.
#include "CrashReader.h"
#include "crash/MinidumpWriter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <future>

constexpr int kExitDone = 0;
constexpr int kExitUnusable = 2;

// What the upload stage is handed: the report, where its files went, the call stack and the
// crash's own block. The stage itself sends nothing (the uploader collects the files), but the
// run keeps its order: the job is filled once the report is written and waited for at the end.
struct BugReportJob
{
    QString tag; // tagText of the extra record
    QString reportText;
    QString reportPath;
    QString dumpPath;
    QByteArray callStackText;
    const crash::CrashInfoBlock *crashInfo = nullptr;
};

// The whole run; the process's exit code. `argc`/`argv` are handed to QApplication when the
// dialog is shown.
int runBugReport(int argc, char **argv);

// The crashing thread's stack from its stack pointer towards the end of its mapping (*end): at
// most 8 MiB, and never the program's arguments, environment and auxiliary vector above the main
// thread's first frame nor a thread's control block above its stack.
void copyThreadStack(const crash::RemoteProcess &process, std::uint64_t sp, std::uint64_t threadPointer,
                     std::uint64_t *start, std::uint64_t *end, QByteArray *bytes);

// The crashed process's threads other than `crashedThread` (each /proc/PID/task entry): the
// stack and program counters of a blocked thread (from its "syscall" file) and the copy of its
// stack as for the crashing one; a thread that is running gives its id alone.
QVector<crash::ThreadStack> otherThreadStacks(const crash::RemoteProcess &process, pid_t crashedThread);

// Writes tagNumber of the extra record into its empty tagText in decimal; a text already there,
// or a tagNumber of 0, stays as it is.
void fillTagText(CrashRecords &records);
// tagText of the extra record (at most 60 units).
QString tagText(const CrashRecords &records);

// Runs `stage` on a thread of its own; `ended` becomes ready once it has returned. False, logged,
// when no thread can be started: the run goes on without the stage. `startThread` stands in for
// starting a detached std::thread (tests).
bool startUploadStage(const std::function<void()> &stage, std::future<void> *ended,
                      const std::function<void(std::function<void()>)> &startThread = {});

// Registers the dialog's pictures (resources of a static library are registered by hand).
void initBugReportResources();

// Whether descriptor `fd` of this process is an eventfd.
bool isEventDescriptor(int fd);

// Where the dump and the report of a crash of `programPath` go: <temporary folder>Qor_dmp/
// <program base name><tick><pid><tid> in lower-case hexadecimal; the folder is made when missing.
// Empty when there is no temporary folder.
QString reportFileStem(const QString &programPath);

// Starts the program again by its path, without arguments, once the crashed process has ended
// (at most timeoutMs); nothing of this process's descriptors is inherited, and its standard
// channels are the null device.
bool startProgramAgain(const QString &path, const crash::RemoteProcess &crashed, int timeoutMs);
