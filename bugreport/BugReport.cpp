#include "BugReport.h"

#include "CrashReport.h"
#include "MachineId.h"
#include "StackWalk.h"
#include "WarningDialog.h"
#include "crash/MinidumpWriter.h"
#include "crash/ModuleList.h"
#include "win32/RuntimeDir.h"
#include "win32/sysinfo/FileVersion.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char **environ;

// Outside any namespace, as Q_INIT_RESOURCE needs.
void initBugReportResources()
{
    Q_INIT_RESOURCE(bugreport);
}

namespace {

constexpr std::uint64_t kMaxStackCopy = 8u << 20;
constexpr int kRestartWaitMs = 10000;
constexpr int kUploadWaitMs = 60000;

// The field `index` (1-based, as proc(5) counts) of /proc/PID/stat; 0 when unknown.
std::uint64_t statField(pid_t pid, int index)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    // Field 3 follows the command name.
    return stat.mid(close + 2).split(' ').value(index - 3).toULongLong();
}

std::uint32_t tickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint32_t(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u);
}



// A file of the pair, written under "<name>.part" (mode 0600, never through a link, never over
// another file) and given its name once the report is complete.
class PendingFile
{
public:
    explicit PendingFile(const QString &path) : m_path(path) {}
    ~PendingFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool create()
    {
        const QByteArray part = QFile::encodeName(m_path + QStringLiteral(".part"));
        ::unlink(part.constData());
        ::unlink(QFile::encodeName(m_path).constData());
        m_fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            qWarning() << "bugreport: cannot create" << m_path << std::strerror(errno);
        return m_fd >= 0;
    }
    int fd() const { return m_fd; }
    int write(const QByteArray &bytes) { return crash::writeAll(m_fd, bytes); }
    bool publish()
    {
        if (m_fd < 0)
            return false;
        ::close(m_fd);
        m_fd = -1;
        return ::rename(QFile::encodeName(m_path + QStringLiteral(".part")).constData(),
                        QFile::encodeName(m_path).constData()) == 0;
    }
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

bool askRestart(int argc, char **argv)
{
    if (!hasDisplay()) {
        qWarning() << "bugreport: no display for the error dialog";
        return false;
    }
    QApplication app(argc, argv);
    initBugReportResources();
    WarningDialog dialog;
    return dialog.runModal() == 1;
}

void signalEvent(int event)
{
    const std::uint64_t one = 1;
    if (::write(event, &one, sizeof one) != sizeof one)
        qWarning() << "bugreport: the event could not be set" << std::strerror(errno);
}

// The crash's files share one name stem: <stem><extension>.
QString reportFilePath(const QString &stem, const QString &extension)
{
    return stem + extension;
}

// The minidump of the crashed process into `dump`, created and not yet published; 0 or the errno.
// A failed write is not made again: writing the same bytes to a local file fails the same way.
int writeMiniDump(PendingFile &dump, const CrashRecords &records, const crash::RemoteProcess &process,
                  const StackWalkInput &walk, std::uint64_t ip)
{
    crash::MinidumpContent content;
    content.processId = records.extra().processId;
    content.threadId = records.info.threadId;
    content.threadPointer = records.threadPointer;
    content.context = records.context;
    content.hasFloatingPoint = records.hasContext;
    content.stackStart = walk.stackStart;
    content.stack = walk.stack;
    content.otherThreads = otherThreadStacks(process, pid_t(records.info.threadId));
    content.signal = records.hasSignalInfo ? records.signalInfo.si_signo : 0;
    content.signalCode = records.hasSignalInfo ? records.signalInfo.si_code : 0;
    content.faultAddress = records.hasSignalInfo && (content.signal == SIGSEGV || content.signal == SIGBUS)
                               ? std::uint64_t(reinterpret_cast<std::uintptr_t>(records.signalInfo.si_addr))
                               : ip;
    content.modules = walk.modules;
    content.linuxMaps = process.mapsText();
    content.timeStamp = std::uint32_t(std::time(nullptr));
    return crash::writeMinidump(dump.fd(), content);
}

// The report file (byte order mark and UTF-8 text), published at once; its path, empty when it
// could not be created.
QString writeReportFile(const QString &text, const QString &stem)
{
    PendingFile reportFile(reportFilePath(stem, QStringLiteral(".txt")));
    if (!reportFile.create())
        return QString();
    reportFile.write(reportFileBytes(text));
    return reportFile.publish() ? reportFile.path() : QString();
}

struct ReportAndDump
{
    QString text; // without the signature and the trailer
    CallStack callStack;
    std::uint64_t ip = 0; // the crashing program counter
    std::unique_ptr<PendingFile> dump; // written, published only after the report
    int dumpError = 0;
};

// The report text and the minidump of one crash; the dump is made only with a name stem.
// No stack bounds are patched: the crash guard never names an alternate stack, and the thread's
// stack is taken from its mappings here rather than from bounds kept in thread memory.
ReportAndDump generateReportAndDump(const CrashRecords &records, const crash::RemoteProcess &process,
                                    const QVector<crash::Module> &modules, const QString &reporterVersion,
                                    const QString &stem)
{
    ReportAndDump out;
    StackWalkInput walk;
    walk.process = &process;
    walk.threadId = pid_t(records.info.threadId);
    walk.context = records.context;
    walk.modules = modules;
    std::uint64_t sp = records.info.context.esp;
    out.ip = records.info.context.eip;
#if defined(__x86_64__)
    if (records.hasContext) {
        sp = std::uint64_t(records.context.uc_mcontext.gregs[REG_RSP]);
        out.ip = std::uint64_t(records.context.uc_mcontext.gregs[REG_RIP]);
    }
#endif
    copyThreadStack(process, sp, records.threadPointer, &walk.stackStart, &walk.stackEnd, &walk.stack);

    ReportInput report;
    report.records = &records;
    report.process = &process;
    report.modules = modules;
    report.reporterVersion = reporterVersion;
    if (records.hasContext)
        report.callStack = walkCallStack(walk);
    out.text = generateCrashReport(report);
    out.callStack = report.callStack;

    if (!stem.isEmpty()) {
        auto dump = std::make_unique<PendingFile>(reportFilePath(stem, QStringLiteral(".dmp")));
        if (dump->create()) {
            out.dumpError = writeMiniDump(*dump, records, process, walk, out.ip);
            out.dump = std::move(dump);
        }
    }
    return out;
}

// The uploader collects the report and the dump from the dump folder, so nothing is sent here.
void uploadStage(const BugReportJob &job)
{
    qInfo() << "bugreport: report" << job.reportPath << "left for the uploader, tag" << job.tag;
}

void handleCrash(CrashRecords &records, const crash::RemoteProcess &process, const BugInfoArguments &args,
                 int argc, char **argv)
{
    // Only the crashed program's own file is started again, never a replaced or removed one; the
    // path is taken whole, as one cut at 259 characters would name another file.
    const QString executable = process.executablePath();
    const QString restartPath = executable.endsWith(QLatin1String(" (deleted)")) ? QString() : executable;

    const QString reporterVersion = QString::fromLatin1(kReporterVersionText);
    QVector<crash::Module> modules = crash::moduleList(process.mappings());
    for (crash::Module &m : modules)
        m.version = win32::fileVersion(m.path);

    const QString stem = reportFileStem(records.text(ExecutablePath));
    ReportAndDump made = generateReportAndDump(records, process, modules, reporterVersion, stem);
    // Shared with the upload stage's thread, which may outlive this run's wait.
    const auto job = std::make_shared<BugReportJob>();
    if (!stem.isEmpty()) {
        TrailerValues trailer;
        trailer.processId = records.extra().processId;
        trailer.processType = records.extra().firstArgument;
        trailer.guid = machineGuidText();
        trailer.version = reporterVersion;
        trailer.dumpError = made.dumpError;
        const QString text = made.text + QStringLiteral("Crash Signature: ") +
                             crashSignature(reporterVersion, made.ip, records.exceptionCode(), made.callStack.pieces) +
                             reportTrailer(trailer);
        job->reportPath = writeReportFile(text, stem);
        // The report first, so no dump is ever seen without it.
        if (made.dump)
            made.dump->publish();
        job->reportText = text;
        // A dump whose write failed stays in the folder but is no dump of this run.
        job->dumpPath = made.dump && made.dumpError == 0 ? reportFilePath(stem, QStringLiteral(".dmp")) : QString();
    }
    fillTagText(records);
    job->tag = tagText(records);
    job->callStackText = made.callStack.text;
    job->crashInfo = &records.info;
    std::future<void> uploadEnded;
    const bool uploading = startUploadStage([job] { uploadStage(*job); }, &uploadEnded);

    const bool mayAsk = records.extra().installFlag != 0 && !args.silent;
    const bool restart = mayAsk && askRestart(argc, argv);
    signalEvent(int(args.event));
    if (restart && !restartPath.isEmpty()) {
        qInfo() << "bugreport: starting again" << restartPath;
        startProgramAgain(restartPath, process, kRestartWaitMs);
    }
    if (uploading && uploadEnded.wait_for(std::chrono::milliseconds(kUploadWaitMs)) != std::future_status::ready)
        qWarning() << "bugreport: upload stage still running after" << kUploadWaitMs << "ms";
}

} // namespace

