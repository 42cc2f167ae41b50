#pragma once
// MFC's application object. A program has one CWinApp (a global object) and a main that calls
// AfxWinMain, which runs, in this order: the Qt application object (unless one exists), the
// instance handle and the command line (the arguments after the program, joined by the Windows
// quoting rules), InitApplication, InitInstance, then Run (the thread's message loop until
// WM_QUIT, then ExitInstance). When InitApplication fails the result is -1; when InitInstance
// fails, ExitInstance runs at once and gives the result, and no message loop runs.
#include "mfc/CString.h"

class CWinApp
{
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    // The message loop; returns ExitInstance's result.
    virtual int Run();
    // The exit code: the WM_QUIT code when the loop ended, else 0.
    virtual int ExitInstance();

    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;  // the arguments, without the program
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr; // the program's file name without folder and ".exe"

    // Filled by AfxWinMain before InitApplication (the storage of the pointers above).
    void setStartup(const CString &commandLine, const CString &exeName);

private:
    CString m_appName;
    CString m_commandLine;
    CString m_exeName;
    int m_quitCode = 0;
};

CWinApp *AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// The program's main: see CWinApp.
int AfxWinMain(int argc, char **argv);

// The whole command line of the process, the program first.
LPWSTR GetCommandLineW();
