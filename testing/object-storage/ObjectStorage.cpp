/*
 * Emulates a small object store over HTTP so that client code can be run against signed uploads,
 * downloads and listings. Requests arrive through the one route on the server and go to handle,
 * which checks limits and signatures, then reads or changes the shared state, passing listings on
 * to list. The other methods let a test issue credentials, seed objects, arrange failures and read
 * back what was stored or refused. They share one State guarded by a mutex, which handle holds for
 * the whole request.
 */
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

// HMAC-SHA1 over the text with the secret as key, given as base64. The 20-byte digest becomes 28
// characters, none of them a colon, which checkSigned relies on when it splits the Authorization
// header.
QByteArray signature(const QByteArray &secret, const QByteArray &text)
{
    return QMessageAuthenticationCode::hash(text, secret, QCryptographicHash::Sha1).toBase64();
}

// Base64 turns 3 bytes into 4 characters, so byte counts divisible by 3 give text without "="
// padding: 12 bytes become 16 characters.
QString randomText(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toBase64());
}

// The status starts at 403; callers that need 400, 404 or 500 overwrite it on the returned
// response. The code goes into the XML unescaped, so pass plain names only.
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
    // The handler captures this, so the object has to stay at the same address for as long as the
    // server may call it.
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

// An expiration already in the past is accepted, which gives a test credentials that checkSigned
// refuses as "expired".
ObjectStorage::Credentials ObjectStorage::issue(const QDateTime &expiration)
{
    Credentials c;
    // The id loses its "/" and "+", so it can stand in a query without escaping. The secret and
    // token keep theirs.
    c.accessKeyId = QStringLiteral("STS.") + randomText(12).replace('/', 'x').replace('+', 'y');
    c.accessKeySecret = randomText(33); // 44 characters
    c.securityToken = randomText(48);
    c.expiration = expiration.toUTC();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->credentials.insert(c.accessKeyId, c);
    return c;
}

// Returns a snapshot taken under the lock; later uploads don't show up in it.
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

// Seeds an object directly: no signature is checked and putCount doesn't change. An existing
// object under the same key is replaced.
void ObjectStorage::putObject(const QString &key, const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    Object object;
    object.bytes = bytes;
    object.contentType = "application/octet-stream";
    m_state->objects.insert(key, object);
}

void ObjectStorage::setPageSize(int keys)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Clamped to 1..1000, so 0 becomes 1 and 5000 becomes 1000. The lower bound matters because
    // list divides by the page size.
    m_state->pageSize = std::max(1, std::min(keys, 1000));
}

void ObjectStorage::setRefuseCredentials(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->refuseCredentials = refuse;
}

// Arms a cut for the next count downloads that find their object. Refused requests, missing keys
// and listings don't use one up.
void ObjectStorage::cutGets(qint64 afterBytes, int count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->cutAfter = afterBytes;
    m_state->cutCount = count;
}

// Arms a drop for the next count uploads that pass all checks; a refused upload leaves the counter
// alone.
void ObjectStorage::resetPuts(int count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->resetCount = count;
}

void ObjectStorage::failListPage(int page)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->failPage = page;
}

void ObjectStorage::setPublicRead(bool open)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->publicRead = open;
}

int ObjectStorage::listCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->lists;
}

// Checks a request signed in its headers. The caller must already hold the state mutex, since the
// mutex isn't recursive and the returned pointer refers into the credentials table. On failure the
// result is null and why names the first check that failed.
const ObjectStorage::Credentials *ObjectStorage::checkSigned(const TestHttpServer::Request &request,
                                                             const QByteArray &resource, const char **why)
{
    const QByteArray auth = request.header("Authorization");
    if (!auth.startsWith("OSS ") || !auth.contains(':')) {
        *why = "authorization";
        return nullptr;
    }
    // The header has the form "OSS id:signature". Position 4 is just after "OSS ", and the last
    // colon ends the id.
    const int colon = auth.lastIndexOf(':');
    const QString id = QString::fromUtf8(auth.mid(4, colon - 4));
    const auto it = m_state->credentials.constFind(id);
    if (it == m_state->credentials.constEnd()) {
        *why = "key";
        return nullptr;
    }
    if (request.header("x-oss-security-token") != it->securityToken.toUtf8()) {
        *why = "token";
        return nullptr;
    }
    if (it->expiration <= QDateTime::currentDateTimeUtc()) {
        *why = "expired";
        return nullptr;
    }
    QList<QPair<QByteArray, QByteArray>> oss;
    for (const auto &h : request.headers) {
        const QByteArray name = h.first.toLower();
        if (name.startsWith("x-oss-"))
            oss.append({name, h.second});
    }
    // The client signs these headers in sorted order with lower-case names, so the order in which
    // they arrived must not affect the text.
    std::sort(oss.begin(), oss.end());
    QByteArray text = request.method + "\n" + request.header("Content-MD5") + "\n" + request.header("Content-Type") + "\n" +
                      request.header("Date") + "\n";
    for (const auto &h : oss)
        text += h.first + ":" + h.second + "\n";
    // The resource is the decoded path without the query string, so listing parameters don't enter
    // the signed text.
    text += resource;
    if (signature(it->accessKeySecret.toUtf8(), text) != auth.mid(colon + 1)) {
        *why = "signature";
        return nullptr;
    }
    return &it.value();
}

