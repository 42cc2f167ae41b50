#pragma once
// The document host of the tests: the page server's files plus H5 courseware packages, each
// under "/documents/h5/<case>/": its "manifest" and the package "all.zip", zipped at start from
// the playback courseware page (as "doc.html") and its script. Each case but "good" is a fault
// the package cache must survive without keeping anything.
// Beside them two picture sets, each a courseware page of the platform's own ("doc.html", a
// `window.slideAPI` of one slide a picture, stacked into one long page) with its pictures:
// "/documents/pdf/" the pages of a PDF made at start by QPdfWriter and turned into PNGs by the
// client's own page renderer, and "/documents/docqs/" pictures of the image host (PNG and JPEG).
// Each picture is filled with its page's colour and carries its page number as that many white
// squares in its top left corner. A third set, "/documents/tall/", is one PDF page four times as
// tall as wide, so that it scrolls in any view: its upper quarter has the page's colour, the rest
// the foot colour.
#include "pages/PageServer.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QTemporaryDir>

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

    enum class Pictures {
        Pdf,   // slideType "pdf": the PDF's pages
        Docqs, // slideType "docqs": the image host's pictures
        Tall,  // slideType "pdf": one tall PDF page of two colours
    };

    bool start();
    PageServer &pages() { return pages_; }
    const PageServer &pages() const { return pages_; }
    // "http://127.0.0.1:<port>/documents/h5/<case>/doc.html?from=test"
    QString pageUrl(Package package) const;
    // Requests for a case's "all.zip" so far.
    int packageRequests(Package package) const;
    static QString caseName(Package package);
    // A zip archive of the entries (name, bytes), made with QuaZip; empty on failure.
    static QByteArray zip(const QList<QPair<QString, QByteArray>> &entries);

    // "http://<host>:<port>/documents/<set>/doc.html"; the page of a set reached under the image
    // host's name shows as an image host page in the client.
    QString picturesUrl(Pictures set, const QString &host = QStringLiteral("127.0.0.1")) const;
    // The fill colour of each page of the set, page 1 first.
    static QList<QColor> pageColours(Pictures set);
    // The colour of the tall set's page below its upper quarter.
    static QColor footColour() { return QColor(240, 140, 30); }
    // The client's image host below ".localhost", which the browser takes to this machine.
    static QString imageHostName() { return QStringLiteral("img.lumivo.example.localhost"); }
    // Requests for a set's picture (1-based page) so far.
    int pictureRequests(Pictures set, int page) const;

private:
    void addPackage(Package package);
    bool addPictures(Pictures set);
    static QString setName(Pictures set);
    static QString pictureName(Pictures set, int page);
    QString folder(Package package) const { return QStringLiteral("/documents/h5/") + caseName(package); }

    PageServer pages_;
    QTemporaryDir work_;
};

} // namespace qortest
