#include "Relocation.h"

#include "UpdateFolders.h"
#include "UpdateLog.h"

#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace update {

QString selfRelocate()
{
    const QString folder = tempFolder();
    if (folder.isEmpty())
        return QString();
    const QString self = QCoreApplication::applicationFilePath();
    for (int n = 0; n < 10; ++n) {
        const QString target = folder + QStringLiteral("TQ-Update%1").arg(n);
        if (!copyPrivately(self, target, 0700))
            continue;
        // The key the installer's signature is checked with travels with the copy.
        copyPrivately(exeFolder() + QStringLiteral("update.pem"), folder + QStringLiteral("update.pem"), 0600);
        return target;
    }
    return QString();
}

qint64 killClientProcesses(const QString &clientPath, int waitMs)
{
    if (clientPath.isEmpty())
        return 0;
    // Matched on the whole real path, not on the file name alone: a program of that name from
    // another installation is not the client being updated and is left running.
    const QFileInfo info(clientPath);
    const QString wanted = info.exists() ? info.canonicalFilePath() : clientPath;
    const qint64 self = win32::currentProcessId();
    for (const win32::ProcessEntry &e : win32::processSnapshot()) {
        if (e.pid == self || e.exePath != wanted)
            continue;
        if (win32::terminateProcess(e.pid, e.exeName) != ERROR_SUCCESS)
            return 0;
        // Waited for: an installer that meets the client still running cannot write over its file.
        if (win32::waitForProcess(e.pid, DWORD(waitMs)) != WAIT_OBJECT_0)
            UpdateLog::instance().logf(L"Error : client still running after %d ms, pid = %d", waitMs, int(e.pid));
        return e.pid;
    }
    return 0;
}

} // namespace update
