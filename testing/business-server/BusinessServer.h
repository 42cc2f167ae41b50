#pragma once
// A loopback business server for tests and the demo: HTTP/1.1 on 127.0.0.1 with a port picked
// at run time, on a thread of its own. It answers every path of the business API with the reply
// shapes the client expects, from a file of canned users and classes; it checks the bearer
// token, the trace id and the request signature (recomputed with the secret of its own data
// file), parses form-data bodies and records every request. A test can replace the answer of a
// path, or make it slow, hang, fail with 500, reset the connection, or answer non-JSON or nothing.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace qortest {

class BusinessServer
{
public:
    using Header = QPair<QByteArray, QByteArray>;

    // One part of a form-data body.
    struct Part
    {
        QString name;
        QString fileName; // empty for a text part
        QByteArray contentType;
        QByteArray disposition; // the raw Content-Disposition header
        QByteArray body;
    };

    struct Request
    {
        QByteArray method;
        QString path;                           // without the query
        QList<QPair<QString, QString>> query;   // decoded, in order
        QList<Header> headers;
        QByteArray body;
        QList<Part> parts;                      // of a form-data body, in order

        QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
        bool hasHeader(const QByteArray &name) const;
        QString queryValue(const QString &name) const;
        QString field(const QString &name) const;        // a form part's text
        QStringList fieldNames() const;
        // What the checks found wrong ("token", "trace_id", "sign"); empty when all passed.
        QStringList problems;
    };

    enum class Fault {
        None,
        Delay,   // answer after delayMs
        Hang,    // never answer
        Error500,
        Reset,   // close the connection without an answer
        NonJson, // 200 with a body that is no JSON
        Empty,   // 200 with an empty body
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<Header> headers;
    };
    using Handler = std::function<Response(const Request &)>;

    // Loads the data file; the canned file beside the sources when none is given.
    explicit BusinessServer(const QString &dataFile = QString());
    ~BusinessServer();
    BusinessServer(const BusinessServer &) = delete;
    BusinessServer &operator=(const BusinessServer &) = delete;

    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString &pathAndQuery = QString()) const;
    static QString defaultDataFile();

    // The signing secret of the server's environment.
    QString signSecret() const;
    void setSignSecret(const QString &secret);

    // Replaces the answer of a path (prefix match on the path without query) for every
    // request, or for the next `count` ones when count >= 0.
    void setReply(const QString &path, const Response &response, int count = -1);
    void setReply(const QString &path, const QByteArray &jsonBody, int count = -1);
    void setHandler(const QString &path, Handler handler, int count = -1);
    void setFault(const QString &path, Fault fault, int count = -1, int delayMs = 0);
    void clearOverrides();
    // The same replacements as one line of text, for a test in another process (the local stack
    // reads them on its standard input):
    //   fault PATH none|delay|hang|error500|reset|nonjson|empty [COUNT [DELAY_MS]]
    //   reply PATH COUNT JSON       (JSON: the rest of the line, the body of a 200 answer)
    //   clear
    // COUNT -1 (the default) applies to every request. Returns an empty text when applied, else
    // what is wrong with the line.
    QString applyCommand(const QString &line);

    // The upload programs' temporary object-storage credentials, answered on
    // "tool/sts/gettoken/pc" (the uploader's, whose key travels in "AccessToken") and
    // "tool/sts/gettoken" (the gateway's, with "AccessKeyId" "STS.<id>" and "AccessKeySecret") to a caller whose "appuniqid", "appid" header
    // and "appsign" (MD5 of "appuniqid=<id>&appkey=<key>") match.
    struct StsGrant
    {
        QString appId = QStringLiteral("kestrun_pc");
        QString appKey = QStringLiteral("lumivo-kestrun-upload01");
        QString appIdHeader = QStringLiteral("2001");
        QString keyId;  // without "STS."
        QString keySecret;
        QString securityToken;
        QString expiration; // ISO 8601
        QString bucket;
        QString ossServer;  // "http://127.0.0.1:<port>"
    };
    void setStsGrant(const StsGrant &grant);
    // The access token as issued: 3 bytes, then Base64 of the secret (44 bytes), 2 bytes, the
    // id and 2 bytes.
    static QString accessTokenOf(const StsGrant &grant);

    // The action gateway's HTTP upload service on "/tool/httpupload": a form of the parts
    // "bucket_id", "file_path", "file_name", "file_data" and "sign" in that order, signed with
    // MD5 of "bucket_id=..&file_name=..&file_path=..&key=<key>". Answers "status" "0" when stored,
    // else "1" with "msg"; stored files are kept by "file_path/file_name".
    void setHttpUploadKey(const QString &key);
    QHash<QString, QByteArray> httpUploads() const;

    QList<Request> requests() const;
    QList<Request> requests(const QString &path) const;
    int requestCount(const QString &path) const;
    void clearRequests();

    // The canned data as loaded (users, classes, configurations).
    QJsonObject data() const;
    // A user's current token (tokens change when refreshed).
    QString tokenOf(const QString &userId) const;
    // The user's token from now on, in place of the data's (as another sign-in service issued it).
    void setToken(const QString &userId, const QString &token);

    // The request signature over already written query text, as the client computes it.
    static QString sign(const QString &query, const QString &secret);
    // The signed text: the items sorted by name, "name=value" with the values as they are, joined
    // by "&".
    static QString signedText(QList<QPair<QString, QString>> items);

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
    class Listener;
    Listener *m_listener = nullptr; // lives on m_thread
    quint16 m_port = 0;
};

} // namespace qortest