void fillTagText(CrashRecords &records)
{
    if (records.extraBytes.size() < int(sizeof(crash::CrashExtraBlock)))
        return;
    const std::uint32_t tagNumber = records.extra().reserved24;
    char16_t *text = reinterpret_cast<char16_t *>(records.extraBytes.data() + offsetof(crash::CrashExtraBlock, reserved564));
    if (text[0] != 0 || tagNumber == 0)
        return;
    const QString decimal = QString::number(tagNumber);
    std::memcpy(text, decimal.utf16(), size_t(decimal.size()) * sizeof(char16_t));
    text[decimal.size()] = 0;
}

QString tagText(const CrashRecords &records)
{
    if (records.extraBytes.size() < int(sizeof(crash::CrashExtraBlock)))
        return QString();
    constexpr int kUnits = sizeof(crash::CrashExtraBlock::reserved564) / sizeof(char16_t);
    const auto *text = reinterpret_cast<const char16_t *>(records.extraBytes.constData() +
                                                          offsetof(crash::CrashExtraBlock, reserved564));
    int length = 0;
    while (length < kUnits && text[length] != 0)
        ++length;
    return QString::fromUtf16(text, length);
}

bool startUploadStage(const std::function<void()> &stage, std::future<void> *ended,
                      const std::function<void(std::function<void()>)> &startThread)
{
    auto done = std::make_shared<std::promise<void>>();
    *ended = done->get_future();
    const auto body = [stage, done] {
        stage();
        done->set_value();
    };
    try {
        if (startThread)
            startThread(body);
        else
            std::thread(body).detach(); // not joined: the wait before exit is bounded
        return true;
    } catch (const std::system_error &e) {
        qWarning() << "bugreport: the upload stage cannot start:" << e.what();
        *ended = std::future<void>();
        return false;
    }
}

