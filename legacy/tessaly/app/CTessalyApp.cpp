#include "CTessalyApp.h"

#include "CGlobalContext.h"

#include "common/CLogger.h"
#include "common/Utilities.h"
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "crash/DumpFilter.h"
#include "media/RecorderPreview.h"
#include "Recorder.h"
#include "duilib/UIManager.h"
#include "win32/console/ConsoleCtrl.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowLong.h"
#include "win32/msg/WindowState.h"
#include "win32/process/Process.h"
#include "win32/sync/NamedGuard.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>
#include <functional>
#include <memory>

namespace tessaly {

namespace {

const QString kInstanceMutex = "{42C7C77D-B0B2-4e33-AC09-387C870E6497}";
const QString kProgramName = "tessaly";
// The classic, assistant and student windows share the first class name; the teacher window has
// its own, and a copy showing it is a running copy too: not found, it would be ended, cutting off
// the teacher's class and any recording it is writing.
const wchar_t *const kMainWindowClasses[] = {L"__tqv3MainWnd__", L"__tqv3TeacherPublicModeMainWnd__"};
// How long an ended copy may take to be gone (its end is asked at once; the kernel then tidies it).
constexpr DWORD kEndedCopyWaitMs = 5000;

CString windowTitle()
{
    const CString text = CGlobalContext::instance()->languageTable().text(750);
    // Without the text (no language file read) the English title, never an empty one: every routine
    // with an English default uses it when no table is loaded.
    return text.IsEmpty() ? CString(L"TessalyV3") : text;
}

// Runs inside the crash handler: only async-signal-safe calls.
void onDumpWritten(const char *path, int stage, int error)
{
    char line[600];
    if (stage == 0)
        std::snprintf(line, sizeof line, "Error : 创建dump文件失败，路径为%s,错误码为%u", path, unsigned(error));
    else if (stage == 1)
        std::snprintf(line, sizeof line, "Error : 写入dump文件失败，错误码为%u", unsigned(error));
    else
        std::snprintf(line, sizeof line, "Infor : 写入dump文件成功");
    CLogger::instance().writeFromCrashHandler(line);
}

// The ended copy's guard goes with it, while on Windows this start's own handle keeps the mutex
// alive: taken over here, so that a later start finds this copy instead of running beside it.
void takeOverGuard(win32::NamedGuard &guard, qint64 endedCopy)
{
    if (win32::waitForProcess(endedCopy, kEndedCopyWaitMs) != WAIT_OBJECT_0 || !guard.create())
        CLogger::instance().logf(L"Warning : the one-copy guard is still held after the other copy (pid %u) was ended",
                                 unsigned(endedCopy));
}

} // namespace

MainWindowKind mainWindowKindFor(bool publishMode, int role)
{
    if (!publishMode)
        return MainWindowKind::Classic;
    if (isStudentRole(role))
        return MainWindowKind::Student;
    if (role == 5)
        return MainWindowKind::Assistant;
    if (isTeacherRole(role))
        return MainWindowKind::Teacher;
    return MainWindowKind::Classic;
}

CTessalyApp::CTessalyApp() : CWinApp(L"Tessaly") {}

bool CTessalyApp::checkSingleInstance()
{
    // Held for the life of the process.
    static win32::NamedGuard guard(kInstanceMutex);
    if (guard.create() || guard.error() != ERROR_ALREADY_EXISTS)
        return false;
    const QString title = windowTitle().toQString();
    for (const wchar_t *className : kMainWindowClasses) {
        const HWND window = win32::FindWindow(QString::fromWCharArray(className), title);
        if (window && win32::IsWindow(window)) {
            if (win32::GetForegroundWindow() != window)
                win32::ShowWindow(window, win32::IsZoomed(window) ? SW_SHOWMAXIMIZED : SW_RESTORE);
            CGlobalContext::destroyInstance();
            return true;
        }
    }
    for (const win32::ProcessEntry &process : win32::processSnapshot()) {
        // A copy under another runtime folder belongs to another session of the user.
        if (process.pid == win32::currentProcessId()
            || process.exeName.compare(kProgramName, Qt::CaseInsensitive) != 0 || !win32::sharesRuntimeDir(process.pid))
            continue;
        // Ended only while it still is the program it was found as. A copy gone before it could be
        // ended is one that could not be opened: this start goes on as well.
        if (win32::terminateProcess(process.pid, process.exeName) != 0
            && win32::findProcessesByName(kProgramName).contains(process.pid)) {
            CGlobalContext::destroyInstance();
            return true;
        }
        takeOverGuard(guard, process.pid);
        return false;
    }
    CGlobalContext::destroyInstance();
    return true;
}

void installRecorderPreview()
{
    RecorderPreviewApi api;
    api.Preview_Create = &Preview_Create;
    api.Preview_Start = &Preview_Start;
    api.Preview_Close = &Preview_Close;
    RecorderPreview::install(api);
}

BOOL CTessalyApp::InitInstance()
{
    CLogger &log = CLogger::instance();
    const std::wstring dashes(57, L'-');
    log.write(dashes);
    log.write(L"----------------TessalyV3 Running----------------");
    log.write(dashes);
    CWinApp::InitInstance();
    DuiLib::CPaintManagerUI::SetInstance(m_hInstance);
    DuiLib::CPaintManagerUI::SetResourcePath(getModuleDir().c_str());
    if (checkSingleInstance())
        return FALSE;

    // The folder is made here, not when the crash comes: the handler keeps to async-signal-safe calls.
    const QString dumps = QString::fromStdWString(getAppDataDir()) + "Dump";
    QDir().mkpath(dumps);
    if (!crash::installTimeNamedDumpFilter(QFile::encodeName(dumps).toStdString(), onDumpWritten))
        log.logf(L"Error : the dump writer could not be installed, a crash leaves no dump, path = %s",
                 dumps.toStdWString().c_str());
    // No COM apartment is entered (nor left at the end): nothing this client calls uses COM here,
    // so there is no COM failure for the start to end on.
    log.logf(L"Infor : build time %S - %S", __DATE__, __TIME__);

    installRecorderPreview();
    CGlobalContext *context = CGlobalContext::instance();
    CString commandLine(m_lpCmdLine ? m_lpCmdLine : L"");
    if (commandLine.IsEmpty())
        commandLine = GetCommandLineW();
    context->setCommandLine(commandLine);
    if (context->parseCommandLine() == 2)
        context->parseAdminCommandLine();

    std::unique_ptr<DuiLib::CWindowWnd> window;
    std::function<bool()> start;
    MainWndBase *classWindow = nullptr;
    auto choose = [&](auto made) {
        start = [w = made.get()] { return w->StartClient(); };
        classWindow = made.get();
        window = std::move(made);
    };
    switch (mainWindowKindFor(context->roomInfo().publishMode, context->userRole())) {
    case MainWindowKind::Student: choose(std::make_unique<CStudentPublicModeMainWnd>()); break;
    case MainWindowKind::Assistant: choose(std::make_unique<CAssistantPublicModeMainWnd>()); break;
    case MainWindowKind::Teacher: choose(std::make_unique<CTeacherPublicModeMainWnd>()); break;
    case MainWindowKind::Classic: choose(std::make_unique<CMainWnd>()); break;
    }
    log.setPollFolder(context->options().recordpath.str());
    const CString title = windowTitle();
    if (!window->Create(0, title, 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0))
        return FALSE;
    window->SetIcon(128);
    window->CenterWindow();
    context->setMainWindow(window->GetHWND());
    win32::SetConsoleCtrlHandler(qApp, [classWindow](DWORD) { classWindow->quitAsCloseBox(); });
    start();
    DuiLib::CPaintManagerUI::MessageLoop();
    window.reset();
    CGlobalContext::destroyInstance();
    return FALSE;
}

} // namespace tessaly
