#pragma once
// The document host of the tests: the page server's files plus H5 courseware packages, each
// under "/documents/h5/<case>/": its "manifest" and the package "all.zip", zipped at start from
// the playback courseware page (as "doc.html") and its script. Each case but "good" is a fault
// the package cache must survive without keeping anything.
#include "pages/PageServer.h"

#include <QByteArray>
#include <QString>

namespace qortest {

class DocumentHost
{
public:
    enum class Package {
        Good,          // a manifest, a package matching its MD5, doc.html inside
        NoManifest,    // the manifest answers 404
        BadJson,       // the manifest is no JSON
        EmptyMd5,      // "package_md5" is empty
        Md5Mismatch,   // the package differs from "package_md5"
        CutPackage,    // the package's connection closes half way
        EscapingEntry, // the package holds "../escaped.txt" beside doc.html
        NoDocHtml,     // the package lacks doc.html
    };

    bool start();
    PageServer &pages() { return pages_; }
    // "http://127.0.0.1:<port>/documents/h5/<case>/doc.html?from=test"
    QString pageUrl(Package package) const;
    // Requests for a case's "all.zip" so far.
    int packageRequests(Package package) const;
    static QString caseName(Package package);
    // A zip archive of the entries (name, bytes), made with QuaZip; empty on failure.
    static QByteArray zip(const QList<QPair<QString, QByteArray>> &entries);

private:
    void addPackage(Package package);
    QString folder(Package package) const { return QStringLiteral("/documents/h5/") + caseName(package); }

    PageServer pages_;
};

} // namespace qortest
