#pragma once
// The lookup side of the H5 courseware package cache: a page URL whose package lies unpacked in
// a folder of the cache root "pptcache" (under the user's cache location) opens from disk. A
// folder is named by the page's cache key and counts as cached when it holds "doc.html". The
// root is scanned once per process, before the first lookup. Main thread only.
#include <QMap>
#include <QString>

class WebPPTCacheManager
{
public:
    static WebPPTCacheManager *instance();

    // The lower-case hex MD5 of the URL's directory part: the text between the host and the page
    // file, so one path on two hosts has one key.
    static QString cacheKey(const QString &url);

    bool isCached(const QString &url);
    // The local address of the cached page file, with what follows the URL's last "/" (the page
    // file and its query); empty when the URL is not cached.
    QString getCachedUrl(const QString &url);

    QString rootPath() const { return m_rootPath; }
    // Another cache root (tests); the next lookup scans it.
    void setRootPath(const QString &path);

private:
    WebPPTCacheManager();
    void loadCacheIndex();

    QMap<QString, QString> m_index; // key to the folder's absolute path
    bool m_indexLoaded = false;
    QString m_rootPath;
};
