/*
 * Builds the packages and picture sets once, in start(), and hands their finished bytes to the
 * page server as fixed routes; a later request is answered from those routes without building
 * anything again. Packages are zipped in memory, while pictures pass through files in the
 * temporary folder before being read back. Routes, URLs and request counts compose their paths
 * from the same case, set and picture names, so a name changed in one helper changes in all three.
 */
#include "pages/DocumentHost.h"

#include "modules/mupdf/MuPdfRender.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace qortest {

namespace {

// The path is appended to the pages folder as it stands, so it has to begin with a slash. A file
// that cannot be opened gives the same empty array as an empty file.
QByteArray pageFile(const QString &path)
{
    QFile file(PageServer::pagesDir() + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// Has to equal the number of Docqs colours in pageColours(): pictureName() gives the JPEG name to
// this page, which is the last one only while both agree.
const int kPages = 3;

// A page's colour with its number as white squares in the top left corner (no text: the
// stack program draws without a font database).
void paintPage(QPainter &painter, const QRect &area, const QColor &colour, int page)
{
    painter.fillRect(area, colour);
    // For a picture 800 wide the side is 50, and page 3 gets squares at x = 50, 150 and 250, each
    // one side apart, all at y = 50. Narrow areas keep squares of at least 8.
    const int side = qMax(8, area.width() / 16);
    for (int i = 0; i < page; ++i)
        painter.fillRect(QRect(area.left() + side * (1 + 2 * i), area.top() + side, side, side), Qt::white);
}

// The pages as a PDF of A5 landscape pages, or of one page four times as tall as wide whose
// lower three quarters have the foot colour; false when it cannot be written.
bool writePdf(const QString &path, const QList<QColor> &colours, bool tall)
{
    QPdfWriter writer(path);
    if (tall) {
        writer.setPageSize(QPageSize(QSizeF(300, 1200), QPageSize::Point));
    } else {
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setPageOrientation(QPageLayout::Landscape);
    }
    // Without margins the painted area is the whole page, so the colour reaches the edges. At 72
    // dots an inch one unit is one point, which makes the tall page 300 by 1200 units. Size,
    // margins and resolution are set before painting begins because the first page is laid out
    // then.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // begin() has already opened page 1, so newPage() is called only from the second page on.
    for (int page = 1; page <= colours.size(); ++page) {
        if (page > 1 && !writer.newPage())
            return false;
        // On the tall page the foot is painted over the fill from y = 300 down, 900 high. The
        // white square (side 300 / 16 = 18) ends at y = 36 and stays visible.
        paintPage(painter, QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), colours.at(page - 1), page);
        if (tall)
            painter.fillRect(QRect(0, writer.height() / 4, writer.width(), writer.height() - writer.height() / 4),
                             DocumentHost::footColour());
    }
    // The PDF is completed when the painter ends, so the file can be rendered only after this.
    return painter.end();
}

} // namespace

QString DocumentHost::caseName(Package package)
{
    // Indexed by the enum's value, so the order has to follow Package: CutPackage is 5 and gives
    // "cut-package".
    static const char *const names[] = {"good",      "no-manifest", "bad-json",    "empty-md5",   "md5-mismatch",
                                        "cut-package", "escaping-entry", "no-doc-html"};
    return QString::fromLatin1(names[int(package)]);
}

QByteArray DocumentHost::zip(const QList<QPair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto &entry : entries) {
        QuaZipFile file(&archive);
        // Entry names go in unchanged, which lets "../escaped.txt" reach the archive. A short
        // write counts as failure, so no truncated entry is returned.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)) || file.write(entry.second) != entry.second.size())
            return QByteArray();
        file.close();
    }
    // Closing writes the zip's central directory; the buffer is a readable archive only
    // afterwards, and the error check then covers this step too.
    archive.close();
    return archive.getZipError() == 0 ? buffer.data() : QByteArray();
}

