#include "UpdateServer.h"

#include <QRegularExpression>

namespace qortest {

bool UpdateServer::start()
{
    if (!http_.start())
        return false;
    setCheckReply(CheckReply::NotFound);
    const auto pixel = TestHttpServer::Response::ok("GIF89a", "image/gif");
    http_.route(QStringLiteral("/common.gif"), pixel);
    http_.route(QStringLiteral("/tool/clientdebugfile"), TestHttpServer::Response::ok("{\"status\":1}", "application/json"));
    return true;
}

void UpdateServer::setCheckReply(CheckReply reply, const QByteArray &description)
{
    TestHttpServer::Response r;
    switch (reply) {
    case CheckReply::Description:
        r = TestHttpServer::Response::ok(description, "application/json");
        break;
    case CheckReply::EmptyString:
        r = TestHttpServer::Response::ok("\"\"", "application/json");
        break;
    case CheckReply::NotFound:
        r = TestHttpServer::Response::notFound();
        break;
    case CheckReply::ServerError:
        r.status = 500;
        r.body = "server error";
        break;
    case CheckReply::Redirect:
        r = TestHttpServer::Response::redirect(http_.url(QStringLiteral("/update/description")).toUtf8(), 302);
        http_.route(QStringLiteral("/update/description"), TestHttpServer::Response::ok(description, "application/json"));
        break;
    case CheckReply::Hang:
        r = TestHttpServer::Response::hanging();
        break;
    }
    http_.route(QStringLiteral("/update/check"), r);
}

void UpdateServer::addPackage(const QString &name, const QByteArray &bytes, Delivery delivery)
{
    TestHttpServer::Response r = TestHttpServer::Response::ok(bytes, "application/zip");
    switch (delivery) {
    case Delivery::Whole:
        break;
    case Delivery::Cut:
        r = TestHttpServer::Response::cut(bytes, bytes.size() / 2);
        break;
    case Delivery::Corrupt:
        r.body[r.body.size() / 2] = char(r.body.at(r.body.size() / 2) ^ 0x20);
        break;
    case Delivery::Throttled:
        r = TestHttpServer::Response::slow(bytes, qMax(1, bytes.size() / 50), 20);
        break;
    case Delivery::Hang:
        r = TestHttpServer::Response::hanging();
        break;
    case Delivery::Stall:
        r = TestHttpServer::Response::stalled(bytes, bytes.size() / 2);
        break;
    }
    http_.route(QStringLiteral("/packages/") + name, r);
}

QList<QByteArray> UpdateServer::checkBodies() const
{
    QList<QByteArray> bodies;
    for (const TestHttpServer::Request &r : http_.requests()) {
        if (r.path == "/update/check")
            bodies.append(r.body);
    }
    return bodies;
}

QList<QUrlQuery> UpdateServer::beacons() const
{
    QList<QUrlQuery> list;
    for (const TestHttpServer::Request &r : http_.requests()) {
        if (r.path == "/common.gif")
            list.append(QUrlQuery(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1))));
    }
    return list;
}

QList<UpdateServer::Upload> UpdateServer::uploads() const
{
    QList<Upload> list;
    for (const TestHttpServer::Request &r : http_.requests()) {
        if (r.path == "/tool/clientdebugfile")
            list.append(parseMultipart(r.header("Content-Type"), r.body));
    }
    return list;
}

int UpdateServer::packageRequests(const QString &name) const
{
    return http_.requestCount(QStringLiteral("/packages/") + name);
}

UpdateServer::Upload UpdateServer::parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    Upload upload;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("boundary=\"?([^\";]+)\"?")).match(QString::fromLatin1(contentType));
    if (!m.hasMatch())
        return upload;
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    int at = body.indexOf(delimiter);
    while (at >= 0) {
        const int start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        const int next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray part = body.mid(start + 2, next - start - 2);
        const int split = part.indexOf("\r\n\r\n");
        const QByteArray head = part.left(split);
        const QByteArray content = part.mid(split + 4);
        QByteArray disposition, type;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:"))
                disposition = l.mid(20).trimmed();
            else if (l.toLower().startsWith("content-type:"))
                type = l.mid(13).trimmed();
        }
        const QString d = QString::fromUtf8(disposition);
        const QString name = QRegularExpression(QStringLiteral("name=\"([^\"]*)\"")).match(d).captured(1);
        const QRegularExpressionMatch file = QRegularExpression(QStringLiteral("filename=\"([^\"]*)\"")).match(d);
        if (file.hasMatch()) {
            upload.fileField = name;
            upload.fileName = file.captured(1);
            upload.fileBytes = content;
            upload.fileContentType = type;
        } else {
            upload.fields.insert(name, content);
        }
        at = next + 2;
    }
    return upload;
}

} // namespace qortest
