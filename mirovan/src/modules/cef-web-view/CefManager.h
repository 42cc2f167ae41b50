#pragma once
// The embedded browser of the process: settings and switches, the "client" scheme of the
// synchronous page calls, and the 10 ms pump on the Qt main thread.
#include "cef/CefApp.h"
#include "cef/CefResource.h"

#include <QObject>

class MessageLoopHelper : public QObject
{
    Q_OBJECT
public:
    ~MessageLoopHelper() override;
    void Run();
    void Quit();
    bool isRunning() const { return m_timerId != 0; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int m_timerId = 0;
};

// No render-process-thread or print-handler callbacks: the engine's renderer learns the bridge
// per browser from its creation data, and the engine has no print dialog to take over.
class BrowserApp : public CefApp, public CefBrowserProcessHandler
{
public:
    void OnBeforeCommandLineProcessing(const CefString &process_type, CefRefPtr<CefCommandLine> command_line) override;
    void OnRegisterCustomSchemes(CefSchemeRegistrar *registrar) override;
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    void OnContextInitialized() override;
    void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override;
    IMPLEMENT_REFCOUNTING(BrowserApp);
};

class SchemeHandlerFactory : public CefSchemeHandlerFactory
{
public:
    CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         const CefString &scheme_name, CefRefPtr<CefRequest> request) override;
    IMPLEMENT_REFCOUNTING(SchemeHandlerFactory);
};

class CefManager : public QObject
{
public:
    static CefManager *instance();
    void Initialize();
    void InitSetting(const CefMainArgs &args);
    void Start();
    void Quit();
    void Shutdown();

    bool isInitialized() const { return m_initialized; }
    // Whether the browser started: false on a platform without pages (views then get none).
    bool isAvailable() const { return m_available; }
    bool isPumping() const { return m_loop->isRunning(); }
    // The cache folder the last InitSetting used.
    QString cachePath() const { return m_cachePath; }

private:
    CefManager();
    MessageLoopHelper *m_loop;
    bool m_initialized = false;
    bool m_available = false;
    QString m_cachePath;
};
