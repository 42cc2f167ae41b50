#include "cef/CefApp.h"
#include "cef/CefClient.h"
#include "cef/CefEngine.h"
#include "cef/CefResource.h"
#include "cef/CefRuntimeInternal.h"
#include "loader/Library.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QOpenGLContext>
#include <QThread>
#include <QUrl>
#include <map>
#include <unistd.h>

static void initCefResources() { Q_INIT_RESOURCE(qor_cef); }

// QtGui's setter of the context every GL context shares with (the one QtWebEngine itself uses).
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace cefinternal {
namespace {

struct Runtime
{
    bool initialized = false;
    CefEngine *engine = nullptr;
    QString renderScript;
    QStringList allowList;
    std::map<std::pair<QString, QString>, CefRefPtr<CefSchemeHandlerFactory>> factories;
    QThread *io = nullptr;
    QThread *background = nullptr;
    QList<QPair<QString, int>> schemes;
};

Runtime &runtime()
{
    static Runtime r;
    return r;
}

QObject *threadContext(cef_thread_id_t id)
{
    static QObject *contexts[3] = {nullptr, nullptr, nullptr};
    QThread *t = thread(id);
    if (!t)
        return nullptr;
    if (!contexts[id]) {
        contexts[id] = new QObject();
        contexts[id]->moveToThread(t);
    }
    return contexts[id];
}

} // namespace

bool initialized() { return runtime().initialized; }
QString renderScript() { return runtime().renderScript; }
QStringList allowListOrigins() { return runtime().allowList; }

QString folderOf(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QThread *thread(cef_thread_id_t id)
{
    switch (id) {
    case TID_UI: return QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    case TID_IO: return runtime().io;
    case TID_FILE_BACKGROUND: return runtime().background;
    }
    return nullptr;
}

void runOn(cef_thread_id_t id, std::function<void()> work)
{
    if (QObject *context = threadContext(id))
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

CefRefPtr<CefSchemeHandlerFactory> schemeHandlerFactory(const QString &scheme, const QString &host)
{
    const auto &factories = runtime().factories;
    const auto found = factories.find({scheme, host});
    return found == factories.end() ? nullptr : found->second;
}

QString originOf(const QString &text)
{
    const QUrl url(text);
    // Local pages (dice, watermark, courseware packages) name the origin "file://"; a browser
    // serves them by their folder (QtBrowser::servesFile), never by this origin.
    if (url.isLocalFile() && url.host().isEmpty())
        return QStringLiteral("file://");
    if (url.scheme().isEmpty() || url.host().isEmpty())
        return QStringLiteral("null");
    QString origin = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

} // namespace cefinternal

using namespace cefinternal;

bool CefCommandLine::HasSwitch(const CefString &name) const
{
    for (const auto &s : switches_)
        if (s.first == name)
            return true;
    return false;
}

CefString CefCommandLine::GetCommandLineString() const
{
    CefString text;
    for (const auto &s : switches_) {
        if (!text.empty())
            text += ' ';
        text += "--" + s.first;
        if (!s.second.empty())
            text += '=' + s.second;
    }
    return text;
}

bool CefSchemeRegistrar::AddCustomScheme(const CefString &scheme_name, int options)
{
    // Registered with the engine when it starts, before its profile.
    runtime().schemes.append({QString::fromStdString(scheme_name), options});
    return true;
}

namespace {

// The shared context set before the application object and made when the browser starts.
QOpenGLContext *g_pendingShareContext = nullptr;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == g_pendingShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_pendingShareContext;
    g_pendingShareContext = nullptr;
}

// Makes the shared context set by CefPrepareApplication (a context Qt made is left alone);
// false when the driver refuses it.
bool makePendingShareContext()
{
    QOpenGLContext *context = g_pendingShareContext;
    if (!context || context != QOpenGLContext::globalShareContext() || context->isValid())
        return true;
    context->setScreen(QGuiApplication::primaryScreen());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        qWarning() << "cef: the shared GL context could not be made";
        return false;
    }
    return true;
}

// The engine module beside this library, loaded once; null (with the reason logged) when it
// cannot be loaded.
CefEngine *loadEngine()
{
    static CefEngine *engine = [] () -> CefEngine * {
        auto entry = reinterpret_cast<CefEngine *(*)()>(loader::moduleEntry(
            reinterpret_cast<const void *>(&CefInitialize), "libqor_cef_engine.so", "qor_cef_engine", "cef:"));
        return entry ? entry() : nullptr;
    }();
    return engine;
}

} // namespace

void CefPrepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // With the attribute alone the application object makes the shared context itself, which
    // starts GL (GLX, the driver) before the first window is shown. Set but not yet made, the
    // context stops that (QtWebEngine's start-up keeps a context already set); it is made when
    // the browser starts, before any view or GL window exists.
    if (QOpenGLContext::globalShareContext() || QCoreApplication::instance())
        return;
    g_pendingShareContext = new QOpenGLContext();
    qt_gl_set_global_share_context(g_pendingShareContext);
    qAddPostRoutine(deleteShareContext);
}

