/*
 * Loads the page files into memory and registers them as fixed routes, next to a few pages that
 * fail or stall, before the server begins to listen. Plain and TLS starts share these routes and
 * differ only in the certificate and the URL scheme. Files edited after the start are not served
 * anew. The requests the server records are the source for queries().
 */
#include "pages/PageServer.h"

#include "TestCertificate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qortest {

namespace {
QByteArray contentType(const QString &path)
{
    if (path.endsWith(QLatin1String(".html")))
        return "text/html; charset=utf-8";
    if (path.endsWith(QLatin1String(".js")))
        return "application/javascript";
    if (path.endsWith(QLatin1String(".png")))
        return "image/png";
    return "application/octet-stream";
}
} // namespace

PageServer::PageServer() = default;

QString PageServer::pagesDir()
{
    // QOR_SOURCE_DIR has to be a string literal, as it is joined to the folder at compile time.
    return QStringLiteral(QOR_SOURCE_DIR "/testing/pages");
}

void PageServer::addRoutes()
{
    const QDir root(pagesDir());
    QDirIterator it(pagesDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String(".html")) && !file.endsWith(QLatin1String(".js")))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The route is the path relative to the root: "bridge/index.html" below it becomes
        // "/bridge/index.html".
        server_.route(QLatin1Char('/') + root.relativeFilePath(file), TestHttpServer::Response::ok(f.readAll(), contentType(file)));
    }
    TestHttpServer::Response missing;
    missing.status = 404;
    missing.headers << TestHttpServer::Header("Content-Type", "text/html");
    missing.body = "<html><body>missing</body></html>";
    server_.route(QStringLiteral("/status/404"), missing);
    TestHttpServer::Response badGateway;
    badGateway.status = 502;
    server_.route(QStringLiteral("/status/502"), badGateway);
    // One byte a minute: the page never finishes while a test runs.
    TestHttpServer::Response hang = TestHttpServer::Response::slow("<html><body>late</body></html>", 1, 60000);
    hang.headers << TestHttpServer::Header("Content-Type", "text/html");
    server_.route(QStringLiteral("/hang"), hang);
    // An empty 200, so a page can report through its query, which queries("/report") reads back.
    server_.route(QStringLiteral("/report"), TestHttpServer::Response::ok("", "text/plain"));
}

bool PageServer::start()
{
    addRoutes();
    return server_.start();
}

bool PageServer::startTls()
{
    const TestCertificate certificate = TestCertificate::create();
    if (certificate.isNull())
        return false;
    // Set only once a certificate exists; from then on hostUrl() writes "https".
    tls_ = true;
    addRoutes();
    return server_.start(certificate.certificate, certificate.key);
}

QString PageServer::hostUrl(const QString &host, const QString &path) const
{
    // The path goes in last, so a "%20" in it is not taken for a placeholder.
    return QStringLiteral("%1://%2:%3%4").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"), host).arg(port()).arg(path);
}

QStringList PageServer::queries(const QString &path) const
{
    QStringList result;
    // "/report?ok=1&n=2" adds "ok=1&n=2", with percent-encoding left as sent.
    for (const TestHttpServer::Request &request : server_.requests())
        if (request.path == path.toUtf8())
            result << QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1));
    return result;
}

} // namespace qortest
