#include "ObjectStorage.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace qortest {

namespace {

QByteArray signature(const QByteArray &secret, const QByteArray &text)
{
    return QMessageAuthenticationCode::hash(text, secret, QCryptographicHash::Sha1).toBase64();
}

QString randomText(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toBase64());
}

TestHttpServer::Response refusal(const QByteArray &code)
{
    TestHttpServer::Response r;
    r.status = 403;
    r.headers.append(TestHttpServer::Header("Content-Type", "application/xml"));
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code +
             "</Code><Message>refused</Message><RequestId>0</RequestId></Error>";
    return r;
}

} // namespace

ObjectStorage::ObjectStorage(const QString &bucket)
    : m_bucket(bucket)
    , m_state(std::make_shared<State>())
{
    m_server.route(QStringLiteral("*"), [this](const TestHttpServer::Request &request) { return handle(request); });
}

bool ObjectStorage::start()
{
    return m_server.start();
}

QString ObjectStorage::endpoint() const
{
    return m_server.url(QString());
}

ObjectStorage::Credentials ObjectStorage::issue(const QDateTime &expiration)
{
    Credentials c;
    c.accessKeyId = QStringLiteral("STS.") + randomText(12).replace('/', 'x').replace('+', 'y');
    c.accessKeySecret = randomText(33); // 44 characters
    c.securityToken = randomText(48);
    c.expiration = expiration.toUTC();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->credentials.insert(c.accessKeyId, c);
    return c;
}

QHash<QString, ObjectStorage::Object> ObjectStorage::objects() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->objects;
}

QStringList ObjectStorage::refusals() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->refusals;
}

int ObjectStorage::putCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->puts;
}

TestHttpServer::Response ObjectStorage::handle(const TestHttpServer::Request &request)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto refuse = [&](const char *why) {
        m_state->refusals.append(QLatin1String(why));
        return refusal(why == QByteArray("signature") ? "SignatureDoesNotMatch" : "AccessDenied");
    };
    const QString path = QUrl::fromPercentEncoding(request.path);
    const QString prefix = QLatin1Char('/') + m_bucket + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return refuse("bucket");
    const QString key = path.mid(prefix.size());
    const QByteArray resource = path.toUtf8();
    const QDateTime now = QDateTime::currentDateTimeUtc();

    if (request.method == "PUT") {
        const QByteArray auth = request.header("Authorization");
        if (!auth.startsWith("OSS ") || !auth.contains(':'))
            return refuse("authorization");
        const int colon = auth.lastIndexOf(':');
        const QString id = QString::fromUtf8(auth.mid(4, colon - 4));
        const auto it = m_state->credentials.constFind(id);
        if (it == m_state->credentials.constEnd())
            return refuse("key");
        if (request.header("x-oss-security-token") != it->securityToken.toUtf8())
            return refuse("token");
        if (it->expiration <= now)
            return refuse("expired");
        QList<QPair<QByteArray, QByteArray>> oss;
        for (const auto &h : request.headers) {
            const QByteArray name = h.first.toLower();
            if (name.startsWith("x-oss-"))
                oss.append({name, h.second});
        }
        std::sort(oss.begin(), oss.end());
        QByteArray text = "PUT\n" + request.header("Content-MD5") + "\n" + request.header("Content-Type") + "\n" +
                          request.header("Date") + "\n";
        for (const auto &h : oss)
            text += h.first + ":" + h.second + "\n";
        text += resource;
        if (signature(it->accessKeySecret.toUtf8(), text) != auth.mid(colon + 1))
            return refuse("signature");
        Object object;
        object.bytes = request.body;
        object.contentType = request.header("Content-Type");
        for (const auto &h : oss) {
            if (h.first.startsWith("x-oss-meta-"))
                object.metas.insert(h.first, h.second);
        }
        m_state->objects.insert(key, object);
        ++m_state->puts;
        TestHttpServer::Response ok;
        ok.headers.append(TestHttpServer::Header("ETag", "\"" + QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex() + "\""));
        return ok;
    }

    if (request.method == "GET") {
        const int q = request.target.indexOf('?');
        const QUrlQuery query(QString::fromUtf8(q < 0 ? QByteArray() : request.target.mid(q + 1)));
        const QString id = query.queryItemValue(QStringLiteral("OSSAccessKeyId"), QUrl::FullyDecoded);
        const QString expires = query.queryItemValue(QStringLiteral("Expires"), QUrl::FullyDecoded);
        const QString sig = query.queryItemValue(QStringLiteral("Signature"), QUrl::FullyDecoded);
        const QString token = query.queryItemValue(QStringLiteral("security-token"), QUrl::FullyDecoded);
        const auto it = m_state->credentials.constFind(id);
        if (it == m_state->credentials.constEnd())
            return refuse("key");
        if (token != it->securityToken)
            return refuse("token");
        bool ok = false;
        const qint64 until = expires.toLongLong(&ok);
        if (!ok || until <= now.toSecsSinceEpoch())
            return refuse("expired");
        const QByteArray text = "GET\n\n\n" + expires.toUtf8() + "\n" + resource + "?security-token=" + token.toUtf8();
        if (signature(it->accessKeySecret.toUtf8(), text) != sig.toUtf8())
            return refuse("signature");
        const auto object = m_state->objects.constFind(key);
        if (object == m_state->objects.constEnd()) {
            TestHttpServer::Response missing = refusal("NoSuchKey");
            missing.status = 404;
            return missing;
        }
        return TestHttpServer::Response::ok(object->bytes, object->contentType);
    }
    return refuse("method");
}

QByteArray ObjectStorage::fetch(const QString &url, int *status)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromEncoded(url.toUtf8())));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return bytes;
}

} // namespace qortest
