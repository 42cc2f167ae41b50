#include "pages/DocumentHost.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace qortest {

namespace {

QByteArray pageFile(const QString &path)
{
    QFile file(PageServer::pagesDir() + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace

QString DocumentHost::caseName(Package package)
{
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
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)) || file.write(entry.second) != entry.second.size())
            return QByteArray();
        file.close();
    }
    archive.close();
    return archive.getZipError() == 0 ? buffer.data() : QByteArray();
}

bool DocumentHost::start()
{
    if (!pages_.start())
        return false;
    for (int i = 0; i <= int(Package::NoDocHtml); ++i)
        addPackage(Package(i));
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
    if (package == Package::NoDocHtml)
        entries.removeFirst();
    if (package == Package::EscapingEntry)
        entries.append({QStringLiteral("../escaped.txt"), QByteArrayLiteral("outside")});
    const QByteArray archive = zip(entries);

    QJsonObject manifest{{QStringLiteral("package"), QStringLiteral("all.zip")},
                         {QStringLiteral("package_md5"), QString::fromLatin1(md5Hex(archive))}};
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
    http.route(base + QStringLiteral("/all.zip"), package == Package::CutPackage
                                                      ? TestHttpServer::Response::cut(archive, archive.size() / 2)
                                                      : TestHttpServer::Response::ok(archive, "application/zip"));
    http.route(base + QStringLiteral("/doc.html"), TestHttpServer::Response::ok(page, "text/html; charset=utf-8"));
    http.route(base + QStringLiteral("/common.js"), TestHttpServer::Response::ok(script, "application/javascript"));
}

} // namespace qortest
