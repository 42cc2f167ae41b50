#pragma once
// The legacy web API on 127.0.0.1 for the legacy client's and launcher's tests: one HTTPS server
// (its certificate issued by an authority of its own for the production host names) and one plain
// server for the "beta" test hosts, answering the API paths the tests route. transport() gives
// the WinHTTP settings that send the programs' 443 and 80 requests for those names here and trust
// the authority; environment() gives the same for a started program.
#include "TestHttpServer.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "win32/http/WinHttp.h"

namespace qortest {

class LegacyWebServer
{
public:
    // Host names answered over TLS and over plain HTTP.
    explicit LegacyWebServer(const QStringList &productionHosts = {"www.rodaduri.com", "live.rodaduri.com",
                                                                    "passport.rodaduri.com"},
                             const QStringList &testHosts = {"beta.rodaduri.com", "livebeta.rodaduri.com"});
    ~LegacyWebServer();

    bool start();
    TestHttpServer &secure() { return secure_; }
    TestHttpServer &plain() { return plain_; }
    // The same route on both servers.
    void route(const QString &path, const TestHttpServer::Handler &handler);
    void route(const QString &path, const TestHttpServer::Response &response);
    // JSON with the API's content type.
    static TestHttpServer::Response json(const QByteArray &body);
    // The requests either server received on the path, in order, read under the servers' own
    // locks: route handlers run on the servers' threads, so a test polls this, not their state.
    QList<TestHttpServer::Request> requestsTo(const QString &path) const;

    QString caFile() const;
    win32::WinHttpTransport transport() const;
    void addTransportTo(QProcessEnvironment &environment) const;

private:
    QStringList productionHosts_;
    QStringList testHosts_;
    QTemporaryDir dir_;
    TestHttpServer secure_;
    TestHttpServer plain_;
};

} // namespace qortest
