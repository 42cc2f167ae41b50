#pragma once
// The H5 courseware package cache: a page URL whose package lies unpacked in a folder of the
// cache root "pptcache" (under the user's cache location) opens from disk. A folder is named by
// the page's cache key and counts as cached when it holds "doc.html". The root is scanned once
// per process, before the first lookup; a task that fills a folder adds it on success. Main
// thread only; each task's transfers run on a worker thread of its own.
#include "adapter/docadapter/WebPPTCacheTaskBackend.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class WebPPTCacheTask;

class WebPPTCacheManager : public QObject
{
    Q_OBJECT
public:
    static WebPPTCacheManager *instance();

    // The lower-case hex MD5 of the URL's directory part: the text between the host and the page
    // file, so one path on two hosts has one key.
    static QString cacheKey(const QString &url);

    bool isCached(const QString &url);
    // The local address of the cached page file, with what follows the URL's last "/" (the page
    // file and its query); empty when the URL is not cached.
    QString getCachedUrl(const QString &url);

    // Starts filling the page's folder: false, with the id untouched, when the URL is cached or
    // a task for its key is running.
    bool startCache(const QString &url, int &cacheTaskID);
    void onCacheTaskDone(int cacheTaskID, eWebPPTCacheError error);
    void onCacheTaskProgress(int cacheTaskID, int progress);

    QString rootPath() const { return m_rootPath; }
    // Another cache root (tests); the next lookup scans it.
    void setRootPath(const QString &path);

signals:
    void signal_OnCacheDone(int cacheTaskID, eWebPPTCacheError error);
    void signal_OnCacheProgress(int cacheTaskID, int progress);

private:
    WebPPTCacheManager();
    ~WebPPTCacheManager() override;
    void loadCacheIndex();

    QMap<QString, QString> m_index; // key to the folder's absolute path
    bool m_indexLoaded = false;
    QString m_rootPath;
    QMap<int, QSharedPointer<WebPPTCacheTask>> m_tasks;
    int m_lastTaskId = 0;
};
