#pragma once
// Processes as the system sees them: programs named "x.exe" are the program x beside the running
// executable, always started by absolute path; a process's name is the file name of its
// executable (/proc/PID/exe, never the 15-character comm), compared without letter case and
// without ".exe"; only processes of this user are seen or ended.
#include "win32/Win32Types.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace win32 {

// "kestrun.exe" (or "kestrun") -> the absolute path of kestrun in the running executable's
// folder. Empty, with a logged error, for a name with a folder part or a library ("x.dll").
QString companionProgramPath(const QString &windowsName);

// Whether an executable file name is the process name `name` ("Fiddler.exe" == "fiddler").
bool processNameMatches(const QString &exeFileName, const QString &name);

struct ProcessEntry
{
    qint64 pid = 0;
    QString exeName; // file name of the executable, e.g. "mirovan"
    QString exePath; // its full path, e.g. "/opt/mirovan/mirovan"
};

qint64 currentProcessId();

// This user's processes in ascending pid order, the current one included (a Toolhelp
// snapshot). *ok is false when the process table cannot be read.
QList<ProcessEntry> processSnapshot(bool *ok = nullptr);

// Whether the process was started with this process's runtime folder (runtimeDir(), read from
// its environment as it was started): the programs of one user's session share it, the way a
// Windows session holds them; a program given a runtime folder of its own (a test's) belongs to
// another. False when its environment cannot be read.
bool sharesRuntimeDir(qint64 pid);

// Process ids with that name among the processes that share this runtime folder, in snapshot
// order, the current process included.
QList<qint64> findProcessesByName(const QString &name);

// The first process with that name that shares this runtime folder, 0 when none runs.
qint64 isProcessRunning(const QString &name);

// Ends the process at once (TerminateProcess; its exit status is the kill signal's). Refuses the
// current process (ERROR_ACCESS_DENIED) and, when `expectedName` is given, a process that no
// longer carries that name (pid reuse): ERROR_INVALID_PARAMETER.
DWORD terminateProcess(qint64 pid, const QString &expectedName = QString());

// Ends every other process with that name that shares this runtime folder; the number ended.
int terminateProcessesByName(const QString &name);

// Starts the program at an absolute path, detached; never searches PATH.
bool startDetached(const QString &absolutePath, const QStringList &arguments = QStringList(),
                   const QString &workingDirectory = QString(), qint64 *pid = nullptr);

// CreateProcessW with `absolutePath` as the application name: the command line begins with the
// program's name (programNameLength; empty when it begins with a blank, as in " /verysilent"),
// which the program does not get as an argument; the rest are its arguments by the Windows rules
// (splitCommandLine). Not waited for; the process is a child of the caller until waitForProcess
// reaps it. False, with a logged error and the last error set (ERROR_INVALID_PARAMETER for a path
// that is not absolute, ERROR_FILE_NOT_FOUND for a missing program), when it cannot be started.
bool startProcess(const QString &absolutePath, const QString &commandLine, qint64 *pid = nullptr);

// WaitForSingleObject on a process (a pidfd): WAIT_OBJECT_0 once it has ended (also when it is
// already gone), WAIT_TIMEOUT after `timeoutMs` (INFINITE waits without limit), WAIT_FAILED
// when it cannot be watched. For a child of the caller the ended process is reaped and
// *exitCode gets its exit status (128 + the signal for one ended by a signal); for any other
// process *exitCode is left alone. Not for a QProcess's child, whose status QProcess reaps.
DWORD waitForProcess(qint64 pid, DWORD timeoutMs, DWORD *exitCode = nullptr);

// A command line from arguments by the Windows rules (CommandLineToArgvW reads it back): an
// argument with a space, a tab, a quote or nothing in it is quoted; backslashes are doubled only
// before a quote.
QString joinCommandLine(const QStringList &arguments);
// The arguments of a command line by the same rules (the first one read as any other).
QStringList splitCommandLine(const QString &commandLine);
// The length of the program name at the head of a command line, as the C run time reads its
// argv[0]: up to the closing quote when it begins with one (no escapes), else up to the first
// blank or tab; 0 when the line begins with a blank.
int programNameLength(const QString &commandLine);

} // namespace win32
