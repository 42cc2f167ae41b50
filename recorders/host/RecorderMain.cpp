#include "RecorderMain.h"

#include "MainWindow.h"
#include "RecorderLog.h"
#include "RecorderOptions.h"
#include "crash/DumpFilter.h"
#include "win32/RuntimeDir.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"
#include "win32/sync/NamedGuard.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace recorder {

namespace {

// Whether that process has a window of that title.
bool hasWindow(qint64 processId, const QString &title)
{
    struct Search
    {
        qint64 processId;
        QString title;
        bool found;
    } search{processId, title, false};
    win32::EnumWindows(
        [](HWND hwnd, LPARAM lParam) {
            auto *s = reinterpret_cast<Search *>(lParam);
            DWORD owner = 0;
            win32::GetWindowThreadProcessId(hwnd, &owner);
            s->found = qint64(owner) == s->processId && win32::windowText(hwnd).compare(s->title, Qt::CaseInsensitive) == 0;
            return BOOL(!s->found);
        },
        LPARAM(&search));
    return search.found;
}

// A start finds the guard held: by a running recorder (the holder's window is there), or by a
// hung one, which is ended. A window of the recorder's title in another process (another
// client's, any program's) says nothing about the holder. Only the guard's own holder, checked
// by name, is ever ended.
bool takeSingleInstance(win32::NamedGuard &guard, const RecorderProgram &program, const QString &argument0)
{
    if (win32::NamedGuard::exists(program.guardKey)) {
        const qint64 holder = win32::NamedGuard::holderProcessId(program.guardKey);
        // A holder that has not recorded itself yet is only known by its window's title.
        const bool running = holder > 0 ? hasWindow(holder, program.windowName)
                                        : win32::FindWindow(QString(), program.windowName) != 0;
        if (running) {
            qDebug() << "main:only run one recorder app instance.";
            return false;
        }
        const QString name = QFileInfo(argument0).fileName();
        // The guard is free only once the ended holder is gone, not when the kill is sent.
        if (holder > 0 && holder != win32::currentProcessId() &&
            win32::terminateProcess(holder, name) == ERROR_SUCCESS &&
            win32::waitForProcess(holder, 5000) != WAIT_OBJECT_0)
            qWarning() << "main: the ended recorder" << holder << "has not gone yet";
    }
    if (!guard.create())
        qWarning() << "main: the single-instance guard is held still";
    return true;
}

void setUpCrashDumps(const QString &program)
{
    const QString folder = win32::privateTempFolder(QStringLiteral("Qor_dmp"));
    if (folder.isEmpty() || !crash::installProgramDumpFilter(QFile::encodeName(folder).toStdString(), program.toStdString()))
        qWarning() << "main: crash dumps are not written, no dump folder";
    qDebug() << "dump path" << (folder.isEmpty() ? folder : folder + QLatin1Char('/'));
}

} // namespace

int recorderMain(int argc, char **argv, const RecorderProgram &program)
{
    win32::NamedGuard guard(program.guardKey);
    if (!takeSingleInstance(guard, program, QString::fromLocal8Bit(argv[0])))
        return 0;
    qInstallMessageHandler(messageHandler);
    QApplication app(argc, argv);
    // Closing the window, not the last visible one, ends the program: its window may never show.
    app.setQuitOnLastWindowClosed(false);
    qDebug() << "main:argc=" << argc;
    if (argc <= 1) {
        qDebug() << "main:start mode invalid";
        return 0;
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    RecorderOptions parsed = RecorderOptions::parse(arguments, QCoreApplication::applicationDirPath());
    parsed.dataPath += program.logFolder;
    setOptions(parsed);
    initLog(parsed.dataPath, program.logPrefix,
            logKey(QCoreApplication::applicationDirPath() + QStringLiteral("/app.ini")));
    setUpCrashDumps(QFileInfo(arguments.first()).completeBaseName());
    if (parsed.hostName.isEmpty()) {
        qDebug() << "main:host name is empty";
        return 0;
    }
    if (!parsed.hostHandle) {
        qDebug() << "main:host handle is null";
        return 0;
    }
    auto window = std::make_unique<MainWindow>(program, parsed.hostName, parsed.hostHandle);
    if (parsed.startMode == QLatin1String("-test")) {
        window->show();
    } else if (parsed.startMode != QLatin1String("-lmv")) {
        // "-lmv": the window is registered, so the host finds it, and never shown.
        qDebug() << "main:start mode invalid";
        return 0;
    }
    QObject::connect(window.get(), &MainWindow::signal_closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    const int code = app.exec();
    window.reset();
    LogRecorder::stop();
    return code;
}

} // namespace recorder
