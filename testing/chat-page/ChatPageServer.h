#pragma once
// Serves the class chat test page and the stub member and user list pages from this folder on
// a loopback TestHttpServer, with the socket.io 2 browser client beside them, and switches that
// make the page fail: "Bad Gateway" for requests naming a host, or a load that never ends.
#include "TestHttpServer.h"

#include <QString>
#include <memory>
#include <mutex>

namespace qortest {

class ChatPageServer
{
public:
    ChatPageServer();
    ~ChatPageServer();

    bool start();
    quint16 port() const { return http_.port(); }
    // "http://<host>:<port>/<file>" with the query given.
    QString url(const QString &host, const QString &fileAndQuery = QStringLiteral("index.html")) const;

    // Requests whose Host header names this host are answered 502 (empty: none).
    void setBadGatewayHost(const QString &host);
    // The page itself starts its answer and never ends it.
    void setHang(bool hang);
    // How often the page was asked for under a host.
    int pageRequests(const QString &host) const;

    TestHttpServer &http() { return http_; }

private:
    struct Switches
    {
        std::mutex mutex;
        QByteArray badGatewayHost;
        bool hang = false;
    };
    TestHttpServer http_;
    std::shared_ptr<Switches> switches_;
};

} // namespace qortest
