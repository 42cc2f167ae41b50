#pragma once
// The client's crash guard: any crash of the client is handed to the bug reporter
// "QorBugReport.exe" beside it, which reads the crash records from this process.
#include <QString>
#include <QtGlobal>

// Once per process: records this program's path and command line with the given names and
// installs the guard (platform/crash); later calls do nothing. Always returns 0. Start-up calls
// it with (0, application name, "Lumivo", 1, 0). A non-zero `silent` starts the reporter with
// "/silence".
int crashGuardInstall(quint32 value, const QString &applicationName, const QString &productTitle, quint32 flag,
                      quint32 silent);

// The bug reporter's absolute path: "QorBugReport.exe" beside this program.
QString bugReporterPath();

// Whether crashGuardInstall has put the guard in place.
bool isCrashGuardInstalled();