bool DocumentHost::start()
{
    if (!pages_.start())
        return false;
    // The bound is the last enumerator; a case added behind NoDocHtml gets no routes unless the
    // bound moves with it.
    for (int i = 0; i <= int(Package::NoDocHtml); ++i)
        addPackage(Package(i));
    // The folder is checked first because addPictures() writes into it; the first set that fails
    // ends the chain and start().
    return work_.isValid() && addPictures(Pictures::Pdf) && addPictures(Pictures::Docqs) && addPictures(Pictures::Tall);
}

QString DocumentHost::setName(Pictures set)
{
    // Indexed by the enum's value like the case names. The name serves as URL folder, as prefix of
    // the working files and, for Docqs, as slideType.
    static const char *const names[] = {"pdf", "docqs", "tall"};
    return QString::fromLatin1(names[int(set)]);
}

// The image host's last picture is a JPEG, as its pictures come in both.
QString DocumentHost::pictureName(Pictures set, int page)
{
    return QStringLiteral("page%1.%2").arg(page).arg(set == Pictures::Docqs && page == kPages ? "jpg" : "png");
}

QList<QColor> DocumentHost::pageColours(Pictures set)
{
    // The length of the list decides how many pages a set has: writePdf() and addPictures() both
    // loop over it.
    if (set == Pictures::Pdf)
        return {QColor(220, 60, 60), QColor(60, 170, 60), QColor(60, 60, 220)};
    if (set == Pictures::Tall)
        return {QColor(40, 120, 200)};
    return {QColor(230, 200, 40), QColor(200, 60, 200), QColor(40, 190, 200)};
}

QString DocumentHost::picturesUrl(Pictures set, const QString &host) const
{
    return pages_.hostUrl(host, QStringLiteral("/documents/%1/doc.html").arg(setName(set)));
}

int DocumentHost::pictureRequests(Pictures set, int page) const
{
    // http() is offered only on a non-const server, hence the cast. The path has to match the one
    // addPictures() registers.
    return const_cast<PageServer &>(pages_).http().requestCount(
        QStringLiteral("/documents/%1/%2").arg(setName(set), pictureName(set, page)));
}

bool DocumentHost::addPictures(Pictures set)
{
    const QList<QColor> colours = pageColours(set);
    const QString base = QStringLiteral("/documents/") + setName(set);
    const bool fromPdf = set != Pictures::Docqs;
    const QString pdf = work_.filePath(setName(set) + QStringLiteral(".pdf"));
    if (fromPdf && !writePdf(pdf, colours, set == Pictures::Tall))
        return false;
    TestHttpServer &http = pages_.http();
    QJsonArray names;
    for (int page = 1; page <= colours.size(); ++page) {
        const QString name = pictureName(set, page);
        // The sets share one folder and each has a "page1.png", so the set's name keeps them
        // apart: "pdf-page1.png", "tall-page1.png".
        const QString file = work_.filePath(setName(set) + QLatin1Char('-') + name);
        if (fromPdf) {
            // Pages are numbered from 1 here, and any result but 0 fails the set. The target ends
            // in ".png", since only Docqs has a JPEG.
            if (pdfRenderToJPG(QFile::encodeName(pdf).constData(), QFile::encodeName(file).constData(), page, 100, 0) != 0)
                return false;
        } else {
            // The image starts with undefined pixels; paintPage() fills the whole rectangle first,
            // so none of them remain.
            QImage picture(QSize(800, 500), QImage::Format_RGB32);
            QPainter painter(&picture);
            paintPage(painter, picture.rect(), colours.at(page - 1), page);
            painter.end();
            // JPEG is lossy even at 95, so page 3 may differ slightly from its colour in
            // pageColours().
            if (!picture.save(file, name.endsWith(QLatin1String(".jpg")) ? "JPG" : "PNG", 95))
                return false;
        }
        QFile read(file);
        if (!read.open(QIODevice::ReadOnly))
            return false;
        http.route(base + QLatin1Char('/') + name,
                   TestHttpServer::Response::ok(read.readAll(), name.endsWith(QLatin1String(".jpg")) ? "image/jpeg" : "image/png"));
        names.append(name);
    }
    // Tall is announced as "pdf" too, not by its set name. The pages are bare file names in page
    // order, such as "page1.png".
    const QJsonObject described{{QStringLiteral("slideType"), fromPdf ? QStringLiteral("pdf") : setName(set)},
                                {QStringLiteral("pages"), names}};
    http.route(base + QStringLiteral("/pages.js"),
               TestHttpServer::Response::ok("window.PICTURES = " + QJsonDocument(described).toJson(QJsonDocument::Compact) + ";",
                                            "application/javascript"));
    http.route(base + QStringLiteral("/doc.html"),
               TestHttpServer::Response::ok(pageFile(QStringLiteral("/documents/pictures.html")), "text/html; charset=utf-8"));
    return true;
}

