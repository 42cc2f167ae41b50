#include "cef/CefApp.h"
#include "cef/CefClient.h"
#include "cef/CefResource.h"
#include "cef/CefRuntimeInternal.h"
#include "cef/QtBrowser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QOpenGLContext>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <map>
#include <unistd.h>

static void initCefResources() { Q_INIT_RESOURCE(qor_cef); }

// QtGui's setter of the context every GL context shares with (the one QtWebEngine itself uses).
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace cefinternal {
namespace {

// Requests of one custom scheme: the browser is found by the token the render side sends,
// the page must be one that browser serves, then the factory's handler answers on the
// layer's threads as the browser would run it.
class SchemeRouter : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

struct Runtime
{
    bool initialized = false;
    QWebEngineProfile *profile = nullptr;
    QString renderScript;
    QStringList allowList;
    std::map<std::pair<QString, QString>, CefRefPtr<CefSchemeHandlerFactory>> factories;
    QHash<QString, QtBrowser *> browsers;
    QThread *io = nullptr;
    QThread *background = nullptr;
    SchemeRouter *router = nullptr;
    QStringList schemes;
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

void runOn(cef_thread_id_t id, std::function<void()> work)
{
    if (QObject *context = threadContext(id))
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void SchemeRouter::requestStarted(QWebEngineUrlRequestJob *job)
{
    Runtime &r = runtime();
    const QUrl url = job->requestUrl();
    auto factory = r.factories.find({url.scheme(), url.host()});
    if (factory == r.factories.end()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    CefRequest::HeaderMap headers;
    QString token;
    const auto requestHeaders = job->requestHeaders();
    for (auto it = requestHeaders.begin(); it != requestHeaders.end(); ++it) {
        if (it.key() == "cef_token")
            token = QString::fromLatin1(it.value());
        else
            headers.emplace(it.key().toStdString(), it.value().toStdString());
    }
    QtBrowser *browser = browserByToken(token);
    if (!browser || !browser->servesRequestFrom(job->initiator().toString())) {
        qWarning() << "cef: a" << url.scheme() << "request without a served page is refused";
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    CefRefPtr<CefRequest> request = new CefRequest(url.toString().toStdString(),
                                                   job->requestMethod().toStdString(), headers);
    CefRefPtr<CefResourceHandler> handler = factory->second->Create(browser, browser, url.scheme().toStdString(),
                                                                    request);
    if (!handler) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QPointer<QWebEngineUrlRequestJob> guard(job);
    QObject::connect(job, &QObject::destroyed, [handler] { runOn(TID_IO, [handler] { handler->Cancel(); }); });
    runOn(TID_FILE_BACKGROUND, [guard, handler, request] {
        bool handle = false;
        const bool opened = handler->Open(request, handle, new CefCallback());
        if (!opened) {
            runOn(TID_UI, [guard] {
                if (guard)
                    guard->fail(QWebEngineUrlRequestJob::RequestAborted);
            });
            return;
        }
        runOn(TID_IO, [guard, handler] {
            CefRefPtr<CefResponse> response = new CefResponse();
            int64_t length = -1;
            CefString redirect;
            handler->GetResponseHeaders(response, length, redirect);
            const QByteArray mime = QByteArray::fromStdString(response->GetMimeType());
            runOn(TID_FILE_BACKGROUND, [guard, handler, mime] {
                QByteArray body;
                char buffer[32 * 1024];
                int read = 0;
                while (handler->Read(buffer, sizeof buffer, read, new CefResourceReadCallback()) && read > 0)
                    body.append(buffer, read);
                runOn(TID_UI, [guard, mime, body] {
                    if (!guard)
                        return;
                    auto *device = new QBuffer(guard);
                    device->setData(body);
                    device->open(QIODevice::ReadOnly);
                    guard->reply(mime.isEmpty() ? QByteArray("text/plain") : mime, device);
                });
            });
        });
    });
}

} // namespace

bool initialized() { return runtime().initialized; }
QWebEngineProfile *profile() { return runtime().profile; }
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

void addBrowser(QtBrowser *browser) { runtime().browsers.insert(browser->token(), browser); }
void removeBrowser(QtBrowser *browser) { runtime().browsers.remove(browser->token()); }
QtBrowser *browserByToken(const QString &token) { return token.isEmpty() ? nullptr : runtime().browsers.value(token); }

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
    QWebEngineUrlScheme scheme(QByteArray::fromStdString(scheme_name));
    scheme.setSyntax(options & CEF_SCHEME_OPTION_STANDARD ? QWebEngineUrlScheme::Syntax::Host
                                                          : QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::Flags flags;
    if (options & CEF_SCHEME_OPTION_CORS_ENABLED)
        flags |= QWebEngineUrlScheme::CorsEnabled;
    if (options & CEF_SCHEME_OPTION_SECURE)
        flags |= QWebEngineUrlScheme::SecureScheme;
    if (options & CEF_SCHEME_OPTION_LOCAL)
        flags |= QWebEngineUrlScheme::LocalScheme;
    if (options & CEF_SCHEME_OPTION_CSP_BYPASSING)
        flags |= QWebEngineUrlScheme::ContentSecurityPolicyIgnored;
    scheme.setFlags(flags);
    QWebEngineUrlScheme::registerScheme(scheme);
    runtime().schemes << QString::fromStdString(scheme_name);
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

    const QString cachePath = QString::fromStdString(settings.cache_path);
    r.profile = cachePath.isEmpty() ? new QWebEngineProfile() : new QWebEngineProfile(QStringLiteral("CEF"));
    if (!cachePath.isEmpty()) {
        r.profile->setPersistentStoragePath(cachePath);
        r.profile->setCachePath(cachePath);
        r.profile->setPersistentCookiesPolicy(settings.persist_session_cookies
                                                  ? QWebEngineProfile::ForcePersistentCookies
                                                  : QWebEngineProfile::AllowPersistentCookies);
    }
    if (!settings.accept_language_list.empty())
        r.profile->setHttpAcceptLanguage(QString::fromStdString(settings.accept_language_list));
    r.router = new SchemeRouter();
    for (const QString &scheme : qAsConst(r.schemes))
        r.profile->installUrlSchemeHandler(scheme.toLatin1(), r.router);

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
    // Browsers still open end now, and their pages go before the profile they belong to.
    const QList<QtBrowser *> open = r.browsers.values();
    for (QtBrowser *browser : open)
        browser->CloseBrowser(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (r.profile && r.browsers.isEmpty()) {
        r.profile->removeAllUrlSchemeHandlers();
        delete r.profile;
        r.profile = nullptr;
    }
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
    CefRefPtr<QtBrowser> browser = new QtBrowser(windowInfo, client, settings, extra_info);
    if (!url.empty())
        browser->LoadURL(url);
    return browser.get();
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
