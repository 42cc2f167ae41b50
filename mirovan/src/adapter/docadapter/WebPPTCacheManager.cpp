#include "adapter/docadapter/WebPPTCacheManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

WebPPTCacheManager *WebPPTCacheManager::instance()
{
    static WebPPTCacheManager manager;
    return &manager;
}

QString WebPPTCacheManager::packageName(const QString &url)
{
    const QString address = QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString WebPPTCacheManager::entryPath(const QString &url) const
{
    if (m_folder.isEmpty() || url.isEmpty())
        return QString();
    return QDir(m_folder).filePath(packageName(url) + QStringLiteral("/index.html"));
}

bool WebPPTCacheManager::isCached(const QString &url) const
{
    const QString path = entryPath(url);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString WebPPTCacheManager::getCachedUrl(const QString &url) const
{
    if (!isCached(url))
        return QString();
    QUrl local = QUrl::fromLocalFile(entryPath(url));
    local.setQuery(QUrl(url).query());
    return local.toString();
}
