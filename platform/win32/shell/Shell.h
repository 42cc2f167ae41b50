#pragma once
// The shell's "open" verb (ShellExecuteW): a web address (http, https) or an existing file or
// folder opens in the user's program for it through xdg-open, started by absolute path and
// answered by its exit status; an address whose scheme is mapped to a companion program (the
// "mirovan" scheme to the program mirovan) starts that program beside the running one, by
// absolute path, with the whole address as its one argument. Nothing else runs: never a program
// by name, never an executable file, never an unknown scheme.
#include "win32/Win32Types.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace win32 {

// ShellExecuteW's result: above 32 when the target was opened, else one of these.
constexpr std::intptr_t SE_ERR_FNF = 2;           // no such file or folder
constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;  // a program or a kind of target that is refused
constexpr std::intptr_t SE_ERR_NOASSOC = 31;      // nothing opened it (unknown verb or scheme, opener failed)
constexpr std::intptr_t kShellOpened = 42;

// Verb "open" (or empty); parameters are not passed to what opens a document and are ignored,
// as the folder and the show command are. Paths may use backslashes. Runs on the calling thread
// and waits for xdg-open to finish (at most 15 s).
std::intptr_t ShellExecuteW(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                            const QString &directory, int showCommand);
std::intptr_t ShellExecuteW(HWND hwnd, const wchar_t *verb, const wchar_t *file, const wchar_t *parameters,
                            const wchar_t *directory, int showCommand);

// ShellExecuteW(0, "open", target, ...) as a bool.
bool shellOpen(const QString &target);

// Maps an address scheme (without "://", any letter case) to a companion program's name ("x" or
// "x.exe", found beside the running executable). "mirovan" is mapped from the start; an empty
// program removes the mapping.
void setShellSchemeCompanion(const QString &scheme, const QString &program);

// For tests: receives what would run (an absolute program path and its arguments; `detached`
// for a companion) and returns its exit status (0 for a companion that started, -1 when it could
// not start). An empty runner restores the real one.
using ShellRunner = std::function<int(const QString &program, const QStringList &arguments, bool detached)>;
void setShellRunnerForTesting(ShellRunner runner);

} // namespace win32