void copyThreadStack(const crash::RemoteProcess &process, std::uint64_t sp, std::uint64_t threadPointer,
                     std::uint64_t *start, std::uint64_t *end, QByteArray *bytes)
{
    *start = sp;
    *end = 0;
    const crash::MemoryMapping *m = process.mappingAt(sp);
    if (!m)
        return;
    std::uint64_t limit = m->end;
    const std::uint64_t firstFrame = statField(process.pid(), 28); // startstack
    if (m->contains(firstFrame))
        limit = std::min(limit, firstFrame);
    else if (m->path == QLatin1String("[stack]"))
        limit = sp; // the boundary is unknown: nothing of it
    // A thread's control block (with the stack protector's canary) sits above its stack.
    if (m->contains(threadPointer) && threadPointer > sp)
        limit = std::min(limit, threadPointer);
    *end = m->end;
    limit = std::min(limit, sp + kMaxStackCopy);
    bytes->resize(int(limit > sp ? limit - sp : 0));
    bytes->resize(int(process.read(sp, bytes->data(), std::size_t(bytes->size()))));
}

QVector<crash::ThreadStack> otherThreadStacks(const crash::RemoteProcess &process, pid_t crashedThread)
{
    QVector<crash::ThreadStack> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(process.pid());
    for (const QString &name : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        bool ok = false;
        const pid_t tid = pid_t(name.toInt(&ok));
        if (!ok || tid == crashedThread)
            continue;
        crash::ThreadStack thread;
        thread.threadId = std::uint32_t(tid);
        // "<nr> <six arguments> <sp> <pc>", or "-1 <sp> <pc>" outside a call, or "running".
        QFile file(tasks + QLatin1Char('/') + name + QStringLiteral("/syscall"));
        const QList<QByteArray> fields =
            file.open(QIODevice::ReadOnly) ? file.readAll().simplified().split(' ') : QList<QByteArray>();
        if (fields.size() >= 3) {
            bool spOk = false, pcOk = false;
            const std::uint64_t sp = fields.at(fields.size() - 2).toULongLong(&spOk, 0);
            const std::uint64_t pc = fields.last().toULongLong(&pcOk, 0);
            if (spOk && pcOk && sp != 0) {
#if defined(__x86_64__)
                thread.context.uc_mcontext.gregs[REG_RSP] = greg_t(sp);
                thread.context.uc_mcontext.gregs[REG_RIP] = greg_t(pc);
#endif
                std::uint64_t end = 0;
                copyThreadStack(process, sp, 0, &thread.stackStart, &end, &thread.stack);
            }
        }
        threads.append(thread);
    }
    return threads;
}

