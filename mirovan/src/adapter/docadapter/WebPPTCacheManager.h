#pragma once
// The H5 courseware package cache: a package downloaded for a courseware address lives in a
// folder of the cache named after the address, with its entry page "index.html".
#include <QString>

class WebPPTCacheManager
{
public:
    static WebPPTCacheManager *instance();

    // The folder holding one sub-folder per package; empty: nothing is cached.
    void setCacheFolder(const QString &folder) { m_folder = folder; }
    QString cacheFolder() const { return m_folder; }
    // The package folder name of an address: the hex SHA-1 of the address without its query.
    static QString packageName(const QString &url);

    bool isCached(const QString &url) const;
    // The local entry page of a cached address, with the address's query; empty when not cached.
    QString getCachedUrl(const QString &url) const;

private:
    QString entryPath(const QString &url) const;

    QString m_folder;
};
