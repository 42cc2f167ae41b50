#include "win32/process/Process.h"

#include "win32/LastError.h"
#include "win32/RuntimeDir.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace win32 {

namespace {

const QLatin1String kExeSuffix(".exe");
const QLatin1String kDllSuffix(".dll");

QString withoutExeSuffix(const QString &name)
{
    return name.endsWith(kExeSuffix, Qt::CaseInsensitive) ? name.left(name.size() - kExeSuffix.size()) : name;
}

bool ownedByThisUser(qint64 pid)
{
    struct stat st {};
    const QByteArray dir = "/proc/" + QByteArray::number(pid);
    return ::stat(dir.constData(), &st) == 0 && st.st_uid == ::getuid();
}

// Full path of the process's executable; empty for kernel threads, zombies and processes
// whose executable cannot be read.
QString executablePath(qint64 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return QString();
    QByteArray target(buffer, int(n));
    // A program file replaced while it runs (a reinstall) still names the process.
    static const QByteArray deleted(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFile::decodeName(target);
}

QString executableName(qint64 pid)
{
    return QFileInfo(executablePath(pid)).fileName();
}

int pidfdOpen(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

int pidfdKill(int pidfd)
{
#ifdef SYS_pidfd_send_signal
    return int(::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0));
#else
    Q_UNUSED(pidfd)
    errno = ENOSYS;
    return -1;
#endif
}

DWORD errorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return 2; // ERROR_FILE_NOT_FOUND
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return 193; // ERROR_BAD_EXE_FORMAT
    case ENOMEM:
        return 8; // ERROR_NOT_ENOUGH_MEMORY
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

} // namespace

QString companionProgramPath(const QString &windowsName)
{
    if (windowsName.isEmpty() || windowsName.contains(QLatin1Char('/')) || windowsName.contains(QLatin1Char('\\'))
        || windowsName == QLatin1String(".") || windowsName == QLatin1String("..")) {
        qWarning() << "win32::companionProgramPath: not a program file name:" << windowsName;
        return QString();
    }
    if (windowsName.endsWith(kDllSuffix, Qt::CaseInsensitive)) {
        qWarning() << "win32::companionProgramPath: a library is not a program:" << windowsName;
        return QString();
    }
    const QString program = withoutExeSuffix(windowsName);
    if (program.isEmpty()) {
        qWarning() << "win32::companionProgramPath: not a program file name:" << windowsName;
        return QString();
    }
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + program;
}

bool processNameMatches(const QString &exeFileName, const QString &name)
{
    const QString wanted = withoutExeSuffix(name);
    return !wanted.isEmpty() && withoutExeSuffix(exeFileName).compare(wanted, Qt::CaseInsensitive) == 0;
}

qint64 currentProcessId()
{
    return ::getpid();
}

QList<ProcessEntry> processSnapshot(bool *ok)
{
    QList<ProcessEntry> entries;
    DIR *proc = ::opendir("/proc");
    if (ok)
        *ok = proc != nullptr;
    if (!proc) {
        qWarning() << "win32::processSnapshot: cannot read /proc:" << std::strerror(errno);
        return entries;
    }
    while (const dirent *d = ::readdir(proc)) {
        char *end = nullptr;
        const long long pid = std::strtoll(d->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || !ownedByThisUser(pid))
            continue;
        const QString path = executablePath(pid);
        if (!path.isEmpty())
            entries.append({pid, QFileInfo(path).fileName(), path});
    }
    ::closedir(proc);
    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry &a, const ProcessEntry &b) { return a.pid < b.pid; });
    return entries;
}