bool isEventDescriptor(int fd)
{
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0)
        return false;
    char target[64];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    return n > 0 && QByteArray(target, int(n)) == "anon_inode:[eventfd]";
}

QString reportFileStem(const QString &programPath)
{
    const QString folder = win32::privateTempFolder(QStringLiteral("Qor_dmp"));
    // Past the temporary folder's own fallback no shared folder stands in: one another user made
    // could take the crash's files.
    if (folder.isEmpty()) {
        qWarning() << "bugreport: no dump folder of this user's own";
        return QString();
    }
    static const std::uint32_t tick = tickCount();
    return folder + QLatin1Char('/') + programBaseName(programPath) +
           QStringLiteral("%1%2%3")
               .arg(tick, 0, 16)
               .arg(::getpid(), 0, 16)
               .arg(long(::syscall(SYS_gettid)), 0, 16);
}

bool startProgramAgain(const QString &path, const crash::RemoteProcess &crashed, int timeoutMs)
{
    // Until the crashed client has ended, its single-instance server would take the new start.
    if (!crashed.waitForEnd(timeoutMs))
        qWarning() << "bugreport: the crashed process still runs; starting again all the same";
    const QByteArray program = QFile::encodeName(path);
    // The path alone as the one argument, which the quotes around it give on a Windows command line.
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
    // Descriptors opened after start-up are closed in the child as well.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The standard channels came from the crashed program's starter, whose end of them may have
    // gone with that program: the new one's first line of output there would end it (SIGPIPE).
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // This process ignores SIGPIPE (main); the program starts with the default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, program.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        qWarning() << "bugreport: cannot start" << path << std::strerror(rc);
    return rc == 0;
}

int runBugReport(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const BugInfoArguments args = parseBugInfoArguments(arguments);
    if (!args.accepted) {
        qWarning() << "bugreport: no usable /buginfo: argument";
        return kExitUnusable;
    }
    if (args.infoAddress == 0) {
        qWarning() << "bugreport: the crash info block's address is 0";
        return kExitUnusable;
    }
    // Only the process that started this one is served.
    if (args.pid != std::uint64_t(::getppid())) {
        qWarning() << "bugreport: process" << args.pid << "is not the parent";
        return kExitUnusable;
    }
    // A process handle value means nothing across processes here: the crashed process is always
    // opened by its id, whatever the second field holds.
    crash::RemoteProcess process;
    if (!process.open(pid_t(args.pid))) {
        qWarning() << "bugreport: cannot open process" << args.pid << std::strerror(errno);
        return kExitUnusable;
    }
    if (!isEventDescriptor(int(args.event))) {
        qWarning() << "bugreport: descriptor" << args.event << "is no event";
        return kExitUnusable;
    }
    CrashRecords records;
    QString error;
    if (!readCrashRecords(process, args.infoAddress, records, &error)) {
        qWarning() << "bugreport:" << error;
        return kExitUnusable;
    }
    QString executable = process.executablePath();
    executable.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    // Records naming another program than the parent's are not its crash (or forged): nothing is made of them.
    // A path that cannot be queried only skips the restart.
    if (!executable.isEmpty() && executable != records.text(ExecutablePath)) {
        qWarning() << "bugreport: the records name another program than the parent's:"
                   << records.text(ExecutablePath);
        return kExitUnusable;
    }
    handleCrash(records, process, args, argc, argv);
    qInfo() << "bugreport: done";
    return kExitDone;
}