void CefEnableHighDPISupport() {}

void CefDoMessageLoopWork()
{
    // QtWebEngine runs on the Qt event loop itself.
}

bool CefInitialize(const CefMainArgs &, const CefSettings &settings, CefRefPtr<CefApp> application, void *)
{
    Runtime &r = runtime();
    if (r.initialized)
        return true;
    const QString platform = QGuiApplication::platformName();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || platform == QLatin1String("offscreen")
        || platform == QLatin1String("minimal")) {
        qWarning().noquote() << "cef: no browser on the platform" << platform << "(pages need a display)";
        return false;
    }
    if (!QOpenGLContext::globalShareContext()) {
        qWarning() << "cef: no shared GL context (Qt::AA_ShareOpenGLContexts before the application object)";
        return false;
    }
    if (!makePendingShareContext())
        return false;
    initCefResources();
    CefRefPtr<CefCommandLine> commandLine = new CefCommandLine();
    // Chromium's own sandbox cannot start as root; everyone else keeps it.
    if (geteuid() == 0)
        commandLine->AppendSwitch("no-sandbox");
    // Every page of the process shares one renderer: QtWebEngine keeps no site apart from
    // another in any case (no site isolation), and each further renderer would hold a copy of
    // the engine's heaps for a page the class does not show. A renderer crash now ends every
    // page at once. Each page's view takes its script back before its frame ends (see View).
    commandLine->AppendSwitchWithValue("renderer-process-limit", "1");
    if (application)
        application->OnBeforeCommandLineProcessing(CefString(), commandLine);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray ours = QByteArray::fromStdString(commandLine->GetCommandLineString());
    flags = flags.isEmpty() ? ours : flags + ' ' + ours;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (settings.remote_debugging_port > 0)
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray::number(settings.remote_debugging_port));
    if (application) {
        CefSchemeRegistrar registrar;
        application->OnRegisterCustomSchemes(&registrar);
    }

    r.engine = loadEngine();
    if (!r.engine)
        return false;
    r.engine->start(settings, r.schemes);

    QString program = QString::fromStdString(settings.browser_subprocess_path);
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        program.chop(4);
    if (!program.isEmpty()) {
        QFile script(QStringLiteral(":/%1/%1.js").arg(program));
        if (script.open(QIODevice::ReadOnly))
            r.renderScript = QString::fromUtf8(script.readAll());
        else
            qWarning().noquote() << "cef: no render application" << script.fileName();
    }
    r.io = new QThread();
    r.io->setObjectName(QStringLiteral("cef-io"));
    r.io->start();
    r.background = new QThread();
    r.background->setObjectName(QStringLiteral("cef-background"));
    r.background->start();
    r.initialized = true;
    if (application)
        if (CefRefPtr<CefBrowserProcessHandler> handler = application->GetBrowserProcessHandler())
            handler->OnContextInitialized();
    return true;
}

void CefShutdown()
{
    Runtime &r = runtime();
    if (!r.initialized)
        return;
    r.initialized = false;
    r.engine->shutdown();
    for (QThread *t : {r.io, r.background}) {
        t->quit();
        t->wait();
    }
    r.factories.clear();
}

void CefSetAllowedOrigins(const std::vector<CefString> &origins)
{
    QStringList list;
    for (const auto &origin : origins)
        list << QString::fromStdString(origin);
    runtime().allowList = list;
}

bool CefRegisterSchemeHandlerFactory(const CefString &scheme_name, const CefString &domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory)
{
    runtime().factories[{QString::fromStdString(scheme_name), QString::fromStdString(domain_name)}] = factory;
    return true;
}

bool CefPostTask(cef_thread_id_t id, CefRefPtr<CefTask> task)
{
    if (!task || !thread(id))
        return false;
    runOn(id, [task] { task->Execute(); });
    return true;
}

bool CefCurrentlyOn(cef_thread_id_t id)
{
    return thread(id) && QThread::currentThread() == thread(id);
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString &name)
{
    CefRefPtr<CefProcessMessage> message = new CefProcessMessage();
    message->name_ = name;
    return message;
}

CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo &windowInfo, CefRefPtr<CefClient> client,
                                                        const CefString &url, const CefBrowserSettings &settings,
                                                        CefRefPtr<CefDictionaryValue> extra_info,
                                                        CefRefPtr<CefRequestContext>)
{
    if (!initialized() || !client)
        return nullptr;
    CefRefPtr<CefBrowser> browser = runtime().engine->createBrowser(windowInfo, client, settings, extra_info);
    if (!url.empty())
        browser->GetMainFrame()->LoadURL(url);
    return browser;
}

CefString cef_base64encode(const void *data, size_t size)
{
    return QByteArray(static_cast<const char *>(data), static_cast<int>(size)).toBase64().toStdString();
}

CefString cef_uriencode(const CefString &text, bool usePlus)
{
    QByteArray encoded = QByteArray::fromStdString(text).toPercentEncoding();
    if (usePlus)
        encoded.replace("%20", "+");
    return encoded.toStdString();
}
