/*
 * Collects the caller's names, this program's path and command line and the reporter's path into
 * one setup record, and hands it to the platform crash guard at most once per process.
 */
#include "crashguard/CrashGuard.h"

#include "crash/CrashGuard.h"
#include "win32/process/Process.h"

#include <QDebug>
#include <QFile>

namespace {

const char kBugReporterFile[] = "QorBugReport.exe";

bool g_installCalled = false;

} // namespace

int crashGuardInstall(quint32 value, const QString &applicationName, const QString &productTitle, quint32 flag,
                      quint32 silent)
{
    if (g_installCalled)
        return 0;
    // Set before the attempt, so a set-up that fails is logged once and not tried again. The
    // return value is 0 either way; isCrashGuardInstalled() asks the platform guard itself.
    g_installCalled = true;

    crash::GuardSetup setup;
    setup.applicationName = applicationName.toStdU16String();
    setup.productTitle = productTitle.toStdU16String();
    setup.firstArgument = value;
    setup.installModulePath = crash::moduleFileName();
    setup.commandLine = crash::processCommandLine();
    setup.flag = flag;
    setup.silent = silent != 0;
    setup.reporterPath = QFile::encodeName(bugReporterPath()).toStdString();
    if (!crash::crashGuardSetup(setup))
        qWarning() << "crashGuardInstall: the crash guard could not be installed";
    return 0;
}

QString bugReporterPath()
{
    return win32::companionProgramPath(QString::fromLatin1(kBugReporterFile));
}

bool isCrashGuardInstalled()
{
    return crash::isCrashGuardInstalled();
}
