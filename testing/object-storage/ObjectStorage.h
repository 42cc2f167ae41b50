#pragma once
// A loopback object store for tests: one bucket kept in memory, reached path-style at
// "http://127.0.0.1:<port>/<bucket>/<key>". It checks every PUT's and header-signed GET's
// signature (and a PUT's Content-MD5), every GET's signed URL, with its own code, and only
// accepts temporary credentials it issued and that have not expired; anything else gets 403
// with the service's error document. "GET /<bucket>/" lists keys in pages (prefix, marker,
// max-keys). Faults can be injected: refused credentials, cut GETs, dropped PUTs, a failing page,
// over-long request lines.
#include "TestHttpServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace qortest {

class ObjectStorage
{
public:
    struct Credentials
    {
        QString accessKeyId;     // "STS." + id
        QString accessKeySecret; // 44 characters
        QString securityToken;
        QDateTime expiration;    // UTC
        // The id without "STS.", as the business server carries it inside its access token.
        QString bareId() const { return accessKeyId.mid(4); }
    };

    struct Object
    {
        QByteArray bytes;
        QByteArray contentType;
        QHash<QByteArray, QByteArray> metas; // "x-oss-meta-*" headers, names lower-case
    };

    explicit ObjectStorage(const QString &bucket = QStringLiteral("qor-debug"));
    bool start();
    QString endpoint() const; // "http://127.0.0.1:<port>"
    QString bucket() const { return m_bucket; }

    // New credentials valid until `expiration`.
    Credentials issue(const QDateTime &expiration);

    QHash<QString, Object> objects() const;
    // Stores an object as if it had been put.
    void putObject(const QString &key, const QByteArray &bytes);
    // The most keys a listing page holds (1000 unless set lower).
    void setPageSize(int keys);

    // Every request gets 403 "InvalidAccessKeyId" while set.
    void setRefuseCredentials(bool refuse);
    // The next `count` object GETs announce the whole body but send only `afterBytes` of it.
    void cutGets(qint64 afterBytes, int count = 1);
    // The next `count` PUTs are read and then answered with a head whose body never comes: the
    // connection drops, as when it is reset mid-transfer. Nothing is stored.
    void resetPuts(int count = 1);
    // Listing requests for page `page` (1 = the first of a listing) answer 500 with an error
    // document; 0 turns it off.
    void failListPage(int page);
    int listCount() const;
    // Requests whose request target (path and query) is longer than this answer 400, as a
    // service refuses an over-long request line; 0 (the start) takes every length.
    void setMaxTargetBytes(int bytes);
    // Objects may then be read with a plain unsigned GET, as a public-read bucket allows.
    void setPublicRead(bool open);
    // Why requests were refused, in order ("signature", "token", "expired", "bucket", ...).
    QStringList refusals() const;
    int putCount() const;

    // Fetches a URL's bytes with a plain GET; *status gets the HTTP status (0 without answer).
    static QByteArray fetch(const QString &url, int *status);

private:
    struct State
    {
        mutable std::mutex mutex;
        QHash<QString, Credentials> credentials; // by access key id
        QHash<QString, Object> objects;
        QStringList refusals;
        int puts = 0;
        int lists = 0;
        int pageSize = 1000;
        bool refuseCredentials = false;
        qint64 cutAfter = 0;
        int cutCount = 0;
        int resetCount = 0;
        int failPage = 0;
        bool publicRead = false;
        int maxTargetBytes = 0;
    };
    TestHttpServer::Response handle(const TestHttpServer::Request &request);
    TestHttpServer::Response list(const TestHttpServer::Request &request);
    // The credentials of a header-signed request, or a refusal reason.
    const Credentials *checkSigned(const TestHttpServer::Request &request, const QByteArray &resource, const char **why);

    QString m_bucket;
    std::shared_ptr<State> m_state;
    TestHttpServer m_server;
};

} // namespace qortest
