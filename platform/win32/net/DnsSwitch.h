#pragma once
// Setting a network interface's name server, which the system does with an elevated
// "netsh interface ip set dns" call: here a command configured by the administrator, run as an
// argument list and waited for. It runs with the caller's rights ("runas" has no meaning here).
#include "win32/Win32Types.h"

#include <QString>
#include <QStringList>

namespace win32 {

// The command template split into program and arguments (shell-like quoting), with "%1" in an
// argument replaced by the interface name and "%2" by the server address. Substitution happens
// after the split, so neither value can add or change an argument. Empty when the template is
// empty or its program is not an absolute path.
QStringList dnsSwitchCommandLine(const QString &commandTemplate, const QString &interfaceName, const QString &server);

// Runs that command and waits up to timeoutMs for it to end (it is killed after that).
// ERROR_SUCCESS when it ended with exit code 0; ERROR_INVALID_PARAMETER for an unusable
// template, ERROR_TIMEOUT, or ERROR_GEN_FAILURE when it did not start or failed.
DWORD runDnsSwitchCommand(const QString &commandTemplate, const QString &interfaceName, const QString &server,
                          int timeoutMs);

} // namespace win32
