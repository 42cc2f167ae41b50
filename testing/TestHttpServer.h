#pragma once
// An HTTP/1.1 server for tests on 127.0.0.1 with a port picked at run time, HTTPS when given a
// certificate. Routes registered by the test answer requests by path (the query is not part of
// the match); other paths get 404. It runs on a thread of its own, so code that blocks the main
// thread still gets its answers. Every response closes its connection.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace qortest {

class TestHttpServer
{
public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray path;   // without the query
        QList<Header> headers;
        QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
        QByteArray body; // as many bytes as Content-Length says
    };

    struct Response
    {
        int status = 200;
        QList<Header> headers;
        QByteArray body;
        // When 0 or more: a body of that many bytes of patternBytes(), made while it is sent.
        qint64 generatedBytes = -1;
        // When chunkBytes > 0 the body goes out in pieces of that size, each after chunkDelayMs.
        int chunkBytes = 0;
        int chunkDelayMs = 0;
        // When 0 or more: the head announces the whole body, then only that many bytes go out
        // and the connection closes.
        qint64 cutAfterBytes = -1;
        // With cutAfterBytes: the connection then stays open and silent until the server stops.
        bool stallAtCut = false;
        // Nothing is sent and the connection stays open until the server stops.
        bool hang = false;
        // No Content-Length: the body ends where the connection closes.
        bool closeDelimited = false;
        // The body is the whole reply, status line and head included, sent as it stands (in
        // pieces when chunkBytes > 0); then the connection closes.
        bool raw = false;

        static Response ok(const QByteArray &body, const QByteArray &contentType = "application/octet-stream");
        static Response redirect(const QByteArray &location, int status = 302);
        static Response notFound();
        static Response slow(const QByteArray &body, int chunkBytes, int chunkDelayMs);
        static Response large(qint64 bytes);
        static Response cut(const QByteArray &body, qint64 afterBytes);
        static Response stalled(const QByteArray &body, qint64 afterBytes);
        static Response hanging();
        static Response rawBytes(const QByteArray &reply, int pieceBytes = 0, int pieceDelayMs = 0);
    };
    using Handler = std::function<Response(const Request &)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    bool start();
    bool start(const QSslCertificate &certificate, const QSslKey &key);
    // HTTPS only: the application protocols offered in the handshakes that follow (ALPN), as a
    // web server that also speaks HTTP/2 offers {"h2", "http/1.1"}; none by default.
    void offerProtocols(const QList<QByteArray> &protocols);
    // The protocol each HTTPS connection agreed on, in order of the handshakes ("" for none).
    QList<QByteArray> negotiatedProtocols() const;
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" (or https) followed by the path.
    QString url(const QString &pathAndQuery) const;

    // Handlers run on the server's thread. The path "*" answers every path without a route.
    void route(const QString &path, Handler handler);
    void route(const QString &path, const Response &response);

    QList<Request> requests() const;
    int requestCount(const QString &path) const;

    // The deterministic content of large bodies: byte i is a function of i alone.
    static QByteArray patternBytes(qint64 offset, qint64 length);

    // Shared with the server thread.
    struct State
    {
        std::mutex mutex;
        QHash<QByteArray, Handler> routes;
        QList<Request> requests;
        bool tls = false;
        QSslCertificate certificate;
        QSslKey key;
        QList<QByteArray> offeredProtocols;
        QList<QByteArray> negotiatedProtocols;
    };

private:
    bool listen();

    std::shared_ptr<State> state_;
    std::unique_ptr<QThread> thread_;
    class Listener;
    Listener *listener_ = nullptr; // lives on thread_, deleted once it has ended
    quint16 port_ = 0;
};

} // namespace qortest
