#include "UpdaterMain.h"

#include "DownloadWnd.h"
#include "Relocation.h"
#include "UpdateArgs.h"
#include "UpdateFolders.h"
#include "UpdateLog.h"
#include "app/TestSeam.h"

#include "win32/http/WinHttp.h"
#include "win32/process/Process.h"

#include <QApplication>

namespace update {

int updaterMain(const QStringList &arguments)
{
    UpdateLog &log = UpdateLog::instance();
    log.logf(L"Info : Update START");
    const std::wstring args = argumentString(arguments);
    const QString temp = tempFolder();
    if (temp.isEmpty() || !sameFolder(exeFolder(), temp)) {
        // From the installation folder: only the copy does the work.
        const QString copy = selfRelocate();
        // Released before the copy starts: while this process held it the copy could write none.
        log.close();
        // Quoted as one argument: the start splits its line by the Windows rules, which would cut
        // the string at its blanks and drop its quotes.
        if (!copy.isEmpty())
            win32::startProcess(copy, QStringLiteral(" ") + win32::joinCommandLine({QString::fromStdWString(args)}));
        return 0;
    }

    const UpdateRequest request = parseUpdateArgs(args);
    // The client's arguments may carry its session: never written out.
    size_t third = std::wstring::npos;
    for (int i = 0, at = -1; i < 3; ++i) {
        third = args.find(L';', size_t(at + 1));
        if (third == std::wstring::npos)
            break;
        at = int(third);
    }
    const std::wstring shown = third == std::wstring::npos ? args : args.substr(0, third + 1) + L"***";
    log.logf(L"Info : Update start cmd = %s", shown.c_str());
    killClientProcesses(QString::fromStdWString(request.clientPath));

    // Certificates are checked against the system's authorities, whatever the environment says.
    win32::WinHttpTransport transport;
    transport.caFile = updateseam::caFile().toStdString();
    win32::setWinHttpTransport(transport);

    auto *window = new CDownloadWnd(request.url, request.displayName, request.clientPath, request.clientArguments);
    if (!window->create(0, L"Tessaly Update", WS_POPUP | WS_VISIBLE, 0, 0, 398, 272)) {
        delete window;
        return 0;
    }
    window->centerWindow();
    window->showWindow(SW_SHOWNORMAL);
    QApplication::exec();
    return 0;
}

} // namespace update
