#pragma once
// Start and end of the embedded browser in one process: settings, the application object with
// its command-line switches and custom schemes, and the message pump. Over QtWebEngine the
// browser's UI thread is the Qt main thread and the pump has nothing to do.
#include "cef/CefBase.h"

#include <map>
#include <vector>

class CefCommandLine : public CefBaseRefCounted
{
public:
    void AppendSwitch(const CefString &name) { switches_.emplace_back(name, CefString()); }
    void AppendSwitchWithValue(const CefString &name, const CefString &value) { switches_.emplace_back(name, value); }
    bool HasSwitch(const CefString &name) const;
    // "--name=value" pieces joined with blanks, in the order they were added.
    CefString GetCommandLineString() const;

private:
    std::vector<std::pair<CefString, CefString>> switches_;
    IMPLEMENT_REFCOUNTING(CefCommandLine);
};

enum cef_scheme_options_t {
    CEF_SCHEME_OPTION_NONE = 0,
    CEF_SCHEME_OPTION_STANDARD = 1 << 0,
    CEF_SCHEME_OPTION_LOCAL = 1 << 1,
    CEF_SCHEME_OPTION_DISPLAY_ISOLATED = 1 << 2,
    CEF_SCHEME_OPTION_SECURE = 1 << 3,
    CEF_SCHEME_OPTION_CORS_ENABLED = 1 << 4,
    CEF_SCHEME_OPTION_CSP_BYPASSING = 1 << 5,
    CEF_SCHEME_OPTION_FETCH_ENABLED = 1 << 6,
};

class CefSchemeRegistrar
{
public:
    bool AddCustomScheme(const CefString &scheme_name, int options);
};

class CefBrowserProcessHandler : public virtual CefBaseRefCounted
{
public:
    virtual void OnContextInitialized() {}
    virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine>) {}
    virtual void OnScheduleMessagePumpWork(int64_t) {}
};

class CefRenderProcessHandler : public virtual CefBaseRefCounted
{
};
class CefResourceBundleHandler : public virtual CefBaseRefCounted
{
};

class CefApp : public virtual CefBaseRefCounted
{
public:
    virtual void OnBeforeCommandLineProcessing(const CefString &process_type, CefRefPtr<CefCommandLine> command_line) {}
    virtual void OnRegisterCustomSchemes(CefSchemeRegistrar *registrar) {}
    virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
    virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

struct CefMainArgs
{
    CefMainArgs() = default;
    explicit CefMainArgs(void *instance) : instance(instance) {}
    void *instance = nullptr;
};

struct CefSettings
{
    bool no_sandbox = false;
    // The render application: its file name, "renderer.exe", names the script resource
    // ":/renderer/renderer.js" that runs in every page of a browser.
    CefString browser_subprocess_path;
    bool multi_threaded_message_loop = false;
    bool external_message_pump = false;
    bool windowless_rendering_enabled = false;
    CefString cache_path;
    CefString user_data_path;
    bool persist_session_cookies = false;
    CefString locale;
    CefString accept_language_list;
    cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
    bool ignore_certificate_errors = false;
    int remote_debugging_port = 0;
};

// Starts the browser. False (and no browser can be created) when the process cannot show
// pages: no Qt application, a platform without windows (offscreen) or no shared GL context.
bool CefInitialize(const CefMainArgs &args, const CefSettings &settings, CefRefPtr<CefApp> application,
                   void *windows_sandbox_info);
void CefShutdown();
void CefDoMessageLoopWork();
void CefEnableHighDPISupport();
// Set before the Qt application object exists: the browser's views share GL contexts. The
// shared context itself is made by CefInitialize.
void CefPrepareApplication();

// Pages the bridge of a browser serves besides those the browser loaded itself: origins such
// as "https://host" (scheme, host and port), read at every load.
void CefSetAllowedOrigins(const std::vector<CefString> &origins);