// Builds one page of a listing. Runs with the mutex held by handle, so it must not lock again.
TestHttpServer::Response ObjectStorage::list(const TestHttpServer::Request &request)
{
    const int q = request.target.indexOf('?');
    const QUrlQuery query(QString::fromUtf8(q < 0 ? QByteArray() : request.target.mid(q + 1)));
    const QString prefix = query.queryItemValue(QStringLiteral("prefix"), QUrl::FullyDecoded);
    const QString marker = query.queryItemValue(QStringLiteral("marker"), QUrl::FullyDecoded);
    bool ok = false;
    int maxKeys = query.queryItemValue(QStringLiteral("max-keys")).toInt(&ok);
    if (!ok || maxKeys <= 0)
        maxKeys = 100;
    maxKeys = std::min(maxKeys, m_state->pageSize);
    QStringList keys;
    for (auto it = m_state->objects.constBegin(); it != m_state->objects.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            keys.append(it.key());
    }
    // The hash has no useful order; paging by marker works only over sorted keys.
    std::sort(keys.begin(), keys.end());
    int first = 0;
    // The marker is exclusive. With keys a, b, c, d, e and a page size of 2, the first page ends
    // at b, and marker b then sets first to 2, which is c.
    while (first < keys.size() && !marker.isEmpty() && keys.at(first) <= marker)
        ++first;
    // Counted before the failure check, so a page made to fail still shows in listCount.
    ++m_state->lists;
    // The page number is derived from the position, not from a request counter: first 2 with 2
    // keys per page gives page 2. Repeating a failed request therefore fails again until
    // failListPage is changed.
    const int page = first / maxKeys + 1;
    if (m_state->failPage > 0 && page == m_state->failPage) {
        TestHttpServer::Response failed = refusal("InternalError");
        failed.status = 500;
        return failed;
    }
    const int end = std::min<int>(keys.size(), first + maxKeys);
    const bool truncated = end < keys.size();
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult><Name>" + m_bucket.toUtf8().toPercentEncoding() +
                     "</Name><Prefix>" + prefix.toHtmlEscaped().toUtf8() + "</Prefix><Marker>" + marker.toHtmlEscaped().toUtf8() +
                     "</Marker><MaxKeys>" + QByteArray::number(maxKeys) + "</MaxKeys><IsTruncated>" +
                     (truncated ? "true" : "false") + "</IsTruncated>";
    // A truncated page holds at least one key because maxKeys is at least 1, so end - 1 is a valid
    // index.
    if (truncated)
        xml += "<NextMarker>" + keys.at(end - 1).toHtmlEscaped().toUtf8() + "</NextMarker>";
    for (int i = first; i < end; ++i) {
        // The key was read from the same hash under the same lock, so this lookup can't insert an
        // empty object.
        const Object &o = m_state->objects[keys.at(i)];
        xml += "<Contents><Key>" + keys.at(i).toHtmlEscaped().toUtf8() + "</Key><Size>" + QByteArray::number(o.bytes.size()) +
               "</Size><ETag>\"" + QCryptographicHash::hash(o.bytes, QCryptographicHash::Md5).toHex() + "\"</ETag></Contents>";
    }
    xml += "</ListBucketResult>";
    return TestHttpServer::Response::ok(xml, "application/xml");
}

void ObjectStorage::setMaxTargetBytes(int bytes)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->maxTargetBytes = bytes;
}