bool sharesRuntimeDir(qint64 pid)
{
    if (pid == currentProcessId())
        return true;
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString qorRuntimeDir;
    QString xdgRuntimeDir;
    for (const QByteArray &entry : file.readAll().split('\0')) {
        if (entry.startsWith("QOR_RUNTIME_DIR="))
            qorRuntimeDir = QFile::decodeName(entry.mid(int(sizeof "QOR_RUNTIME_DIR=") - 1));
        else if (entry.startsWith("XDG_RUNTIME_DIR="))
            xdgRuntimeDir = QFile::decodeName(entry.mid(int(sizeof "XDG_RUNTIME_DIR=") - 1));
    }
    return runtimeDirPath(qorRuntimeDir, xdgRuntimeDir) ==
           runtimeDirPath(qEnvironmentVariable("QOR_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

QList<qint64> findProcessesByName(const QString &name)
{
    QList<qint64> pids;
    for (const ProcessEntry &e : processSnapshot()) {
        if (processNameMatches(e.exeName, name) && sharesRuntimeDir(e.pid))
            pids.append(e.pid);
    }
    return pids;
}

qint64 isProcessRunning(const QString &name)
{
    const QList<qint64> pids = findProcessesByName(name);
    return pids.isEmpty() ? 0 : pids.first();
}

DWORD terminateProcess(qint64 pid, const QString &expectedName)
{
    if (pid == currentProcessId())
        return ERROR_ACCESS_DENIED;
    if (pid <= 0)
        return ERROR_INVALID_PARAMETER;
    // A pidfd pins the process, so the checks below and the kill concern the same one even if
    // the pid is reused in between.
    const int pidfd = pidfdOpen(pid);
    if (pidfd < 0 && errno != ENOSYS)
        return errorFromErrno(errno);
    DWORD result = ERROR_SUCCESS;
    if (!ownedByThisUser(pid))
        result = ERROR_ACCESS_DENIED;
    else if (!expectedName.isEmpty() && !processNameMatches(executableName(pid), expectedName))
        result = ERROR_INVALID_PARAMETER;
    else if ((pidfd >= 0 ? pidfdKill(pidfd) : ::kill(pid_t(pid), SIGKILL)) != 0)
        result = errorFromErrno(errno);
    if (pidfd >= 0)
        ::close(pidfd);
    return result;
}

int terminateProcessesByName(const QString &name)
{
    int ended = 0;
    for (const qint64 pid : findProcessesByName(name)) {
        if (pid != currentProcessId() && terminateProcess(pid, name) == ERROR_SUCCESS)
            ++ended;
    }
    return ended;
}

bool startDetached(const QString &absolutePath, const QStringList &arguments, const QString &workingDirectory,
                   qint64 *pid)
{
    if (!QFileInfo(absolutePath).isAbsolute()) {
        qWarning() << "win32::startDetached: not an absolute program path:" << absolutePath;
        return false;
    }
    if (!QProcess::startDetached(absolutePath, arguments, workingDirectory, pid)) {
        qWarning() << "win32::startDetached: cannot start" << absolutePath;
        return false;
    }
    return true;
}

int programNameLength(const QString &commandLine)
{
    if (commandLine.startsWith(QLatin1Char('"'))) {
        const int close = commandLine.indexOf(QLatin1Char('"'), 1);
        return close < 0 ? commandLine.size() : close + 1;
    }
    int end = 0;
    while (end < commandLine.size() && commandLine.at(end) != QLatin1Char(' ') && commandLine.at(end) != QLatin1Char('\t'))
        ++end;
    return end;
}

bool startProcess(const QString &absolutePath, const QString &commandLine, qint64 *pid)
{
    if (!QFileInfo(absolutePath).isAbsolute()) {
        qWarning() << "win32::startProcess: not an absolute program path:" << absolutePath;
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    QList<QByteArray> storage{QFile::encodeName(absolutePath)};
    for (const QString &arg : splitCommandLine(commandLine.mid(programNameLength(commandLine))))
        storage.append(arg.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int err = ::posix_spawn(&child, storage.first().constData(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        qWarning() << "win32::startProcess: cannot start" << absolutePath << std::strerror(err);
        SetLastError(errorFromErrno(err));
        return false;
    }
    if (pid)
        *pid = child;
    return true;
}

DWORD waitForProcess(qint64 pid, DWORD timeoutMs, DWORD *exitCode)
{
    if (pid <= 0)
        return WAIT_FAILED;
    const int pidfd = pidfdOpen(pid);
    if (pidfd < 0)
        return errno == ESRCH ? WAIT_OBJECT_0 : WAIT_FAILED;
    pollfd fd{pidfd, POLLIN, 0};
    int ready = 0;
    if (timeoutMs == INFINITE) {
        do
            ready = ::poll(&fd, 1, -1);
        while (ready < 0 && errno == EINTR);
    } else {
        // Poll's time-out is an int; count the remaining time across interruptions.
        const qint64 deadline = qint64(timeoutMs);
        QElapsedTimer clock;
        clock.start();
        do
            ready = ::poll(&fd, 1, int(qMin<qint64>(qMax<qint64>(deadline - clock.elapsed(), 0), INT_MAX)));
        while (ready < 0 && errno == EINTR);
    }
    DWORD result = ready > 0 ? WAIT_OBJECT_0 : ready == 0 ? WAIT_TIMEOUT : WAIT_FAILED;
    if (result == WAIT_OBJECT_0) {
        siginfo_t info{};
        if (::waitid(idtype_t(P_PIDFD), id_t(pidfd), &info, WEXITED) == 0 && exitCode)
            *exitCode = info.si_code == CLD_EXITED ? DWORD(info.si_status) : DWORD(128 + info.si_status);
    }
    ::close(pidfd);
    return result;
}

QString joinCommandLine(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &arg : arguments) {
        const bool quote = arg.isEmpty() || arg.contains(QLatin1Char(' ')) || arg.contains(QLatin1Char('\t'))
                           || arg.contains(QLatin1Char('"'));
        if (!quote) {
            parts.append(arg);
            continue;
        }
        QString out(QLatin1Char('"'));
        int backslashes = 0;
        for (const QChar c : arg) {
            if (c == QLatin1Char('\\')) {
                ++backslashes;
                continue;
            }
            if (c == QLatin1Char('"'))
                out += QString(backslashes * 2 + 1, QLatin1Char('\\')) + c;
            else
                out += QString(backslashes, QLatin1Char('\\')) + c;
            backslashes = 0;
        }
        out += QString(backslashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
        parts.append(out);
    }
    return parts.join(QLatin1Char(' '));
}

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const int n = commandLine.size();
    for (int i = 0; i < n;) {
        const QChar c = commandLine.at(i);
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument)
                args.append(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            int count = 0;
            while (i < n && commandLine.at(i) == QLatin1Char('\\')) {
                ++count;
                ++i;
            }
            if (i < n && commandLine.at(i) == QLatin1Char('"')) {
                current += QString(count / 2, QLatin1Char('\\'));
                if (count % 2) {
                    current += QLatin1Char('"');
                    ++i;
                }
            } else {
                current += QString(count, QLatin1Char('\\'));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Inside quotes, a doubled quote is a literal quote.
            if (quoted && i + 1 < n && commandLine.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1Char('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        args.append(current);
    return args;
}

} // namespace win32