QString DocumentHost::pageUrl(Package package) const
{
    return pages_.url(folder(package) + QStringLiteral("/doc.html?from=test"));
}

int DocumentHost::packageRequests(Package package) const
{
    return const_cast<PageServer &>(pages_).http().requestCount(folder(package) + QStringLiteral("/all.zip"));
}

void DocumentHost::addPackage(Package package)
{
    const QByteArray page = pageFile(QStringLiteral("/h5/playback.html"));
    const QByteArray script = pageFile(QStringLiteral("/h5/common.js"));
    QList<QPair<QString, QByteArray>> entries{{QStringLiteral("doc.html"), page},
                                              {QStringLiteral("common.js"), script}};
    // Relies on doc.html being the first entry. Only the package lacks it; the route for the page
    // itself is still registered below.
    if (package == Package::NoDocHtml)
        entries.removeFirst();
    if (package == Package::EscapingEntry)
        entries.append({QStringLiteral("../escaped.txt"), QByteArrayLiteral("outside")});
    // The MD5 is taken after the entries were altered, so EscapingEntry and NoDocHtml carry a
    // matching sum and differ from the good case only in content.
    const QByteArray archive = zip(entries);

    QJsonObject manifest{{QStringLiteral("package"), QStringLiteral("all.zip")},
                         {QStringLiteral("package_md5"), QString::fromLatin1(md5Hex(archive))}};
    // insert() replaces the value already under the key, so the correct sum is gone in these two
    // cases.
    if (package == Package::EmptyMd5)
        manifest.insert(QStringLiteral("package_md5"), QString());
    if (package == Package::Md5Mismatch)
        manifest.insert(QStringLiteral("package_md5"), QString::fromLatin1(md5Hex("another package")));
    const QString base = folder(package);
    TestHttpServer &http = pages_.http();
    if (package == Package::NoManifest)
        http.route(base + QStringLiteral("/manifest"), TestHttpServer::Response::notFound());
    else if (package == Package::BadJson)
        http.route(base + QStringLiteral("/manifest"), TestHttpServer::Response::ok("{\"package\": ", "application/json"));
    else
        http.route(base + QStringLiteral("/manifest"),
                   TestHttpServer::Response::ok(QJsonDocument(manifest).toJson(QJsonDocument::Compact), "application/json"));
    // Registered for NoManifest and BadJson as well, so a download attempted in spite of the
    // manifest shows up in packageRequests(). For CutPackage the manifest keeps the sum of the
    // whole archive.
    http.route(base + QStringLiteral("/all.zip"), package == Package::CutPackage
                                                      ? TestHttpServer::Response::cut(archive, archive.size() / 2)
                                                      : TestHttpServer::Response::ok(archive, "application/zip"));
    http.route(base + QStringLiteral("/doc.html"), TestHttpServer::Response::ok(page, "text/html; charset=utf-8"));
    http.route(base + QStringLiteral("/common.js"), TestHttpServer::Response::ok(script, "application/javascript"));
}

} // namespace qortest
