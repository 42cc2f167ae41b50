#include "downloader/Downloader.h"

#include "app/MainApplication.h"
#include "downloader/PackageDownloader.h"
#include "downloader/UpdateInfoDownloader.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkReply>

namespace downloader {

namespace {
constexpr int kMaxRedirects = 10;
}

bool isSafeTransferUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

std::unique_ptr<Downloader> createDownloader(int kind)
{
    if (kind == 0)
        return std::make_unique<UpdateInfoDownloader>();
    if (kind == 1)
        return std::make_unique<PackageDownloader>();
    return nullptr;
}

bool Downloader::openFile(const QString &path, const QString &failureLine)
{
    file = std::make_unique<QFile>(path);
    if (file->open(QIODevice::WriteOnly))
        return true;
    qCritical() << failureLine;
    return false;
}

QNetworkReply *Downloader::send(const QUrl &target, const QByteArray *postBody)
{
    QNetworkRequest request(target);
    // A redirect's own body is no description or package: the checked target is fetched instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    const app::MainApplication *application = app::MainApplication::instance();
    // Without a limit a transfer that stops sending would keep its runner waiting for ever.
    request.setTransferTimeout((application ? application->transferTimeout() : 60) * 1000);
    // The form type Qt would fall back to, named so that Qt logs no missing-type warning.
    if (postBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *r = postBody ? manager.post(request, *postBody) : manager.get(request);
    const bool fromHttps = target.scheme() == QLatin1String("https");
    connect(r, &QNetworkReply::redirected, r, [r, fromHttps](const QUrl &to) {
        // Never from https to http, never away from this machine over plain http.
        if (isSafeTransferUrl(to) && !(fromHttps && to.scheme() != QLatin1String("https"))) {
            emit r->redirectAllowed();
            return;
        }
        qCritical() << QStringLiteral("downloader redirect refused, url:%1").arg(to.toString());
        r->abort();
    });
    return r;
}

} // namespace downloader
