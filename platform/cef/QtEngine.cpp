/*
 * Answers custom scheme requests and owns the profile and browser table behind them. start
 * registers the schemes, creates the profile and installs one router for all schemes. Each request
 * then passes the router's factory and token checks, goes through the handler's Open,
 * GetResponseHeaders and Read as a chain of posted tasks, and returns to the UI thread for the
 * reply. The token table joins the two halves: addBrowser fills it, the router looks browsers up
 * in it, and shutdown closes what is left there before the profile goes.
 */
#include "cef/QtEngine.h"

#include "cef/CefRuntimeInternal.h"
#include "cef/QtBrowser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace cefinternal {

// Requests of one custom scheme: the browser is found by the token the render side sends,
// the page must be one that browser serves (a page of a site the client did not load must not
// run the client's methods), then the factory's handler answers on the layer's threads as the
// browser would run it.
class SchemeRouter : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

void SchemeRouter::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    CefRefPtr<CefSchemeHandlerFactory> factory = schemeHandlerFactory(url.scheme(), url.host());
    if (!factory) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    CefRequest::HeaderMap headers;
    QString token;
    const auto requestHeaders = job->requestHeaders();
    for (auto it = requestHeaders.begin(); it != requestHeaders.end(); ++it) {
        // The token is kept out of the headers the handler sees. The match is exact: a key spelt
        // "Cef_Token" would land in headers, leave the token empty and get the request refused.
        if (it.key() == "cef_token")
            token = QString::fromLatin1(it.value());
        else
            headers.emplace(it.key().toStdString(), it.value().toStdString());
    }
    QtBrowser *browser = QtEngine::instance().browserByToken(token);
    if (!browser || !browser->servesRequestFrom(job->initiator().toString())) {
        qWarning() << "cef: a" << url.scheme() << "request without a served page is refused";
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    CefRefPtr<CefRequest> request = new CefRequest(url.toString().toStdString(),
                                                   job->requestMethod().toStdString(), headers);
    // The browser is passed twice because QtBrowser is both the CefBrowser and the CefFrame.
    CefRefPtr<CefResourceHandler> handler = factory->Create(browser, browser, url.scheme().toStdString(), request);
    if (!handler) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job can vanish while the handler works, for instance when its page goes away; the guard
    // then turns null, so every UI task tests it before touching the job.
    QPointer<QWebEngineUrlRequestJob> guard(job);
    // The connection also holds a reference to the handler until the job is destroyed. Cancel is
    // posted at that point even after a completed reply, so handlers must accept it late.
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
                // Ends at a false return or at zero bytes. With full reads, a 70000-byte body
                // arrives as 32768, 32768 and 4464 bytes, and the reply starts only once all of it
                // is collected.
                while (handler->Read(buffer, sizeof buffer, read, new CefResourceReadCallback()) && read > 0)
                    body.append(buffer, read);
                runOn(TID_UI, [guard, mime, body] {
                    if (!guard)
                        return;
                    // Parented to the job, since the engine reads from the device after this task
                    // has returned.
                    auto *device = new QBuffer(guard);
                    device->setData(body);
                    device->open(QIODevice::ReadOnly);
                    guard->reply(mime.isEmpty() ? QByteArray("text/plain") : mime, device);
                });
            });
        });
    });
}

QtEngine &QtEngine::instance()
{
    static QtEngine engine;
    return engine;
}

void QtEngine::start(const CefSettings &settings, const QList<QPair<QString, int>> &schemes)
{
    // Registration must come before the profile: QtWebEngine wants custom schemes configured
    // before any of its classes are created.
    for (const auto &entry : schemes) {
        const int options = entry.second;
        QWebEngineUrlScheme scheme(entry.first.toLatin1());
        // Host syntax gives URLs the host part that requestStarted uses to find a factory.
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
    }

    const QString cachePath = QString::fromStdString(settings.cache_path);
    // Without a cache path the profile is off the record and keeps its data in memory; a named one
    // can store to disk.
    m_profile = cachePath.isEmpty() ? new QWebEngineProfile() : new QWebEngineProfile(QStringLiteral("CEF"));
    if (!cachePath.isEmpty()) {
        m_profile->setPersistentStoragePath(cachePath);
        m_profile->setCachePath(cachePath);
        m_profile->setPersistentCookiesPolicy(settings.persist_session_cookies
                                                  ? QWebEngineProfile::ForcePersistentCookies
                                                  : QWebEngineProfile::AllowPersistentCookies);
    }
    if (!settings.accept_language_list.empty())
        m_profile->setHttpAcceptLanguage(QString::fromStdString(settings.accept_language_list));
    // The profile does not own installed handlers, so the router survives shutdown and a later
    // start reuses it.
    if (!m_router)
        m_router = new SchemeRouter();
    for (const auto &entry : schemes)
        m_profile->installUrlSchemeHandler(entry.first.toLatin1(), m_router);
}

void QtEngine::shutdown()
{
    // Browsers still open end now, and their pages go before the profile they belong to.
    const QList<QtBrowser *> open = m_browsers.values();
    // Walks a copy, because a removeBrowser call during closing would change m_browsers under the
    // loop.
    for (QtBrowser *browser : open)
        browser->CloseBrowser(true);
    // Runs pending deleteLater calls now, without waiting for an event loop, so that pages
    // released that way are gone before the profile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A browser still in the table may have a page using the profile, which is then kept.
    if (m_profile && m_browsers.isEmpty()) {
        m_profile->removeAllUrlSchemeHandlers();
        delete m_profile;
        m_profile = nullptr;
    }
}

CefRefPtr<CefBrowser> QtEngine::createBrowser(const CefWindowInfo &windowInfo, CefRefPtr<CefClient> client,
                                              const CefBrowserSettings &settings,
                                              CefRefPtr<CefDictionaryValue> extraInfo)
{
    return new QtBrowser(windowInfo, client, settings, extraInfo);
}

// The table holds plain pointers and no reference, so a browser must be removed before it is
// destroyed.
void QtEngine::addBrowser(QtBrowser *browser) { m_browsers.insert(browser->token(), browser); }

void QtEngine::removeBrowser(QtBrowser *browser) { m_browsers.remove(browser->token()); }

QtBrowser *QtEngine::browserByToken(const QString &token) const
{
    return token.isEmpty() ? nullptr : m_browsers.value(token);
}

} // namespace cefinternal

// C linkage keeps the symbol name unmangled for lookup by name. The engine is a function static,
// so callers must not delete it.
extern "C" Q_DECL_EXPORT cefinternal::CefEngine *qor_cef_engine() { return &cefinternal::QtEngine::instance(); }