// Runs the checks in a fixed order: target length, blanket refusal, bucket, then method. The first
// that fails decides the answer and the word added to the refusals.
TestHttpServer::Response ObjectStorage::handle(const TestHttpServer::Request &request)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto refuse = [&](const char *why) {
        // The word recorded for the test is more precise than the reply: all reasons except
        // "signature" reach the client as AccessDenied.
        m_state->refusals.append(QLatin1String(why));
        return refusal(why == QByteArray("signature") ? "SignatureDoesNotMatch" : "AccessDenied");
    };
    // Measures the target as received, still percent-encoded and with its query. A limit of 0 or
    // less turns the check off.
    if (m_state->maxTargetBytes > 0 && request.target.size() > m_state->maxTargetBytes) {
        m_state->refusals.append(QStringLiteral("target"));
        TestHttpServer::Response tooLong = refusal("InvalidURI");
        tooLong.status = 400;
        return tooLong;
    }
    if (m_state->refuseCredentials) {
        m_state->refusals.append(QStringLiteral("refused"));
        return refusal("InvalidAccessKeyId");
    }
    // Decoding comes first, so keys and signed text both use the plain form: for bucket b,
    // "/b/a%20b.txt" gives the key "a b.txt".
    const QString path = QUrl::fromPercentEncoding(request.path);
    const QString prefix = QLatin1Char('/') + m_bucket + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return refuse("bucket");
    const QString key = path.mid(prefix.size());
    const QByteArray resource = path.toUtf8();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const char *why = nullptr;

    if (request.method == "PUT") {
        if (key.isEmpty())
            return refuse("bucket");
        if (!checkSigned(request, resource, &why))
            return refuse(why);
        const QByteArray md5 = request.header("Content-MD5");
        if (!md5.isEmpty() && md5 != QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toBase64())
            return refuse("md5");
        const QByteArray length = request.header("Content-Length");
        if (!length.isEmpty() && length.toLongLong() != request.body.size())
            return refuse("length");
        // Placed after the checks and before the insert: a dropped upload is recorded as "reset"
        // but stores nothing and isn't counted, so a retry starts clean.
        if (m_state->resetCount > 0) {
            --m_state->resetCount;
            m_state->refusals.append(QStringLiteral("reset"));
            TestHttpServer::Response dropped;
            dropped.body = QByteArray(64, 'x');
            dropped.cutAfterBytes = 0;
            return dropped;
        }
        Object object;
        object.bytes = request.body;
        object.contentType = request.header("Content-Type");
        for (const auto &h : request.headers) {
            // Metadata names are stored in lower case, so look them up that way.
            const QByteArray name = h.first.toLower();
            if (name.startsWith("x-oss-meta-"))
                object.metas.insert(name, h.second);
        }
        m_state->objects.insert(key, object);
        ++m_state->puts;
        TestHttpServer::Response ok;
        ok.headers.append(TestHttpServer::Header("ETag", "\"" + QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex() + "\""));
        return ok;
    }

    if (request.method == "GET") {
        if (!request.header("Authorization").isEmpty()) {
            // A header-signed request: a listing of the bucket or a get of one object.
            if (!checkSigned(request, key.isEmpty() ? prefix.toUtf8() : resource, &why))
                return refuse(why);
            if (key.isEmpty())
                return list(request);
        } else if (!(m_state->publicRead && !request.target.contains('?'))) {
            if (key.isEmpty())
                return refuse("bucket");
            // Without an Authorization header the signature must be in the query. A public-read
            // bucket skips this only for targets without "?", so a signed URL is still checked
            // there.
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
            // A link is refused from the very second it names, not the one after.
            if (!ok || until <= now.toSecsSinceEpoch())
                return refuse("expired");
            // The two empty lines stand for Content-MD5 and Content-Type, and the expiry takes the
            // place of the date. For /b/k expiring at 1700000000 with token T, the text ends in
            // "1700000000\n/b/k?security-token=T".
            const QByteArray text = "GET\n\n\n" + expires.toUtf8() + "\n" + resource + "?security-token=" + token.toUtf8();
            if (signature(it->accessKeySecret.toUtf8(), text) != sig.toUtf8())
                return refuse("signature");
        }
        const auto object = m_state->objects.constFind(key);
        if (object == m_state->objects.constEnd()) {
            // A missing key answers 404 and is not added to the refusals.
            TestHttpServer::Response missing = refusal("NoSuchKey");
            missing.status = 404;
            return missing;
        }
        TestHttpServer::Response found = TestHttpServer::Response::ok(object->bytes, object->contentType);
        if (m_state->cutCount > 0) {
            --m_state->cutCount;
            // Capped at the object's size: with a cut after 10 bytes, a 4-byte object gives 4 and
            // a 1000-byte one gives 10.
            found.cutAfterBytes = std::min<qint64>(m_state->cutAfter, object->bytes.size());
        }
        return found;
    }
    return refuse("method");
}

// Blocks the caller in a local event loop until the reply finishes or 20 seconds pass. On a
// timeout it returns the bytes that have arrived, and status is 0 if no HTTP status came in.
QByteArray ObjectStorage::fetch(const QString &url, int *status)
{
    QNetworkAccessManager manager;
    // The URL is taken as already encoded, so escapes such as %2B in a signature are kept rather
    // than encoded a second time.
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromEncoded(url.toUtf8())));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // With the loop as context object, the timer can't fire into it once the function has
    // returned.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return bytes;
}

} // namespace qortest
