#include "modules/cef-web-view/CefManager.h"

#include "ClientContext.h"
#include "modules/cef-web-view/ClientSchemeHandler.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QTimerEvent>
#include <QUrl>

MessageLoopHelper::~MessageLoopHelper()
{
    qDebug() << "MessageLoopHelper::~MessageLoopHelper";
}

void MessageLoopHelper::Run()
{
    qDebug() << "MessageLoopHelper::Run";
    if (m_timerId == 0)
        m_timerId = startTimer(10, Qt::CoarseTimer);
}

void MessageLoopHelper::Quit()
{
    qDebug() << "MessageLoopHelper::Quit";
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void MessageLoopHelper::timerEvent(QTimerEvent *)
{
    try {
        CefDoMessageLoopWork();
    } catch (...) {
        qDebug() << "CefDoMessageLoopWork exception...";
    }
}

void BrowserApp::OnBeforeCommandLineProcessing(const CefString &process_type, CefRefPtr<CefCommandLine> command_line)
{
    command_line->AppendSwitchWithValue("force-device-scale-factor", "1");
    command_line->AppendSwitchWithValue("autoplay-policy", "no-user-gesture-required");
    qDebug() << "BrowserApp::OnBeforeCommandLineProcessing";
    qDebug().noquote() << "process_type=" + QString::fromStdString(process_type);
}

void BrowserApp::OnRegisterCustomSchemes(CefSchemeRegistrar *registrar)
{
    qDebug() << "BrowserApp::" << "BrowserApp::OnRegisterCustomSchemes";
    registrar->AddCustomScheme("client", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED);
}

void BrowserApp::OnContextInitialized()
{
    qDebug() << "BrowserApp::OnContextInitialized";
    CefRegisterSchemeHandlerFactory("client", "call-cpp-request-sync", new SchemeHandlerFactory());
}

void BrowserApp::OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine>)
{
    qDebug() << "BrowserApp::OnBeforeChildProcessLaunch";
}

CefRefPtr<CefResourceHandler> SchemeHandlerFactory::Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                                           const CefString &scheme_name, CefRefPtr<CefRequest>)
{
    if (scheme_name == "client")
        return new ClientSchemeHandler(browser);
    return nullptr;
}

CefManager *CefManager::instance()
{
    static CefManager *manager = new CefManager();
    return manager;
}

CefManager::CefManager()
    : m_loop(new MessageLoopHelper())
{
}

void CefManager::Initialize()
{
    qDebug() << "CefManager::Initialize";
    // No SetProcessDPIAware or module handle: X11 has no per-process DPI mode and the engine
    // takes no main arguments; "force-device-scale-factor" pins the page scale instead.
    CefEnableHighDPISupport();
    InitSetting(CefMainArgs(nullptr));
}

namespace {
// The pages the bridge serves besides those a view loads: the hosts of the service addresses,
// or the origins the "cefBridgeOrigins" setting lists (separated by commas or blanks). A page
// reached by following a link elsewhere must not call the client's native methods.
std::vector<CefString> allowedOrigins()
{
    QStringList sources;
    ClientContext *context = ClientContext::instance();
    if (!context)
        return {};
    const QString configured = context->getConfigValue(QStringLiteral("cefBridgeOrigins"));
    if (!configured.trimmed().isEmpty()) {
        sources = configured.split(QRegExp(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    } else {
        // Both lines of every service address whose pages the client shows or calls.
        for (const char *key : {"startPageUrl", "helpPageUrl", "evaluateUrl", "cloudboxUrl", "imPageUrl",
                                "businessServerUrl", "largeClassSignIn", "randomRollCall", "redPacketUrl",
                                "picQRCodeUrl"}) {
            sources << context->getConfigValue(QString::fromLatin1(key));
            sources << context->getConfigValue(QString::fromLatin1(key) + QStringLiteral("backup"));
        }
    }
    std::vector<CefString> origins;
    for (const QString &source : sources) {
        const QUrl url(source.trimmed());
        if (url.host().isEmpty())
            continue;
        QString origin = url.scheme() + QStringLiteral("://") + url.host();
        if (url.port() != -1)
            origin += QLatin1Char(':') + QString::number(url.port());
        origins.push_back(origin.toStdString());
    }
    return origins;
}
} // namespace

void CefManager::InitSetting(const CefMainArgs &args)
{
    if (m_initialized)
        return;
    m_initialized = true;
    qDebug() << "CefManager::InitSetting";
    const QString dataPath = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
    QDir dir;
    m_cachePath.clear();
    // Made with its parents: on a fresh profile a single-level mkdir fails and the cookies of the
    // session would live in memory only.
    if (dir.exists(dataPath) || dir.mkpath(dataPath)) {
        m_cachePath = dataPath + QStringLiteral("/CEF");
        dir.mkpath(m_cachePath);
    }
    qDebug().noquote() << "CEF cache path:" << m_cachePath;
    CefSettings settings;
    settings.no_sandbox = true;
    settings.browser_subprocess_path = "renderer.exe";
    settings.multi_threaded_message_loop = false;
    settings.external_message_pump = true;
    settings.windowless_rendering_enabled = true;
    settings.cache_path = m_cachePath.toStdString();
    settings.user_data_path = m_cachePath.toStdString();
    settings.persist_session_cookies = true;
    settings.locale = "zh-CN";
    settings.accept_language_list = "zh-CN";
    settings.log_severity = LOGSEVERITY_INFO;
    settings.ignore_certificate_errors = false;
    ClientContext *context = ClientContext::instance();
    settings.remote_debugging_port =
        context && context->getConfigValue(QStringLiteral("cefRemoteDebugging")) == QLatin1String("true") ? 18080 : 0;
    // Read only for a warning: a browser that did not start leaves every page blank, which the
    // log must tell apart from a page that is unreachable. The manager still counts as started.
    m_available = CefInitialize(args, settings, new BrowserApp(), nullptr);
    if (!m_available)
        qWarning() << "CefManager::InitSetting: the browser did not start; web views stay empty";
}

void CefManager::Start()
{
    if (!m_initialized)
        return;
    qDebug() << "CefManager::Start";
    // The settings come after the browser's start: the allow-list is read for every new view.
    CefSetAllowedOrigins(allowedOrigins());
    m_loop->Run();
}

void CefManager::Quit()
{
    if (m_initialized)
        m_loop->Quit();
}

void CefManager::Shutdown()
{
    if (!m_initialized)
        return;
    qDebug() << "CefManager::Shutdown";
    Quit();
    CefShutdown();
}
