#pragma once
// The loopback server of the test web pages: every file below testing/pages at its path
// ("/bridge/index.html"), and pages that fail on purpose: "/status/404" (a body with 404),
// "/status/502" (an empty 502), "/hang" (headers, then nothing for a minute). Routes a test
// adds may answer by the request's Host header. HTTP, or HTTPS with a self-signed certificate.
#include "TestHttpServer.h"

#include <QString>

namespace qortest {

class PageServer
{
public:
    PageServer();
    bool start();
    bool startTls();

    // "http://127.0.0.1:<port>" (or https) followed by the path.
    QString url(const QString &path) const { return server_.url(path); }
    // The same port under another host name (reached through the browser's resolver rules).
    QString hostUrl(const QString &host, const QString &path) const;
    quint16 port() const { return server_.port(); }
    TestHttpServer &http() { return server_; }
    // Requests to a path so far, and the query texts they carried.
    QStringList queries(const QString &path) const;

    // The folder of the page files.
    static QString pagesDir();

private:
    void addRoutes();
    TestHttpServer server_;
    bool tls_ = false;
};

} // namespace qortest
