/*
 * Starts a program and carries its exit code out. The CWinApp constructor registers the object in
 * g_app, so it has to exist before AfxWinMain looks for it; AfxWinMain then fills the object
 * through setStartup and calls its virtual steps in turn. Run keeps the message loop's code in
 * m_quitCode, which ExitInstance returns.
 */
#include "mfc/WinApp.h"

#include "win/MessageLoop.h"
#include "win32/process/Process.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>

#include <memory>

namespace {

CWinApp *g_app = nullptr;
// Any non-null value: the programs only pass it on.
QorInstanceTag *const kInstance = reinterpret_cast<QorInstanceTag *>(std::uintptr_t(0x400000));
CString g_processCommandLine;

} // namespace

CWinApp::CWinApp(LPCTSTR appName)
    : m_appName(appName)
{
    if (g_app)
        qWarning() << "CWinApp: a second application object; the newest is the one AfxGetApp returns";
    g_app = this;
    m_pszAppName = m_appName.GetString();
}

CWinApp::~CWinApp()
{
    // Only the registered object clears the pointer; an older one that was replaced leaves the
    // newer in place.
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::setStartup(const CString &commandLine, const CString &exeName)
{
    m_hInstance = kInstance;
    m_commandLine = commandLine;
    m_exeName = exeName;
    if (m_appName.IsEmpty()) {
        m_appName = exeName;
        m_pszAppName = m_appName.GetString();
    }
    // The raw pointers lead into the CString members, so they are taken after the assignments,
    // which may move the text.
    m_lpCmdLine = const_cast<LPTSTR>(m_commandLine.GetString());
    m_pszExeName = m_exeName.GetString();
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    m_quitCode = legacy::RunMessageLoop();
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return m_quitCode;
}

CWinApp *AfxGetApp()
{
    return g_app;
}

HINSTANCE AfxGetInstanceHandle()
{
    return kInstance;
}

HINSTANCE AfxGetResourceHandle()
{
    return kInstance;
}

LPWSTR GetCommandLineW()
{
    return const_cast<LPWSTR>(g_processCommandLine.GetString());
}

int AfxWinMain(int argc, char **argv)
{
    std::unique_ptr<QApplication> ownApp;
    static int s_argc = 0;
    if (!QCoreApplication::instance()) {
        // QApplication keeps a reference to its argc, so the count must live as long as it does;
        // hence the static.
        s_argc = argc;
        ownApp = std::make_unique<QApplication>(s_argc, argv);
        // Qt took its own options out of argv and counted what is left; past that lie stale entries.
        argc = s_argc;
    }
    QStringList args;
    for (int i = 0; i < argc && argv[i]; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    g_processCommandLine = CString(win32::joinCommandLine(args));
    CWinApp *app = AfxGetApp();
    if (!app) {
        qWarning() << "AfxWinMain: no application object";
        return -1;
    }
    QString exe = QFileInfo(args.value(0)).fileName();
    if (exe.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        exe.chop(4);
    app->setStartup(CString(win32::joinCommandLine(args.mid(1))), CString(exe));
    if (!app->InitApplication())
        return -1;
    // With no loop run, m_quitCode is still 0, and that is the result unless ExitInstance is
    // overridden.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
