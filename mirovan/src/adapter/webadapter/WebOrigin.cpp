#include "adapter/webadapter/WebOrigin.h"

#include "ClientContext.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitSecurityOrigin.h"
#include "logtext/LoggedMessage.h"

#include <QDebug>

namespace {

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

QString originText(const QString &scheme, const QString &host, int port)
{
    if (scheme.isEmpty() || host.isEmpty())
        return QString();
    const int effective = port > 0 ? port : defaultPort(scheme);
    return scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(effective);
}

} // namespace

QString webOriginOf(const QUrl &url)
{
    return originText(url.scheme().toLower(), url.host().toLower(), url.port());
}

bool isBridgeOriginAllowed(const QString &pageOrigin, const QUrl &loadedUrl)
{
    // Must come first: an address without scheme or host also gives an empty text, and two empty
    // texts would compare equal.
    if (pageOrigin.isEmpty())
        return false;
    if (pageOrigin == webOriginOf(loadedUrl))
        return true;
    const QStringList allowed = ClientContext::instance()
                                    ->getConfigValue(QStringLiteral("webBridgeOrigins"))
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : allowed) {
        // Entries get the same normalisation as pages, so letter case, a path or surrounding
        // spaces don't matter.
        if (webOriginOf(QUrl(entry.trimmed())) == pageOrigin)
            return true;
    }
    return false;
}

bool mayInjectInto(WebKitFrame *frame, const QUrl &loadedUrl, const char *who)
{
    if (!frame)
        return false;
    const WebKitSecurityOrigin origin = frame->securityOrigin();
    const QString page = originText(origin.scheme.toLower(), origin.host.toLower(), origin.port);
    if (isBridgeOriginAllowed(page, loadedUrl))
        return true;
    qWarning().noquote() << who << "native objects kept from a page of another origin:" << loggedMessage(page);
    return false;
}

QString badGatewaySwitchAddress(const QString &pageUrl, const QString &settingPrefix, const QStringList &defaults)
{
    const QStringList suffixes = {QStringLiteral("Host"), QStringLiteral("CdnHost"), QStringLiteral("AltHost")};
    QStringList hosts;
    for (int i = 0; i < suffixes.size(); ++i) {
        const QString value = ClientContext::instance()->getConfigValue(settingPrefix + suffixes.at(i));
        hosts << (value.isEmpty() ? defaults.value(i) : value).toLower();
    }
    QUrl url(pageUrl, QUrl::TolerantMode);
    const QString host = url.host().toLower();
    // The alternative host is ruled out even if a setting also names it as primary, so a moved
    // page is not moved again.
    if (host.isEmpty() || host == hosts.at(2) || (host != hosts.at(0) && host != hosts.at(1)))
        return QString();
    url.setHost(hosts.at(2));
    return url.toString();
}
