#include "adapter/docadapter/WebPPTCacheManager.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct SplitUrl
{
    QString directory; // between the host and the page file
    QString pageFile;  // from the last "/" on, that "/" included
};

SplitUrl splitUrl(const QString &url)
{
    const int scheme = url.indexOf(QStringLiteral("://"));
    const QString rest = scheme < 0 ? url : url.mid(scheme + 3);
    const int first = rest.indexOf(QLatin1Char('/'));
    const int last = rest.lastIndexOf(QLatin1Char('/'));
    SplitUrl split;
    if (first < 0)
        return split;
    split.directory = rest.mid(first + 1, qMax(0, last - first - 1));
    split.pageFile = rest.mid(last);
    return split;
}

} // namespace

WebPPTCacheManager *WebPPTCacheManager::instance()
{
    static WebPPTCacheManager manager;
    return &manager;
}

WebPPTCacheManager::WebPPTCacheManager()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::CacheLocation);
    if (!locations.isEmpty())
        m_rootPath = locations.first() + QStringLiteral("/pptcache");
}

void WebPPTCacheManager::setRootPath(const QString &path)
{
    m_rootPath = path;
    m_index.clear();
    m_indexLoaded = false;
}

QString WebPPTCacheManager::cacheKey(const QString &url)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(splitUrl(url).directory.toUtf8(), QCryptographicHash::Md5).toHex());
}

void WebPPTCacheManager::loadCacheIndex()
{
    if (m_indexLoaded)
        return;
    m_indexLoaded = true;
    if (m_rootPath.isEmpty() || !QDir().mkpath(m_rootPath)) {
        qWarning().noquote() << "WebPPTCacheManager: no cache root:" << m_rootPath;
        return;
    }
    const QFileInfoList entries = QDir(m_rootPath).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (QFileInfo(entry.absoluteFilePath() + QStringLiteral("/doc.html")).isFile())
            m_index.insert(entry.fileName(), entry.absoluteFilePath());
    }
}

bool WebPPTCacheManager::isCached(const QString &url)
{
    loadCacheIndex();
    return m_index.contains(cacheKey(url));
}

QString WebPPTCacheManager::getCachedUrl(const QString &url)
{
    if (!isCached(url))
        return QString();
    const QString pageFile = splitUrl(url).pageFile;
    // The page file names a file of the folder, never the folder itself or its parent.
    const QString name = pageFile.mid(1).section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        qWarning().noquote() << "WebPPTCacheManager: no page file in the address";
        return QString();
    }
    const QString folder = m_index.value(cacheKey(url));
    return QStringLiteral("file://") + (folder.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
           + folder + pageFile;
}
