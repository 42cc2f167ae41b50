/*
 * Finds courseware pages on disk and starts the tasks that fetch the ones not there. A lookup
 * hashes the URL's directory part and searches m_index, which is filled from the root folder on
 * first use. startCache puts a running task in m_tasks; the task reports back through
 * onCacheTaskDone, which takes it out, records its folder on success and then signals the
 * listeners.
 */
#include "adapter/docadapter/WebPPTCacheManager.h"

#include "adapter/docadapter/WebPPTCacheTask.h"
#include "logtext/LoggedMessage.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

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
    // With no "/" after the host both parts stay empty, and getCachedUrl finds no page file in
    // such an address.
    if (first < 0)
        return split;
    // In "h/p.html" the first and last "/" are the same, which makes the length -1; mid would take
    // that as "up to the end", so it is raised to 0 and the directory is empty.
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
    // Without a cache location the root stays empty, and both loadCacheIndex and startCache refuse
    // to work with an empty root.
    if (!locations.isEmpty())
        m_rootPath = locations.first() + QStringLiteral("/pptcache");
}

WebPPTCacheManager::~WebPPTCacheManager() = default;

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
    // Set before the root is checked, so an unusable root is warned about once and not tried again
    // until setRootPath resets the flag.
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
    // "/..?p=1" is cut to ".." and refused; "/p.html?p=1" is cut to "p.html" and passes, and the
    // query still goes into the returned address.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        qWarning().noquote() << "WebPPTCacheManager: no page file in the address";
        return QString();
    }
    const QString folder = m_index.value(cacheKey(url));
    // An absolute path here starts with its own "/": "file://" and the path make "file:///".
    return QStringLiteral("file://") + (folder.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
           + folder + pageFile;
}

bool WebPPTCacheManager::startCache(const QString &url, int &cacheTaskID)
{
    if (isCached(url))
        return false;
    const QString key = cacheKey(url);
    const QString localRootPath = QStringLiteral("%1/%2").arg(m_rootPath, key);
    // Pages of one directory share a key and so a folder; two tasks at once would write the same
    // archive and unpack over each other.
    for (const QSharedPointer<WebPPTCacheTask> &task : qAsConst(m_tasks)) {
        if (task->localRootPath() == localRootPath) {
            qWarning().noquote() << "WebPPTCacheManager: already caching" << key;
            return false;
        }
    }
    // Only web pages are fetched: a file or other address never reaches the transfers.
    const QString scheme = QUrl(url).scheme().toLower();
    const int last = url.lastIndexOf(QLatin1Char('/'));
    if (m_rootPath.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || last <= url.indexOf(QStringLiteral("://")) + 2) {
        qWarning().noquote() << "WebPPTCacheManager: cannot cache" << loggedMessage(url);
        return false;
    }
    // A task ends from inside its own slot: it is deleted once that call has returned.
    QSharedPointer<WebPPTCacheTask> task(new WebPPTCacheTask(++m_lastTaskId, url.left(last), localRootPath),
                                         &QObject::deleteLater);
    // The map holds the task while it runs, and onCacheTaskDone finds it here by its id.
    m_tasks.insert(task->cacheTaskID(), task);
    cacheTaskID = task->cacheTaskID();
    task->start();
    return true;
}

void WebPPTCacheManager::onCacheTaskDone(int cacheTaskID, eWebPPTCacheError error)
{
    // Taken out before the signal goes out, so a listener may start the same page again at once
    // without being told it is already caching. An id not in the map is ignored.
    QSharedPointer<WebPPTCacheTask> task = m_tasks.take(cacheTaskID);
    if (!task)
        return;
    qInfo().noquote() << QStringLiteral("onCacheTaskDone[%1] error: %2").arg(cacheTaskID).arg(int(error));
    const QString folder = task->localRootPath();
    // The folder's name is the cache key, so it serves as the index key as it is. Recording it
    // before the signal lets a listener's isCached already answer true.
    if (error == WebPPTCacheNoError)
        m_index.insert(QFileInfo(folder).fileName(), QFileInfo(folder).absoluteFilePath());
    emit signal_OnCacheDone(cacheTaskID, error);
}

void WebPPTCacheManager::onCacheTaskProgress(int cacheTaskID, int progress)
{
    qInfo().noquote() << QStringLiteral("onCacheTaskProgress[%1] progress: %2").arg(cacheTaskID).arg(progress);
    emit signal_OnCacheProgress(cacheTaskID, progress);
}
