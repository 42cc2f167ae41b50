#pragma once
// A loopback object store for tests: one bucket kept in memory, reached path-style at
// "http://127.0.0.1:<port>/<bucket>/<key>". It checks every PUT's header signature and every
// GET's signed URL with its own code, and only accepts temporary credentials it issued and
// that have not expired; anything else gets 403 with the service's error document.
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
    };
    TestHttpServer::Response handle(const TestHttpServer::Request &request);

    QString m_bucket;
    std::shared_ptr<State> m_state;
    TestHttpServer m_server;
};

} // namespace qortest
